// The process confirmation dialog's rules.
#include "cam/ProcessInfoRules.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "cam/PostTableGrid.h"
#include "cam/PostText.h"
#include "cam/ToolTableRules.h"
#include "platform/Encoding.h"
#include "platform/NumberFormat.h"
#include "platform/Warning.h"

namespace orvel {
namespace {

constexpr int kProcessShownDecimals = 3;

std::string ProcessShown(double v) { return FormatFixedTrim(v, kProcessShownDecimals); }

// A step's tool number names a tool of the table only in 1-256; anything else (a damaged post)
// is a step without a tool.
bool HasTool(std::int16_t number) { return number >= 1 && number <= kToolCount; }

}  // namespace

int FindProcess(const MillPostFile& post, const std::string& cp932Name) {
  // The process dialog stores a name as typed and the hole commands upper-case what they are
  // given, so both sides are compared upper-cased.
  const std::string wanted = UpperCp932(cp932Name);
  for (int i = 0; i < kProcessCount; ++i)
    if (UpperCp932(SlotText(post.processes[i].name)) == wanted) return i;
  ShowWarning("行程名「" + Cp932ToUtf8(cp932Name) + "」は未登録です");
  return -1;
}

double RPointZ(const CamRunState& run, double rapidZ) {
  return std::max(run.ZLevel + rapidZ, -run.WorkThickness);
}

double HoleBottomZ(const CamRunState& run, double depthFactor, double tipLength, bool tipFlag) {
  if (tipFlag) return -run.MachiningDepth;
  if (depthFactor < 0) {
    // An absolute depth below the reference surface, never deeper than the typed depth.
    const double d = std::min(std::fabs(depthFactor), run.MachiningDepth);
    const double z = -(std::fabs(run.ZLevel) + d);
    if (z < -run.WorkThickness) return -(std::fabs(tipLength) + run.WorkThickness);
    return z;
  }
  double s = run.MachiningDepth + depthFactor + tipLength + std::fabs(run.ZLevel);
  // Through the work: the tool passes the underside by the factor and the tip length.
  if (s > run.WorkThickness) s = run.WorkThickness + depthFactor + tipLength;
  return -s;
}

std::string ToolCaption(const MillPostFile& post, int toolIndex) {
  return " " + ToolDisplayName(post, toolIndex) + " ";
}

std::vector<double> ConfirmedHeights(const ProcessInfoForm& form) {
  constexpr std::size_t n = kProcessSteps;
  std::vector<double> heights(2 * n);
  for (std::size_t i = 0; i < n; ++i) {
    heights[i] = ParseDoubleLimited(form.steps[i].r);
    heights[n + i] = ParseDoubleLimited(form.steps[i].z);
  }
  return heights;
}

int ProcessInfoEditor::ShowProcInfo(const std::string& cp932Name) {
  form = ProcessInfoForm{};
  form.depth = FormatRealShortest(run_.MachiningDepth);
  processIndex = FindProcess(post_, cp932Name);
  if (processIndex < 0) return -1;
  const ProcessRecord& p = post_.processes[processIndex];
  for (int i = 0; i < kProcessSteps; ++i) {
    ProcessInfoStep& step = form.steps[i];
    if (!HasTool(p.toolNumber[i])) continue;
    const int index = p.toolNumber[i] - 1;
    const ToolRecord& tool = post_.tools[index];
    step.enabled = true;
    step.caption = ToolCaption(post_, index);
    step.t = std::to_string(tool.T);
    step.h = std::to_string(tool.H);
    step.m = std::to_string(tool.M);
    const double z = HoleBottomZ(run_, p.depthFactor[i], tool.tipLength, p.tipFlag[i] != 0);
    step.r = ProcessShown(RPointZ(run_, p.rapidZ[i]));
    step.z = ProcessShown(z);
    step.zBeyondTool = std::fabs(z) > tool.effectiveLength;
  }
  return processIndex;
}

bool ProcessInfoEditor::OkBtnClick() {
  if (processIndex < 0) return true;
  const ProcessRecord& p = post_.processes[processIndex];
  struct Codes {
    int index;
    std::int16_t t, h, m;
  };
  std::vector<Codes> codes;
  FieldReader read;
  for (int i = 0; i < kProcessSteps; ++i) {
    if (!HasTool(p.toolNumber[i])) continue;
    const ProcessInfoStep& step = form.steps[i];
    codes.push_back({p.toolNumber[i] - 1, read.LimitedInt16(step.t, "Ｔ"),
                     read.LimitedInt16(step.h, "Ｈ"), read.LimitedInt16(step.m, "Ｍ")});
  }
  if (read.Error()) {
    ShowWarning(*read.Error());
    return false;
  }
  for (const Codes& c : codes) {
    ToolRecord& tool = post_.tools[c.index];
    tool.T = c.t;
    tool.H = c.h;
    tool.M = c.m;
  }
  return true;
}

}  // namespace orvel
