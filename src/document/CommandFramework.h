// The command framework: the command codes and events, the pick mask and input flags a step
// declares, StartCommand and DispatchCommandEvent over the dispatch table, the transparent
// operations (EnterSubMode, RunSubMode, LeaveSubMode), the status-bar read-outs and the
// automatic backup. A command is a step function — a small state machine over the step number
// of its window's command session (CommandSession.h) — that the subsystem owning it binds to
// its row of the command catalogue (CommandCatalogue.h); until then its code runs one
// placeholder step that beeps. Each event hands the step the input it carries.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "document/PlaneGeometry.h"

namespace orvel {

class TChildForm;

/// The kinds of event a step function receives.
enum CommandEventKind : int {
  kEventTyped = 0,         // command start at step 0, or a typed value
  kEventRightClick = 1,
  kEventEntityPicked = 2,
  kEventIntersection = 3,
  kEventFreeClick = 4,
  kEventYes = 5,             // the Y key or a left click at a yes/no prompt
  kEventNo = 6,              // the N key or a right click there
  kEventFileChosen = 7,
  kEventContourDirection = 9,
  kEventTraceAbandoned = 10,
  kEventEnd = 11,
  kEventBackspace = 12,
  kEventAnswer = 13,         // the answer to the question the step put (QuestionTicket.h)
};

/// An event with the input it carries, as the window had it when the event arose: the point
/// (mm; a click's point snapped as the window showed it, an intersection found, a typed X,Y
/// pair), the typed number, the typed text or chosen file's path and the entity last picked
/// (the one clicked for kEventEntityPicked; -1 when the event was made without one). A
/// kEventAnswer carries its answer's button in value, its text, its filter and the numbers a
/// program dialog confirmed (AnswerOf). A step reads its input from here; what an event does
/// not carry is the window's last input.
struct CommandEvent {
  CommandEventKind kind = kEventTyped;
  Point2 point;
  double value = 0;
  std::string text;
  std::int32_t pickedEntity = -1;
  /// The filter a save dialog's answer left selected (1-based).
  std::int32_t filterIndex = 1;
  /// The numbers a program dialog's answer confirmed (QuestionAnswer::values).
  std::vector<double> values;

  friend bool operator==(const CommandEvent& e, CommandEventKind k) { return e.kind == k; }
};

/// PickMask bits: what a left click may pick.
enum PickMaskBits : std::int32_t {
  kPickPoints = 0x0001,
  kPickLines = 0x0002,
  kPickCircles = 0x0004,
  kPickArcs = 0x0008,
  kPickSymbols = 0x0010,
  kPickEllipses = 0x0020,
  kPickCurves = 0x0040,
  kPickHatching = 0x0080,
  kPickDimensions = 0x0100,
  kPickNotes = 0x0200,
  kPickCurrentPageOnly = 0x1000,
  kPickFreeClick = 0x8000,
};

/// InputFlags bits: what else a step accepts.
enum InputFlagBits : std::int32_t {
  kInputNumber = 0x1,
  kInputPair = 0x2,
  kInputRightClick = 0x4,
  kInputIntersection = 0x8,
  kInputText = 0x10,
  kInputYesNo = 0x20,
  kInputBackspace = 0x800,
  kInputEnd = 0x1000,
  kInputAbsolutePair = 0x10000,  // also: offer the quick texts for text input
  kInputCutConditions = 1 << 17,
  kInputMaterials = 1 << 18,
  kInputProcesses = 1 << 19,
  kInputTools = 1 << 20,
  kInputSymbolFile = 1 << 24,
};

/// Points, lines, circles, arcs, symbol references and ellipses (0x3F): what a point is taken from.
inline constexpr std::int32_t kPickShapes =
    kPickPoints | kPickLines | kPickCircles | kPickArcs | kPickSymbols | kPickEllipses;
/// A typed X,Y pair, a right click or a Ctrl+click (0x0E): how a point is given.
inline constexpr std::int32_t kInputPoint = kInputPair | kInputRightClick | kInputIntersection;

/// Transparent operations (SubModeCode).
enum SubModeCode : std::int32_t {
  kSubModeNone = 0,
  kSubModePageManager = 1,
  kSubModeGrid = 2,
  kSubModePrintPreview = 5,
  kSubModePlot = 6,
  kSubModeCut = 7,
  kSubModeCopy = 8,
  kSubModePaste = 9,
  kSubModeViewCentre = 16,
  kSubModeZoomWindow = 17,
  kSubModeLocalOrigin = 18,
};

using StepFunction = void (*)(TChildForm& window, const CommandEvent& event);

/// Every command code of the dispatch table (the catalogue's 129 codes), in code order.
const std::vector<std::int32_t>& DispatchTableCodes();

/// A step function and the name it is written under (ORVEL_STEP makes one from the function).
struct StepBinding {
  std::string_view step;
  StepFunction function;
};
/// The binding of a step function under its own name, so that the name cannot differ from
/// the function: ORVEL_STEP(TwoPointLineCommand).
#define ORVEL_STEP(function) ::orvel::StepBinding{#function, &function}

enum class BindResult {
  Bound,     // every row naming the step now calls it
  NoRow,     // no row names the step (or there is no function): nothing changed
  RowTaken,  // a row naming the step holds another function already: nothing changed
};
/// Binds a step function to every catalogue row whose step it is, and enters it in the
/// dispatch table for their codes. Binding the same function again only enters it again.
BindResult TryBindCommandStep(StepBinding binding);
/// A subsystem's registration: binds each step as TryBindCommandStep does, and stops the
/// program (in every build) at a step the catalogue does not name or a row another function holds,
/// so that a missing or doubled row never passes unnoticed.
void BindCommandSteps(std::initializer_list<StepBinding> steps);
/// The step function bound to a code's row, or nullptr while none is.
StepFunction BoundStepOf(std::int32_t code);

/// Points a code of the table at a step function for the scope's life, past its binding, and
/// puts back the step it replaced at its end (unless a step was bound there meanwhile): how a
/// test puts its own step in, so that the stand-in never outlives the test.
class ScopedStepFunction {
 public:
  ScopedStepFunction(std::int32_t code, StepFunction step);
  ~ScopedStepFunction();
  ScopedStepFunction(const ScopedStepFunction&) = delete;
  ScopedStepFunction& operator=(const ScopedStepFunction&) = delete;
  /// False for a code the table lacks (or no function): nothing was put in.
  bool Placed() const { return replaced_ != nullptr; }

 private:
  std::int32_t code_;
  StepFunction step_;
  StepFunction replaced_ = nullptr;
};
/// Keeps every binding and step of the dispatch table and puts them back at its end: for a
/// test that binds steps of its own to catalogue rows.
class ScopedStepBindings {
 public:
  ScopedStepBindings();
  ~ScopedStepBindings();
  ScopedStepBindings(const ScopedStepBindings&) = delete;
  ScopedStepBindings& operator=(const ScopedStepBindings&) = delete;

 private:
  std::map<std::int32_t, StepFunction> table_;
  std::map<std::int32_t, StepFunction> bound_;
};
/// The step function a code calls now, or nullptr for a code without an entry.
StepFunction StepFunctionOf(std::int32_t code);
/// The step every command not built yet runs: it starts declaring nothing and beeps at
/// every later event.
void PlaceholderStep(TChildForm& window, const CommandEvent& event);
/// The idle command 0xFFFF: clears prompt, masks and default at step 0, restarts otherwise.
void IdleCommand(TChildForm& window, const CommandEvent& event);

/// Starts the command of that code in the window (code -1: restart the current one). Beeps
/// and does nothing while a transparent operation runs.
void StartCommand(TChildForm& window, std::int32_t code);
/// Ends a pending pick-candidate choice, counts towards the automatic backup and calls the
/// window's command's step function with the event.
void DispatchCommandEvent(TChildForm& window, const CommandEvent& event);
/// The same with the event of that kind at the window's cursor point (EventOf).
void DispatchCommandEvent(TChildForm& window, CommandEventKind kind);
/// An event of that kind at the window's cursor point with its picked entity; no value, no
/// text.
CommandEvent EventOf(const TChildForm& window, CommandEventKind kind);
/// The same carrying what was typed (the value and the text, CP932) or the path chosen: the
/// event of a value input or of a file dialog.
CommandEvent TypedEvent(const TChildForm& window, CommandEventKind kind, double value, std::string text = {});

/// A transparent operation's handler for its events; it ends the operation itself
/// (LeaveSubMode), the page manager and the grid dialog when their dialog's answer comes.
using SubModeFunction = void (*)(TChildForm& window, const CommandEvent& event);
bool RegisterSubModeFunction(std::int32_t code, SubModeFunction fn);
/// A transparent operation's handler put in for the scope's life; the one it replaced (or
/// none) is back at its end, unless another was registered meanwhile.
class ScopedSubModeFunction {
 public:
  ScopedSubModeFunction(std::int32_t code, SubModeFunction fn);
  ~ScopedSubModeFunction();
  ScopedSubModeFunction(const ScopedSubModeFunction&) = delete;
  ScopedSubModeFunction& operator=(const ScopedSubModeFunction&) = delete;
  /// False for a code that is no transparent operation (or no function): nothing was put in.
  bool Placed() const { return placed_; }

 private:
  std::int32_t code_;
  SubModeFunction fn_;
  SubModeFunction replaced_ = nullptr;
  bool placed_ = false;
};
void EnterSubMode(TChildForm& window, std::int32_t code);
void RunSubMode(TChildForm& window, const CommandEvent& event);
void RunSubMode(TChildForm& window, CommandEventKind kind);
void LeaveSubMode(TChildForm& window);

// Step declarations.
/// A leading space shows image 1 and a leading "@" image 2 (the character is dropped).
void SetPrompt(TChildForm& window, std::string_view text);
void SetPickMask(TChildForm& window, std::int32_t mask);
void SetInputFlags(TChildForm& window, std::int32_t flags);
void ShowDefaultValue(TChildForm& window, bool set, double value);
/// Shows the window's prompt, its picture and its default value again in the status bar (the
/// one all windows share), as its step last declared them.
void ShowWindowPrompt(TChildForm& window);

// Status-bar read-outs (panels 2-6).
void ShowCursorPosition(TChildForm& window, double x, double y);
void ShowScale(TChildForm& window, double zoom);
void ShowGridPitch(TChildForm& window, double pitch);
void ShowPageNumber(TChildForm& window);
/// No drawing window is left: panels 0-6 are emptied (panel 0 without a picture), so that
/// nothing describes a window that is gone.
void ClearWindowReadOuts();

/// Status-bar panels written by the framework.
enum StatusPanel : int {
  kPanelPrompt = 0, kPanelDefault = 1, kPanelScale = 2, kPanelGrid = 3, kPanelX = 4,
  kPanelY = 5, kPanelPage = 6,
};
/// Panel 0's picture when no prompt is shown.
inline constexpr int kNoPromptImage = -1;


}  // namespace orvel
