// Ellipse chords as the outputs share them: every point at a 5° parameter step from the start,
// the last at the end, at most 144 chords; ellipses visited one after another (the same ends
// again, the same start with another end) each get their own points, exactly.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "output/OutputShapes.h"

namespace orvel::test {
namespace output_shapes_test {

using Points = std::vector<std::pair<double, double>>;

Points Expected(const EllipseGeometry& e) {
  const double step = std::numbers::pi / 36;
  Points points;
  auto at = [&](double t) {
    const double a = e.a * std::cos(t), b = e.b * std::sin(t);
    const double cf = std::cos(e.rotation), sf = std::sin(e.rotation);
    if (e.rotation == 0) points.emplace_back(e.cx + a, e.cy + b);
    else points.emplace_back(e.cx + a * cf - b * sf, e.cy + a * sf + b * cf);
  };
  at(e.start);
  int chords = 0;
  for (double t = e.start + step;; t += step) {
    if (t + step > e.end + 0.00005 || ++chords > 144) break;
    at(t);
  }
  at(e.end);
  return points;
}

TEST(OutputShapesTest, EllipsePointsOneEllipseAfterAnother) {
  const double turn = 2 * std::numbers::pi;
  const EllipseGeometry cases[] = {
      {0, 0, 0, 10, 5, 0, turn},
      {5, 5, 0.3, 10, 5, 0, turn},     // the same ends, another ellipse
      {0, 0, 0, 10, 5, 0, 1.0},        // the same start, another end
      {0, 0, 0, 10, 5, 0.5, 1.0},      // the same end, another start
      {0, 0, 0.2, 3, 2, 1.0, 1.01},    // shorter than a step: its two ends
      {1, 2, 0, 1, 1, 0.5, 100},       // held to 144 chords
      {0, 0, 0, 10, 5, 0, turn},
  };
  for (const EllipseGeometry& e : cases) {
    Points got;
    ForEachEllipsePoint(e, [&](double x, double y) { got.emplace_back(x, y); });
    const Points want = Expected(e);
    ASSERT_EQ(got.size(), want.size()) << e.start << " " << e.end;
    for (std::size_t k = 0; k < want.size(); ++k) {
      EXPECT_EQ(got[k].first, want[k].first) << k;
      EXPECT_EQ(got[k].second, want[k].second) << k;
    }
  }
}

}  // namespace output_shapes_test
}  // namespace orvel::test
