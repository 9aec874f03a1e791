// Region Booleans: union, difference and intersection of two regions and their forms over lists
// of regions. Every edge of every operand is cut at a shared set of vertices (edge ends and
// crossings, those closer than the tolerance merged), each stretch of boundary is decided once
// by where its two sides lie, and the kept stretches are traced into loops and nested into
// regions (offsets/BooleanArrangement.h). Identical and near-coincident copies, shared sides and
// tangent contacts are ordinary cases of this. A region less a list of regions, and the merging
// of overlapping regions, take all their regions in one such pass.
//
// The two regions of UniteRegions, SubtractRegion and IntersectRegions lose their tiny edges in
// place before the Boolean; nothing else of any operand changes. Results are new regions.
#pragma once

#include "geomkernel/loops/GeoLoop.h"

namespace orvel {

/// Why the last Boolean of this thread returned null: LoopsCross where a loop of an operand
/// crosses itself (the input bounds no region), NoResult where the Boolean could not be
/// computed.
enum class BooleanFault { None, NoResult, LoopsCross };
BooleanFault LastBooleanFault();

/// Results and failure, for every Boolean here: the regions are appended to `out` (created when
/// null) and `out` is returned; an empty result is an empty list. Null means no result could be
/// computed (memory ran out, or the Boolean found no right result: a result whose area breaks
/// what the operation guarantees is never returned); `out` is then left as it was, nothing
/// appended to it and no list created.
GeoList* UniteRegions(GeoRegion* a, GeoRegion* b, GeoList* out);
GeoList* SubtractRegion(GeoRegion* a, GeoRegion* b, GeoList* out);
GeoList* IntersectRegions(GeoRegion* a, GeoRegion* b, GeoList* out);
/// A minus every region of the list, all in one pass (overlapping subtrahends count once); A
/// and the list stay unchanged. A copy of A when the list is empty.
GeoList* SubtractRegions(const GeoRegion* a, const GeoList* list, GeoList* out);
GeoList* IntersectRegionWithList(GeoRegion* a, const GeoList* list, GeoList* out);
/// The common part of every region of the list (copies; the list stays unchanged).
GeoList* IntersectAllRegions(const GeoList* list, GeoList* out);
GeoList* SubtractLoops(GeoLoop* loop, const GeoList* loops, GeoList* out);
GeoList* SubtractRegionsFromLoop(GeoLoop* loop, const GeoList* regions, GeoList* out);
/// Unites overlapping regions of the list (consumed) into out: a region whose first loop's box
/// meets no other's goes there as it is, each group of such regions as their union. On failure
/// the list keeps its regions.
GeoList* MergeOverlappingRegions(GeoList* list, GeoList* out);

/// Removes the edges of the region's loops shorter than 100 x GeoResolution in place, the
/// neighbours of each joined again.
void RemoveTinyEdges(GeoRegion* region);

}  // namespace orvel
