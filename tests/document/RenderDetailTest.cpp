// Rendering details pinned one by one: each test names the rule it holds and the slip it
// guards against (a threshold, a missing entry point, a header length, a pen width).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "RenderTestSupport.h"
#include "document/AnnotationRender.h"
#include "document/RubberBand.h"

namespace orvel::test {
namespace {

// The three-point circle shares the circle commands' collinearity test: a cross product below
// 0.00005 gives no circle, so the band shows nothing where the command would refuse.
TEST(RenderRubberBand, ThreePointCircleRefusesCrossProductsBelowTheCommandLimit) {
  struct Case { double y3; bool circle; };
  const Case cases[] = {{0.00004, false}, {-0.00004, false}, {0.0, false},
                        {0.00005, true},  {-0.00006, true},  {1.0, true}};
  for (const Case& c : cases) {
    WorldPoint centre;
    double r = 0;
    EXPECT_EQ(CircleThroughThreePoints({0, 0}, {1, 0}, {0.5, c.y3}, centre, r), c.circle) << c.y3;
    if (c.circle) {
      // Centre on x = 0.5 with (0.5 − 0.5)² + (y3 − cy)² = 0.25 + cy².
      const double cy = (c.y3 * c.y3 - 0.25) / (2 * c.y3);
      EXPECT_NEAR(centre.x, 0.5, 1e-9) << c.y3;
      EXPECT_NEAR(centre.y, cy, 1e-9 * std::max(1.0, std::abs(cy))) << c.y3;
      EXPECT_NEAR(r, std::hypot(0.5, cy), 1e-9 * std::max(1.0, std::abs(cy))) << c.y3;
    }
  }
  RenderFixture f;
  f.view.view.zoom = 1000.0;
  RubberBand& band = f.view.rubber;
  band.Circle3P(f.ctx(), kRubberStart, {0, 0});
  band.Circle3P(f.ctx(), kRubberSecond, {0.01, 0});
  f.canvas.ClearCalls();
  band.Circle3P(f.ctx(), kRubberErase | kRubberDraw, {0.005, 0.004});  // u × v = 0.00004
  EXPECT_TRUE(CallsNamed(f.canvas, "Arc(").empty());
  EXPECT_TRUE(CallsNamed(f.canvas, "LineTo(").empty());
}

}  // namespace
}  // namespace orvel::test
