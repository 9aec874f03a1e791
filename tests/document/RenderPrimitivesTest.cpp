// The view transform and the styled primitives: rounding of the mapping, zoom limits, the dash
// walk of wide pens across calls, clipping, the arc/polyline switch of circles and arcs, the
// grid threshold and the pen of construction lines.
#include <gtest/gtest.h>

#include <numbers>

#include "RecordingUi.h"
#include "RenderTestSupport.h"
#include "document/ViewPainter.h"

namespace orvel::test {
namespace render_primitives_test {

// Pan and half sizes keep their defaults, so a world x reaches the screen with nothing but the
// rounding bias added.
ViewTransform UnitView() {
  ViewTransform v;
  v.zoom = 1.0 / kPixelsPerMm;  // one pixel per millimetre
  return v;
}

TEST(RenderViewTransform, HalfPixelBiasThenTruncationRounds) {
  const ViewTransform v = UnitView();
  struct Case { double x; double biased; int pixel; };
  // The bias takes the sign of the value, and zero counts as positive. With +0.5 throughout, -3.4
  // would become -2.9 and truncate to -2; with -0.5 it becomes -3.9 and truncates to -3, the
  // nearest pixel.
  const Case cases[] = {{-3.4, -3.9, -3}, {2.5, 3.0, 3}, {-2.5, -3.0, -3}, {0.0, 0.5, 0}};
  for (const Case& c : cases) {
    const ScreenPoint p = WorldToScreen(v, c.x, 0);
    EXPECT_NEAR(p.x, c.biased, 1e-12) << c.x;
    EXPECT_EQ(TruncPixel(p.x), c.pixel) << c.x;
  }
}

TEST(RenderViewTransform, ZoomLimitsAreInclusiveAndRefusalsBeep) {
  RecordingUi ui;
  struct Case { double zoom; bool accepted; };
  const Case cases[] = {{0.00001, true}, {10000, true}, {0.0000099, false}, {10000.1, false}};
  for (const Case& c : cases) {
    ViewTransform v;
    // The starting zoom of 2.0 differs from each value tried, so a refused call that still changed
    // it would be noticed.
    v.halfWidth = 200, v.halfHeight = 150, v.zoom = 2.0, v.panX = 7, v.panY = -3;
    // One ui serves all cases, so the beeps are counted as a difference within each case.
    const int beeps = ui.beeps;
    EXPECT_EQ(SetZoom(v, c.zoom), c.accepted) << c.zoom;
    EXPECT_EQ(ui.beeps - beeps, c.accepted ? 0 : 1);
    if (!c.accepted) {
      EXPECT_EQ(v.zoom, 2.0);
    }
  }
}

TEST(RenderViewTransform, SetZoomKeepsTheCentrePoint) {
  ViewTransform v;
  v.halfWidth = 400, v.halfHeight = 300, v.zoom = 1.3, v.panX = 57, v.panY = -81;
  // The pixel (400, 300) is the window centre, as it equals the two half sizes. The world point
  // found there must come back to it at the new zoom, within the one pixel left for rounding and
  // the half-pixel bias.
  const WorldPoint before = ScreenToWorld(v, 400, 300);
  ASSERT_TRUE(SetZoom(v, 7.7));
  const ScreenPoint after = WorldToScreen(v, before.x, before.y);
  EXPECT_NEAR(after.x, 400, 1.0);
  EXPECT_NEAR(after.y, 300, 1.0);
}

TEST(RenderPrimitives, WideDashPatternContinuesAcrossCallsAndRestartsAfterMove) {
  RenderFixture one, two;
  for (RenderFixture* f : {&one, &two}) {
    f->painter().SelectPen(kLineDashed, 0, 1);
    // Drops what was recorded while the pen was chosen, so that the calls compared below come from
    // the strokes alone.
    f->canvas.ClearCalls();
  }
  one.painter().MoveToStyled(10, 10);
  one.painter().LineToStyled(50, 10);
  two.painter().MoveToStyled(10, 10);
  two.painter().LineToStyled(30, 10);
  two.painter().LineToStyled(50, 10);
  EXPECT_EQ(one.canvas.Image(), two.canvas.Image());
  // The walk moves to its start pixel again as the first dash begins.
  const std::vector<std::string> expected = {"MoveTo(10,10)", "MoveTo(10,10)", "LineTo(21,10)", "MoveTo(26,10)",
                                             "LineTo(30,10)", "LineTo(37,10)", "MoveTo(42,10)",
                                             "LineTo(50,10)"};
  EXPECT_EQ(PathCalls(two.canvas), expected);
  // After a move the pattern starts again with a dash.
  two.canvas.ClearCalls();
  // The last stroke stopped 8 pixels into a dash. Had the pattern gone on, the first dash here
  // would end after the remaining 3 pixels, at 13; a restart gives the full 11 and ends at 21.
  two.painter().MoveToStyled(10, 40);
  two.painter().LineToStyled(30, 40);
  EXPECT_EQ(CallsNamed(two.canvas, "LineTo(")[0], "LineTo(21,40)");
}

TEST(RenderPrimitives, ClippingRejectsOneSideAndCutsThroughLines) {
  RenderFixture f;  // 400 x 300
  f.canvas.ClearCalls();
  // Both ends lie left of the window, so the segment is refused without a call to the canvas.
  EXPECT_FALSE(f.painter().DrawClippedSegment(-50, 10, -10, 200));
  EXPECT_TRUE(CallsNamed(f.canvas, "LineTo(").empty());
  EXPECT_TRUE(f.painter().DrawClippedSegment(-100, 100, 500, 100));
  ASSERT_EQ(CallsNamed(f.canvas, "MoveTo(").size(), 1u);
  // The cut line is drawn from its right end to its left, the reverse of the arguments. The order
  // is part of what is checked.
  EXPECT_EQ(CallsNamed(f.canvas, "MoveTo(")[0], "MoveTo(400,100)");
  EXPECT_EQ(CallsNamed(f.canvas, "LineTo(")[0], "LineTo(0,100)");
  EXPECT_EQ(f.painter().ScreenOutcode(400, 300), 0) << "edges count as inside";
  EXPECT_NE(f.painter().ScreenOutcode(400.01, 10), 0);
}

TEST(RenderPrimitives, CircleIsOneArcBelow2000PixelsAndAPolylineFrom2000) {
  for (double r : {1999.0, 2000.0}) {
    RenderFixture f;
    f.painter().SelectPen(kLineDashed, 0, 0);
    f.canvas.ClearCalls();
    // The centre moves down with the radius so that the top of the circle stays at y = 140, inside
    // the 300 pixel window: for r = 1999 the centre is at 2139.
    EXPECT_TRUE(f.painter().DrawCircleStyled(200, 150 + r - 10, r));
    const auto arcs = CallsNamed(f.canvas, "Arc(");
    if (r < 2000) {
      ASSERT_EQ(arcs.size(), 1u);
      // A single arc leaves the dashes to the canvas pen, so the style set last must be the dashed
      // one.
      EXPECT_EQ(CallsNamed(f.canvas, "SetPenStyle(").back(), "SetPenStyle(Dash)");
    } else {
      EXPECT_TRUE(arcs.empty());
      EXPECT_FALSE(CallsNamed(f.canvas, "LineTo(").empty());
    }
  }
}

TEST(RenderPrimitives, ShortArcOfMediumRadiusIsItsChord) {
  RenderFixture f;
  f.painter().SelectPen(kLineSolid, 0, 0);
  f.canvas.ClearCalls();
  // The arc is 100 * 0.05 = 5 pixels long and rises about 0.03 pixel above its chord, so one
  // straight line shows the same.
  EXPECT_TRUE(f.painter().DrawArcStyled(200, 150, 100, 0.0, 0.05));
  EXPECT_TRUE(CallsNamed(f.canvas, "Arc(").empty());
  EXPECT_EQ(CallsNamed(f.canvas, "LineTo(").size(), 1u);
}

TEST(RenderPrimitives, GridNeedsThreePixelsBetweenPoints) {
  for (double pitchPx : {2.9, 3.0}) {
    RenderFixture f;
    // At one pixel per millimetre the pitch in millimetres is also the spacing in pixels, which
    // puts 2.9 and 3.0 on either side of the limit.
    f.view.view.zoom = 1.0 / kPixelsPerMm;
    f.view.view.gridPitch = pitchPx;
    f.canvas.ClearCalls();
    f.painter().DrawGrid();
    EXPECT_EQ(CallsNamed(f.canvas, "LineTo(").empty(), pitchPx < 3.0) << pitchPx;
  }
}

TEST(RenderPrimitives, ConstructionLinePenIsTempColourExceptTheErasingPens) {
  RenderFixture f;
  // Both the pen number 3 and the thick flag are overridden: the width stays 1 and the colour is
  // the temporary one. The solid line at the end takes the same arguments and gets width 2 and its
  // own colour.
  f.painter().SelectPen(kLineConstruction, 3, 1);
  EXPECT_EQ(f.canvas.PenWidth(), 1);
  EXPECT_EQ(f.canvas.PenColor(), f.settings.penColors[kPenTemp]);
  // The fixture uses this colour as the canvas background, so drawing with it erases; replacing it
  // by the temporary colour would leave the line visible.
  f.painter().SelectPen(kLineConstruction, kPenScreen, 0);
  EXPECT_EQ(f.canvas.PenColor(), f.settings.penColors[kPenScreen]);
  f.painter().SelectPen(kLineSolid, 3, 1);
  EXPECT_EQ(f.canvas.PenWidth(), 2);
  EXPECT_EQ(f.canvas.PenColor(), f.settings.penColors[3]);
}

TEST(RenderPrimitives, ArcExtremesFollowTheQuadrantsPassed) {
  const double d = std::numbers::pi / 180;
  struct Case { double s, e; bool l, r, b, t; };
  // Right is passed at 0 degrees, top at 90, left at 180 and bottom at 270. So 10 to 350 meets all
  // but the right one, while -30 to 30 meets the right one alone, which needs the negative start
  // to be handled.
  const Case cases[] = {{80, 100, false, false, false, true},  {10, 350, true, false, true, true},
                        {-30, 30, false, true, false, false},  {10, 20, false, false, false, false},
                        {10, 200, true, false, false, true},   {10, 300, true, false, true, true}};
  for (const Case& c : cases) {
    const ArcExtremes x = ArcPassedExtremes(c.s * d, c.e * d);
    EXPECT_EQ(x.left, c.l) << c.s << ".." << c.e;
    EXPECT_EQ(x.right, c.r) << c.s << ".." << c.e;
    EXPECT_EQ(x.bottom, c.b) << c.s << ".." << c.e;
    EXPECT_EQ(x.top, c.t) << c.s << ".." << c.e;
  }
}

TEST(RenderPrimitives, WorldClipSegmentFindsAnyPartInside) {
  // The rectangle is given as left, top, right, bottom with y upward. Both ends of this segment
  // lie outside, yet its middle crosses the rectangle, so testing the end points would not be
  // enough.
  EXPECT_TRUE(ClipSegment(0, 10, 10, 0, -5, 5, 15, 5));
  EXPECT_FALSE(ClipSegment(0, 10, 10, 0, -5, 11, 15, 11));
  EXPECT_TRUE(ClipSegment(0, 10, 10, 0, 10, 10, 20, 20)) << "a corner touch counts";
  EXPECT_FALSE(ClipSegment(0, 10, 10, 0, -1, 12, 12, 25));
}

}  // namespace render_primitives_test
}  // namespace orvel::test
