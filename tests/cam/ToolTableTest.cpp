// The tool table dialog: display names, what the fields show and store (16-bit values that do
// not fit are refused whole), row changes storing the shown tool, delete, copy, drag and drop,
// and the tool list sent to the editor pane.
#include "cam/ToolTableRules.h"

#include <gtest/gtest.h>

#include "CamFixture.h"

namespace orvel {
namespace tool_table_test {

using camtest::PostTest;
using ToolTableTest = PostTest;

// The record is cleared before the type and diameter are set; the other way round the clear would
// wipe them. All other fields thus match those of a free slot.
ToolRecord Tool(int type, double diameter) {
  ToolRecord t;
  ClearToolRecord(t);
  t.ToolType = static_cast<std::int8_t>(type);
  t.diameter = diameter;
  return t;
}

TEST_F(ToolTableTest, DisplayNameIsThePrefixAndTheShortestDiameter) {
  struct Case {
    int type;
    double diameter;
    const char* name;
  };
  // A negative type marks a free slot, whose name is empty even with a diameter left in it.
  const Case cases[] = {
      {1, 10, "DRIL-10"}, {1, 8.5, "DRIL-8.5"}, {0, 6, "SPOT-6"},   {2, 12, "TAP-12"},
      {9, 0.3, "EMF-0.3"}, {13, 3, "EXT-3"},    {-1, 10, ""},       // a free slot
      {20, 5, "5"},        // a type the table does not know: the diameter alone
  };
  MillPostFile& post = TheMillPost();
  for (const Case& c : cases) {
    post.tools[4] = Tool(c.type, c.diameter);
    EXPECT_EQ(ToolDisplayName(TheMillPost(), 4), c.name) << c.type << " " << c.diameter;
  }
  // Indexes here count from 0, so these are the first ones outside the table at either end; both
  // give an empty name.
  EXPECT_EQ(ToolDisplayName(TheMillPost(), -1), "");
  EXPECT_EQ(ToolDisplayName(TheMillPost(), kToolCount), "");
}

TEST_F(ToolTableTest, FieldsAreReadAsTheDialogReadsThem) {
  ToolTableEditor editor(TheMillPost());
  editor.FormShow();
  ToolForm& f = editor.form;
  f.toolType = 1;
  f.dia = "50000";  // beyond the limited double's range
  f.l1 = "45.5";
  f.l2 = "abc";
  f.tCode = "12";
  f.hCode = "-3";
  f.mCode = "x";
  f.g1 = "81";
  f.q1 = "1.5";
  // Speeds are unsigned, so 40000 is kept though it exceeds a signed 16-bit value. The reader's
  // limit is 64000: 64001 would still fit the field, yet it reads as 0, as does an empty edit.
  f.s = {"40000", "64000", "64001", "", "7"};
  f.xyOver = "80";
  f.sync = 3;
  ASSERT_TRUE(editor.StoreTool());
  const ToolRecord& t = TheMillPost().tools[0];
  EXPECT_EQ(t.ToolType, 1);
  EXPECT_EQ(t.diameter, 0.0);
  EXPECT_EQ(t.effectiveLength, 45.5);
  EXPECT_EQ(t.tipLength, 0.0);
  EXPECT_EQ(t.T, 12);
  EXPECT_EQ(t.H, -3);
  EXPECT_EQ(t.M, 0);
  EXPECT_EQ(t.shallowG, 81);
  EXPECT_EQ(t.shallowQ, 1.5);
  EXPECT_EQ(t.S, (std::array<std::uint16_t, 5>{40000, 64000, 0, 0, 7}));
  EXPECT_EQ(t.xyOver, 80);
  EXPECT_EQ(t.TapSyncMode, 3);

  // Refills the form from the stored record, so text that could not be read is replaced by what
  // was really stored: "50000" comes back as "0".
  editor.ShowTool();
  EXPECT_EQ(f.s[0], "40000") << "shown back unsigned";
  EXPECT_EQ(f.hCode, "-3");
  EXPECT_EQ(f.dia, "0");
  EXPECT_EQ(f.l1, "45.5");
}

TEST_F(ToolTableTest, AValueThatDoesNotFitItsFieldIsRefusedWhole) {
  struct Case {
    const char* field;
    void (*set)(ToolForm&);
  };
  // Each text is a proper number that its field cannot hold. 32768 is the first value above the
  // signed 16-bit range, and -1 fails because speeds are unsigned. Text that is no number would be
  // stored as 0 instead.
  const Case cases[] = {
      {"Ｔ番号", [](ToolForm& f) { f.tCode = "40000"; }},
      {"Ｈ番号", [](ToolForm& f) { f.hCode = "-40000"; }},
      {"浅穴Ｇ", [](ToolForm& f) { f.g1 = "99999"; }},
      {"回転数Ｓ2", [](ToolForm& f) { f.s[1] = "-1"; }},
      {"ＸＹ（％）", [](ToolForm& f) { f.xyOver = "32768"; }},
  };
  for (const Case& c : cases) {
    // Diameter 10 and T 7 are known values, so an untouched record can be told from a cleared or
    // half-written one.
    TheMillPost().tools[0] = Tool(1, 10);
    TheMillPost().tools[0].T = 7;
    ToolTableEditor editor(TheMillPost());
    editor.FormShow();
    // A valid edit beside the bad one. The diameter staying 10 shows that every field is checked
    // before the first is written.
    editor.form.dia = "12";
    c.set(editor.form);
    // Leaves only the messages of the store itself to be counted.
    ui.Clear();
    EXPECT_FALSE(editor.StoreTool()) << c.field;
    ASSERT_EQ(ui.Messages().size(), 1u) << c.field;
    EXPECT_NE(ui.Messages()[0].text.find(c.field), std::string::npos) << ui.Messages()[0].text;
    EXPECT_EQ(TheMillPost().tools[0].diameter, 10.0) << c.field << ": nothing stored";
    EXPECT_EQ(TheMillPost().tools[0].T, 7) << c.field;
    // Leaving the tool is refused too, so the typed values stay in front of the user.
    EXPECT_FALSE(editor.StringGridSelectCell(5)) << c.field;
    // Row 5 would have made this 4.
    EXPECT_EQ(editor.currentTool, 0) << c.field;
  }
}

TEST_F(ToolTableTest, ChangingRowsStoresTheShownTool) {
  TheMillPost().tools[2] = Tool(2, 8);
  ToolTableEditor editor(TheMillPost());
  editor.FormShow();
  // Row 1 is free until now; the typed drill reaches the table only because the row change below
  // stores it.
  editor.form.toolType = 1;
  editor.form.dia = "10";
  ASSERT_TRUE(editor.StringGridSelectCell(3));
  EXPECT_EQ(editor.currentTool, 2);
  EXPECT_EQ(editor.form.dia, "8");
  EXPECT_EQ(editor.GridName(1), "DRIL-10");
  // A type left unchosen keeps the row empty, whatever else is filled in.
  editor.form.toolType = -1;
  // Leaving row 3 writes type -1 with the other fields as shown, so the grid name goes blank while
  // the diameter of 8 stays in the record.
  ASSERT_TRUE(editor.StringGridSelectCell(1));
  EXPECT_EQ(editor.GridName(3), "");
  EXPECT_EQ(TheMillPost().tools[2].diameter, 8.0);
}

TEST_F(ToolTableTest, DeleteClearsEveryFieldOnOk) {
  ToolRecord t = Tool(2, 6);
  // Fields that the grid name does not show, set so that a delete clearing only type and diameter
  // would be noticed.
  t.TapSyncMode = 3;
  t.T = 5;
  TheMillPost().tools[4] = t;
  ToolTableEditor editor(TheMillPost());
  editor.FormShow();
  // Delete acts on the current tool, so row 5, tools[4], has to be selected first.
  ASSERT_TRUE(editor.StringGridSelectCell(5));
  // The answer is queued before the click because delete asks first. Cancel must leave the tool in
  // place.
  ui.QueueAnswer(MsgResult::Cancel);
  EXPECT_FALSE(camtest::Continues(editor, &ToolTableEditor::DelBtnClick));
  EXPECT_EQ(editor.GridName(5), "TAP-6");
  ui.QueueAnswer(MsgResult::Ok);
  EXPECT_TRUE(camtest::Continues(editor, &ToolTableEditor::DelBtnClick));
  EXPECT_EQ(editor.GridName(5), "");
  ToolRecord cleared;
  ClearToolRecord(cleared);
  // Comparing whole forms covers every field the dialog shows, not just those set above.
  EXPECT_EQ(editor.form, ToolFormOf(cleared));
  EXPECT_EQ(TheMillPost().tools[4].TapSyncMode, 0);
  EXPECT_EQ(ui.Messages()[0].text, "工具削除しますか");
}

TEST_F(ToolTableTest, CopyOffersTheFirstFreeToolAndCopiesTheStoredRecord) {
  MillPostFile& post = TheMillPost();
  post.tools[0] = Tool(1, 10);
  post.tools[1] = Tool(1, 12);
  ToolTableEditor editor(post);
  editor.FormShow();
  // Tools 1 and 2 are taken, so 3 is the number offered.
  EXPECT_EQ(editor.CopyBtnClick(), "3");
  editor.form.dia = "99";  // typed, not stored yet: not copied
  // The answer is a tool number counted from 1, the result an index counted from 0: "2" gives 1.
  EXPECT_EQ(editor.CopyToAnswer("2"), 1) << "an occupied tool is overwritten";
  EXPECT_EQ(ToolDisplayName(TheMillPost(), 1), "DRIL-10");

  // The values just outside 1 to 256, then text holding no number. All get the same message and no
  // copy.
  for (const char* answer : {"0", "257", "abc", ""}) {
    ui.Clear();
    EXPECT_EQ(editor.CopyToAnswer(answer), std::nullopt) << answer;
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"入力された番号が範囲外です"}) << answer;
  }

  // With every slot registered the search for a free number fails, so there is nothing to offer.
  for (ToolRecord& t : post.tools) t = Tool(1, 5);
  ui.Clear();
  EXPECT_EQ(editor.CopyBtnClick(), std::nullopt);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"空きの番号が検索できませんでした"});
}

TEST_F(ToolTableTest, DragAndDropMovesCopiesOrRefuses) {
  struct Case {
    const char* name;
    int start, drop;
    bool ctrl;
    GridDrop result;
    const char *row3, *row7;
    int beeps;
  };
  // Move and copy both report Copy; what is left in row 3 tells them apart. Row 3 is occupied too,
  // yet dropping it onto itself does nothing and does not beep, unlike a drop onto another
  // occupied row.
  const Case cases[] = {
      {"move", 3, 7, false, GridDrop::Copy, "", "DRIL-3", 0},
      {"copy with Ctrl", 3, 7, true, GridDrop::Copy, "DRIL-3", "DRIL-3", 0},
      {"onto an occupied row", 3, 1, false, GridDrop::Refused, "DRIL-3", "", 1},
      {"onto itself", 3, 3, false, GridDrop::Nothing, "DRIL-3", "", 0},
  };
  for (const Case& c : cases) {
    MillPostFile& post = TheMillPost();
    // The post is shared by the cases, and a move changes it, so each case starts from an empty
    // table.
    ClearToolTable(post);
    post.tools[0] = Tool(9, 1);
    post.tools[2] = Tool(1, 3);
    ToolTableEditor editor(post);
    editor.FormShow();
    ASSERT_TRUE(editor.StringGridSelectCell(c.start));
    // Also resets the beep count: the last case expects 0 right after a case that beeped.
    ui.Clear();
    EXPECT_EQ(editor.StringGridDragDrop(c.start, c.drop, c.ctrl), c.result) << c.name;
    EXPECT_EQ(editor.GridName(3), c.row3) << c.name;
    EXPECT_EQ(editor.GridName(7), c.row7) << c.name;
    EXPECT_EQ(editor.GridName(1), "EMF-1") << c.name;
    EXPECT_EQ(ui.Beeps(), c.beeps) << c.name;
    // After a drop that went through, the target row is current: row 7 is index 6. Refused drops
    // are not checked for this.
    if (c.result == GridDrop::Copy) {
      EXPECT_EQ(editor.currentTool, 6) << c.name;
      EXPECT_EQ(editor.form.dia, "3") << c.name;
    }
  }
}

TEST_F(ToolTableTest, TheListRunsToTheLastRegisteredToolWithARuleEveryTenLines) {
  MillPostFile& post = TheMillPost();
  ToolRecord drill = Tool(1, 10);
  drill.T = 3;
  drill.H = -3;
  drill.M = 8;
  drill.shallowG = 81;
  drill.deepG = 83;
  drill.deepQ = 2.5;
  drill.S = {800, 500, 400, 2000, 700};
  drill.F = {80, 50, 40, 200, 70};
  post.tools[0] = drill;
  // Tool 23 is the last one registered, so it sets the length of the list.
  post.tools[22] = Tool(2, 12);
  ToolTableEditor editor(post);
  const std::vector<std::string> lines = editor.ToolListLines("/home/u/POST/A.MIL");
  const std::string rule(96, '-');
  ASSERT_EQ(lines.size(), 4u + 23u + 2u);
  EXPECT_EQ(lines[0], "           ORVEL32 POST PROCESSOR TOOL LIST (/home/u/POST/A.MIL)");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2],
            " NO    SPEC      T   H   M  G1  Q1    G2  Q2    S1   F1   S2   F2   S3   F3   S4   F4   S5   F5");
  EXPECT_EQ(lines[3], rule);
  EXPECT_EQ(lines[4],
            "001 DRIL-10      3  -3   8  81  0.00  83  2.50  800   80  500   50  400   40 2000  200  700   70");
  // A free tool keeps its line: its number, a blank name column and a T of 0.
  EXPECT_EQ(lines[5].substr(0, 18), "002" + std::string(14, ' ') + "0") << "free tools in between";
  EXPECT_EQ(lines[14], rule);
  EXPECT_EQ(lines[25], rule);
  EXPECT_EQ(lines[28].substr(0, 10), "023 TAP-12");

  // The same editor is used again, since the list is built from the post at each call.
  ClearToolTable(post);
  // The four heading lines and tool 1, which is listed even when free.
  EXPECT_EQ(editor.ToolListLines("X").size(), 5u) << "tool 1 alone when none is registered";
}

}  // namespace tool_table_test
}  // namespace orvel
