// The ray classification through a box tree of the edges.
#include "geomkernel/loops/RegionRayIndex.h"

#include <cmath>

#include "geomkernel/loops/LoopMeasures.h"
#include "geomkernel/loops/LoopQueries.h"
#include "geomkernel/numerics/GeoTolerance.h"

namespace orvel {

RegionRayIndex::RegionRayIndex(const GeoRegion* region) : region_(region) {
  for (GeoListNode* n = ListFirst(region ? region->loops : nullptr); n; n = ListNext(n))
    AddLoop(NodeLoop(n));
  BuildTree();
}

RegionRayIndex::RegionRayIndex(const GeoLoop* loop) : loop_(loop) {
  AddLoop(loop);
  BuildTree();
}

void RegionRayIndex::AddLoop(const GeoLoop* loop) {
  for (GeoListNode* n = ListFirst(loop ? loop->edges : nullptr); n; n = ListNext(n))
    edges_.push_back(NodeEdge(n));
}

void RegionRayIndex::BuildTree() {
  indexed_ = static_cast<int>(edges_.size()) > kIndexedEdges;
  if (!indexed_) return;
  std::vector<GeoBox> boxes;
  boxes.reserve(edges_.size());
  // An edge without a curve counts nothing; a box that is not a number makes the tree hand the
  // edge to every ray.
  for (const GeoEdge* e : edges_)
    boxes.push_back(e && e->curve ? e->curve->box : GeoBox{NAN, NAN, NAN, NAN});
  tree_ = BoxTree(boxes);
}

int RegionRayIndex::FirstRayCount(const GeoPoint& p) const {
  // Each curve passes over the ray when p lies more than the tolerance right of, above or below
  // its box; twice that reach keeps every curve that does not, whatever the rounding.
  const double reach = 2 * GeoTolerance;
  tree_.Collect(GeoBox{p.x - reach, p.y - reach, INFINITY, p.y + reach}, &found_);
  int sum = 0;
  for (int i : found_) {
    const int r = EdgeRayCrossings(edges_[static_cast<size_t>(i)], p, true);
    if (r < 0) return r;
    sum += r;
  }
  return sum;
}

int RegionRayIndex::Classify(const GeoPoint& p) const {
  if (loop_) return ClassifyOriented(p, true);
  if (!indexed_ || !std::isfinite(p.x) || !std::isfinite(p.y))
    return ClassifyPointInRegion(region_, p);
  const int c = FirstRayCount(p);
  if (c == kRayOnCurve) return kPointOnBoundary;
  if (c >= 0) return c % 2 ? kPointInside : kPointOutside;
  return ClassifyPointInRegion(region_, p);
}

int RegionRayIndex::ClassifyOriented(const GeoPoint& p, bool ccw) const {
  if (!indexed_ || !std::isfinite(p.x) || !std::isfinite(p.y))
    return ClassifyPointInOrientedLoop(loop_, p, ccw);
  const int c = FirstRayCount(p);
  if (c == kRayOnCurve) return kPointOnBoundary;
  if (c >= 0) return ((c % 2) != 0) == ccw ? kPointInside : kPointOutside;
  return ClassifyPointInOrientedLoop(loop_, p, ccw);
}

}  // namespace orvel
