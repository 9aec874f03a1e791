// Ray crossings and sizes of edges, loops and regions.
#include "geomkernel/loops/LoopMeasures.h"

namespace orvel {

// Crossings add up from edge to loop to region, a null at each level counting as 0, while a
// negative code from one curve replaces the whole sum.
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
    // A negative value is a code, not a count; adding it would spoil the sum, so the first one met
    // goes up unchanged and ClassifyByRays can act on it.
    if (r < 0) return r;
    sum += r;
  }
  return sum;
}

// cs and sn are the cosine and sine of the ray's angle.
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
    // ClassifyPointInRegion reads only the parity: crossing the outer loop once and a hole once
    // gives 2, so outside.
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

// The -1 for a null edge fails LastSizedEdge's test just as size 0 does.
double EdgeSize(const GeoEdge* e) { return e ? CurveSize(e->curve) : -1; }

GeoEdge* LastSizedEdge(const GeoLoop* loop) {
  if (!loop) return nullptr;
  for (GeoListNode* n = ListLast(loop->edges); n; n = ListPrev(n))
    if (EdgeSize(NodeEdge(n)) > 0) return NodeEdge(n);
  return nullptr;
}

}  // namespace orvel
