// EdgeBoxTree: the edges of one loop in loop order, their curve boxes merged pairwise into a
// balanced tree. A walk over the edges in loop order can then pass over every run of edges whose
// merged box lies beyond a distance bound from a point, without looking at them one by one:
// repeated nearest-point questions on a loop of thousands of edges cost a few boxes each
// instead of the whole loop, and find exactly what the plain walk finds, because the walk's
// order and its per-edge test stay the same.
//
// The tree is a snapshot: the loop's edge list and the edges' curves must not change while it
// is in use. Build it where the loop is known to stay still (the source loop while its offset
// is trimmed).
#pragma once

#include <cmath>
#include <vector>

#include "geomkernel/loops/GeoLoop.h"
#include "geomkernel/numerics/GeoBox.h"

namespace orvel {

class EdgeBoxTree {
 public:
  explicit EdgeBoxTree(const GeoLoop* loop);

  const GeoLoop* loop() const { return loop_; }
  int size() const { return static_cast<int>(edges_.size()); }
  GeoEdge* edge(int i) const { return edges_[i]; }
  /// The merged box of the subtree at node (1 is the root; node k has children 2k, 2k + 1).
  const GeoBox& box(int node) const { return boxes_[node]; }
  /// Leaf slots: a power of two at least size() (the slots past size() hold no edge).
  int leaves() const { return leaves_; }

  /// Calls visit(i) for the edges i >= from in loop order, passing over a run of edges when
  /// its merged box lies farther from p than bound() (asked afresh before every run, so a bound
  /// that shrinks as the walk goes on prunes more). visit returns true to stop the walk; the
  /// result is the index it stopped at, or -1. An edge whose own box lies beyond the bound may
  /// still be visited: the box test is made a little generously so that rounding can never pass
  /// over an edge the caller's exact test would take. A bound that is not a finite number
  /// prunes nothing.
  template <typename Bound, typename Visit>
  int VisitInOrder(const GeoPoint& p, int from, Bound bound, Visit visit) const {
    if (from >= size()) return -1;
    return Walk(1, 0, leaves_, p, from, bound, visit);
  }

  /// An edge whose box lies about as near to p as any (a greedy descent, not an exact search);
  /// -1 when the loop has no edges.
  int NearBoxEdge(const GeoPoint& p) const;

  /// Distance from p to the farthest corner of the box.
  static double BoxFarDistance(const GeoBox& box, const GeoPoint& p);
  /// True when every point of the box may be taken to lie farther from p than r (false when
  /// unsure). The walk asks it at every step, so it stays inline.
  static bool BoxBeyond(const GeoBox& box, const GeoPoint& p, double r) {
    if (!std::isfinite(r) || !std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    if (box.xmin > box.xmax) return true;  // only the empty box: an edge's inverted box is untrusted
    double dx = Larger(Larger(box.xmin - p.x, p.x - box.xmax), 0.0);
    double dy = Larger(Larger(box.ymin - p.y, p.y - box.ymax), 0.0);
    return dx * dx + dy * dy > r * r * (1 + kBeyondSlack);
  }

 private:
  // Relative slack of the squared-distance test: far above the few roundings of the test and
  // of the caller's own distance (a few units in the last place), far below anything that
  // matters.
  static constexpr double kBeyondSlack = 1e-9;

  static double Larger(double a, double b) { return a > b ? a : b; }

  template <typename Bound, typename Visit>
  int Walk(int node, int lo, int hi, const GeoPoint& p, int from, Bound& bound, Visit& visit) const {
    if (lo >= size() || hi <= from) return -1;
    if (BoxBeyond(boxes_[node], p, bound())) return -1;
    if (hi - lo == 1) return visit(lo) ? lo : -1;
    int mid = (lo + hi) / 2;
    int stop = Walk(2 * node, lo, mid, p, from, bound, visit);
    return stop >= 0 ? stop : Walk(2 * node + 1, mid, hi, p, from, bound, visit);
  }

  const GeoLoop* loop_;
  std::vector<GeoEdge*> edges_;
  std::vector<GeoBox> boxes_;
  int leaves_ = 1;
};

}  // namespace orvel
