// Throughput of the geometry kernel's hot paths: curve-curve intersection and polyline offset.
// links: orvel_geomkernel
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

int main() {
  std::mt19937 rng(1);
  std::uniform_real_distribution<double> u(-10, 10), b(-2, 2);
  std::vector<CurvePtr> curves;
  for (int i = 0; i < 400; ++i) {
    GeoPoint s{0, 0}, e{0, 0};
    s.x = u(rng);
    s.y = u(rng);
    e.x = u(rng);
    e.y = u(rng);
    curves.emplace_back(i % 2 ? NewLineCurve(s, e) : NewArcCurveFromBulge(s, e, b(rng)));
  }
  auto t0 = std::chrono::steady_clock::now();
  long found = 0, pairs = 0;
  for (size_t i = 0; i < curves.size(); ++i) {
    for (size_t j = i + 1; j < curves.size(); ++j) {
      const IntersectionListPtr out(ListNew());
      found += IntersectCurves(curves[i].get(), curves[j].get(), out.get());
      ++pairs;
    }
  }
  double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::printf("IntersectCurves: %ld pairs, %ld intersections, %.3f s, %.0f pairs/s\n", pairs, found,
              secs, pairs / secs);

  std::vector<GeoPoint> zig;
  for (int i = 0; i < 2000; ++i) zig.push_back(GeoPoint{i * 1.0, (i % 2) * 3.0});
  const CurvePtr pc(NewPcurveCurveFromPoints(zig.data(), static_cast<int>(zig.size())));
  t0 = std::chrono::steady_clock::now();
  int made = 0;
  for (int k = 0; k < 20; ++k) {
    const CurveListPtr out(ListNew());
    made += OffsetCurveToList(pc.get(), k % 2 ? 0.4 : -0.4, out.get());
  }
  secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::printf("OffsetCurveToList: 20 offsets of a %zu-vertex polyline into %d polylines, %.3f s\n",
              zig.size(), made, secs);
  return 0;
}
