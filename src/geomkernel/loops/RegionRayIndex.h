// RegionRayIndex: where a point lies in a region or a loop of many edges, answered from the
// edges near the ray that decides it rather than from every edge. Classifying a point counts the
// crossings of a ray towards +x; an edge whose box that ray passes by counts nothing, so a box
// tree of the edges hands over only the edges the ray may meet, summed in the region's order.
// The answers are those of ClassifyPointInRegion and ClassifyPointInOrientedLoop: where the first
// ray cannot decide (it grazes a joint), the plain routine is asked.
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

 private:
  // Fewer edges are walked as the plain routine walks them.
  static constexpr int kIndexedEdges = 24;

  void AddLoop(const GeoLoop* loop);
  void BuildTree();
  // The first ray's count (a kRay... code when negative), as the plain routine sums it.
  int FirstRayCount(const GeoPoint& p) const;

  const GeoRegion* region_ = nullptr;
  const GeoLoop* loop_ = nullptr;
  std::vector<const GeoEdge*> edges_;
  BoxTree tree_;
  bool indexed_ = false;
  mutable std::vector<int> found_;
};

}  // namespace orvel
