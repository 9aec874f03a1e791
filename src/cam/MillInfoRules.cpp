// The tool-condition dialog's rules.
#include "cam/MillInfoRules.h"

#include <cmath>

#include "cam/PostTableGrid.h"
#include "cam/ProcessInfoRules.h"
#include "platform/NumberFormat.h"
#include "platform/Warning.h"

namespace orvel {
namespace {

// Fills the tool-condition form from the tool table, the post header and the run, checks what the
// user left in it, and hands the confirmed values on as a question's answer. ShowMillInfo must
// come first: it picks the tool and decides which edits the mode offers, and OkBtnClick checks
// only those. ConfirmedAnswer packs the values in a fixed order that MillInfoValuesOf unpacks.
// MillInfoAsShown runs the whole sequence without a dialog.
constexpr int kShownDecimals = 3;
constexpr double kMinStep = 0.01;

std::string Shown(double v) { return FormatFixedTrim(v, kShownDecimals); }

// A cleared record for indexes off the tool table. It is static because Tool() returns a reference
// to it.
const ToolRecord& FreeTool() {
  static const ToolRecord tool = [] {
    ToolRecord t;
    ClearToolRecord(t);
    return t;
  }();
  return tool;
}

// Which of allowance, XY step and Z step each mode offers (R point and end Z always).
struct ModeEdits {
  bool thick, xyStep, zStep;
};
// Indexed by the mode number, so the rows must keep the order of the mode constants.
constexpr ModeEdits kModes[] = {
    {true, false, false}, {false, false, false}, {false, false, true}, {true, true, true}};

}  // namespace

const ToolRecord& MillInfoEditor::Tool() const {
  if (MillInfoToolIndex < 0 || MillInfoToolIndex >= kToolCount) return FreeTool();
  return post_.tools[static_cast<std::size_t>(MillInfoToolIndex)];
}

void MillInfoEditor::ClearMillInfo() { form = MillInfoForm{}; }

// Heights are taken from the run's Z level: at level -5 with an approach height of 2 and a depth
// of 10, rapid Z is -3 and end Z is -15.
void MillInfoEditor::ShowMillInfo(int toolIndex, double depth, int mode) {
  ClearMillInfo();
  MillInfoToolIndex = toolIndex;
  const ToolRecord& tool = Tool();
  const MillPostHeader& h = post_.header;
  MillInfoRapidZ = run_.ZLevel + h.ApHight;
  MillInfoFinishAllowance = h.StndThick;
  MillInfoXYStep = tool.xyStep;
  MillInfoZStep = tool.zStep;
  MillInfoEndZ = run_.ZLevel - depth;
  form.caption = ToolCaption(post_, toolIndex);
  form.t = std::to_string(tool.T);
  form.h = std::to_string(tool.H);
  form.d = std::to_string(tool.D);
  form.m = std::to_string(tool.M);
  // A mode outside the table is treated as the contour mode instead of reading past the rows.
  const ModeEdits edits = kModes[mode >= 0 && mode <= kMillInfoPocket ? mode : kMillInfoContour];
  // An edit the mode does not offer is disabled and left blank; its enabled flag is what makes
  // OkBtnClick skip its check.
  auto set = [](MillInfoEdit& edit, bool enabled, double value) {
    edit.enabled = enabled;
    edit.text = enabled ? Shown(value) : std::string();
  };
  set(form.rapidZ, true, MillInfoRapidZ);
  set(form.thick, edits.thick, h.StndThick);
  set(form.xyStep, edits.xyStep, tool.xyStep);
  set(form.zStep, edits.zStep, tool.zStep);
  set(form.endZ, true, MillInfoEndZ);
  form.endZBeyondTool = std::fabs(depth) > tool.effectiveLength;
}

// Only refreshes the mark on the form; OkBtnClick does not test it.
void MillInfoEditor::EditEndZChange() {
  form.endZBeyondTool = std::fabs(ParseDoubleLimited(form.endZ.text)) > Tool().effectiveLength;
}

bool MillInfoEditor::OkBtnClick() {
  const ToolRecord& tool = Tool();
  const double dia = tool.diameter;
  run_.ConfirmedToolDiameter = dia;
  MillInfoRapidZ = ParseDoubleLimited(form.rapidZ.text);
  MillInfoFinishAllowance = ParseDoubleLimited(form.thick.text);
  MillInfoEndZ = ParseDoubleLimited(form.endZ.text);
  // The sign of a step is dropped, so -0.5 is confirmed as 0.5.
  MillInfoXYStep = std::fabs(ParseDoubleLimited(form.xyStep.text));
  MillInfoZStep = std::fabs(ParseDoubleLimited(form.zStep.text));
  const char* failed = nullptr;
  // Only the first failing check is reported. For a tool of diameter 10 the allowance may be 0 to
  // 5, the XY step 0.01 to 10 and the Z step 0.01 to 20; a rapid Z equal to end Z passes. The
  // negated ranges also refuse a NaN, which a plain "less than or greater than" test would let
  // through.
  if (form.thick.enabled && !(MillInfoFinishAllowance >= 0 && MillInfoFinishAllowance <= dia / 2))
    failed = "仕上げ代の値がおかしい（最大で工具半径まで）";
  else if (form.rapidZ.enabled && form.endZ.enabled && MillInfoRapidZ < MillInfoEndZ)
    failed = "Ｚ終了位置がおかしい";
  else if (form.xyStep.enabled && !(MillInfoXYStep >= kMinStep && MillInfoXYStep <= dia))
    failed = "ＸＹステップ量がおかしい（最大で工具径まで）";
  else if (form.zStep.enabled && !(MillInfoZStep >= kMinStep && MillInfoZStep <= 2 * dia))
    failed = "Ｚステップ量がおかしい（最大で工具径×２まで）";
  if (failed) {
    ShowWarning(failed);
    return false;
  }
  FieldReader read;
  const std::int16_t t = read.LimitedInt16(form.t, "T"), hh = read.LimitedInt16(form.h, "H"),
                     d = read.LimitedInt16(form.d, "D"), m = read.LimitedInt16(form.m, "M");
  // One test after all four reads, so the tool record is changed either completely or not at all.
  if (read.Error()) {
    ShowWarning(*read.Error());
    return false;
  }
  // With an index off the table there is no record to store the numbers in, yet the values are
  // still confirmed.
  if (MillInfoToolIndex >= 0 && MillInfoToolIndex < kToolCount) {
    ToolRecord& stored = post_.tools[static_cast<std::size_t>(MillInfoToolIndex)];
    stored.T = t;
    stored.H = hh;
    stored.D = d;
    stored.M = m;
  }
  return true;
}

// The order is a contract with MillInfoValuesOf, which reads by position; change both together.
QuestionAnswer MillInfoEditor::ConfirmedAnswer() const {
  QuestionAnswer a;
  a.result = MsgResult::Ok;
  a.values = {MillInfoRapidZ, MillInfoFinishAllowance, MillInfoEndZ, MillInfoXYStep, MillInfoZStep};
  return a;
}

// Carries just what ShowMillInfo needs; MillInfoAsShown reads the same three members back.
Question MillInfoQuestion(int toolIndex, double depth, int mode) {
  Question q;
  q.kind = QuestionKind::MillInfo;
  q.tool = toolIndex;
  q.depth = depth;
  q.mode = mode;
  return q;
}

std::optional<MillInfoValues> MillInfoValuesOf(const QuestionAnswer& answer) {
  constexpr std::size_t kValues = 5;  // the members of MillInfoValues
  const std::vector<double>& v = answer.values;
  // An answer of any other length yields no values, so callers must test the result before using
  // it.
  if (v.size() != kValues) return std::nullopt;
  return MillInfoValues{v[0], v[1], v[2], v[3], v[4]};
}

QuestionAnswer MillInfoAsShown(MillPostFile& post, CamRunState& run, const Question& question) {
  MillInfoEditor info(post, run);
  info.ShowMillInfo(question.tool, question.depth, question.mode);
  // Values the checks refuse give a default answer without asking again.
  if (!info.OkBtnClick()) return {};
  return info.ConfirmedAnswer();
}

}  // namespace orvel
