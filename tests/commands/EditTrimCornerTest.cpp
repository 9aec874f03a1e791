// Trim, continuous trim, cut, corner, chamfer and fillet on a headless window: which end moves
// by the click, circles trimmed into arcs, cuts in two undo groups, refusals that change
// nothing, the solutions offered as markers and the one nearest the click taken, and undo.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "EditingFixture.h"
#include "commands/EditOperands.h"

namespace orvel {
namespace edit_trim_corner_test {

constexpr std::int32_t kTrim = 0x600, kContinuousTrim = 0x601, kCut = 0x602;
constexpr std::int32_t kCorner = 0x603, kChamfer = 0x604, kFillet = 0x605;

class EditShapes : public test::EditingCommandTest {
 public:
  LineGeometry LineOf(std::int32_t i) { return GetLine(d().Geometry(i)); }
  ArcGeometry ArcOf(std::int32_t i) { return GetArc(d().Geometry(i)); }
  void ExpectLine(std::int32_t i, LineGeometry want) {
    ASSERT_EQ(d().Header(i).Type(), kEntityLine);
    const LineGeometry l = LineOf(i);
    EXPECT_NEAR(l.x1, want.x1, 1e-9);
    EXPECT_NEAR(l.y1, want.y1, 1e-9);
    EXPECT_NEAR(l.x2, want.x2, 1e-9);
    EXPECT_NEAR(l.y2, want.y2, 1e-9);
  }
};

// The line from (0, 0) to (100, 0), fully visible: the end nearer the click moves to the
// boundary, whether that shortens or lengthens it.
TEST_F(EditShapes, TrimMovesTheEndNearerTheClick) {
  struct Case {
    double boundaryX, clickX;
    LineGeometry result;
  };
  const Case cases[] = {
      {30, 10, {30, 0, 100, 0}}, {30, 40, {30, 0, 100, 0}}, {30, 80, {0, 0, 30, 0}},
      {30, 50, {0, 0, 30, 0}},  // a click in the middle: the end moves
      {150, 80, {0, 0, 150, 0}}, {150, 10, {150, 0, 100, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.boundaryX << " " << c.clickX);
    const std::int32_t line = Line(0, 0, 100, 0);
    const std::int32_t boundary = Line(c.boundaryX, -10, c.boundaryX, 10);
    const std::int32_t groups = UndoGroups();
    Start(kTrim);
    Pick(line, c.clickX, 0);
    Pick(boundary, c.boundaryX, 5);
    ExpectLine(line, c.result);
    EXPECT_EQ(UndoGroups(), groups + 1);
    EXPECT_EQ(w->session().step, 1);
    UndoLastGroup(*w);
    ExpectLine(line, {0, 0, 100, 0});
    d().State(line).Set(EntityState::kErased, true);
    d().State(boundary).Set(EntityState::kErased, true);
  }
}

// A long line whose ends lie outside the window is judged by the ends of its visible part.
TEST_F(EditShapes, TrimJudgesTheVisiblePart) {
  const std::int32_t line = Line(-500, 0, 100, 0);  // visible from x = -112 on
  const std::int32_t boundary = Line(30, -10, 30, 10);
  Start(kTrim);
  Pick(line, -60, 0);  // nearer the visible start (-112) than the end (100)
  Pick(boundary, 30, 5);
  ExpectLine(line, {30, 0, 100, 0});
}

// An arc whose angles lie far past a turn (a damaged drawing) is cut at the view's edges at
// once: the cut angles were brought to its start one turn at a time, which never ended.
TEST_F(EditShapes, AnArcFarPastATurnIsCutAtTheViewEdgesAtOnce) {
  const ViewClipRect& c = w->clip();
  const WorldPoint a = ScreenToWorld(w->transform(), static_cast<int>(c.left), static_cast<int>(c.top));
  const WorldPoint b = ScreenToWorld(w->transform(), static_cast<int>(c.right), static_cast<int>(c.bottom));
  const Point2 centre{(a.x + b.x) / 2, (a.y + b.y) / 2};
  // Crosses the two longer edges of the view, twice each.
  const double r = 0.6 * std::min(std::fabs(b.x - a.x), std::fabs(b.y - a.y));
  const Point2 pick{centre.x + r * std::cos(2.0), centre.y + r * std::sin(2.0)};
  for (const double start : {1e20, -1e20, 1e15}) {
    SCOPED_TRACE(start);
    (void)IsPickNearerArcEnd(*w, pick, centre, r, start, start + 1);
  }
  // An arc stored a turn below its usual angles is judged as the same arc.
  for (const double pickAngle : {0.2, 1.0, 2.0, 3.0}) {
    const Point2 p{centre.x + r * std::cos(pickAngle), centre.y + r * std::sin(pickAngle)};
    EXPECT_EQ(IsPickNearerArcEnd(*w, p, centre, r, 0.1 - kTwoPi, 3.1 - kTwoPi),
              IsPickNearerArcEnd(*w, p, centre, r, 0.1, 3.1))
        << pickAngle;
  }
}

// A circle trimmed at P (60° here) becomes the arc from P to angle 0 when clicked above its
// centre, from angle 0 to P when clicked below; Shift on a circle boundary means its centre.
TEST_F(EditShapes, TrimTurnsCirclesIntoArcs) {
  struct Case {
    double clickY;
    double start, end;
  };
  const Case cases[] = {{0.5, kPi / 3, kTwoPi}, {-0.5, 0, kPi / 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clickY);
    const std::int32_t circle = Circle(0, 0, 10);
    const std::int32_t boundary = Line(5, -20, 5, 20);
    Start(kTrim);
    Pick(circle, -10, c.clickY);
    Pick(boundary, 5, 15);
    ASSERT_EQ(d().Header(circle).Type(), kEntityArc);
    EXPECT_NEAR(ArcOf(circle).start, c.start, 1e-9);
    EXPECT_NEAR(ArcOf(circle).end, c.end, 1e-9);
    d().State(circle).Set(EntityState::kErased, true);
    d().State(boundary).Set(EntityState::kErased, true);
  }
  const std::int32_t line = Line(0, 0, 100, 0);
  const std::int32_t circle = Circle(40, 20, 5);
  Start(kTrim);
  Pick(line, 80, 0);
  headless->screen.shift = true;
  Pick(circle, 40, 25);
  headless->screen.shift = false;
  ExpectLine(line, {0, 0, 40, 0});
}

TEST_F(EditShapes, RefusedTrimsChangeNothing) {
  struct Case {
    const char* name;
    LineGeometry boundary;
    const char* message;
  };
  const Case cases[] = {
      {"parallel", {0, 5, 50, 5}, "この 直線 は 平行 で す。"},
      {"onto its other end", {100, -5, 100, 5}, "調整不可能です。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui.messages.clear();
    const std::int32_t line = Line(0, 0, 100, 0);
    const std::int32_t boundary = Line(c.boundary.x1, c.boundary.y1, c.boundary.x2, c.boundary.y2);
    const std::int32_t groups = UndoGroups();
    Start(kTrim);
    Pick(line, 10, 0);
    Pick(boundary, c.boundary.x1, c.boundary.y1);
    EXPECT_EQ(Messages(), std::vector<std::string>{c.message});
    EXPECT_EQ(w->session().step, 2);  // another boundary may be given
    EXPECT_EQ(UndoGroups(), groups);
    ExpectLine(line, {0, 0, 100, 0});
    d().State(line).Set(EntityState::kErased, true);
    d().State(boundary).Set(EntityState::kErased, true);
  }
}

TEST_F(EditShapes, ContinuousTrimKeepsItsBoundary) {
  const std::int32_t boundary = Line(30, -50, 30, 50);
  const std::int32_t a = Line(0, 0, 100, 0);
  const std::int32_t b = Line(0, 20, 100, 20);
  const std::int32_t point = d().AddPoint(true, 60, 40);
  Start(kContinuousTrim);
  Pick(boundary, 30, 40);
  Pick(a, 80, 0);
  Pick(b, 10, 20);
  ExpectLine(a, {0, 0, 30, 0});
  ExpectLine(b, {30, 20, 100, 20});
  // A point or a right click in this step does nothing at all.
  Pick(point, 60, 40);
  Event(kEventRightClick, 70, 40);
  EXPECT_EQ(ui.beeps, 0);
  EXPECT_EQ(w->session().step, 2);
}

// A cut splits the element into itself and a new copy: two undo groups; the first undo removes
// the new piece, the second gives the element its old extent back.
TEST_F(EditShapes, CutMakesTwoElementsInTwoGroups) {
  const std::int32_t circle = Circle(0, 0, 10);
  const std::int32_t boundary = Line(0, 0, 20, 20);
  const std::int32_t groups = UndoGroups();
  Start(kCut);
  Pick(circle, -10, 0);
  Pick(boundary, 15, 15);
  const std::int32_t copy = d().Count() - 1;
  ASSERT_EQ(copy, boundary + 1);
  EXPECT_EQ(d().Header(circle).Type(), kEntityArc);
  EXPECT_EQ(d().Header(copy).Type(), kEntityArc);
  EXPECT_NEAR(ArcOf(circle).start, 0, 1e-9);
  EXPECT_NEAR(ArcOf(circle).end, kPi / 4, 1e-9);
  EXPECT_NEAR(ArcOf(copy).start, kPi / 4, 1e-9);
  EXPECT_NEAR(ArcOf(copy).end, kTwoPi, 1e-9);
  EXPECT_EQ(UndoGroups(), groups + 2);
  UndoLastGroup(*w);
  EXPECT_TRUE(d().State(copy).Erased());
  EXPECT_EQ(d().Header(circle).Type(), kEntityArc);
  UndoLastGroup(*w);
  EXPECT_EQ(d().Header(circle).Type(), kEntityCircle);

  const std::int32_t line = Line(0, 30, 100, 30);
  const std::int32_t cutter = Line(40, 20, 40, 40);
  Start(kCut);
  Pick(line, 10, 30);
  Pick(cutter, 40, 35);
  ExpectLine(line, {0, 30, 40, 30});
  ExpectLine(d().Count() - 1, {40, 30, 100, 30});
}

TEST_F(EditShapes, RefusedCutsChangeNothing) {
  struct Case {
    const char* name;
    LineGeometry boundary;
    const char* message;
  };
  const Case cases[] = {
      {"at the end", {100, -5, 100, 5}, "切断不可能です。"},
      {"outside", {150, -5, 150, 5}, "切断不可能です。"},
      {"parallel", {0, 5, 50, 5}, "この直線とは平行です。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui.messages.clear();
    const std::int32_t line = Line(0, 0, 100, 0);
    const std::int32_t boundary = Line(c.boundary.x1, c.boundary.y1, c.boundary.x2, c.boundary.y2);
    const std::int32_t count = d().Count(), groups = UndoGroups();
    Start(kCut);
    Pick(line, 10, 0);
    Pick(boundary, c.boundary.x1, c.boundary.y1);
    EXPECT_EQ(Messages(), std::vector<std::string>{c.message});
    EXPECT_EQ(d().Count(), count);
    EXPECT_EQ(UndoGroups(), groups);
    ExpectLine(line, {0, 0, 100, 0});
  }
}

// A cut needs one more slot: at the entity limit it is refused before anything is logged.
class EditShapesAtTheLimit : public EditShapes {
 public:
  EditShapesAtTheLimit() { limits = {3, 299}; }
};

TEST_F(EditShapesAtTheLimit, CutAtTheEntityLimitChangesNothing) {
  const std::int32_t line = Line(0, 0, 100, 0);
  const std::int32_t boundary = Line(40, -5, 40, 5);
  d().AddPoint(true, 70, 40);
  ASSERT_EQ(d().Count(), 3);
  Start(kCut);
  Pick(line, 10, 0);
  Pick(boundary, 40, 2);
  EXPECT_EQ(Messages(), std::vector<std::string>{"要素量超過"});
  EXPECT_EQ(UndoGroups(), 0);
  ExpectLine(line, {0, 0, 100, 0});
}

// The chamfer line and the fillet arc need a slot: at the limit the capacity message shows
// and neither the elements nor the journal change.
TEST_F(EditShapesAtTheLimit, ChamferAndFilletAtTheEntityLimitChangeNothing) {
  const std::int32_t a = Line(0, 0, 50, 0);
  const std::int32_t b = Line(0, 0, 0, 50);
  d().AddPoint(true, 70, 40);
  for (std::int32_t code : {kChamfer, kFillet}) {
    SCOPED_TRACE(code);
    ui.messages.clear();
    Start(code);
    Pick(a, 40, 0);
    Pick(b, 0, 40);
    Number(10);
    Event(kEventFreeClick, 4, 4);
    EXPECT_EQ(Messages(), std::vector<std::string>{kCapacityExceededText});
    EXPECT_EQ(UndoGroups(), 0);
    ExpectLine(a, {0, 0, 50, 0});
    ExpectLine(b, {0, 0, 0, 50});
  }
}

// Two lines that do not reach each other: both are extended to their crossing.
TEST_F(EditShapes, CornerExtendsBothToTheirCrossing) {
  const std::int32_t a = Line(0, 0, 10, 0);
  const std::int32_t b = Line(20, 5, 20, 20);
  Start(kCorner);
  Pick(a, 2, 0);
  Pick(b, 20, 18);
  ExpectLine(a, {0, 0, 20, 0});
  ExpectLine(b, {20, 0, 20, 20});
  UndoLastGroup(*w);  // one group for both
  ExpectLine(a, {0, 0, 10, 0});
  ExpectLine(b, {20, 5, 20, 20});

  const std::int32_t c = Line(0, 40, 10, 40);
  const std::int32_t parallel = Line(0, 45, 10, 45);
  Start(kCorner);
  Pick(c, 2, 40);
  Pick(parallel, 2, 45);
  EXPECT_EQ(Messages(), std::vector<std::string>{"交点が存在しません。"});
  EXPECT_EQ(w->session().step, 1);
}

// Two segments meeting at a right angle at the origin: four chamfers and four fillets are
// offered; the one clicked inside the corner keeps both far parts and joins them. Undo gives
// the elements back first, then removes the new line or arc.
TEST_F(EditShapes, ChamferAndFilletTakeTheSolutionNearestTheClick) {
  struct Case {
    std::int32_t code;
    double size;
    int kind;
  };
  const Case cases[] = {{kChamfer, 10, kEntityLine}, {kFillet, 10, kEntityArc}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const std::int32_t a = Line(0, 0, 50, 0);
    const std::int32_t b = Line(0, 0, 0, 50);
    const std::int32_t groups = UndoGroups();
    Start(c.code);
    Pick(a, 40, 0);
    Pick(b, 0, 40);
    EXPECT_TRUE(w->defaultSet);
    Number(c.size);
    EXPECT_EQ(w->picker().TempMarkerCount(), 4);
    EXPECT_EQ(w->pickMask(), kPickFreeClick);
    Event(kEventFreeClick, 4, 4);
    EXPECT_EQ(w->picker().TempMarkerCount(), 0);
    ExpectLine(a, {10, 0, 50, 0});
    ExpectLine(b, {0, 10, 0, 50});
    const std::int32_t added = d().Count() - 1;
    ASSERT_EQ(d().Header(added).Type(), c.kind);
    if (c.kind == kEntityArc) {
      EXPECT_NEAR(ArcOf(added).cx, 10, 1e-9);
      EXPECT_NEAR(ArcOf(added).cy, 10, 1e-9);
      EXPECT_NEAR(ArcOf(added).start, kPi, 1e-9);
      EXPECT_NEAR(ArcOf(added).end, 1.5 * kPi, 1e-9);
    } else {
      ExpectLine(added, {10, 0, 0, 10});
    }
    EXPECT_EQ(UndoGroups(), groups + 2);
    UndoLastGroup(*w);
    ExpectLine(a, {0, 0, 50, 0});
    ExpectLine(b, {0, 0, 0, 50});
    EXPECT_FALSE(d().State(added).Erased());
    UndoLastGroup(*w);
    EXPECT_TRUE(d().State(added).Erased());
    d().State(a).Set(EntityState::kErased, true);
    d().State(b).Set(EntityState::kErased, true);
  }
}

TEST_F(EditShapes, SizesAreChecked) {
  struct Case {
    std::int32_t code;
    double size;
    const char* message;  // nullptr: taken
  };
  const Case cases[] = {
      {kFillet, 1000, nullptr}, {kFillet, 0.00005, nullptr}, {kFillet, 1000.5, "Ｒ取り値が範囲外です。"},
      {kFillet, 0, "Ｒ取り値が範囲外です。"}, {kChamfer, -1, "面取り値が範囲外です。"}, {kChamfer, 1000, nullptr},
  };
  const std::int32_t a = Line(0, 0, 50, 0);
  const std::int32_t b = Line(0, 0, 0, 50);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.code << " " << c.size);
    ui.messages.clear();
    Start(c.code);
    Pick(a, 40, 0);
    Pick(b, 0, 40);
    Number(c.size);
    EXPECT_EQ(Messages(), c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
    EXPECT_EQ(w->session().step, c.message ? 3 : 4);
  }
}

TEST_F(EditShapes, AFilletThatCannotBeMadeIsRefused) {
  const std::int32_t a = Line(0, 0, 50, 0);
  const std::int32_t b = Line(0, 10, 50, 10);
  Start(kFillet);
  Pick(a, 40, 0);
  Pick(b, 40, 10);
  Number(5);
  EXPECT_EQ(Messages(), std::vector<std::string>{"Ｒ取りは不可能です。"});
  EXPECT_EQ(w->session().step, 1);
  EXPECT_EQ(UndoGroups(), 0);
}

// The choosing step takes a free click only; anything else beeps, after the markers went.
TEST_F(EditShapes, TheChoiceWaitsForAClick) {
  const std::int32_t a = Line(0, 0, 50, 0);
  const std::int32_t b = Line(0, 0, 0, 50);
  Start(kChamfer);
  Pick(a, 40, 0);
  Pick(b, 0, 40);
  Number(5);
  Event(kEventRightClick, 1, 1);
  EXPECT_EQ(ui.beeps, 1);
  EXPECT_EQ(w->picker().TempMarkerCount(), 0);
  EXPECT_EQ(w->session().step, 4);
  Event(kEventFreeClick, 2, 2);
  ExpectLine(a, {5, 0, 50, 0});
}

}  // namespace edit_trim_corner_test
}  // namespace orvel
