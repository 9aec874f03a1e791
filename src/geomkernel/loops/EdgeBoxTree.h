// EdgeBoxTree: the edges of one loop in loop order (or of every loop of a region, in the
// region's order), their curve boxes merged pairwise into a balanced tree (BoxTree). A walk over the edges in loop order can then pass over every run of
// edges whose merged box lies beyond a distance bound from a point, or out of a ray's reach,
// without looking at them one by one: repeated nearest-point and ray questions on a loop of
// thousands of edges cost a few boxes each instead of the whole loop, and find exactly what the
// plain walk finds, because the walk's order and its per-edge test stay the same. The nearest
// candidate of all is found nearest box first.
//
// The tree is a snapshot: the loop's edge list and the edges' curves must not change while it
// is in use. Build it where the loop is known to stay still (the source loop while its offset
// is trimmed, the pocket region while its paths are linked).
#pragma once

#include <vector>

#include "geomkernel/loops/GeoLoop.h"
#include "geomkernel/numerics/BoxTree.h"

namespace orvel {

/// Loops shorter than this are walked edge by edge: a tree of their edges would save nothing.
inline constexpr int kEdgeTreeMinEdges = 64;

class EdgeBoxTree {
 public:
  explicit EdgeBoxTree(const GeoLoop* loop);
  explicit EdgeBoxTree(const GeoRegion* region);

  /// The loop the tree was built from; null for a region's tree.
  const GeoLoop* loop() const { return loop_; }
  /// The region the tree was built from; null for a loop's tree.
  const GeoRegion* region() const { return region_; }
  int size() const { return static_cast<int>(edges_.size()); }
  GeoEdge* edge(int i) const { return edges_[i]; }
  /// The merged box of the subtree at node (1 is the root; node k has children 2k, 2k + 1).
  const GeoBox& box(int node) const { return tree_.box(node); }
  /// Leaf slots: a power of two at least size() (the slots past size() hold no edge).
  int leaves() const { return tree_.leaves(); }

  /// Calls visit(i) for the edges i >= from in the tree's order, passing over a run of edges when
  /// its merged box lies farther from p than bound() (asked afresh before every run, so a bound
  /// that shrinks as the walk goes on prunes more). visit returns true to stop the walk; the
  /// result is the index it stopped at, or -1. An edge whose own box lies beyond the bound may
  /// still be visited (BoxTree::BoxBeyond). A bound that is not a finite number prunes nothing.
  template <typename Bound, typename Visit>
  int VisitInOrder(const GeoPoint& p, int from, Bound bound, Visit visit) const {
    return tree_.VisitInOrder(from, [&](const GeoBox& b) { return !BoxTree::BoxBeyond(b, p, bound()); }, visit);
  }

  /// Calls visit(i) for the edges i >= from in loop order, passing over a run of edges whose
  /// merged box keep turns down (BoxTree::VisitInOrder).
  template <typename Keep, typename Visit>
  int VisitWhere(int from, Keep keep, Visit visit) const {
    return tree_.VisitInOrder(from, keep, visit);
  }

  /// Calls visit(i) for the edges i >= from in loop order whose boxes the ray from p towards +x
  /// can meet by the test CurveRayCrossings makes (within the tolerance tol); the others cross
  /// it nowhere. visit returns true to stop the walk; the result is as for VisitInOrder.
  template <typename Visit>
  int VisitAlongRay(const GeoPoint& p, double tol, int from, Visit visit) const {
    return tree_.VisitInOrder(from, [&](const GeoBox& b) {
      return !(p.x - tol > b.xmax || p.y - tol > b.ymax || p.y + tol < b.ymin);
    }, visit);
  }

  /// The least of leafDistance(i) over the edges, found nearest box first (BoxTree::NearestFirst).
  template <typename LeafDistance>
  double NearestFirst(const GeoPoint& p, LeafDistance leafDistance) const {
    return tree_.NearestFirst(p, leafDistance);
  }

 private:
  const GeoLoop* loop_ = nullptr;
  const GeoRegion* region_ = nullptr;
  std::vector<GeoEdge*> edges_;
  BoxTree tree_;
};

}  // namespace orvel
