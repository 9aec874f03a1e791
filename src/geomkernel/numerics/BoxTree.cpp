// Building the box tree: items split at the median of their box centres along the wider side,
// so the depth stays logarithmic whatever the boxes' layout.
#include "geomkernel/numerics/BoxTree.h"

#include <algorithm>
#include <cmath>

namespace orvel {

namespace {

GeoBox Union(const GeoBox& a, const GeoBox& b) {
  // An inverted infinite box is neutral here: joined with any finite box it gives that box back,
  // which Build relies on when it gathers the centres.
  return GeoBox{std::min(a.xmin, b.xmin), std::min(a.ymin, b.ymin), std::max(a.xmax, b.xmax),
                std::max(a.ymax, b.ymax)};
}

}  // namespace

bool BoxTree::Trusted(const GeoBox& b) {
  // Equal sides pass, so the flat box of a horizontal line or of a single point still goes into
  // the tree.
  return std::isfinite(b.xmin) && std::isfinite(b.ymin) && std::isfinite(b.xmax) &&
         std::isfinite(b.ymax) && b.xmin <= b.xmax && b.ymin <= b.ymax;
}

BoxTree::BoxTree(const std::vector<GeoBox>& boxes) : boxes_(boxes) {
  const int n = size();
  always_flag_.assign(static_cast<size_t>(n), 0);
  leaf_.assign(static_cast<size_t>(n), -1);
  for (int i = 0; i < n; ++i) {
    if (Trusted(boxes_[static_cast<size_t>(i)])) {
      order_.push_back(i);
    } else {
      always_.push_back(i);
      always_flag_[static_cast<size_t>(i)] = 1;
    }
  }
  // Without trusted items there is no root. Queries then visit `always_` and stop at the empty
  // node list.
  if (order_.empty()) return;
  // This is only an estimate. Twenty items reserve 12 nodes, but halving them to 10, 5, then 2 and
  // 3 gives 8 leaves and 7 inner nodes, 15 in all.
  nodes_.reserve(2 * order_.size() / kLeafSize + 2);
  Build();
}

// Splits the trusted items from the root down; each range of order_ gets its node, children
// made in pairs so that a node's right child follows its left one.
void BoxTree::Build() {
  struct Range {
    int node, lo, hi;
  };
  nodes_.push_back(Node{{}, 0, 0, -1});
  std::vector<Range> work{{0, 0, static_cast<int>(order_.size())}};
  while (!work.empty()) {
    const Range r = work.back();
    work.pop_back();
    GeoBox box = boxes_[static_cast<size_t>(order_[static_cast<size_t>(r.lo)])];
    GeoBox centres{INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (int k = r.lo; k < r.hi; ++k) {
      const GeoBox& b = boxes_[static_cast<size_t>(order_[static_cast<size_t>(k)])];
      box = Union(box, b);
      const double cx = 0.5 * (b.xmin + b.xmax), cy = 0.5 * (b.ymin + b.ymax);
      centres = Union(centres, GeoBox{cx, cy, cx, cy});
    }
    Node& node = nodes_[static_cast<size_t>(r.node)];
    node.box = box;
    if (r.hi - r.lo <= kLeafSize) {
      node.first = r.lo;
      node.count = r.hi - r.lo;
      // Update starts its climb from the leaf noted here.
      for (int k = r.lo; k < r.hi; ++k)
        leaf_[static_cast<size_t>(order_[static_cast<size_t>(k)])] = r.node;
      continue;
    }
    // The axis is chosen by the spread of the centres, not by the boxes' extent, since the centres
    // are what the split sorts by.
    const bool alongX = centres.xmax - centres.xmin >= centres.ymax - centres.ymin;
    const int mid = r.lo + (r.hi - r.lo) / 2;
    // A partial ordering around `mid` is enough. The split goes by position, so items with
    // identical centres are still halved. The sums compared are twice the centres, which leaves
    // the order unchanged.
    std::nth_element(order_.begin() + r.lo, order_.begin() + mid, order_.begin() + r.hi,
                     [&](int a, int b) {
                       const GeoBox& ba = boxes_[static_cast<size_t>(a)];
                       const GeoBox& bb = boxes_[static_cast<size_t>(b)];
                       return alongX ? ba.xmin + ba.xmax < bb.xmin + bb.xmax
                                     : ba.ymin + ba.ymax < bb.ymin + bb.ymax;
                     });
    const int left = static_cast<int>(nodes_.size());
    // `node` must be filled in before the two push_backs, which may move the nodes and leave the
    // reference dangling.
    node.first = left;
    node.count = 0;
    nodes_.push_back(Node{{}, 0, 0, r.node});
    nodes_.push_back(Node{{}, 0, 0, r.node});
    work.push_back({left, r.lo, mid});
    work.push_back({left + 1, mid, r.hi});
  }
}

void BoxTree::Collect(const GeoBox& query, std::vector<int>* out) const {
  out->clear();
  Query(query, [&](int i) { out->push_back(i); });
  // Query visits in tree order. Sorting restores item order, on which RegionRayIndex depends when
  // it returns the first negative count it meets.
  std::sort(out->begin(), out->end());
}

void BoxTree::Update(int item, const GeoBox& box) {
  if (item < 0 || item >= size()) return;
  boxes_[static_cast<size_t>(item)] = box;
  if (always_flag_[static_cast<size_t>(item)]) return;
  // The item keeps its slot in the leaf, but its flag makes queries skip it there, so it is
  // visited once, through `always_`.
  if (!Trusted(box)) {
    always_.push_back(item);
    always_flag_[static_cast<size_t>(item)] = 1;
    return;
  }
  // The climb ends at the root, whose parent is -1. Each box on the way must grow, or a query
  // could turn away above the item.
  for (int n = leaf_[static_cast<size_t>(item)]; n >= 0; n = nodes_[static_cast<size_t>(n)].parent)
    nodes_[static_cast<size_t>(n)].box = Union(nodes_[static_cast<size_t>(n)].box, box);
}

}  // namespace orvel
