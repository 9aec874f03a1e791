// The MILL post editor's rules.
#include "cam/MillPostEditor.h"

#include <algorithm>

#include "cam/PostFileIo.h"
#include "platform/Encoding.h"
#include "platform/NumberFormat.h"
#include "platform/Ui.h"
#include "platform/Warning.h"

namespace orvel {
namespace {

// Accepted ranges of the three numbers and what is stored outside them. The approach height
// falls back to 100, not to its default 5, as the post always did.
constexpr double kInitZMin = 1, kInitZMax = 1000, kInitZFallback = 100;
constexpr double kApHightMin = 1, kApHightMax = 100, kApHightFallback = 100;
constexpr double kStndThickMin = 0.01, kStndThickMax = 100, kStndThickFallback = 0.5;
constexpr std::uint8_t kMillDefaultDigits = 3;

// A radio group shows a stored value beyond its items on its last item.
int ItemOf(int value, int items) { return std::clamp(value, 0, items - 1); }

// The digits item: 2 and 4 are their own, anything else is formatted with 3 digits.
int MillDigitsItem(int digits) { return digits == 2 ? 0 : digits == 4 ? 2 : 1; }

std::uint8_t Flag(bool on) { return on ? 1 : 0; }

std::vector<std::string> Lines(std::initializer_list<const char*> lines) {
  return std::vector<std::string>(lines.begin(), lines.end());
}

}  // namespace

MillPostForm FormOfHeader(const MillPostHeader& h) {
  MillPostForm f;
  f.code = {CodeBlockLines(h.initCode), CodeBlockLines(h.endCode), CodeBlockLines(h.toolStartCode),
            CodeBlockLines(h.toolEndCode)};
  for (int i = 0; i < kMaterialCount; ++i) f.materials[i] = SlotText(h.materials[i]);
  f.initZ = FormatRealShortest(h.InitZ);
  f.apHight = FormatRealShortest(h.ApHight);
  f.stndThick = FormatRealShortest(h.StndThick);
  f.floatOut = h.FloatOut != 0;
  f.toolOptimize = h.ToolOptimize != 0;
  f.seqnNo = h.SeqnNo != 0;
  f.oNo = h.ONo != 0;
  f.g43M01 = h.G43M01 != 0;
  f.rOut = h.ROut != 0;
  f.contROut = h.ContROut != 0;
  f.atcMode = ItemOf(h.AtcMode, kAtcModeItems);
  f.floatRound = MillDigitsItem(h.FloatRound);
  f.ext = ItemOf(h.Ext, kExtItems);
  return f;
}

MillPostForm DefaultMillPostForm(bool contROut) {
  MillPostForm f;
  f.code = {Lines({"%"}), Lines({"M30", "%"}), Lines({"M06", "TOOL"}), Lines({"G91G00G30Y0Z0M19"})};
  f.materials = {"SS410", "SKD11", "SUS304", "AL", "FC250"};
  f.initZ = "100.0";
  f.apHight = "5.0";
  f.stndThick = "0.5";
  f.floatOut = true;
  f.toolOptimize = true;
  f.seqnNo = true;
  f.oNo = false;
  f.g43M01 = false;
  f.rOut = false;
  f.contROut = contROut;
  f.atcMode = 0;
  f.floatRound = 1;
  f.ext = 0;
  return f;
}

void StoreMillPostForm(const MillPostForm& f, MillPostHeader& h) {
  SetSlotText(h.magic, kMillPostMagic);
  StoreCodeBlockLines(h.initCode, f.code[0]);
  StoreCodeBlockLines(h.endCode, f.code[1]);
  StoreCodeBlockLines(h.toolStartCode, f.code[2]);
  StoreCodeBlockLines(h.toolEndCode, f.code[3]);
  for (int i = 0; i < kMaterialCount; ++i) SetSlotText(h.materials[i], f.materials[i]);
  h.InitZ = ParseDoubleInRange(f.initZ, kInitZMin, kInitZMax, kInitZFallback);
  h.ApHight = ParseDoubleInRange(f.apHight, kApHightMin, kApHightMax, kApHightFallback);
  h.StndThick = ParseDoubleInRange(f.stndThick, kStndThickMin, kStndThickMax, kStndThickFallback);
  h.FloatOut = Flag(f.floatOut);
  h.ToolOptimize = Flag(f.toolOptimize);
  h.SeqnNo = Flag(f.seqnNo);
  h.ONo = Flag(f.oNo);
  h.G43M01 = Flag(f.g43M01);
  h.ROut = Flag(f.rOut);
  h.ContROut = Flag(f.contROut);
  h.AtcMode = static_cast<std::uint8_t>(ItemOf(f.atcMode, kAtcModeItems));
  h.Ext = static_cast<std::uint8_t>(ItemOf(f.ext, kExtItems));
  h.FloatRound = static_cast<std::uint8_t>(ItemOf(f.floatRound, kFloatRoundItems) + 2);
}

int MillPostEditor::LoadPostFile(const std::string& path) {
  int result = kPostCannotOpen;
  const std::vector<std::uint8_t> image =
      ReadPostImage(path, kMillPostMagic, kMillPostFileBytes, {"ファイルが開けません", "バージョンが違います"}, result);
  if (result != kPostLoaded) return result;
  MillPostFile post = ParseMillPost(image);
  if (post.header.FloatRound == 0) post.header.FloatRound = kMillDefaultDigits;
  TheMillPost() = post;
  return kPostLoaded;
}

void MillPostEditor::ShowPostFile(const std::string& path) {
  const int loaded = LoadPostFile(path);
  if (loaded == kPostWrongVersion) {
    SetDefaultPost(path);
    return;
  }
  if (loaded != kPostLoaded) return;
  caption = path;
  ShowLoadedPost();
}

void MillPostEditor::ShowLoadedPost() { form = FormOfHeader(TheMillPost().header); }

void MillPostEditor::SetDefaultPost(const std::string& path) {
  caption = path;
  form = DefaultMillPostForm(form.contROut);
  ClearToolTable(TheMillPost());
  ClearProcessTable(TheMillPost());
}

void MillPostEditor::StorePostSettings() { StoreMillPostForm(form, TheMillPost().header); }

bool MillPostEditor::SaveEndBtnClick() {
  StorePostSettings();
  return SavePostFile(caption, EncodeMillPost(TheMillPost()), "保存に失敗しました");
}

void MillPostEditor::SaveAsClick(std::function<void()> whenSaved) {
  StorePostSettings();
  AskSaveAsPath(kMillPostSaveAsFilter, kMillPostExtension, life_,
                [this, whenSaved = std::move(whenSaved)](const std::string& path) {
                  if (!SavePostFile(path, EncodeMillPost(TheMillPost()), "ファイルが開けません")) return;
                  caption = path;
                  if (whenSaved) whenSaved();
                });
}

void MillPostEditor::MillPostEditBtnClick(std::function<void()> whenShown) {
  AskPostToEdit(kMillPostFilter, kMillPostExtension, life_,
                [this, whenShown = std::move(whenShown)](const std::string& path, PostChoice choice) {
                  if (choice == PostChoice::Existing) ShowPostFile(path);
                  else if (choice == PostChoice::New) SetDefaultPost(path);
                  if (whenShown) whenShown();
                });
}

}  // namespace orvel
