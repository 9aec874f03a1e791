// The MILL program assembly from hand-made work-file lines: which lines are kept, how drilling
// steps are regrouped by step and tool, and how the body writes tool changes, repeated tool
// blocks, the "TOOL" placeholder, sequence numbers, program numbers and T-code warnings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cam/CamRunState.h"
#include "cam/MillAssembly.h"
#include "cam/MillPostFile.h"
#include "cam/PostText.h"

namespace orvel {
namespace mill_assembly_test {

using Lines = std::vector<std::string>;

/// One drilling step as the writer puts it: tool change, tool start with the placeholder and
/// the tool comment, one hole, tool end.
Lines DrillStep(int op, int step, int tool, int code, const std::string& hole) {
  const std::string key = DrillSortKey(op, step, tool);
  const std::string t = std::to_string(code);
  return {key + "T" + (code < 10 ? "00" : "0") + t, key + "{M06TOOL", key + "{(T0" + t + ")", key + "$" + hole,
          key + "}M05"};
}

Lines Join(std::initializer_list<Lines> parts) {
  Lines all;
  for (const Lines& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

MillPostHeader Header(int atcMode) {
  MillPostHeader h;
  h.AtcMode = static_cast<std::uint8_t>(atcMode);
  SetSlotText(h.initCode[0], "%");
  SetSlotText(h.endCode[0], "M30");
  SetSlotText(h.endCode[1], "%");
  return h;
}

MillProgramNames Names() { return {"SAMPLE.MIL", "A.NC", std::nullopt}; }

/// Three hole operations, each a spot drill (tool 1, T01) then a drill (tool 2, T02).
Lines ThreeHoleOperations() {
  return Join({DrillStep(0, 0, 1, 1, "X1"), DrillStep(0, 1, 2, 2, "X1"), DrillStep(1, 0, 1, 1, "X2"),
               DrillStep(1, 1, 2, 2, "X2"), DrillStep(2, 0, 1, 1, "X3"), DrillStep(2, 1, 2, 2, "X3")});
}

TEST(MillSortKey, KeysOfMillingAndDrillingLinesReadBack) {
  EXPECT_EQ(MillSortKey(7, 12), "00710012");
  EXPECT_EQ(DrillSortKey(7, 3, 256), "00703256");
  EXPECT_EQ(ReadSortKey("00703256$X1"), (NcSortKey{7, 0, 3, 256}));
  EXPECT_FALSE(ReadSortKey("$00703256(ERROR)"));
  EXPECT_FALSE(ReadSortKey("0070325"));
}

TEST(MillAssembly, LinesOfUndoneOperationsAreDroppedWithTheirKeylessLines) {
  CamRunState run;
  run.OperationActive[1] = 1;
  const Lines lines = {"00000001$A", "$00000001(ERROR MACRO X NOT FOUND)", "00100001$B",
                       "$00100001(ERROR MACRO Y NOT FOUND)"};
  EXPECT_EQ(KeepActiveMillLines(lines, run), (Lines{"00100001$B", "$00100001(ERROR MACRO Y NOT FOUND)"}));
  // The key-less line is written from the character after its (misread) mark: the comment.
  const MillProgram p = AssembleMillProgram(KeepActiveMillLines(lines, run), Header(2), Names());
  EXPECT_EQ(p.lines[3], "(ERROR MACRO Y NOT FOUND)");
}

TEST(MillAssembly, ToolOptimizePutsAllSpotDrillBlocksFirstAndDropsRepeatedToolBlocks) {
  const Lines ordered = OrderMillLines(ThreeHoleOperations(), true);
  const MillProgram p = AssembleMillProgram(ordered, Header(0), Names());
  const Lines expected = {"%", "(POST=SAMPLE.MIL FILE=A.NC)", "T01",
                          // spot drill: the pre-call of the next different tool, T02
                          "M06T02", "", "(T01)", "X1", "X2", "X3", "M05",
                          // drill: the last tool, only a line end replaces TOOL
                          "M06", "(T02)", "X1", "X2", "X3", "M05", "", "M30", "%"};
  EXPECT_EQ(p.lines, expected);
  EXPECT_FALSE(p.toolCodeWarning);
  // Without the option every operation keeps its own order and its tool changes.
  EXPECT_EQ(OrderMillLines(ThreeHoleOperations(), false), ThreeHoleOperations());
}

TEST(MillAssembly, ThePreCallNamesTheNextDifferentTCode) {
  // Tool changes to T01, T01 (the same tool again) and T05.
  const Lines lines = Join({DrillStep(0, 0, 1, 1, "X1"), DrillStep(1, 0, 1, 1, "X2"), DrillStep(2, 0, 5, 5, "X3")});
  const MillProgram p = AssembleMillProgram(lines, Header(0), Names());
  EXPECT_EQ(p.lines, (Lines{"%", "(POST=SAMPLE.MIL FILE=A.NC)", "T01", "M06T05", "", "(T01)", "X1", "X2", "M05",
                            "M06", "(T05)", "X3", "M05", "", "M30", "%"}));
}

TEST(MillAssembly, AMillingOperationStopsTheRegrouping) {
  const std::string mill = MillSortKey(1, 4);
  const Lines lines = Join({DrillStep(0, 0, 1, 1, "X1"), DrillStep(0, 1, 2, 2, "X1"), {mill + "$G01X5"},
                            DrillStep(2, 0, 1, 1, "X3"), DrillStep(2, 1, 2, 2, "X3")});
  const Lines ordered = OrderMillLines(lines, true);
  EXPECT_EQ(ordered, lines);
}

TEST(MillAssembly, SequenceNumbersOnlyOnToolCommentsThatStay) {
  MillPostHeader h = Header(2);
  h.SeqnNo = 1;
  const MillProgram p = AssembleMillProgram(OrderMillLines(ThreeHoleOperations(), true), h, Names());
  Lines numbered;
  for (const std::string& line : p.lines)
    if (line.starts_with("N")) numbered.push_back(line);
  EXPECT_EQ(numbered, (Lines{"N0010(T01)", "N0020(T02)"}));
  // Mode 2 (no tool changer) keeps the text after the placeholder on a line of its own.
  EXPECT_EQ(p.lines[2], "M06");
}

TEST(MillAssembly, ToolChangerModeOneCallsTheToolAfterThePlaceholder) {
  const MillProgram p = AssembleMillProgram(DrillStep(0, 0, 3, 3, "X1"), Header(1), Names());
  EXPECT_EQ(p.lines, (Lines{"%", "(POST=SAMPLE.MIL FILE=A.NC)", "M06", "T03", "(T03)", "X1", "M05", "", "M30", "%"}));
}

TEST(MillAssembly, OneTCodeForTwoToolsWritesTheWarningAtTheFirstChange) {
  // A drilling tool number 3 and a milling tool index 2, both called T03.
  const Lines lines = Join({DrillStep(0, 0, 3, 3, "X1"), {MillSortKey(1, 2) + "T003", MillSortKey(1, 2) + "$G01X2"}});
  const MillProgram p = AssembleMillProgram(lines, Header(2), Names());
  EXPECT_TRUE(p.toolCodeWarning);
  EXPECT_EQ(p.lines[2], "(WARNING T3 THE SAME)");
  EXPECT_EQ(std::count(p.lines.begin(), p.lines.end(), "(WARNING T3 THE SAME)"), 1);
  // The second change is another tool: its blocks are not merged with the first.
  EXPECT_NE(std::find(p.lines.begin(), p.lines.end(), "M05"), p.lines.end());
}

TEST(MillAssembly, ProgramNumberReplacesTheFirstInitLine) {
  struct Case {
    const char* first;
    std::optional<std::string> number;
    Lines head;
  };
  const Case cases[] = {
      {"%", "1234", {"%", "O1234"}},
      {"G90", "1234", {"O1234"}},
      {"G90", std::nullopt, {"G90"}},
      {"", std::nullopt, {""}},  // a cancelled question writes the slot even when empty
  };
  for (const Case& c : cases) {
    MillPostHeader h = Header(2);
    h.ONo = 1;
    SetSlotText(h.initCode[0], c.first);
    SetSlotText(h.initCode[1], "G17");
    MillProgramNames names = Names();
    names.programNumber = c.number;
    const MillProgram p = AssembleMillProgram({}, h, names);
    Lines head = c.head;
    head.push_back("G17");
    ASSERT_GE(p.lines.size(), head.size());
    EXPECT_EQ(Lines(p.lines.begin(), p.lines.begin() + static_cast<long>(head.size())), head) << c.first;
  }
}

TEST(MillAssembly, ARunWithoutToolChangesPreCallsT00) {
  const MillProgram p = AssembleMillProgram({}, Header(0), Names());
  EXPECT_EQ(p.lines, (Lines{"%", "(POST=SAMPLE.MIL FILE=A.NC)", "T00", "", "M30", "%"}));
}

}  // namespace mill_assembly_test
}  // namespace orvel
