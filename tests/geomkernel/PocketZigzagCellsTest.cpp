// Zigzag cells: the number and shape of the cells of typical regions, the cut edges and their
// partners in the neighbouring cells, the cut-side flags, and the defining property that every
// horizontal line meets a cell in at most one interval.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "PocketTestSupport.h"
#include "geomkernel/curves/CurveConstruct.h"
#include "geomkernel/loops/LoopEdits.h"
#include "geomkernel/loops/LoopQueries.h"
#include "geomkernel/loops/LoopRepairs.h"
#include "geomkernel/numerics/GeoTolerance.h"
#include "geomkernel/pocketing/ZigzagCells.h"
#include "geomkernel/pocketing/ZigzagPasses.h"

namespace orvel::test {
namespace pocket_zigzag_cells_test {

class ZigzagCellsTest : public MillingResolutionTest {};

struct CutEdge {
  GeoPoint a, b;
  uint32_t flags;
  int cell;
};

std::vector<CutEdge> CutEdges(const GeoList* cells) {
  std::vector<CutEdge> out;
  int i = 0;
  for (GeoListNode* c = ListFirst(cells); c; c = ListNext(c), ++i)
    for (GeoListNode* n = ListFirst(NodeLoop(c)->edges); n; n = ListNext(n)) {
      const GeoEdge* e = NodeEdge(n);
      if (!(e->flags & (kCellCutAbove | kCellCutBelow))) continue;
      CutEdge k{{}, {}, e->flags, i};
      EdgeStartPoint(e, &k.a);
      EdgeEndPoint(e, &k.b);
      out.push_back(k);
    }
  return out;
}

bool Near(const GeoPoint& p, double x, double y) { return std::fabs(p.x - x) < 1e-7 && std::fabs(p.y - y) < 1e-7; }

// The checks every decomposition must pass: counter-clockwise cells that add up to the region,
// horizontal cut edges flagged by their direction, each matched by exactly one reversed edge of
// another cell, and no horizontal line meeting a cell twice.
void ExpectSoundCells(const GeoRegion* region, const GeoList* cells, const std::string& name) {
  double regionArea = 0;
  for (GeoListNode* l = ListFirst(region->loops); l; l = ListNext(l)) regionArea += LoopSignedArea(NodeLoop(l));
  double sum = 0;
  for (GeoListNode* c = ListFirst(cells); c; c = ListNext(c)) {
    const GeoLoop* cell = NodeLoop(c);
    const double a = LoopSignedArea(cell);
    EXPECT_GT(a, 0) << name;
    EXPECT_TRUE(cell->closed) << name;
    sum += a;
    HatchSet* h = HatchLoop(cell, nullptr, 0.173, 0);
    ASSERT_NE(h, nullptr) << name;
    for (int i = 0; i + 2 < h->count; i += 2)
      EXPECT_GT(std::fabs(h->points[i + 2].y - h->points[i].y), 1e-9) << name << ": a line meets a cell twice";
    FreeHatchSet(h);
  }
  EXPECT_NEAR(sum, regionArea, 1e-6 * std::fabs(regionArea)) << name;
  const std::vector<CutEdge> cuts = CutEdges(cells);
  for (const CutEdge& k : cuts) {
    EXPECT_NEAR(k.a.y, k.b.y, 1e-9) << name;
    EXPECT_EQ(k.flags & (kCellCutAbove | kCellCutBelow), k.b.x > k.a.x ? kCellCutBelow : kCellCutAbove) << name;
    EXPECT_EQ(k.flags & kCellCutPending, 0u) << name;
    int partners = 0;
    for (const CutEdge& o : cuts)
      if (o.cell != k.cell && PointsCoincide(o.a, k.b) && PointsCoincide(o.b, k.a)) ++partners;
    EXPECT_EQ(partners, 1) << name << " cut " << k.a.x << "," << k.a.y << " -> " << k.b.x << "," << k.b.y;
  }
}

GeoRegion* RegionWithCircleIsland(const Polygon& outer, const GeoPoint& c, double r) {
  const ListPtr l(PocketOf(outer));
  GeoRegion* region = NodeRegion(ListFirst(l.get()));
  GeoRegion* circle = CircleRegion(c, r);
  GeoLoop* island = NodeLoop(ListFirst(circle->loops));
  ListRemoveFirst(circle->loops);
  FreeRegionShell(circle);
  ReverseLoop(island);
  island->owner = region;
  ListAppend(region->loops, island);
  return region;
}

TEST_F(ZigzagCellsTest, ConvexRegionIsOneCopyOfItsOuterLoop) {
  const RegionListPtr r(PocketOf({{0, 0}, {10, 0}, {14, 6}, {5, 9}, {-2, 4}}));
  const LoopListPtr cells(DecomposeIntoCells(NodeRegion(ListFirst(r.get())), 0, 0, 1, nullptr));
  ASSERT_NE(cells.get(), nullptr);
  ASSERT_EQ(ListCount(cells.get()), 1);
  EXPECT_EQ(ListCount(NodeLoop(ListFirst(cells.get()))->edges), 5);
  EXPECT_TRUE(CutEdges(cells.get()).empty());
  ExpectSoundCells(NodeRegion(ListFirst(r.get())), cells.get(), "convex");
}

// The cuts of each case: heights and the x range they cover, to the left or right of an island.
TEST_F(ZigzagCellsTest, CutsRunFromTurningPointsToTheNearestBoundary) {
  struct Case {
    const char* name;
    Polygon outer;
    std::vector<Polygon> islands;
    int cells;
    std::vector<std::pair<GeoPoint, GeoPoint>> cuts;  // as the cell above sees them (+x)
  } cases[] = {
      {"island", Rect(0, 0, 40, 30), {Rect(10, 10, 20, 20)}, 4,
       {{{0, 20}, {10, 20}}, {{20, 20}, {40, 20}}, {{0, 10}, {10, 10}}, {{20, 10}, {40, 10}}}},
      {"U", {{0, 0}, {30, 0}, {30, 30}, {20, 30}, {20, 10}, {10, 10}, {10, 30}, {0, 30}}, {}, 3,
       {{{0, 10}, {10, 10}}, {{20, 10}, {30, 10}}}},
      {"n", {{0, 0}, {10, 0}, {10, 20}, {20, 20}, {20, 0}, {30, 0}, {30, 30}, {0, 30}}, {}, 3,
       {{{0, 20}, {10, 20}}, {{20, 20}, {30, 20}}}},
      {"two islands", Rect(0, 0, 80, 40), {Rect(10, 10, 25, 30), Rect(50, 12, 65, 28)}, 7,
       {{{0, 30}, {10, 30}}, {{25, 30}, {80, 30}}, {{0, 10}, {10, 10}}, {{25, 10}, {80, 10}},
        {{25, 28}, {50, 28}}, {{65, 28}, {80, 28}}, {{25, 12}, {50, 12}}, {{65, 12}, {80, 12}}}},
  };
  for (const Case& c : cases) {
    const RegionListPtr r(PocketOf(c.outer, c.islands));
    GeoRegion* region = NodeRegion(ListFirst(r.get()));
    const LoopListPtr cells(DecomposeIntoCells(region, 0, 0, 1, nullptr));
    ASSERT_NE(cells.get(), nullptr) << c.name;
    EXPECT_EQ(ListCount(cells.get()), c.cells) << c.name;
    ExpectSoundCells(region, cells.get(), c.name);
    // Cut edges of one cut may be split where a cell corner lies on them; compare covered spans.
    std::vector<CutEdge> up;
    for (const CutEdge& k : CutEdges(cells.get()))
      if (k.flags & kCellCutBelow) up.push_back(k);
    for (const auto& [a, b] : c.cuts) {
      double covered = 0;
      for (const CutEdge& k : up)
        if (std::fabs(k.a.y - a.y) < 1e-7 && k.a.x >= a.x - 1e-7 && k.b.x <= b.x + 1e-7) covered += k.b.x - k.a.x;
      EXPECT_NEAR(covered, b.x - a.x, 1e-7) << c.name << " cut at y " << a.y << " from x " << a.x;
    }
    double total = 0, expected = 0;
    for (const CutEdge& k : up) total += k.b.x - k.a.x;
    for (const auto& [a, b] : c.cuts) expected += b.x - a.x;
    EXPECT_NEAR(total, expected, 1e-7) << c.name << ": no other cuts";
  }
}

TEST_F(ZigzagCellsTest, CircularIslandIsCutThroughItsTopAndBottomOnBothSides) {
  const RegionPtr region(RegionWithCircleIsland(Rect(0, 0, 40, 30), GeoPoint{20, 15}, 5));
  const LoopListPtr cells(DecomposeIntoCells(region.get(), 0, 0, 1, nullptr));
  ASSERT_NE(cells.get(), nullptr);
  EXPECT_EQ(ListCount(cells.get()), 4);
  ExpectSoundCells(region.get(), cells.get(), "circle");
  int ends[4] = {0, 0, 0, 0};  // right of top, left of top, right of bottom, left of bottom
  for (const CutEdge& k : CutEdges(cells.get())) {
    if (!(k.flags & kCellCutBelow)) continue;
    ends[0] += Near(k.a, 20, 20) && Near(k.b, 40, 20);
    ends[1] += Near(k.a, 0, 20) && Near(k.b, 20, 20);
    ends[2] += Near(k.a, 20, 10) && Near(k.b, 40, 10);
    ends[3] += Near(k.a, 0, 10) && Near(k.b, 20, 10);
  }
  for (int e : ends) EXPECT_EQ(e, 1);
}

TEST_F(ZigzagCellsTest, RegionIsTurnedBackUnchangedAndAGivenListIsAppendedTo) {
  const RegionListPtr r(PocketOf(Rect(0, 0, 40, 30), {Rect(10, 10, 20, 20)}));
  GeoRegion* region = NodeRegion(ListFirst(r.get()));
  const LoopListPtr cells(ListNew());
  const RegionListPtr convex(PocketOf(Rect(100, 0, 110, 10)));
  ASSERT_EQ(DecomposeIntoCells(NodeRegion(ListFirst(convex.get())), 0, 0, 1, cells.get()), cells.get());
  ASSERT_EQ(DecomposeIntoCells(region, 0, 0, 1, cells.get()), cells.get());
  EXPECT_EQ(ListCount(cells.get()), 5);
  const GeoBox b = NodeLoop(ListFirst(region->loops))->box;
  EXPECT_NEAR(b.xmin, 0, 1e-12);
  EXPECT_NEAR(b.ymax, 30, 1e-12);
  for (GeoListNode* l = ListFirst(region->loops); l; l = ListNext(l)) EXPECT_EQ(NodeLoop(l)->links, nullptr);
}

// One pass turned half round cuts to the left only: the U's left arm is cut off, the right one
// stays joined to the bottom.
TEST_F(ZigzagCellsTest, OneTurnedPassCutsToTheLeft) {
  const RegionListPtr r(PocketOf({{0, 0}, {30, 0}, {30, 30}, {20, 30}, {20, 10}, {10, 10}, {10, 30}, {0, 30}}));
  GeoRegion* region = NodeRegion(ListFirst(r.get()));
  ListRemoveFirst(r.get());
  std::vector<GeoLoop*> loops;
  for (GeoListNode* l = ListFirst(region->loops); l; l = ListNext(l)) loops.push_back(NodeLoop(l));
  const LoopListPtr cells(CutCellsOnce(region, 0, nullptr));
  ASSERT_NE(cells.get(), nullptr);
  ASSERT_EQ(ListCount(cells.get()), 2);
  double areas[2];
  int i = 0;
  for (GeoListNode* c = ListFirst(cells.get()); c; c = ListNext(c)) areas[i++] = LoopSignedArea(NodeLoop(c));
  std::sort(areas, areas + 2);
  EXPECT_NEAR(areas[0], 200, 1e-6);  // the left arm, 10 x 20
  EXPECT_NEAR(areas[1], 500, 1e-6);  // bottom 30 x 10 and right arm
  // The region record is gone; its loops are still ours.
  for (GeoLoop* l : loops) FreeLoop(l);
}

// The top of this outline dips into a round notch whose bottom V (10, 8) is the joint of two
// arcs, both horizontal there. With vertex mode 0 such a joint counts when the nearest edges
// before and after it that leave its height lie on one side: here the two arcs themselves, both
// above it (the line before the first arc dips below V's height, but it is not the nearest).
// So V gets its cut to the right, across to the slanted side at x = 13 1/3.
TEST_F(ZigzagCellsTest, VertexModeZeroLooksAtTheArcsMeetingAtTheVertex) {
  const double q = -std::tan(M_PI / 8);  // bulge of a clockwise quarter circle
  struct Piece {
    GeoPoint a, b;
    double bulge;
  } pieces[] = {
      {{0, 0}, {20, 0}, 0},      {{20, 0}, {20, 4}, 0},  {{20, 4}, {16, 4}, 0}, {{16, 4}, {12, 10}, 0},
      {{12, 10}, {10, 8}, q},    {{10, 8}, {8, 10}, q},  {{8, 10}, {0, 10}, 0}, {{0, 10}, {0, 0}, 0},
  };
  GeoList* edges = ListNew();
  for (const Piece& p : pieces)
    ListAppend(edges, NewEdge(nullptr, p.bulge == 0 ? NewLineCurve(p.a, p.b) : NewArcCurveFromBulge(p.a, p.b, p.bulge), 1));
  GeoList* loops = ListNew();
  ListAppend(loops, NewLoop(nullptr, edges));
  const RegionPtr region(NewRegion(loops));
  ASSERT_GT(RegionArea(region.get()), 0);
  const LoopListPtr cells(DecomposeIntoCells(region.get(), 0, 0, 0, nullptr));
  ASSERT_NE(cells.get(), nullptr);
  ExpectSoundCells(region.get(), cells.get(), "notch");
  int rightOfV = 0;
  for (const CutEdge& k : CutEdges(cells.get()))
    rightOfV += (k.flags & kCellCutBelow) && Near(k.a, 10, 8) && Near(k.b, 40.0 / 3, 8);
  EXPECT_EQ(rightOfV, 1);
}

// Each cut edge becomes the twin of its reversed partner in the neighbouring cell, both ways.
TEST_F(ZigzagCellsTest, CutEdgesArePairedAsTwins) {
  const RegionPtr region(RegionWithCircleIsland(Rect(0, 0, 40, 30), GeoPoint{20, 15}, 5));
  const LoopListPtr cells(DecomposeIntoCells(region.get(), 0, 0, 1, nullptr));
  ASSERT_NE(cells.get(), nullptr);
  PairCutEdges(cells.get());
  int cuts = 0;
  for (GeoListNode* c = ListFirst(cells.get()); c; c = ListNext(c))
    for (GeoListNode* n = ListFirst(NodeLoop(c)->edges); n; n = ListNext(n)) {
      const GeoEdge* e = NodeEdge(n);
      if (!(e->flags & (kCellCutAbove | kCellCutBelow))) {
        EXPECT_EQ(e->twin, nullptr);
        continue;
      }
      ++cuts;
      ASSERT_NE(e->twin, nullptr);
      EXPECT_EQ(e->twin->twin, e);
      EXPECT_NE(e->twin->owner, e->owner);
      GeoPoint a, b, ta, tb;
      EdgeStartPoint(e, &a);
      EdgeEndPoint(e, &b);
      EdgeStartPoint(e->twin, &ta);
      EdgeEndPoint(e->twin, &tb);
      EXPECT_TRUE(PointsCoincide(a, tb) && PointsCoincide(b, ta));
      EXPECT_NE(e->flags & (kCellCutAbove | kCellCutBelow), e->twin->flags & (kCellCutAbove | kCellCutBelow));
    }
  EXPECT_EQ(cuts, 8);
}

}  // namespace pocket_zigzag_cells_test
}  // namespace orvel::test
