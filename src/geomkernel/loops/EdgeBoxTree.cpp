// Building the edge box tree.
#include "geomkernel/loops/EdgeBoxTree.h"

#include "geomkernel/numerics/BoxTree.h"

namespace orvel {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// Holds no edge: lies beyond every finite bound.
constexpr GeoBox kEmptyBox{kInf, kInf, -kInf, -kInf};
// Holds an edge whose box cannot be trusted (no curve, not a number): never passed over.
constexpr GeoBox kEverywhere{-kInf, -kInf, kInf, kInf};

GeoBox Merge(const GeoBox& a, const GeoBox& b) {
  return GeoBox{std::fmin(a.xmin, b.xmin), std::fmin(a.ymin, b.ymin), std::fmax(a.xmax, b.xmax),
                std::fmax(a.ymax, b.ymax)};
}

}  // namespace

EdgeBoxTree::EdgeBoxTree(const GeoLoop* loop) : loop_(loop) {
  for (GeoListNode* n = ListFirst(loop ? loop->edges : nullptr); n; n = ListNext(n)) edges_.push_back(NodeEdge(n));
  while (leaves_ < size()) leaves_ *= 2;
  boxes_.assign(2 * leaves_, kEmptyBox);
  for (int i = 0; i < size(); ++i) {
    const GeoEdge* e = edges_[i];
    boxes_[leaves_ + i] = e && e->curve && BoxTree::Trusted(e->curve->box) ? e->curve->box : kEverywhere;
  }
  // fmin / fmax keep the infinite extents of an untrusted box all the way up.
  for (int k = leaves_ - 1; k >= 1; --k) boxes_[k] = Merge(boxes_[2 * k], boxes_[2 * k + 1]);
}

}  // namespace orvel
