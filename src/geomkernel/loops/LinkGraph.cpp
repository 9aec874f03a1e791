// Building, pruning and purging the link graph.
#include "geomkernel/loops/LinkGraph.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "geomkernel/curves/CurveIntersect.h"
#include "geomkernel/curves/CurveIntersection.h"
#include "geomkernel/curves/CurveMeasures.h"
#include "geomkernel/curves/CurveSupport.h"
#include "geomkernel/curves/TolerantIntersect.h"
#include "geomkernel/loops/EdgeBoxTree.h"
#include "geomkernel/loops/LoopPositions.h"
#include "geomkernel/loops/LoopQueries.h"
#include "geomkernel/numerics/BoxTree.h"
#include "geomkernel/numerics/GeoAlloc.h"
#include "geomkernel/numerics/GeoTolerance.h"

namespace orvel {

namespace {

// Loops paired with fewer others than this are walked edge by edge for each pair.
constexpr int kTreeMinPartners = 4;
// A loop of at most this many edges is paired edge by edge, without sorting its edges.
constexpr int kFewEdges = 8;

void TypeFlags(int type, int* link, int* twin) {
  switch (type) {
    case 1: *link = 1; *twin = 1; break;
    case 2: case 16: *link = 2 | 16; *twin = 4 | 8; break;
    case 4: case 8: *link = 4 | 8; *twin = 2 | 16; break;
    case 32: *link = 0x20; *twin = 0x20; break;
    case 64: *link = 0x40; *twin = 0x40; break;
    case 128: *link = 0x80; *twin = 0x100; break;
    case 256: *link = 0x100; *twin = 0x80; break;
    default: *link = 0; *twin = 0; break;
  }
}

GeoLink* AllocLink(GeoEdge* edge, const CurveParam& param) {
  auto* l = static_cast<GeoLink*>(GeoAlloc(sizeof(GeoLink)));
  if (!l) return nullptr;
  l->edge = edge;
  l->param = param;
  l->flags = 0;
  l->spare = -1;
  l->twin = nullptr;
  l->point = GeoPoint{0, 0};
  return l;
}

bool IsFirstEdge(const GeoEdge* e) { return e->owner && LoopFirstEdge(e->owner) == e; }
bool IsLastEdge(const GeoEdge* e) { return e->owner && LoopLastEdge(e->owner) == e; }

bool NearPoint(const GeoEdge* e, const CurveParam& p, const GeoPoint& x, double within) {
  GeoPoint q;
  return EdgePointAt(e, p, &q) && PointDistance2(q, x) <= within;
}

// Whether f follows e along their loop through edges no longer, all told, than the merge
// distance (a corner round a few rounding steps long, where the two meet at one place).
bool JoinedThroughShortEdges(const GeoEdge* e, const GeoEdge* f) {
  const double merge = GeoMergeFactor * GeoTolerance;
  double len = 0;
  for (const GeoEdge* g = NextEdge(e); g && g != e && len <= merge; g = NextEdge(g)) {
    if (g == f) return true;
    len += CurveLength(g->curve);
  }
  return false;
}

// Whether e ends its run (starts it, `atStart`), or is joined to that end through edges no
// longer, all told, than the merge distance: a corner round a few rounding steps long, tangent
// to e, past which the rounding may place e's crossing with the next run.
bool EndsRun(const GeoEdge* e, bool atStart) {
  if (atStart ? IsFirstEdge(e) : IsLastEdge(e)) return true;
  const double merge = GeoMergeFactor * GeoTolerance;
  double len = 0;
  for (const GeoEdge* g = atStart ? PrevEdge(e) : NextEdge(e); g && g != e; g = atStart ? PrevEdge(g) : NextEdge(g)) {
    len += CurveLength(g->curve);
    if (len > merge) return false;
    if (atStart ? IsFirstEdge(g) : IsLastEdge(g)) return true;
  }
  return false;
}

struct IntersectContext {
  int jointFlags;
  bool exact;
  int count;
  LinkPlaces* places;  // null: each link finds its place by AddLinkInOrder
  GeoList* scratch;    // an empty list for one pair's intersections, or null (each pair makes one)
};

int CrossType(GeoEdge* e, const CurveParam& t1, GeoEdge* f, const CurveParam& t2) {
  GeoPoint te, tf;
  if (!EdgeTangentAt(e, t1, &te) || !EdgeTangentAt(f, t2, &tf)) return 1;
  double se = std::fabs(te.x) + std::fabs(te.y), sf = std::fabs(tf.x) + std::fabs(tf.y);
  if (se <= 0 || sf <= 0) return 1;
  double c = (te.x / se) * (tf.y / sf) - (te.y / se) * (tf.x / sf);
  if (c > GeoResolution) return 16;
  if (c < -GeoResolution) return 8;
  return 1;
}

bool RecordIntersection(GeoEdge* e, GeoEdge* f, const CurveIntersection* x, bool previous,
                        IntersectContext* ctx) {
  CurveParam t1 = MakeParam(x->t1, x->j1), t2 = MakeParam(x->t2, x->j2);
  const double res = GeoResolution;
  double eStart = EdgeStartParam(e).t, eEnd = EdgeEndParam(e).t;
  double fStart = EdgeStartParam(f).t, fEnd = EdgeEndParam(f).t;
  if (e->owner == f->owner) {
    if (std::fabs(x->t1 - eEnd) <= res && std::fabs(x->t2 - fStart) <= res && NextEdge(e) == f) {
      --ctx->count;
      return false;
    }
    if (std::fabs(x->t1 - eStart) <= res && std::fabs(x->t2 - fEnd) <= res && PrevEdge(e) == f) {
      --ctx->count;
      return false;
    }
    // Off both edges, past the end of one and before the start of the other where short edges
    // join the two, their curves cross where they would meet if drawn on: two nearly tangent
    // curves do so within the tolerance of their ends, and the loop turns through the edges
    // between and crosses nothing there.
    const bool pastE = (x->t1 - eEnd) * (eEnd - eStart) > 0, beforeF = (x->t2 - fStart) * (fStart - fEnd) > 0;
    const bool beforeE = (eStart - x->t1) * (eEnd - eStart) > 0, pastF = (fEnd - x->t2) * (fStart - fEnd) > 0;
    if ((pastE && beforeF && JoinedThroughShortEdges(e, f)) || (beforeE && pastF && JoinedThroughShortEdges(f, e))) {
      --ctx->count;
      return false;
    }
  }
  if (!ctx->exact && x->t2 < -f->curve->start.t - res) {
    --ctx->count;
    return false;
  }
  bool j1 = ctx->jointFlags & 1, j2 = ctx->jointFlags & 2;
  // Where two runs join, the edges at the joint are those that end the runs there (e's end and
  // f's start for joint 1, e's start and f's end for joint 2); a crossing of them within the
  // merge distance of it is the joint, which the runs make by construction.
  const bool eLast = j1 && EndsRun(e, false), fFirst = j1 && EndsRun(f, true);
  const bool eFirst = j2 && EndsRun(e, true), fLast = j2 && EndsRun(f, false);
  const bool jointEdges = (j1 && eLast && fFirst) || (j2 && eFirst && fLast);
  const double within = jointEdges ? GeoMergeFactor * GeoTolerance : GeoTolerance;
  bool eStarts = NearPoint(e, EdgeStartParam(e), x->pt, within), eEnds = NearPoint(e, EdgeEndParam(e), x->pt, within);
  bool fStarts = NearPoint(f, EdgeStartParam(f), x->pt, within), fEnds = NearPoint(f, EdgeEndParam(f), x->pt, within);
  int type;
  bool result = false;
  if (x->type == -1) {
    type = 1;
  } else if (x->type == 0 || x->type == -2) {
    if (j1 && (eEnds || fStarts) && eLast && fFirst) {
      type = 8;
    } else if (j2 && (eStarts || fEnds) && eFirst && fLast) {
      type = 2;
    } else {
      GeoPoint te, tf;
      EdgeTangentAt(e, t1, &te);
      EdgeTangentAt(f, t2, &tf);
      bool same = e->sense >= 0 ? !previous : previous;
      if (DotProduct(te, tf) > 0) type = same ? 32 : 64;
      else type = same ? 128 : 256;
      result = !previous;
    }
  } else {
    const bool endTest = eStarts || eEnds || fStarts || fEnds;
    if (endTest && j1 && (eEnds || fStarts) && eLast && fFirst) {
      type = 4;
    } else if (endTest && j2 && (eStarts || fEnds) && eFirst && fLast) {
      type = 16;
    } else {
      // A tangent touch, at a loop's ends as anywhere, is left for the spans around it to
      // classify: curves that touch part by their curvature, which tangents turned by the
      // rounding (a vertex a few resolutions off a line) can contradict.
      type = (x->type == 1 && !x->nearTangent) ? CrossType(e, t1, f, t2) : 1;
    }
  }
  NewLinkPair(e, t1, f, &t2, type, &x->pt, ctx->places);
  return result;
}

// The two ends p, q of a stretch where e and f coincide, typed by the way the edges run along
// it: the same way (each starts the stretch where the other does) or opposite ways.
void RecordOverlap(GeoEdge* e, GeoEdge* f, const CurveIntersection* p, const CurveIntersection* q,
                   LinkPlaces* places) {
  bool pFirst = e->sense > 0 ? p->t1 < q->t1 : !(p->t1 < q->t1);
  CurveParam p1 = MakeParam(p->t1, p->j1), p2 = MakeParam(p->t2, p->j2);
  CurveParam q1 = MakeParam(q->t1, q->j1), q2 = MakeParam(q->t2, q->j2);
  GeoPoint te, tf;
  const bool same = EdgeTangentAt(e, p1, &te) && EdgeTangentAt(f, p2, &tf) && DotProduct(te, tf) > 0;
  int tp = same ? (pFirst ? kLinkSameStart : kLinkSameEnd) : (pFirst ? kLinkOppStart : kLinkOppEnd);
  int tq = same ? (pFirst ? kLinkSameEnd : kLinkSameStart) : (pFirst ? kLinkOppEnd : kLinkOppStart);
  NewLinkPair(e, p1, f, &p2, tp, &p->pt, places);
  NewLinkPair(e, q1, f, &q2, tq, &q->pt, places);
}

int IntersectEdges(GeoEdge* e, GeoEdge* f, IntersectContext* ctx) {
  bool adjacent = false, rightTurn = false;
  if ((ctx->jointFlags & 1) && IsLastEdge(e) && IsFirstEdge(f)) {
    adjacent = true;
    rightTurn = e->transition == TurnRight;
  } else if ((ctx->jointFlags & 2) && IsFirstEdge(e) && IsLastEdge(f)) {
    adjacent = true;
    rightTurn = f->transition == TurnRight;
  }
  GeoList* xs = ctx->scratch ? ctx->scratch : ListNew();
  if (!xs) return 0;
  // Two loops that do not join here (offset runs of parts meeting at a neck, a shrunk outline
  // and a grown hole) may touch where both have a joint, a rounding apart: their arcs then meet
  // at an end.
  const CurvesApart apart = adjacent || e->owner == f->owner ? CurvesApart::Joined
                            : e->owner->closed && f->owner->closed ? CurvesApart::Loops
                                                                   : CurvesApart::Runs;
  int n = ctx->exact ? IntersectCurves(e->curve, f->curve, xs)
                     : TolerantIntersectCurves(e->curve, f->curve, apart, rightTurn, xs);
  ctx->count = n < 0 ? 0 : ListCount(xs);
  bool previous = false;
  for (GeoListNode* m = ListFirst(xs); m; m = ListNext(m)) {
    auto* x = static_cast<CurveIntersection*>(ListData(m));
    if (x->type == -2 && ListNext(m)) {
      RecordOverlap(e, f, x, static_cast<CurveIntersection*>(ListData(ListNext(m))), ctx->places);
      m = ListNext(m);
      continue;
    }
    previous = RecordIntersection(e, f, x, previous, ctx);
  }
  if (xs == ctx->scratch) ListRemoveRangeWith(xs, nullptr, nullptr, FreeIntersection);
  else ListFreeWith(xs, FreeIntersection);
  return ctx->count;
}

void FreeGraphLink(void* l) { FreeLink(static_cast<GeoLink*>(l)); }

GeoList* LinkList(const GeoLink* l) { return l->edge && l->edge->owner ? l->edge->owner->links : nullptr; }

}  // namespace

GeoLink* NewLinkPair(GeoEdge* edge, const CurveParam& param, GeoEdge* otherEdge,
                     const CurveParam* otherParam, int type, const GeoPoint* point, LinkPlaces* places) {
  if (!edge) return nullptr;
  GeoLink* link = AllocLink(edge, param);
  if (!link) return nullptr;
  GeoLink* twin = nullptr;
  if (otherEdge && otherParam) {
    twin = AllocLink(otherEdge, *otherParam);
    if (!twin) {
      FreeLink(link);
      return nullptr;
    }
    link->twin = twin;
    twin->twin = link;
  }
  if (point) link->point = *point;
  else EdgePointAt(edge, param, &link->point);
  int lf, tf;
  TypeFlags(type, &lf, &tf);
  link->flags = lf;
  if (places) places->Add(edge->owner, link);
  else AddLinkInOrder(edge->owner, link);
  if (twin) {
    if (point) twin->point = *point;
    else EdgePointAt(otherEdge, *otherParam, &twin->point);
    twin->flags = tf;
    if (places) places->Add(otherEdge->owner, twin);
    else AddLinkInOrder(otherEdge->owner, twin);
  }
  return link;
}

void SetLinkFlags(GeoLink* link, int bits, int twinBits) {
  if (!link) return;
  link->flags = (link->flags & ~LinkUnclassified) | bits;
  if (link->twin && twinBits) link->twin->flags = (link->twin->flags & ~LinkUnclassified) | twinBits;
}

void MarkLinkRemoved(GeoLink* link, bool withTwin) {
  SetLinkFlags(link, LinkRemoved, withTwin ? LinkRemoved : 0);
}

void SetCrossingFlags(GeoLink* link, bool entering) {
  if (entering) {
    SetLinkFlags(link, 2, 4);
    SetLinkFlags(link, 16, 8);
  } else {
    SetLinkFlags(link, 4, 2);
    SetLinkFlags(link, 8, 16);
  }
}

bool LinksCoincide(const GeoLink* a, const GeoLink* b) {
  if (PointDistance2(a->point, b->point) > GeoTolerance) return false;
  return a->edge == b->edge || NextEdge(a->edge) == b->edge;
}

// Whether one of two links at one place starts or ends a stretch along the other loop and the
// other crosses that loop there: the stretch's link types the place, on both loops (the
// tangents at the crossing tell the way onto the stretch, not the side the loop leaves it on).
constexpr int kStretchLink = LinkSameStart | LinkSameEnd | LinkOppositeStart | LinkOppositeEnd;
bool CrossingOntoStretch(const GeoLink* a, const GeoLink* b) {
  return a->twin && b->twin && a->twin->edge->owner == b->twin->edge->owner &&
         !(a->flags & kStretchLink) != !(b->flags & kStretchLink);
}

int ChooseDuplicateLink(const GeoLink* a, const GeoLink* b) {
  if (a->flags & LinkRemoved) return 1;
  if (b->flags & LinkRemoved) return 2;
  if (a->flags & LinkUnclassified) {
    if (!(b->flags & LinkUnclassified)) return 1;
    const GeoLink* t = a->twin;
    bool first = IsFirstEdge(a->edge), last = IsLastEdge(a->edge);
    bool tFirst = !t || IsFirstEdge(t->edge), tLast = !t || IsLastEdge(t->edge);
    return ((first && tLast) || (last && tFirst)) ? 1 : 2;
  }
  if (b->flags & LinkUnclassified) return 2;
  return 0;
}

bool RemoveDuplicateLinks(GeoLoop* loop) {
  if (!loop) return true;
  bool removed = false;
  for (GeoListNode* n = ListFirst(loop->links); n && ListNext(n); n = ListNext(n)) {
    GeoLink* a = NodeLink(n);
    GeoLink* b = NodeLink(ListNext(n));
    if (!LinksCoincide(a, b)) continue;
    int c = ChooseDuplicateLink(a, b);
    const bool ontoStretch = c == 0 && CrossingOntoStretch(a, b);
    if (ontoStretch) c = (a->flags & kStretchLink) ? 2 : 1;
    GeoLink* drop = c == 1 ? a : c == 2 ? b : nullptr;
    if (drop && !(drop->flags & LinkRemoved)) {
      MarkLinkRemoved(drop, ontoStretch);
      removed = true;
    }
  }
  if (removed) PurgeRemovedLinks(loop, false);
  return !removed;
}

bool RemoveCancellingLinks(GeoLoop* loop) {
  if (!loop) return true;
  bool removed = false;
  for (GeoListNode* n = ListFirst(loop->links); n && ListNext(n); n = ListNext(n)) {
    GeoLink* a = NodeLink(n);
    GeoLink* b = NodeLink(ListNext(n));
    if (!LinksCoincide(a, b)) continue;
    if (((a->flags & LinkSameEnd) && (b->flags & LinkSameStart)) ||
        ((a->flags & LinkOppositeEnd) && (b->flags & LinkOppositeStart))) {
      MarkLinkRemoved(a, true);
      MarkLinkRemoved(b, true);
      removed = true;
    }
  }
  if (removed) PurgeRemovedLinks(loop, true);
  return !removed;
}

void ResolveRegionLinks(GeoRegion* region) {
  if (!region) return;
  // Each sweep that continues has removed a link, so the sweeps end.
  for (bool clean = false; !clean;) {
    clean = true;
    for (GeoListNode* n = ListFirst(region->loops); n; n = ListNext(n))
      clean &= RemoveDuplicateLinks(NodeLoop(n));
  }
  for (bool clean = false; !clean;) {
    clean = true;
    for (GeoListNode* n = ListFirst(region->loops); n; n = ListNext(n))
      clean &= RemoveCancellingLinks(NodeLoop(n));
  }
}

void DetachTwin(GeoLink* link) {
  if (!link) return;
  if (link->twin && link->twin->twin == link) link->twin->twin = nullptr;
  link->twin = nullptr;
}

void FreeLinkNode(GeoList* list, GeoListNode* node, bool withTwin) {
  if (!node) return;
  GeoLink* l = NodeLink(node);
  GeoLink* t = l->twin;
  DetachTwin(l);
  ListRemoveNode(list, node);
  FreeLink(l);
  if (withTwin && t) {
    GeoList* tl = LinkList(t);
    GeoListNode* tn = ListFind(tl, t);
    if (tn) ListRemoveNode(tl, tn);
    FreeLink(t);
  }
}

void PurgeRemovedLinks(GeoLoop* loop, bool withTwins) {
  if (!loop || !loop->links) return;
  if (withTwins)
    for (GeoListNode* n = ListFirst(loop->links); n; n = ListNext(n))
      if ((NodeLink(n)->flags & LinkRemoved) && NodeLink(n)->twin)
        NodeLink(n)->twin->flags |= LinkRemoved;
  for (GeoListNode* n = ListFirst(loop->links); n;) {
    GeoListNode* next = ListNext(n);
    GeoLink* l = NodeLink(n);
    if (next && NodeLink(next) == l->twin) next = ListNext(next);
    if (l->flags & LinkRemoved) {
      GeoLink* t = l->twin;
      bool twinRemoved = t && (t->flags & LinkRemoved);
      FreeLinkNode(loop->links, n, withTwins && twinRemoved);
    }
    n = next;
  }
}

bool MidParamPoint(const GeoEdge* edge, const CurveParam& pa, const CurveParam& pb, GeoPoint* out) {
  CurveParam m = MakeParam((pa.t + pb.t) / 2, (pa.j + pb.j) / 2);
  FixEdgeParam(edge, &m);
  return EdgePointAt(edge, m, out);
}

int SideCodeOfRegion(const GeoRegion* region, const GeoPoint& p) {
  if (!region) return 0;
  GeoLoop* first = static_cast<GeoLoop*>(ListFirstData(region->loops));
  if (first && first->closed) {
    int c = ClassifyPointInRegion(region, p);
    if (LoopOrientation(first) == kLoopCw) {
      if (c == 0) c = 1;
      else if (c == 1) c = 0;
    }
    return c;
  }
  EdgeRef r;
  GeoPoint q, t;
  if (!NearestLoopOfRegion(region, p, true, &r, &q) || !EdgeTangentAt(r.edge, r.pos, &t)) return 3;
  double dx = p.x - q.x, dy = p.y - q.y;
  if (std::fabs(dx) <= GeoTolerance && std::fabs(dy) <= GeoTolerance) return 2;
  return dx * t.y - dy * t.x > 0 ? 1 : 0;
}

void AddLoopEndLinks(GeoLoop* loop, const GeoRegion* region) {
  if (!loop || ListCount(loop->edges) == 0) return;
  GeoEdge* first = LoopFirstEdge(loop);
  GeoEdge* last = LoopLastEdge(loop);
  // Start.
  {
    GeoLink* startLink = nullptr;
    GeoPoint sample;
    bool haveSample = true;
    GeoLink* fl = static_cast<GeoLink*>(ListFirstData(loop->links));
    CurveParam s = EdgeStartParam(first);
    if (!fl) {
      haveSample = LoopStartPoint(loop, &sample);
    } else if (fl->edge != first) {
      haveSample = EdgeMidPoint(first, &sample);
    } else if (std::fabs(fl->param.t - s.t) > GeoResolution) {
      haveSample = MidParamPoint(first, s, fl->param, &sample);
    } else {
      startLink = fl;
      GeoListNode* second = ListSecond(loop->links);
      if (second && NodeLink(second)->edge == first)
        haveSample = MidParamPoint(first, s, NodeLink(second)->param, &sample);
      else
        haveSample = EdgeMidPoint(first, &sample);
    }
    bool stop = false;
    if (startLink) {
      DetachTwin(startLink);
      startLink->flags &= ~LinkRemoved;
      if (startLink->flags & (8 | 16 | 0x20)) stop = true;
    }
    if (!stop && haveSample) {
      int side = SideCodeOfRegion(region, sample);
      if (side == 0 || side == 1) {
        int flag = side == 1 ? 16 : 8;
        if (startLink) startLink->flags = (startLink->flags & ~LinkUnclassified) | flag;
        else NewLinkPair(first, s, nullptr, nullptr, flag, nullptr);
      }
    }
  }
  // End.
  {
    GeoLink* endLink = nullptr;
    GeoPoint sample;
    bool haveSample = true;
    GeoLink* ll = static_cast<GeoLink*>(ListLastData(loop->links));
    CurveParam e = EdgeEndParam(last);
    if (!ll) {
      haveSample = LoopEndPoint(loop, &sample);
    } else if (ll->edge != last) {
      haveSample = EdgeMidPoint(last, &sample);
    } else if (std::fabs(ll->param.t - e.t) > GeoResolution) {
      haveSample = MidParamPoint(last, ll->param, e, &sample);
    } else {
      endLink = ll;
      GeoListNode* before = ListPrev(ListLast(loop->links));
      if (before && NodeLink(before)->edge == last)
        haveSample = MidParamPoint(last, NodeLink(before)->param, e, &sample);
      else
        haveSample = EdgeMidPoint(last, &sample);
    }
    bool stop = false;
    if (endLink) {
      DetachTwin(endLink);
      endLink->flags &= ~LinkRemoved;
      if (endLink->flags & (2 | 4 | 0x40)) stop = true;
    }
    if (!stop && haveSample) {
      int side = SideCodeOfRegion(region, sample);
      if (side == 0 || side == 1) {
        int flag = side == 1 ? 4 : 2;
        if (endLink) endLink->flags |= flag;
        else NewLinkPair(last, e, nullptr, nullptr, flag, nullptr);
      }
    }
  }
  if (!region && ListCount(loop->links) >= 2) {
    GeoLink* a = static_cast<GeoLink*>(ListFirstData(loop->links));
    GeoLink* b = static_cast<GeoLink*>(ListLastData(loop->links));
    if (!a->twin && !b->twin) {
      a->twin = b;
      b->twin = a;
    }
  }
}

int IntersectLoops(GeoLoop* a, GeoLoop* b, int jointFlags, bool exact, const EdgeBoxTree* aTree,
                   LinkPlaces* places, const EdgeBoxTree* bTree, GeoList* scratch) {
  if (!a || !b || ListCount(a->edges) == 0 || ListCount(b->edges) == 0) return 0;
  const double margin = GeoMergeFactor * GeoTolerance;
  if (!BoxesOverlapDist(a->box, b->box, margin)) return 0;
  IntersectContext ctx{jointFlags, exact, 0, places, ListCount(scratch) == 0 ? scratch : nullptr};
  if (bTree && bTree->loop() != b) bTree = nullptr;
  // B's edges sorted by the left side of their boxes, so each edge of A visits only the edges
  // whose x range can reach it; the pairs and their order per edge of A stay those of the plain
  // double walk (on one loop: each edge with itself and every later edge).
  struct Slot {
    GeoEdge* edge;
    int index;
  };
  // A short B (a raw offset run of an edge or two) is looked through edge by edge for each edge
  // of A: the same pairs in the same order, without sorting B for every pair.
  // A long B given with its tree is asked through the tree, which hands the edges whose boxes
  // reach an edge of A in B's order.
  const bool fewEdges = ListCount(b->edges) <= kFewEdges;
  const bool sorted = !fewEdges && !bTree;
  std::vector<Slot> slots;
  slots.reserve(sorted ? ListCount(b->edges) : 0);
  double widest = 0;
  int idx = 0;
  // The merged box of B's edges; an edge of A apart from it meets none of them. A box that is
  // not a number meets everything, so then every edge of A is looked at.
  GeoBox bBox = b->box;
  bool bBoxKnown = true;
  if (bTree) {
    // The tree's root holds that box already (an edge it does not trust makes it reach
    // everywhere, as a box that is not a number does below).
    bBox = bTree->box(1);
  }
  for (GeoListNode* m = bTree ? nullptr : ListFirst(b->edges); m; m = ListNext(m), ++idx) {
    GeoEdge* f = NodeEdge(m);
    if (sorted) slots.push_back({f, idx});
    const GeoBox& fb = f->curve->box;
    widest = std::max(widest, fb.xmax - fb.xmin);
    bBoxKnown = bBoxKnown && !std::isnan(fb.xmin) && !std::isnan(fb.ymin) && !std::isnan(fb.xmax) && !std::isnan(fb.ymax);
    if (idx == 0) bBox = fb;
    else BoxAddBox(&bBox, fb);
  }
  std::stable_sort(slots.begin(), slots.end(), [](const Slot& l, const Slot& r) {
    return l.edge->curve->box.xmin < r.edge->curve->box.xmin;
  });
  std::vector<Slot> hits;
  int total = 0;
  auto edgeHits = [&](GeoEdge* e, int at) {
    const GeoBox& eb = e->curve->box;
    if (fewEdges) {
      int index = 0;
      for (GeoListNode* m = ListFirst(b->edges); m; m = ListNext(m), ++index)
        if ((a != b || index >= at) && BoxesOverlapDist(eb, NodeEdge(m)->curve->box, margin))
          total += IntersectEdges(e, NodeEdge(m), &ctx);
      return;
    }
    if (bTree) {
      bTree->VisitWhere(a == b ? at : 0, [&](const GeoBox& box) { return BoxesOverlapDist(eb, box, margin); },
                        [&](int i) {
                          total += IntersectEdges(e, bTree->edge(i), &ctx);
                          return false;
                        });
      return;
    }
    double lo = eb.xmin - widest - 2 * margin;
    auto it = std::lower_bound(slots.begin(), slots.end(), lo, [](const Slot& s, double x) {
      return s.edge->curve->box.xmin < x;
    });
    hits.clear();
    for (; it != slots.end() && it->edge->curve->box.xmin <= eb.xmax + 2 * margin; ++it) {
      if (a == b && it->index < at) continue;
      if (!BoxesOverlapDist(eb, it->edge->curve->box, margin)) continue;
      hits.push_back(*it);
    }
    std::sort(hits.begin(), hits.end(), [](const Slot& l, const Slot& r) { return l.index < r.index; });
    for (const Slot& h : hits) total += IntersectEdges(e, h.edge, &ctx);
  };
  if (aTree && aTree->loop() == a && a != b && bBoxKnown) {
    // Only the edges of A whose boxes can reach B's, in A's order: the same pairs in the same
    // order, without a look at each edge of a long loop for every short one it is paired with.
    aTree->VisitWhere(0, [&](const GeoBox& box) { return BoxesOverlapDist(box, bBox, margin); }, [&](int i) {
      edgeHits(aTree->edge(i), i);
      return false;
    });
    return total;
  }
  idx = 0;
  for (GeoListNode* n = ListFirst(a->edges); n; n = ListNext(n), ++idx) edgeHits(NodeEdge(n), idx);
  return total;
}

void IntersectRegionLoops(GeoRegion* a, GeoRegion* b) {
  if (!a || !b) return;
  for (GeoListNode* n = ListFirst(a->loops); n; n = ListNext(n))
    for (GeoListNode* m = ListFirst(b->loops); m; m = ListNext(m))
      IntersectLoops(NodeLoop(n), NodeLoop(m), 0, false);
}

void IntersectLoopWithLoops(GeoLoop* loop, const GeoList* loops) {
  for (GeoListNode* m = ListFirst(loops); m; m = ListNext(m)) IntersectLoops(loop, NodeLoop(m), 0, false);
}

int LoopListJointFlags(const GeoList* loops, const GeoListNode* p, const GeoListNode* q, bool closedRing) {
  int joint = 0;
  if (q == ListNext(p)) joint |= 1;
  // One open run of a closed outline (split at its one right turn) closes the ring on itself.
  if (p == q) return p == ListFirst(loops) && q == ListLast(loops) && closedRing && !NodeLoop(p)->closed ? 2 : 0;
  if (p == ListFirst(loops) && q == ListLast(loops)) {
    GeoPoint ps, qe;
    if (closedRing || (LoopStartPoint(NodeLoop(p), &ps) && LoopEndPoint(NodeLoop(q), &qe) &&
                       PointsCoincide(ps, qe)))
      joint |= 2;
  }
  return joint;
}

void IntersectLoopList(GeoList* loops, bool includeSelf, bool closedRing) {
  std::vector<GeoListNode*> nodes;
  for (GeoListNode* p = ListFirst(loops); p; p = ListNext(p)) nodes.push_back(p);
  const int count = static_cast<int>(nodes.size());
  // A pair whose boxes lie apart finds nothing (IntersectLoops' own first test), so only the
  // pairs whose boxes meet are tried, found through a box tree of the loops, in the double
  // walk's order. Links keep no box in step, so the boxes read here are those IntersectLoops
  // reads. A sweep over the boxes' left sides found them too, but one long loop (an offset
  // front across a pocket) made every loop look at nearly every other.
  const double pad = GeoMergeFactor * GeoTolerance + GeoTolerance;
  std::vector<GeoBox> boxes;
  for (int i = 0; i < count; ++i) boxes.push_back(NodeLoop(nodes[i])->box);
  // A box that is not a number is handed to every query, and queries with one reach everything.
  const BoxTree tree(boxes);
  std::vector<int> hits;
  // Many pairs add links to the same long loop, each somewhere along it.
  LinkPlaces places;
  // One list holds each pair of edges' intersections in turn.
  GeoList* scratch = ListNew();
  // The tree of a long loop that later loops are paired with (the convex side of a spiral strip
  // offset outwards is one run crossed by thousands of short ones), made once.
  std::vector<std::unique_ptr<EdgeBoxTree>> partnerTrees(static_cast<size_t>(count));
  auto partnerTree = [&](int j) -> const EdgeBoxTree* {
    if (ListCount(NodeLoop(nodes[j])->edges) < kEdgeTreeMinEdges) return nullptr;
    std::unique_ptr<EdgeBoxTree>& t = partnerTrees[static_cast<size_t>(j)];
    if (!t) t = std::make_unique<EdgeBoxTree>(NodeLoop(nodes[j]));
    return t.get();
  };
  for (int i = 0; i < count; ++i) {
    const int from = includeSelf ? i : i + 1;
    const GeoBox& a = NodeLoop(nodes[i])->box;
    if (BoxTree::Trusted(a)) {
      tree.Collect(GeoBox{a.xmin - pad, a.ymin - pad, a.xmax + pad, a.ymax + pad}, &hits);
      hits.erase(std::remove_if(hits.begin(), hits.end(), [&](int j) {
                   return j < from || (BoxTree::Trusted(boxes[j]) && !BoxesOverlap(a, boxes[j], pad));
                 }), hits.end());
    } else {
      hits.clear();
      for (int j = from; j < count; ++j) hits.push_back(j);
    }
    // A long loop paired with many others (an offset front among islands) keeps its edges in a
    // tree for the pairs.
    std::unique_ptr<EdgeBoxTree> edgeTree;
    if (static_cast<int>(hits.size()) >= kTreeMinPartners && ListCount(NodeLoop(nodes[i])->edges) >= kEdgeTreeMinEdges)
      edgeTree = std::make_unique<EdgeBoxTree>(NodeLoop(nodes[i]));
    for (int j : hits)
      IntersectLoops(NodeLoop(nodes[i]), NodeLoop(nodes[j]), LoopListJointFlags(loops, nodes[i], nodes[j], closedRing), false,
                     edgeTree.get(), &places, j == i ? nullptr : partnerTree(j), scratch);
  }
  ListFree(scratch);
}

void FreeLoopLinks(GeoLoop* loop) {
  if (!loop) return;
  for (GeoListNode* n = ListFirst(loop->links); n; n = ListNext(n)) DetachTwin(NodeLink(n));
  ListFreeWith(loop->links, FreeGraphLink);
  loop->links = nullptr;
}

void FreeRegionLinks(GeoRegion* region) {
  if (!region) return;
  for (GeoListNode* n = ListFirst(region->loops); n; n = ListNext(n)) FreeLoopLinks(NodeLoop(n));
}

GeoLink* NextLink(const GeoLink* link) {
  GeoList* l = LinkList(link);
  GeoListNode* n = ListFind(l, link);
  if (!n) return nullptr;
  if (ListNext(n)) return NodeLink(ListNext(n));
  return link->edge->owner->closed ? NodeLink(ListFirst(l)) : nullptr;
}

GeoLink* PrevLink(const GeoLink* link) {
  GeoList* l = LinkList(link);
  GeoListNode* n = ListFind(l, link);
  if (!n) return nullptr;
  if (ListPrev(n)) return NodeLink(ListPrev(n));
  return link->edge->owner->closed ? NodeLink(ListLast(l)) : nullptr;
}

void RemoveLinkPair(GeoLink* link) {
  if (!link) return;
  GeoLink* t = link->twin;
  DetachTwin(link);
  GeoList* l = LinkList(link);
  if (GeoListNode* n = ListFind(l, link)) ListRemoveNode(l, n);
  FreeLink(link);
  if (t) {
    GeoList* tl = LinkList(t);
    if (GeoListNode* n = ListFind(tl, t)) ListRemoveNode(tl, n);
    FreeLink(t);
  }
}

}  // namespace orvel
