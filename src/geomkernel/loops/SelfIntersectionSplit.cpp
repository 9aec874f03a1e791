// Splitting a loop at its self-intersections.
#include "geomkernel/loops/SelfIntersectionSplit.h"

#include "geomkernel/loops/LinkGraph.h"
#include "geomkernel/loops/LoopPositions.h"

namespace orvel {

namespace {

constexpr int kOverlapFlags = LinkSameStart | LinkSameEnd | LinkOppositeStart | LinkOppositeEnd;

/// Removes (with their twins) the links that sit on the point of a removed link overlapping
/// another just before them in the walking direction.
void DropLinksAtSharedEnds(GeoLoop* loop, bool forward) {
  const GeoLink* remembered = nullptr;
  for (GeoListNode* n = forward ? ListFirst(loop->links) : ListLast(loop->links); n;
       n = forward ? ListNext(n) : ListPrev(n)) {
    GeoLink* l = NodeLink(n);
    if (l->flags & kOverlapFlags) {
      remembered = l;
      continue;
    }
    if (remembered && PointsCoincide(l->point, remembered->point)) {
      if (remembered->flags & LinkRemoved) MarkLinkRemoved(l, true);
    } else {
      remembered = nullptr;
    }
  }
}

}  // namespace

GeoList* SplitLoopAtSelfIntersections(GeoLoop* loop, GeoList* out) {
  if (!out) out = ListNew();
  if (!out || !loop || ListCount(loop->edges) == 0) return out;
  IntersectLoops(loop, loop, 0, false);
  AddLoopEndLinks(loop, nullptr);
  for (GeoListNode* n = ListFirst(loop->links); n; n = ListNext(n))
    if (NodeLink(n)->flags & kOverlapFlags) MarkLinkRemoved(NodeLink(n), true);
  DropLinksAtSharedEnds(loop, true);
  DropLinksAtSharedEnds(loop, false);
  PurgeRemovedLinks(loop, true);
  while (GeoLink* start = static_cast<GeoLink*>(ListFirstData(loop->links))) {
    GeoList* edges = ListNew();
    if (!edges) break;
    // Each step consumes one link of the list, so a walk longer than the list never returns.
    int budget = ListCount(loop->links) + 1;
    GeoLink* cur = start;
    bool closed = false;
    while (budget-- > 0) {
      GeoLink* next = NextLink(cur);
      if (!next) break;
      SubLoopBetween(cur->edge, &cur->param, next->edge, &next->param, 0, edges);
      cur = next->twin;
      if (!cur) break;
      if (cur == start) {
        closed = true;
        break;
      }
    }
    if (!closed) {
      ListFreeWith(edges, FreeEdgeFn);
      break;
    }
    RemoveLinkPair(start);
    GeoLoop* piece = NewLoop(loop->owner, edges);
    if (!piece) {
      ListFreeWith(edges, FreeEdgeFn);
      break;
    }
    if (!ListAppend(out, piece)) FreeLoop(piece);
  }
  return out;
}

}  // namespace orvel
