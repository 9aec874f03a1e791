// BoxTree: a bounding-volume hierarchy over numbered boxes (the edges of regions, their pieces,
// whole loops), built once so that "which items may meet this box" costs a descent of the tree
// instead of a walk over every item. Booleans of many operands ask it for the edges an edge may
// cross, the edges a ray may cross and the loops a point may lie in.
//
// The tree only narrows a search: every caller still makes its own exact test on what it is
// given, so a box that cannot be trusted (a coordinate that is not a finite number, or an
// inverted box) is handed to every query rather than left out.
#pragma once

#include <cmath>
#include <limits>
#include <vector>

#include "geomkernel/numerics/GeoBox.h"
#include "geomkernel/numerics/GeoTolerance.h"

namespace orvel {

class BoxTree {
 public:
  BoxTree() = default;
  /// Item i has boxes[i].
  explicit BoxTree(const std::vector<GeoBox>& boxes);

  int size() const { return static_cast<int>(boxes_.size()); }
  const GeoBox& box(int item) const { return boxes_[static_cast<size_t>(item)]; }

  /// Calls visit(i) once for every item whose box meets `query` (closed intervals: touching
  /// counts; an infinite side reaches everything that way), and for every untrusted item; in no
  /// particular order.
  template <typename Visit>
  void Query(const GeoBox& query, Visit visit) const {
    for (int i : always_) visit(i);
    if (nodes_.empty()) return;
    int stack[kMaxDepth];
    int top = 0;
    stack[top++] = 0;
    while (top > 0) {
      const Node& n = nodes_[static_cast<size_t>(stack[--top])];
      if (!Meets(n.box, query)) continue;
      if (n.count > 0) {
        for (int k = n.first; k < n.first + n.count; ++k) {
          const int i = order_[static_cast<size_t>(k)];
          if (!always_flag_[static_cast<size_t>(i)] && Meets(boxes_[static_cast<size_t>(i)], query))
            visit(i);
        }
      } else {
        stack[top++] = n.first;
        stack[top++] = n.first + 1;
      }
    }
  }

  /// The items Query visits, in ascending order.
  void Collect(const GeoBox& query, std::vector<int>* out) const;

  /// The least of itemDistance(i) over the items, found nearest box first: a subtree whose box
  /// lies farther from p than the least distance found so far plus the slack is passed over, so
  /// itemDistance also sees every item offering something within the slack of the least.
  /// itemDistance(i) is the distance from p to what item i offers (never less than its box's
  /// distance), infinity for nothing; untrusted items are always asked. Infinity when nothing
  /// is found.
  template <typename ItemDistance>
  double NearestFirst(const GeoPoint& p, ItemDistance itemDistance, double slack = 0) const {
    double best = kInfinity;
    for (int i : always_) best = std::fmin(best, itemDistance(i));
    if (nodes_.empty()) return best;
    int stack[kMaxDepth];
    int top = 0;
    stack[top++] = 0;
    while (top > 0) {
      const Node& n = nodes_[static_cast<size_t>(stack[--top])];
      if (SquaredDistance(n.box, p) > Reach(best, slack)) continue;
      if (n.count > 0) {
        for (int k = n.first; k < n.first + n.count; ++k) {
          const int i = order_[static_cast<size_t>(k)];
          if (!always_flag_[static_cast<size_t>(i)] && SquaredDistance(boxes_[static_cast<size_t>(i)], p) <= Reach(best, slack))
            best = std::fmin(best, itemDistance(i));
        }
        continue;
      }
      // The nearer child is searched first: it is pushed last.
      const int l = n.first, r = n.first + 1;
      const bool leftNearer = SquaredDistance(nodes_[static_cast<size_t>(l)].box, p) <=
                              SquaredDistance(nodes_[static_cast<size_t>(r)].box, p);
      stack[top++] = leftNearer ? r : l;
      stack[top++] = leftNearer ? l : r;
    }
    return best;
  }

  /// Item i now has `box`: the boxes above it grow to hold it (they never shrink, which only
  /// makes later queries look at a little more). An item whose box was untrusted when the tree
  /// was made, or became so, joins every query from then on.
  void Update(int item, const GeoBox& box);

  /// Whether the box can be placed in the tree (finite, not inverted).
  static bool Trusted(const GeoBox& b);

 private:
  struct Node {
    GeoBox box;
    int first;  // leaf: first slot in order_; inner: index of the left child (right is next)
    int count;  // leaf: number of items; inner: 0
    int parent;
  };
  // Leaves hold at most this many items; the depth stays below kMaxDepth for any int count.
  static constexpr int kLeafSize = 4;
  static constexpr int kMaxDepth = 64;

  static bool Meets(const GeoBox& a, const GeoBox& q) {
    return a.xmin <= q.xmax && q.xmin <= a.xmax && a.ymin <= q.ymax && q.ymin <= a.ymax;
  }
  static constexpr double kInfinity = std::numeric_limits<double>::infinity();
  // A coordinate that is not a number leaves its axis at no distance: such a box is not
  // passed over.
  static double AxisGap(double lo, double hi, double v) { return lo > v ? lo - v : v > hi ? v - hi : 0.0; }
  static double SquaredDistance(const GeoBox& b, const GeoPoint& p) {
    const double dx = AxisGap(b.xmin, b.xmax, p.x), dy = AxisGap(b.ymin, b.ymax, p.y);
    return dx * dx + dy * dy;
  }
  static double Reach(double best, double slack) {
    const double r = best + slack;
    return r * r * (1 + kRelativeSlack);
  }
  void Build();

  std::vector<GeoBox> boxes_;
  std::vector<int> order_;   // trusted items, grouped by leaf
  std::vector<int> leaf_;    // leaf node of each trusted item
  std::vector<Node> nodes_;  // the root is node 0
  std::vector<int> always_;  // untrusted items
  std::vector<char> always_flag_;
};

}  // namespace orvel
