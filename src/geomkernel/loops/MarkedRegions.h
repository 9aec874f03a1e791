// Regions from two loose sets of curves whose edges remember which set they came from: the
// contour curves and the curves of open sides that pocketing hands over. Chains grow greedily by
// nearest ends, whatever the gap; the gap only decides whether a chain's two ends are pulled
// together to close it. Closed chains become counter-clockwise loops nested into regions, every
// edge carrying its set's side mark (SideMark1 / SideMark2) in its flags; the curves of chains
// that stay open go back to the list they came from.
//
// AttachCode (how the nearest edge meets the chain): 10 the chain's end meets the edge's start,
// 11 the chain's end meets the edge's end, 0 the chain's start meets the edge's start, 1 the
// chain's start meets the edge's end.
#pragma once

#include "geomkernel/loops/GeoLoop.h"

namespace orvel {

/// Regions of the closed chains of both sets, appended to `regions` (a new list when null).
/// Both curve lists lose the curves that went into loops and get back, at their ends, those
/// that did not. Null, both lists untouched, when out of memory at the start. Marks must be
/// non-zero bits.
GeoList* MarkedRegionsFromLists(GeoList* curves1, uint32_t mark1, GeoList* curves2, uint32_t mark2,
                                double gap, GeoList* regions);
/// The same closed counter-clockwise loops without nesting, appended to `loops` (new when null).
GeoList* MarkedLoopsFromLists(GeoList* curves1, uint32_t mark1, GeoList* curves2, uint32_t mark2,
                              double gap, GeoList* loops);
/// Normalises the curve list, then moves every curve into a new edge (sense +1, flags |= mark)
/// appended to `edges` (new when null). Null when an edge or node cannot be made; the curves
/// moved so far stay in edges of the list.
GeoList* CurvesToMarkedEdges(GeoList* curves, uint32_t mark, GeoList* edges);
/// Chains the whole pool (consumed) into loops; the closed ones are returned, the edges of open
/// ones go back into the pool in chain order.
GeoList* ExtractClosedLoops(GeoRegion* owner, GeoList* edges, double gap);
/// One loop grown from the pool, started where the side mark changes and connected (closed when
/// its ends lie within the gap). Null when out of memory.
GeoLoop* ChainOneLoop(GeoRegion* owner, GeoList* edges, double gap);
/// Grows an empty loop from a non-empty pool until its own ends are at least as close as any
/// remaining edge; false for a loop that already has edges.
bool ChainNearestEdges(GeoLoop* loop, GeoList* edges);
/// The pool's node nearest to the chain's ends S and E, with that edge's end points, its
/// AttachCode and the distance. Null for an empty pool.
GeoListNode* NearestEdgeEnd(const GeoList* edges, const GeoPoint& chainStart,
                            const GeoPoint& chainEnd, GeoPoint* edgeStart, GeoPoint* edgeEnd,
                            int* code, double* dist);
/// Puts the edge into the chain by its code (reversing it for 0 and 11) and moves the chain
/// end it met; null for an unknown code on a non-empty loop.
GeoEdge* AttachEdge(GeoLoop* loop, GeoEdge* edge, GeoPoint* chainStart, GeoPoint* chainEnd,
                    const GeoPoint* edgeStart, const GeoPoint* edgeEnd, int code);
/// When the last and first edges share a mark bit, starts the list where a run of another mark
/// begins (nothing happens when there is none).
void RotateLoopToMarkChange(GeoList* edges);
/// Each edge of the pool gives its curve back to curves1 (flags with a bit of mark1) or curves2,
/// and is freed; the pool is left empty.
void ReturnEdgeCurves(GeoList* edges, GeoList* curves1, uint32_t mark1, GeoList* curves2,
                      uint32_t mark2);
/// Copies of the loop's edges without SideMark2 chained into *withoutMark2 (flags 1) and those
/// with it into *withMark2 (flags 2), each only when asked and not empty; parent = the loop.
void SplitLoopByMark(const GeoLoop* loop, GeoLoop** withoutMark2, GeoLoop** withMark2);

}  // namespace orvel
