// Lengths, position order and sub-loops.
#include "geomkernel/LoopPositions.h"

#include <cmath>

#include "geomkernel/CurveMeasures.h"
#include "geomkernel/GeoTolerance.h"
#include "geomkernel/LoopSupport.h"

namespace orvel {

namespace {
int EdgeIndex(const GeoEdge* e) { return ListIndexOf(e->owner ? e->owner->edges : nullptr, e); }
}  // namespace

double EdgeLength(const GeoEdge* edge, const CurveParam* from, const CurveParam* to) {
  if (!edge || !edge->curve) return 0;
  GeoCurve tmp = *edge->curve;  // measure on a shallow copy so the edge is never touched
  CurveParam s = from ? *from : EdgeStartParam(edge);
  CurveParam f = to ? *to : EdgeEndParam(edge);
  if (s.t > f.t) std::swap(s, f);
  tmp.start = s;
  tmp.end = f;
  return CurveLength(&tmp);
}

double LoopLengthBetween(const GeoLoop* loop, const EdgeRef* from, const EdgeRef* to) {
  if (!loop) return 0;
  GeoListNode* n = from && from->edge ? ListFind(loop->edges, from->edge) : ListFirst(loop->edges);
  GeoEdge* last = to && to->edge ? to->edge : nullptr;
  if (last && from && from->edge && EdgeIndex(last) < EdgeIndex(from->edge)) last = nullptr;
  double sum = 0;
  for (; n; n = ListNext(n)) {
    GeoEdge* e = NodeEdge(n);
    const CurveParam* s = from && e == from->edge ? &from->pos : nullptr;
    const CurveParam* f = last && e == last ? &to->pos : nullptr;
    sum += EdgeLength(e, s, f);
    if (e == last) break;
  }
  return sum;
}

int CompareLoopPositions(const GeoEdge* a, const CurveParam& pa, const GeoEdge* b,
                         const CurveParam& pb) {
  if (a == b) {
    if (std::fabs(pa.t - pb.t) <= GeoResolution) return 0;
    bool atOrBeyond = a->sense >= 0 ? pa.t >= pb.t : pa.t <= pb.t;
    return atOrBeyond ? 1 : -1;
  }
  return EdgeIndex(b) > EdgeIndex(a) ? -1 : 1;
}

int CompareEdgeRefs(const EdgeRef& a, const EdgeRef& b) {
  return CompareLoopPositions(a.edge, a.pos, b.edge, b.pos);
}

int CompareLinkPositions(const GeoLink* A, const GeoLink* B) {
  if (A->edge == B->edge) {
    if (std::fabs(A->param.t - B->param.t) <= GeoResolution) return 0;
    bool bBeyond = A->edge->sense >= 0 ? B->param.t > A->param.t : B->param.t < A->param.t;
    return bBeyond ? 1 : -1;
  }
  auto atEnd = [](const GeoLink* l) {
    return std::fabs(l->param.t - EdgeEndParam(l->edge).t) <= GeoTolerance;
  };
  auto atStart = [](const GeoLink* l) {
    return std::fabs(l->param.t - EdgeStartParam(l->edge).t) <= GeoTolerance;
  };
  // Adjacency (NextEdge, wrapping on a closed loop) follows from the edges' places.
  GeoLoop* loop = A->edge->owner;
  GeoList* edges = loop ? loop->edges : nullptr;
  int ia = ListIndexOf(edges, A->edge), ib = ListIndexOf(edges, B->edge), count = ListCount(edges);
  auto follows = [&](int x, int y) {  // edge y is the NextEdge of edge x
    if (x < 0 || y < 0) return false;
    return y == x + 1 || (loop->closed && x == count - 1 && y == 0);
  };
  if (atEnd(A) && atStart(B) && follows(ia, ib)) return 0;
  if (atEnd(B) && atStart(A) && follows(ib, ia)) return 0;
  if (ia < 0 && ib < 0) return 1;
  if (ib < 0) return 1;
  if (ia < 0) return -1;
  return ia < ib ? 1 : -1;
}

void AddLinkInOrder(GeoLoop* loop, GeoLink* link) {
  if (!loop) return;
  if (!loop->links) {
    loop->links = ListNew();
    if (!loop->links) return;
  }
  // The list is sorted, so scanning from the back finds the same place as the forward rule
  // (before the first link the new one strictly precedes), and new links mostly go last.
  GeoListNode* n = ListLast(loop->links);
  while (n && CompareLinkPositions(link, NodeLink(n)) == 1) n = ListPrev(n);
  if (n) ListInsertAfter(loop->links, n, link);
  else ListInsertAfter(loop->links, nullptr, link);
}

bool SubLoopBetween(GeoEdge* A, const CurveParam* a, GeoEdge* B, const CurveParam* b,
                    uint32_t mask, GeoList* out) {
  if (!B || !B->owner || !out) return false;
  GeoLoop* loop = B->owner;
  auto covers = [](const GeoEdge* c, const GeoEdge* src) {
    return std::fabs(c->curve->start.t - src->curve->start.t) <= GeoResolution &&
           std::fabs(c->curve->end.t - src->curve->end.t) <= GeoResolution;
  };
  if (A == B && a && b && std::fabs(a->t - b->t) <= GeoResolution && !IsEdgeClosed(A)) return true;
  if (ListCount(loop->edges) == 1 && A == B && a && b &&
      (A->sense >= 0 ? a->t > b->t : a->t < b->t)) {
    if (GeoEdge* p1 = CopyEdgePart(A, a, nullptr)) {
      if (ListAppend(out, p1)) A->flags |= mask;
      else FreeEdge(p1);
    }
    if (GeoEdge* p2 = CopyEdgePart(A, nullptr, b)) {
      if (ListAppend(out, p2)) A->flags |= mask;
      else FreeEdge(p2);
    }
    return true;
  }
  bool result = true;
  bool aBeforeB = A != B || !a || !b || (A->sense >= 0 ? a->t < b->t : a->t > b->t);
  // One step of the walk; returns 1 when the walk is done, -1 to stop the pass, 0 to go on.
  auto step = [&](GeoEdge* e, bool secondPass) -> int {
    bool isA = e == A, isB = e == B;
    if (secondPass && isA && !isB) {
      GeoEdge* c = CopyEdge(e);
      if (!c || !ListAppend(out, c)) {
        FreeEdge(c);
        return -1;
      }
      e->flags |= mask;
      return 1;
    }
    if (!isA && !isB && mask && (e->flags & mask)) {
      result = false;
      return 0;
    }
    GeoEdge* c = CopyEdge(e);
    if (!c) return -1;
    if (isA && a && !secondPass) SetEdgeParams(c, a, nullptr);
    if (std::fabs(c->curve->end.t - c->curve->start.t) <= GeoResolution) {
      FreeEdge(c);
      return 0;
    }
    GeoListNode* node = ListAppend(out, c);
    if (!node) {
      FreeEdge(c);
      return -1;
    }
    bool done = false;
    if (isB && (aBeforeB || secondPass)) {
      if (b) SetEdgeParams(c, nullptr, b);
      done = true;
      if (std::fabs(c->curve->end.t - c->curve->start.t) <= GeoResolution) {
        ListRemoveNode(out, node);
        FreeEdge(c);
        return 1;
      }
    }
    if ((!isA && !isB) || covers(c, e)) {
      e->flags |= mask;
      if (e->twin) e->twin->flags |= mask;
    }
    return done ? 1 : 0;
  };
  GeoListNode* start = A ? ListFind(loop->edges, A) : ListFirst(loop->edges);
  if (!start) start = ListFirst(loop->edges);
  for (GeoListNode* n = start; n; n = ListNext(n)) {
    int r = step(NodeEdge(n), false);
    if (r == 1) return result;
    if (r < 0) return result;
  }
  for (GeoListNode* n = ListFirst(loop->edges); n; n = ListNext(n)) {
    int r = step(NodeEdge(n), true);
    if (r != 0) return result;
  }
  return result;
}

int EdgeSegmentCount(const GeoEdge* edge, const double* from, const double* to, double tolerance) {
  if (!edge || !edge->curve) return 0;
  return CurveSegmentCount(edge->curve, from ? *from : 0.0, to ? *to : 1.0, tolerance);
}

}  // namespace orvel
