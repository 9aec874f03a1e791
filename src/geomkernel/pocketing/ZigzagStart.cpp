// Where the zigzag engine starts. Before the first cell is swept, the cells are prepared so that
// the engine finds its first cell at the front of the list with a kZzStart edge to enter from:
// an entry from an open side of the region, a cell split horizontally through the start point,
// a cell made to start at the start point's place on its boundary (both cells of a cut when the
// place lies on a cut), or the cell met by the start point's horizontal line when the start
// point lies outside every cell. The approach lines from the start point to an open side go into
// the paths.
//
// Everything works in the turned frame of the engine: passes run along x. Cells stay
// counter-clockwise; cut edges keep their twins (a cut cut in two becomes two twinned pairs).
#include <cmath>
#include <numbers>
#include <vector>

#include "geomkernel/loops/LoopEdits.h"
#include "geomkernel/loops/LoopIntersections.h"
#include "geomkernel/loops/LoopQueries.h"
#include "geomkernel/numerics/GeoTolerance.h"
#include "geomkernel/pocketing/ZigzagEngine.h"
#include "geomkernel/pocketing/ZigzagPasses.h"

namespace orvel {

namespace {

constexpr double kRayRight = 0;
constexpr double kRayLeft = std::numbers::pi;
constexpr uint32_t kStartCutSides = kCellCutAbove | kCellCutBelow;

bool IsCutSide(const GeoEdge* e) { return (e->flags & kStartCutSides) != 0; }

bool AtEdgeStart(const GeoEdge* e, const CurveParam& p) {
  return std::fabs(p.t - EdgeStartParam(e).t) <= GeoResolution;
}
bool AtEdgeEnd(const GeoEdge* e, const CurveParam& p) {
  return std::fabs(p.t - EdgeEndParam(e).t) <= GeoResolution;
}

GeoPoint UnitTangentAtParam(const GeoEdge* e, const CurveParam& p) {
  GeoPoint t{0, 0}, u{0, 0};
  if (EdgeTangentAt(e, p, &t)) NormaliseVector(t, &u);
  return u;
}

double Distance(const GeoPoint& a, const GeoPoint& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Makes a vertex of the loop at the position and returns the edge that starts there (null when
// memory runs out). An edge cut in two keeps its second half; the first half, inserted before
// it, goes to *inserted. A cut edge's twin is cut at the same point and the four halves are
// twinned again, so that both cells still see the same cut.
GeoEdge* SplitVertexAt(GeoLoop* loop, const EdgeRef& ref, GeoEdge** inserted) {
  if (inserted) *inserted = nullptr;
  GeoEdge* e = ref.edge;
  if (!loop || !e) return nullptr;
  if (AtEdgeStart(e, ref.pos)) return e;
  if (AtEdgeEnd(e, ref.pos)) return NextEdge(e);
  GeoPoint x;
  if (!EdgePointAt(e, ref.pos, &x)) return nullptr;
  GeoEdge* twin = e->twin;
  GeoEdge* first = SplitEdgeAtRef(loop, ref);
  if (!first) return nullptr;
  first->twin = nullptr;
  if (twin && twin->owner) {
    CurveParam tp{0, 1};
    GeoPoint foot;
    EdgeProjectPoint(twin, x, &tp, &foot);
    GeoEdge* twinFirst = SplitEdgeAtRef(twin->owner, EdgeRef{twin, tp});
    if (twinFirst) {
      // The twin runs the other way: its first half lies against this edge's second half.
      twinFirst->twin = e;
      e->twin = twinFirst;
      first->twin = twin;
      twin->twin = first;
    } else {
      // The halves no longer match the twin; the engine pairs the cut edges again by geometry.
      e->twin = nullptr;
      twin->twin = nullptr;
    }
  }
  if (inserted) *inserted = first;
  return e;
}

// The cell's first edge gets kZzStart with kZzMarkStart, its last kZzStart with kZzMarkEnd.
void MarkStartEnds(GeoLoop* cell) {
  LoopFirstEdge(cell)->flags |= kZzStart | kZzMarkStart;
  LoopLastEdge(cell)->flags |= kZzStart | kZzMarkEnd;
}

// Restarts the cell at the position and marks its two ends there.
bool StartCellAtVertex(GeoLoop* cell, const EdgeRef& ref) {
  GeoEdge* first = SplitVertexAt(cell, ref, nullptr);
  if (!first || !StartLoopAtEdge(cell, first)) return false;
  MarkStartEnds(cell);
  return true;
}

// The cell made to start at the position, marked kZzStart and moved to the front.
bool StartCellHere(GeoList* cells, GeoListNode* node, const EdgeRef& ref) {
  GeoLoop* cell = NodeLoop(node);
  if (!StartCellAtVertex(cell, ref)) return false;
  cell->flags |= kZzStart;
  ListMoveToFront(cells, node);
  return true;
}

// A cell's own marks from its edges: which kinds of cut it has and whether it has horizontal
// boundary edges; other bits are kept from what the cell had before.
uint32_t CellFlagsFromEdges(const GeoLoop* cell, uint32_t before) {
  uint32_t f = before & ~(kStartCutSides | kZzHorizontal);
  for (GeoListNode* n = ListFirst(cell->edges); n; n = ListNext(n)) {
    const GeoEdge* e = NodeEdge(n);
    if (IsCutSide(e)) f |= e->flags & kStartCutSides;
    else if (e->flags & kZzHorizontal) f |= kZzHorizontal;
  }
  return f;
}

// Splits the cell along the horizontal chord from the left boundary point to the right one. The
// part above (closed by a cut running in +x, flags kZzStart|kCellCutBelow) replaces the cell at
// the front of the list, the part below (cut running in -x, kZzStart|kCellCutAbove) goes to the
// end; the two new cut edges are each other's twin. With startAt (the start point at one end of
// the chord) both cuts are marked on that side, so that the sweep begins where the tool goes
// down. False, the cell left whole, when the chord is degenerate, lies next to the cell's top or
// bottom, or memory runs out.
bool SplitCell(GeoList* cells, GeoListNode* node, const EdgeRef& left, const GeoPoint& leftPt,
               const EdgeRef& right, const GeoPoint& rightPt, const GeoPoint* startAt = nullptr) {
  GeoLoop* cell = NodeLoop(node);
  if (PointsCoincide(leftPt, rightPt) || rightPt.x <= leftPt.x) return false;
  // A chord within the merge distance of the cell's top or bottom would leave a sliver that no
  // pass line crosses: the sweep would end there and leave the rest of the region uncut.
  const double sliver = GeoMergeFactor * GeoTolerance;
  if (cell->box.ymax - leftPt.y <= sliver || leftPt.y - cell->box.ymin <= sliver) return false;
  GeoEdge* inserted = nullptr;
  GeoEdge* fromRight = SplitVertexAt(cell, right, &inserted);
  if (!fromRight) return false;
  // Cutting at the right point may have cut the edge the left point lies on: find it again.
  EdgeRef l{nullptr, CurveParam{0, 1}};
  if (!NearestPointOnLoop(cell, leftPt, true, &l, nullptr)) return false;
  GeoEdge* fromLeft = SplitVertexAt(cell, l, &inserted);
  if (!fromLeft) return false;
  if (inserted && l.edge == fromRight) fromRight = inserted;
  if (fromLeft == fromRight) return false;

  GeoPoint a, b;
  EdgeStartPoint(fromLeft, &a);
  EdgeStartPoint(fromRight, &b);
  GeoEdge* upCut = NewLineEdge(a, b, kZzStart | kCellCutBelow);
  GeoEdge* lowCut = NewLineEdge(b, a, kZzStart | kCellCutAbove);
  GeoList* upEdges = ListNew();
  GeoList* lowEdges = ListNew();
  GeoLoop* up = upEdges ? NewLoop(cell->owner, nullptr) : nullptr;
  GeoLoop* low = lowEdges ? NewLoop(cell->owner, nullptr) : nullptr;
  if (!upCut || !lowCut || !up || !low || !ListAppend(upEdges, upCut) || !ListAppend(lowEdges, lowCut)) {
    if (ListCount(upEdges) == 0) FreeEdge(upCut);
    if (ListCount(lowEdges) == 0) FreeEdge(lowCut);
    ListFreeWith(upEdges, FreeEdgeFn);
    ListFreeWith(lowEdges, FreeEdgeFn);
    FreeLoopShell(up);
    FreeLoopShell(low);
    return false;
  }
  upCut->twin = lowCut;
  lowCut->twin = upCut;
  if (startAt && PointsCoincide(*startAt, a)) {
    upCut->flags |= kZzMarkStart;
    lowCut->flags |= kZzMarkEnd;
  } else if (startAt && PointsCoincide(*startAt, b)) {
    upCut->flags |= kZzMarkEnd;
    lowCut->flags |= kZzMarkStart;
  }
  // Counter-clockwise, the boundary runs from the right point over the top to the left point,
  // then from the left point under the bottom back to the right point.
  ListRotateTo(cell->edges, EdgeNode(fromRight));
  ListMoveRange(cell->edges, EdgeNode(fromRight), EdgeNode(fromLeft), upEdges);
  ListConcat(lowEdges, cell->edges);
  AppendEdgesToLoop(up, upEdges);
  AppendEdgesToLoop(low, lowEdges);
  ListFree(upEdges);
  ListFree(lowEdges);
  up->parent = low->parent = cell->parent;
  up->flags = CellFlagsFromEdges(up, cell->flags);
  low->flags = CellFlagsFromEdges(low, cell->flags);

  ListRemoveNode(cells, node);
  FreeLoopShell(cell);
  ListAdd(cells, up, true);
  ListAppend(cells, low);
  return true;
}

// Splits the cell along the horizontal line through a point inside it, between the nearest
// boundary points on the left and on the right.
bool SplitCellThrough(GeoList* cells, GeoListNode* node, const GeoPoint& p) {
  GeoLoop* cell = NodeLoop(node);
  GeoPoint l, r;
  EdgeRef lr{nullptr, CurveParam{0, 1}}, rr{nullptr, CurveParam{0, 1}};
  return RayHitOfLoop(cell, p, kRayLeft, &l, &lr) && RayHitOfLoop(cell, p, kRayRight, &r, &rr) &&
         SplitCell(cells, node, lr, l, rr, r);
}

// Both cells of a cut made to start at the point x on it: this cell first in the list, the cell
// across the cut last.
bool StartAcrossCut(GeoList* cells, GeoListNode* node, const EdgeRef& ref, const GeoPoint& x) {
  GeoLoop* cell = NodeLoop(node);
  GeoLoop* across = ref.edge->twin ? ref.edge->twin->owner : nullptr;
  if (!StartCellAtVertex(cell, ref)) return false;
  ListMoveToFront(cells, node);
  GeoListNode* acrossNode = across && across != cell ? ListFind(cells, across) : nullptr;
  EdgeRef ar{nullptr, CurveParam{0, 1}};
  if (!acrossNode || !NearestPointOnLoop(across, x, true, &ar, nullptr)) return true;
  if (StartCellAtVertex(across, ar)) ListMoveToBack(cells, acrossNode);
  return true;
}

// Prepares the cell to start at its boundary point nearest to p.
bool StartOnBoundary(GeoList* cells, GeoListNode* node, const GeoPoint& p) {
  GeoLoop* cell = NodeLoop(node);
  EdgeRef ref{nullptr, CurveParam{0, 1}};
  GeoPoint x;
  if (!NearestPointOnLoop(cell, p, true, &ref, &x) || !ref.edge) return false;
  // At a vertex the start goes to the neighbouring edge when that is a cut side or runs more
  // horizontally there.
  const bool atStart = AtEdgeStart(ref.edge, ref.pos);
  if (atStart || AtEdgeEnd(ref.edge, ref.pos)) {
    GeoEdge* other = atStart ? PrevEdge(ref.edge) : NextEdge(ref.edge);
    if (other && other != ref.edge) {
      const CurveParam otherPos = atStart ? EdgeEndParam(other) : EdgeStartParam(other);
      if (IsCutSide(other) ||
          std::fabs(UnitTangentAtParam(other, otherPos).x) > std::fabs(UnitTangentAtParam(ref.edge, ref.pos).x))
        ref = EdgeRef{other, otherPos};
    }
  }
  if (IsCutSide(ref.edge)) return StartAcrossCut(cells, node, ref, x);
  // Where the boundary rises the cell lies to the left of the point, where it falls to the right.
  const GeoPoint t = UnitTangentAtParam(ref.edge, ref.pos);
  if (std::fabs(t.y) > GeoResolution) {
    const bool rises = t.y > 0;
    GeoPoint hit;
    EdgeRef hr{nullptr, CurveParam{0, 1}};
    if (RayHitOfLoop(cell, x, rises ? kRayLeft : kRayRight, &hit, &hr) &&
        (rises ? SplitCell(cells, node, hr, hit, ref, x, &x) : SplitCell(cells, node, ref, x, hr, hit, &x)))
      return true;
  }
  // A split that could not be made (no boundary across) leaves the cell whole: start it here.
  if (!NearestPointOnLoop(cell, x, true, &ref, nullptr)) return false;
  return StartCellHere(cells, node, ref);
}


// A start point outside every cell: the cell met first by the horizontal line through it, to the
// right unless the left crossing is nearer, starts where the line meets it. Nothing is prepared
// when the line meets no cell. The tool goes down at the crossing: without an open side the
// pocket is closed, and a line cut from the start point would run through the wall or an island.
bool StartFromOutside(GeoList* cells, const GeoPoint& p) {
  GeoListNode* best[2] = {nullptr, nullptr};
  GeoPoint hit[2];
  double dist[2] = {0, 0};
  for (int side = 0; side < 2; ++side)
    for (GeoListNode* n = ListFirst(cells); n; n = ListNext(n)) {
      GeoPoint h;
      if (!RayHitOfLoop(NodeLoop(n), p, side == 0 ? kRayRight : kRayLeft, &h, nullptr)) continue;
      const double d = Distance(p, h);
      if (!best[side] || d < dist[side]) {
        best[side] = n;
        hit[side] = h;
        dist[side] = d;
      }
    }
  const int side = best[0] && (!best[1] || dist[0] <= dist[1]) ? 0 : 1;
  if (!best[side]) return true;
  return StartOnBoundary(cells, best[side], hit[side]);
}

bool StartAtPoint(GeoList* cells, const GeoPoint& p) {
  for (GeoListNode* n = ListFirst(cells); n; n = ListNext(n)) {
    const int where = ClassifyPointInLoop(NodeLoop(n), p);
    if (where == kPointOutside) continue;
    if (where == kPointInside && SplitCellThrough(cells, n, p)) return true;
    return StartOnBoundary(cells, n, p);
  }
  return StartFromOutside(cells, p);
}

// ---- Entry from an open side ----

// Of the candidate points, the one nearest to the start point when there is one, else the first.
bool PickCandidate(const std::vector<GeoPoint>& points, const GeoPoint* start, GeoPoint* out) {
  bool found = false;
  double bestD = 0;
  for (const GeoPoint& q : points) {
    const double d = start ? Distance(*start, q) : 0;
    if (!found || d < bestD) {
      found = true;
      bestD = d;
      *out = q;
    }
  }
  return found;
}

bool OnExtremeLine(const GeoPoint& q, int axis, const GeoBox& box) {
  const double v = axis == 1 ? q.y : q.x;
  const double lo = axis == 1 ? box.ymin : box.xmin;
  const double hi = axis == 1 ? box.ymax : box.xmax;
  return std::fabs(v - lo) <= GeoTolerance || std::fabs(v - hi) <= GeoTolerance;
}

bool HasMark2(const GeoEdge* e) { return (e->flags & SideMark2) != 0; }

// The cell with an edge starting at q (an edge with mark 2 preferred) made to start there.
bool StartCellAtVertexPoint(GeoList* cells, const GeoPoint& q) {
  GeoListNode* foundNode = nullptr;
  GeoEdge* foundEdge = nullptr;
  for (GeoListNode* c = ListFirst(cells); c; c = ListNext(c))
    for (GeoListNode* n = ListFirst(NodeLoop(c)->edges); n; n = ListNext(n)) {
      GeoPoint s;
      GeoEdge* e = NodeEdge(n);
      if (!EdgeStartPoint(e, &s) || !PointsCoincide(s, q)) continue;
      if (!foundEdge || (HasMark2(e) && !HasMark2(foundEdge))) {
        foundNode = c;
        foundEdge = e;
      }
    }
  return foundEdge && StartCellHere(cells, foundNode, EdgeRef{foundEdge, EdgeStartParam(foundEdge)});
}

// The first cell whose boundary passes through q made to start there.
bool StartCellAtBoundaryPoint(GeoList* cells, const GeoPoint& q) {
  for (GeoListNode* c = ListFirst(cells); c; c = ListNext(c)) {
    EdgeRef ref{nullptr, CurveParam{0, 1}};
    GeoPoint x;
    if (NearestPointOnLoop(NodeLoop(c), q, true, &ref, &x) && PointsCoincide(x, q))
      return StartCellHere(cells, c, ref);
  }
  return false;
}

}  // namespace

bool FindOpenSideEntry(const GeoRegion* region, GeoList* cells, const GeoPoint* start, GeoPoint* entry) {
  const GeoLoop* outer = region ? static_cast<const GeoLoop*>(ListFirstData(region->loops)) : nullptr;
  if (!outer || ListCount(outer->edges) == 0 || ListCount(cells) == 0) return false;
  GeoBox box{0, 0, 0, 0};
  std::vector<GeoPoint> vertices;  // between two mark-2 edges, from the loop start
  bool first = true;
  for (GeoListNode* n = ListFirst(outer->edges); n; n = ListNext(n)) {
    const GeoEdge* e = NodeEdge(n);
    GeoPoint s;
    if (!EdgeStartPoint(e, &s)) continue;
    if (first) BoxFromPoint(&box, s);
    else BoxAddPoint(&box, s);
    first = false;
    const GeoEdge* before = PrevEdge(e);
    if (before && HasMark2(before) && HasMark2(e)) vertices.push_back(s);
  }
  GeoPoint q;
  // The y extremes first, then the x extremes.
  for (int axis : {1, 0}) {
    std::vector<GeoPoint> onLine;
    for (const GeoPoint& v : vertices)
      if (OnExtremeLine(v, axis, box)) onLine.push_back(v);
    if (PickCandidate(onLine, start, &q) && StartCellAtVertexPoint(cells, q)) {
      if (entry) *entry = q;
      return true;
    }
  }
  // Then the middle of a mark-2 edge that touches an extreme line.
  for (int axis : {1, 0}) {
    std::vector<GeoPoint> middles;
    for (GeoListNode* n = ListFirst(outer->edges); n; n = ListNext(n)) {
      const GeoEdge* e = NodeEdge(n);
      GeoPoint s, f, m;
      if (!HasMark2(e) || !EdgeStartPoint(e, &s) || !EdgeEndPoint(e, &f) || !EdgeMidPoint(e, &m)) continue;
      if (OnExtremeLine(s, axis, box) || OnExtremeLine(f, axis, box)) middles.push_back(m);
    }
    if (PickCandidate(middles, start, &q) && StartCellAtBoundaryPoint(cells, q)) {
      if (entry) *entry = q;
      return true;
    }
  }
  return false;
}

bool PrepareZigzagStart(GeoList* cells, const GeoPoint* start, bool openSide, const GeoPoint& entry,
                        GeoList* paths) {
  if (openSide) {
    // The cell is prepared already; the tool comes in from the start point, first across the
    // passes to the entry's height, then along them.
    if (start) {
      const GeoPoint corner{start->x, entry.y};
      AppendLineToChains(paths, nullptr, *start, corner);
      AppendLineToChains(paths, nullptr, corner, entry);
    }
    return true;
  }
  if (start) return StartAtPoint(cells, *start);
  GeoListNode* first = ListFirst(cells);
  if (!first) return false;
  GeoPoint inside;
  if (LoopInteriorPoint(NodeLoop(first), &inside) && SplitCellThrough(cells, first, inside)) return true;
  // A cell too thin to split is entered at its own start.
  GeoLoop* cell = NodeLoop(first);
  if (!LoopFirstEdge(cell)) return false;
  return StartCellHere(cells, first, EdgeRef{LoopFirstEdge(cell), EdgeStartParam(LoopFirstEdge(cell))});
}

}  // namespace orvel
