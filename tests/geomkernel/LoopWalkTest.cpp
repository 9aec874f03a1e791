// Walking loops by length: equally spaced points, advancing by a distance, the position at a
// distance, close approaches of two loops and direction extremes of an edge.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "KernelTest.h"
#include "LoopTestSupport.h"
#include "geomkernel/curves/CurveConstruct.h"
#include "geomkernel/loops/LoopEdits.h"
#include "geomkernel/loops/LoopPositions.h"

namespace orvel::test {
namespace loop_walk_test {

class LoopWalk : public KernelLeakTest {};

GeoEdge* EdgeAt(const GeoLoop* loop, int i) {
  GeoListNode* n = ListFirst(loop->edges);
  while (n && i-- > 0) n = ListNext(n);
  return n ? NodeEdge(n) : nullptr;
}

TEST_F(LoopWalk, PointsAlongClosedSquareFromACorner) {
  const LoopPtr sq(PolyLoop(Square(0, 0, 1)));
  OrientLoop(sq.get(), true);
  StartLoopAtEdge(sq.get(), LoopFirstEdge(sq.get()));
  GeoPoint start;
  LoopStartPoint(sq.get(), &start);
  struct Case {
    int n;
    double spacing;
  } cases[] = {{2, 4}, {3, 2}, {5, 1}, {9, 0.5}};
  for (const auto& c : cases) {
    std::vector<GeoPoint> pts(c.n);
    std::vector<EdgeRef> refs(c.n);
    ASSERT_TRUE(PointsAlongLoop(sq.get(), c.n, nullptr, nullptr, pts.data(), refs.data()));
    ExpectNear(pts[0], start.x, start.y);
    ExpectNear(pts[c.n - 1], start.x, start.y);
    EXPECT_EQ(refs[0].edge, LoopFirstEdge(sq.get()));
    EXPECT_EQ(refs[c.n - 1].edge, LoopLastEdge(sq.get()));
    // Consecutive points are the spacing apart along the square's perimeter.
    for (int i = 1; i < c.n; ++i) {
      EdgeRef a = refs[i - 1], b = refs[i];
      double along = LoopLengthBetween(sq.get(), &a, &b);
      EXPECT_NEAR(along, c.spacing, 1e-9) << "n " << c.n << " entry " << i;
      GeoPoint q;
      EdgePointAt(b.edge, b.pos, &q);
      ExpectNear(q, pts[i].x, pts[i].y);
    }
  }
  std::vector<GeoPoint> five(5);
  ASSERT_TRUE(PointsAlongLoop(sq.get(), 5, nullptr, nullptr, five.data(), nullptr));
  // The four corners, then the start corner again.
  for (int i = 0; i < 4; ++i) {
    GeoPoint s;
    EdgeStartPoint(EdgeAt(sq.get(), i), &s);
    ExpectNear(five[i], s.x, s.y);
  }
  EXPECT_FALSE(PointsAlongLoop(sq.get(), 1, nullptr, nullptr, five.data(), nullptr));
}

TEST_F(LoopWalk, PointsAlongEdge) {
  GeoEdge* arc = NewEdge(nullptr, NewArcCurve(GeoPoint{0, 0}, 1, 0, kPi / 2, 1), 1);
  GeoPoint pts[3];
  CurveParam params[3];
  ASSERT_TRUE(PointsAlongEdge(arc, 3, nullptr, nullptr, pts, params));
  ExpectNear(pts[0], 1, 0);
  ExpectNear(pts[1], std::sqrt(0.5), std::sqrt(0.5));
  ExpectNear(pts[2], 0, 1);
  // A piece of zero length fills every entry with its start.
  CurveParam half{0.5, 0};
  GeoPoint same[4];
  ASSERT_TRUE(PointsAlongEdge(arc, 4, &half, &half, same, nullptr));
  GeoPoint mid;
  EdgePointAt(arc, half, &mid);
  for (const GeoPoint& p : same) ExpectNear(p, mid.x, mid.y);
  FreeEdge(arc);
}

TEST_F(LoopWalk, AdvanceOnEdgeCarriesTheRemainder) {
  struct Case {
    int sense;
    double remaining;
    bool inside;
    double x;          // point reached (inside) or the remaining distance after
  } cases[] = {{1, 1, true, 1}, {1, 5, false, 1}, {-1, 1, true, 3}, {-1, 4.5, false, 0.5}};
  for (const auto& c : cases) {
    GeoEdge* e = NewEdge(nullptr, NewLineCurve({0, 0}, {4, 0}), c.sense);
    double rem = c.remaining;
    GeoPoint p{-1, -1};
    CurveParam out;
    EXPECT_EQ(AdvanceOnEdge(e, nullptr, nullptr, &rem, &p, &out), c.inside);
    if (c.inside) {
      ExpectNear(p, c.x, 0);
    } else {
      EXPECT_NEAR(rem, c.x, 1e-12);
      EXPECT_NEAR(out.t, EdgeEndParam(e).t, 1e-12);
    }
    FreeEdge(e);
  }
}

TEST_F(LoopWalk, PointAtDistanceForwardAndBackward) {
  const LoopPtr path(PolyLoopOpen({{0, 0}, {2, 0}, {2, 2}}));
  GeoEdge* e1 = LoopFirstEdge(path.get());
  GeoEdge* e2 = LoopLastEdge(path.get());
  struct Case {
    GeoEdge* edge;
    double t;
    double distance;
    int direction;
    bool found;
    GeoPoint expected;
  } cases[] = {
      {e1, 0.25, 2.5, 1, true, {2, 1}},
      {e2, 0.5, 1.5, -1, true, {1.5, 0}},
      {e1, 0.25, 0.25, 1, true, {0.75, 0}},
      {e1, 0.25, 4, 1, false, {}},   // the path.get() ends first
      {e2, 0.5, 3, -1, false, {}},
  };
  for (const auto& c : cases) {
    EdgeRef from{c.edge, CurveParam{c.t, 1}}, out{};
    EXPECT_EQ(PointAtDistanceAlongLoop(path.get(), from, nullptr, c.distance, c.direction, &out), c.found);
    if (!c.found) continue;
    GeoPoint p;
    EdgePointAt(out.edge, out.pos, &p);
    ExpectNear(p, c.expected.x, c.expected.y);
  }
  GeoEdge* stray = NewEdge(nullptr, NewLineCurve({0, 0}, {1, 0}), 1);
  EdgeRef out{};
  EXPECT_FALSE(PointAtDistanceAlongLoop(path.get(), EdgeRef{stray, {0, 1}}, nullptr, 0.5, 1, &out));
  FreeEdge(stray);
}

TEST_F(LoopWalk, CloseApproachOfParallelLines) {
  const LoopPtr a(PolyLoopOpen({{0, 0}, {4, 0}}));
  const LoopPtr b(PolyLoopOpen({{0, 1}, {4, 1}}));
  GeoPoint pa, pb;
  EdgeRef ra{}, rb{};
  ASSERT_TRUE(FindCloseApproach(a.get(), b.get(), 1.5, false, &pa, &pb, &ra, &rb));
  ExpectNear(pa, 2, 0);  // the first pass samples only the middle
  ExpectNear(pb, 2, 1);
  EXPECT_EQ(ra.edge, LoopFirstEdge(a.get()));
  EXPECT_EQ(rb.edge, LoopFirstEdge(b.get()));
  ASSERT_TRUE(FindCloseApproach(a.get(), b.get(), 1.5, true, &pa, &pb, &ra, &rb));
  ExpectNear(pa, 0, 0);  // with ends the start comes first
  EXPECT_FALSE(FindCloseApproach(a.get(), b.get(), 0.5, true, &pa, &pb, &ra, &rb));
}

TEST_F(LoopWalk, DirectionExtremesOfAnArc) {
  GeoEdge* half = NewEdge(nullptr, NewArcCurve(GeoPoint{0, 0}, 1, 0, kPi, 1), 1);
  CurveParam out[3];
  ASSERT_EQ(EdgeDirectionExtremes(half, 0, out), 1);  // horizontal tangent at the top
  GeoPoint p;
  EdgePointAt(half, out[0], &p);
  ExpectNear(p, 0, 1);
  EXPECT_EQ(EdgeDirectionExtremes(half, kPi / 2, out), 2);  // vertical at both ends
  GeoEdge* line = NewEdge(nullptr, NewLineCurve({0, 0}, {1, 1}), 1);
  EXPECT_EQ(EdgeDirectionExtremes(line, kPi / 4, out), 0);
  FreeEdge(half);
  FreeEdge(line);
}

}  // namespace loop_walk_test
}  // namespace orvel::test
