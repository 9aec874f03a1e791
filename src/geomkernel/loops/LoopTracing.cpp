// Tracing classified spans into loops, and nesting the results.
#include "geomkernel/loops/LoopTracing.h"

#include <cmath>
#include <optional>
#include <unordered_map>
#include <vector>

#include "geomkernel/curves/CurveSupport.h"
#include "geomkernel/loops/LinkClassify.h"
#include "geomkernel/loops/LinkGraph.h"
#include "geomkernel/loops/LoopChaining.h"
#include "geomkernel/loops/LoopContainment.h"
#include "geomkernel/loops/LoopPositions.h"
#include "geomkernel/loops/LoopQueries.h"
#include "geomkernel/loops/RegionRayIndex.h"
#include "geomkernel/numerics/GeoAlloc.h"
#include "geomkernel/numerics/GeoTolerance.h"

namespace orvel {

namespace {

// Fraction of GeoTolerance: a span starting this near the trace's end continues it, unsearched.
constexpr double kAtOnceTolerance = 0.1;
// Merge distances within which touching loops traced from linked pieces are merged.
constexpr double kTracedMergeFactor = 10;

bool ZeroSpan(const GeoLink* a, const GeoLink* b) {
  return a->edge == b->edge && std::fabs(a->param.t - b->param.t) <= GeoResolution;
}
bool Has(const GeoLink* l, int f) { return (l->flags & f) != 0; }

void FreeSpanFn(void* s) { GeoFree(s); }

// The loop's signed area is worked out once: the order, the orientation and the region's area
// all take it.
struct NestRecord {
  double x;
  GeoLoop* loop;
  double area;
  bool ccw;
  bool hasSample;
  GeoPoint sample;  // LoopMidPoint
};

bool NestRecordOrder(void* left, void* right) {
  auto* a = static_cast<NestRecord*>(left);
  auto* b = static_cast<NestRecord*>(right);
  if (std::fabs(a->x - b->x) > GeoTolerance) return a->x > b->x;
  const double sa = a->area, sb = b->area;
  if (std::fabs(std::fabs(sa) - std::fabs(sb)) > GeoTolerance) return sa > sb;
  return a->ccw || !b->ccw;
}

// The side of a container loop that loops' sample points lie on (ClassifyPointInLoop, 3 for a
// loop without a sample point), with the container's orientation known. A container asked
// about many loops is asked through a ray index of its edges: the outer loop of a pocket with a
// thousand islands is asked a thousand times.
class LoopSides {
 public:
  LoopSides(const GeoLoop* container, bool ccw, int questions) : container_(container), ccw_(ccw) {
    if (questions >= kIndexMinQuestions) rays_.emplace(container);
  }
  int Of(const NestRecord& r) const {
    if (!r.hasSample) return 3;
    return rays_ ? rays_->ClassifyOriented(r.sample, ccw_) : ClassifyPointInOrientedLoop(container_, r.sample, ccw_);
  }

 private:
  static constexpr int kIndexMinQuestions = 8;
  const GeoLoop* container_;
  bool ccw_;
  std::optional<RegionRayIndex> rays_;
};

bool SpanSamplePoint(const LinkSpan* s, GeoPoint* out) {
  if (s->startEdge == s->endEdge) return MidParamPoint(s->startEdge, s->startParam, s->endParam, out);
  double d1 = std::fabs(EdgeEndParam(s->startEdge).t - s->startParam.t);
  double d2 = std::fabs(s->endParam.t - EdgeStartParam(s->endEdge).t);
  if (d1 > d2) return MidParamPoint(s->startEdge, s->startParam, EdgeEndParam(s->startEdge), out);
  return MidParamPoint(s->endEdge, EdgeStartParam(s->endEdge), s->endParam, out);
}

// The clockwise loops of a list (holes), for the question whether a point lies inside one of
// them: each loop's orientation is worked out once, and only the holes whose box holds the
// point are asked (LoopContainment). Tested one by one against every loop, recomputing each
// orientation, the spans of a region with many islands cost the square of their number.
class HoleIndex {
 public:
  explicit HoleIndex(GeoList* loops) : holes_(Holes(loops)), containment_(holes_) {}

  /// Whether p lies inside a hole other than except (ClassifyPointInLoop 1).
  bool Encloses(const GeoPoint& p, const GeoLoop* except) {
    bool inside = false;
    // A clockwise loop asked as a counter-clockwise one: enclosed points answer inside.
    containment_.ForEachHolder(p, [&](int k, int side) {
      inside = inside || (holes_[static_cast<size_t>(k)] != except && side == kPointInside);
    });
    return inside;
  }

 private:
  static std::vector<const GeoLoop*> Holes(GeoList* loops) {
    std::vector<const GeoLoop*> holes;
    for (GeoListNode* n = ListFirst(loops); n; n = ListNext(n))
      if (LoopOrientation(NodeLoop(n)) == kLoopCw) holes.push_back(NodeLoop(n));
    return holes;
  }

  std::vector<const GeoLoop*> holes_;
  LoopContainment containment_;
};

void AddOpenEndLinks(GeoLoop* loop) {
  GeoEdge* first = LoopFirstEdge(loop);
  GeoEdge* last = LoopLastEdge(loop);
  if (!first || !last) return;
  GeoLink* fl = static_cast<GeoLink*>(ListFirstData(loop->links));
  if (fl && fl->edge == first && std::fabs(fl->param.t - EdgeStartParam(first).t) <= GeoResolution) {
    DetachTwin(fl);
    fl->flags = (fl->flags & ~LinkRemoved) | 8;
  } else {
    NewLinkPair(first, EdgeStartParam(first), nullptr, nullptr, 8, nullptr);
  }
  GeoLink* ll = static_cast<GeoLink*>(ListLastData(loop->links));
  if (ll && ll->edge == last && std::fabs(ll->param.t - EdgeEndParam(last).t) <= GeoResolution) {
    DetachTwin(ll);
    ll->flags = (ll->flags & ~LinkRemoved) | 2;
  } else {
    NewLinkPair(last, EdgeEndParam(last), nullptr, nullptr, 2, nullptr);
  }
}

}  // namespace

bool InsideOrSameSpan(const GeoLink* a, const GeoLink* b) {
  if (ZeroSpan(a, b)) return false;
  return (Has(a, 8) && Has(b, 2)) || (Has(a, 0x20) && Has(b, 0x40));
}
bool InsideSpan(const GeoLink* a, const GeoLink* b) {
  return !ZeroSpan(a, b) && Has(a, 8) && Has(b, 2);
}
// A stretch two offset loops run along the same way bounds the combination: kept on both, the
// trace takes one copy and the other is left open, which a closed outline's combination drops.
bool CombinedSpan(const GeoLink* a, const GeoLink* b) {
  if (ZeroSpan(a, b)) return false;
  return (Has(a, 8) && Has(b, 2)) || (Has(a, 0x20) && Has(b, 0x40)) || (Has(a, 0x80) && Has(b, 0x100)) ||
         (Has(a, 0x80) && Has(b, 8)) || (Has(a, 2) && Has(b, 0x100));
}
bool OffsetSpan(const GeoLink* a, const GeoLink* b) {
  if (ZeroSpan(a, b)) return false;
  return (Has(a, 16) && Has(b, 4)) || (Has(a, 16) && Has(b, 0x20)) || (Has(a, 0x40) && Has(b, 4)) ||
         (Has(a, 16) && Has(b, 0x80)) || (Has(a, 0x100) && Has(b, 4)) || (Has(a, 0x20) && Has(b, 0x40));
}
bool OutsideSpan(const GeoLink* a, const GeoLink* b) {
  return !ZeroSpan(a, b) && Has(a, 16) && Has(b, 4);
}

void CollectLoopLinks(GeoLoop* loop, SpanPredicate predicate, GeoList* spans) {
  if (!loop || !loop->links) return;
  PurgeRemovedLinks(loop, false);
  for (GeoListNode* n = ListFirst(loop->links); n && ListNext(n); n = ListNext(n)) {
    GeoLink* a = NodeLink(n);
    GeoLink* b = NodeLink(ListNext(n));
    if (!predicate(a, b)) continue;
    auto* s = static_cast<LinkSpan*>(GeoAlloc(sizeof(LinkSpan)));
    if (!s) continue;
    s->startEdge = a->edge;
    s->startParam = a->param;
    s->endEdge = b->edge;
    s->endParam = b->param;
    EdgePointAt(a->edge, a->param, &s->startPoint);
    EdgePointAt(b->edge, b->param, &s->endPoint);
    if (!ListAppend(spans, s)) GeoFree(s);
  }
}

GeoList* TraceSpans(GeoList* spans, GeoList* out) {
  if (!out) out = ListNew();
  if (!out) return nullptr;
  const double merge = GeoMergeFactor * GeoTolerance;
  while (ListCount(spans) > 0) {
    GeoList* edges = ListNew();
    if (!edges) break;
    GeoPoint start = static_cast<LinkSpan*>(ListFirstData(spans))->startPoint;
    GeoListNode* take = ListFirst(spans);
    bool closed = false;
    while (take) {
      auto* s = static_cast<LinkSpan*>(ListData(take));
      SubLoopBetween(s->startEdge, &s->startParam, s->endEdge, &s->endParam, 0, edges);
      GeoPoint cur = s->endPoint;
      ListRemoveNode(spans, take);
      GeoFree(s);
      take = nullptr;
      if (ListCount(edges) > 0 && PointDistance2(cur, start) <= merge) {
        closed = true;
        break;
      }
      double bestD = 0;
      for (GeoListNode* n = ListFirst(spans); n; n = ListNext(n)) {
        double d = PointDistance2(static_cast<LinkSpan*>(ListData(n))->startPoint, cur);
        if (d < kAtOnceTolerance * GeoTolerance) {
          take = n;
          break;
        }
        if (d <= merge && (!take || d < bestD)) {
          take = n;
          bestD = d;
        }
      }
    }
    if (ListCount(edges) == 0) {
      ListFree(edges);
      continue;
    }
    GeoLoop* l = NewLoop(nullptr, edges);
    if (!l) {
      ListFreeWith(edges, FreeEdgeFn);
      continue;
    }
    if (closed) l->closed = 1;
    if (l->closed && std::fabs(LoopSignedArea(l)) <= GeoTolerance) {
      FreeLoop(l);
      continue;
    }
    if (!ListAppend(out, l)) FreeLoop(l);
  }
  return out;
}

GeoLoop* TraceWholeLoop(GeoLoop* loop, double* area, const double* knownArea) {
  GeoEdge* first = LoopFirstEdge(loop);
  GeoEdge* last = LoopLastEdge(loop);
  if (!first || first == last || ListCount(loop->links) > 0) return nullptr;
  auto degenerate = [](const GeoCurve* c) { return !c || std::fabs(c->end.t - c->start.t) <= GeoResolution; };
  if (degenerate(first->curve) || degenerate(last->curve)) return nullptr;
  GeoPoint s, e;
  if (!EdgeStartPoint(first, &s) || !EdgeEndPoint(last, &e)) return nullptr;
  if (!(PointDistance2(e, s) <= GeoMergeFactor * GeoTolerance || PointsCoincide(s, e))) return nullptr;
  // The copies of the end edges would get their boxes afresh from their parameters; the loop's
  // box and area are those of the loop the copies would make. A long loop is walked as few
  // times as can be: the curves are checked while the box is made, and the edges change owner
  // while the area is summed (given back should the area be too small).
  GeoCurve head = *first->curve, tail = *last->curve;
  UpdateCurveBox(&head);
  UpdateCurveBox(&tail);
  GeoBox box;
  BoxFromPoint(&box, s);
  bool ownedByLoop = true;
  for (GeoListNode* n = ListFirst(loop->edges); n; n = ListNext(n)) {
    const GeoEdge* g = NodeEdge(n);
    if (degenerate(g->curve)) return nullptr;
    ownedByLoop = ownedByLoop && g->owner == loop;
    BoxAddBox(&box, g == first ? head.box : g == last ? tail.box : g->curve->box);
  }
  GeoLoop* l = NewLoop(nullptr, nullptr);
  if (!l) return nullptr;
  double a = 0;
  if (knownArea) {
    a = *knownArea;
    if (std::fabs(a) <= GeoTolerance) {
      FreeLoop(l);
      return nullptr;
    }
    ownedByLoop = false;
  } else {
    GeoPoint c;
    BoxCentre(box, &c);
    for (GeoListNode* n = ListFirst(loop->edges); n; n = ListNext(n)) {
      GeoEdge* g = NodeEdge(n);
      a += EdgeSignedArea(g, &c);
      if (ownedByLoop) g->owner = l;
    }
    if (std::fabs(a) <= GeoTolerance) {
      if (ownedByLoop)
        for (GeoListNode* n = ListFirst(loop->edges); n; n = ListNext(n)) NodeEdge(n)->owner = loop;
      FreeLoop(l);
      return nullptr;
    }
  }
  if (!ownedByLoop)
    for (GeoListNode* n = ListFirst(loop->edges); n; n = ListNext(n)) NodeEdge(n)->owner = l;
  first->curve->box = head.box;
  last->curve->box = tail.box;
  l->edges = loop->edges;
  l->box = box;
  l->closed = 1;
  loop->edges = nullptr;
  *area = a;
  return l;
}

void MergeTouchingLoops(GeoList* loops, GeoListNode* afterNode, double maxGap, double maxCross) {
  GeoListNode* n = afterNode ? ListNext(afterNode) : ListFirst(loops);
  while (n && ListNext(n)) {
    GeoLoop* A = NodeLoop(n);
    GeoLoop* B = NodeLoop(ListNext(n));
    GeoPoint Ea, Sb, ta, tb;
    bool merge = !A->closed && !B->closed && LoopEndPointTangent(A, &Ea, &ta) &&
                 LoopStartPointTangent(B, &Sb, &tb) && NormaliseVector(ta, &ta) &&
                 NormaliseVector(tb, &tb) && PointDistance2(Ea, Sb) <= maxGap &&
                 std::fabs(ta.x * tb.y - ta.y * tb.x) <= maxCross;
    if (merge) {
      JoinLoops(A, B);
      ListRemoveNode(loops, ListNext(n));
      FreeLoop(B);
    } else {
      n = ListNext(n);
    }
  }
}

GeoList* TraceLinkedLoops(GeoList* pieces, GeoList* out) {
  if (!out) out = ListNew();
  if (!out) return nullptr;
  GeoListNode* remembered = ListLast(out);
  GeoList* spans = ListNew();
  if (!spans) return out;
  for (GeoListNode* n = ListFirst(pieces); n; n = ListNext(n)) CollectLoopLinks(NodeLoop(n), OffsetSpan, spans);
  TraceSpans(spans, out);
  double m = kTracedMergeFactor * GeoMergeFactor * GeoTolerance;
  MergeTouchingLoops(out, remembered, m, m);
  ListFreeWith(spans, FreeSpanFn);
  return out;
}

GeoList* CombineOffsetLoops(GeoList* loops, GeoList* out) {
  if (!out) out = ListNew();
  if (!out) return nullptr;
  IntersectLoopList(loops, false, false);
  for (GeoListNode* n = ListFirst(loops); n; n = ListNext(n)) {
    GeoLoop* l = NodeLoop(n);
    for (int i = 0; i <= ListCount(l->links) && !RemoveDuplicateLinks(l); ++i) {
    }
    for (int i = 0; i <= ListCount(l->links) && !RemoveCancellingLinks(l); ++i) {
    }
    ClassifyLinkSides(l);
  }
  for (GeoListNode* n = ListFirst(loops); n; n = ListNext(n)) AddOpenEndLinks(NodeLoop(n));
  for (GeoListNode* n = ListFirst(loops); n; n = ListNext(n)) PurgeRemovedLinks(NodeLoop(n), true);
  GeoList* spans = ListNew();
  if (!spans) return out;
  for (GeoListNode* n = ListFirst(loops); n; n = ListNext(n)) CollectLoopLinks(NodeLoop(n), CombinedSpan, spans);
  HoleIndex holes(loops);
  for (GeoListNode* s = ListFirst(spans); s;) {
    GeoListNode* next = ListNext(s);
    auto* span = static_cast<LinkSpan*>(ListData(s));
    GeoPoint p;
    if (SpanSamplePoint(span, &p) && holes.Encloses(p, span->startEdge->owner)) {
      ListRemoveNode(spans, s);
      GeoFree(span);
    }
    s = next;
  }
  TraceSpans(spans, out);
  ListFreeWith(spans, FreeSpanFn);
  for (GeoListNode* n = ListFirst(loops); n; n = ListNext(n)) FreeLoopLinks(NodeLoop(n));
  return out;
}

GeoList* TraceLinkedIntersection(GeoRegion* a, GeoRegion* b, GeoList* out) {
  GeoList* spans = ListNew();
  if (!spans) return out;
  for (GeoListNode* n = ListFirst(a->loops); n; n = ListNext(n)) CollectLoopLinks(NodeLoop(n), InsideOrSameSpan, spans);
  for (GeoListNode* n = ListFirst(b->loops); n; n = ListNext(n)) CollectLoopLinks(NodeLoop(n), InsideSpan, spans);
  out = TraceSpans(spans, out);
  ListFreeWith(spans, FreeSpanFn);
  return out;
}

GeoList* NestLoopsIntoRegions(GeoList* loops, GeoList* out) {
  if (!out) out = ListNew();
  if (!out) return nullptr;
  GeoList* recs = ListNew();
  if (!recs) return out;
  // Where each loop sits in the list, so that a loop leaves it without a search.
  std::unordered_map<const GeoLoop*, GeoListNode*> place;
  for (GeoListNode* n = ListFirst(loops); n; n = ListNext(n)) {
    GeoLoop* l = NodeLoop(n);
    place.emplace(l, n);
    if (!l->closed) continue;
    auto* r = static_cast<NestRecord*>(GeoAlloc(sizeof(NestRecord)));
    if (!r) continue;
    r->loop = l;
    r->x = LoopRightmostPoint(l, nullptr);
    r->area = LoopSignedArea(l);
    // As LoopOrientation tells a closed loop counter-clockwise.
    r->ccw = std::fabs(r->area) > GeoTolerance && r->area > 0;
    r->hasSample = LoopMidPoint(l, &r->sample, nullptr);
    if (!ListAppend(recs, r)) GeoFree(r);
  }
  ListSort(recs, NestRecordOrder);
  auto leave = [&](GeoLoop* l) {
    auto at = place.find(l);
    if (at == place.end()) return;
    ListRemoveNode(loops, at->second);
    place.erase(at);
  };
  auto dropLoop = [&](GeoLoop* l) {
    leave(l);
    FreeLoop(l);
  };
  // Unbounded holes: clockwise loops nothing can contain, with everything inside them.
  while (ListCount(recs) > 0 && !static_cast<NestRecord*>(ListFirstData(recs))->ccw) {
    auto* h = static_cast<NestRecord*>(ListFirstData(recs));
    GeoLoop* H = h->loop;
    ListRemoveFirst(recs);
    GeoFree(h);
    const LoopSides sides(H, false, ListCount(recs));
    for (GeoListNode* n = ListFirst(recs); n;) {
      GeoListNode* next = ListNext(n);
      auto* r = static_cast<NestRecord*>(ListData(n));
      int side = sides.Of(*r);
      if (side == kPointOutside || side == kPointOnBoundary) {
        dropLoop(r->loop);
        ListRemoveNode(recs, n);
        GeoFree(r);
      }
      n = next;
    }
    dropLoop(H);
  }
  while (ListCount(recs) > 0) {
    GeoListNode* on = nullptr;
    for (GeoListNode* n = ListLast(recs); n; n = ListPrev(n))
      if (static_cast<NestRecord*>(ListData(n))->ccw) {
        on = n;
        break;
      }
    if (!on) break;
    GeoLoop* O = static_cast<NestRecord*>(ListData(on))->loop;
    GeoList* members = ListNew();
    if (!members) break;
    // LoopListArea(members), summed in the members' order.
    double area = 0;
    if (ListAppend(members, O)) area += static_cast<NestRecord*>(ListData(on))->area;
    leave(O);
    GeoListNode* n = ListNext(on);
    GeoFree(ListData(on));
    ListRemoveNode(recs, on);
    int later = 0;
    for (GeoListNode* k = n; k; k = ListNext(k)) ++later;
    const LoopSides sides(O, true, later);
    while (n) {
      GeoListNode* next = ListNext(n);
      auto* r = static_cast<NestRecord*>(ListData(n));
      int side = sides.Of(*r);
      if (side == kPointInside || side == kPointOnBoundary) {
        if (ListAppend(members, r->loop)) area += r->area;
        leave(r->loop);
        ListRemoveNode(recs, n);
        GeoFree(r);
      }
      n = next;
    }
    if (area > GeoTolerance) {
      GeoRegion* reg = NewRegion(members);
      if (!reg || !ListAppend(out, reg)) {
        if (reg) FreeRegion(reg);
        else FreeLoopList(members);
      }
    } else {
      FreeLoopList(members);
    }
  }
  for (GeoListNode* n = ListFirst(recs); n; n = ListNext(n)) GeoFree(ListData(n));
  ListFree(recs);
  // Loops no region took are freed; the list keeps only what was not closed.
  for (GeoListNode* n = ListFirst(loops); n;) {
    GeoListNode* next = ListNext(n);
    if (NodeLoop(n)->closed) {
      FreeLoop(NodeLoop(n));
      ListRemoveNode(loops, n);
    }
    n = next;
  }
  return out;
}

}  // namespace orvel
