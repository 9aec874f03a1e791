// Corner join arcs turn the way the corner turns, and a closed polyline's own joint is no
// self-intersection: both once came out wrong.
#include <cmath>
#include <memory>

#include "KernelTest.h"
#include "geomkernel/curves/ArcConstruct.h"
#include "geomkernel/curves/CurveConstruct.h"
#include "geomkernel/curves/CurveIntersect.h"
#include "geomkernel/curves/CurveIntersection.h"
#include "geomkernel/curves/CurveOffset.h"
#include "geomkernel/numerics/BulgeFormulas.h"
#include "geomkernel/offsets/RawOffset.h"

namespace orvel {

class CornerAndJoint : public KernelTest {};

// The join arc about a corner turns through the same signed angle as the directions do, on
// both sides and for gentle and sharp turns alike.
TEST_F(CornerAndJoint, CornerArcTurnsWithTheDirections) {
  const double h = std::sqrt(0.5);
  struct Case {
    GeoPoint out;  // outgoing direction; the incoming one is (1, 0)
    double r;
    double sweep;
  } cases[] = {
      {{0, 1}, 1, kPi / 2},        {{0, -1}, -1, -kPi / 2},     {{h, h}, 2, kPi / 4},
      {{h, -h}, 1, -kPi / 4},      {{-h, h}, 1, 3 * kPi / 4},   {{-h, -h}, -1, -3 * kPi / 4},
      {{-h, -h}, 1, -3 * kPi / 4}, {{-0.99, -std::sqrt(1 - 0.99 * 0.99)}, -0.5,
                                    -(kPi - std::asin(std::sqrt(1 - 0.99 * 0.99)))},
      {{-1, 0}, 1, kPi},
  };
  for (const Case& c : cases) {
    BulgeArc a;
    MakeCornerArc(GeoPoint{0, 0}, c.r, GeoPoint{1, 0}, c.out, &a);
    EXPECT_NEAR(BulgeSweep(a.bulge), c.sweep, 1e-12) << c.out.x << ", " << c.out.y;
    // The arc runs from the incoming side's offset to the outgoing side's, about the corner.
    ExpectNear(ArcStartPoint(a), 0, -c.r, 1e-12);
    ExpectNear(ArcEndPoint(a), c.r * c.out.y, -c.r * c.out.x, 1e-12);
    GeoPoint centre;
    BulgeArcCentre(a, &centre);
    ExpectNear(centre, 0, 0, 1e-9);
  }
}

// Offsetting a sharp right-hand corner to its outside (the left) gives the short clockwise
// join arc, whose middle lies on the far side of the corner from the turn.
TEST_F(CornerAndJoint, LeftOffsetOfASharpRightCornerIsTheShortArc) {
  const double h = std::sqrt(0.5);
  CurvePtr corner(NewPointCurve(GeoPoint{0, 0}, GeoPoint{1, 0}, GeoPoint{-h, -h}));
  CurvePtr arc(OffsetCurve(corner.get(), -1));
  ASSERT_NE(arc, nullptr);
  EXPECT_EQ(ArcCurveDirection(arc.get()), -1);
  EXPECT_NEAR(ArcCurveSweep(arc.get()), 3 * kPi / 4, 1e-12);
  GeoPoint mid;
  ASSERT_TRUE(CurveMidPoint(arc.get(), &mid));
  // The bisector of the outside of the corner points up and to the right.
  EXPECT_GT(mid.y, 0);
  EXPECT_NEAR(std::hypot(mid.x, mid.y), 1, 1e-12);
}

// A closed polyline's closing joint (its end meeting its start) is no self-intersection; a
// real crossing still is one.
TEST_F(CornerAndJoint, ClosedPolylineJointIsNoSelfIntersection) {
  const GeoPoint square[5] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
  const GeoPoint bowTie[5] = {{0, 0}, {1, 1}, {1, 0}, {0, 1}, {0, 0}};
  struct Case {
    const GeoPoint* pts;
    int expected;
  } cases[] = {{square, 0}, {bowTie, 1}};
  for (const Case& c : cases) {
    CurvePtr pc(NewPcurveCurveFromPoints(c.pts, 5));
    const IntersectionListPtr out(ListNew());
    EXPECT_EQ(IntersectCurves(pc.get(), pc.get(), out.get()), c.expected);
    EXPECT_EQ(ListCount(out.get()), c.expected);
  }
}

// A joint where the second edge sets off nearly back along the first turns by the sign of the
// cross product of their tangents, except at the tip of a fold: where the two sides bend
// across each other again within their lengths, the loop turns past a half turn the other way
// round, as at an exact cusp. The fold tip of two inward-bulging arcs (1.25 degrees short of a
// half turn) once read as a right turn, and its outward offset stayed open.
TEST_F(CornerAndJoint, NearHalfTurnReadsAsAFoldOnlyWhereTheSidesCrossAgain) {
  using EdgePtr = std::unique_ptr<GeoEdge, KernelFree<&FreeEdge>>;
  const GeoPoint V{-20.556435741256877, 8.9848171294171166};
  const GeoPoint A{29.756262637444102, -0.4469367687696178}, B{17.368616751474761, 34.517970592371455};
  auto edge = [](GeoCurve* c) { return EdgePtr(NewEdge(nullptr, c, 1)); };
  // The fold's own arcs, and their tangents at the tip.
  const EdgePtr in(edge(NewArcCurveFromBulge(B, V, -0.23065834123519452)));
  const EdgePtr out(edge(NewArcCurveFromBulge(V, A, -0.1752492441914632)));
  GeoPoint te, tf;
  ASSERT_TRUE(EdgeEndTangent(in.get(), &te) && NormaliseVector(te, &te));
  ASSERT_TRUE(EdgeStartTangent(out.get(), &tf) && NormaliseVector(tf, &tf));
  const GeoPoint back{V.x - 40 * te.x, V.y - 40 * te.y}, ahead{V.x + 40 * tf.x, V.y + 40 * tf.y};
  // An arc leaving along tf but bending to its left, away from the incoming side.
  const GeoPoint aside{ahead.x - 5 * tf.y, ahead.y + 5 * tf.x};
  struct Case {
    const char* name;
    GeoCurve* e;
    GeoCurve* f;
    uint8_t turn;
  };
  const Case cases[] = {
      {"fold tip of two inward arcs", NewArcCurveFromBulge(B, V, -0.23065834123519452),
       NewArcCurveFromBulge(V, A, -0.1752492441914632), TurnLeft},
      {"line into an arc bending back across it", NewLineCurve(back, V),
       NewArcCurveFromBulge(V, A, -0.1752492441914632), TurnLeft},
      {"the same tangents on lines: a notch", NewLineCurve(back, V), NewLineCurve(V, ahead), TurnRight},
      {"an arc bending away from the incoming line", NewLineCurve(back, V), NewArcCurveStartTangent(V, tf, aside),
       TurnRight},
      {"fold tip cut shorter than where the sides cross", NewArcCurveFromBulge(B, V, -0.23065834123519452),
       nullptr, TurnRight},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const EdgePtr e(edge(c.e));
    GeoCurve* f = c.f;
    if (!f) {
      // The outgoing arc trimmed to its first 0.5 (the sides cross about 1.3 from the tip).
      f = NewArcCurveFromBulge(V, A, -0.1752492441914632);
      f->end.t = 0.5 / CurveLength(f);
    }
    const EdgePtr g(edge(f));
    ASSERT_TRUE(e && g);
    EXPECT_EQ(JoinTransition(e.get(), g.get(), nullptr, nullptr), c.turn);
  }
}

}  // namespace orvel
