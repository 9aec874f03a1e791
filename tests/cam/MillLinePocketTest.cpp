// Line milling and pocket milling on a headless MILL run: the Z levels of the step-down, the
// returns between passes, the refusal of too many passes, the outline list and its checks, and
// every pocket program read by rs274, compared with the journal and swept for gouges.
#include <gtest/gtest.h>

#include <numbers>
#include <optional>
#include <set>

#include "HalfTurnShapes.h"
#include "MillGougeCheck.h"
#include "MillPathFixture.h"
#include "cam/MillInfoRules.h"
#include "cam/MillLine.h"
#include "cam/MillPocket.h"
#include "document/DocumentTolerance.h"
#include "document/QuestionTicket.h"

namespace orvel {
namespace mill_line_pocket_test {

using test::MillPathTest;

TEST(MillStepDown, LevelsRunFromTheReferenceByTheStepToTheEndZ) {
  struct Case {
    const char* name;
    double zLevel, step, endZ;
    bool rounded;
    std::vector<double> levels;
  } cases[] = {
      {"depth 5 step 2", 0, 2, -5, true, {-2, -4, -5}},
      {"step beyond the depth", 0, 6, -5, true, {-5}},
      {"end within rounding of a step", 0, 2, -4.00004, true, {-2, -4.00004}},
      {"reference below zero", -1, 2, -4, false, {-3, -4}},
      {"rounded noise", 0, 0.1, -0.8, true, {-0.1, -0.2, -0.30000000000000004, -0.4, -0.5, -0.6, -0.7, -0.8}},
      // Without rounding a level that misses the end only by noise from above is a pass of its own.
      {"noise from above",
       0,
       0.1,
       -0.8,
       false,
       {-0.1, -0.2, -0.30000000000000004, -0.4, -0.5, -0.6, -0.7, -0.7999999999999999, -0.8}},
      {"101 levels", 0, 2, -202, true, {}},
      {"102 levels", 0, 2, -204, true, {}},
      {"no step", 0, 0, -1, true, {}},
  };
  for (Case& c : cases) {
    if (std::string(c.name) == "101 levels")
      for (int i = 1; i <= 101; ++i) c.levels.push_back(-2.0 * i);
    EXPECT_EQ(MillStepDownLevels(c.zLevel, c.step, c.endZ, c.rounded), c.levels) << c.name;
  }
}

class MillLinePocket : public MillPathTest {
 protected:
  void Plate() {
    outline = Rectangle(0, 0, 100, 60);
    island = Circle(50, 30, 10);
    open = Line(200, 0, 200, 40);
    Arc(220, 40, 20, kPi / 2, kPi);
    Line(220, 60, 260, 60);
    ring = Circle(350, 30, 40);
    ringIsland = Circle(350, 30, 10);
    w->ZoomExtents();
  }
  /// The Z values the interpreted feed moves reach in the plane.
  static std::set<double> CutLevels(const std::vector<nccheck::Move>& moves) {
    std::set<double> z;
    for (std::size_t i = 1; i < moves.size(); ++i)
      if (moves[i].kind >= 1 && moves[i].z < 0 && moves[i - 1].z == moves[i].z) z.insert(moves[i].z);
    return z;
  }
  void PocketPlate(int code, double depth) {
    Begin(code, 1, depth);
    Pick(outline, 50, 0);
    DispatchCommandEvent(*w, kEventYes);
    Pick(island, 60, 30);
    DispatchCommandEvent(*w, kEventNo);
    Point(20, 20);
  }
  std::int32_t outline = -1, island = -1, open = -1, ring = -1, ringIsland = -1;
};

TEST_F(MillLinePocket, AnOpenChainIsMilledInZStepsReturningToItsStartBetweenPasses) {
  Plate();
  Begin(kLineMill, 1, 5);
  Pick(open, 200, 20);
  ASSERT_EQ(TheCamRunState().OperationCount, 1) << ::testing::PrintToString(Messages());
  const std::vector<std::string> b = Bodies();
  std::vector<std::string> plunges;
  for (const std::string& l : b)
    if (l.rfind("$G01Z", 0) == 0) plunges.push_back(l);
  EXPECT_EQ(plunges, (std::vector<std::string>{"$G01Z-2.0F100", "$G01Z-4.0F100", "$G01Z-5.0F100"}));
  EXPECT_EQ(std::count(b.begin(), b.end(), "$G00Z100.0"), 3);
  EXPECT_EQ(std::count(b.begin(), b.end(), "$Z5.0"), 3);
  const std::vector<nccheck::Move> moves = Interpreted();
  EXPECT_EQ(CutLevels(moves), (std::set<double>{-5, -4, -2}));
  EXPECT_EQ(TheCamRunState().CurrentX, 260);
  EXPECT_EQ(TheCamRunState().CurrentY, 60);
  // The journal holds the last pass only, after the opening and the first return.
  std::size_t cuts = 0;
  for (const ToolPathRecord& r : Journal()) cuts += r.kind == kPathCut || r.kind == kPathCwArc;
  EXPECT_EQ(cuts, 3u);
}

TEST_F(MillLinePocket, AClosedChainPlungesAgainWhereItEnded) {
  Plate();
  Begin(kLineMill, 1, 4);
  Pick(outline, 50, 0);
  ASSERT_EQ(TheCamRunState().OperationCount, 1) << ::testing::PrintToString(Messages());
  const std::vector<std::string> b = Bodies();
  EXPECT_EQ(std::count(b.begin(), b.end(), "$G00Z100.0"), 1);
  EXPECT_EQ(CutLevels(Interpreted()), (std::set<double>{-4, -2}));
}

// More passes than allowed are counted before anything is written: no partial program and no
// logged operation.
TEST_F(MillLinePocket, TooManyPassesAreRefusedBeforeAnythingIsWritten) {
  Plate();
  Begin(kLineMill, 1, 250);
  Pick(open, 200, 20);
  EXPECT_EQ(Messages(), std::vector<std::string>{"ステップ回数が多すぎます。"});
  ui.messages.clear();
  Begin(kSpiralPocket, 1, 250);
  Pick(outline, 50, 0);
  DispatchCommandEvent(*w, kEventNo);
  Point(20, 20);
  EXPECT_EQ(Messages(), std::vector<std::string>{"ステップ回数が多すぎます"});
  EXPECT_TRUE(WorkLines().empty());
  EXPECT_TRUE(Journal().empty());
  EXPECT_EQ(TheCamRunState().OperationCount, 0);
}

TEST_F(MillLinePocket, PocketsOfBothKindsStayInsideTheOutlineAndOffTheIsland) {
  ORVEL_NEED_RS274();
  Plate();
  const test::Paths outer{test::RectanglePath(0, 0, 100, 60)};
  const test::Paths islands{test::CirclePath(50, 30, 10, false)};
  for (const int code : {kSpiralPocket, kZigzagPocket}) {
    for (const bool rOut : {false, true}) {
      FreshRun();
      TheCamRunState().ArcROutput = rOut;
      PocketPlate(code, 2);
      const std::string where = std::to_string(code) + (rOut ? " R" : " IJ");
      ASSERT_EQ(TheCamRunState().OperationCount, 1) << where << ::testing::PrintToString(Messages());
      EXPECT_TRUE(PocketOutlineList(*w).empty()) << where;
      const std::vector<nccheck::Move> moves = Interpreted();
      ASSERT_GT(moves.size(), 20u) << where;
      EXPECT_LT(test::GougeArea(moves, outer, islands, 5 - 0.002, 0), 0.01) << where;
      EXPECT_EQ(CompareWithJournal(rOut ? 0.05 : 0.001), "") << where;
      // The tool cleared the region: it came near every wall.
      double minX = 1e9, maxX = -1e9;
      for (const nccheck::Move& m : moves)
        if (m.z < 0) {
          minX = std::min(minX, m.x);
          maxX = std::max(maxX, m.x);
        }
      EXPECT_NEAR(minX, 5, 0.01) << where;
      EXPECT_NEAR(maxX, 95, 0.01) << where;
    }
  }
  // The gouge check sees a tool too big for the program.
  EXPECT_GT(test::GougeArea(Interpreted(), outer, islands, 6, 0), 1);
}

// An outline too small for the tool leaves no region, and says so. A self-crossing outline (a
// bow-tie, whose two lobes run opposite ways) bounds no region: the kernel says its loops cross
// and the command says the outline crosses itself, where the pocket was once milled in one lobe
// without a word. Either way nothing is written and the list is emptied.
TEST_F(MillLinePocket, NoRegionAndAnOffsetThatCannotBeComputedAreToldApart) {
  struct Case {
    const char* name;
    std::vector<std::pair<double, double>> corners;
    const char* message;
  } cases[] = {
      {"smaller than the tool", {{0, 0}, {8, 0}, {8, 8}, {0, 8}}, "輪郭の精度が低すぎます。"},
      {"crossing itself", {{200, 0}, {300, 100}, {300, 0}, {200, 100}}, "輪郭が交差しています"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshRun();
    ui.messages.clear();
    const std::size_t n = c.corners.size();
    for (std::size_t i = 0; i < n; ++i) {
      const std::int32_t e = Line(c.corners[i].first, c.corners[i].second, c.corners[(i + 1) % n].first,
                                  c.corners[(i + 1) % n].second);
      if (i == 0) outline = e;
    }
    Begin(kSpiralPocket, 1, 2);
    Pick(outline, (c.corners[0].first + c.corners[1].first) / 2, (c.corners[0].second + c.corners[1].second) / 2);
    DispatchCommandEvent(*w, kEventNo);
    Point(c.corners[0].first + 1, c.corners[0].second + 0.5);
    EXPECT_EQ(Messages(), std::vector<std::string>{c.message});
    EXPECT_TRUE(WorkLines().empty());
    EXPECT_TRUE(Journal().empty());
    EXPECT_TRUE(PocketOutlineList(*w).empty());
  }
}

TEST_F(MillLinePocket, APocketIsClearedOnEveryZLevel) {
  Plate();
  PocketPlate(kZigzagPocket, 5);
  ASSERT_EQ(TheCamRunState().OperationCount, 1) << ::testing::PrintToString(Messages());
  EXPECT_EQ(CutLevels(Interpreted()), (std::set<double>{-5, -4, -2}));
}

TEST_F(MillLinePocket, ACircleAndItsIslandBecomeHalfArcsAndThePathHasNoFullCircleMove) {
  Plate();
  Begin(kSpiralPocket, 1, 2);
  Pick(ring, 390, 30);
  DispatchCommandEvent(*w, kEventYes);
  Pick(ringIsland, 360, 30);
  ASSERT_EQ(PocketOutlineList(*w).size(), 4u);
  for (const ContourSegment& s : PocketOutlineList(*w)) {
    EXPECT_EQ(s.kind, kSegmentCcwArc);
    EXPECT_NEAR(s.v[4] - s.v[3], kPi, 1e-12);
  }
  DispatchCommandEvent(*w, kEventNo);
  Point(350, 55);
  ASSERT_EQ(TheCamRunState().OperationCount, 1) << ::testing::PrintToString(Messages());
  const std::vector<nccheck::Move> moves = Interpreted();
  int arcs = 0;
  for (std::size_t i = 1; i < moves.size(); ++i)
    if (moves[i].kind >= 2) {
      ++arcs;
      EXPECT_GT(std::hypot(moves[i].x - moves[i - 1].x, moves[i].y - moves[i - 1].y), 0.001) << i;
    }
  EXPECT_GT(arcs, 4);
  const test::Paths outer{test::CirclePath(350, 30, 40, false)};
  const test::Paths islands{test::CirclePath(350, 30, 10, true)};
  EXPECT_LT(test::GougeArea(moves, outer, islands, 5 - 0.002, 0), 0.01);
  EXPECT_EQ(CompareWithJournal(), "");
}

// An arc written with an R word leaves its centre to the control, which finds it from the
// rounded end points: near half a turn a hair of rounding moves it far. Line milling and both
// pockets write every arc within 0.35 rad of half a turn as two halves, so that rs274 puts each
// arc's centre where the journal has it (0.005 mm): on a turned slot (exact half turns), a
// whole circle (a pocket writes its loops as half arcs) and an arc a little over half a turn
// closed by its chord, all off the number grid. As one block each, the arcs of the lines and
// of the spiral pockets of the slot and the circle came 0.03 to 0.1 mm off.
TEST_F(MillLinePocket, ArcsNearAHalfTurnWithRWordsKeepTheirCentres) {
  ORVEL_NEED_RS274();
  const std::vector<test::WallPiece> slot =
      test::SlotPieces({20.1234, 30.4321}, 37.77, 18.0007, 0.37);
  const std::vector<test::WallPiece> cap =
      test::ArcAndChordPieces({150.3779, 30.1113}, 30.0013, std::numbers::pi + 0.05, -2.0);
  const std::int32_t slotLine = test::DrawPieces(d(), slot);
  const std::int32_t capChord = test::DrawPieces(d(), cap);
  const std::int32_t circle = d().AddCircle(true, 250.1234, 30.4321, 30.0007);
  w->ZoomExtents();
  w->Redraw(false);  // the trace takes only elements the last draw showed
  const auto middle = [](const test::WallPiece& p) {
    return Point2{(p.a.x + p.b.x) / 2, (p.a.y + p.b.y) / 2};
  };
  const Point2 slotPick = middle(slot[0]), capPick = middle(cap[0]);
  struct Case {
    const char* name;
    int command;
    std::int32_t entity;
    Point2 pick;
    Point2 start;  // inside, where a pocket starts
  } cases[] = {
      {"line, slot", kLineMill, slotLine, slotPick, {}},
      {"line, arc and chord", kLineMill, capChord, capPick, {}},
      {"spiral pocket, slot", kSpiralPocket, slotLine, slotPick, test::BesideLine(slot[0], -9)},
      {"spiral pocket, circle", kSpiralPocket, circle, {280.1241, 30.4321}, {250.1234, 30.4321}},
      {"spiral pocket, arc and chord", kSpiralPocket, capChord, capPick,
       test::BesideLine(cap[0], -12)},
      {"zigzag pocket, slot", kZigzagPocket, slotLine, slotPick, test::BesideLine(slot[0], -9)},
      {"zigzag pocket, circle", kZigzagPocket, circle, {280.1241, 30.4321}, {250.1234, 30.4321}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshRun();
    ui.messages.clear();
    TheCamRunState().ArcROutput = true;
    Begin(c.command, 1, 2);  // one level: the journal holds the last
    Pick(c.entity, c.pick.x, c.pick.y);
    if (c.command != kLineMill) {
      DispatchCommandEvent(*w, kEventNo);
      Point(c.start.x, c.start.y);
    }
    ASSERT_EQ(TheCamRunState().OperationCount, 1) << ::testing::PrintToString(Messages());
    EXPECT_EQ(CompareWithJournal(0.005), "") << ProgramText();
  }
}

// A pocket the kernel cannot clear writes nothing: the command's warning for a failed path, no
// line in the work file and nothing in the journal; the same outline with a step the kernel can
// work is written.
TEST_F(MillLinePocket, APocketTheKernelCannotClearWritesNothing) {
  const std::vector<ContourSegment> outline = {
      LineSegment({0, 0}, {100, 0}), LineSegment({100, 0}, {100, 60}),
      LineSegment({100, 60}, {0, 60}), LineSegment({0, 60}, {0, 0})};
  TheCamRunState().ConfirmedToolDiameter = 10;
  struct Case {
    double step;  // below the kernel's tolerance, the levels cannot be grown
    PocketResult result;
    bool zigzag;
  } cases[] = {{1e-7, PocketResult::Failed, false},
               {1e-7, PocketResult::Failed, true},
               {4, PocketResult::Written, false},
               {4, PocketResult::Written, true}};
  for (const Case& c : cases) {
    FreshRun();
    ui.messages.clear();
    MillJob job = ProgramMillJob(w->contourList());
    job.tool = {0, {5, 0, -2, c.step, 2}};
    const std::string where =
        (c.zigzag ? "zigzag step " : "contour step ") + std::to_string(c.step);
    EXPECT_EQ(ComputePocket(*w, job, outline, {50, 30}, c.zigzag), c.result) << where;
    if (c.result == PocketResult::Failed) {
      EXPECT_EQ(Messages(), std::vector<std::string>{"パス計算に失敗しました。"}) << where;
      EXPECT_TRUE(WorkLines().empty()) << where;
      EXPECT_TRUE(Journal().empty()) << where;
    } else {
      EXPECT_TRUE(Messages().empty()) << where;
      EXPECT_FALSE(WorkLines().empty()) << where;
    }
  }
}

// Pockets the contour-parallel command cut and the zigzag one refused, and one whose step is
// above the tool radius: an 11.2 mm square around an R1.2 island near its corner, Ø3, the start
// point typed where the island grown by the tool radius lies (in no region the tool centre may
// reach). Both kinds are written, and rs274's moves stay off the walls and the island.
TEST_F(MillLinePocket, PocketsOfBothKindsAroundAnIslandNearACornerAreWritten) {
  ORVEL_NEED_RS274();
  const std::int32_t square = Rectangle(0, 0, 11.2, 11.2);
  const std::int32_t corner = Circle(4, 3.6, 1.2);
  w->ZoomExtents();
  const test::Paths walls{test::RectanglePath(0, 0, 11.2, 11.2)};
  const test::Paths islands{test::CirclePath(4, 3.6, 1.2, true)};
  TheMillPost().tools[0].diameter = 3;
  for (const int code : {kSpiralPocket, kZigzagPocket})
    for (const double step : {1.0, 2.4}) {
      FreshRun();
      ui.messages.clear();
      TheMillPost().tools[0].xyStep = step;
      const std::string where = std::to_string(code) + " step " + std::to_string(step);
      Begin(code, 1, 2);
      Pick(square, 5.6, 0);
      DispatchCommandEvent(*w, kEventYes);
      Pick(corner, 5.2, 3.6);
      DispatchCommandEvent(*w, kEventNo);
      Point(5.6, 5.6);
      ASSERT_EQ(TheCamRunState().OperationCount, 1)
          << where << ::testing::PrintToString(Messages());
      EXPECT_TRUE(Messages().empty()) << where << ::testing::PrintToString(Messages());
      const std::vector<nccheck::Move> moves = Interpreted();
      ASSERT_GT(moves.size(), 4u) << where;
      EXPECT_LT(test::GougeArea(moves, walls, islands, 1.5 - 0.002, 0), 0.01) << where;
    }
}

TEST_F(MillLinePocket, TheOutlinePickedAgainAsAnIslandIsADuplicate) {
  Plate();
  Begin(kSpiralPocket, 1, 2);
  Pick(outline, 50, 0);
  DispatchCommandEvent(*w, kEventYes);
  Pick(outline, 50, 0);
  DispatchCommandEvent(*w, kEventNo);
  EXPECT_EQ(Messages(), std::vector<std::string>{"重複要素があります"});
  EXPECT_TRUE(PocketOutlineList(*w).empty());
  EXPECT_EQ(w->session().step, 3);
  // An open chain is no pocket outline.
  Pick(open, 200, 20);
  EXPECT_EQ(Messages().back(), "輪郭が切れています。");
  EXPECT_TRUE(WorkLines().empty());
}

// The tool-condition dialog shown inside the main window answers when it closes: cancelled,
// the command starts again at the tool number; OK, with its values where the writers read
// them, asks for the first point, and the path is milled with the confirmed Z step.
TEST_F(MillLinePocket, AToolConditionAnsweredLaterGoesOnWhenItCloses) {
  mill.later = true;
  Begin(kMouseMill, 1, 5);
  EXPECT_EQ(w->session().step, 2);
  ASSERT_TRUE(mill.question);
  mill.Close(false);
  EXPECT_EQ(w->session().step, 1);
  Begin(kMouseMill, 1, 5);
  MillInfoEditor info(TheMillPost(), TheCamRunState());
  info.ShowMillInfo(0, 5, kMillInfoLineSteps);
  info.form.zStep.text = "2.5";
  ASSERT_TRUE(info.OkBtnClick());
  mill.later = false;
  mill.question(info.ConfirmedAnswer());
  ASSERT_EQ(w->session().step, 3);
  EXPECT_EQ(ui.StatusText(kPanelPrompt), "加工座標[1]を入力 して下さい。");
  Point(10, 10);
  Point(50, 10);
  DispatchCommandEvent(*w, kEventEnd);
  ASSERT_EQ(TheCamRunState().OperationCount, 1) << ::testing::PrintToString(Messages());
  EXPECT_EQ(CutLevels(Interpreted()), (std::set<double>{-5, -2.5}));
}

TEST_F(MillLinePocket, AMouseMillPathRunsItsPointsOnEveryLevelAndRecordsTheLastPassWithSlots) {
  Begin(kMouseMill, 1, 5);
  ASSERT_EQ(w->session().step, 3);
  const int beeps = ui.beeps;
  DispatchCommandEvent(*w, kEventEnd);        // no point yet
  DispatchCommandEvent(*w, kEventBackspace);  // nothing to take back
  Point(10, 10);
  Point(50, 10);
  Point(50, 10.005);  // too near the last point
  EXPECT_EQ(ui.beeps - beeps, 3);
  Point(80, 80);
  DispatchCommandEvent(*w, kEventBackspace);
  EXPECT_EQ(ui.StatusText(kPanelPrompt), "加工座標[3]を入力して下さい。");
  Point(50, 40);
  EXPECT_EQ(w->pointInputList().Count(), 3);
  EXPECT_TRUE(w->pointInputList().mouseMillPath);
  DispatchCommandEvent(*w, kEventEnd);
  ASSERT_EQ(TheCamRunState().OperationCount, 1) << ::testing::PrintToString(Messages());
  EXPECT_TRUE(w->pointInputList().Empty());
  const std::vector<std::string> b = Bodies();
  EXPECT_EQ(std::count(b.begin(), b.end(), "$X50.0Y10.0F200"), 3);
  EXPECT_EQ(std::count(b.begin(), b.end(), "$X50.0Y40.0"), 3);
  EXPECT_EQ(std::count(b.begin(), b.end(), "$X10.0Y10.0"), 2);
  EXPECT_EQ(CutLevels(Interpreted()), (std::set<double>{-5, -4, -2}));
  int toolSlots = 0, cuts = 0;
  for (const ToolPathRecord& r : Journal()) {
    toolSlots += r.kind == kPathToolSlot;
    cuts += r.kind == kPathCut;
  }
  EXPECT_EQ(toolSlots, 2);
  EXPECT_EQ(cuts, 2);
  EXPECT_EQ(TheCamRunState().CurrentX, 50);
  EXPECT_EQ(TheCamRunState().CurrentY, 40);
  // A path of one point plunges there on every level.
  FreshRun();
  Begin(kMouseMill, 1, 4);
  Point(20, 20);
  DispatchCommandEvent(*w, kEventEnd);
  const std::vector<std::string> one = Bodies();
  EXPECT_EQ(std::count(one.begin(), one.end(), "$G01Z-2.0F100") + std::count(one.begin(), one.end(), "$G01Z-4.0F100"), 2);
  EXPECT_EQ(CutLevels(Interpreted()), std::set<double>{});
}

}  // namespace mill_line_pocket_test
}  // namespace orvel
