// The CUT post: every field at its offset in a hand-made image and every byte written back; the
// editor's new post, conditions, limits and saves; loading that replaces nothing unless the file
// is a whole post; and the CUT start dialog.
#include <gtest/gtest.h>

#include "CamFixture.h"
#include "cam/CutPostEditor.h"

namespace orvel {
namespace cut_post_test {

using camtest::Bytes;
using camtest::PostTest;
using camtest::PutF64;
using camtest::PutText;

using CutPostTest = PostTest;

// Builds the expected lines from a braced list. The call's parentheses keep the list's commas from
// splitting the arguments of EXPECT_EQ, which a bare braced list would do.
std::vector<std::string> Lines(std::initializer_list<const char*> lines) {
  return std::vector<std::string>(lines.begin(), lines.end());
}

// Finds a limit by its name, so the tests do not depend on the order of the table. An unknown name
// fails the test without stopping it and gives index 0, so the caller still has an index to use.
std::size_t LimitIndex(const char* name) {
  for (std::size_t i = 0; i < CutLimits().size(); ++i)
    if (std::string(CutLimits()[i].name) == name) return i;
  ADD_FAILURE() << name;
  return 0;
}

TEST(CutPostImage, FieldsAreReadAtTheirOffsetsAndWrittenBack) {
  Bytes b(kCutPostFileBytes);
  // Fills the image with a running pattern (1, 6, 11, ..., wrapping to 0 at byte 51), so that a
  // byte dropped or cleared on the way through the record shows in the final comparison, even
  // where no field is checked by name.
  for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(i * 5 + 1);
  PutText(b, 0, std::string(kCutPostMagic) + '\0');
  // Text slots are 65 bytes and the ten names start at 16, so condition 10 lies at 16 + 585 = 601
  // and the names end at 666, where the blocks begin. The explicit length 4 keeps the terminating
  // zero in the string.
  PutText(b, 16 + 9 * 65, std::string("SKD\0", 4));                  // name of condition 10
  PutText(b, 666 + 2 * 325 + 1 * 65, std::string("G92\0", 4));       // block A, condition 3, line 2
  // Block G is the seventh: 666 + 6 × 3250 = 20166. This is its last slot, at 23351, and it ends
  // at 23416, exactly where Option1 starts.
  PutText(b, 20166 + 9 * 325 + 4 * 65, std::string("M02\0", 4));     // block G, condition 10, line 5
  PutText(b, 23416, std::string("M00\0", 4));                         // Option1 line 1
  PutText(b, 23741 + 65, std::string("M01\0", 4));                    // Option2 line 2
  // The ten one-byte fields get the values 1 to 10, so two swapped fields would be noticed:
  // ParmArcIn at 25041 reads 1, ParmCenterOnly at 25048 reads 8, ParmOfstNoIn at 25050 reads 10.
  for (std::size_t at = 25041; at <= 25050; ++at) b[at] = static_cast<std::uint8_t>(at - 25040);
  PutF64(b, 25052, 0.5);   // stop length
  PutF64(b, 25060, 45);    // start angle
  PutF64(b, 25084, 0.25);  // overcut
  PutF64(b, 25108, 0.05);  // core finish allowance
  b[25126] = 1;  // ROut
  b[25127] = 4;  // FloatRound
  b[25129] = 2;  // Ext
  b[25130] = 1;  // FirstM01Cancel

  ASSERT_EQ(CheckCutPost(b), PostCheck::Ok);
  const CutPostRecord r = ParseCutPost(b);
  EXPECT_EQ(SlotText(r.conditionNames[9]), "SKD");
  EXPECT_EQ(SlotText(r.blocks[0][2][1]), "G92");
  EXPECT_EQ(SlotText(r.blocks[6][9][4]), "M02");
  EXPECT_EQ(SlotText(r.Option1[0]), "M00");
  EXPECT_EQ(SlotText(r.Option2[1]), "M01");
  EXPECT_EQ(r.ParmArcIn, 1);
  EXPECT_EQ(r.ParmCenterOnly, 8);
  EXPECT_EQ(r.ParmOfstNoIn, 10);
  EXPECT_EQ(r.ParmStopLength, 0.5);
  EXPECT_EQ(r.ParmStartAngl, 45);
  EXPECT_EQ(r.ParmOverCut, 0.25);
  EXPECT_EQ(r.ParmCoreThick, 0.05);
  EXPECT_EQ(r.ParmROut, 1);
  EXPECT_EQ(r.ParmFloatRound, 4);
  EXPECT_EQ(r.ParmExt, 2);
  EXPECT_EQ(r.ParmFirstM01Cancel, 1);
  // The whole image must come back, including the pattern left behind the zero in a text slot, so
  // the record has to keep complete slots and not just the text up to the terminator.
  EXPECT_EQ(EncodeCutPost(r), b);

  // One byte is missing while the magic is intact, so the size alone decides.
  Bytes shorter = b;
  shorter.pop_back();
  EXPECT_EQ(CheckCutPost(shorter), PostCheck::WrongSize);
  Bytes mill = b;
  // Overwrites the first five bytes and keeps the length, so the magic alone decides.
  PutText(mill, 0, "QMMIL");
  EXPECT_EQ(CheckCutPost(mill), PostCheck::WrongMagic);
}

TEST_F(CutPostTest, ANewPostSavedUnchangedStoresTheFallbacksOfItsLimits) {
  for (bool saveAs : {false, true}) {
    CutPostEditor editor;
    editor.ClearPost(PostPath("NEW.CUT"));
    EXPECT_EQ(editor.form.name, "");
    EXPECT_EQ(editor.form.switches, (std::array<bool, kCutSwitchCount>{}));
    EXPECT_EQ(editor.form.limits[LimitIndex("ParmOverCut")], "0");
    // The form holds a list index here, not the number of decimals: index 1 is stored as 3 further
    // down.
    EXPECT_EQ(editor.form.floatRound, 1) << "3 decimals";
    EXPECT_EQ(editor.ConditionLabel(), "条件:1");
    if (saveAs) {
      // The file name must be queued before the click, because the save asks for it while it runs.
      ui.QueueFile(PostPath("AS.CUT"));
      ASSERT_TRUE(camtest::Continues(editor, &CutPostEditor::SaveAsClick));
    } else {
      ASSERT_TRUE(editor.OkBtnClick());
    }
    const CutPostRecord& r = TheCutPost();
    EXPECT_EQ(SlotText(r.magic), kCutPostMagic);
    EXPECT_EQ(r.ParmStopLength, 1);
    // An empty start angle is not involved here: 0 lies within the range and is stored as it is,
    // whereas a refused angle would become 90.
    EXPECT_EQ(r.ParmStartAngl, 0);
    EXPECT_EQ(r.ParmAutoMaxDia, 10);
    EXPECT_EQ(r.ParmApDlt, 5);
    EXPECT_EQ(r.ParmCoreHoleSize, 3);
    EXPECT_EQ(r.ParmCoreStep, 5) << "the step's fallback, outside its range";
    // Both save buttons keep a 0 that the lists offer (no overrun, no finish allowance).
    EXPECT_EQ(r.ParmOverCut, 0) << saveAs;
    EXPECT_EQ(r.ParmCoreThick, 0) << saveAs;
    EXPECT_EQ(r.ParmFloatRound, 3);
    EXPECT_EQ(camtest::ReadBytes(postDir / (saveAs ? "AS.CUT" : "NEW.CUT")), EncodeCutPost(r));
  }
}

TEST_F(CutPostTest, LimitsAreStoredInTheirRangesOrFallBack) {
  struct Case {
    const char* limit;
    const char* text;
    double stored;
  };
  // A value on a bound is kept, and one outside is replaced by the limit's fallback, not moved to
  // the nearest bound: a stop length of 10 stays 10, but 10.5 becomes 1. Text that is no number,
  // or no text at all, takes the fallback too.
  const Case cases[] = {
      {"ParmStopLength", "0.1", 0.1},  {"ParmStopLength", "10", 10},    {"ParmStopLength", "10.5", 1},
      {"ParmOverCut", "5", 5},         {"ParmOverCut", "-0.1", 1},      {"ParmStartAngl", "-180", -180},
      {"ParmStartAngl", "181", 90},    {"ParmAutoMaxDia", "0.5", 10},   {"ParmApDlt", "abc", 5},
      {"ParmCoreHoleSize", "0.1", 0.1}, {"ParmCoreHoleSize", "6", 3},   {"ParmCoreStep", "", 5},
      {"ParmCoreStep", "0.01", 0.01},  {"ParmCoreThick", "1", 1},       {"ParmCoreThick", "1.5", 0.1},
  };
  for (const Case& c : cases) {
    // A new editor for each case, so that no text from the case before remains in the form.
    CutPostEditor editor;
    editor.ClearPost(PostPath("L.CUT"));
    editor.form.limits[LimitIndex(c.limit)] = c.text;
    ASSERT_TRUE(editor.OkBtnClick());
    // The table holds a pointer to the record's member, which is applied here to the current post;
    // one loop can thus check different fields.
    EXPECT_EQ(TheCutPost().*CutLimits()[LimitIndex(c.limit)].field, c.stored) << c.limit << " " << c.text;
  }
}

TEST_F(CutPostTest, ConditionsKeepTheirTextsAcrossTheTrackBar) {
  CutPostEditor editor;
  editor.ClearPost(PostPath("C.CUT"));
  // Positions count from 0, so this is condition 3.
  editor.TrackBarChange(2);
  editor.form.name = "SKD11";
  // Each text breaks a storage rule: 70 characters exceed the 64 that fit a 65-byte slot beside
  // its zero, an empty line stands between two others, and block G gets six lines where five are
  // kept.
  editor.form.blocks[0] = {std::string(70, 'A'), "", "G90"};
  editor.form.blocks[6] = Lines({"1", "2", "3", "4", "5", "6"});
  editor.form.switches[0] = true;           // not stored yet
  editor.form.option1 = Lines({"M00"});     // not stored yet
  // Leaving condition 3 stores its texts, and arriving at condition 5 loads that one's empty ones.
  editor.TrackBarChange(4);
  EXPECT_EQ(editor.ConditionLabel(), "条件:5");
  EXPECT_EQ(editor.form.name, "");
  EXPECT_TRUE(editor.form.switches[0]) << "moving the track bar keeps the shared edits";
  EXPECT_EQ(editor.form.option1, Lines({"M00"}));
  editor.LeftBtnClick();
  editor.LeftBtnClick();
  EXPECT_EQ(editor.condition, 2);
  EXPECT_EQ(editor.form.name, "SKD11");
  EXPECT_EQ(editor.form.blocks[0], (std::vector<std::string>{std::string(64, 'A'), "G90"}))
      << "cut to 64 bytes; the empty line closes up";
  EXPECT_EQ(editor.form.blocks[6], Lines({"1", "2", "3", "4", "5"}));
  editor.TrackBarChange(0);
  editor.LeftBtnClick();
  EXPECT_EQ(editor.condition, 0) << "not before condition 1";
  editor.TrackBarChange(9);
  editor.RightBtnClick();
  EXPECT_EQ(editor.condition, 9) << "not beyond condition 10";
}

TEST_F(CutPostTest, ABadFileIsRefusedAndChangesNothing) {
  CutPostEditor maker;
  maker.ClearPost(PostPath("GOOD.CUT"));
  maker.form.name = "GOOD";
  ASSERT_TRUE(maker.OkBtnClick());
  const Bytes good = camtest::ReadBytes(postDir / "GOOD.CUT");
  Bytes foreign = good;
  // Changes one byte inside the 16 bytes before the names and leaves the length alone, so the file
  // is refused for its magic and not for its size.
  foreign[12] = '3';
  camtest::WriteBytes(postDir / "OLD.CUT", foreign);
  Bytes shorter = good;
  shorter.resize(good.size() - 1);
  camtest::WriteBytes(postDir / "SHORT.CUT", shorter);

  struct Case {
    const char* name;
    const char* message;
  };
  const Case cases[] = {{"MISSING.CUT", "ファイルが開けません。"},
                        {"OLD.CUT", "ポストのバージョンが異なります。"},
                        {"SHORT.CUT", kDamagedPostText}};
  for (const Case& c : cases) {
    CutPostEditor editor;
    // A good post is loaded and its name edited first, so there is a record, a caption and an
    // unsaved edit that a failed load could damage.
    ASSERT_TRUE(editor.LoadPost(PostPath("GOOD.CUT")));
    editor.form.name = "EDITED";
    // Drops earlier messages, so the comparison sees what the refused load reports and nothing
    // else.
    ui.Clear();
    EXPECT_FALSE(editor.LoadPost(PostPath(c.name))) << c.name;
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{c.message}) << c.name;
    // The edited name is still in the form alone: the record in memory encodes to the bytes of the
    // good file.
    EXPECT_EQ(EncodeCutPost(TheCutPost()), good) << c.name;
    EXPECT_EQ(editor.caption, PostPath("GOOD.CUT")) << c.name << ": a later save does not go there";
    EXPECT_EQ(editor.form.name, "EDITED") << c.name;
  }
}

TEST_F(CutPostTest, SavingKeepsTheBytesAndAFailureKeepsTheEditorOpen) {
  CutPostEditor editor;
  editor.ClearPost(PostPath("A.CUT"));
  editor.form.name = "SS400";
  editor.form.blocks[3] = Lines({"G41", "M03"});
  editor.form.switches[4] = true;
  editor.form.floatRound = 2;
  editor.form.ext = 3;
  ASSERT_TRUE(editor.OkBtnClick());
  const Bytes saved = camtest::ReadBytes(postDir / "A.CUT");
  ASSERT_EQ(saved.size(), kCutPostFileBytes);
  // Empties the program's post, so that the second editor must get its values from the file and
  // not from what the first one left in memory.
  TheCutPost() = CutPostRecord{};
  CutPostEditor again;
  ASSERT_TRUE(again.LoadPost(PostPath("A.CUT")));
  EXPECT_EQ(again.form.blocks[3], Lines({"G41", "M03"}));
  EXPECT_EQ(again.form.floatRound, 2);
  EXPECT_EQ(again.form.ext, 3);
  // Saving without an edit must reproduce the file byte for byte, so loading and storing may not
  // alter anything.
  ASSERT_TRUE(again.OkBtnClick());
  EXPECT_EQ(camtest::ReadBytes(postDir / "A.CUT"), saved);

  // FILE is an ordinary file, so a path that uses it as a folder cannot be opened. That makes the
  // save fail without depending on access rights.
  camtest::WriteBytes(postDir / "FILE", {7});
  again.caption = (postDir / "FILE" / "A.CUT").string();
  ui.Clear();
  EXPECT_FALSE(again.OkBtnClick());
  ASSERT_EQ(ui.Messages().size(), 1u);
  // rfind with start position 0 returns 0 only if the message begins with this text; what follows
  // it is left open.
  EXPECT_EQ(ui.Messages()[0].text.rfind("ファイルが開けません", 0), 0u);
  EXPECT_EQ(again.form.blocks[3], Lines({"G41", "M03"}));
}

TEST_F(CutPostTest, TheEditButtonLoadsOrConfirmsANewPost) {
  CutPostEditor editor;
  // No file name stands for a cancelled file dialog: the click goes no further and no question
  // follows.
  ui.QueueFile(std::nullopt);
  EXPECT_FALSE(camtest::Continues(editor, &CutPostEditor::CutPostEditBtnClick));
  ui.QueueFile(PostPath("NEW.CUT"));
  ui.QueueAnswer(MsgResult::No);
  EXPECT_FALSE(camtest::Continues(editor, &CutPostEditor::CutPostEditBtnClick)) << "No: no dialog for a CUT post";
  ui.QueueFile(PostPath("NEW.CUT"));
  ui.QueueAnswer(MsgResult::Yes);
  EXPECT_TRUE(camtest::Continues(editor, &CutPostEditor::CutPostEditBtnClick));
  EXPECT_EQ(editor.caption, PostPath("NEW.CUT"));
  EXPECT_EQ(MessageTexts().back(), PostPath("NEW.CUT") + "  新規作成ですか。");
  // The request is read before the next click, which opens a dialog of its own and becomes the
  // last entry.
  const FileDialogRequest& r = ui.FileDialogs().back().request;
  EXPECT_EQ(r.filter, "カット用定義ファイル(*.CUT)|*.CUT");
  EXPECT_EQ(r.defaultExtension, "CUT");
  EXPECT_EQ(r.initialFolder, postDir.string());

  ui.QueueFile(PostPath("B.CUT"));  // save as: a new file, no question
  EXPECT_TRUE(camtest::Continues(editor, &CutPostEditor::SaveAsClick));
  EXPECT_EQ(editor.caption, PostPath("B.CUT"));
  EXPECT_EQ(ui.FileDialogs().back().request.filter, "ＣＵＴ用定義ファイル(*.CUT)|*.CUT");
  EXPECT_FALSE(std::filesystem::exists(postDir / "NEW.CUT")) << "a new post is written only when saved";
  ui.QueueFile(PostPath("B.CUT"));
  // The caption is cleared so that finding it set again proves that the load did it and not the
  // save before.
  editor.caption.clear();
  EXPECT_TRUE(camtest::Continues(editor, &CutPostEditor::CutPostEditBtnClick)) << "an existing post: loaded, no question";
  EXPECT_EQ(editor.caption, PostPath("B.CUT"));
  // Both queued answers, No and Yes, were used up by the two questions about the new name.
  EXPECT_EQ(ui.PendingAnswers(), 0u);
}

TEST_F(CutPostTest, TheStartDialogOffersTheNamedConditions) {
  CutPostEditor maker;
  maker.ClearPost(PostPath("A.CUT"));
  maker.form.name = "SS400";
  maker.TrackBarChange(2);
  maker.form.name = "AL";
  ASSERT_TRUE(maker.OkBtnClick());
  // Three bytes are no post, yet the file must still be listed: the list goes by the extension, in
  // either case, and not by the content.
  camtest::WriteBytes(postDir / "B.cut", {1, 2, 3});
  // Cleared so that the condition names offered below have to come from the file.
  TheCutPost() = CutPostRecord{};
  // The remembered path names another folder than the test's. The run ends up with the bare name
  // A.CUT, and its conditions are read from the post folder.
  Settings.CutPostDef = "D:\\POST\\A.CUT";

  CamRunState& run = TheCamRunState();
  CutOpenEditor dialog(run);
  dialog.FormShow();
  EXPECT_EQ(dialog.form.posts, (std::vector<std::string>{"A.CUT", "B.cut"}));
  EXPECT_EQ(dialog.form.conditions[0], "SS400");
  EXPECT_EQ(dialog.form.conditions[2], "AL");
  EXPECT_EQ(run.PostFileName, "A.CUT");

  // Condition 2 was left unnamed between two named ones, so OK must refuse it with a beep and let
  // the user choose again.
  dialog.form.condition = 1;  // no name
  EXPECT_FALSE(dialog.OKBtnClick());
  EXPECT_EQ(ui.Beeps(), 1);
  dialog.form.condition = 2;
  EXPECT_TRUE(dialog.OKBtnClick());
  EXPECT_EQ(run.ConditionIndex, 2);

  // A damaged post is refused with a message: its conditions are not offered.
  dialog.form.postText = "b.cut";
  // The name is kept in capitals, B.CUT, whatever the typing. The file fails on magic and size
  // alike, and the message shown is the one for a foreign magic, so that is judged first.
  dialog.CutPostComboChange();
  EXPECT_EQ(run.PostFileName, "B.CUT");
  EXPECT_EQ(dialog.form.conditions, (std::array<std::string, kCutConditions>{}));
  EXPECT_EQ(MessageTexts().back(), "ポストのバージョンが異なります。");
  EXPECT_EQ(SlotText(TheCutPost().conditionNames[0]), "SS400") << "the program keeps the last good post";

  dialog.form.postText = "GONE.CUT";
  dialog.CutPostComboChange();
  // Removes what the change of the combo box reported, so the message checked below is the one OK
  // itself gives when it finds no file.
  ui.Clear();
  EXPECT_FALSE(dialog.OKBtnClick());
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"ファイルが開けません。"});
}

}  // namespace cut_post_test
}  // namespace orvel
