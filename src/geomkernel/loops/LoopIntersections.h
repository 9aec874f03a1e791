// Intersections of a curve with the edges of a loop or region, tied to the edge they lie on, and
// the ray tools built from them: the nearest hit of a ray, a point inside a loop or region, the
// extreme hits of a circle along a loop, and the joining of one loop's end to another's start.
//
// Every crossing is kept as an IntersectionRef: which edge (A, B or both) carried which curve of
// the intersection. (null, edge, x) records have the free curve first (t1 on it, t2 on the
// edge); (edge, null, x) records have the edge's curve first. A ray is a line curve of length
// GetToleranceFactor() (GeoTolerance / GeoResolution): t1 on it is measured in units of that
// length, and the raw intersection uses the whole carrier, so the ray has no length limit.
#pragma once

#include "geomkernel/curves/CurveIntersection.h"
#include "geomkernel/loops/GeoLoop.h"

namespace orvel {

struct IntersectionRef {
  GeoEdge* edgeA;         // edge whose curve was the first curve of the intersection, or null
  GeoEdge* edgeB;         // edge whose curve was the second curve, or null
  CurveIntersection* x;   // owned
};

/// A record owning x; null when out of memory (x is then not taken).
IntersectionRef* NewIntersectionRef(GeoEdge* a, GeoEdge* b, CurveIntersection* x);
/// Frees the intersection and the record; the list destructor of every list of such records.
void FreeIntersectionRef(void* ref);
/// Exchanges edge A and edge B and the two parameters of the intersection.
void SwapIntersectionRef(IntersectionRef* ref);

/// Crossings of the free curve K with the edge, as (null, edge, x). Each edge owns its start
/// and not its end; only crossings ahead of K's start (t1 > GeoResolution, or > -GeoResolution
/// with atStart) count, transversal ones unless anyType is set, and the ends of a stretch
/// where K runs along the edge. Returns the number appended.
int CurveEdgeIntersections(const GeoCurve* k, GeoEdge* edge, bool anyType, bool atStart, bool raw,
                           GeoList* out);
int CurveEdgeListIntersections(const GeoCurve* k, const GeoList* edges, bool anyType, bool atStart,
                               bool raw, GeoList* out);
int CurveLoopIntersections(const GeoCurve* k, const GeoLoop* loop, bool anyType, bool atStart,
                           bool raw, GeoList* out);
/// Over every loop of the region, always with the raw intersection.
int CurveRegionIntersections(const GeoCurve* k, const GeoRegion* region, bool anyType, bool atStart,
                             GeoList* out);
/// Crossings of the edge's curve with K inside the edge's range, as (edge, null, x); a
/// coincident pair adds nothing.
int EdgeCurveIntersections(GeoEdge* edge, const GeoCurve* k, bool raw, GeoList* out);
int LoopCurveIntersections(const GeoLoop* loop, const GeoCurve* k, bool raw, GeoList* out);
int LoopListCurveIntersections(const GeoList* loops, const GeoCurve* k, bool raw, GeoList* out);
/// Crossings of the curve of `edge` with the loop, each record's edge B set to `edge`.
int LoopEdgeIntersections(const GeoLoop* loop, GeoEdge* edge, GeoList* out);
/// Crossings of two edges; with a drop flag a crossing at that edge's end (its joint) is left
/// out, except at the end of the last edge of an open loop for edge 1.
int EdgePairIntersections(GeoEdge* e1, GeoEdge* e2, bool dropJoint1, bool dropJoint2, GeoList* out);
int LoopPairIntersections(const GeoLoop* a, const GeoLoop* b, GeoList* out);
/// Each edge against every later edge; contacts at the joint of list neighbours are left out.
int LoopSelfIntersections(const GeoLoop* loop, GeoList* out);

/// Side 1: the record nearest ahead of the ray's start; side 0: the one farthest behind it.
/// The point and the position on edge B (t2, j2) are written. False, outputs untouched, when no
/// record passes; true at once when both outputs are null.
bool NearestRayHit(const GeoList* records, int side, GeoPoint* point, EdgeRef* ref);
/// Nearest hit ahead of the ray from p at the angle (radians) with the region's / loop's edges.
bool RayHitOfRegion(const GeoRegion* region, const GeoPoint& p, double angle, GeoPoint* point,
                    EdgeRef* ref);
bool RayHitOfLoop(const GeoLoop* loop, const GeoPoint& p, double angle, GeoPoint* point,
                  EdgeRef* ref);
/// The nearest hit ahead (first pair) and behind (second pair) of the ray from p; true when
/// both exist.
bool RayHitsOfLoop(const GeoLoop* loop, const GeoPoint& p, double angle, GeoPoint* aheadPt,
                   EdgeRef* aheadRef, GeoPoint* behindPt, EdgeRef* behindRef);
bool RayHitsOfLoopList(const GeoList* loops, const GeoPoint& p, double angle, GeoPoint* aheadPt,
                       EdgeRef* aheadRef, GeoPoint* behindPt, EdgeRef* behindRef);
/// Of records made by EdgeCurveIntersections: the last hit along the loop into the first pair,
/// the first hit into the second; false when there is none.
bool ExtremeHitsAlongLoop(const GeoList* records, GeoPoint* lastPt, EdgeRef* lastRef,
                          GeoPoint* firstPt, EdgeRef* firstRef);
/// ExtremeHitsAlongLoop of the full circle of the radius about the centre against the loop.
bool CircleHitsOfLoop(const GeoLoop* loop, const GeoPoint& centre, double radius, GeoPoint* lastPt,
                      EdgeRef* lastRef, GeoPoint* firstPt, EdgeRef* firstRef);

/// Of ray hits in list order: the middle of the longest inside span (origin to hit 1, then
/// hits 2-3, 4-5 ...) replaces *point (the origin on entry). False for an empty list.
bool LongestInsideSpan(const GeoList* hits, GeoPoint* point);
/// A point inside the region, from rays along the left normals of its first loop's edges;
/// false when no ray meets the region.
bool RegionInteriorPoint(const GeoRegion* region, GeoPoint* out);
/// One attempt from the loop's last sized edge; writes the point and answers true when the ray
/// meets the loop.
bool LoopInteriorPoint(const GeoLoop* loop, GeoPoint* out);

/// Joins loop 1's end to loop 2's start at the crossing of their end edges nearest the aim
/// point, or by a line when they do not cross. With rightTurn set and a right turn between the
/// two, nothing is joined and the answer is whether the ends already meet.
bool JoinLoopEnds(GeoLoop* loop1, GeoLoop* loop2, bool rightTurn);

}  // namespace orvel
