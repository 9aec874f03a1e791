// Throughput of the geometry kernel's hot paths, each at n and 4n: curve-curve intersection of
// every pair of n random lines and arcs (n = 200 and 800: the pairs grow as n squared, the time
// per pair should not) and the offset of an n-vertex zigzag polyline (n = 2000 and 8000). Prints
// each time and, last, "ratio offset-growth VALUE": the 4n offset time over four times the n
// time (1 for an offset that grows linearly).
// links: orvel_geomkernel
// small-size:
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "geomkernel/KernelOwners.h"
#include "geomkernel/curves/CurveConstruct.h"
#include "geomkernel/curves/CurveIntersect.h"
#include "geomkernel/curves/CurveOffset.h"
#include "geomkernel/numerics/GeoList.h"

using namespace orvel;

namespace {

double SecondsSince(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

/// Intersects every pair of n random lines and arcs; prints and returns the seconds per pair.
double IntersectPairs(int n) {
  std::mt19937 rng(1);
  std::uniform_real_distribution<double> u(-10, 10), b(-2, 2);
  std::vector<CurvePtr> curves;
  for (int i = 0; i < n; ++i) {
    GeoPoint s{0, 0}, e{0, 0};
    s.x = u(rng);
    s.y = u(rng);
    e.x = u(rng);
    e.y = u(rng);
    curves.emplace_back(i % 2 ? NewLineCurve(s, e) : NewArcCurveFromBulge(s, e, b(rng)));
  }
  const auto t0 = std::chrono::steady_clock::now();
  long found = 0, pairs = 0;
  for (size_t i = 0; i < curves.size(); ++i) {
    for (size_t j = i + 1; j < curves.size(); ++j) {
      const IntersectionListPtr out(ListNew());
      found += IntersectCurves(curves[i].get(), curves[j].get(), out.get());
      ++pairs;
    }
  }
  const double secs = SecondsSince(t0);
  std::printf("IntersectCurves: %d curves, %ld pairs, %ld intersections, %.3f s, %.0f pairs/s\n", n, pairs, found,
              secs, pairs / secs);
  return secs / static_cast<double>(pairs);
}

/// Offsets an n-vertex zigzag polyline 20 times; prints and returns the seconds.
double OffsetZigzag(int n) {
  std::vector<GeoPoint> zig;
  for (int i = 0; i < n; ++i) zig.push_back(GeoPoint{i * 1.0, (i % 2) * 3.0});
  const CurvePtr pc(NewPcurveCurveFromPoints(zig.data(), static_cast<int>(zig.size())));
  const auto t0 = std::chrono::steady_clock::now();
  int made = 0;
  for (int k = 0; k < 20; ++k) {
    const CurveListPtr out(ListNew());
    made += OffsetCurveToList(pc.get(), k % 2 ? 0.4 : -0.4, out.get());
  }
  const double secs = SecondsSince(t0);
  std::printf("OffsetCurveToList: 20 offsets of a %zu-vertex polyline into %d polylines, %.3f s\n", zig.size(),
              made, secs);
  return secs;
}

}  // namespace

int main() {
  const double perPair = IntersectPairs(200), perPair4 = IntersectPairs(800);
  std::printf("IntersectCurves time per pair from 200 to 800 curves: %.2f (1 when a pair costs the same)\n",
              perPair4 / perPair);
  const double offset = OffsetZigzag(2000), offset4 = OffsetZigzag(8000);
  std::printf("ratio offset-growth %.2f\n", offset4 / (4 * offset));
  return 0;
}
