// Offsetting an outer loop that comes to rest exactly on an island: the island must survive the
// combination of the offset with the islands, whether it touches the new boundary along a
// stretch or merges into it. Areas are judged by Clipper on polygonised copies.
#include <gtest/gtest.h>

#include <clipper.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

#include "LoopTestSupport.h"
#include "PocketTestSupport.h"
#include "geomkernel/curves/CurveConstruct.h"
#include "geomkernel/curves/CurveMeasures.h"
#include "geomkernel/loops/LoopChaining.h"
#include "geomkernel/loops/LoopQueries.h"
#include "geomkernel/offsets/RegionOffset.h"

namespace orvel::test {
namespace offset_touching_island_test {

constexpr double kScale = 1e6;        // Clipper works on integers
constexpr double kChordError = 1e-4;  // polygonisation of arcs for Clipper
constexpr double kQuarter = 0.41421356237309503;  // bulge of a quarter circle

// One edge: start, end and bulge (negative turns clockwise, 0 is a line).
struct Seg {
  double x0, y0, x1, y1, bulge;
};
using Segs = std::vector<Seg>;

GeoLoop* LoopOf(const Segs& segs) {
  const ListPtr curves(ListNew());
  for (const Seg& s : segs)
    ListAppend(curves.get(), s.bulge == 0 ? NewLineCurve({s.x0, s.y0}, {s.x1, s.y1})
                                    : NewArcCurveFromBulge({s.x0, s.y0}, {s.x1, s.y1}, s.bulge));
  GeoLoop* loop = BuildLoopFromCurves(nullptr, curves.get(), nullptr, GeoTolerance);
  return loop;
}

ClipperLib::Path PathOf(const Segs& segs) {
  ClipperLib::Path path;
  for (const Seg& s : segs) {
    const CurvePtr c(s.bulge == 0 ? NewLineCurve({s.x0, s.y0}, {s.x1, s.y1})
                               : NewArcCurveFromBulge({s.x0, s.y0}, {s.x1, s.y1}, s.bulge));
    const int n = std::max(1, CurveSegmentCount(c.get(), c->start.t, c->end.t, kChordError));
    for (int i = 0; i < n; ++i) {
      const double t = c->start.t + (c->end.t - c->start.t) * i / n;
      GeoPoint q;
      CurveEvalPoint(c.get(), CurveParam{t, static_cast<int>(t)}, &q);
      path.push_back(ClipperLib::IntPoint(std::llround(q.x * kScale), std::llround(q.y * kScale)));
    }
  }
  return path;
}

struct ClipperResult {
  double area;
  int holes;
};

// The area (and the number of holes) Clipper gives for the outer loop offset inward by d, minus
// the island.
ClipperResult ClipperOf(const Segs& outer, const Segs& island, double d) {
  ClipperLib::Paths shrunk{PathOf(outer)};
  if (d > 0) {
    ClipperLib::ClipperOffset off;
    off.ArcTolerance = kChordError * kScale;
    off.AddPath(shrunk[0], ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    off.Execute(shrunk, -d * kScale);
  }
  ClipperLib::Clipper clip;
  clip.AddPaths(shrunk, ClipperLib::ptSubject, true);
  clip.AddPath(PathOf(island), ClipperLib::ptClip, true);
  ClipperLib::Paths result;
  clip.Execute(ClipperLib::ctDifference, result, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  ClipperResult r{0, 0};
  for (const auto& p : result) {
    r.area += ClipperLib::Area(p);
    if (!ClipperLib::Orientation(p)) ++r.holes;
  }
  r.area /= kScale * kScale;
  return r;
}

// A rounded 40 x 30 island whose bottom side runs along y = 0 from x = 30 to 60.
const Segs kIsland = {{30, 0, 25, 5, -kQuarter},  {25, 5, 25, 25, 0},   {25, 25, 30, 30, -kQuarter},
                      {30, 30, 60, 30, 0},        {60, 30, 65, 25, -kQuarter}, {65, 25, 65, 5, 0},
                      {65, 5, 60, 0, -kQuarter},  {60, 0, 30, 0, 0}};

// A boundary bulging up around an obstacle, flat along y = 0 exactly where the island sits.
const Segs kBump = {{-30, -25, 5, -25, 0},  {5, -25, 30, 0, -kQuarter}, {30, 0, 60, 0, 0},
                    {60, 0, 85, -25, -kQuarter}, {85, -25, 120, -25, 0}, {120, -25, 120, 60, 0},
                    {120, 60, -30, 60, 0},  {-30, 60, -30, -25, 0}};

// A boundary with a notch whose offset by 2 runs along y = 0 from x = 30 to 60.
const Segs kNotch = {{-32, -42, 7, -42, 0},  {7, -42, 7, -25, 0},     {7, -25, 30, -2, -kQuarter},
                     {30, -2, 60, -2, 0},    {60, -2, 83, -25, -kQuarter}, {83, -25, 83, -42, 0},
                     {83, -42, 122, -42, 0}, {122, -42, 122, 62, 0},  {122, 62, -32, 62, 0},
                     {-32, 62, -32, -42, 0}};

// A level of the nine-islands pocket (300 x 200, tool radius 5, step 2): its outer loop, and
// the island that its next offset must keep.
const Segs kLevelOuter = {
    {79.380831519646847, 75.999999999999986, 92.999999999999986, 54.999999999999986, -0.29587837641200693},
    {92.999999999999986, 54.999999999999986, 92.999999999999986, 45.000000000000071, 0},
    {93.000000000000014, 45.000000000000107, 107.00000000000011, 45.000000000000114, 0},
    {106.99999999999999, 45.000000000000064, 107.00000000000001, 55.000000000000057, 0},
    {107.00000000000001, 55.000000000000057, 130, 78, -0.41421356237309442},
    {130, 78, 160, 78, 0},
    {160, 78, 183, 55.000000000000028, -0.41421356237309437},
    {183, 55.000000000000036, 183.00000000000003, 45, 0},
    {182.99999999999997, 44.999999999999993, 196.9999999999998, 45, 0},
    {196.99999999999989, 44.999999999999979, 196.99999999999991, 55.000000000000043, 0},
    {196.99999999999994, 55.000000000000043, 220, 78, -0.41421356237309387},
    {220, 78, 250.00000000000011, 78, 0},
    {250.00000000000011, 78, 255.00000000000037, 77.449944320643567, -0.054840141926241842},
    {255.00000000000037, 77.449944320643581, 255.00000000000026, 121.66969722017677, 0},
    {255.00000000000028, 121.66969722017674, 250.00000000000006, 121, -0.066672030907877322},
    {250.00000000000006, 121, 220, 121, 0},
    {220, 121, 200.99999999999997, 140.00000000000028, -0.41421356237309892},
    {200.99999999999997, 140.00000000000028, 201.00000000000017, 155.00000000000009, 0},
    {201.00000000000017, 155.00000000000009, 179, 155.00000000000009, 0},
    {179, 155.00000000000017, 179, 140, 0},
    {179, 140, 160, 121, -0.41421356237309487},
    {160, 121, 130.00000000000003, 121, 0},
    {130.00000000000003, 121, 110.99999999999999, 139.99999999999994, -0.41421356237309387},
    {110.99999999999999, 139.99999999999994, 110.99999999999991, 155.0000000000004, 0},
    {110.99999999999989, 155.0000000000004, 88.999999999999943, 155.00000000000051, 0},
    {89.000000000000028, 155.00000000000048, 89, 140, 0},
    {89, 140, 75.45527267879433, 121.79999999999998, -0.33127228058576985},
    {75.45527267879433, 121.79999999999998, 83, 110, -0.29236537311887451},
    {83, 110, 83, 85, 0},
    {83, 85, 79.380831519646847, 75.999999999999986, -0.19353395072987645},
};
// A level of a 74 x 60 pocket (tool radius 3, step 4) whose inward offset has its corner at
// (19, 19), exactly on the corner of the grown island below, while the two share the side y = 19
// from x = 19 to 26. The island was traced into the offset's outer loop.
const Segs kCornerOuter = {
    {15.000000000000004, 15.000000000000014, 30.000000000000004, 15.000000000000011, 0},
    {30.000000000000011, 15.000000000000012, 30, 19.999999999999979, 0},
    {30, 19.999999999999979, 36.006586367672483, 29.801317273534487, -0.28204243694900205},
    {36.006586367672483, 29.801317273534487, 36, 29.999999999999851, -0.016570537577406435},
    {36, 29.999999999999851, 36, 39, 0},
    {36, 39, 39, 42, -kQuarter},
    {39, 42, 50, 42, 0},
    {50, 42, 53, 39, -kQuarter},
    {53, 39, 52.999999999999986, 30.2469507659596, 0},
    {52.999999999999993, 30.246950765959603, 59.000000000000021, 24.582575694955793, -0.19463542304568787},
    {59.000000000000021, 24.582575694955796, 59, 44.999999999999986, 0},
    {59, 44.999999999999964, 15.000000000000007, 44.999999999999957, 0},
    {15.000000000000007, 44.999999999999964, 15.000000000000007, 15.000000000000021, 0},
};
const Segs kCornerIsland = {{19, 19, 16, 22, -kQuarter}, {16, 22, 16, 26, 0}, {16, 26, 19, 29, -kQuarter},
                            {19, 29, 27, 29, 0},         {27, 29, 30, 26, -kQuarter}, {30, 26, 30, 22, 0},
                            {30, 22, 27, 19, -kQuarter}, {27, 19, 19, 19, 0}};

const Segs kLevelIsland = {{130, 80, 125, 85, -kQuarter}, {125, 85, 125, 110, 0}, {125, 110, 130, 115, -kQuarter},
                           {130, 115, 160, 115, 0},       {160, 115, 165, 110, -kQuarter}, {165, 110, 165, 85, 0},
                           {165, 85, 160, 80, -kQuarter}, {160, 80, 130, 80, 0}};

struct TouchCase {
  const char* name;
  const Segs* outer;
  const Segs* island;
  double step;         // inward offset of the outer loop
  GeoPoint inIsland;   // a point inside the island, never part of the result
  // The island only touches the new boundary along a stretch: it stays a hole of the level,
  // where Clipper opens it into the outer loop.
  bool touching;
};

void PrintTo(const TouchCase& c, std::ostream* os) { *os << c.name; }

class OffsetTouchingIsland : public MillingResolutionTest, public ::testing::WithParamInterface<TouchCase> {};

TEST_P(OffsetTouchingIsland, IslandSurvivesTheCombination) {
  const TouchCase& c = GetParam();
  GeoList* loops = ListNew();
  ListAppend(loops, LoopOf(*c.outer));
  ListAppend(loops, LoopOf(*c.island));
  const RegionPtr region(NewRegion(loops));
  ASSERT_NE(region.get(), nullptr);
  const RegionListPtr res(OffsetOuterLoop(region.get(), -c.step, nullptr, nullptr));
  ASSERT_NE(res.get(), nullptr);
  ASSERT_EQ(ListCount(res.get()), 1) << c.name;
  const GeoRegion* level = NodeRegion(ListFirst(res.get()));
  EXPECT_EQ(ClassifyPointInRegion(level, c.inIsland), kPointOutside) << c.name << ": island swallowed";
  const ClipperResult expected = ClipperOf(*c.outer, *c.island, c.step);
  EXPECT_NEAR(RegionArea(level), expected.area, 0.05) << c.name;
  EXPECT_EQ(ListCount(level->loops) - 1, expected.holes + (c.touching ? 1 : 0)) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, OffsetTouchingIsland,
    ::testing::Values(TouchCase{"bump, combination only", &kBump, &kIsland, 0, {45, 15}, true},
                      TouchCase{"notch offset onto the island", &kNotch, &kIsland, 2, {45, 15}, true},
                      TouchCase{"nine-islands level", &kLevelOuter, &kLevelIsland, 2, {145, 97}, true},
                      TouchCase{"offset corner on the island corner", &kCornerOuter, &kCornerIsland, 4, {23, 24}, false}),
    [](const ::testing::TestParamInfo<TouchCase>& i) { return std::string("Case") + std::to_string(i.index); });

// Islands of a pocket grown by the tool radius: the grown islands of (44, 9)-(58, 22) and
// (37, 28)-(49, 42) meet along y = 25 from x = 44 to 49, and the grown island of (54, 27)-(66, 40)
// crosses both. The three must merge into one hole; the link left behind on the second where
// the first dropped the shared stretch once took the sides of spans elsewhere, and every hole
// vanished from the tool-centre region.
TEST_F(OffsetTouchingIsland, GrownIslandsTouchingAlongAStretchMergeIntoOneHole) {
  auto box = [](double x0, double y0, double x1, double y1) {
    return std::vector<GeoPoint>{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  };
  const std::vector<GeoPoint> outer = box(0, 0, 94, 60);
  const std::vector<std::vector<GeoPoint>> islands = {box(44, 9, 58, 22), box(37, 28, 49, 42),
                                                      box(54, 27, 66, 40)};
  const double radius = 3;
  const RegionPtr pocket(PolyRegion(outer, islands));
  const RegionListPtr centre(OffsetRegion(pocket.get(), -radius, nullptr, nullptr));
  ASSERT_NE(centre.get(), nullptr);
  ASSERT_EQ(ListCount(centre.get()), 1);
  const GeoRegion* r = NodeRegion(ListFirst(centre.get()));
  EXPECT_EQ(ListCount(r->loops), 2) << "the outer loop and one merged hole";
  // Clipper: the same offset of the polygons, round joins.
  ClipperLib::Paths paths;
  for (const auto* poly : {&outer, &islands[0], &islands[1], &islands[2]}) {
    ClipperLib::Path path;
    for (const GeoPoint& q : *poly) path.push_back(ClipperLib::IntPoint(std::llround(q.x * kScale), std::llround(q.y * kScale)));
    if (poly != &outer) std::reverse(path.begin(), path.end());
    paths.push_back(path);
  }
  ClipperLib::ClipperOffset off;
  off.ArcTolerance = kChordError * kScale;
  off.AddPaths(paths, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
  ClipperLib::Paths shrunk;
  off.Execute(shrunk, -radius * kScale);
  double expected = 0;
  for (const auto& path : shrunk) expected += ClipperLib::Area(path);
  EXPECT_NEAR(RegionArea(r), expected / (kScale * kScale), 0.05);
  for (const GeoPoint inIsland : {GeoPoint{50, 15}, GeoPoint{42, 35}, GeoPoint{60, 33}})
    EXPECT_EQ(ClassifyPointInRegion(r, inIsland), kPointOutside) << inIsland.x << ", " << inIsland.y;
  // Where the first two meet, the merged hole keeps the shared stretch as a slit of no width:
  // on its boundary, never inside.
  EXPECT_NE(ClassifyPointInRegion(r, GeoPoint{46, 25}), kPointInside);
}

}  // namespace offset_touching_island_test
}  // namespace orvel::test
