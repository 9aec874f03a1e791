// Offsets at exactly half a channel's width: the channel closes to a line traced by two offset
// pieces running over each other in opposite directions. The region on either side of that line
// must survive the trimming, whatever numbers the neighbouring distances give.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <iterator>
#include <numbers>
#include <vector>

#include "ClipperJudge.h"
#include "LoopTestSupport.h"
#include "PocketTestSupport.h"
#include "TouchingShapes.h"
#include "geomkernel/loops/LoopEdits.h"
#include "geomkernel/loops/LoopQueries.h"
#include "geomkernel/numerics/ResolutionGuard.h"
#include "geomkernel/offsets/RegionOffset.h"

namespace orvel::test {
namespace offset_collapse_test {

class OffsetCollapse : public KernelLeakTest {};

// The region `make` draws offset by d at both resolutions, turned by quarters about `about`
// (turns 0 to 3) and mirrored across it (turn 4): never refused, Clipper's area and count of parts.
void ExpectTurnedRegionOffsetsAsClippers(const std::function<GeoRegion*()>& make, const GeoPoint& about, double d) {
  for (double resolution : {1e-6, 1e-12})
    for (int turn = 0; turn < 5; ++turn) {
      SCOPED_TRACE(testing::Message() << "resolution " << resolution << " turn " << turn);
      const ResolutionGuard guard;
      SetResolution(resolution);
      const RegionPtr r(make());
      if (turn < 4) {
        RotateRegion(r.get(), about, turn * std::numbers::pi / 2);
      } else {
        for (GeoListNode* n = ListFirst(r->loops); n; n = ListNext(n)) {
          MirrorLoopInLine(NodeLoop(n), about, {0, 1});
          OrientLoop(NodeLoop(n), n == ListFirst(r->loops));
        }
      }
      double perimeter = 0;
      ClipperLib::Paths parts;
      const double theirs = ClipperOffsetArea(RegionPaths(r.get()), d, &perimeter, &parts);
      const RegionListPtr out(OffsetRegion(r.get(), d, nullptr, nullptr));
      ASSERT_NE(out.get(), nullptr);
      EXPECT_NEAR(RegionListArea(out.get()), theirs, 3 * JudgeAreaSlack(RegionPerimeter(r.get()) + 2 * perimeter));
      EXPECT_EQ(static_cast<std::size_t>(ListCount(out.get())), parts.size());
    }
}

// The outline (with its straight holes) offset as above.
void ExpectTurnedOffsetsAsClippers(const std::vector<GeoPoint>& outline, const std::vector<double>& bulges,
                                   const GeoPoint& about, double d,
                                   const std::vector<std::vector<GeoPoint>>& holes = {}) {
  ExpectTurnedRegionOffsetsAsClippers([&] { return BulgePolygonRegion(outline, bulges, holes); }, about, d);
}

// A notch hangs from the top wall: 7 wide on its left, 5 below it. Shrunk by 2.5 the bottom
// passage closes exactly, leaving the left channel (2 x 25 plus the corner piece beside the
// notch's rounded corner) and the right chamber (15 x 25 plus the same corner piece).
TEST_F(OffsetCollapse, ClosedPassageKeepsBothSides) {
  const RegionPtr r(PolyRegion({{0, 0}, {40, 0}, {40, 30}, {20, 30}, {20, 5}, {7, 5}, {7, 30}, {0, 30}}));
  const RegionListPtr out(OffsetRegion(r.get(), -2.5, nullptr, nullptr));
  ASSERT_NE(out.get(), nullptr);
  const double corner = 2.5 * 2.5 * (1 - std::numbers::pi / 4);
  EXPECT_NEAR(RegionListArea(out.get()), 50 + 375 + 2 * corner, 1e-3);
  EXPECT_EQ(ListCount(out.get()), 2);
}

// The nine-islands pocket, shrunk level by level by 1: at every level the outer loop's offset at
// exactly 1 lies between those at 0.999 and 1.001 (one level had a channel of exactly 2 closing
// and lost all but a sliver).
TEST_F(OffsetCollapse, ExactStepAgreesWithItsNeighbours) {
  std::vector<Polygon> islands;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) islands.push_back(Rect(20 + 45 * i, 15 + 27.5 * j, 35 + 45 * i, 27.5 + 27.5 * j));
  const RegionListPtr pocket(PocketOf(Rect(0, 0, 150, 100), islands));
  GeoList* level = ToolCentreRegions(pocket.get(), 2.5);
  ASSERT_NE(level, nullptr);
  for (int k = 1; k <= 16 && ListCount(level) > 0; ++k) {
    // Follow the largest region.
    GeoListNode* big = ListFirst(level);
    for (GeoListNode* n = ListFirst(level); n; n = ListNext(n))
      if (RegionArea(NodeRegion(n)) > RegionArea(NodeRegion(big))) big = n;
    GeoRegion* g = NodeRegion(big);
    GeoLoop* outer = NodeLoop(ListFirst(g->loops));
    double a[3];
    const double d[3] = {-1, -0.999, -1.001};
    for (int i = 0; i < 3; ++i) {
      const LoopListPtr off(OffsetLoop(outer, d[i], nullptr, nullptr));
      a[i] = LoopListArea(off.get());
    }
    EXPECT_LE(a[0], a[1] + 1e-6) << "level " << k;
    EXPECT_GE(a[0], a[2] - 1e-6) << "level " << k;
    GeoList* next = OffsetOuterLoop(g, -1, nullptr, nullptr);
    FreeRegionList(level);
    level = next;
  }
  FreeRegionList(level);
}

// Corner rounds centred a quarter apart on one vertical, shrunk by exactly an eighth: they kiss
// on a side's offset, where a long thin spike leaves a thin triangle touching the body at that
// point. Both parts are kept (Clipper's area), at the milling resolution and at the finest. The
// walk round the body once followed the round into the triangle, traced before it, and the body
// was lost without a word; or, where the side's offset crosses the round at a tangent a hair
// from the kiss, gave up there; or took links a hair apart along a long side for one place and
// ran between them backwards. Where the spike's sides part by a hair (a long spike dropping
// little), its slanting side's offset crosses both rounds and the other side's offset at near
// tangents within the tolerance of the kiss, and the crossings' directions come either way:
// the walk round one part found the other's spans there taken and lost its part, or closed the
// spike's part first and lost the body (the offset was refused at the milling resolution).
TEST_F(OffsetCollapse, CornerRoundsKissingOnASideKeepBothParts) {
  // A plate with a spike 0.25 wide at its root, widening to the right (mirrored: its slanting
  // side above), turned by atan(3/4) unless asked not to be.
  auto spike = [](double length, double drop, bool mirrored, bool turned = true) {
    std::vector<GeoPoint> p = {{0, -50},  {0, 0},  {length, -drop}, {length, 0.25},
                               {0, 0.25}, {0, 50}, {-50, 50},       {-50, -50}};
    if (mirrored) {
      for (GeoPoint& q : p) q.y = -q.y;
      std::reverse(p.begin(), p.end());
    }
    if (turned)
      for (GeoPoint& q : p) q = {0.8 * q.x - 0.6 * q.y, 0.6 * q.x + 0.8 * q.y};
    return p;
  };
  const std::vector<std::vector<GeoPoint>> outlines = {
      {{2.75, 0}, {52.5, 0.5}, {0.25, 0.25}, {14.25, 11.25}, {0, 0.25}, {-63.75, 4.75}, {0, -0.25},
       {0.25, 0}},
      {{38.75, 0}, {67.5, 0.25}, {3.75, 0.25}, {55, 38}, {23.75, 60.75}, {-16, 61}, {-48.25, 37.5},
       {-60.5, -0.25}, {-48, -38}, {-14.5, -57.75}, {3.5, -0.25}, {37, -25.5}, {3.75, 0},
       {57.25, -0.25}},
      spike(40, 0.1, false),
      spike(300, 0.1, true),
      spike(1500, 0.05, false, false),
      spike(3000, 0.1, false, false),
      spike(1500, 0.05, true, false),
      spike(300, 0.05, true),
      spike(1000, 0.2, true),
      spike(2000, 0.075, true),
  };
  for (std::size_t k = 0; k < outlines.size(); ++k)
    for (double resolution : {1e-6, 1e-12}) {
      SCOPED_TRACE(testing::Message() << "outline " << k << " at " << resolution);
      const ResolutionGuard guard;
      SetResolution(resolution);
      const RegionPtr r(PolyRegion(outlines[k]));
      const RegionListPtr out(OffsetRegion(r.get(), -0.125, nullptr, nullptr));
      if (!out) {
        ADD_FAILURE() << "the offset was refused";
        continue;
      }
      double perimeter = 0;
      const double theirs = ClipperOffsetArea(RegionPaths(r.get()), -0.125, &perimeter);
      EXPECT_NEAR(RegionListArea(out.get()), theirs,
                  3 * JudgeAreaSlack(RegionPerimeter(r.get()) + 2 * perimeter));
    }
}

// An island touching the outline at a corner (a star whose small arc and the side after it close
// a lobe through the corner, which the region takes as an island there; a triangle with one
// corner on the outline's), shrunk: the outline's corner round and the island's share a circle
// about the corner and run along it the same way, for a rounding's length or a real stretch.
// Each such stretch bounds the offset once, and the island's round beyond it, which lies outside
// the outline's offset, does not (the offset came back empty, or was refused where the lobe's
// offset overlapped the star's by under a square millimetre). Judged by Clipper, never refused.
TEST_F(OffsetCollapse, IslandAtACornerRunningAlongItsRoundKeepsTheOffset) {
  struct Case {
    double resolution;
    std::vector<GeoPoint> outer;
    std::vector<double> outerBulges;
    std::vector<std::vector<GeoPoint>> islands;
    std::vector<std::vector<double>> islandBulges;
    double distance;
  };
  const Case cases[] = {
      {1e-12,
       {{61, 2.5}, {4.25, 16.25}, {6.75, 52.5}, {-14.75, 10.75}, {-1, 0.75}, {26.5, -26.5}, {0.75, 2.5}, {0.25, 2.5}},
       {0, 0, 0, 0.40625, 0, 0.0625, -0.625, 0}, {}, {}, -6.875},
      {1e-12,
       {{61, 2.5}, {4.5, 17.25}, {6.75, 52.5}, {-14.75, 10.75}, {-1, 0.75}, {26.5, -26.5}, {0.75, 2.5}, {0.25, 2.5}},
       {0, 0.34375, 0, 0.40625, 0, 0.0625, -0.625, 0}, {}, {}, -6.875},
      {1e-12,
       {{61, 2.5}, {4.5, 17.25}, {6.75, 52.5}, {-14.75, 10.75}, {-1, 0.75}, {26.5, -26.5}, {0.75, 2.5}, {0.25, 2.5}},
       {0.5625, 0, 0, 0.40625, 0, 0.0625, -0.625, 0}, {}, {}, -6.875},
      {1e-6, {{24, 0}, {-26.75, 17.5}, {-12.75, -29.5}, {5, -1.5}}, {0.84375, 0, 0.375, 0.25},
       {{{7, -1.5}, {6, 0.25}, {5, -1.5}}}, {{0.25, 0, 0}}, -13.5},
  };
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    SCOPED_TRACE(testing::Message() << "case " << k);
    const Case& c = cases[k];
    const ResolutionGuard guard;
    SetResolution(c.resolution);
    const RegionPtr r(BulgePolygonRegion(c.outer, c.outerBulges, c.islands, c.islandBulges));
    double perimeter = 0;
    const double theirs = ClipperOffsetArea(RegionPaths(r.get()), c.distance, &perimeter);
    const RegionListPtr out(OffsetRegion(r.get(), c.distance, nullptr, nullptr));
    ASSERT_NE(out.get(), nullptr);
    EXPECT_NEAR(RegionListArea(out.get()), theirs, 3 * JudgeAreaSlack(RegionPerimeter(r.get()) + 2 * perimeter));
  }
}

// Necks that close to a point where more than two offset pieces meet within the milling
// resolution's merge distance; both parts are kept (Clipper's area and count), however the shape
// is turned or mirrored about the neck.
// - A star of two lobes and a thin spike whose corners a quarter above and below its centre lie
//   exactly twice the distance apart, shrunk by a quarter: the side's offset, the spike's and the
//   two corner rounds meet there (the offset was refused: two crossings a micrometre apart on the
//   spike's offset, one place to the resolution, were listed the other way round, and the walk
//   round the big lobe took the spike's offset down from the later one and lost the lobe).
// - A long arc turning half a degree into a side that runs out as a thin sliver, their corner a
//   quarter below a corner of the outline, shrunk by an eighth: at the neck between the two
//   corners the side's offset ends on the arc's just past their crossing, found within the
//   merge distance of the arc's offset's start, and the upper side's offset passes there too
//   (the offset was refused: turned from the crossing onto the arc's offset, which runs into the
//   upper side's band, the walk went on along the side's offset past the crossing instead,
//   lying at the distance within the tolerance, and ran off its end).
// - The same arc into a side turning under two degrees, the neck below a spike's foot: the
//   side's offset passes the arc's offset's end fifty nanometres off it and crosses the arc's
//   offset nearly two micrometres further in (the offset was refused: that end, near the line
//   relative to the arc's size, was taken for the crossing, and the walk, turned there onto the
//   arc's offset, found it in the side's band and ran off the side's offset's end).
TEST_F(OffsetCollapse, NeckClosedToAPointWhereSeveralPiecesMeetKeepsBothParts) {
  struct Case {
    std::vector<GeoPoint> outline;
    std::vector<double> bulges;
    GeoPoint neck;
    double distance;
  };
  const Case cases[] = {
      {{{3.75, 0}, {21, 9.25}, {3.5, 0.25}, {3, 0.25}, {-10.5, 1.75}, {-59.25, 7.25},
        {3.5, -0.25}, {2, -19.75}, {-1.25, -63.75}},
       {0, 0.8125, 0, 0, 0, 0.71875, 0, 0, 0},
       {3.5, 0},
       -0.25},
      {{{2.75, 0}, {20.5, 0.25}, {1.5, 1.75}, {0.25, 0.25}, {-0.25, 0.25}, {-3.75, 3},
        {-6.75, 5.25}, {-0.25, 0}, {30.75, -0.25}},
       {0, 0, 0, 0, 0, 0, 0.34375, 0, 0},
       {-0.25, 0.125},
       -0.125},
      {{{2.75, 0}, {20.5, 0.25}, {1.5, 1.75}, {0.25, 0.25}, {36.75, 52.25}, {-0.25, 0.25},
        {-0.5, 0.25}, {-6.5, 5.25}, {-0.25, 0}, {30.75, -0.25}},
       {0, 0, 0, 0, 0, 0, 0, 0.34375, 0, 0},
       {-0.25, 0.125},
       -0.125},
  };
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    SCOPED_TRACE(testing::Message() << "case " << k);
    ExpectTurnedOffsetsAsClippers(cases[k].outline, cases[k].bulges, cases[k].neck, cases[k].distance);
  }
}

// A small arc at a corner, shrunk to a fortieth of its radius, its offset crossed through the
// middle by the next side's offset: the line and the arc's middle meet square, yet the crossing was
// placed 38 nanometres off the line (the arc's equation, all but linear there, lost its root's
// digits), and the loop through it did not close (the offset was refused). Judged by Clipper at
// both resolutions, turned by quarters and mirrored.
TEST_F(OffsetCollapse, SmallArcShrunkNearlyToAPointCrossedThroughItsMiddle) {
  ExpectTurnedOffsetsAsClippers({{3, 0}, {26.5, 1.25}, {0.25, 0.25}, {0.25, 0}}, {0, 0.375, 0.8125, 0}, {0, 0}, -0.125);
}

// An outline with a slit a quarter wide between a side and two corners, and a spike beside it,
// shrunk by the quarter: the offset touches itself across the slit, where several pieces meet
// within a micrometre. The walk round the big part, at the touch, kept to the piece it was on (a
// stub lying at the distance within the tolerance) instead of the touch's other way, which closes
// the part; that piece ran on into the band and the walk ended without a loop (the offset was
// refused). Judged by Clipper at both resolutions, turned by quarters and mirrored.
TEST_F(OffsetCollapse, SlitShrunkShutWhereAWalkKeptToAStubAtTheTouch) {
  ExpectTurnedOffsetsAsClippers({{3.75, 0}, {3.75, 0.5}, {1.5, 11}, {3.5, 0.25}, {0.75, 13.75}, {-9.25, 62},
                                 {3.5, -0.25}, {17.25, -24.75}, {3.75, -0.25}},
                                {0, 0, 0, 0, 0, 0.8125, 0, 0, 0}, {0, 0}, -0.25);
}

// A plate with a chamfered corner and a rectangular hole, shrunk until the hole's grown side runs
// along the plate's shrunk side, their ends staggered: past the plate's end of that stretch its
// chamfer runs into the grown hole, past the hole's end the hole's round turns away. Where the
// plate's side keeps out of the result on both sides of the stretch's end, the link there was
// dropped, the stretch ran on to the chamfer's crossing and was kept with it: the lobe of the
// grown hole outside the plate came out as a clockwise part of the result (its area taken away
// without a word, or the whole grown hole was kept as a hole). Judged by Clipper at both
// resolutions, turned by quarters and mirrored, the grown hole reaching 1 to 7 past the plate's
// shrunk corner.
TEST_F(OffsetCollapse, GrownHoleRunningAlongTheShrunkOutlineKeepsNothingPastTheStretch) {
  for (double holeStart : {9.0, 5.0, 3.0}) {
    SCOPED_TRACE(testing::Message() << "hole from x = " << holeStart);
    ExpectTurnedOffsetsAsClippers({{0, 0}, {45, 0}, {62, 17}, {62, 44}, {0, 44}}, {0, 0, 0, 0, 0}, {31, 22}, -5,
                                  {{{holeStart, 10}, {holeStart, 30}, {50, 30}, {50, 10}}});
  }
}

// A thin lobe (a flat arc out, a side back) hangs from a plate by a neck a quarter wide between
// two inner corners, shrunk by the eighth that shuts the neck: the lobe vanishes and the two
// corners' rounds touch at one point, each a micrometre from a joint of its run (the round of one
// meets the side's offset there, the other the arc's). No pair of arcs crossed within their
// ranges, so no link joined the runs, the walk ran on into the lobe and the offset was refused.
// Judged by Clipper at both resolutions, turned by quarters and mirrored, at the distance and a
// micrometre short of it.
TEST_F(OffsetCollapse, LobeShutAtANeckWhereTwoCornerRoundsTouchBesideJoints) {
  for (double d : {-0.125, -0.124999}) {
    SCOPED_TRACE(testing::Message() << "distance " << d);
    ExpectTurnedOffsetsAsClippers({{0.25, 0}, {3.75, 0.25}, {0.25, 0.25}, {2.5, 2.75}, {-42, -36.5}, {-41.25, -46.5},
                                   {-7, -8.25}},
                                  {0.03125, 0, 0, 0, 0, 0, 0}, {0, 0}, d);
  }
}

// An outline with a bay 0.3 degrees wide (an arc side meeting a straight one) and a hole whose
// corner lies at the bay's tip, from touching it to a micrometre inside, shrunk until the grown
// hole pokes out past the tip's round. There the hole's corner round and the outline's tip round
// are circles of one radius with centres that far apart: their crossing at the top of the round,
// a rounding of the radii away, was placed micrometres along them, past the end of the hole's
// round, so no link joined the two loops there and the grown hole was dropped whole (its area
// kept in the result without a word). Judged by Clipper at both resolutions, turned by quarters
// and mirrored.
TEST_F(OffsetCollapse, HoleAtASharpBaysTipShrunkUntilItsGrownCornerPassesTheTipsRound) {
  const std::vector<GeoPoint> outline{{10, 2.5},       {11.5, 10.5},    {3.75, 15.75},  {-16.25, 64.5}, {-44.5, 43.5},
                                      {-45.75, 30.75}, {-53.75, -0.5},  {-42.25, -30.5}, {-15.75, -49}, {16.5, -48.75},
                                      {40.25, -28},    {39, -2.5},      {0.75, 2.5}};
  const std::vector<double> bulges{0, 0, 0, 0, -0.4375, -0.4375, 0, -0.4375, -0.4375, -0.4375, 0, 0.0625, 0};
  for (double inside : {0.0, 1e-11, 1e-10, 1e-9, 1e-8, 1e-7, 1e-6}) {
    SCOPED_TRACE(testing::Message() << "hole's corner " << inside << " inside the tip");
    ExpectTurnedRegionOffsetsAsClippers(
        [&] {
          return RegionOfLoops({LoopAsDrawn(outline, bulges), LoopAsDrawn({{0.75 - inside, 2.5}, {0.25, 2.5}}, {-0.625, 0})});
        },
        {0.75, 2.5}, -6.875);
  }
}

}  // namespace offset_collapse_test
}  // namespace orvel::test
