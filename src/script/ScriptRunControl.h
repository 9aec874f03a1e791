// The run control of the script window (TScriptDlg without its widgets): ExecuteScript starts
// a run of a text against the active drawing window on the calling (user-interface) thread,
// StopScript asks the running script to stop, and the outcome is the status text and, after an
// error, the byte offset of the caret. Before every statement the run stops when the active
// drawing window's ScriptEvent holds the stop request, and ends its time slice when a timer has
// said that kPumpIntervalMs have passed since the last time (reading the clock at every
// statement would cost more than the statement). Everything a run appends is one undo group.
//
// A run never waits in an event loop of its own. Where it needs the user (an input or message
// box, the user dialog, a pick in the drawing) or its time slice is over, the script waits at
// that point and ExecuteScript, or the handler that had it go on, returns to the event loop:
// the answer's handler (the box's OK, the drawing window's event through TChildForm::scriptWake)
// has it go on at once, so that the next question takes the keyboard before the next key is
// handed out. The run's end (status, undo group, runningChanged(false), runEnded) comes when
// the run really ends. A run whose site answers at once and whose slices go on at once (tests,
// tools) ends within ExecuteScript.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "document/Drawing.h"
#include "platform/IntervalFlag.h"
#include "script/ScriptEngine.h"
#include "script/ScriptHost.h"

namespace orvel {

/// Texts of the run's outcome in the status bar.
inline constexpr const char* kRunEndedText = " 正常終了";
inline constexpr const char* kRunStoppedText = " ユーザーによる停止";
/// The outcome of a run that filled the drawing, and the box that says how to go on.
inline constexpr const char* kRunDrawingFullText = " データ量が設定値を超えました";
inline constexpr const char* kDrawingFullAdviceText =
    "データ量が設定値を超えたので、スクリプトを止めました。\n"
    "不要な要素を削除し、ﾂｰﾙの「データベース圧縮」を実行すると空きができます。";
/// The box of an exception that escapes a run.
inline constexpr const char* kRunAbortedText = "異常終了";
inline constexpr const char* kScripterCaption = "オルベルスクリプター";
/// The length of a run's time slice in milliseconds: the events that came meanwhile (the stop
/// button above all) are handled between two slices, so the stop acts within it and one
/// statement.
inline constexpr int kPumpIntervalMs = 15;

struct ScriptRunHooks {
  /// The active drawing window (null: none).
  std::function<TChildForm*()> activeWindow;
  /// The run's time slice is over: true when the run is to wait for the events that came
  /// meanwhile, the hook having arranged for goOn to be called once they have been handled
  /// (a zero-time timer); false to go on at once (a host without an event loop, which may act
  /// as the user meanwhile).
  std::function<bool(std::function<void()> goOn)> sliceEnded;
  /// ScriptRunning changed (the main window's refusals read it); false also comes when the
  /// runner goes during a run.
  std::function<void(bool running)> runningChanged;
  /// Hides every label, edit box, check box and picture of the user dialog.
  std::function<void()> resetUserDialog;
  /// The slice timer; 0: none, only EndSlice ends a slice.
  int pumpIntervalMs = kPumpIntervalMs;
  /// The run ended, with ExecuteScript's meaning of ok; the status text and error position are
  /// those of this run.
  std::function<void(bool ok)> runEnded{};
};

class ScriptRunner {
 public:
  ScriptRunner(ScriptRunHooks hooks, ScriptHostSite* site);
  ~ScriptRunner();
  ScriptRunner(const ScriptRunner&) = delete;
  ScriptRunner& operator=(const ScriptRunner&) = delete;

  /// Starts a run of text (CP932 bytes) against the active drawing window. false when it ended
  /// at once after a compile or run error (the caret offset is then ErrorPos); true when it
  /// ended normally or by the user's stop, or waits (its end comes through runEnded, which
  /// every run that started calls). A call while a run is in progress is refused with a beep
  /// and returns true.
  bool ExecuteScript(std::string_view text);
  /// Stores the stop request in the active drawing window's ScriptEvent (and in the run's
  /// window's); a run that waits for an answer or a pick goes on and stops.
  void StopScript();
  /// From ExecuteScript until the run's end.
  bool ScriptRunning() const { return running_; }
  /// The run waits (for an answer, a pick or the end of its slice).
  bool Waiting() const { return running_ && engine_.Waiting(); }
  /// Ends the run's time slice before its next statement, as the timer does.
  void EndSlice() {
    if (sliceDue_) sliceDue_->Raise();
  }

  /// The status bar's text after the last run (UTF-8).
  const std::string& StatusText() const { return status_; }
  /// Byte offset of the last error in the text run, when the last run failed.
  std::optional<std::uint32_t> ErrorPos() const { return errorPos_; }

  ScriptHostState& HostState() { return state_; }
  script::ScriptEngine& Engine() { return engine_; }

 private:
  std::uint16_t RunLine();
  /// An answer came, the run's window had an event (or went), a slice ended: a run that waits
  /// for it goes on.
  void AnswerCame();
  void WindowWoke();
  void SliceOver();
  /// Has a waiting run go on (or end, when its window is gone).
  void GoOn();
  /// After the engine returned: a waiting run returns to the event loop, an ended one ends.
  bool Settle();
  /// The run's end: status, undo group, prompt, masks, the hooks. ok as ExecuteScript's.
  bool Finish();
  bool WindowAlive() const { return windowLife_.Holds(); }

  ScriptRunHooks hooks_;
  script::ScriptEngine engine_;
  ScriptHostState state_;
  bool running_ = false;
  bool slicePaused_ = false;  // the run waits for its slice's goOn
  bool firstLine_ = false;    // the run has not yet reached its first statement
  std::string status_;
  std::optional<std::uint32_t> errorPos_;
  AskerWatch windowLife_;                           // the run's window
  std::unique_ptr<IntervalFlag> sliceDue_;          // while a run is in progress
  std::optional<CapacityReportOnce> capacity_;      // while a run is in progress
  std::shared_ptr<const void> life_ = std::make_shared<char>();  // what goOn holds
};

}  // namespace orvel
