// Loop layer edge cases with known answers: ray crossings of circles split at different joints,
// seam splits of full-circle edges, nesting and chaining ties, loop edits, position order,
// sub-loops, repairs and the small record operations.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "LoopTestSupport.h"
#include "geomkernel/curves/CurveConstruct.h"
#include "geomkernel/curves/CurveMeasures.h"
#include "geomkernel/loops/LinkClassify.h"
#include "geomkernel/loops/LinkGraph.h"
#include "geomkernel/loops/LinkPairs.h"
#include "geomkernel/loops/LoopChaining.h"
#include "geomkernel/loops/LoopEdits.h"
#include "geomkernel/loops/LoopMeasures.h"
#include "geomkernel/loops/LoopPositions.h"
#include "geomkernel/loops/LoopQueries.h"
#include "geomkernel/loops/LoopRepairs.h"
#include "geomkernel/offsets/OffsetParams.h"

namespace orvel::test {
namespace loop_conformance_test {

class LoopConformance : public KernelLeakTest {};

// A unit circle about the origin as two half arcs meeting at a and -a.
GeoLoop* TwoHalfCircle(const GeoPoint& a) {
  GeoPoint b{-a.x, -a.y};
  GeoLoop* l = NewLoop(nullptr, nullptr);
  AddEdgeForCurve(l, NewArcCurveFromBulge(a, b, 1.0), 1, TurnUnknown, true);
  AddEdgeForCurve(l, NewArcCurveFromBulge(b, a, 1.0), 1, TurnUnknown, true);
  return l;
}

TEST_F(LoopConformance, RayCrossingsOfACircleDependOnWhereItsHalvesMeet) {
  const LoopPtr vertical(TwoHalfCircle(GeoPoint{0, -1}));   // joints at (0, -1) and (0, 1)
  const LoopPtr horizontal(TwoHalfCircle(GeoPoint{1, 0}));  // joints at (1, 0) and (-1, 0)
  struct Case {
    const char* name;
    GeoLoop* loop;
    GeoPoint p;
    int expected;
  } cases[] = {
      {"centre, joints at the poles", vertical.get(), {0, 0}, 1},
      {"centre, ray through a joint", horizontal.get(), {0, 0}, kRayAmbiguous},
      {"top of the circle", vertical.get(), {0, 1}, kRayOnCurve},
      {"top touch inside a half", horizontal.get(), {-5, 1}, 2},
      {"top touch at a joint", vertical.get(), {-5, 1}, kRayAmbiguous},
  };
  for (const auto& c : cases) EXPECT_EQ(LoopRayCrossings(c.loop, c.p, true), c.expected) << c.name;
}

// A new range that runs backwards over the seam of a full circle splits the edge in two.
TEST_F(LoopConformance, SplitEdgeAtSeamWithBothEndsGiven) {
  const LoopPtr l(CircleLoop(GeoPoint{0, 0}, 1));
  GeoEdge* e = LoopFirstEdge(l.get());
  ASSERT_NEAR(e->curve->start.t, 0, 1e-15);
  ASSERT_NEAR(e->curve->end.t, 2, 1e-15);
  CurveParam s{1.5, 1}, f{0.5, 0};
  GeoEdge* extra = SplitEdgeAtSeam(e, &s, &f);
  ASSERT_NE(extra, nullptr);
  ASSERT_NE(extra, e);
  EXPECT_DOUBLE_EQ(extra->curve->start.t, 1.5);
  EXPECT_DOUBLE_EQ(extra->curve->end.t, 2.0);
  EXPECT_DOUBLE_EQ(e->curve->start.t, 0.0);
  EXPECT_DOUBLE_EQ(e->curve->end.t, 0.5);
  FreeEdge(extra);
}

TEST_F(LoopConformance, SplitEdgeAtSeamWithinRangeOnlyTrims) {
  const LoopPtr l(CircleLoop(GeoPoint{0, 0}, 1));
  GeoEdge* e = LoopFirstEdge(l.get());
  CurveParam s{0.25, 0}, f{1.5, 1};
  EXPECT_EQ(SplitEdgeAtSeam(e, &s, &f), e);
  EXPECT_DOUBLE_EQ(e->curve->start.t, 0.25);
  EXPECT_DOUBLE_EQ(e->curve->end.t, 1.5);
}

// A circle loop is built by the chaining, so its ends count as connected.
TEST_F(LoopConformance, CircleLoopIsOneClosedConnectedEdge) {
  const LoopPtr l(CircleLoop(GeoPoint{1, 2}, 3));
  ASSERT_NE(l.get(), nullptr);
  EXPECT_EQ(ListCount(l->edges), 1);
  EXPECT_TRUE(l->closed);
  EXPECT_TRUE(l->flags & LoopEndsConnected);
}

TEST_F(LoopConformance, ClosedFlagComparesEachCoordinate) {
  // The ends differ by 0.9 tolerance in x and in y: 1.27 tolerances apart, still closed.
  double d = 0.9 * GeoTolerance;
  const LoopPtr l(PolyLoopOpen({{0, 0}, {1, 0}, {1, 1}, {d, d}}));
  EXPECT_TRUE(UpdateLoopClosed(l.get()));
}

TEST_F(LoopConformance, LoopMinTurnAngle) {
  const LoopPtr sq(PolyLoop(Square(0, 0, 1)));
  GeoEdge* at = nullptr;
  EXPECT_NEAR(LoopMinTurnAngle(sq.get(), &at), M_PI / 2, 1e-12);
  EXPECT_EQ(at, LoopFirstEdge(sq.get()));
  const LoopPtr c(TwoHalfCircle(GeoPoint{1, 0}));
  EXPECT_NEAR(LoopMinTurnAngle(c.get(), nullptr), 0, 1e-9);
}

TEST_F(LoopConformance, StartLoopAtEndOfLastEdgeChangesNothing) {
  const LoopPtr sq(PolyLoop(Square(0, 0, 1)));
  GeoEdge* first = LoopFirstEdge(sq.get());
  GeoEdge* last = LoopLastEdge(sq.get());
  EdgeRef r{last, EdgeEndParam(last)};
  EXPECT_TRUE(StartLoopAt(sq.get(), &r));
  EXPECT_EQ(LoopFirstEdge(sq.get()), first);
  EXPECT_EQ(ListCount(sq->edges), 4);
}

TEST_F(LoopConformance, TrimLoopOnOneEdge) {
  const LoopPtr sq(PolyLoop(Square(0, 0, 1)));
  GeoEdge* e = NodeEdge(ListSecond(sq->edges));
  CurveParam a{0.25, 1}, b{0.75, 1};
  EXPECT_FALSE(TrimLoop(sq.get(), e, &a, e, &b));
  ASSERT_EQ(ListCount(sq->edges), 1);
  EXPECT_DOUBLE_EQ(e->curve->start.t, 0.25);
  EXPECT_DOUBLE_EQ(e->curve->end.t, 0.75);
  EXPECT_FALSE(TrimLoop(sq.get(), e, &a, e, &a));
  EXPECT_EQ(ListCount(sq->edges), 0);
}

TEST_F(LoopConformance, SideMarksAndMirror) {
  const RegionPtr r(PolyRegion(Square(0, 0, 1)));
  for (GeoListNode* n = ListFirst(NodeLoop(ListFirst(r->loops))->edges); n; n = ListNext(n))
    NodeEdge(n)->flags = 0x6;
  MarkRegionEdges1(r.get());
  GeoLoop* l = NodeLoop(ListFirst(r->loops));
  for (GeoListNode* n = ListFirst(l->edges); n; n = ListNext(n)) EXPECT_EQ(NodeEdge(n)->flags, 0x5u);
  ASSERT_EQ(LoopOrientation(l), kLoopCcw);
  MirrorLoopInLine(l, GeoPoint{0, 0}, GeoPoint{1, 0});
  EXPECT_EQ(LoopOrientation(l), kLoopCw);
}

TEST_F(LoopConformance, CompareLinkPositionsAcrossAJoint) {
  const LoopPtr sq(PolyLoop(Square(0, 0, 1)));
  GeoEdge* e0 = LoopFirstEdge(sq.get());
  GeoEdge* e1 = NodeEdge(ListSecond(sq->edges));
  GeoLink a{}, b{};
  a.edge = e0;
  a.param = EdgeEndParam(e0);
  b.edge = e1;
  b.param = EdgeStartParam(e1);
  EXPECT_EQ(CompareLinkPositions(&a, &b), 0);
  EXPECT_EQ(CompareLinkPositions(&b, &a), 0);
  EXPECT_EQ(CompareLoopPositions(e0, EdgeEndParam(e0), e1, EdgeStartParam(e1)), -1);
}

// Links arriving at a closed loop's seam (the end of the last edge, the start of the first) in
// any order, with links elsewhere, stay in loop order: the first edge's links at the front, the
// last edge's at the back.
TEST_F(LoopConformance, LinksAtTheSeamKeepLoopOrder) {
  struct Arrival {
    int edge;
    bool atEnd;  // otherwise at the start
  };
  const std::vector<std::vector<Arrival>> orders = {
      {{3, true}, {0, false}, {2, false}},
      {{0, false}, {3, true}, {1, true}},
      {{3, true}, {1, false}, {0, false}, {2, true}, {3, false}},
      {{2, false}, {0, false}, {3, true}, {0, false}, {1, false}},
  };
  for (size_t k = 0; k < orders.size(); ++k) {
    const LoopPtr sq(PolyLoop(Square(0, 0, 1)));
    std::vector<GeoEdge*> edges;
    for (GeoListNode* n = ListFirst(sq->edges); n; n = ListNext(n)) edges.push_back(NodeEdge(n));
    for (const Arrival& a : orders[k]) {
      GeoEdge* e = edges[a.edge];
      NewLinkPair(e, a.atEnd ? EdgeEndParam(e) : EdgeStartParam(e), nullptr, nullptr, 1, nullptr);
    }
    ASSERT_EQ(ListCount(sq->links), static_cast<int>(orders[k].size()));
    // Position along the loop: the edge's index, plus one at its end.
    auto place = [&](const GeoLink* l) {
      const int i = ListIndexOf(sq->edges, l->edge);
      return i + (std::fabs(l->param.t - EdgeEndParam(l->edge).t) <= GeoResolution ? 1 : 0);
    };
    for (GeoListNode* n = ListFirst(sq->links); n && ListNext(n); n = ListNext(n))
      EXPECT_LE(place(NodeLink(n)), place(NodeLink(ListNext(n)))) << "arrival order " << k;
  }
}

TEST_F(LoopConformance, SubLoopBetweenOnASingleCircleEdgeWraps) {
  const LoopPtr c(CircleLoop(GeoPoint{0, 0}, 1));
  GeoEdge* e = LoopFirstEdge(c.get());
  CurveParam a{1.5, 1}, b{0.5, 0};
  GeoList* out = ListNew();
  EXPECT_TRUE(SubLoopBetween(e, &a, e, &b, 0x100, out));
  ASSERT_EQ(ListCount(out), 2);
  GeoEdge* p1 = NodeEdge(ListFirst(out));
  GeoEdge* p2 = NodeEdge(ListLast(out));
  EXPECT_DOUBLE_EQ(p1->curve->start.t, 1.5);
  EXPECT_DOUBLE_EQ(p1->curve->end.t, 2.0);
  EXPECT_DOUBLE_EQ(p2->curve->start.t, 0.0);
  EXPECT_DOUBLE_EQ(p2->curve->end.t, 0.5);
  EXPECT_TRUE(e->flags & 0x100);
  ListFreeWith(out, FreeEdgeFn);
}

TEST_F(LoopConformance, SubLoopBetweenSkipsMarkedEdges) {
  const LoopPtr sq(PolyLoop(Square(0, 0, 1)));
  GeoEdge* e0 = LoopFirstEdge(sq.get());
  GeoEdge* e1 = NodeEdge(ListSecond(sq->edges));
  GeoEdge* e2 = NodeEdge(ListNext(ListSecond(sq->edges)));
  CurveParam a{0.5, 1}, b{0.5, 1};
  GeoList* out = ListNew();
  EXPECT_TRUE(SubLoopBetween(e0, &a, e2, &b, 0x100, out));
  EXPECT_EQ(ListCount(out), 3);
  EXPECT_TRUE(e1->flags & 0x100);   // whole edge between: marked
  EXPECT_FALSE(e0->flags & 0x100);  // partial copies leave their source unmarked
  ListFreeWith(out, FreeEdgeFn);
  out = ListNew();
  EXPECT_FALSE(SubLoopBetween(e0, &a, e2, &b, 0x100, out));  // e1 now carries the mask
  EXPECT_EQ(ListCount(out), 2);
  ListFreeWith(out, FreeEdgeFn);
}

TEST_F(LoopConformance, MergeHorizontalLinesNeedsThreePasses) {
  const LoopPtr l(PolyLoopOpen({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}));
  EXPECT_TRUE(MergeHorizontalLines(l.get()));
  ASSERT_EQ(ListCount(l->edges), 1);
  GeoPoint s, e;
  LoopStartPoint(l.get(), &s);
  LoopEndPoint(l.get(), &e);
  EXPECT_EQ(s.x, 0);
  EXPECT_EQ(e.x, 4);
  EXPECT_FALSE(MergeHorizontalLines(l.get()));
}

TEST_F(LoopConformance, TryMergeLinesRefusesMixedSideMarks) {
  const LoopPtr l(PolyLoopOpen({{0, 0}, {1, 0}, {2, 0}}));
  GeoEdge* a = LoopFirstEdge(l.get());
  GeoEdge* b = LoopLastEdge(l.get());
  a->flags = SideMark1;
  b->flags = SideMark2;
  EXPECT_FALSE(TryMergeLines(a, b));
  b->flags = SideMark1 | 0x10;
  EXPECT_TRUE(TryMergeLines(a, b));
  EXPECT_EQ(a->flags, static_cast<uint32_t>(SideMark1));
}

TEST_F(LoopConformance, ExtendOpenLoopAndRectangleCorners) {
  const LoopPtr l(PolyLoopOpen({{0, 0}, {1, 0}}));
  EXPECT_TRUE(ExtendOpenLoop(l.get(), 0.5));
  std::vector<double> xs;
  GeoPoint p;
  LoopStartPoint(l.get(), &p);
  xs.push_back(p.x);
  for (GeoListNode* n = ListFirst(l->edges); n; n = ListNext(n)) {
    EdgeEndPoint(NodeEdge(n), &p);
    EXPECT_NEAR(p.y, 0, 1e-15);
    xs.push_back(p.x);
  }
  EXPECT_EQ(xs, (std::vector<double>{-0.5, 0, 1, 1.5}));
  const RegionPtr r(RectangleRegion(nullptr, 2, 1, 0));
  ASSERT_NE(r.get(), nullptr);
  EXPECT_NEAR(RegionArea(r.get()), 2, 1e-12);
  GeoBox b = NodeLoop(ListFirst(r->loops))->box;
  EXPECT_EQ(b.xmin, 0);
  EXPECT_EQ(b.ymin, 0);
  EXPECT_EQ(b.xmax, 2);
  EXPECT_EQ(b.ymax, 1);
}

TEST_F(LoopConformance, SetOffsetParamsFlagMakesARecord) {
  OffsetParams* p = SetOffsetParamsFlag(nullptr, 1);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->cornerStyle, 1);
  EXPECT_NE(p->overrides, nullptr);
  EXPECT_EQ(ListCount(p->overrides), 0);
  FreeOffsetParams(p);
}

TEST_F(LoopConformance, ChainingTiesGoToTheFirstCandidate) {
  GeoPoint S{0, 0}, E{10, 0};
  double d;
  int code;
  // The curve's start and end are equally near the chain's end: code 10 is tested first.
  MeasureChainEnds(S, E, GeoPoint{11, 0}, GeoPoint{9, 0}, &d, &code);
  EXPECT_EQ(code, 10);
  // Equally near the chain's start at both ends: code 0 before 1.
  MeasureChainEnds(S, E, GeoPoint{-1, 0}, GeoPoint{1, 0}, &d, &code);
  EXPECT_EQ(code, 0);
}

TEST_F(LoopConformance, RegionFromCurvesKeepsTheRightmostSquare) {
  const CurveListPtr curves(ListNew());
  for (const auto& sq : {Square(0, 0, 1), Square(5, 0, 1)})
    for (size_t i = 0; i < sq.size(); ++i) ListAppend(curves.get(), NewLineCurve(sq[i], sq[(i + 1) % 4]));
  const RegionPtr r(RegionFromCurves(curves.get(), nullptr, GeoTolerance));
  ASSERT_NE(r.get(), nullptr);
  EXPECT_EQ(ListCount(r->loops), 1);
  EXPECT_NEAR(NodeLoop(ListFirst(r->loops))->box.xmin, 5, 1e-12);
  EXPECT_EQ(ListCount(curves.get()), 4);
}

TEST_F(LoopConformance, IslandStartingOnTheOuterLoopIsAnIsland) {
  const ListPtr loops(ListNew());
  ListAppend(loops.get(), PolyLoop(Square(0, 0, 10)));
  ListAppend(loops.get(), PolyLoop({{0, 4}, {2, 4}, {2, 6}, {0, 6}}));  // starts on the outer loop
  const RegionListPtr regions(NestLoops(loops.get(), nullptr));
  ASSERT_EQ(ListCount(regions.get()), 1);
  EXPECT_EQ(ListCount(NodeRegion(ListFirst(regions.get()))->loops), 2);
  EXPECT_EQ(ListCount(loops.get()), 0);
}

// A link without a twin gives no class of its own: the walk goes on to the neighbouring links
// until one decides. Here the span before the first crossing lies outside B and the span after
// the second crossing too, so the lone link between them changes nothing and is removed.
TEST_F(LoopConformance, ClassifyLinkSidesWalksPastALinkWithoutTwin) {
  const LoopPtr a(PolyLoop(Square(0, 0, 10)));
  const LoopPtr b(PolyLoop({{5, -5}, {15, -5}, {15, 5}, {5, 5}}));
  GeoEdge* aBottom = LoopFirstEdge(a.get());
  GeoEdge* aRight = NodeEdge(ListSecond(a->edges));
  GeoEdge* bTop = NodeEdge(ListNext(ListSecond(b->edges)));
  GeoEdge* bLeft = LoopLastEdge(b.get());
  CurveParam half{0.5, 1}, fifth{0.2, 1};
  ASSERT_NE(NewLinkPair(aBottom, half, bLeft, &half, kLinkCrossing, nullptr), nullptr);
  GeoLink* lone = NewLinkPair(aRight, fifth, nullptr, nullptr, kLinkCrossing, nullptr);
  ASSERT_NE(lone, nullptr);
  ASSERT_NE(NewLinkPair(aRight, half, bTop, &half, kLinkCrossing, nullptr), nullptr);
  ASSERT_EQ(ListCount(a->links), 3);
  ClassifyLinkSides(a.get());
  EXPECT_EQ(lone->flags & (LinkBeforeOutside | LinkAfterOutside), LinkBeforeOutside | LinkAfterOutside);
  EXPECT_TRUE(lone->flags & LinkRemoved);
}

// After a merge the pass goes on after the absorbed edge; the merged edge meets its new neighbour
// only in the next pass. On this path, bent by fractions of GeoTolerance, that order leaves two
// lines: the third and fourth edges merge first, and the result then lies too far off the first.
TEST_F(LoopConformance, MergeCollinearLinesGoesOnAfterTheAbsorbedEdge) {
  double t = GeoTolerance;
  const RegionPtr r(RegionFromLoop(PolyLoopOpen({{0, 0}, {1, 0}, {2, 0}, {3, 1.4 * t}, {4, 3 * t}})));
  MergeCollinearLines(r.get());
  GeoLoop* l = NodeLoop(ListFirst(r->loops));
  ASSERT_EQ(ListCount(l->edges), 2);
  GeoPoint joint;
  EdgeEndPoint(LoopFirstEdge(l), &joint);
  EXPECT_EQ(joint.x, 2);
  EXPECT_EQ(joint.y, 0);
}

}  // namespace loop_conformance_test
}  // namespace orvel::test
