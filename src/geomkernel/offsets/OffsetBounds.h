// What the area of an offset can be, known from its source alone: the checks an offset result
// must pass before it is returned.
//
// Offsetting a closed loop by d moves the region on its left by dilation (d > 0, to the right)
// or erosion (d < 0), so the signed area of the result (counter-clockwise positive) can only
// grow, or only shrink, and by no more than what a band of width |d| along the loop holds: the
// loop's length times |d|, plus for every turn towards the side where the offset opens a gap
// the fan that fills it (d^2 theta / 2 for a round corner, more for the corner styles that cut
// a polygon round the arc; an arc curving that way counts with its sweep). An inward offset of a
// region by less than it can lose therefore cannot vanish, and an outward one cannot lose area.
#pragma once

#include "geomkernel/loops/GeoLoop.h"
#include "geomkernel/offsets/OffsetParams.h"

namespace orvel {

/// Signed areas (square mm) an offset result may have, low <= high, and the lengths that
/// margin of error is taken along: the source's and a bound of the result's.
struct OffsetAreaRange {
  double low;
  double high;
  double lengths;
};

/// The range of the summed signed area of the loops OffsetLoop gives for the closed loop
/// offset by d with the params' corner style. False where it is not known: an open loop, an
/// override list in the params, a curve other than a line or an arc, a loop without length.
bool LoopOffsetAreaRange(const GeoLoop* loop, double d, const OffsetParams* params, OffsetAreaRange* out);
/// The range of the summed area of the regions OffsetRegion gives for a region whose loops'
/// ranges are summed into it: offsetting a region offsets each of its loops.
void AddOffsetAreaRange(OffsetAreaRange* sum, const OffsetAreaRange& loop);
/// Whether area lies in the range widened by what merging ends and joining edges within
/// GeoMergeFactor x GeoTolerance can change along the range's lengths, and by rounding.
bool OffsetAreaWithin(const OffsetAreaRange& range, double area);
/// The summed signed area of a list of regions.
double SummedRegionArea(const GeoList* regions);

}  // namespace orvel
