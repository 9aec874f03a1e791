// The command framework: dispatch table, StartCommand, DispatchCommandEvent, transparent
// operations, step declarations, status-bar read-outs and the automatic backup.
#include "document/CommandFramework.h"

#include "platform/NumberFormat.h"
#include "platform/ProgramFolder.h"

#include <charconv>
#include <cmath>
#include <map>

#include "document/ChildForm.h"
#include "document/DrawingFile.h"
#include "document/RunState.h"
#include "platform/Ui.h"

namespace orvel {
namespace {

// The codes of each page's commands: first code, number of consecutive codes.
struct CodeRange {
  std::int32_t first;
  int count;
};
constexpr CodeRange kCodeRanges[] = {
    {0x000, 7},  {0x100, 14}, {0x200, 11}, {0x300, 9}, {0x400, 16}, {0x500, 14},
    {0x600, 16}, {0x700, 14}, {0x800, 6},  {0x900, 8}, {0x90F, 1},  {0xA00, 11},
    {0xA0F, 1},  {kIdleCommand, 1},
};

std::map<std::int32_t, StepFunction>& DispatchTable() {
  static std::map<std::int32_t, StepFunction> table = [] {
    std::map<std::int32_t, StepFunction> t;
    for (CodeRange r : kCodeRanges)
      for (int i = 0; i < r.count; ++i) t[r.first + i] = &PlaceholderStep;
    t[kIdleCommand] = &IdleCommand;
    return t;
  }();
  return table;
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

// Values the cursor read-out shows, program-wide; NaN so that the first call writes.
double g_shownX = NAN;
double g_shownY = NAN;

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
    for (CodeRange r : kCodeRanges)
      for (int i = 0; i < r.count; ++i) c.push_back(r.first + i);
    return c;
  }();
  return codes;
}

bool RegisterStepFunction(std::int32_t code, StepFunction step) {
  auto it = DispatchTable().find(code);
  if (it == DispatchTable().end() || step == nullptr) return false;
  it->second = step;
  return true;
}

StepFunction StepFunctionOf(std::int32_t code) {
  auto it = DispatchTable().find(code);
  return it == DispatchTable().end() ? nullptr : it->second;
}

void PlaceholderStep(TChildForm& window, int event) {
  RunState& rs = TheRunState();
  if (rs.step == 0) {
    SetPrompt(window, "");
    SetPickMask(window, 0);
    SetInputFlags(window, 0);
    ShowDefaultValue(window, false, 0);
    rs.step = 1;
    return;
  }
  TheUi().Beep();
}

void IdleCommand(TChildForm& window, int event) {
  RunState& rs = TheRunState();
  if (rs.step == 0) {
    SetPrompt(window, "");
    SetPickMask(window, 0);
    SetInputFlags(window, 0);
    ShowDefaultValue(window, false, 0);
    rs.step = 1;
    return;
  }
  StartCommand(window, -1);
}

void StartCommand(TChildForm& window, std::int32_t code) {
  RunState& rs = TheRunState();
  if (rs.subModeCode != kSubModeNone) {
    TheUi().Beep();
    return;
  }
  window.EndContourTrace();
  window.ForgetTemporaryMarkers();
  if (code != -1) rs.commandCode = code;
  rs.step = 0;
  window.EmptyPointInputList();
  window.StopRubberBand();
  if (window.highlightedEntity != -1) {
    if (window.drawing().IsEntity(window.pickedEntity))
      window.drawing().DrawEntity(window.pickedEntity, kOwnPen);
    window.highlightedEntity = -1;
  }
  DispatchCommandEvent(window, kEventTyped);
}

void DispatchCommandEvent(TChildForm& window, int event) {
  window.DropPickCandidates();
  RunAutomaticBackup(window);
  if (StepFunction step = StepFunctionOf(TheRunState().commandCode)) step(window, event);
}

bool RegisterSubModeFunction(std::int32_t code, SubModeFunction fn) {
  if (!IsSubModeCode(code) || fn == nullptr) return false;
  SubModeTable()[code] = fn;
  return true;
}

void EnterSubMode(TChildForm& window, std::int32_t code) {
  RunState& rs = TheRunState();
  window.SuspendRubberBand();
  window.savedInputFlags = window.inputFlags;
  window.savedPickMask = window.pickMask;
  window.savedPrompt = TheUi().StatusText(kPanelPrompt);
  rs.subModeStep = 0;
  rs.subModeCode = code;
  RunSubMode(window, kEventTyped);
}

void RunSubMode(TChildForm& window, int event) {
  const std::int32_t code = TheRunState().subModeCode;
  auto it = SubModeTable().find(code);
  if (it == SubModeTable().end()) {
    // An operation that is not available ends at once, so the command is not left frozen.
    TheUi().Beep();
    LeaveSubMode(window);
    return;
  }
  it->second(window, event);
  // The page manager and the grid dialog are modal: when they return, the operation is over.
  if (code == kSubModePageManager) {
    LeaveSubMode(window);
    StartCommand(window, -1);
  } else if (code == kSubModeGrid) {
    LeaveSubMode(window);
  }
}

void LeaveSubMode(TChildForm& window) {
  RunState& rs = TheRunState();
  window.EraseSubModeRubberBand();
  window.inputFlags = window.savedInputFlags;
  window.pickMask = window.savedPickMask;
  window.ResumeRubberBand();
  rs.subModeCode = kSubModeNone;
  rs.subModeStep = 0;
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
  window.prompt = std::string(text);
  window.promptImage = image;
  TheUi().SetStatusImage(kPanelPrompt, image);
  TheUi().SetStatusText(kPanelPrompt, window.prompt);
}

void SetPickMask(TChildForm& window, std::int32_t mask) { window.pickMask = mask; }

void SetInputFlags(TChildForm& window, std::int32_t flags) { window.inputFlags = flags; }

void ShowDefaultValue(TChildForm& window, bool set, double value) {
  window.defaultSet = set;
  if (set) {
    window.defaultValue = value;
    TheUi().SetStatusText(kPanelDefault, FormatFixedTrim(value, 3));
  } else {
    TheUi().SetStatusText(kPanelDefault, "");
  }
}

void ClearWindowReadOuts() {
  TheUi().SetStatusImage(kPanelPrompt, kNoPromptImage);
  for (int panel = kPanelPrompt; panel <= kPanelPage; ++panel) TheUi().SetStatusText(panel, "");
  // The position read-out writes only changes: the next window must show its position anew.
  g_shownX = g_shownY = NAN;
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
  if (!(x == g_shownX)) {
    g_shownX = x;
    TheUi().SetStatusText(kPanelX, "X " + CoordinateText(x));
  }
  if (!(y == g_shownY)) {
    g_shownY = y;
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
