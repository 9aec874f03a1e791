// The main window as the drawing windows see it.
#include "app/qt/ShellWindowLink.h"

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
#include "document/qt/StepDialog.h"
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

DialogAnswer ShellWindowLink::Ask(TChildForm& form, QDialog& dialog, std::optional<QPoint> at,
                                  std::function<void()> whenOk) {
  return AskInWindow(form, dialog, form_, at, std::move(whenOk), DrawingOf(form));
}

DialogAnswer ShellWindowLink::ChooseCutPost(TChildForm& form) {
  MainWindowWidgets* w = form_.Widgets();
  if (w == nullptr) return DialogAnswer::Cancel;
  TCutOpenDlg* dlg = w->Cam()->Cut().openDlg;
  dlg->FormShow();
  return Ask(form, *dlg, std::nullopt);
}

DialogAnswer ShellWindowLink::ChooseMillPost(TChildForm& form) {
  MainWindowWidgets* w = form_.Widgets();
  if (w == nullptr) return DialogAnswer::Cancel;
  TMillOpenDlg* dlg = w->Cam()->Mill().openDlg;
  dlg->FormShow();
  return Ask(form, *dlg, std::nullopt);
}

DialogAnswer ShellWindowLink::ConfirmProcess(TChildForm& form, const std::string& cp932Name, int& processIndex,
                                             ProcessInfoForm& confirmed) {
  MainWindowWidgets* w = form_.Widgets();
  if (w == nullptr) return DialogAnswer::Cancel;
  TProcInfoDlg* dlg = w->Cam()->Mill().procInfoDlg;
  dlg->SetProcName(cp932Name);
  const int index = dlg->ShowProcInfo(cp932Name);
  if (index < 0) return DialogAnswer::Cancel;
  // Written when the step still waits: they are its memory.
  return Ask(form, *dlg, kBesideMainWindow, [dlg, index, &processIndex, &confirmed] {
    processIndex = index;
    confirmed = dlg->Form();
  });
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

ValueInputAnswer ShellWindowLink::ShowValueInput(TChildForm& form, const std::string& utf8Text) {
  MainWindowWidgets* w = form_.Widgets();
  if (w == nullptr) return {};
  TInputDlg* dialog = w->InputDlg();
  const bool opened = w->OpenValueInput(form, QString::fromStdString(utf8Text), [this, &form, dialog, life = form.Life()](TInputDlg::Outcome outcome) {
    if (!life.Holds()) return;
    switch (outcome) {
      case TInputDlg::kOk: form.input().ValueInputAnswered(dialog->Answer()); break;
      // The file button: the symbol-file dialog chooses, and only a chosen file is an event.
      case TInputDlg::kRetry: form.input().ValueInputAnswered(ChooseSymbolFile(form, {})); break;
      case TInputDlg::kCancel: break;
    }
  }, DrawingOf(form));
  return {opened ? ValueInputResult::Later : ValueInputResult::Cancel};
}

ValueInputAnswer ShellWindowLink::ChooseSymbolFile(TChildForm& form, const std::string& utf8Name) {
  QtUi* ui = form_.ConnectedUi();
  // Without the program's own dialogs (a test's Ui) the Ui's question answers, at once or later.
  if (ui == nullptr) return AskSymbolFile(form, utf8Name);
  ValueInputAnswer chosen{ValueInputResult::FileChosen};
  ui->OpenFileDialogInWindow(SymbolFileRequest(utf8Name), form_, [&form, chosen, life = form.Life()](std::optional<std::string> path) mutable {
    if (!life.Holds()) return;
    if (!path || !TakeSymbolPath(*path, chosen.text)) chosen = {};
    form.input().ValueInputAnswered(chosen);
  }, DrawingOf(form));
  return {ValueInputResult::Later};
}

bool ShellWindowLink::DimSetCenterDown() const { return ThePageSwitchState().dimSetCenter; }

DialogAnswer ShellWindowLink::EditDimension(TChildForm& form, std::int32_t entity) {
  MainWindowWidgets* w = form_.Widgets();
  if (w == nullptr) return DialogAnswer::Cancel;
  DimEditDlg* dlg = w->DimEditDialog();
  dlg->FormShow(form, entity);
  return Ask(form, *dlg, std::nullopt);
}

}  // namespace orvel
