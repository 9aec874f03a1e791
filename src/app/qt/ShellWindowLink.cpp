// The main window as the drawing windows see it.
#include "app/qt/ShellWindowLink.h"

#include <QCursor>
#include <QString>
#include <memory>

#include "annotation/SymbolNames.h"
#include "annotation/qt/DimEditDlg.h"
#include "app/CommandPageLogic.h"
#include "app/RunFlags.h"
#include "app/qt/MainWindowWidgets.h"
#include "app/qt/MdiDrawingWindow.h"
#include "app/qt/ScriptPage.h"
#include "app/qt/TOrvelForm.h"
#include "document/RunState.h"
#include "app/qt/CamPages.h"
#include "cam/CamRunState.h"
#include "cam/qt/CutDialogs.h"
#include "cam/qt/MillDialogs.h"
#include "cam/qt/TCutOpenDlg.h"
#include "cam/qt/TMillOpenDlg.h"
#include "cam/qt/TProcInfoDlg.h"
#include "document/QuestionTicket.h"
#include "document/qt/GridDialog.h"
#include "document/qt/StepDialog.h"
#include "output/qt/TPrintForm.h"
#include "platform/Encoding.h"
#include "platform/Ui.h"
#include "platform/qt/QtUi.h"

namespace orvel {

// Tab and Shift+Tab press the main window's view-centre and zoom-window tools.
void ShellWindowLink::StartViewTool(TChildForm& form, int subModeCode) {
  if (MainWindowWidgets* w = form_.Widgets()) w->Actions().StartViewOperation(subModeCode);
  else MainWindowLink::StartViewTool(form, subModeCode);
}

void ShellWindowLink::ShowLocalOriginTool(bool active) {
  if (MainWindowWidgets* w = form_.Widgets()) w->ShowLocalOriginTool(active);
}

void ShellWindowLink::ClearToolSelector() {
  if (MainWindowWidgets* w = form_.Widgets()) w->ClearToolSelector();
}

void ShellWindowLink::ShowLineTypeButton(int lineType) {
  if (MainWindowWidgets* w = form_.Widgets()) w->ShowLineTypeButton(lineType);
}

void ShellWindowLink::RefreshPageList() { form_.RefreshPageList(); }

// The run buttons are down exactly while a CUT or MILL run goes on.
bool ShellWindowLink::CamRunButtonDown() const { return TheRunFlags().camMode != 0; }

int ShellWindowLink::CamMode() const { return TheRunFlags().camMode; }

bool ShellWindowLink::CamTurnLeft() const { return TheCamRunState().TurnLeft; }

QWidget* ShellWindowLink::DrawingOf(const TChildForm& form) const {
  MdiDrawingWindow* window = form_.WindowOf(form);
  return window != nullptr ? &window->View() : nullptr;
}

std::optional<QuestionAnswer> ShellWindowLink::AskInWindow(TChildForm& form, QDialog& dialog, AnswerHandler then) {
  return orvel::AskInWindow(dialog, form_, std::nullopt, std::move(then), {}, DrawingOf(form));
}

std::optional<QuestionAnswer> ShellWindowLink::Put(TChildForm& form, const Question& q, AnswerHandler then) {
  if (!IsProgramDialog(q.kind)) return MainWindowLink::Put(form, q, std::move(then));
  if (q.kind == QuestionKind::Grid) return AskGrid(form, std::move(then));
  MainWindowWidgets* w = form_.Widgets();
  if (w == nullptr) return AnswerOk(false);
  switch (q.kind) {
    case QuestionKind::ValueInput: return AskValueInput(form, q.initialText, std::move(then));
    case QuestionKind::SymbolFile: return AskSymbolFile(form, q.initialText, std::move(then));
    case QuestionKind::CutPost: {
      TCutOpenDlg* dlg = w->Cam()->Cut().openDlg;
      dlg->FormShow();
      return AskInWindow(form, *dlg, std::move(then));
    }
    case QuestionKind::MillPost: {
      TMillOpenDlg* dlg = w->Cam()->Mill().openDlg;
      dlg->FormShow();
      return AskInWindow(form, *dlg, std::move(then));
    }
    case QuestionKind::ProcessInfo: return w->Cam()->Mill().AskProcess(q, std::move(then), DrawingOf(form));
    case QuestionKind::MillInfo: return w->Cam()->Mill().AskInfo(q, std::move(then), DrawingOf(form));
    case QuestionKind::PageManager:
      // A page manager that cannot open (one is open already) is closed at once, silently.
      if (w->OpenPageManager(form, [then] { then(AnswerOk(true)); })) return std::nullopt;
      return AnswerOk(true);
    case QuestionKind::PrintPreview:
      // One preview at a time: a second is refused (Cancel).
      if (w->PrintForm()->ShowFor(form, [then] { then(AnswerOk(true)); })) return std::nullopt;
      return AnswerOk(false);
    case QuestionKind::DimensionEdit: {
      DimEditDlg* dlg = w->DimEditDialog();
      dlg->FormShow(form, q.entity);
      return AskInWindow(form, *dlg, std::move(then));
    }
    default: return AnswerOk(false);
  }
}

void ShellWindowLink::CamRunChanged(int camMode) {
  TheRunFlags().camMode = camMode;
  form_.CamRunChanged(camMode);
}

bool ShellWindowLink::ScriptRunning() const { return TheRunFlags().scriptRunning; }

void ShellWindowLink::ShowAttributeButtons() {
  if (MainWindowWidgets* w = form_.Widgets()) w->ShowAttributeButtons();
}

// Another drawing window became active: the running script stops at its next statement.
void ShellWindowLink::StopScript() {
  if (MainWindowWidgets* w = form_.Widgets()) w->Script()->StopScript();
}

// F1 in a drawing window opens the help as the Help menu's "目次(&C)" does.
void ShellWindowLink::OpenHelp() {
  if (MainWindowWidgets* w = form_.Widgets()) w->OpenHelpClick();
}

// Measuring and element-information reports go to the side panel's information pane.
void ShellWindowLink::ShowInformation(const std::string& text) {
  if (MainWindowWidgets* w = form_.Widgets()) w->ShowInformation(text);
}

bool ShellWindowLink::ValueInputActive() const {
  MainWindowWidgets* w = form_.Widgets();
  return w != nullptr && w->InputDlg() != nullptr && w->InputDlg()->isVisible();
}

std::optional<QuestionAnswer> ShellWindowLink::AskValueInput(TChildForm& form, const std::string& utf8Text,
                                                             AnswerHandler then) {
  MainWindowWidgets* w = form_.Widgets();
  TInputDlg* dialog = w->InputDlg();
  const bool opened = w->OpenValueInput(form, QString::fromStdString(utf8Text), [dialog, then](TInputDlg::Outcome outcome) {
    QuestionAnswer a;
    switch (outcome) {
      case TInputDlg::kOk: a = dialog->Answer(); break;
      case TInputDlg::kRetry: a.result = MsgResult::Retry; break;  // the file button
      case TInputDlg::kCancel: break;
    }
    then(a);
  }, DrawingOf(form));
  if (opened) return std::nullopt;
  return AnswerOk(false);
}

std::optional<QuestionAnswer> ShellWindowLink::AskGrid(TChildForm& form, AnswerHandler then) {
  QWidget* drawing = DrawingOf(form);
  // At the mouse, the keyboard going back to the drawing as it closes.
  const bool opened = OpenGridDialog(form_, QCursor::pos(), form.Grid(), [then](std::optional<GridSetting> chosen) {
    then(chosen ? GridAnswer(*chosen) : AnswerOk(false));
  }, drawing);
  if (opened) return std::nullopt;
  return AnswerOk(false);
}

std::optional<QuestionAnswer> ShellWindowLink::AskSymbolFile(TChildForm& form, const std::string& utf8Name,
                                                             AnswerHandler then) {
  QtUi* ui = form_.ConnectedUi();
  const Question file = FileQuestion(SymbolFileRequest(utf8Name), false);
  // Without the program's own dialogs (a test's Ui) the Ui's question answers, at once or later.
  if (ui == nullptr) return AskNowOrLater(file, form.Life(), std::move(then));
  ui->OpenFileDialogInWindow(file.file, form_, [then](std::optional<std::string> path) {
    QuestionAnswer a;
    if (path) {
      a.result = MsgResult::Ok;
      a.text = std::move(*path);
    }
    then(a);
  }, DrawingOf(form));
  return std::nullopt;
}

bool ShellWindowLink::DimSetCenterDown() const { return ThePageSwitchState().dimSetCenter; }

}  // namespace orvel
