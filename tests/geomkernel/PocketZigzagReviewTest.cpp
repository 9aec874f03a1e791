// Zigzag passes checked rule by rule: where the first path starts for a start point on a rising
// or falling side, the hatch clean-up, hatch reversal and the drivers' results.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "PocketGougeCheck.h"
#include "LoopTestSupport.h"
#include "PocketTestSupport.h"
#include "geomkernel/numerics/GeoTolerance.h"
#include "geomkernel/loops/LoopQueries.h"
#include "geomkernel/pocketing/PocketOptions.h"
#include "geomkernel/pocketing/ZigzagPasses.h"

namespace orvel::test {
namespace pocket_zigzag_review_test {

class ZigzagReviewTest : public MillingResolutionTest {};

std::string Str(const GeoPoint& p) { return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")"; }

GeoPoint FirstPoint(const GeoList* paths) {
  GeoPoint p{NAN, NAN};
  if (GeoLoop* l = static_cast<GeoLoop*>(ListFirstData(paths))) EdgeStartPoint(LoopFirstEdge(l), &p);
  return p;
}

// A start point on a side that rises or falls splits the cell there; the tool goes down at the
// start point itself, not at the far end of the split line. From outside a closed pocket the
// tool goes down where the start point's line meets the side: no line is cut from the start
// point, which would run through the wall.
TEST_F(ZigzagReviewTest, StartOnARisingOrFallingSideStartsThere) {
  struct Case {
    const char* name;
    Polygon outer;
    std::vector<Polygon> islands;
    GeoPoint p;
    GeoPoint start;  // where the tool goes down
  } cases[] = {
      {"rectangle's right side (rising)", Rect(0, 0, 20, 40), {}, {20, 20}, {20, 20}},
      {"rectangle's left side (falling)", Rect(0, 0, 20, 40), {}, {0, 20}, {0, 20}},
      {"island's left side (rising)", Rect(0, 0, 60, 40), {Rect(20, 15, 35, 25)}, {20, 20}, {20, 20}},
      {"island's right side (falling)", Rect(0, 0, 60, 40), {Rect(20, 15, 35, 25)}, {35, 18}, {35, 18}},
      {"outside, right of the rectangle", Rect(0, 0, 20, 40), {}, {30, 20}, {20, 20}},
      {"outside, left of the rectangle", Rect(0, 0, 20, 40), {}, {-10, 20}, {0, 20}},
  };
  for (const Case& c : cases) {
    const RegionListPtr regions(PocketOf(c.outer, c.islands));
    const LoopListPtr paths(ZigzagRegion(NodeRegion(ListFirst(regions.get())), 2, 0, 0, &c.p));
    ASSERT_NE(paths.get(), nullptr) << c.name;
    const GeoPoint first = FirstPoint(paths.get());
    EXPECT_TRUE(std::fabs(first.x - c.start.x) < 1e-7 && std::fabs(first.y - c.start.y) < 1e-7)
        << c.name << ": starts at " << Str(first);
    // No path leaves the region, not even for a start point outside it.
    for (GeoListNode* n = ListFirst(paths.get()); n; n = ListNext(n))
      for (GeoListNode* e = ListFirst(NodeLoop(n)->edges); e; e = ListNext(e)) {
        GeoPoint a, b;
        EdgeStartPoint(NodeEdge(e), &a);
        EdgeEndPoint(NodeEdge(e), &b);
        const GeoPoint mid{(a.x + b.x) / 2, (a.y + b.y) / 2};
        EXPECT_NE(ClassifyPointInRegion(NodeRegion(ListFirst(regions.get())), mid), kPointOutside)
            << c.name << ": move from " << Str(a) << " to " << Str(b);
      }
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
    const RegionListPtr regions(PocketOf(c.outer, c.islands));
    const GeoPoint origin{0, 0};
    HatchSet* h = HatchRegion(NodeRegion(ListFirst(regions.get())), &origin, 5, 0);
    ASSERT_NE(h, nullptr) << c.name;
    const Segs got = SegmentsAt(h, c.y);
    ASSERT_EQ(got.size(), c.want.size()) << c.name;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].first, c.want[i].first, 1e-9) << c.name;
      EXPECT_NEAR(got[i].second, c.want[i].second, 1e-9) << c.name;
    }
    FreeHatchSet(h);
  }
}

// The lines cover the whole box at every angle, also where the sine is negative: the segments
// of a square, times the spacing, add up to its area.
TEST_F(ZigzagReviewTest, HatchLinesCoverTheLoopAtEveryAngle) {
  const RegionListPtr regions(PocketOf(Rect(0, 0, 10, 10)));
  const GeoLoop* loop = NodeLoop(ListFirst(NodeRegion(ListFirst(regions.get()))->loops));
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
    const RegionListPtr regions(PocketOf(Rect(0, 0, 60, 40)));
    GeoRegion* region = NodeRegion(ListFirst(regions.get()));
    const LoopListPtr paths(ZigzagRegion(region, 3, 0, 0, &p));
    ASSERT_NE(paths.get(), nullptr);
    const std::vector<double> got = InsideHeights(paths.get(), region);
    std::vector<double> want;
    for (double y = 2; y < 40; y += 3) want.push_back(y);
    ASSERT_EQ(got.size(), want.size()) << Str(p);
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-7) << Str(p) << " pass " << i;
    EXPECT_LT(std::hypot(FirstPoint(paths.get()).x - p.x, FirstPoint(paths.get()).y - p.y), 1e-7) << Str(p);
  }
}

// Reversing turns all three arrays together: the last segment first, its ends swapped.
TEST_F(ZigzagReviewTest, ReverseHatchSetTurnsPointsAndParamsTogether) {
  HatchSet* h = NewHatchSet(4);
  ASSERT_NE(h, nullptr);
  const GeoPoint pts[4] = {{1, 2}, {3, 2}, {-0.5, 4.25}, {10, 4.25}};
  for (int i = 0; i < 4; ++i) {
    h->points[i] = pts[i];
    h->params[i] = CurveParam{0, 1};
    h->edges[i] = nullptr;
  }
  h->params[3].t = 0.75;
  ReverseHatchSet(h);
  EXPECT_EQ(h->points[0].x, 10);
  EXPECT_EQ(h->params[0].t, 0.75);
  FreeHatchSet(h);
}

// The driver sweeps the region holding the start point first (from the start point), clears the
// start point for the other regions and gives it back afterwards; a later region that fails
// returns its result and also leaves the start point as it was given.
TEST_F(ZigzagReviewTest, StartPointGoesToItsRegionAndIsRestored) {
  const RegionListPtr regions(PocketOf(Rect(0, 0, 20, 20)));
  GeoList* second = PocketOf(Rect(40, 0, 60, 20));
  ListConcat(regions.get(), second);
  ListFree(second);
  ASSERT_EQ(ListCount(regions.get()), 2);
  GeoRegion* right = NodeRegion(ListLast(regions.get()));
  const PocketOptionsPtr o(MillingOptions(2, 0));
  const GeoPoint p{50, 10};
  SetPocketStartPoint(o.get(), p);
  Toolpath* t = NewToolpath();
  EXPECT_EQ(PocketZigzag(regions.get(), o.get(), t), 1);
  EXPECT_EQ(NodeRegion(ListFirst(regions.get())), right) << "the region holding the start point moves to the front";
  GeoPoint first;
  ASSERT_TRUE(ToolpathStartPoint(t, &first));
  EXPECT_LT(std::hypot(first.x - p.x, first.y - p.y), 1e-7) << Str(first);
  GeoPoint kept{0, 0};
  EXPECT_EQ(GetPocketStartPoint(o.get(), &kept), 1);
  EXPECT_EQ(kept.x, 50);
  FreeToolpath(t);

  // A second region without loops cannot be cut into cells.
  GeoRegion* empty = NewRegion(nullptr);
  ASSERT_NE(empty, nullptr);
  ListInsertAfter(regions.get(), ListFirst(regions.get()), empty);
  t = NewToolpath();
  const int r = PocketZigzag(regions.get(), o.get(), t);
  EXPECT_EQ(r, -4);
  EXPECT_EQ(GetPocketStartPoint(o.get(), nullptr), 1);
  FreeToolpath(t);
}

}  // namespace pocket_zigzag_review_test
}  // namespace orvel::test
