// BoxTree: boxes in a given order, merged pairwise into a balanced tree, so that questions about
// many boxes cost a few merged boxes each instead of a walk over all of them. Two searches: a
// walk in the given order that passes over every run of boxes whose merged box a test turns
// down (what a plain walk that makes the same test box by box would find, in the same order),
// and a nearest-first search for the least distance to whatever the boxes hold. The edges of a
// loop (EdgeBoxTree) and the loops of a list are kept in such trees.
//
// A box that is not one (a coordinate not a number, or inverted) stands for the whole plane, so
// that no test can pass over what it holds.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "geomkernel/numerics/GeoBox.h"

namespace orvel {

class BoxTree {
 public:
  BoxTree() = default;
  explicit BoxTree(const std::vector<GeoBox>& boxes);

  int size() const { return size_; }
  /// The merged box of the subtree at node (1 is the root; node k has children 2k, 2k + 1).
  const GeoBox& box(int node) const { return boxes_[node]; }
  /// Leaf slots: a power of two at least size() (the slots past size() hold nothing).
  int leaves() const { return leaves_; }

  /// Calls visit(i) for the boxes i >= from in order, passing over a run of boxes when keep
  /// turns down their merged box (asked afresh at every run, so a test that tightens as the
  /// walk goes on passes over more). keep must turn down a merged box only where it would turn
  /// down each box inside it. visit returns true to stop the walk; the result is the index it
  /// stopped at, or -1.
  template <typename Keep, typename Visit>
  int VisitInOrder(int from, Keep keep, Visit visit) const {
    if (from >= size_) return -1;
    return Walk(1, 0, leaves_, from, keep, visit);
  }

  /// The least of leafDistance(i) over the boxes, found nearest box first: the subtrees are
  /// opened in the order of their boxes' distances from p, and the search ends when the nearest
  /// unopened box lies beyond the least distance found. leafDistance(i) is the distance from p
  /// to what box i holds (never less than the box's own distance), infinity for nothing; the
  /// result is infinity when nothing is found.
  template <typename LeafDistance>
  double NearestFirst(const GeoPoint& p, LeafDistance leafDistance) const {
    double best = kInfinity;
    if (size_ == 0) return best;
    // A binary heap of (squared box distance, node), nearest on top.
    struct Open {
      double d2;
      int node;
      bool operator<(const Open& o) const { return d2 > o.d2; }
    };
    std::vector<Open> open;
    open.reserve(kOpenReserve);
    open.push_back({SquaredBoxDistance(boxes_[1], p), 1});
    while (!open.empty()) {
      std::pop_heap(open.begin(), open.end());
      const int node = open.back().node;
      open.pop_back();
      if (BoxBeyond(boxes_[node], p, best)) break;  // every box still open lies as far or farther
      if (node >= leaves_) {
        best = std::fmin(best, leafDistance(node - leaves_));
        continue;
      }
      for (int child : {2 * node, 2 * node + 1}) {
        const double d2 = SquaredBoxDistance(boxes_[child], p);
        if (d2 == kInfinity) continue;  // slots past the last box
        open.push_back({d2, child});
        std::push_heap(open.begin(), open.end());
      }
    }
    return best;
  }

  /// True when every point of the box may be taken to lie farther from p than r (false when
  /// unsure). The box test is made a little generously so that rounding can never pass over
  /// what a caller's exact test would take; a bound that is not a finite number passes over
  /// nothing. The walks ask it at every step, so it stays inline.
  static bool BoxBeyond(const GeoBox& box, const GeoPoint& p, double r) {
    if (!std::isfinite(r) || !std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    if (box.xmin > box.xmax) return true;  // only the empty box: a leaf's inverted box is untrusted
    double dx = Larger(Larger(box.xmin - p.x, p.x - box.xmax), 0.0);
    double dy = Larger(Larger(box.ymin - p.y, p.y - box.ymax), 0.0);
    return dx * dx + dy * dy > r * r * (1 + kBeyondSlack);
  }

 private:
  static constexpr double kInfinity = std::numeric_limits<double>::infinity();
  // Relative slack of the squared-distance test: far above the few roundings of the test and
  // of the caller's own distance (a few units in the last place), far below anything that
  // matters.
  static constexpr double kBeyondSlack = 1e-9;
  // Nodes the nearest-first search expects to hold open at once on a well-shaped tree.
  static constexpr int kOpenReserve = 64;

  static double Larger(double a, double b) { return a > b ? a : b; }
  /// Comparable measure of a box's distance from p (0 inside); infinite for an empty box.
  static double SquaredBoxDistance(const GeoBox& box, const GeoPoint& p) {
    if (box.xmin > box.xmax) return kInfinity;
    double dx = Larger(Larger(box.xmin - p.x, p.x - box.xmax), 0.0);
    double dy = Larger(Larger(box.ymin - p.y, p.y - box.ymax), 0.0);
    return dx * dx + dy * dy;
  }

  template <typename Keep, typename Visit>
  int Walk(int node, int lo, int hi, int from, Keep& keep, Visit& visit) const {
    if (lo >= size_ || hi <= from) return -1;
    if (!keep(boxes_[node])) return -1;
    if (hi - lo == 1) return visit(lo) ? lo : -1;
    int mid = (lo + hi) / 2;
    int stop = Walk(2 * node, lo, mid, from, keep, visit);
    return stop >= 0 ? stop : Walk(2 * node + 1, mid, hi, from, keep, visit);
  }

  int size_ = 0;
  int leaves_ = 1;
  std::vector<GeoBox> boxes_;
};

/// The order of the boxes along a space-filling curve through their centres: boxes next to one
/// another in it lie near one another, so that a BoxTree built in this order keeps its merged
/// boxes small. Boxes that are not numbers come last.
std::vector<int> SpatialOrder(const std::vector<GeoBox>& boxes);

}  // namespace orvel
