// The run control of the script window (TScriptDlg without its widgets): ExecuteScript runs
// a text against the active drawing window on the calling (user-interface) thread, StopScript
// asks the running script to stop, and the outcome is the status text and, after an error,
// the byte offset of the caret. Before every statement the run stops when the active drawing
// window's ScriptEvent holds the stop request, and processes pending window messages when a
// timer has said that kPumpIntervalMs have passed since the last time (reading the clock at
// every statement would cost more than the statement). Everything a run appends is one undo
// group.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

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
/// Time between two rounds of message processing during a run, in milliseconds: the stop
/// button acts within it and one statement.
inline constexpr int kPumpIntervalMs = 15;

struct ScriptRunHooks {
  /// The active drawing window (null: none).
  std::function<TChildForm*()> activeWindow;
  /// Processes the pending window messages of the application.
  std::function<void()> pumpEvents;
  /// ScriptRunning changed (the main window's refusals read it).
  std::function<void(bool running)> runningChanged;
  /// Hides every label, edit box, check box and picture of the user dialog.
  std::function<void()> resetUserDialog;
  /// The timer of the message processing; 0: none, only RequestPump asks for it.
  int pumpIntervalMs = kPumpIntervalMs;
};

class ScriptRunner {
 public:
  ScriptRunner(ScriptRunHooks hooks, ScriptHostSite* site);

  /// Runs text (CP932 bytes) against the active drawing window: true when the run ended
  /// normally or by the user's stop, false after a compile or run error (the caret offset is
  /// then ErrorPos). A call while a run is in progress is refused with a beep and returns true.
  bool ExecuteScript(std::string_view text);
  /// Stores the stop request in the active drawing window's ScriptEvent.
  void StopScript();
  bool ScriptRunning() const { return running_; }
  /// Has the run process the window messages before its next statement, as the timer does.
  void RequestPump() {
    if (pumpDue_) pumpDue_->Raise();
  }

  /// The status bar's text after the last run (UTF-8).
  const std::string& StatusText() const { return status_; }
  /// Byte offset of the last error in the text run, when the last run failed.
  std::optional<std::uint32_t> ErrorPos() const { return errorPos_; }

  ScriptHostState& HostState() { return state_; }
  script::ScriptEngine& Engine() { return engine_; }

 private:
  std::uint16_t RunLine();

  ScriptRunHooks hooks_;
  script::ScriptEngine engine_;
  ScriptHostState state_;
  bool running_ = false;
  std::string status_;
  std::optional<std::uint32_t> errorPos_;
  std::unique_ptr<IntervalFlag> pumpDue_;  // while a run is in progress
};

}  // namespace orvel
