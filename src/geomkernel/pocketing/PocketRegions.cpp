// Pocket regions from curve lists: chaining and island removal.
#include "geomkernel/pocketing/PocketRegions.h"

#include <cmath>

#include "geomkernel/curves/CurveConstruct.h"
#include "geomkernel/loops/LinkGraph.h"
#include "geomkernel/loops/LoopChaining.h"
#include "geomkernel/loops/LoopEdits.h"
#include "geomkernel/loops/LoopQueries.h"
#include "geomkernel/loops/MarkedRegions.h"
#include "geomkernel/numerics/GeoTolerance.h"
#include "geomkernel/offsets/OffsetParams.h"
#include "geomkernel/offsets/RawOffset.h"
#include "geomkernel/offsets/RegionBoolean.h"
#include "geomkernel/offsets/RegionOffset.h"

namespace orvel {

namespace {

// Corner style of an offset open side: round corners become sharp ones.
constexpr uint8_t kSharpCorners = 1;

// Closed chains of the curves (consumed as they are used) as counter-clockwise loops nested
// into regions appended to `regions`; open chains are handed back to the curve list.
GeoList* ChainIntoRegions(GeoList* curves, double gap, GeoList* regions) {
  // Closed chains leave the curve list as they are used, so callers pass a copy and can read what
  // remains in it as the curves that closed no loop.
  GeoList* loops = ChainCurvesIntoLoops(nullptr, curves, nullptr, true, gap);
  if (!loops) return nullptr;
  for (GeoListNode* n = ListFirst(loops); n; n = ListNext(n)) OrientLoop(NodeLoop(n), true);
  NestLoops(loops, regions);
  FreeLoopList(loops);
  return regions;
}

// The island curves chained into regions and grown by |grow|; null on failure.
GeoList* GrowIslands(const GeoList* islands, double grow, double gap) {
  // Chaining takes curves out of the list it is given, so it works on a copy and the caller's
  // islands stay whole.
  GeoList* copy = CopyCurveList(islands);
  if (!copy) return nullptr;
  GeoList* islandRegions = ListNew();
  GeoList* grown = ListNew();
  bool ok = islandRegions && grown && ChainIntoRegions(copy, gap, islandRegions);
  // Island curves still in the copy formed no closed chain. They are dropped without a report,
  // unlike the boundary leftovers that BuildRegionsWithMark turns into a return code.
  ListFreeWith(copy, FreeCurve);
  for (GeoListNode* n = ListFirst(islandRegions); n && ok; n = ListNext(n)) {
    // The sign of the distance is ignored: -2 and 2 both grow an island by 2. Within the tolerance
    // there is nothing to offset, and a plain copy stands in for the grown region.
    if (std::fabs(grow) > GeoTolerance) {
      ok = OffsetRegion(NodeRegion(n), std::fabs(grow), nullptr, grown) != nullptr;
    } else {
      GeoRegion* c = CopyRegion(NodeRegion(n));
      ok = c && ListAppend(grown, c);
      // A copy the list did not take has no other owner.
      if (!ok) FreeRegion(c);
    }
  }
  FreeRegionList(islandRegions);
  if (!ok) {
    FreeRegionList(grown);
    return nullptr;
  }
  // Island edges get their mark before the subtraction, whatever mark mode the boundary regions
  // were given.
  for (GeoListNode* n = ListFirst(grown); n; n = ListNext(n)) OrRegionEdgeFlags(NodeRegion(n), SideMark1);
  return grown;
}

}  // namespace

GeoList* CopyCurveList(const GeoList* curves) {
  GeoList* out = ListNew();
  if (!out) return nullptr;
  for (GeoListNode* n = ListFirst(curves); n; n = ListNext(n)) {
    GeoCurve* c = CopyCurve(NodeCurve(n));
    if (!c || !ListAppend(out, c)) {
      // Reached with a null curve or with a copy that was not appended; the copies already in the
      // list are freed after it, so a failure leaves nothing behind.
      FreeCurve(c);
      ListFreeWith(out, FreeCurve);
      return nullptr;
    }
  }
  return out;
}

int BuildRegions(const GeoList* curves, const GeoList* islands, double grow, double gap,
                 GeoList* result) {
  return BuildRegionsWithMark(curves, islands, grow, gap, 0, result);
}

int BuildRegionsWithMark(const GeoList* curves, const GeoList* islands, double grow, double gap,
                         int markMode, GeoList* result) {
  if (!result) return kRegionsFailed;
  GeoList* copy = CopyCurveList(curves);
  if (!copy) return kRegionsFailed;
  GeoList* regions = ListNew();
  if (!regions || !ChainIntoRegions(copy, gap, regions) || ListCount(regions) == 0) {
    const bool failed = !regions;
    // Freeing the bare list is enough, because on this path no region was put into it.
    ListFree(regions);
    ListFreeWith(copy, FreeCurve);
    return failed ? kRegionsFailed : kRegionsNone;
  }
  // Marks are set while the regions hold boundary edges only; after the subtraction the results
  // are already in the caller's list, mixed with whatever it held before.
  for (GeoListNode* n = ListFirst(regions); n; n = ListNext(n)) {
    if (markMode == 1) MarkRegionEdges1(NodeRegion(n));
    if (markMode == 2) MarkRegionEdges2(NodeRegion(n));
  }
  // Must be read before the copy is freed. A closed square plus one stray line leaves the line
  // here, and a successful call then returns kRegionsWithLeftovers.
  const bool leftovers = ListCount(copy) > 0;
  ListFreeWith(copy, FreeCurve);
  int code = SubtractGrownIslands(regions, islands, grow, gap, result);
  // Needed on both paths: without islands the regions have moved to the result and this list is
  // empty, otherwise it still owns the uncut originals.
  FreeRegionList(regions);
  if (code <= 0) return code;
  return leftovers ? kRegionsWithLeftovers : kRegionsOk;
}

int SubtractGrownIslands(GeoList* regions, const GeoList* islands, double grow, double gap,
                         GeoList* result) {
  if (!result) return 0;
  if (ListCount(islands) == 0) {
    // The regions themselves change lists without being copied, so the caller must not expect to
    // find them in its input afterwards.
    ListConcat(result, regions);
    return 1;
  }
  GeoList* grown = GrowIslands(islands, grow, gap);
  if (!grown) return 0;
  bool ok = true;
  // The islands are grown once and cut from each region in turn. The first failure ends the loop,
  // and pieces of earlier regions stay in the result even though 0 is returned.
  for (GeoListNode* n = ListFirst(regions); n && ok; n = ListNext(n))
    ok = SubtractRegions(NodeRegion(n), grown, result) != nullptr;
  FreeRegionList(grown);
  return ok ? 1 : 0;
}

}  // namespace orvel
