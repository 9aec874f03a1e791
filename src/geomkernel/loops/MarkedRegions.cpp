// Marked regions from two curve lists.
#include "geomkernel/loops/MarkedRegions.h"

#include "geomkernel/curves/CurveOps.h"
#include "geomkernel/loops/LoopChaining.h"
#include "geomkernel/loops/LoopEdits.h"
#include "geomkernel/numerics/GeoTolerance.h"

namespace orvel {

namespace {

// The tens digit names the chain's end that is met (1 its end, 0 its start) and the units digit
// the edge's (1 its end, 0 its start). Equal digits, 11 and 0, bring two like ends together, so
// AttachEdge reverses the edge for those two codes.
constexpr int kChainEndToStart = 10;
constexpr int kChainEndToEnd = 11;
constexpr int kChainStartToStart = 0;
constexpr int kChainStartToEnd = 1;

/// Moves the loop's edges to the end of the pool (owner cleared) and frees the emptied loop.
void ReturnLoopEdges(GeoLoop* loop, GeoList* pool) {
  // The owner is cleared and the edges moved out before FreeLoop runs, so that no edge is left
  // pointing at a freed loop and none is freed with it.
  for (GeoListNode* n = ListFirst(loop->edges); n; n = ListNext(n)) NodeEdge(n)->owner = nullptr;
  ListConcat(pool, loop->edges);
  FreeLoop(loop);
}

/// Steps 1-3 shared by the region and loop forms: the pool and its closed loops, each turned
/// counter-clockwise. False (lists untouched) when the pool cannot be made.
bool BuildMarkedLoops(GeoList* c1, uint32_t m1, GeoList* c2, uint32_t m2, double gap,
                      GeoList** pool, GeoList** loops) {
  *pool = ListNew();
  if (!*pool) return false;
  CurvesToMarkedEdges(c1, m1, *pool);
  // The second set lands behind the first in the pool. Since a chain is seeded with the pool's
  // first edge, chains start from curves of the first list while any of its edges are left.
  CurvesToMarkedEdges(c2, m2, *pool);
  *loops = ExtractClosedLoops(nullptr, *pool, gap);
  for (GeoListNode* n = ListFirst(*loops); n; n = ListNext(n)) OrientLoop(NodeLoop(n), true);
  return true;
}

}  // namespace

GeoList* MarkedRegionsFromLists(GeoList* curves1, uint32_t mark1, GeoList* curves2, uint32_t mark2,
                                double gap, GeoList* regions) {
  GeoList* pool = nullptr;
  GeoList* loops = nullptr;
  if (!BuildMarkedLoops(curves1, mark1, curves2, mark2, gap, &pool, &loops)) return nullptr;
  // A null `loops` means the extraction could not make its lists. The regions then come back as
  // they were passed in, and the curves, still in the pool, go home below.
  GeoList* out = loops ? NestLoops(loops, regions) : regions;
  // Loops the nesting did not take keep their curves: they go back with the open chains.
  while (GeoListNode* n = ListFirst(loops)) {
    GeoLoop* l = NodeLoop(n);
    ListRemoveNode(loops, n);
    ReturnLoopEdges(l, pool);
  }
  ListFree(loops);
  // This has to follow the loop above, which is still adding edges to the pool. It empties the
  // pool, so only the bare list is left to free.
  ReturnEdgeCurves(pool, curves1, mark1, curves2, mark2);
  ListFree(pool);
  return out;
}

GeoList* MarkedLoopsFromLists(GeoList* curves1, uint32_t mark1, GeoList* curves2, uint32_t mark2,
                              double gap, GeoList* loops) {
  GeoList* pool = nullptr;
  GeoList* found = nullptr;
  if (!BuildMarkedLoops(curves1, mark1, curves2, mark2, gap, &pool, &found)) return nullptr;
  if (loops) {
    // The loops move over to the caller's list first; what is freed next is just the emptied
    // container.
    ListConcat(loops, found);
    ListFree(found);
  } else {
    loops = found;
  }
  ReturnEdgeCurves(pool, curves1, mark1, curves2, mark2);
  ListFree(pool);
  return loops;
}

GeoList* CurvesToMarkedEdges(GeoList* curves, uint32_t mark, GeoList* edges) {
  if (!edges) edges = ListNew();
  if (!edges || !curves) return edges;
  NormaliseCurveList(curves);
  // The curve's node is removed last, once its edge is in the pool. A failure at either step
  // therefore leaves the curve in `curves`, and those already moved in `edges`.
  while (GeoListNode* n = ListFirst(curves)) {
    GeoEdge* e = NewEdge(nullptr, NodeCurve(n), 1);
    if (!e) return nullptr;
    e->flags |= mark;
    if (!ListAppend(edges, e)) {
      e->curve = nullptr;  // the curve stays in its list
      FreeEdge(e);
      return nullptr;
    }
    ListRemoveNode(curves, n);
  }
  return edges;
}

GeoList* ExtractClosedLoops(GeoRegion* owner, GeoList* edges, double gap) {
  GeoList* closed = ListNew();
  // Open chains wait here until the pool has been used up. Put straight back, their edges would be
  // chained again and again and the pool would never run empty.
  GeoList* open = ListNew();
  if (!closed || !open) {
    ListFree(closed);
    ListFree(open);
    return nullptr;
  }
  while (ListCount(edges) > 0) {
    GeoLoop* l = ChainOneLoop(owner, edges, gap);
    if (!l) break;  // out of memory: the pool keeps what is left
    // When the loop cannot be stored, its edges go back to the pool, so their curves can still be
    // returned. The closed loops found so far are still handed out.
    if (!ListAppend(l->closed ? closed : open, l)) {
      ReturnLoopEdges(l, edges);
      break;
    }
  }
  // Open chains are not chained again: their edges (trimmed by the connection) return.
  while (GeoListNode* n = ListFirst(open)) {
    GeoLoop* l = NodeLoop(n);
    ListRemoveNode(open, n);
    ReturnLoopEdges(l, edges);
  }
  ListFree(open);
  return closed;
}

GeoLoop* ChainOneLoop(GeoRegion* owner, GeoList* edges, double gap) {
  GeoList* list = ListNew();
  GeoLoop* l = list ? NewLoop(owner, list) : nullptr;
  if (!l) {
    ListFree(list);
    return nullptr;
  }
  // The order matters: the list is rotated before its neighbours are connected, and the closed
  // state, which ExtractClosedLoops sorts by, is taken only after connecting has had its chance to
  // pull the ends together.
  ChainNearestEdges(l, edges);
  RotateLoopToMarkChange(l->edges);
  ConnectLoopEdges(l, gap);
  UpdateLoopClosed(l);
  return l;
}

bool ChainNearestEdges(GeoLoop* loop, GeoList* edges) {
  if (!loop || ListCount(loop->edges) > 0 || ListCount(edges) == 0) return false;
  GeoPoint S{0, 0}, E{0, 0};
  GeoListNode* first = ListFirst(edges);
  // The seed edge sets both S and E. The code passed is not looked at, because the loop is still
  // empty.
  if (!AttachEdge(loop, NodeEdge(first), &S, &E, nullptr, nullptr, kChainEndToStart)) return false;
  ListRemoveNode(edges, first);
  while (ListCount(edges) > 0) {
    GeoPoint es, ee;
    int code = 0;
    double dist = 0;
    GeoListNode* n = NearestEdgeEnd(edges, S, E, &es, &ee, &code, &dist);
    // A chain whose ends coincide stops here, as no remaining edge can be nearer than that; other
    // edges touching the same point are left for later loops. The test holds for a lone seed too:
    // an edge from (0,0) to (1,0) whose nearest neighbour is 2 away stays a chain of one.
    if (!n || PointDistance2(S, E) <= dist) break;  // the chain's own ends are nearest
    if (!AttachEdge(loop, NodeEdge(n), &S, &E, &es, &ee, code)) break;
    ListRemoveNode(edges, n);
  }
  return true;
}

GeoListNode* NearestEdgeEnd(const GeoList* edges, const GeoPoint& S, const GeoPoint& E,
                            GeoPoint* edgeStart, GeoPoint* edgeEnd, int* code, double* dist) {
  GeoListNode* best = nullptr;
  double bestD = 0;
  for (GeoListNode* n = ListFirst(edges); n; n = ListNext(n)) {
    GeoPoint es, ee;
    // An edge without end points is passed over and stays in the pool. If that leaves no
    // candidate, the result is null and the chain ends.
    if (!EdgeStartPoint(NodeEdge(n), &es) || !EdgeEndPoint(NodeEdge(n), &ee)) continue;
    double d;
    int c;
    MeasureChainEnds(S, E, es, ee, &d, &c);
    // The comparison is strict, so among equally near edges the first in the pool wins. The
    // outputs are rewritten with each better candidate and end up describing `best`.
    if (!best || d < bestD) {
      best = n;
      bestD = d;
      if (edgeStart) *edgeStart = es;
      if (edgeEnd) *edgeEnd = ee;
      if (code) *code = c;
    }
  }
  if (best && dist) *dist = bestD;
  return best;
}

GeoEdge* AttachEdge(GeoLoop* loop, GeoEdge* edge, GeoPoint* S, GeoPoint* E,
                    const GeoPoint* edgeStart, const GeoPoint* edgeEnd, int code) {
  if (!loop || !edge) return nullptr;
  // Both end points are fetched before the sense is flipped below, so they describe the edge as it
  // ran when the code was measured.
  GeoPoint es, ee;
  if (edgeStart) es = *edgeStart;
  else if (!EdgeStartPoint(edge, &es)) return nullptr;
  if (edgeEnd) ee = *edgeEnd;
  else if (!EdgeEndPoint(edge, &ee)) return nullptr;
  bool front;
  if (ListCount(loop->edges) == 0) {
    *S = es;
    *E = ee;
    front = false;
  } else if (code == kChainStartToStart) {
    // With S at (0,0) and an edge from (0,0) to (0,5), the reversed edge runs from (0,5) to (0,0).
    // It goes in front, and S becomes (0,5), the edge's old end.
    edge->sense = -edge->sense;
    *S = ee;
    front = true;
  } else if (code == kChainStartToEnd) {
    *S = es;
    front = true;
  } else if (code == kChainEndToStart) {
    *E = ee;
    front = false;
  } else if (code == kChainEndToEnd) {
    // With E at (4,0) and an edge from (9,0) to (4,0), the reversed edge runs from (4,0) to (9,0).
    // It goes at the back, and E becomes (9,0), the edge's old start.
    edge->sense = -edge->sense;
    *E = es;
    front = false;
  } else {
    return nullptr;
  }
  if (!InsertEdgeInLoop(loop, edge, front)) return nullptr;
  return edge;
}

void RotateLoopToMarkChange(GeoList* edges) {
  if (ListCount(edges) < 2) return;
  // A shared bit means that one run of a mark wraps round from the list's end to its start.
  // Otherwise a run already begins at the first edge.
  if (!(NodeEdge(ListLast(edges))->flags & NodeEdge(ListFirst(edges))->flags)) return;
  for (GeoListNode* n = ListSecond(edges); n; n = ListNext(n)) {
    // No common bit with the edge before means that a new run begins here. Flags 1, 2, 2, 1 rotate
    // to 2, 2, 1, 1, which makes the wrapped run whole.
    if (!(NodeEdge(n)->flags & NodeEdge(ListPrev(n))->flags)) {
      ListRotateTo(edges, n);
      return;
    }
  }
}

void ReturnEdgeCurves(GeoList* edges, GeoList* curves1, uint32_t mark1, GeoList* curves2,
                      uint32_t mark2) {
  // Mark1 is tested first, so an edge carrying both marks gives its curve to curves1.
  while (GeoListNode* n = ListFirst(edges)) {
    GeoEdge* e = NodeEdge(n);
    ListRemoveNode(edges, n);
    // An edge with neither mark still names a list: its curve must not be lost.
    GeoList* back = (e->flags & mark1) || !(e->flags & mark2) ? curves1 : curves2;
    if (!back) back = curves1 ? curves1 : curves2;
    // Clearing the pointer hands the curve over to the list; without it, FreeEdge would take the
    // curve along with the edge.
    if (e->curve && back && ListAppend(back, e->curve)) e->curve = nullptr;
    FreeEdge(e);
  }
}

void SplitLoopByMark(const GeoLoop* loop, GeoLoop** withoutMark2, GeoLoop** withMark2) {
  // The outputs are cleared before anything can fail, so a side that is empty or cannot be built
  // reads as null.
  if (withoutMark2) *withoutMark2 = nullptr;
  if (withMark2) *withMark2 = nullptr;
  if (!loop) return;
  for (int side = 0; side < 2; ++side) {
    GeoLoop** target = side == 0 ? withoutMark2 : withMark2;
    if (!target) continue;
    GeoList* copies = ListNew();
    if (!copies) continue;
    for (GeoListNode* n = ListFirst(loop->edges); n; n = ListNext(n)) {
      GeoEdge* e = NodeEdge(n);
      if (((e->flags & SideMark2) != 0) != (side == 1)) continue;
      GeoEdge* c = CopyEdge(e);
      if (c && !ListAppend(copies, c)) FreeEdge(c);
    }
    GeoList* list = ListCount(copies) > 0 ? ListNew() : nullptr;
    GeoLoop* l = list ? NewLoop(nullptr, list) : nullptr;
    if (!l) ListFree(list);
    // One chain is grown for each side. It stops once its own ends are nearest, so the result can
    // hold fewer edges than the side has.
    if (l && ChainNearestEdges(l, copies)) {
      l->parent = const_cast<GeoLoop*>(loop);
      l->flags = side == 0 ? 1 : 2;
      *target = l;
    } else {
      FreeLoop(l);
    }
    ListFreeWith(copies, FreeEdgeFn);  // copies the chain left over
  }
}

}  // namespace orvel
