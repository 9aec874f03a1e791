// The host functions scripts reach the program through: their declaration texts (registered
// exactly so), the five groups with one callback each (system, maths, drawing, interaction,
// user dialog), and RegisterScriptFunctions, the engine's uses event, which registers them for
// "SYSTEM" at every compilation and refuses every unit a script names. A callback selects the
// operation by the called name in upper case from its group's table; a name the table lacks
// leaves the result at its start value (0, 0.0, '' or False).
//
// A host function that needs the user's answer (an input box, a message box, the user dialog,
// a pick in the drawing) puts its question to the site once and answers kRunWaits until the
// answer has come: the run waits at the call and the answer, when it comes, has it go on
// (ScriptRunner); the call is then made again and takes the answer from the state's question.
// A site that answers at once (a test, a tool) keeps the run from ever waiting.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/Ui.h"
#include "script/ScriptEngine.h"
#include "script/ScriptUserDialog.h"

namespace orvel {

class TChildForm;

enum class HostGroup : std::uint8_t { System, Maths, Draw, Interact, Dialog };

struct HostFunction {
  HostGroup group;
  const char* declaration;
};

/// True when every value is a finite number. What a host function stores (in the drawing or
/// in the run's state) must be: a NaN or an infinity would be saved and exported.
bool AllFinite(std::initializer_list<double> values);

/// The 90 host functions in registration order.
std::span<const HostFunction> HostFunctionTable();

/// What the host functions use of the main window around the drawing: the editor pane and the
/// questions to the user. A question is answered through its answer function, at once (before
/// the asking call returns) or later, from the event loop (the run waits meanwhile); only the
/// first answer counts, and one that comes after the run stopped waiting is dropped.
class ScriptHostSite {
 public:
  /// How the events a pick wait looks for come.
  enum class Events {
    Delivered,  ///< handed to the drawing window now (a tool or test acting as the user)
    Later,      ///< through the event loop: the run waits, and the drawing's event has it go on
    None,       ///< never again: the wait ends as a stop request ends it
  };

  virtual ~ScriptHostSite() = default;
  /// Appends a line to the editor pane.
  virtual void AppendEditorLine(const std::string& line) {}
  /// Clears the editor pane and shows caption where its file name stands.
  virtual void InitEditor(const std::string& caption) {}
  /// A pick wait found no event for it in the drawing window.
  virtual Events AwaitEvents() { return Events::None; }
  /// The input box with caption, prompt and an empty text (UTF-8): answer(text) on OK,
  /// answer(nullopt) on Cancel.
  virtual void AskInput(const std::string& caption, const std::string& prompt,
                        std::function<void(std::optional<std::string>)> answer) {
    answer(std::nullopt);
  }
  /// A message box of the run (UTF-8): answer(the button chosen) while asker, the run's open
  /// question, lives; asker and answer may be empty when nothing waits for the answer. By
  /// default the program's question (TheUi().Ask), answered at once or later.
  virtual void MessageBox(const std::string& text, const std::string& caption, MsgIcon icon, MsgButtons buttons,
                          AskerWatch asker, std::function<void(MsgResult)> answer);
  /// The user dialog as dialog lays it out: answer(OK chosen, the model with the user's
  /// entries written back), on OK and on Cancel.
  virtual void ShowUserDialog(const UserDialog& dialog, std::function<void(bool ok, const UserDialog& entries)> answer) {
    answer(false, dialog);
  }
  /// Closes the question open now as its Cancel does (a stop request came while the run
  /// waits for it); its answer may come at once.
  virtual void CancelQuestion() {}
  /// The folder of the scripts and their pictures (the program folder's "Script").
  virtual std::string ScriptFolder() const { return {}; }
};

/// The question a host function has put and the run waits for.
struct ScriptQuestion {
  enum class Kind : std::uint8_t {
    None,
    Text,     ///< an input box
    Message,  ///< a message or value box
    Dialog,   ///< the user dialog
    Pick,     ///< a pick wait (the drawing window's ScriptEvent)
    Branch,   ///< ContSeek's branch choice (the window's contour trace)
  };
  Kind kind = Kind::None;
  bool answered = false;
  std::optional<std::string> text;          // Text: the text on OK
  MsgResult result = MsgResult::Cancel;     // Message: the button chosen
  bool accepted = false;                    // Dialog: OK chosen
  UserDialog entries;                       // Dialog: the model with the user's entries
};

/// Answers the open question as its Cancel does (a stop request): no text, Cancel, not OK.
/// Pick and Branch waits take the stop request from the window instead.
void CancelAnswer(ScriptQuestion& question);

/// The run-time state the host functions share with the run control (members of the script
/// window in the system): the drawing window of the run, the rotation of the drawing
/// functions, the dialog counters, the trap walk, whether an undo group is open, and the
/// question the run waits for.
struct ScriptHostState {
  TChildForm* window = nullptr;
  ScriptHostSite* site = nullptr;
  bool undoPending = false;
  double rotationAngle = 0;  // radians
  double rotationX = 0;
  double rotationY = 0;
  std::int32_t labelCount = 0;
  std::int32_t imageCount = 0;
  std::int32_t trapIndex = -1;
  UserDialog dialog;
  ScriptQuestion question;
  /// The open question as the asker of its answer: renewed as a question opens, ended as it
  /// closes (and gone with the state).
  AskerLife questionLife;
  /// Called when an answer came (the run control has a waiting run go on).
  std::function<void()> answered;
};

/// Opens a question of kind: the one before it closes, its late answers dropped.
void OpenQuestion(ScriptHostState& state, ScriptQuestion::Kind kind);
/// Closes the open question: an answer that comes for it now is dropped.
void CloseQuestion(ScriptHostState& state);
/// The site of the run; without one, a site that asks nobody (Cancel, no events).
ScriptHostSite& SiteOf(ScriptHostState& state);

/// One host operation: reads its parameters from call, acts, writes its var parameters and
/// result; returns 0 or the code that ends the run.
using HostOperation = std::uint16_t (*)(ScriptHostState& state, script::HostCall& call);

struct HostOperationEntry {
  const char* name;  // upper case
  HostOperation operation;
};

/// The operations of a group, in the order the callback compares them.
std::span<const HostOperationEntry> HostOperations(HostGroup group);

/// The engine's uses event: for "SYSTEM" registers the host functions of the table with the
/// group callbacks over state; answers 1 for every unit name.
std::uint16_t RegisterScriptFunctions(script::ScriptEngine& engine, ScriptHostState& state,
                                      const std::string& unit);

/// The group callback: selects the operation by name (the drawing group first ends the run
/// with 255 when the drawing holds the maximum number of entities).
std::uint16_t DispatchHostCall(HostGroup group, ScriptHostState& state, script::HostCall& call);

}  // namespace orvel
