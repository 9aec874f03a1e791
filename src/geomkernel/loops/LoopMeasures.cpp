// Ray crossings and sizes of edges, loops and regions.
#include "geomkernel/loops/LoopMeasures.h"

#include "geomkernel/loops/EdgeBoxTree.h"
#include "geomkernel/numerics/GeoTolerance.h"

namespace orvel {

int EdgeRayCrossings(const GeoEdge* e, const GeoPoint& p, bool flag) {
  return e ? CurveRayCrossings(e->curve, p, flag) : 0;
}

int EdgeRayCrossingsAtAngle(const GeoEdge* e, const GeoPoint& p, double cs, double sn, bool flag) {
  return e ? CurveRayCrossingsAtAngle(e->curve, p, cs, sn, flag) : 0;
}

int LoopRayCrossings(const GeoLoop* loop, const GeoPoint& p, bool flag) {
  if (!loop) return 0;
  int sum = 0;
  for (GeoListNode* n = ListFirst(loop->edges); n; n = ListNext(n)) {
    int r = EdgeRayCrossings(NodeEdge(n), p, flag);
    if (r < 0) return r;
    sum += r;
  }
  return sum;
}

namespace {

// The sum over the tree's edges in its order, or the code of the first edge that cannot decide.
int TreeRayCrossings(const EdgeBoxTree& tree, const GeoPoint& p, bool flag) {
  int sum = 0, stop = 0;
  tree.VisitAlongRay(p, GeoTolerance, 0, [&](int i) {
    int r = EdgeRayCrossings(tree.edge(i), p, flag);
    if (r < 0) stop = r;
    else sum += r;
    return r < 0;
  });
  return stop < 0 ? stop : sum;
}

}  // namespace

int LoopRayCrossings(const EdgeBoxTree& tree, const GeoPoint& p, bool flag) { return TreeRayCrossings(tree, p, flag); }

// A region's loops in order, each in its own order, return the first code of any of them: the
// first in the region's edge order.
int RegionRayCrossings(const EdgeBoxTree& tree, const GeoPoint& p, bool flag) { return TreeRayCrossings(tree, p, flag); }

int LoopRayCrossingsAtAngle(const GeoLoop* loop, const GeoPoint& p, double cs, double sn, bool flag) {
  if (!loop) return 0;
  int sum = 0;
  for (GeoListNode* n = ListFirst(loop->edges); n; n = ListNext(n)) {
    int r = EdgeRayCrossingsAtAngle(NodeEdge(n), p, cs, sn, flag);
    if (r < 0) return r;
    sum += r;
  }
  return sum;
}

int RegionRayCrossings(const GeoRegion* region, const GeoPoint& p, bool flag) {
  if (!region) return 0;
  int sum = 0;
  for (GeoListNode* n = ListFirst(region->loops); n; n = ListNext(n)) {
    int r = LoopRayCrossings(NodeLoop(n), p, flag);
    if (r < 0) return r;
    sum += r;
  }
  return sum;
}

int RegionRayCrossingsAtAngle(const GeoRegion* region, const GeoPoint& p, double cs, double sn,
                              bool flag) {
  if (!region) return 0;
  int sum = 0;
  for (GeoListNode* n = ListFirst(region->loops); n; n = ListNext(n)) {
    int r = LoopRayCrossingsAtAngle(NodeLoop(n), p, cs, sn, flag);
    if (r < 0) return r;
    sum += r;
  }
  return sum;
}

double EdgeSize(const GeoEdge* e) { return e ? CurveSize(e->curve) : -1; }

GeoEdge* LastSizedEdge(const GeoLoop* loop) {
  if (!loop) return nullptr;
  for (GeoListNode* n = ListLast(loop->edges); n; n = ListPrev(n))
    if (EdgeSize(NodeEdge(n)) > 0) return NodeEdge(n);
  return nullptr;
}

}  // namespace orvel
