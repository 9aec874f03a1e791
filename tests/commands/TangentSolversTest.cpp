// The centre solvers of the tangent circles of a given radius and the tangent segments of the
// tangent line: the orders the commands rely on, the counts of the edge cases, and for every
// candidate the touching conditions themselves.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "WindowFixture.h"
#include "commands/TangentCircleSolvers.h"
#include "commands/TangentLines.h"
#include "document/PlaneGeometry.h"

namespace orvel {
namespace tangent_solvers_test {

constexpr double kNear = 1e-7;

std::vector<Point2> Centres(const TangentCenters& c) {
  std::vector<Point2> out;
  for (int i = 0; i < c.count; ++i) out.push_back({c.items[i].x, c.items[i].y});
  return out;
}

// The circle (p, R) touches the line: its distance from the infinite line is R.
bool TouchesLine(Point2 p, double R, Point2 a, Point2 b) {
  return std::fabs(std::fabs(DistanceToLine(a, b, p)) - R) < kNear;
}
// It touches the circle (c, r) from outside or inside.
bool TouchesCircle(Point2 p, double R, Point2 c, double r) {
  const double d = Distance(p, c);
  return std::fabs(d - (R + r)) < kNear || std::fabs(d - std::fabs(R - r)) < kNear;
}

TEST(TangentCenters, TwoCrossingLinesGiveOneCentreInEachAngleInTheirOrder) {
  TangentCenters c;
  TangentCentersLineLine(c, {0, 0}, {10, 0}, {0, 0}, {0, 10}, 5);
  const std::vector<Point2> want = {{5, -5}, {-5, 5}, {-5, -5}, {5, 5}};
  ASSERT_EQ(c.count, 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(c.items[i].x, want[i].x, kNear) << i;
    EXPECT_NEAR(c.items[i].y, want[i].y, kNear) << i;
  }
  TangentCenters parallel;
  TangentCentersLineLine(parallel, {0, 0}, {10, 0}, {0, 3}, {10, 3}, 5);
  EXPECT_EQ(parallel.count, 0);
}

TEST(TangentCenters, ALineCuttingACircleGivesEightCentresTouchingBoth) {
  // The line y = 2 cuts the circle of radius 10; with R = 3 four centres lie outside it and
  // four inside.
  TangentCenters c;
  const Point2 a{-20, 2}, b{20, 2}, centre{0, 0};
  TangentCentersLineCircle(c, a, b, centre, 10, 3);
  ASSERT_EQ(c.count, 8);
  int inside = 0;
  for (const Point2& p : Centres(c)) {
    EXPECT_TRUE(TouchesLine(p, 3, a, b)) << p.x << "," << p.y;
    EXPECT_TRUE(TouchesCircle(p, 3, centre, 10)) << p.x << "," << p.y;
    inside += Distance(p, centre) < 10 ? 1 : 0;
  }
  EXPECT_EQ(inside, 4);
  // The first four touch from outside.
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(Distance(Centres(c)[i], centre), 13, kNear);
}

TEST(TangentCenters, TwoCirclesGiveCentresTouchingBoth) {
  struct Case {
    const char* name;
    Point2 c1;
    double r1;
    Point2 c2;
    double r2, R;
    int count;
  };
  const Case cases[] = {
      {"apart, large R", {0, 0}, 5, {20, 0}, 5, 20, 8},
      {"apart, R too small to bridge", {0, 0}, 5, {30, 0}, 5, 2, 0},
      {"concentric", {0, 0}, 5, {0, 0}, 8, 3, 0},
  };
  for (const Case& k : cases) {
    TangentCenters c;
    TangentCentersCircleCircle(c, k.c1, k.r1, k.c2, k.r2, k.R);
    EXPECT_EQ(c.count, k.count) << k.name;
    for (const Point2& p : Centres(c)) {
      EXPECT_TRUE(TouchesCircle(p, k.R, k.c1, k.r1)) << k.name;
      EXPECT_TRUE(TouchesCircle(p, k.R, k.c2, k.r2)) << k.name;
    }
  }
}

TEST(TangentCenters, APointAndALine) {
  struct Case {
    const char* name;
    Point2 p;
    int count;
  };
  // The line y = 0, R = 5: on the line none; 2R away one; nearer two; farther none.
  const Case cases[] = {{"on the line", {3, 0}, 0},
                        {"2R away", {3, 10}, 1},
                        {"nearer", {3, 4}, 2},
                        {"below, nearer", {3, -4}, 2},
                        {"farther", {3, 10.01}, 0}};
  for (const Case& k : cases) {
    TangentCenters c;
    TangentCentersPointLine(c, k.p, {-10, 0}, {10, 0}, 5);
    EXPECT_EQ(c.count, k.count) << k.name;
    for (const Point2& p : Centres(c)) {
      EXPECT_NEAR(Distance(p, k.p), 5, kNear) << k.name;
      EXPECT_TRUE(TouchesLine(p, 5, {-10, 0}, {10, 0})) << k.name;
      EXPECT_GT(p.y * k.p.y, 0) << k.name << ": on the point's side";
    }
  }
}

TEST(TangentCenters, APointAndACircle) {
  test::RecordingUi ui;
  struct Case {
    const char* name;
    Point2 p;
    double R;
    int count;
  };
  // The circle of radius 5 about the origin.
  const Case cases[] = {{"at the centre", {0, 0}, 3, 0},
                        {"on the circle", {5, 0}, 3, 0},
                        {"outside, 2R >= d + r", {10, 0}, 8, 4},
                        {"outside, small R", {10, 0}, 4, 2},
                        {"inside", {2, 0}, 3, 2}};
  for (const Case& k : cases) {
    TangentCenters c;
    TangentCentersPointCircle(c, k.p, {0, 0}, 5, k.R);
    EXPECT_EQ(c.count, k.count) << k.name;
    for (const Point2& p : Centres(c)) {
      EXPECT_NEAR(Distance(p, k.p), k.R, kNear) << k.name;
      EXPECT_TRUE(TouchesCircle(p, k.R, {0, 0}, 5)) << k.name;
    }
  }
  // Only the point at the centre warns.
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "点 と 中心点 が 一致しています。");
  // With four, the two enclosing the circle come first.
  TangentCenters c;
  TangentCentersPointCircle(c, {10, 0}, {0, 0}, 5, 8);
  EXPECT_NEAR(Distance(Centres(c)[0], {0, 0}), 3, kNear);
  EXPECT_NEAR(Distance(Centres(c)[3], {0, 0}), 13, kNear);
}

TEST(TangentCenters, TwoPoints) {
  TangentCenters touching, none, two;
  TangentCentersPointPoint(touching, {0, 0}, {10, 0}, 5);
  TangentCentersPointPoint(none, {0, 0}, {10, 0}, 4);
  TangentCentersPointPoint(two, {0, 0}, {10, 0}, 13);
  ASSERT_EQ(touching.count, 1);
  EXPECT_NEAR(touching.items[0].x, 5, kNear);
  EXPECT_EQ(none.count, 0);
  ASSERT_EQ(two.count, 2);
  EXPECT_NEAR(two.items[0].y, 12, kNear);  // left of the direction first
  EXPECT_NEAR(two.items[1].y, -12, kNear);
}

// A tangent segment ends where the radius is perpendicular to it.
void ExpectTangent(const TangentCandidate& t, Point2 centre, double r) {
  const Point2 e{t.x2, t.y2};
  EXPECT_NEAR(Distance(e, centre), r, kNear);
  EXPECT_NEAR((t.x2 - t.x1) * (e.x - centre.x) + (t.y2 - t.y1) * (e.y - centre.y), 0, 1e-6);
}

TEST(TangentLines, FromAPointOutsideOnAndInsideACircle) {
  TangentCandidates outside, on, inside;
  PointCircleTangents(outside, {-50, 20}, {0, 0}, 10);
  ASSERT_EQ(outside.count, 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(outside.items[i].x1, -50);
    ExpectTangent(outside.items[i], {0, 0}, 10);
  }
  PointCircleTangents(on, {0, 10}, {0, 0}, 10);
  ASSERT_EQ(on.count, 1);
  EXPECT_NEAR(on.items[0].y1, 10, kNear);
  EXPECT_NEAR(on.items[0].y2, 10, kNear);
  EXPECT_NEAR(std::fabs(on.items[0].x2 - on.items[0].x1), 200, kNear);
  PointCircleTangents(inside, {1, 1}, {0, 0}, 10);
  EXPECT_EQ(inside.count, 0);
}

TEST(TangentLines, TwoCirclesBySignPair) {
  struct Case {
    const char* name;
    Point2 c2;
    int count;  // of the four sign pairs
  };
  const Case cases[] = {{"disjoint", {40, 0}, 4},
                        {"crossing", {15, 0}, 2},
                        {"touching outside", {20, 0}, 2},
                        {"one inside the other", {2, 0}, 0},
                        {"the same circle", {0, 0}, 0}};
  for (const Case& k : cases) {
    TangentCandidates t;
    for (const auto& s : {std::pair{1, 1}, {-1, 1}, {1, -1}, {-1, -1}})
      CircleCircleTangent(t, {0, 0}, 10 * s.first, k.c2, (k.c2.x == 2 ? 5 : 10) * s.second);
    EXPECT_EQ(t.count, k.count) << k.name;
    for (int i = 0; i < t.count; ++i) {
      const TangentCandidate& c = t.items[i];
      EXPECT_NEAR(std::fabs(DistanceToLine({c.x1, c.y1}, {c.x2, c.y2}, {0, 0})), 10, kNear);
      EXPECT_NEAR(std::fabs(DistanceToLine({c.x1, c.y1}, {c.x2, c.y2}, k.c2)),
                  k.c2.x == 2 ? 5 : 10, kNear);
    }
  }
}

}  // namespace tangent_solvers_test
}  // namespace orvel
