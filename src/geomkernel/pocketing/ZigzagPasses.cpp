// Zigzag pocketing: hatch sets, the growing of the paths, ZigzagRegion (turn, cells, engine, turn
// back, join) and the drivers that hand the paths to a toolpath. The sweep itself is ZigzagEngine.cpp.
#include "geomkernel/pocketing/ZigzagPasses.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geomkernel/loops/HatchCrossing.h"
#include "geomkernel/loops/LoopChaining.h"
#include "geomkernel/loops/LoopEdits.h"
#include "geomkernel/loops/LoopQueries.h"
#include "geomkernel/loops/LoopRepairs.h"
#include "geomkernel/numerics/GeoAlloc.h"
#include "geomkernel/numerics/GeoTolerance.h"
#include "geomkernel/pocketing/PocketCoverage.h"
#include "geomkernel/pocketing/ZigzagCells.h"
#include "geomkernel/pocketing/ZigzagEngine.h"

namespace orvel {

namespace {

// Moves B onto the end of A wherever B starts (or, reversed, ends) where A ends.
void JoinPaths(GeoList* paths) {
  bool changed = true;
  while (changed) {
    changed = false;
    for (GeoListNode* a = ListFirst(paths); a && !changed; a = ListNext(a)) {
      GeoPoint ae;
      if (!LoopEndPoint(NodeLoop(a), &ae)) continue;
      for (GeoListNode* b = ListNext(a); b && !changed; b = ListNext(b)) {
        GeoPoint bs, be;
        if (!LoopStartPoint(NodeLoop(b), &bs) || !LoopEndPoint(NodeLoop(b), &be)) continue;
        const bool atStart = PointsCoincide(bs, ae);
        if (!atStart && !PointsCoincide(be, ae)) continue;
        GeoLoop* B = NodeLoop(b);
        if (!atStart) ReverseLoop(B);
        ListRemoveNode(paths, b);
        JoinLoops(NodeLoop(a), B);
        FreeLoop(B);  // its edges now belong to A
        changed = true;
        break;  // b's node is gone; the search starts again from the first path
      }
    }
  }
}

}  // namespace

HatchSet* NewHatchSet(int count) {
  if (count < 0) return nullptr;
  auto* h = static_cast<HatchSet*>(GeoAlloc(sizeof(HatchSet)));
  if (!h) return nullptr;
  h->count = count;
  const int n = std::max(count, 1);
  h->points = static_cast<GeoPoint*>(GeoAlloc(static_cast<int>(sizeof(GeoPoint)) * n));
  h->params = static_cast<CurveParam*>(GeoAlloc(static_cast<int>(sizeof(CurveParam)) * n));
  h->edges = static_cast<GeoEdge**>(GeoAlloc(static_cast<int>(sizeof(GeoEdge*)) * n));
  if (!h->points || !h->params || !h->edges) {
    FreeHatchSet(h);
    return nullptr;
  }
  return h;
}

void FreeHatchSet(HatchSet* h) {
  if (!h) return;
  GeoFree(h->points);
  GeoFree(h->params);
  GeoFree(h->edges);
  GeoFree(h);
}

void ReverseHatchSet(HatchSet* h) {
  if (!h) return;
  std::reverse(h->points, h->points + h->count);
  std::reverse(h->params, h->params + h->count);
  std::reverse(h->edges, h->edges + h->count);
}

namespace {

// The crossings of one hatch line, sorted and without duplicates, cut down to the ends of the
// segments inside. Clean crossings (none at an edge end, no touch, none removed) alternate in
// and out already. Otherwise a crossing goes when the midpoints on both sides of it lie on the
// same side (a midpoint on the boundary counts as inside, so a run along the boundary joins the
// segments beside it); the first goes when the midpoint after it is outside, the last when the
// one before it is; two crossings both go unless their midpoint is strictly inside.
template <typename Classify>
void KeepSegmentEnds(std::vector<HatchCrossing>& m, bool removed, Classify classify) {
  if (m.size() < 2) {
    m.clear();
    return;
  }
  bool special = removed || m.size() % 2 != 0;
  for (const HatchCrossing& x : m) special = special || !x.interior;
  if (!special) return;
  auto midClass = [&](size_t i) {
    return classify(GeoPoint{(m[i].x + m[i + 1].x) / 2, (m[i].y + m[i + 1].y) / 2});
  };
  if (m.size() == 2) {
    if (midClass(0) != kPointInside) m.clear();
    return;
  }
  std::vector<bool> out(m.size() - 1);
  for (size_t i = 0; i + 1 < m.size(); ++i) out[i] = midClass(i) == kPointOutside;
  std::vector<HatchCrossing> keep;
  for (size_t i = 0; i < m.size(); ++i) {
    const bool before = i == 0 ? true : out[i - 1];
    const bool after = i + 1 == m.size() ? true : out[i];
    if (before != after) keep.push_back(m[i]);
  }
  m.swap(keep);
}

HatchSet* HatchLoops(const std::vector<const GeoLoop*>& loops, const GeoRegion* region,
                     const GeoBox& box, const GeoPoint* origin, double h, double angle) {
  // A spacing of 0 would ask for lines without end.
  if (!(h > GeoTolerance) || loops.empty()) return nullptr;
  GeoPoint o;
  if (origin) {
    o = *origin;
  } else {
    BoxCentre(box, &o);
  }
  const double cs = std::cos(angle), sn = std::sin(angle);
  auto u = [&](double x, double y) { return (y - o.y) * cs - (x - o.x) * sn; };
  // The lines span u over all four box corners: two fixed corners would only bound the box for
  // angles whose sine is not negative.
  double umin = 1e300, umax = -1e300;
  for (double x : {box.xmin, box.xmax})
    for (double y : {box.ymin, box.ymax}) {
      umin = std::min(umin, u(x, y));
      umax = std::max(umax, u(x, y));
    }
  const double kmin = std::floor(umin / h), kmax = std::ceil(umax / h);
  const double lines = kmax - kmin + 1;
  if (lines > 1e7) return nullptr;
  const int n = static_cast<int>(lines);
  GeoPoint p0{o.x - kmin * h * sn, o.y + kmin * h * cs};
  std::vector<GeoList*> lists(n, nullptr);
  for (auto& l : lists) l = ListNew();
  for (const GeoLoop* loop : loops)
    for (GeoListNode* e = ListFirst(loop->edges); e; e = ListNext(e))
      if (NodeEdge(e)->curve) CurveHatchCrossings(NodeEdge(e)->curve, p0, h, cs, sn, NodeEdge(e), lists.data(), n);
  const bool byY = std::fabs(sn) > std::fabs(cs);
  std::vector<HatchCrossing> kept;
  for (GeoList* l : lists) {
    std::vector<HatchCrossing> c;
    for (GeoListNode* x = ListFirst(l); x; x = ListNext(x)) c.push_back(*static_cast<HatchCrossing*>(ListData(x)));
    ListFreeWith(l, FreeHatchCrossing);
    std::sort(c.begin(), c.end(), [&](const HatchCrossing& a, const HatchCrossing& b) {
      return byY ? a.y < b.y : a.x < b.x;
    });
    std::vector<HatchCrossing> m;
    bool removed = false;
    for (const HatchCrossing& x : c) {
      if (m.empty() || !PointsCoincide(GeoPoint{m.back().x, m.back().y}, GeoPoint{x.x, x.y})) {
        m.push_back(x);
      } else {
        removed = true;
      }
    }
    KeepSegmentEnds(m, removed, [&](const GeoPoint& mid) {
      return region ? ClassifyPointInRegion(region, mid) : ClassifyPointInLoop(loops[0], mid);
    });
    kept.insert(kept.end(), m.begin(), m.end());
  }
  HatchSet* set = NewHatchSet(static_cast<int>(kept.size()));
  if (!set) return nullptr;
  for (size_t i = 0; i < kept.size(); ++i) {
    set->points[i] = GeoPoint{kept[i].x, kept[i].y};
    set->params[i] = CurveParam{kept[i].t, kept[i].j};
    set->edges[i] = static_cast<GeoEdge*>(kept[i].user);
  }
  return set;
}

}  // namespace

HatchSet* HatchLoop(const GeoLoop* loop, const GeoPoint* origin, double spacing, double angle) {
  if (!loop) return nullptr;
  return HatchLoops({loop}, nullptr, loop->box, origin, spacing, angle);
}

HatchSet* HatchRegion(const GeoRegion* region, const GeoPoint* origin, double spacing, double angle) {
  if (!region || ListCount(region->loops) == 0) return nullptr;
  std::vector<const GeoLoop*> loops;
  for (GeoListNode* l = ListFirst(region->loops); l; l = ListNext(l)) loops.push_back(NodeLoop(l));
  return HatchLoops(loops, region, loops[0]->box, origin, spacing, angle);
}

namespace {

// A boundary link's last edge that the next move would run straight back along is dropped, so
// that the tool does not go along it and back.
void DropLastLinkEdge(GeoList* paths, const GeoPoint& start) {
  GeoLoop* last = static_cast<GeoLoop*>(ListLastData(paths));
  if (!last) return;
  GeoListNode* n = ListLast(last->edges);
  if (!n || !(NodeEdge(n)->flags & kZzLastLink)) return;
  GeoPoint s;
  if (!EdgeStartPoint(NodeEdge(n), &s) || !PointsCoincide(s, start)) return;
  FreeEdge(NodeEdge(n));
  ListRemoveNode(last->edges, n);
  if (ListCount(last->edges) == 0) {
    ListRemoveLast(paths);
    FreeLoop(last);
    return;
  }
  UpdateLoopClosed(last);
  UpdateLoopBox(last);
}

}  // namespace

void AppendEdgeToChains(GeoList* paths, GeoPoint* endOut, GeoEdge* edge) {
  if (!paths || !edge) return;
  GeoPoint s, e;
  EdgeStartPoint(edge, &s);
  DropLastLinkEdge(paths, s);
  GeoLoop* last = static_cast<GeoLoop*>(ListLastData(paths));
  GeoPoint le;
  if (last && LoopEndPoint(last, &le) && PointsCoincide(le, s)) {
    InsertEdgeInLoop(last, edge, false);
  } else {
    GeoList* edges = ListNew();
    if (edges) ListAppend(edges, edge);
    GeoLoop* path = NewLoop(nullptr, edges);
    if (path) ListAppend(paths, path);
  }
  if (endOut && EdgeEndPoint(edge, &e)) *endOut = e;
}

bool AppendLineToChains(GeoList* paths, GeoPoint* endOut, const GeoPoint& a, const GeoPoint& b) {
  if (!paths || PointsCoincide(a, b)) return false;
  GeoEdge* e = NewLineEdge(a, b, 0);
  if (!e) return false;
  AppendEdgeToChains(paths, endOut, e);
  return true;
}

void AppendEdgesToChains(bool whole, GeoPoint* endOut, GeoList* edges, GeoList* paths) {
  if (!edges || !paths) return;
  if (!whole) {
    while (ListCount(edges) > 0) {
      GeoEdge* e = NodeEdge(ListFirst(edges));
      ListRemoveFirst(edges);
      AppendEdgeToChains(paths, endOut, e);
    }
    return;
  }
  if (ListCount(edges) == 0) return;
  GeoPoint s;
  EdgeStartPoint(NodeEdge(ListFirst(edges)), &s);
  DropLastLinkEdge(paths, s);
  GeoLoop* last = static_cast<GeoLoop*>(ListLastData(paths));
  GeoPoint le;
  if (last && (ListCount(last->edges) == 0 || (LoopEndPoint(last, &le) && PointsCoincide(le, s)))) {
    for (GeoListNode* n = ListFirst(edges); n; n = ListNext(n)) NodeEdge(n)->owner = last;
    AppendEdgesToLoop(last, edges);
  } else {
    GeoList* own = ListNew();
    if (own) ListConcat(own, edges);
    GeoLoop* path = own ? NewLoop(nullptr, own) : nullptr;
    if (path) ListAppend(paths, path);
    last = path;
  }
  if (endOut && last) LoopEndPoint(last, endOut);
}

GeoList* ZigzagRegion(GeoRegion* region, double step, double toolRadius, double angle,
                      const GeoPoint* start) {
  if (!region || ListCount(region->loops) == 0) return nullptr;
  // A step at or below the tolerance would ask for passes without end: no path.
  if (!(step > GeoTolerance)) return ListNew();
  MergeCollinearLines(region);
  GeoPoint centre;
  BoxCentre(NodeLoop(ListFirst(region->loops))->box, &centre);
  const bool turn = std::fabs(angle) > GeoTolerance;
  GeoPoint p{0, 0};
  if (start) p = *start;
  if (turn) {
    RotateRegion(region, centre, -angle);
    RotatePoint(p, centre, -angle, &p);
  }
  GeoList* cells = DecomposeIntoCells(region, 0, 0, 1, nullptr);
  if (!cells) {
    if (turn) RotateRegion(region, centre, angle);
    return nullptr;
  }
  // Flags the region's edges brought along mean nothing to the engine; the open-side entry
  // sets its own.
  for (GeoListNode* c = ListFirst(cells); c; c = ListNext(c)) {
    NodeLoop(c)->flags &= ~kZzEngineBits;
    for (GeoListNode* n = ListFirst(NodeLoop(c)->edges); n; n = ListNext(n)) NodeEdge(n)->flags &= ~kZzEngineBits;
  }
  GeoPoint entry{0, 0};
  const bool openSide = FindOpenSideEntry(region, cells, start ? &p : nullptr, &entry);
  GeoList* paths = RunZigzagEngine(cells, step, toolRadius, start ? &p : nullptr, openSide, entry);
  if (turn) {
    RotateRegion(region, centre, angle);
    for (GeoListNode* n = ListFirst(paths); n; n = ListNext(n)) RotateLoop(NodeLoop(n), centre, angle);
  }
  FreeLoopList(cells);
  // The engine gives up only when it finds no start: the region yields no path.
  if (!paths) return nullptr;
  JoinPaths(paths);
  return paths;
}

int PocketZigzagRegion(GeoRegion* region, const PocketOptions* o, Toolpath* t) {
  GeoList* paths = ZigzagRegion(region, o->stepOver, o->toolRadius, o->angle,
                                o->hasStartPoint ? &o->startPoint : nullptr);
  if (paths && ListCount(paths) == 0 && o->hasStartPoint) {
    // A start point whose pass line meets no cell of the region (one on an island between two
    // regions, say) starts nothing there: the region is cleared from its own start, as
    // contour-parallel pocketing clears it.
    FreeLoopList(paths);
    paths = ZigzagRegion(region, o->stepOver, o->toolRadius, o->angle, nullptr);
  }
  if (!paths) return -4;
  int result = 0;
  while (ListCount(paths) > 0) {
    GeoLoop* path = NodeLoop(ListFirst(paths));
    ListRemoveFirst(paths);
    result = AppendLoopToToolpath(path, nullptr, nullptr, t);
    if (result <= 0) {
      FreeLoop(path);
      break;
    }
  }
  FreeLoopList(paths);
  return result;
}

int PocketZigzag(GeoList* regions, PocketOptions* o, Toolpath* t) {
  if (!regions || ListCount(regions) == 0) return -5;
  if (!o || !t) return 0;
  const uint8_t hadStart = o->hasStartPoint;
  if (hadStart && ListCount(regions) >= 2) {
    for (GeoListNode* n = ListFirst(regions); n; n = ListNext(n)) {
      if (ClassifyPointInRegion(NodeRegion(n), o->startPoint) == kPointInside) {
        ListMoveToFront(regions, n);
        break;
      }
    }
  }
  int r = PocketZigzagRegion(NodeRegion(ListFirst(regions)), o, t);
  if (r <= 0) return r;
  o->hasStartPoint = 0;
  for (GeoListNode* n = ListSecond(regions); n; n = ListNext(n)) {
    r = PocketZigzagRegion(NodeRegion(n), o, t);
    if (r <= 0) {
      o->hasStartPoint = hadStart;
      return r;
    }
  }
  o->hasStartPoint = hadStart;
  // What the passes leave beyond the tool's reach (a cell no pass crossed, a corner between
  // passes) gets clean-up moves; stock left without a word, or a move outside the regions, fails.
  if (!SettlePocketPath(regions, o, t)) return 0;
  FinishToolpath(t);
  return 1;
}

}  // namespace orvel
