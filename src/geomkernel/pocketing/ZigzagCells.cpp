// Zigzag cells: the reflex turning points of a region, their horizontal cuts kept as link pairs
// on the loops, and the tracing of the cells along loops and cuts. One cutting pass cuts to the
// right; the cells are then turned by 180 degrees and cut again, so that every turning point
// ends up with cuts on both sides.
#include "geomkernel/pocketing/ZigzagCells.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geomkernel/curves/CurveConstruct.h"
#include "geomkernel/curves/CurveQueries.h"
#include "geomkernel/loops/LinkGraph.h"
#include "geomkernel/loops/LinkPairs.h"
#include "geomkernel/loops/LoopEdits.h"
#include "geomkernel/loops/LoopIntersections.h"
#include "geomkernel/loops/LoopPositions.h"
#include "geomkernel/loops/LoopQueries.h"
#include "geomkernel/numerics/GeoTolerance.h"

namespace orvel {

namespace {

constexpr int kAxisY = 1;

// Use states of a cut's links: unused, used only in the direction that arrives over the cut and
// walks on, used only in the direction that walks in and crosses out, used both ways.
constexpr int kLinkUnused = 8;
constexpr int kLinkUsedIn = 2;
constexpr int kLinkUsedOut = 4;
constexpr int kLinkUsedBoth = 1;

struct TurningPoint {
  GeoPoint point;
  GeoPoint far;
  GeoEdge* edge;
  GeoLink* link;
  CurveParam param;
};

bool Passes(const GeoEdge* e, uint32_t filter) { return filter == 0 || (e->flags & filter) != 0; }

bool UnitTangentAt(const GeoEdge* e, bool atEnd, GeoPoint* out) {
  GeoPoint v;
  bool ok = atEnd ? EdgeEndTangent(e, &v) : EdgeStartTangent(e, &v);
  return ok && NormaliseVector(v, out);
}

bool IsLine(const GeoEdge* e) { return e->curve && e->curve->kind == kCurveLine; }

void RecordPoint(std::vector<TurningPoint>* tps, size_t loopFirst, const TurningPoint& tp) {
  for (size_t i = tps->size(); i-- > loopFirst;)
    if (PointsCoincide((*tps)[i].point, tp.point)) return;
  tps->push_back(tp);
}

// The nearest edge before (step -1) or after (+1) the vertex whose midpoint lies off the height y
// by more than the tolerance: +1 above, -1 below, 0 when there is none. The search starts with
// the edge at the vertex itself (`from`): an arc that meets the vertex horizontally is the
// nearest edge and decides by its own midpoint.
int SideOfNearestOffEdge(GeoListNode* from, const GeoLoop* loop, int step, double y) {
  GeoListNode* n = from;
  for (int k = 0; k < ListCount(loop->edges); ++k) {
    if (k > 0) n = step > 0 ? ListNext(n) : ListPrev(n);
    if (!n) {
      if (!loop->closed) return 0;
      n = step > 0 ? ListFirst(loop->edges) : ListLast(loop->edges);
    }
    GeoPoint m;
    const GeoEdge* e = NodeEdge(n);
    const CurveParam a = EdgeStartParam(e), b = EdgeEndParam(e);
    if (!EdgePointAt(e, CurveParam{(a.t + b.t) / 2, a.j}, &m)) continue;
    if (m.y > y + GeoTolerance) return 1;
    if (m.y < y - GeoTolerance) return -1;
  }
  return 0;
}

// Turning points inside the loop's edges (extremes of y where the boundary turns back) and at its
// vertices (the vertical direction reverses or stops and the boundary does not turn left).
void CollectTurningPoints(const GeoLoop* loop, uint32_t filter, int vertexMode, std::vector<TurningPoint>* tps) {
  const size_t first = tps->size();
  for (GeoListNode* n = ListFirst(loop->edges); n; n = ListNext(n)) {
    GeoEdge* e = NodeEdge(n);
    if (!Passes(e, filter)) continue;
    GeoList* ext = ListNew();
    if (ext && e->curve && CurveAxisExtremes(e->curve, kAxisY, ext) > 0) {
      for (GeoListNode* x = ListFirst(ext); x; x = ListNext(x)) {
        auto* a = static_cast<AxisExtreme*>(ListData(x));
        if (a->param.t - e->curve->start.t <= GeoResolution || e->curve->end.t - a->param.t <= GeoResolution)
          continue;
        GeoPoint pt, tan;
        if (!EdgePointTangentAt(e, a->param, &pt, &tan)) continue;
        if ((a->sign < 0 && tan.x < 0) || (a->sign > 0 && tan.x > 0))
          RecordPoint(tps, first, TurningPoint{pt, pt, e, nullptr, a->param});
      }
    }
    ListFreeWith(ext, FreeAxisExtreme);
    GeoListNode* m = ListNext(n);
    if (!m) {
      if (!loop->closed) continue;
      m = ListFirst(loop->edges);
    }
    GeoEdge* f = NodeEdge(m);
    if (!Passes(f, filter)) continue;
    GeoPoint tin, tout;
    if (!UnitTangentAt(e, true, &tin) || !UnitTangentAt(f, false, &tout)) continue;
    if ((tin.y < -GeoResolution && tout.y < -GeoResolution) || (tin.y > GeoResolution && tout.y > GeoResolution))
      continue;
    if (CrossProduct(tin, tout) > GeoResolution) continue;
    GeoPoint p;
    if (!EdgeStartPoint(f, &p)) continue;
    if (vertexMode == 0 && std::fabs(tin.y) <= GeoTolerance && std::fabs(tout.y) <= GeoTolerance) {
      if ((IsLine(e) && tin.x < 0) || (IsLine(f) && tout.x > 0)) continue;
      const int before = SideOfNearestOffEdge(n, loop, -1, p.y);
      const int after = SideOfNearestOffEdge(m, loop, +1, p.y);
      if (before == 0 || before != after) continue;
    }
    RecordPoint(tps, first, TurningPoint{p, p, f, nullptr, EdgeStartParam(f)});
  }
}

bool AtVertex(const TurningPoint& tp) {
  return std::fabs(tp.param.t - tp.edge->curve->start.t) <= GeoResolution ||
         std::fabs(tp.param.t - tp.edge->curve->end.t) <= GeoResolution;
}

// Finds and records the cuts as link pairs; rejected turning points are dropped.
bool MakeCuts(GeoRegion* g, std::vector<TurningPoint>* tps) {
  std::vector<TurningPoint> kept;
  for (TurningPoint tp : *tps) {
    GeoPoint far;
    EdgeRef ref{nullptr, CurveParam{}};
    if (!RayHitOfRegion(g, tp.point, 0, &far, &ref) || !ref.edge) {
      // Without a hit the cut may still run to an accepted turning point at the same height.
      if (kept.empty() || std::fabs(kept.back().point.y - tp.point.y) > GeoTolerance) continue;
      far = kept.back().point;
      ref = EdgeRef{kept.back().edge, kept.back().param};
    }
    if (PointsCoincide(far, tp.point)) continue;
    if (AtVertex(tp)) {
      GeoPoint mid{(tp.point.x + far.x) / 2, (tp.point.y + far.y) / 2};
      if (ClassifyPointInRegion(g, mid) != kPointInside) continue;
    }
    if (!kept.empty() && PointsCoincide(far, kept.back().far)) continue;
    tp.far = far;
    tp.link = NewOrderedLinkPair(tp.edge, tp.param, kLinkUnused, &tp.point, ref.edge, ref.pos, kLinkUnused,
                                 &far, true, false);
    if (!tp.link) return false;
    kept.push_back(tp);
  }
  *tps = std::move(kept);
  return true;
}

// Where two links lie at the same point, the one whose cut the cell on its side reaches first
// goes first.
void OrderCoincidentLinks(GeoRegion* g) {
  for (GeoListNode* l = ListFirst(g->loops); l; l = ListNext(l)) {
    GeoLoop* loop = NodeLoop(l);
    for (GeoListNode* n = ListFirst(loop->links); n && ListNext(n); n = ListNext(n)) {
      GeoLink* a = NodeLink(n);
      GeoLink* b = NodeLink(ListNext(n));
      if (!PointsCoincide(a->point, b->point)) continue;
      GeoPoint tan{0, 0};
      EdgeTangentAt(a->edge, a->param, &tan);
      const bool rightward = tan.x > 0;
      const bool twinRight = a->twin && a->twin->point.x >= a->point.x - GeoTolerance;
      if (rightward == twinRight) ListSwapData(n, ListNext(n));
    }
  }
}

void UseLink(GeoLink* link, int direction) {
  if (link->flags == kLinkUnused) link->flags = direction;
  else if (link->flags != direction) link->flags = kLinkUsedBoth;
}

// Copies the boundary from link a along its loop to link b; the whole loop when b is a.
bool WalkBoundary(GeoLink* a, GeoLink* b, GeoList* out) {
  if (a != b) return SubLoopBetween(a->edge, &a->param, b->edge, &b->param, 0, out) || true;
  GeoEdge* prev = PrevEdge(a->edge);
  if (!prev) return false;
  SubLoopBetween(a->edge, &a->param, prev, nullptr, 0, out);
  if (prev != a->edge || std::fabs(a->param.t - EdgeStartParam(a->edge).t) > GeoResolution)
    SubLoopBetween(a->edge, nullptr, a->edge, &a->param, 0, out);
  return true;
}

// One cell, traced from the turning point's link: cross its cut, walk to the next link, cross
// again ... until the trace is back at the start.
GeoLoop* TraceCell(GeoLink* start, int linkCount) {
  GeoList* edges = ListNew();
  if (!edges) return nullptr;
  bool cross = start->flags == kLinkUnused || start->flags == kLinkUsedIn;
  GeoLink* cur = start;
  for (int steps = 0; steps < 2 * linkCount + 4; ++steps) {
    if (cross) {
      GeoLink* twin = cur->twin;
      if (!twin) break;
      if (!PointsCoincide(cur->point, twin->point)) {
        GeoEdge* e = NewLineEdge(cur->point, twin->point, kCellCutPending);
        if (!e || !ListAppend(edges, e)) {
          if (e) FreeEdge(e);
          break;
        }
      }
      UseLink(cur, kLinkUsedOut);
      UseLink(twin, kLinkUsedIn);
      cur = twin;
    } else {
      GeoLink* next = NextLink(cur);
      if (!next || !WalkBoundary(cur, next, edges)) break;
      UseLink(cur, kLinkUsedIn);
      UseLink(next, kLinkUsedOut);
      cur = next;
    }
    cross = !cross;
    if (cur == start) return NewLoop(nullptr, edges);
  }
  // The trace did not close: the cuts do not form cells.
  ListFreeWith(edges, FreeEdgeFn);
  return nullptr;
}

void FreeRegionLoopLinks(GeoRegion* g) {
  for (GeoListNode* l = ListFirst(g->loops); l; l = ListNext(l)) FreeLoopLinks(NodeLoop(l));
}

// One cutting pass: cuts to the right from every turning point, cells appended to out.
bool CutOnce(GeoRegion* g, uint32_t filter, int vertexMode, GeoList* out) {
  std::vector<TurningPoint> tps;
  for (GeoListNode* l = ListFirst(g->loops); l; l = ListNext(l))
    CollectTurningPoints(NodeLoop(l), filter, vertexMode, &tps);
  std::stable_sort(tps.begin(), tps.end(), [](const TurningPoint& a, const TurningPoint& b) {
    if (std::fabs(a.point.y - b.point.y) <= GeoTolerance) return a.point.x > b.point.x;
    return a.point.y > b.point.y;
  });
  FreeRegionLoopLinks(g);
  bool ok = MakeCuts(g, &tps);
  if (ok && tps.empty()) {
    GeoLoop* c = CopyLoop(NodeLoop(ListFirst(g->loops)), nullptr, nullptr);
    ok = c && ListAppend(out, c);
    if (!ok) FreeLoop(c);
  } else if (ok) {
    OrderCoincidentLinks(g);
    const int linkCount = static_cast<int>(2 * tps.size());
    size_t next = 0;
    while (ok) {
      while (next < tps.size() && tps[next].link->flags == kLinkUsedBoth) ++next;
      if (next == tps.size()) break;
      const int before = tps[next].link->flags;
      GeoLoop* cell = TraceCell(tps[next].link, linkCount);
      ok = cell != nullptr && tps[next].link->flags != before;
      if (cell && ListCount(cell->edges) == 0) {
        FreeLoop(cell);
      } else if (cell && !ListAppend(out, cell)) {
        FreeLoop(cell);
        ok = false;
      }
    }
  }
  FreeRegionLoopLinks(g);
  return ok;
}

bool OuterCentre(const GeoRegion* r, GeoPoint* c) {
  if (!r || ListCount(r->loops) == 0) return false;
  BoxCentre(NodeLoop(ListFirst(r->loops))->box, c);
  return true;
}

void TurnLoopHalf(GeoLoop* loop, const GeoPoint& c) { RotateLoopCS(loop, c, -1, 0); }

// Cuts each loop of `cells` (taken) turned half round about c, appending the new cells turned back.
bool CutTurnedCells(GeoList* cells, const GeoPoint& c, uint32_t filter, GeoList* out) {
  bool ok = true;
  GeoList* fresh = ListNew();
  if (!fresh) ok = false;
  while (ListCount(cells) > 0) {
    GeoLoop* cell = NodeLoop(ListFirst(cells));
    ListRemoveFirst(cells);
    if (ok) {
      TurnLoopHalf(cell, c);
      GeoRegion* temp = RegionFromLoop(cell);
      ok = temp && CutOnce(temp, filter, 1, fresh);
      if (temp) FreeRegionShell(temp);
    }
    FreeLoop(cell);
  }
  for (GeoListNode* n = ListFirst(fresh); n; n = ListNext(n)) TurnLoopHalf(NodeLoop(n), c);
  ListConcat(out, fresh);
  ListFree(fresh);
  return ok;
}

}  // namespace

GeoList* DecomposeIntoCells(GeoRegion* region, uint32_t filter1, uint32_t filter2, int vertexMode,
                            GeoList* result) {
  GeoPoint c;
  if (!OuterCentre(region, &c)) return nullptr;
  GeoList* first = ListNew();
  GeoList* mine = result ? nullptr : ListNew();
  GeoList* out = result ? result : mine;
  GeoListNode* lastBefore = out ? ListLast(out) : nullptr;
  bool ok = first && out && CutOnce(region, filter1, vertexMode, first);
  if (first) ok = CutTurnedCells(first, c, filter2, out) && ok;
  ListFree(first);
  if (!ok) {
    // Leave a given list as it was.
    GeoListNode* n = lastBefore ? ListNext(lastBefore) : ListFirst(out);
    while (n) {
      GeoListNode* next = ListNext(n);
      FreeLoop(NodeLoop(n));
      ListRemoveNode(out, n);
      n = next;
    }
    ListFree(mine);
    return nullptr;
  }
  // Cut sides: the cell lies to the left of its cut edge, so a cut running in +x has the cell
  // above it.
  for (GeoListNode* n = lastBefore ? ListNext(lastBefore) : ListFirst(out); n; n = ListNext(n)) {
    for (GeoListNode* e = ListFirst(NodeLoop(n)->edges); e; e = ListNext(e)) {
      GeoEdge* edge = NodeEdge(e);
      if (!(edge->flags & kCellCutPending)) continue;
      GeoPoint t{0, 0};
      EdgeStartTangent(edge, &t);
      edge->flags = (edge->flags & ~kCellCutPending) | (t.x > 0 ? kCellCutBelow : kCellCutAbove);
    }
  }
  return out;
}

GeoEdge* NewLineEdge(const GeoPoint& a, const GeoPoint& b, uint32_t flags) {
  GeoCurve* c = NewLineCurve(a, b);
  if (!c) return nullptr;
  GeoEdge* e = NewEdge(nullptr, c, 1);
  if (!e) {
    FreeCurve(c);
    return nullptr;
  }
  e->flags = flags;
  return e;
}

void PairCutEdges(GeoList* cells) {
  std::vector<GeoEdge*> cuts;
  std::vector<std::pair<GeoPoint, GeoPoint>> ends;
  for (GeoListNode* c = ListFirst(cells); c; c = ListNext(c))
    for (GeoListNode* n = ListFirst(NodeLoop(c)->edges); n; n = ListNext(n)) {
      GeoEdge* e = NodeEdge(n);
      if (!(e->flags & (kCellCutAbove | kCellCutBelow))) continue;
      GeoPoint a, b;
      if (!EdgeStartPoint(e, &a) || !EdgeEndPoint(e, &b)) continue;
      cuts.push_back(e);
      ends.emplace_back(a, b);
    }
  for (size_t i = 0; i < cuts.size(); ++i) {
    if (cuts[i]->twin) continue;
    size_t found = cuts.size();
    for (int pass = 0; pass < 2 && found == cuts.size(); ++pass)
      for (size_t j = 0; j < cuts.size(); ++j)
        if (j != i && (cuts[j]->twin != nullptr) == (pass == 1) && cuts[j]->owner != cuts[i]->owner &&
            PointsCoincide(ends[j].first, ends[i].second) && PointsCoincide(ends[j].second, ends[i].first)) {
          found = j;
          break;
        }
    if (found == cuts.size()) continue;
    cuts[i]->twin = cuts[found];
    cuts[found]->twin = cuts[i];
  }
}

GeoList* CutCellsOnce(GeoRegion* region, uint32_t filter, GeoList* result) {
  GeoPoint c;
  if (!OuterCentre(region, &c)) return nullptr;
  GeoList* mine = result ? nullptr : ListNew();
  GeoList* out = result ? result : mine;
  GeoList* fresh = ListNew();
  bool ok = out && fresh;
  if (ok) {
    for (GeoListNode* l = ListFirst(region->loops); l; l = ListNext(l)) TurnLoopHalf(NodeLoop(l), c);
    ok = CutOnce(region, filter, 1, fresh);
  }
  for (GeoListNode* n = ListFirst(fresh); n; n = ListNext(n)) TurnLoopHalf(NodeLoop(n), c);
  if (ok) ListConcat(out, fresh);
  FreeLoopList(fresh);
  FreeRegionShell(region);
  if (!ok) {
    FreeLoopList(mine);
    return nullptr;
  }
  return out;
}

}  // namespace orvel
