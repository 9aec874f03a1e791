// Zigzag pocketing: hatch sets, the sweep of each cell, the ordering of cells and the drivers.
#include "geomkernel/ZigzagPasses.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "geomkernel/CurveConstruct.h"
#include "geomkernel/GeoAlloc.h"
#include "geomkernel/GeoTolerance.h"
#include "geomkernel/HatchCrossing.h"
#include "geomkernel/LoopChaining.h"
#include "geomkernel/LoopEdits.h"
#include "geomkernel/LoopPositions.h"
#include "geomkernel/LoopQueries.h"
#include "geomkernel/LoopRepairs.h"
#include "geomkernel/ZigzagCells.h"

namespace orvel {

namespace {

struct Crossing {
  GeoPoint p;
  EdgeRef ref;
};

// Crossings of the horizontal line at height y with the loop's edges, sorted by x, coincident
// ones merged.
std::vector<Crossing> LineCrossings(const GeoLoop* loop, double y) {
  std::vector<Crossing> out;
  GeoList* list = ListNew();
  if (!list) return out;
  for (GeoListNode* n = ListFirst(loop->edges); n; n = ListNext(n)) {
    GeoEdge* e = NodeEdge(n);
    if (!e->curve || e->curve->box.ymin > y + GeoTolerance || e->curve->box.ymax < y - GeoTolerance) continue;
    GeoList* lists[1] = {list};
    CurveHatchCrossings(e->curve, GeoPoint{0, y}, 1.0, 1.0, 0.0, e, lists, 1);
    for (GeoListNode* c = ListFirst(list); c; c = ListNext(c)) {
      auto* h = static_cast<HatchCrossing*>(ListData(c));
      out.push_back({GeoPoint{h->x, h->y}, EdgeRef{e, CurveParam{h->t, h->j}}});
    }
    ListFreeWith(list, FreeHatchCrossing);
    list = ListNew();
    if (!list) break;
  }
  ListFree(list);
  std::sort(out.begin(), out.end(), [](const Crossing& a, const Crossing& b) { return a.p.x < b.p.x; });
  std::vector<Crossing> merged;
  for (const Crossing& c : out)
    if (merged.empty() || !PointsCoincide(merged.back().p, c.p)) merged.push_back(c);
  return merged;
}

// The interval of a cell on the line: its leftmost and rightmost crossings.
bool CellInterval(const GeoLoop* cell, double y, Crossing* lo, Crossing* hi) {
  std::vector<Crossing> c = LineCrossings(cell, y);
  if (c.empty()) return false;
  *lo = c.front();
  *hi = c.back();
  return true;
}

void AddLine(GeoList* edges, const GeoPoint& a, const GeoPoint& b) {
  if (PointsCoincide(a, b)) return;
  GeoCurve* c = NewLineCurve(a, b);
  GeoEdge* e = c ? NewEdge(nullptr, c, 1) : nullptr;
  if (!e) {
    FreeCurve(c);
    return;
  }
  if (!ListAppend(edges, e)) FreeEdge(e);
}

// Copies of the cell boundary from a to b, walking forward along the loop or backward.
void AddBoundary(GeoList* edges, const Crossing& a, const Crossing& b, bool forward) {
  if (PointsCoincide(a.p, b.p)) return;
  GeoList* piece = ListNew();
  if (!piece) return;
  if (forward) {
    SubLoopBetween(a.ref.edge, &a.ref.pos, b.ref.edge, &b.ref.pos, 0, piece);
  } else {
    SubLoopBetween(b.ref.edge, &b.ref.pos, a.ref.edge, &a.ref.pos, 0, piece);
    GeoLoop* tmp = NewLoop(nullptr, piece);
    if (!tmp) {
      ListFreeWith(piece, FreeEdgeFn);
      return;
    }
    ReverseLoop(tmp);
    piece = tmp->edges;
    tmp->edges = nullptr;
    FreeLoopShell(tmp);
  }
  ListConcat(edges, piece);
  ListFree(piece);
}

// The number of intervals between the lines of a span swept at step s.
int IntervalCount(double span, double s) {
  return std::max(1, static_cast<int>(std::trunc(span / s + 1 - GeoResolution)));
}

// The zigzag of one cell over the heights [ylo, yhi]: lines one spacing h apart counted from
// the origin height yo, taken upward or downward, starting at the right or left end of the
// first line (or, with a lead point, at the end nearer to it). skipFirst leaves the line at the
// origin out (it was swept with the other half of a split cell). Lines on the cell's top or
// bottom are moved just inside, where the crossing is a proper interval.
GeoList* SweepCell(const GeoLoop* cell, double ylo, double yhi, double yo, double h, bool up,
                   bool startRight, const GeoPoint* lead, bool skipFirst) {
  GeoList* edges = ListNew();
  if (!edges) return nullptr;
  const double eps = std::max(10 * GeoTolerance, 1e-9);
  const double slack = std::max(GeoTolerance, h * GeoResolution);
  // Lines numbered from the origin: kLo..kHi cover [ylo, yhi].
  const long kLo = static_cast<long>(std::ceil((ylo - yo - slack) / h));
  const long kHi = static_cast<long>(std::floor((yhi - yo + slack) / h));
  std::vector<double> ys;
  for (long k = kLo; k <= kHi; ++k) {
    if (skipFirst && k == 0) continue;
    ys.push_back(yo + static_cast<double>(k) * h);
  }
  if (!up) std::reverse(ys.begin(), ys.end());
  bool haveLast = false, lastRight = false;
  Crossing lastLo{}, lastHi{};
  for (double y : ys) {
    y = std::clamp(y, cell->box.ymin + eps, cell->box.ymax - eps);
    Crossing lo, hi;
    if (!CellInterval(cell, y, &lo, &hi)) continue;
    bool fromRight;
    if (!haveLast) {
      fromRight = startRight;
      if (lead) {
        fromRight = std::fabs(hi.p.x - lead->x) < std::fabs(lo.p.x - lead->x);
        AddLine(edges, *lead, fromRight ? hi.p : lo.p);
      }
    } else {
      // Along the boundary on the side where the last pass ended; in a counter-clockwise cell
      // the right side runs upward and the left side downward.
      fromRight = lastRight;
      const bool forward = (fromRight == up);
      AddBoundary(edges, fromRight ? lastHi : lastLo, fromRight ? hi : lo, forward);
    }
    AddLine(edges, fromRight ? hi.p : lo.p, fromRight ? lo.p : hi.p);
    lastRight = !fromRight;
    lastLo = lo;
    lastHi = hi;
    haveLast = true;
  }
  return edges;
}

bool FirstPoint(const GeoList* edges, GeoPoint* p) {
  return ListCount(edges) > 0 && EdgeStartPoint(NodeEdge(ListFirst(edges)), p);
}

bool IsCutEdge(const GeoEdge* e) { return (e->flags & (kCellCutAbove | kCellCutBelow)) != 0; }

// Sweeps a cell whole in the variant (up or down, left or right) that starts nearest to cur.
// A cell with cuts is hatched from its first cut's height toward that cut, so that the last
// pass runs along the cut and the tool can cross into the cell beyond; a cell without cuts
// from the centre of its box.
GeoList* SweepCellNearest(const GeoLoop* cell, double s, const GeoPoint* cur) {
  const double eps = std::max(10 * GeoTolerance, 1e-9);
  const GeoEdge* cut = nullptr;
  for (GeoListNode* n = ListFirst(cell->edges); n && !cut; n = ListNext(n))
    if (IsCutEdge(NodeEdge(n))) cut = NodeEdge(n);
  if (cut) {
    GeoPoint c;
    EdgeStartPoint(cut, &c);
    const bool up = (cut->flags & kCellCutAbove) != 0;
    Crossing lo, hi;
    bool right = false;
    // The first pass is the line farthest from the cut on the far side.
    const double reach = up ? c.y - cell->box.ymin : cell->box.ymax - c.y;
    const double yFirst = c.y + (up ? -1 : 1) * std::floor(reach / s + GeoResolution) * s;
    if (cur && CellInterval(cell, std::clamp(yFirst, cell->box.ymin + eps, cell->box.ymax - eps), &lo, &hi))
      right = PointDistance2(hi.p, *cur) < PointDistance2(lo.p, *cur);
    return SweepCell(cell, cell->box.ymin, cell->box.ymax, c.y, s, up, right, nullptr, false);
  }
  Crossing blo, bhi, tlo, thi;
  const bool hasB = CellInterval(cell, cell->box.ymin + eps, &blo, &bhi);
  const bool hasT = CellInterval(cell, cell->box.ymax - eps, &tlo, &thi);
  bool up = true, right = false;
  if (cur && hasB && hasT) {
    const GeoPoint cand[4] = {blo.p, bhi.p, tlo.p, thi.p};
    int best = 0;
    for (int i = 1; i < 4; ++i)
      if (PointDistance2(cand[i], *cur) < PointDistance2(cand[best], *cur)) best = i;
    up = best < 2;
    right = (best % 2) == 1;
  }
  const double yc = (cell->box.ymin + cell->box.ymax) / 2;
  return SweepCell(cell, cell->box.ymin, cell->box.ymax, yc, s, up, right, nullptr, false);
}

// Keeps the tool down from the end of one cell's sweep into the first pass of the cell across
// the cut: when both points lie just off the cut, within its span, the short line between them
// crosses the cut and nothing else, so it goes in front of the new cell's edges.
void LinkAcrossCut(GeoList* edges, const GeoEdge* cut, const GeoPoint& cur) {
  GeoPoint first, a, b;
  if (!edges || ListCount(edges) == 0 || !EdgeStartPoint(NodeEdge(ListFirst(edges)), &first)) return;
  EdgeStartPoint(cut, &a);
  EdgeEndPoint(cut, &b);
  const double near = 4 * std::max(10 * GeoTolerance, 1e-9);
  const double x0 = std::min(a.x, b.x) - GeoTolerance, x1 = std::max(a.x, b.x) + GeoTolerance;
  for (const GeoPoint& p : {first, cur})
    if (p.x < x0 || p.x > x1 || std::fabs(p.y - a.y) > near) return;
  GeoList* link = ListNew();
  if (!link) return;
  AddLine(link, cur, first);
  ListConcat(link, edges);
  ListConcat(edges, link);
  ListFree(link);
}

// Nearest point of the horizontal cut edge to p.
double CutDistance2(const GeoEdge* e, const GeoPoint& p) {
  GeoPoint a, b;
  EdgeStartPoint(e, &a);
  EdgeEndPoint(e, &b);
  const GeoPoint q{std::clamp(p.x, std::min(a.x, b.x), std::max(a.x, b.x)), a.y};
  return PointDistance2(q, p);
}

// The cut edge of the cell, nearest to p, whose neighbouring cell is not done yet; null when
// there is none. With a kind given, only cuts of that kind count.
GeoEdge* OpenCut(const GeoLoop* cell, const GeoPoint& p, const std::vector<GeoLoop*>& left, uint32_t kind) {
  GeoEdge* best = nullptr;
  double bestD = 0;
  for (GeoListNode* n = ListFirst(cell->edges); n; n = ListNext(n)) {
    GeoEdge* e = NodeEdge(n);
    if (!IsCutEdge(e) || !e->twin || (kind && !(e->flags & kind))) continue;
    if (std::find(left.begin(), left.end(), e->twin->owner) == left.end()) continue;
    const double d = CutDistance2(e, p);
    if (!best || d < bestD) {
      best = e;
      bestD = d;
    }
  }
  return best;
}

// Sweeps a cell entered across one of its cuts: away from the cut, starting on the side nearer
// to cur, the first pass on the cut's height and the others one step apart. When the cell has
// an open cut of the other kind to leave by, the height between the two cuts is divided evenly
// into the fewest intervals not wider than the step such that the last pass ends on the side
// where that cut lies (the parity rule), which keeps the move into the next cell short.
GeoList* SweepFromCut(const GeoLoop* cell, const GeoEdge* entry, double s, const GeoPoint& cur,
                      const std::vector<GeoLoop*>& left) {
  const double eps = std::max(10 * GeoTolerance, 1e-9);
  const bool up = (entry->flags & kCellCutBelow) != 0;
  const double ylo = cell->box.ymin, yhi = cell->box.ymax;
  GeoPoint es;
  EdgeStartPoint(entry, &es);
  Crossing lo, hi;
  if (!CellInterval(cell, std::clamp(es.y, ylo + eps, yhi - eps), &lo, &hi)) return SweepCellNearest(cell, s, &cur);
  const bool startRight = std::fabs(hi.p.x - cur.x) < std::fabs(lo.p.x - cur.x);
  double h = s;
  const GeoEdge* exit = OpenCut(cell, cur, left, up ? kCellCutAbove : kCellCutBelow);
  GeoPoint xs{0, 0};
  if (exit) EdgeStartPoint(exit, &xs);
  const double d = std::fabs(xs.y - es.y);
  Crossing xlo, xhi;
  if (exit && d > GeoTolerance && CellInterval(cell, std::clamp(xs.y, ylo + eps, yhi - eps), &xlo, &xhi)) {
    int n = IntervalCount(d, s);
    GeoPoint b;
    EdgeEndPoint(exit, &b);
    const double mid = (xs.x + b.x) / 2;
    const double dl = mid - xlo.p.x, dr = xhi.p.x - mid;
    // A cut across the whole side leaves either end as good as the other.
    if (std::fabs(dl - dr) > GeoTolerance) {
      const bool exitRight = dr < dl;
      // Line k runs leftward when it starts on the right; the lines alternate.
      const bool endsRight = startRight == (n % 2 == 1);
      if (endsRight != exitRight) ++n;
    }
    h = d / n;
  }
  return SweepCell(cell, ylo, yhi, es.y, h, up, startRight, nullptr, false);
}

GeoList* EdgesToPaths(GeoList* edges, GeoList* paths, GeoPoint* cur, bool* hasCur) {
  if (!edges) return paths;
  if (ListCount(edges) > 0) {
    AppendEdgesToChains(true, cur, edges, paths);
    *hasCur = true;
  }
  ListFreeWith(edges, FreeEdgeFn);
  return paths;
}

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
        changed = true;
      }
    }
  }
}

struct CellStart {
  GeoLoop* cell;
  GeoPoint lead;
};

// The cell holding the start point, or the cell met nearest on the start point's horizontal
// line (the lead then being that boundary point). False when no cell is met.
bool FindStartCell(const GeoList* cells, const GeoPoint& p, CellStart* out) {
  for (GeoListNode* n = ListFirst(cells); n; n = ListNext(n)) {
    if (ClassifyPointInLoop(NodeLoop(n), p) != kPointOutside) {
      *out = {NodeLoop(n), p};
      return true;
    }
  }
  bool found = false;
  double best = 0;
  for (GeoListNode* n = ListFirst(cells); n; n = ListNext(n)) {
    for (const Crossing& c : LineCrossings(NodeLoop(n), p.y)) {
      // The crossing on the right wins when it is not farther.
      double d = std::fabs(c.p.x - p.x) - (c.p.x >= p.x ? GeoTolerance : 0);
      if (!found || d < best) {
        found = true;
        best = d;
        *out = {NodeLoop(n), c.p};
      }
    }
  }
  return found;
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

void DumpHatchSet(const HatchSet* h, FILE* file) {
  if (!h) return;
  FILE* f = file ? file : stdout;
  std::fprintf(f, "n = %d\n", h->count);
  for (int i = 0; i + 1 < h->count; i += 2)
    std::fprintf(f, "%lf\t%lf\t%lf\t%lf\n", h->points[i].x, h->points[i].y, h->points[i + 1].x,
                 h->points[i + 1].y);
}

namespace {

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
    for (const HatchCrossing& x : c)
      if (m.empty() || !PointsCoincide(GeoPoint{m.back().x, m.back().y}, GeoPoint{x.x, x.y})) m.push_back(x);
    // Segments are the maximal runs whose midpoints lie inside.
    size_t i = 0;
    while (i + 1 < m.size()) {
      size_t j = i;
      while (j + 1 < m.size()) {
        GeoPoint mid{(m[j].x + m[j + 1].x) / 2, (m[j].y + m[j + 1].y) / 2};
        int cls = region ? ClassifyPointInRegion(region, mid) : ClassifyPointInLoop(loops[0], mid);
        if (cls != kPointInside) break;
        ++j;
      }
      if (j > i) {
        kept.push_back(m[i]);
        kept.push_back(m[j]);
        i = j;
      } else {
        ++i;
      }
    }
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

void AppendEdgeToChains(GeoList* paths, GeoPoint* endOut, GeoEdge* edge) {
  if (!paths || !edge) return;
  GeoPoint s, e;
  EdgeStartPoint(edge, &s);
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

void MirrorLoop(GeoLoop* loop, int type) {
  if (!loop || (type != 1 && type != 3)) return;
  GeoXform m;
  GeoPoint c{0, 0};
  ScaleXform(c, type == 1 ? -1 : 1, type == 3 ? -1 : 1, &m);
  TransformLoop(loop, m);
  ReverseLoop(loop);
}

void AppendMirroredPaths(GeoList* paths, GeoPoint* endOut, GeoList* loops, int type) {
  if (!loops) return;
  std::vector<GeoLoop*> order;
  for (GeoListNode* l = ListFirst(loops); l; l = ListNext(l)) order.push_back(NodeLoop(l));
  if (type == 1 || type == 3) std::reverse(order.begin(), order.end());
  for (GeoLoop* l : order) {
    MirrorLoop(l, type);
    while (ListCount(l->edges) > 0) {
      GeoEdge* e = NodeEdge(ListFirst(l->edges));
      ListRemoveFirst(l->edges);
      AppendEdgeToChains(paths, endOut, e);
    }
    FreeLoopShell(l);
  }
  ListClear(loops);
}

GeoList* ZigzagRegion(GeoRegion* region, double step, double toolRadius, double angle,
                      const GeoPoint* start) {
  if (!region || ListCount(region->loops) == 0) return nullptr;
  GeoList* paths = ListNew();
  if (!paths) return nullptr;
  // A step at or below the tolerance would ask for passes without end: no path.
  if (!(step > GeoTolerance)) return paths;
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
    ListFree(paths);
    return nullptr;
  }
  for (GeoListNode* c = ListFirst(cells); c; c = ListNext(c)) OrientLoop(NodeLoop(c), true);
  PairCutEdges(cells);
  GeoLoop* last = nullptr;
  std::vector<GeoLoop*> left;
  for (GeoListNode* c = ListFirst(cells); c; c = ListNext(c)) left.push_back(NodeLoop(c));
  GeoPoint cur = p;
  bool hasCur = start != nullptr;
  bool sweep = true;
  if (start) {
    CellStart cs{};
    if (FindStartCell(cells, p, &cs)) {
      // Split at the start height: the part above is swept upward from the start line, then
      // the part below downward.
      GeoLoop* cell = cs.cell;
      const double ys = std::clamp(cs.lead.y, cell->box.ymin, cell->box.ymax);
      EdgesToPaths(SweepCell(cell, ys, cell->box.ymax, ys, step, true, false, &cs.lead, false), paths, &cur, &hasCur);
      if (ys - cell->box.ymin > GeoTolerance) {
        GeoList* below = SweepCell(cell, cell->box.ymin, ys, ys, step, false, false, nullptr, true);
        GeoPoint bs;
        // Start the lower half on the side nearer to where the upper half ended.
        if (FirstPoint(below, &bs) && hasCur) {
          Crossing lo, hi;
          const double eps = std::max(10 * GeoTolerance, 1e-9);
          if (CellInterval(cell, std::max(ys - step, cell->box.ymin + eps), &lo, &hi) &&
              PointDistance2(hi.p, cur) < PointDistance2(lo.p, cur)) {
            ListFreeWith(below, FreeEdgeFn);
            below = SweepCell(cell, cell->box.ymin, ys, ys, step, false, true, nullptr, true);
          }
        }
        EdgesToPaths(below, paths, &cur, &hasCur);
      }
      left.erase(std::find(left.begin(), left.end(), cell));
      last = cell;
    } else {
      // The start point's line meets no cell: this region yields no path.
      sweep = false;
    }
  }
  while (sweep && !left.empty()) {
    // Across the nearest open cut of the cell just swept, when there is one.
    GeoEdge* exit = (hasCur && last) ? OpenCut(last, cur, left, 0) : nullptr;
    if (exit) {
      GeoLoop* cell = exit->twin->owner;
      left.erase(std::find(left.begin(), left.end(), cell));
      GeoList* edges = SweepFromCut(cell, exit->twin, step, cur, left);
      LinkAcrossCut(edges, exit, cur);
      EdgesToPaths(edges, paths, &cur, &hasCur);
      last = cell;
      continue;
    }
    size_t best = 0;
    if (hasCur) {
      double bestD = 1e300;
      for (size_t i = 0; i < left.size(); ++i) {
        GeoBox b = left[i]->box;
        GeoPoint c{std::clamp(cur.x, b.xmin, b.xmax), std::clamp(cur.y, b.ymin, b.ymax)};
        double d = PointDistance2(c, cur);
        if (d < bestD) {
          bestD = d;
          best = i;
        }
      }
    }
    GeoLoop* cell = left[best];
    left.erase(left.begin() + static_cast<long>(best));
    EdgesToPaths(SweepCellNearest(cell, step, hasCur ? &cur : nullptr), paths, &cur, &hasCur);
    last = cell;
  }
  if (turn) {
    RotateRegion(region, centre, angle);
    for (GeoListNode* n = ListFirst(paths); n; n = ListNext(n)) RotateLoop(NodeLoop(n), centre, angle);
  }
  FreeLoopList(cells);
  JoinPaths(paths);
  (void)toolRadius;
  return paths;
}

int PocketZigzagRegion(GeoRegion* region, const PocketOptions* o, Toolpath* t) {
  GeoList* paths = ZigzagRegion(region, o->stepOver, o->toolRadius, o->angle,
                                o->hasStartPoint ? &o->startPoint : nullptr);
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
  FinishToolpath(t);
  return 1;
}

}  // namespace orvel
