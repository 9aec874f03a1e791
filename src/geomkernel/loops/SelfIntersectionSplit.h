// Cutting a loop at its own crossings into simple loops: the link graph records where the loop
// meets itself, and walking from link to next link and jumping over to the twin gathers each
// lobe.
#pragma once

#include "geomkernel/loops/GeoLoop.h"

namespace orvel {

/// Appends the loops the loop falls into at its self-crossings (new loops with the loop's owner)
/// to out (new when null). The loop keeps its edges; the links the cutting made stay on it.
GeoList* SplitLoopAtSelfIntersections(GeoLoop* loop, GeoList* out);

}  // namespace orvel
