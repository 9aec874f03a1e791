// Zigzag cells: cuts a region into cells that a back-and-forth sweep along x can clear without
// leaving them, that is cells that every horizontal line meets in at most one interval. The
// cuts are horizontal and lie at the heights of the region's reflex turning points (points where
// the boundary reverses its vertical direction and the region lies beyond it).
//
// Cells are new counter-clockwise loops owned by the caller. Cut edges carry kCellCutBelow
// (0x10: the cell lies above the cut) or kCellCutAbove (8: the cell lies below it).
#pragma once

#include <vector>

#include "geomkernel/GeoLoop.h"

namespace orvel {

constexpr uint32_t kCellCutAbove = 8;
constexpr uint32_t kCellCutBelow = 0x10;

/// The cells of the region appended to result (created when null). A mark filter that is not 0
/// restricts the turning points to edges carrying one of its bits; vertex mode 1 counts every
/// vertex whose tangents are both horizontal. Null when memory runs out or a cut fails.
GeoList* DecomposeIntoCells(GeoRegion* region, uint32_t filter1, uint32_t filter2, int vertexMode,
                            GeoList* result);
/// The heights of the region's reflex turning points, ascending, without duplicates.
std::vector<double> ReflexTurningHeights(const GeoRegion* region, uint32_t filter, int vertexMode);

}  // namespace orvel
