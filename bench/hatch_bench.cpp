// hatch_bench: hatching a closed contour of 1000 segments (chords and arcs of a circle of
// radius 2500, alternating) with 50 circular islands at pitch 0.5 — about 10^4 hatch lines —
// against tracing the same contour with the contour search in the same run. The command stops
// at 31 crossings a line and 999 segments; the benchmark lifts the segment limit so that the
// whole region is generated (the islands keep every line below the crossing limit). Prints
// both times, the number of lines and segments, and a last line "ratio hatch/contour-trace".
// links: orvel_commands orvel_document orvel_platform_headless orvel_platform
// small-size:
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "commands/Hatching.h"
#include "document/ChildForm.h"
#include "document/CommandSession.h"
#include "document/ContourTrace.h"
#include "document/DocumentTolerance.h"
#include "platform/headless/RecordingCanvas.h"

using namespace orvel;

namespace {

constexpr int kContourSegments = 1000;
constexpr double kRadius = 2500;
constexpr int kIslands = 50;
constexpr double kIslandRadius = 60;
constexpr double kPitch = 0.5;
constexpr double kAngle = 30;
constexpr int kRepeats = 3;

using Clock = std::chrono::steady_clock;
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

}  // namespace

int main() {
  RenderSettings render = DefaultRenderSettings();
  RecordingCanvas canvas(64, 64, render.penColors[kPenScreen]);
  TChildForm w(canvas, render, DrawingLimits{10000, 1000}, DrawingSettings{}, WindowSettings{});
  w.session().commandCode = kIdleCommand;
  if (!w.FormCreate()) return 1;
  w.transform().zoom = 0.001;
  Drawing& d = w.drawing();
  std::int32_t first = -1;
  for (int k = 0; k < kContourSegments; ++k) {
    const double a1 = kTwoPi * k / kContourSegments, a2 = kTwoPi * (k + 1) / kContourSegments;
    const std::int32_t n =
        k % 2 == 0 ? d.AddLine(false, kRadius * std::cos(a1), kRadius * std::sin(a1), kRadius * std::cos(a2),
                               kRadius * std::sin(a2))
                   : d.AddArc(false, 0, 0, kRadius, a1, a2);
    if (k == 0) first = n;
  }
  // Islands on a 7 × 7 grid and one at the centre, well inside the contour.
  for (int i = 0; i < kIslands; ++i) {
    const double x = i < 49 ? (i % 7 - 3) * 500.0 : 250, y = i < 49 ? (i / 7 - 3) * 500.0 : 250;
    d.AddCircle(false, x, y, kIslandRadius);
  }
  for (std::int32_t i = 0; i < d.Count(); ++i) {
    d.State(i).Set(EntityState::kDrawn, true);
    d.State(i).Set(EntityState::kTempMark, true);
  }

  double traceMs = 1e300, hatchMs = 1e300;
  std::vector<HatchSegment> segments;
  HatchOutcome outcome = HatchOutcome::Done;
  for (int r = 0; r < kRepeats; ++r) {
    auto t0 = Clock::now();
    if (SeekContour(w, first, kRadius - 1, 1, false) != 1) return 1;
    w.contourTrace().state = kTraceRunning;
    PickContourDirection(w);
    traceMs = std::min(traceMs, Ms(Clock::now() - t0));

    t0 = Clock::now();
    outcome = GenerateHatching(d, kAngle, kPitch, segments, HatchLimits{31, 10000000});
    hatchMs = std::min(hatchMs, Ms(Clock::now() - t0));
  }
  const int lines = static_cast<int>(2 * kRadius / kPitch);
  std::printf("trace %.3f ms (%d segments, result %d)\n", traceMs, w.contourList().Count(),
              w.contourTrace().result);
  std::printf("hatch %.3f ms (about %d lines, %zu segments, outcome %d)\n", hatchMs, lines,
              segments.size(), static_cast<int>(outcome));
  std::printf("ratio hatch/contour-trace %.2f\n", hatchMs / traceMs);
  return 0;
}
