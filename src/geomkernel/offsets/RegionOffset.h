// Region and loop offset, and clipping of paths by regions or loops.
//
// Sign convention: a positive distance moves a loop to the right of its direction of travel
// (outward for a counter-clockwise outer loop, into the hole for a clockwise island), a negative
// distance to the left. Corners that open a gap are joined by arcs (or polygons per the
// OffsetParams corner style); corners that close stay sharp.
#pragma once

#include "geomkernel/loops/GeoLoop.h"
#include "geomkernel/offsets/OffsetParams.h"

namespace orvel {

/// New regions appended to out (new when null); the source region is left as it was apart from
/// the once-per-loop end connection of OffsetLoop.
GeoList* OffsetRegion(GeoRegion* region, double distance, const OffsetParams* params, GeoList* out);
GeoList* OffsetOuterLoop(GeoRegion* region, double distance, const OffsetParams* params, GeoList* out);
GeoList* OffsetRegionList(const GeoList* regions, double distance, const OffsetParams* params,
                          GeoList* out);
GeoList* OffsetLoopList(const GeoList* loops, double distance, const OffsetParams* params,
                        GeoList* out);
/// New loops appended to out (new when null); null when memory ran out.
GeoList* OffsetLoop(GeoLoop* loop, double distance, const OffsetParams* params, GeoList* out);
/// The parts of the loop outside every region.
GeoList* ClipLoopByRegion(GeoLoop* loop, const GeoList* regions, GeoList* out);
/// The parts of the loop inside (left of) the other loop.
GeoList* ClipLoopByLoop(GeoLoop* loop, GeoLoop* other, GeoList* out);

}  // namespace orvel
