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
#include "geomkernel/loops/LoopContainment.h"
#include "geomkernel/loops/LoopEdits.h"
#include "geomkernel/loops/LoopQueries.h"
#include "geomkernel/numerics/GeoAlloc.h"
#include "geomkernel/numerics/GeoTolerance.h"
#include "geomkernel/numerics/PointGrid.h"

namespace orvel {

namespace {

// Times GeoTolerance: the gaps between an exploded pcurve's pieces that its loop bridges.
constexpr double kPcurveGapTolerances = 10;

struct NestingKey {
  double x;
  EdgeRef ref;
  GeoLoop* loop;
  uint8_t ccw;
  double area;        // LoopSignedArea, measured once for the ordering
  GeoListNode* node;  // the loop's node in the list being nested
};

// True when key a may stay before key b: the rightmost first, then the larger area.
bool NestingOrder(const NestingKey& a, const NestingKey& b) {
  if (std::fabs(a.x - b.x) > GeoTolerance) return a.x > b.x;
  if (std::fabs(std::fabs(a.area) - std::fabs(b.area)) > GeoTolerance) return a.area > b.area;
  // A counter-clockwise key goes first; two keys alike in every respect keep their order (the
  // bubble sort swaps whenever this answers false, so "A is counter-clockwise" alone would swap
  // two equal clockwise keys back and forth).
  return a.ccw || !b.ccw;
}

// The keys in the order a stable bubble sort under NestingOrder gives. A merge sort does the
// work; the bubble passes that follow find nothing to swap unless the tolerances make the order
// circular somewhere, and then they settle it as the bubble sort alone would have near there.
void SortNestingKeys(std::vector<NestingKey>& keys) {
  std::stable_sort(keys.begin(), keys.end(),
                   [](const NestingKey& a, const NestingKey& b) { return !NestingOrder(b, a); });
  for (std::size_t pass = 0; pass + 1 < keys.size(); ++pass) {
    bool swapped = false;
    for (std::size_t i = 0; i + 1 < keys.size(); ++i) {
      if (!NestingOrder(keys[i], keys[i + 1])) {
        std::swap(keys[i], keys[i + 1]);
        swapped = true;
      }
    }
    if (!swapped) break;
  }
}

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
// order of those whose ends lie nearest to the chain's ends, wherever that distance is within
// the gap (beyond it the chain stops, whichever curve is nearest). The ends are held in a grid
// whose reach is the gap. The first curve left in list order is always measured (the plain walk
// starts there), and so are curves with an end that is not a number, as the plain walk measures
// them.
//
// Made once for a whole chaining: each loop grown takes its curves out of the search instead of
// making the index again.
class ChainEndIndex {
 public:
  /// Whether a chaining with this gap can use the index: the gap must bound the grid's reach.
  static bool Serves(double gap) { return std::isfinite(gap) && gap >= 0; }

  ChainEndIndex(const GeoList* curves, double gap) {
    int order = 0;
    std::vector<GeoPoint> ends;
    for (GeoListNode* n = ListFirst(curves); n; n = ListNext(n), ++order) {
      Curve c{n, order, {}, {}, false};
      if (!CurveStartPoint(NodeCurve(n), &c.start) || !CurveEndPoint(NodeCurve(n), &c.end)) continue;
      const int at = int(curves_.size());
      curves_.push_back(c);
      byNode_.emplace(n, at);
      if (!Finite(c.start) || !Finite(c.end)) {
        odd_.push_back(at);
        // Held by no cell: both ends are left out of the grid.
        ends.insert(ends.end(), {GeoPoint{NAN, NAN}, GeoPoint{NAN, NAN}});
        continue;
      }
      ends.insert(ends.end(), {c.start, c.end});
    }
    grid_ = PointGrid(ends, gap);
  }

  /// As NearestCurveToChain over the curves not yet taken, where the nearest lies within the
  /// gap; otherwise some curve beyond the gap, or null when none is left.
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
    while (firstLeft_ < curves_.size() && curves_[firstLeft_].taken) ++firstLeft_;
    if (firstLeft_ < curves_.size()) measure(int(firstLeft_));
    for (int i : odd_) measure(i);
    if (best >= 0 && !std::isnan(bestD))
      for (const GeoPoint& q : {S, E}) grid_.Near(q, [&](int end) { measure(end / 2); });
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
  static bool Finite(const GeoPoint& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

  std::vector<Curve> curves_;
  PointGrid grid_;  // point 2i is curve i's start, 2i + 1 its end
  std::vector<int> odd_;
  std::unordered_map<const GeoListNode*, int> byNode_;
  std::size_t firstLeft_ = 0;
};

// Lists of fewer curves are chained by measuring every curve.
constexpr int kIndexedChaining = 32;

// GrowChain, taking its curves from the index when one is given (made over the same list, with
// the same gap).
bool GrowChainWith(GeoLoop* loop, GeoList* curves, GeoCurve* first, double gap,
                   ChainEndIndex* index) {
  // The curve leaves the list, and the index with it.
  auto remove = [&](GeoCurve* c) {
    GeoListNode* n = c == ListFirstData(curves) ? ListFirst(curves) : ListFind(curves, c);
    if (!n) return;
    if (index) index->Take(n);
    ListRemoveNode(curves, n);
  };
  GeoPoint S{0, 0}, E{0, 0};
  if (ListCount(loop->edges) > 0) {
    if (!LoopStartPoint(loop, &S) || !LoopEndPoint(loop, &E)) return false;
    if (first && AttachCurveToChain(loop, first, &S, &E, nullptr, nullptr, -1, gap)) remove(first);
  } else {
    GeoCurve* c = first ? first : static_cast<GeoCurve*>(ListFirstData(curves));
    if (!c) return false;
    if (!AttachCurveToChain(loop, c, &S, &E, nullptr, nullptr, -1, gap)) return false;
    remove(c);
  }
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

GeoLoop* BuildLoopWith(GeoRegion* owner, GeoList* curves, GeoCurve* first, double gap,
                       ChainEndIndex* index) {
  GeoLoop* loop = NewLoop(owner, nullptr);
  if (!loop) return nullptr;
  GrowChainWith(loop, curves, first, gap, index);
  ConnectLoopEdges(loop, gap);
  if (ListCount(loop->edges) == 0) {
    FreeLoop(loop);
    return nullptr;
  }
  return loop;
}

// An index for chaining the list, or none where measuring every curve is as quick.
std::optional<ChainEndIndex> ChainIndexFor(const GeoList* curves, double gap) {
  std::optional<ChainEndIndex> index;
  if (ListCount(curves) >= kIndexedChaining && ChainEndIndex::Serves(gap))
    index.emplace(curves, gap);
  return index;
}

}  // namespace

bool GrowChain(GeoLoop* loop, GeoList* curves, GeoCurve* first, double gap) {
  std::optional<ChainEndIndex> index = ChainIndexFor(curves, gap);
  return GrowChainWith(loop, curves, first, gap, index ? &*index : nullptr);
}

GeoLoop* BuildLoopFromCurves(GeoRegion* owner, GeoList* curves, GeoCurve* first, double gap) {
  std::optional<ChainEndIndex> index = ChainIndexFor(curves, gap);
  return BuildLoopWith(owner, curves, first, gap, index ? &*index : nullptr);
}

GeoLoop* LoopFromPcurve(GeoRegion* owner, GeoCurve* pcurve) {
  GeoList* parts = ExplodePcurve(pcurve, nullptr);
  if (!parts) return nullptr;
  GeoLoop* loop = BuildLoopFromCurves(owner, parts, nullptr, kPcurveGapTolerances * GeoTolerance);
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
  // One index serves every loop: the list only loses curves until the chaining ends.
  std::optional<ChainEndIndex> index = ChainIndexFor(curves, gap);
  bool firstPass = true;
  while (ListCount(curves) > 0) {
    int before = ListCount(curves);
    GeoLoop* l =
        BuildLoopWith(owner, curves, firstPass ? first : nullptr, gap, index ? &*index : nullptr);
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

GeoList* NestLoops(GeoList* loops, GeoList* regions) {
  if (!regions) regions = ListNew();
  if (!regions) return nullptr;
  std::vector<NestingKey> keys;
  for (GeoListNode* n = ListFirst(loops); n; n = ListNext(n)) {
    GeoLoop* l = NodeLoop(n);
    if (!UpdateLoopClosed(l)) continue;
    NestingKey k{};
    k.loop = l;
    k.x = LoopRightmostPoint(l, &k.ref);
    k.ccw = LoopOrientation(l) == kLoopCcw;
    k.area = LoopSignedArea(l);
    k.node = n;
    keys.push_back(k);
  }
  SortNestingKeys(keys);
  // A loop is an immediate island of the outer loop taken when its start point lies inside no
  // other loop still waiting, and inside or on the outer one. Where each start point lies is
  // asked once, of the loops whose box holds it (loops waiting are never turned, so the answers
  // hold throughout): enclosed[j] lists the loops whose start loop j encloses, touching[j]
  // those whose start lies on it, and enclosers[a] counts the waiting loops enclosing a's start.
  const int count = static_cast<int>(keys.size());
  std::vector<GeoPoint> start(static_cast<size_t>(count));
  std::vector<uint8_t> hasStart(static_cast<size_t>(count));
  std::vector<const GeoLoop*> nested(static_cast<size_t>(count));
  for (int k = 0; k < count; ++k) {
    hasStart[static_cast<size_t>(k)] =
        LoopStartPoint(keys[static_cast<size_t>(k)].loop, &start[static_cast<size_t>(k)]);
    nested[static_cast<size_t>(k)] = keys[static_cast<size_t>(k)].loop;
  }
  std::vector<std::vector<int>> enclosed(static_cast<size_t>(count)),
      touching(static_cast<size_t>(count));
  std::vector<int> enclosers(static_cast<size_t>(count), 0);
  {
    LoopContainment containment(nested);
    for (int a = 0; a < count; ++a) {
      if (!hasStart[static_cast<size_t>(a)]) continue;
      containment.ForEachHolder(start[static_cast<size_t>(a)], [&](int j, int c) {
        if (j == a) return;
        if (c == kPointInside) {
          enclosed[static_cast<size_t>(j)].push_back(a);
          ++enclosers[static_cast<size_t>(a)];
        } else if (c == kPointOnBoundary) {
          touching[static_cast<size_t>(j)].push_back(a);
        }
      });
    }
  }
  std::vector<uint8_t> waiting(static_cast<size_t>(count), 1);
  auto leave = [&](int k) {
    waiting[static_cast<size_t>(k)] = 0;
    for (int a : enclosed[static_cast<size_t>(k)]) --enclosers[static_cast<size_t>(a)];
  };
  std::vector<int> islands;
  for (int o = 0; o < count; ++o) {
    if (!waiting[static_cast<size_t>(o)]) continue;
    GeoLoop* O = keys[static_cast<size_t>(o)].loop;
    leave(o);
    ListRemoveNode(loops, keys[static_cast<size_t>(o)].node);
    OrientLoop(O, true);
    GeoList* members = ListNew();
    if (!members) {
      FreeLoop(O);
      continue;
    }
    ListAppend(members, O);
    // Immediacy is decided against every loop still waiting before any island is taken.
    islands.clear();
    auto immediate = [&](int a) {
      return waiting[static_cast<size_t>(a)] && enclosers[static_cast<size_t>(a)] == 0 &&
             hasStart[static_cast<size_t>(a)] && keys[static_cast<size_t>(a)].x >= O->box.xmin;
    };
    if (LoopOrientation(O) == kLoopCcw) {
      for (const auto* list :
           {&enclosed[static_cast<size_t>(o)], &touching[static_cast<size_t>(o)]})
        for (int a : *list)
          if (immediate(a)) islands.push_back(a);
      std::sort(islands.begin(), islands.end());
      islands.erase(std::unique(islands.begin(), islands.end()), islands.end());
    } else {
      // An outer loop too flat to turn counter-clockwise takes what lies outside it: asked of
      // every loop waiting, as the answers above do not tell.
      for (int a = o + 1; a < count; ++a) {
        if (!immediate(a)) continue;
        const int c = ClassifyPointInOrientedLoop(O, start[static_cast<size_t>(a)], false);
        if (c == kPointInside || c == kPointOnBoundary) islands.push_back(a);
      }
    }
    for (int a : islands) {
      GeoLoop* l = keys[static_cast<size_t>(a)].loop;
      OrientLoop(l, false);
      ListAppend(members, l);
      ListRemoveNode(loops, keys[static_cast<size_t>(a)].node);
    }
    for (int a : islands) leave(a);
    GeoRegion* r = NewRegion(members);
    if (!r || !ListAppend(regions, r)) {
      if (r) FreeRegion(r);
      else FreeLoopList(members);
    }
  }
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
// changed it (Changed). The distance is measured only when asked for (0 otherwise). Where
// leaveMet asks, a joint whose ends already meet exactly is left as it is.
double ConnectEdgePairLater(GeoEdge* a, GeoEdge* b, bool* Changed, bool measure, bool leaveMet = false) {
  const double d = measure ? JointGap(a, b) : 0;
  if (leaveMet) {
    GeoPoint e, s;
    if (EdgeEndPoint(a, &e) && EdgeStartPoint(b, &s) && e.x == s.x && e.y == s.y) {
      *Changed = false;
      return d;
    }
  }
  bool joined;
  *Changed = a && b && a->curve && b->curve &&
             ConnectCurvesKeepingBoxes(a->curve, a->sense, b->curve, b->sense, &joined);
  return d;
}

double ConnectEdges(GeoList* edges, double gap, bool measure, bool leaveMet = false) {
  if (!edges) return 0;
  RemoveShortEdges(edges, GeoTolerance);
  double largest = 0;
  // Each curve's box is made as soon as its last joint is: while the walk still holds it, and
  // for the first edge (whose other joint closes the loop) and the last at the end.
  GeoListNode* firstNode = ListFirst(edges);
  bool firstChanged = false, changedBefore = false;
  for (GeoListNode* n = firstNode; n && ListNext(n); n = ListNext(n)) {
    bool changed;
    largest = std::max(largest, ConnectEdgePairLater(NodeEdge(n), NodeEdge(ListNext(n)), &changed, measure, leaveMet));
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
    largest = std::max(largest, ConnectEdgePairLater(last, first, &closingChanged, measure, leaveMet));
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

void JoinLoopEdgesApart(GeoLoop* loop, double gap) {
  if (!loop || (loop->flags & LoopEndsConnected)) return;
  ConnectEdges(loop->edges, gap, false, true);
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
