// Contour-parallel pocketing: clears each region by cutting its boundary and its successive
// inward offsets one step-over apart, linked so that the tool steps from one level to the next
// with a short feed where it can. The regions are tool-centre regions (the pocket already shrunk
// by the tool radius and the finishing allowance).
//
// Results: 1 success; -5 for a null or empty region list; 0 when a region's tree cannot be built
// (a step-over at or below GeoTolerance, a level no offset gives rightly, out of memory) or the
// path would leave part of a region farther than a step from every cutting move: never a pocket
// reported done that is not cleared.
#pragma once

#include "geomkernel/offsets/OffsetTree.h"
#include "geomkernel/pocketing/PocketOptions.h"
#include "geomkernel/pocketing/Toolpath.h"

namespace orvel {

/// Clears every region into the toolpath; writes HasStartPoint and LinkLevels back.
int PocketContourParallel(GeoList* regions, PocketOptions* options, Toolpath* toolpath);
/// The offset tree of the region (not changed), with its start points settled; null when the
/// step is not greater than GeoTolerance or memory runs out.
OffsetTreeNode* BuildOffsetTree(const GeoRegion* region, double step, double toolRadius,
                                const GeoPoint* start, bool linkLevels, int32_t cleanupBits);
/// Appends the tree's loops and linking moves; 1 on success. With a region given, a linking move
/// that would leave it is replaced by a lift, a rapid and an entry at the target.
int EmitOffsetTree(OffsetTreeNode* root, const PocketOptions* options, Toolpath* toolpath,
                   const GeoRegion* region = nullptr);
/// distance x (1 + sin(a / 2)) for the region's smallest turning angle a.
double CornerStepLimit(const GeoRegion* region, double distance, GeoEdge** edge);

}  // namespace orvel
