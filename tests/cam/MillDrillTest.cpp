// The drilling writer on a headless MILL run: the blocks of one process step, the holes after
// the first, the deep cycle, taps, macro steps and missing macros, the tool-end lines, skipped
// steps, the refused G number 0, and what the journal records.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "MillRunFixture.h"
#include "cam/MillDrill.h"

namespace orvel::test {
namespace mill_drill_test {

using Lines = std::vector<std::string>;

class MillDrillTest : public MillRunTest {
 protected:
  void SetUp() override {
    MillRunTest::SetUp();
    MillPostHeader& h = TheMillPost().header;
    h.InitZ = 100;
    SetSlotText(h.toolStartCode[0], "M06TOOL");
    SetSlotText(h.toolEndCode[0], "M05");
    SetSlotText(h.toolEndCode[1], "M5");  // two characters: not written
    Drill(3, 3);
    SetSlotText(TheMillPost().processes[0].name, "DR10");
    TheMillPost().processes[0].toolNumber[0] = 3;
    heights.r[0] = -7;
    heights.z[0] = -18;
    StartRun();
  }
  /// Tool number n (1-based) as a 10 mm drill with T and H code, G81, 1200 rpm, F150.
  static ToolRecord& Drill(int n, int code) {
    ToolRecord& t = TheMillPost().tools[static_cast<std::size_t>(n - 1)];
    t.ToolType = 1;
    t.diameter = 10;
    t.T = t.H = static_cast<std::int16_t>(code);
    t.shallowG = 81;
    t.deepG = 83;
    t.deepQ = 2;
    t.switchDepth = 30;
    t.S[0] = 1200;
    t.F[0] = 150;
    return t;
  }
  /// The work-file lines after their key.
  static Lines Work() {
    Lines out;
    for (const std::string& line : TheNcWorkFile().Lines()) out.push_back(line.substr(8));
    return out;
  }
  bool Write(std::initializer_list<Point2> holes) {
    for (Point2 p : holes) w->pointInputList().Add(p);
    MillJob job = ProgramMillJob(w->contourList());
    return FormatDrillBlocks(*w, job, 0, heights);
  }
  DrillHeights heights;
};

TEST_F(MillDrillTest, OneHoleWritesTheStepsBlocksInOrder) {
  ASSERT_TRUE(Write({{20, 10}}));
  EXPECT_EQ(Work(), (Lines{"T003", "{M06TOOL", "{(T03 DRIL-10 H03)", "$G90G00X20.0Y10.0", "{G43Z100.0H03",
                           "$S1200", "{M03", "$G98G81R-7.0Z-18.0F150", "$G80", "$G00Z100.0", "}M05"}));
  EXPECT_EQ(TheNcWorkFile().Lines()[0], "00000003T003");
  EXPECT_DOUBLE_EQ(TheCamRunState().CurrentX, 20);
}

TEST_F(MillDrillTest, FurtherHolesAddOnlyTheirPositions) {
  ASSERT_TRUE(Write({{20, 10}, {30, -5}}));
  const Lines work = Work();
  EXPECT_EQ(work[8], "$X30.0Y-5.0");
  EXPECT_EQ(work[9], "$G80");
  EXPECT_EQ(work[10], "$G00Z100.0");
  EXPECT_DOUBLE_EQ(TheCamRunState().CurrentY, -5);
  // Each hole: a rapid move to it and its circle; the first from the origin.
  const std::vector<ToolPathRecord> path = Journal();
  ASSERT_EQ(path.size(), 4u);
  EXPECT_EQ(path[0].kind, kPathRapid);
  EXPECT_EQ(path[0].v, (std::array<double, 5>{0, 0, 20, 10, 0}));
  EXPECT_EQ(path[1].kind, kPathDashedCircle);
  EXPECT_DOUBLE_EQ(path[1].v[2], 5);
  EXPECT_EQ(path[2].v, (std::array<double, 5>{20, 10, 30, -5, 0}));
}

TEST_F(MillDrillTest, ADepthAtTheSwitchDepthUsesTheDeepCycle) {
  heights.z[0] = -30;
  TheMillPost().processes[0].G99[0] = 1;
  ASSERT_TRUE(Write({{20, 10}}));
  EXPECT_EQ(Work()[7], "$G99G83R-7.0Z-30.0F150Q2.0");
}

TEST_F(MillDrillTest, TapsBySynchronisationMode) {
  struct Case {
    int mode;
    const char* spindle;
    const char* cycle;
  };
  const Case cases[] = {{0, "{M03", "$G98G81R-7.0Z-18.0F150"}, {1, "$M29", "$G98G81R-7.0Z-18.0F150"},
                        {3, "$M03", "$G98G84.2R-7.0Z-18.0F150"}, {4, "$M03", "$G98G284R-7.0Z-18.0F150"},
                        {7, "{M29", "$G98G81R-7.0Z-18.0F150"}};
  w->pointInputList().Add({20, 10});
  for (const Case& c : cases) {
    ToolRecord& tap = Drill(3, 3);
    tap.ToolType = 2;
    tap.TapSyncMode = static_cast<std::uint8_t>(c.mode);
    if (c.mode == 3) tap.shallowG = 0;  // the synchronous code replaces whatever G holds
    ASSERT_TRUE(TheNcWorkFile().Create((folder / "WORK" / "NCDATA.OUT").string()));
    MillJob job = ProgramMillJob(w->contourList());
    ASSERT_TRUE(FormatDrillBlocks(*w, job, 0, heights)) << c.mode;
    EXPECT_EQ(Work()[6], c.spindle) << c.mode;
    EXPECT_EQ(Work()[7], c.cycle) << c.mode;
  }
}

TEST_F(MillDrillTest, AMacroStepWritesTheMacroAtEveryHole) {
  std::filesystem::create_directories(folder / "MAC");
  std::ofstream(folder / "MAC" / "PECK.MAC", std::ios::binary) << "G01Z-5.F100\r\nG00Z2.";
  SetSlotText(TheMillPost().processes[0].macro[0], "peck");  // found without regard to case
  ASSERT_TRUE(Write({{20, 10}, {30, 10}}));
  const Lines work = Work();
  EXPECT_EQ(Lines(work.begin() + 7, work.end()),
            (Lines{"$G90X20.0Y10.0", "$G01Z-5.F100", "$G00Z2.", "$G90X30.0Y10.0", "$G01Z-5.F100", "$G00Z2.",
                   "$G80", "$G00Z100.0", "}M05"}));
}

TEST_F(MillDrillTest, AMissingOrUnsafeMacroWritesTheErrorComment) {
  std::filesystem::create_directories(folder / "MAC");
  std::ofstream(folder / "SECRET.MAC") << "M30";  // outside MAC: never read
  // Nor what is no regular file: a FIFO would have held the run until a writer came.
  ASSERT_EQ(::mkfifo((folder / "MAC" / "FIFO.MAC").c_str(), 0600), 0);
  std::filesystem::create_directories(folder / "MAC" / "DIR.MAC");
  for (const char* name : {"none", "../SECRET", "..", "a/b", "fifo", "dir"}) {
    ASSERT_TRUE(TheNcWorkFile().Create((folder / "WORK" / "NCDATA.OUT").string()));
    ExpandMacro(TheNcWorkFile(), name, "00000003");
    const Lines lines = TheNcWorkFile().Lines();
    ASSERT_EQ(lines.size(), 1u) << name;
    EXPECT_EQ(lines[0], "$00000003(ERROR MACRO " + UpperName(name) + " NOT FOUND)");
  }
}

TEST_F(MillDrillTest, EmptyStepsAreSkippedAndLaterStepsStillRun) {
  Drill(5, 5);
  TheMillPost().processes[0].toolNumber[2] = 5;
  heights.r[2] = -3;
  heights.z[2] = -10;
  ASSERT_TRUE(Write({{20, 10}}));
  const Lines all = TheNcWorkFile().Lines();
  EXPECT_EQ(all.front().substr(0, 9), "00000003T");
  EXPECT_EQ(all.back(), "00002005}M05");
  EXPECT_EQ(std::count_if(all.begin(), all.end(), [](const std::string& l) { return l[8] == 'T'; }), 2);
}

TEST_F(MillDrillTest, ACycleWithGNumberZeroIsRefusedAndNothingIsWritten) {
  Drill(3, 3).shallowG = 0;
  EXPECT_FALSE(Write({{20, 10}}));
  EXPECT_EQ(ui.messages.back().text, kInvalidCycleText);
  EXPECT_TRUE(TheNcWorkFile().Lines().empty());
  EXPECT_TRUE(Journal().empty());
}

TEST_F(MillDrillTest, AHoleThroughTheWorkIsRecordedInItsPenAndRedrawn) {
  heights.z[0] = -20;  // the work is 20 thick
  ASSERT_TRUE(Write({{20, 10}}));
  LogCamOperation(TheCamRunState(), 20, 10);
  ASSERT_EQ(Journal().size(), 2u);
  EXPECT_EQ(Journal()[1].pen, kThroughHolePen);
  w->Redraw(false);  // the pen beyond the pen table is drawn in a colour of the table
}

}  // namespace mill_drill_test
}  // namespace orvel::test
