// Axis-extreme splits, arches from open paths, trimming a curve at a region's boundary and the
// merged curve of a folded run.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "KernelTest.h"
#include "LoopTestSupport.h"
#include "geomkernel/curves/CurveConstruct.h"
#include "geomkernel/loops/LoopEdits.h"
#include "geomkernel/loops/LoopQueries.h"
#include "geomkernel/loops/LoopRepairs.h"

namespace orvel::test {
namespace loop_shapes_test {

class LoopShapes : public KernelLeakTest {};

GeoLoop* LoopOfCurves(const std::vector<GeoCurve*>& curves) {
  GeoLoop* l = NewLoop(nullptr, nullptr);
  for (GeoCurve* c : curves) AddEdgeForCurve(l, c, 1, TurnUnknown, true);
  return l;
}

TEST_F(LoopShapes, HalfCircleSplitsAtItsTopOnlyAlongY) {
  GeoEdge* half = NewEdge(nullptr, NewArcCurve(GeoPoint{0, 0}, 1, 0, kPi, 1), 1);
  EXPECT_EQ(SplitEdgeAtAxisExtremes(half, 0), nullptr);  // x extremes lie at the ends
  GeoList* pieces = SplitEdgeAtAxisExtremes(half, 1);
  ASSERT_NE(pieces, nullptr);
  ASSERT_EQ(ListCount(pieces), 2);
  GeoPoint a, b;
  EdgeEndPoint(NodeEdge(ListFirst(pieces)), &a);
  EdgeStartPoint(NodeEdge(ListLast(pieces)), &b);
  ExpectNear(a, 0, 1);
  ExpectNear(b, 0, 1);
  ListFreeWith(pieces, FreeEdgeFn);
  // Against the curve's direction the pieces still come in edge order.
  half->sense = -1;
  pieces = SplitEdgeAtAxisExtremes(half, 1);
  ASSERT_EQ(ListCount(pieces), 2);
  EdgeStartPoint(NodeEdge(ListFirst(pieces)), &a);
  ExpectNear(a, -1, 0);
  ListFreeWith(pieces, FreeEdgeFn);
  FreeEdge(half);
}

TEST_F(LoopShapes, LoopSplitsKeepTheShape) {
  struct Case {
    int axis;
    uint32_t mask;
    double across;  // < 0: split along the axis; else across this direction
    int edges;
  } cases[] = {{1, 0, -1, 3}, {0, 0, -1, 2}, {1, SideMark2, -1, 1}, {1, 0, kPi / 2, 2}};
  for (const auto& c : cases) {
    const LoopPtr circle(CircleLoop(GeoPoint{0, 0}, 1));  // one edge from angle 0
    OrLoopEdgeFlags(circle.get(), SideMark1);
    if (c.across < 0) SplitLoopAtAxisExtremes(circle.get(), c.axis, c.mask);
    else SplitLoopAcrossDirection(circle.get(), c.across);
    EXPECT_EQ(ListCount(circle->edges), c.edges) << c.axis << " " << c.across;
    EXPECT_NEAR(LoopSignedArea(circle.get()), kPi, 1e-9);
    EXPECT_TRUE(UpdateLoopClosed(circle.get()));
    for (GeoListNode* n = ListFirst(circle->edges); n; n = ListNext(n))
      EXPECT_EQ(NodeEdge(n)->flags, SideMark1);
  }
}

TEST_F(LoopShapes, OpenPathsBecomeArchesOnTheirBaseLine) {
  struct Case {
    std::vector<GeoPoint> path;
    int regions;
    double area;  // of each arch
    double baseY;
  } cases[] = {
      {{{0, 0}, {1, 2}, {2, 0}, {3, 2}, {4, 0}}, 2, 2, 0},  // "M": touches down in the middle
      {{{0, 2}, {2, 0}, {4, 2}}, 2, 2, 0},                  // ends above the base get sides
      {{{0, 1}, {1, 3}, {2, 1}}, 1, 2, 1},
  };
  for (const auto& c : cases) {
    const LoopPtr path(PolyLoopOpen(c.path));
    double y0 = -99;
    const RegionListPtr regions(OpenLoopToRegions(path.get(), &y0));
    ASSERT_NE(regions.get(), nullptr);
    EXPECT_EQ(y0, c.baseY);
    ASSERT_EQ(ListCount(regions.get()), c.regions);
    for (GeoListNode* n = ListFirst(regions.get()); n; n = ListNext(n)) {
      GeoLoop* arch = NodeLoop(ListFirst(NodeRegion(n)->loops));
      EXPECT_TRUE(arch->closed);
      EXPECT_NEAR(LoopSignedArea(arch), c.area, 1e-9);  // counter-clockwise
      GeoEdge* base = FirstEdgeWithFlags(arch, EdgeBaseline);
      ASSERT_NE(base, nullptr);
      EXPECT_TRUE(base->flags & EdgeAddedLine);
      const LoopPtr open(OpenPathOfArch(arch));
      ASSERT_NE(open.get(), nullptr);
      EXPECT_EQ(ListCount(open->edges), ListCount(arch->edges) - 1);
      EXPECT_EQ(FirstEdgeWithFlags(open.get(), EdgeBaseline), nullptr);
      EXPECT_FALSE(UpdateLoopClosed(open.get()));
    }
  }
  // A closed loop comes back as one counter-clockwise region.
  const LoopPtr cw(PolyLoop(Square(0, 0, 2)));
  OrientLoop(cw.get(), false);
  const RegionListPtr one(OpenLoopToRegions(cw.get(), nullptr));
  ASSERT_EQ(ListCount(one.get()), 1);
  EXPECT_NEAR(RegionArea(NodeRegion(ListFirst(one.get()))), 4, 1e-9);
  EXPECT_EQ(OpenPathOfArch(NodeLoop(ListFirst(NodeRegion(ListFirst(one.get()))->loops))), nullptr);
}

TEST_F(LoopShapes, TrimCurveToRegionCrossing) {
  const RegionPtr r(PolyRegion(Square(0, 0, 1)));
  struct Case {
    GeoPoint from, to;
    bool atStart;
    bool trimmed;
    GeoPoint start, end;
  } cases[] = {
      {{-1, 0.5}, {3, 0.5}, true, true, {1, 0.5}, {3, 0.5}},
      {{-1, 0.5}, {3, 0.5}, false, true, {-1, 0.5}, {0, 0.5}},
      {{-1, 5}, {3, 5}, true, false, {-1, 5}, {3, 5}},
  };
  for (const auto& c : cases) {
    const CurvePtr k(NewLineCurve(c.from, c.to));
    EXPECT_EQ(TrimCurveToRegionCrossing(k.get(), r.get(), c.atStart), c.trimmed);
    GeoPoint s, e;
    CurveStartPoint(k.get(), &s);
    CurveEndPoint(k.get(), &e);
    ExpectNear(s, c.start.x, c.start.y);
    ExpectNear(e, c.end.x, c.end.y);
  }
}

TEST_F(LoopShapes, MergedCurveOfFoldedRun) {
  const LoopPtr lines(PolyLoopOpen({{0, 0}, {2, 0}, {1, 0}, {1, 1}}));
  GeoCurve* merged = MergedCurveOfFoldedRun(lines.get(), nullptr, 1e-9);
  ASSERT_NE(merged, nullptr);
  GeoPoint s, e;
  CurveStartPoint(merged, &s);
  CurveEndPoint(merged, &e);
  ExpectNear(s, 0, 0);
  ExpectNear(e, 1, 0);
  FreeCurve(merged);
  // From the last edge the run is that edge alone (the turn to the first edge is no fold).
  merged = MergedCurveOfFoldedRun(lines.get(), ListLast(lines->edges), 1e-9);
  CurveStartPoint(merged, &s);
  CurveEndPoint(merged, &e);
  ExpectNear(s, 1, 0);
  ExpectNear(e, 1, 1);
  FreeCurve(merged);

  const LoopPtr doubled(PolyLoopOpen({{0, 0}, {1, 0}, {0, 0}}));
  EXPECT_EQ(MergedCurveOfFoldedRun(doubled.get(), nullptr, 1e-9), nullptr);  // folds all round

  // Two half circles running there and back about one centre close into a full circle.
  const LoopPtr arcs(LoopOfCurves({NewArcCurve(GeoPoint{0, 0}, 1, 0, kPi, 1),
                                NewArcCurve(GeoPoint{0, 0}, 1, kPi, kPi, -1),
                                NewLineCurve({1, 0}, {2, 0})}));
  merged = MergedCurveOfFoldedRun(arcs.get(), nullptr, 1e-9);
  ASSERT_NE(merged, nullptr);
  EXPECT_TRUE(IsCurveClosed(merged));
  FreeCurve(merged);
}

}  // namespace loop_shapes_test
}  // namespace orvel::test
