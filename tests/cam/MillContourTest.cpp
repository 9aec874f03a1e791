// Contour milling with and without compensation on a headless MILL run: the lines written, the
// journal, the checks that refuse an operation, and rs274's reading of every program; the
// compensated contours also as the machine runs them, judged against the wall drawn
// (MillWallCheck.h) under both common compensation start-ups, and in a seeded sweep.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <map>
#include <memory>
#include <numbers>
#include <random>

#include "HalfTurnShapes.h"
#include "MillPathFixture.h"
#include "MillWallCheck.h"
#include "SamplePosts.h"
#include "cam/MillContour.h"
#include "document/DocumentTolerance.h"

namespace orvel {
namespace mill_contour_test {

using test::MillPathTest;

class MillContour : public MillPathTest {
 protected:
  void Plate() {
    outline = Rectangle(0, 0, 100, 60);
    hole = Circle(150, 30, 20);
    open = Line(200, 0, 200, 40);
    Arc(220, 40, 20, kPi / 2, kPi);
    Line(220, 60, 260, 60);
    w->ZoomExtents();
  }
  /// The operation was refused with the one message: nothing written, nothing logged.
  void ExpectRefused(const std::string& message) {
    EXPECT_EQ(Messages(), std::vector<std::string>{message});
    EXPECT_TRUE(WorkLines().empty());
    EXPECT_EQ(TheCamRunState().OperationCount, 0);
  }
  /// The index of the first interpreted arc, or the count.
  static std::size_t FirstArc(const std::vector<nccheck::Move>& moves) {
    std::size_t i = 0;
    while (i < moves.size() && moves[i].kind < 2) ++i;
    return i;
  }
  /// Empty when the compensated operation just written is read by rs274 as the journal recorded
  /// it and, under both compensation start-ups, cuts the whole wall (no stock over 0.01 mm beyond
  /// what the tool's size leaves) and nothing past it (0.01 mm); else what failed.
  static std::string CompensatedCutFaults(const test::Wall& wall, double r, double centreTolerance) {
    std::string faults = CompareWithJournal(centreTolerance);
    for (const nccheck::CompStartUp startUp : {nccheck::CompStartUp::Rs274, nccheck::CompStartUp::NextBlock}) {
      const char* name = startUp == nccheck::CompStartUp::Rs274 ? "rs274 start-up" : "next-block start-up";
      std::string error;
      const auto moves = nccheck::MillMachineMoves(ProgramText(),
                                                   nccheck::MillToolTable(TheMillPost()), startUp, error);
      if (!moves) {
        faults += std::string(" ") + name + ": " + error;
        continue;
      }
      const test::WallCut cut = test::JudgeWallCut(*moves, wall, r);
      if (cut.stock > 0.01) faults += std::string(" ") + name + ": stock " + std::to_string(cut.stock);
      if (cut.past > 0.01) faults += std::string(" ") + name + ": cut past the wall " + std::to_string(cut.past);
    }
    return faults;
  }
  std::int32_t outline = -1, hole = -1, open = -1;
};

TEST_F(MillContour, AnOffsetContourOperationOpensPlungesLeadsInRunsTheContourAndCloses) {
  Plate();
  SetSlotText(TheMillPost().header.toolEndCode[0], "M5");
  SetSlotText(TheMillPost().header.toolEndCode[1], "M05");
  TheMillPost().tools[0].M = 8;
  Begin(kContourMill);
  Pick(outline, 50, 0);
  Point(50, -20);
  const std::vector<std::string> lines = WorkLines();
  ASSERT_GT(lines.size(), 12u) << ::testing::PrintToString(Messages());
  for (const std::string& line : lines) EXPECT_EQ(line.substr(0, 8), "00010000") << line;
  const std::vector<std::string> b = Bodies();
  EXPECT_EQ(b[0], "T001");
  EXPECT_EQ(b[1].substr(0, 5), "{(T01");
  EXPECT_EQ(b[2], "$G90G00X50.0Y-20.0");
  EXPECT_EQ(b[3], "{G43Z100.0H01");
  EXPECT_EQ(b[4], "$S1000");
  EXPECT_EQ(b[5], "{M03");
  EXPECT_EQ(b[6], "{M08");
  EXPECT_EQ(b[7], "$Z5.0");
  EXPECT_EQ(b[8], "$G01Z-5.0F100");
  EXPECT_EQ(b[9].substr(0, 4), "$G01");
  EXPECT_NE(b[9].find("F200"), std::string::npos);
  // The tool-end code of two characters is left out, that of three is written.
  EXPECT_EQ(b[b.size() - 2], "$G00Z100.0");
  EXPECT_EQ(b.back(), "}M05");
  EXPECT_EQ(TheCamRunState().OperationCount, 1);
  EXPECT_EQ(TheCamRunState().CurrentX, 50);
  EXPECT_EQ(TheCamRunState().CurrentY, -20);
  // The tool centre runs 5 mm outside the rectangle.
  double minY = 1e9;
  for (const nccheck::Move& m : PlaneMoves(Interpreted())) {
    if (m.kind == 1 && std::fabs(m.y + 5) < 1e-6) minY = std::min(minY, m.y);
    EXPECT_GE(m.y, -20.0001);
  }
  EXPECT_NEAR(minY, -5, 1e-9);
  EXPECT_EQ(CompareWithJournal(), "");
}

struct SwitchCase {
  const char* name;
  bool turnLeft, rOut, contROut;
  int atc;
  bool g43m01;
};

TEST_F(MillContour, EverySwitchSettingInterpretsAsTheJournalRecordedItWithLeadArcsOfThreeQuartersTheApproach) {
  ORVEL_NEED_RS274();
  Plate();
  const SwitchCase cases[] = {
      {"left, I J", true, false, false, 0, false},
      {"left, R, arc exit", true, true, true, 1, true},
      {"right, I J, arc exit", false, false, true, 2, false},
      {"right, R", false, true, false, 3, false},
  };
  struct Job {
    std::int32_t entity;
    Point2 pick, approach;
  };
  const Job jobs[] = {{outline, {50, 0}, {50, -20}}, {outline, {100, 30}, {80, 30}}, {hole, {170, 30}, {180, 30}},
                      {hole, {170, 30}, {150, 30}}};
  for (const SwitchCase& c : cases) {
    for (const Job& job : jobs) {
      FreshRun();
      CamRunState& run = TheCamRunState();
      run.TurnLeft = c.turnLeft;
      run.ArcROutput = c.rOut;
      TheMillPost().header.ContROut = c.contROut;
      TheMillPost().header.AtcMode = static_cast<std::uint8_t>(c.atc);
      TheMillPost().header.G43M01 = c.g43m01;
      Begin(kContourMill);
      Pick(job.entity, job.pick.x, job.pick.y);
      Point(job.approach.x, job.approach.y);
      const std::string where = std::string(c.name) + " at " + std::to_string(job.approach.x);
      ASSERT_EQ(run.OperationCount, 1) << where << ::testing::PrintToString(Messages());
      const std::vector<std::string> b = Bodies();
      EXPECT_EQ(HasLine(b, "{G43Z100.0H01M01"), c.atc <= 1 && c.g43m01) << where;
      EXPECT_EQ(HasLine(b, "}G92Z100.0"), c.atc == 2) << where;
      EXPECT_EQ(HasLine(b, "{G43Z100.0H01"), c.atc <= 1 && !c.g43m01) << where;
      const std::vector<nccheck::Move> moves = PlaneMoves(Interpreted());
      // The lead-in arc ends at the contour's start S; its radius is 0.75 × |S − A|.
      const std::size_t i = FirstArc(moves);
      ASSERT_LT(i, moves.size()) << where;
      const nccheck::Move& s = moves[i];
      EXPECT_NEAR(std::hypot(s.x - s.cx, s.y - s.cy), 0.75 * std::hypot(s.x - job.approach.x, s.y - job.approach.y),
                  0.001)
          << where;
      EXPECT_EQ(s.kind, c.turnLeft ? 3 : 2) << where;
      // Either turn, the tool centre runs on the approach point's side, a tool radius off.
      if (job.entity == outline && job.approach.y < 0) {
        EXPECT_NEAR(s.y, -5, 1e-9) << where;
        for (const nccheck::Move& m : moves) {
          const bool inside = m.x > -5 + 1e-6 && m.x < 105 - 1e-6 && m.y > -5 + 1e-6 && m.y < 65 - 1e-6;
          EXPECT_FALSE(inside) << where << " (" << m.x << ", " << m.y << ")";
        }
      }
      EXPECT_EQ(CompareWithJournal(), "") << where;
    }
  }
}

// An arc written with an R word leaves the control to find its centre from the rounded end
// points; near half a turn a hair of rounding moves that centre far. The plain contour writes
// every arc that turns within 0.35 rad of half a turn as two halves, so that rs274 cuts the
// whole wall drawn and nothing past it, around and inside a turned slot (its ends exact half
// turns), arcs of a little less and a little more than half a turn (a negative R) closed by
// their chords, and a spike whose tip the tool goes round in nearly half a turn, either way
// round. Written as one block, the slot's ends put the centre 0.05 mm off (stock on the wall
// and a cut past it) and the arcs 0.05 rad from half a turn up to 0.016 mm.
TEST_F(MillContour, PlainContourArcsNearAHalfTurnWithRWordsCutTheWallDrawn) {
  ORVEL_NEED_RS274();
  constexpr double pi = std::numbers::pi;
  struct Case {
    const char* name;
    std::vector<test::WallPiece> pieces;
    std::size_t pick;  // a line piece, the approach beside its middle
    double beside;     // off it (mm): outside when positive, inside when negative
  } cases[] = {
      {"slot, outside", test::SlotPieces({20.1234, 30.4321}, 37.77, 8.0007, 0.37), 0, 17.3},
      {"slot, inside", test::SlotPieces({20.1234, 130.4321}, 37.77, 8.0007, 0.37), 2, -8.0007},
      {"a half turn less 0.05",
       test::ArcAndChordPieces({120.3779, 30.1113}, 20.0013, pi - 0.05, 1.91), 0, 9.1},
      {"a half turn less 0.05 b",
       test::ArcAndChordPieces({120.3779, 130.1113}, 20.0013, pi - 0.05, -1.17), 0, 13.3},
      {"a half turn and 0.05",
       test::ArcAndChordPieces({220.3779, 30.1113}, 20.0013, pi + 0.05, 0.73), 0, 11.9},
      {"a half turn and 0.05 b",
       test::ArcAndChordPieces({220.3779, 130.1113}, 20.0013, pi + 0.05, 2.2), 0, 11.9},
      {"a half turn and 0.05 c",
       test::ArcAndChordPieces({220.3779, 230.1113}, 20.0013, pi + 0.05, -2.9), 0, 11.9},
      {"a half turn and 0.05 d",
       test::ArcAndChordPieces({220.3779, 330.1113}, 20.0013, pi + 0.05, -2.0), 0, 11.9},
      {"a half turn less 0.3",
       test::ArcAndChordPieces({320.3779, 30.1113}, 20.0013, pi - 0.3, -1.17), 0, 13.3},
      {"spike", test::SpikePieces({400.4567, 30.7654}, 3.3457, 0.06, 0.11), 0, 12.1},
      {"spike b", test::SpikePieces({500.4567, 30.7654}, 3.3457, 0.05, 1.11), 0, 12.1},
  };
  for (const Case& c : cases) {
    const std::int32_t first = test::DrawPieces(d(), c.pieces);
    w->ZoomExtents();
    w->Redraw(false);  // the trace takes only elements the last draw showed
    const test::WallPiece& picked = c.pieces[c.pick];
    const Point2 pick{(picked.a.x + picked.b.x) / 2, (picked.a.y + picked.b.y) / 2};
    const Point2 approach = test::BesideLine(picked, c.beside);
    const auto judge =
        std::make_shared<const test::WallJudge>(test::Wall{c.pieces, c.beside > 0}, 5);
    for (const bool turnLeft : {true, false}) {
      const std::string trace =
          std::string(c.name) + (turnLeft ? ", turning left" : ", turning right");
      RunContourCase(kContourMill, 1, first + static_cast<std::int32_t>(c.pick), pick, approach,
                     turnLeft, false, true, true);
      ASSERT_EQ(TheCamRunState().OperationCount, 1)
          << trace << ::testing::PrintToString(Messages());
      KeepForJudgement(trace, judge, 0.005);
    }
  }
  JudgeKept();
}

TEST_F(MillContour, ToolNumberDiameterAndDepthAreCheckedBeforeAnythingIsAsked) {
  TheMillPost().tools[255] = TheMillPost().tools[0];
  TheMillPost().tools[1] = TheMillPost().tools[0];
  TheMillPost().tools[1].diameter = 0.05;
  struct Case {
    int code;
    double tool, depth;
    const char* message;  // nullptr: accepted, the element is asked for
    int toolIndex;
  } cases[] = {
      {kContourMill, 0.5, 5, "工具番号がおかしい。", -1},
      {kContourMill, 257, 5, "工具番号がおかしい。", -1},
      {kContourMill, 256.9, 5, nullptr, 255},
      {kContourMill, 2, 5, "工具径登録値がおかしい。", -1},
      {kContourMill, 1, 300, "深さの値がおかしい。", 0},
      {kContourMill, 1, -0.1, "深さの値がおかしい。", 0},
      {kContourMill, 1, 0, nullptr, 0},
      {kCompContourMill, 0.5, 5, "工具番号がおかしい", -1},
      {kCompOpenContourMill, 1, 300, "深さの値がおかしい", 0},
  };
  for (const Case& c : cases) {
    ui.messages.clear();
    TheMillToolCondition().toolIndex = -1;
    Begin(c.code, c.tool, c.depth);
    const std::string where = std::to_string(c.code) + " tool " + std::to_string(c.tool) + " depth " + std::to_string(c.depth);
    if (c.message) {
      // (A refused tool number leaves the depth typed after it to the tool question.)
      ASSERT_FALSE(Messages().empty()) << where;
      EXPECT_EQ(Messages().front(), c.message) << where;
      EXPECT_LT(w->session().step, 3) << where;
    } else {
      EXPECT_TRUE(Messages().empty()) << where << ::testing::PrintToString(Messages());
      EXPECT_EQ(w->session().step, 3) << where;
      EXPECT_EQ(TheCamRunState().MachiningDepth, c.depth) << where;
    }
    if (c.toolIndex >= 0) {
      EXPECT_EQ(TheMillToolCondition().toolIndex, c.toolIndex) << where;
    }
  }
  EXPECT_TRUE(WorkLines().empty());
}

TEST_F(MillContour, RefusedApproachesWriteNothingAndTheNextPickReusesToolAndDepth) {
  Plate();
  Begin(kContourMill);
  // Beside the line but beyond its ends; on the circle's circumference; a circle too small.
  Pick(outline, 50, 0);
  Point(120, -10);
  Pick(hole, 170, 30);
  Point(170, 30);
  TheMillPost().tools[0].diameter = 50;
  TheCamRunState().ConfirmedToolDiameter = 50;
  Pick(hole, 150, 30);
  Point(150, 30);
  EXPECT_EQ(Messages(), (std::vector<std::string>{"アプローチ点 を 変更して下さい。", "アプローチ点 を 変更して下さい。",
                                                  "工具が干渉します。"}));
  EXPECT_TRUE(WorkLines().empty());
  EXPECT_EQ(TheCamRunState().OperationCount, 0);
  // An approach point nearer than a fifth of the diameter to the start.
  TheCamRunState().ConfirmedToolDiameter = 10;
  ui.messages.clear();
  Pick(outline, 50, 0);
  Point(50, -6);
  EXPECT_EQ(Messages(), std::vector<std::string>{"アプローチ位置 が 近すぎます。"});
  EXPECT_TRUE(WorkLines().empty());
  // At the centre the tool starts at the top of the machining circle.
  Pick(hole, 150, 30);
  Point(150, 30);
  ASSERT_EQ(TheCamRunState().OperationCount, 1) << ::testing::PrintToString(Messages());
  const std::vector<nccheck::Move> moves = PlaneMoves(Interpreted());
  const std::size_t i = FirstArc(moves);
  ASSERT_LT(i, moves.size());
  EXPECT_NEAR(moves[i].x, 150, 1e-9);
  EXPECT_NEAR(moves[i].y, 45, 1e-9);
  EXPECT_EQ(w->session().step, 3);
}

// The compensated entry is a lead arc tangent to the contour at its start, entered along the
// arc's tangent or at a corner the machine trims within the arc, so that rs274 and the start-up
// that ends the entry square to the next block both cut the outline whole. From 20 mm on the
// 30° lead of the contour milling keeps its bytes (rs274 meets its arc before the arc's end);
// nearer, a lead arc tangent to the entry line as well, its start moved along the picked side
// where the approach point lies too near the wall for one at its foot. The straight entry
// these approaches had left up to 0.59 mm on the wall under rs274, which ends the entry block a
// tool radius ahead of the start and cut the wall from there. A tool on the far side of the
// contour from the approach point would plunge into the part: refused.
TEST_F(MillContour, CompensatedEntryIsALeadArcBothStartUpsFollow) {
  ORVEL_NEED_RS274();
  Plate();
  TheMillPost().header.ContROut = 1;
  const test::Wall wall = test::Wall::Rectangle(0, 0, 100, 60, true);
  struct Case {
    double y;
    const char* message;
    const char* entry;  // the compensated entry line, or nullptr for any to a lead arc's start
    Point2 start;       // where the lead-in arc ends on the outline
  } cases[] = {{-5, "アプローチ位置 が 近すぎます。", nullptr, {}},
               {-6, nullptr, nullptr, {40, 0}},
               {-7.5, nullptr, nullptr, {40, 0}},
               {-15, nullptr, nullptr, {50, 0}},
               {-20, nullptr, "$G41G01X57.5Y-2.01D 1F200", {50, 0}},
               {-40, nullptr, "$G41G01X65.0Y-4.019D 1F200", {50, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.y);
    FreshRun();
    ui.messages.clear();
    Begin(kCompContourMill);
    Pick(outline, 50, 0);
    Point(50, c.y);
    const std::vector<std::string> b = Bodies();
    if (c.message) {
      EXPECT_EQ(Messages(), std::vector<std::string>{c.message});
      EXPECT_TRUE(b.empty());
      continue;
    }
    ASSERT_EQ(TheCamRunState().OperationCount, 1) << ::testing::PrintToString(Messages());
    // The 30° lead-in point: A + |S - A| (1/4 + 3/8 √3) up and 3/8 |S - A| to the right.
    if (c.entry) {
      EXPECT_TRUE(HasLine(b, c.entry)) << ::testing::PrintToString(b);
    }
    const std::vector<nccheck::Move> moves = PlaneMoves(Interpreted());
    const std::size_t i = FirstArc(moves);
    ASSERT_LT(i, moves.size());
    EXPECT_NEAR(moves[i].x, c.start.x, 1e-9);
    EXPECT_NEAR(moves[i].y, c.start.y, 1e-9);
    EXPECT_EQ(std::count_if(b.begin(), b.end(), [](const std::string& l) { return l.rfind("$G40G01", 0) == 0; }), 1);
    EXPECT_EQ(CompensatedCutFaults(wall, 5, 0.001), "") << ProgramText();
  }
  // Both turns and both sides.
  for (const bool turnLeft : {true, false}) {
    for (const bool toolLeft : {true, false}) {
      for (const double y : {-7.5, -15.0, -40.0}) {
        SCOPED_TRACE(std::to_string(turnLeft) + std::to_string(toolLeft) + std::to_string(y));
        FreshRun();
        ui.messages.clear();
        TheCamRunState().TurnLeft = turnLeft;
        TheCamRunState().CompensationLeft = toolLeft;
        Begin(kCompContourMill);
        Pick(outline, 50, 0);
        Point(50, y);
        if (turnLeft != toolLeft) {
          ExpectRefused("アプローチ点 を 変更して下さい。");
          continue;
        }
        ASSERT_EQ(TheCamRunState().OperationCount, 1);
        EXPECT_EQ(CompensatedCutFaults(wall, 5, 0.001), "") << ProgramText();
      }
    }
  }
}

// A compensated circle is cut on its own radius, in two half turns about its centre after the
// lead-in arc, counter-clockwise with the tool on the left from inside and clockwise from
// outside (the other way round with the tool on the right); the tool's D number goes with G41
// or G42.
TEST_F(MillContour, ACompensatedCircleIsCutOnItsOwnRadiusInTheTurnDirection) {
  Plate();
  const struct {
    bool turnLeft;
    Point2 approach;
    int kind;  // of the halves: 3 counter-clockwise, 2 clockwise
    const char* entry;
  } cases[] = {{true, {150, 20}, 3, "$G41G01"}, {true, {180, 30}, 2, "$G41G01"}, {false, {150, 20}, 2, "$G42G01"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry + std::to_string(c.kind));
    FreshRun();
    TheCamRunState().TurnLeft = c.turnLeft;
    TheCamRunState().CompensationLeft = c.turnLeft;
    TheMillPost().tools[0].D = 12;
    Begin(kCompContourMill);
    Pick(hole, 170, 30);
    Point(c.approach.x, c.approach.y);
    const std::vector<std::string> b = Bodies();
    EXPECT_TRUE(std::any_of(b.begin(), b.end(), [&](const std::string& l) {
      return l.rfind(c.entry, 0) == 0 && l.find("D12F200") != std::string::npos;
    })) << ::testing::PrintToString(b);
    std::vector<int> halves;
    for (const nccheck::Move& m : PlaneMoves(Interpreted()))
      if (m.kind >= 2 && std::fabs(m.cx - 150) < 1e-9 && std::fabs(m.cy - 30) < 1e-9) halves.push_back(m.kind);
    EXPECT_EQ(halves, std::vector<int>(2, c.kind));
    EXPECT_EQ(CompareWithJournal(), "");
    EXPECT_FALSE(MachineRun().empty());
  }
}

// A hole milled with compensation from an approach point inside it is cut whole by a
// compensating control: rs274, with the post's tool diameter, runs the compensated circle from
// its start back to it, leaving no stock over 0.01 mm on the wall and cutting nothing outside
// it, whatever the turn, the arc words and the exit, and so does the start-up that ends the
// entry square to the next block. A straight entry towards the wall started
// the compensated circle where the entry's offset left the tool, some 120° round, and left
// about 0.8 mm on the wall of this hole; a hole too small for any entry the compensation can
// follow from its centre is refused rather than written so.
TEST_F(MillContour, AHoleMilledWithCompensationFromInsideIsCutWhole) {
  ORVEL_NEED_RS274();
  Plate();
  const Point2 c{150, 30};
  const struct {
    const char* name;
    bool turnLeft;
    Point2 approach;
    bool rOut;
    bool leadOut;
  } cases[] = {
      {"centre, left turn", true, c, false, false},
      {"centre, left turn, R words, lead-out", true, c, true, true},
      {"centre, right turn", false, c, false, true},
      {"off centre", true, {150, 26}, false, true},
      {"off the axes", true, {153, 31}, false, true},
      {"off the axes, right turn", false, {147.3, 28.1}, true, true},
      {"off centre, right turn, R words", false, {145, 30}, true, false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    FreshRun();
    ui.messages.clear();
    TheCamRunState().TurnLeft = k.turnLeft;
    TheCamRunState().CompensationLeft = k.turnLeft;  // the tool on the hole's side
    TheCamRunState().ArcROutput = k.rOut;
    TheMillPost().header.ContROut = k.leadOut;
    Begin(kCompContourMill);
    Pick(hole, 170, 30);
    Point(k.approach.x, k.approach.y);
    ASSERT_EQ(TheCamRunState().OperationCount, 1) << ::testing::PrintToString(Messages());
    EXPECT_EQ(CompensatedCutFaults(test::Wall::Circle(c, 20, false), 5, k.rOut ? 0.05 : 0.001), "");
  }
  // The check sees the stock a tool smaller than the post's leaves, and the cut past the wall
  // of a larger one.
  const test::WallCut smaller = test::JudgeWallCut(MachineRun(), test::Wall::Circle(c, 20, false), 4);
  EXPECT_GT(smaller.stock, 0.99);
  EXPECT_LT(smaller.past, 0.001);
  const test::WallCut larger = test::JudgeWallCut(MachineRun(), test::Wall::Circle(c, 20, false), 6);
  EXPECT_LT(larger.stock, 0.001);
  EXPECT_NEAR(larger.past, 1, 0.002);

  // A hole of 7 mm radius leaves no room for a lead arc larger than the 5 mm tool radius.
  const std::int32_t small = Circle(40, 100, 7);
  FreshRun();
  ui.messages.clear();
  Begin(kCompContourMill);
  Pick(small, 47, 100);
  Point(40, 100);
  ExpectRefused("工具が干渉します。");
}

/// One element of a shape the sweep machines: a line a -> b, or an arc about c (a circle when
/// its span is a whole turn) from angle start counter-clockwise by sweep.
struct SweepElement {
  std::int32_t entity;
  bool arc;
  Point2 a, b, c;
  double radius, start, sweep;
};

/// How the sweep went: the approaches written and those refused, by message.
struct SweepTally {
  int written = 0;
  std::map<std::string, int> refused;
};

// Wherever the approach point lies, a compensated contour is cut whole and nothing past it, or
// the approach is refused and nothing is written: a program that leaves stock, cuts past the
// wall, is refused by rs274 or puts the tool down in the part fails it. Seeded random
// approaches beside the elements
// of holes and bosses of several radii, a rectangle (pocket and boss) and a closed chain of
// lines and arcs, both turns, both compensation sides, R and I J words, with and without the
// lead-out; every program is read by rs274 as the journal recorded it and, as the machine runs
// it with the post's tool diameter, cut under rs274's start-up and under the one that ends the
// entry square to the next block. A tool on the far side of the contour from the approach point
// is refused. The circles are written in two half turns, each to its end point: a whole circle
// after a lead arc started, under the compensation, where the lead arc's rounded words left the
// tool and ended where the circle's own centre put it, and where that end lay a hair ahead of
// the start rs274 cut an arc of a hair instead of the circle (22 of 40 such approaches near the
// centre).
class CompensatedSweep : public MillContour {
 protected:
  /// An approach this little (mm) farther than a tool radius from the wall may find no lead arc
  /// whose way in and out keeps off it: of 1900 approaches of other seeds, one boss approached
  /// 0.32 mm off.
  static constexpr double kNoRoom = 0.5;

  /// The chain of lines and arcs both chain sweeps cut, drawn in the window: a fillet of 10 mm
  /// and a notch of 14 mm radius in its top; closed by its left side, or open without it.
  std::vector<SweepElement> DrawNotchedChain(bool closed) {
    constexpr double pi = std::numbers::pi;
    const double notch = std::sqrt(200.0);
    std::vector<SweepElement> chain = {
        {Line(200, 20, 260, 20), false, {200, 20}, {260, 20}, {}, 0, 0, 0},
        {Arc(260, 30, 10, -pi / 2, 0), true, {}, {}, {260, 30}, 10, -pi / 2, pi / 2},
        {Line(270, 30, 270, 60), false, {270, 30}, {270, 60}, {}, 0, 0, 0},
        {Line(270, 60, 250, 60), false, {270, 60}, {250, 60}, {}, 0, 0, 0},
        {Arc(240, 70, notch, 1.25 * pi, 1.75 * pi), true, {}, {}, {240, 70}, notch, 1.25 * pi, pi / 2},
        {Line(230, 60, 200, 60), false, {230, 60}, {200, 60}, {}, 0, 0, 0},
    };
    if (closed) chain.push_back({Line(200, 60, 200, 20), false, {200, 60}, {200, 20}, {}, 0, 0, 0});
    return chain;
  }
  /// The wall DrawNotchedChain draws.
  static std::vector<test::WallPiece> NotchedChainWall(bool closed) {
    constexpr double pi = std::numbers::pi;
    std::vector<test::WallPiece> wall{{{200, 20}, {260, 20}, false, {}, 0},
                                      {{260, 20}, {270, 30}, true, {260, 30}, pi / 2},
                                      {{270, 30}, {270, 60}, false, {}, 0},
                                      {{270, 60}, {250, 60}, false, {}, 0},
                                      {{250, 60}, {230, 60}, true, {240, 70}, -pi / 2},
                                      {{230, 60}, {200, 60}, false, {}, 0}};
    if (closed) wall.push_back({{200, 60}, {200, 20}, false, {}, 0});
    return wall;
  }

  /// Runs the compensated command on the entity picked at pick from the approach point, on a
  /// fresh run with the turn, the compensation side, R words and the post's lead-out as given;
  /// returns the case for the failures' trace.
  std::string RunSweepCase(int command, std::int32_t entity, Point2 pick, Point2 approach, bool turnLeft, bool toolLeft,
                           bool rOut, bool leadOut) {
    RunContourCase(command, 1, entity, pick, approach, turnLeft, toolLeft, rOut, leadOut);
    return ::testing::PrintToString(std::vector<double>{approach.x, approach.y, pick.x, pick.y}) +
           (turnLeft ? " turning left" : " turning right") + (toolLeft ? ", G41" : ", G42") + (rOut ? ", R" : ", I J") +
           (leadOut ? ", lead-out" : "");
  }

  /// Machines count approaches beside the shape's elements, whose wall's part lies on the side
  /// away from the approach. An approach is refused only where the tool put down there would
  /// cut the part (a tool radius or nearer to the wall, on the part's side of the wall, or with
  /// the tool on the far side of the contour), where it barely clears the wall (kNoRoom) or,
  /// with "工具が干渉します。", inside a hole smaller than the tool's diameter (no lead arc the
  /// compensation follows fits in it).
  SweepTally Sweep(const std::vector<SweepElement>& elements, const test::Wall& shape, unsigned seed, int count) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0, 1);
    const std::vector<Point2> outline = shape.Points(0.05);
    std::vector<test::wallcheck::Segment> sides;
    for (std::size_t i = 0; i < outline.size(); ++i) sides.push_back({outline[i], outline[(i + 1) % outline.size()]});
    const test::wallcheck::SegmentGrid grid(sides);
    SweepTally tally;
    for (int k = 0; k < count; ++k) {
      const SweepElement& e = elements[random() % elements.size()];
      // Beside the element: a foot strictly within it, on either side, mostly near the wall.
      const double along = 0.02 + 0.96 * unit(random), off = unit(random);
      const double distance = off < 0.1 ? 0.05 + 4.95 * unit(random) : 5 + 30 * off * off;
      const bool left = random() % 2 == 0;
      Point2 pick, approach;
      if (e.arc) {
        const double angle = e.start + along * e.sweep, radius = e.radius + (left ? -distance : distance);
        pick = {e.c.x + e.radius * std::cos(angle), e.c.y + e.radius * std::sin(angle)};
        approach = radius <= 0 || random() % 16 == 0 ? e.c
                                                      : Point2{e.c.x + radius * std::cos(angle), e.c.y + radius * std::sin(angle)};
      } else {
        const Point2 u{(e.b.x - e.a.x) / Distance(e.a, e.b), (e.b.y - e.a.y) / Distance(e.a, e.b)};
        pick = {e.a.x + along * (e.b.x - e.a.x), e.a.y + along * (e.b.y - e.a.y)};
        approach = {pick.x - (left ? 1 : -1) * distance * u.y, pick.y + (left ? 1 : -1) * distance * u.x};
      }
      const bool turnLeft = random() % 2 == 0, farSide = random() % 6 == 0;
      const bool toolLeft = farSide ? !turnLeft : turnLeft;
      const bool rOut = random() % 2 == 0, leadOut = random() % 2 == 0;
      const bool inside = grid.Inside(approach);
      const double clearance = grid.Nearest(approach, 100);
      // The part's side: where the approach's side of the picked element lies across the wall.
      const Point2 toward{pick.x + 0.001 * (approach.x - pick.x) / Distance(pick, approach),
                          pick.y + 0.001 * (approach.y - pick.y) / Distance(pick, approach)};
      const bool partSide = grid.Inside(toward) != inside;
      const bool smallHole = e.arc && e.sweep >= 2 * std::numbers::pi && e.radius < 10 && inside;
      const std::string trace =
          RunSweepCase(kCompContourMill, e.entity, pick, approach, turnLeft, toolLeft, rOut, leadOut);
      SCOPED_TRACE(trace);
      if (TheCamRunState().OperationCount == 0) {
        const std::vector<std::string> m = Messages();
        EXPECT_TRUE(WorkLines().empty());
        if (m.size() != 1) {
          ADD_FAILURE() << "refused with " << ::testing::PrintToString(m);
          continue;
        }
        ++tally.refused[m.front()];
        if (m.front() == "アプローチ位置 が 近すぎます。") {
          EXPECT_LE(clearance, 5 + 1e-6);
        } else if (m.front() == "工具が干渉します。") {
          EXPECT_TRUE(smallHole && !farSide);
        } else {
          EXPECT_EQ(m.front(), "アプローチ点 を 変更して下さい。");
          EXPECT_TRUE(farSide || partSide || clearance <= 5 + kNoRoom) << "clearance " << clearance;
        }
        continue;
      }
      ++tally.written;
      EXPECT_FALSE(farSide || partSide) << "written with the tool in the part";
      EXPECT_GT(clearance, 5);
      test::Wall wall = shape;
      wall.partInside = !inside;
      KeepForJudgement(trace, std::make_shared<const test::WallJudge>(wall, 5), rOut ? 0.05 : 0.001);
    }
    JudgeKept();
    EXPECT_GT(tally.written, count / 4);
    return tally;
  }
};

TEST_F(CompensatedSweep, CirclesAreCutWholeWhereverTheApproach) {
  ORVEL_NEED_RS274();
  int k = 0;
  SweepTally all;
  for (const double radius : {8.0, 10.0, 12.0, 15.0, 20.0, 25.0}) {
    const Point2 c{100.0 * k, 300};
    const std::int32_t circle = Circle(c.x, c.y, radius);
    w->ZoomExtents();
    const SweepTally t = Sweep({{circle, true, {}, {}, c, radius, 0, 2 * std::numbers::pi}},
                               test::Wall::Circle(c, radius, true), 7 + k, 10);
    all.written += t.written;
    for (const auto& [m, n] : t.refused) all.refused[m] += n;
    ++k;
  }
  // Holes entered from their centres too, with a feed to their far side first where need be;
  // only the 8 mm hole is too small for any entry.
  EXPECT_GT(all.refused["工具が干渉します。"], 0);
}

TEST_F(CompensatedSweep, RectanglesAreCutWholeWhereverTheApproach) {
  ORVEL_NEED_RS274();
  const std::int32_t first = Rectangle(40, 20, 100, 60);
  w->ZoomExtents();
  const Point2 p[4] = {{40, 20}, {100, 20}, {100, 60}, {40, 60}};
  std::vector<SweepElement> sides;
  for (int i = 0; i < 4; ++i) sides.push_back({first + i, false, p[i], p[(i + 1) % 4], {}, 0, 0, 0});
  Sweep(sides, test::Wall::Rectangle(40, 20, 100, 60, true), 75, 40);
}

// A closed chain of lines and arcs: a fillet of 10 mm and a notch of 14 mm radius in its top;
// an open chain of lines and an arc is refused ("輪郭が切れています。") and leaves nothing.
TEST_F(CompensatedSweep, ChainsOfLinesAndArcsAreCutWholeWhereverTheApproach) {
  ORVEL_NEED_RS274();
  constexpr double pi = std::numbers::pi;
  const std::vector<SweepElement> chain = DrawNotchedChain(true);
  const std::int32_t open = Line(300, 20, 340, 20);
  Arc(340, 30, 10, -pi / 2, 0);
  Line(350, 30, 350, 60);
  w->ZoomExtents();
  Sweep(chain, test::Wall{NotchedChainWall(true), true}, 31, 40);

  FreshRun();
  ui.messages.clear();
  Begin(kCompContourMill);
  Pick(open, 320, 20);
  Point(320, 30);
  ExpectRefused("輪郭が切れています。");
}

/// The chain an open trace takes from the picked piece k of an open shape (pieces in the
/// shape's order) for approach point a: on to the shape's end where a lies on the turn's side
/// of the piece's travel (left when turning left), else back to its start.
std::vector<test::WallPiece> TracedChain(const std::vector<test::WallPiece>& shape, std::size_t k, Point2 a, bool turnLeft) {
  const test::WallPiece& p = shape[k];
  const bool left = p.arc ? (Distance(a, p.c) < Distance(p.a, p.c)) == (p.sweep > 0)
                          : (p.b.x - p.a.x) * (a.y - p.a.y) - (p.b.y - p.a.y) * (a.x - p.a.x) > 0;
  if (left == turnLeft) return {shape.begin() + static_cast<std::ptrdiff_t>(k), shape.end()};
  std::vector<test::WallPiece> chain;
  for (std::size_t i = k + 1; i-- > 0;) chain.push_back({shape[i].b, shape[i].a, shape[i].arc, shape[i].c, -shape[i].sweep});
  return chain;
}

/// Whether a lead arc tangent to the chain at its start on the tool's side (the tool on the left
/// when toolLeft), entered straight from a, keeps the tool's centre off the part's wall (grid)
/// with room to spare: a lead radius of 1.3 to 6 tool radii r, turning at most 1.4π and not
/// within 0.4 of half a turn, entered by
/// a move of at least 1.3 r, the centre at least 0.05 mm more than r off the wall except within
/// 1 mm of where it meets the wall. The tool's path is sampled at 0.05 mm.
bool RoomyTangentLead(const std::vector<test::WallPiece>& chain, const test::wallcheck::SegmentGrid& grid, Point2 a,
                      bool toolLeft, double r) {
  constexpr double pi = std::numbers::pi;
  const test::WallPiece& first = chain.front();
  const Point2 s = first.a;
  Point2 t;
  if (first.arc) {
    const double d = Distance(first.c, s), k = first.sweep > 0 ? 1 : -1;
    t = {-k * (s.y - first.c.y) / d, k * (s.x - first.c.x) / d};
  } else {
    t = {(first.b.x - s.x) / Distance(s, first.b), (first.b.y - s.y) / Distance(s, first.b)};
  }
  const Point2 n = toolLeft ? Point2{-t.y, t.x} : Point2{t.y, -t.x};
  const double turn = toolLeft ? 1 : -1;  // the lead turns towards the tool's side
  for (int i = 0; i <= 20; ++i) {
    const double rho = r * (1.3 + 4.7 * i / 20);
    const Point2 o{s.x + rho * n.x, s.y + rho * n.y};
    const double d = Distance(a, o);
    if (d <= rho) continue;
    const double toA = std::atan2(a.y - o.y, a.x - o.x), gamma = std::acos(rho / d);
    // The tangent point the lead is run on from, along its turn.
    const double at = toA + turn * gamma;
    const Point2 p3{o.x + rho * std::cos(at), o.y + rho * std::sin(at)};
    if (Distance(a, p3) < 1.3 * r) continue;
    const double end = std::atan2(s.y - o.y, s.x - o.x);
    double sweep = std::fmod(turn * (end - at), 2 * pi);
    if (sweep < 0) sweep += 2 * pi;
    if (sweep > 1.4 * pi || std::fabs(sweep - pi) < 0.4) continue;  // near half a turn an R word is ill-defined
    const Point2 in{o.x + (rho - r) * std::cos(at), o.y + (rho - r) * std::sin(at)};
    const Point2 meet{s.x + r * n.x, s.y + r * n.y};
    const auto roomy = [&](Point2 p) {
      return grid.Nearest(p, r + 1) >= (Distance(p, meet) < 1 ? r - 0.01 : r + 0.05);
    };
    bool clear = true;
    const int lineSteps = static_cast<int>(std::ceil(Distance(a, in) / 0.05));
    for (int k = 0; clear && k <= lineSteps; ++k)
      clear = roomy({a.x + (in.x - a.x) * k / lineSteps, a.y + (in.y - a.y) * k / lineSteps});
    const int arcSteps = std::max(2, static_cast<int>(std::ceil(sweep * (rho - r) / 0.05)));
    for (int k = 0; clear && k <= arcSteps; ++k) {
      const double angle = at + turn * sweep * k / arcSteps;
      clear = roomy({o.x + (rho - r) * std::cos(angle), o.y + (rho - r) * std::sin(angle)});
    }
    if (clear) return true;
  }
  return false;
}

// Wherever the approach point lies, a compensated open chain is cut whole from its start to its
// end and nothing past it, the part beside it (on the side the compensation keeps the tool off,
// going on straight beyond the chain's ends) untouched, or the approach is refused and nothing is
// written. Seeded random approaches beside the elements of an open chain of lines and arcs and
// beyond their ends, the chain traced from the picked element on, both turns, both compensation
// sides, R and I J words, with and without the post's lead-out (an open chain has none); every
// program is read by rs274 as the journal recorded it and cut under rs274's start-up and under
// the one that ends the entry square to the next block. An approach is refused only where the
// tool put down there would cut the part or barely clears it, or where no lead arc with room to
// spare (RoomyTangentLead) reaches the chain's start. Entering the chain straight onto its
// start from wherever the point lies gets these programs wrong: it leaves stock, cuts past the
// wall, writes programs rs274 refuses or puts the tool down in the part.
TEST_F(CompensatedSweep, OpenChainsAreCutWholeFromTheirStartWhereverTheApproach) {
  ORVEL_NEED_RS274();
  const std::vector<SweepElement> elements = DrawNotchedChain(false);
  w->ZoomExtents();
  const std::vector<test::WallPiece> shape = NotchedChainWall(false);
  constexpr double r = 5;
  constexpr int kCount = 60;
  std::mt19937 random(75);
  std::uniform_real_distribution<double> unit(0, 1);
  SweepTally tally;
  for (int n = 0; n < kCount; ++n) {
    const std::size_t k = random() % elements.size();
    const SweepElement& e = elements[k];
    // Picked strictly within the element; the approach beside it, on either side, mostly near
    // it, and a third of the time beside its continuation beyond one of its ends.
    const double along = 0.02 + 0.96 * unit(random), off = unit(random);
    const double beyond = random() % 3 == 0 ? (random() % 2 == 0 ? -0.6 : 1) + 0.6 * unit(random) : along;
    const double distance = off < 0.1 ? 0.05 + 4.95 * unit(random) : 5 + 30 * off * off;
    const bool left = random() % 2 == 0;
    Point2 pick, approach;
    if (e.arc) {
      const double angle = e.start + along * e.sweep, at = e.start + beyond * e.sweep;
      const double radius = e.radius + (left ? -distance : distance);
      pick = {e.c.x + e.radius * std::cos(angle), e.c.y + e.radius * std::sin(angle)};
      approach = radius <= 0 ? e.c : Point2{e.c.x + radius * std::cos(at), e.c.y + radius * std::sin(at)};
    } else {
      const Point2 u{(e.b.x - e.a.x) / Distance(e.a, e.b), (e.b.y - e.a.y) / Distance(e.a, e.b)};
      pick = {e.a.x + along * (e.b.x - e.a.x), e.a.y + along * (e.b.y - e.a.y)};
      const Point2 foot{e.a.x + beyond * (e.b.x - e.a.x), e.a.y + beyond * (e.b.y - e.a.y)};
      approach = {foot.x - (left ? 1 : -1) * distance * u.y, foot.y + (left ? 1 : -1) * distance * u.x};
    }
    const bool turnLeft = random() % 2 == 0, farSide = random() % 6 == 0;
    const bool toolLeft = farSide ? !turnLeft : turnLeft;
    const bool rOut = random() % 2 == 0, leadOut = random() % 2 == 0;
    // The part beside the chain the trace takes, on the side away from the tool.
    const std::vector<test::WallPiece> chain = TracedChain(shape, k, approach, turnLeft);
    const test::Wall wall = test::Wall::OpenChain(chain, toolLeft, 150);
    const test::wallcheck::SegmentGrid grid(test::wallcheck::Closed(wall.Points(0.05)));
    const bool inPart = grid.Inside(approach);
    const double clearance = grid.Nearest(approach, 100);
    const std::string trace =
        RunSweepCase(kCompOpenContourMill, e.entity, pick, approach, turnLeft, toolLeft, rOut, leadOut);
    SCOPED_TRACE(trace);
    if (TheCamRunState().OperationCount == 0) {
      const std::vector<std::string> m = Messages();
      EXPECT_TRUE(WorkLines().empty());
      ASSERT_EQ(m.size(), 1u) << ::testing::PrintToString(m);
      ++tally.refused[m.front()];
      EXPECT_EQ(m.front(), "アプローチ点 を 変更して下さい。");
      EXPECT_TRUE(farSide || inPart || clearance <= r + kNoRoom ||
                  !RoomyTangentLead(chain, grid, approach, toolLeft, r))
          << "clearance " << clearance;
      continue;
    }
    ++tally.written;
    EXPECT_FALSE(farSide || inPart) << "written with the tool in the part";
    EXPECT_GT(clearance, r);
    KeepForJudgement(trace, std::make_shared<const test::WallJudge>(wall, r), rOut ? 0.05 : 0.001);
  }
  JudgeKept();
  EXPECT_GT(tally.written, kCount / 4);
  std::cout << "written " << tally.written;
  for (const auto& [m, c] : tally.refused) std::cout << " " << m << " " << c;
  std::cout << "\n";
}

// Holes, bosses and a rectangle with the sample post's tool 37 (a 10 mm end mill), 8 deep,
// turning left with the tool on the left: every approach the command takes cuts the whole
// contour and nothing past it, under rs274 and under the start-up that ends the entry square
// to the next block; the others are refused and leave nothing behind. The hard cases are the
// holes entered off their centre (a straight entry onto the whole circle leaves stock, an arc
// entry in the concave corner gouges) and the entry from beyond the top wall, which must not
// feed through it.
TEST_F(MillContour, HolesBossesAndARectangleWithATenMillimetreToolCutTheWholeWallOrAreRefused) {
  ORVEL_NEED_RS274();
  const std::int32_t rectangle = Rectangle(40, 20, 100, 60);
  struct Case {
    const char* name;
    double radius;  // a circle at (60, 35), or 0 for the rectangle 40,20-100,60 picked on its bottom side
    Point2 approach;
    const char* message;  // nullptr: written
  } cases[] = {
      {"hole R15 entered 3 mm off its centre", 15, {63, 35}, nullptr},
      {"hole R15 entered 6 mm off its centre", 15, {60, 41}, nullptr},
      {"hole R25 entered 10 mm off its centre", 25, {50, 35}, nullptr},
      {"hole R10 entered at its centre", 10, {60, 35}, nullptr},
      {"hole R10 entered 2 mm off its centre", 10, {62, 35}, nullptr},
      {"hole R8 entered at its centre", 8, {60, 35}, "工具が干渉します。"},
      {"boss R10 entered 6 mm outside", 10, {76, 35}, nullptr},
      {"boss R15 entered 6 mm outside", 15, {60, 56}, nullptr},
      {"boss R20 entered 12 mm outside", 20, {92, 35}, nullptr},
      {"boss R25 entered 25 mm outside", 25, {60, -15}, nullptr},
      {"pocket entered from (47,27)", 0, {47, 27}, nullptr},
      {"boss rectangle entered from (70,10)", 0, {70, 10}, nullptr},
      {"pocket entered from beyond its top wall", 0, {70, 70}, "アプローチ点 を 変更して下さい。"},
  };
  // (SampleMillPost makes the sample in the program's post.)
  const MillPostFile post = TheMillPost();
  const ToolRecord endMill = SampleMillPost().tools[36];
  TheMillPost() = post;
  TheMillPost().tools[36] = endMill;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshRun();
    ui.messages.clear();
    TheMillPost().header.ContROut = 1;
    Begin(kCompContourMill, 37, 8);
    test::Wall wall;
    if (c.radius > 0) {
      const std::int32_t circle = Circle(60, 35, c.radius);
      Pick(circle, 60 + c.radius, 35);
      wall = test::Wall::Circle({60, 35}, c.radius, Distance({60, 35}, c.approach) > c.radius);
    } else {
      Pick(rectangle, 70, 20);
      wall = test::Wall::Rectangle(40, 20, 100, 60, c.approach.y < 20);
    }
    Point(c.approach.x, c.approach.y);
    if (c.message) {
      ExpectRefused(c.message);
      continue;
    }
    if (TheCamRunState().OperationCount != 1) {
      ADD_FAILURE() << "not written: " << ::testing::PrintToString(Messages());
      continue;
    }
    EXPECT_EQ(CompensatedCutFaults(wall, 5, 0.001), "") << ProgramText();
  }
}

TEST_F(MillContour, AnOpenChainIsEnteredWithCompensationAndLeftAfterTheRetract) {
  Plate();
  Begin(kCompOpenContourMill);
  Pick(open, 200, 20);
  Point(190, -10);
  ASSERT_EQ(TheCamRunState().OperationCount, 1) << ::testing::PrintToString(Messages());
  const std::vector<std::string> b = Bodies();
  const auto at = std::find_if(b.begin(), b.end(), [](const std::string& l) { return l.rfind("$G41G01", 0) == 0; });
  ASSERT_NE(at, b.end());
  EXPECT_NE(at->find("D 1F200"), std::string::npos);
  // A lead arc onto the chain's start, then the first contour move carries the feed, the
  // others none.
  EXPECT_EQ((at + 1)->rfind("$G03X200.0Y0.0", 0), 0u) << *(at + 1);
  EXPECT_NE((at + 2)->find("F200"), std::string::npos);
  EXPECT_EQ((at + 3)->find('F'), std::string::npos);
  EXPECT_EQ(b.back(), "$G40X190.0Y-10.0");
  EXPECT_EQ(b[b.size() - 2], "$G00Z100.0");
  EXPECT_EQ(CompareWithJournal(), "");
  EXPECT_FALSE(MachineRun().empty());
  // A closed contour is refused.
  Pick(outline, 50, 0);
  Point(50, -20);
  EXPECT_EQ(Messages(), std::vector<std::string>{"輪郭が閉じています。"});
  EXPECT_EQ(TheCamRunState().OperationCount, 1);
}

// A compensated open chain is entered by a lead arc tangent to its first element at its start,
// so that rs274 and the start-up that ends the entry square to the next block both cut it whole
// from there to its end, and it is left straight up at its end before the tool goes back to
// the approach point; the part beside it, on the side the compensation keeps the tool off and
// beyond its ends along their tangents, is never touched. An approach point in that part, too
// near the chain or with the tool on the chain's other side is refused, as is a chain with an
// arc the tool runs inside no larger than the tool. Entered straight onto its start from
// wherever the point lies, every case here would leave stock, cut past the chain or be written
// instead of refused.
TEST_F(MillContour, ACompensatedOpenChainIsEnteredByALeadArcBothStartUpsFollow) {
  ORVEL_NEED_RS274();
  constexpr double pi = std::numbers::pi;
  Plate();
  // An L turning left into a fillet of 4 mm radius, which the 10 mm tool on its inside cannot follow.
  const std::int32_t tight = Line(300, 0, 300, 30);
  Arc(296, 30, 4, 0, pi / 2);
  Line(296, 34, 270, 34);
  w->ZoomExtents();
  const std::vector<test::WallPiece> chain{{{200, 0}, {200, 40}, false, {}, 0},
                                           {{200, 40}, {220, 60}, true, {220, 40}, -pi / 2},
                                           {{220, 60}, {260, 60}, false, {}, 0}};
  struct Case {
    const char* name;
    std::int32_t entity;
    Point2 pick, approach;
    bool toolLeft;
    const char* message;  // nullptr: written
    std::size_t from;     // the picked piece of chain
  } cases[] = {
      {"behind the start, beside the chain's continuation", open, {200, 20}, {190, -10}, true, nullptr, 0},
      {"beside the first line", open, {200, 20}, {185, 20}, true, nullptr, 0},
      {"on the normal at the start", open, {200, 20}, {180, 0}, true, nullptr, 0},
      {"above the arc", open + 1, {205.86, 54.14}, {195, 65}, true, nullptr, 1},
      {"above the last line, ahead of its start", open + 2, {240, 60}, {250, 75}, true, nullptr, 2},
      {"with the tool on the chain's other side", open, {200, 20}, {185, 20}, false, "アプローチ点 を 変更して下さい。", 0},
      {"too near the chain", open, {200, 20}, {197, 20}, true, "アプローチ点 を 変更して下さい。", 0},
      {"in the part beside the chain's end", open + 2, {240, 60}, {190, 30}, true, "アプローチ点 を 変更して下さい。", 2},
      {"in the part beyond the chain's start", open + 1, {205.86, 54.14}, {215, 10}, true, "アプローチ点 を 変更して下さい。", 1},
      {"before a fillet the tool cannot follow", tight, {300, 10}, {290, 10}, true, "工具が干渉します。", 0},
  };
  for (const Case& c : cases) {
    for (const bool rOut : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (rOut ? ", R" : ", I J"));
      FreshRun();
      ui.messages.clear();
      TheCamRunState().TurnLeft = true;
      TheCamRunState().CompensationLeft = c.toolLeft;
      TheCamRunState().ArcROutput = rOut;
      TheMillPost().header.ContROut = 1;
      Begin(kCompOpenContourMill);
      Pick(c.entity, c.pick.x, c.pick.y);
      Point(c.approach.x, c.approach.y);
      if (c.message) {
        ExpectRefused(c.message);
        continue;
      }
      ASSERT_EQ(TheCamRunState().OperationCount, 1) << ::testing::PrintToString(Messages());
      // Up from the chain's end, then back to the approach point as the compensation is cancelled.
      const std::vector<std::string> b = Bodies();
      EXPECT_EQ(b.back().rfind("$G40X", 0), 0u) << b.back();
      EXPECT_EQ(b[b.size() - 2], "$G00Z100.0");
      const std::vector<nccheck::Move> moves = PlaneMoves(Interpreted());
      ASSERT_FALSE(moves.empty());
      EXPECT_NEAR(moves.back().x, c.approach.x, 1e-9);
      EXPECT_NEAR(moves.back().y, c.approach.y, 1e-9);
      const test::Wall wall = test::Wall::OpenChain(TracedChain(chain, c.from, c.approach, true), true, 150);
      EXPECT_EQ(CompensatedCutFaults(wall, 5, rOut ? 0.05 : 0.001), "") << ProgramText();
      if (c.approach.y == 0) {
        // The 30° lead of the closed contours: the arc's radius is 0.75 |S - A|.
        const std::size_t i = FirstArc(moves);
        ASSERT_LT(i, moves.size());
        EXPECT_NEAR(std::hypot(moves[i].x - moves[i].cx, moves[i].y - moves[i].cy), 15, 0.001);
      }
    }
  }
}

// An open chain whose trace stopped at the contour list's limit would be milled only up to
// there and logged as done; it is refused like a broken contour.
TEST_F(MillContour, AnOpenChainTracedOnlyUpToTheListLimitIsRefused) {
  // A serpentine of unit lines, 100 to a row; the window shows all of it while it is drawn.
  Line(-2, -2, 102, 104);
  w->ZoomExtents();
  const auto at = [](int k) {
    const int row = k / 100, col = k % 100;
    return Point2{static_cast<double>(row % 2 == 0 ? col : 99 - col), static_cast<double>(row)};
  };
  std::int32_t first = -1;
  for (int k = 0; k < kMaxTracedSegments + 5; ++k) {
    const std::int32_t e = Line(at(k).x, at(k).y, at(k + 1).x, at(k + 1).y);
    if (k == 0) first = e;
  }
  Begin(kCompOpenContourMill);
  Pick(first, 0.5, 0);
  Point(0.5, 0.5);
  EXPECT_EQ(w->contourTrace().result, kTraceAtLimit) << w->contourList().Count() << " " << d().Count();
  EXPECT_EQ(Messages(), (std::vector<std::string>{kTooManySegmentsText, "輪郭が切れています。"}));
  EXPECT_TRUE(WorkLines().empty());
  EXPECT_EQ(TheCamRunState().OperationCount, 0);
}

}  // namespace mill_contour_test
}  // namespace orvel
