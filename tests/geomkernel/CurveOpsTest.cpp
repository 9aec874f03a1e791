// Connecting consecutive edges, refitting and the normalisation of curve lists.
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "KernelTest.h"
#include "geomkernel/curves/CurveConstruct.h"
#include "geomkernel/curves/CurveOps.h"
#include "geomkernel/loops/GeoLoop.h"
#include "geomkernel/loops/LoopChaining.h"
#include "geomkernel/loops/LoopQueries.h"
#include "geomkernel/loops/LoopRepairs.h"

namespace orvel {
namespace curve_ops_test {

using CurveOps = KernelTest;

GeoPoint At(const GeoCurve* c, double t) {
  GeoPoint p;
  CurveEvalPoint(c, CurveParam{t, 0}, &p);
  return p;
}

// After a successful connect the end of edge 1 meets the start of edge 2.
void ExpectJoined(const GeoCurve* c1, int s1, const GeoCurve* c2, int s2) {
  GeoPoint e = At(c1, s1 == 1 ? c1->end.t : c1->start.t);
  GeoPoint s = At(c2, s2 == 1 ? c2->start.t : c2->end.t);
  ExpectNear(e, s.x, s.y, 1e-9);
}

TEST_F(CurveOps, HeadOnLinesMeetHalfway) {
  CurvePtr a(NewLineCurve(GeoPoint{0, 0}, GeoPoint{4, 0}));
  CurvePtr b(NewLineCurve(GeoPoint{3, 0}, GeoPoint{1, 0}));
  ASSERT_TRUE(ConnectCurves(a.get(), 1, b.get(), 1));
  ExpectNear(At(a.get(), 1), 3.5, 0, 1e-12);
  ExpectNear(At(b.get(), 0), 3.5, 0, 1e-12);
  ExpectNear(At(a.get(), 0), 0, 0, 1e-12);  // fixed ends stay
  ExpectNear(At(b.get(), 1), 1, 0, 1e-12);
}

TEST_F(CurveOps, NearlyParallelLinesMeetAtTheWeightedPoint) {
  double ang = 0.05 * kPi / 180;
  CurvePtr a(NewLineCurve(GeoPoint{0, 0}, GeoPoint{10, 0}));
  CurvePtr b(NewLineCurve(GeoPoint{10, 1}, GeoPoint{10 + 30 * std::cos(ang), 1 + 30 * std::sin(ang)}));
  GeoPoint q1 = At(b.get(), 1);
  ASSERT_TRUE(ConnectCurves(a.get(), 1, b.get(), 1));
  double la = 10, lb = PointDistance2(GeoPoint{10, 1}, q1), lambda = la / (la + lb);
  ExpectNear(At(a.get(), 1), lambda * q1.x, lambda * q1.y, 1e-9);
  ExpectJoined(a.get(), 1, b.get(), 1);
}

// Lines that meet already at a slight bend keep their joint: put on the line between their far
// ends, the vertex of a bend of 0.05 degree between lines of 100 moved 44 micrometres, and a
// polygon built as a region lost every such vertex (a 8192-gon became a 4096-gon with midpoints).
TEST_F(CurveOps, NearlyParallelLinesThatMeetKeepTheirJoint) {
  for (double degrees : {0.05, 0.01, 1e-4}) {
    SCOPED_TRACE(degrees);
    const double half = degrees / 2 * kPi / 180;
    const GeoPoint bend{100, 100 * std::tan(half)};
    CurvePtr a(NewLineCurve(GeoPoint{0, 0}, bend));
    CurvePtr b(NewLineCurve(bend, GeoPoint{200, 0}));
    ConnectCurves(a.get(), 1, b.get(), 1);
    ExpectNear(At(a.get(), 1), bend.x, bend.y, 1e-12);
    ExpectNear(At(b.get(), 0), bend.x, bend.y, 1e-12);
  }
  for (int n : {4096, 8192, 32768}) {
    SCOPED_TRACE(n);
    std::vector<GeoPoint> pts;
    double twice = 0;
    for (int i = 0; i < n; ++i) pts.push_back({100 * std::cos(2 * kPi * i / n), 100 * std::sin(2 * kPi * i / n)});
    for (int i = 0; i < n; ++i) twice += pts[i].x * pts[(i + 1) % n].y - pts[(i + 1) % n].x * pts[i].y;
    const RegionPtr region(PolygonRegion(pts.data(), n));
    ASSERT_TRUE(region);
    EXPECT_EQ(ListCount(NodeLoop(ListFirst(region->loops))->edges), n);
    EXPECT_NEAR(RegionArea(region.get()), twice / 2, 1e-8);
  }
}

TEST_F(CurveOps, CrossingLinesMeetAtTheirCrossing) {
  CurvePtr a(NewLineCurve(GeoPoint{0, 0}, GeoPoint{8, 0}));
  CurvePtr b(NewLineCurve(GeoPoint{10, 1}, GeoPoint{10, 9}));
  ASSERT_TRUE(ConnectCurves(a.get(), 1, b.get(), 1));
  ExpectNear(At(a.get(), 1), 10, 0, 1e-12);
  ExpectNear(At(b.get(), 0), 10, 0, 1e-12);
}

TEST_F(CurveOps, LineAndArcCrossingTwice) {
  // The line ends short of a circle it would cross twice; the nearer crossing is used.
  CurvePtr line(NewLineCurve(GeoPoint{-10, 0.5}, GeoPoint{-1.5, 0.5}));
  CurvePtr arc(NewArcCurveFromBulge(GeoPoint{-1, 0}, GeoPoint{1, 0}, -1));  // upper half, cw
  ASSERT_TRUE(ConnectCurves(line.get(), 1, arc.get(), 1));
  ExpectJoined(line.get(), 1, arc.get(), 1);
  EXPECT_NEAR(At(line.get(), 1).x, -std::sqrt(0.75), 1e-9);
  EXPECT_EQ(arc->start.t, 0);
  EXPECT_EQ(arc->end.t, 1);
}

TEST_F(CurveOps, LineParallelToTheArcTangentStays) {
  // The arc's fixed end (its end) has a tangent along the line: the line is left alone and the
  // arc rebuilt to start at the line's moving end.
  CurvePtr line(NewLineCurve(GeoPoint{0, 0}, GeoPoint{5, 0}));
  CurvePtr arc(NewArcCurveFromBulge(GeoPoint{7, 2}, GeoPoint{8, 1}, std::tan(kPi / 8)));
  GeoPoint t;
  CurveEndTangent(arc.get(), &t);
  ASSERT_NEAR(t.y, 0, 1e-12);
  ASSERT_TRUE(ConnectCurves(line.get(), 1, arc.get(), 1));
  ExpectNear(At(line.get(), 1), 5, 0, 1e-12);
  ExpectNear(At(arc.get(), 0), 5, 0, 1e-9);
  ExpectNear(At(arc.get(), 1), 8, 1, 1e-12);
  CurveEndTangent(arc.get(), &t);
  EXPECT_NEAR(t.y, 0, 1e-9);  // still arriving along the line's direction
}

TEST_F(CurveOps, ArcEdgeAgainstItsCurveMovesItsStart) {
  CurvePtr arc(NewArcCurveFromBulge(GeoPoint{0, 3}, GeoPoint{3, 0}, -std::tan(kPi / 8)));
  CurvePtr line(NewLineCurve(GeoPoint{-1, 5}, GeoPoint{-1, 10}));
  GeoPoint fixedEnd = At(arc.get(), 1);
  // Edge 1 runs the arc backwards (sense -1): its start point is the moving end.
  ASSERT_TRUE(ConnectCurves(arc.get(), -1, line.get(), 1));
  ExpectNear(At(arc.get(), 1), fixedEnd.x, fixedEnd.y, 1e-9);
  ExpectJoined(arc.get(), -1, line.get(), 1);
  EXPECT_EQ(arc->start.t, 0);
  EXPECT_EQ(arc->end.t, 1);
}

TEST_F(CurveOps, ArcsWithoutCrossingJoinTangentially) {
  CurvePtr a(NewArcCurveFromBulge(GeoPoint{0, 0}, GeoPoint{4, 0}, 0.3));
  CurvePtr b(NewArcCurveFromBulge(GeoPoint{4.5, 0.2}, GeoPoint{9, 0}, 0.3));
  ASSERT_TRUE(ConnectCurves(a.get(), 1, b.get(), 1));
  ExpectJoined(a.get(), 1, b.get(), 1);
  ExpectNear(At(a.get(), 0), 0, 0, 1e-9);
  ExpectNear(At(b.get(), 1), 9, 0, 1e-9);
}

TEST_F(CurveOps, MoveArcStartKeepsParametrisation) {
  CurvePtr arc(NewArcCurve(GeoPoint{0, 0}, 2, 0, kPi, 1));
  SetCurveRangeT(arc.get(), 0.2, 0.7);
  double bulge = CurveArc(arc.get())->bulge;
  GeoPoint other = At(arc.get(), 0.7), target{1.2, 1.9};
  MoveCurveStart(arc.get(), target);
  ExpectNear(At(arc.get(), 0.2), target.x, target.y, 1e-9);
  ExpectNear(At(arc.get(), 0.7), other.x, other.y, 1e-9);
  EXPECT_EQ(CurveArc(arc.get())->bulge, bulge);
  CurvePtr line(NewLineCurve(GeoPoint{0, 0}, GeoPoint{10, 0}));
  SetCurveRangeT(line.get(), 0.1, 0.6);
  MoveCurveEnd(line.get(), GeoPoint{7, 7});
  ExpectNear(At(line.get(), 0.6), 7, 7, 1e-12);
  ExpectNear(At(line.get(), 0.1), 1, 0, 1e-12);
}

TEST_F(CurveOps, NormaliseSplitsCirclesAndExplodesPolylines) {
  const CurveListPtr list(ListNew());
  ListAppend(list.get(), NewCircleCurve(GeoPoint{0, 0}, 1));
  const GeoPoint pts[3] = {{0, 0}, {1, 0}, {1, 1}};
  ListAppend(list.get(), NewPcurveCurveFromPoints(pts, 3));
  ASSERT_TRUE(NormaliseCurveList(list.get()));
  ASSERT_EQ(ListCount(list.get()), 4);
  const uint8_t kinds[4] = {kCurveArc, kCurveArc, kCurveLine, kCurveLine};
  int i = 0;
  for (GeoListNode* n = ListFirst(list.get()); n; n = ListNext(n), ++i) {
    auto* c = static_cast<GeoCurve*>(ListData(n));
    EXPECT_EQ(c->kind, kinds[i]);
    EXPECT_LE(c->end.t, 1);
  }
  EXPECT_FALSE(NormaliseCurveList(list.get()));
}

// A ring of lines and arcs, some run against their curves, whose ends miss each other slightly.
GeoList* GappedRing(unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> miss(-1e-3, 1e-3);
  constexpr int kPieces = 24;
  GeoList* edges = ListNew();
  for (int i = 0; i < kPieces; ++i) {
    auto at = [&](int k) {
      const double a = 2 * kPi * k / kPieces;
      return GeoPoint{10 * std::cos(a) + miss(random), 10 * std::sin(a) + miss(random)};
    };
    const GeoPoint p = at(i), q = at(i + 1);
    const bool against = i % 3 == 1;
    const GeoPoint& s = against ? q : p;
    const GeoPoint& e = against ? p : q;
    GeoCurve* c = i % 2 ? NewArcCurveFromBulge(s, e, against ? -0.05 : 0.05) : NewLineCurve(s, e);
    ListAppend(edges, NewEdge(nullptr, c, against ? -1 : 1));
  }
  return edges;
}

// Joining a list of edges updates each curve's box once, after both its joints: every curve
// must come out as joining pair after pair (each joint updating both boxes at once) leaves it,
// box included, bit for bit.
TEST_F(CurveOps, JoiningAnEdgeListLeavesTheCurvesOfJoiningPairByPair) {
  for (unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    GeoList* listed = GappedRing(seed);
    GeoList* paired = GappedRing(seed);
    const double gap = 1e-2;
    ConnectEdgeList(listed, gap);
    for (GeoListNode* n = ListFirst(paired); ListNext(n); n = ListNext(n))
      ConnectEdgePair(NodeEdge(n), NodeEdge(ListNext(n)));
    ConnectEdgePair(NodeEdge(ListLast(paired)), NodeEdge(ListFirst(paired)));
    ASSERT_EQ(ListCount(listed), ListCount(paired));
    for (GeoListNode *m = ListFirst(listed), *n = ListFirst(paired); m; m = ListNext(m), n = ListNext(n)) {
      const GeoCurve* a = NodeEdge(m)->curve;
      const GeoCurve* b = NodeEdge(n)->curve;
      ASSERT_EQ(a->kind, b->kind);
      EXPECT_EQ(std::memcmp(&a->box, &b->box, sizeof(GeoBox)), 0);
      EXPECT_EQ(a->start.t, b->start.t);
      EXPECT_EQ(a->end.t, b->end.t);
      EXPECT_EQ(std::memcmp(a->geometry, b->geometry, a->kind == kCurveLine ? sizeof(GeoLine) : sizeof(BulgeArc)), 0);
    }
    ListFreeWith(listed, FreeEdgeFn);
    ListFreeWith(paired, FreeEdgeFn);
  }
}

}  // namespace curve_ops_test
}  // namespace orvel
