// Circles and arcs drawn as polylines visit only the vertices that can reach the window, and a
// full redraw passes by the circles whose outlines its box index finds far from the window.
// Drawn that way and drawn whole (every vertex visited), they must light the same pixels in the
// window, give the same answer, and leave the stroke where the whole walk leaves it, so that
// what is drawn next (a dashed pen's pattern, the next StrokeTo) is the same too: for dashed,
// thick and thin pens, arcs whose ends lie just outside the window, circles seen in two places
// of their walk, full redraws at the deep zoom this is for, and seeded random circles and arcs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>
#include <string>
#include <utility>

#include "RenderTestSupport.h"
#include "document/EntityRender.h"
#include "document/ViewPainter.h"

namespace orvel::test {
namespace render_arc_clip_test {

constexpr double kPi = std::numbers::pi;

/// One primitive in window pixels: a circle when it is one, else an arc from start to end.
struct Shape {
  const char* name;
  double cx, cy, r;
  double start, end;
  bool circle;
  int lineType, wide;
};

struct Drawn {
  bool answer;
  CanvasPoint penAfter;
};

/// Draws the shape and then goes on from where it left the stroke: a StrokeTo into the window
/// and a wide dashed line, which show the stroke's last point and the dash phase it left.
Drawn DrawAndGoOn(RenderFixture& f, const Shape& s, bool clip) {
  ViewPainter& p = f.painter();
  p.clipArcsToView = clip;
  p.SelectPen(s.lineType, 0, s.wide);
  Drawn d;
  d.answer = s.circle ? p.DrawCircleStyled(s.cx, s.cy, s.r)
                      : p.DrawArcStyled(s.cx, s.cy, s.r, s.start, s.end);
  d.penAfter = f.canvas.PenPos();
  p.StrokeTo(false, f.canvas.Width() / 2.0, f.canvas.Height() / 2.0);
  p.LineToStyled(3, 5);
  return d;
}

/// Compares the shape drawn clipped and whole; names the first differing pixel.
void ExpectSameClippedAndWhole(const Shape& s, int width = 400, int height = 300) {
  RenderFixture clipped(width, height), whole(width, height);
  clipped.canvas.KeepCalls(false);
  whole.canvas.KeepCalls(false);
  const Drawn a = DrawAndGoOn(clipped, s, true);
  const Drawn b = DrawAndGoOn(whole, s, false);
  EXPECT_EQ(a.answer, b.answer) << s.name;
  EXPECT_EQ(a.penAfter, b.penAfter) << s.name;
  const RgbImage& ia = clipped.canvas.Image();
  const RgbImage& ib = whole.canvas.Image();
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (ia.Pixel(x, y) != ib.Pixel(x, y)) {
        ADD_FAILURE() << s.name << ": pixel (" << x << ", " << y << ") differs";
        return;
      }
    }
  }
}

/// Ink pixels (not the background) in the image.
int InkOf(const RenderFixture& f) {
  const RgbImage& img = f.canvas.Image();
  const ColorRef background = f.settings.penColors[kPenScreen];
  int ink = 0;
  for (int y = 0; y < img.Height(); ++y)
    for (int x = 0; x < img.Width(); ++x) ink += img.Pixel(x, y) != background ? 1 : 0;
  return ink;
}

TEST(RenderArcClip, DrawsInTheWindowWhatTheWholeWalkDraws) {
  const Shape shapes[] = {
      // A large radius makes a fine step: thousands of vertices, a few of them in the window.
      {"wide dashed arc across the window", -30000, 150, 30200, -0.02, 0.02, false, kLineDashed, 1},
      {"wide dash-dot arc across the window", 200, 40000, 39900, 1.5, 1.65, false, kLineDashDot, 1},
      {"thin dashed arc of large radius", 200, -20000, 20200, -1.6, -1.5, false, kLineDashed, 0},
      {"thick solid arc", 200, 20000, 19880, 1.4, 1.75, false, kLineSolid, 1},
      {"thick dotted circle", -5000, 150, 5150, 0, 0, true, kLineDotted, 1},
      // The ends half a pixel beyond the right and left edges (the first and last segments
      // cross in), and half a pixel inside them.
      {"arc whose ends lie just outside", 200, 50000, 49880, kPi / 2 - 0.00402,
       kPi / 2 + 0.00402, false, kLineDashed, 1},
      {"thin arc whose ends lie just outside", 200, 50000, 49880, kPi / 2 - 0.00402,
       kPi / 2 + 0.00402, false, kLineDashDot, 0},
      {"arc whose ends lie just inside", 200, 50000, 49880, kPi / 2 - 0.00400,
       kPi / 2 + 0.00400, false, kLineDashed, 1},
      {"arc whose end lies before its start", 200, 50000, 49880, kPi / 2 + 0.00402,
       kPi / 2 - 0.00402, false, kLineDashed, 1},
      // Angle 0 is inside the window: the walk sees it at its start and again at its end.
      {"circle seen at both ends of its walk", -3000, 150, 3200, 0, 0, true, kLineDashDotDot, 1},
      {"arc across angle 0", -3000, 150, 3200, -0.1, 0.1, false, kLineDashed, 1},
      {"arc stored past a turn", -3000, 150, 3200, -2 * kPi - 0.05, 0.05, false, kLineDashed, 1},
      // The window's corner is all that the outline reaches.
      {"circle grazing a corner", -2000, -2000, 2831, 0, 0, true, kLineDashed, 1},
      {"circle whose box holds the window but not its outline", 200, 150, 4000, 0, 0, true,
       kLineSolid, 1},
      {"old thick type circle", 200, 150 + 6000, 6050, 0, 0, true, kLineOldThick, 0},
      {"construction arc", 200, 150 + 9000, 9050, 1.0, 2.0, false, kLineConstruction, 0},
  };
  for (const Shape& s : shapes) ExpectSameClippedAndWhole(s);
}

TEST(RenderArcClip, TheClippedArcsCaseTableDrawsSomethingInTheWindow) {
  // Each case above must put ink in the window except the one that only holds it in its box,
  // or the comparison would say nothing about it.
  const Shape inked[] = {
      {"wide dashed arc across the window", -30000, 150, 30200, -0.02, 0.02, false, kLineDashed, 1},
      {"arc whose ends lie just outside", 200, 50000, 49880, kPi / 2 - 0.00402,
       kPi / 2 + 0.00402, false, kLineDashed, 1},
      {"circle seen at both ends of its walk", -3000, 150, 3200, 0, 0, true, kLineDashDotDot, 1},
      {"circle grazing a corner", -2000, -2000, 2831, 0, 0, true, kLineDashed, 1},
  };
  for (const Shape& s : inked) {
    RenderFixture f;
    f.painter().SelectPen(s.lineType, 0, s.wide);
    if (s.circle) f.painter().DrawCircleStyled(s.cx, s.cy, s.r);
    else f.painter().DrawArcStyled(s.cx, s.cy, s.r, s.start, s.end);
    EXPECT_GT(InkOf(f), 0) << s.name;
  }
}

TEST(RenderArcClip, VisitsFewVerticesOfAnArcFarLargerThanTheWindow) {
  // A circle of 30 000 pixels is walked in 0.125° steps: 2 880 vertices, of which a handful
  // fall near a 400-pixel window.
  RenderFixture f;
  f.painter().SelectPen(kLineSolid, 0, 1);
  f.canvas.ClearCalls();
  EXPECT_TRUE(f.painter().DrawCircleStyled(-29800, 150, 30000));
  const std::size_t clippedCalls = PathCalls(f.canvas).size();
  f.painter().clipArcsToView = false;
  f.canvas.ClearCalls();
  EXPECT_TRUE(f.painter().DrawCircleStyled(-29800, 150, 30000));
  const std::size_t wholeCalls = PathCalls(f.canvas).size();
  EXPECT_GT(wholeCalls, 2000u);
  EXPECT_LT(clippedCalls, 40u);
}

/// The pen a redraw leaves for what is drawn after it.
std::string PenLeft(RenderFixture& f) {
  return std::to_string(f.canvas.PenColor()) + " " + std::to_string(f.canvas.PenWidth()) + " " +
         PenStyleName(f.canvas.GetPenStyle()) + " " + std::to_string(f.painter().penLineType());
}

/// Redraws culled (clipping arcs, passing by what the box index finds away) and whole
/// (every vertex of every entity) and expects the same pixels, last pen and drawn bits; returns
/// how many entities the whole walk found drawn, and of them how many carry a contour mark.
std::pair<int, int> ExpectSameRedraws(RenderFixture& culled, RenderFixture& whole,
                                      const std::string& at) {
  culled.view.boxIndexAtOnce = true;
  whole.view.cullByBoxIndex = false;
  whole.view.painter().clipArcsToView = false;
  RedrawDrawing(culled.view, culled.drawing, true);
  RedrawDrawing(whole.view, whole.drawing, true);
  EXPECT_TRUE(culled.canvas.Image() == whole.canvas.Image()) << at;
  EXPECT_EQ(PenLeft(culled), PenLeft(whole)) << at;
  int drawn = 0, marked = 0;
  for (int i = 0; i < culled.drawing.Count(); ++i) {
    const bool bit = whole.drawing.State(i).Has(EntityState::kDrawn);
    EXPECT_EQ(culled.drawing.State(i).Has(EntityState::kDrawn), bit) << at << " entity " << i;
    drawn += bit ? 1 : 0;
    marked += bit && whole.drawing.State(i).ContourMark() != 0 ? 1 : 0;
  }
  return {drawn, marked};
}

TEST(RenderArcClip, ARedrawOfLargeCirclesAndArcsDrawsWhatTheWholeWalkDraws) {
  // Circles and arcs whose outlines pass through a small window or far from it while their
  // boxes hold it, with every line type, thin and thick, some circles of negative radius and
  // some arcs with a contour mark, seen
  // 1000 times enlarged (every circle a polyline) and 30 times (thin ones single arcs): the
  // redraw that clips arcs and passes by the circles its box index finds away from the window
  // draws the pixels, drawn bits and last pen of the walk that draws every vertex of everything.
  struct View {
    double zoom;
    bool someAwayIfPolyline;
  };
  for (const View view : {View{1000, false}, View{30, true}}) {
    RenderFixture clipped(320, 240), whole(320, 240);
    // The window shows about ±width/2 pixels about the world origin.
    const double mmPerPixel = 1 / (view.zoom * kPixelsPerMm);
    for (RenderFixture* f : {&clipped, &whole}) {
      std::mt19937 rng(77);
      std::uniform_real_distribution<double> radius(5, 60), angle(-kPi, kPi), unit(0, 1);
      Drawing& d = f->drawing;
      for (int i = 0; i < 300; ++i) {
        const double r = radius(rng), toward = angle(rng), a = angle(rng);
        // Half the outlines pass within 50 pixels of the window's middle, half 300 to 2000
        // pixels away from it (inside or outside the window), their boxes mostly holding it.
        const double miss = (i % 2 == 0 ? (unit(rng) - 0.5) * 100 : (unit(rng) < 0.5 ? -1 : 1) *
                                                                        (300 + 1700 * unit(rng))) *
                            mmPerPixel;
        const double off = std::max(0.0, r + miss);
        const double x = -off * std::cos(toward), y = -off * std::sin(toward);
        const bool circle = i % 4 != 3;
        const int n = circle ? d.AddCircle(false, x, y, r)
                             : d.AddArc(false, x, y, r, toward + a / 4, toward + a / 4 + 2);
        ASSERT_GE(n, 0);
        // A damaged file may hold a negative radius, which only the record tells.
        if (circle && i % 11 == 0) d.Geometry(n).SetD(2, -r);
        d.Header(n).SetLineType(i % 7);
        d.Header(n).SetThick(i % 3 == 0);
        // A contour mark draws an arc solid whatever its line type.
        if (!circle && i % 5 == 0) d.State(n).SetContourMark(1 + i % 2);
      }
      f->view.view.zoom = view.zoom;
      f->canvas.KeepCalls(false);
    }
    const std::string at = "zoom " + std::to_string(view.zoom);
    EXPECT_GT(ExpectSameRedraws(clipped, whole, at).first, 0) << at << ": nothing reached the window";
    EXPECT_GT(InkOf(clipped), 0) << at;
    // The index did pass by circles whose boxes hold the window's middle, and arcs.
    const std::uint8_t* in = clipped.view.EntitiesInView(clipped.drawing);
    ASSERT_NE(in, nullptr);
    int away = 0, awayIfPolyline = 0, arcsAway = 0;
    for (int i = 0; i < clipped.drawing.Count(); ++i) {
      const Drawing& d = clipped.drawing;
      if (d.Header(i).Type() == kEntityArc) arcsAway += in[i] != DrawingView::kInView ? 1 : 0;
      if (d.Header(i).Type() != kEntityCircle) continue;
      const double r = std::fabs(d.Geometry(i).D(2));
      if (std::fabs(d.Geometry(i).D(0)) >= r || std::fabs(d.Geometry(i).D(1)) >= r) continue;
      away += in[i] == DrawingView::kOutOfView ? 1 : 0;
      awayIfPolyline += in[i] == DrawingView::kAwayIfPolyline ? 1 : 0;
    }
    EXPECT_GT(away + awayIfPolyline, 20) << at;
    EXPECT_GT(arcsAway, 5) << at;
    if (view.someAwayIfPolyline) EXPECT_GT(awayIfPolyline, 0) << at;
  }
}

TEST(RenderArcClip, ARedrawKeepsWhatSmallArcsNearTheWindowDrawAndAnswer) {
  // Arcs of 16 to 160 pixels are one canvas arc with a thin pen of line type 0 to 4, which
  // answers drawn whenever the arc's box meets the window, and a polyline otherwise (a thick
  // pen, line type 5 or 6, or a contour mark, which draws solid whatever the line type). About
  // each corner of the window, arcs whose boxes hold the corner pass 15 pixels short of it or
  // cross it: the redraw that passes by what its box index finds away answers and draws as
  // the walk through every entity.
  RenderFixture culled(320, 240), whole(320, 240);
  for (RenderFixture* f : {&culled, &whole}) {
    Drawing& d = f->drawing;
    f->view.view.zoom = 1 / kPixelsPerMm;  // a pixel a millimetre, the origin in the middle
    for (const double sx : {-1.0, 1.0}) {
      for (const double sy : {-1.0, 1.0}) {
        const double cx = sx * (160 + 60), cy = sy * (120 + 60);
        // Opening away from the window, so that the box is nearly the circle's square.
        const double away = std::atan2(sy, sx);
        for (const double r : {std::hypot(60.0, 60.0) - 15, std::hypot(60.0, 60.0) + 15}) {
          for (int pen = 0; pen < 6; ++pen) {
            const int n = d.AddArc(false, cx, cy, r, away + 0.3, away + 2 * kPi - 0.3);
            ASSERT_GE(n, 0);
            const int types[] = {kLineSolid, kLineDashed, kLineConstruction, kLineSolid,
                                 kLineOldThick, kLineConstruction};
            d.Header(n).SetLineType(types[pen]);
            d.Header(n).SetThick(pen == 3);
            if (pen >= 4) d.State(n).SetContourMark(pen - 3);
          }
        }
      }
    }
    f->canvas.KeepCalls(false);
  }
  EXPECT_GT(ExpectSameRedraws(culled, whole, "arcs about the corners").second, 0)
      << "no contour-marked arc answered drawn";
  const std::uint8_t* in = culled.view.EntitiesInView(culled.drawing);
  ASSERT_NE(in, nullptr);
  EXPECT_GT(std::count(in, in + culled.drawing.Count(), DrawingView::kAwayIfPolyline), 0);
}

TEST(RenderArcClip, RandomCirclesAndArcsDrawAsTheWholeWalkDoes) {
  // Seeded: centres near and far, radii from the polyline's smallest to deep-zoom sizes, every
  // line type, thin and thick.
  const std::uint32_t seed = 20261217;
  std::printf("seed %u\n", seed);
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> unit(0, 1), angle(-2 * kPi, 2 * kPi);
  std::uniform_int_distribution<int> type(0, 6), wide(0, 1);
  constexpr int kWidth = 120, kHeight = 90, kCases = 1500;
  int inked = 0;
  for (int k = 0; k < kCases && !::testing::Test::HasFailure(); ++k) {
    // Radii spread over decades; the centre placed so the outline passes near the window.
    const double r = 16 * std::pow(10.0, 5 * unit(rng));
    const double toward = angle(rng);
    const double miss = (unit(rng) - 0.5) * 2 * kWidth;
    const double cx = kWidth / 2.0 - (r + miss) * std::cos(toward);
    const double cy = kHeight / 2.0 + (r + miss) * std::sin(toward);
    // Most arcs pass the direction of the window from their centre, some do not.
    const double span = unit(rng) < 0.1 ? -0.2 : unit(rng) * 2.5 * kPi;
    const double start = unit(rng) < 0.7 ? toward - unit(rng) * span : angle(rng);
    const bool circle = unit(rng) < 0.3;
    const std::string name = "case " + std::to_string(k) + " (seed " + std::to_string(seed) + ")";
    const Shape s{name.c_str(), cx, cy, r, start, start + span, circle, type(rng), wide(rng)};
    ExpectSameClippedAndWhole(s, kWidth, kHeight);
    RenderFixture f(kWidth, kHeight);
    f.canvas.KeepCalls(false);
    f.painter().SelectPen(s.lineType, 0, s.wide);
    if (circle) f.painter().DrawCircleStyled(cx, cy, r);
    else f.painter().DrawArcStyled(cx, cy, r, s.start, s.end);
    inked += InkOf(f) > 0 ? 1 : 0;
  }
  EXPECT_GT(inked, kCases / 4) << "too few cases reached the window to tell";
}

}  // namespace render_arc_clip_test
}  // namespace orvel::test
