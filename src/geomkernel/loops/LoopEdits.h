// In-place changes of loops and regions that keep a loop a loop: reversing and orienting,
// restarting a closed loop at a position, trimming, replacing a span by a line, splitting by side
// marks, flag operations and rigid moves.
#pragma once

#include "geomkernel/loops/GeoLoop.h"

namespace orvel {

void ReverseLoop(GeoLoop* loop);
void ReverseRegionLoops(GeoRegion* region);
/// For a closed loop: reversed when its orientation differs from the wish (a flat loop counts as
/// not counter-clockwise).
void OrientLoop(GeoLoop* loop, bool wantCcw);
bool OrientOpenLoopTowards(GeoLoop* loop, const GeoPoint& p);
bool StartLoopAt(GeoLoop* loop, const EdgeRef* ref);
bool StartLoopAtNearestPoint(GeoLoop* loop, const GeoPoint& p, bool withEnds, GeoPoint* out);
bool StartLoopAtEdge(GeoLoop* loop, GeoEdge* edge);
bool StartLoopAtNearestEdge(GeoLoop* loop, const GeoPoint& p);
bool StartLoopAtEdgeMiddle(GeoLoop* loop, GeoEdge* edge, const GeoPoint* p);
GeoEdge* SplitLoopAtNearestPoint(GeoLoop* loop, const GeoPoint& p, GeoPoint* out);
/// Cuts the edge at the position; returns the inserted first part, null at an edge end.
GeoEdge* SplitEdgeAtRef(GeoLoop* loop, const EdgeRef& ref);
/// Cuts the loop down to the part between the two positions; returns the new closed flag.
bool TrimLoop(GeoLoop* loop, GeoEdge* s, const CurveParam* p, GeoEdge* f, const CurveParam* q);
bool TrimLoopBetween(GeoLoop* loop, GeoEdge* a, const CurveParam& pa, GeoEdge* b,
                     const CurveParam& pb);
void ReplaceSpanByLine(GeoLoop* loop, GeoEdge* a, const CurveParam& pa, GeoEdge* b,
                       const CurveParam& pb);
GeoLoop* CopyLoopStarting(const GeoLoop* loop, const GeoPoint* p, const EdgeRef* ref);
GeoList* SplitLoopBySideMarks(const GeoLoop* loop);
void MarkRegionEdges1(void* region);
void MarkRegionEdges2(void* region);
void OrRegionEdgeFlags(GeoRegion* region, uint32_t mask);
void OrLoopEdgeFlags(GeoLoop* loop, uint32_t mask);
void OrEdgeFlags(GeoList* edges, uint32_t mask);
void ClearRegionEdgeFlags(GeoRegion* region);
void OrLoopFlags(GeoLoop* loop, uint32_t mask);
void OrRegionLoopFlags(GeoRegion* region, uint32_t mask);
void ClearRegionLoopFlags(GeoRegion* region);
void TranslateLoop(GeoLoop* loop, const GeoPoint& v);
void TranslateRegion(GeoRegion* region, const GeoPoint& v);
void RotateLoop(GeoLoop* loop, const GeoPoint& centre, double angle);
void RotateLoopCS(GeoLoop* loop, const GeoPoint& centre, double cs, double sn);
void RotateRegion(GeoRegion* region, const GeoPoint& centre, double angle);
void MirrorLoopInLine(GeoLoop* loop, const GeoPoint& q, const GeoPoint& n);

}  // namespace orvel
