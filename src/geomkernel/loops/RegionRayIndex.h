// RegionRayIndex: where a point lies in a region or a loop of many edges, answered from the
// edges near the ray that decides it rather than from every edge. Classifying a point counts the
// crossings of a ray towards +x; an edge whose box that ray passes by counts nothing, so a box
// tree of the edges hands over only the edges the ray may meet, summed in the region's order.
// The answers are those of ClassifyPointInRegion and ClassifyPointInOrientedLoop: where the first
// ray cannot decide (it grazes a joint), the plain routine's further rays are counted in the same
// way, over the edges whose boxes (widened by what those counts may still see) the ray passes.
//
// The index is a snapshot: the region's loops and their edges' curves must not change while it
// is in use.
#pragma once

#include <vector>

#include "geomkernel/loops/GeoLoop.h"
#include "geomkernel/numerics/BoxTree.h"

namespace orvel {

class RegionRayIndex {
 public:
  explicit RegionRayIndex(const GeoRegion* region);
  explicit RegionRayIndex(const GeoLoop* loop);

  /// ClassifyPointInRegion(region, p); for an index of one loop, of that loop alone.
  int Classify(const GeoPoint& p) const;
  /// ClassifyPointInOrientedLoop(loop, p, ccw); only for an index of one loop.
  int ClassifyOriented(const GeoPoint& p, bool ccw) const;
  /// The region indexed; null for an index of one loop.
  const GeoRegion* region() const { return region_; }
  /// The edges whose boxes may meet `box` (every edge whose box lies within `margin` of it, and
  /// the edges without a box to trust), in the region's order. The caller makes its own test.
  void EdgesMeeting(const GeoBox& box, double margin, std::vector<const GeoEdge*>* out) const;

 private:
  // Fewer edges are walked as the plain routine walks them.
  static constexpr int kIndexedEdges = 24;
  // The widening of an edge's box for rays off the axes: tolerances, and resolutions of its size.
  static constexpr double kAngleRayTolerances = 100;
  static constexpr double kAngleRaySizes = 1000;

  void AddLoop(const GeoLoop* loop);
  void BuildTree();
  // The first ray's count (a kRay... code when negative), as the plain routine sums it.
  int FirstRayCount(const GeoPoint& p) const;
  // The count of the ray from p towards (cs, sn), as the plain routine sums it.
  int AngleRayCount(const GeoPoint& p, double cs, double sn) const;
  // The plain routine's answer through the counts above.
  int ClassifyIndexed(const GeoPoint& p, bool ccw) const;

  const GeoRegion* region_ = nullptr;
  const GeoLoop* loop_ = nullptr;
  std::vector<const GeoEdge*> edges_;
  BoxTree tree_;
  bool indexed_ = false;
  mutable std::vector<int> found_;
  // The edges' boxes widened for rays in any direction, made on the first such ray (and again
  // when the tolerance has changed since), and the box holding them all.
  mutable BoxTree angleTree_;
  mutable GeoBox angleBounds_{0, 0, 0, 0};
  mutable double angleTolerance_ = -1;
};

}  // namespace orvel
