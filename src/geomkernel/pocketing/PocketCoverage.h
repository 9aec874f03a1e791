// The checks pocketing makes before it reports success, and the clean-up that comes first.
//
// Coverage: the regions are tool-centre regions, so the pocket is cleared where every point of
// them, and every point of the band of the tool radius around them (the stock next to the
// walls), lies within the tool radius of a cutting move (loop edges, feeds, plunge and entry
// points). The check starts from square cells and splits a cell only while it cannot be decided
// whole: a cell lies within the reach of a move when its centre lies within the reach less its
// half diagonal, out of the regions and the band when its centre lies that far off. What is left
// at the finest cell (a cusp between passes, a corner an inward level cut off, a strip along a
// wall no pass came near) is found; the moves and the edges are found through box trees, so the
// work grows with the length of what is undecided, not with the area.
//
// Clean-up: a stretch of a wall no cutting move runs along gets a pass along it, which clears
// the band beside it; then every point still uncovered (the inner half of the band is asked
// again, the outer edge of which a pass along the wall reaches exactly) gets a cutting move,
// to the nearest point of the region for one in the band: from where the tool is when the way
// there stays inside the region and is short, else down at the nearest point already cut (or at
// the point itself) and across. A path that still leaves a point uncovered fails the pocket.
// Before all this, a move that leaves the regions is taken out: the tool lifts over it.
//
// Clearance: no cutting move may leave the regions (by more than kClearanceSlack): a move that
// does cuts into a wall or an island.
#pragma once

#include <vector>

#include "geomkernel/loops/GeoLoop.h"
#include "geomkernel/pocketing/PocketOptions.h"
#include "geomkernel/pocketing/Toolpath.h"

namespace orvel {

/// Cells one region starts from at most: a finer spacing is widened to keep to it.
constexpr int kCoverageSamples = 1 << 16;
/// Tolerances by which a pocket's cutting moves may lie farther than the reach from a part of
/// its regions.
constexpr double kCoverageSlack = 10;
/// The finest cell of the coverage search (mm), halved for a reach below 16 of it.
constexpr double kCoverageFinestCell = 0.02;
/// How far a cutting move may leave the regions (mm).
constexpr double kClearanceSlack = 0.002;

/// A square of the regions no cutting move reaches: centre and side.
struct UncoveredCell {
  GeoPoint centre;
  double side;
};

/// The cells (starting at the spacing in drawing units, widened per region to keep within
/// kCoverageSamples) inside a region of the list or within `band` of one, farther than `reach`
/// from every cutting move; at most `limit` of them. False when the path or a region cannot be
/// measured (a curve that is no line or arc).
bool FindUncoveredCells(const GeoList* regions, const Toolpath* path, double spacing, double reach,
                        double band, size_t limit, std::vector<UncoveredCell>* out);
/// Whether every point inside a region of the list lies within `reach` of a cutting move.
bool PathCoversRegions(const GeoList* regions, const Toolpath* path, double spacing, double reach);
/// Adds cutting moves until every point of the regions lies within the tool radius of one (see
/// above); false when the path still leaves a point uncovered.
bool ClearUncoveredCells(const GeoList* regions, double toolRadius, Toolpath* path);
/// Whether every cutting move stays inside a region of the list (within kClearanceSlack).
bool PathStaysInRegions(const GeoList* regions, const Toolpath* path);
/// What both drivers do before they report success: lifts the tool over moves that leave the
/// regions, clears what the path leaves at the tool radius (checks at the step without a tool
/// radius) and checks its clearance; false for a path that leaves stock or cuts outside the
/// regions.
bool SettlePocketPath(const GeoList* regions, const PocketOptions* o, Toolpath* t);

}  // namespace orvel
