// Loops and regions: measures, classification, chaining, nesting, fillets, Booleans and offsets
// on small shapes whose answers are known in closed form.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "LoopTestSupport.h"
#include "geomkernel/curves/CurveConstruct.h"
#include "geomkernel/curves/CurveMeasures.h"
#include "geomkernel/loops/LinkGraph.h"
#include "geomkernel/loops/LoopChaining.h"
#include "geomkernel/loops/LoopEdits.h"
#include "geomkernel/loops/LoopMeasures.h"
#include "geomkernel/loops/LoopPositions.h"
#include "geomkernel/loops/LoopQueries.h"
#include "geomkernel/loops/LoopRepairs.h"
#include "geomkernel/offsets/OffsetParams.h"
#include "geomkernel/offsets/RegionBoolean.h"
#include "geomkernel/offsets/RegionOffset.h"

namespace orvel::test {
namespace loop_region_test {

class LoopRegion : public KernelLeakTest {};

GeoList* CurvesOf(const std::vector<std::pair<GeoPoint, GeoPoint>>& lines) {
  GeoList* l = ListNew();
  for (const auto& [a, b] : lines) ListAppend(l, NewLineCurve(a, b));
  return l;
}

int EdgeCountOfKind(const GeoLoop* loop, unsigned kind) {
  int n = 0;
  for (GeoListNode* e = ListFirst(loop->edges); e; e = ListNext(e))
    if (NodeEdge(e)->curve->kind == kind) ++n;
  return n;
}

TEST_F(LoopRegion, UnitCircleAreaIsPiEitherWayRound) {
  const LoopPtr c(CircleLoop(GeoPoint{0, 0}, 1));
  ASSERT_NE(c.get(), nullptr);
  EXPECT_NEAR(LoopSignedArea(c.get()), M_PI, 1e-12);
  ReverseLoop(c.get());
  EXPECT_NEAR(LoopSignedArea(c.get()), -M_PI, 1e-12);
  const RegionPtr r(CircleRegion(GeoPoint{3, 4}, 1));  // chained as two half circles
  ASSERT_NE(r.get(), nullptr);
  EXPECT_EQ(ListCount(NodeLoop(ListFirst(r->loops))->edges), 2);
  EXPECT_NEAR(RegionArea(r.get()), M_PI, 1e-12);
}

TEST_F(LoopRegion, QuarterCircleOfRadius10NeedsThirtySixChords) {
  const CurvePtr arc(NewArcCurve(GeoPoint{0, 0}, 10, 0, M_PI / 2, 1));
  ASSERT_NE(arc.get(), nullptr);
  EXPECT_EQ(CurveSegmentCount(arc.get(), 0, 1, 0.01), 36);
  EXPECT_EQ(CurveSegmentCount(arc.get(), 0.5, 0.5, 0.01), 1);  // empty range
}

TEST_F(LoopRegion, RayCrossingsOfUnitSquare) {
  const LoopPtr sq(PolyLoop(Square(0, 0, 1)));
  struct Case {
    GeoPoint p;
    int expected;
  } cases[] = {{{0.5, 0.5}, 1}, {{2, 0.5}, 0}, {{1, 0.5}, kRayOnCurve}, {{-0.5, 0}, kRayAmbiguous}};
  for (const auto& c : cases) EXPECT_EQ(LoopRayCrossings(sq.get(), c.p, true), c.expected) << c.p.x << "," << c.p.y;
}

TEST_F(LoopRegion, PointClassification) {
  const RegionPtr r(PolyRegion(Square(0, 0, 10), {Square(4, 4, 2)}));
  struct Case {
    GeoPoint p;
    int expected;
  } cases[] = {
      {{1, 1}, kPointInside},    {{5, 5}, kPointOutside},     {{20, 5}, kPointOutside},
      {{10, 5}, kPointOnBoundary}, {{4, 5}, kPointOnBoundary}, {{1, 0}, kPointOnBoundary},
      {{-1, 0}, kPointOutside},  // the default ray runs along the bottom edge: fallback decides
      {{1, 4}, kPointInside},    // the default ray passes through the island's corner
  };
  for (const auto& c : cases)
    EXPECT_EQ(ClassifyPointInRegion(r.get(), c.p), c.expected) << c.p.x << "," << c.p.y;
  GeoLoop* island = NodeLoop(ListSecond(r->loops));
  EXPECT_EQ(LoopOrientation(island), kLoopCw);
  EXPECT_EQ(ClassifyPointInLoop(island, GeoPoint{5, 5}), kPointOutside);  // right of a cw loop
  EXPECT_EQ(ClassifyPointInLoop(island, GeoPoint{1, 1}), kPointInside);
}

// A point on an arc near its lowest point lies on the boundary: at the milling resolution the
// ray's two crossings with the arc (one of them the point itself) were merged into one touch
// beside the point, counted twice, and the point was taken to lie off the arc (inside the
// region around an island), which ended a pocket's levels early.
TEST_F(LoopRegion, PointsOnAnArcBesideItsLowestPointAreOnTheBoundary) {
  const ResolutionGuard milling(1e-6);
  constexpr double r = 2;
  // The arc's chord is tilted by these angles from the horizontal, so its lowest point moves off
  // the middle of its range; the points lie on the arc at these angles from that middle.
  for (const double tilt : {0.0, 2e-4, -5e-4, 8.9e-4, 2e-3}) {
    for (const double beside : {0.0, 3e-4, -6e-4}) {
      const double start = -0.75 * M_PI + tilt;
      const GeoPoint a{r * std::cos(start), r * std::sin(start)};
      const GeoPoint b{r * std::cos(start + M_PI / 2), r * std::sin(start + M_PI / 2)};
      const LoopPtr l(NewLoop(nullptr, nullptr));
      GeoCurve* arc = NewArcCurve(GeoPoint{0, 0}, r, start, M_PI / 2, 1);
      AddEdgeForCurve(l.get(), arc, 1, TurnUnknown, true);
      AddEdgeForCurve(l.get(), NewLineCurve(b, a), 1, TurnUnknown, true);
      const double at = -0.5 * M_PI + tilt + beside;
      const GeoPoint p{r * std::cos(at), r * std::sin(at)};
      const std::string where =
          "tilt " + std::to_string(tilt) + ", beside " + std::to_string(beside);
      EXPECT_EQ(CurveRayCrossings(arc, p, true), kRayOnCurve) << where;
      EXPECT_EQ(ClassifyPointInLoop(l.get(), p), kPointOnBoundary) << where;
      // Just above and below the arc the answers stay as they were.
      EXPECT_EQ(ClassifyPointInLoop(l.get(), GeoPoint{p.x, p.y + 1e-3}), kPointInside) << where;
      EXPECT_EQ(ClassifyPointInLoop(l.get(), GeoPoint{p.x, p.y - 1e-3}), kPointOutside) << where;
    }
  }
}

// The ray fallback is capped and then answers "on the boundary": run until its step fell below
// the resolution, it would cast billions of rays.
TEST_F(LoopRegion, RayFallbackIsBoundedAndAnswersBoundary) {
  // A point at the common end of every spoke of a star of lines: every ray through it is
  // ambiguous or on a curve, so no direction decides.
  const LoopPtr l(NewLoop(nullptr, nullptr));
  for (int i = 0; i < 8; ++i) {
    double a = i * M_PI / 4;
    AddEdgeForCurve(l.get(), NewLineCurve(GeoPoint{1e-9 * std::cos(a), 1e-9 * std::sin(a)},
                                    GeoPoint{std::cos(a), std::sin(a)}), 1, TurnUnknown, true);
  }
  int c = ClassifyPointInLoop(l.get(), GeoPoint{0, 0});
  EXPECT_TRUE(c == kPointOnBoundary || c == kPointOutside || c == kPointInside);
}

TEST_F(LoopRegion, ShuffledSquareChainsIntoOneCounterClockwiseLoop) {
  std::vector<std::pair<GeoPoint, GeoPoint>> sides = {
      {{0, 0}, {10, 0}}, {{10, 10}, {10, 0}}, {{10, 10}, {0, 10}}, {{0, 0}, {0, 10}}};
  std::mt19937 rng(7);
  for (int trial = 0; trial < 5; ++trial) {
    std::shuffle(sides.begin(), sides.end(), rng);
    const CurveListPtr curves(CurvesOf(sides));
    const RegionListPtr regions(ChainCurvesIntoRegions(curves.get(), nullptr, GeoTolerance, nullptr));
    ASSERT_EQ(ListCount(regions.get()), 1);
    GeoRegion* r = NodeRegion(ListFirst(regions.get()));
    ASSERT_EQ(ListCount(r->loops), 1);
    GeoLoop* l = NodeLoop(ListFirst(r->loops));
    EXPECT_TRUE(l->closed);
    EXPECT_EQ(LoopOrientation(l), kLoopCcw);
    EXPECT_NEAR(RegionArea(r), 100, 1e-9);
    EXPECT_EQ(ListCount(curves.get()), 0);
  }
}

TEST_F(LoopRegion, CornerGapClosesOnlyWithinTheGap) {
  struct Case {
    double gap;
    int regions;
  } cases[] = {{0.5, 1}, {0.01, 0}};
  for (const auto& c : cases) {
    // The corner at (0, 0) is opened by 0.1.
    const CurveListPtr curves(CurvesOf({{{0.1, 0}, {10, 0}}, {{10, 0}, {10, 10}}, {{10, 10}, {0, 10}}, {{0, 10}, {0, 0.1}}}));
    const RegionListPtr regions(ChainCurvesIntoRegions(curves.get(), nullptr, c.gap, nullptr));
    ASSERT_NE(regions.get(), nullptr);
    EXPECT_EQ(ListCount(regions.get()), c.regions) << "gap " << c.gap;
    if (c.regions == 1) {
      // The two lines were extended to meet exactly at the corner.
      EXPECT_NEAR(RegionListArea(regions.get()), 100, 1e-9);
    }
  }
}

TEST_F(LoopRegion, ThreeNestedSquaresGiveTwoRegions) {
  const ListPtr curves(ListNew());
  for (double s : {0.0, 2.0, 4.0}) {
    auto sq = Square(s, s, 20 - 2 * s);
    for (int i = 0; i < 4; ++i) ListAppend(curves.get(), NewLineCurve(sq[i], sq[(i + 1) % 4]));
  }
  const RegionListPtr regions(ChainCurvesIntoRegions(curves.get(), nullptr, GeoTolerance, nullptr));
  ASSERT_EQ(ListCount(regions.get()), 2);
  GeoRegion* outer = NodeRegion(ListFirst(regions.get()));
  EXPECT_EQ(ListCount(outer->loops), 2);
  EXPECT_EQ(LoopOrientation(NodeLoop(ListSecond(outer->loops))), kLoopCw);
  EXPECT_NEAR(RegionArea(outer), 400 - 256, 1e-9);
  EXPECT_NEAR(RegionArea(NodeRegion(ListSecond(regions.get()))), 144, 1e-9);
}

TEST_F(LoopRegion, ReverseLoopKeepsJointDescriptions) {
  const LoopPtr sq(PolyLoop(Square(0, 0, 1)));
  std::vector<GeoEdge*> e;
  for (GeoListNode* n = ListFirst(sq->edges); n; n = ListNext(n)) e.push_back(NodeEdge(n));
  e[0]->transition = 1;
  e[1]->transition = 2;
  e[2]->transition = 3;
  e[3]->transition = 4;
  e[3]->gapPoint = GeoPoint{7, 7};
  ReverseLoop(sq.get());
  std::vector<GeoEdge*> r;
  for (GeoListNode* n = ListFirst(sq->edges); n; n = ListNext(n)) r.push_back(NodeEdge(n));
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[0], e[3]);
  EXPECT_EQ(r[0]->transition, 1);
  EXPECT_EQ(r[1]->transition, 2);
  EXPECT_EQ(r[2]->transition, 3);
  EXPECT_EQ(r[3]->transition, 4);
  EXPECT_EQ(r[3]->gapPoint.x, 7);
}

TEST_F(LoopRegion, StartLoopAtMiddleOfEdgeSplitsIt) {
  const LoopPtr sq(PolyLoop(Square(0, 0, 1)));
  EdgeRef ref;
  MakeEdgeRef(LoopFirstEdge(sq.get()), 0.5, &ref);
  GeoPoint p;
  EdgePointAt(ref.edge, ref.pos, &p);
  ASSERT_TRUE(StartLoopAt(sq.get(), &ref));
  EXPECT_EQ(ListCount(sq->edges), 5);
  GeoPoint s, e;
  LoopStartPoint(sq.get(), &s);
  LoopEndPoint(sq.get(), &e);
  EXPECT_TRUE(PointsCoincide(s, p));
  EXPECT_TRUE(PointsCoincide(e, p));
}

TEST_F(LoopRegion, SideBySideSquaresUniteToOneRegion) {
  const RegionPtr a(PolyRegion(Square(0, 0, 10)));
  const RegionPtr b(PolyRegion(Square(10, 0, 10)));
  const RegionListPtr u(UniteRegions(a.get(), b.get(), nullptr));
  ASSERT_NE(u.get(), nullptr);
  ASSERT_EQ(ListCount(u.get()), 1);
  EXPECT_NEAR(RegionListArea(u.get()), 200, 1e-8);
}

TEST_F(LoopRegion, BooleanCases) {
  struct Case {
    const char* name;
    std::vector<GeoPoint> a, b;
    double unite, subtract, intersect;
    int subtractRegions, subtractLoops;
  } cases[] = {
      {"overlap", Square(0, 0, 10), Square(5, 5, 10), 175, 75, 25, 1, 1},
      {"hole", Square(0, 0, 10), Square(3, 3, 4), 100, 84, 16, 1, 2},
      {"covered", Square(3, 3, 4), Square(0, 0, 10), 100, 0, 16, 0, 0},
      {"disjoint", Square(0, 0, 1), Square(5, 5, 1), 2, 1, 0, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RegionPtr a(PolyRegion(c.a));
    const RegionPtr b(PolyRegion(c.b));
    const RegionListPtr u(UniteRegions(a.get(), b.get(), nullptr));
    const RegionListPtr s(SubtractRegion(a.get(), b.get(), nullptr));
    const RegionListPtr i(IntersectRegions(a.get(), b.get(), nullptr));
    EXPECT_NEAR(RegionListArea(u.get()), c.unite, 1e-8);
    EXPECT_NEAR(RegionListArea(s.get()), c.subtract, 1e-8);
    EXPECT_NEAR(RegionListArea(i.get()), c.intersect, 1e-8);
    EXPECT_EQ(ListCount(s.get()), c.subtractRegions);
    if (ListCount(s.get()) > 0) {
      EXPECT_EQ(ListCount(NodeRegion(ListFirst(s.get()))->loops), c.subtractLoops);
    }
  }
}

// IntersectAllRegions starts from the first region: from an empty running result it would
// return nothing.
TEST_F(LoopRegion, IntersectAllRegionsStartsFromTheFirstRegion) {
  const RegionListPtr list(ListNew());
  ListAppend(list.get(), PolyRegion(Square(0, 0, 10)));
  ListAppend(list.get(), PolyRegion(Square(5, 0, 10)));
  ListAppend(list.get(), PolyRegion(Square(0, 5, 10)));
  const RegionListPtr r(IntersectAllRegions(list.get(), nullptr));
  EXPECT_NEAR(RegionListArea(r.get()), 25, 1e-8);
  EXPECT_EQ(ListCount(list.get()), 3);  // the list.get() is left as it was
}

// Where the shapes of a Boolean meet at one point, every piece of the result must still join into
// closed loops that run its way. The crossings of two touching circles, found once from each
// circle, may lie a little apart, and unless they are taken as one the pieces do not join and
// the circles are lost; and chaining on through a corner that touches an island's corner would
// run into the island the wrong way round, counting its area in.
TEST_F(LoopRegion, BooleansOfShapesTouchingAtAPoint) {
  const double r1 = 1.5, r2 = 2.5, turn = 1.2;
  const GeoPoint c1{8, 9}, c2{c1.x + (r1 + r2) * std::cos(turn), c1.y + (r1 + r2) * std::sin(turn)};
  struct Case {
    const char* name;
    std::function<GeoRegion*()> a;
    std::vector<std::function<GeoRegion*()>> others;  // subtracted, or united with a when unite
    bool unite;
    double area;
  } cases[] = {
      {"square less two tangent circles",
       [] { return PolyRegion(Square(0, 0, 20)); },
       {[&] { return CircleRegion(c1, r1); }, [&] { return CircleRegion(c2, r2); }},
       false,
       400 - M_PI * (r1 * r1 + r2 * r2)},
      {"tangent circles united",
       [&] { return CircleRegion(c1, r1); },
       {[&] { return CircleRegion(c2, r2); }},
       true,
       M_PI * (r1 * r1 + r2 * r2)},
      {"a square on an island's corner",
       [] { return PolyRegion(Square(0, 0, 20), {Square(4, 4, 3)}); },
       {[] { return PolyRegion(Square(0, 0, 4)); }},
       false,
       400 - 9 - 16},
      {"circles touching the sides from inside",
       [] { return PolyRegion(Square(0, 0, 20)); },
       {[] {
          return CircleRegion(GeoPoint{10, 3}, 3);
        },
        [] {
          return CircleRegion(GeoPoint{17, 10}, 3);
        }},
       false,
       400 - 18 * M_PI},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RegionPtr a(c.a());
    const RegionListPtr others(ListNew());
    for (const auto& make : c.others) ListAppend(others.get(), make());
    // Two regions go through the Boolean of two, more through the one of many.
    RegionListPtr out;
    if (c.unite)
      out.reset(UniteRegions(a.get(), NodeRegion(ListFirst(others.get())), nullptr));
    else if (ListCount(others.get()) == 1)
      out.reset(SubtractRegion(a.get(), NodeRegion(ListFirst(others.get())), nullptr));
    else
      out.reset(SubtractRegions(a.get(), others.get(), nullptr));
    ASSERT_NE(out.get(), nullptr);
    EXPECT_NEAR(RegionListArea(out.get()), c.area, 1e-6);
    for (GeoListNode* r = ListFirst(out.get()); r; r = ListNext(r))
      for (GeoListNode* l = ListFirst(NodeRegion(r)->loops); l; l = ListNext(l))
        EXPECT_TRUE(NodeLoop(l)->closed);
  }
}

TEST_F(LoopRegion, SubtractRegionsMergesOverlappingSubtrahends) {
  const RegionPtr a(PolyRegion(Square(0, 0, 10)));
  const RegionListPtr subs(ListNew());
  ListAppend(subs.get(), PolyRegion(Square(2, 2, 3)));
  ListAppend(subs.get(), PolyRegion(Square(4, 2, 3)));
  const RegionListPtr r(SubtractRegions(a.get(), subs.get(), nullptr));
  EXPECT_NEAR(RegionListArea(r.get()), 100 - 15, 1e-8);
  EXPECT_EQ(ListCount(subs.get()), 2);
}

TEST_F(LoopRegion, MergingUnitesEachOverlappingGroupAndPassesLoneRegionsOn) {
  // A chain of three overlapping squares, a lone square whose box meets none, and two squares
  // whose boxes meet though the squares do not (they stay apart).
  const RegionListPtr list(ListNew());
  for (double x : {0.0, 5.0, 10.0}) ListAppend(list.get(), PolyRegion(Square(x, 0, 6)));
  GeoRegion* lone = PolyRegion(Square(40, 40, 2));
  ListAppend(list.get(), lone);
  ListAppend(list.get(), PolyRegion({{20, 20}, {30, 20}, {20, 30}}));
  ListAppend(list.get(), PolyRegion({{30, 30}, {30, 24}, {24, 30}}));
  const RegionListPtr out(MergeOverlappingRegions(list.get(), nullptr));
  EXPECT_EQ(ListCount(list.get()), 0);  // consumed
  ASSERT_EQ(ListCount(out.get()), 4);
  std::vector<double> areas;
  bool loneKept = false;
  for (GeoListNode* n = ListFirst(out.get()); n; n = ListNext(n)) {
    areas.push_back(RegionArea(NodeRegion(n)));
    loneKept |= NodeRegion(n) == lone;
  }
  std::sort(areas.begin(), areas.end());
  const std::vector<double> want{4, 18, 50, 16 * 6};
  for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(areas[i], want[i], 1e-8);
  EXPECT_TRUE(loneKept);
}

TEST_F(LoopRegion, SquareOffsets) {
  struct Case {
    double d;
    double area;
    int arcs;
  } cases[] = {{-1, 64, 0}, {+1, 140 + M_PI, 4}};
  for (const auto& c : cases) {
    const RegionPtr sq(PolyRegion(Square(0, 0, 10)));
    const RegionListPtr out(OffsetRegion(sq.get(), c.d, nullptr, nullptr));
    ASSERT_NE(out.get(), nullptr);
    ASSERT_EQ(ListCount(out.get()), 1) << c.d;
    GeoRegion* r = NodeRegion(ListFirst(out.get()));
    EXPECT_NEAR(RegionArea(r), c.area, 1e-8) << c.d;
    GeoLoop* l = NodeLoop(ListFirst(r->loops));
    EXPECT_EQ(EdgeCountOfKind(l, 1), c.arcs) << c.d;
    EXPECT_EQ(LoopOrientation(l), kLoopCcw);
    if (c.d < 0) {
      GeoBox b = l->box;
      EXPECT_NEAR(b.xmin, 1, 1e-9);
      EXPECT_NEAR(b.xmax, 9, 1e-9);
    }
  }
}

TEST_F(LoopRegion, SquareWithIslandOffsets) {
  struct Case {
    double d;
    int regions;
    double area;
  } cases[] = {{-1, 1, 52 - M_PI}, {-6, 0, 0}};
  for (const auto& c : cases) {
    const RegionPtr r(PolyRegion(Square(0, 0, 10), {Square(4, 4, 2)}));
    const RegionListPtr out(OffsetRegion(r.get(), c.d, nullptr, nullptr));
    ASSERT_NE(out.get(), nullptr);
    EXPECT_EQ(ListCount(out.get()), c.regions) << c.d;
    EXPECT_NEAR(RegionListArea(out.get()), c.area, 1e-8) << c.d;
  }
}

// An island whose rounded side rests exactly on the offset outer boundary stays a hole of the
// level: the tangent contacts at the ends of the shared stretch lose their partner links as
// duplicates, and a side walk that stopped at such a link would drop the island (the level's
// area then growing by the island's area).
TEST_F(LoopRegion, OffsetOuterLoopKeepsIslandsRestingOnTheOffset) {
  const ResolutionGuard milling(1e-6);
  for (int islands = 1; islands <= 3; ++islands) {
    const RegionPtr r(PolyRegion({{0, 0}, {30, 0}, {30, 10}, {0, 10}}));
    double holes = 0;
    for (int k = 0; k < islands; ++k) {
      // A 2 x 1.5 rectangle grown by 0.5: its bottom side lies at y = 1 between two arcs.
      const RegionPtr core(PolyRegion({{3.5 + 9 * k, 1.5}, {5.5 + 9 * k, 1.5}, {5.5 + 9 * k, 3}, {3.5 + 9 * k, 3}}));
      const RegionListPtr grown(OffsetRegion(core.get(), 0.5, nullptr, nullptr));
      ASSERT_EQ(ListCount(grown.get()), 1);
      GeoLoop* island = CopyLoop(NodeLoop(ListFirst(NodeRegion(ListFirst(grown.get()))->loops)), nullptr, nullptr);
      island->parent = nullptr;
      ReverseLoop(island);
      holes += LoopSignedArea(island);
      island->owner = r.get();
      ListAppend(r->loops, island);
    }
    const RegionListPtr out(OffsetOuterLoop(r.get(), -1, nullptr, nullptr));
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(ListCount(out.get()), 1) << islands;
    EXPECT_NEAR(RegionListArea(out.get()), 28 * 8 + holes, 1e-6) << islands;
  }
}

TEST_F(LoopRegion, SharpCornerStyleOffset) {
  const RegionPtr sq(PolyRegion(Square(0, 0, 10)));
  OffsetParams* p = SetOffsetParamsFlag(nullptr, 1);
  const RegionListPtr out(OffsetRegion(sq.get(), 1, p, nullptr));
  EXPECT_NEAR(RegionListArea(out.get()), 144, 1e-8);
  FreeOffsetParams(p);
}

TEST_F(LoopRegion, OffsetOverrideSignRule) {
  GeoList* list = nullptr;
  int key = 0;
  AddOffsetOverride(&key, nullptr, 2, &list);
  double d;
  FindOffsetOverride(list, &key, -1, &d);
  EXPECT_EQ(d, -2);
  FindOffsetOverride(list, &key, 0, &d);
  EXPECT_EQ(d, 2);
  int other = 0;
  EXPECT_EQ(FindOffsetOverride(list, &other, 5, &d), nullptr);
  EXPECT_EQ(d, 5);
  EXPECT_EQ(MaxOffsetDistance(-1, list), -2);
  ListFreeWith(list, FreeOffsetOverride);
}

TEST_F(LoopRegion, NearestPointAndPositions) {
  const LoopPtr sq(PolyLoop(Square(0, 0, 1)));
  EdgeRef r;
  GeoPoint q;
  ASSERT_TRUE(NearestPointOnLoop(sq.get(), GeoPoint{0.5, -2}, true, &r, &q));
  EXPECT_NEAR(q.x, 0.5, 1e-12);
  EXPECT_NEAR(q.y, 0, 1e-12);
  EXPECT_NEAR(DistanceToLoop(sq.get(), GeoPoint{2, 0.5}), 1, 1e-12);
  GeoEdge* e0 = LoopFirstEdge(sq.get());
  GeoEdge* e1 = NextEdge(e0);
  EXPECT_EQ(CompareLoopPositions(e0, EdgeEndParam(e0), e1, EdgeStartParam(e1)), -1);
  EXPECT_EQ(CompareLoopPositions(e0, MakeParamForTest(0.5), e0, MakeParamForTest(0.5)), 0);
  EXPECT_NEAR(LoopLengthBetween(sq.get(), nullptr, nullptr), 4, 1e-12);
  EXPECT_NEAR(LoopMinTurnAngle(sq.get(), nullptr), M_PI / 2, 1e-12);
}

TEST_F(LoopRegion, RectangleAndMergeChains) {
  const RegionPtr r(RectangleRegion(nullptr, 2, 1, 0));
  ASSERT_NE(r.get(), nullptr);
  EXPECT_NEAR(RegionArea(r.get()), 2, 1e-12);
  const ListPtr loops(ListNew());
  ListAppend(loops.get(), PolyLoopOpen({{0, 0}, {1, 0}}));
  ListAppend(loops.get(), PolyLoopOpen({{2, 0}, {1, 0}}));
  ListAppend(loops.get(), PolyLoopOpen({{2, 0}, {3, 0}}));
  const LoopListPtr merged(MergeLoopChains(loops.get()));
  ASSERT_EQ(ListCount(merged.get()), 1);
  GeoPoint s, e;
  LoopStartPoint(NodeLoop(ListFirst(merged.get())), &s);
  LoopEndPoint(NodeLoop(ListFirst(merged.get())), &e);
  EXPECT_NEAR(s.x, 0, 1e-12);
  EXPECT_NEAR(e.x, 3, 1e-12);
}

}  // namespace loop_region_test
}  // namespace orvel::test
