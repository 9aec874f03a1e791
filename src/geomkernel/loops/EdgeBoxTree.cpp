// Building the edge box tree.
#include "geomkernel/loops/EdgeBoxTree.h"

#include <cmath>
#include <limits>

namespace orvel {

namespace {

// An edge without a curve has no box to trust: the tree never passes over it.
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr GeoBox kUntrusted{kNan, kNan, kNan, kNan};

std::vector<GeoEdge*> EdgesOf(const GeoLoop* loop) {
  std::vector<GeoEdge*> edges;
  for (GeoListNode* n = ListFirst(loop ? loop->edges : nullptr); n; n = ListNext(n)) edges.push_back(NodeEdge(n));
  return edges;
}

std::vector<GeoEdge*> EdgesOf(const GeoRegion* region) {
  std::vector<GeoEdge*> edges;
  for (GeoListNode* l = ListFirst(region ? region->loops : nullptr); l; l = ListNext(l))
    for (GeoListNode* n = ListFirst(NodeLoop(l)->edges); n; n = ListNext(n)) edges.push_back(NodeEdge(n));
  return edges;
}

std::vector<GeoBox> BoxesOf(const std::vector<GeoEdge*>& edges) {
  std::vector<GeoBox> boxes;
  boxes.reserve(edges.size());
  for (const GeoEdge* e : edges) boxes.push_back(e && e->curve ? e->curve->box : kUntrusted);
  return boxes;
}

}  // namespace

EdgeBoxTree::EdgeBoxTree(const GeoLoop* loop) : loop_(loop), edges_(EdgesOf(loop)), tree_(BoxesOf(edges_)) {}

EdgeBoxTree::EdgeBoxTree(const GeoRegion* region)
    : region_(region), edges_(EdgesOf(region)), tree_(BoxesOf(edges_)) {}

}  // namespace orvel
