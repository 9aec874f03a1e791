// Contour milling with and without compensation on a headless MILL run: the lines written, the
// journal, the checks that refuse an operation, and rs274's reading of every program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

#include "MillGougeCheck.h"
#include "MillPathFixture.h"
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
  /// The index of the first interpreted arc, or the count.
  static std::size_t FirstArc(const std::vector<nccheck::Move>& moves) {
    std::size_t i = 0;
    while (i < moves.size() && moves[i].kind < 2) ++i;
    return i;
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
  if (!nccheck::Rs274Available()) GTEST_SKIP() << "rs274 (Debian package linuxcnc-uspace) is not installed";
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

// The compensated entry is straight near the contour and an arc further off, and whatever the
// approach, turn and side, rs274 runs the operation with the compensation active: the arc is
// kept only where the compensated line still meets the shrunk lead-in arc before its end (for
// the 10 mm tool from 18 mm on); from nearer, an arc entry made rs274 loop round
// almost the whole lead-in circle (348° from 15 mm) or refuse the arc.
TEST_F(MillContour, CompensatedEntryIsStraightNearTheContourAndAnArcTheMachineCanFollow) {
  if (!nccheck::Rs274Available()) GTEST_SKIP() << "rs274 (Debian package linuxcnc-uspace) is not installed";
  Plate();
  TheMillPost().header.ContROut = 1;
  struct Case {
    double y;
    const char* message;
    const char* entry;  // the compensated entry line; empty for the arc entry
  } cases[] = {{-5, "アプローチ位置 が 近すぎます。", nullptr},
               {-6, nullptr, "$G41G01X50.0Y0.0D 1F200"},
               {-7.5, nullptr, "$G41G01X50.0Y0.0D 1F200"},
               {-15, nullptr, "$G41G01X50.0Y0.0D 1F200"},
               {-20, nullptr, "$G41G01X57.5Y-2.01D 1F200"},
               {-40, nullptr, "$G41G01X65.0Y-4.019D 1F200"}};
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
    // The arc entry's lead-in point: A + |S - A| (1/4 + 3/8 √3) up and 3/8 |S - A| to the right.
    EXPECT_TRUE(HasLine(b, c.entry)) << ::testing::PrintToString(b);
    const bool arc = std::string(c.entry) != "$G41G01X50.0Y0.0D 1F200";
    const bool arcExit = std::any_of(b.begin(), b.end(), [](const std::string& l) { return l.rfind("$G40G01", 0) == 0; });
    EXPECT_EQ(arcExit, arc);
    EXPECT_EQ(CompareWithJournal(), "");
    EXPECT_LT(nccheck::LargestCompensatedTurn(MachineRun()), std::numbers::pi / 2 + 1e-6);
  }
  // Both turns and both sides: the machine follows every entry the writer chooses.
  for (const bool turnLeft : {true, false}) {
    for (const bool toolLeft : {true, false}) {
      for (const double y : {-7.5, -15.0, -40.0}) {
        SCOPED_TRACE(std::to_string(turnLeft) + std::to_string(toolLeft) + std::to_string(y));
        FreshRun();
        TheCamRunState().TurnLeft = turnLeft;
        TheCamRunState().CompensationLeft = toolLeft;
        Begin(kCompContourMill);
        Pick(outline, 50, 0);
        Point(50, y);
        ASSERT_EQ(TheCamRunState().OperationCount, 1);
        EXPECT_LT(nccheck::LargestCompensatedTurn(MachineRun()), std::numbers::pi / 2 + 1e-6);
      }
    }
  }
}

TEST_F(MillContour, ACompensatedCircleIsCutOnItsOwnRadiusInTheTurnDirection) {
  Plate();
  const struct {
    bool turnLeft;
    Point2 approach;
    const char* g;
  } cases[] = {{true, {150, 20}, "$G03I0.0J20.0"}, {true, {180, 30}, "$G02I-20.0J0.0"}, {false, {150, 20}, "$G02I0.0J20.0"}};
  for (const auto& c : cases) {
    FreshRun();
    TheCamRunState().TurnLeft = c.turnLeft;
    TheMillPost().tools[0].D = 12;
    Begin(kCompContourMill);
    Pick(hole, 170, 30);
    Point(c.approach.x, c.approach.y);
    const std::vector<std::string> b = Bodies();
    EXPECT_TRUE(HasLine(b, c.g)) << c.g << ::testing::PrintToString(b);
    EXPECT_TRUE(std::any_of(b.begin(), b.end(), [](const std::string& l) { return l.find("D12F200") != std::string::npos; }));
    EXPECT_EQ(CompareWithJournal(), "") << c.g;
    EXPECT_FALSE(MachineRun().empty()) << c.g;
  }
}

/// The tool centre's path below the surface, arcs as chords of at most 0.1°.
std::vector<Point2> CentrePath(const std::vector<nccheck::Move>& moves) {
  std::vector<Point2> path;
  double x = 0, y = 0, z = 1e9;
  for (const nccheck::Move& m : moves) {
    if (z < 0 && m.z < 0) {
      if (path.empty()) path.push_back({x, y});
      if (m.kind >= 2) {
        const double r = std::hypot(x - m.cx, y - m.cy), a0 = std::atan2(y - m.cy, x - m.cx);
        const double sweep = nccheck::ArcSweep(x, y, m) * (m.kind == 3 ? 1 : -1);
        const int n = 1 + static_cast<int>(std::fabs(sweep) * 1800 / std::numbers::pi);
        for (int i = 1; i < n; ++i)
          path.push_back({m.cx + r * std::cos(a0 + sweep * i / n), m.cy + r * std::sin(a0 + sweep * i / n)});
      }
      path.push_back({m.x, m.y});
    }
    x = m.x;
    y = m.y;
    z = m.z;
  }
  return path;
}

/// The thickest stock (mm) the tool of radius r left on the wall of the hole (c, radius).
double StockOnWall(const std::vector<Point2>& path, Point2 c, double radius, double r) {
  double worst = 0;
  for (int k = 0; k < 720; ++k) {
    const double t = k * std::numbers::pi / 360;
    const Point2 p{c.x + radius * std::cos(t), c.y + radius * std::sin(t)};
    double nearest = 1e9;
    for (std::size_t i = 1; i < path.size(); ++i) {
      const Point2 a = path[i - 1], b = path[i];
      const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
      const double u = len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0;
      nearest = std::min(nearest, std::hypot(p.x - a.x - u * dx, p.y - a.y - u * dy));
    }
    worst = std::max(worst, nearest - r);
  }
  return worst;
}

// A hole milled with compensation from an approach point inside it is cut whole by a
// compensating control: rs274, with the post's tool diameter, runs the compensated circle from
// its start back to it, leaving no stock over 0.01 mm on the wall and cutting nothing outside
// it, whatever the turn, the arc words and the exit. A straight entry towards the wall started
// the compensated circle where the entry's offset left the tool, some 120° round, and left
// about 0.8 mm on the wall of this hole; a hole too small for any entry the compensation can
// follow from its centre is refused rather than written so.
TEST_F(MillContour, AHoleMilledWithCompensationFromInsideIsCutWhole) {
  if (!nccheck::Rs274Available()) GTEST_SKIP() << "rs274 (Debian package linuxcnc-uspace) is not installed";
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
    EXPECT_EQ(CompareWithJournal(k.rOut ? 0.05 : 0.001), "");
    const std::vector<nccheck::Move> moves = MachineRun();
    ASSERT_FALSE(moves.empty());
    EXPECT_LT(StockOnWall(CentrePath(moves), c, 20, 5), 0.01);
    EXPECT_LT(test::GougeArea(moves, {test::CirclePath(c.x, c.y, 20, true)}, {}, 5 - 0.002, 0), 0.01);
  }
  // The check sees the stock a tool smaller than the post's leaves.
  EXPECT_GT(StockOnWall(CentrePath(MachineRun()), c, 20, 4), 0.9);

  // A hole of 7 mm radius leaves no room for a lead arc larger than the 5 mm tool radius.
  const std::int32_t small = Circle(40, 100, 7);
  FreshRun();
  ui.messages.clear();
  Begin(kCompContourMill);
  Pick(small, 47, 100);
  Point(40, 100);
  EXPECT_EQ(Messages(), std::vector<std::string>{"工具が干渉します。"});
  EXPECT_TRUE(WorkLines().empty());
  EXPECT_EQ(TheCamRunState().OperationCount, 0);
}

// Wherever the approach point lies, a compensated circle entered by a lead arc is cut whole:
// seeded random approaches inside the hole and outside it (a boss), both turns. It is written
// in two half turns, each to its end point: a whole circle after a lead arc started, under the
// compensation, where the lead arc's rounded words left the tool and ended where the circle's
// own centre put it, and where that end lay a hair ahead of the start rs274 cut an arc of a
// hair instead of the circle (22 of 40 such approaches near the centre).
TEST_F(MillContour, ACircleEnteredByALeadArcIsCutWholeWhereverTheApproach) {
  if (!nccheck::Rs274Available()) GTEST_SKIP() << "rs274 (Debian package linuxcnc-uspace) is not installed";
  Plate();
  const Point2 c{150, 30};
  std::mt19937 random(7);
  std::uniform_real_distribution<double> turn(0, 2 * std::numbers::pi), unit(0, 1);
  for (int k = 0; k < 12; ++k) {
    const bool inside = k % 3 != 2, turnLeft = k % 2 == 0;
    const double angle = turn(random), distance = inside ? 4 * unit(random) : 60 + 20 * unit(random);
    const Point2 a{c.x + distance * std::cos(angle), c.y + distance * std::sin(angle)};
    SCOPED_TRACE(::testing::PrintToString(std::vector<double>{a.x, a.y, double(turnLeft)}));
    FreshRun();
    TheCamRunState().TurnLeft = turnLeft;
    TheCamRunState().CompensationLeft = turnLeft;  // the tool off the circle's material
    TheCamRunState().ArcROutput = k % 4 == 1;
    TheMillPost().header.ContROut = k % 4 < 2;
    Begin(kCompContourMill);
    Pick(hole, 170, 30);
    Point(a.x, a.y);
    ASSERT_EQ(TheCamRunState().OperationCount, 1);
    const std::vector<std::string> b = Bodies();
    EXPECT_FALSE(std::any_of(b.begin(), b.end(), [](const std::string& l) {
      return l.rfind("$G02I", 0) == 0 || l.rfind("$G03I", 0) == 0;
    })) << "a whole circle";
    EXPECT_EQ(CompareWithJournal(0.05), "");
    const std::vector<nccheck::Move> moves = MachineRun();
    EXPECT_LT(StockOnWall(CentrePath(moves), c, 20, 5), 0.01) << ProgramText();
    const test::Paths wall{test::CirclePath(c.x, c.y, 20, inside)};
    if (inside) EXPECT_LT(test::GougeArea(moves, wall, {}, 5 - 0.002, 0), 0.01);
    else EXPECT_LT(test::GougeArea(moves, {test::RectanglePath(60, -60, 240, 120)}, wall, 5 - 0.002, 0), 0.01);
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
  // The first contour move carries the feed, the others none.
  EXPECT_NE((at + 1)->find("F200"), std::string::npos);
  EXPECT_EQ((at + 2)->find('F'), std::string::npos);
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
