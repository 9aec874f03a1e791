// contour_bench: the contour search in drawings of 10^5 and 10^6 random points, lines, circles
// and arcs spread over 100 pages, holding on page 0 one closed contour of 1000 segments
// (chords and arcs of a circle, alternating) that is traced from a click on it. Prints the
// trace time (the search and the trace to its end) and the time of one linear pass over the
// entity arrays in the same run (reading each entity's kind, page and state, as building the
// candidate table does), and for the 10^6 case a last line "ratio trace/scan <value>".
// links: orvel_document orvel_platform_headless orvel_platform
// small-size:
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>

#include "document/ChildForm.h"
#include "document/CommandSession.h"
#include "document/ContourTrace.h"
#include "document/DocumentTolerance.h"
#include "platform/headless/RecordingCanvas.h"

using namespace orvel;

namespace {

constexpr int kContourSegments = 1000;
constexpr double kContourRadius = 400;
constexpr int kPages = 100;
constexpr int kRepeats = 5;

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

/// Appends the random entities and the contour (at a random place among them); returns the
/// contour's first line.
std::int32_t Fill(Drawing& d, int count, std::mt19937& rng) {
  std::uniform_real_distribution<double> coord(-1000, 1000), size(0.5, 50), angle(0, kTwoPi);
  std::uniform_int_distribution<int> kind(0, 3), page(0, kPages - 1);
  const int contourAt = count / 2;
  std::int32_t first = -1;
  for (int i = 0; i < count; ++i) {
    if (i == contourAt) {
      d.SetCurrentPage(0);
      for (int k = 0; k < kContourSegments; ++k) {
        const double a1 = kTwoPi * k / kContourSegments, a2 = kTwoPi * (k + 1) / kContourSegments;
        std::int32_t n;
        if (k % 2 == 0) {
          n = d.AddLine(false, kContourRadius * std::cos(a1), kContourRadius * std::sin(a1),
                        kContourRadius * std::cos(a2), kContourRadius * std::sin(a2));
        } else {
          n = d.AddArc(false, 0, 0, kContourRadius, a1, a2);
        }
        if (k == 0) first = n;
      }
    }
    d.SetCurrentPage(page(rng));
    const double x = coord(rng), y = coord(rng);
    switch (kind(rng)) {
      case 0: d.AddPoint(false, x, y); break;
      case 1: d.AddLine(false, x, y, x + size(rng), y + size(rng)); break;
      case 2: d.AddCircle(false, x, y, size(rng)); break;
      default: {
        const double s = angle(rng);
        d.AddArc(false, x, y, size(rng), s, s + 1.5);
      }
    }
  }
  d.SetCurrentPage(0);
  // As after a redraw with everything in view.
  for (std::int32_t i = 0; i < d.Count(); ++i) d.State(i).Set(EntityState::kDrawn, true);
  return first;
}

/// One pass over the entity arrays, as the candidate table's is.
std::int64_t Scan(const Drawing& d) {
  std::int64_t n = 0;
  for (std::int32_t i = 0; i < d.Count(); ++i) {
    const EntityHeader& h = d.Header(i);
    if ((h.Type() == kEntityLine || h.Type() == kEntityArc) && h.Page() == 0 &&
        d.State(i).Has(EntityState::kDrawn) && !d.State(i).Erased())
      ++n;
  }
  return n;
}

double Run(int count, bool last) {
  std::mt19937 rng(17);
  RenderSettings render = DefaultRenderSettings();
  RecordingCanvas canvas(64, 64, render.penColors[kPenScreen]);
  TChildForm w(canvas, render, DrawingLimits{count + kContourSegments + 1000, 1000},
               DrawingSettings{}, WindowSettings{});
  w.session().commandCode = kIdleCommand;
  if (!w.FormCreate()) return 0;
  w.transform().zoom = 0.001;  // the contour is drawn to a few pixels
  const std::int32_t first = Fill(w.drawing(), count, rng);

  double scanMs = 1e300, traceMs = 1e300;
  std::int64_t found = 0;
  int segments = 0, result = -1;
  for (int r = 0; r < kRepeats; ++r) {
    auto t0 = Clock::now();
    found += Scan(w.drawing());
    scanMs = std::min(scanMs, Ms(Clock::now() - t0));

    t0 = Clock::now();
    // The click inside the circle, beside the first chord.
    if (SeekContour(w, first, kContourRadius - 1, 1, false) != 1) return 0;
    w.contourTrace().state = kTraceRunning;
    PickContourDirection(w);
    traceMs = std::min(traceMs, Ms(Clock::now() - t0));
    segments = w.contourList().Count();
    result = w.contourTrace().result;
  }
  std::printf("%d entities: trace %.3f ms (%d segments, result %d), scan %.3f ms (%lld candidates)\n",
              count, traceMs, segments, result, scanMs, static_cast<long long>(found / kRepeats));
  if (last) std::printf("ratio trace/scan %.2f\n", traceMs / scanMs);
  return traceMs / scanMs;
}

}  // namespace

int main() {
  Run(100000, false);
  Run(1000000, true);
  return 0;
}
