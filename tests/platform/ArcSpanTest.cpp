// The arc's pixel test: the quick test by cross products must answer exactly as the angle
// test for every pixel, on rays through pixel centres and on pixels beside them, for arcs of
// every sweep (tiny, just under and over half a turn, almost a whole turn).
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

#include "platform/ArcSpan.h"

namespace orvel {
namespace arc_span_test {

constexpr double kPi = std::numbers::pi;

// An arc as the rasteriser makes it: a centre on a pixel or half-pixel, end rays through
// integer points.
struct Arc {
  double cx, cy;
  int x3, y3, x4, y4;
};

int CountDifferences(const Arc& a, int reach) {
  const double start = std::atan2(a.cy - a.y3, a.x3 - a.cx);
  const double end = std::atan2(a.cy - a.y4, a.x4 - a.cx);
  const double sweep = CcwDistance(start, end);
  const ArcSpan span(start, end, sweep);
  int differences = 0;
  for (int y = static_cast<int>(a.cy) - reach; y <= a.cy + reach; ++y) {
    for (int x = static_cast<int>(a.cx) - reach; x <= a.cx + reach; ++x) {
      const double vx = x - a.cx, vy = a.cy - y;
      if (span.Contains(vx, vy) != span.ContainsByAngle(vx, vy)) ++differences;
    }
  }
  return differences;
}

TEST(ArcSpan, AnswersAsTheAngleTestOnNamedArcs) {
  const Arc arcs[] = {
      {10, 10, 20, 10, 10, 0},      // quarter, first quadrant
      {10, 10, 10, 0, 20, 10},      // three quarters
      {10.5, 10.5, 20, 10, 0, 11},  // just under half a turn
      {10.5, 10.5, 20, 11, 0, 10},  // just over half a turn
      {10, 10, 20, 10, 0, 10},      // exactly half a turn
      {10, 10, 20, 10, 20, 9},      // a sliver
      {10, 10, 20, 9, 20, 10},      // all but a sliver
      {10, 10, 13, 7, 26, -6},      // both rays on the same line: a full turn
      {0.5, 0, 9, -9, -9, 9},       // the branch cut of atan2 crossed
  };
  for (const Arc& a : arcs) EXPECT_EQ(CountDifferences(a, 40), 0) << a.x3 << "," << a.y3;
}

TEST(ArcSpan, AnswersAsTheAngleTestOnRandomArcs) {
  std::mt19937 rng(20240611);
  std::uniform_int_distribution<int> coord(-60, 60), half(0, 1);
  for (int i = 0; i < 400; ++i) {
    const Arc a{coord(rng) + 0.5 * half(rng), coord(rng) + 0.5 * half(rng), coord(rng),
                coord(rng),           coord(rng),           coord(rng)};
    ASSERT_EQ(CountDifferences(a, 30), 0) << i;
  }
}

TEST(ArcSpan, PixelsOnTheEndRaysBelongToTheArc) {
  // A ray through (20, 10) from (10, 10) passes the pixel centres (10 + k, 10).
  const double start = 0, end = kPi / 2;
  const ArcSpan span(start, end, CcwDistance(start, end));
  for (int k = 1; k < 50; ++k) {
    EXPECT_TRUE(span.Contains(k, 0));
    EXPECT_TRUE(span.Contains(0, k));
    EXPECT_FALSE(span.Contains(k, -1));
    EXPECT_FALSE(span.Contains(-1, k));
  }
}

}  // namespace arc_span_test
}  // namespace orvel
