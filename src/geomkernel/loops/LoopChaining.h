// Chaining and nesting: turns an unordered list of trimmed curves into closed loops by joining
// ends within a gap, makes joined curves meet exactly, and nests closed loops into regions (an
// outer counter-clockwise loop with the clockwise islands directly inside it).
//
// AttachCode: 10 the chain's end meets the curve's start, 11 the chain's end meets the curve's
// end, 0 the chain's start meets the curve's start, 1 the chain's start meets the curve's end;
// -1 lets AttachCurveToChain test the four cases itself in that order.
#pragma once

#include "geomkernel/loops/GeoLoop.h"

namespace orvel {

GeoList* ChainCurvesIntoRegions(GeoList* curves, GeoCurve* first, double gap, GeoList* regions);
GeoRegion* RegionFromCurves(GeoList* curves, GeoCurve* first, double gap);
GeoList* ChainCurvesIntoLoops(GeoRegion* owner, GeoList* curves, GeoCurve* first,
                              bool dissolveOpen, double gap);
GeoLoop* BuildLoopFromCurves(GeoRegion* owner, GeoList* curves, GeoCurve* first, double gap);
GeoLoop* LoopFromPcurve(GeoRegion* owner, GeoCurve* pcurve);
bool GrowChain(GeoLoop* loop, GeoList* curves, GeoCurve* first, double gap);
GeoListNode* NearestCurveToChain(const GeoList* curves, const GeoPoint& chainStart,
                                 const GeoPoint& chainEnd, GeoPoint* curveStart,
                                 GeoPoint* curveEnd, double* dist, int* code);
/// The least distance of a curve's ends (cs, ce) to the chain's ends (S, E) and its attach
/// code; the first of equal distances in the order 10, 11, 0, 1 wins.
void MeasureChainEnds(const GeoPoint& S, const GeoPoint& E, const GeoPoint& cs, const GeoPoint& ce,
                      double* best, int* code);
GeoEdge* AttachCurveToChain(GeoLoop* loop, GeoCurve* curve, GeoPoint* chainStart,
                            GeoPoint* chainEnd, const GeoPoint* curveStart,
                            const GeoPoint* curveEnd, int code, double gap);
GeoEdge* AddCurveToLoop(GeoLoop* loop, GeoCurve* curve, double gap);
void DissolveLoop(GeoLoop* loop, GeoList* curves);
void DissolveRegion(GeoRegion* region, GeoList* curves);
void PickOuterLoop(GeoList* loops);
/// One region per outer loop appended (list new when null); used loops leave the input list.
GeoList* NestLoops(GeoList* loops, GeoList* regions);
double ConnectLoopEdges(GeoLoop* loop, double gap);
/// ConnectLoopEdges for a caller that does not want the distances closed (none are measured).
void JoinLoopEdges(GeoLoop* loop, double gap);
/// JoinLoopEdges where a joint's ends do not already meet exactly; joints that do are left as
/// they are.
void JoinLoopEdgesApart(GeoLoop* loop, double gap);
double ConnectRegionLoopEdges(GeoRegion* region, double gap);
double ConnectEdgeList(GeoList* edges, double gap);
double ConnectEdgePair(GeoEdge* a, GeoEdge* b);
GeoLoop* JoinLoops(GeoLoop* a, GeoLoop* b);
void RemoveShortEdges(GeoList* edges, double tolerance);
GeoList* ChainEdgesGreedy(GeoList* curves, double gap);
bool ChainEdgeList(GeoList* edges, double gap, GeoList* out);
void OrderLoopsByNearest(GeoList* loops, const GeoPoint* start);
void OrderEdgesByNearest(GeoList* edges, const GeoPoint* start);
GeoList* MergeLoopChains(GeoList* loops);

}  // namespace orvel
