// The check contour-parallel pocketing makes before it reports success: the cutting moves of
// the path come near every part of the regions they clear. Each inward level lies one step
// inside the level before it, so every point of a region lies within a step of some loop; a
// path that left part of a region out (an offset that lost a piece, a branch that ended early,
// a loop never emitted) leaves points farther away than that, and fails the check instead of
// reaching the machine as a pocket that is not cleared.
//
// The regions are sampled on a square grid: each row is cut at the crossings of the region's
// edges (a lone crossing inside an edge turns the row in or out, a stretch after any other is
// classified on its own), and every grid point of a stretch inside the region must lie within
// the reach of a cutting move (loop edges, feeds, plunge and entry points), found through a box
// tree of the moves.
#pragma once

#include "geomkernel/loops/GeoLoop.h"
#include "geomkernel/pocketing/Toolpath.h"

namespace orvel {

/// Grid points one region is asked about at most: a finer spacing is widened to keep to it.
constexpr int kCoverageSamples = 1 << 16;
/// Tolerances by which a pocket's cutting moves may lie farther than a step from a part of its
/// regions (an inward level from the one before it, a zigzag pass from the boundary).
constexpr double kCoverageSlack = 10;

/// Whether every grid point (spacing in drawing units, widened per region to keep within
/// kCoverageSamples) inside a region of the list lies within `reach` of a cutting move of the
/// path. False when a region's edges cannot be crossed with the rows (out of memory).
bool PathCoversRegions(const GeoList* regions, const Toolpath* path, double spacing, double reach);

}  // namespace orvel
