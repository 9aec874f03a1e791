// The CUT post editor's and start dialog's rules.
#include "cam/CutPostEditor.h"

#include <algorithm>

#include "platform/NumberFormat.h"
#include "platform/Settings.h"
#include "platform/Ui.h"
#include "platform/Warning.h"

namespace orvel {
namespace {

constexpr std::uint8_t kDefaultDigits = 3;

const std::array<CutSwitchInfo, kCutSwitchCount> kSwitches = {{
    {"ParmArcIn", "円弧切り込み", &CutPostRecord::ParmArcIn, 1},
    {"ParmOfset", "補正コード出力", &CutPostRecord::ParmOfset, 1},
    {"ParmSeqence", "シーケンスＮＯ", &CutPostRecord::ParmSeqence, 1},
    {"ParmG92", "Ｇ９２出力", &CutPostRecord::ParmG92, 1},
    {"ParmFloat", "小数点出力", &CutPostRecord::ParmFloat, 1},
    {"ParmEsc", "ＥＳＣオプション経路", &CutPostRecord::ParmEsc, 1},
    {"ParmONo", "Ｏナンバー", &CutPostRecord::ParmONo, 1},
    {"ParmOfstNoIn", "補正番号入力", &CutPostRecord::ParmOfstNoIn, 1},
    {"ParmCanLocate", "最初の位置決めをしない", &CutPostRecord::ParmCanLocate, 1},
    {"ParmDivOut", "切断用プログラム出力", &CutPostRecord::ParmDivOut, 1},
    {"ParmROut", "円弧補間Ｒ出力", &CutPostRecord::ParmROut, 1},
    {"ParmCenterOnly", "中心からのみアプローチ", &CutPostRecord::ParmCenterOnly, 2},
    {"ParmRetCancel", "戻る動作をしない", &CutPostRecord::ParmRetCancel, 2},
    {"ParmFirstM01Cancel", "最初のM01を出力しない", &CutPostRecord::ParmFirstM01Cancel, 2},
}};

// The step's fallback of 5 lies outside its own range, as the post always had it.
const std::array<CutLimitInfo, kCutLimitCount> kLimits = {{
    {"ParmStopLength", "切り離し前停止距離", &CutPostRecord::ParmStopLength, 0.1, 10, 1,
     {"0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8", "0.9", "1.0", "2.0", "3.0", "4.0", "5.0"}, 1},
    {"ParmOverCut", "通り過ぎ距離", &CutPostRecord::ParmOverCut, 0, 5, 1,
     {"0", "0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8", "0.9", "1.0", "2.0", "3.0", "4.0", "5.0"}, 1},
    {"ParmStartAngl", "丸穴加工時切込角度", &CutPostRecord::ParmStartAngl, -180, 180, 90, {"0", "45", "90"}, 2},
    {"ParmAutoMaxDia", "自動穴加工対象最大径", &CutPostRecord::ParmAutoMaxDia, 1, 100, 10,
     {"5", "10", "15", "20", "30"}, 2},
    {"ParmApDlt", "自動切込アプローチ距離", &CutPostRecord::ParmApDlt, 0.1, 10, 5, {"1", "2", "3", "4", "5"}, 2},
    {"ParmCoreHoleSize", "標準開始穴径(φ)", &CutPostRecord::ParmCoreHoleSize, 0.1, 5, 3,
     {"0.5", "1.0", "2.0", "3.0", "4.0", "5.0"}, 2},
    {"ParmCoreStep", "標準ステップ量", &CutPostRecord::ParmCoreStep, 0.01, 1, 5,
     {"0.01", "0.02", "0.03", "0.05", "0.06", "0.07", "0.08", "0.09", "0.1", "0.2", "0.3", "0.4",
      "0.5", "0.6", "0.7", "0.8", "0.9", "1.0", ""}, 2},
    {"ParmCoreThick", "標準仕上げ代", &CutPostRecord::ParmCoreThick, 0, 1, 0.1,
     {"0", "0.01", "0.02", "0.03", "0.05", "0.06", "0.07", "0.08", "0.09", "0.1", "0.2", "0.3",
      "0.4", "0.5", "0.6", "0.7", "0.8", "0.9", "1.0", ""}, 2},
}};

int DigitsItem(int digits) { return digits == 2 ? 0 : digits == 4 ? 2 : 1; }

}  // namespace

const std::array<CutSwitchInfo, kCutSwitchCount>& CutSwitches() { return kSwitches; }
const std::array<CutLimitInfo, kCutLimitCount>& CutLimits() { return kLimits; }

int CutPostEditor::LoadCutPostFile(const std::string& path) {
  int result = kPostCannotOpen;
  const std::vector<std::uint8_t> image = ReadPostImage(
      path, kCutPostMagic, kCutPostFileBytes, {"ファイルが開けません。", "ポストのバージョンが異なります。"}, result);
  if (result == kPostLoaded) TheCutPost() = ParseCutPost(image);
  return result;
}

void CutPostEditor::ShowCondition() {
  const CutPostRecord& r = TheCutPost();
  form.name = SlotText(r.conditionNames[condition]);
  for (int b = 0; b < kCutCodeBlocks; ++b) form.blocks[b] = CodeBlockLines(r.blocks[b][condition]);
}

void CutPostEditor::StoreCondition() {
  CutPostRecord& r = TheCutPost();
  SetSlotText(r.conditionNames[condition], form.name);
  for (int b = 0; b < kCutCodeBlocks; ++b) StoreCodeBlockLines(r.blocks[b][condition], form.blocks[b]);
}

// What all conditions share is shown when a post is loaded or made, not at every condition
// change, so that edits of the options survive moving the track bar.
void CutPostEditor::ShowCommon() {
  const CutPostRecord& r = TheCutPost();
  form.option1 = CodeBlockLines(r.Option1);
  form.option2 = CodeBlockLines(r.Option2);
  for (int i = 0; i < kCutSwitchCount; ++i) form.switches[i] = r.*kSwitches[i].field != 0;
  for (int i = 0; i < kCutLimitCount; ++i) form.limits[i] = FormatRealShortest(r.*kLimits[i].field);
  form.floatRound = DigitsItem(r.ParmFloatRound);
  form.ext = std::min<int>(r.ParmExt, kCutExtItems - 1);
}

void CutPostEditor::ClearPost(const std::string& path) {
  caption = path;
  TheCutPost() = CutPostRecord{};
  TheCutPost().ParmFloatRound = kDefaultDigits;
  condition = 0;
  ShowCondition();
  ShowCommon();
}

bool CutPostEditor::LoadPost(const std::string& path) {
  if (LoadCutPostFile(path) != kPostLoaded) return false;
  caption = path;
  if (TheCutPost().ParmFloatRound == 0) TheCutPost().ParmFloatRound = kDefaultDigits;
  condition = 0;
  ShowCondition();
  ShowCommon();
  return true;
}

void CutPostEditor::TrackBarChange(int position) {
  position = std::clamp(position, 0, kCutConditions - 1);
  if (position == condition) return;
  StoreCondition();
  condition = position;
  ShowCondition();
}

std::string CutPostEditor::ConditionLabel() const { return "条件:" + std::to_string(condition + 1); }

void CutPostEditor::StorePost() {
  CutPostRecord& r = TheCutPost();
  SetSlotText(r.magic, kCutPostMagic);
  StoreCondition();
  StoreCodeBlockLines(r.Option1, form.option1);
  StoreCodeBlockLines(r.Option2, form.option2);
  for (int i = 0; i < kCutSwitchCount; ++i) r.*kSwitches[i].field = form.switches[i] ? 1 : 0;
  r.ParmFloatRound = static_cast<std::uint8_t>(std::clamp(form.floatRound, 0, kCutDigitsItems - 1) + 2);
  r.ParmExt = static_cast<std::uint8_t>(std::clamp(form.ext, 0, kCutExtItems - 1));
  for (const CutLimitInfo& limit : kLimits) {
    const std::size_t i = static_cast<std::size_t>(&limit - kLimits.data());
    r.*limit.field = ParseDoubleInRange(form.limits[i], limit.min, limit.max, limit.fallback);
  }
}

bool CutPostEditor::OkBtnClick() {
  StorePost();
  return SavePostFile(caption, EncodeCutPost(TheCutPost()), "ファイルが開けません");
}

void CutPostEditor::SaveAsClick(std::function<void()> whenSaved) {
  AskSaveAsPath(kCutPostSaveAsFilter, kCutPostExtension, life_,
                [this, whenSaved = std::move(whenSaved)](const std::string& path) {
                  StorePost();
                  if (!SavePostFile(path, EncodeCutPost(TheCutPost()), "ファイルが開けません")) return;
                  caption = path;
                  if (whenSaved) whenSaved();
                });
}

void CutPostEditor::CutPostEditBtnClick(std::function<void()> whenShown) {
  AskPostToEdit(kCutPostFilter, kCutPostExtension, life_,
                [this, whenShown = std::move(whenShown)](const std::string& path, PostChoice choice) {
                  if (choice == PostChoice::NewRefused) return;
                  if (choice == PostChoice::Existing) LoadPost(path);
                  else ClearPost(path);
                  if (whenShown) whenShown();
                });
}

void CutOpenEditor::FormShow() {
  form = CutOpenForm{};
  form.posts = ListPostFiles(kCutPostExtension);
  form.postText = FileNamePart(Settings.CutPostDef);
  CutPostComboChange();
}

void CutOpenEditor::CutPostComboChange() {
  form.conditions = {};
  if (!LoadChosenPost(form.postText, run_.PostFileName, &CutPostEditor::LoadCutPostFile)) return;
  for (int i = 0; i < kCutConditions; ++i) form.conditions[i] = SlotText(TheCutPost().conditionNames[i]);
}

bool CutOpenEditor::OKBtnClick() {
  const bool named = form.condition >= 0 && form.condition < kCutConditions &&
                     !form.conditions[form.condition].empty();
  if (!StartItemAccepted(form.postText, named)) return false;
  run_.ConditionIndex = form.condition;
  return true;
}

}  // namespace orvel
