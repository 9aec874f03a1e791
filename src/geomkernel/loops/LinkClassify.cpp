// Classifying the spans between links.
#include "geomkernel/loops/LinkClassify.h"

#include <cmath>
#include <numbers>

#include "geomkernel/curves/EdgeBoxTree.h"
#include "geomkernel/curves/GeoArc.h"
#include "geomkernel/curves/GeoCurve.h"
#include "geomkernel/loops/LinkGraph.h"
#include "geomkernel/loops/LoopQueries.h"
#include "geomkernel/loops/LoopSupport.h"
#include "geomkernel/loops/LoopTracing.h"
#include "geomkernel/numerics/GeoTolerance.h"

namespace orvel {

namespace {

bool AtStart(const GeoEdge* e, const CurveParam& p, double tol) {
  return std::fabs(p.t - EdgeStartParam(e).t) <= tol;
}
bool AtEnd(const GeoEdge* e, const CurveParam& p, double tol) {
  return std::fabs(p.t - EdgeEndParam(e).t) <= tol;
}

bool SamePlace(const GeoLink* a, const GeoLink* b) {
  if (a->edge == b->edge) return std::fabs(a->param.t - b->param.t) <= GeoTolerance;
  if (AtEnd(a->edge, a->param, GeoTolerance) && AtStart(b->edge, b->param, GeoTolerance) &&
      NextEdge(a->edge) == b->edge)
    return true;
  return AtEnd(b->edge, b->param, GeoTolerance) && AtStart(a->edge, a->param, GeoTolerance) &&
         NextEdge(b->edge) == a->edge;
}

bool EdgeMiddle(const GeoEdge* e, GeoPoint* out) { return e && EdgeMidPoint(e, out); }

struct Pos {
  GeoEdge* edge;
  CurveParam p;
};

}  // namespace

GeoListNode* PrevDistinctLink(const GeoList* links, GeoListNode* node) {
  for (GeoListNode* n = ListPrev(node); n; n = ListPrev(n))
    if (!SamePlace(NodeLink(n), NodeLink(node))) return n;
  return nullptr;
}

GeoListNode* NextDistinctLink(const GeoList* links, GeoListNode* node) {
  for (GeoListNode* n = ListNext(node); n; n = ListNext(n))
    if (!SamePlace(NodeLink(n), NodeLink(node))) return n;
  return nullptr;
}

bool SpanBeforePoint(const GeoLoop* loop, GeoListNode* node, GeoPoint* out) {
  GeoLink* L = NodeLink(node);
  const double res = GeoResolution;
  GeoListNode* pn = PrevDistinctLink(loop->links, node);
  if (pn) {
    GeoLink* P = NodeLink(pn);
    Pos l{L->edge, L->param}, p{P->edge, P->param};
    if (AtStart(l.edge, l.p, res)) {
      if (GeoEdge* pe = PrevEdge(l.edge)) l = Pos{pe, EdgeEndParam(pe)};
    }
    if (AtEnd(p.edge, p.p, res)) {
      if (GeoEdge* ne = NextEdge(p.edge)) p = Pos{ne, EdgeStartParam(ne)};
    }
    if (l.edge == p.edge) return MidParamPoint(l.edge, p.p, l.p, out);
    return EdgeStartPoint(l.edge, out);
  }
  GeoEdge* e = L->edge;
  if (e == LoopFirstEdge(loop)) {
    if (!AtStart(e, L->param, res)) return MidParamPoint(e, EdgeStartParam(e), L->param, out);
    if (!loop->closed) return false;
    GeoEdge* last = LoopLastEdge(loop);
    GeoLink* ll = static_cast<GeoLink*>(ListLastData(loop->links));
    if (!ll || ll->edge != last || !AtEnd(last, ll->param, res)) return EdgeMiddle(last, out);
    GeoListNode* before = ListPrev(ListLast(loop->links));
    if (before && NodeLink(before)->edge == last)
      return MidParamPoint(last, NodeLink(before)->param, EdgeEndParam(last), out);
    return EdgeMiddle(last, out);
  }
  if (AtStart(e, L->param, res)) return EdgeMiddle(PrevEdge(e), out);
  return MidParamPoint(e, EdgeStartParam(e), L->param, out);
}

bool SpanAfterPoint(const GeoLoop* loop, GeoListNode* node, GeoPoint* out) {
  GeoLink* L = NodeLink(node);
  const double res = GeoResolution;
  GeoListNode* nn = NextDistinctLink(loop->links, node);
  if (nn) {
    GeoLink* N = NodeLink(nn);
    Pos l{L->edge, L->param}, n{N->edge, N->param};
    if (AtEnd(l.edge, l.p, res)) {
      if (GeoEdge* ne = NextEdge(l.edge)) l = Pos{ne, EdgeStartParam(ne)};
    }
    if (AtStart(n.edge, n.p, res)) {
      if (GeoEdge* pe = PrevEdge(n.edge)) n = Pos{pe, EdgeEndParam(pe)};
    }
    if (l.edge == n.edge) return MidParamPoint(l.edge, l.p, n.p, out);
    return EdgeEndPoint(l.edge, out);
  }
  GeoEdge* e = L->edge;
  if (e == LoopLastEdge(loop)) {
    if (!AtEnd(e, L->param, res)) return MidParamPoint(e, L->param, EdgeEndParam(e), out);
    if (!loop->closed) return false;
    GeoEdge* first = LoopFirstEdge(loop);
    GeoLink* fl = static_cast<GeoLink*>(ListFirstData(loop->links));
    if (!fl || fl->edge != first || !AtStart(first, fl->param, res)) return EdgeMiddle(first, out);
    GeoListNode* second = ListSecond(loop->links);
    if (second && NodeLink(second)->edge == first)
      return MidParamPoint(first, EdgeStartParam(first), NodeLink(second)->param, out);
    return EdgeMiddle(first, out);
  }
  if (AtEnd(e, L->param, res)) return EdgeMiddle(NextEdge(e), out);
  return MidParamPoint(e, L->param, EdgeEndParam(e), out);
}

int SideCodeOfLoop(const GeoLoop* loop, const GeoPoint& p) {
  if (!loop) return 3;
  if (loop->closed) return ClassifyPointInLoop(loop, p);
  EdgeRef r;
  GeoPoint q, t;
  if (!NearestPointOnLoop(loop, p, true, &r, &q) || !EdgeTangentAt(r.edge, r.pos, &t)) return 3;
  double dx = p.x - q.x, dy = p.y - q.y;
  if (std::fabs(dx) <= GeoTolerance && std::fabs(dy) <= GeoTolerance) return 2;
  return dx * t.y - dy * t.x > 0 ? 1 : 0;
}

namespace {

bool SpanMidPoint(const GeoLink* a, const GeoLink* b, GeoPoint* out) {
  const double res = GeoResolution;
  if (a->edge == b->edge) {
    if (std::fabs(a->param.t - b->param.t) <= res) return false;
    return MidParamPoint(a->edge, a->param, b->param, out);
  }
  double da = std::fabs(a->param.t - EdgeEndParam(a->edge).t);
  double db = std::fabs(b->param.t - EdgeStartParam(b->edge).t);
  if (da <= res && db <= res) {
    GeoEdge* nx = NextEdge(a->edge);
    if (!nx || nx == b->edge) return false;
    return EdgeMidPoint(nx, out);
  }
  if (da > db) return MidParamPoint(a->edge, a->param, EdgeEndParam(a->edge), out);
  return MidParamPoint(b->edge, EdgeStartParam(b->edge), b->param, out);
}

void ClassifyLoopSpans(GeoLoop* loop, const GeoRegion* other) {
  AddLoopEndLinks(loop, other);
  for (GeoListNode* n = ListFirst(loop->links); n && ListNext(n); n = ListNext(n)) {
    GeoLink* a = NodeLink(n);
    GeoLink* b = NodeLink(ListNext(n));
    if (((a->flags & 8) && (b->flags & 2)) || ((a->flags & 16) && (b->flags & 4)) ||
        ((a->flags & 0x20) && (b->flags & 0x40)) || ((a->flags & 0x80) && (b->flags & 0x100)))
      continue;
    GeoPoint m;
    if (!SpanMidPoint(a, b, &m)) continue;
    int side = SideCodeOfRegion(other, m);
    if (side == 0) {
      a->flags |= 8;
      b->flags |= 2;
    } else if (side == 1) {
      a->flags |= 16;
      b->flags |= 4;
    } else if (side == 2) {
      EdgeRef r;
      GeoPoint q, t1, t2;
      double dot = 0;
      if (NearestLoopOfRegion(other, m, true, &r, &q) && EdgeTangentAt(r.edge, r.pos, &t2)) {
        EdgeRef own;
        if (NearestPointOnLoop(loop, m, true, &own, nullptr) && EdgeTangentAt(own.edge, own.pos, &t1))
          dot = DotProduct(t1, t2);
      }
      if (dot > 0) {
        a->flags |= 0x20;
        b->flags |= 0x40;
      } else {
        a->flags |= 0x80;
        b->flags |= 0x100;
      }
    }
  }
}

// Walks the link list from the node (backwards or forwards, wrapping once) until a sample
// decides 0 or 1. A link without a twin (its partner was dropped as a duplicate) cannot decide,
// but must not end the walk either: stopping there left such a link unclassified, and the span
// through it was lost, so an island touching the offset boundary vanished from the result.
int WalkClass(GeoLoop* loop, GeoListNode* node, bool before) {
  GeoListNode* n = node;
  int count = ListCount(loop->links);
  for (int i = 0; i < count; ++i) {
    GeoLink* m = NodeLink(n);
    GeoPoint s;
    bool ok = m->twin && (before ? SpanBeforePoint(loop, n, &s) : SpanAfterPoint(loop, n, &s));
    if (ok) {
      int c = SideCodeOfLoop(m->twin->edge->owner, s);
      if (c == 0 || c == 1) return c;
    }
    n = before ? ListPrevCyclic(n, loop->links) : ListNextCyclic(n, loop->links);
  }
  return 3;
}

// Whether a link at the same place as the node's link, before or after it in the list (round
// the closed loop), was removed: the other loop found that nothing changes there.
bool BesideRemovedLink(const GeoLoop* loop, GeoListNode* node) {
  const GeoLink* L = NodeLink(node);
  for (bool forward : {false, true}) {
    GeoListNode* m = node;
    for (int i = 1; i < ListCount(loop->links); ++i) {
      m = forward ? ListNextCyclic(m, loop->links) : ListPrevCyclic(m, loop->links);
      const GeoLink* M = NodeLink(m);
      if (PointDistance2(M->point, L->point) > GeoTolerance) break;
      if (M->flags & LinkRemoved) return true;
    }
  }
  return false;
}

void WriteClasses(GeoLink* L, int before, int after) {
  L->flags &= ~LinkUnclassified;
  if (before == 0) L->flags |= 2;
  else if (before == 1) L->flags |= 4;
  if (after == 0) L->flags |= 8;
  else if (after == 1) L->flags |= 16;
}

}  // namespace

void ClassifyLinkSpans(GeoRegion* a, GeoRegion* b) {
  for (GeoListNode* n = ListFirst(a ? a->loops : nullptr); n; n = ListNext(n)) ClassifyLoopSpans(NodeLoop(n), b);
  for (GeoListNode* n = ListFirst(b ? b->loops : nullptr); n; n = ListNext(n)) ClassifyLoopSpans(NodeLoop(n), a);
}

void ClassifyLinkSides(GeoLoop* loop) {
  if (!loop || !loop->links) return;
  for (GeoListNode* n = ListFirst(loop->links); n; n = ListNext(n)) {
    GeoLink* L = NodeLink(n);
    if (L->flags & LinkRemoved) continue;
    if (ListCount(loop->links) == 1) {
      MarkLinkRemoved(L, true);
      continue;
    }
    // An orphan (no twin) whose partner on the other loop was merged into a stretch link there,
    // that stretch then dropped with its twins beside the orphan because the other loop does not
    // change side across it: this loop does not cross there either. Classified from the links
    // around it, the orphan took the sides of spans elsewhere; kept untyped, it cut this loop
    // into spans that no predicate accepts. Either way a loop touching another along a stretch
    // (an island on the new boundary) vanished from the result.
    const bool orphan = !L->twin && (L->flags & LinkUnclassified);
    if (orphan && BesideRemovedLink(loop, n)) {
      MarkLinkRemoved(L, false);
      continue;
    }
    int before = (L->flags & 2) ? 0 : (L->flags & 4) ? 1 : WalkClass(loop, n, true);
    int after = (L->flags & 8) ? 0 : (L->flags & 16) ? 1 : WalkClass(loop, n, false);
    if (orphan && before == 3 && after == 3) {
      // Nothing on this loop can say on which side it lies: the loop reads as untouched there.
      MarkLinkRemoved(L, false);
      continue;
    }
    WriteClasses(L, before, after);
    if ((before == 0 && after == 0) || (before == 1 && after == 1)) MarkLinkRemoved(L, true);
  }
}

namespace {

// The offset test once the nearest point N of the source (on edge r) is known.
bool IsAtOffsetFrom(const EdgeRef& r, const GeoPoint& N, double distance, const OffsetParams* params,
                    const GeoPoint& p) {
  GeoPoint t;
  if (!EdgeTangentAt(r.edge, r.pos, &t) || !NormaliseVector(t, &t)) return true;
  double d = distance;
  if (params) FindOffsetOverride(params->overrides, r.edge, distance, &d);
  GeoPoint target{N.x + d * t.y, N.y - d * t.x};
  if (PointsCoincide(p, target)) return true;
  double s = EdgeStartParam(r.edge).t, f = EdgeEndParam(r.edge).t;
  if (std::fabs(r.pos.t - s) > GeoTolerance && std::fabs(r.pos.t - f) > GeoTolerance) return false;
  return std::fabs(PointDistance2(p, N) - std::fabs(d)) <= GeoResolution;
}

}  // namespace

bool IsAtOffsetDistance(const GeoLoop* source, double distance, const OffsetParams* params,
                        const GeoPoint& p) {
  EdgeRef r;
  GeoPoint N;
  if (!NearestPointOnLoop(source, p, true, &r, &N)) return true;
  return IsAtOffsetFrom(r, N, distance, params, p);
}

bool IsAtOffsetDistance(const EdgeBoxTree& source, double distance, const OffsetParams* params,
                        const GeoPoint& p) {
  EdgeRef r;
  GeoPoint N;
  if (!NearestPointOnFlaggedEdges(source, p, 0, true, &r, &N)) return true;
  return IsAtOffsetFrom(r, N, distance, params, p);
}

namespace {

bool LinksAtSameVertex(const GeoLink* a, const GeoLink* b, double eps) {
  if (a->edge->owner != b->edge->owner) return false;
  const GeoEdge* earlier;
  if (NextEdge(a->edge) == b->edge) earlier = a->edge;
  else if (NextEdge(b->edge) == a->edge) earlier = b->edge;
  else return false;
  if (PointDistance2(a->point, b->point) >= eps) return false;
  GeoPoint e;
  return EdgeEndPoint(earlier, &e) && PointDistance2(a->point, e) < eps;
}

bool IsOverlapEnd(const GeoLink* l) { return l->flags & (LinkOppositeStart | LinkOppositeEnd); }

bool CleanOffsetLinks(GeoLoop* piece) {
  const double eps = 10 * GeoResolution;
  for (GeoListNode* n = ListFirst(piece->links); n && ListNext(n); n = ListNext(n)) {
    GeoLink* a = NodeLink(n);
    GeoLink* b = NodeLink(ListNext(n));
    if (!LinksAtSameVertex(a, b, eps)) continue;
    // Where an overlap of two offset pieces ends at a vertex that also holds a crossing, the
    // overlap's link is the one to keep: without it the doubled stretch (a channel exactly two
    // offsets wide) reads as valid on both sides, its crossings are dropped and the trace loses
    // the region around it.
    GeoLink* drop = IsOverlapEnd(a) && !IsOverlapEnd(b) && !(b->flags & LinkRemoved) ? b : a;
    MarkLinkRemoved(drop, true);
  }
  bool removed = false;
  for (GeoListNode* n = ListFirst(piece->links); n && ListNext(n); n = ListNext(n)) {
    GeoLink* a = NodeLink(n);
    GeoLink* b = NodeLink(ListNext(n));
    if ((a->flags & LinkRemoved) || !LinksCoincide(a, b)) continue;
    int c = ChooseDuplicateLink(a, b);
    GeoLink* drop = c == 1 ? a : c == 2 ? b : nullptr;
    if (drop && !(drop->flags & LinkRemoved)) {
      MarkLinkRemoved(drop, false);
      removed = true;
    }
  }
  if (removed) PurgeRemovedLinks(piece, false);
  return !removed;
}

bool IsCap(const GeoEdge* e) { return e && (e->flags & EdgeCapFlag); }

int OffsetBeforeClass(GeoLoop* loop, GeoListNode* n, const EdgeBoxTree& src, double d,
                      const OffsetParams* params) {
  GeoLink* L = NodeLink(n);
  if (L->flags & 2) return 0;
  if (L->flags & 4) return 1;
  if (IsCap(L->edge)) return 1;
  if (AtStart(L->edge, L->param, GeoTolerance) && IsCap(PrevEdge(L->edge))) return 1;
  if (AtEnd(L->edge, L->param, GeoTolerance) && IsCap(NextEdge(L->edge))) return 1;
  GeoPoint s;
  if (!SpanBeforePoint(loop, n, &s)) return 3;
  return IsAtOffsetDistance(src, d, params, s) ? 1 : 0;
}

int OffsetAfterClass(GeoLoop* loop, GeoListNode* n, const EdgeBoxTree& src, double d,
                     const OffsetParams* params) {
  GeoLink* L = NodeLink(n);
  if (L->flags & 8) return 0;
  if (L->flags & 16) return 1;
  GeoPoint s;
  if (!SpanAfterPoint(loop, n, &s)) return 3;
  return IsAtOffsetDistance(src, d, params, s) ? 1 : 0;
}

void WriteBefore(GeoLink* L, int c) {
  if (c == 0) L->flags = (L->flags & ~(1 | 2)) | 2;
  else if (c == 1) L->flags = (L->flags & ~(1 | 4)) | 4;
}
void WriteAfter(GeoLink* L, int c) {
  if (c == 0) L->flags = (L->flags & ~1) | 8;
  else if (c == 1) L->flags = (L->flags & ~1) | 16;
}

void ClassifyOffsetLink(GeoLoop* loop, GeoListNode* n, const EdgeBoxTree& src, double d,
                        const OffsetParams* params) {
  GeoLink* L = NodeLink(n);
  if (L->flags & LinkRemoved) return;
  if (L->flags & 0x20) {
    if (L->twin) L->twin->flags = 0x80;
  } else if (L->flags & 0x40) {
    if (L->twin) L->twin->flags = 0x100;
  } else if (L->flags & 0x80) {
    WriteBefore(L, OffsetBeforeClass(loop, n, src, d, params));
  } else if (L->flags & 0x100) {
    WriteAfter(L, OffsetAfterClass(loop, n, src, d, params));
  } else {
    if (loop->closed && ListCount(loop->links) == 1) {
      MarkLinkRemoved(L, true);
      return;
    }
    int b = OffsetBeforeClass(loop, n, src, d, params);
    int a = OffsetAfterClass(loop, n, src, d, params);
    WriteBefore(L, b);
    WriteAfter(L, a);
    if ((b == 0 && a == 0) || (b == 1 && a == 1)) MarkLinkRemoved(L, true);
  }
}

// The cap next to q in list order (no wrap: a closed piece's first and last edges are no caps
// of each other).
GeoEdge* ListNeighbour(const GeoLoop* piece, const GeoEdge* q, bool after) {
  GeoListNode* n = ListFind(piece->edges, q);
  GeoListNode* m = after ? ListNext(n) : ListPrev(n);
  return m ? NodeEdge(m) : nullptr;
}

void AddOffsetEndLinks(GeoLoop* piece, const EdgeBoxTree& src, double d, const OffsetParams* params) {
  GeoEdge* q = FirstEdgeWithoutFlags(piece, EdgeCapFlag);
  if (q) {
    GeoLink* fl = static_cast<GeoLink*>(ListFirstData(piece->links));
    CurveParam qs = EdgeStartParam(q);
    if (fl && fl->edge == q && AtStart(q, fl->param, GeoResolution)) {
      // already there
    } else if (fl && fl->edge == ListNeighbour(piece, q, false) && AtEnd(fl->edge, fl->param, GeoResolution)) {
      fl->edge = q;
      fl->param = qs;
    } else {
      GeoPoint s;
      EdgeStartPoint(q, &s);
      NewLinkPair(q, qs, nullptr, nullptr, IsAtOffsetDistance(src, d, params, s) ? 16 : 8, &s);
    }
  }
  q = LastEdgeWithoutFlags(piece, EdgeCapFlag);
  if (q) {
    GeoLink* ll = static_cast<GeoLink*>(ListLastData(piece->links));
    CurveParam qe = EdgeEndParam(q);
    if (ll && ll->edge == q && AtEnd(q, ll->param, GeoResolution)) {
    } else if (ll && ll->edge == ListNeighbour(piece, q, true) && AtStart(ll->edge, ll->param, GeoResolution)) {
      ll->edge = q;
      ll->param = qe;
    } else {
      GeoPoint e;
      EdgeEndPoint(q, &e);
      NewLinkPair(q, qe, nullptr, nullptr, IsAtOffsetDistance(src, d, params, e) ? 4 : 2, &e);
    }
  }
}

}  // namespace

namespace {
// The angle atan2(cross, dot) of a joint's turn. The joints of an offset's lines and arcs are
// nearly all smooth, where the series of atan(cross / dot) gives the angle to far within the
// slack of the convexity test without the library's atan2.
double TurnAngle(double cross, double dot) {
  if (dot > 0 && std::fabs(cross) <= 1e-3 * dot) {
    const double t = cross / dot, t2 = t * t;
    return t * (1 - t2 * (1.0 / 3 - t2 * (1.0 / 5)));
  }
  return std::atan2(cross, dot);
}
}  // namespace

bool IsConvexLoop(const GeoLoop* loop) {
  if (!loop || !loop->closed || ListCount(loop->edges) < 2) return false;
  // Turns the other way smaller than this are taken as straight on; the whole turn must come
  // to one round within the second.
  constexpr double kTurnSlack = 1e-9;
  constexpr double kRoundSlack = 1e-6;
  double turned = 0;
  for (GeoListNode* n = ListFirst(loop->edges); n; n = ListNext(n)) {
    const GeoEdge* e = NodeEdge(n);
    const GeoCurve* c = e->curve;
    if (!c || (c->kind != kCurveLine && c->kind != kCurveArc)) return false;
    if (c->kind == kCurveArc) {
      const GeoArc& a = *CurveArc(c);
      if (a.collapsed) return false;
      const double sweep = ArcSweep(a, c->start.t, c->end.t) * ArcDirection(a) * e->sense;
      if (!(sweep >= -kTurnSlack)) return false;
      turned += sweep;
    }
    GeoPoint out, in;
    const GeoEdge* f = NodeEdge(ListNextCyclic(n, loop->edges));
    if (!EdgeEndTangent(e, &out) || !EdgeStartTangent(f, &in)) return false;
    const double turn = TurnAngle(out.x * in.y - out.y * in.x, out.x * in.x + out.y * in.y);
    if (!(turn >= -kTurnSlack)) return false;
    turned += turn;
  }
  return std::fabs(turned - 2 * std::numbers::pi) <= kRoundSlack;
}

void TrimLinkedOffsetPieces(const GeoLoop* source, double distance, const OffsetParams* params,
                            GeoList* pieces) {
  for (GeoListNode* n = ListFirst(pieces); n; n = ListNext(n))
    // Each pass that reports a removal has removed a link, so the passes end.
    for (int i = 0; i <= ListCount(NodeLoop(n)->links) && !CleanOffsetLinks(NodeLoop(n)); ++i) {
    }
  // The source stays still while its offset is trimmed: one box tree serves every span test.
  EdgeBoxTree sourceTree(source);
  for (GeoListNode* n = ListFirst(pieces); n; n = ListNext(n)) {
    GeoLoop* piece = NodeLoop(n);
    for (GeoListNode* l = ListFirst(piece->links); l; l = ListNext(l))
      ClassifyOffsetLink(piece, l, sourceTree, distance, params);
    AddOffsetEndLinks(piece, sourceTree, distance, params);
  }
  for (GeoListNode* n = ListFirst(pieces); n; n = ListNext(n)) PurgeRemovedLinks(NodeLoop(n), false);
}

void TrimRawOffsetLinks(const GeoLoop* source, double distance, const OffsetParams* params,
                        GeoList* pieces) {
  // The raw offset of a closed loop that came out as one convex piece (a convex loop offset
  // outwards) crosses itself nowhere: the search for crossings is passed over.
  const bool convex =
      ListCount(pieces) == 1 && source->closed && IsConvexLoop(NodeLoop(ListFirst(pieces)));
  if (!convex) IntersectLoopList(pieces, true, source->closed);
  TrimLinkedOffsetPieces(source, distance, params, pieces);
}

GeoLoop* TraceConvexOffsetPiece(const GeoLoop* source, double distance, const OffsetParams* params,
                                GeoList* pieces) {
  if (ListCount(pieces) != 1 || !source->closed) return nullptr;
  GeoLoop* piece = NodeLoop(ListFirst(pieces));
  GeoEdge* first = LoopFirstEdge(piece);
  GeoEdge* last = LoopLastEdge(piece);
  if (ListCount(piece->links) > 0 || FirstEdgeWithoutFlags(piece, EdgeCapFlag) != first ||
      LastEdgeWithoutFlags(piece, EdgeCapFlag) != last || !IsConvexLoop(piece))
    return nullptr;
  // The end links the trimming gives the piece: the trace takes it whole only where both ends
  // lie at the offset distance.
  GeoPoint s, e;
  if (!EdgeStartPoint(first, &s) || !EdgeEndPoint(last, &e)) return nullptr;
  EdgeBoxTree sourceTree(source);
  if (!IsAtOffsetDistance(sourceTree, distance, params, s) || !IsAtOffsetDistance(sourceTree, distance, params, e))
    return nullptr;
  double area;
  return TraceWholeLoop(piece, &area);
}

void BuildLinkGraph(GeoRegion* a, GeoRegion* b) {
  IntersectRegionLoops(a, b);
  ResolveRegionLinks(a);
  ResolveRegionLinks(b);
  ClassifyLinkSpans(a, b);
  for (GeoListNode* n = ListFirst(a->loops); n; n = ListNext(n)) AddLoopEndLinks(NodeLoop(n), b);
  for (GeoListNode* n = ListFirst(b->loops); n; n = ListNext(n)) AddLoopEndLinks(NodeLoop(n), a);
  for (GeoListNode* n = ListFirst(a->loops); n; n = ListNext(n)) PurgeRemovedLinks(NodeLoop(n), true);
}

}  // namespace orvel
