// ShellWindowLink: what the drawing windows ask of the main window — its run states (CAM run,
// script), its page list, its quick tools, its view tools, the value-input dialog and the
// symbol-file dialog — answered by the main window (TOrvelForm) and its widgets. One link
// serves every drawing window of the main window.
#pragma once

#include "document/MainWindowLink.h"

namespace orvel {

class TOrvelForm;

class ShellWindowLink final : public MainWindowLink {
 public:
  explicit ShellWindowLink(TOrvelForm& form) : form_(form) {}

  void StartViewTool(TChildForm& form, int subModeCode) override;
  void ShowLocalOriginTool(bool active) override;
  void ClearToolSelector() override;
  void ShowLineTypeButton(int lineType) override;
  void RefreshPageList() override;
  bool CamRunButtonDown() const override;
  int CamMode() const override;
  bool CamTurnLeft() const override;
  bool ChooseCutPost() override;
  bool ChooseMillPost() override;
  bool ConfirmProcess(const std::string& cp932Name, int& processIndex, ProcessInfoForm& confirmed) override;
  void CamRunChanged(int camMode) override;
  bool ScriptRunning() const override;
  void StopScript() override;
  void ShowAttributeButtons() override;
  bool ValueInputActive() const override;
  ValueInputResult ShowValueInput(TChildForm& form, const std::string& text) override;
  bool ChooseSymbolFile(TChildForm& form) override;
  void OpenHelp() override;
  void ShowInformation(const std::string& text) override;
  bool DimSetCenterDown() const override;
  bool EditDimension(TChildForm& form, std::int32_t entity) override;

 private:
  TOrvelForm& form_;
};

}  // namespace orvel
