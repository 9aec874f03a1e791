// ShellWindowLink: what the drawing windows ask of the main window — its run states (CAM run,
// script), its page list, its quick tools, its view tools and the dialogs their steps open —
// answered by the main window (TOrvelForm) and its widgets. One link serves every drawing
// window of the main window. The program's dialogs a step asks show inside the main window and
// answer when they close: the keyboard goes back to the asking drawing window, then the answer
// reaches the asker through its ticket (QuestionTicket.h).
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
  void CamRunChanged(int camMode) override;
  bool ScriptRunning() const override;
  void StopScript() override;
  void ShowAttributeButtons() override;
  bool ValueInputActive() const override;
  void OpenHelp() override;
  void ShowInformation(const std::string& text) override;
  bool DimSetCenterDown() const override;

 protected:
  std::optional<QuestionAnswer> Put(TChildForm& form, const Question& question, AnswerHandler answered) override;

 private:
  /// The drawing widget of form, which takes the keyboard after its dialogs (nullptr when the
  /// form is none of the main window's).
  QWidget* DrawingOf(const TChildForm& form) const;
  /// dialog shown inside the main window for form's question (StepDialog.h), answering Ok or
  /// Cancel.
  std::optional<QuestionAnswer> AskInWindow(TChildForm& form, QDialog& dialog, AnswerHandler then);
  /// The value input and the symbol-file dialog.
  std::optional<QuestionAnswer> AskValueInput(TChildForm& form, const std::string& utf8Text, AnswerHandler then);
  std::optional<QuestionAnswer> AskSymbolFile(TChildForm& form, const std::string& utf8Name, AnswerHandler then);
  /// The grid dialog on form's grid, at the mouse.
  std::optional<QuestionAnswer> AskGrid(TChildForm& form, AnswerHandler then);

  TOrvelForm& form_;
};

}  // namespace orvel
