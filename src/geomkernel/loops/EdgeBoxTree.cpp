// Building the edge box tree, and the box distances its search starts from.
#include "geomkernel/loops/EdgeBoxTree.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvel {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// Holds no edge: lies beyond every finite bound.
constexpr GeoBox kEmptyBox{kInf, kInf, -kInf, -kInf};
// Holds an edge whose box cannot be trusted (no curve, not a number): never passed over.
constexpr GeoBox kEverywhere{-kInf, -kInf, kInf, kInf};

bool UsableBox(const GeoBox& b) {
  return std::isfinite(b.xmin) && std::isfinite(b.ymin) && std::isfinite(b.xmax) &&
         std::isfinite(b.ymax) && b.xmin <= b.xmax && b.ymin <= b.ymax;
}

// Comparable measure of a box's distance from p; infinite for an empty box.
double SquaredBoxDistance(const GeoBox& box, const GeoPoint& p) {
  if (box.xmin > box.xmax) return kInf;
  double dx = std::max({box.xmin - p.x, p.x - box.xmax, 0.0});
  double dy = std::max({box.ymin - p.y, p.y - box.ymax, 0.0});
  return dx * dx + dy * dy;
}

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
    bool trusted = e && e->curve && UsableBox(e->curve->box);
    boxes_[leaves_ + i] = trusted ? e->curve->box : kEverywhere;
  }
  // fmin / fmax keep the infinite extents of an untrusted box all the way up.
  for (int k = leaves_ - 1; k >= 1; --k) boxes_[k] = Merge(boxes_[2 * k], boxes_[2 * k + 1]);
}

int EdgeBoxTree::NearBoxEdge(const GeoPoint& p) const {
  if (edges_.empty()) return -1;
  int node = 1;
  while (node < leaves_) {
    int l = 2 * node, r = l + 1;
    node = SquaredBoxDistance(boxes_[r], p) < SquaredBoxDistance(boxes_[l], p) ? r : l;
  }
  // Padding slots only ever sit right of real edges, and their empty boxes are never nearer.
  return std::min(node - leaves_, size() - 1);
}

double EdgeBoxTree::BoxFarDistance(const GeoBox& box, const GeoPoint& p) {
  if (box.xmin > box.xmax) return kInf;
  double dx = std::fmax(std::fabs(box.xmin - p.x), std::fabs(box.xmax - p.x));
  double dy = std::fmax(std::fabs(box.ymin - p.y), std::fabs(box.ymax - p.y));
  return std::hypot(dx, dy);
}

}  // namespace orvel
