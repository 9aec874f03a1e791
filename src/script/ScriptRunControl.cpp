// The script window's run control.
#include "script/ScriptRunControl.h"

#include "document/ChildForm.h"
#include "document/CommandFramework.h"
#include "document/Drawing.h"
#include "document/UndoJournal.h"
#include "document/WindowInput.h"
#include "platform/Encoding.h"
#include "platform/Ui.h"
#include "platform/Warning.h"

namespace orvel {

ScriptRunner::ScriptRunner(ScriptRunHooks hooks, ScriptHostSite* site) : hooks_(std::move(hooks)) {
  state_.site = site;
  engine_.SetMaxNesting(script::kDefaultMaxNesting);
  engine_.SetOnRunLine([this](script::ScriptEngine&, std::uint32_t) { return RunLine(); });
  engine_.SetOnUses([this](script::ScriptEngine& e, const std::string& unit) {
    return RegisterScriptFunctions(e, state_, unit);
  });
}

std::uint16_t ScriptRunner::RunLine() {
  if (pumpDue_->Raised()) {
    pumpDue_->Lower();
    if (hooks_.pumpEvents) hooks_.pumpEvents();
  }
  TChildForm* w = hooks_.activeWindow ? hooks_.activeWindow() : nullptr;
  return !w || w->scriptEvent == kScriptEventStop ? script::kStopRequested : 0;
}

void ScriptRunner::StopScript() {
  if (TChildForm* w = hooks_.activeWindow ? hooks_.activeWindow() : nullptr) w->scriptEvent = kScriptEventStop;
}

bool ScriptRunner::ExecuteScript(std::string_view text) {
  TChildForm* window = hooks_.activeWindow ? hooks_.activeWindow() : nullptr;
  if (running_ || !window) {
    TheUi().Beep();
    return true;
  }
  state_.undoPending = false;
  status_.clear();
  errorPos_.reset();
  state_.rotationAngle = 0;  // the centre keeps its value
  state_.labelCount = 0;
  state_.imageCount = 0;
  state_.dialog.HideAll();
  if (hooks_.resetUserDialog) hooks_.resetUserDialog();
  window->scriptEvent = kScriptEventNone;
  state_.window = window;
  running_ = true;
  if (hooks_.runningChanged) hooks_.runningChanged(true);
  state_.trapIndex = -1;
  // A drawing that fills up is said once, at the end, with how to go on: every new entity
  // fails from then on, and neither undo nor a deletion gives room back until the drawing is
  // packed.
  const CapacityReportOnce capacity(CapacityReportOnce::Mode::Quiet);
  try {
    pumpDue_ = std::make_unique<IntervalFlag>(hooks_.pumpIntervalMs);
    if (engine_.SetText(text)) engine_.RunScript();
  } catch (...) {
    TheUi().MessageBox(kRunAbortedText, kScripterCaption, MsgIcon::None, MsgButtons::Ok);
  }
  pumpDue_.reset();
  running_ = false;
  if (hooks_.runningChanged) hooks_.runningChanged(false);
  if (state_.undoPending) CloseUndoGroup(*window);
  SetPrompt(*window, "");
  SetPickMask(*window, 0);
  SetInputFlags(*window, 0);
  std::uint16_t code = engine_.GetErrorCode();
  if (capacity.Reported()) ShowWarning(kDrawingFullAdviceText);
  if (code == script::kNoError || code == script::kStopRequested) {
    engine_.Cleanup();
    status_ = capacity.Reported() ? kRunDrawingFullText
              : code == script::kNoError ? kRunEndedText : kRunStoppedText;
    return true;
  }
  status_ = " " + script::ErrorToString(code, Cp932ToUtf8(engine_.GetErrorString()));
  errorPos_ = engine_.GetErrorPos();
  engine_.Cleanup();
  TheUi().Beep();
  return false;
}

}  // namespace orvel
