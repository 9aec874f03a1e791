// Link classification: decides whether each span between two consecutive links of a loop lies
// inside, outside or along the other loop or region, and writes it into the link flags. The
// offset trimming (offsets/OffsetTrim.h) classifies the spans of an offset's pieces with the
// same span points.
#pragma once

#include "geomkernel/loops/GeoLoop.h"

namespace orvel {

/// Whether p lies within tol of the edge's start (end) parameter.
bool ParamAtEdgeStart(const GeoEdge* e, const CurveParam& p, double tol);
bool ParamAtEdgeEnd(const GeoEdge* e, const CurveParam& p, double tol);

GeoListNode* PrevDistinctLink(const GeoList* links, GeoListNode* node);
GeoListNode* NextDistinctLink(const GeoList* links, GeoListNode* node);
bool SpanBeforePoint(const GeoLoop* loop, GeoListNode* node, GeoPoint* out);
bool SpanAfterPoint(const GeoLoop* loop, GeoListNode* node, GeoPoint* out);
int SideCodeOfLoop(const GeoLoop* loop, const GeoPoint& p);
void ClassifyLinkSpans(GeoRegion* a, GeoRegion* b);
void ClassifyLinkSides(GeoLoop* loop);
/// Whether a closed loop of lines and arcs turns left or goes straight everywhere (along its
/// arcs and at its joints) and all the way round exactly once: then it is convex and simple,
/// and no two of its edges meet away from their joints. False for any other loop.
bool IsConvexLoop(const GeoLoop* loop);
void BuildLinkGraph(GeoRegion* a, GeoRegion* b);

}  // namespace orvel
