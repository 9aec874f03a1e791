// Classifying the spans between links.
#include "geomkernel/loops/LinkClassify.h"

#include <cmath>
#include <numbers>

#include "geomkernel/curves/GeoArc.h"
#include "geomkernel/curves/GeoCurve.h"
#include "geomkernel/loops/LinkGraph.h"
#include "geomkernel/loops/LoopQueries.h"
#include "geomkernel/numerics/GeoTolerance.h"

namespace orvel {

namespace {

bool SamePlace(const GeoLink* a, const GeoLink* b) {
  if (a->edge == b->edge) return std::fabs(a->param.t - b->param.t) <= GeoTolerance;
  if (ParamAtEdgeEnd(a->edge, a->param, GeoTolerance) &&
      ParamAtEdgeStart(b->edge, b->param, GeoTolerance) && NextEdge(a->edge) == b->edge)
    return true;
  return ParamAtEdgeEnd(b->edge, b->param, GeoTolerance) &&
         ParamAtEdgeStart(a->edge, a->param, GeoTolerance) && NextEdge(b->edge) == a->edge;
}

bool EdgeMiddle(const GeoEdge* e, GeoPoint* out) { return e && EdgeMidPoint(e, out); }

struct Pos {
  GeoEdge* edge;
  CurveParam p;
};

}  // namespace

bool ParamAtEdgeStart(const GeoEdge* e, const CurveParam& p, double tol) {
  return std::fabs(p.t - EdgeStartParam(e).t) <= tol;
}
bool ParamAtEdgeEnd(const GeoEdge* e, const CurveParam& p, double tol) {
  return std::fabs(p.t - EdgeEndParam(e).t) <= tol;
}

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
    if (ParamAtEdgeStart(l.edge, l.p, res)) {
      if (GeoEdge* pe = PrevEdge(l.edge)) l = Pos{pe, EdgeEndParam(pe)};
    }
    if (ParamAtEdgeEnd(p.edge, p.p, res)) {
      if (GeoEdge* ne = NextEdge(p.edge)) p = Pos{ne, EdgeStartParam(ne)};
    }
    if (l.edge == p.edge) return MidParamPoint(l.edge, p.p, l.p, out);
    return EdgeStartPoint(l.edge, out);
  }
  GeoEdge* e = L->edge;
  if (e == LoopFirstEdge(loop)) {
    if (!ParamAtEdgeStart(e, L->param, res))
      return MidParamPoint(e, EdgeStartParam(e), L->param, out);
    if (!loop->closed) return false;
    GeoEdge* last = LoopLastEdge(loop);
    GeoLink* ll = static_cast<GeoLink*>(ListLastData(loop->links));
    if (!ll || ll->edge != last || !ParamAtEdgeEnd(last, ll->param, res))
      return EdgeMiddle(last, out);
    GeoListNode* before = ListPrev(ListLast(loop->links));
    if (before && NodeLink(before)->edge == last)
      return MidParamPoint(last, NodeLink(before)->param, EdgeEndParam(last), out);
    return EdgeMiddle(last, out);
  }
  // A link within the tolerance of its edge's start leaves the span no room on that edge.
  GeoPoint start;
  if (ParamAtEdgeStart(e, L->param, res) || (EdgeStartPoint(e, &start) && PointsCoincide(L->point, start)))
    return EdgeMiddle(PrevEdge(e), out);
  return MidParamPoint(e, EdgeStartParam(e), L->param, out);
}

bool SpanAfterPoint(const GeoLoop* loop, GeoListNode* node, GeoPoint* out) {
  GeoLink* L = NodeLink(node);
  const double res = GeoResolution;
  GeoListNode* nn = NextDistinctLink(loop->links, node);
  if (nn) {
    GeoLink* N = NodeLink(nn);
    Pos l{L->edge, L->param}, n{N->edge, N->param};
    if (ParamAtEdgeEnd(l.edge, l.p, res)) {
      if (GeoEdge* ne = NextEdge(l.edge)) l = Pos{ne, EdgeStartParam(ne)};
    }
    if (ParamAtEdgeStart(n.edge, n.p, res)) {
      if (GeoEdge* pe = PrevEdge(n.edge)) n = Pos{pe, EdgeEndParam(pe)};
    }
    if (l.edge == n.edge) return MidParamPoint(l.edge, l.p, n.p, out);
    return EdgeEndPoint(l.edge, out);
  }
  GeoEdge* e = L->edge;
  if (e == LoopLastEdge(loop)) {
    if (!ParamAtEdgeEnd(e, L->param, res)) return MidParamPoint(e, L->param, EdgeEndParam(e), out);
    if (!loop->closed) return false;
    GeoEdge* first = LoopFirstEdge(loop);
    GeoLink* fl = static_cast<GeoLink*>(ListFirstData(loop->links));
    if (!fl || fl->edge != first || !ParamAtEdgeStart(first, fl->param, res))
      return EdgeMiddle(first, out);
    GeoListNode* second = ListSecond(loop->links);
    if (second && NodeLink(second)->edge == first)
      return MidParamPoint(first, EdgeStartParam(first), NodeLink(second)->param, out);
    return EdgeMiddle(first, out);
  }
  // A link within the tolerance of its edge's end leaves the span no room on that edge.
  GeoPoint end;
  if (ParamAtEdgeEnd(e, L->param, res) || (EdgeEndPoint(e, &end) && PointsCoincide(L->point, end)))
    return EdgeMiddle(NextEdge(e), out);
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
    if (((a->flags & LinkAfterInside) && (b->flags & LinkBeforeInside)) ||
        ((a->flags & LinkAfterOutside) && (b->flags & LinkBeforeOutside)) ||
        ((a->flags & LinkSameStart) && (b->flags & LinkSameEnd)) ||
        ((a->flags & LinkOppositeStart) && (b->flags & LinkOppositeEnd)))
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
  bool along = false;
  for (int i = 0; i < count; ++i) {
    GeoLink* m = NodeLink(n);
    GeoPoint s;
    bool ok = m->twin && (before ? SpanBeforePoint(loop, n, &s) : SpanAfterPoint(loop, n, &s));
    const int c = ok ? SideCodeOfLoop(m->twin->edge->owner, s) : 3;
    if (c == 0 || c == 1) return c;
    along = along || c == 2;
    n = before ? ListPrevCyclic(n, loop->links) : ListNextCyclic(n, loop->links);
    // A span that lies along the other loop ends at the next link that crosses it (past links
    // without a twin): typed on this side already, that link says what the span is, where past
    // it lies another span, maybe on the other side.
    const int f = NodeLink(n)->flags;
    if (along && !(f & LinkRemoved)) {
      if (f & (before ? LinkAfterInside : LinkBeforeInside)) return 0;
      if (f & (before ? LinkAfterOutside : LinkBeforeOutside)) return 1;
    }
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
    int before = (L->flags & LinkBeforeInside) ? 0 : (L->flags & LinkBeforeOutside) ? 1 : WalkClass(loop, n, true);
    int after = (L->flags & LinkAfterInside) ? 0 : (L->flags & LinkAfterOutside) ? 1 : WalkClass(loop, n, false);
    if (orphan && before == 3 && after == 3) {
      // Nothing on this loop can say on which side it lies: the loop reads as untouched there.
      MarkLinkRemoved(L, false);
      continue;
    }
    WriteClasses(L, before, after);
    // A link that ends a stretch the two loops run along stays though this loop keeps its side
    // across it: dropped, the stretch would run on to the next link and be judged by that
    // link's classes, which say nothing of the stretch.
    const bool stretchEnd = L->flags & (LinkSameStart | LinkSameEnd | LinkOppositeStart | LinkOppositeEnd);
    if (!stretchEnd && ((before == 0 && after == 0) || (before == 1 && after == 1))) MarkLinkRemoved(L, true);
  }
}

namespace {
// Within this ratio of cross to dot the atan series below is off by under 1e-18 of the angle.
constexpr double kSeriesReach = 1e-3;
// The angle atan2(cross, dot) of a joint's turn. The joints of an offset's lines and arcs are
// nearly all smooth, where the series of atan(cross / dot) gives the angle to far within the
// slack of the convexity test without the library's atan2.
double TurnAngle(double cross, double dot) {
  if (dot > 0 && std::fabs(cross) <= kSeriesReach * dot) {
    const double t = cross / dot, t2 = t * t;
    return t * (1 - t2 * (1.0 / 3 - t2 * (1.0 / 5)));
  }
  return std::atan2(cross, dot);
}
}  // namespace

bool IsConvexLoop(const GeoLoop* loop) {
  if (!loop || !loop->closed || ListCount(loop->edges) < 2) return false;
  // Turns the other way smaller than this are taken as straight on.
  constexpr double kTurnSlack = 1e-9;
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
  return std::fabs(turned - 2 * std::numbers::pi) <= kFullTurnSlack;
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
