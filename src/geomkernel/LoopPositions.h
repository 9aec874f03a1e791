// Lengths and positions along loops: edge and span lengths, the order of two positions (also for
// links, which the link graph keeps sorted along their loop), and the copy of the part of a loop
// between two positions that link tracing uses to cut loops into pieces.
#pragma once

#include "geomkernel/GeoLoop.h"

namespace orvel {

/// Curve length between the two parameters (null: the edge's own start / end).
double EdgeLength(const GeoEdge* edge, const CurveParam* from, const CurveParam* to);
double LoopLengthBetween(const GeoLoop* loop, const EdgeRef* from, const EdgeRef* to);
/// -1 when A's position comes before B's along the loop, 1 after, 0 when they coincide.
int CompareLoopPositions(const GeoEdge* a, const CurveParam& pa, const GeoEdge* b,
                         const CurveParam& pb);
int CompareEdgeRefs(const EdgeRef& a, const EdgeRef& b);
/// 1 when A comes before B along their loop, -1 after, 0 same place (note the sign).
int CompareLinkPositions(const GeoLink* a, const GeoLink* b);
/// Inserts the link before the first link it precedes (the list is made when missing).
void AddLinkInOrder(GeoLoop* loop, GeoLink* link);
/// Appends copies of the part of B's loop from A's position to B's position; false when an
/// edge already marked with the mask had to be skipped.
bool SubLoopBetween(GeoEdge* a, const CurveParam* pa, GeoEdge* b, const CurveParam* pb,
                    uint32_t mask, GeoList* out);
/// Chords approximating the edge's piece within the tolerance (null from t = 0, null to t = 1).
int EdgeSegmentCount(const GeoEdge* edge, const double* from, const double* to, double tolerance);

}  // namespace orvel
