// ShellWindowLink: what the drawing windows ask of the main window — its run states (CAM run,
// script), its page list, its quick tools, its view tools and the dialogs their steps open —
// answered by the main window (TOrvelForm) and its widgets. One link serves every drawing
// window of the main window. The dialogs show inside the main window and answer Later: the
// keyboard goes back to the asking drawing window as they close, then the answer reaches it.
#pragma once

#include <QPoint>
#include <functional>
#include <optional>

#include "document/MainWindowLink.h"

class QDialog;
class QWidget;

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
  DialogAnswer ChooseCutPost(TChildForm& form) override;
  DialogAnswer ChooseMillPost(TChildForm& form) override;
  DialogAnswer ConfirmProcess(TChildForm& form, const std::string& cp932Name, int& processIndex,
                              ProcessInfoForm& confirmed) override;
  void CamRunChanged(int camMode) override;
  bool ScriptRunning() const override;
  void StopScript() override;
  void ShowAttributeButtons() override;
  bool ValueInputActive() const override;
  ValueInputAnswer ShowValueInput(TChildForm& form, const std::string& utf8Text) override;
  ValueInputAnswer ChooseSymbolFile(TChildForm& form, const std::string& utf8Name) override;
  void OpenHelp() override;
  void ShowInformation(const std::string& text) override;
  bool DimSetCenterDown() const override;
  DialogAnswer EditDimension(TChildForm& form, std::int32_t entity) override;

 private:
  /// The drawing widget of form, which takes the keyboard after its dialogs (nullptr when the
  /// form is none of the main window's).
  QWidget* DrawingOf(const TChildForm& form) const;
  /// dialog shown inside the main window for form's step (StepDialog.h).
  DialogAnswer Ask(TChildForm& form, QDialog& dialog, std::optional<QPoint> at, std::function<void()> whenOk = {});

  TOrvelForm& form_;
};

}  // namespace orvel
