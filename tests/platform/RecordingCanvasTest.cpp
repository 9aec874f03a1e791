// The Windows pixel rules of the shared rasteriser as seen through the headless canvas: LineTo
// without its end pixel, Bresenham steps, the one-pixel dash styles, wide pens, pen modes, clip,
// fills, ellipses and arcs by bounding box, and the call log, which can be left unkept.
#include "platform/headless/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace orvel {
namespace recording_canvas_test {

using PixelList = std::set<std::pair<int, int>>;

// Every pixel that differs from white.
PixelList Inked(const RgbImage& img) {
  // The result is an ordered set, so comparisons with an expected list ignore the order of drawing
  // and a pixel hit twice counts once. It works only on a canvas with a white background, and ink
  // that is itself white does not show.
  PixelList out;
  for (int y = 0; y < img.Height(); ++y)
    for (int x = 0; x < img.Width(); ++x)
      if (img.Pixel(x, y) != kColorWhite) out.insert({x, y});
  return out;
}

TEST(RecordingCanvas, LineToLeavesOutItsEndPixelAndMovesThePen) {
  struct Case {
    // The name is streamed into the failure messages, since the cases share one loop.
    const char* name;
    CanvasPoint from, to;
    PixelList expected;
  };
  // The half-step cases come in pairs along one line. From (0,0) to (4,2) the exact y at x = 1 and
  // 3 is 0.5 and 1.5, which become 0 and 1. From (4,2) back to (0,0) the same columns again give 0
  // and 1. So both directions ink (1,0), (2,1) and (3,1), and differ only in which end is left
  // out. Rounding by direction of travel would break this.
  const Case cases[] = {
      {"horizontal", {1, 2}, {5, 2}, {{1, 2}, {2, 2}, {3, 2}, {4, 2}}},
      {"leftwards", {5, 2}, {1, 2}, {{5, 2}, {4, 2}, {3, 2}, {2, 2}}},
      {"vertical", {3, 1}, {3, 4}, {{3, 1}, {3, 2}, {3, 3}}},
      {"diagonal", {0, 0}, {3, 3}, {{0, 0}, {1, 1}, {2, 2}}},
      // y rises 0.4 per column: 0, 0.4, 0.8, 1.2, 1.6 rounded.
      {"shallow", {0, 0}, {5, 2}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
      {"steep upwards", {0, 5}, {2, 0}, {{0, 5}, {0, 4}, {1, 3}, {1, 2}, {2, 1}}},
      {"zero length", {4, 4}, {4, 4}, {}},
      // Exact halves go to the smaller coordinate whichever way the line runs.
      {"half steps right", {0, 0}, {4, 2}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
      {"half steps left", {4, 2}, {0, 0}, {{4, 2}, {3, 1}, {2, 1}, {1, 0}}},
      {"half steps down", {0, 0}, {2, 4}, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},
      {"half steps up", {2, 4}, {0, 0}, {{2, 4}, {1, 3}, {1, 2}, {0, 1}}},
      {"half steps right and up", {0, 2}, {4, 0}, {{0, 2}, {1, 1}, {2, 1}, {3, 0}}},
      {"half steps left and down", {4, 0}, {0, 2}, {{4, 0}, {3, 0}, {2, 1}, {1, 1}}},
  };
  for (const auto& c : cases) {
    // A fresh canvas for each case keeps the ink of one line out of the comparison for the next.
    RecordingCanvas canvas(12, 12);
    canvas.SetPenColor(kColorBlack);
    canvas.MoveTo(c.from.x, c.from.y);
    canvas.LineTo(c.to.x, c.to.y);
    EXPECT_EQ(Inked(canvas.Image()), c.expected) << c.name;
    // The pen rests on the end point although that pixel was not inked, so a following LineTo
    // starts there and fills it in. This is what lets chained segments join without a gap or a
    // double hit.
    EXPECT_EQ(canvas.PenPos(), c.to) << c.name;
  }
}

TEST(RecordingCanvas, OnePixelDashStylesFollowTheWindowsPatterns) {
  struct Case {
    PenStyle style;
    // Even entries are ink and odd ones gap. Dash adds up to 24 pixels per period, Dot to 6, and
    // the two mixed styles to 24 each.
    std::vector<int> runs;  // on, off, on, off ...
  };
  const Case cases[] = {
      {PenStyle::Dash, {18, 6}},
      {PenStyle::Dot, {3, 3}},
      {PenStyle::DashDot, {9, 6, 3, 6}},
      {PenStyle::DashDotDot, {9, 3, 3, 3, 3, 3}},
  };
  for (const auto& c : cases) {
    RecordingCanvas canvas(100, 3);
    canvas.SetPenStyle(c.style);
    canvas.MoveTo(0, 1);
    canvas.LineTo(100, 1);
    // x runs on through both rounds, so the second round checks that the pattern repeats. For Dash
    // the first round covers x = 0 to 23 and the second starts with ink at x = 24. Two rounds need
    // 48 pixels at most, well inside the 100 drawn.
    int x = 0;
    for (int round = 0; round < 2; ++round) {
      for (std::size_t i = 0; i < c.runs.size(); ++i) {
        for (int k = 0; k < c.runs[i]; ++k, ++x) {
          const bool ink = i % 2 == 0;
          // ASSERT ends the test at the first wrong pixel, as one shifted run would otherwise
          // report a failure for many pixels after it.
          ASSERT_EQ(canvas.Image().Pixel(x, 1) != kColorWhite, ink)
              << PenStyleName(c.style) << " x=" << x;
        }
      }
    }
  }
}

TEST(RecordingCanvas, PolylineCarriesTheDashPatternThroughVertices) {
  RecordingCanvas canvas(40, 3);
  canvas.SetPenStyle(PenStyle::Dot);
  // The vertex at x = 4 falls inside the first gap, x = 3 to 5. A pattern restarted there would
  // ink x = 4, and one that counted the vertex pixel twice would bring the next run forward to x =
  // 5.
  const CanvasPoint pts[] = {{0, 1}, {4, 1}, {12, 1}};
  canvas.Polyline(pts);
  // 3 on, 3 off continuing across x = 4: the vertex does not restart the dash.
  const std::vector<bool> expected = {1, 1, 1, 0, 0, 0, 1, 1, 1, 0, 0, 0};
  for (int x = 0; x < 12; ++x) EXPECT_EQ(canvas.Image().Pixel(x, 1) != kColorWhite, expected[x]) << x;
  // Pixel 12 would be the first of a new run of ink, since 12 is a multiple of the period 6. White
  // here therefore shows that the end pixel is left out, not that a gap happens to fall on it.
  EXPECT_EQ(canvas.Image().Pixel(12, 1), kColorWhite);
}

TEST(RecordingCanvas, TwoPixelPenCoversTheRowAboveAndBothEnds) {
  RecordingCanvas canvas(12, 12);
  canvas.SetPenWidth(2);
  canvas.SetPenStyle(PenStyle::Dash);  // wide pens draw solid
  canvas.MoveTo(2, 5);
  canvas.LineTo(6, 5);
  PixelList expected;
  // A wide pen does not follow the one-pixel rule. The line from x = 2 to 6 on row 5 reaches one
  // column before its start and includes its end, giving 6 columns by 2 rows, 12 pixels.
  for (int x = 1; x <= 6; ++x) {
    expected.insert({x, 4});
    expected.insert({x, 5});
  }
  EXPECT_EQ(Inked(canvas.Image()), expected);
}

TEST(RecordingCanvas, XorAndNotXorRestoreWhenDrawnTwice) {
  for (PenMode mode : {PenMode::Xor, PenMode::NotXor}) {
    // Width 1 and width 2 follow different pixel rules, so the restoring property is checked for
    // both.
    for (int width : {1, 2}) {
      RecordingCanvas canvas(40, 40);
      // The coloured block makes the shapes cross two backgrounds, so restoring has to work on
      // white and on a mixed colour.
      canvas.FillRect({5, 5, 30, 30}, MakeColorRef(10, 200, 30));
      // This must be a copy: a reference to the canvas image would change with the drawing and
      // compare equal to itself.
      const RgbImage before = canvas.Image();
      canvas.SetPenMode(mode);
      canvas.SetPenWidth(width);
      canvas.SetPenColor(MakeColorRef(255, 105, 180));
      canvas.SetBrush(MakeColorRef(1, 2, 3), BrushStyle::Clear);
      // Both passes must hit the same pixels the same number of times. A pixel toggled n times per
      // pass is toggled 2n times in all, which brings it back even where the outlines cross. The
      // MoveTo inside gives the second pass the same starting point as the first.
      auto shape = [&] {
        const CanvasPoint pts[] = {{1, 1}, {35, 7}, {20, 38}, {3, 20}};
        canvas.Polyline(pts);
        canvas.MoveTo(0, 39);
        canvas.LineTo(39, 0);
        canvas.Arc(4, 4, 36, 30, 36, 17, 4, 17);
        canvas.Ellipse(10, 10, 25, 25);
      };
      shape();
      // Without this check a canvas that drew nothing at all would pass the comparison below.
      EXPECT_NE(canvas.Image(), before);
      shape();
      EXPECT_EQ(canvas.Image(), before) << PenModeName(mode) << " width " << width;
    }
  }
}

TEST(RecordingCanvas, PenModesCombineSourceAndDestination) {
  const ColorRef dst = MakeColorRef(0xF0, 0x0F, 0x33);
  const ColorRef src = MakeColorRef(0xFF, 0x00, 0x11);
  struct Case {
    PenMode mode;
    ColorRef expected;
  };
  // The results are worked per channel. Xor gives F0^FF = 0F, 0F^00 = 0F and 33^11 = 22, and
  // NotXor is the complement of those: F0, F0 and DD.
  const Case cases[] = {
      {PenMode::Copy, src},
      {PenMode::Xor, MakeColorRef(0x0F, 0x0F, 0x22)},
      {PenMode::NotXor, MakeColorRef(0xF0, 0xF0, 0xDD)},
  };
  for (const auto& c : cases) {
    RecordingCanvas canvas(4, 4, dst);
    canvas.SetPenMode(c.mode);
    canvas.SetPenColor(src);
    canvas.MoveTo(1, 1);
    canvas.LineTo(2, 1);
    EXPECT_EQ(canvas.Image().Pixel(1, 1), c.expected) << PenModeName(c.mode);
    // The line from x = 1 to 2 inks a single pixel, so its neighbour must still hold the
    // background in all three modes.
    EXPECT_EQ(canvas.Image().Pixel(2, 1), dst);
  }
}

TEST(RecordingCanvas, FillRectAndSetPixelIgnoreThePenMode) {
  RecordingCanvas canvas(8, 8, kColorBlack);
  canvas.SetPenMode(PenMode::Xor);
  canvas.FillRect({1, 1, 3, 4}, kColorRed);
  canvas.SetPixel(6, 6, kColorRed);
  canvas.SetPixel(60, 6, kColorRed);  // outside: ignored
  // The red pixels are gathered by hand because Inked would list the whole black background. The
  // rectangle's right and bottom are exclusive: {1,1,3,4} covers x = 1 to 2 and y = 1 to 3, six
  // pixels, and the one at (6,6) makes seven.
  PixelList red;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      if (canvas.Image().Pixel(x, y) == kColorRed) red.insert({x, y});
  EXPECT_EQ(red, (PixelList{{1, 1}, {2, 1}, {1, 2}, {2, 2}, {1, 3}, {2, 3}, {6, 6}}));
}

TEST(RecordingCanvas, ClipRectRestrictsEverythingUntilRemoved) {
  RecordingCanvas canvas(10, 10);
  // The clip also excludes its right and bottom edges, so of the line on row 3 only x = 2, 3 and 4
  // remain. The fill on row 0 lies wholly above it and leaves nothing.
  canvas.SetClipRect(CanvasRect{2, 2, 5, 5});
  canvas.MoveTo(0, 3);
  canvas.LineTo(10, 3);
  canvas.FillRect({0, 0, 10, 1}, kColorBlack);
  EXPECT_EQ(Inked(canvas.Image()), (PixelList{{2, 3}, {3, 3}, {4, 3}}));
  canvas.SetClipRect(std::nullopt);
  // (9,9) lies outside the former clip, so ink there shows that it is gone.
  canvas.SetPixel(9, 9, kColorBlack);
  EXPECT_EQ(canvas.Image().Pixel(9, 9), kColorBlack);
}

TEST(RecordingCanvas, FarAwayCoordinatesDrawOnlyTheVisiblePart) {
  RecordingCanvas canvas(16, 16);
  // The span is 4,000,000,000, more than a signed 32-bit number holds, so the differences must be
  // taken in a wider type. Stepping through the whole line pixel by pixel would also take billions
  // of steps for 16 visible ones.
  canvas.MoveTo(-2000000000, 7);
  canvas.LineTo(2000000000, 7);
  // The window lies deep inside the ellipse drawn next. A solid white brush would paint over the
  // row just drawn.
  canvas.SetBrush(kColorWhite, BrushStyle::Clear);
  canvas.Ellipse(-2000000000, -2000000000, 2000000000, 2000000000);
  PixelList row;
  for (int x = 0; x < 16; ++x) row.insert({x, 7});
  EXPECT_EQ(Inked(canvas.Image()), row);  // the huge ellipse's outline lies off screen

  // A diagonal between points near the 32-bit limits still crosses the window on x = y.
  RecordingCanvas diagonal(16, 16);
  // The span here is 4,200,000,000 on both axes. Its square, about 1.76e19, passes even the signed
  // 64-bit limit of about 9.2e18, so products of spans need care as well.
  diagonal.MoveTo(-2100000000, -2100000000);
  diagonal.LineTo(2100000000, 2100000000);
  PixelList onDiagonal;
  for (int x = 0; x < 16; ++x) onDiagonal.insert({x, x});
  EXPECT_EQ(Inked(diagonal.Image()), onDiagonal);
}

TEST(RecordingCanvas, EllipseFitsInsideTheBoxWithExclusiveRightAndBottom) {
  RecordingCanvas canvas(20, 20);
  canvas.SetBrush(kColorWhite, BrushStyle::Clear);
  // The box of 11 gives pixels 0 to 10 on both axes, with the centre exactly on pixel 5.
  canvas.Ellipse(0, 0, 11, 11);
  const PixelList ink = Inked(canvas.Image());
  for (auto p : {std::pair{5, 0}, {0, 5}, {10, 5}, {5, 10}}) EXPECT_TRUE(ink.count(p)) << p.first;
  for (const auto& [x, y] : ink) {
    EXPECT_LE(x, 10);
    EXPECT_LE(y, 10);
    // Mirror symmetry of a circle centred on (5, 5).
    EXPECT_TRUE(ink.count({10 - x, y}) && ink.count({x, 10 - y}) && ink.count({y, x}));
  }
  EXPECT_FALSE(ink.count({0, 0}));
  EXPECT_FALSE(ink.count({5, 5}));
}

TEST(RecordingCanvas, FilledEllipseAndPolygonUseTheBrush) {
  RecordingCanvas canvas(20, 20);
  // Without a pen only the brush leaves ink, so the fill can be checked to the pixel. The square
  // from 2 to 8 fills 2 to 7, 36 pixels, leaving out its right and bottom edges.
  canvas.SetPenStyle(PenStyle::Clear);
  canvas.SetBrush(kColorRed, BrushStyle::Solid);
  const CanvasPoint square[] = {{2, 2}, {8, 2}, {8, 8}, {2, 8}};
  canvas.Polygon(square);
  PixelList expected;
  for (int y = 2; y < 8; ++y)
    for (int x = 2; x < 8; ++x) expected.insert({x, y});
  EXPECT_EQ(Inked(canvas.Image()), expected);
  canvas.Ellipse(10, 10, 19, 19);
  EXPECT_EQ(canvas.Image().Pixel(14, 14), kColorRed);
  EXPECT_EQ(canvas.Image().Pixel(10, 10), kColorWhite);
}

TEST(RecordingCanvas, ArcRunsCounterClockwiseFromStartRayToEndRay) {
  struct Case {
    const char* name;
    // These points only give directions from the centre (10,10) and need not lie on the ellipse:
    // (30,10) and (40,10) name the same ray.
    CanvasPoint start, end;
    bool right, top, left, bottom;  // which extreme pixels are drawn
  };
  // Going counter-clockwise on screen the order is right, top, left, bottom. "left to right"
  // therefore passes the bottom and misses the top. The pixels on both rays are inked, unlike the
  // end pixel of LineTo.
  const Case cases[] = {
      {"right to top", {30, 10}, {10, -5}, true, true, false, false},
      {"top to right", {10, -5}, {30, 10}, true, true, true, true},
      {"left to right", {0, 10}, {20, 10}, true, false, true, true},
      {"equal rays: full", {30, 10}, {40, 10}, true, true, true, true},
  };
  for (const auto& c : cases) {
    RecordingCanvas canvas(25, 25);
    canvas.Arc(0, 0, 21, 21, c.start.x, c.start.y, c.end.x, c.end.y);
    const RgbImage& img = canvas.Image();
    EXPECT_EQ(img.Pixel(20, 10) != kColorWhite, c.right) << c.name;
    EXPECT_EQ(img.Pixel(10, 0) != kColorWhite, c.top) << c.name;
    EXPECT_EQ(img.Pixel(0, 10) != kColorWhite, c.left) << c.name;
    EXPECT_EQ(img.Pixel(10, 20) != kColorWhite, c.bottom) << c.name;
  }
  // "top to right" covers three quarters: the upper-right quarter between stays empty.
  RecordingCanvas canvas(25, 25);
  canvas.Arc(0, 0, 21, 21, 10, -5, 30, 10);
  // (17,3) is 7 right and 7 up from the centre, about 9.9 away, so it would be on the circle if
  // that quarter were drawn. (3,17) is its opposite and proves that the offset is right.
  EXPECT_EQ(canvas.Image().Pixel(17, 3), kColorWhite);
  EXPECT_NE(canvas.Image().Pixel(3, 17), kColorWhite);
}

// Pixels inked by a full circle of radius 100 drawn as one Windows arc, optionally clipped.
PixelList CircleArc(PenStyle style, int width, std::optional<CanvasRect> clip = std::nullopt) {
  RecordingCanvas canvas(210, 210);
  canvas.SetPenStyle(style);
  canvas.SetPenWidth(width);
  canvas.SetClipRect(clip);
  canvas.Arc(5, 5, 206, 206, 206, 105, 206, 105);
  return Inked(canvas.Image());
}

TEST(RecordingCanvas, OnePixelDashStylesAlsoDashArcs) {
  const PixelList solid = CircleArc(PenStyle::Solid, 1);
  const PixelList dashed = CircleArc(PenStyle::Dash, 1);
  // The dashes lie on the circle and leave about a quarter of it out (18 on, 6 off).
  for (const auto& p : dashed) EXPECT_TRUE(solid.count(p)) << p.first << "," << p.second;
  // 18 of 24 is 75 percent; the margin of ten points each way allows for a last period cut short
  // where the circle closes.
  EXPECT_GT(dashed.size(), solid.size() * 65 / 100);
  EXPECT_LT(dashed.size(), solid.size() * 85 / 100);
  // The pattern starts with ink at the start ray (the rightmost point).
  EXPECT_TRUE(dashed.count({205, 105}));
  // Across the top, where the circle steps one column per pixel, the runs are psDash's 18 on
  // and 6 off.
  std::vector<bool> top(101, false);
  // The centre is at x = 105 and the columns reach 50 to either side. Within that span the slope
  // stays below 45 degrees, which a radius of 100 reaches only about 71 columns out, so one column
  // stands for one step of the pattern.
  for (const auto& [x, y] : dashed)
    if (x >= 55 && x <= 155 && y < 105) top[x - 55] = true;
  int longestInk = 0, longestGap = 0;
  for (std::size_t i = 0; i < top.size();) {
    std::size_t j = i;
    while (j < top.size() && top[j] == top[i]) ++j;
    // A run touching either end of the array may be cut off by the window and is skipped. Of the
    // rest, one from i = 10 to j = 28 counts as 18.
    if (i > 0 && j < top.size()) {  // whole runs only
      int& longest = top[i] ? longestInk : longestGap;
      longest = std::max(longest, static_cast<int>(j - i));
    }
    i = j;
  }
  EXPECT_GE(longestInk, 17);
  EXPECT_LE(longestInk, 19);
  EXPECT_GE(longestGap, 5);
  EXPECT_LE(longestGap, 7);
  // Clipping does not shift the pattern: the clipped arc is the unclipped one cut out.
  const CanvasRect window{150, 20, 200, 90};
  PixelList cut;
  for (const auto& p : dashed)
    if (p.first >= window.left && p.first < window.right && p.second >= window.top &&
        p.second < window.bottom)
      cut.insert(p);
  // An empty cut would make the next comparison pass for an arc that drew nothing.
  EXPECT_FALSE(cut.empty());
  EXPECT_EQ(CircleArc(PenStyle::Dash, 1, window), cut);
  // A two-pixel pen draws solid whatever its style.
  EXPECT_EQ(CircleArc(PenStyle::Dash, 2), CircleArc(PenStyle::Solid, 2));
}

TEST(RecordingCanvas, RecordsEveryCallInOrder) {
  RecordingCanvas canvas(10, 10);
  canvas.SetPenColor(kColorRed);
  canvas.SetPenMode(PenMode::NotXor);
  canvas.MoveTo(1, 2);
  canvas.LineTo(3, 4);
  const CanvasPoint pts[] = {{0, 0}, {5, 6}};
  canvas.Polyline(pts);
  canvas.Arc(0, 0, 9, 9, 9, 4, 0, 4);
  canvas.SetClipRect(std::nullopt);
  canvas.TextOut(2, 3, "\x83\x5C");
  // Red reads 0x0000FF because a colour value keeps red in its lowest byte. The text is logged
  // byte for byte: its second byte, 0x5C, has the value of a backslash and must be neither escaped
  // nor dropped.
  EXPECT_EQ(canvas.Calls(), (std::vector<std::string>{
                                "SetPenColor(0x0000FF)", "SetPenMode(NotXor)", "MoveTo(1,2)",
                                "LineTo(3,4)", "Polyline(0,0 5,6)", "Arc(0,0,9,9,9,4,0,4)",
                                "SetClipRect(none)", "TextOut(2,3,\x83\x5C)"}));
}

TEST(RecordingCanvas, CallsNotKeptAreStillDrawn) {
  RecordingCanvas canvas(10, 10), kept(10, 10);
  canvas.KeepCalls(false);
  for (RecordingCanvas* c : {&canvas, &kept}) {
    c->SetPenColor(kColorRed);
    c->MoveTo(1, 2);
    c->LineTo(6, 2);
  }
  EXPECT_TRUE(canvas.Calls().empty());
  EXPECT_EQ(canvas.Image(), kept.Image());
  EXPECT_EQ(canvas.PenPos().x, 6);
  // Keeping resumes from this point on: the calls made in between are not added afterwards, so the
  // log holds only the last LineTo.
  canvas.KeepCalls(true);
  canvas.LineTo(6, 8);
  EXPECT_EQ(canvas.Calls(), std::vector<std::string>{"LineTo(6,8)"});
}

TEST(RgbImage, PpmHasHeaderAndRgbBytes) {
  RgbImage img(2, 1, MakeColorRef(1, 2, 3));
  // The length is given because image bytes may be zero. It is 11 header bytes plus 3 for each of
  // two pixels, 17 in all, with red first.
  EXPECT_EQ(img.ToPpm(), std::string("P6\n2 1\n255\n\x01\x02\x03\x01\x02\x03", 17));
}

}  // namespace recording_canvas_test
}  // namespace orvel
