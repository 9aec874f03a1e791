// The loops' boxes in a tree, and each loop's edges in a ray index once it is asked.
#include "geomkernel/loops/LoopContainment.h"

#include <cmath>

#include "geomkernel/curves/CurveSupport.h"
#include "geomkernel/numerics/GeoTolerance.h"

namespace orvel {

namespace {

// The box of the lines and arcs of the loop, the only curves a ray counts: a point apart from
// it counts no crossing, or (left of it) an even number. A loop without such curves, or with a
// box that is not a number, is asked about every point (the tree trusts no such box).
GeoBox RayBox(const GeoLoop* loop) {
  GeoBox u{INFINITY, INFINITY, -INFINITY, -INFINITY};
  for (GeoListNode* n = ListFirst(loop ? loop->edges : nullptr); n; n = ListNext(n)) {
    const GeoCurve* c = NodeEdge(n)->curve;
    if (!IsLineCurve(c) && !IsArcCurve(c)) continue;
    const GeoBox& b = c->box;
    if (std::isnan(b.xmin) || std::isnan(b.ymin) || std::isnan(b.xmax) || std::isnan(b.ymax))
      return GeoBox{NAN, NAN, NAN, NAN};
    u = GeoBox{std::fmin(u.xmin, b.xmin), std::fmin(u.ymin, b.ymin), std::fmax(u.xmax, b.xmax),
               std::fmax(u.ymax, b.ymax)};
  }
  return u;
}

}  // namespace

LoopContainment::LoopContainment(const std::vector<const GeoLoop*>& loops) : loops_(loops) {
  rays_.resize(loops_.size());
  std::vector<GeoBox> boxes;
  boxes.reserve(loops_.size());
  for (const GeoLoop* l : loops_) boxes.push_back(RayBox(l));
  tree_ = BoxTree(boxes);
}

GeoBox LoopContainment::ReachOf(const GeoPoint& p) {
  // A curve counts a crossing only within the tolerance of its box; twice that survives any
  // rounding of the box test. A point that is not a number reaches every loop.
  if (!std::isfinite(p.x) || !std::isfinite(p.y))
    return GeoBox{-INFINITY, -INFINITY, INFINITY, INFINITY};
  const double reach = kReachFactor * GeoTolerance;
  return GeoBox{p.x - reach, p.y - reach, p.x + reach, p.y + reach};
}

int LoopContainment::Classify(int k, const GeoPoint& p) {
  auto& rays = rays_[static_cast<size_t>(k)];
  if (!rays) rays = std::make_unique<RegionRayIndex>(loops_[static_cast<size_t>(k)]);
  return rays->ClassifyOriented(p, true);
}

}  // namespace orvel
