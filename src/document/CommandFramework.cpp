// The command framework: the dispatch table over the command catalogue's codes and the steps
// bound to them, StartCommand, DispatchCommandEvent, transparent operations, step
// declarations, status-bar read-outs and the automatic backup.
#include "document/CommandFramework.h"

#include "platform/NumberFormat.h"
#include "platform/ProgramFolder.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "document/ChildForm.h"
#include "document/CommandCatalogue.h"
#include "document/DrawingFile.h"
#include "platform/Ui.h"

namespace orvel {
namespace {

static_assert(CommandCode("Idle") == kIdleCommand);

// The step each code calls now: its bound step, the placeholder before a subsystem binds
// one, or a test's stand-in.
std::map<std::int32_t, StepFunction>& DispatchTable() {
  static std::map<std::int32_t, StepFunction> table = [] {
    std::map<std::int32_t, StepFunction> t;
    for (const CommandRow& row : kCommandCatalogue) t[row.code] = &PlaceholderStep;
    t[kIdleCommand] = &IdleCommand;
    return t;
  }();
  return table;
}

// The step bound to each code's row, kept apart from the dispatch table so that a test's
// stand-in never counts as a binding.
std::map<std::int32_t, StepFunction>& BoundSteps() {
  static std::map<std::int32_t, StepFunction> bound{{kIdleCommand, &IdleCommand}};
  return bound;
}

std::map<std::int32_t, SubModeFunction>& SubModeTable() {
  static std::map<std::int32_t, SubModeFunction> table;
  return table;
}

bool IsSubModeCode(std::int32_t code) {
  switch (code) {
    case kSubModePageManager: case kSubModeGrid: case kSubModePrintPreview: case kSubModePlot:
    case kSubModeCut: case kSubModeCopy: case kSubModePaste: case kSubModeViewCentre:
    case kSubModeZoomWindow: case kSubModeLocalOrigin: return true;
    default: return false;
  }
}

// The values the one status bar's cursor read-out shows now, whichever window wrote them;
// NaN so that the first call writes.
struct ShownPosition {
  double x = NAN;
  double y = NAN;
};
ShownPosition& Shown() {
  static ShownPosition shown;
  return shown;
}

// The file-name part of a window caption (which is the drawing's path).
std::string FileNamePart(const std::string& caption) {
  const std::size_t slash = caption.find_last_of('/');
  return slash == std::string::npos ? caption : caption.substr(slash + 1);
}

void RunAutomaticBackup(TChildForm& w) {
  ++w.backupCounter;
  if (w.backupCounter <= w.settings().autoSave) return;
  w.backupCounter = 0;
  // Without a program folder there is nowhere to put the backup; a relative path would land
  // in whatever the working folder happens to be.
  if (w.settings().programFolder.empty()) return;
  SaveDrawing(w, std::filesystem::path(PathNoCase(w.settings().programFolder.string(), kBackupFolder)) /
                    FileNamePart(w.caption));
}

}  // namespace

const std::vector<std::int32_t>& DispatchTableCodes() {
  static const std::vector<std::int32_t> codes = [] {
    std::vector<std::int32_t> c;
    for (const CommandRow& row : kCommandCatalogue) c.push_back(row.code);
    return c;
  }();
  return codes;
}

BindResult TryBindCommandStep(StepBinding binding) {
  if (binding.function == nullptr) return BindResult::NoRow;
  std::vector<std::int32_t> codes;
  for (const CommandRow& row : kCommandCatalogue) {
    if (binding.step != row.step) continue;
    const auto held = BoundSteps().find(row.code);
    if (held != BoundSteps().end() && held->second != binding.function) return BindResult::RowTaken;
    codes.push_back(row.code);
  }
  if (codes.empty()) return BindResult::NoRow;
  for (std::int32_t code : codes) BoundSteps()[code] = DispatchTable()[code] = binding.function;
  return BindResult::Bound;
}

void BindCommandSteps(std::initializer_list<StepBinding> steps) {
  for (const StepBinding& b : steps) {
    // A step the catalogue lacks, or a row two functions claim, is a mistake in the tables: stop
    // in every build, since a command that quietly kept its placeholder would only beep.
    if (TryBindCommandStep(b) == BindResult::Bound) continue;
    std::fprintf(stderr, "%.*s: a step function without its own catalogue row\n",
                 static_cast<int>(b.step.size()), b.step.data());
    std::abort();
  }
}

StepFunction BoundStepOf(std::int32_t code) {
  const auto it = BoundSteps().find(code);
  return it == BoundSteps().end() ? nullptr : it->second;
}

ScopedStepFunction::ScopedStepFunction(std::int32_t code, StepFunction step)
    : code_(code), step_(step) {
  auto it = DispatchTable().find(code);
  if (it == DispatchTable().end() || step == nullptr) return;
  replaced_ = it->second;
  it->second = step;
}

ScopedStepFunction::~ScopedStepFunction() {
  // A step bound meanwhile stays: it is the program's own, not this scope's stand-in.
  StepFunction& now = DispatchTable()[code_];
  if (replaced_ != nullptr && now == step_) now = replaced_;
}

ScopedStepBindings::ScopedStepBindings() : table_(DispatchTable()), bound_(BoundSteps()) {}

ScopedStepBindings::~ScopedStepBindings() {
  DispatchTable() = table_;
  BoundSteps() = bound_;
}

StepFunction StepFunctionOf(std::int32_t code) {
  auto it = DispatchTable().find(code);
  return it == DispatchTable().end() ? nullptr : it->second;
}

void PlaceholderStep(TChildForm& window, const CommandEvent&) {
  CommandSession& s = window.session();
  if (s.step == 0) {
    SetPrompt(window, "");
    SetPickMask(window, 0);
    SetInputFlags(window, 0);
    ShowDefaultValue(window, false, 0);
    s.step = 1;
    return;
  }
  TheUi().Beep();
}

void IdleCommand(TChildForm& window, const CommandEvent&) {
  CommandSession& s = window.session();
  if (s.step == 0) {
    SetPrompt(window, "");
    SetPickMask(window, 0);
    SetInputFlags(window, 0);
    ShowDefaultValue(window, false, 0);
    s.step = 1;
    return;
  }
  StartCommand(window, -1);
}

void StartCommand(TChildForm& window, std::int32_t code) {
  CommandSession& s = window.session();
  if (s.subModeCode != kSubModeNone) {
    TheUi().Beep();
    return;
  }
  window.EndContourTrace();
  window.ForgetTemporaryMarkers();
  if (code != -1) s.commandCode = code;
  s.step = 0;
  s.BeginRun();
  // A command started anew withdraws what its steps asked the main window before.
  s.WithdrawQuestion();
  window.EmptyPointInputList();
  window.StopRubberBand();
  if (window.highlightedEntity != -1) {
    if (window.drawing().IsEntity(window.pickedEntity))
      window.drawing().DrawEntity(window.pickedEntity, kOwnPen);
    window.highlightedEntity = -1;
  }
  DispatchCommandEvent(window, kEventTyped);
}

CommandEvent EventOf(const TChildForm& window, CommandEventKind kind) {
  const CommandSession& s = window.session();
  return {kind, s.cursorPoint, 0, {}, window.pickedEntity};
}

CommandEvent TypedEvent(const TChildForm& window, CommandEventKind kind, double value, std::string text) {
  CommandEvent event = EventOf(window, kind);
  event.value = value;
  event.text = std::move(text);
  return event;
}

void DispatchCommandEvent(TChildForm& window, const CommandEvent& event) {
  window.DropPickCandidates();
  RunAutomaticBackup(window);
  CommandSession::StepCall call(window.session());
  if (StepFunction step = StepFunctionOf(window.session().commandCode)) step(window, event);
}

void DispatchCommandEvent(TChildForm& window, CommandEventKind kind) {
  DispatchCommandEvent(window, EventOf(window, kind));
}

bool RegisterSubModeFunction(std::int32_t code, SubModeFunction fn) {
  if (!IsSubModeCode(code) || fn == nullptr) return false;
  SubModeTable()[code] = fn;
  return true;
}

ScopedSubModeFunction::ScopedSubModeFunction(std::int32_t code, SubModeFunction fn)
    : code_(code), fn_(fn) {
  if (!IsSubModeCode(code) || fn == nullptr) return;
  const auto it = SubModeTable().find(code);
  if (it != SubModeTable().end()) replaced_ = it->second;
  SubModeTable()[code] = fn;
  placed_ = true;
}

ScopedSubModeFunction::~ScopedSubModeFunction() {
  // A handler the program registered meanwhile (its first window's) stays.
  const auto it = SubModeTable().find(code_);
  if (!placed_ || it == SubModeTable().end() || it->second != fn_) return;
  if (replaced_ != nullptr) it->second = replaced_;
  else SubModeTable().erase(it);
}

void EnterSubMode(TChildForm& window, std::int32_t code) {
  CommandSession& s = window.session();
  window.SuspendRubberBand();
  window.savedInputFlags = window.inputFlags();
  window.savedPickMask = window.pickMask();
  window.savedPrompt = TheUi().StatusText(kPanelPrompt);
  s.subModeStep = 0;
  s.subModeCode = code;
  s.WithdrawQuestion();  // an answer to a question put before finds nobody
  RunSubMode(window, kEventTyped);
}

void RunSubMode(TChildForm& window, CommandEventKind kind) { RunSubMode(window, EventOf(window, kind)); }

void RunSubMode(TChildForm& window, const CommandEvent& event) {
  const std::int32_t code = window.session().subModeCode;
  auto it = SubModeTable().find(code);
  if (it == SubModeTable().end()) {
    // An operation that is not available ends at once, so the command is not left frozen.
    TheUi().Beep();
    LeaveSubMode(window);
    return;
  }
  it->second(window, event);
}

void LeaveSubMode(TChildForm& window) {
  CommandSession& s = window.session();
  window.EraseSubModeRubberBand();
  window.inputFlags_ = window.savedInputFlags;
  window.pickMask_ = window.savedPickMask;
  window.ResumeRubberBand();
  s.subModeCode = kSubModeNone;
  s.subModeStep = 0;
  window.link().ClearToolSelector();
  // The saved text is what panel 0 showed (marker character already removed), so SetPrompt
  // gives it the image its own first character calls for, not the operation's image.
  SetPrompt(window, window.savedPrompt);
}

void SetPrompt(TChildForm& window, std::string_view text) {
  int image = 0;
  if (!text.empty() && text.front() == ' ') image = 1;
  if (!text.empty() && text.front() == '@') image = 2;
  if (image != 0) text.remove_prefix(1);
  window.prompt_ = std::string(text);
  window.promptImage = image;
  TheUi().SetStatusImage(kPanelPrompt, image);
  TheUi().SetStatusText(kPanelPrompt, window.prompt());
}

void SetPickMask(TChildForm& window, std::int32_t mask) { window.pickMask_ = mask; }

void SetInputFlags(TChildForm& window, std::int32_t flags) { window.inputFlags_ = flags; }

void ShowDefaultValue(TChildForm& window, bool set, double value) {
  window.defaultSet = set;
  if (set) {
    window.defaultValue_ = value;
    TheUi().SetStatusText(kPanelDefault, FormatFixedTrim(value, 3));
  } else {
    TheUi().SetStatusText(kPanelDefault, "");
  }
}

void ShowWindowPrompt(TChildForm& window) {
  TheUi().SetStatusImage(kPanelPrompt, window.promptImage);
  TheUi().SetStatusText(kPanelPrompt, window.prompt());
  ShowDefaultValue(window, window.defaultSet, window.defaultValue());
}

void ClearWindowReadOuts() {
  TheUi().SetStatusImage(kPanelPrompt, kNoPromptImage);
  for (int panel = kPanelPrompt; panel <= kPanelPage; ++panel) TheUi().SetStatusText(panel, "");
  // The position read-out writes only changes: the next window must show its position anew.
  Shown() = ShownPosition{};
}

namespace {

// A coordinate of the read-out: a value that rounds to zero reads 0, never -0.
std::string CoordinateText(double v) {
  std::string text = FormatFixedTrim(v, 3);
  if (text == "-0") text = "0";
  return text;
}

}  // namespace

void ShowCursorPosition(TChildForm&, double x, double y) {
  ShownPosition& shown = Shown();
  if (!(x == shown.x)) {
    shown.x = x;
    TheUi().SetStatusText(kPanelX, "X " + CoordinateText(x));
  }
  if (!(y == shown.y)) {
    shown.y = y;
    TheUi().SetStatusText(kPanelY, "Y " + CoordinateText(y));
  }
}

void ShowScale(TChildForm&, double zoom) {
  TheUi().SetStatusText(kPanelScale, "S " + FormatFixedTrim(zoom, 5));
}

void ShowGridPitch(TChildForm&, double pitch) {
  TheUi().SetStatusText(kPanelGrid, "G " + FormatFixedTrim(pitch, 3));
}

void ShowPageNumber(TChildForm& window) {
  TheUi().SetStatusText(kPanelPage, "P " + std::to_string(window.drawing().CurrentPage()));
}


}  // namespace orvel
