// The drilling writer and the macro files.
#include "cam/MillDrill.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "cam/CamJob.h"
#include "cam/CamRunState.h"
#include "cam/MillAssembly.h"
#include "cam/NcNumber.h"
#include "cam/NcWorkFile.h"
#include "cam/PostText.h"
#include "cam/PrintfText.h"
#include "cam/ToolPathJournal.h"
#include "cam/ToolTableRules.h"
#include "document/ChildForm.h"
#include "platform/Encoding.h"
#include "platform/FileBytes.h"
#include "platform/NumberFormat.h"
#include "platform/ProgramFolder.h"
#include "platform/Ui.h"
#include "platform/Warning.h"

namespace orvel {
namespace {

constexpr int kTapType = 2;
/// Tool-end code lines shorter than this are left out (an "M5" alone is not written).
constexpr std::size_t kMinToolEndLine = 3;

/// The spindle line of a tool (with its mark) by type and tap synchronisation.
std::string SpindleLine(const ToolRecord& tool) {
  if (tool.ToolType != kTapType) return "{M03";
  switch (tool.TapSyncMode) {
    case 0: return "{M03";
    case 1: return "$M29";
    case 2: return "$M135";
    case 3:
    case 4: return "$M03";
    default: return "{M29";
  }
}

/// The cycle code text of a synchronous tap, empty when the tool's G numbers hold.
std::string SyncTapCode(const ToolRecord& tool) {
  if (tool.ToolType != kTapType) return {};
  if (tool.TapSyncMode == 3) return "84.2";
  if (tool.TapSyncMode == 4) return "284";
  return {};
}

/// The tool of a step's tool number 1-256; nullptr for 0 (no step) and numbers off the table.
const ToolRecord* StepTool(const MillPostFile& post, int number) {
  if (number < 1 || number > kToolCount) return nullptr;
  return &post.tools[static_cast<std::size_t>(number - 1)];
}

bool DeepHole(const ToolRecord& tool, double z) { return std::fabs(z) >= tool.switchDepth; }

}  // namespace

bool IsMacroFileName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

void ExpandMacro(NcWorkFile& work, const std::string& name, const std::string& key) {
  // Only a regular file is read: a FIFO named as a macro would hold the run for good.
  FileReadResult file;
  if (IsMacroFileName(name))
    if (const auto path = FindFileNoCase(ProgramFolder(), "MAC/" + name + ".MAC"))
      file = ReadFileBytes(*path, kMaxMacroFileBytes);
  if (file.status != FileReadResult::Status::Ok) {
    work.WriteLine("$" + key + "(ERROR MACRO " + UpperCp932(name) + " NOT FOUND)");
    return;
  }
  // Lines are copied whole, whatever their length, so no block is cut in two; a last line
  // without its line end counts.
  const std::string_view text = file.bytes;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    work.WriteLine(key + kMarkPlain + std::string(line));
    at = end + 1;
  }
}

bool FormatDrillBlocks(TChildForm& w, MillJob& job, int processIndex, const DrillHeights& heights) {
  const MillPostFile& post = job.post;
  CamRunState& run = job.run;
  const PointInputList& holes = w.pointInputList();
  if (processIndex < 0 || processIndex >= kProcessCount || holes.Empty()) return false;
  const ProcessRecord& process = post.processes[static_cast<std::size_t>(processIndex)];
  // A canned cycle with G number 0 would be a rapid move to the hole bottom: nothing is written.
  for (int i = 0; i < kProcessSteps; ++i) {
    const ToolRecord* tool = StepTool(post, process.toolNumber[static_cast<std::size_t>(i)]);
    if (tool == nullptr || !SlotText(process.macro[static_cast<std::size_t>(i)]).empty() || !SyncTapCode(*tool).empty())
      continue;
    const bool deep = DeepHole(*tool, heights.z[static_cast<std::size_t>(i)]);
    if ((deep ? tool->deepG : tool->shallowG) == 0) {
      TheUi().Notice(kInvalidCycleText, kSystemMessageCaption, MsgIcon::Warning);
      return false;
    }
  }

  const NcNumberForm form = NcNumberFormOf(run);
  const auto nc = [&](double v) { return FormatNcCoordinate(form, v); };
  const auto xy = [&](Point2 p) { return "X" + nc(p.x - run.OriginX) + "Y" + nc(p.y - run.OriginY); };
  const MillPostHeader& h = post.header;
  NcWorkFile& work = job.work;
  const int pen = run.ZLevel == 0 ? kDrillPen : kDrillPenRaised;
  const std::size_t material = static_cast<std::size_t>(std::clamp(run.ConditionIndex, 0, kMaterialCount - 1));
  Point2 current{run.CurrentX, run.CurrentY};
  for (int i = 0; i < kProcessSteps; ++i) {
    const auto step = static_cast<std::size_t>(i);
    const int number = process.toolNumber[step];
    const ToolRecord* tool = StepTool(post, number);
    if (tool == nullptr) continue;
    const double r = heights.r[step], z = heights.z[step];
    const std::string key = DrillSortKey(run.OperationCount, i, number);
    work.WriteLine(key + PrintfText("T%03i", tool->T));
    for (const std::string& line : CodeBlockLines(h.toolStartCode)) work.WriteLine(key + kMarkToolStart + line);
    work.WriteLine(key + kMarkToolStart + "(T" + FormatInt(tool->T, 2) + " " + ToolDisplayName(post, number - 1) + " H" +
                   FormatInt(tool->H, 2) + ")");
    const Point2 first = holes.At(0);
    work.WriteLine(key + "$G90G00" + xy(first));
    if (h.AtcMode == 0 || h.AtcMode == 1)
      work.WriteLine(key + "{G43Z" + nc(h.InitZ) + PrintfText("H%02i", tool->H) + (h.G43M01 ? "M01" : ""));
    else if (h.AtcMode == 2)
      work.WriteLine(key + "}G92Z" + nc(h.InitZ));
    work.WriteLine(key + PrintfText("$S%i", tool->S[material]));
    work.WriteLine(key + SpindleLine(*tool));
    if (tool->M != 0) work.WriteLine(key + PrintfText("{M%02i", tool->M));

    const std::string macro = SlotText(process.macro[step]);
    if (!macro.empty()) {
      RecordToolPathSegment(w, job, kPathRapid, pen, run.OriginX, run.OriginY, first.x, first.y, 0);
      current = first;
      for (int k = 0; k < holes.Count(); ++k) {
        const Point2 p = holes.At(k);
        work.WriteLine(key + "$G90" + xy(p));
        RecordToolPathSegment(w, job, kPathRapid, pen, current.x, current.y, p.x, p.y, 0);
        ExpandMacro(work, macro, key);
        current = p;
      }
    } else {
      const bool deep = DeepHole(*tool, z);
      const std::string sync = SyncTapCode(*tool);
      const std::string code = sync.empty() ? PrintfText("%02i", deep ? tool->deepG : tool->shallowG) : sync;
      const double q = deep ? tool->deepQ : tool->shallowQ;
      std::string cycle = PrintfText("$G%i", process.G99[step] ? 99 : 98) + "G" + code + "R" + nc(r) + "Z" + nc(z) +
                          PrintfText("F%i", tool->F[material]);
      if (q > 0) cycle += "Q" + nc(q);
      work.WriteLine(key + cycle);
      const int holePen = z <= -run.WorkThickness ? kThroughHolePen : pen;
      const double radius = tool->diameter / 2;
      RecordToolPathSegment(w, job, kPathRapid, pen, run.OriginX, run.OriginY, first.x, first.y, 0);
      RecordToolPathSegment(w, job, kPathDashedCircle, holePen, first.x, first.y, radius, 0, 0);
      current = first;
      for (int k = 1; k < holes.Count(); ++k) {
        const Point2 p = holes.At(k);
        work.WriteLine(key + "$" + xy(p));
        RecordToolPathSegment(w, job, kPathRapid, pen, current.x, current.y, p.x, p.y, 0);
        RecordToolPathSegment(w, job, kPathDashedCircle, holePen, p.x, p.y, radius, 0, 0);
        current = p;
      }
    }
    // The cycle is cancelled on a line of its own and the retract follows as a rapid move:
    // a controller may refuse axis words in the G80 block (LinuxCNC does).
    work.WriteLine(key + "$G80");
    work.WriteLine(key + "$G00Z" + nc(h.InitZ));
    for (std::size_t k = 0; k < kCodeBlockLines; ++k) {
      const std::string line = SlotText(h.toolEndCode[k]);
      if (line.size() >= kMinToolEndLine) work.WriteLine(key + kMarkToolEnd + line);
    }
  }
  run.CurrentX = current.x;
  run.CurrentY = current.y;
  return true;
}

}  // namespace orvel
