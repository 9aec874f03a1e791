// Region Booleans: union, difference and intersection of two regions and their forms over lists
// of regions. Every edge of each region is cut at its crossings with the other region, each piece
// is classified once by a test point, and the wanted pieces are chained and nested again. A region
// less a list of regions, and the merging of overlapping regions, take all their regions in one
// such pass rather than one region after another.
//
// The two input regions are cleaned and snapped in place before cutting (tiny edges removed,
// near-coincident joints made exact). Results are new regions appended to `out` (created when
// null); a null return means memory ran out.
#pragma once

#include "geomkernel/loops/GeoLoop.h"

namespace orvel {

/// Tag of every BoolPiece record.
constexpr int kBoolPieceTag = 117;

struct BoolPiece {
  GeoEdge* edge;    // the region edge it was cut from (its sense applies)
  GeoCurve* curve;  // trimmed copy, in the curve's own direction
  int32_t tag;
};

struct RegionPieces {
  GeoRegion* region;
  GeoList* toClassify;
  GeoList* inside;
  GeoList* outside;
  GeoList* sameBoundary;
  GeoList* oppositeBoundary;
};

RegionPieces* NewRegionPieces(GeoRegion* region);
/// Frees the five lists and their BoolPiece records, not the curves.
void FreeRegionPieces(RegionPieces* p);
/// Same, and frees the curves still held by the pieces.
void FreeRegionPiecesWithCurves(RegionPieces* p);

GeoList* UniteRegions(GeoRegion* a, GeoRegion* b, GeoList* out);
GeoList* SubtractRegion(GeoRegion* a, GeoRegion* b, GeoList* out);
GeoList* IntersectRegions(GeoRegion* a, GeoRegion* b, GeoList* out);
/// A minus every region of the list, all in one pass (overlapping subtrahends count once); the
/// list stays unchanged (the pass works on copies). A copy of A when the list is empty.
GeoList* SubtractRegions(const GeoRegion* a, const GeoList* list, GeoList* out);
GeoList* UniteRegionList(const GeoRegion* a, const GeoList* list, GeoList* out);
GeoList* IntersectRegionWithList(GeoRegion* a, const GeoList* list, GeoList* out);
/// The common part of every region of the list (copies; the list stays unchanged).
GeoList* IntersectAllRegions(const GeoList* list, GeoList* out);
GeoList* SubtractLoops(GeoLoop* loop, const GeoList* loops, GeoList* out);
GeoList* SubtractRegionsFromLoop(GeoLoop* loop, const GeoList* regions, GeoList* out);
/// Unites overlapping regions of the list (consumed) into out: a region whose first loop's box
/// meets no other's goes there as it is, each group of such regions as their union.
GeoList* MergeOverlappingRegions(GeoList* list, GeoList* out);

void SplitIntoPieces(RegionPieces* pa, RegionPieces* pb);
void ClassifyPieces(RegionPieces* p, RegionPieces* q);
void CutEdgeAtCrossings(GeoEdge* edge, const GeoRegion* other, GeoList* pieces);
void RemoveTinyEdges(GeoRegion* region);
/// Rebuilds the edge's curve with its start (atStart) or end moved to p: a line through both
/// ends, an arc through the moved end, its old middle point and the other end; other kinds are
/// left. The edge runs with sense +1 afterwards.
void RebuildEdgeEnd(GeoEdge* e, bool atStart, const GeoPoint& p);

}  // namespace orvel
