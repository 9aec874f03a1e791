// Loop tracing and nesting: once a link graph is built and classified, the wanted parts of the
// loops are the spans between consecutive links whose flags satisfy a predicate. These routines
// collect such spans, trace them end to end into new loops, merge open results that continue
// one another, combine the offset loops of a region and group closed loops into regions.
#pragma once

#include "geomkernel/loops/GeoLoop.h"

namespace orvel {

struct LinkSpan {
  GeoEdge* startEdge;
  CurveParam startParam;
  GeoEdge* endEdge;
  CurveParam endParam;
  GeoPoint startPoint;
  GeoPoint endPoint;
};

using SpanPredicate = bool (*)(const GeoLink* a, const GeoLink* b);
bool InsideOrSameSpan(const GeoLink* a, const GeoLink* b);
bool InsideSpan(const GeoLink* a, const GeoLink* b);
bool CombinedSpan(const GeoLink* a, const GeoLink* b);
bool OffsetSpan(const GeoLink* a, const GeoLink* b);
bool OutsideSpan(const GeoLink* a, const GeoLink* b);

void CollectLoopLinks(GeoLoop* loop, SpanPredicate predicate, GeoList* spans);
/// Traces the spans (consumed) into loops appended to out (new when null).
GeoList* TraceSpans(GeoList* spans, GeoList* out);
GeoList* TraceLinkedLoops(GeoList* pieces, GeoList* out);
/// The loop that TraceSpans makes of one span over the whole of a closed loop without links,
/// from its first edge's start to its last edge's end, made without copying: the edges move to
/// the new loop, whose signed area goes to *area. Null, and the loop untouched, where the trace
/// would drop an edge or give no closed loop of some area. knownArea, when given, is the loop's
/// signed area as an earlier trace of the same edges measured it: it stands for the sum, which
/// is not taken again, and goes to *area.
GeoLoop* TraceWholeLoop(GeoLoop* loop, double* area, const double* knownArea = nullptr);
void MergeTouchingLoops(GeoList* loops, GeoListNode* afterNode, double maxGap, double maxCross);
GeoList* CombineOffsetLoops(GeoList* loops, GeoList* out);
GeoList* TraceLinkedIntersection(GeoRegion* a, GeoRegion* b, GeoList* out);
/// Nests the closed loops of the list (consumed) into regions appended to out.
GeoList* NestLoopsIntoRegions(GeoList* loops, GeoList* out);

}  // namespace orvel
