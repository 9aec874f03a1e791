// The ray classification through a box tree of the edges.
#include "geomkernel/loops/RegionRayIndex.h"

#include <algorithm>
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
  const double reach = kReachFactor * GeoTolerance;
  tree_.Collect(GeoBox{p.x - reach, p.y - reach, INFINITY, p.y + reach}, &found_);
  int sum = 0;
  for (int i : found_) {
    const int r = EdgeRayCrossings(edges_[static_cast<size_t>(i)], p, true);
    if (r < 0) return r;
    sum += r;
  }
  return sum;
}

int RegionRayIndex::AngleRayCount(const GeoPoint& p, double cs, double sn) const {
  if (angleTolerance_ != GeoTolerance) {
    // A ray turned off the axes counts an edge only where the edge comes within the tolerance of
    // it (ten tolerances behind p), or where the solver takes an arc passing close by for a touch:
    // that lies within a few resolutions of the arc's size. The margins are far above both.
    std::vector<GeoBox> boxes;
    boxes.reserve(edges_.size());
    bool first = true;
    for (const GeoEdge* e : edges_) {
      if (!e || !e->curve) {
        boxes.push_back(GeoBox{NAN, NAN, NAN, NAN});
        continue;
      }
      const GeoBox& b = e->curve->box;
      const double size = std::max(b.xmax - b.xmin, b.ymax - b.ymin);
      const double m = kAngleRayTolerances * GeoTolerance + kAngleRaySizes * GeoResolution * size;
      const GeoBox w{b.xmin - m, b.ymin - m, b.xmax + m, b.ymax + m};
      boxes.push_back(w);
      if (!BoxTree::Trusted(w)) continue;
      angleBounds_ = first ? w
                           : GeoBox{std::min(angleBounds_.xmin, w.xmin), std::min(angleBounds_.ymin, w.ymin),
                                    std::max(angleBounds_.xmax, w.xmax), std::max(angleBounds_.ymax, w.ymax)};
      first = false;
    }
    angleTree_ = BoxTree(boxes);
    angleTolerance_ = GeoTolerance;
  }
  // The ray as far as the farthest corner of the widened boxes, and a little on.
  const double far =
      std::hypot(std::max(std::fabs(angleBounds_.xmin - p.x), std::fabs(angleBounds_.xmax - p.x)),
                 std::max(std::fabs(angleBounds_.ymin - p.y), std::fabs(angleBounds_.ymax - p.y))) +
      1;
  const GeoPoint q{p.x + far * cs, p.y + far * sn};
  const double m = kReachFactor * GeoTolerance;
  angleTree_.Collect(
      GeoBox{std::min(p.x, q.x) - m, std::min(p.y, q.y) - m, std::max(p.x, q.x) + m, std::max(p.y, q.y) + m},
      &found_);
  int sum = 0;
  for (int i : found_) {
    const int r = EdgeRayCrossingsAtAngle(edges_[static_cast<size_t>(i)], p, cs, sn, true);
    if (r < 0) return r;
    sum += r;
  }
  return sum;
}

int RegionRayIndex::ClassifyIndexed(const GeoPoint& p, bool ccw) const {
  return ClassifyByRayCounts(
      [&](double cs, double sn, bool first) { return first ? FirstRayCount(p) : AngleRayCount(p, cs, sn); },
      ccw);
}

void RegionRayIndex::EdgesMeeting(const GeoBox& box, double margin, std::vector<const GeoEdge*>* out) const {
  out->clear();
  if (!indexed_) {
    *out = edges_;
    return;
  }
  const double m = kReachFactor * margin;
  tree_.Collect(GeoBox{box.xmin - m, box.ymin - m, box.xmax + m, box.ymax + m}, &found_);
  for (int i : found_) out->push_back(edges_[static_cast<size_t>(i)]);
}

int RegionRayIndex::Classify(const GeoPoint& p) const {
  if (loop_) return ClassifyOriented(p, true);
  if (!indexed_ || !std::isfinite(p.x) || !std::isfinite(p.y))
    return ClassifyPointInRegion(region_, p);
  return ClassifyIndexed(p, true);
}

int RegionRayIndex::ClassifyOriented(const GeoPoint& p, bool ccw) const {
  if (!indexed_ || !std::isfinite(p.x) || !std::isfinite(p.y))
    return ClassifyPointInOrientedLoop(loop_, p, ccw);
  return ClassifyIndexed(p, ccw);
}

}  // namespace orvel
