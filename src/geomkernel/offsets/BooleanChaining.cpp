// Chaining the pieces a Boolean keeps: the plain chaining first, and where it ran a loop astray,
// the pieces of that loop again, each the way the result runs along it.
#include "geomkernel/offsets/BooleanChaining.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "geomkernel/curves/CurveOps.h"
#include "geomkernel/loops/LoopChaining.h"
#include "geomkernel/loops/LoopEdits.h"
#include "geomkernel/numerics/GeoTolerance.h"
#include "geomkernel/numerics/PointGrid.h"

namespace orvel {

namespace {

using CurveSenses = std::unordered_map<const GeoCurve*, int>;

// Whether every edge of the loop runs its curve the way the result runs along it, or every edge
// the other way (a loop the chaining made backwards, which orienting turns round).
bool RunsOneWay(const GeoLoop* loop, const CurveSenses& senses) {
  int way = 0;
  for (GeoListNode* n = ListFirst(loop->edges); n; n = ListNext(n)) {
    const GeoEdge* e = NodeEdge(n);
    const auto it = senses.find(e->curve);
    if (it == senses.end()) return false;
    const int w = e->sense * it->second;
    if (way == 0)
      way = w;
    else if (w != way)
      return false;
  }
  return true;
}

// How far apart the pieces at a broken joint may lie, as a fraction of the size of what is
// chained: where curves nearly touch, the crossing each pair of them makes is found on its own,
// and the finds can lie apart by about the square root of the rounding times the curves' radius
// (the slivers between them are too thin to keep).
constexpr double kLooseJoint = 1e-7;

// The curves of the list joined end to start into loops appended to `loops`, each curve run in
// its sense: from the first curve left, each next curve starts where the chain ends. Where
// several do (the result touches itself there), the one turning most to the left follows, so
// that the chain goes round the piece of the result on its left and never crosses itself. Where
// none does within the gap, the chain closes, or goes on with the nearest start, within `loose`
// (a joint found apart from both sides). The curves taken leave the list; a chain that finds no
// next curve is appended open.
void ChainFollowingSenses(GeoList* curves, const CurveSenses& senses, double gap, double loose,
                          GeoList* loops) {
  struct Run {
    GeoListNode* node;
    int sense;
    GeoPoint start, startDir, end, endDir;
    bool taken;
  };
  std::vector<Run> runs;
  std::vector<GeoPoint> starts;
  for (GeoListNode* n = ListFirst(curves); n; n = ListNext(n)) {
    const auto known = senses.find(NodeCurve(n));
    Run r{n, known != senses.end() ? known->second : 1, {}, {}, {}, {}, false};
    GeoPoint a, ta, b, tb;
    if (!CurveStartPointTangent(NodeCurve(n), &a, &ta) ||
        !CurveEndPointTangent(NodeCurve(n), &b, &tb)) {
      r.taken = true;  // a curve without ends joins nothing
      a = b = GeoPoint{NAN, NAN};
    }
    if (r.sense > 0) {
      r.start = a, r.startDir = ta, r.end = b, r.endDir = tb;
    } else {
      r.start = b, r.end = a;
      NegateVector(tb, &r.startDir);
      NegateVector(ta, &r.endDir);
    }
    runs.push_back(r);
    starts.push_back(r.taken ? GeoPoint{NAN, NAN} : r.start);
  }
  const double g = std::max(gap, GeoTolerance);
  loose = std::max(loose, g);
  const PointGrid grid(starts, loose);
  for (Run& first : runs) {
    if (first.taken) continue;
    GeoLoop* loop = NewLoop(nullptr, nullptr);
    if (!loop) return;
    Run* last = &first;
    const GeoPoint S = first.start;
    double joint = g;  // the widest gap joined, which the closing joint may have too
    bool closed = false;
    for (;;) {
      if (!AddEdgeForCurve(loop, NodeCurve(last->node), last->sense, TurnUnknown, true)) break;
      last->taken = true;
      ListRemoveNode(curves, last->node);
      const double toStart = PointDistance2(S, last->end);
      if (toStart <= g) {
        closed = true;
        break;
      }
      Run* next = nullptr;
      double bestTurn = 0;
      grid.Near(last->end, [&](int i) {
        Run& r = runs[static_cast<size_t>(i)];
        if (r.taken || PointDistance2(r.start, last->end) > g) return;
        const double turn = std::atan2(CrossProduct(last->endDir, r.startDir),
                                       DotProduct(last->endDir, r.startDir));
        if (!next || turn > bestTurn || (turn == bestTurn && &r < next)) {
          next = &r;
          bestTurn = turn;
        }
      });
      if (!next) {
        // A broken joint: the nearest start within the loose gap, unless the start of the chain
        // is nearer.
        double nearest = toStart <= loose ? toStart : INFINITY;
        grid.Near(last->end, [&](int i) {
          Run& r = runs[static_cast<size_t>(i)];
          const double d = PointDistance2(r.start, last->end);
          if (!r.taken && d <= loose && (d < nearest || (d == nearest && next && &r < next))) {
            next = &r;
            nearest = d;
          }
        });
        joint = std::max(joint, std::min(nearest, loose));
        if (!next && toStart <= loose) closed = true;
      }
      if (!next) break;
      last = next;
    }
    loop->closed = closed ? 1 : 0;
    ConnectLoopEdges(loop, joint);
    if (ListCount(loop->edges) == 0 || !ListAppend(loops, loop)) FreeLoop(loop);
  }
}

}  // namespace

GeoList* ChainKeptCurves(const std::vector<KeptCurve>& kept, GeoList* out) {
  const double gap = 10 * GeoResolution;
  GeoList* curves = ListNew();
  if (!curves) {
    for (const KeptCurve& k : kept) FreeCurve(k.curve);
    return nullptr;
  }
  // The list normalised curve by curve, so that each part of a split curve keeps its sense.
  CurveSenses senses;
  bool ok = true;
  for (const KeptCurve& k : kept) {
    GeoList* one = ListNew();
    if (!one || !ListAppend(one, k.curve)) {
      ListFree(one);
      FreeCurve(k.curve);
      ok = false;
      continue;
    }
    NormaliseCurveList(one);
    for (GeoListNode* n = ListFirst(one); n; n = ListNext(n)) senses[NodeCurve(n)] = k.sense;
    ListConcat(curves, one);
    ListFree(one);
  }
  GeoList* loops =
      ok ? ChainCurvesIntoLoops(nullptr, curves, nullptr, false, 10 * GeoResolution) : nullptr;
  GeoList* again = loops ? ListNew() : nullptr;
  if (!again) {
    FreeLoopList(loops);
    ListFreeWith(curves, FreeCurveFn);
    return nullptr;
  }
  for (GeoListNode* n = ListFirst(loops); n;) {
    GeoListNode* next = ListNext(n);
    GeoLoop* l = NodeLoop(n);
    if (!l->closed || !RunsOneWay(l, senses)) {
      ListRemoveNode(loops, n);
      DissolveLoop(l, again);
    }
    n = next;
  }
  if (ListCount(again) > 0) {
    GeoBox box{INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (GeoListNode* n = ListFirst(again); n; n = ListNext(n)) BoxAddBox(&box, NodeCurve(n)->box);
    const double size = std::max(box.xmax - box.xmin, box.ymax - box.ymin);
    ChainFollowingSenses(again, senses, gap, std::isfinite(size) ? kLooseJoint * size : gap, loops);
  }
  for (GeoListNode* n = ListFirst(loops); n; n = ListNext(n)) OrientLoop(NodeLoop(n), true);
  NestLoops(loops, out);
  FreeLoopList(loops);  // the open loops take no part in the result
  ListFreeWith(again, FreeCurveFn);
  ListFreeWith(curves, FreeCurveFn);
  return out;
}

}  // namespace orvel
