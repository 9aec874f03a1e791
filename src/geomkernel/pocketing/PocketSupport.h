// Helpers shared by the two pocketing drivers: whether a straight tool move stays inside the
// tool-centre region. Linking moves are only cut straight across when this holds; otherwise
// the drivers lift the tool, so that no link can cut outside the pocket.
#pragma once

#include "geomkernel/loops/GeoLoop.h"

namespace orvel {

class RegionRayIndex;

/// True when the segment a-b lies inside the region (given by its ray index) or on its boundary
/// everywhere; false for an index of no region.
bool SegmentInsideRegion(const RegionRayIndex& region, const GeoPoint& a, const GeoPoint& b);

}  // namespace orvel
