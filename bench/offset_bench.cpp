// Benchmark of the kernel's region offset against Clipper on the same work, at the kernel's own
// resolution:
//   - a strip around an Archimedean spiral (pitch 2, width 1, a turn per 800 vertices) offset by
//     +-0.3 (the gaps between the turns narrow, the strip thins) and +-0.6 (the gaps close into
//     one disc, the strip vanishes), at N and 4N vertices (N = 16,000);
//   - the inward offset by 1 of a regular N-gon of radius 100, N = 64 to 8192 by doublings.
// Each side is timed as the median of a few rounds of processor time; the regions are built outside the timer. Every
// offset's area is checked against Clipper's (Clipper sees arcs as chords of 1e-3, so the two
// differ by up to that times the perimeter); a failure returned or an area off fails the run.
// Prints the times, the growth from N to 4N, and last "ratio offset-kernel/clipper" with the
// worst ratio of kernel time to Clipper time. Arguments "spiral" or "ngon" with an optional N
// run those rows only (the spiral at N and 4N), for a profiler or a quick run at a small size.
// small-size: spiral 800
// links: orvel_geomkernel polyclipping
#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchTiming.h"
#include "geomkernel/KernelOwners.h"
#include "geomkernel/loops/GeoLoop.h"
#include "geomkernel/loops/LoopQueries.h"
#include "geomkernel/loops/LoopRepairs.h"
#include "geomkernel/offsets/RegionOffset.h"

using namespace orvel;

namespace {

constexpr double kScale = 1e6;        // Clipper works on integers
constexpr double kChordError = 1e-3;  // Clipper's round joins
constexpr int kSpiralVertices = 16000;
constexpr int kVerticesPerTurn = 800;
constexpr double kPitch = 2, kWidth = 1;

double worstRatio = 0;
bool allAgree = true;

std::vector<GeoPoint> Ngon(int n, double r) {
  std::vector<GeoPoint> pts;
  for (int i = 0; i < n; ++i) pts.push_back({r * std::cos(2 * M_PI * i / n), r * std::sin(2 * M_PI * i / n)});
  return pts;
}

// The strip of width kWidth around r = kPitch t / 2 pi from the first turn on: out along its
// outer side, back along its inner one.
std::vector<GeoPoint> SpiralStrip(int n) {
  const int half = n / 2, turns = std::max(1, n / kVerticesPerTurn);
  const double t0 = 2 * M_PI, t1 = 2 * M_PI * (turns + 1);
  std::vector<GeoPoint> pts;
  for (int k = 0; k < n; ++k) {
    const bool out = k < half;
    const int i = out ? k : n - 1 - k;
    const double t = t0 + (t1 - t0) * i / (half - 1), r = kPitch * t / (2 * M_PI) + (out ? 1 : -1) * kWidth / 2;
    pts.push_back({r * std::cos(t), r * std::sin(t)});
  }
  return pts;
}

double Perimeter(const std::vector<GeoPoint>& pts) {
  double len = 0;
  for (size_t i = 0; i < pts.size(); ++i) len += PointDistance2(pts[i], pts[(i + 1) % pts.size()]);
  return len;
}

// One offset, timed on both sides; the kernel's seconds (negative when it failed or disagreed).
double OffsetCase(const char* what, const std::vector<GeoPoint>& pts, double d) {
  const int n = static_cast<int>(pts.size());
  const RegionPtr region(PolygonRegion(pts.data(), n));
  ClipperLib::Path path;
  for (const GeoPoint& q : pts) path.push_back(ClipperLib::IntPoint(std::llround(q.x * kScale), std::llround(q.y * kScale)));
  double area = 0;
  bool failed = false;
  const double ours = CalibratedMedianCpuMs([&] {
    const RegionListPtr out(OffsetRegion(region.get(), d, nullptr, nullptr));
    failed = failed || !out;
    area = 0;
    for (GeoListNode* r = ListFirst(out.get()); r; r = ListNext(r)) area += RegionArea(NodeRegion(r));
  }) / 1000;
  double theirArea = 0;
  const double theirs = CalibratedMedianCpuMs([&] {
    ClipperLib::ClipperOffset off(2.0, kChordError * kScale);
    off.AddPath(path, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    ClipperLib::Paths sol;
    off.Execute(sol, d * kScale);
    theirArea = 0;
    for (const auto& p : sol) theirArea += ClipperLib::Area(p);
    theirArea /= kScale * kScale;
  }) / 1000;
  const bool agrees = !failed && std::fabs(area - theirArea) <= 2 * kChordError * (Perimeter(pts) + 2 * M_PI * std::fabs(d));
  const double ratio = ours / theirs;
  worstRatio = std::max(worstRatio, ratio);
  allAgree = allAgree && agrees;
  std::printf("%-18s N=%6d d=%+.1f  kernel %8.4f s  clipper %8.4f s  ratio %5.2f  area %.4f vs %.4f (%s)\n", what, n,
              d, ours, theirs, ratio, area, theirArea, failed ? "FAILED" : agrees ? "agrees" : "DISAGREES");
  return agrees ? ours : -1;
}

void SpiralRows(int n) {
  double secs[2][4] = {};
  const double distances[4] = {0.3, -0.3, 0.6, -0.6};
  for (int k = 0; k < 2; ++k) {
    const std::vector<GeoPoint> pts = SpiralStrip(n << (2 * k));
    for (int j = 0; j < 4; ++j) secs[k][j] = OffsetCase("spiral strip", pts, distances[j]);
  }
  for (int j = 0; j < 4; ++j)
    if (secs[0][j] > 0 && secs[1][j] > 0)
      std::printf("%-18s d=%+.1f growth from N=%d to %d: %.2f\n", "spiral strip", distances[j], n, 4 * n,
                  secs[1][j] / secs[0][j]);
}

void NgonRows(int from, int to) {
  std::vector<double> secs;
  std::vector<int> sizes;
  for (int n = from; n <= to; n *= 2) {
    sizes.push_back(n);
    secs.push_back(OffsetCase("inward N-gon", Ngon(n, 100), -1));
  }
  for (size_t i = 0; i + 2 < secs.size(); ++i)
    if (secs[i] > 0 && secs[i + 2] > 0)
      std::printf("%-18s growth from N=%d to %d: %.2f\n", "inward N-gon", sizes[i], sizes[i + 2], secs[i + 2] / secs[i]);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string only = argc > 1 ? argv[1] : "";
  const int onlyN = argc > 2 ? std::atoi(argv[2]) : 0;
  if (only.empty() || only == "spiral") SpiralRows(onlyN > 0 ? onlyN : kSpiralVertices);
  if (only.empty() || only == "ngon") {
    if (onlyN > 0) NgonRows(onlyN, 4 * onlyN);
    else NgonRows(64, 8192);
  }
  std::printf("ratio offset-kernel/clipper %.2f\n", worstRatio);
  return allAgree ? 0 : 1;
}
