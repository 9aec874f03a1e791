// Ordered link pairs.
#include "geomkernel/loops/LinkPairs.h"

#include "geomkernel/loops/LoopPositions.h"
#include "geomkernel/numerics/GeoAlloc.h"

namespace orvel {

// The caller owns the returned link until a list takes it. The edge's owner isn't checked here, so
// a link can be made for an edge that belongs to no loop.
GeoLink* NewLink(GeoEdge* edge, const CurveParam& param, int flags, const GeoPoint* point) {
  if (!edge) return nullptr;
  auto* l = static_cast<GeoLink*>(GeoAlloc(sizeof(GeoLink)));
  if (!l) return nullptr;
  l->edge = edge;
  l->param = param;
  l->flags = flags;
  l->spare = -1;
  l->twin = nullptr;
  l->point = GeoPoint{0, 0};
  if (point) l->point = *point;
  else EdgePointAt(edge, param, &l->point);
  return l;
}

// Both links are built and twinned before either is inserted, so no list ever holds a link without
// its twin. On failure neither link survives.
GeoLink* NewOrderedLinkPair(GeoEdge* e1, const CurveParam& p1, int flags1, const GeoPoint* q1,
                            GeoEdge* e2, const CurveParam& p2, int flags2, const GeoPoint* q2,
                            bool tie, bool atEnds) {
  if (!e1 || !e2 || !e1->owner || !e2->owner) return nullptr;
  GeoLink* a = NewLink(e1, p1, flags1, q1);
  GeoLink* b = a ? NewLink(e2, p2, flags2, q2) : nullptr;
  if (!b) {
    FreeLink(a);
    return nullptr;
  }
  a->twin = b;
  b->twin = a;
  if (!InsertLinkOrdered(e1->owner, a, tie, atEnds ? kLinkAtFront : kLinkInOrder)) {
    FreeLink(a);
    FreeLink(b);
    return nullptr;
  }
  // When both edges lie on one loop, this walk also meets the first link, so the tie rule can
  // order the pair itself.
  if (!InsertLinkOrdered(e2->owner, b, tie, atEnds ? kLinkAtBack : kLinkInOrder)) {
    // Half a pair would break the twin invariant: take the first link out again.
    ListRemove(e1->owner->links, a);
    FreeLink(a);
    FreeLink(b);
    return nullptr;
  }
  return a;
}

// On null the link is in no list and still belongs to the caller.
GeoListNode* InsertLinkOrdered(GeoLoop* loop, GeoLink* link, bool tie, int mode) {
  if (!loop || !link) return nullptr;
  if (!loop->links) {
    loop->links = ListNew();
    if (!loop->links) return nullptr;
    return ListAppend(loop->links, link);
  }
  if (mode == kLinkAtFront) return ListInsertAfter(loop->links, nullptr, link);
  if (mode == kLinkAtBack) return ListAppend(loop->links, link);
  // Stopping at the first later link is right only while the list is sorted; front and back
  // insertions skip that check.
  for (GeoListNode* n = ListFirst(loop->links); n; n = ListNext(n)) {
    const GeoLink* r = NodeLink(n);
    int c = CompareLoopPositions(link->edge, link->param, r->edge, r->param);
    bool goesFirst = c == -1;
    if (c == 0) {
      // Flags 4 arriving at a place that holds flags 2 go before it, while 2 arriving at 4 walks
      // past, so either arrival order gives 4, 2. Other ties keep arrival order, unless tie is
      // false and only the new link is unclassified.
      goesFirst = ((link->flags & LinkBeforeOutside) && (r->flags & LinkBeforeInside)) ||
                  (!tie && (link->flags & LinkUnclassified) && !(r->flags & LinkUnclassified));
    }
    if (goesFirst) return ListInsertBefore(loop->links, n, link);
  }
  return ListAppend(loop->links, link);
}

}  // namespace orvel
