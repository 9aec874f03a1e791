// Boundary clean-ups before Booleans.
#include "geomkernel/offsets/BooleanSnaps.h"

#include <numbers>

#include "geomkernel/curves/CurveSupport.h"
#include "geomkernel/loops/LoopChaining.h"
#include "geomkernel/numerics/GeoTolerance.h"
#include "geomkernel/offsets/RegionBoolean.h"

namespace orvel {

// Looks at each arc with its follower and drops the follower when it is smooth and tiny. The walk
// stays on the same arc after a removal, so a run of tiny arcs is absorbed one by one. At least
// two edges stay in the loop.
int ShortArcSmoothing(GeoLoop* loop) {
  if (!loop) return 0;
  const double res = GeoResolution;
  int removed = 0;
  for (GeoListNode* n = ListFirst(loop->edges); n && ListCount(loop->edges) > 2;) {
    GeoListNode* m = ListNext(n);
    if (!m && loop->closed) m = ListFirst(loop->edges);
    if (!m || m == n) break;
    GeoEdge* arc = NodeEdge(n);
    GeoEdge* next = NodeEdge(m);
    GeoPoint tIn, tOut;
    bool smooth = IsArcCurve(arc->curve) && IsArcCurve(next->curve) && EdgeEndTangent(arc, &tIn) &&
                  EdgeStartTangent(next, &tOut);
    if (smooth) {
      // The turn is compared near both 0 and a full turn: 359.5 degrees is a bend of half a degree
      // the other way and counts as smooth.
      double turn = AngleBetween(tIn, tOut);
      double arcLen = CurveLength(arc->curve), nextLen = CurveLength(next->curve);
      smooth = (turn < kSmoothTurn || turn > 2 * std::numbers::pi - kSmoothTurn) && arcLen > res &&
               nextLen < 0.01 * arcLen && nextLen < 5000 * res;
    }
    if (!smooth) {
      if (!ListNext(n)) break;
      n = ListNext(n);
      continue;
    }
    bool wrapped = m == ListFirst(loop->edges);
    ListRemoveNode(loop->edges, m);
    FreeEdge(next);
    ++removed;
    // When the removed edge was the loop's first, the arc is the last node, and the new first edge
    // becomes its neighbour.
    GeoListNode* after = ListNext(n) ? ListNext(n) : (loop->closed ? ListFirst(loop->edges) : nullptr);
    if (after && after != n) ConnectEdgePair(arc, NodeEdge(after));
    if (wrapped) break;  // the closing joint was the last one
  }
  if (removed) UpdateLoopBox(loop);
  return removed;
}

bool SnapEdgeEndToNearest(GeoEdge* a, GeoEdge* b, const GeoList* loops, double d) {
  GeoPoint joint;
  if (!a || !b || !EdgeEndPoint(a, &joint)) return false;
  // The search starts at ten times d, but the test after it accepts only a target nearer than d:
  // with d = 1, a foot 3 away is recorded and then rejected.
  double best = 10 * d;
  GeoPoint target{0, 0};
  for (GeoListNode* ln = ListFirst(loops); ln; ln = ListNext(ln)) {
    for (GeoListNode* n = ListFirst(NodeLoop(ln)->edges); n; n = ListNext(n)) {
      GeoEdge* e = NodeEdge(n);
      if (e == a || e == b) continue;
      GeoPoint s, foot;
      if (EdgeStartPoint(e, &s) && PointDistance2(joint, s) < best) {
        best = PointDistance2(joint, s);
        target = s;
      }
      if (EdgeProjectPoint(e, joint, nullptr, &foot) && PointDistance2(joint, foot) < best) {
        best = PointDistance2(joint, foot);
        target = foot;
      }
    }
  }
  if (best >= d) return false;
  // Both edges get the same target, so the joint stays closed.
  RebuildEdgeEnd(a, false, target);
  RebuildEdgeEnd(b, true, target);
  return true;
}

}  // namespace orvel
