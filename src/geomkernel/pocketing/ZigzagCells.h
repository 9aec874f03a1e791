// Zigzag cells: cuts a region into cells that a back-and-forth sweep along x can clear without
// leaving them, that is cells that every horizontal line meets in at most one interval. At every
// reflex turning point of the boundary (a point where the boundary reverses its vertical
// direction and the region lies beyond it) a horizontal cut runs to the nearest boundary on the
// right and on the left. Cuts are kept as link pairs on the loops while the cells are traced.
//
// Cells are new counter-clockwise loops owned by the caller. Every cut gives one line edge to each
// of the two cells it separates, traversed in opposite directions; the edge carries
// kCellCutBelow (0x10: it runs in +x and the cell lies above it) or kCellCutAbove (8: the cell
// lies below it).
#pragma once

#include "geomkernel/loops/GeoLoop.h"

namespace orvel {

constexpr uint32_t kCellCutAbove = 8;
constexpr uint32_t kCellCutBelow = 0x10;
/// A cut edge made by a cutting pass, before its side is known.
constexpr uint32_t kCellCutPending = 0x200;

/// The cells of the region appended to result (created when null). A mark filter that is not 0
/// restricts the turning points to edges carrying one of its bits (filter1 for the cuts to the
/// right, filter2 for those to the left); vertex mode 1 counts every vertex whose tangents are
/// both horizontal. The region is turned and turned back. Null when memory runs out.
GeoList* DecomposeIntoCells(GeoRegion* region, uint32_t filter1, uint32_t filter2, int vertexMode,
                            GeoList* result);
/// One cutting pass with the cuts running to the left: the region is turned by 180 degrees about
/// its outer loop's box centre (and left so), cut, and the cells turned back. The region record
/// is released, not its loops. Null when memory runs out.
GeoList* CutCellsOnce(GeoRegion* region, uint32_t filter, GeoList* result);

/// A new line edge from a to b (sense +1) carrying the flags; null when memory runs out.
GeoEdge* NewLineEdge(const GeoPoint& a, const GeoPoint& b, uint32_t flags);

/// Makes every cut edge of the cells the twin of the edge of another cell that runs between the
/// same two points the other way (unpaired ones first, then already paired ones).
void PairCutEdges(GeoList* cells);

}  // namespace orvel
