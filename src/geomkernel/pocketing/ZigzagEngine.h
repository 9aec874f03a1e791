// The zigzag engine, shared between the start preparation (ZigzagStart.cpp) and the cell sweeps
// (ZigzagEngine.cpp): the flag bits it keeps on cell edges and cells, and its entry points.
// Cells come from DecomposeIntoCells and carry kCellCutAbove / kCellCutBelow on their cut edges.
#pragma once

#include "geomkernel/loops/GeoLoop.h"
#include "geomkernel/pocketing/ZigzagCells.h"

namespace orvel {

// Edge flags (the same bits on a cell loop mark the cell). They mean this only while one
// ZigzagRegion call runs: the engine clears them on the cells before it starts.
/// The edge has been cut (on a cell: the cell is done).
constexpr uint32_t kZzDone = 4;
/// The path left or reached the edge at its start side (the twin gets kZzMarkEnd).
constexpr uint32_t kZzMarkStart = 0x20;
/// The path left or reached the edge at its end side (the twin gets kZzMarkStart).
constexpr uint32_t kZzMarkEnd = 0x40;
/// Preferred sweep direction for the cell behind a cut: 0x80 gives direction 1, 0x100 gives 0.
constexpr uint32_t kZzPreferA = 0x80;
constexpr uint32_t kZzPreferB = 0x100;
/// A boundary edge that is a horizontal line (the cell gets it too).
constexpr uint32_t kZzHorizontal = 0x200;
/// An edge or cell created or prepared for the start.
constexpr uint32_t kZzStart = 0x400;
/// The last edge copied by a boundary link when it is not a cut side.
constexpr uint32_t kZzLastLink = 0x800;
constexpr uint32_t kZzEngineBits =
    kZzDone | kZzMarkStart | kZzMarkEnd | kZzPreferA | kZzPreferB | kZzHorizontal | kZzStart | kZzLastLink;

/// Entry from an open side: looks for a vertex between two mark-2 edges of the region's outer
/// loop on its lowest or highest line (then on its x extremes, then the middle of a mark-2 edge
/// touching an extreme line); the cell with an edge starting there is made to start there, its
/// first edge marked kZzStart|kZzMarkStart, its last kZzStart|kZzMarkEnd, the cell kZzStart, and
/// moved to the front of the cells. True with the entry point when found.
bool FindOpenSideEntry(const GeoRegion* region, GeoList* cells, const GeoPoint* start, GeoPoint* entry);

/// Prepares the cells for the start (splits, kZzStart marks, cell order) and puts the approach
/// lines from the start point, if any, into paths. False when the engine must give up (no start
/// point, no open side, and no cell to split).
bool PrepareZigzagStart(GeoList* cells, const GeoPoint* start, bool openSide, const GeoPoint& entry,
                        GeoList* paths);

/// The whole engine over the cells (step s, tool radius r, start point or null, the open-side
/// result and its entry point): new open paths, or null when the start cannot be prepared.
GeoList* RunZigzagEngine(GeoList* cells, double step, double toolRadius, const GeoPoint* start,
                         bool openSide, const GeoPoint& entry);

}  // namespace orvel
