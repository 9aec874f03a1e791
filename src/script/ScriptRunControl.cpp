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
  state_.answered = [this] { AnswerCame(); };
  engine_.SetMaxNesting(script::kDefaultMaxNesting);
  engine_.SetOnRunLine([this](script::ScriptEngine&, std::uint32_t) { return RunLine(); });
  engine_.SetOnUses([this](script::ScriptEngine& e, const std::string& unit) {
    return RegisterScriptFunctions(e, state_, unit);
  });
}

ScriptRunner::~ScriptRunner() {
  if (!running_) return;
  // Gone during a run (the program closes): the run ends where it waits, and nothing that
  // answers it later reaches this runner or its window.
  if (WindowAlive()) state_.window->scriptWake = nullptr;
  CloseQuestion(state_);
  if (hooks_.runningChanged) hooks_.runningChanged(false);
}

std::uint16_t ScriptRunner::RunLine() {
  if (firstLine_) {
    // The first slice starts at the first statement: compiling the script and setting its VM
    // up (on a cold start, longer than a slice) is not the run's own time, and a slice that
    // ended before the first box let the keys typed at once reach the drawing first.
    firstLine_ = false;
    sliceDue_->Restart();
  }
  if (sliceDue_->Raised()) {
    sliceDue_->Lower();
    // The hook is asked again when the run goes on, and then finds the flag lowered.
    if (hooks_.sliceEnded && hooks_.sliceEnded([this, life = std::weak_ptr<const void>(life_)] {
          if (!life.expired()) SliceOver();
        })) {
      slicePaused_ = true;
      return script::kRunWaits;
    }
  }
  TChildForm* w = hooks_.activeWindow ? hooks_.activeWindow() : nullptr;
  return !w || w->scriptEvent == kScriptEventStop ? script::kStopRequested : 0;
}

void ScriptRunner::StopScript() {
  if (TChildForm* w = hooks_.activeWindow ? hooks_.activeWindow() : nullptr) w->scriptEvent = kScriptEventStop;
  if (!running_) return;
  // The run's own window too: a pick wait there reads its stop there.
  if (WindowAlive()) state_.window->scriptEvent = kScriptEventStop;
  if (!Waiting() || slicePaused_) return;  // the slice's end goes on and finds the stop
  switch (state_.question.kind) {
    case ScriptQuestion::Kind::Text:
    case ScriptQuestion::Kind::Message:
    case ScriptQuestion::Kind::Dialog:
    {
      // The box closes as its Cancel does; a site that cannot close it is answered here.
      const AskerWatch asked = state_.questionLife;
      SiteOf(state_).CancelQuestion();
      if (running_ && asked.Holds() && !state_.question.answered) {
        CancelAnswer(state_.question);
        GoOn();
      }
      break;
    }
    default:
      GoOn();
      break;
  }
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
  CloseQuestion(state_);
  if (hooks_.resetUserDialog) hooks_.resetUserDialog();
  window->scriptEvent = kScriptEventNone;
  state_.window = window;
  windowLife_ = window->Life();
  window->scriptWake = [this] { WindowWoke(); };
  running_ = true;
  slicePaused_ = false;
  firstLine_ = true;
  if (hooks_.runningChanged) hooks_.runningChanged(true);
  state_.trapIndex = -1;
  // A drawing that fills up is said once, at the end, with how to go on: every new entity
  // fails from then on, and neither undo nor a deletion gives room back until the drawing is
  // packed.
  capacity_.emplace(CapacityReportOnce::Mode::Quiet);
  try {
    sliceDue_ = std::make_unique<IntervalFlag>(hooks_.pumpIntervalMs);
    if (engine_.SetText(text)) engine_.RunScript();
  } catch (...) {
    SiteOf(state_).MessageBox(kRunAbortedText, kScripterCaption, MsgIcon::None, MsgButtons::Ok, {}, {});
  }
  return Settle();
}

void ScriptRunner::AnswerCame() {
  if (Waiting() && !slicePaused_) GoOn();
}

void ScriptRunner::WindowWoke() {
  using Kind = ScriptQuestion::Kind;
  if (!Waiting()) return;
  const Kind kind = state_.question.kind;
  if (!WindowAlive() || kind == Kind::Pick || kind == Kind::Branch) GoOn();
}

void ScriptRunner::SliceOver() {
  if (Waiting() && slicePaused_) GoOn();
}

void ScriptRunner::GoOn() {
  slicePaused_ = false;
  // The time the run waited in the event loop is not its own: its slice starts now. A slice
  // that ended at the statement after an answer let the keys typed on reach the drawing before
  // the next box opened.
  if (sliceDue_) sliceDue_->Restart();
  if (!WindowAlive()) {
    // Its window went while the run waited: the run ends without going on into it.
    engine_.AbortScript(script::kStopRequested);
  } else {
    try {
      engine_.ResumeScript();
    } catch (...) {
      SiteOf(state_).MessageBox(kRunAbortedText, kScripterCaption, MsgIcon::None, MsgButtons::Ok, {}, {});
    }
  }
  Settle();
}

bool ScriptRunner::Settle() {
  if (engine_.Waiting()) return true;
  return Finish();
}

bool ScriptRunner::Finish() {
  sliceDue_.reset();
  running_ = false;
  slicePaused_ = false;
  CloseQuestion(state_);
  TChildForm* window = WindowAlive() ? state_.window : nullptr;
  if (window) window->scriptWake = nullptr;
  if (hooks_.runningChanged) hooks_.runningChanged(false);
  if (window) {
    if (state_.undoPending) CloseUndoGroup(*window);
    SetPrompt(*window, "");
    SetPickMask(*window, 0);
    SetInputFlags(*window, 0);
  }
  const std::uint16_t code = engine_.GetErrorCode();
  const bool full = capacity_->Reported();
  capacity_.reset();
  if (full) {
    TheUi().Beep();
    SiteOf(state_).MessageBox(kDrawingFullAdviceText, kSystemMessageCaption, MsgIcon::Warning, MsgButtons::Ok, {}, {});
  }
  bool ok = true;
  if (code == script::kNoError || code == script::kStopRequested) {
    status_ = full ? kRunDrawingFullText : code == script::kNoError ? kRunEndedText : kRunStoppedText;
  } else {
    status_ = " " + script::ErrorToString(code, Cp932ToUtf8(engine_.GetErrorString()));
    errorPos_ = engine_.GetErrorPos();
    TheUi().Beep();
    ok = false;
  }
  engine_.Cleanup();
  if (hooks_.runEnded) hooks_.runEnded(ok);
  return ok;
}

}  // namespace orvel
