// Tests of the plane geometry primitives at their documented values and tolerances.
#include <gtest/gtest.h>

#include <cmath>

#include "document/DocumentTolerance.h"
#include "document/PlaneGeometry.h"

namespace orvel {
namespace plane_geometry_test {

// Checks the plane geometry functions with literal points, lengths and angles whose results can be
// worked out by hand. Each test makes its own inputs and shares no state, so the tests can run in
// any order. Exact comparisons pin results that must come out as a fixed value, such as a zero
// band or a tie; the others allow for rounding. Where a function may find nothing, an ASSERT on
// the result or its count comes before the points are read.
TEST(PlaneGeometry, RoundingAndConversions) {
  // Halves round away from zero. Adding 0.5 and taking the floor would turn -2.5 into -2 and fail
  // the next line.
  EXPECT_EQ(RoundToInt(2.5), 3);
  EXPECT_EQ(RoundToInt(-2.5), -3);
  EXPECT_EQ(RoundToInt(-0.4), 0);
  EXPECT_EQ(RoundToInt(2.49), 2);
  EXPECT_DOUBLE_EQ(DegToRad(180), kPi);
  EXPECT_DOUBLE_EQ(RadToDeg(kHalfPi), 90);
}

TEST(PlaneGeometry, DistanceHasAZeroBand) {
  EXPECT_EQ(Distance({0, 0}, {0.000009, 0}), 0);
  EXPECT_DOUBLE_EQ(Distance({0, 0}, {0.00002, 0}), 0.00002);
  EXPECT_DOUBLE_EQ(Distance({1, 1}, {4, 5}), 5);
  UnitVectorResult z = UnitVector({1, 1}, {1, 1});
  // Coinciding points report a tiny length instead of 0, so a caller may divide by it, while the x
  // component stays exactly 0.
  EXPECT_EQ(z.length, 0.00001);
  EXPECT_EQ(z.ux, 0);
  UnitVectorResult u = UnitVector({0, 0}, {0, -2});
  EXPECT_EQ(u.length, 2);
  EXPECT_EQ(u.uy, -1);
}

TEST(PlaneGeometry, NearerPointPrefersTheSecondOnATie) {
  Point2 a{1, 0}, b{-1, 0};
  // Both points are 1 away from the origin here. From (0.1, 0) the distances are 0.9 and 1.1, so
  // the first point wins.
  EXPECT_EQ(NearerPoint(a, b, {0, 0}), b);
  EXPECT_EQ(NearerPoint(a, b, {0.1, 0}), a);
}

TEST(PlaneGeometry, FootTests) {
  Point2 p1{0, 0}, p2{10, 0};
  // The foot of (10, 5) falls exactly on the end p2: the inside test leaves the ends out, the on
  // test takes them in.
  EXPECT_FALSE(IsFootInsideSegment(p1, p2, {10, 5}));
  EXPECT_TRUE(IsFootOnSegment(p1, p2, {10, 5}));
  EXPECT_TRUE(IsFootInsideSegment(p1, p2, {5, 5}));
  EXPECT_EQ(FootSide(p1, p2, {-1, 3}), -1);
  EXPECT_EQ(FootSide(p1, p2, {11, 3}), 1);
  EXPECT_EQ(FootSide(p1, p2, {3, 3}), 0);
  // Degenerate below a squared length of 0.00005 (length about 0.00707).
  Point2 shortEnd{0.007, 0}, longEnd{0.0071, 0};
  // 0.007 squared is 0.000049, under the limit. The inside test then accepts even a far point,
  // while the on test refuses a point lying between the ends.
  EXPECT_TRUE(IsFootInsideSegment(p1, shortEnd, {5, 5}));
  EXPECT_FALSE(IsFootOnSegment(p1, shortEnd, {0.003, 0}));
  EXPECT_EQ(FootSide(p1, shortEnd, {5, 5}), 0);
  // 0.0071 squared is 0.00005041, just over the limit, so the ordinary foot rules apply again.
  EXPECT_FALSE(IsFootInsideSegment(p1, longEnd, {5, 5}));
  EXPECT_TRUE(IsFootOnSegment(p1, longEnd, {0.003, 0}));
  EXPECT_DOUBLE_EQ(PointSegmentDistance(p1, p2, {5, 3}), 3);
  // The foot lies beyond p2, so the distance runs to the end (10, 0): legs 3 and 4 give 5.
  EXPECT_DOUBLE_EQ(PointSegmentDistance(p1, p2, {13, 4}), 5);
  EXPECT_DOUBLE_EQ(PointSegmentDistance(p1, shortEnd, {3, 4}), 5);
}

TEST(PlaneGeometry, LineEquationIsSignedToTheLeft) {
  LineEq l = LineEquation({0, 1}, {2, 1});
  // The line y = 1 run towards +x gives 0x + 1y - 1. At (5, 4) that is 3, positive on the left; a
  // point on the line gives 0 and is not left.
  EXPECT_DOUBLE_EQ(l.a, 0);
  EXPECT_DOUBLE_EQ(l.b, 1);
  EXPECT_DOUBLE_EQ(l.c, -1);
  EXPECT_DOUBLE_EQ(DistanceToLine({0, 1}, {2, 1}, {5, 4}), 3);
  EXPECT_TRUE(IsLeftOfLine({0, 1}, {2, 1}, {5, 4}));
  EXPECT_FALSE(IsLeftOfLine({0, 1}, {2, 1}, {5, 1}));
  LineBase lb = LineBaseAndDirection(l);
  EXPECT_DOUBLE_EQ(lb.base.y, 1);
  EXPECT_DOUBLE_EQ(lb.direction.x, 1);
}

TEST(PlaneGeometry, PseudoAngleScale) {
  EXPECT_EQ(PseudoAngle({0, 0}, {1, 0}), 0);
  // A direction a hair below the +x axis snaps to 4, the top of the scale, not to 0. Both values
  // mean the same direction, and PseudoAngleToAngle(4) gives 0.
  EXPECT_EQ(PseudoAngle({0, 0}, {1, -0.00001}), 4);
  EXPECT_EQ(PseudoAngle({0, 0}, {0, 1}), 1);
  EXPECT_EQ(PseudoAngle({0, 0}, {-1, 0}), 2);
  // Coinciding points have no direction; the result is fixed at 1, the same as straight up.
  EXPECT_EQ(PseudoAngle({0, 0}, {0, 0}), 1);
  // In the first quarter the value is the tangent of half the angle, so 45° gives about 0.414 and
  // not 0.5.
  EXPECT_NEAR(PseudoAngle({0, 0}, {1, 1}), std::tan(kPi / 8), 1e-15);
  EXPECT_EQ(AngleToPseudoAngle(-kHalfPi), 3);
  EXPECT_NEAR(AngleToPseudoAngle(1.0), 0.5463024898437905, 1e-15);
  EXPECT_EQ(AngleToPseudoAngle(5e-13), 0);
  EXPECT_NEAR(AngleToPseudoAngle(kTwoPi + 0.1), AngleToPseudoAngle(0.1), 1e-12);
  EXPECT_NEAR(AngleToPseudoAngle(0.1), 0.0500417, 1e-7);
  EXPECT_DOUBLE_EQ(PseudoAngleToAngle(2.5), kPi + 2 * std::atan(0.5));
  EXPECT_EQ(PseudoAngleToAngle(4), 0);
  // The scale agrees with the angles in both directions and with PointAtPseudoAngle.
  for (double a = 0.05; a < kTwoPi; a += 0.37) {
    double v = AngleToPseudoAngle(a);
    EXPECT_NEAR(PseudoAngleToAngle(v), a, 1e-12) << a;
    Point2 p = PointAtPseudoAngle({1, 2}, 3, v);
    EXPECT_NEAR(p.x, 1 + 3 * std::cos(a), 1e-12) << a;
    EXPECT_NEAR(p.y, 2 + 3 * std::sin(a), 1e-12) << a;
    EXPECT_NEAR(PseudoAngle({1, 2}, p), v, 1e-12) << a;
  }
}

TEST(PlaneGeometry, ArcSpans) {
  double s = 5.0, e = 1.0;
  NormalizeArcSpan(s, e);
  // The start lies past the end, so it drops by one turn to about -1.283 and the end stays.
  EXPECT_DOUBLE_EQ(s, 5.0 - kTwoPi);
  EXPECT_EQ(e, 1.0);
  s = -1.0, e = 1.0;  // already normal: unchanged
  NormalizeArcSpan(s, e);
  EXPECT_EQ(s, -1.0);
  EXPECT_EQ(e, 1.0);
  // The start first falls to about -13.283; then both rise by one turn, to -7 and about -1.717.
  s = -7.0, e = -8.0;  // start pushed below −2π comes back up with the end
  NormalizeArcSpan(s, e);
  EXPECT_DOUBLE_EQ(s, -7.0);
  EXPECT_DOUBLE_EQ(e, -8.0 + kTwoPi);
  s = 0, e = 7.0;  // a span over 2π
  NormalizeArcSpan(s, e);
  EXPECT_DOUBLE_EQ(s, kTwoPi);

  Point2 c{0, 0};
  // The span runs from 270° through 0 to 90°, so it holds +x and not -x.
  EXPECT_TRUE(IsInArcSpan(c, 3 * kHalfPi, kHalfPi, {1, 0}));
  EXPECT_FALSE(IsInArcSpan(c, 3 * kHalfPi, kHalfPi, {-1, 0}));
  EXPECT_FALSE(IsInArcSpan(c, 0, kHalfPi, {0, 1}));
  EXPECT_TRUE(IsInArcSpanClosed(c, 0, kHalfPi, {0, 1}));
  // The point lies at 45°, within the span, so the distance is measured radially: about 4.243 - 2.
  EXPECT_DOUBLE_EQ(PointArcDistance(c, 2, 0, kHalfPi, {3, 3}), 3 * std::sqrt(2.0) - 2);
  EXPECT_DOUBLE_EQ(PointArcDistance(c, 2, 0, kHalfPi, {2, -3}), 3);  // nearer end (2, 0)
}

TEST(PlaneGeometry, LineIntersections) {
  auto p = LineLineIntersection({0, 0}, {2, 2}, {0, 2}, {2, 0});
  ASSERT_TRUE(p);
  EXPECT_NEAR(p->x, 1, 1e-12);
  EXPECT_NEAR(p->y, 1, 1e-12);
  double tilt = DegToRad(0.001);
  // A tilt of 0.001° counts as parallel, while 0.01 radians, about 0.57°, still gives a crossing.
  EXPECT_FALSE(LineLineIntersection({0, 0}, {1, 0}, {0, 1}, {std::cos(tilt), 1 + std::sin(tilt)}));
  EXPECT_TRUE(LineLineIntersection({0, 0}, {1, 0}, {0, 1}, {std::cos(0.01), 1 + std::sin(0.01)}));
  EXPECT_FALSE(LineLineIntersection({0, 0}, {0, 0}, {0, 1}, {1, 0}));  // no line: defined result
  auto f = FootOnLine({0, 0}, {10, 0}, {3, 7});
  ASSERT_TRUE(f);
  EXPECT_NEAR(f->x, 3, 1e-12);
  EXPECT_NEAR(f->y, 0, 1e-12);
}

TEST(PlaneGeometry, LineCircleIntersection) {
  Intersections two = LineCircleIntersection({-10, 3}, {10, 3}, {0, 0}, 5);
  ASSERT_EQ(two.count, 2);
  // Half the chord is the root of 25 - 9, which is 4.
  EXPECT_NEAR(two.first.x, -4, 1e-12);
  EXPECT_NEAR(two.second.x, 4, 1e-12);
  EXPECT_NEAR(two.first.y, 3, 1e-12);
  Intersections reversed = LineCircleIntersection({10, 3}, {-10, 3}, {0, 0}, 5);
  EXPECT_NEAR(reversed.first.x, 4, 1e-12);  // first along the direction p1 -> p2
  Intersections tangent = LineCircleIntersection({-10, 5}, {10, 5}, {0, 0}, 5);
  ASSERT_EQ(tangent.count, 1);
  EXPECT_NEAR(tangent.first.x, 0, 1e-12);
  Intersections none = LineCircleIntersection({-10, 6}, {10, 6}, {0, 0}, 5);
  EXPECT_EQ(none.count, 0);
  EXPECT_EQ(LineCircleIntersection({1, 1}, {1, 1}, {0, 0}, 5).count, 0);
}

TEST(PlaneGeometry, CircleCircleIntersection) {
  // Nested circles that do not touch have no common point, whichever is given first.
  EXPECT_EQ(CircleCircleIntersection({0, 0}, 10, {1, 0}, 1).count, 0);
  EXPECT_EQ(CircleCircleIntersection({1, 0}, 1, {0, 0}, 10).count, 0);
  // The small circle reaches 9.9999, so a gap of 0.0001 is already no contact.
  EXPECT_EQ(CircleCircleIntersection({0, 0}, 10, {8.9999, 0}, 1).count, 0);
  // Touching from inside: the one common point.
  Intersections inside = CircleCircleIntersection({0, 0}, 10, {9, 0}, 1);
  ASSERT_EQ(inside.count, 1);
  EXPECT_EQ(inside.first, (Point2{10, 0}));
  Intersections within = CircleCircleIntersection({9, 0}, 1, {0, 0}, 10);
  ASSERT_EQ(within.count, 1);
  EXPECT_NEAR(within.first.x, 10, 1e-12);
  EXPECT_NEAR(within.first.y, 0, 1e-12);
  Intersections touch = CircleCircleIntersection({0, 0}, 5, {10, 0}, 5);
  ASSERT_EQ(touch.count, 1);
  EXPECT_EQ(touch.first, (Point2{5, 0}));
  Intersections two = CircleCircleIntersection({0, 0}, 5, {8, 0}, 5);
  ASSERT_EQ(two.count, 2);
  // The crossings lie halfway between the centres, at 4, and the root of 25 - 16 puts them 3 to
  // each side. The first is on the left, seen from the first centre to the second.
  EXPECT_NEAR(two.first.x, 4, 1e-12);
  EXPECT_NEAR(two.first.y, 3, 1e-12);
  EXPECT_NEAR(two.second.x, 4, 1e-12);
  EXPECT_NEAR(two.second.y, -3, 1e-12);
  EXPECT_EQ(CircleCircleIntersection({0, 0}, 5, {0, 0}, 3).count, 0);   // concentric
  EXPECT_EQ(CircleCircleIntersection({0, 0}, 1, {10, 0}, 1).count, 0);  // apart
  // Every point found lies on both circles.
  for (double d = 1.5; d < 8.9; d += 0.7) {
    // The offset (0.6d, 0.8d) has length d, which stays between 5 - 4 = 1 and 5 + 4 = 9, so the
    // circles cross in two points each time.
    Intersections r = CircleCircleIntersection({1, 2}, 4, {1 + d * 0.6, 2 + d * 0.8}, 5);
    for (int i = 0; i < r.count; ++i) {
      Point2 q = i == 0 ? r.first : r.second;
      EXPECT_NEAR(Distance({1, 2}, q), 4, 1e-9) << d;
      EXPECT_NEAR(Distance({1 + d * 0.6, 2 + d * 0.8}, q), 5, 1e-9) << d;
    }
    EXPECT_EQ(r.count, 2) << d;
  }
}

// Small circles that cross are decided as the same figure drawn large: two points on both
// circles (a 0.2 mm R arc over a 0.01 mm chord was taken as touching circles).
TEST(PlaneGeometry, SmallCrossingCirclesHaveTwoIntersections) {
  const struct {
    double r, d;
  } cases[] = {{5, 8}, {0.5, 0.8}, {0.05, 0.08}, {0.2, 0.01}, {0.05, 0.008}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.r);
    const Intersections x = CircleCircleIntersection({3, 1}, c.r, {3 + c.d, 1}, c.r);
    // In each case the centres are apart by less than two radii. For 0.2 and 0.01 the crossings
    // lie almost 0.4 apart, though the centres nearly coincide.
    ASSERT_EQ(x.count, 2);
    for (const Point2 q : {x.first, x.second}) {
      EXPECT_NEAR(Distance({3, 1}, q), c.r, 1e-9);
      EXPECT_NEAR(Distance({3 + c.d, 1}, q), c.r, 1e-9);
    }
  }
}

}  // namespace plane_geometry_test
}  // namespace orvel
