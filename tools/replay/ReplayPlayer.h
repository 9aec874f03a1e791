// ReplayPlayer: plays an event script on a headless drawing window (TChildForm on a recording
// canvas) as a user would at the real window: commands started, clicks and keys through the
// window's input logic, typed values through the value-input dialog's rules, answers to message
// boxes, undo and redo, page switches through the page list, saves and loads, and expectations
// that stop the play at the first one that fails. Everything the window says (messages,
// prompts, beeps) is printed as it happens. The events are a table of handlers (Events()), so
// a new event is one entry.
#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/CommandSession.h"
#include "document/WindowInput.h"
#include "platform/Ui.h"

namespace orvel {

class TChildForm;

namespace replay {

/// One script line cut into its event name and arguments (a "quoted text" is one argument,
/// without its quotes).
struct ScriptLine {
  int number = 0;
  std::string event;
  std::vector<std::string> args;
  std::string text;  // the line as written
};

/// Cuts a line; nullopt for a blank line or a comment; an error text for an unclosed quote.
std::optional<ScriptLine> ParseLine(const std::string& line, int number, std::string& error);

/// What the next MILL start dialog chooses: the post file, material 0-4, work thickness (mm).
struct MillStart {
  std::filesystem::path post;
  int material = 0;
  double thickness = 0;
};

class Player;

/// A key the script presses: a key the window handles, the character it types, or both.
struct KeyEvent {
  std::optional<InputKey> key;
  std::optional<unsigned char> character;
};

/// What an event handler says: empty when the event was played, else why the script stops.
using EventResult = std::string;
struct EventHandler {
  int minArgs = 0;
  int maxArgs = 0;
  std::function<EventResult(Player&, const ScriptLine&)> play;
};

/// The event table: name → handler.
const std::map<std::string, EventHandler>& Events();

struct PlayerOptions {
  /// The program folder (journals, backups); a fresh temporary one when empty.
  std::filesystem::path home;
};

class Player {
 public:
  Player(PlayerOptions options, std::ostream& out);
  ~Player();
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  /// Creates the window; false (after printing why) when it cannot be created.
  bool Start();
  /// Closes the window and opens a new empty drawing in its place (the program folder, its
  /// symbols and journals stay); false when the new window cannot be created.
  bool NewDrawing();
  /// Loads a drawing into the window; false when it was refused.
  bool Load(const std::filesystem::path& path);
  /// Plays a script; the exit status: 0 all played, 1 a failed line (printed with its
  /// number), 2 the script could not be read.
  int Play(const std::filesystem::path& script);
  /// Plays one line; an empty result when it was played.
  EventResult PlayLine(const ScriptLine& line);

  TChildForm& Window();
  std::ostream& Out() { return out_; }
  /// Queues the answer to the next question of a message box.
  void QueueAnswer(MsgResult answer);
  /// The text the next text query answers.
  void QueueText(const std::string& text);
  /// The next CUT start dialog chooses this post and condition (0-9) and closes with OK.
  void AnswerCutStart(const std::filesystem::path& post, int condition);
  void AnswerMillStart(const MillStart& start);
  /// Queues the answer to the next file dialog (nullopt: cancelled).
  void QueueFileAnswer(std::optional<std::string> path);
  /// The text the next value-input dialog is confirmed with (UTF-8, as the desktop types it).
  void SetTypedText(std::string text);
  /// Presses the keys of one burst on the window in order; a value-input dialog one of them
  /// opens takes the keys after it until it closes. Empty, or why the dialog failed.
  EventResult PressKeys(std::deque<KeyEvent>& burst);
  /// Whether the dialog was shown since SetTypedText, and what it said when it refused.
  bool TypedTextTaken() const;
  const std::string& TypedTextError() const;
  /// The last message box text (UTF-8), empty when none was shown.
  const std::string& LastMessage() const;
  /// The last report written to the information pane (UTF-8, CR LF line ends).
  const std::string& LastInformation() const;
  /// Switches to a used page as a click on its name in the page list does.
  bool SwitchPage(int page);
  /// Whether the window sees Shift held (during a shift-click).
  void HoldShift(bool held);
  /// Beeps of the last event that was not an expectation.
  int Beeps() const;
  /// The status text of the last script run (UTF-8).
  std::string& ScriptStatus() { return scriptStatus_; }
  /// The editor-pane lines of the last script run (UTF-8) and how many were checked so far.
  std::vector<std::string>& ScriptOutput() { return scriptOutput_; }
  std::size_t& ScriptOutputChecked() { return scriptOutputChecked_; }
  /// The lines queued for the next script run's waits, input boxes and dialogs.
  std::deque<ScriptLine>& ScriptQueue() { return scriptQueue_; }
  /// The window's events go to a running script.
  void SetScriptRunning(bool running);
  /// The folder of the event script being played.
  const std::filesystem::path& ScriptFolder() const { return scriptFolder_; }

 private:
  /// Opens the drawing window with the command session it starts with.
  bool OpenWindow(CommandSession session);

  struct Parts;
  std::unique_ptr<Parts> parts_;
  std::ostream& out_;
  std::string scriptStatus_;
  std::vector<std::string> scriptOutput_;
  std::size_t scriptOutputChecked_ = 0;
  std::filesystem::path scriptFolder_;
  std::deque<ScriptLine> scriptQueue_;
};

}  // namespace replay
}  // namespace orvel
