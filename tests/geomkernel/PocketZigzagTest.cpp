// Zigzag pocketing: the cells of a region, the direction of the passes, the start point rules,
// the failure results, and the no-gouging sweep of every emitted path.
#include <gtest/gtest.h>

#include <cmath>

#include "PocketGougeCheck.h"
#include "PocketTestSupport.h"
#include "geomkernel/loops/LoopEdits.h"
#include "geomkernel/loops/LoopQueries.h"
#include "geomkernel/loops/LoopRepairs.h"
#include "geomkernel/numerics/GeoTolerance.h"
#include "geomkernel/pocketing/PocketCoverage.h"
#include "geomkernel/pocketing/ZigzagCells.h"
#include "geomkernel/pocketing/ZigzagEngine.h"
#include "geomkernel/pocketing/ZigzagPasses.h"

namespace orvel::test {
namespace pocket_zigzag_test {

class PocketZigzagTest : public MillingResolutionTest {};

// The start cases (splitting the cell at an inside start point, the line from an outside one)
// belong to the start preparation; while it only starts the first cell at its own start, the
// tests of those cases have nothing to check.
bool StartPreparationSplitsCells() {
  const RegionListPtr pocket(PocketOf(Rect(0, 0, 10, 10)));
  const LoopListPtr cells(DecomposeIntoCells(NodeRegion(ListFirst(pocket.get())), 0, 0, 1, nullptr));
  const LoopListPtr paths(ListNew());
  const GeoPoint p{5, 5};
  PrepareZigzagStart(cells.get(), &p, false, p, paths.get());
  const bool split = ListCount(cells.get()) > 1;
  return split;
}


int CellCount(const Polygon& outer, const std::vector<Polygon>& islands) {
  const RegionListPtr r(PocketOf(outer, islands));
  const LoopListPtr cells(DecomposeIntoCells(NodeRegion(ListFirst(r.get())), 0, 0, 1, nullptr));
  int n = cells.get() ? ListCount(cells.get()) : -1;
  return n;
}

TEST_F(PocketZigzagTest, CellCounts) {
  EXPECT_EQ(CellCount(Rect(0, 0, 10, 5), {}), 1);
  EXPECT_EQ(CellCount(Rect(0, 0, 40, 30), {Rect(10, 10, 20, 20)}), 4);
  // A U opening upward: two arms and the part below the inner bottom edge.
  EXPECT_EQ(CellCount({{0, 0}, {30, 0}, {30, 30}, {20, 30}, {20, 10}, {10, 10}, {10, 30}, {0, 30}}, {}), 3);
}

// Every line edge of every path longer than twice the step and not along the boundary of the
// tool-centre region runs along the given direction.
void ExpectPassesAlong(const Toolpath* t, const GeoList* centre, double angle, double step) {
  int passes = 0;
  for (GeoListNode* n = ListFirst(t->elements); n; n = ListNext(n)) {
    if (NodeElement(n)->kind != ToolpathLoop) continue;
    auto* loop = static_cast<GeoLoop*>(NodeElement(n)->data);
    for (GeoListNode* e = ListFirst(loop->edges); e; e = ListNext(e)) {
      GeoPoint a, b;
      EdgeStartPoint(NodeEdge(e), &a);
      EdgeEndPoint(NodeEdge(e), &b);
      // Boundary links between passes one step apart run up to step / sin(angle to the side).
      const double len = PointDistance2(a, b);
      if (len <= 2 * step + 1e-6) continue;
      const GeoPoint mid{(a.x + b.x) / 2, (a.y + b.y) / 2};
      if (ClassifyPointInRegion(NodeRegion(ListFirst(centre)), mid) != kPointInside) continue;
      ++passes;
      const double cross = (b.x - a.x) * std::sin(angle) - (b.y - a.y) * std::cos(angle);
      EXPECT_NEAR(cross / len, 0, 1e-9) << a.x << "," << a.y << " -> " << b.x << "," << b.y;
    }
  }
  EXPECT_GT(passes, 3);
}

TEST_F(PocketZigzagTest, PassesFollowTheAngle) {
  for (double deg : {0.0, 90.0, 30.0}) {
    const RegionListPtr pocket(PocketOf(Rect(0, 0, 60, 40)));
    const RegionListPtr centre(ToolCentreRegions(pocket.get(), 3));
    const double a = deg * M_PI / 180;
    const PocketOptionsPtr o(MillingOptions(2, 3, a));
    const ToolpathPtr t(NewToolpath());
    ASSERT_EQ(PocketZigzag(centre.get(), o.get(), t.get()), 1) << deg;
    ExpectPassesAlong(t.get(), centre.get(), a, 2);
    ExpectNoGouge(pocket.get(), t.get(), 3, "zigzag rectangle " + std::to_string(static_cast<int>(deg)));
  }
}

TEST_F(PocketZigzagTest, IslandsAndShapesStayInsideThePocket) {
  struct Case {
    const char* name;
    Polygon outer;
    std::vector<Polygon> islands;
  } cases[] = {
      {"island", Rect(0, 0, 60, 40), {Rect(20, 15, 35, 25)}},
      {"two islands", Rect(0, 0, 80, 40), {Rect(10, 10, 25, 30), Rect(50, 12, 65, 28)}},
      {"U", {{0, 0}, {60, 0}, {60, 50}, {40, 50}, {40, 20}, {20, 20}, {20, 50}, {0, 50}}, {}},
  };
  for (const Case& c : cases) {
    for (double deg : {0.0, 45.0}) {
      const RegionListPtr pocket(PocketOf(c.outer, c.islands));
      const RegionListPtr centre(ToolCentreRegions(pocket.get(), 2.5));
      const PocketOptionsPtr o(MillingOptions(2, 2.5, deg * M_PI / 180));
      const ToolpathPtr t(NewToolpath());
      EXPECT_EQ(PocketZigzag(centre.get(), o.get(), t.get()), 1) << c.name;
      ExpectNoGouge(pocket.get(), t.get(), 2.5, std::string("zigzag ") + c.name + " " + std::to_string(int(deg)));
    }
  }
}

// Arcs all round: a round pocket with a round island off its centre, at angles that put the
// cuts through the island's top and bottom and through points along the arcs.
TEST_F(PocketZigzagTest, RoundPocketWithRoundIslandStaysInside) {
  for (double deg : {0.0, 30.0, 90.0}) {
    const RegionListPtr pocket(ListNew());
    GeoRegion* r = CircleRegion(GeoPoint{0, 0}, 20);
    GeoLoop* island = CircleLoop(GeoPoint{5, 3}, 6);
    OrientLoop(island, false);
    island->owner = r;
    ListAppend(r->loops, island);
    ListAppend(pocket.get(), r);
    const RegionListPtr centre(ToolCentreRegions(pocket.get(), 1.5));
    const PocketOptionsPtr o(MillingOptions(1.2, 1.5, deg * M_PI / 180));
    const ToolpathPtr t(NewToolpath());
    EXPECT_EQ(PocketZigzag(centre.get(), o.get(), t.get()), 1) << deg;
    ExpectNoGouge(pocket.get(), t.get(), 1.5, "zigzag round " + std::to_string(static_cast<int>(deg)));
  }
}

TEST_F(PocketZigzagTest, StartPointInsideSplitsTheCellAtItsHeight) {
  ASSERT_TRUE(StartPreparationSplitsCells());
  const RegionListPtr pocket(PocketOf(Rect(0, 0, 60, 40)));
  const RegionListPtr centre(ToolCentreRegions(pocket.get(), 3));
  const PocketOptionsPtr o(MillingOptions(2, 3));
  SetPocketStartPoint(o.get(), GeoPoint{30, 20});
  const ToolpathPtr t(NewToolpath());
  ASSERT_EQ(PocketZigzag(centre.get(), o.get(), t.get()), 1);
  EXPECT_EQ(GetPocketStartPoint(o.get(), nullptr), 1);
  // The first path starts at the start point.
  GeoPoint s;
  ASSERT_TRUE(ToolpathStartPoint(t.get(), &s));
  EXPECT_NEAR(s.x, 30, 1e-9);
  EXPECT_NEAR(s.y, 20, 1e-9);
  ExpectNoGouge(pocket.get(), t.get(), 3, "zigzag start inside");
}

// Heights of the horizontal line edges longer than minLen that run through the region's
// interior (runs along its boundary are not passes), in order of first appearance, over the
// given paths.
std::vector<double> PassHeights(const GeoList* paths, const GeoRegion* region, double minLen) {
  std::vector<double> ys;
  for (GeoListNode* n = ListFirst(paths); n; n = ListNext(n)) {
    for (GeoListNode* e = ListFirst(NodeLoop(n)->edges); e; e = ListNext(e)) {
      GeoPoint a, b;
      EdgeStartPoint(NodeEdge(e), &a);
      EdgeEndPoint(NodeEdge(e), &b);
      if (std::fabs(a.y - b.y) > 1e-9 || std::fabs(a.x - b.x) <= minLen) continue;
      if (ClassifyPointInRegion(region, GeoPoint{(a.x + b.x) / 2, a.y}) != kPointInside) continue;
      bool seen = false;
      for (double y : ys) seen = seen || std::fabs(y - a.y) <= 1e-7;
      if (!seen) ys.push_back(a.y);
    }
  }
  return ys;
}

void ExpectHeights(const std::vector<double>& got, const std::vector<double>& want, const char* what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-7) << what << " pass " << i;
}

// Tool centres in (3,3)-(57,37), start at height 20, step 2: the part above is swept upward
// from the start line one step apart (20 .. 36; 38 lies beyond the top), then the part below
// downward (18 .. 4; 2 lies below the bottom).
TEST_F(PocketZigzagTest, StartPointPassesAreOneStepApartFromTheStartLine) {
  ASSERT_TRUE(StartPreparationSplitsCells());
  const RegionListPtr pocket(PocketOf(Rect(0, 0, 60, 40)));
  const RegionListPtr centre(ToolCentreRegions(pocket.get(), 3));
  GeoPoint start{30, 20};
  const LoopListPtr paths(ZigzagRegion(NodeRegion(ListFirst(centre.get())), 2, 3, 0, &start));
  ASSERT_NE(paths.get(), nullptr);
  std::vector<double> want;
  for (double y = 20; y <= 36; y += 2) want.push_back(y);
  for (double y = 18; y >= 4; y -= 2) want.push_back(y);
  ExpectHeights(PassHeights(paths.get(), NodeRegion(ListFirst(centre.get())), 4), want, "start inside");
}

// A start point on a line that meets no cell starts no pass of the region; the pocket leaves
// such a start out and clears the region from its own start, as contour-parallel pocketing does,
// and keeps the start in the options.
TEST_F(PocketZigzagTest, StartPointOnALineMeetingNoCellGivesNoPassAndThePocketStartsWithout) {
  ASSERT_TRUE(StartPreparationSplitsCells());
  const RegionListPtr pocket(PocketOf(Rect(0, 0, 60, 40)));
  const GeoPoint start{30, 100};
  const LoopListPtr paths(ZigzagRegion(NodeRegion(ListFirst(pocket.get())), 2, 1, 0, &start));
  ASSERT_NE(paths.get(), nullptr);
  EXPECT_EQ(ListCount(paths.get()), 0);
  const PocketOptionsPtr o(MillingOptions(2, 1));
  SetPocketStartPoint(o.get(), start);
  const ToolpathPtr t(NewToolpath());
  EXPECT_EQ(PocketZigzag(pocket.get(), o.get(), t.get()), 1);
  GeoPoint first;
  ASSERT_TRUE(ToolpathStartPoint(t.get(), &first));
  EXPECT_NE(ClassifyPointInRegion(NodeRegion(ListFirst(pocket.get())), first), kPointOutside);
  EXPECT_EQ(GetPocketStartPoint(o.get(), nullptr), 1);
}

// A hatch spacing of 0 would ask for passes without end: the failure result, nothing emitted.
TEST_F(PocketZigzagTest, ZeroStepFailsAndEmitsNothing) {
  const RegionListPtr pocket(PocketOf(Rect(0, 0, 60, 40)));
  for (double step : {0.0, -2.0}) {
    const PocketOptionsPtr o(MillingOptions(step, 1));
    const ToolpathPtr t(NewToolpath());
    EXPECT_EQ(PocketZigzag(pocket.get(), o.get(), t.get()), 0);
    EXPECT_EQ(ToolpathElementCount(t.get()), 0);
  }
  EXPECT_EQ(HatchRegion(NodeRegion(ListFirst(pocket.get())), nullptr, 0, 0), nullptr);
}

TEST_F(PocketZigzagTest, HatchRegionPairsSegmentsAroundAnIsland) {
  const RegionListPtr pocket(PocketOf(Rect(0, 0, 40, 30), {Rect(10, 10, 20, 20)}));
  GeoPoint origin{0, 15};
  HatchSet* h = HatchRegion(NodeRegion(ListFirst(pocket.get())), &origin, 10, 0);
  ASSERT_NE(h, nullptr);
  // Lines at y = 5 and 25 give one segment each, y = 15 two (left and right of the island);
  // the lines on the top and bottom edges run along the boundary.
  int at15 = 0;
  for (int i = 0; i < h->count; ++i) at15 += std::fabs(h->points[i].y - 15) < 1e-9;
  EXPECT_EQ(at15, 4);
  EXPECT_EQ(h->count % 2, 0);
  FreeHatchSet(h);
}

// The line through the apex touches the boundary at one point: no segment there.
TEST_F(PocketZigzagTest, HatchLineTouchingAtOnePointGivesNoSegment) {
  const RegionListPtr pocket(PocketOf({{0, 0}, {10, 0}, {5, 5}}));
  GeoPoint origin{0, 0};
  HatchSet* h = HatchRegion(NodeRegion(ListFirst(pocket.get())), &origin, 2.5, 0);
  ASSERT_NE(h, nullptr);
  int atApex = 0, atMiddle = 0;
  for (int i = 0; i < h->count; ++i) {
    atApex += std::fabs(h->points[i].y - 5) < 1e-9;
    atMiddle += std::fabs(h->points[i].y - 2.5) < 1e-9;
  }
  EXPECT_EQ(atApex, 0);
  EXPECT_EQ(atMiddle, 2);
  FreeHatchSet(h);
}

// What the passes leave is cleared before the pocket is reported done: two spikes narrower than
// a step point left and right between the same hatch lines, and the links run along one side
// only, so one spike's tip lies far from every pass of the region's sweep. The whole pocket gets
// moves into both tips, judged by the test's own sampling of the pocket the tool clears.
TEST_F(PocketZigzagTest, StockLeftBesideThePassesIsClearedBeforeThePocketIsDone) {
  const Polygon spiky = {{0, 0},       {20, 0},  {20, 9.0}, {60, 9.6}, {20, 10.2},
                         {20, 20},     {0, 20},  {0, 10.2}, {-40, 9.6}, {0, 9.0}};
  const PocketOptionsPtr o(MillingOptions(1.5, 1));
  const RegionListPtr unchecked(PocketOf(spiky));
  const ToolpathPtr swept(NewToolpath());
  ASSERT_EQ(PocketZigzagRegion(NodeRegion(ListFirst(unchecked.get())), o.get(), swept.get()), 1);
  ASSERT_FALSE(PathCoversRegions(unchecked.get(), swept.get(), 0.5, 1 + 1e-5));
  const RegionListPtr centre(PocketOf(spiky));
  const ToolpathPtr t(NewToolpath());
  ASSERT_EQ(PocketZigzag(centre.get(), o.get(), t.get()), 1);
  // The pocket whose tool-centre region the spiky polygon is.
  const RegionListPtr pocket(ToolCentreRegions(centre.get(), -1));
  const CoverageReport c = CheckCoverage(pocket.get(), t.get(), 1, 0.05);
  EXPECT_GT(c.sampled, 0);
  EXPECT_EQ(c.uncovered, 0) << c.Describe();
  const ClearanceReport g = CheckClearance(pocket.get(), t.get(), 1);
  EXPECT_GE(g.leastClearance, 1 - 0.01) << g.Describe();
}

TEST_F(PocketZigzagTest, EmptyRegionListGivesMinusFive) {
  const PocketOptionsPtr o(MillingOptions(1, 1));
  const ToolpathPtr t(NewToolpath());
  EXPECT_EQ(PocketZigzag(nullptr, o.get(), t.get()), -5);
}

}  // namespace pocket_zigzag_test
}  // namespace orvel::test
