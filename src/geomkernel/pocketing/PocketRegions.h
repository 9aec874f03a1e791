// Pocket regions: turns a caller's curves into the GeoRegions pocketing works on. Boundary
// curves are chained into regions, and islands given as a second curve list are grown by a
// distance and removed. Input curve lists are never changed (every routine works on copies);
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
/// Mark mode 1 or 2 sets that side mark on every edge of the regions; 0 leaves marks alone.
int BuildRegionsWithMark(const GeoList* curves, const GeoList* islands, double grow, double gap,
                         int markMode, GeoList* result);
/// Every region minus the islands grown by |grow|, appended to result; 1, or 0 on failure.
/// Without islands the regions move to result (the input list is left empty).
int SubtractGrownIslands(GeoList* regions, const GeoList* islands, double grow, double gap,
                         GeoList* result);

/// Copy of a curve list; null when out of memory (nothing left allocated).
GeoList* CopyCurveList(const GeoList* curves);

}  // namespace orvel
