// Lengths, position order and sub-loops.
#include "geomkernel/loops/LoopPositions.h"

#include <cmath>

#include "geomkernel/curves/CurveMeasures.h"
#include "geomkernel/curves/CurveOps.h"
#include "geomkernel/curves/CurveSupport.h"
#include "geomkernel/loops/LoopQueries.h"
#include "geomkernel/numerics/GeoTolerance.h"

namespace orvel {

namespace {
int EdgeIndex(const GeoEdge* e) { return ListIndexOf(e->owner ? e->owner->edges : nullptr, e); }
/// The edge node where a walk from `from` starts and the edge it stops at (null: the loop's
/// end); a to edge before the from edge means the end of the loop.
GeoListNode* WalkBounds(const GeoLoop* loop, const EdgeRef* from, const EdgeRef* to, GeoEdge** last) {
  GeoListNode* n = from && from->edge ? ListFind(loop->edges, from->edge) : ListFirst(loop->edges);
  *last = to && to->edge ? to->edge : nullptr;
  if (*last && from && from->edge && EdgeIndex(*last) < EdgeIndex(from->edge)) *last = nullptr;
  return n;
}

struct StepOutputs {
  int n;
  GeoPoint* points;
  CurveParam* params;
  EdgeRef* refs;
};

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
  GeoEdge* last = nullptr;
  GeoListNode* n = WalkBounds(loop, from, to, &last);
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

namespace {

// Whether positions p and q of edge e are one place: their parameters within paramTol and their
// points coincide. Along a long line parameters that close may lie many tolerances apart, places
// whose links keep their order (the ends of a touch at a tangent, a hair apart).
bool OnePlaceOnEdge(const GeoEdge* e, const CurveParam& p, const CurveParam& q, double paramTol) {
  GeoPoint a, b;
  return std::fabs(p.t - q.t) <= paramTol && EdgePointAt(e, p, &a) && EdgePointAt(e, q, &b) &&
         PointsCoincide(a, b);
}

}  // namespace

int CompareLoopPositions(const GeoEdge* a, const CurveParam& pa, const GeoEdge* b,
                         const CurveParam& pb) {
  if (a == b) {
    if (std::fabs(pa.t - pb.t) <= GeoResolution) return 0;
    bool atOrBeyond = a->sense >= 0 ? pa.t >= pb.t : pa.t <= pb.t;
    return atOrBeyond ? 1 : -1;
  }
  return EdgeIndex(b) > EdgeIndex(a) ? -1 : 1;
}

bool SameJointPlace(const GeoEdge* a, const CurveParam& pa, const GeoEdge* b, const CurveParam& pb,
                    bool acrossSeam) {
  auto atEnd = [](const GeoEdge* e, const CurveParam& p) {
    return OnePlaceOnEdge(e, p, EdgeEndParam(e), GeoTolerance);
  };
  auto atStart = [](const GeoEdge* e, const CurveParam& p) {
    return OnePlaceOnEdge(e, p, EdgeStartParam(e), GeoTolerance);
  };
  // Edge y is the one after edge x in x's loop; past the last, the first where the seam counts.
  // The ends are read first: finding an edge's place walks its loop.
  auto follows = [acrossSeam](const GeoEdge* x, const GeoEdge* y) {
    GeoListNode* n = EdgeNode(x);
    if (!n) return false;
    if (GeoListNode* next = ListNext(n)) return NodeEdge(next) == y;
    return acrossSeam && x->owner->closed && LoopFirstEdge(x->owner) == y;
  };
  return (atEnd(a, pa) && atStart(b, pb) && follows(a, b)) ||
         (atEnd(b, pb) && atStart(a, pa) && follows(b, a));
}

namespace {

// CompareLinkPositions, with the end of a closed loop's last edge and the start of its first
// edge the same place only when acrossSeam is set.
int CompareLinkPlaces(const GeoLink* A, const GeoLink* B, bool acrossSeam) {
  if (A->edge == B->edge) {
    if (OnePlaceOnEdge(A->edge, A->param, B->param, GeoResolution)) return 0;
    bool bBeyond = A->edge->sense >= 0 ? B->param.t > A->param.t : B->param.t < A->param.t;
    return bBeyond ? 1 : -1;
  }
  if (SameJointPlace(A->edge, A->param, B->edge, B->param, acrossSeam)) return 0;
  // Otherwise the edges' places in A's loop give the order.
  GeoList* edges = A->edge->owner ? A->edge->owner->edges : nullptr;
  const int ia = ListIndexOf(edges, A->edge), ib = ListIndexOf(edges, B->edge);
  if (ia < 0 && ib < 0) return 1;
  if (ib < 0) return 1;
  if (ia < 0) return -1;
  return ia < ib ? 1 : -1;
}

}  // namespace

int CompareLinkPositions(const GeoLink* A, const GeoLink* B) { return CompareLinkPlaces(A, B, true); }

void AddLinkInOrder(GeoLoop* loop, GeoLink* link) {
  if (!loop) return;
  if (!loop->links) {
    loop->links = ListNew();
    if (!loop->links) return;
  }
  // The list is sorted, so scanning from the back finds the same place as the forward rule
  // (before the first link the new one strictly precedes), and new links mostly go last. The
  // scan must not take a closed loop's seam for one place, or a link at the start of the first
  // edge stops behind one at the end of the last edge, at the back of the list, and later links
  // of middle edges stop behind it in turn (it reads as the first edge): the list falls out of
  // order, a span runs round the whole loop, and an island whose corner an offset's corner
  // meets is traced into the offset. As by the forward rule, links at the start of the first
  // edge go to the front and links at the end of the last edge to the back.
  GeoListNode* n = ListLast(loop->links);
  while (n && CompareLinkPlaces(link, NodeLink(n), false) == 1) n = ListPrev(n);
  if (n) ListInsertAfter(loop->links, n, link);
  else ListInsertAfter(loop->links, nullptr, link);
}

LinkPlaces::Loop& LinkPlaces::Read(GeoLoop* loop) {
  Loop& l = loops_[loop];
  if (l.links == loop->links && l.links && l.stamp == loop->links->stamp) return l;
  l.links = loop->links;
  l.stamp = loop->links ? loop->links->stamp : 0;
  l.nodes.clear();
  l.edgeIndex.clear();
  for (GeoListNode* n = ListFirst(loop->links); n; n = ListNext(n)) {
    l.nodes.push_back(n);
    l.edgeIndex.push_back(ListIndexOf(loop->edges, NodeLink(n)->edge));
  }
  return l;
}

void LinkPlaces::Add(GeoLoop* loop, GeoLink* link) {
  if (!loop) return;
  // A short list is scanned at once: reading it into the table would cost more.
  if (ListCount(loop->links) < kFewLinks) {
    AddLinkInOrder(loop, link);
    return;
  }
  const int ia = link->edge && link->edge->owner == loop ? ListIndexOf(loop->edges, link->edge) : -1;
  if (ia < 0 || !loop->links) {
    AddLinkInOrder(loop, link);
    return;
  }
  Loop& l = Read(loop);
  // AddLinkInOrder's scan from the back goes on past every link on an edge two or more places
  // on (or on no edge of the loop): the new link plainly precedes it. It stops at the same link
  // when it starts at the last one not so placed.
  int k = static_cast<int>(l.nodes.size()) - 1;
  while (k >= 0 && (l.edgeIndex[k] < 0 || l.edgeIndex[k] >= ia + 2)) --k;
  while (k >= 0 && CompareLinkPlaces(link, NodeLink(l.nodes[k]), false) == 1) --k;
  GeoListNode* at = ListInsertAfter(loop->links, k >= 0 ? l.nodes[k] : nullptr, link);
  if (!at) {
    l.links = nullptr;  // out of step: read afresh next time
    return;
  }
  l.nodes.insert(l.nodes.begin() + (k + 1), at);
  l.edgeIndex.insert(l.edgeIndex.begin() + (k + 1), ia);
  l.stamp = loop->links->stamp;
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

bool FindCloseApproach(const GeoLoop* a, const GeoLoop* b, double distance, bool withEnds,
                       GeoPoint* pointA, GeoPoint* pointB, EdgeRef* refA, EdgeRef* refB) {
  if (!a || !b) return false;
  const double res = GeoResolution;
  // Middles first, then ever finer samples: 0.5, 0.165, 0.05445, 0.0179685 of each edge.
  for (double f = 0.5; f >= 0.01; f *= 0.33) {
    for (GeoListNode* n = ListFirst(a->edges); n; n = ListNext(n)) {
      GeoEdge* e = NodeEdge(n);
      double s = EdgeStartParam(e).t, end = EdgeEndParam(e).t;
      double step = f * (end - s);
      double limit = withEnds ? end : end - step;
      double cur = withEnds ? s : s + step;
      bool up = step >= 0;
      while (up ? cur <= limit + res : cur >= limit - res) {
        CurveParam c;
        MakeEdgeParam(e, cur, &c);
        GeoPoint P, Q;
        EdgeRef rb{};
        if (EdgePointAt(e, c, &P) && NearestPointOnLoop(b, P, withEnds, &rb, &Q) &&
            PointDistance2(P, Q) <= distance) {
          if (pointA) *pointA = P;
          if (pointB) *pointB = Q;
          if (refA) *refA = EdgeRef{e, c};
          if (refB) *refB = rb;
          return true;
        }
        if (std::fabs(step) <= res) break;  // a collapsed edge has one sample
        cur += step;
      }
    }
  }
  return false;
}

}  // namespace orvel
