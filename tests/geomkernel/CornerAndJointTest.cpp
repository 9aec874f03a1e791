// Corner join arcs turn the way the corner turns, and a closed polyline's own joint is no
// self-intersection: both once came out wrong.
#include <cmath>

#include "KernelTest.h"
#include "geomkernel/curves/ArcConstruct.h"
#include "geomkernel/curves/CurveConstruct.h"
#include "geomkernel/curves/CurveIntersect.h"
#include "geomkernel/curves/CurveIntersection.h"
#include "geomkernel/curves/CurveOffset.h"
#include "geomkernel/numerics/BulgeFormulas.h"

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

}  // namespace orvel
