// The line-type pattern engine: dashes centred on a segment, dots, the repeat limit, patterns
// running on along polylines, and hatch lines anchored at their base point.
#include <gtest/gtest.h>

#include <cmath>

#include "importmodel/LinePattern.h"

namespace orvel {
namespace line_pattern_test {

TzkLines Pattern(std::initializer_list<double> ticks) {
  TzkLines l;
  for (double t : ticks) l.AddTick(t);
  return l;
}

std::vector<double> Xs(const std::vector<TFPoint>& pts) {
  std::vector<double> x;
  for (const TFPoint& p : pts) x.push_back(p.X);
  return x;
}

TEST(LinePattern, DashesAreCentredOnTheSegment) {
  TzkLines l = Pattern({1, -1});
  std::vector<TFPoint> dots;
  l.Line({0, 0, 0}, {10.5, 0, 0}, dots);
  std::vector<double> expected = {0};
  for (double x = 0.75; x < 10; x += 1) expected.push_back(x);
  expected.push_back(10.5);
  const std::vector<double> got = Xs(dots);
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], expected[i], 1e-9) << i;
}

TEST(LinePattern, ShortSegmentsDotsAndSolidCases) {
  TzkLines dash = Pattern({1, -1});
  std::vector<TFPoint> one;
  dash.Line({0, 0, 0}, {0.5, 0, 0}, one);
  EXPECT_EQ(Xs(one), (std::vector<double>{0, 0.5}));  // one dash over the whole segment

  std::vector<TFPoint> dense;
  dash.Line({0, 0, 0}, {2001, 0, 0}, dense);
  EXPECT_EQ(Xs(dense), (std::vector<double>{0, 2001}));  // more than 1000 repeats: solid

  TzkLines dots = Pattern({0, -1});
  std::vector<TFPoint> d;
  dots.Line({0, 0, 0}, {3, 0, 0}, d);
  ASSERT_FALSE(d.empty());
  EXPECT_EQ(d.size() % 2, 0u);
  EXPECT_EQ(d.front().X, 0);
  EXPECT_EQ(d.back().X, 3);
  for (std::size_t i = 0; i + 1 < d.size(); i += 2) EXPECT_EQ(d[i].X, d[i + 1].X) << i;  // dots

  TzkLines scaled = Pattern({1, -1});
  scaled.SetScale(0);
  EXPECT_EQ(scaled.Scale, 1);
  TzkLines zeros = Pattern({0, 0});
  zeros.Check();
  EXPECT_TRUE(zeros.IsSolid());
  std::vector<TFPoint> out;
  EXPECT_THROW(zeros.Line({0, 0, 0}, {1, 0, 0}, out), EListError);
  out.push_back({});
  EXPECT_THROW(dash.Line({0, 0, 0}, {1, 0, 0}, out), EListError);
}

// A segment whose length is no number (a damaged drawing) is drawn as its ends: the step
// count is never made from a NaN or an infinity.
TEST(LinePattern, SegmentsOfNoLengthThatIsANumberAreTheirEnds) {
  const double nan = std::nan(""), inf = INFINITY;
  TzkLines dash = Pattern({1, -1});
  for (const TFPoint& end : {TFPoint{nan, 0, 0}, TFPoint{inf, 0, 0}, TFPoint{1, inf, 0}}) {
    std::vector<TFPoint> line;
    dash.Line({0, 0, 0}, end, line);
    EXPECT_EQ(line.size(), 2u);
    std::vector<TFPoint> curve;
    std::vector<TFPoint> points = {{0, 0, 0}, {5, 0, 0}, end};
    dash.Curve(points, curve, false);
    EXPECT_EQ(curve.size(), 4u);  // each segment solid
    std::vector<TFPoint> hatch;
    dash.HatchLine({0, 0, 0}, end, {0, 0, 0}, hatch);
    EXPECT_LE(hatch.size(), 2u);
  }
}

TEST(LinePattern, CurveRunsThePatternOnAcrossVertices) {
  TzkLines l = Pattern({1, -1});
  std::vector<TFPoint> square = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}};
  std::vector<TFPoint> dots;
  l.Curve(square, dots, true);
  EXPECT_EQ(square.size(), 5u);  // the caller's list gained its first point again
  ASSERT_EQ(dots.size() % 2, 0u);
  double inked = 0;
  for (std::size_t i = 0; i < dots.size(); i += 2) {
    const double len = std::hypot(dots[i + 1].X - dots[i].X, dots[i + 1].Y - dots[i].Y);
    EXPECT_LE(len, 1 + 1e-9) << i;
    inked += len;
  }
  EXPECT_NEAR(inked, 8, 1e-6);  // half of the 16 units is dash
}

TEST(LinePattern, HatchLinesFollowTheirBasePoint) {
  TzkLines l = Pattern({1, -1});
  // The same infinite line cut at two places gives dashes at the same positions.
  std::vector<TFPoint> a, b;
  l.HatchLine({0, 0, 0}, {10, 0, 0}, {0.25, 0, 0}, a);
  l.HatchLine({3, 0, 0}, {10, 0, 0}, {0.25, 0, 0}, b);
  ASSERT_GE(a.size(), 8u);
  ASSERT_GE(b.size(), 4u);
  for (const TFPoint& p : b) {
    const double phase = std::fmod(p.X - 0.25 + 100, 2.0);
    EXPECT_TRUE(std::fabs(phase) < 1e-6 || std::fabs(phase - 1) < 1e-6 || std::fabs(phase - 2) < 1e-6 ||
                p.X == 3 || p.X == 10)
        << p.X;
  }
  std::vector<TFPoint> solid;
  l.HatchLine({0, 0, 0}, {0.00001, 0, 0}, {0, 0, 0}, solid);
  EXPECT_EQ(solid.size(), 2u);
}

}  // namespace line_pattern_test
}  // namespace orvel
