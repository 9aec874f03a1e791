// Contour-parallel pocketing: the offset tree's shape, the start point rules, the failure
// results, and the no-gouging sweep of every emitted path.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "PocketGougeCheck.h"
#include "PocketTestSupport.h"
#include "geomkernel/loops/LoopQueries.h"
#include "geomkernel/numerics/GeoTolerance.h"
#include "geomkernel/pocketing/PocketContour.h"
#include "geomkernel/pocketing/PocketCoverage.h"

namespace orvel::test {
namespace pocket_contour_test {

class PocketContour : public MillingResolutionTest {};

TEST_F(PocketContour, RectangleStepOneGivesThreeLevelsInOneNode) {
  const RegionListPtr r(PocketOf(Rect(0, 0, 10, 5)));
  const OffsetTreePtr root(BuildOffsetTree(NodeRegion(ListFirst(r.get())), 1, 0.5, nullptr, false, 0));
  ASSERT_NE(root.get(), nullptr);
  EXPECT_EQ(ListCount(root->loops), 3);
  EXPECT_EQ(ListCount(root->children), 0);
}

struct Case {
  const char* name;
  Polygon outer;
  std::vector<Polygon> islands;
  double radius;
  double step;
};

Polygon Dumbbell() {
  return {{0, 0}, {40, 0}, {40, 18}, {60, 18}, {60, 0}, {100, 0},
          {100, 40}, {60, 40}, {60, 22}, {40, 22}, {40, 40}, {0, 40}};
}

std::vector<Polygon> NineIslands() {
  std::vector<Polygon> v;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) v.push_back(Rect(20 + 45 * i, 15 + 27.5 * j, 35 + 45 * i, 27.5 + 27.5 * j));
  return v;
}

std::vector<Case> Cases() {
  return {
      {"rectangle", Rect(0, 0, 60, 40), {}, 3, 2},
      {"one island", Rect(0, 0, 60, 40), {Rect(20, 15, 35, 25)}, 3, 2},
      {"two islands", Rect(0, 0, 80, 40), {Rect(10, 10, 25, 30), Rect(50, 12, 65, 28)}, 2.5, 2},
      {"dumbbell splits", Dumbbell(), {}, 1.5, 1.5},
      {"L shape", {{0, 0}, {50, 0}, {50, 15}, {15, 15}, {15, 45}, {0, 45}}, {}, 2, 1.5},
      {"step above radius", Rect(0, 0, 30, 20), {}, 2, 3.5},
      // Islands whose grown sides fall exactly on offset levels.
      {"nine aligned islands", Rect(0, 0, 150, 100), NineIslands(), 2.5, 1},
      // Grown islands meeting along a stretch and crossing a third.
      {"grown islands meeting", Rect(0, 0, 94, 60),
       {Rect(44, 9, 58, 22), Rect(8, 9, 19, 20), Rect(37, 28, 49, 42), Rect(54, 27, 66, 40), Rect(15, 35, 24, 49)}, 3, 2},
      // A level's corner lands on a grown island's corner, the two sharing a side.
      {"level corner on island corner", Rect(0, 0, 74, 60),
       {Rect(39, 30, 50, 39), Rect(19, 22, 27, 26), Rect(41, 9, 49, 20)}, 3, 4},
  };
}

TEST_F(PocketContour, EveryCaseStaysInsideThePocket) {
  for (const Case& c : Cases()) {
    const RegionListPtr pocket(PocketOf(c.outer, c.islands));
    const RegionListPtr centre(ToolCentreRegions(pocket.get(), c.radius));
    ASSERT_GT(ListCount(centre.get()), 0) << c.name;
    for (int cleanup = 0; cleanup <= 1; ++cleanup) {
      const PocketOptionsPtr o(MillingOptions(c.step, c.radius));
      SetPocketCleanup(o.get(), cleanup);
      const ToolpathPtr t(NewToolpath());
      EXPECT_EQ(PocketContourParallel(centre.get(), o.get(), t.get()), 1) << c.name;
      ExpectNoGouge(pocket.get(), t.get(), c.radius, std::string(c.name) + (cleanup ? " clean-up" : ""));
      // The path ends lifted, with a rapid that has no target.
      ASSERT_GT(ToolpathElementCount(t.get()), 2);
      EXPECT_EQ(NodeElement(ListLast(t->elements))->kind, ToolpathRapid) << c.name;
    }
  }
}

TEST_F(PocketContour, DumbbellSplitsIntoTwoChildren) {
  const RegionListPtr pocket(PocketOf(Dumbbell()));
  const OffsetTreePtr root(BuildOffsetTree(NodeRegion(ListFirst(pocket.get())), 1.5, 1, nullptr, false, 0));
  ASSERT_NE(root.get(), nullptr);
  // The waist (4 wide) closes at the second level; each bell goes on as its own child.
  EXPECT_EQ(ListCount(root->children), 2);
  // The branch without the entry loop is entered by retract, rapid and entry.
  const PocketOptionsPtr o(MillingOptions(1.5, 1));
  const ToolpathPtr t(NewToolpath());
  EXPECT_EQ(PocketContourParallel(pocket.get(), o.get(), t.get()), 1);
  EXPECT_GE(CountKind(t.get(), ToolpathEntry), 1);
}

// Each bell of the dumbbell is entered from the waist's last loop: its connection lies on the
// parent's innermost loop, and the branch cut second is entered exactly there.
TEST_F(PocketContour, ChildrenAreEnteredFromTheParentsInnermostLoop) {
  const RegionListPtr pocket(PocketOf(Dumbbell()));
  const OffsetTreePtr root(BuildOffsetTree(NodeRegion(ListFirst(pocket.get())), 1.5, 1, nullptr, true, 0));
  ASSERT_NE(root.get(), nullptr);
  ASSERT_EQ(ListCount(root->children), 2);
  GeoLoop* last = static_cast<GeoLoop*>(ListLastData(root->loops));
  std::vector<GeoPoint> connections;
  for (GeoListNode* c = ListFirst(root->children); c; c = ListNext(c)) {
    const GeoPoint p = static_cast<OffsetTreeNode*>(ListData(c))->connection;
    EXPECT_LT(DistanceToLoop(last, p), 1e-6);
    connections.push_back(p);
  }
  const PocketOptionsPtr o(MillingOptions(1.5, 1));
  const ToolpathPtr t(NewToolpath());
  ASSERT_EQ(PocketContourParallel(pocket.get(), o.get(), t.get()), 1);
  bool enteredAtConnection = false;
  for (GeoListNode* e = ListFirst(t->elements); e; e = ListNext(e)) {
    if (NodeElement(e)->kind != ToolpathEntry) continue;
    const GeoPoint q = static_cast<ToolpathPointData*>(NodeElement(e)->data)->point;
    for (const GeoPoint& c : connections) enteredAtConnection = enteredAtConnection || PointsCoincide(q, c);
  }
  EXPECT_TRUE(enteredAtConnection);
  ExpectNoGouge(pocket.get(), t.get(), 0, "dumbbell entries");
}

TEST_F(PocketContour, StartPointInsidePlungesThereFirst) {
  const RegionListPtr pocket(PocketOf(Rect(0, 0, 60, 40)));
  const RegionListPtr centre(ToolCentreRegions(pocket.get(), 3));
  const PocketOptionsPtr o(MillingOptions(2, 3));
  const GeoPoint p{20, 20};
  SetPocketStartPoint(o.get(), p);
  const ToolpathPtr t(NewToolpath());
  ASSERT_EQ(PocketContourParallel(centre.get(), o.get(), t.get()), 1);
  ToolpathElement* first = NodeElement(ListFirst(t->elements));
  ASSERT_EQ(first->kind, ToolpathPlunge);
  auto* d = static_cast<ToolpathPointData*>(first->data);
  EXPECT_EQ(d->point.x, p.x);
  EXPECT_EQ(d->point.y, p.y);
  EXPECT_EQ(GetPocketStartPoint(o.get(), nullptr), 1);
  ExpectNoGouge(pocket.get(), t.get(), 3, "start inside");
}

TEST_F(PocketContour, StartPointOutsideIsDroppedAndLevelsLinked) {
  const RegionListPtr pocket(PocketOf(Rect(0, 0, 60, 40)));
  const RegionListPtr centre(ToolCentreRegions(pocket.get(), 3));
  const PocketOptionsPtr o(MillingOptions(2, 3));
  SetPocketLinkLevels(o.get(), 0);
  SetPocketStartPoint(o.get(), GeoPoint{200, 200});
  const ToolpathPtr t(NewToolpath());
  ASSERT_EQ(PocketContourParallel(centre.get(), o.get(), t.get()), 1);
  EXPECT_EQ(GetPocketStartPoint(o.get(), nullptr), 0);
  EXPECT_EQ(GetPocketLinkLevels(o.get()), 1);
  // Cutting begins at the innermost loop: the first plunge is not on the outer boundary.
  ToolpathElement* first = NodeElement(ListFirst(t->elements));
  ASSERT_EQ(first->kind, ToolpathPlunge);
  auto* d = static_cast<ToolpathPointData*>(first->data);
  EXPECT_GT(d->point.x, 3 + 1);
  EXPECT_LT(d->point.x, 57 - 1);
  EXPECT_GT(d->point.y, 3 + 1);
  EXPECT_LT(d->point.y, 37 - 1);
  ExpectNoGouge(pocket.get(), t.get(), 3, "start outside");
}

// A step at or below the tolerance, or a negative one, would grow levels without end: the
// region yields the failure result and nothing is emitted.
TEST_F(PocketContour, DegenerateStepFailsAndEmitsNothing) {
  const RegionListPtr pocket(PocketOf(Rect(0, 0, 10, 5)));
  for (double step : {0.0, -1.0, 1e-9}) {
    const PocketOptionsPtr o(MillingOptions(step, 0.5));
    const ToolpathPtr t(NewToolpath());
    EXPECT_EQ(PocketContourParallel(pocket.get(), o.get(), t.get()), 0) << step;
    EXPECT_EQ(ToolpathElementCount(t.get()), 0) << step;
  }
}

TEST_F(PocketContour, EmptyRegionListGivesMinusFive) {
  const PocketOptionsPtr o(MillingOptions(1, 1));
  const ToolpathPtr t(NewToolpath());
  EXPECT_EQ(PocketContourParallel(nullptr, o.get(), t.get()), -5);
  const ListPtr empty(ListNew());
  EXPECT_EQ(PocketContourParallel(empty.get(), o.get(), t.get()), -5);
  EXPECT_EQ(ToolpathElementCount(t.get()), 0);
}

// A region whose tree cannot be built fails the whole pocket: the result was that of the last
// region, so a region after it that cleared well had the pocket reported done.
TEST_F(PocketContour, ARegionWithoutItsTreeFailsThePocketWhereverItComes) {
  for (const bool failingFirst : {true, false}) {
    const RegionListPtr pocket(ListNew());
    const RegionListPtr rectangle(PocketOf(Rect(0, 0, 10, 5)));
    GeoRegion* empty = NewRegion(ListNew());  // no outer loop: no tree
    ListAppend(pocket.get(), failingFirst ? empty : NodeRegion(ListFirst(rectangle.get())));
    ListAppend(pocket.get(), failingFirst ? NodeRegion(ListFirst(rectangle.get())) : empty);
    ListRemoveFirst(rectangle.get());
    const PocketOptionsPtr o(MillingOptions(1, 0.5));
    const ToolpathPtr t(NewToolpath());
    EXPECT_EQ(PocketContourParallel(pocket.get(), o.get(), t.get()), 0) << failingFirst;
  }
}

// The check the driver makes before it reports success: every point of a region must lie within
// the reach of a cutting move, which a path missing its inner levels, or the path of another
// region, does not give.
TEST_F(PocketContour, APathCoversItsRegionOnlyWithItsLevels) {
  const RegionListPtr pocket(PocketOf(Rect(0, 0, 40, 20), {Rect(15, 8, 25, 12)}));
  const PocketOptionsPtr o(MillingOptions(1.5, 2));
  const ToolpathPtr t(NewToolpath());
  ASSERT_EQ(PocketContourParallel(pocket.get(), o.get(), t.get()), 1);
  const double reach = 1.5 + 1e-4;
  EXPECT_TRUE(PathCoversRegions(pocket.get(), t.get(), 1.5, reach));
  const RegionListPtr elsewhere(PocketOf(Rect(100, 0, 140, 20), {Rect(115, 8, 125, 12)}));
  EXPECT_FALSE(PathCoversRegions(elsewhere.get(), t.get(), 1.5, reach));
  // One loop alone (the first the path cuts).
  bool first = true;
  for (GeoListNode* n = ListFirst(t->elements); n;) {
    GeoListNode* next = ListNext(n);
    if (NodeElement(n)->kind == ToolpathLoop && !std::exchange(first, false)) {
      FreeToolpathElement(NodeElement(n));
      ListRemoveNode(t->elements, n);
    }
    n = next;
  }
  ASSERT_EQ(CountKind(t.get(), ToolpathLoop), 1);
  EXPECT_FALSE(PathCoversRegions(pocket.get(), t.get(), 1.5, reach));
}

// A rectangle 30 x 20 with step 3.5 and radius 2: the first level's right-angle corners lie
// beyond the tool's reach (3.5 / (sqrt(1/2) + 1) > 2), so with clean-up each corner edge gets
// an excursion to the boundary offset by the radius, and the emitted loop runs out to it and
// back.
TEST_F(PocketContour, CornersOutOfReachGetExcursions) {
  const RegionListPtr pocket(PocketOf(Rect(0, 0, 30, 20)));
  OffsetTreeNode* root = BuildOffsetTree(NodeRegion(ListFirst(pocket.get())), 3.5, 2, nullptr, false, 1);
  ASSERT_NE(root, nullptr);
  ASSERT_GE(ListCount(root->loops), 2);
  std::vector<GeoPoint> gaps;
  GeoLoop* level = static_cast<GeoLoop*>(ListData(ListSecond(root->loops)));
  for (GeoListNode* e = ListFirst(level->edges); e; e = ListNext(e))
    if (NodeEdge(e)->transition == TurnGap) gaps.push_back(NodeEdge(e)->gapPoint);
  ASSERT_EQ(gaps.size(), 4u);
  for (const GeoPoint& want : {GeoPoint{2, 2}, GeoPoint{28, 2}, GeoPoint{28, 18}, GeoPoint{2, 18}}) {
    bool found = false;
    for (const GeoPoint& g : gaps) found = found || (std::fabs(g.x - want.x) < 1e-9 && std::fabs(g.y - want.y) < 1e-9);
    EXPECT_TRUE(found) << want.x << "," << want.y;
  }
  FreeOffsetTree(root);
  // Without clean-up no corner is touched.
  root = BuildOffsetTree(NodeRegion(ListFirst(pocket.get())), 3.5, 2, nullptr, false, 0);
  ASSERT_NE(root, nullptr);
  level = static_cast<GeoLoop*>(ListData(ListSecond(root->loops)));
  for (GeoListNode* e = ListFirst(level->edges); e; e = ListNext(e)) EXPECT_NE(NodeEdge(e)->transition, TurnGap);
  FreeOffsetTree(root);
}

// Islands whose grown sides fall exactly on an offset level stay islands of that level, so
// every level of the chain lies a whole step inside the one before (a level that lost an island
// would have to be retried at a nudged step).
TEST_F(PocketContour, LevelsRunningAlongIslandsKeepTheirStep) {
  const RegionListPtr pocket(PocketOf(Rect(0, 0, 150, 100), NineIslands()));
  const RegionListPtr centre(ToolCentreRegions(pocket.get(), 2.5));
  ASSERT_EQ(ListCount(centre.get()), 1);
  const OffsetTreePtr root(BuildOffsetTree(NodeRegion(ListFirst(centre.get())), 1, 2.5, nullptr, false, 0));
  ASSERT_NE(root.get(), nullptr);
  ASSERT_GE(ListCount(root->loops), 11);
  int k = 0;
  for (GeoListNode* l = ListFirst(root->loops); l && k <= 10; l = ListNext(l), ++k)
    EXPECT_NEAR(NodeLoop(l)->box.ymin, 2.5 + k, 1e-6) << "level " << k;
}

TEST_F(PocketContour, SingleIslandVanishingAtFirstOffsetEndsTheRootChain) {
  // The ring between outer and island is 0.8 wide: one step of 1 leaves nothing.
  const RegionListPtr pocket(PocketOf(Rect(0, 0, 10, 10), {Rect(0.8, 0.8, 9.2, 9.2)}));
  const OffsetTreePtr root(BuildOffsetTree(NodeRegion(ListFirst(pocket.get())), 1, 0.5, nullptr, false, 0));
  ASSERT_NE(root.get(), nullptr);
  ASSERT_EQ(ListCount(root->loops), 2);
  EXPECT_EQ(ListCount(root->children), 0);
}

}  // namespace pocket_contour_test
}  // namespace orvel::test
