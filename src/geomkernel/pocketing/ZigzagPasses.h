// Zigzag pocketing: clears each region with straight passes parallel to the hatch angle, one
// step-over apart, joined along the boundary so that the tool stays down as long as it can.
// ZigzagRegion turns the region so that the passes run along x, cuts it into cells, sweeps every
// cell back and forth, turns the paths back and returns them; PocketZigzag appends the paths of
// every region to a Toolpath, lifting between paths that do not meet.
//
// Results: 1 success; -5 null or empty region list; -4 a region cannot be cut into cells;
// 0 or less a region produced no path (also for a step-over at or below GeoTolerance), or the
// paths leave a part of a region farther than a step from every cutting move (PathCoversRegions).
#pragma once

#include "geomkernel/loops/GeoLoop.h"
#include "geomkernel/pocketing/PocketOptions.h"
#include "geomkernel/pocketing/Toolpath.h"

namespace orvel {

/// Crossings of a family of parallel lines with a loop or region: points 2k and 2k+1 bound the
/// k-th segment inside; lines from the lowest upward, along each line by increasing x (by y
/// for lines nearer to vertical).
struct HatchSet {
  int32_t count;
  GeoPoint* points;
  CurveParam* params;
  GeoEdge** edges;
};

HatchSet* NewHatchSet(int count);
void FreeHatchSet(HatchSet* set);
void ReverseHatchSet(HatchSet* set);
/// Lines at every multiple of the spacing from the origin (the box centre when null) along the
/// angle. Null when the spacing is not greater than GeoTolerance or memory runs out.
HatchSet* HatchLoop(const GeoLoop* loop, const GeoPoint* origin, double spacing, double angle);
HatchSet* HatchRegion(const GeoRegion* region, const GeoPoint* origin, double spacing, double angle);

int PocketZigzag(GeoList* regions, PocketOptions* options, Toolpath* toolpath);
int PocketZigzagRegion(GeoRegion* region, const PocketOptions* options, Toolpath* toolpath);
/// Open paths (owned by the caller), or null when the region cannot be cut into cells. The
/// region's collinear line edges are merged; it is turned and turned back.
GeoList* ZigzagRegion(GeoRegion* region, double step, double toolRadius, double angle,
                      const GeoPoint* start);

/// Appends the edge to the last path when it starts where that path ends, else starts a new
/// path; the new end point goes to endOut. A last edge marked kZzLastLink (a boundary link's
/// end) that starts where the new edge starts is dropped first, with its path when it empties.
void AppendEdgeToChains(GeoList* paths, GeoPoint* endOut, GeoEdge* edge);
/// The line from a to b through AppendEdgeToChains; false (nothing added) when it has no length
/// or memory runs out.
bool AppendLineToChains(GeoList* paths, GeoPoint* endOut, const GeoPoint& a, const GeoPoint& b);
/// Every edge of the list (emptied) through AppendEdgeToChains, or, with `whole`, the list as
/// one run (after the same drop of a kZzLastLink edge); endOut gets the last path's end.
void AppendEdgesToChains(bool whole, GeoPoint* endOut, GeoList* edges, GeoList* paths);

}  // namespace orvel
