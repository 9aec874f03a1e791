// The MILL post editor: the new-post defaults, what storing makes of typed texts, loading that
// replaces nothing unless the file is a whole post, byte-identical save and reload, the two save
// buttons and the main window's road into the editor.
#include "cam/MillPostEditor.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "CamFixture.h"
#include "cam/PostFileIo.h"
#include "platform/Encoding.h"

namespace orvel {
namespace mill_post_editor_test {

using camtest::Bytes;
using camtest::PostTest;
using camtest::ReadBytes;
using camtest::WriteBytes;

using MillPostEditorTest = PostTest;

// Builds a list of lines from literals so that a code block can be compared whole in one
// expectation. An empty literal stays an empty line, which the test of closing gaps relies on.
std::vector<std::string> Lines(std::initializer_list<const char*> lines) {
  return std::vector<std::string>(lines.begin(), lines.end());
}

// A post lives in two places: the global TheMillPost() tables and the editor's own form and
// caption. SetDefaultPost fills the form and clears tools and processes at once, but leaves the
// global header alone until StorePostSettings copies the form into it. The tables are dirtied
// first so that the clearing shows.
TEST_F(MillPostEditorTest, NewPostShowsTheDefaultsAndEmptiesTheTables) {
  TheMillPost().tools[4].ToolType = 1;
  std::strcpy(TheMillPost().processes[0].name.data(), "OLD");
  MillPostEditor editor;
  // Has to be set before SetDefaultPost, because the check below is that this switch is carried
  // over while the others take their defaults.
  editor.form.contROut = true;
  editor.SetDefaultPost(PostPath("NEW.MIL"));

  EXPECT_EQ(editor.caption, PostPath("NEW.MIL"));
  const MillPostForm& f = editor.form;
  EXPECT_EQ(f.code[0], Lines({"%"}));
  EXPECT_EQ(f.code[1], Lines({"M30", "%"}));
  EXPECT_EQ(f.code[2], Lines({"M06", "TOOL"}));
  EXPECT_EQ(f.code[3], Lines({"G91G00G30Y0Z0M19"}));
  EXPECT_EQ(f.materials, (std::array<std::string, 5>{"SS410", "SKD11", "SUS304", "AL", "FC250"}));
  EXPECT_TRUE(f.floatOut && f.toolOptimize && f.seqnNo);
  EXPECT_FALSE(f.oNo || f.g43M01 || f.rOut);
  EXPECT_TRUE(f.contROut) << "the arc escape keeps its state";
  // The form holds the index of the radio item, not the digit count: item 1 stands for 3 digits,
  // which is the FloatRound found in the header after storing.
  EXPECT_EQ(f.floatRound, 1);
  EXPECT_FALSE(TheMillPost().tools[4].Registered());
  EXPECT_EQ(SlotText(TheMillPost().processes[0].name), "");
  EXPECT_EQ(SlotText(TheMillPost().header.magic), "") << "the header changes only when stored";

  // From here the typed texts become header values: the magic is written, the numbers are parsed
  // and the radio indexes are turned into stored codes.
  editor.StorePostSettings();
  const MillPostHeader& h = TheMillPost().header;
  EXPECT_EQ(SlotText(h.magic), kMillPostMagic);
  EXPECT_EQ(h.InitZ, 100.0);
  EXPECT_EQ(h.ApHight, 5.0);
  EXPECT_EQ(h.StndThick, 0.5);
  EXPECT_EQ(h.FloatRound, 3);
  EXPECT_EQ(h.AtcMode, 0);
  EXPECT_EQ(h.Ext, 0);
  EXPECT_EQ(h.ContROut, 1);
}

TEST_F(MillPostEditorTest, StoredNumbersOutsideTheirRangesTakeTheirFallbacks) {
  struct Case {
    const char *initZ, *apHight, *stndThick;
    double storedInitZ, storedApHight, storedStndThick;
  };
  // A number out of range is replaced by its fallback, not clamped to the nearest end. The
  // approach height shows the difference: "150" gives 100, which could be either, but "abc" reads
  // as 0 and also gives 100, where clamping would give 1.
  const Case cases[] = {
      {"100.0", "5.0", "0.5", 100, 5, 0.5},
      {"1", "1", "0.01", 1, 1, 0.01},          // the lower ends are in range
      {"1000", "100", "100", 1000, 100, 100},  // and the upper ends
      {"0.5", "150", "0", 100, 100, 0.5},      // the approach height falls back to 100, not 5
      {"abc", "abc", "abc", 100, 100, 0.5},    // no number reads as 0
      {"250mm", " 7", "-1", 250, 7, 0.5},      // the leading number counts
  };
  for (const Case& c : cases) {
    // Form and header are made anew for each case, so a value left from the case before cannot
    // pass for a fallback.
    MillPostForm form = DefaultMillPostForm(false);
    form.initZ = c.initZ;
    form.apHight = c.apHight;
    form.stndThick = c.stndThick;
    MillPostHeader h;
    StoreMillPostForm(form, h);
    EXPECT_EQ(h.InitZ, c.storedInitZ) << c.initZ;
    EXPECT_EQ(h.ApHight, c.storedApHight) << c.apHight;
    EXPECT_EQ(h.StndThick, c.storedStndThick) << c.stndThick;
  }
}

// A line slot holds 64 text bytes and a terminator at index 64. Surplus lines and surplus bytes
// are dropped without failing the store.
TEST_F(MillPostEditorTest, CodeEditorsKeepFiveLinesOfSixtyFourBytes) {
  MillPostForm form = DefaultMillPostForm(false);
  form.code[0] = Lines({"L1", "L2", "L3", "L4", "L5", "L6", "L7"});
  form.code[1] = {std::string(70, 'X')};
  // A double-byte character that would end past byte 64 is left out whole.
  const std::string kanji = Utf8ToCp932("工");
  // 63 letters and a two-byte character make 65 bytes. Cutting at 64 would leave half a character
  // in the slot, so the text ends after the letters.
  form.code[2] = {std::string(63, 'a') + kanji};
  form.code[3] = Lines({"M05", "", "G28"});  // an empty line between two
  MillPostHeader h;
  StoreMillPostForm(form, h);
  EXPECT_EQ(CodeBlockLines(h.initCode), Lines({"L1", "L2", "L3", "L4", "L5"}));
  EXPECT_EQ(SlotText(h.endCode[0]), std::string(64, 'X'));
  EXPECT_EQ(h.endCode[0][64], '\0');
  EXPECT_EQ(SlotText(h.toolStartCode[0]), std::string(63, 'a'));
  EXPECT_EQ(SlotText(h.toolEndCode[1]), "");
  // Storing keeps the gap, with "M05" in slot 0 and "G28" in slot 2, but the form built from the
  // header lists two adjacent lines. Storing that form again would therefore move "G28" to slot 1.
  EXPECT_EQ(FormOfHeader(h).code[3], Lines({"M05", "G28"})) << "empty slots close up when shown";
}

TEST_F(MillPostEditorTest, RadioItemsFollowTheStoredValues) {
  struct Case {
    std::uint8_t floatRound, atcMode, ext;
    int digitsItem, atcItem, extItem;
  };
  // Each row gives the three stored bytes, then the three items expected. Digits map as item plus
  // 2, so 2, 3 and 4 select items 0, 1 and 2, while the other two bytes are used as the index
  // themselves.
  const Case cases[] = {
      {2, 0, 0, 0, 0, 0}, {3, 1, 1, 1, 1, 1}, {4, 2, 3, 2, 2, 3},
      {7, 9, 9, 1, 2, 3},  // beyond the items: 3 digits (as formatted), the last item
  };
  for (const Case& c : cases) {
    MillPostHeader h;
    h.FloatRound = c.floatRound;
    h.AtcMode = c.atcMode;
    h.Ext = c.ext;
    const MillPostForm f = FormOfHeader(h);
    EXPECT_EQ(f.floatRound, c.digitsItem) << int(c.floatRound);
    EXPECT_EQ(f.atcMode, c.atcItem) << int(c.atcMode);
    EXPECT_EQ(f.ext, c.extItem) << int(c.ext);
  }
}

TEST_F(MillPostEditorTest, APostOfZeroDigitsLoadsWithThree) {
  Bytes image = camtest::BlankMillImage();
  // Byte 1715 of the image is FloatRound. The zero is replaced in the loaded header itself, not
  // just in the item shown.
  image[1715] = 0;
  WriteBytes(postDir / "ZERO.MIL", image);
  MillPostEditor editor;
  editor.ShowPostFile(PostPath("ZERO.MIL"));
  EXPECT_EQ(TheMillPost().header.FloatRound, 3);
  EXPECT_EQ(editor.form.floatRound, 1);
  EXPECT_EQ(editor.caption, PostPath("ZERO.MIL"));
}

TEST_F(MillPostEditorTest, ABadFileIsRefusedAndChangesNothing) {
  // Each damaged image is a copy of one good image with a single thing changed, so a refusal can
  // come from that change alone.
  const Bytes good = camtest::BlankMillImage();
  Bytes truncated = good;
  truncated.resize(good.size() - 100);
  Bytes longer = good;
  longer.push_back(0);
  Bytes foreign = good;
  foreign[12] = '3';  // "QMMIL POST V3.0"
  WriteBytes(postDir / "SHORT.MIL", truncated);
  WriteBytes(postDir / "LONG.MIL", longer);
  WriteBytes(postDir / "OLD.MIL", foreign);
  // A folder with a post's name exists but cannot be read as a file, so testing for existence
  // would not be enough to refuse it.
  std::filesystem::create_directories(postDir / "DIR.MIL");

  struct Case {
    const char* name;
    int result;
    const char* message;
  };
  // A wrong size and a wrong magic return the same code; the message is what tells them apart.
  const Case cases[] = {
      {"MISSING.MIL", kPostCannotOpen, "ファイルが開けません"},
      {"DIR.MIL", kPostCannotOpen, "ファイルが開けません"},
      {"SHORT.MIL", kPostWrongVersion, kDamagedPostText},
      {"LONG.MIL", kPostWrongVersion, kDamagedPostText},
      {"OLD.MIL", kPostWrongVersion, "バージョンが違います"},
  };
  // Tools and header get recognisable contents before the loads, so a loader that cleared or
  // partly filled the tables before refusing would change the encoded bytes.
  TheMillPost().tools[0].ToolType = 2;
  TheMillPost().tools[0].diameter = 6;
  std::strcpy(TheMillPost().header.materials[0].data(), "KEEP");
  const Bytes before = EncodeMillPost(TheMillPost());
  for (const Case& c : cases) {
    // Messages and beeps are counted per file, so those of the case before must go first.
    ui.Clear();
    EXPECT_EQ(MillPostEditor::LoadPostFile(PostPath(c.name)), c.result) << c.name;
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{c.message}) << c.name;
    EXPECT_EQ(ui.Beeps(), 1) << c.name;
    EXPECT_EQ(EncodeMillPost(TheMillPost()), before) << c.name << " changed the tables";
  }
}

// LoadPostFile by itself leaves the tables alone on a wrong version; ShowPostFile then goes on to
// set up a new post, which clears them and takes the refused file's path as caption.
TEST_F(MillPostEditorTest, AWrongVersionShowsANewPostForThatPath) {
  Bytes foreign = camtest::BlankMillImage();
  foreign[0] = 'X';
  WriteBytes(postDir / "OLD.MIL", foreign);
  TheMillPost().tools[0].ToolType = 1;
  MillPostEditor editor;
  editor.caption = "before";
  editor.ShowPostFile(PostPath("OLD.MIL"));
  EXPECT_EQ(editor.caption, PostPath("OLD.MIL"));
  EXPECT_EQ(editor.form, DefaultMillPostForm(false));
  EXPECT_FALSE(TheMillPost().tools[0].Registered());

  // A file that cannot be opened leaves the editor as it was.
  editor.caption = "kept";
  editor.form.materials[0] = "KEEP";
  editor.ShowPostFile(PostPath("MISSING.MIL"));
  EXPECT_EQ(editor.caption, "kept");
  EXPECT_EQ(editor.form.materials[0], "KEEP");
}

TEST_F(MillPostEditorTest, APostSavedAndLoadedBackIsByteIdentical) {
  MillPostEditor editor;
  editor.SetDefaultPost(PostPath("A.MIL"));
  editor.form.materials[4] = Utf8ToCp932("鋳鉄");
  editor.form.initZ = "150";
  TheMillPost().tools[9].ToolType = 1;
  TheMillPost().tools[9].diameter = 10;
  TheMillPost().tools[9].S = {1000, 500, 400, 3000, 900};
  std::strcpy(TheMillPost().processes[3].name.data(), "DR10");
  // Tool numbers in a process count from 1, so 10 refers to tools[9] filled above.
  TheMillPost().processes[3].toolNumber[0] = 10;
  // The save stores the form into the header before writing, which is how the edited material and
  // "150" reach the file without a separate StorePostSettings call.
  ASSERT_TRUE(editor.SaveEndBtnClick());
  const Bytes saved = ReadBytes(postDir / "A.MIL");
  ASSERT_EQ(saved.size(), kMillPostFileBytes);
  EXPECT_EQ(saved, EncodeMillPost(TheMillPost()));

  // The tables are emptied so that what is compared next can have come from the file alone.
  TheMillPost() = MillPostFile{};
  MillPostEditor again;
  again.ShowPostFile(PostPath("A.MIL"));
  EXPECT_EQ(EncodeMillPost(TheMillPost()), saved);
  EXPECT_EQ(again.form.initZ, "150");
  EXPECT_EQ(again.form.materials[4], Utf8ToCp932("鋳鉄"));
  // The second save passes the loaded values through the form and back, so a number or text
  // altered by being shown would change the bytes.
  ASSERT_TRUE(again.SaveEndBtnClick());
  EXPECT_EQ(ReadBytes(postDir / "A.MIL"), saved);
}

TEST_F(MillPostEditorTest, AFailedSaveKeepsTheEditsAndTheOldFile) {
  MillPostEditor editor;
  editor.SetDefaultPost((postDir / "NOT_A_FOLDER" / "A.MIL").string());
  // A plain file takes the place of the folder in the path, so the post cannot be created there.
  // Its three bytes also show that the failed save left it alone.
  WriteBytes(postDir / "NOT_A_FOLDER", Bytes{1, 2, 3});
  editor.form.materials[0] = "EDITED";
  EXPECT_FALSE(editor.SaveEndBtnClick());
  ASSERT_EQ(ui.Messages().size(), 1u);
  // A result of 0 from rfind with start 0 means the message begins with this text; what follows it
  // is left open.
  EXPECT_EQ(ui.Messages()[0].text.rfind("保存に失敗しました", 0), 0u) << ui.Messages()[0].text;
  EXPECT_EQ(editor.form.materials[0], "EDITED");
  EXPECT_EQ(ReadBytes(postDir / "NOT_A_FOLDER"), (Bytes{1, 2, 3}));
}

TEST_F(MillPostEditorTest, SaveAsAsksBeforeReplacingAFile) {
  WriteBytes(postDir / "B.MIL", Bytes{9, 9});
  MillPostEditor editor;
  editor.SetDefaultPost(PostPath("A.MIL"));

  // Dialog results and answers are queued before the click that consumes them. A cancelled dialog
  // ends the command before any question, so no answer is queued for it.
  ui.QueueFile(std::nullopt);  // cancelled
  EXPECT_FALSE(camtest::Continues(editor, &MillPostEditor::SaveAsClick));
  ui.QueueFile(PostPath("B.MIL"));
  ui.QueueAnswer(MsgResult::No);
  EXPECT_FALSE(camtest::Continues(editor, &MillPostEditor::SaveAsClick));
  EXPECT_EQ(ReadBytes(postDir / "B.MIL"), (Bytes{9, 9}));
  EXPECT_EQ(editor.caption, PostPath("A.MIL"));
  // One message after two clicks: the cancelled dialog asked nothing, and the refused overwrite
  // asked once.
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{PostPath("B.MIL") + "  上書きしますか？"});

  ui.QueueFile(PostPath("B.MIL"));
  ui.QueueAnswer(MsgResult::Yes);
  EXPECT_TRUE(camtest::Continues(editor, &MillPostEditor::SaveAsClick));
  // Saving under another name also stores the form first, so the file equals the tables as they
  // stand after the click.
  EXPECT_EQ(ReadBytes(postDir / "B.MIL"), EncodeMillPost(TheMillPost()));
  EXPECT_EQ(editor.caption, PostPath("B.MIL")) << "a later 保存終了 writes there";

  ui.QueueFile(PostPath("C.MIL"));  // a new file: no question
  EXPECT_TRUE(camtest::Continues(editor, &MillPostEditor::SaveAsClick));
  EXPECT_TRUE(std::filesystem::exists(postDir / "C.MIL"));
  EXPECT_EQ(ui.PendingAnswers(), 0u);

  // Four clicks opened four dialogs: cancelled, refused, accepted and the new file. The first is
  // examined for the request.
  ASSERT_EQ(ui.FileDialogs().size(), 4u);
  const FileDialogRequest& r = ui.FileDialogs()[0].request;
  EXPECT_TRUE(ui.FileDialogs()[0].save);
  EXPECT_EQ(r.filter, "ＭＩＬＬ用定義ファイル(*.MIL)|*.MIL");
  EXPECT_EQ(r.defaultExtension, "MIL");
  EXPECT_EQ(r.initialFolder, postDir.string());
  EXPECT_EQ(r.fileName, "");
}

TEST_F(MillPostEditorTest, TheEditButtonOpensAnExistingPostOrAsksForANewOne) {
  MillPostEditor maker;
  maker.SetDefaultPost(PostPath("OLD.MIL"));
  maker.form.materials[0] = "STEEL";
  ASSERT_TRUE(maker.SaveEndBtnClick());
  // With the tables emptied, "STEEL" can reach the second editor through the saved file alone.
  TheMillPost() = MillPostFile{};

  MillPostEditor editor;
  ui.QueueFile(std::nullopt);
  // The outcome tells whether the editor is to be shown, not whether a post was loaded: cancelling
  // the dialog gives false, while declining a new post below still gives true.
  EXPECT_FALSE(camtest::Continues(editor, &MillPostEditor::MillPostEditBtnClick)) << "cancelled: no editor";

  ui.QueueFile(PostPath("OLD.MIL"));
  EXPECT_TRUE(camtest::Continues(editor, &MillPostEditor::MillPostEditBtnClick));
  EXPECT_EQ(editor.form.materials[0], "STEEL");
  EXPECT_EQ(editor.caption, PostPath("OLD.MIL"));
  EXPECT_EQ(ui.FileDialogs().back().request.filter, "ミル定義ファイル(*.MIL)|*.MIL");
  EXPECT_FALSE(ui.FileDialogs().back().save);

  // The open dialog may return a path with no file behind it; that is what leads to the question
  // about a new post. On No, the form and caption of OLD.MIL stay.
  ui.QueueFile(PostPath("NEW.MIL"));
  ui.QueueAnswer(MsgResult::No);
  EXPECT_TRUE(camtest::Continues(editor, &MillPostEditor::MillPostEditBtnClick)) << "the editor is still shown, with what it held";
  EXPECT_EQ(editor.caption, PostPath("OLD.MIL"));
  EXPECT_EQ(MessageTexts().back(), PostPath("NEW.MIL") + "  新規作成ですか。");

  ui.QueueFile(PostPath("NEW.MIL"));
  ui.QueueAnswer(MsgResult::Yes);
  EXPECT_TRUE(camtest::Continues(editor, &MillPostEditor::MillPostEditBtnClick));
  EXPECT_EQ(editor.caption, PostPath("NEW.MIL"));
  // The whole form is compared, so "STEEL" from the post shown before must be gone as well.
  EXPECT_EQ(editor.form, DefaultMillPostForm(false));
  EXPECT_FALSE(std::filesystem::exists(postDir / "NEW.MIL")) << "written only when saved";
}

}  // namespace mill_post_editor_test
}  // namespace orvel
