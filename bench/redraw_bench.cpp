// redraw_bench: full off-screen redraws of a generated drawing of n and 4n mixed entities
// (lines, circles, arcs, points, notes, dimensions; n is the argument, 250 000 when none is
// given) on a 1920 × 1080 picture, zoomed to extents and zoomed in 20×, against drawing the
// same line segments straight with QPainter::drawLines on a QImage of the same size. Each
// redraw is timed as the window does it (leaving out what its box index finds outside the
// window) and through every entity (the plain walk); the first redraw after the drawing is made
// (zoomed to extents), the first zoomed in (which builds the box index), a redraw after one
// entity was moved and one of an empty part of the drawing (the walk that renews the drawn
// bits) are timed too, and the first redraw is set against the plain walk. A second drawing of
// the same mix with large circles and arcs (radius 5 to 60 mm) is redrawn zoomed in 1000×,
// where thousands of circles and arcs hold the window in their boxes and a few cross it as
// polylines of thousands of vertices: as the window draws them (passing by those whose
// outlines keep away, visiting the vertices near the window), with every vertex of the
// polylines it draws walked, and its visible segments drawn alone. Prints milliseconds per redraw; the line "ratio
// redraw-20x/drawLines V" is the 4n redraw at 20× over drawLines of its segments (the goal is
// 1.5 or less), the last line "ratio redraw-1000x/drawLines V" the 4n redraw at 1000× over
// drawLines of its segments (the goal is 2 or less).
// links: orvel_document orvel_annotation orvel_platform_qt orvel_platform Qt6::Gui
// small-size: 2000
#include <QGuiApplication>
#include <QImage>
#include <QLine>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "BenchTiming.h"
#include "SegmentTap.h"
#include "annotation/StrokeFontGlyphs.h"
#include "document/DrawingView.h"
#include "platform/qt/QImageCanvas.h"

using namespace orvel;

namespace {

constexpr int kWidth = 1920, kHeight = 1080;
constexpr int kRounds = 3;

constexpr double kDeepZoom = 1000;

/// Fills d with count entities of the mix; circles and arcs get radii in [minRadius, maxRadius].
void Generate(Drawing& d, int count, double minRadius = 0.5, double maxRadius = 8) {
  std::mt19937 rng(12345);
  std::uniform_real_distribution<double> x(0, 400), y(0, 280), small(0.5, 8);
  std::uniform_real_distribution<double> radius(minRadius, maxRadius);
  std::uniform_int_distribution<int> kind(0, 99);
  const std::int32_t text = d.AddPoolString("A12");
  while (d.Count() < count) {
    const int k = kind(rng);
    const double px = x(rng), py = y(rng);
    if (k < 55) {
      d.AddLine(false, px, py, px + small(rng), py + small(rng));
    } else if (k < 68) {
      d.AddCircle(false, px, py, radius(rng));
    } else if (k < 80) {
      d.AddArc(false, px, py, radius(rng), 0.3, 2.4);
    } else if (k < 88) {
      d.AddPoint(false, px, py);
    } else if (k < 95) {
      EntityGeometry g;
      g.SetF(0, static_cast<float>(px)), g.SetF(1, static_cast<float>(py));
      g.SetF(3, 2.5f), g.SetI(4, text);
      d.AddText(kEntityNote, false, g);
    } else {
      EntityGeometry g;
      g.SetF(0, static_cast<float>(px)), g.SetF(1, static_cast<float>(py + 5));
      g.SetF(2, static_cast<float>(px)), g.SetF(3, static_cast<float>(py));
      g.SetF(4, static_cast<float>(px + 10)), g.SetF(5, static_cast<float>(py));
      g.SetF(7, 1), g.SetI(10, text), g.SetI(11, -1), g.SetI(12, -1);
      d.AddDimension(kEntityLinearDim, false, g);
    }
  }
}

double Median(std::vector<double> v) {
  std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
  return v[v.size() / 2];
}

/// Milliseconds of QPainter::drawLines of the segments on a cleared picture of the window's size.
double DrawLinesMs(const std::vector<QLine>& lines, int runs, int rounds = kRounds) {
  QImage lineImage(kWidth, kHeight, QImage::Format_RGB32);
  return MedianMsPerRun(
      [&] {
        lineImage.fill(Qt::white);
        QPainter p(&lineImage);
        p.setPen(QPen(Qt::black, 1));
        p.drawLines(lines.data(), static_cast<int>(lines.size()));
      },
      runs, rounds);
}

/// A generated drawing in a window with its off-screen picture, presented as the window does.
struct Scene {
  Scene(int count, const RenderSettings& settings, StrokeFontGlyphs& glyphs, double minRadius = 0.5,
        double maxRadius = 8)
      : d(DrawingLimits::FromMemory(count + 10)), view(window, settings) {
    if (!d.Allocate()) return;
    d.Reset();
    d.Page(0).paper = kPaperA3;
    d.Page(0).orientation = kLandscape;
    Generate(d, count, minRadius, maxRadius);
    view.SetClientSize(kWidth, kHeight);
    view.glyphs = &glyphs;
    view.context().glyphs = &glyphs;
    view.offscreen = &offscreen;
    view.presentOffscreen = [this](int w, int h) {
      QPainter p(&windowImage);
      p.drawImage(QPoint(0, 0), offscreenImage, QRect(0, 0, w, h));
    };
  }
  Drawing d;
  QImage windowImage{kWidth, kHeight, QImage::Format_RGB32};
  QImage offscreenImage{kWidth, kHeight, QImage::Format_RGB32};
  QImageCanvas window{&windowImage}, offscreen{&offscreenImage};
  SegmentTap tap{offscreen};
  DrawingView view;
};

/// The drawing of count entities with large circles and arcs, redrawn zoomed in 1000× about its
/// middle: as the window draws it, with every vertex of its polylines walked, and its segments
/// alone. Returns the redraw over drawLines.
double DeepZoom(int count, const RenderSettings& settings, StrokeFontGlyphs& glyphs) {
  Scene scene(count, settings, glyphs, 5, 60);
  if (!scene.d.Allocated()) return -1;
  Drawing& d = scene.d;
  DrawingView& view = scene.view;
  SegmentTap& tap = scene.tap;
  QImageCanvas& offscreen = scene.offscreen;
  ZoomExtents(view, d);
  RedrawDrawing(view, d, false);
  SetZoom(view.view, view.view.zoom * kDeepZoom);
  // One tapped redraw collects the segments; it builds the box index too.
  view.offscreen = &tap;
  const double firstHere = MsPerRun([&] { RedrawDrawing(view, d, false); }, 1);
  view.offscreen = &offscreen;
  // The redraw and drawLines are timed by turns, so that a busy machine slows both alike; the
  // ratio is the median of the rounds' ratios.
  constexpr int kDeepRounds = 7;
  const int runs = 10;
  std::vector<double> redraws, lines, ratios;
  for (int k = 0; k < kDeepRounds; ++k) {
    redraws.push_back(MsPerRun([&] { RedrawDrawing(view, d, false); }, runs));
    lines.push_back(DrawLinesMs(tap.lines, runs, 1));
    ratios.push_back(redraws.back() / lines.back());
  }
  view.painter().clipArcsToView = false;
  const double whole = MedianMsPerRun([&] { RedrawDrawing(view, d, false); }, 1, kRounds);
  view.painter().clipArcsToView = true;
  std::printf(
      "entities %d zoom 1000x (circles and arcs of 5 to 60 mm): first redraw %.1f ms, redraw %.2f "
      "ms, with every polyline vertex walked %.1f ms, drawLines %.2f ms (%zu segments, %d arcs)\n",
      count, firstHere, Median(redraws), whole, Median(lines), tap.lines.size(), tap.arcs);
  return Median(ratios);
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  const int n = argc > 1 ? std::atoi(argv[1]) : 250000;
  if (n < 1) {
    std::printf("usage: redraw_bench [n]: redraws drawings of n and 4n entities\n");
    return 1;
  }
  const RenderSettings settings = DefaultRenderSettings();
  StrokeFontGlyphs glyphs;
  double last20x = 0, deep[2] = {0, 0};
  double zoomedMs[2] = {0, 0};
  double firstOverPlain[2] = {0, 0};
  int run = 0;
  for (int count : {n, 4 * n}) {
    Scene scene(count, settings, glyphs);
    if (!scene.d.Allocated()) return 1;
    Drawing& d = scene.d;
    DrawingView& view = scene.view;
    SegmentTap& tap = scene.tap;
    QImageCanvas &window = scene.window, &offscreen = scene.offscreen;
    ZoomExtents(view, d);
    const double first = MsPerRun([&] { RedrawDrawing(view, d, false); }, 1);
    std::printf("entities %d: first redraw %.1f ms\n", count, first);
    // The first redraw of a new window, as it goes and through every entity, on warm pictures.
    const auto firstOfNewView = [&](bool cull) {
      DrawingView fresh(window, settings);
      fresh.SetClientSize(kWidth, kHeight);
      fresh.glyphs = &glyphs;
      fresh.context().glyphs = &glyphs;
      fresh.offscreen = &offscreen;
      fresh.cullByBoxIndex = cull;
      ZoomExtents(fresh, d);
      return MsPerRun([&] { RedrawDrawing(fresh, d, false); }, 1);
    };
    std::vector<double> firstCulled, firstPlain;
    for (int k = 0; k < kRounds; ++k) {
      firstCulled.push_back(firstOfNewView(true));
      firstPlain.push_back(firstOfNewView(false));
    }
    std::sort(firstCulled.begin(), firstCulled.end());
    std::sort(firstPlain.begin(), firstPlain.end());
    const double firstMs = firstCulled[kRounds / 2], plainFirstMs = firstPlain[kRounds / 2];
    firstOverPlain[run] = firstMs / plainFirstMs;
    std::printf("entities %d: first redraw of a new window %.1f ms, through every entity %.1f ms\n",
                count, firstMs, plainFirstMs);
    for (double zoomIn : {1.0, 20.0}) {
      ZoomExtents(view, d);
      if (zoomIn != 1.0) SetZoom(view.view, view.view.zoom * zoomIn);
      // One tapped redraw collects the segments the redraw draws.
      view.offscreen = &tap;
      tap.lines.clear();
      tap.arcs = 0;
      const double firstHere = MsPerRun([&] { RedrawDrawing(view, d, false); }, 1);
      view.offscreen = &offscreen;
      if (zoomIn != 1.0)
        std::printf("entities %d: first redraw at 20x (builds the box index) %.1f ms\n", count,
                    firstHere);
      const int runs = count >= 1000000 ? 3 : 10;
      const double redraw = MedianMsPerRun([&] { RedrawDrawing(view, d, false); }, runs, kRounds);
      view.cullByBoxIndex = false;
      const double plain = MedianMsPerRun([&] { RedrawDrawing(view, d, false); }, runs, kRounds);
      view.cullByBoxIndex = true;
      const double lines = DrawLinesMs(tap.lines, runs);
      std::printf(
          "entities %d zoom %s: redraw %.1f ms, through every entity %.1f ms, drawLines %.1f ms "
          "(%zu segments, %d arcs)\n",
          count, zoomIn == 1.0 ? "extents" : "20x", redraw, plain, lines, tap.lines.size(),
          tap.arcs);
      if (zoomIn != 1.0) {
        zoomedMs[run] = redraw;
        last20x = redraw / lines;
        // An edit between redraws: a line's start moved a little.
        std::vector<int> lineIndices;
        for (int i = 0; i < d.Count() && lineIndices.size() < 1000; ++i)
          if (static_cast<const Drawing&>(d).Header(i).Type() == kEntityLine)
            lineIndices.push_back(i);
        std::size_t moved = 0;
        const double edited = MedianMsPerRun(
            [&] {
              EntityGeometry& g = d.Geometry(lineIndices[moved++ % lineIndices.size()]);
              g.SetD(0, g.D(0) + 0.01);
              RedrawDrawing(view, d, false);
            },
            runs, kRounds);
        std::printf("entities %d zoom 20x: redraw after one entity moved %.1f ms\n", count, edited);
        // Nothing in the window: what is left is the walk that renews every drawn bit.
        view.view.panX += 1000000;
        const double empty = MedianMsPerRun([&] { RedrawDrawing(view, d, false); }, runs, kRounds);
        std::printf("entities %d zoom 20x: redraw of an empty part %.1f ms\n", count, empty);
      }
    }
    deep[run] = DeepZoom(count, settings, glyphs);
    if (deep[run] < 0) return 1;
    ++run;
  }
  std::printf("redraw 20x at 4n over n: %.2f (4 for a cost linear in what is shown)\n",
              zoomedMs[1] / zoomedMs[0]);
  std::printf("first redraw of a new window over the plain walk: n %.2f, 4n %.2f\n",
              firstOverPlain[0], firstOverPlain[1]);
  std::printf("redraw 1000x over drawLines of its segments: n %.2f, 4n %.2f\n", deep[0], deep[1]);
  std::printf("ratio redraw-20x/drawLines %.2f\n", last20x);
  std::printf("ratio redraw-1000x/drawLines %.2f\n", deep[1]);
  return 0;
}
