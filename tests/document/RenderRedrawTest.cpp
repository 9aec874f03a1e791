// The full redraw and the rubber bands: drawn bits renewed (hidden kinds cleared, a chained
// curve marked on its first record only), other pages in the back-page colour, contour marks
// over the trap colour, zoom to extents, and XOR bands that vanish when drawn again.
#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "document/RubberBand.h"

namespace orvel::test {
namespace render_redraw_test {

// Appends one curve of 24 points, x = 0 to 23 at y = 0, as three records of 8, and returns the
// index of the first. Count before the first append is that index, as new records go to the end.
// The first two records are marked as continuing and the third closes the chain.
int AddCurve3Records(Drawing& d) {
  const int first = d.Count();
  for (int r = 0; r < 3; ++r) {
    EntityGeometry g;
    for (int k = 0; k < 8; ++k) g.SetF(k, static_cast<float>(r * 8 + k)), g.SetF(8 + k, 0.f);
    EXPECT_GE(d.AddText(kEntityNote, false, g), 0);  // appended, then made a curve record
    EntityHeader& h = d.Header(d.Count() - 1);
    h.SetType(kEntityCurve);
    h.SetChainCount(8);
    h.SetContinues(r < 2);
  }
  return first;
}

TEST(RenderRedraw, DrawnBitsAreRenewed) {
  RenderFixture f;
  f.view.view.zoom = 1.0 / kPixelsPerMm;
  // With y upward in the world and downward on the screen, world y = -10 falls on pixel row 10.
  f.view.view.panX = -200, f.view.view.panY = -150;  // world origin at the top-left corner
  Drawing& d = f.drawing;
  const int line = d.AddLine(false, 10, -10, 50, -10);
  // At one pixel per millimetre this line starts at column 1000, far outside the 400 pixel window,
  // so the redraw must clear its bit.
  const int far = d.AddLine(false, 1000, -10, 1050, -10);
  EntityGeometry g;
  g.SetF(0, 20), g.SetF(1, -20), g.SetF(3, 3.2), g.SetI(4, d.AddPoolString("N"));
  const int note = d.AddText(kEntityNote, false, g);
  const int curve = AddCurve3Records(d);
  // Each bit is set beforehand, so a bit found clear afterwards was cleared by the redraw and not
  // merely left alone.
  for (int i = 0; i < d.Count(); ++i) d.State(i).Set(EntityState::kDrawn, true);
  d.State(far).Set(EntityState::kDrawn, true);

  f.settings.notesShown = false;
  RedrawDrawing(f.view, d, true);
  EXPECT_TRUE(d.State(line).Has(EntityState::kDrawn));
  EXPECT_FALSE(d.State(far).Has(EntityState::kDrawn));
  EXPECT_FALSE(d.State(note).Has(EntityState::kDrawn)) << "hidden notes cannot be picked";
  EXPECT_TRUE(d.State(curve).Has(EntityState::kDrawn));
  // The bit is cleared by hand and must stay clear after another redraw, which shows that a redraw
  // does not set it on a continuing record.
  d.State(curve + 1).Set(EntityState::kDrawn, false);
  RedrawDrawing(f.view, d, true);
  EXPECT_FALSE(d.State(curve + 1).Has(EntityState::kDrawn)) << "only the first record carries it";
  f.settings.notesShown = true;
  RedrawDrawing(f.view, d, true);
  EXPECT_TRUE(d.State(note).Has(EntityState::kDrawn));
}

TEST(RenderRedraw, OtherPagesInBackPageColourAndMarksOverTrap) {
  RenderFixture f;
  f.view.view.zoom = 1.0 / kPixelsPerMm;
  f.view.view.panX = -200, f.view.view.panY = -150;
  Drawing& d = f.drawing;
  // Added while page 0 is current. InitPage then makes page 1 the current one, which turns this
  // line into one of another page for the redraw.
  const int back = d.AddLine(false, 10, -10, 60, -10);
  d.Header(back).SetPen(1);
  d.InitPage(1);
  const int marked = d.AddLine(false, 10, -40, 60, -40);
  d.Header(marked).SetPen(1);
  // The line is both trapped and marked, so the colour read below tells which of the two wins: the
  // mark, drawn with the seek pen.
  d.State(marked).Set(EntityState::kTrapped, true);
  d.State(marked).SetContourMark(1);
  RedrawDrawing(f.view, d, true);
  const RgbImage& img = f.canvas.Image();
  // Pixel (30, 10) is world (30, -10), a point on the line of page 0; pixel (30, 40) lies on the
  // marked line in the same way.
  EXPECT_EQ(img.Pixel(30, 10), f.settings.penColors[kPenBackPage]);
  EXPECT_EQ(img.Pixel(30, 40), f.settings.penColors[kPenSeek]);
  // With this setting the line of the other page shows in pen 1, the pen given to it above.
  f.settings.backPageOwnColors = true;
  RedrawDrawing(f.view, d, true);
  EXPECT_EQ(f.canvas.Image().Pixel(30, 10), f.settings.penColors[1]);
}

TEST(RenderRedraw, ZoomExtentsFitsThePaperOfTheCurrentPage) {
  struct Case { int paper, orientation; double scale, w, h; };
  // The expected sizes are the paper plus 2.5 mm, divided by the drawing scale. A3 landscape gives
  // 420 + 2.5 by 297 + 2.5; A4 portrait at scale 2 gives 212.5 / 2 = 106.25 by 299.5 / 2 = 149.75.
  const Case cases[] = {{kPaperA3, kLandscape, 1.0, 422.5, 299.5},
                        {kPaperA4, kPortrait, 2.0, 106.25, 149.75}};
  for (const Case& c : cases) {
    RenderFixture f(800, 600);
    PageRecord& p = f.drawing.Page(0);
    p.paper = static_cast<std::uint8_t>(c.paper);
    p.orientation = static_cast<std::uint8_t>(c.orientation);
    p.drawingScale = c.scale;
    ZoomExtents(f.view, f.drawing);
    const double cw = 800 * 0.28, ch = 600 * 0.28;
    // The side that fills more of the window decides, and 2 percent is left free. The window
    // measures 224 by 168 mm: for A3 the width rules and the zoom is 219.52 / 422.5, about 0.52;
    // for A4 the height rules and it is 164.64 / 149.75, about 1.10.
    const double zoom = c.h / ch >= c.w / cw ? 0.98 * ch / c.h : 0.98 * cw / c.w;
    EXPECT_DOUBLE_EQ(f.view.view.zoom, zoom);
    // The pan moves the middle of the paper to the window centre, with opposite signs because y is
    // turned over. The cast cuts toward zero, and the 2 pixels are taken off before it, so the
    // order matters for the exact comparison.
    EXPECT_EQ(f.view.view.panX, static_cast<int>(-c.w / 2 * zoom * kPixelsPerMm));
    EXPECT_EQ(f.view.view.panY, static_cast<int>(c.h / 2 * zoom * kPixelsPerMm - 2));
  }
}

TEST(RenderRedraw, ZoomExtentsTakesShownLiveEntitiesOfEveryPage) {
  RenderFixture f(800, 600);
  Drawing& d = f.drawing;
  d.Page(0).paper = kPaperA4;
  d.Page(0).orientation = kLandscape;
  d.InitPage(1);
  d.AddLine(false, 0, 0, 1000, 0);
  // If erased entities counted, the extent would be 5000 wide and the zoom a fifth of the expected
  // one.
  const int erased = d.AddLine(false, 0, 0, 5000, 0);
  d.State(erased).Set(EntityState::kErased, true);
  d.SetCurrentPage(0);
  ZoomExtents(f.view, d);
  // The line on page 1 is wider than the A4 paper of page 0, so it rules although page 0 is
  // current: 219.52 / 1000, about 0.22. Entities get no 2.5 mm addition.
  const double zoom = 0.98 * 800 * 0.28 / 1000;
  EXPECT_DOUBLE_EQ(f.view.view.zoom, zoom);
  // With page 1 hidden its line drops out and the paper rules again: 297 + 2.5 = 299.5 wide, a
  // zoom of about 0.73.
  d.SetPageShown(1, false);
  ZoomExtents(f.view, d);
  EXPECT_LT(std::abs(f.view.view.zoom - 0.98 * 800 * 0.28 / 299.5), 1e-12);
}

TEST(RenderRubberBand, EveryKindDrawnTwiceLeavesTheImageUnchanged) {
  // Relies on the kinds being consecutive numbers. A kind within this range that has no case in
  // the switch starts no band and fails the check of band.kind() below.
  for (int kind = kRubberLine; kind <= kRubberToolPath; ++kind) {
    RenderFixture f;
    f.view.view.zoom = 2.0;
    Drawing& d = f.drawing;
    d.AddLine(false, -20, -20, 20, 20);
    d.AddCircle(false, 0, 0, 15);
    EntityGeometry g;
    g.SetF(0, 5), g.SetF(1, 5), g.SetF(2, -10), g.SetF(3, -5), g.SetF(4, 4);
    g.SetI(5, d.AddPoolString("12"));
    g.SetI(6, -1);
    const int balloon = d.AddText(kEntityBalloon, false, g);
    EntityGeometry dim;
    dim.SetF(0, 0), dim.SetF(1, 10), dim.SetF(2, -10), dim.SetF(3, 0), dim.SetF(4, 10);
    dim.SetF(5, 0), dim.SetF(6, 0), dim.SetF(7, 1), dim.SetI(10, d.AddPoolString("20"));
    dim.SetI(11, -1), dim.SetI(12, -1);
    const int dimension = d.AddDimension(kEntityLinearDim, false, dim);
    const int symbol = d.AddSymbol("NONE.QMS", false, 3, 3, 0, 1);
    RedrawDrawing(f.view, d, true);
    // A copy taken after the full redraw, with the entities on it, because XOR must restore drawn
    // pixels as well as the background.
    const RgbImage before = f.canvas.Image();

    RubberBand& band = f.view.rubber;
    band.toolDiameter = 6;
    RenderContext& ctx = f.ctx();
    const WorldPoint a{-10, 5}, b{12, -7}, c{4, 9};
    switch (kind) {
      case kRubberLine: band.Line(ctx, kRubberStart | kRubberDraw, a); break;
      case kRubberOrthoLine: band.OrthoLine(ctx, kRubberStart | kRubberDraw, a); break;
      case kRubberRectangle: band.Rectangle(ctx, kRubberStart | kRubberDraw, a); break;
      case kRubberAngleLine: band.commandAngle = 0.5; band.AngleLine(ctx, kRubberStart | kRubberDraw, a); break;
      case kRubberCircle: band.Circle(ctx, kRubberStart | kRubberDraw, a); break;
      case kRubberToolCircle: band.ToolCircle(ctx, kRubberStart | kRubberDraw, a, 4); break;
      case kRubberCircle3P:
        // This band needs two fixed points before it can show a circle, so the first call stores
        // one without drawing and the second adds the other and draws.
        band.Circle3P(ctx, kRubberStart, {0, -12});
        band.Circle3P(ctx, kRubberSecond | kRubberDraw, a);
        break;
      case kRubberDimension: band.Dimension(ctx, d, kRubberStart | kRubberDraw, a, dimension); break;
      case kRubberNote: band.Note(ctx, d, kRubberStart | kRubberDraw, a, balloon); break;
      case kRubberArrow: band.Arrow(ctx, d, kRubberStart | kRubberDraw, a, balloon); break;
      case kRubberSymbol: band.Symbol(ctx, d, kRubberStart | kRubberDraw, a, symbol); break;
      case kRubberToolPath: band.ToolPath(ctx, kRubberStart | kRubberDraw, a); break;
    }
    ASSERT_EQ(band.kind(), kind);
    // Erase removes the band at its previous point before Draw shows it at b. The check after it
    // matters: a band that draws nothing would pass the final comparison too.
    band.Apply(ctx, d, kRubberErase | kRubberDraw, b);
    EXPECT_NE(f.canvas.Image(), before) << "kind " << kind << " shows";
    band.Apply(ctx, d, kRubberErase | kRubberDraw, c);
    // Stop must get the point last drawn, here c. XOR cancels when the same pixels are drawn
    // again, so another point would leave both shapes behind.
    band.Stop(ctx, d, c);
    EXPECT_EQ(f.canvas.Image(), before) << "kind " << kind;
    EXPECT_EQ(band.kind(), kRubberNone);
  }
}

TEST(RenderRubberBand, OrthoTieIsVerticalAndCollinearCircleIsSkipped) {
  RenderFixture f;
  RubberBand& band = f.view.rubber;
  RenderContext& ctx = f.ctx();
  band.OrthoLine(ctx, kRubberStart, {0, 0});
  f.canvas.ClearCalls();
  // Both distances are 5, so neither direction is longer; equal x values in the move and the line
  // show that the tie goes to vertical.
  band.OrthoLine(ctx, kRubberDraw, {5, 5});
  const auto calls = PathCalls(f.canvas);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(IntsOf(calls[0])[0], IntsOf(calls[1])[0]) << "vertical";

  // The ortho line is still on the canvas, so the comparisons below are made against a picture
  // that contains it.
  const RgbImage before = f.canvas.Image();
  band.Circle3P(ctx, kRubberStart, {0, 0});
  band.Circle3P(ctx, kRubberSecond | kRubberDraw, {10, 0});  // collinear with itself: nothing
  // (0, 0), (10, 0) and (20, 0) lie on one line and have no common circle, so nothing may be
  // drawn, nor anything erased for the step before.
  band.Circle3P(ctx, kRubberErase | kRubberDraw, {20, 0});
  EXPECT_EQ(f.canvas.Image(), before);
  // These three points give a circle with centre (5, 0) and radius 5. The erase flag must leave no
  // trace here, as no circle was shown before.
  band.Circle3P(ctx, kRubberErase | kRubberDraw, {5, 5});
  EXPECT_NE(f.canvas.Image(), before);
}

TEST(RenderRubberBand, RedrawAndResumeShowTheBandAgain) {
  RenderFixture f;
  Drawing& d = f.drawing;
  RubberBand& band = f.view.rubber;
  RenderContext& ctx = f.ctx();
  RedrawDrawing(f.view, d, true);
  const RgbImage empty = f.canvas.Image();
  band.Line(ctx, kRubberStart | kRubberDraw, {0, 0});
  band.Apply(ctx, d, kRubberErase | kRubberDraw, {20, 10});
  const RgbImage shown = f.canvas.Image();
  // RedrawDrawing takes no point for the band and uses this one, so it must equal the last point
  // for the pictures to match. The redraw must paint the band an odd number of times, since a
  // second XOR would remove it.
  f.view.cursorPoint = {20, 10};
  RedrawDrawing(f.view, d, true);
  EXPECT_EQ(f.canvas.Image(), shown) << "the redraw draws the band once at the cursor";
  // Suspend takes the band off by XOR at the given point, so it needs the point where the band is
  // shown. Resume then draws it there again, still knowing its start.
  band.Suspend(ctx, d, {20, 10});
  EXPECT_EQ(f.canvas.Image(), empty);
  band.Resume(ctx, d, {20, 10});
  EXPECT_EQ(f.canvas.Image(), shown);
}

}  // namespace render_redraw_test
}  // namespace orvel::test
