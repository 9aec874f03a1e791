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
namespace render_detail_test {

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

// DrawDimension is how the dimension commands show a dimension they made or changed: it must
// renew the drawn bit (pickability) from the renderer and pass the radius's inside flag.
TEST(RenderAnnotation, DrawDimensionRenewsTheDrawnBitOfDimensionsOnly) {
  RenderFixture f;
  Drawing& d = f.drawing;
  EntityGeometry dim;
  dim.SetF(0, 0), dim.SetF(1, 10), dim.SetF(2, -10), dim.SetF(3, 0), dim.SetF(4, 10);
  dim.SetF(5, 0), dim.SetF(6, 0), dim.SetF(7, 1), dim.SetI(10, d.AddPoolString("20"));
  dim.SetI(11, -1), dim.SetI(12, -1);
  const int linear = d.AddDimension(kEntityLinearDim, false, dim);
  ASSERT_GE(linear, 0);
  d.State(linear).Set(EntityState::kDrawn, false);
  f.painter().SelectPen(kLineSolid, 0, 0);
  DrawDimension(f.ctx(), d, linear);
  EXPECT_TRUE(d.State(linear).Has(EntityState::kDrawn)) << "text start inside the window";
  d.Geometry(linear).SetF(0, 500);  // the text point far right of the window
  DrawDimension(f.ctx(), d, linear);
  EXPECT_FALSE(d.State(linear).Has(EntityState::kDrawn));

  EntityGeometry note;
  note.SetF(0, 0), note.SetF(1, 0), note.SetF(2, 0), note.SetF(3, 3.5);
  note.SetI(4, d.AddPoolString("A"));
  const int text = d.AddText(kEntityNote, false, note);
  d.State(text).Set(EntityState::kDrawn, false);
  f.canvas.ClearCalls();
  DrawDimension(f.ctx(), d, text);
  EXPECT_TRUE(PathCalls(f.canvas).empty()) << "a note is no dimension";
  EXPECT_FALSE(d.State(text).Has(EntityState::kDrawn));
  DrawDimension(f.ctx(), d, d.Count());  // past the last entity: nothing

  EntityGeometry radius;
  radius.SetF(0, 5), radius.SetF(1, 5), radius.SetF(2, 0), radius.SetF(3, 0), radius.SetF(4, 20);
  radius.SetF(5, 0), radius.SetI(8, d.AddPoolString("R20"));
  const int r = d.AddDimension(kEntityRadiusDim, false, radius);
  d.Header(r).SetInsideRadius(true);
  const auto callsOf = [&](auto draw) {
    f.canvas.ClearCalls();
    draw();
    return PathCalls(f.canvas);
  };
  const auto viaDimension = callsOf([&] { DrawDimension(f.ctx(), d, r); });
  const auto inside = callsOf([&] {
    DrawAnnotation(f.ctx(), d, kEntityRadiusDim, d.Geometry(r).bytes.data(), false, true, 0);
  });
  const auto outside = callsOf([&] {
    DrawAnnotation(f.ctx(), d, kEntityRadiusDim, d.Geometry(r).bytes.data(), false, false, 0);
  });
  EXPECT_EQ(viaDimension, inside);
  EXPECT_NE(viaDimension, outside);
}

// What makes an annotation count as drawn (and so pickable) is one part of it, not any stroke:
// a leader arrow's end point in the window, a balloon's circle, a note's or a coordinate
// dimension's (y) text; a figure whose other strokes show is still not drawn.
TEST(RenderAnnotation, TheDrawnResultFollowsTheDecidingPartOnly) {
  struct Case {
    const char* name;
    int kind;
    std::vector<float> words;
    int textWord;
    bool drawn;
  };
  const Case cases[] = {
      {"arrow, end in view", kEntityArrow, {0, 0, 10, 10}, -1, true},
      {"arrow, end far off", kEntityArrow, {500, 500, 10, 10}, -1, false},
      {"two bends, end far off", kEntityArrowTwoBends, {500, 500, 10, 10, 0, 10, 0, 5}, -1, false},
      {"two bends, end in view", kEntityArrowTwoBends, {0, 0, 500, 500, 0, 10, 0, 5}, -1, true},
      {"balloon in view", kEntityBalloon, {0, 0, 500, 500, 6}, 5, true},
      {"balloon far off", kEntityBalloon, {500, 500, 10, 10, 6}, 5, false},
      {"coordinate, texts far off", kEntityCoordinateDim, {500, 500, 10, 10}, 5, false},
      {"coordinate, texts in view", kEntityCoordinateDim, {0, 0, 500, 500}, 5, true},
  };
  for (const Case& c : cases) {
    RenderFixture f;
    Drawing& d = f.drawing;
    EntityGeometry g;
    for (int w = 0; w < 16; ++w) g.SetI(w, -1);
    for (std::size_t w = 0; w < c.words.size(); ++w) g.SetF(static_cast<int>(w), c.words[w]);
    if (c.textWord >= 0) g.SetI(c.textWord, d.AddPoolString("12"));
    f.painter().SelectPen(kLineSolid, 0, 0);
    f.canvas.ClearCalls();
    EXPECT_EQ(DrawAnnotation(f.ctx(), d, c.kind, g.bytes.data(), false, false, 0), c.drawn)
        << c.name;
    EXPECT_FALSE(PathCalls(f.canvas).empty()) << c.name << ": part of it is on screen";
  }
}

// The dimension line of a linear dimension: between the extension lines with outward arrows;
// with the text beyond one end it runs out to the text, and past it by the text's width when
// the readable angle turned the text. Pixels worked out by hand at 10 px per mm.
TEST(RenderAnnotation, LinearDimensionLineFollowsItsTextPoint) {
  struct Case {
    const char* name;
    double x1, x2, tx;  // measured x on y = 0, text point x on y = 10
    const char* move;
    const char* line;
  };
  const Case cases[] = {
      {"between", -10, 10, 0, "MoveTo(100,50)", "LineTo(300,50)"},
      {"beyond, kept", -10, 10, -12, "MoveTo(80,50)", "LineTo(350,50)"},
      // A → B points left, so the text turns and the line runs 2 + 6.4 mm past A.
      {"beyond, turned", 10, -10, 12, "MoveTo(384,50)", "LineTo(50,50)"},
  };
  for (const Case& c : cases) {
    RenderFixture f;
    f.view.view.zoom = 10.0 / kPixelsPerMm;
    Drawing& d = f.drawing;
    EntityGeometry g;
    g.SetF(0, static_cast<float>(c.tx)), g.SetF(1, 10);
    g.SetF(2, static_cast<float>(c.x1)), g.SetF(3, 0);
    g.SetF(4, static_cast<float>(c.x2)), g.SetF(5, 0);
    g.SetF(6, 0), g.SetF(7, 1), g.SetI(10, d.AddPoolString("20"));
    g.SetI(11, -1), g.SetI(12, -1);
    const int n = d.AddDimension(kEntityLinearDim, false, g);
    f.canvas.ClearCalls();
    f.painter().SelectPen(kLineSolid, 0, 0);
    EXPECT_TRUE(DrawAnnotation(f.ctx(), d, kEntityLinearDim, d.Geometry(n).bytes.data(), false,
                               false, 0)) << c.name;
    EXPECT_TRUE(HasStroke(f.canvas, c.move, c.line)) << c.name;
    if (std::string(c.name) == "between") {
      // Extension line from 1 mm off the measured point to 3 mm past the dimension line, and
      // an outward arrow at the left end.
      EXPECT_TRUE(HasStroke(f.canvas, "MoveTo(100,140)", "LineTo(100,20)"));
      EXPECT_TRUE(HasStroke(f.canvas, "MoveTo(100,50)", "LineTo(125,45)"));
    }
  }
}

}  // namespace render_detail_test
}  // namespace orvel::test
