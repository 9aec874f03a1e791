// Loop intersection records and the ray tools built on them.
#include "geomkernel/loops/LoopIntersections.h"

#include <cmath>
#include <numbers>

#include "geomkernel/curves/CurveConstruct.h"
#include "geomkernel/curves/CurveIntersect.h"
#include "geomkernel/curves/CurveMeasures.h"
#include "geomkernel/curves/CurveQueries.h"
#include "geomkernel/curves/CurveSupport.h"
#include "geomkernel/loops/LoopMeasures.h"
#include "geomkernel/loops/LoopPositions.h"
#include "geomkernel/numerics/GeoAlloc.h"
#include "geomkernel/numerics/GeoList.h"
#include "geomkernel/numerics/GeoTolerance.h"

namespace orvel {

namespace {

// Times GeoResolution: list neighbours crossing this near both ends' parameters meet at the joint.
constexpr double kJointResolutions = 10;

IntersectionRef* RefAt(const GeoListNode* n) { return static_cast<IntersectionRef*>(ListData(n)); }

/// Appends (a, b, x), taking x; frees x and answers false when no record can be made.
bool AppendRef(GeoList* out, GeoEdge* a, GeoEdge* b, CurveIntersection* x) {
  IntersectionRef* r = NewIntersectionRef(a, b, x);
  if (!r) {
    FreeIntersection(x);
    return false;
  }
  if (!ListAppend(out, r)) {
    // From here the record owns x, so freeing the record frees x too. Freeing x separately would
    // free it twice.
    FreeIntersectionRef(r);
    return false;
  }
  return true;
}

/// Intersections of c1 with c2 into a fresh list; null when the list cannot be made. *count
/// receives the producer's count (negative for coincident curves).
GeoList* Intersect(const GeoCurve* c1, const GeoCurve* c2, bool raw, int* count) {
  // When no list can be made, *count keeps the caller's value, so callers test the list before the
  // count.
  GeoList* xs = ListNew();
  if (!xs) return nullptr;
  *count = raw ? IntersectCurvesRaw(c1, c2, xs) : IntersectCurves(c1, c2, xs);
  return xs;
}

/// For a coincident pair: the edge's ends that lie ahead on K, as stretch-end records.
int CoincidentEndRecords(const GeoCurve* k, GeoEdge* edge, bool atStart, GeoList* out) {
  int taken = 0;
  for (int end = 0; end < 2; ++end) {
    GeoPoint p;
    if (!(end == 0 ? EdgeStartPoint(edge, &p) : EdgeEndPoint(edge, &p))) continue;
    CurveParam t1;
    GeoPoint foot;
    if (!ProjectPointOnCurve(k, p, &t1, &foot)) continue;
    // With atStart an edge end at K's origin still counts, down to -GeoResolution. Without it the
    // end must lie at least GeoResolution ahead.
    if (t1.t < (atStart ? -GeoResolution : GeoResolution)) continue;
    CurveIntersection* x = NewIntersectionRecord();
    if (!x) continue;
    // The edge's own end parameter is exact, so only the position on K comes from the projection.
    CurveParam t2 = end == 0 ? EdgeStartParam(edge) : EdgeEndParam(edge);
    x->pt = p;
    x->t1 = t1.t;
    x->j1 = t1.j;
    x->t2 = t2.t;
    x->j2 = t2.j;
    x->dist = 0;
    // Type -2 marks the end of a coincident stretch. CurveEdgeIntersections, RayPasses and
    // EdgePairIntersections treat it differently from a crossing.
    x->type = -2;
    if (AppendRef(out, nullptr, edge, x)) ++taken;
  }
  return taken;
}

// Side 1 asks for hits ahead, any other value for hits behind. A hit at the origin passes for both
// sides, except a stretch end, which passes for neither there.
bool RayPasses(const CurveIntersection* x, int side) {
  const double res = GeoResolution;
  bool atOrigin = x->t1 >= -res && x->t1 <= res && x->type != -2;
  return side == 1 ? (x->t1 > res || atOrigin) : (x->t1 < -res || atOrigin);
}

GeoCurve* RayCurve(const GeoPoint& p, double angle) { return NewLineCurveAtAngle(p, angle); }

/// Ray hits of p at the angle against the loops; the records are turned so that the ray is
/// the first curve and the edge edge B, which is what NearestRayHit reads.
bool RayHitsOf(const GeoLoop* loop, const GeoList* loops, const GeoPoint& p, double angle,
               GeoPoint* aheadPt, EdgeRef* aheadRef, GeoPoint* behindPt, EdgeRef* behindRef) {
  GeoCurve* ray = RayCurve(p, angle);
  GeoList* hits = ray ? ListNew() : nullptr;
  bool found = false;
  if (hits) {
    if (loop) LoopCurveIntersections(loop, ray, true, hits);
    else LoopListCurveIntersections(loops, ray, true, hits);
    for (GeoListNode* n = ListFirst(hits); n; n = ListNext(n)) SwapIntersectionRef(RefAt(n));
    // Succeeds only with a hit on each side. The side behind is not looked at when nothing lies
    // ahead, so its outputs then stay unwritten.
    found = NearestRayHit(hits, 1, aheadPt, aheadRef) && NearestRayHit(hits, 0, behindPt, behindRef);
  }
  ListFreeWith(hits, FreeIntersectionRef);
  FreeCurve(ray);
  return found;
}

/// NearestRayHit ahead of the ray from p against the region, or the one loop.
bool NearestHitAhead(const GeoRegion* region, const GeoLoop* loop, const GeoPoint& p, double angle,
                     GeoPoint* point, EdgeRef* ref) {
  GeoCurve* ray = RayCurve(p, angle);
  GeoList* hits = ray ? ListNew() : nullptr;
  bool found = false;
  if (hits) {
    // Hits of any type count, but without atStart the ordinary ones must lie more than
    // GeoResolution ahead, so an edge through p itself is not reported as its own hit.
    if (region) CurveRegionIntersections(ray, region, true, false, hits);
    else CurveLoopIntersections(ray, loop, true, false, true, hits);
    found = NearestRayHit(hits, 1, point, ref);
  }
  ListFreeWith(hits, FreeIntersectionRef);
  FreeCurve(ray);
  return found;
}

// True when the pair already stands in order, equal parameters included.
bool HitsInRayOrder(void* left, void* right) {
  return static_cast<IntersectionRef*>(left)->x->t1 <= static_cast<IntersectionRef*>(right)->x->t1;
}

/// Hits of the ray from m at the angle against the region (or the one loop); LongestInsideSpan
/// of them into *out. False when the ray meets nothing.
bool InteriorPointFrom(const GeoRegion* region, const GeoLoop* loop, const GeoPoint& m, double angle,
                       GeoPoint* out) {
  GeoCurve* ray = RayCurve(m, angle);
  GeoList* hits = ray ? ListNew() : nullptr;
  bool found = false;
  if (hits) {
    if (region) CurveRegionIntersections(ray, region, false, false, hits);
    else CurveLoopIntersections(ray, loop, false, false, true, hits);
    // Sorted along the ray, the spans origin..hit 1, hit 2..hit 3 ... are the inside ones; in
    // collection order (loop by loop) an island's hits would pair with the outer loop's.
    ListSort(hits, HitsInRayOrder);
    // LongestInsideSpan reads its point as the origin of the ray before overwriting it, so it must
    // start as m. The caller's point is written only on success.
    GeoPoint p = m;
    found = LongestInsideSpan(hits, &p);
    if (found) *out = p;
  }
  ListFreeWith(hits, FreeIntersectionRef);
  FreeCurve(ray);
  return found;
}

}  // namespace

// On success the record owns x but not the edges, which stay with their loops. On failure x is
// still the caller's to free.
IntersectionRef* NewIntersectionRef(GeoEdge* a, GeoEdge* b, CurveIntersection* x) {
  auto* r = static_cast<IntersectionRef*>(GeoAlloc(sizeof(IntersectionRef)));
  if (!r) return nullptr;
  r->edgeA = a;
  r->edgeB = b;
  r->x = x;
  return r;
}

// Takes an untyped pointer so that it can be handed to ListFreeWith as the function that frees
// each item.
void FreeIntersectionRef(void* ref) {
  auto* r = static_cast<IntersectionRef*>(ref);
  if (!r) return;
  FreeIntersection(r->x);
  GeoFree(r);
}

// Exchanges the roles of the two curves: edges and parameters swap, while the point, distance and
// type describe the contact itself and stay.
void SwapIntersectionRef(IntersectionRef* ref) {
  if (!ref) return;
  std::swap(ref->edgeA, ref->edgeB);
  if (!ref->x) return;
  std::swap(ref->x->t1, ref->x->t2);
  std::swap(ref->x->j1, ref->x->j2);
}

// Collects the crossings of k with one edge, with t1 on k and t2 on the edge, and stores the edge
// as edge B. Returns how many records were added to out, which may already hold others.
int CurveEdgeIntersections(const GeoCurve* k, GeoEdge* edge, bool anyType, bool atStart, bool raw,
                           GeoList* out) {
  if (!k || !edge || !edge->curve || !out) return 0;
  int n = 0;
  GeoList* xs = Intersect(k, edge->curve, raw, &n);
  if (!xs) return 0;
  // A negative count means the curves coincide and have no single crossings. The ends of the edge
  // along k stand in for them.
  if (n < 0) {
    ListFreeWith(xs, FreeIntersection);
    return CoincidentEndRecords(k, edge, atStart, out);
  }
  const double res = GeoResolution;
  double s = edge->curve->start.t, e = edge->curve->end.t;
  // Each edge owns its start point and not its end, so a crossing at a joint counts once.
  double lo = edge->sense >= 0 ? s - res : s + res;
  // On a curve from 0 to 1, a forward edge accepts -res to 1 - res and a backward one res to 1 +
  // res. Either way the end where the edge is entered is in and the end where it is left is out.
  double hi = edge->sense >= 0 ? e - res : e + res;
  double ahead = atStart ? -res : res;
  int kept = 0;
  // Each record leaves xs and is then either handed on or freed, so the list is empty at the end
  // and ListFree need not free any records.
  while (GeoListNode* m = ListFirst(xs)) {
    auto* x = static_cast<CurveIntersection*>(ListData(m));
    ListRemoveNode(xs, m);
    bool inRange = x->t2 >= lo && x->t2 <= hi;
    // Without anyType only type 1 counts among the ordinary hits. Stretch ends pass regardless of
    // anyType and atStart, even from the origin of k.
    bool wanted = (x->t1 > ahead && (anyType || x->type == 1)) || (x->type == -2 && x->t1 >= -res);
    if (inRange && wanted) {
      if (AppendRef(out, nullptr, edge, x)) ++kept;
    } else {
      FreeIntersection(x);
    }
  }
  ListFree(xs);
  return kept;
}

int CurveEdgeListIntersections(const GeoCurve* k, const GeoList* edges, bool anyType, bool atStart,
                               bool raw, GeoList* out) {
  int sum = 0;
  for (GeoListNode* n = ListFirst(edges); n; n = ListNext(n))
    sum += CurveEdgeIntersections(k, NodeEdge(n), anyType, atStart, raw, out);
  return sum;
}

int CurveLoopIntersections(const GeoCurve* k, const GeoLoop* loop, bool anyType, bool atStart,
                           bool raw, GeoList* out) {
  return loop ? CurveEdgeListIntersections(k, loop->edges, anyType, atStart, raw, out) : 0;
}

// The hits come loop by loop, not in order along k, so a caller that pairs them has to sort them
// first, as InteriorPointFrom does.
int CurveRegionIntersections(const GeoCurve* k, const GeoRegion* region, bool anyType, bool atStart,
                             GeoList* out) {
  if (!region) return 0;
  int sum = 0;
  for (GeoListNode* n = ListFirst(region->loops); n; n = ListNext(n))
    sum += CurveLoopIntersections(k, NodeLoop(n), anyType, atStart, true, out);
  return sum;
}

// The counterpart of CurveEdgeIntersections with the roles turned: t1 is on the edge, which is
// stored as edge A, and hits on both sides of k's origin are kept. Coincident curves give no
// records.
int EdgeCurveIntersections(GeoEdge* edge, const GeoCurve* k, bool raw, GeoList* out) {
  if (!edge || !edge->curve || !k || !out) return 0;
  int n = 0;
  GeoList* xs = Intersect(edge->curve, k, raw, &n);
  if (!xs) return 0;
  if (n < 0) {
    ListFreeWith(xs, FreeIntersection);
    return 0;
  }
  const double res = GeoResolution;
  double s = edge->curve->start.t, e = edge->curve->end.t;
  int kept = 0;
  while (GeoListNode* m = ListFirst(xs)) {
    auto* x = static_cast<CurveIntersection*>(ListData(m));
    ListRemoveNode(xs, m);
    // Both ends of the edge are accepted here, so a crossing at a joint can be recorded once for
    // each of the two edges that meet there.
    if (x->t1 >= s - res && x->t1 < e + res) {
      if (AppendRef(out, edge, nullptr, x)) ++kept;
    } else {
      FreeIntersection(x);
    }
  }
  ListFree(xs);
  return kept;
}

int LoopCurveIntersections(const GeoLoop* loop, const GeoCurve* k, bool raw, GeoList* out) {
  if (!loop) return 0;
  int sum = 0;
  for (GeoListNode* n = ListFirst(loop->edges); n; n = ListNext(n))
    sum += EdgeCurveIntersections(NodeEdge(n), k, raw, out);
  return sum;
}

int LoopListCurveIntersections(const GeoList* loops, const GeoCurve* k, bool raw, GeoList* out) {
  int sum = 0;
  for (GeoListNode* n = ListFirst(loops); n; n = ListNext(n))
    sum += LoopCurveIntersections(NodeLoop(n), k, raw, out);
  return sum;
}

// LoopCurveIntersections knows only the curve and leaves edge B null, so the edge is filled in
// afterwards.
int LoopEdgeIntersections(const GeoLoop* loop, GeoEdge* edge, GeoList* out) {
  if (!edge || !out) return 0;
  GeoListNode* before = ListLast(out);
  int n = LoopCurveIntersections(loop, edge->curve, false, out);
  // Only the records of this call: a caller's earlier records keep their edges.
  for (GeoListNode* m = before ? ListNext(before) : ListFirst(out); m; m = ListNext(m))
    RefAt(m)->edgeB = edge;
  return n;
}

// Crossings of two edges, e1 as edge A and e2 as edge B. The joint switches drop a crossing at an
// edge's end, on the understanding that the following edge reports it at its start.
int EdgePairIntersections(GeoEdge* e1, GeoEdge* e2, bool dropJoint1, bool dropJoint2, GeoList* out) {
  if (!e1 || !e2 || !e1->curve || !e2->curve || !out) return 0;
  int n = 0;
  GeoList* xs = Intersect(e1->curve, e2->curve, false, &n);
  if (!xs) return 0;
  const double res = GeoResolution;
  double end1 = EdgeEndParam(e1).t, end2 = EdgeEndParam(e2).t;
  // The last edge of an open loop has no follower that could report a crossing at its end, so this
  // one must not be dropped.
  bool openLast1 = e1->owner && !e1->owner->closed && LoopLastEdge(e1->owner) == e1;
  int kept = 0;
  while (GeoListNode* m = ListFirst(xs)) {
    auto* x = static_cast<CurveIntersection*>(ListData(m));
    ListRemoveNode(xs, m);
    // A negative count means coincident curves; whatever they put into the list is freed and
    // nothing is kept.
    bool drop = n < 0;
    if (dropJoint1 && x->type != -2 && std::fabs(x->t1 - end1) <= res && !openLast1) drop = true;
    if (dropJoint2 && x->type != -2 && std::fabs(x->t2 - end2) <= res) drop = true;
    if (drop) FreeIntersection(x);
    else if (AppendRef(out, e1, e2, x)) ++kept;
  }
  ListFree(xs);
  return kept;
}

// Tests every edge of a against every edge of b, so the work grows with the product of their
// numbers. Ends are dropped on both sides, which keeps a crossing at a joint from being reported
// again by the next edge.
int LoopPairIntersections(const GeoLoop* a, const GeoLoop* b, GeoList* out) {
  if (!a || !b) return 0;
  int sum = 0;
  for (GeoListNode* n = ListFirst(a->edges); n; n = ListNext(n))
    for (GeoListNode* m = ListFirst(b->edges); m; m = ListNext(m))
      sum += EdgePairIntersections(NodeEdge(n), NodeEdge(m), true, true, out);
  return sum;
}

int LoopSelfIntersections(const GeoLoop* loop, GeoList* out) {
  if (!loop || !out) return 0;
  const double joint = kJointResolutions * GeoResolution;
  int sum = 0;
  for (GeoListNode* n = ListFirst(loop->edges); n; n = ListNext(n)) {
    GeoEdge* e1 = NodeEdge(n);
    // Starting after n takes each pair once and never tests an edge against itself.
    for (GeoListNode* m = ListNext(n); m; m = ListNext(m)) {
      GeoEdge* e2 = NodeEdge(m);
      GeoListNode* before = ListLast(out);
      sum += EdgePairIntersections(e1, e2, true, true, out);
      // Only list neighbours need the extra step. The closing joint between the first and the last
      // edge lies at the last edge's end, where dropJoint2 has already removed it.
      if (m != ListNext(n)) continue;
      // List neighbours always meet at their common joint; that contact is no crossing.
      double end1 = EdgeEndParam(e1).t, start2 = EdgeStartParam(e2).t;
      for (GeoListNode* r = before ? ListNext(before) : ListFirst(out); r;) {
        GeoListNode* next = ListNext(r);
        const CurveIntersection* x = RefAt(r)->x;
        // Both parameters must be at the joint. Neighbours that cross again elsewhere, or touch
        // with only one of them at its end, keep that record.
        if (std::fabs(x->t1 - end1) <= joint && std::fabs(x->t2 - start2) <= joint) {
          FreeIntersectionRef(RefAt(r));
          ListRemoveNode(out, r);
          --sum;
        }
        r = next;
      }
    }
  }
  return sum;
}

// Expects the ray as the first curve and the edge as edge B, so records from
// EdgeCurveIntersections must be swapped beforehand. With no output wanted it answers true without
// reading the records.
bool NearestRayHit(const GeoList* records, int side, GeoPoint* point, EdgeRef* ref) {
  if (!point && !ref) return true;
  const IntersectionRef* best = nullptr;
  for (GeoListNode* n = ListFirst(records); n; n = ListNext(n)) {
    const IntersectionRef* r = RefAt(n);
    if (!r->x || !RayPasses(r->x, side)) continue;
    // The smallest t1 wins, and of equal ones the first in the list: with hits at 2 and 5 ahead,
    // it is the one at 2.
    if (!best || r->x->t1 < best->x->t1) best = r;
  }
  if (!best) return false;
  if (point) *point = best->x->pt;
  if (ref) {
    ref->edge = best->edgeB;
    ref->pos = MakeParam(best->x->t2, best->x->j2);
  }
  return true;
}

bool RayHitOfRegion(const GeoRegion* region, const GeoPoint& p, double angle, GeoPoint* point,
                    EdgeRef* ref) {
  return region && NearestHitAhead(region, nullptr, p, angle, point, ref);
}

bool RayHitOfLoop(const GeoLoop* loop, const GeoPoint& p, double angle, GeoPoint* point,
                  EdgeRef* ref) {
  return loop && NearestHitAhead(nullptr, loop, p, angle, point, ref);
}

// True only when the loop is hit both ahead of p and behind it; p on an edge can serve for both,
// as RayPasses lets a hit at the origin count on either side.
bool RayHitsOfLoop(const GeoLoop* loop, const GeoPoint& p, double angle, GeoPoint* aheadPt,
                   EdgeRef* aheadRef, GeoPoint* behindPt, EdgeRef* behindRef) {
  if (!loop) return false;
  return RayHitsOf(loop, nullptr, p, angle, aheadPt, aheadRef, behindPt, behindRef);
}

bool RayHitsOfLoopList(const GeoList* loops, const GeoPoint& p, double angle, GeoPoint* aheadPt,
                       EdgeRef* aheadRef, GeoPoint* behindPt, EdgeRef* behindRef) {
  return RayHitsOf(nullptr, loops, p, angle, aheadPt, aheadRef, behindPt, behindRef);
}

// Finds the first and the last record in the order of the loop, not along the other curve. It
// therefore needs edge A and t1 to be on the loop, and skips records without an edge A. A single
// hit is both first and last.
bool ExtremeHitsAlongLoop(const GeoList* records, GeoPoint* lastPt, EdgeRef* lastRef,
                          GeoPoint* firstPt, EdgeRef* firstRef) {
  const IntersectionRef* first = nullptr;
  const IntersectionRef* last = nullptr;
  auto pos = [](const IntersectionRef* r) { return MakeParam(r->x->t1, r->x->j1); };
  for (GeoListNode* n = ListFirst(records); n; n = ListNext(n)) {
    const IntersectionRef* r = RefAt(n);
    if (!r->edgeA || !r->x) continue;
    if (!first || CompareLoopPositions(r->edgeA, pos(r), first->edgeA, pos(first)) < 0) first = r;
    if (!last || CompareLoopPositions(r->edgeA, pos(r), last->edgeA, pos(last)) > 0) last = r;
  }
  if (!first) return false;
  if (lastPt) *lastPt = last->x->pt;
  if (lastRef) *lastRef = EdgeRef{last->edgeA, pos(last)};
  if (firstPt) *firstPt = first->x->pt;
  if (firstRef) *firstRef = EdgeRef{first->edgeA, pos(first)};
  return true;
}

bool CircleHitsOfLoop(const GeoLoop* loop, const GeoPoint& centre, double radius, GeoPoint* lastPt,
                      EdgeRef* lastRef, GeoPoint* firstPt, EdgeRef* firstRef) {
  if (!loop) return false;
  GeoCurve* circle = NewCircleCurve(centre, radius);
  GeoList* hits = circle ? ListNew() : nullptr;
  bool found = false;
  if (hits) {
    // This call stores the loop's edge as edge A, the layout ExtremeHitsAlongLoop reads, so no
    // swap is needed.
    LoopCurveIntersections(loop, circle, true, hits);
    found = ExtremeHitsAlongLoop(hits, lastPt, lastRef, firstPt, firstRef);
  }
  ListFreeWith(hits, FreeIntersectionRef);
  FreeCurve(circle);
  return found;
}

// The point goes in as the origin of the ray and comes out as the middle of the longest span.
// Without hits it is left unchanged and the answer is false.
bool LongestInsideSpan(const GeoList* hits, GeoPoint* point) {
  GeoListNode* n = ListFirst(hits);
  if (!n || !point) return false;
  // The hits stay in the order they were collected, not sorted along the ray.
  const CurveIntersection* h1 = RefAt(n)->x;
  double best = std::fabs(h1->t1);
  GeoPoint origin = *point;
  MidPoint(origin, h1->pt, point);
  // Hits are taken in pairs after the first one. With hits at 2, 5 and 9 the spans are 0 to 2 and
  // 5 to 9, so the second wins with length 4; the stretch from 2 to 5 is skipped as outside. A
  // last hit without a partner is ignored.
  for (n = ListNext(n); n && ListNext(n); n = ListNext(ListNext(n))) {
    const CurveIntersection* a = RefAt(n)->x;
    const CurveIntersection* b = RefAt(ListNext(n))->x;
    double span = std::fabs(b->t1 - a->t1);
    if (span > best) {
      best = span;
      MidPoint(a->pt, b->pt, point);
    }
  }
  return true;
}

// Shoots from the middle of one edge of the first loop after another until a ray meets something.
// The hits are taken from the whole region, so the spans also end at its other loops.
bool RegionInteriorPoint(const GeoRegion* region, GeoPoint* out) {
  if (!region || !out) return false;
  const GeoLoop* first = static_cast<const GeoLoop*>(ListFirstData(region->loops));
  if (!first) return false;
  for (GeoListNode* n = ListFirst(first->edges); n; n = ListNext(n)) {
    GeoPoint m, t;
    if (!EdgeMidPointTangent(NodeEdge(n), &m, &t)) continue;
    // Along the edge's left normal: into the region for its counter-clockwise outer loop.
    if (InteriorPointFrom(region, nullptr, m, VectorAngle(t) + std::numbers::pi / 2, out)) return true;
  }
  return false;
}

// Tries a single edge, the one LastSizedEdge picks. The quarter turn to the left points inside
// only when the loop runs counter-clockwise.
bool LoopInteriorPoint(const GeoLoop* loop, GeoPoint* out) {
  if (!loop || !out) return false;
  GeoEdge* e = LastSizedEdge(loop);
  GeoPoint m, t;
  if (!e || !EdgeMidPointTangent(e, &m, &t)) return false;
  return InteriorPointFrom(nullptr, loop, m, VectorAngle(t) + std::numbers::pi / 2, out);
}

// Extends or shortens the last edge of loop1 and the first edge of loop2 to a common crossing, or
// else adds a straight line between their ends to loop1. The two loops stay separate objects.
bool JoinLoopEnds(GeoLoop* loop1, GeoLoop* loop2, bool rightTurn) {
  GeoEdge* last = LoopLastEdge(loop1);
  GeoEdge* first = LoopFirstEdge(loop2);
  GeoPoint P1, T1, P2, T2;
  if (!last || !first || !EdgeEndPointTangent(last, &P1, &T1) ||
      !EdgeStartPointTangent(first, &P2, &T2))
    return false;
  const double res = GeoResolution;
  double cross = T1.x * T2.y - T1.y * T2.x;
  // A negative cross product means a turn to the right: T1 = (1, 0) and T2 = (0, -1) give -1. With
  // rightTurn such a corner is left as it is, and the answer only tells whether the ends already
  // meet.
  if (rightTurn && cross < -res) return PointsCoincide(P1, P2);
  GeoPoint X;
  // The cross product grows with the lengths of both tangents, so the limit for parallel
  // directions is scaled by them.
  double scale = (std::fabs(T1.x) + std::fabs(T1.y)) * (std::fabs(T2.x) + std::fabs(T2.y));
  if (std::fabs(cross) > res * scale) {
    // Crossing of the two tangent lines P1 + u T1 and P2 + v T2.
    GeoPoint d;
    SubtractPoints(P2, P1, &d);
    // For P1 = (0, 0), T1 = (1, 0), P2 = (3, 2) and T2 = (0, 1), cross is 1 and u = (3 * 1 - 2 *
    // 0) / 1 = 3, which puts X at (3, 0).
    double u = (d.x * T2.y - d.y * T2.x) / cross;
    AddScaledVector(P1, T1, u, &X);
  } else {
    // Nearly parallel tangents have no usable crossing and would divide by almost zero, so the
    // middle between the ends is the target instead.
    MidPoint(P1, P2, &X);
  }
  int count = 0;
  GeoList* xs = Intersect(last->curve, first->curve, true, &count);
  // Two curves can cross several times; the crossing nearest to X is the one that continues the
  // ends most naturally.
  const CurveIntersection* best = nullptr;
  double bestD = 0;
  for (GeoListNode* n = ListFirst(xs); n; n = ListNext(n)) {
    auto* x = static_cast<CurveIntersection*>(ListData(n));
    double d = PointDistance2(x->pt, X);
    if (!best || d < bestD) {
      best = x;
      bestD = d;
    }
  }
  if (count >= 0 && best) {
    CurveParam p1 = MakeParam(best->t1, best->j1), p2 = MakeParam(best->t2, best->j2);
    // The new range may take two edges. The additional one goes in front of the given edge, so
    // last remains the last edge of loop1, and for loop2 it becomes the new first edge.
    GeoEdge* extra1 = SplitEdgeAtSeam(last, nullptr, &p1);
    if (extra1 && extra1 != last) InsertEdgeAtNode(loop1, EdgeNode(last), extra1, true);
    GeoEdge* extra2 = SplitEdgeAtSeam(first, &p2, nullptr);
    if (extra2 && extra2 != first) InsertEdgeInLoop(loop2, extra2, true);
    UpdateLoopBox(loop1);
    UpdateLoopBox(loop2);
  } else {
    // Without a crossing, or with coincident curves, neither old edge is altered. The line is
    // freed here when the loop does not take it.
    GeoCurve* bridge = NewLineCurve(P1, P2);
    if (bridge && !AddEdgeForCurve(loop1, bridge, 1, TurnUnknown, true)) FreeCurve(bridge);
  }
  ListFreeWith(xs, FreeIntersection);
  return true;
}

}  // namespace orvel
