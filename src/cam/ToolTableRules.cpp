// The tool table dialog's rules.
#include "cam/ToolTableRules.h"

#include <algorithm>

#include "cam/PrintfText.h"
#include "platform/Encoding.h"
#include "platform/NumberFormat.h"
#include "platform/Ui.h"
#include "platform/Warning.h"

namespace orvel {
namespace {

struct ToolTypeInfo {
  const char* caption;
  const char* prefix;
};
constexpr ToolTypeInfo kToolTypes[kToolTypeCount] = {
    {"スポット", "SPOT-"},     {"ドリル", "DRIL-"},       {"タップ", "TAP-"},
    {"リーマ", "REM-"},        {"ボーリング荒", "BOR-"},  {"ボーリング仕", "BORF-"},
    {"面取り", "CHMF-"},       {"座ぐり", "ZMIL-"},       {"エンドミル荒", "EMR-"},
    {"エンドミル仕", "EMF-"},  {"ボール", "BALL-"},       {"ポケットカッタ", "SMIL-"},
    {"フエイスミル", "FMIL-"}, {"特殊工具", "EXT-"},
};

constexpr std::size_t kToolListRule = 96;
constexpr int kToolsPerRule = 10;

const char* const kSpeedCaptions[kMaterialCount] = {"回転数Ｓ1", "回転数Ｓ2", "回転数Ｓ3", "回転数Ｓ4", "回転数Ｓ5"};
const char* const kFeedCaptions[kMaterialCount] = {"送りＦ1", "送りＦ2", "送りＦ3", "送りＦ4", "送りＦ5"};

std::string Shortest(double v) { return FormatRealShortest(v); }

}  // namespace

const char* ToolTypePrefix(int toolType) {
  return toolType >= 0 && toolType < kToolTypeCount ? kToolTypes[toolType].prefix : "";
}

const char* ToolTypeCaption(int toolType) {
  return toolType >= 0 && toolType < kToolTypeCount ? kToolTypes[toolType].caption : "";
}

std::string ToolDisplayName(const MillPostFile& post, int index) {
  if (index < 0 || index >= kToolCount) return {};
  const ToolRecord& tool = post.tools[static_cast<std::size_t>(index)];
  if (!tool.Registered()) return {};
  return ToolTypePrefix(tool.ToolType) + Shortest(tool.diameter);
}

ToolForm ToolFormOf(const ToolRecord& t) {
  ToolForm f;
  f.toolType = t.ToolType >= 0 && t.ToolType < kToolTypeCount ? t.ToolType : -1;
  f.dia = Shortest(t.diameter);
  f.l1 = Shortest(t.effectiveLength);
  f.l2 = Shortest(t.tipLength);
  f.tCode = std::to_string(t.T);
  f.hCode = std::to_string(t.H);
  f.dCode = std::to_string(t.D);
  f.mCode = std::to_string(t.M);
  f.g1 = std::to_string(t.shallowG);
  f.q1 = Shortest(t.shallowQ);
  f.change = Shortest(t.switchDepth);
  f.g2 = std::to_string(t.deepG);
  f.q2 = Shortest(t.deepQ);
  for (int i = 0; i < kMaterialCount; ++i) {
    f.s[i] = std::to_string(t.S[i]);
    f.f[i] = std::to_string(t.F[i]);
  }
  f.xyStep = Shortest(t.xyStep);
  f.zStep = Shortest(t.zStep);
  f.xyOver = std::to_string(t.xyOver);
  f.zOver = std::to_string(t.zOver);
  // A mode beyond the group's items shows on its last item.
  f.sync = std::min<int>(t.TapSyncMode, kTapSyncItems - 1);
  return f;
}

std::optional<std::string> StoreToolForm(const ToolForm& f, ToolRecord& tool) {
  ToolRecord t = tool;
  FieldReader read;
  t.ToolType = static_cast<std::int8_t>(f.toolType >= 0 && f.toolType < kToolTypeCount ? f.toolType : -1);
  t.diameter = ParseDoubleLimited(f.dia);
  t.effectiveLength = ParseDoubleLimited(f.l1);
  t.tipLength = ParseDoubleLimited(f.l2);
  t.T = read.LimitedInt16(f.tCode, "Ｔ番号");
  t.H = read.LimitedInt16(f.hCode, "Ｈ番号");
  t.D = read.LimitedInt16(f.dCode, "Ｄ番号");
  t.M = read.LimitedInt16(f.mCode, "補助Ｍ");
  t.shallowG = read.Int16(f.g1, "浅穴Ｇ");
  t.shallowQ = LeadingDouble(f.q1);
  t.switchDepth = ParseDoubleLimited(f.change);
  t.deepG = read.Int16(f.g2, "深穴Ｇ");
  t.deepQ = LeadingDouble(f.q2);
  for (int i = 0; i < kMaterialCount; ++i) {
    t.S[i] = read.LimitedUint16(f.s[i], kSpeedCaptions[i]);
    t.F[i] = read.LimitedUint16(f.f[i], kFeedCaptions[i]);
  }
  t.xyStep = ParseDoubleLimited(f.xyStep);
  t.zStep = ParseDoubleLimited(f.zStep);
  t.xyOver = read.LimitedInt16(f.xyOver, "ＸＹ（％）");
  t.zOver = read.LimitedInt16(f.zOver, "Ｚ（％）");
  t.TapSyncMode = static_cast<std::uint8_t>(std::clamp(f.sync, 0, kTapSyncItems - 1));
  if (read.Error()) return read.Error();
  tool = t;
  return std::nullopt;
}

void CopyToolFields(const ToolRecord& from, ToolRecord& to) {
  ToolRecord t = from;
  t.reserved1 = to.reserved1;
  t.reserved36 = to.reserved36;
  t.reserved50 = to.reserved50;
  t.reserved109 = to.reserved109;
  to = t;
}

void ToolTableEditor::FormShow() {
  currentTool = 0;
  ShowTool();
}

bool ToolTableEditor::StoreTool() {
  const std::optional<std::string> error = StoreToolForm(form, post_.tools[currentTool]);
  if (!error) return true;
  ShowWarning(*error);
  return false;
}

void ToolTableEditor::ShowTool() { form = ToolFormOf(post_.tools[currentTool]); }

bool ToolTableEditor::StringGridSelectCell(int row) {
  if (row < 1 || row > kToolCount) return false;
  if (!StoreTool()) return false;
  currentTool = row - 1;
  ShowTool();
  return true;
}

void ToolTableEditor::DelBtnClick(std::function<void(int index)> whenDeleted) {
  TheUi().Ask(MessageQuestion("工具削除しますか", kSystemMessageCaption, MsgIcon::Question, MsgButtons::OkCancel),
              life_, [this, asked = currentTool, whenDeleted = std::move(whenDeleted)](const QuestionAnswer& a) {
                if (a.result != MsgResult::Ok) return;
                // The one the question named, whatever is shown by the time the answer comes.
                ClearToolRecord(post_.tools[asked]);
                ShowTool();
                if (whenDeleted) whenDeleted(asked);
              });
}

std::optional<std::string> ToolTableEditor::CopyBtnClick() {
  for (int i = 0; i < kToolCount; ++i)
    if (!post_.tools[i].Registered()) return std::to_string(i + 1);
  TheUi().Notice("空きの番号が検索できませんでした", kSystemMessageCaption, MsgIcon::Error);
  return std::nullopt;
}

std::optional<int> ToolTableEditor::CopyToAnswer(const std::string& answer) {
  const std::optional<std::int32_t> number = ParseInteger32(answer);
  if (!number || *number < 1 || *number > kToolCount) {
    TheUi().Notice("入力された番号が範囲外です", kSystemMessageCaption, MsgIcon::Error);
    return std::nullopt;
  }
  const int target = *number - 1;
  if (target != currentTool) CopyToolFields(post_.tools[currentTool], post_.tools[target]);
  return target;
}

GridDrop ToolTableEditor::StringGridDragDrop(int startRow, int dropRow, bool ctrl) {
  if (startRow < 1 || startRow > kToolCount || dropRow < 1 || dropRow > kToolCount)
    return GridDrop::Nothing;
  const GridDrop drop = DecideGridDrop(startRow, dropRow, GridName(dropRow).empty());
  if (drop == GridDrop::Refused) TheUi().Beep();
  if (drop != GridDrop::Copy) return drop;
  ToolRecord& from = post_.tools[startRow - 1];
  CopyToolFields(from, post_.tools[dropRow - 1]);
  currentTool = dropRow - 1;
  ShowTool();
  if (!ctrl) ClearToolRecord(from);
  return drop;
}

std::vector<std::string> ToolTableEditor::ToolListLines(const std::string& postCaption) const {
  std::vector<std::string> lines;
  lines.push_back(PrintfText("           ORVEL32 POST PROCESSOR TOOL LIST (%s)",
                             Utf8ToCp932(postCaption).c_str()));
  lines.emplace_back();  // the title format ends in a line break of its own
  lines.push_back(
      " NO    SPEC      T   H   M  G1  Q1    G2  Q2    S1   F1   S2   F2   S3   F3   S4   F4   S5   F5");
  const std::string rule(kToolListRule, '-');
  lines.push_back(rule);
  int last = 0;
  for (int i = 0; i < kToolCount; ++i)
    if (post_.tools[i].Registered()) last = i;
  for (int i = 0; i <= last; ++i) {
    const ToolRecord& t = post_.tools[i];
    lines.push_back(PrintfText(
        "%03i %-10s %3i %3i %3i %3i %5.2f %3i %5.2f %4i %4i %4i %4i %4i %4i %4i %4i %4i %4i", i + 1,
        ToolDisplayName(post_, i).c_str(), t.T, t.H, t.M, t.shallowG, t.shallowQ, t.deepG, t.deepQ,
        t.S[0], t.F[0], t.S[1], t.F[1], t.S[2], t.F[2], t.S[3], t.F[3], t.S[4], t.F[4]));
    if ((i + 1) % kToolsPerRule == 0) lines.push_back(rule);
  }
  return lines;
}

}  // namespace orvel
