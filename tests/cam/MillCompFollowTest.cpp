// What a compensating control follows, on small paths whose answer the geometry gives: the
// concave corners of a square cut each side short by the tool radius, a 45° chamfer between two
// 135° corners loses 2 r tan 22.5°, an arc the tool runs inside must be larger than the tool
// by the margin, a path that turns back is not followed; and the written words read back as the
// control reads them.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "cam/MillCompFollow.h"

namespace orvel {
namespace mill_comp_follow_test {

CompElement LineElement(Point2 a, Point2 b) {
  return {false, a, b, {}, 0, false, 0};
}

/// The closed polygon through the points, counter-clockwise.
std::vector<CompElement> Polygon(const std::vector<Point2>& points) {
  std::vector<CompElement> out;
  for (std::size_t i = 0; i < points.size(); ++i)
    out.push_back(LineElement(points[i], points[(i + 1) % points.size()]));
  return out;
}

TEST(MillCompFollow, TheInsideCornersOfASquareCutEachSideShortByTheToolRadius) {
  const std::vector<CompElement> square = Polygon({{0, 0}, {20, 0}, {20, 20}, {0, 20}});
  // Inside (on the left of the counter-clockwise travel) every corner is concave.
  const CompFollow inside = FollowCompensated(square, true, 5, true);
  EXPECT_FALSE(inside.unfollowed);
  for (const auto& [from, to] : inside.touched) {
    EXPECT_NEAR(from, 0.25, 1e-9);
    EXPECT_NEAR(to, 0.75, 1e-9);
  }
  // A tool as wide as the square leaves nothing of its sides.
  EXPECT_EQ(FollowCompensated(square, true, 10, true).unfollowed, std::optional<std::size_t>{0});
  // Outside every corner is convex: the tool goes round them and touches the sides whole.
  const CompFollow outside = FollowCompensated(square, true, 10, false);
  EXPECT_FALSE(outside.unfollowed);
  EXPECT_EQ(outside.touched[2], (std::pair<double, double>{0, 1}));
}

TEST(MillCompFollow, AChamferBetweenInsideCornersKeepsWhatTheCornersLeave) {
  constexpr double r = 8;
  const double taken = 2 * r * std::tan(std::numbers::pi / 8);  // 6.627 mm
  struct Case {
    double chamfer;
    bool follows;
  };
  for (const Case c :
       {Case{taken - 0.01, false}, Case{taken + 0.01, true}, Case{6.2, false}, Case{7, true}}) {
    SCOPED_TRACE(c.chamfer);
    const double back = c.chamfer / std::sqrt(2.0);
    const std::vector<CompElement> pocket =
        Polygon({{back, 0}, {80, 0}, {80, 60}, {0, 60}, {0, back}});
    const CompFollow follow = FollowCompensated(pocket, true, r, true);
    if (c.follows) {
      EXPECT_FALSE(follow.unfollowed);
    } else {
      EXPECT_EQ(follow.unfollowed,
                std::optional<std::size_t>{4});  // the chamfer, from (0, back) to (back, 0)
    }
  }
}

TEST(MillCompFollow, AnArcTheToolRunsInsideMustBeLargerThanTheToolByTheMargin) {
  constexpr double r = 5;
  for (const double radius :
       {r - 0.5, r, r + kCompFollowMargin / 2, r + 2 * kCompFollowMargin, r + 1}) {
    SCOPED_TRACE(radius);
    const std::vector<CompElement> hole{CompArc({0, 0}, {radius, 0}, {radius, 0}, true)};
    const bool larger = radius > r + kCompFollowMargin;
    EXPECT_EQ(FollowCompensated(hole, true, r, true).unfollowed.has_value(), !larger);
    // Outside the same circle the tool always fits.
    EXPECT_FALSE(FollowCompensated(hole, true, r, false).unfollowed);
  }
}

TEST(MillCompFollow, APathThatTurnsBackOnItselfIsNotFollowed) {
  const std::vector<CompElement> back{LineElement({0, 0}, {10, 0}), LineElement({10, 0}, {5, 0}),
                                      LineElement({5, 0}, {5, 10})};
  for (const bool toolLeft : {true, false})
    EXPECT_EQ(FollowCompensated(back, false, 1, toolLeft).unfollowed,
              std::optional<std::size_t>{1});
}

// The compensated stretch of written lines, from the line with G41 or G42 to the one with G40,
// in the rounded values of the words: three decimals or thousandths without a point, arcs by I
// and J from the written start or by R (negative beyond half a turn).
TEST(MillCompFollow, WrittenWordsAreReadAsTheControlReadsThem) {
  const std::vector<std::string> lines{"T001",
                                       "{(T01 EM10 H01)",
                                       "$G90G00X50.0Y-20.0",
                                       "{G43Z100.0H01",
                                       "$Z5.0",
                                       "$G01Z-5.0F100",
                                       "$G42G01X57.5Y-2.01D 1F200",
                                       "$G02X50.0Y0.0I-7.5J9.99",
                                       "$G01X100000Y0",
                                       "$G03X100.0Y20.0R10.0",
                                       "$G02X110.0Y30.0R-10.0",
                                       "$G40X50.0Y-20.0",
                                       "$G00Z100.0"};
  const WrittenCompPath path = ReadWrittenCompPath(lines);
  EXPECT_FALSE(path.toolLeft);
  ASSERT_EQ(path.elements.size(), 5u);
  EXPECT_FALSE(path.elements[0].arc);
  EXPECT_EQ(path.elements[0].a, (Point2{50, -20}));
  EXPECT_EQ(path.elements[0].b, (Point2{57.5, -2.01}));
  // I and J from the written start.
  EXPECT_TRUE(path.elements[1].arc);
  EXPECT_FALSE(path.elements[1].ccw);
  EXPECT_NEAR(path.elements[1].centre.x, 50, 1e-12);
  EXPECT_NEAR(path.elements[1].centre.y, 7.98, 1e-12);
  // Thousandths without a point.
  EXPECT_EQ(path.elements[2].b, (Point2{100, 0}));
  // R: the centre on the chord's left for a counter-clockwise arc of at most half a turn; a
  // negative R takes the other side.
  EXPECT_NEAR(path.elements[3].centre.x, 100, 1e-12);
  EXPECT_NEAR(path.elements[3].centre.y, 10, 1e-12);
  EXPECT_NEAR(path.elements[3].sweep, std::numbers::pi, 1e-12);
  EXPECT_NEAR(path.elements[4].centre.x, 100, 1e-12);
  EXPECT_NEAR(path.elements[4].centre.y, 30, 1e-12);
  EXPECT_NEAR(path.elements[4].sweep, 1.5 * std::numbers::pi, 1e-12);
}

}  // namespace mill_comp_follow_test
}  // namespace orvel
