// Zigzag passes checked rule by rule: where the first path starts for a start point on a rising
// or falling side, the hatch clean-up, the dump texts and the drivers' results.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "PocketGougeCheck.h"
#include "PocketTestSupport.h"
#include "geomkernel/GeoTolerance.h"
#include "geomkernel/LoopQueries.h"
#include "geomkernel/ZigzagPasses.h"

namespace orvel::test {
namespace {

class ZigzagReviewTest : public MillingResolutionTest {};

std::string Str(const GeoPoint& p) { return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")"; }

GeoPoint FirstPoint(const GeoList* paths) {
  GeoPoint p{NAN, NAN};
  if (GeoLoop* l = static_cast<GeoLoop*>(ListFirstData(paths))) EdgeStartPoint(LoopFirstEdge(l), &p);
  return p;
}

// A start point on a side that rises or falls splits the cell there; the tool goes down at the
// start point itself, not at the far end of the split line.
TEST_F(ZigzagReviewTest, StartOnARisingOrFallingSideStartsThere) {
  struct Case {
    const char* name;
    Polygon outer;
    std::vector<Polygon> islands;
    GeoPoint p;
  } cases[] = {
      {"rectangle's right side (rising)", Rect(0, 0, 20, 40), {}, {20, 20}},
      {"rectangle's left side (falling)", Rect(0, 0, 20, 40), {}, {0, 20}},
      {"island's left side (rising)", Rect(0, 0, 60, 40), {Rect(20, 15, 35, 25)}, {20, 20}},
      {"island's right side (falling)", Rect(0, 0, 60, 40), {Rect(20, 15, 35, 25)}, {35, 18}},
  };
  for (const Case& c : cases) {
    GeoList* regions = PocketOf(c.outer, c.islands);
    GeoList* paths = ZigzagRegion(NodeRegion(ListFirst(regions)), 2, 0, 0, &c.p);
    ASSERT_NE(paths, nullptr) << c.name;
    const GeoPoint first = FirstPoint(paths);
    EXPECT_TRUE(std::fabs(first.x - c.p.x) < 1e-7 && std::fabs(first.y - c.p.y) < 1e-7)
        << c.name << ": starts at " << Str(first);
    FreeLoopList(paths);
    FreeRegionList(regions);
  }
}

// Segments of one hatch line, as (x0, x1) pairs at height y, from a set of horizontal lines.
std::vector<std::pair<double, double>> SegmentsAt(const HatchSet* h, double y) {
  std::vector<std::pair<double, double>> out;
  for (int i = 0; i + 1 < h->count; i += 2)
    if (std::fabs(h->points[i].y - y) < 1e-9) out.emplace_back(h->points[i].x, h->points[i + 1].x);
  return out;
}

// A hatch line that runs along a piece of the boundary between two stretches inside gives one
// segment over the whole width: a crossing whose midpoints on both sides are inside or on the
// boundary is no segment end. Where the line meets the boundary only, or touches it at a point,
// there is no segment.
TEST_F(ZigzagReviewTest, HatchLineAlongTheBoundaryBetweenInsideStretchesIsOneSegment) {
  using Segs = std::vector<std::pair<double, double>>;
  const Polygon u = {{0, 0}, {30, 0}, {30, 30}, {20, 30}, {20, 10}, {10, 10}, {10, 30}, {0, 30}};
  struct Case {
    const char* name;
    Polygon outer;
    std::vector<Polygon> islands;
    double y;
    Segs want;
  } cases[] = {
      {"U's inner bottom edge", u, {}, 10, {{0, 30}}},
      {"U's arms", u, {}, 20, {{0, 10}, {20, 30}}},
      {"U's bottom edge", u, {}, 0, {}},
      {"island's top edge", Rect(0, 0, 40, 30), {Rect(10, 10, 20, 20)}, 20, {{0, 40}}},
      {"beside the island", Rect(0, 0, 40, 30), {Rect(10, 10, 20, 20)}, 15, {{0, 10}, {20, 40}}},
      {"rectangle's top edge", Rect(0, 0, 40, 30), {}, 30, {}},
      {"a triangle's apex", {{0, 0}, {10, 0}, {5, 5}}, {}, 5, {}},
  };
  for (const Case& c : cases) {
    GeoList* regions = PocketOf(c.outer, c.islands);
    const GeoPoint origin{0, 0};
    HatchSet* h = HatchRegion(NodeRegion(ListFirst(regions)), &origin, 5, 0);
    ASSERT_NE(h, nullptr) << c.name;
    const Segs got = SegmentsAt(h, c.y);
    ASSERT_EQ(got.size(), c.want.size()) << c.name;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].first, c.want[i].first, 1e-9) << c.name;
      EXPECT_NEAR(got[i].second, c.want[i].second, 1e-9) << c.name;
    }
    FreeHatchSet(h);
    FreeRegionList(regions);
  }
}

// The lines cover the whole box at every angle, also where the sine is negative: the segments
// of a square, times the spacing, add up to its area.
TEST_F(ZigzagReviewTest, HatchLinesCoverTheLoopAtEveryAngle) {
  GeoList* regions = PocketOf(Rect(0, 0, 10, 10));
  const GeoLoop* loop = NodeLoop(ListFirst(NodeRegion(ListFirst(regions))->loops));
  for (double deg : {-90.0, -60.0, -30.0, 0.0, 30.0, 90.0, 135.0, 180.0, 225.0}) {
    const double a = deg * M_PI / 180;
    const double spacing = 0.01;
    HatchSet* h = HatchLoop(loop, nullptr, spacing, a);
    ASSERT_NE(h, nullptr) << deg;
    double sum = 0;
    for (int i = 0; i + 1 < h->count; i += 2)
      sum += std::hypot(h->points[i + 1].x - h->points[i].x, h->points[i + 1].y - h->points[i].y);
    EXPECT_NEAR(sum * spacing, 100, 0.5) << deg << " degrees";
    FreeHatchSet(h);
  }
  FreeRegionList(regions);
}

// Heights of the horizontal moves strictly inside the region, lowest first.
std::vector<double> InsideHeights(const GeoList* paths, const GeoRegion* region) {
  std::vector<double> ys;
  for (GeoListNode* p = ListFirst(paths); p; p = ListNext(p))
    for (GeoListNode* n = ListFirst(NodeLoop(p)->edges); n; n = ListNext(n)) {
      GeoPoint a, b;
      EdgeStartPoint(NodeEdge(n), &a);
      EdgeEndPoint(NodeEdge(n), &b);
      if (std::fabs(a.y - b.y) > 1e-9 || std::fabs(a.x - b.x) < 1e-6) continue;
      if (ClassifyPointInRegion(region, GeoPoint{(a.x + b.x) / 2, a.y}) != kPointInside) continue;
      bool seen = false;
      for (double y : ys) seen = seen || std::fabs(y - a.y) <= 1e-7;
      if (!seen) ys.push_back(a.y);
    }
  std::sort(ys.begin(), ys.end());
  return ys;
}

// A cell without cuts (a start at a corner keeps the rectangle whole) is hatched from the centre
// of its box, even when it is entered by a horizontal edge: passes at 20 +- 3k.
TEST_F(ZigzagReviewTest, CellWithoutCutsIsHatchedFromItsBoxCentre) {
  for (const GeoPoint& p : {GeoPoint{0, 0}, GeoPoint{60, 0}}) {
    GeoList* regions = PocketOf(Rect(0, 0, 60, 40));
    GeoRegion* region = NodeRegion(ListFirst(regions));
    GeoList* paths = ZigzagRegion(region, 3, 0, 0, &p);
    ASSERT_NE(paths, nullptr);
    const std::vector<double> got = InsideHeights(paths, region);
    std::vector<double> want;
    for (double y = 2; y < 40; y += 3) want.push_back(y);
    ASSERT_EQ(got.size(), want.size()) << Str(p);
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-7) << Str(p) << " pass " << i;
    EXPECT_LT(std::hypot(FirstPoint(paths).x - p.x, FirstPoint(paths).y - p.y), 1e-7) << Str(p);
    FreeLoopList(paths);
    FreeRegionList(regions);
  }
}

}  // namespace
}  // namespace orvel::test
