// The host functions scripts reach the program through: their declaration texts (registered
// exactly so), the five groups with one callback each (system, maths, drawing, interaction,
// user dialog), and RegisterScriptFunctions, the engine's uses event, which registers them for
// "SYSTEM" at every compilation and refuses every unit a script names. A callback selects the
// operation by the called name in upper case from its group's table; a name the table lacks
// leaves the result at its start value (0, 0.0, '' or False).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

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

/// What the host functions use of the main window around the drawing (the editor pane).
class ScriptHostSite {
 public:
  virtual ~ScriptHostSite() = default;
  /// Appends a line to the editor pane.
  virtual void AppendEditorLine(const std::string& line) {}
  /// Clears the editor pane and shows caption where its file name stands.
  virtual void InitEditor(const std::string& caption) {}
  /// Processes window messages, blocking until at least one arrived (the pick functions'
  /// waits); false when none can come any more, which ends a wait as a stop request does.
  virtual bool WaitForEvents() { return false; }
  /// The input box with caption, prompt and an empty text (UTF-8): the text on OK, nothing
  /// on Cancel.
  virtual std::optional<std::string> InputQuery(const std::string& caption, const std::string& prompt) {
    return std::nullopt;
  }
  /// Shows the user dialog modally and writes the entries back into it; true on OK.
  virtual bool ShowUserDialog(UserDialog& dialog) { return false; }
  /// The folder of the scripts and their pictures (the program folder's "Script").
  virtual std::string ScriptFolder() const { return {}; }
};

/// The run-time state the host functions share with the run control (members of the script
/// window in the system): the drawing window of the run, the rotation of the drawing
/// functions, the dialog counters, the trap walk and whether an undo group is open.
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
};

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
