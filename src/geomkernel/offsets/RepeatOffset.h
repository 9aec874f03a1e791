// Repeated offsets of one loop: level after level, each offset from the one before, for callers
// that want a family of parallel loops at equal spacing.
#pragma once

#include "geomkernel/loops/GeoLoop.h"
#include "geomkernel/offsets/OffsetParams.h"

namespace orvel {

/// array[0] = a copy of the loop, array[i] the offset of array[i - 1] by d (the parallel one
/// when the offset splits). Returns count when every level was made; i when level i came out
/// empty; -i when level i split and no piece runs parallel to level i - 1, or its offset could
/// not be computed. The loops in the array belong to the caller; entries past the last level
/// made are null.
int RepeatOffset(const GeoLoop* loop, double d, int count, const OffsetParams* params,
                 GeoLoop** array);
/// lists[0] holds a copy of the loop, lists[i] the OffsetLoopList of lists[i - 1]; returns the
/// index of the first empty level (its entry null), minus the index of the first level whose
/// offset could not be computed (its entry null), or count. The lists belong to the caller.
int RepeatOffsetLists(const GeoLoop* loop, double d, int count, const OffsetParams* params,
                      GeoList** lists);
/// Takes out of the list the first loop whose start and end lie at |d| from the reference's
/// start and end, square to its tangents there (each within GeoTolerance); null when none.
GeoLoop* FindParallelLoop(GeoList* loops, const GeoLoop* reference, double d);

}  // namespace orvel
