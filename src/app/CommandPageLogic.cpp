// CommandPageLogic over the command framework of the active drawing window.
#include "app/CommandPageLogic.h"

#include "app/RunFlags.h"
#include "cam/CamRunState.h"
#include "cam/CamRunWindow.h"
#include "commands/MovePageCommands.h"
#include "commands/TransformCommands.h"
#include "document/ChildForm.h"
#include "document/CommandFramework.h"
#include "document/RunState.h"
#include "platform/Ui.h"

namespace orvel {

// Decides what a command button, page change, quick tool or shortcut does, leaving the visible
// part to MainWindowContext and the command itself to the framework. The remembered commands live
// in the active window's session, or in noWindow_ while no window is active; Selection picks
// between them. The high byte of a code is its page, so 0x308 belongs to page 3. A newly chosen
// command is stored first, then a running sub-mode is ended, then the command starts.
PageSwitchState& ThePageSwitchState() {
  static PageSwitchState state;
  return state;
}

bool CommandPageLogic::RunBusy() const {
  return TheRunFlags().camMode != 0 || TheRunFlags().scriptRunning;
}

// The check for another window goes first because RunBusy is also true in CAM mode and would
// answer with a mere beep.
bool CommandPageLogic::RefuseWhileBusy() {
  // In a window the CAM run does not belong to, a beep alone leaves the user guessing: say
  // where the run goes on, as its steps do.
  if (TChildForm* form = ctx_.ActiveForm(); form != nullptr && RefuseCamElsewhere(TheCamRunState(), *form))
    return true;
  if (!RunBusy()) return false;
  TheUi().Beep();
  return true;
}

void CommandPageLogic::LeaveRunningSubMode(TChildForm& form) {
  if (form.session().subModeCode != kSubModeNone) LeaveSubMode(form);
}

// The reference belongs to whichever window is active now, so it is fetched again for each use and
// not kept across a window change.
CommandSession& CommandPageLogic::Selection() {
  TChildForm* form = ctx_.ActiveForm();
  return form != nullptr ? form->session() : noWindow_;
}

CommandSession CommandPageLogic::NewWindowSession() const {
  const TChildForm* form = ctx_.ActiveForm();
  return form != nullptr ? form->session().NewWindowSession() : noWindow_.NewWindowSession();
}

void CommandPageLogic::LeavingWindow(const TChildForm& form) { noWindow_ = form.session().NewWindowSession(); }

void CommandPageLogic::CommandButtonClick(std::int32_t code) {
  const int page = code >> 8;
  // Codes outside pages 0-8, negative ones included, are dropped before page is used as an index.
  if (page < 0 || page >= kCommandPageCount) return;
  // Stored before the window check: a button pressed with no window open lands in noWindow_, and
  // the next new window starts from it.
  Selection().lastPageCode[static_cast<std::size_t>(page)] = code;
  TChildForm* form = ctx_.ActiveForm();
  if (form == nullptr) return;
  LeaveRunningSubMode(*form);
  StartCommand(*form, code);
  // The command waits for the drawing: the next key typed is its value.
  ctx_.FocusDrawing();
}

bool CommandPageLogic::ToolPanelChanging() { return !RefuseWhileBusy(); }

void CommandPageLogic::ToolPanelChange(int page) {
  Selection().commandPage = page;
  std::int32_t code = kIdleCommand;
  if (page >= 0 && page < kCommandPageCount) {
    // Only pages 0-8 have a remembered command; the others keep the idle code, which still
    // replaces the command running in the window.
    code = Selection().lastPageCode[static_cast<std::size_t>(page)];
  } else if (page == kCutPage || page == kMillPage) {
    ctx_.ReleaseCamGoButton(page);
  }
  TChildForm* form = ctx_.ActiveForm();
  if (form == nullptr) return;
  LeaveRunningSubMode(*form);
  form->StopRubberBand();
  StartCommand(*form, code);
}

void CommandPageLogic::StartFirstCommand() {
  ctx_.ShowCommandPage(kPointPage);
  const int index = CommandButtonIndex(Selection().lastPageCode[kPointPage]);
  // A stored code without a button on the page gives -1, and the first button is pressed instead.
  ctx_.PressCommandButton(kPointPage, index < 0 ? 0 : index);
  // The -1 names no command of its own: the current one is restarted.
  if (TChildForm* form = ctx_.ActiveForm()) StartCommand(*form, -1);
}

void CommandPageLogic::ShowActiveWindowCommand() {
  const TChildForm* form = ctx_.ActiveForm();
  if (form == nullptr) return;
  const CommandSession& s = form->session();
  for (int page = 0; page < kCommandPageCount; ++page) {
    const int index = CommandButtonIndex(s.lastPageCode[static_cast<std::size_t>(page)]);
    // A page whose stored code has no button keeps the button it shows.
    if (index >= 0) ctx_.PressCommandButton(page, index);
  }
  ctx_.ShowWindowPage(s.commandPage);
}

void CommandPageLogic::ToolSelectorSelect(int index) {
  if (index < 0 || index >= kQuickToolCount) return;
  TChildForm* form = ctx_.ActiveForm();
  // During a sub-mode the choice only ends that sub-mode; the tool has to be chosen again to run.
  if (form != nullptr && form->session().subModeCode != kSubModeNone) {
    TheUi().Beep();
    LeaveSubMode(*form);
    return;
  }
  // Cleared before the refusal below, so a refused tool does not stay selected.
  ctx_.ClearToolSelector();
  // View tools skip the check altogether, so they work during a run and cause no beep or message.
  if (!IsViewTool(index) && RefuseWhileBusy()) return;
  ctx_.RunQuickTool(index);
}

bool CommandPageLogic::KeyActionEnabled(KeyAction action) {
  if (ctx_.ActiveForm() == nullptr) return false;
  // An action that yields, such as Delete, is disabled while an editor has the focus, leaving the
  // key to the text; Trim stays enabled.
  return !KeyActionOf(action).yieldsToEditor || !ctx_.EditorHasFocus();
}

void CommandPageLogic::KeyActionExecute(KeyAction action) {
  if (RefuseWhileBusy()) return;
  const std::int32_t code = KeyActionOf(action).code;
  // The page is not range-checked as in CommandButtonClick, so each row of the key action table
  // needs a code on pages 0-8.
  const int page = code >> 8;
  ctx_.ShowCommandPage(page);
  ctx_.PressCommandButton(page, CommandButtonIndex(code));
  Selection().lastPageCode[static_cast<std::size_t>(page)] = code;
  TChildForm* form = ctx_.ActiveForm();
  if (form == nullptr) return;
  LeaveRunningSubMode(*form);
  StartCommand(*form, code);
  // The command waits for the drawing: the next key typed is its value.
  ctx_.FocusDrawing();
}

bool CommandPageLogic::DimSetCenterBtnClick(bool downOnEntry) {
  // downOnEntry is the state before the click, so a button that was down switches centring off.
  ThePageSwitchState().dimSetCenter = !downOnEntry;
  return !downOnEntry;
}

bool CommandPageLogic::TextSlantBtnClick(bool downOnEntry) {
  TheRunState().slantSwitch = downOnEntry ? 0 : 1;
  return !downOnEntry;
}

// Two buttons set fixed values instead of toggling, so a repeated click changes nothing.
void CommandPageLogic::CopyOnClick() { CopyMode() = true; }

void CommandPageLogic::CopyOffClick() { CopyMode() = false; }

void CommandPageLogic::TrapLineTypeClick() {
  if (TChildForm* form = ctx_.ActiveForm()) SetTrapLineType(*form);
}

void CommandPageLogic::TrapLineColorClick() {
  if (TChildForm* form = ctx_.ActiveForm()) SetTrapPen(*form);
}

}  // namespace orvel
