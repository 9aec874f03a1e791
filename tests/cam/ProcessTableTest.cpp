// The process table dialog: names stored as typed and cut to 32 bytes, tool numbers refused
// outside 0-256, the tool lists of the step boxes, delete and drag and drop, and the process list
// sent to the editor pane.
#include "cam/ProcessTableRules.h"

#include <gtest/gtest.h>

#include "CamFixture.h"
#include "cam/ToolTableRules.h"
#include "platform/Encoding.h"

namespace orvel {
namespace process_table_test {

using camtest::PostTest;
using ProcessTableTest = PostTest;

// Tool numbers count from 1 and the table from 0, so number 12 lands in tools[11]; number must lie
// in 1 to 256. Type and diameter are all that the display names and lists tested here need.
void Register(int number, int type, double diameter) {
  ToolRecord& t = TheMillPost().tools[static_cast<std::size_t>(number - 1)];
  t.ToolType = static_cast<std::int8_t>(type);
  t.diameter = diameter;
}

TEST_F(ProcessTableTest, NamesAndStepsAreStoredAsTyped) {
  Register(1, 0, 10);
  Register(3, 1, 10);
  ProcessTableEditor editor(TheMillPost());
  editor.FormShow();
  ProcessForm& f = editor.form;
  f.name = "dr10";
  f.steps[0] = {"1", "3", "1", false, false, ""};
  // The 40 letters of the macro are cut to 32 on storing, without refusing the process.
  f.steps[1] = {"3", "5.5", "-2", true, true, std::string(40, 'M')};
  // Text that is no number does not stop the store: "abc" becomes tool 0, an empty step. Only a
  // number outside the table is refused.
  f.steps[2] = {"abc", "x", "40000", false, false, ""};
  ASSERT_TRUE(editor.StoreProcess());
  // A reference into the post, so the checks after the second store below see the new name through
  // it.
  const ProcessRecord& p = TheMillPost().processes[0];
  EXPECT_EQ(SlotText(p.name), "dr10") << "lower case stays lower case";
  EXPECT_EQ(p.toolNumber, (std::array<std::int16_t, 5>{1, 3, 0, 0, 0}));
  EXPECT_EQ(p.rapidZ[1], 5.5);
  EXPECT_EQ(p.depthFactor[1], -2.0);
  EXPECT_EQ(p.depthFactor[2], 0.0) << "a limited double beyond 32000 reads 0";
  EXPECT_EQ(p.G99[1], 1);
  EXPECT_EQ(p.tipFlag[1], 1);
  EXPECT_EQ(SlotText(p.macro[1]), std::string(32, 'M'));
  EXPECT_EQ(editor.GridName(1), "dr10");

  // 30 letters and the first kanji's 2 bytes make exactly 32, so that kanji must survive whole.
  f.name = std::string(30, 'a') + Utf8ToCp932("穴穴");  // 34 bytes: the second kanji goes
  ASSERT_TRUE(editor.StoreProcess());
  EXPECT_EQ(SlotText(p.name), std::string(30, 'a') + Utf8ToCp932("穴"));
}

TEST_F(ProcessTableTest, AToolNumberOutsideTheTableIsRefused) {
  // One past the last tool, one below zero, and a number that does not even fit the 16-bit field.
  for (const char* number : {"257", "-1", "70000"}) {
    // The post outlives each pass, so the record is emptied first; otherwise the blank grid name
    // below would not prove that this store wrote nothing.
    TheMillPost().processes[0] = ProcessRecord{};
    ProcessTableEditor editor(TheMillPost());
    editor.FormShow();
    editor.form.name = "BAD";
    editor.form.steps[3].toolNo = number;
    ui.Clear();
    EXPECT_FALSE(editor.StoreProcess()) << number;
    ASSERT_EQ(ui.Messages().size(), 1u);
    // The message counts steps from 1 in a full-width digit, so steps[3] is reported as 4.
    EXPECT_NE(ui.Messages()[0].text.find("工具番号４"), std::string::npos) << ui.Messages()[0].text;
    EXPECT_EQ(editor.GridName(1), "") << number << ": nothing stored";
    // Changing rows stores the shown process first, so the refusal also blocks the move:
    // currentProcess stays 0, where row 2 would have made it 1.
    EXPECT_FALSE(editor.StringGridSelectCell(2)) << number;
    EXPECT_EQ(editor.currentProcess, 0);
  }
}

TEST_F(ProcessTableTest, StepBoxesListTheRegisteredToolsAndNameThem) {
  // Registered out of order on purpose: the box must list them by ascending number.
  Register(12, 1, 8.5);
  Register(2, 0, 6);
  Register(256, 9, 20);
  ProcessTableEditor editor(TheMillPost());
  EXPECT_EQ(editor.ToolNumberItems(), (std::vector<std::string>{"2", "12", "256"}));
  EXPECT_EQ(editor.StepToolName("12"), "DRIL-8.5");
  EXPECT_EQ(editor.StepToolName("3"), "");
  EXPECT_EQ(editor.StepToolName("0"), "");
  EXPECT_EQ(editor.StepToolName("999"), "");
  // Tool 1 is registered only here, after the list check, so that the fallback for "x" has a name
  // to show.
  Register(1, 2, 5);
  EXPECT_EQ(editor.StepToolName("x"), "TAP-5") << "a non-number counts as tool 1";
}

TEST_F(ProcessTableTest, DeleteAndDragAndDrop) {
  MillPostFile& post = TheMillPost();
  std::strcpy(post.processes[0].name.data(), "A");
  std::strcpy(post.processes[2].name.data(), "C");
  post.processes[2].toolNumber[0] = 7;
  ProcessTableEditor editor(post);
  editor.FormShow();
  // Rows count from 1, so this drags C from processes[2] onto A. An occupied target is refused
  // with a beep.
  EXPECT_EQ(editor.StringGridDragDrop(3, 1, false), GridDrop::Refused);
  EXPECT_EQ(ui.Beeps(), 1);
  // Without Ctrl the result is still Copy, but the source row is emptied, which makes it a move.
  EXPECT_EQ(editor.StringGridDragDrop(3, 5, false), GridDrop::Copy);
  EXPECT_EQ(editor.GridName(3), "");
  EXPECT_EQ(editor.GridName(5), "C");
  // The drop target becomes the current process and its values fill the form.
  EXPECT_EQ(editor.currentProcess, 4);
  EXPECT_EQ(editor.form.steps[0].toolNo, "7");
  // Row 6 is now current, so the delete below clears row 6 and leaves the original in row 5.
  EXPECT_EQ(editor.StringGridDragDrop(5, 6, true), GridDrop::Copy);
  EXPECT_EQ(editor.GridName(5), "C") << "Ctrl copies";

  ui.QueueAnswer(MsgResult::Ok);
  EXPECT_TRUE(camtest::Continues(editor, &ProcessTableEditor::DelBtnClick));
  EXPECT_EQ(editor.GridName(6), "");
  EXPECT_EQ(editor.form.name, "");
  EXPECT_EQ(ui.Messages().back().text, "行程削除しますか");
}

TEST_F(ProcessTableTest, TheListShowsNamedProcessesUpToTheirFirstEmptyStep) {
  Register(1, 0, 10);
  Register(3, 1, 10);
  MillPostFile& post = TheMillPost();
  ProcessRecord& p = post.processes[1];
  std::strcpy(p.name.data(), "DR10");
  p.toolNumber = {1, 0, 3, 3, 3};  // step 2 empty: steps 3-5 are not listed
  p.rapidZ[0] = 3;
  p.depthFactor[0] = 1.5;
  p.G99[0] = 1;
  std::strcpy(p.macro[0].data(), "PECK");
  std::strcpy(post.processes[4].name.data(), "M6");
  post.processes[4].toolNumber[0] = 3;
  ProcessTableEditor editor(post);
  const std::vector<std::string> lines = editor.ProcessListLines("P.MIL");
  const std::string rule(71, '-');
  // Processes at index 1 and 4 print as 002 and 005; unnamed ones take no lines. Each named
  // process has a heading, its steps and a closing rule.
  const std::vector<std::string> expected = {
      "    ORVEL32 POST PROCESSOR PROCESS LIST (P.MIL)",
      "",
      Utf8ToCp932(" NO  NAME SEQ   T     SPEC        R     FAC  G99 ∇ MACRO"),
      rule,
      "002 DR10",
      "           01  001  SPOT-10      3.00   1.50  1  0  PECK",
      rule,
      "005 M6",
      "           01  003  DRIL-10      0.00   0.00  0  0  ",
      rule,
  };
  EXPECT_EQ(lines, expected);

  editor.FormShow();
  // Delete works on the current process, so row 5 must be selected first.
  ASSERT_TRUE(editor.StringGridSelectCell(5));
  ui.QueueAnswer(MsgResult::Ok);
  ASSERT_TRUE(camtest::Continues(editor, &ProcessTableEditor::DelBtnClick));
  // M6 took three lines, its heading, one step and a rule, so ten lines become seven.
  EXPECT_EQ(editor.ProcessListLines("P.MIL").size(), expected.size() - 3) << "a cleared process is gone";
}

}  // namespace process_table_test
}  // namespace orvel
