// Chaining curves into loops and nesting loops into regions.
#include "geomkernel/loops/LoopChaining.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>
#include <vector>

#include "geomkernel/curves/CurveConstruct.h"
#include "geomkernel/curves/CurveMeasures.h"
#include "geomkernel/curves/CurveOps.h"
#include "geomkernel/curves/CurveSupport.h"
#include "geomkernel/loops/LoopEdits.h"
#include "geomkernel/loops/LoopQueries.h"
#include "geomkernel/numerics/GeoAlloc.h"
#include "geomkernel/numerics/GeoTolerance.h"

namespace orvel {

namespace {

struct NestingKey {
  double x;
  EdgeRef ref;
  GeoLoop* loop;
  uint8_t ccw;
};

bool NestingOrder(void* left, void* right) {
  auto* a = static_cast<NestingKey*>(left);
  auto* b = static_cast<NestingKey*>(right);
  if (std::fabs(a->x - b->x) > GeoTolerance) return a->x > b->x;
  double sa = LoopSignedArea(a->loop), sb = LoopSignedArea(b->loop);
  if (std::fabs(std::fabs(sa) - std::fabs(sb)) > GeoTolerance) return sa > sb;
  // A counter-clockwise key goes first; two keys alike in every respect keep their order (the
  // bubble sort swaps whenever this answers false, so "A is counter-clockwise" alone would swap
  // two equal clockwise keys back and forth).
  return a->ccw || !b->ccw;
}

void FreeKeyFn(void* k) { GeoFree(k); }

}  // namespace

void MeasureChainEnds(const GeoPoint& S, const GeoPoint& E, const GeoPoint& cs, const GeoPoint& ce,
                      double* best, int* code) {
  const double d[4] = {PointDistance2(E, cs), PointDistance2(E, ce), PointDistance2(S, cs),
                       PointDistance2(S, ce)};
  const int codes[4] = {10, 11, 0, 1};
  *best = d[0];
  *code = codes[0];
  for (int i = 1; i < 4; ++i)
    if (d[i] < *best) {
      *best = d[i];
      *code = codes[i];
    }
}

GeoListNode* NearestCurveToChain(const GeoList* curves, const GeoPoint& S, const GeoPoint& E,
                                 GeoPoint* curveStart, GeoPoint* curveEnd, double* dist, int* code) {
  *dist = 0;
  GeoListNode* best = nullptr;
  double bestD = 0;
  for (GeoListNode* n = ListFirst(curves); n; n = ListNext(n)) {
    GeoPoint cs, ce;
    if (!CurveStartPoint(NodeCurve(n), &cs) || !CurveEndPoint(NodeCurve(n), &ce)) continue;
    double d;
    int c;
    MeasureChainEnds(S, E, cs, ce, &d, &c);
    if (!best || d < bestD) {
      best = n;
      bestD = d;
      *code = c;
      *curveStart = cs;
      *curveEnd = ce;
      if (d == 0) break;  // nothing later can be strictly nearer
    }
  }
  if (best) *dist = bestD;
  return best;
}

GeoEdge* AttachCurveToChain(GeoLoop* loop, GeoCurve* curve, GeoPoint* S, GeoPoint* E,
                            const GeoPoint* curveStart, const GeoPoint* curveEnd, int code,
                            double gap) {
  if (!curve || !loop) return nullptr;
  double g = std::max(gap, GeoTolerance);
  GeoPoint cs, ce;
  if (curveStart) cs = *curveStart;
  else if (!CurveStartPoint(curve, &cs)) return nullptr;
  if (curveEnd) ce = *curveEnd;
  else if (!CurveEndPoint(curve, &ce)) return nullptr;
  GeoEdge* e = nullptr;
  if (ListCount(loop->edges) == 0) {
    *S = cs;
    *E = ce;
    e = AddEdgeForCurve(loop, curve, 1, TurnUnknown, true);
  } else if (code == 10 || (code < 0 && PointDistance2(*E, cs) <= g)) {
    *E = ce;
    e = AddEdgeForCurve(loop, curve, 1, TurnUnknown, true);
  } else if (code == 11 || (code < 0 && PointDistance2(*E, ce) <= g)) {
    *E = cs;
    e = AddEdgeForCurve(loop, curve, -1, TurnUnknown, true);
  } else if (code == 0 || (code < 0 && PointDistance2(*S, cs) <= g)) {
    *S = ce;
    e = AddEdgeForCurve(loop, curve, -1, TurnUnknown, false);
  } else if (code == 1 || (code < 0 && PointDistance2(*S, ce) <= g)) {
    *S = cs;
    e = AddEdgeForCurve(loop, curve, 1, TurnUnknown, false);
  } else {
    return nullptr;
  }
  if (e) loop->closed = PointDistance2(*S, *E) <= g ? 1 : 0;
  return e;
}

GeoEdge* AddCurveToLoop(GeoLoop* loop, GeoCurve* curve, double gap) {
  if (!loop) return nullptr;
  GeoPoint S{0, 0}, E{0, 0};
  if (ListCount(loop->edges) > 0 && (!LoopStartPoint(loop, &S) || !LoopEndPoint(loop, &E)))
    return nullptr;
  return AttachCurveToChain(loop, curve, &S, &E, nullptr, nullptr, -1, gap);
}

namespace {

// The curve NearestCurveToChain picks, found without measuring every curve: the first in list
// order of those whose ends lie nearest to the chain's ends. A curve can be that near only when
// one of its ends lies within that distance of S or E, and no nearer in x, so the ends are
// kept sorted by x and only a window about S and E is measured. Curves with an end that is not
// a number are measured every time, as the plain walk measures them.
class ChainEndIndex {
 public:
  explicit ChainEndIndex(const GeoList* curves) {
    int order = 0;
    for (GeoListNode* n = ListFirst(curves); n; n = ListNext(n), ++order) {
      Curve c{n, order, {}, {}, false};
      if (!CurveStartPoint(NodeCurve(n), &c.start) || !CurveEndPoint(NodeCurve(n), &c.end)) continue;
      const int at = int(curves_.size());
      curves_.push_back(c);
      byNode_.emplace(n, at);
      if (!Finite(c.start) || !Finite(c.end)) {
        odd_.push_back(at);
        continue;
      }
      ends_.push_back({c.start.x, at});
      ends_.push_back({c.end.x, at});
    }
    std::sort(ends_.begin(), ends_.end(), [](const End& a, const End& b) { return a.x < b.x; });
  }

  /// As NearestCurveToChain over the curves not yet taken; null when none is left.
  GeoListNode* Nearest(const GeoPoint& S, const GeoPoint& E, GeoPoint* cs, GeoPoint* ce,
                       double* dist, int* code) {
    int best = -1;
    double bestD = 0;
    int bestCode = 0;
    auto measure = [&](int i) {
      const Curve& c = curves_[std::size_t(i)];
      if (c.taken) return;
      double d;
      int k;
      MeasureChainEnds(S, E, c.start, c.end, &d, &k);
      // The plain walk keeps the first curve it measures and moves on only for a strictly
      // nearer one: the earliest of equals wins, and nothing beats a first distance that is
      // not a number.
      if (best < 0 || (d < bestD && !std::isnan(bestD)) ||
          (d == bestD && c.order < curves_[std::size_t(best)].order)) {
        best = i;
        bestD = d;
        bestCode = k;
      }
    };
    // The first curve left in list order, then every curve that could be as near.
    while (firstLeft_ < curves_.size() && curves_[firstLeft_].taken) ++firstLeft_;
    if (firstLeft_ < curves_.size()) measure(int(firstLeft_));
    for (int i : odd_) measure(i);
    if (best >= 0 && !std::isnan(bestD)) {
      for (const GeoPoint& q : {S, E}) {
        const auto from = std::lower_bound(ends_.begin(), ends_.end(), q.x,
                                           [](const End& e, double x) { return e.x < x; });
        for (auto it = from; it != ends_.end() && !(it->x - q.x > bestD); ++it) measure(it->curve);
        for (auto it = from; it != ends_.begin() && !(q.x - (it - 1)->x > bestD); --it)
          measure((it - 1)->curve);
      }
    }
    *dist = 0;
    if (best < 0) return nullptr;
    const Curve& c = curves_[std::size_t(best)];
    *dist = bestD;
    *code = bestCode;
    *cs = c.start;
    *ce = c.end;
    return c.node;
  }

  /// The curve of the node leaves the search.
  void Take(const GeoListNode* node) {
    const auto it = byNode_.find(node);
    if (it != byNode_.end()) curves_[std::size_t(it->second)].taken = true;
  }

 private:
  struct Curve {
    GeoListNode* node;
    int order;
    GeoPoint start, end;
    bool taken;
  };
  struct End {
    double x;
    int curve;
  };
  static bool Finite(const GeoPoint& p) { return std::isfinite(p.x) && std::isfinite(p.y); }
  std::vector<Curve> curves_;
  std::vector<End> ends_;
  std::vector<int> odd_;
  std::unordered_map<const GeoListNode*, int> byNode_;
  std::size_t firstLeft_ = 0;
};

// Chains of fewer curves are grown by measuring every curve.
constexpr int kIndexedChaining = 32;

}  // namespace

bool GrowChain(GeoLoop* loop, GeoList* curves, GeoCurve* first, double gap) {
  GeoPoint S{0, 0}, E{0, 0};
  if (ListCount(loop->edges) > 0) {
    if (!LoopStartPoint(loop, &S) || !LoopEndPoint(loop, &E)) return false;
    if (first && AttachCurveToChain(loop, first, &S, &E, nullptr, nullptr, -1, gap))
      ListRemove(curves, first);
  } else {
    GeoCurve* c = first ? first : static_cast<GeoCurve*>(ListFirstData(curves));
    if (!c) return false;
    if (!AttachCurveToChain(loop, c, &S, &E, nullptr, nullptr, -1, gap)) return false;
    ListRemove(curves, c);
  }
  std::optional<ChainEndIndex> index;
  if (ListCount(curves) >= kIndexedChaining) index.emplace(curves);
  // Each pass attaches one curve or stops, so the walk ends after at most the list's length.
  while (PointDistance2(S, E) > gap && ListCount(curves) > 0) {
    GeoPoint cs, ce;
    double d;
    int code;
    GeoListNode* n = index && std::isfinite(S.x) && std::isfinite(S.y) && std::isfinite(E.x) &&
                             std::isfinite(E.y)
                         ? index->Nearest(S, E, &cs, &ce, &d, &code)
                         : NearestCurveToChain(curves, S, E, &cs, &ce, &d, &code);
    if (!n || d > gap) return true;
    GeoCurve* c = NodeCurve(n);
    if (!AttachCurveToChain(loop, c, &S, &E, &cs, &ce, code, gap)) return true;
    if (index) index->Take(n);
    ListRemoveNode(curves, n);
  }
  return true;
}

GeoLoop* BuildLoopFromCurves(GeoRegion* owner, GeoList* curves, GeoCurve* first, double gap) {
  GeoLoop* loop = NewLoop(owner, nullptr);
  if (!loop) return nullptr;
  GrowChain(loop, curves, first, gap);
  ConnectLoopEdges(loop, gap);
  if (ListCount(loop->edges) == 0) {
    FreeLoop(loop);
    return nullptr;
  }
  return loop;
}

GeoLoop* LoopFromPcurve(GeoRegion* owner, GeoCurve* pcurve) {
  GeoList* parts = ExplodePcurve(pcurve, nullptr);
  if (!parts) return nullptr;
  GeoLoop* loop = BuildLoopFromCurves(owner, parts, nullptr, 10 * GeoTolerance);
  ListFreeWith(parts, FreeCurveFn);
  return loop;
}

GeoList* ChainCurvesIntoLoops(GeoRegion* owner, GeoList* curves, GeoCurve* first,
                              bool dissolveOpen, double gap) {
  GeoList* closed = ListNew();
  GeoList* open = ListNew();
  if (!closed || !open) {
    ListFree(closed);
    ListFree(open);
    return nullptr;
  }
  NormaliseCurveList(curves);
  bool firstPass = true;
  while (ListCount(curves) > 0) {
    int before = ListCount(curves);
    GeoLoop* l = BuildLoopFromCurves(owner, curves, firstPass ? first : nullptr, gap);
    firstPass = false;
    if (!l) break;
    if (!ListAppend(l->closed ? closed : open, l)) {
      DissolveLoop(l, curves);
      break;
    }
    if (ListCount(curves) >= before) break;  // nothing consumed: no progress possible
  }
  if (dissolveOpen) {
    for (GeoListNode* n = ListFirst(open); n; n = ListNext(n)) DissolveLoop(NodeLoop(n), curves);
    ListFree(open);
  } else {
    ListConcat(closed, open);
    ListFree(open);
  }
  return closed;
}

GeoList* ChainCurvesIntoRegions(GeoList* curves, GeoCurve* first, double gap, GeoList* regions) {
  GeoList* loops = ChainCurvesIntoLoops(nullptr, curves, first, false, gap);
  if (!loops) return nullptr;
  if (!regions) regions = ListNew();
  if (!regions) {
    FreeLoopList(loops);
    return nullptr;
  }
  for (GeoListNode* n = ListFirst(loops); n; n = ListNext(n)) OrientLoop(NodeLoop(n), true);
  NestLoops(loops, regions);
  FreeLoopList(loops);  // the open loops take no part in the result
  return regions;
}

void PickOuterLoop(GeoList* loops) {
  GeoListNode* best = nullptr;
  double bestX = 0;
  for (GeoListNode* n = ListFirst(loops); n; n = ListNext(n)) {
    double x = LoopRightmostPoint(NodeLoop(n), nullptr);
    if (!best || x > bestX) {
      best = n;
      bestX = x;
    }
  }
  if (!best) return;
  for (GeoListNode* n = ListFirst(loops); n; n = ListNext(n)) OrientLoop(NodeLoop(n), n == best);
  ListMoveToFront(loops, best);
}

GeoRegion* RegionFromCurves(GeoList* curves, GeoCurve* first, double gap) {
  GeoList* loops = ChainCurvesIntoLoops(nullptr, curves, first, false, gap);
  if (!loops) return nullptr;
  if (ListCount(loops) == 0) {
    ListFree(loops);
    return nullptr;
  }
  PickOuterLoop(loops);
  GeoLoop* outer = NodeLoop(ListFirst(loops));
  for (GeoListNode* n = ListSecond(loops); n;) {
    GeoListNode* next = ListNext(n);
    GeoPoint m;
    GeoLoop* l = NodeLoop(n);
    if (!LoopMidPoint(l, &m, nullptr) || ClassifyPointInLoop(outer, m) != kPointInside) {
      ListRemoveNode(loops, n);
      DissolveLoop(l, curves);
    }
    n = next;
  }
  GeoRegion* r = NewRegion(loops);
  if (!r) FreeLoopList(loops);
  return r;
}

void DissolveLoop(GeoLoop* loop, GeoList* curves) {
  if (!loop) return;
  for (GeoListNode* n = ListFirst(loop->edges); n; n = ListNext(n)) {
    GeoEdge* e = NodeEdge(n);
    if (e->curve && ListAppend(curves, e->curve)) e->curve = nullptr;
  }
  FreeLoop(loop);
}

void DissolveRegion(GeoRegion* region, GeoList* curves) {
  if (!region) return;
  for (GeoListNode* n = ListFirst(region->loops); n; n = ListNext(n)) DissolveLoop(NodeLoop(n), curves);
  ListFree(region->loops);
  GeoFree(region);
}

namespace {

// The box around every line and arc of the loop, the only curves a ray can cross; null when
// a box is not a number (then nothing may be concluded from it).
bool RayCrossableBox(const GeoLoop* loop, GeoBox* out) {
  const double inf = INFINITY;
  GeoBox u{inf, inf, -inf, -inf};
  for (GeoListNode* n = ListFirst(loop->edges); n; n = ListNext(n)) {
    const GeoCurve* c = NodeEdge(n)->curve;
    if (!IsLineCurve(c) && !IsArcCurve(c)) continue;
    const GeoBox& b = c->box;
    if (std::isnan(b.xmin) || std::isnan(b.ymin) || std::isnan(b.xmax) || std::isnan(b.ymax)) return false;
    u = GeoBox{std::min(u.xmin, b.xmin), std::min(u.ymin, b.ymin), std::max(u.xmax, b.xmax), std::max(u.ymax, b.ymax)};
  }
  *out = u;
  return true;
}

// True when the ray towards +x from p misses every such box by the test each curve makes
// first: the loop then counts no crossing, and p lies on the unenclosed side of it.
bool RayMissesBox(const GeoBox& b, const GeoPoint& p) {
  const double tol = GeoTolerance;
  return p.x - tol > b.xmax || p.y - tol > b.ymax || p.y + tol < b.ymin;
}

}  // namespace

GeoList* NestLoops(GeoList* loops, GeoList* regions) {
  if (!regions) regions = ListNew();
  if (!regions) return nullptr;
  GeoList* keys = ListNew();
  if (!keys) return regions;
  for (GeoListNode* n = ListFirst(loops); n; n = ListNext(n)) {
    GeoLoop* l = NodeLoop(n);
    if (!UpdateLoopClosed(l)) continue;
    auto* k = static_cast<NestingKey*>(GeoAlloc(sizeof(NestingKey)));
    if (!k) continue;
    k->loop = l;
    k->x = LoopRightmostPoint(l, &k->ref);
    k->ccw = LoopOrientation(l) == kLoopCcw;
    if (!ListAppend(keys, k)) GeoFree(k);
  }
  ListSort(keys, NestingOrder);
  while (ListCount(keys) > 0) {
    auto* ok = static_cast<NestingKey*>(ListFirstData(keys));
    ListRemoveFirst(keys);
    GeoLoop* O = ok->loop;
    GeoFree(ok);
    ListRemove(loops, O);
    OrientLoop(O, true);
    GeoList* members = ListNew();
    if (!members) {
      FreeLoop(O);
      continue;
    }
    ListAppend(members, O);
    // Immediacy is decided against every other remaining loop before any island is taken.
    int count = ListCount(keys);
    std::vector<uint8_t> immediate(count, 1);
    // A start point whose ray misses a loop's box lies on its unenclosed side, which never
    // denies immediacy: such pairs need no classification.
    std::vector<GeoBox> rayBox(count);
    std::vector<uint8_t> haveRayBox(count);
    int i = 0;
    for (GeoListNode* b = ListFirst(keys); b; b = ListNext(b), ++i)
      haveRayBox[i] = RayCrossableBox(static_cast<NestingKey*>(ListData(b))->loop, &rayBox[i]);
    i = 0;
    for (GeoListNode* a = ListFirst(keys); a; a = ListNext(a), ++i) {
      auto* ka = static_cast<NestingKey*>(ListData(a));
      GeoPoint s;
      if (!LoopStartPoint(ka->loop, &s)) continue;
      int j = -1;
      for (GeoListNode* b = ListFirst(keys); b; b = ListNext(b)) {
        ++j;
        if (a == b) continue;
        if (haveRayBox[j] && RayMissesBox(rayBox[j], s)) continue;
        auto* kb = static_cast<NestingKey*>(ListData(b));
        // kb->ccw is kb's orientation: loops waiting in keys are not turned.
        int c = ClassifyPointInOrientedLoop(kb->loop, s, kb->ccw);
        if ((kb->ccw && c == kPointInside) || (!kb->ccw && c == kPointOutside)) {
          immediate[i] = 0;
          break;
        }
      }
    }
    i = 0;
    const bool oCcw = LoopOrientation(O) == kLoopCcw;  // O stays as it is while islands join
    for (GeoListNode* a = ListFirst(keys); a; ++i) {
      GeoListNode* next = ListNext(a);
      auto* ka = static_cast<NestingKey*>(ListData(a));
      GeoPoint s;
      if (immediate[i] && ka->x >= O->box.xmin && LoopStartPoint(ka->loop, &s)) {
        int c = ClassifyPointInOrientedLoop(O, s, oCcw);
        if (c == kPointInside || c == kPointOnBoundary) {
          OrientLoop(ka->loop, false);
          ListAppend(members, ka->loop);
          ListRemove(loops, ka->loop);
          GeoFree(ka);
          ListRemoveNode(keys, a);
        }
      }
      a = next;
    }
    GeoRegion* r = NewRegion(members);
    if (!r || !ListAppend(regions, r)) {
      if (r) FreeRegion(r);
      else FreeLoopList(members);
    }
  }
  ListFreeWith(keys, FreeKeyFn);
  return regions;
}

namespace {
// The squared gap between the end of a and the start of b (0 when either is missing).
double JointGap(const GeoEdge* a, const GeoEdge* b) {
  GeoPoint e, s;
  return EdgeEndPoint(a, &e) && EdgeStartPoint(b, &s) ? PointDistance2(e, s) : 0;
}
}  // namespace

double ConnectEdgePair(GeoEdge* a, GeoEdge* b) {
  const double d = JointGap(a, b);
  if (a && b && a->curve && b->curve) ConnectCurves(a->curve, a->sense, b->curve, b->sense);
  return d;
}

void RemoveShortEdges(GeoList* edges, double tolerance) {
  if (ListCount(edges) < 2) return;
  for (GeoListNode* n = ListFirst(edges); n;) {
    GeoListNode* next = ListNext(n);
    GeoEdge* e = NodeEdge(n);
    if (ListCount(edges) > 1 && IsCurveShort(e->curve, tolerance)) {
      ListRemoveNode(edges, n);
      FreeEdge(e);
    }
    n = next;
  }
}

namespace {
// ConnectEdgePair for a walk along a list: a curve's box is wanted only once both its joints
// are made (the joints never read boxes), so the caller updates it then, once, if either joint
// changed it (Changed). The distance is measured only when asked for (0 otherwise).
double ConnectEdgePairLater(GeoEdge* a, GeoEdge* b, bool* Changed, bool measure) {
  const double d = measure ? JointGap(a, b) : 0;
  bool joined;
  *Changed = a && b && a->curve && b->curve &&
             ConnectCurvesKeepingBoxes(a->curve, a->sense, b->curve, b->sense, &joined);
  return d;
}

double ConnectEdges(GeoList* edges, double gap, bool measure) {
  if (!edges) return 0;
  RemoveShortEdges(edges, GeoTolerance);
  double largest = 0;
  // Each curve's box is made as soon as its last joint is: while the walk still holds it, and
  // for the first edge (whose other joint closes the loop) and the last at the end.
  GeoListNode* firstNode = ListFirst(edges);
  bool firstChanged = false, changedBefore = false;
  for (GeoListNode* n = firstNode; n && ListNext(n); n = ListNext(n)) {
    bool changed;
    largest = std::max(largest, ConnectEdgePairLater(NodeEdge(n), NodeEdge(ListNext(n)), &changed, measure));
    if (n == firstNode) firstChanged = changed;
    else if (changedBefore || changed) UpdateCurveBox(NodeEdge(n)->curve);
    changedBefore = changed;
  }
  GeoEdge* first = static_cast<GeoEdge*>(ListFirstData(edges));
  GeoEdge* last = static_cast<GeoEdge*>(ListLastData(edges));
  GeoPoint e, s;
  bool closingChanged = false;
  if (first && last && first != last && EdgeEndPoint(last, &e) && EdgeStartPoint(first, &s) &&
      PointDistance2(e, s) <= gap)
    largest = std::max(largest, ConnectEdgePairLater(last, first, &closingChanged, measure));
  if (first && last && first != last) {
    if (changedBefore || closingChanged) UpdateCurveBox(last->curve);
    if (firstChanged || closingChanged) UpdateCurveBox(first->curve);
  }
  return largest;
}
}  // namespace

double ConnectEdgeList(GeoList* edges, double gap) { return ConnectEdges(edges, gap, true); }

double ConnectLoopEdges(GeoLoop* loop, double gap) {
  if (!loop || (loop->flags & LoopEndsConnected)) return 0;
  double d = ConnectEdgeList(loop->edges, gap);
  loop->flags |= LoopEndsConnected;
  return d;
}

void JoinLoopEdges(GeoLoop* loop, double gap) {
  if (!loop || (loop->flags & LoopEndsConnected)) return;
  ConnectEdges(loop->edges, gap, false);
  loop->flags |= LoopEndsConnected;
}

double ConnectRegionLoopEdges(GeoRegion* region, double gap) {
  double largest = 0;
  if (!region) return 0;
  for (GeoListNode* n = ListFirst(region->loops); n; n = ListNext(n))
    largest = std::max(largest, ConnectLoopEdges(NodeLoop(n), gap));
  return largest;
}

GeoLoop* JoinLoops(GeoLoop* a, GeoLoop* b) {
  if (!a || !b) return a;
  GeoEdge* al = LoopLastEdge(a);
  GeoEdge* bf = LoopFirstEdge(b);
  if (al && bf) ConnectEdgePair(al, bf);
  bool aEmpty = ListCount(a->edges) == 0;
  if (!a->edges) {
    if (!bf) return a;
    a->edges = ListNew();
    if (!a->edges) return a;
  }
  if (aEmpty && bf) a->box = bf->curve->box;
  bool bHad = ListCount(b->edges) > 0;
  for (GeoListNode* n = ListFirst(b->edges); n; n = ListNext(n)) NodeEdge(n)->owner = a;
  if (b->edges) ListConcat(a->edges, b->edges);
  if (bHad) BoxAddBox(&a->box, b->box);
  UpdateLoopClosed(a);
  return a;
}

bool ChainEdgeList(GeoList* edges, double gap, GeoList* out) {
  double g = std::max(gap, GeoTolerance);
  if (ListCount(edges) == 0) return true;
  GeoEdge* first = static_cast<GeoEdge*>(ListFirstData(edges));
  ListRemoveFirst(edges);
  ListAppend(out, first);
  GeoPoint S, E;
  EdgeStartPoint(first, &S);
  EdgeEndPoint(first, &E);
  while (ListCount(edges) > 0) {
    GeoListNode* best = nullptr;
    double bestD = 0;
    int bestCode = 10;
    for (GeoListNode* n = ListFirst(edges); n; n = ListNext(n)) {
      GeoPoint es, ee;
      if (!EdgeStartPoint(NodeEdge(n), &es) || !EdgeEndPoint(NodeEdge(n), &ee)) continue;
      double d;
      int code;
      MeasureChainEnds(S, E, es, ee, &d, &code);
      if (!best || d < bestD) {
        best = n;
        bestD = d;
        bestCode = code;
        if (d == 0) break;  // nothing later can be strictly nearer
      }
    }
    if (!best || bestD > g) return false;
    GeoEdge* e = NodeEdge(best);
    GeoPoint es, ee;
    EdgeStartPoint(e, &es);
    EdgeEndPoint(e, &ee);
    ListRemoveNode(edges, best);
    switch (bestCode) {
      case 10: ListAppend(out, e); E = ee; break;
      case 1: ListInsertAfter(out, nullptr, e); S = es; break;
      case 11: e->sense = -e->sense; ListAppend(out, e); E = es; break;
      default: e->sense = -e->sense; ListInsertAfter(out, nullptr, e); S = ee; break;
    }
  }
  return true;
}

GeoList* ChainEdgesGreedy(GeoList* curves, double gap) {
  if (ListCount(curves) == 0) return nullptr;
  NormaliseCurveList(curves);
  GeoList* edges = ListNew();
  GeoList* out = ListNew();
  if (!edges || !out) {
    ListFree(edges);
    ListFree(out);
    return nullptr;
  }
  for (GeoListNode* n = ListFirst(curves); n; n = ListNext(n)) {
    GeoEdge* e = NewEdge(nullptr, NodeCurve(n), 1);
    if (!e || !ListAppend(edges, e)) {
      if (e) {
        e->curve = nullptr;
        FreeEdge(e);
      }
      // The edges made so far own their curves; the rest stay with the list.
      for (GeoListNode* m = ListFirst(edges); m; m = ListNext(m)) NodeEdge(m)->curve = nullptr;
      ListFreeWith(edges, FreeEdgeFn);
      ListFree(out);
      return nullptr;
    }
  }
  ListClear(curves);
  ChainEdgeList(edges, gap, out);
  ConnectEdgeList(out, gap);
  ListFreeWith(edges, FreeEdgeFn);
  return out;
}

void OrderLoopsByNearest(GeoList* loops, const GeoPoint* start) {
  GeoList* ordered = ListNew();
  if (!ordered) return;
  bool havePoint = start != nullptr;
  GeoPoint P = start ? *start : GeoPoint{0, 0};
  while (ListCount(loops) > 0) {
    GeoListNode* best = ListFirst(loops);
    if (havePoint) {
      double bestD = -1;
      for (GeoListNode* n = ListFirst(loops); n; n = ListNext(n)) {
        GeoPoint s;
        if (!LoopStartPoint(NodeLoop(n), &s)) continue;
        double d = PointDistance2(P, s);
        if (bestD < 0 || d < bestD) {
          bestD = d;
          best = n;
        }
      }
    }
    GeoLoop* l = NodeLoop(best);
    ListRemoveNode(loops, best);
    ListAppend(ordered, l);
    havePoint = LoopEndPoint(l, &P);
  }
  ListConcat(loops, ordered);
  ListFree(ordered);
}

void OrderEdgesByNearest(GeoList* edges, const GeoPoint* start) {
  GeoList* ordered = ListNew();
  if (!ordered) return;
  bool havePoint = start != nullptr;
  GeoPoint P = start ? *start : GeoPoint{0, 0};
  while (ListCount(edges) > 0) {
    GeoListNode* best = ListFirst(edges);
    if (havePoint) {
      double bestD = -1;
      for (GeoListNode* n = ListFirst(edges); n; n = ListNext(n)) {
        GeoPoint s;
        if (!EdgeStartPoint(NodeEdge(n), &s)) continue;
        double d = PointDistance2(P, s);
        if (bestD < 0 || d < bestD) {
          bestD = d;
          best = n;
        }
      }
    }
    GeoEdge* e = NodeEdge(best);
    ListRemoveNode(edges, best);
    ListAppend(ordered, e);
    havePoint = EdgeEndPoint(e, &P);
  }
  ListConcat(edges, ordered);
  ListFree(ordered);
}

GeoList* MergeLoopChains(GeoList* loops) {
  GeoList* groups = ListNew();  // each element a GeoList of loops
  if (!groups) return nullptr;
  for (GeoListNode* n = ListFirst(loops); n; n = ListNext(n)) {
    GeoLoop* l = NodeLoop(n);
    GeoPoint S, E;
    LoopStartPoint(l, &S);
    LoopEndPoint(l, &E);
    bool placed = false;
    for (GeoListNode* g = ListFirst(groups); g && !placed; g = ListNext(g)) {
      auto* group = static_cast<GeoList*>(ListData(g));
      GeoPoint P, Q;
      LoopStartPoint(NodeLoop(ListFirst(group)), &P);
      LoopEndPoint(NodeLoop(ListLast(group)), &Q);
      if (PointsCoincide(E, P)) {
        ListInsertAfter(group, nullptr, l);
      } else if (PointsCoincide(S, P)) {
        ReverseLoop(l);
        ListInsertAfter(group, nullptr, l);
      } else if (PointsCoincide(S, Q)) {
        ListAppend(group, l);
      } else if (PointsCoincide(E, Q)) {
        ReverseLoop(l);
        ListAppend(group, l);
      } else {
        continue;
      }
      placed = true;
    }
    if (!placed) {
      GeoList* group = ListNew();
      if (group) {
        ListAppend(group, l);
        ListAppend(groups, group);
      }
    }
  }
  ListClear(loops);
  GeoList* out = ListNew();
  for (GeoListNode* g = ListFirst(groups); g; g = ListNext(g)) {
    auto* group = static_cast<GeoList*>(ListData(g));
    GeoList* edges = ListNew();
    for (GeoListNode* m = ListFirst(group); m; m = ListNext(m)) {
      GeoLoop* l = NodeLoop(m);
      if (edges && l->edges) ListConcat(edges, l->edges);
      FreeLoop(l);
    }
    GeoLoop* merged = edges ? NewLoop(nullptr, edges) : nullptr;
    if (merged && out) ListAppend(out, merged);
    else if (edges) ListFreeWith(edges, FreeEdgeFn);
    ListFree(group);
  }
  ListFree(groups);
  return out;
}

}  // namespace orvel
