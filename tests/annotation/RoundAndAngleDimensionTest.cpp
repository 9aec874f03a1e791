// Radius, diameter, inside-radius, shortened-leader, angle, arc-length and coordinate
// dimensions played as event sequences on a headless window.
#include <cmath>

#include "DimCommandFixture.h"
#include "document/DocumentTolerance.h"

namespace orvel::test {
namespace round_and_angle_dimension_test {

// Drives the dimension commands through their steps and checks what they store. Each test puts its
// geometry straight into the drawing, starts a command by its code, then feeds picks and
// placements in the order the prompts ask for them. Commands that create a dimension are checked
// on the newest entity, while the inside toggle and the shortening are checked on the radius
// dimension they change. Refused input must leave the step where it was, so several tests go on
// with a valid input without starting again.
constexpr std::int32_t kRadius = 0x404, kInside = 0x405, kShorten = 0x406, kDiameter = 0x407,
                       kAngle = 0x408, kCoordinate = 0x409, kArcLength = 0x40F;
constexpr double kDeg = kPi / 180;

class RoundDimensionTest : public DimCommandTest {
 protected:
  /// A radius dimension of a circle of radius r at (cx, cy), placed at (px, py).
  std::int32_t RadiusDimension(double cx, double cy, double r, double px, double py) {
    const std::int32_t circle = drawing().AddCircle(false, cx, cy, r);
    Start(kRadius);
    // The pick is the circle's rightmost point, so it lies on the circumference for any radius.
    // Last() names the new dimension only once the placement has completed it.
    Pick(circle, cx + r, cy);
    Place(px, py);
    return Last();
  }
};

TEST_F(RoundDimensionTest, RadiusPlacedOnTheCentreMovesOneMillimetreAlongX) {
  const std::int32_t circle = drawing().AddCircle(false, 10, 10, 5);
  Start(kRadius);
  EXPECT_EQ(Prompt(), "半径寸法要素を 選択してください。");
  EXPECT_EQ(window->pickMask(), kPickCircles | kPickArcs);
  Pick(circle, 15, 10);
  Place(10, 10);
  ASSERT_EQ(Kind(Last()), kEntityRadiusDim);
  // A placement on the centre gives the leader no direction, so the stored point is pushed from x
  // 10 to 11 while y stays 10.
  EXPECT_FLOAT_EQ(G(Last()).F(0), 11);
  EXPECT_FLOAT_EQ(G(Last()).F(1), 10);
  EXPECT_FLOAT_EQ(G(Last()).F(4), 5);
  EXPECT_FLOAT_EQ(G(Last()).F(5), 0);
  EXPECT_DOUBLE_EQ(G(Last()).DW(6), 5);
  EXPECT_EQ(Text(Last(), 8), "R5");
  EXPECT_EQ(G(Last()).I(9), -1);
  EXPECT_FALSE(drawing().Header(Last()).InsideRadius());
}

TEST_F(RoundDimensionTest, DiameterIsTwiceTheRadiusBehindItsSign) {
  // One decimal is allowed, yet the text below is φ5 and not φ5.0: a trailing zero is dropped
  // here, unlike in the coordinate texts.
  TheRunState().dimPrecision = 1;
  const std::int32_t arc = drawing().AddArc(false, 0, 0, 2.5, 0, kPi);
  Start(kDiameter);
  EXPECT_EQ(Prompt(), "直径寸法要素を選択して下さい。");
  Pick(arc, 0, 2.5);
  Place(10, 10);
  ASSERT_EQ(Kind(Last()), kEntityDiameterDim);
  // The measured value is doubled, 2 × 2.5 = 5, but the geometry field below keeps the plain
  // radius 2.5.
  EXPECT_DOUBLE_EQ(G(Last()).DW(6), 5);
  EXPECT_FLOAT_EQ(G(Last()).F(4), 2.5);
  EXPECT_EQ(Text(Last(), 8), "φ5");
}

TEST_F(RoundDimensionTest, InsideToggleTwiceGivesTheFirstDimensionBackInTwoUndoGroups) {
  const std::int32_t dim = RadiusDimension(0, 0, 10, 20, 20);
  // A copy taken by value, so the second toggle is held to restoring the whole header and not just
  // the inside flag.
  const EntityHeader before = drawing().Header(dim);
  const int groups = UndoGroups();
  Start(kInside);
  EXPECT_EQ(Prompt(), "拡張する半径寸法を選択して下さい。");
  EXPECT_EQ(window->pickMask(), kPickDimensions);
  Pick(dim, 20, 20);
  EXPECT_TRUE(drawing().Header(dim).InsideRadius());
  EXPECT_EQ(UndoGroups(), groups + 1);
  EXPECT_EQ(Step(), 1);  // further dimensions may be picked
  Pick(dim, 20, 20);
  EXPECT_EQ(drawing().Header(dim), before);
  EXPECT_EQ(UndoGroups(), groups + 2);
  // Undo takes back only the second toggle, so the flag set by the first one shows again.
  UndoLastGroup(*window);
  EXPECT_TRUE(drawing().Header(dim).InsideRadius());
}

TEST_F(RoundDimensionTest, InsideToggleAndShorteningRefuseOtherDimensions) {
  const std::int32_t circle = drawing().AddCircle(false, 0, 0, 10);
  Start(kDiameter);
  Pick(circle, 10, 0);
  Place(20, 20);
  const std::int32_t diameter = Last();
  for (std::int32_t code : {kInside, kShorten}) {
    Start(code);
    Pick(diameter, 20, 20);
    EXPECT_EQ(LastMessage(), "対象は半径寸法のみです。");
    EXPECT_EQ(Step(), 1);
  }
}

TEST_F(RoundDimensionTest, ShorteningAtTheRadiusIsRefusedAndInsideItStartsTheLeader) {
  const std::int32_t dim = RadiusDimension(0, 0, 10, 20, 20);
  const int groups = UndoGroups();
  Start(kShorten);
  EXPECT_EQ(Prompt(), "補助線短縮半径寸法を選択して下さい。");
  Pick(dim, 20, 20);
  EXPECT_EQ(Prompt(), "短縮位置を入力して下さい。");
  EXPECT_EQ(window->inputFlags(), kInputPair | kInputRightClick | kInputIntersection);
  // (10, 0) lies exactly one radius from the centre, the first distance that is too far. The
  // refusal keeps step 2 and opens no undo group, so the next placement needs no new pick.
  Place(10, 0);
  EXPECT_EQ(LastMessage(), "位置が適切でありません。");
  EXPECT_EQ(Step(), 2);
  EXPECT_EQ(UndoGroups(), groups);
  // hypot(6, 8/3) is about 6.57, inside the radius of 10, and becomes the distance from the centre
  // at which the leader starts.
  Place(6, 8.0 / 3);
  EXPECT_NEAR(G(dim).F(5), std::hypot(6, 8.0 / 3), 1e-5);
  EXPECT_EQ(UndoGroups(), groups + 1);
  EXPECT_EQ(Step(), 1);
}

TEST_F(RoundDimensionTest, ShorteningAtAPickedEntityTakesItsSnapPoint) {
  const std::int32_t dim = RadiusDimension(0, 0, 10, 20, 20);
  const std::int32_t line = drawing().AddLine(false, 3, 4, 30, 40);
  Start(kShorten);
  Pick(dim, 20, 20);
  Pick(line, 4, 5);  // the line's end nearer the cursor: (3, 4)
  // The snapped end (3, 4) is 5 from the centre; the raw cursor position (4, 5) would have given
  // about 6.40.
  EXPECT_NEAR(G(dim).F(5), 5, 1e-6);
}

class AngleDimensionTest : public DimCommandTest {
 protected:
  /// A line through the origin along the direction of degrees, 20 long each way.
  std::int32_t Ray(double degrees) {
    const double a = degrees * kDeg;
    return drawing().AddLine(false, -20 * std::cos(a), -20 * std::sin(a), 20 * std::cos(a),
                             20 * std::sin(a));
  }
  // Picks 10 from the origin, halfway along the half of the line that points towards degrees.
  void PickOnRay(std::int32_t line, double degrees) {
    Pick(line, 10 * std::cos(degrees * kDeg), 10 * std::sin(degrees * kDeg));
  }
};

TEST_F(AngleDimensionTest, TheAngleRunsCounterClockwiseFromTheFirstRayToTheSecond) {
  struct Case {
    double ray1, ray2;
    double theta1, theta2, value;
  };
  // Inputs, expected angles and value are in degrees; the stored angles are compared in radians.
  // The first angle must lie below the second, so a full turn is taken off where needed: 90 to 0
  // becomes -270 to 0, which is 270, and 350 to 10 becomes -10 to 10, which is 20.
  const Case cases[] = {
      {0, 90, 0, 90, 90},
      {90, 0, -270, 0, 270},
      {350, 10, -10, 10, 20},
  };
  for (const Case& c : cases) {
    const std::int32_t l1 = Ray(c.ray1), l2 = Ray(c.ray2);
    Start(kAngle);
    EXPECT_EQ(Prompt(), "角度寸法直線１を選択して下さい。");
    PickOnRay(l1, c.ray1);
    EXPECT_EQ(Prompt(), "角度寸法直線２を選択して下さい。");
    PickOnRay(l2, c.ray2);
    Place(3, 3);
    ASSERT_EQ(Kind(Last()), kEntityAngleDim);
    EXPECT_NEAR(G(Last()).DW(8), c.value, 1e-9) << c.ray1 << "/" << c.ray2;
    EXPECT_NEAR(G(Last()).F(4), c.theta1 * kDeg, 1e-6);
    EXPECT_NEAR(G(Last()).F(5), c.theta2 * kDeg, 1e-6);
    // Fields 2 and 3 hold the vertex, here the origin where the two rays cross.
    EXPECT_NEAR(G(Last()).F(2), 0, 1e-6);
    EXPECT_NEAR(G(Last()).F(3), 0, 1e-6);
  }
}

TEST_F(AngleDimensionTest, TheFalseScaleCancelsInTheText) {
  TheRunState().falseScale = 2;
  const std::int32_t l1 = Ray(0), l2 = Ray(90);
  Start(kAngle);
  PickOnRay(l1, 0);
  PickOnRay(l2, 90);
  Place(3, 3);
  EXPECT_DOUBLE_EQ(G(Last()).DW(8), 90);
  // The mark after 90 is the halfwidth katakana sign, not the degree sign; swapping the two breaks
  // the comparison.
  EXPECT_EQ(Text(Last(), 10), "90ﾟ");
}

TEST_F(AngleDimensionTest, ExtensionsStartOnTheArcBesideTheSegmentsElseAtTheirNearerEnds) {
  const std::int32_t l1 = drawing().AddLine(false, 0, 0, 10, 0);
  const std::int32_t l2 = drawing().AddLine(false, 0, 0, 0, 10);
  struct Case {
    Point2 placement;
    double r;
  };
  // Both segments are 10 long. Placed at (30, 30), the arc has a radius of about 42.4 and passes
  // beyond them, so the extensions start at the ends, at 10. Placed at (3, 4), its radius is 5 and
  // it crosses both segments, so they start on the arc.
  for (const Case c : {Case{{30, 30}, 10}, Case{{3, 4}, 5}}) {
    Start(kAngle);
    Pick(l1, 8, 0);
    Pick(l2, 0, 8);
    Place(c.placement.x, c.placement.y);
    EXPECT_NEAR(G(Last()).F(6), c.r, 1e-5);
    EXPECT_NEAR(G(Last()).F(7), c.r, 1e-5);
  }
}

TEST_F(AngleDimensionTest, RefusesTheSameLineAndParallelLinesAndWaitsForAnother) {
  const std::int32_t l1 = drawing().AddLine(false, 0, 0, 10, 0);
  const std::int32_t l2 = drawing().AddLine(false, 0, 5, 10, 5);
  // This line crosses the first one at the origin, so it is accepted after both refusals, with the
  // first pick still held.
  const std::int32_t l3 = Ray(90);
  Start(kAngle);
  PickOnRay(l1, 0);
  Pick(l1, 5, 0);
  EXPECT_EQ(LastMessage(), "違う要素を選択して下さい。");
  EXPECT_EQ(Step(), 2);
  Pick(l2, 5, 5);
  EXPECT_EQ(LastMessage(), "直線１と直線２は同じか平行です。");
  EXPECT_EQ(Step(), 2);
  PickOnRay(l3, 90);
  EXPECT_EQ(Step(), 3);
}

TEST_F(AngleDimensionTest, ArcLengthOfAQuarterCircle) {
  TheRunState().dimPrecision = 2;
  const std::int32_t arc = drawing().AddArc(false, 1, 2, 10, 0, kHalfPi);
  Start(kArcLength);
  EXPECT_EQ(Prompt(), "円弧を選択して下さい。");
  EXPECT_EQ(window->pickMask(), kPickArcs);
  Pick(arc, 8, 9);
  Place(12, 12);
  ASSERT_EQ(Kind(Last()), kEntityAngleDim);
  // The arc length shares the angle dimension's entity kind, but the value is a length: 10 × π/2 =
  // 15.708, shown as 15.71.
  EXPECT_NEAR(G(Last()).DW(8), 15.707963267948966, 1e-9);
  EXPECT_EQ(Text(Last(), 10), "弧15.71");
  EXPECT_FLOAT_EQ(G(Last()).F(5), static_cast<float>(kHalfPi));
  // Both extensions start at the arc's own radius, although the placement lies about 14.9 from its
  // centre (1, 2).
  EXPECT_FLOAT_EQ(G(Last()).F(6), 10);
  EXPECT_FLOAT_EQ(G(Last()).F(7), 10);
}

TEST_F(AngleDimensionTest, CoordinateTextsArePaddedAndTheOriginStays) {
  TheRunState().dimPrecision = 2;
  const std::int32_t p = drawing().AddPoint(false, 100, 5);
  const std::int32_t q = drawing().AddPoint(false, -7, 30);
  Start(kCoordinate);
  EXPECT_EQ(Prompt(), "寸法原点を入力して下さい。");
  Place(0, 0);
  EXPECT_EQ(Prompt(), "座標寸法要素を選択して下さい。");
  Pick(p, 100, 5);
  Place(120, 20);
  ASSERT_EQ(Kind(Last()), kEntityCoordinateDim);
  // Both numbers keep their two decimals and are padded to the same width: 5.00 gets two spaces to
  // match 100.00. In the second pair -7.00 and 30.00 are equally long, so neither is padded.
  EXPECT_EQ(Text(Last(), 4), "X100.00");
  EXPECT_EQ(Text(Last(), 5), "Y  5.00");
  EXPECT_EQ(Step(), 2);
  EXPECT_EQ(Prompt(), "座標寸法要素を選択して下さい。");
  // A second point from the same origin, placed exactly on itself.
  Pick(q, -7, 30);
  Place(-7, 30);
  EXPECT_EQ(Text(Last(), 4), "X-7.00");
  EXPECT_EQ(Text(Last(), 5), "Y30.00");
  // A placement on the measured point itself is shifted by 0.01 along X, from -7 to -6.99.
  EXPECT_FLOAT_EQ(G(Last()).F(0), -6.99f);
  // One group for each dimension; entering the origin adds none.
  EXPECT_EQ(UndoGroups(), 2);
}

}  // namespace round_and_angle_dimension_test
}  // namespace orvel::test
