// Pocket regions: the side marks the builders leave on the edges, open sides that meet a closed
// side at an inner corner (they are closed there and stay put), the zero move, and the combined
// builder of regions and open paths with islands cut out of the paths.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "PocketTestSupport.h"
#include "geomkernel/curves/CurveConstruct.h"
#include "geomkernel/loops/LoopEdits.h"
#include "geomkernel/loops/LoopQueries.h"
#include "geomkernel/numerics/GeoTolerance.h"
#include "geomkernel/pocketing/PocketRegions.h"

namespace orvel::test {
namespace pocket_region_marks_test {

class PocketRegionMarksTest : public MillingResolutionTest {};

GeoList* PolylineCurves(const Polygon& p, bool closed) {
  GeoList* c = ListNew();
  const size_t n = p.size();
  for (size_t i = 0; i + 1 < n + (closed ? 1 : 0); ++i) ListAppend(c, NewLineCurve(p[i], p[(i + 1) % n]));
  return c;
}

std::vector<uint32_t> EdgeFlags(const GeoRegion* r) {
  std::vector<uint32_t> f;
  for (GeoListNode* l = ListFirst(r->loops); l; l = ListNext(l))
    for (GeoListNode* e = ListFirst(NodeLoop(l)->edges); e; e = ListNext(e)) f.push_back(NodeEdge(e)->flags);
  return f;
}

// Sets the flags of the outer loop's edge that starts at p.
void MarkEdgeFrom(GeoRegion* r, const GeoPoint& p, uint32_t flags) {
  for (GeoListNode* e = ListFirst(NodeLoop(ListFirst(r->loops))->edges); e; e = ListNext(e)) {
    GeoPoint s;
    if (EdgeStartPoint(NodeEdge(e), &s) && PointsCoincide(s, p)) {
      NodeEdge(e)->flags = flags;
      return;
    }
  }
  ADD_FAILURE() << "no edge starts at " << p.x << "," << p.y;
}

// Mark mode 1 or 2 leaves that mark on every edge; mode 0 leaves the edges unmarked. Without
// islands the regions are the chained ones.
TEST_F(PocketRegionMarksTest, MarkModesMarkEveryEdge) {
  const CurveListPtr square(PolylineCurves(Rect(0, 0, 10, 10), true));
  const struct {
    int mode;
    uint32_t flags;
  } rows[] = {{0, 0}, {1, SideMark1}, {2, SideMark2}};
  for (const auto& r : rows) {
    const RegionListPtr out(ListNew());
    ASSERT_EQ(BuildRegionsWithMark(square.get(), nullptr, 0, 1e-4, r.mode, out.get()), 1) << r.mode;
    ASSERT_EQ(ListCount(out.get()), 1);
    EXPECT_NEAR(RegionArea(NodeRegion(ListFirst(out.get()))), 100, 1e-9);
    EXPECT_EQ(EdgeFlags(NodeRegion(ListFirst(out.get()))), std::vector<uint32_t>(4, r.flags)) << r.mode;
  }
}

// An L-shaped pocket, 300 in area. An open side leaving the inner (clockwise) corner is closed
// there and does not move; an open side between two outer corners moves out by the offset.
TEST_F(PocketRegionMarksTest, OpenSideAtAnInnerCornerStaysClosed) {
  const Polygon l = {{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}};
  const struct {
    const char* name;
    GeoPoint openFrom;
    double area;
    int marked2;
  } rows[] = {
      {"inner corner", {10, 10}, 300, 0},
      {"outer corners", {0, 20}, 320, 3},  // the moved side (x = -1) and its two connectors
  };
  for (const auto& r : rows) {
    const RegionListPtr pocket(PocketOf(l));
    GeoRegion* region = NodeRegion(ListFirst(pocket.get()));
    OrRegionEdgeFlags(region, SideMark1);
    MarkEdgeFrom(region, r.openFrom, SideMark2);
    const RegionListPtr out(ListNew());
    ASSERT_EQ(OffsetMarkedRuns(region, 1, false, out.get()), out.get()) << r.name;
    ASSERT_EQ(ListCount(out.get()), 1) << r.name;
    const GeoRegion* moved = NodeRegion(ListFirst(out.get()));
    EXPECT_NEAR(RegionArea(moved), r.area, 1e-6) << r.name;
    int marked2 = 0;
    for (uint32_t f : EdgeFlags(moved)) marked2 += (f & SideMark2) != 0;
    EXPECT_EQ(marked2, r.marked2) << r.name;
  }
}

// A zero move appends an unchanged copy, marks and all.
TEST_F(PocketRegionMarksTest, ZeroOffsetAppendsACopy) {
  const RegionListPtr pocket(PocketOf(Rect(0, 0, 10, 10), {Rect(4, 4, 6, 6)}));
  GeoRegion* region = NodeRegion(ListFirst(pocket.get()));
  MarkEdgeFrom(region, GeoPoint{0, 0}, SideMark2);
  const RegionListPtr out(ListNew());
  ASSERT_EQ(OffsetMarkedRuns(region, 0, true, out.get()), out.get());
  ASSERT_EQ(ListCount(out.get()), 1);
  const GeoRegion* copy = NodeRegion(ListFirst(out.get()));
  EXPECT_NE(copy, region);
  EXPECT_NEAR(RegionArea(copy), 96, 1e-9);
  EXPECT_EQ(EdgeFlags(copy), EdgeFlags(region));
}

// Closed chains become regions, open ones paths oriented to start nearer the given point; with
// no region list the closed chains are paths too.
TEST_F(PocketRegionMarksTest, RegionsAndPathsFromOneCurveList) {
  const CurveListPtr curves(PolylineCurves(Rect(0, 0, 10, 10), true));
  GeoList* path = PolylineCurves({{20, 0}, {30, 0}, {30, 10}}, false);
  while (ListCount(path) > 0) {
    ListAppend(curves.get(), ListFirstData(path));
    ListRemoveFirst(path);
  }
  ListFree(path);
  const GeoPoint start{31, 11};
  const RegionListPtr regions(ListNew());
  GeoList* paths = ListNew();
  ASSERT_EQ(BuildRegionsAndPaths(curves.get(), nullptr, 0, &start, 1e-4, regions.get(), paths), 1);
  ASSERT_EQ(ListCount(regions.get()), 1);
  EXPECT_NEAR(RegionArea(NodeRegion(ListFirst(regions.get()))), 100, 1e-9);
  ASSERT_EQ(ListCount(paths), 1);
  GeoPoint s;
  ASSERT_TRUE(LoopStartPoint(NodeLoop(ListFirst(paths)), &s));
  EXPECT_TRUE(PointsCoincide(s, GeoPoint{30, 10})) << "the open path starts at its end nearer the point";
  FreeLoopList(paths);
  paths = ListNew();
  ASSERT_EQ(BuildRegionsAndPaths(curves.get(), nullptr, 0, nullptr, 1e-4, nullptr, paths), 1);
  EXPECT_EQ(ListCount(paths), 2);
  FreeLoopList(paths);
  EXPECT_EQ(ListCount(curves.get()), 6) << "the input stays as it was";
  // Curves that form no chain at all give -1.
  const ListPtr none(ListNew());
  EXPECT_EQ(BuildRegionsAndPaths(none.get(), nullptr, 0, nullptr, 1e-4, nullptr, nullptr), -1);
}

// An island across an open path cuts the grown island's width out of it.
TEST_F(PocketRegionMarksTest, GrownIslandIsCutOutOfAPath) {
  const CurveListPtr line(PolylineCurves({{0, 5}, {20, 5}}, false));
  const CurveListPtr island(PolylineCurves(Rect(8, 0, 12, 10), true));
  const LoopListPtr paths(ListNew());
  ASSERT_EQ(BuildRegionsAndPaths(line.get(), island.get(), 1, nullptr, 1e-4, nullptr, paths.get()), 1);
  ASSERT_EQ(ListCount(paths.get()), 2);
  double length = 0;
  for (GeoListNode* n = ListFirst(paths.get()); n; n = ListNext(n)) {
    GeoPoint a, b;
    ASSERT_TRUE(LoopStartPoint(NodeLoop(n), &a));
    ASSERT_TRUE(LoopEndPoint(NodeLoop(n), &b));
    EXPECT_LT(a.x, b.x) << "the pieces keep the path's direction";
    EXPECT_TRUE(std::fabs(b.x - 7) < 1e-6 || std::fabs(a.x - 13) < 1e-6) << a.x << " .. " << b.x;
    length += PointDistance2(a, b);
  }
  EXPECT_NEAR(length, 14, 1e-6);
}

}  // namespace pocket_region_marks_test
}  // namespace orvel::test
