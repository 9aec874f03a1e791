// Pocketing benchmark: contour-parallel and zigzag pockets of a 300 x 200 rectangle (tool radius
// 5, step 2): plain, with nine islands, a dumbbell that splits, and a step of 0.1 (about a
// thousand levels). Prints the time and path length of each case and, last, the slowest time.
// links: orvel_geomkernel
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "geomkernel/KernelOwners.h"
#include "geomkernel/loops/LoopEdits.h"
#include "geomkernel/loops/LoopRepairs.h"
#include "geomkernel/numerics/ResolutionGuard.h"
#include "geomkernel/offsets/RegionOffset.h"
#include "geomkernel/pocketing/PocketContour.h"
#include "geomkernel/pocketing/ZigzagPasses.h"

using namespace orvel;

namespace {

constexpr double kRadius = 5;

RegionListPtr Pocket(const std::vector<GeoPoint>& outer, const std::vector<std::vector<GeoPoint>>& islands) {
  GeoRegion* r = PolygonRegion(outer.data(), static_cast<int>(outer.size()));
  for (const auto& isl : islands) {
    GeoLoop* l = PolygonLoop(isl.data(), static_cast<int>(isl.size()));
    OrientLoop(l, false);
    l->owner = r;
    ListAppend(r->loops, l);
  }
  const RegionListPtr pocket(ListNew());
  ListAppend(pocket.get(), r);
  return RegionListPtr(OffsetRegionList(pocket.get(), -kRadius, nullptr, nullptr));
}

std::vector<GeoPoint> Rect(double x0, double y0, double x1, double y1) {
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

double PathLength(const Toolpath* t) {
  double len = 0;
  for (GeoListNode* n = ListFirst(t->elements); n; n = ListNext(n)) {
    const ToolpathElement* e = NodeElement(n);
    if (e->kind == ToolpathLoop) {
      for (GeoListNode* k = ListFirst(static_cast<GeoLoop*>(e->data)->edges); k; k = ListNext(k))
        len += CurveLength(NodeEdge(k)->curve);
    } else if (e->kind == ToolpathFeed) {
      auto* d = static_cast<const ToolpathPairData*>(e->data);
      len += PointDistance2(d->a, d->b);
    }
  }
  return len;
}

double RunCase(const char* name, GeoList* regions, double step, bool zigzag) {
  const PocketOptionsPtr o(NewPocketOptions());
  SetPocketStepOver(o.get(), step);
  SetPocketToolRadius(o.get(), kRadius);
  SetPocketLinkLevels(o.get(), 1);
  SetPocketCleanup(o.get(), 0);
  const ToolpathPtr t(NewToolpath());
  auto t0 = std::chrono::steady_clock::now();
  int r = zigzag ? PocketZigzag(regions, o.get(), t.get()) : PocketContourParallel(regions, o.get(), t.get());
  double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::printf("%-32s result %d  elements %6d  length %12.1f mm  %8.3f s\n", name, r,
              ToolpathElementCount(t.get()), PathLength(t.get()), secs);
  return secs;
}

}  // namespace

int main() {
  const ResolutionGuard milling(1e-6);
  std::vector<std::vector<GeoPoint>> islands;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      islands.push_back(Rect(40 + 90 * i, 30 + 55 * j, 70 + 90 * i, 55 + 55 * j));
  const std::vector<GeoPoint> dumbbell = {{0, 0}, {130, 0}, {130, 90}, {170, 90}, {170, 0}, {300, 0},
                                          {300, 200}, {170, 200}, {170, 110}, {130, 110}, {130, 200}, {0, 200}};
  struct Case {
    const char* name;
    RegionListPtr regions;
    double step;
  } cases[] = {
      {"rectangle", Pocket(Rect(0, 0, 300, 200), {}), 2},
      {"nine islands", Pocket(Rect(0, 0, 300, 200), islands), 2},
      {"dumbbell", Pocket(dumbbell, {}), 2},
      {"rectangle step 0.1", Pocket(Rect(0, 0, 300, 200), {}), 0.1},
  };
  double slowest = 0;
  for (const Case& c : cases) {
    char label[64];
    std::snprintf(label, sizeof label, "contour %s", c.name);
    slowest = std::max(slowest, RunCase(label, c.regions.get(), c.step, false));
    std::snprintf(label, sizeof label, "zigzag %s", c.name);
    slowest = std::max(slowest, RunCase(label, c.regions.get(), c.step, true));
  }
  std::printf("max-seconds %.3f\n", slowest);
  return 0;
}
