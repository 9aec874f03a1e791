// Benchmark of the kernel's region Booleans against Clipper on the same work, in one process:
//   - a square less N circles at constant density (a perforated plate, circles overlapping and
//     touching the edge at random), N = 200, 400, 800: SubtractRegions against one Clipper
//     difference of the polygonised circles;
//   - a finely divided contour, an N-gon less an N/4-gon whose corners stand out between the
//     N-gon's, N = 1000 and 4000: SubtractRegion of two regions, N/4 slivers left over.
// Each side is timed as the median of a few runs; the regions are built outside the timer.
// Prints the times, the kernel's area against Clipper's (Clipper sees arcs as chords of 1e-3, so
// the two differ by up to that times the perimeter), each side's growth exponent over the
// fourfold step, and last the worst ratio of kernel time to Clipper time on the plate at
// N >= 400. Arguments "plate" or "ngon" with an optional N run that row only, for a profiler.
// links: orvel_geomkernel polyclipping
// small-size:
#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "BenchTiming.h"
#include "geomkernel/KernelOwners.h"
#include "geomkernel/loops/GeoLoop.h"
#include "geomkernel/loops/LoopQueries.h"
#include "geomkernel/loops/LoopRepairs.h"
#include "geomkernel/offsets/RegionBoolean.h"

using namespace orvel;

namespace {

constexpr double kScale = 1e6;        // Clipper works on integers
constexpr double kChordError = 1e-3;  // polygonisation of arcs for Clipper
constexpr int kRounds = 5;
// Circles per unit area of the plate: 200 circles on a 200 x 200 square.
constexpr double kPlateDensity = 200.0 / (200.0 * 200.0);

// The median of kRounds timings of one run of f (seconds).
template <class F>
double MedianSeconds(F&& f) {
  return MedianMsPerRun(f, 1, kRounds) / 1000;
}

ClipperLib::IntPoint ClipperPoint(double x, double y) {
  return ClipperLib::IntPoint(std::llround(x * kScale), std::llround(y * kScale));
}

ClipperLib::Path PathOf(const std::vector<GeoPoint>& pts) {
  ClipperLib::Path p;
  for (const auto& q : pts) p.push_back(ClipperPoint(q.x, q.y));
  return p;
}

double PathsArea(const ClipperLib::Paths& p) {
  double a = 0;
  for (const auto& path : p) a += ClipperLib::Area(path);
  return a / (kScale * kScale);
}

// Clipper's difference of the subject and clip paths (non-zero filling); returns its area.
double ClipperDifference(const ClipperLib::Paths& subject, const ClipperLib::Paths& clips) {
  ClipperLib::Clipper clip;
  clip.AddPaths(subject, ClipperLib::ptSubject, true);
  clip.AddPaths(clips, ClipperLib::ptClip, true);
  ClipperLib::Paths sol;
  clip.Execute(ClipperLib::ctDifference, sol, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  return PathsArea(sol);
}

double ListArea(const GeoList* regions) {
  double a = 0;
  for (GeoListNode* n = ListFirst(regions); n; n = ListNext(n)) a += RegionArea(NodeRegion(n));
  return a;
}

struct Row {
  std::string what;
  int n;
  double ours, theirs;
};

std::vector<Row> rows;

void Report(const char* what, int n, double ours, double theirs, double ourArea, double theirArea,
            double areaSlack) {
  rows.push_back({what, n, ours, theirs});
  std::printf("%-26s N=%5d  kernel %9.4f s  clipper %9.4f s  ratio %6.2f  area %.6f vs %.6f (%s)\n",
              what, n, ours, theirs, theirs > 0 ? ours / theirs : 0, ourArea, theirArea,
              std::fabs(ourArea - theirArea) <= areaSlack ? "agree" : "DIFFER");
}

void PlateCase(int n) {
  const double side = std::sqrt(n / kPlateDensity);
  std::mt19937 rng(n);
  std::uniform_real_distribution<double> pos(5, side - 5), rad(1, 6);
  GeoPoint sq[4] = {{0, 0}, {side, 0}, {side, side}, {0, side}};
  const RegionPtr a(PolygonRegion(sq, 4));
  const RegionListPtr circles(ListNew());
  ClipperLib::Paths clips;
  double perimeter = 4 * side;
  for (int i = 0; i < n; ++i) {
    const GeoPoint c{pos(rng), pos(rng)};
    const double r = rad(rng);
    ListAppend(circles.get(), CircleRegion(c, r));
    perimeter += 2 * M_PI * r;
    const int segs =
        std::max(8, static_cast<int>(std::ceil(M_PI / std::acos(1 - kChordError / r))));
    ClipperLib::Path p;
    for (int j = 0; j < segs; ++j)
      p.push_back(ClipperPoint(c.x + r * std::cos(2 * M_PI * j / segs),
                               c.y + r * std::sin(2 * M_PI * j / segs)));
    clips.push_back(p);
  }
  double ourArea = 0;
  const double ours = MedianSeconds([&] {
    const RegionListPtr out(SubtractRegions(a.get(), circles.get(), nullptr));
    ourArea = ListArea(out.get());
  });
  const ClipperLib::Paths square{PathOf({sq[0], sq[1], sq[2], sq[3]})};
  double theirArea = 0;
  const double theirs = MedianSeconds([&] { theirArea = ClipperDifference(square, clips); });
  Report("square less N circles", n, ours, theirs, ourArea, theirArea, kChordError * perimeter);
}

std::vector<GeoPoint> Ngon(int n, double r, double turn) {
  std::vector<GeoPoint> pts;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * M_PI * (i + turn) / n;
    pts.push_back({r * std::cos(a), r * std::sin(a)});
  }
  return pts;
}

void NgonCase(int n) {
  const std::vector<GeoPoint> pa = Ngon(n, 100, 0), pb = Ngon(n / 4, 100, 0.125);
  const RegionPtr a(PolygonRegion(pa.data(), static_cast<int>(pa.size())));
  const RegionPtr b(PolygonRegion(pb.data(), static_cast<int>(pb.size())));
  double ourArea = 0;
  const double ours = MedianSeconds([&] {
    // The Boolean snaps its operands in place: each run works on fresh copies.
    const RegionPtr ca(CopyRegion(a.get())), cb(CopyRegion(b.get()));
    const RegionListPtr out(SubtractRegion(ca.get(), cb.get(), nullptr));
    ourArea = ListArea(out.get());
  });
  const ClipperLib::Paths ca{PathOf(pa)}, cb{PathOf(pb)};
  double theirArea = 0;
  const double theirs = MedianSeconds([&] { theirArea = ClipperDifference(ca, cb); });
  Report("N-gon less N/4-gon", n, ours, theirs, ourArea, theirArea, 1e-6 * n);
}

// log(t(4n) / t(n)) / log 4 of the first and last row of a case.
void Growth(const char* what) {
  const Row* lo = nullptr;
  const Row* hi = nullptr;
  for (const Row& r : rows) {
    if (r.what != what) continue;
    if (!lo) lo = &r;
    hi = &r;
  }
  if (!lo || hi == lo || hi->n != 4 * lo->n) return;
  std::printf("%-26s growth N=%d..%d  kernel N^%.2f  clipper N^%.2f\n", what, lo->n, hi->n,
              std::log(hi->ours / lo->ours) / std::log(4.0),
              std::log(hi->theirs / lo->theirs) / std::log(4.0));
}

}  // namespace

int main(int argc, char** argv) {
  const std::string only = argc > 1 ? argv[1] : "";
  const int onlyN = argc > 2 ? std::atoi(argv[2]) : 0;
  auto wanted = [&](const char* what, int n) {
    return (only.empty() || only == what) && (onlyN == 0 || onlyN == n);
  };
  for (int n : {200, 400, 800})
    if (wanted("plate", n)) PlateCase(n);
  for (int n : {1000, 4000})
    if (wanted("ngon", n)) NgonCase(n);
  Growth("square less N circles");
  Growth("N-gon less N/4-gon");
  // The perforated plate is the work the goal is set on: the last line is its worst ratio.
  double worst = 0;
  for (const Row& r : rows)
    if (r.what == "square less N circles" && r.n >= 400 && r.theirs > 0)
      worst = std::max(worst, r.ours / r.theirs);
  std::printf("ratio plate-kernel/clipper %.2f\n", worst);
  return 0;
}
