// Benchmark of the kernel's region offset and Booleans against Clipper on the same work, at the
// resolution NC pocket milling sets (1e-6): offsets of an N-gon and an N-point star by +-1, a
// 200 x 200 square minus K circles, and the inward offset by 1 of dense loops at N and 4N
// vertices: an N-gon of radius 100 and the wave r = 100 + 5 sin 50t, whose crests are tighter
// than the distance. Each side is timed in this thread's processor time, as the median of several
// rounds that each repeat an operation for about 30 ms (the dense loops once each); the regions
// are built outside the timer (their build is printed on its own). The wave's
// area is checked against Clipper's at both sizes, and at the kernel's own finest resolution
// too (untimed): the offset must be one region of the right area. Prints each time, the growth
// from N to 4N of the dense loops, and ends with the worst ratio of kernel time to Clipper time.
// Arguments "ngon", "star", "minus", "dense" or "wave" with an optional N (and for the offsets a
// distance) run that one row only, for a profiler.
// links: orvel_geomkernel polyclipping
// small-size: ngon 256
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
#include "geomkernel/curves/CurveMeasures.h"
#include "geomkernel/loops/GeoLoop.h"
#include "geomkernel/loops/LoopEdits.h"
#include "geomkernel/loops/LoopQueries.h"
#include "geomkernel/loops/LoopRepairs.h"
#include "geomkernel/numerics/ResolutionGuard.h"
#include "geomkernel/offsets/RegionBoolean.h"
#include "geomkernel/offsets/RegionOffset.h"

using namespace orvel;

namespace {

constexpr double kScale = 1e6;
constexpr double kChordError = 1e-3;
constexpr int kRounds = 7;
// The resolution the program's pocket milling works at.
constexpr double kMillingResolution = 1e-6;
// The dense loops: N and 4N vertices, offset inward by this distance.
constexpr int kDenseVertices = 25000;
constexpr double kDenseDistance = -1;

// Seconds of this thread's processor time since t0 (ThreadCpuMs).
double Seconds(double t0) { return (ThreadCpuMs() - t0) / 1000; }

// The median of several rounds of processor time of F, each round repeating it (seconds).
template <class F>
double MedianSeconds(F&& f) {
  return CalibratedMedianCpuMs(f, kRounds) / 1000;
}

ClipperLib::Path PathOf(const std::vector<GeoPoint>& pts) {
  ClipperLib::Path p;
  for (const auto& q : pts) p.push_back(ClipperLib::IntPoint(std::llround(q.x * kScale), std::llround(q.y * kScale)));
  return p;
}

std::vector<GeoPoint> Ngon(int n, double r) {
  std::vector<GeoPoint> pts;
  for (int i = 0; i < n; ++i) pts.push_back({r * std::cos(2 * M_PI * i / n), r * std::sin(2 * M_PI * i / n)});
  return pts;
}

// r = 100 + 5 sin 50t at n vertices: its crests bend tighter (radius 0.8) than an inward offset by
// 1 can follow, so the raw offset folds over itself there many times.
std::vector<GeoPoint> Wave(int n) {
  std::vector<GeoPoint> pts;
  for (int i = 0; i < n; ++i) {
    const double t = 2 * M_PI * i / n, r = 100 + 5 * std::sin(50 * t);
    pts.push_back({r * std::cos(t), r * std::sin(t)});
  }
  return pts;
}

std::vector<GeoPoint> Star(int n, double r) {
  std::vector<GeoPoint> pts;
  for (int i = 0; i < 2 * n; ++i) {
    double rr = i % 2 ? r * 0.8 : r;
    pts.push_back({rr * std::cos(M_PI * i / n), rr * std::sin(M_PI * i / n)});
  }
  return pts;
}

double worstRatio = 0;

void Report(const char* what, int n, double d, double ours, double theirs) {
  double ratio = theirs > 0 ? ours / theirs : 0;
  worstRatio = std::max(worstRatio, ratio);
  std::printf("%-22s N=%5d d=%+.0f  kernel %9.4f s  clipper %9.4f s  ratio %6.2f\n", what, n, d, ours,
              theirs, ratio);
}

void OffsetCase(const char* what, const std::vector<GeoPoint>& pts, int n, double d) {
  const auto b0 = ThreadCpuMs();
  const RegionPtr r(PolygonRegion(pts.data(), static_cast<int>(pts.size())));
  const double build = Seconds(b0);
  const double ours = MedianSeconds([&] { const RegionListPtr out(OffsetRegion(r.get(), d, nullptr, nullptr)); });
  const ClipperLib::Path path = PathOf(pts);
  const double theirs = MedianSeconds([&] {
    ClipperLib::ClipperOffset off(2.0, kChordError * kScale);
    off.AddPath(path, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    ClipperLib::Paths sol;
    off.Execute(sol, d * kScale);
  });
  Report(what, n, d, ours, theirs);
  std::printf("%-22s   region built in %.4f s\n", "", build);
}

double ClipperOffsetArea(const ClipperLib::Path& path, double d, ClipperLib::JoinType join) {
  ClipperLib::ClipperOffset off(join == ClipperLib::jtMiter ? 1e9 : 2.0, kChordError * kScale);
  off.AddPath(path, join, ClipperLib::etClosedPolygon);
  ClipperLib::Paths sol;
  off.Execute(sol, d * kScale);
  double a = 0;
  for (const auto& p : sol) a += ClipperLib::Area(p);
  return a / (kScale * kScale);
}

double Perimeter(const std::vector<GeoPoint>& pts) {
  double len = 0;
  for (size_t i = 0; i < pts.size(); ++i) len += PointDistance2(pts[i], pts[(i + 1) % pts.size()]);
  return len;
}

// The offset's area against Clipper's: between its mitred and round results (the kernel keeps
// inward corners sharp), within the chord error of Clipper's round corners. Prints the check;
// false when the kernel's offset is not one region or its area is off.
bool AreaAgrees(const char* what, const std::vector<GeoPoint>& pts, double d, const GeoList* ours) {
  const ClipperLib::Path path = PathOf(pts);
  const double round = ClipperOffsetArea(path, d, ClipperLib::jtRound);
  const double mitre = ClipperOffsetArea(path, d, ClipperLib::jtMiter);
  const double slack = kChordError * (Perimeter(pts) + 2 * M_PI * std::fabs(d)) * 4;
  double area = 0;
  for (GeoListNode* n = ListFirst(ours); n; n = ListNext(n)) area += RegionArea(NodeRegion(n));
  const bool ok = ours && ListCount(ours) == 1 && area >= std::min(round, mitre) - slack &&
                  area <= std::max(round, mitre) + slack;
  std::printf("%-22s   %d region(s), area %.4f; clipper %.4f (round) %.4f (mitred): %s\n", what,
              ours ? ListCount(ours) : -1, area, round, mitre, ok ? "agrees" : "DISAGREES");
  return ok;
}

// The inward offset of a dense loop, timed once against Clipper; its area checked. Kernel seconds.
double DenseCase(const char* what, const std::vector<GeoPoint>& pts, double d, bool* ok) {
  const int n = static_cast<int>(pts.size());
  const RegionPtr r(PolygonRegion(pts.data(), n));
  const auto t0 = ThreadCpuMs();
  const RegionListPtr out(OffsetRegion(r.get(), d, nullptr, nullptr));
  const double ours = Seconds(t0);
  const ClipperLib::Path path = PathOf(pts);
  const auto t1 = ThreadCpuMs();
  ClipperOffsetArea(path, d, ClipperLib::jtRound);
  const double theirs = Seconds(t1);
  Report(what, n, d, ours, theirs);
  *ok = AreaAgrees("", pts, d, out.get()) && *ok;
  return ours;
}

void SubtractCase(int k) {
  std::mt19937 rng(k);
  std::uniform_real_distribution<double> pos(10, 190), rad(1, 6);
  GeoPoint sq[4] = {{0, 0}, {200, 0}, {200, 200}, {0, 200}};
  const RegionPtr a(PolygonRegion(sq, 4));
  const RegionListPtr circles(ListNew());
  ClipperLib::Paths clips;
  for (int i = 0; i < k; ++i) {
    GeoPoint c{pos(rng), pos(rng)};
    double r = rad(rng);
    ListAppend(circles.get(), CircleRegion(c, r));
    int segs = std::max(8, static_cast<int>(std::ceil(M_PI / std::acos(1 - kChordError / r))));
    ClipperLib::Path p;
    for (int j = 0; j < segs; ++j)
      p.push_back(ClipperLib::IntPoint(std::llround((c.x + r * std::cos(2 * M_PI * j / segs)) * kScale),
                                       std::llround((c.y + r * std::sin(2 * M_PI * j / segs)) * kScale)));
    clips.push_back(p);
  }
  const double ours = MedianSeconds([&] { const RegionListPtr out(SubtractRegions(a.get(), circles.get(), nullptr)); });
  const ClipperLib::Path square = PathOf({{0, 0}, {200, 0}, {200, 200}, {0, 200}});
  const double theirs = MedianSeconds([&] {
    ClipperLib::Clipper clip;
    clip.AddPath(square, ClipperLib::ptSubject, true);
    clip.AddPaths(clips, ClipperLib::ptClip, true);
    ClipperLib::Paths sol;
    clip.Execute(ClipperLib::ctDifference, sol, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  });
  Report("square minus circles", k, 0, ours, theirs);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string only = argc > 1 ? argv[1] : "";
  const int onlyN = argc > 2 ? std::atoi(argv[2]) : 0;
  const double onlyD = argc > 3 ? std::atof(argv[3]) : 0;
  auto wanted = [&](const char* what, int n, double d) {
    return (only.empty() || only == what) && (onlyN == 0 || onlyN == n) && (onlyD == 0 || onlyD == d);
  };
  bool ok = true;
  {
    const ResolutionGuard milling(kMillingResolution);
    for (int n : {256, 1024, 4096}) {
      for (double d : {1.0, -1.0}) {
        if (wanted("ngon", n, d)) OffsetCase("offset N-gon", Ngon(n, 100), n, d);
        if (wanted("star", n, d)) OffsetCase("offset N-point star", Star(n, 100), n, d);
      }
    }
    for (int k : {10, 50, 200})
      if (wanted("minus", k, 0)) SubtractCase(k);
    struct Dense {
      const char* key;
      const char* what;
      std::vector<GeoPoint> (*points)(int);
    } dense[] = {{"dense", "inward dense N-gon", [](int n) { return Ngon(n, 100); }},
                 {"wave", "inward wave", Wave}};
    for (const Dense& c : dense) {
      double secs[2] = {0, 0};
      for (int i = 0; i < 2; ++i) {
        const int n = kDenseVertices << (2 * i);
        if (wanted(c.key, n, kDenseDistance)) secs[i] = DenseCase(c.what, c.points(n), kDenseDistance, &ok);
      }
      if (secs[0] > 0 && secs[1] > 0)
        std::printf("%-22s growth from N=%d to %d: %.2f\n", c.what, kDenseVertices, 4 * kDenseVertices,
                    secs[1] / secs[0]);
    }
  }
  // The kernel's own resolution (no program path uses it): the wave still offsets right, once
  // at the size where the trimming is most fragile.
  constexpr int kWaveCheckVertices = 32000;
  for (double d : {-0.5, -1.0, -2.0}) {
    if (!wanted("wave", kWaveCheckVertices, d)) continue;
    const std::vector<GeoPoint> pts = Wave(kWaveCheckVertices);
    const RegionPtr r(PolygonRegion(pts.data(), kWaveCheckVertices));
    const RegionListPtr out(OffsetRegion(r.get(), d, nullptr, nullptr));
    char what[48];
    std::snprintf(what, sizeof what, "wave %d at 1e-12 %+.1f", kWaveCheckVertices, d);
    ok = AreaAgrees(what, pts, d, out.get()) && ok;
  }
  std::printf("ratio kernel/clipper %.2f\n", worstRatio);
  return ok ? 0 : 1;
}
