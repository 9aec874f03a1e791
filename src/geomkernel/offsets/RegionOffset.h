// Region and loop offset, and clipping of paths by regions or loops.
//
// Sign convention: a positive distance moves a loop to the right of its direction of travel
// (outward for a counter-clockwise outer loop, into the hole for a clockwise island), a negative
// distance to the left. Corners that open a gap are joined by arcs (or polygons per the
// OffsetParams corner style); corners that close stay sharp.
//
// Failure: an offset that cannot give a right result returns null and leaves out as it was
// (nothing appended; no list created when out was null). Null means that no result could be
// computed: memory ran out, or the result failed the checks every offset passes before it is
// returned (a closed loop's offset is closed; its area lies within what the source allows,
// OffsetBounds.h, so an offset that must exist is never returned empty). An empty list means
// the offset really is empty: it vanished.
#pragma once

#include "geomkernel/loops/GeoLoop.h"
#include "geomkernel/offsets/OffsetParams.h"

namespace orvel {

/// New regions appended to out (new when null), or null (out as it was) when the offset could
/// not be computed; an empty result is an offset that vanished. The source region is left as
/// it was apart from the once-per-loop end connection of OffsetLoop. A region with a loop that
/// crosses itself has no offset: null, and LastBooleanFault() (offsets/RegionBoolean.h) says
/// LoopsCross.
GeoList* OffsetRegion(GeoRegion* region, double distance, const OffsetParams* params, GeoList* out);
/// OffsetRegion of the outer loop alone, the islands copied in unchanged; null as there.
GeoList* OffsetOuterLoop(GeoRegion* region, double distance, const OffsetParams* params, GeoList* out);
/// OffsetRegion of every region, or null (out as it was) as soon as one fails.
GeoList* OffsetRegionList(const GeoList* regions, double distance, const OffsetParams* params,
                          GeoList* out);
/// OffsetLoop of every loop, or null (out as it was) as soon as one fails.
GeoList* OffsetLoopList(const GeoList* loops, double distance, const OffsetParams* params,
                        GeoList* out);
/// New loops appended to out (new when null), each running the same way as the loop; null
/// (out as it was) when the offset could not be computed; an empty result is an offset that
/// vanished.
GeoList* OffsetLoop(GeoLoop* loop, double distance, const OffsetParams* params, GeoList* out);
/// The parts of the loop outside every region.
GeoList* ClipLoopByRegion(GeoLoop* loop, const GeoList* regions, GeoList* out);
/// The parts of the loop inside (left of) the other loop.
GeoList* ClipLoopByLoop(GeoLoop* loop, GeoLoop* other, GeoList* out);

}  // namespace orvel
