// Band regions: the strip a curve sweeps when it is moved sideways by a distance, as a region
// (per edge of a loop) or, for a straight segment, as a loop with half-circle caps.
#pragma once

#include "geomkernel/loops/GeoLoop.h"

namespace orvel {

/// The loop around the segment p0-p1 at distance d on both sides: the +d side forward, a
/// half-circle cap, the -d side backward, the other cap. Null when the offsets cannot be made.
GeoLoop* SegmentBandLoop(const GeoPoint& p0, const GeoPoint& p1, double d);
/// The region between the edge's curve and its offset by d, closed by the two normals at its
/// ends; null when no region results.
GeoRegion* EdgeBandRegion(const GeoEdge* edge, double d);
/// EdgeBandRegion of every edge of the loop (edges without a band are left out); null when out
/// of memory.
GeoList* LoopBandRegions(const GeoLoop* loop, double d);
/// Merges the loop's band regions and frees them again; `out` comes back unchanged, or null when
/// the union could not be made.
GeoList* UniteLoopBands(const GeoLoop* loop, double d, GeoList* out);

}  // namespace orvel
