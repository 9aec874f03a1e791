// A CUT run on a headless drawing window: start and origin, the operation log and its undo,
// the closed and open contour, round-hole, single-element and automatic-hole commands with
// their refusals, and the saved program (blocks, header comments, undone operations).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <numbers>

#include "CutRunFixture.h"
#include "RecordingUi.h"
#include "platform/FileBytes.h"
#include "cam/CutCodeBlocks.h"
#include "cam/CutWriters.h"
#include "cam/NcNumber.h"
#include "cam/NcProgramReader.h"
#include "platform/Encoding.h"
#include "platform/Warning.h"
#include "document/DocumentTolerance.h"

namespace orvel {
namespace cut_run_test {

using test::CutRunTest;

bool StartsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

TEST_F(CutRunTest, StartTakesTheOriginAndOpensTheRun) {
  StartRun(10, 20);
  const CamRunState& run = TheCamRunState();
  EXPECT_EQ(run.CamMode, kCamCut);
  EXPECT_EQ(cut.modes.back(), kCamCut);
  EXPECT_TRUE(d().Origin().active);
  EXPECT_EQ(d().Origin().x, 10);
  EXPECT_EQ(run.CurrentY, 20);
  EXPECT_EQ(w->session().commandCode, kCutClosedContour);
  EXPECT_TRUE(std::filesystem::exists(folder / "WORK" / "NCDATA.OUT"));
  EXPECT_TRUE(std::filesystem::exists(folder / "WORK" / "CTPT.DAT"));
}

TEST_F(CutRunTest, CancelledStartDialogLeavesNoRun) {
  cut.chosen = false;
  StartCommand(*w, kCutStart);
  EXPECT_EQ(TheCamRunState().CamMode, kCamNone);
  EXPECT_EQ(w->session().commandCode, kIdleCommand);
}

TEST_F(CutRunTest, LogTakesAtMostTheLimitOfOperations) {
  for (int i = 0; i < kMaxCamOperations; ++i) ASSERT_TRUE(LogCamOperation(TheCamRunState(), i, 0)) << i;
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_FALSE(LogCamOperation(TheCamRunState(), 0, 0));
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, kLogFullText);
  EXPECT_EQ(TheCamRunState().OperationCount, kMaxCamOperations);
}

// A rectangle approached from outside with compensation and the typed number D70: G41G01 to
// the start, G01 on the first side, plain X Y words after, G40G01 back to the approach point.
TEST_F(CutRunTest, CompensatedRectangleRunsFromG41ToG40) {
  TheCutPost().ParmOfset = 1;
  TheCutPost().ParmOfstNoIn = 1;
  const std::int32_t bottom = Rectangle(0, 0, 100, 50);
  StartRun();
  Pick(bottom, 50, 0);
  ui.texts.push_back("D70");
  Point(50, -10);
  const std::vector<std::string> lines = WorkText();
  ASSERT_EQ(lines.size(), 9u) << ::testing::PrintToString(lines);
  EXPECT_EQ(lines[0], "G90G00X50.0Y-10.0");
  EXPECT_EQ(lines[1], "G41G01X50.0Y0.0D70");
  EXPECT_TRUE(StartsWith(lines[2], "G01X")) << lines[2];
  for (int i = 3; i < 7; ++i) EXPECT_TRUE(StartsWith(lines[static_cast<std::size_t>(i)], "X")) << lines[i];
  EXPECT_EQ(lines[6], "X50.0Y0.0");
  EXPECT_EQ(lines[7], "G40G01X50.0Y-10.0");
  EXPECT_EQ(lines[8], "");
  EXPECT_EQ(TheCamRunState().OperationCount, 1);
  EXPECT_NEAR(TheCamRunState().TotalCutLength, 300, 1e-9);
  EXPECT_EQ(w->session().commandCode, kCutClosedContour);
  EXPECT_EQ(w->session().step, 1);
}

// The compensation number is asked before the operation is written, and its answer comes later
// as the step's event: while the question is open nothing is written and a point typed starts
// nothing (it once started a second, nested operation written before the meant one); the answer
// writes the one operation with the number, and the command then waits for its next element.
TEST_F(CutRunTest, CompensationNumberIsAnsweredLaterAsTheStepsEvent) {
  TheCutPost().ParmOfset = 1;
  TheCutPost().ParmOfstNoIn = 1;
  const std::int32_t c = Circle(120, 80, 50);
  StartRun();
  Pick(c, 170, 80);
  ui.answerLater = true;
  Point(120, 80);
  ASSERT_EQ(ui.pending.size(), 1u);
  EXPECT_EQ(ui.pending.front().first.text, "補正番号を入力して下さい。例 D70");
  EXPECT_TRUE(WorkText().empty());
  const int beeps = ui.beeps;
  Point(12, 3);
  EXPECT_EQ(ui.beeps, beeps + 1);
  EXPECT_EQ(ui.pending.size(), 1u);
  EXPECT_TRUE(WorkText().empty());
  ui.AnswerPending(MsgResult::Ok, "D70");
  const std::vector<std::string> lines = WorkText();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "G90G00X120.0Y80.0");
  EXPECT_TRUE(StartsWith(lines[1], "G41G01") && lines[1].ends_with("D70")) << lines[1];
  EXPECT_EQ(TheCamRunState().OperationCount, 1);
  EXPECT_EQ(w->session().step, 1);
  EXPECT_TRUE(ui.pending.empty());
}

TEST_F(CutRunTest, ApproachPointOnTheCircleIsRefused) {
  const std::int32_t c = Circle(0, 0, 10);
  StartRun(-50, -50);
  Pick(c, 10, 0);
  Point(10, 0);
  ASSERT_FALSE(ui.messages.empty());
  EXPECT_EQ(ui.messages.back().text, kChangeApproachText);
  EXPECT_TRUE(WorkText().empty());
  EXPECT_EQ(w->session().step, 2);
}

// Stop length 1 and overcut 0.5 on a line: the bridge is 1.5 long and ends 0.5 past the start.
TEST_F(CutRunTest, BridgeOfALineHoldsStopAndOvercut) {
  TheCamRunState().CutStopLength = 1;
  TheCutPost().ParmOverCut = 0.5;
  ContourList list;
  list.Append(LineSegment({0, 0}, {10, 0}));
  list.Append(LineSegment({10, 0}, {10, 5}));
  list.Append(LineSegment({10, 5}, {0, 0}));
  const Point2 s = SplitCutContourStart(ProgramCutJob(w->contourList()), list, {4, -3});
  EXPECT_EQ(s, (Point2{4, 0}));
  ASSERT_EQ(list.Count(), 5);
  EXPECT_EQ(TravelStart(list[0]), (Point2{4, 0}));
  const ContourSegment& bridge = list[4];
  EXPECT_NEAR(Distance(TravelStart(bridge), TravelEnd(bridge)), 1.5, 1e-12);
  EXPECT_NEAR(TravelEnd(bridge).x, 4.5, 1e-12);
  EXPECT_EQ(TravelEnd(list[3]), TravelStart(bridge));
}

// A first line shorter than the stop length before the start: the whole piece before the
// start point (with the overcut) is the last segment.
TEST_F(CutRunTest, ShortFirstPieceBecomesTheWholeBridge) {
  TheCamRunState().CutStopLength = 5;
  ContourList list;
  list.Append(LineSegment({0, 0}, {10, 0}));
  list.Append(LineSegment({10, 0}, {0, 0}));
  SplitCutContourStart(ProgramCutJob(w->contourList()), list, {2, 1});
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(TravelStart(list[2]), (Point2{0, 0}));
  EXPECT_EQ(TravelEnd(list[2]), (Point2{2, 0}));
}

struct HoleCase {
  const char* name;
  bool turnLeft;
  bool inside;
  bool ccw;
};

TEST_F(CutRunTest, HoleDirectionFollowsSideAndTurn) {
  const HoleCase cases[] = {
      {"left inside", true, true, true},
      {"left outside", true, false, false},
      {"right inside", false, true, false},
      {"right outside", false, false, true},
  };
  StartRun();
  for (const HoleCase& c : cases) {
    TheCamRunState().TurnLeft = c.turnLeft;
    const std::size_t before = Journal().size();
    WriteCutCircleNc(*w, ProgramCutJob(w->contourList()), c.inside ? Point2{2, 0} : Point2{20, 0}, {0, 0}, 5);
    const std::vector<ToolPathRecord> after = Journal();
    ASSERT_GT(after.size(), before + 1) << c.name;
    // The journal holds the positioning, the approach, then the main arc.
    EXPECT_EQ(after[before + 2].kind, c.ccw ? kPathCcwArc : kPathCwArc) << c.name;
  }
}

// Stop length 1 on radius 5 entered at the start angle 90°: the main arc ends 0.2 rad short of
// the entry; with the escape option the wire returns with G00G40, otherwise the finishing arc
// reaches the overcut point past the entry (or the entry itself without overcut).
TEST_F(CutRunTest, HoleStopsShortByTheStopLength) {
  struct Case {
    const char* name;
    bool escape;
    double overcut;
  };
  const Case cases[] = {{"escape", true, 0}, {"overcut", false, 0.5}, {"no overcut", false, 0}};
  TheCutPost().ParmStartAngl = 90;
  TheCamRunState();
  for (const Case& c : cases) {
    TheCutPost().ParmEsc = c.escape ? 1 : 0;
    TheCutPost().ParmOverCut = c.overcut;
    TheCutPost().ParmStopLength = 1;
    StartRun();
    WriteCutCircleNc(*w, ProgramCutJob(w->contourList()), {0, 0}, {0, 0}, 5);
    const std::vector<std::string> lines = WorkText();
    const std::vector<ToolPathRecord> path = Journal();
    ASSERT_GE(path.size(), 3u) << c.name;
    EXPECT_EQ(lines[1], "G01X0.0Y5.0") << c.name;
    const ToolPathRecord& main = path[2];
    EXPECT_EQ(main.kind, kPathCcwArc) << c.name;
    EXPECT_NEAR(main.v[4], kPi / 2 - 0.2, 1e-12) << c.name;
    EXPECT_NEAR(main.v[3], kPi / 2 - 2 * kPi, 1e-12) << c.name;
    if (c.escape) {
      EXPECT_TRUE(StartsWith(lines[3], "G00G40X0.0Y0.0")) << c.name;
    } else {
      const double end = kPi / 2 + c.overcut / 5;
      EXPECT_EQ(lines[3], "X" + FormatNcCoordinate({true, 3}, 5 * std::cos(end)) + "Y" +
                              FormatNcCoordinate({true, 3}, 5 * std::sin(end)) + "I" +
                              FormatNcCoordinate({true, 3}, -5 * std::cos(kPi / 2 - 0.2)) + "J" +
                              FormatNcCoordinate({true, 3}, -5 * std::sin(kPi / 2 - 0.2)))
          << c.name;
      EXPECT_NEAR(path[3].v[4], end, 1e-12) << c.name;
    }
    TheNcWorkFile().Close();
    CloseToolPathFile();
  }
}

TEST_F(CutRunTest, ArcApproachEntersAlongAThirtyDegreeArc) {
  TheCutPost().ParmArcIn = 1;
  StartRun();
  // Approach point 4 from the entry point: the arc has radius 2 and spans 30 degrees.
  WriteCutCircleNc(*w, ProgramCutJob(w->contourList()), {0, 0}, {0, 14}, 10);
  const std::vector<ToolPathRecord> path = Journal();
  ASSERT_GE(path.size(), 3u);
  const ToolPathRecord& arc = path[2];
  EXPECT_NEAR(arc.v[2], 2, 1e-12);
  EXPECT_NEAR(arc.v[4] - arc.v[3], kPi / 6, 1e-9);
  // The arc ends at the entry point (0, 4).
  const double endAngle = arc.kind == kPathCcwArc ? arc.v[4] : arc.v[3];
  EXPECT_NEAR(arc.v[0] + 2 * std::cos(endAngle), 0, 1e-9);
  EXPECT_NEAR(arc.v[1] + 2 * std::sin(endAngle), 4, 1e-9);
}

TEST_F(CutRunTest, CircleSmallerThanTheStopLengthIsRefused) {
  TheCutPost().ParmStopLength = 3;
  const std::int32_t c = Circle(0, 0, 2);
  StartRun(-50, -50);
  Pick(c, 2, 0);
  Point(0, 0);
  ASSERT_FALSE(ui.messages.empty());
  EXPECT_EQ(ui.messages.back().text, kHoleBelowStopText);
  EXPECT_TRUE(WorkText().empty());
  EXPECT_EQ(TheCamRunState().OperationCount, 0);
}

TEST_F(CutRunTest, SingleArcOfThreeQuartersWritesANegativeRadius) {
  TheCutPost().ParmROut = 1;
  const std::int32_t arc = Arc(0, 0, 10, 0, 1.5 * kPi);
  StartRun();
  StartCommand(*w, kCutSingleElement);
  Pick(arc, 10, 0);
  const std::vector<std::string> lines = WorkText();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_TRUE(StartsWith(lines[1], "G03X")) << lines[1];
  EXPECT_NE(lines[1].find("Y-10.0R-10.0"), std::string::npos) << lines[1];
  EXPECT_NEAR(TheCamRunState().TotalCutLength, 15 * kPi, 1e-9);
}

TEST_F(CutRunTest, SingleCircleInsideIsAFullG03Circle) {
  const std::int32_t c = Circle(0, 0, 10);
  StartRun();
  StartCommand(*w, kCutSingleElement);
  Pick(c, 1, 1);
  const std::vector<std::string> lines = WorkText();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "G90G00X10.0Y0.0");
  EXPECT_EQ(lines[1], "G03I-10.0");
}

// An open chain of three elements is too short; one of four ending with an arc is refused.
TEST_F(CutRunTest, OpenContourRefusals) {
  struct Case {
    const char* name;
    bool fourth;
    bool endWithArc;
    const char* message;
  };
  const Case cases[] = {{"three", false, false, kTooFewSegmentsText},
                        {"ends with arc", true, true, kNotEndingInLineText}};
  for (const Case& c : cases) {
    const std::int32_t first = Line(0, 0, 10, 0);
    Line(10, 0, 10, 10);
    Line(10, 10, 20, 10);
    if (c.fourth) {
      if (c.endWithArc) Arc(20, 15, 5, -kPi / 2, 0);
      else Line(20, 10, 30, 10);
    }
    StartRun(-50, -50);
    StartCommand(*w, kCutOpenContour);
    Pick(first, 5, 1);
    ASSERT_FALSE(ui.messages.empty()) << c.name;
    EXPECT_EQ(ui.messages.back().text, c.message) << c.name;
    EXPECT_TRUE(WorkText().empty()) << c.name;
    for (std::int32_t i = 0; i < d().Count(); ++i) d().State(i).Set(EntityState::kErased, true);
  }
}

TEST_F(CutRunTest, OpenContourRunsFromLeadInToLeadOut) {
  TheCutPost().ParmOfset = 1;
  const std::int32_t first = Line(0, 0, 10, 0);
  Line(10, 0, 10, 10);
  Arc(15, 10, 5, 0, kPi);
  Line(20, 10, 20, 0);
  StartRun(-10, 0);
  StartCommand(*w, kCutOpenContour);
  Pick(first, 5, 1);
  const std::vector<std::string> lines = WorkText();
  ASSERT_EQ(lines.size(), 6u) << ::testing::PrintToString(lines);
  EXPECT_EQ(lines[0], "G90G00X10.0Y0.0");
  EXPECT_EQ(lines[1], "G41G01X20.0Y0.0");
  EXPECT_EQ(lines[2], "X20.0Y10.0");  // G01 stays modal after the lead-in
  EXPECT_TRUE(StartsWith(lines[3], "G02X30.0Y10.0")) << lines[3];
  EXPECT_EQ(lines[4], "G40G01X30.0Y0.0");
  EXPECT_EQ(TheCamRunState().CurrentX, 20);
}

TEST_F(CutRunTest, UndoTakesBackOneActiveOperationAtATime) {
  const std::int32_t a = Line(0, 0, 10, 0);
  const std::int32_t b = Line(20, 0, 30, 0);
  StartRun();
  StartCommand(*w, kCutSingleElement);
  Pick(a, 1, 0);
  Pick(b, 21, 0);
  const double length = TheCamRunState().TotalCutLength;
  ui.answers.push_back(MsgResult::Yes);
  UndoCutOperation(*w);
  const CamRunState& run = TheCamRunState();
  EXPECT_EQ(run.OperationActive[1], 0);
  EXPECT_EQ(run.CurrentX, 10);
  EXPECT_EQ(run.TotalCutLength, length);
  ui.answers.push_back(MsgResult::Yes);
  UndoCutOperation(*w);
  EXPECT_EQ(run.CurrentX, 0);
  const int beeps = ui.beeps;
  UndoCutOperation(*w);
  EXPECT_EQ(ui.beeps, beeps + 1);
  EXPECT_EQ(run.OperationCount, 2);
}

// The take-back question waits in the window: nothing is taken back before the answer, a later
// Yes takes back the last operation as the box's Yes did, a later No keeps it.
TEST_F(CutRunTest, UndoAnsweredLaterTakesBackTheOperationOnlyOnYes) {
  const std::int32_t a = Line(0, 0, 10, 0);
  const std::int32_t b = Line(20, 0, 30, 0);
  StartRun();
  StartCommand(*w, kCutSingleElement);
  Pick(a, 1, 0);
  Pick(b, 21, 0);
  const CamRunState& run = TheCamRunState();
  test::RecordingUi later;
  later.answerLater = true;
  UndoCutOperation(*w);
  ASSERT_EQ(later.pending.size(), 1u);
  EXPECT_EQ(later.pending.front().first.text, kUndoQuestion);
  EXPECT_EQ(later.pending.front().first.buttons, MsgButtons::YesNo);
  EXPECT_EQ(run.OperationActive[1], 1);
  EXPECT_EQ(run.CurrentX, 30);
  later.AnswerPending(MsgResult::No);
  EXPECT_EQ(run.OperationActive[1], 1);
  UndoCutOperation(*w);
  later.AnswerPending(MsgResult::Yes);
  EXPECT_EQ(run.OperationActive[1], 0);
  EXPECT_EQ(run.OperationActive[0], 1);
  EXPECT_EQ(run.CurrentX, 10);
}

// The saved program: block A with the header comments, an empty line, the active operations'
// lines each ending with an empty line, block G; the undone operation drops out.
TEST_F(CutRunTest, SavedProgramHoldsTheActiveOperationsBetweenBlocksAAndG) {
  SetBlockLine(kBlockA, 0, "%");
  SetBlockLine(kBlockA, 1, "<SPEC>");  // the bytes post files hold
  SetBlockLine(kBlockG, 0, "M30");
  SetBlockLine(kBlockG, 1, "%");
  TheCamRunState().PostFileName = "POST1.CUT";
  SetSlotText(TheCutPost().conditionNames[0], "mild");
  const std::int32_t a = Line(0, 0, 10, 0);
  const std::int32_t b = Line(20, 0, 30, 0);
  StartRun();
  StartCommand(*w, kCutSingleElement);
  Pick(a, 1, 0);
  Pick(b, 21, 0);
  ui.answers.push_back(MsgResult::Yes);
  UndoCutOperation(*w);
  const std::vector<std::string> program = EndRun("part.nc");
  const std::vector<std::string> expected = {
      "%", "(FILE=PART.NC)", "(POST=POST1.CUT MILD)", "(LENG=20.000 )", "",
      "G90G00X0.0Y0.0", "G01X10.0Y0.0", "", "M30", "%"};
  EXPECT_EQ(program, expected);
  EXPECT_EQ(TheCamRunState().CamMode, kCamNone);
  EXPECT_FALSE(d().Origin().active);
}

// Block A's marker is exactly "<SPEC>", the bytes post files hold; it is replaced by the
// comments and never written into the program, while any other line, "<HEADER>" too, is
// written as it stands. The condition name is upper-cased the Shift-JIS way: テ (0x83 0x65)
// and 仕 (0x8E 0x64) keep their second bytes.
TEST_F(CutRunTest, OnlyTheSpecMarkerWritesTheCommentsWithTheConditionNameUpperCased) {
  struct Case {
    const char* line;
    const char* condition;
    const char* post;  // the (POST=...) comment, or nullptr when the line is no marker
    const char* file;
  } cases[] = {
      {"<SPEC>", "ステンレス sus304", "(POST=POST1.CUT ステンレス SUS304)", "a.nc"},
      {"<SPEC>", "ＳＵＳ３０４ 仕上げ", "(POST=POST1.CUT ＳＵＳ３０４ 仕上げ)", "b.nc"},
      {"<HEADER>", "ＳＵＳ３０４ 仕上げ", nullptr, "c.nc"},
  };
  const std::int32_t a = Line(0, 0, 10, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    SetBlockLine(kBlockA, 0, c.line);
    TheCamRunState().PostFileName = "POST1.CUT";
    SetSlotText(TheCutPost().conditionNames[0], Utf8ToCp932(c.condition));
    StartRun();
    StartCommand(*w, kCutSingleElement);
    Pick(a, 1, 0);
    const std::vector<std::string> program = EndRun(c.file);
    if (!c.post) {
      ASSERT_FALSE(program.empty());
      EXPECT_EQ(program[0], c.line);
      for (const std::string& line : program) EXPECT_EQ(line.find("(FILE="), std::string::npos) << line;
      continue;
    }
    ASSERT_GE(program.size(), 4u);
    EXPECT_EQ(program[0], "(FILE=" + UpperName(c.file) + ")");
    EXPECT_EQ(Cp932ToUtf8(program[1]), c.post);
    EXPECT_EQ(program[2], "(LENG=10.000 )");
    EXPECT_EQ(program[3], "");
  }
}

TEST_F(CutRunTest, CancelledSaveKeepsTheRun) {
  StartRun();
  ui.fileAnswers.push_back(std::nullopt);
  StartCommand(*w, kCutEnd);
  EXPECT_EQ(TheCamRunState().CamMode, kCamCut);
}

TEST_F(CutRunTest, UnwritableProgramIsReportedAndTheRunStays) {
  StartRun();
  ui.fileAnswers.push_back((folder / "missing" / "a.nc").string());
  StartCommand(*w, kCutEnd);
  EXPECT_EQ(TheCamRunState().CamMode, kCamCut);
  ASSERT_FALSE(ui.messages.empty());
  EXPECT_NE(ui.messages.back().text.find("ＮＣファイルが作成できません。"), std::string::npos);
}

// An NC program file the user may not write (mode 0444) is refused as cp refuses it, before
// the question whether to replace it: the file stays and the run goes on.
TEST_F(CutRunTest, AReadOnlyProgramIsRefusedBeforeTheQuestionAndTheRunStays) {
  const std::filesystem::path target = folder / "RO.NC";
  std::ofstream(target) << "old";
  ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
  StartRun();
  const std::size_t before = ui.messages.size();
  ui.fileAnswers.push_back((folder / "ro.nc").string());
  StartCommand(*w, kCutEnd);
  EXPECT_EQ(TheCamRunState().CamMode, kCamCut);
  ASSERT_EQ(ui.messages.size(), before + 1);
  EXPECT_EQ(ui.messages.back().text,
            std::string("ＮＣファイルが作成できません。\n") + target.string() + ": " + std::strerror(EACCES));
  std::ifstream in(target);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old");
}

// Block A's first line % with the O-number switch and the answer 1234 writes % then O1234;
// a cancelled query writes neither.
TEST_F(CutRunTest, ONumberQueryWritesThePercentAndTheNumber) {
  TheCutPost().ParmONo = 1;
  SetBlockLine(kBlockA, 0, "%");
  SetBlockLine(kBlockA, 1, "G90");
  ui.texts.push_back("1234");
  EXPECT_EQ(ExpandAsked(kBlockA, {}), (std::vector<std::string>{"%", "O1234", "G90"}));
  ui.texts.push_back(std::nullopt);
  EXPECT_EQ(ExpandAsked(kBlockA, {}), (std::vector<std::string>{"G90"}));
}

// A block-B question answered A1.5 writes A1.5 in the main program and in the cut-off
// program; gives A1.5 there; an answer not beginning with A gives no line there.
TEST_F(CutRunTest, TaperAnswerIsInvertedForTheCutOffProgram) {
  SetBlockLine(kBlockB, 0, "?taper");
  struct Case {
    const char* answer;
    std::vector<std::string> cutOff;
  };
  const Case cases[] = {{"A1.5", {"000A-1.5"}}, {"A-1.5", {"000A1.5"}}, {"X2", {}}};
  for (const Case& c : cases) {
    ui.texts.push_back(c.answer);
    EXPECT_EQ(ExpandAsked(kBlockB, "000"), std::vector<std::string>{std::string("000") + c.answer});
    EXPECT_EQ(ExpandCutOffCodeBlock(ProgramCutJob(w->contourList()), kBlockB, "000"), c.cutOff) << c.answer;
  }
  EXPECT_EQ(ui.queries.back(), "taper");
}

// A line "M00\M01" gives two program lines; with the first-M01 switch the first M01 after the
// last backslash is dropped, an M01 before a backslash never is; an undone operation drops out.
TEST_F(CutRunTest, BackslashesSplitLinesAndTheFirstM01CanBeDropped) {
  CamRunState& run = TheCamRunState();
  run.OperationActive[0] = 1;
  run.OperationActive[2] = 1;
  const std::vector<std::string> work = {"000M01\\M00", "000M00\\M01", "001G01X1.0", "002M010", "002"};
  struct Case {
    bool dropFirst;
    std::vector<std::string> out;
  };
  const Case cases[] = {{false, {"M01", "M00", "M00", "M01", "M010", ""}},
                        {true, {"M01", "M00", "M00", "M010", ""}}};
  for (const Case& c : cases) {
    bool dropped = false;
    std::vector<std::string> out;
    AppendActiveCutLines(work, run, c.dropFirst, dropped, out);
    EXPECT_EQ(out, c.out);
  }
}

// The option codes are written on OK with the number of the next operation, so they reach the
// program only with it: before a kept operation they stay, before an undone one they go.
// Cancel writes nothing; either way the command that ran before comes back.
TEST_F(CutRunTest, OptionCodesTravelWithTheNextOperation) {
  SetSlotText(TheCutPost().Option1[0], "M00");
  SetSlotText(TheCutPost().Option1[2], "M08");
  SetSlotText(TheCutPost().Option2[0], "M01");
  const std::int32_t a = Line(0, 0, 10, 0);
  const std::int32_t b = Line(20, 0, 30, 0);
  StartRun();
  StartCommand(*w, kCutSingleElement);
  TheCamRunState().PreviousCommand = kCutSingleElement;
  ui.answers.push_back(MsgResult::Ok);
  StartCommand(*w, kCutOptionCode1);
  EXPECT_EQ(w->session().commandCode, kCutSingleElement);
  ui.answers.push_back(MsgResult::Cancel);
  StartCommand(*w, kCutOptionCode2);
  EXPECT_EQ(w->session().commandCode, kCutSingleElement);
  Pick(a, 1, 0);
  ui.answers.push_back(MsgResult::Ok);
  StartCommand(*w, kCutOptionCode1);
  Pick(b, 21, 0);
  EXPECT_EQ(TheNcWorkFile().Lines().front(), "000M00");
  ui.answers.push_back(MsgResult::Yes);
  UndoCutOperation(*w);
  const std::vector<std::string> program = EndRun("options.nc");
  EXPECT_EQ(program, (std::vector<std::string>{"", "M00", "M08", "G90G00X0.0Y0.0", "G01X10.0Y0.0", ""}));
}

TEST_F(CutRunTest, SequenceNumbersAndTheFirstPositioning) {
  TheCutPost().ParmSeqence = 1;
  TheCutPost().ParmG92 = 1;
  TheCutPost().ParmDivOut = 1;
  const std::int32_t a = Circle(0, 0, 5);
  const std::int32_t b = Circle(30, 0, 5);
  StartRun();
  Pick(a, 5, 0);
  Point(0, 0);
  Pick(b, 35, 0);
  Point(30, 0);
  const std::vector<std::string> lines = WorkText();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "N0010");
  EXPECT_EQ(lines[1], "G92X0.0Y0.0");
  EXPECT_EQ(lines[2], "G90G00X0.0Y0.0");
  int n20 = 0, g92 = 0;
  for (const std::string& l : lines) {
    n20 += l == "N0020";
    g92 += StartsWith(l, "G92");
  }
  EXPECT_EQ(n20, 1);
  EXPECT_EQ(g92, 1);
  const std::vector<std::string> off = WorkText(TheCutOffWorkFile());
  ASSERT_GE(off.size(), 1u);
  EXPECT_EQ(off[0], "N0010");
}

// Two circles at the same distance from the previous hole: the first in entity order is cut
// first. ParmApDlt 5: radius 9 is entered from its centre, radius 12 from 5 inside its edge.
TEST_F(CutRunTest, AutomaticHolesNearestFirstAndTheirApproach) {
  TheCutPost().ParmAutoMaxDia = 30;
  TheCutPost().ParmApDlt = 5;
  TheCutPost().ParmStartAngl = 0;
  Circle(-40, 0, 9);
  Circle(40, 0, 12);
  Circle(0, 100, 40);  // too big for the search
  StartRun();
  StartCommand(*w, kCutAutoHole);
  DispatchCommandEvent(*w, kEventYes);
  const std::vector<std::string> lines = WorkText();
  std::vector<std::string> positionings;
  for (const std::string& l : lines)
    if (StartsWith(l, "G90G00")) positionings.push_back(l);
  EXPECT_EQ(positionings, (std::vector<std::string>{"G90G00X-40.0Y0.0", "G90G00X47.0Y0.0"}));
  EXPECT_EQ(TheCamRunState().OperationCount, 1);
  EXPECT_TRUE(TheCamRunState().AutoHolesDone);
  // A second run asks first; Cancel keeps the command waiting.
  ui.answers.push_back(MsgResult::Cancel);
  DispatchCommandEvent(*w, kEventYes);
  EXPECT_EQ(WorkText().size(), lines.size());
  EXPECT_EQ(w->session().step, 1);
}

// A saved program read back draws its cut on the contour it was cut from: every side of the
// rectangle is covered by a line that was read, and the hole by an arc of its circle, within
// 0.001 mm (integer form, stop length and overcut).
TEST_F(CutRunTest, SavedProgramReadsBackOntoItsContour) {
  TheCutPost().ParmFloat = 0;
  TheCutPost().ParmStopLength = 1;
  TheCutPost().ParmOverCut = 0.3;
  const std::int32_t side = Rectangle(0, 0, 100, 50);
  const std::int32_t hole = Circle(30, 25, 7.25);
  StartRun();
  Pick(side, 50, 0);
  Point(50, -10);
  Pick(hole, 37.25, 25);
  Point(30, 25);
  EndRun("back.nc");
  Drawing back{DrawingLimits{1000, 299}};
  ASSERT_TRUE(back.Allocate());
  back.Reset();
  const FileReadResult file = ReadFileBytes((folder / "BACK.NC").string(), 1 << 20);
  ASSERT_EQ(file.status, FileReadResult::Status::Ok);
  ReadNcProgramText(file.bytes, back);
  const auto onSegment = [](const LineGeometry& l, Point2 p) {
    return PointSegmentDistance({l.x1, l.y1}, {l.x2, l.y2}, p) <= 0.001;
  };
  for (std::int32_t i = side; i < side + 4; ++i) {
    const LineGeometry edge = GetLine(d().Geometry(i));
    int covering = 0;
    for (std::int32_t k = 0; k < back.Count(); ++k) {
      if (back.Header(k).Type() != kEntityLine) continue;
      const LineGeometry l = GetLine(back.Geometry(k));
      covering += onSegment(edge, {l.x1, l.y1}) && onSegment(edge, {l.x2, l.y2});
    }
    EXPECT_GE(covering, 1) << "side " << i;
  }
  int arcs = 0;
  for (std::int32_t k = 0; k < back.Count(); ++k) {
    if (back.Header(k).Type() != kEntityArc) continue;
    const ArcGeometry a = GetArc(back.Geometry(k));
    EXPECT_NEAR(a.cx, 30, 0.001);
    EXPECT_NEAR(a.cy, 25, 0.001);
    EXPECT_NEAR(a.r, 7.25, 0.001);
    ++arcs;
  }
  EXPECT_EQ(arcs, 2);
}

// A writing first learns its questions, on a learning job, only when the post can ask one: a
// compensation number, the program number, or a '?' line in a code block of any condition; the
// writing proper then runs on a job that is not learning.
TEST_F(CutRunTest, AWritingLearnsItsQuestionsFirstOnlyWhenThePostCanAsk) {
  struct Case {
    const char* post;
    void (*set)(CutPostRecord&);
    std::vector<bool> learning;
  };
  const Case cases[] = {
      {"asks nothing", [](CutPostRecord&) {}, {false}},
      {"compensation number", [](CutPostRecord& p) { p.ParmOfstNoIn = 1; }, {true, false}},
      {"program number", [](CutPostRecord& p) { p.ParmONo = 1; }, {true, false}},
      {"a '?' line of another condition",
       [](CutPostRecord& p) { SetSlotText(p.blocks[kBlockC][4][2], "?TAPER"); }, {true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.post);
    ResetProgramRecords();
    c.set(TheCutPost());
    std::vector<bool> learning;
    double done = 0;
    WriteAfterQuestions(
        *w,
        [&learning](TChildForm&, const CutJob& job) {
          learning.push_back(job.Learning());
          return 7.0;
        },
        [&done](TChildForm&, double result) { done = result; });
    EXPECT_EQ(learning, c.learning);
    EXPECT_EQ(done, 7.0);
  }
}

// Learning a writing's questions changes nothing of the program's: a hole whose writing moves
// the sequence counter, the first positioning and the current point, and overwrites the taper
// slot with its block B answer, leaves the program's run record, header slots, work files and
// journal as they were, and puts no question to the user; the questions come back in the order
// the writing asks them.
TEST_F(CutRunTest, LearningAWritingsQuestionsLeavesTheProgramsRecordsAsTheyWere) {
  TheCutPost().ParmOfset = 1;
  TheCutPost().ParmOfstNoIn = 1;
  TheCutPost().ParmSeqence = 1;
  TheCutPost().ParmDivOut = 1;
  TheCutPost().ParmStopLength = 1;
  SetBlockLine(kBlockB, 0, "?taper");
  StartRun(2, 3);
  CutHeaderComments()[3] = "A9";
  const CamRunState run = TheCamRunState();
  const CutHeaderSlots header = CutHeaderComments();
  CamRunState learnedRun;
  CutHeaderSlots learnedHeader;
  const std::vector<Question> questions =
      CamQuestionsOf(*w, [&learnedRun, &learnedHeader](TChildForm& f, const CutJob& job) {
        const double length = WriteCutCircleNc(f, job, {10, 3}, {10, 10}, 5);
        WriteCutOffCircleNc(f, job, {10, 10}, 5, {10, 3});
        learnedRun = job.run;
        learnedHeader = job.header;
        return length;
      });
  // The writing changed the records it was given.
  EXPECT_EQ(learnedRun.SequenceCounter, run.SequenceCounter + 10);
  EXPECT_FALSE(learnedRun.FirstPositioningPending);
  EXPECT_FALSE(learnedRun.CutOffFirstPositioningPending);
  EXPECT_NE((Point2{learnedRun.CurrentX, learnedRun.CurrentY}), (Point2{run.CurrentX, run.CurrentY}));
  EXPECT_EQ(learnedHeader[3], "");

  EXPECT_TRUE(TheCamRunState() == run);
  EXPECT_EQ(CutHeaderComments(), header);
  EXPECT_TRUE(TheNcWorkFile().Lines().empty());
  EXPECT_TRUE(TheCutOffWorkFile().Lines().empty());
  EXPECT_TRUE(Journal().empty());
  EXPECT_TRUE(ui.queries.empty());
  const std::pair<std::string, std::string> asked[] = {
      {kInsertCaption, "taper"},
      {kSystemMessageCaption, "補正番号を入力して下さい。例 D70"},
      {kSystemMessageCaption, "補正番号を入力して下さい。例 D70"},
  };
  ASSERT_EQ(questions.size(), std::size(asked));
  for (std::size_t i = 0; i < questions.size(); ++i) {
    EXPECT_EQ(questions[i].kind, QuestionKind::Text) << i;
    EXPECT_EQ(questions[i].caption, asked[i].first) << i;
    EXPECT_EQ(questions[i].text, asked[i].second) << i;
  }
}

}  // namespace cut_run_test
}  // namespace orvel
