// Pocket regions: turns a caller's curves into the GeoRegions pocketing works on. Boundary
// curves are chained into regions, islands given as a second curve list are grown by a distance
// and removed, and outlines whose open sides are marked get those sides moved outward before the
// regions are formed. Input curve lists are never changed (every routine works on copies);
// results are appended to the caller's list and belong to the caller.
//
// Return codes: 1 success; 2 success with input curves left out of every region; -1 no region
// (nothing appended); 0 out of memory or a failed offset or subtraction.
#pragma once

#include "geomkernel/loops/GeoLoop.h"

namespace orvel {

constexpr int kRegionsOk = 1;
constexpr int kRegionsWithLeftovers = 2;
constexpr int kRegionsNone = -1;
constexpr int kRegionsFailed = 0;

/// BuildRegionsWithMark with mark mode 0.
int BuildRegions(const GeoList* curves, const GeoList* islands, double grow, double gap,
                 GeoList* result);
int BuildRegionsMark1(const GeoList* curves, const GeoList* islands, double grow, double gap,
                      GeoList* result);
/// Mark mode 1 or 2 sets that side mark on every edge of the regions; 0 leaves marks alone.
int BuildRegionsWithMark(const GeoList* curves, const GeoList* islands, double grow, double gap,
                         int markMode, GeoList* result);
/// Every region minus the islands grown by |grow|, appended to result; 1, or 0 on failure.
/// Without islands the regions move to result (the input list is left empty).
int SubtractGrownIslands(GeoList* regions, const GeoList* islands, double grow, double gap,
                         GeoList* result);
/// Regions of outline curves (side mark 1) and open-side curves (side mark 2), either list may
/// be null, with the open-side runs moved outward by runOffset (half-circle connectors with
/// arcConnectors, else straight ones) and the grown islands removed; appended to result.
int BuildMarkedRegions(const GeoList* outline, const GeoList* openSides, double runOffset,
                       bool arcConnectors, const GeoList* islands, double grow, double gap,
                       GeoList* result);
/// The region with its mark-2 runs (open sides) offset by d; appended to result, which is
/// returned (null on failure).
GeoList* OffsetMarkedRuns(const GeoRegion* region, double d, bool arcConnectors, GeoList* result);
/// Regions and open paths in one pass: closed chains become regions in `regions` (minus grown
/// islands), the other chains open paths in `paths`, each oriented to start nearer the start
/// point; either list may be null.
int BuildRegionsAndPaths(const GeoList* curves, const GeoList* islands, double grow,
                         const GeoPoint* start, double gap, GeoList* regions, GeoList* paths);
/// The open loops (consumed; the list is freed) minus the grown islands, appended to result.
int SubtractGrownIslandsFromPaths(GeoList* loops, const GeoList* islands, double grow, double gap,
                                  GeoList* result);

/// Copy of a curve list; null when out of memory (nothing left allocated).
GeoList* CopyCurveList(const GeoList* curves);

}  // namespace orvel
