// EdgeBoxTree: the edges of one loop in loop order, their curve boxes merged pairwise into a
// balanced tree whose leaves keep that order. A walk over the edges in loop order can then pass
// over every run of edges whose merged box a test turns down (lies beyond a distance bound from
// a point, apart from another loop's box) without looking at them one by one: repeated
// nearest-point questions on a loop of thousands of edges cost a few boxes each instead of the
// whole loop, and find exactly what the plain walk finds, because the walk's order and its
// per-edge test stay the same. The least distance to the loop's edges is found nearest box
// first. (BoxTree answers which boxes meet a box, in no order; the walks here need the loop's.)
//
// The tree is a snapshot: the loop's edge list and the edges' curves must not change while it
// is in use. Build it where the loop is known to stay still (the source loop while its offset
// is trimmed, an offset front while the loops it crosses are linked).
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "geomkernel/loops/GeoLoop.h"
#include "geomkernel/numerics/GeoBox.h"
#include "geomkernel/numerics/GeoTolerance.h"

namespace orvel {

/// Loops shorter than this are walked edge by edge: a tree of their edges would save nothing.
inline constexpr int kEdgeTreeMinEdges = 64;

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
  /// still be visited (BoxBeyond). A bound that is not a finite number prunes nothing.
  template <typename Bound, typename Visit>
  int VisitInOrder(const GeoPoint& p, int from, Bound bound, Visit visit) const {
    return VisitWhere(from, [&](const GeoBox& b) { return !BoxBeyond(b, p, bound()); }, visit);
  }

  /// Calls visit(i) for the edges i >= from in loop order, passing over a run of edges when
  /// keep turns down their merged box (asked afresh at every run). keep must turn down a merged
  /// box only where it would turn down each edge's box inside it. visit and the result are as
  /// for VisitInOrder.
  template <typename Keep, typename Visit>
  int VisitWhere(int from, Keep keep, Visit visit) const {
    if (from >= size()) return -1;
    return Walk(1, 0, leaves_, from, keep, visit);
  }

  /// The least of leafDistance(i) over the edges, found nearest box first: of each node's two
  /// subtrees the one whose box lies nearer p is searched first, and a subtree whose box lies
  /// beyond the least distance found so far is passed over. leafDistance(i) is the distance from
  /// p to what edge i offers (never less than its box's distance), infinity for nothing; the
  /// result is infinity when nothing is found.
  /// With a slack, a subtree is passed over only when its box lies beyond the least distance
  /// found so far plus the slack, so that leafDistance also sees every edge that offers
  /// something within the slack of the least distance.
  template <typename LeafDistance>
  double NearestFirst(const GeoPoint& p, LeafDistance leafDistance, double slack = 0) const {
    double best = kInfinity;
    if (!edges_.empty()) Nearest(1, p, leafDistance, &best, slack);
    return best;
  }

  /// True when every point of the box may be taken to lie farther from p than r (false when
  /// unsure). The box test is made a little generously so that rounding can never pass over
  /// what a caller's exact test would take; a bound that is not a finite number passes over
  /// nothing. The walks ask it at every step, so it stays inline.
  static bool BoxBeyond(const GeoBox& box, const GeoPoint& p, double r) {
    if (!std::isfinite(r) || !std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    if (box.xmin > box.xmax) return true;  // only the empty box: an edge's inverted box is untrusted
    double dx = Larger(Larger(box.xmin - p.x, p.x - box.xmax), 0.0);
    double dy = Larger(Larger(box.ymin - p.y, p.y - box.ymax), 0.0);
    return dx * dx + dy * dy > r * r * (1 + kRelativeSlack);
  }

 private:
  static constexpr double kInfinity = std::numeric_limits<double>::infinity();

  static double Larger(double a, double b) { return a > b ? a : b; }
  /// Comparable measure of a box's distance from p (0 inside); infinite for an empty box.
  static double SquaredBoxDistance(const GeoBox& box, const GeoPoint& p) {
    if (box.xmin > box.xmax) return kInfinity;
    double dx = Larger(Larger(box.xmin - p.x, p.x - box.xmax), 0.0);
    double dy = Larger(Larger(box.ymin - p.y, p.y - box.ymax), 0.0);
    return dx * dx + dy * dy;
  }

  template <typename LeafDistance>
  void Nearest(int node, const GeoPoint& p, LeafDistance& leafDistance, double* best, double slack) const {
    const GeoBox& box = boxes_[node];
    if (box.xmin > box.xmax || BoxBeyond(box, p, *best + slack)) return;  // the first: slots past the last edge
    if (node >= leaves_) {
      *best = std::fmin(*best, leafDistance(node - leaves_));
      return;
    }
    const double dl = SquaredBoxDistance(boxes_[2 * node], p);
    const double dr = SquaredBoxDistance(boxes_[2 * node + 1], p);
    const int nearer = dr < dl ? 2 * node + 1 : 2 * node;
    Nearest(nearer, p, leafDistance, best, slack);
    Nearest(nearer ^ 1, p, leafDistance, best, slack);
  }

  template <typename Keep, typename Visit>
  int Walk(int node, int lo, int hi, int from, Keep& keep, Visit& visit) const {
    if (lo >= size() || hi <= from) return -1;
    if (!keep(boxes_[node])) return -1;
    if (hi - lo == 1) return visit(lo) ? lo : -1;
    int mid = (lo + hi) / 2;
    int stop = Walk(2 * node, lo, mid, from, keep, visit);
    return stop >= 0 ? stop : Walk(2 * node + 1, mid, hi, from, keep, visit);
  }

  const GeoLoop* loop_;
  std::vector<GeoEdge*> edges_;
  std::vector<GeoBox> boxes_;
  int leaves_ = 1;
};

}  // namespace orvel
