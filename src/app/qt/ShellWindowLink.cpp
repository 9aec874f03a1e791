// The main window as the drawing windows see it.
#include "app/qt/ShellWindowLink.h"

#include <QString>

#include "annotation/SymbolNames.h"
#include "annotation/qt/DimEditDlg.h"
#include "app/CommandPageLogic.h"
#include "app/RunFlags.h"
#include "app/qt/MainWindowWidgets.h"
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
#include "platform/Encoding.h"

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

bool ShellWindowLink::ChooseCutPost() {
  MainWindowWidgets* w = form_.Widgets();
  return w != nullptr && w->Cam()->Cut().openDlg->Execute();
}

bool ShellWindowLink::ChooseMillPost() {
  MainWindowWidgets* w = form_.Widgets();
  return w != nullptr && w->Cam()->Mill().openDlg->Execute();
}

bool ShellWindowLink::ConfirmProcess(const std::string& cp932Name, int& processIndex, ProcessInfoForm& confirmed) {
  MainWindowWidgets* w = form_.Widgets();
  if (w == nullptr) return false;
  TProcInfoDlg* dlg = w->Cam()->Mill().procInfoDlg;
  dlg->SetProcName(cp932Name);
  const int index = dlg->ShowProcInfo(cp932Name);
  if (index < 0 || !dlg->Execute()) return false;
  processIndex = index;
  confirmed = dlg->Form();
  return true;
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

ValueInputResult ShellWindowLink::ShowValueInput(TChildForm& form, const std::string& text) {
  MainWindowWidgets* w = form_.Widgets();
  if (w == nullptr) return ValueInputResult::Cancel;
  switch (w->ShowValueInput(form, QString::fromStdString(Cp932ToUtf8(text)))) {
    case TInputDlg::kOk: return ValueInputResult::Ok;
    // The file button: the symbol-file dialog chooses, and only a chosen file is an event.
    case TInputDlg::kRetry:
      return ChooseSymbolFile(form) ? ValueInputResult::FileChosen : ValueInputResult::Cancel;
    case TInputDlg::kCancel: break;
  }
  return ValueInputResult::Cancel;
}

bool ShellWindowLink::ChooseSymbolFile(TChildForm& form) {
  return ChooseSymbolFileInto(form.session().inputTextBuffer);
}

bool ShellWindowLink::DimSetCenterDown() const { return ThePageSwitchState().dimSetCenter; }

bool ShellWindowLink::EditDimension(TChildForm& form, std::int32_t entity) {
  MainWindowWidgets* w = form_.Widgets();
  return w != nullptr && w->DimEditDialog()->Edit(form, entity);
}

}  // namespace orvel
