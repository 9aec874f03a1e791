// Pocket regions from curve lists: chaining, island removal and the outward move of open sides.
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
  GeoList* loops = ChainCurvesIntoLoops(nullptr, curves, nullptr, true, gap);
  if (!loops) return nullptr;
  for (GeoListNode* n = ListFirst(loops); n; n = ListNext(n)) OrientLoop(NodeLoop(n), true);
  NestLoops(loops, regions);
  FreeLoopList(loops);
  return regions;
}

// The island curves chained into regions and grown by |grow|; null on failure.
GeoList* GrowIslands(const GeoList* islands, double grow, double gap) {
  GeoList* copy = CopyCurveList(islands);
  if (!copy) return nullptr;
  GeoList* islandRegions = ListNew();
  GeoList* grown = ListNew();
  bool ok = islandRegions && grown && ChainIntoRegions(copy, gap, islandRegions);
  ListFreeWith(copy, FreeCurve);
  for (GeoListNode* n = ListFirst(islandRegions); n && ok; n = ListNext(n)) {
    if (std::fabs(grow) > GeoTolerance) {
      ok = OffsetRegion(NodeRegion(n), std::fabs(grow), nullptr, grown) != nullptr;
    } else {
      GeoRegion* c = CopyRegion(NodeRegion(n));
      ok = c && ListAppend(grown, c);
      if (!ok) FreeRegion(c);
    }
  }
  FreeRegionList(islandRegions);
  if (!ok) {
    FreeRegionList(grown);
    return nullptr;
  }
  for (GeoListNode* n = ListFirst(grown); n; n = ListNext(n)) OrRegionEdgeFlags(NodeRegion(n), SideMark1);
  return grown;
}

GeoEdge* ConnectorEdge(const GeoPoint& a, const GeoPoint& b, bool arc) {
  GeoCurve* c = arc ? NewArcCurveFromBulge(a, b, 1.0) : NewLineCurve(a, b);
  if (!c) return nullptr;
  GeoEdge* e = NewEdge(nullptr, c, 1);
  if (!e) {
    FreeCurve(c);
    return nullptr;
  }
  e->flags = SideMark2;
  return e;
}

// Replaces a mark-2 run by its offset pieces (appended to runs) with connectors back to the
// run's ends; false on failure.
bool OffsetRun(GeoLoop* run, double d, bool arc, GeoList* runs) {
  GeoPoint s, e;
  if (!LoopStartPoint(run, &s) || !LoopEndPoint(run, &e)) return false;
  OffsetParams* params = SetOffsetParamsFlag(nullptr, kSharpCorners);
  if (!params) return false;
  GeoList* pieces = OffsetLoop(run, d, params, nullptr);
  FreeOffsetParams(params);
  if (!pieces) return false;
  for (GeoListNode* n = ListFirst(pieces); n; n = ListNext(n)) OrLoopEdgeFlags(NodeLoop(n), SideMark2);
  if (ListCount(pieces) > 0 && !PointsCoincide(s, e)) {
    GeoLoop* first = NodeLoop(ListFirst(pieces));
    GeoLoop* last = NodeLoop(ListLast(pieces));
    GeoPoint fs, le;
    if (LoopStartPoint(first, &fs) && !PointsCoincide(s, fs)) {
      GeoEdge* c = ConnectorEdge(s, fs, arc);
      if (c) InsertEdgeInLoop(first, c, true);
    }
    if (LoopEndPoint(last, &le) && !PointsCoincide(le, e)) {
      GeoEdge* c = ConnectorEdge(le, e, arc);
      if (c) InsertEdgeInLoop(last, c, false);
    }
  }
  ListConcat(runs, pieces);
  ListFree(pieces);
  return true;
}

// Mark-2 runs meeting mark-1 edges at a clockwise corner of the outer loop join mark 1.
void SettleOuterMarks(GeoLoop* loop) {
  bool changed = true;
  while (changed) {
    changed = false;
    for (GeoListNode* n = ListFirst(loop->edges); n && !changed; n = ListNext(n)) {
      GeoListNode* m = ListNext(n);
      if (!m) {
        if (!loop->closed) break;
        m = ListFirst(loop->edges);
      }
      GeoEdge* a = NodeEdge(n);
      GeoEdge* b = NodeEdge(m);
      if ((a->flags & b->flags) != 0) continue;
      if (JoinTransition(a, b, nullptr, nullptr) == TurnRight && (a->flags != 1 || b->flags != 1)) {
        a->flags = SideMark1;
        b->flags = SideMark1;
        changed = true;
      }
    }
  }
}

void SettleIslandMarks(GeoLoop* loop) {
  bool any1 = false, any2 = false;
  for (GeoListNode* n = ListFirst(loop->edges); n; n = ListNext(n)) {
    any1 = any1 || (NodeEdge(n)->flags & SideMark1);
    any2 = any2 || (NodeEdge(n)->flags & SideMark2);
  }
  const uint32_t keep = (any1 || !any2) ? SideMark1 : SideMark2;
  for (GeoListNode* n = ListFirst(loop->edges); n; n = ListNext(n)) NodeEdge(n)->flags &= keep;
}

// Cuts the loop (consumed) into runs of edges sharing a flag bit with the run's first edge.
void CutIntoRuns(GeoLoop* loop, GeoList* runs) {
  while (ListCount(loop->edges) > 0) {
    GeoList* edges = ListNew();
    if (!edges) return;
    const uint32_t flags = NodeEdge(ListFirst(loop->edges))->flags;
    do {
      GeoEdge* e = NodeEdge(ListFirst(loop->edges));
      ListRemoveFirst(loop->edges);
      ListAppend(edges, e);
    } while (ListCount(loop->edges) > 0 && (NodeEdge(ListFirst(loop->edges))->flags & flags) != 0);
    GeoLoop* run = NewLoop(nullptr, edges);
    if (!run) {
      ListFreeWith(edges, FreeEdgeFn);
      return;
    }
    run->flags = flags;
    ListAppend(runs, run);
  }
}

}  // namespace

GeoList* CopyCurveList(const GeoList* curves) {
  GeoList* out = ListNew();
  if (!out) return nullptr;
  for (GeoListNode* n = ListFirst(curves); n; n = ListNext(n)) {
    GeoCurve* c = CopyCurve(NodeCurve(n));
    if (!c || !ListAppend(out, c)) {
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
int BuildRegionsMark1(const GeoList* curves, const GeoList* islands, double grow, double gap,
                      GeoList* result) {
  return BuildRegionsWithMark(curves, islands, grow, gap, 1, result);
}

int BuildRegionsWithMark(const GeoList* curves, const GeoList* islands, double grow, double gap,
                         int markMode, GeoList* result) {
  if (!result) return kRegionsFailed;
  GeoList* copy = CopyCurveList(curves);
  if (!copy) return kRegionsFailed;
  GeoList* regions = ListNew();
  if (!regions || !ChainIntoRegions(copy, gap, regions) || ListCount(regions) == 0) {
    const bool failed = !regions;
    ListFree(regions);
    ListFreeWith(copy, FreeCurve);
    return failed ? kRegionsFailed : kRegionsNone;
  }
  for (GeoListNode* n = ListFirst(regions); n; n = ListNext(n)) {
    if (markMode == 1) MarkRegionEdges1(NodeRegion(n));
    if (markMode == 2) MarkRegionEdges2(NodeRegion(n));
  }
  const bool leftovers = ListCount(copy) > 0;
  ListFreeWith(copy, FreeCurve);
  int code = SubtractGrownIslands(regions, islands, grow, gap, result);
  FreeRegionList(regions);
  if (code <= 0) return code;
  return leftovers ? kRegionsWithLeftovers : kRegionsOk;
}

int SubtractGrownIslands(GeoList* regions, const GeoList* islands, double grow, double gap,
                         GeoList* result) {
  if (!result) return 0;
  if (ListCount(islands) == 0) {
    ListConcat(result, regions);
    return 1;
  }
  GeoList* grown = GrowIslands(islands, grow, gap);
  if (!grown) return 0;
  bool ok = true;
  for (GeoListNode* n = ListFirst(regions); n && ok; n = ListNext(n))
    ok = SubtractRegions(NodeRegion(n), grown, result) != nullptr;
  FreeRegionList(grown);
  return ok ? 1 : 0;
}

int BuildMarkedRegions(const GeoList* outline, const GeoList* openSides, double runOffset,
                       bool arcConnectors, const GeoList* islands, double grow, double gap,
                       GeoList* result) {
  if (!result) return kRegionsFailed;
  GeoList* copy1 = CopyCurveList(outline);
  GeoList* copy2 = copy1 ? CopyCurveList(openSides) : nullptr;
  GeoList* regions = copy2 ? ListNew() : nullptr;
  if (!regions || !MarkedRegionsFromLists(copy1, SideMark1, copy2, SideMark2, gap, regions)) {
    ListFree(regions);
    ListFreeWith(copy1, FreeCurve);
    ListFreeWith(copy2, FreeCurve);
    return kRegionsFailed;
  }
  const bool leftovers = ListCount(copy1) > 0 || ListCount(copy2) > 0;
  ListFreeWith(copy1, FreeCurve);
  ListFreeWith(copy2, FreeCurve);
  if (ListCount(regions) == 0) {
    ListFree(regions);
    return kRegionsNone;
  }
  GeoList* moved = ListNew();
  bool ok = moved != nullptr;
  for (GeoListNode* n = ListFirst(regions); n && ok; n = ListNext(n))
    ok = OffsetMarkedRuns(NodeRegion(n), runOffset, arcConnectors, moved) != nullptr;
  FreeRegionList(regions);
  if (!ok) {
    FreeRegionList(moved);
    return kRegionsFailed;
  }
  const int code = SubtractGrownIslands(moved, islands, grow, gap, result);
  FreeRegionList(moved);
  if (code <= 0) return code;
  return leftovers ? kRegionsWithLeftovers : kRegionsOk;
}

GeoList* OffsetMarkedRuns(const GeoRegion* region, double d, bool arcConnectors, GeoList* result) {
  if (!region || !result) return nullptr;
  if (std::fabs(d) <= GeoTolerance) {
    GeoRegion* c = CopyRegion(region);
    if (!c || !ListAppend(result, c)) {
      FreeRegion(c);
      return nullptr;
    }
    return result;
  }
  GeoList* runs = ListNew();
  if (!runs) return nullptr;
  bool ok = true;
  bool outer = true;
  for (GeoListNode* l = ListFirst(region->loops); l && ok; l = ListNext(l)) {
    GeoLoop* loop = CopyLoop(NodeLoop(l), nullptr, nullptr);
    if (!loop) {
      ok = false;
      break;
    }
    if (outer) {
      SettleOuterMarks(loop);
    } else {
      SettleIslandMarks(loop);
    }
    outer = false;
    GeoList* loopRuns = ListNew();
    if (!loopRuns) {
      FreeLoop(loop);
      ok = false;
      break;
    }
    CutIntoRuns(loop, loopRuns);
    FreeLoop(loop);
    for (GeoListNode* r = ListFirst(loopRuns); r; r = ListNext(r)) {
      GeoLoop* run = NodeLoop(r);
      if ((run->flags & SideMark2) && !(run->flags & SideMark1)) {
        ok = ok && OffsetRun(run, d, arcConnectors, runs);
        FreeLoop(run);
      } else {
        ListAppend(runs, run);
      }
    }
    ListFree(loopRuns);
  }
  if (!ok) {
    FreeLoopList(runs);
    return nullptr;
  }
  GeoList* whole = MergeLoopChains(runs);
  ListFree(runs);
  if (!whole) return nullptr;
  NestLoops(whole, result);
  FreeLoopList(whole);
  return result;
}

int BuildRegionsAndPaths(const GeoList* curves, const GeoList* islands, double grow,
                         const GeoPoint* start, double gap, GeoList* regions, GeoList* paths) {
  GeoList* copy = CopyCurveList(curves);
  if (!copy) return kRegionsFailed;
  GeoList* loops = ChainCurvesIntoLoops(nullptr, copy, nullptr, false, gap);
  if (!loops || ListCount(loops) == 0) {
    ListFree(loops);
    ListFreeWith(copy, FreeCurve);
    return loops ? kRegionsNone : kRegionsFailed;
  }
  int regionCode = kRegionsOk;
  if (regions) {
    GeoList* closed = ListNew();
    GeoList* nested = ListNew();
    for (GeoListNode* n = ListFirst(loops); n;) {
      GeoListNode* next = ListNext(n);
      if (NodeLoop(n)->closed && closed) {
        OrientLoop(NodeLoop(n), true);
        ListAppend(closed, NodeLoop(n));
        ListRemoveNode(loops, n);
      }
      n = next;
    }
    if (closed && nested) NestLoops(closed, nested);
    FreeLoopList(closed);
    regionCode = SubtractGrownIslands(nested, islands, grow, gap, regions);
    FreeRegionList(nested);
    if (regionCode > 0 && ListCount(copy) > 0) regionCode = kRegionsWithLeftovers;
  }
  int pathCode = kRegionsOk;
  if (paths) {
    if (start)
      for (GeoListNode* n = ListFirst(loops); n; n = ListNext(n))
        if (!NodeLoop(n)->closed) OrientOpenLoopTowards(NodeLoop(n), *start);
    pathCode = SubtractGrownIslandsFromPaths(loops, islands, grow, gap, paths);
    loops = nullptr;
  }
  FreeLoopList(loops);
  ListFreeWith(copy, FreeCurve);
  if (pathCode <= 0) return pathCode;
  return regionCode;
}

int SubtractGrownIslandsFromPaths(GeoList* loops, const GeoList* islands, double grow, double gap,
                                  GeoList* result) {
  if (!result) {
    FreeLoopList(loops);
    return 0;
  }
  if (ListCount(islands) == 0) {
    ListConcat(result, loops);
    ListFree(loops);
    return 1;
  }
  GeoList* grown = GrowIslands(islands, grow, gap);
  if (!grown) {
    FreeLoopList(loops);
    return 0;
  }
  bool ok = true;
  for (GeoListNode* n = ListFirst(loops); n && ok; n = ListNext(n)) {
    if (!NodeLoop(n)->closed) {
      // An open path wrapped in a region would come out of the subtraction empty (the Boolean
      // keeps only closed chains), so it is clipped instead: its parts outside every grown island.
      ok = ClipLoopByRegion(NodeLoop(n), grown, result) != nullptr;
      FreeLoopLinks(NodeLoop(n));
      continue;
    }
    GeoRegion* shell = RegionFromLoop(NodeLoop(n));
    GeoList* pieces = shell ? SubtractRegions(shell, grown, nullptr) : nullptr;
    ok = pieces != nullptr;
    for (GeoListNode* p = ListFirst(pieces); p; p = ListNext(p)) {
      GeoRegion* piece = NodeRegion(p);
      GeoLoop* outer = static_cast<GeoLoop*>(ListFirstData(piece->loops));
      if (outer) {
        ListRemoveFirst(piece->loops);
        ListAppend(result, outer);
      }
    }
    FreeRegionList(pieces);
    FreeRegionShell(shell);
  }
  FreeRegionList(grown);
  FreeLoopList(loops);
  return ok ? 1 : 0;
}

}  // namespace orvel
