// Loop repairs and simple shapes.
#include "geomkernel/loops/LoopRepairs.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>
#include <initializer_list>

#include "geomkernel/curves/CurveConstruct.h"
#include "geomkernel/curves/CurveIntersect.h"
#include "geomkernel/curves/CurveIntersection.h"
#include "geomkernel/curves/CurveQueries.h"
#include "geomkernel/curves/CurveSupport.h"
#include "geomkernel/loops/LoopChaining.h"
#include "geomkernel/loops/LoopEdits.h"
#include "geomkernel/loops/LoopIntersections.h"
#include "geomkernel/numerics/GeoTolerance.h"

namespace orvel {

// Smooths the joint between two arc edges whose tangents almost agree, by moving the shared point
// and rebuilding both arcs through it. The new arcs keep their outer ends and the mid points
// sampled in that pass, so each pass bends them slightly and the joint must be measured again.
// Returns true for joints it leaves alone as well: a null edge, a curve that is no arc, or a real
// corner. False means that a point, tangent or arc could not be computed or that the passes ran
// out.
bool RepairArcJoin(GeoEdge* a, GeoEdge* b) {
  if (!a || !b || !IsArcCurve(a->curve) || !IsArcCurve(b->curve)) return true;
  // The replacement arcs below are built from edge start to edge end, so both edges must run along
  // their curves before any curve is swapped. With a sense of -1 left in place, the new arc would
  // be traversed backwards.
  for (GeoEdge* e : {a, b}) {
    if (e->sense < 0) {
      ReverseCurve(e->curve);
      e->sense = 1;
    }
  }
  GeoPoint P, T1, T2;
  auto evaluate = [&](double* d) {
    if (!EdgeEndPointTangent(a, &P, &T1) || !EdgeStartTangent(b, &T2)) return false;
    if (!NormaliseVector(T1, &T1) || !NormaliseVector(T2, &T2)) return false;
    *d = std::fabs(1 - DotProduct(T1, T2));
    return true;
  };
  double d;
  if (!evaluate(&d) || d >= GeoResolution) return true;
  double moved = 1.0;
  for (int it = 0; moved > GeoResolution; ++it) {
    if (it >= kMaxArcJoinIterations) return false;
    if (!evaluate(&d)) return false;
    // The first pass has already been checked above; later on, a joint that has drifted out of the
    // nearly smooth range ends the repair with the arcs as they are.
    if (it > 0 && d >= GeoResolution) break;
    // The joint moves by half the difference of the unit tangents. With T1 = (1, 0) and T2 close
    // to (1, 0.001), M lies about 0.0005 above P; equal tangents give M = P, which ends the loop
    // after this pass.
    GeoPoint M{P.x + (T2.x - T1.x) / 2, P.y + (T2.y - T1.y) / 2};
    GeoPoint as, am, bm, be;
    if (!EdgeStartPoint(a, &as) || !EdgeMidPoint(a, &am) || !EdgeMidPoint(b, &bm) ||
        !EdgeEndPoint(b, &be))
      return false;
    GeoCurve* na = NewArcCurveThreePoints(as, am, M);
    GeoCurve* nb = NewArcCurveThreePoints(M, bm, be);
    // Both arcs must exist before either old curve is freed, so a failure leaves the two edges
    // with the curves they had at the start of this pass.
    if (!na || !nb) {
      FreeCurve(na);
      FreeCurve(nb);
      return false;
    }
    FreeCurve(a->curve);
    FreeCurve(b->curve);
    a->curve = na;
    b->curve = nb;
    moved = PointDistance2(P, M);
  }
  return true;
}

// Runs along each loop's edges in order, so a joint sees the arcs already rebuilt for the joint
// before it. Results of single repairs are ignored: a joint that fails does not stop the others.
void RepairArcJoins(GeoList* regions) {
  for (GeoListNode* rn = ListFirst(regions); rn; rn = ListNext(rn)) {
    for (GeoListNode* ln = ListFirst(NodeRegion(rn)->loops); ln; ln = ListNext(ln)) {
      GeoLoop* l = NodeLoop(ln);
      for (GeoListNode* n = ListFirst(l->edges); n && ListNext(n); n = ListNext(n))
        RepairArcJoin(NodeEdge(n), NodeEdge(ListNext(n)));
      // The pair across the loop's start exists only in a closed loop, and with a single edge it
      // would pair that edge with itself.
      if (l->closed && ListCount(l->edges) > 1) RepairArcJoin(LoopLastEdge(l), LoopFirstEdge(l));
      UpdateLoopBox(l);
    }
  }
}

// Joins neighbouring line edges whose three points S, M and E lie level within GeoTolerance, and
// tells whether anything was joined. M is dropped, so lines that double back collapse too: x
// running 0 to 10 and back to 5 becomes 0 to 5. The pair of last and first edge is not considered.
bool MergeHorizontalLines(GeoLoop* loop) {
  if (!loop) return false;
  bool any = false;
  for (bool merged = true; merged;) {
    merged = false;
    for (GeoListNode* n = ListFirst(loop->edges); n && ListNext(n);) {
      GeoEdge* A = NodeEdge(n);
      GeoListNode* nb = ListNext(n);
      GeoEdge* B = NodeEdge(nb);
      GeoPoint S, M, E;
      if (IsLineCurve(A->curve) && IsLineCurve(B->curve) && EdgeStartPoint(A, &S) &&
          EdgeEndPoint(A, &M) && EdgeEndPoint(B, &E) && std::fabs(S.y - M.y) <= GeoTolerance &&
          std::fabs(M.y - E.y) <= GeoTolerance) {
        GeoCurve* line = NewLineCurve(S, E);
        GeoEdge* e = line ? NewEdge(loop, line, 1) : nullptr;
        if (!e) {
          // Without a new edge the pair stays as it was, and since merged is not set here, a
          // lasting failure cannot keep the passes going.
          FreeCurve(line);
          n = nb;
          continue;
        }
        // The joined edge carries the marks of both, unlike TryMergeLines, which keeps only the
        // common ones.
        e->flags = A->flags | B->flags;
        // The new edge takes over B's node and A's node goes, so the list order holds. The walk
        // resumes behind it; a longer level run is finished by the next pass.
        nb->data = e;
        ListRemoveNode(loop->edges, n);
        FreeEdge(A);
        FreeEdge(B);
        merged = any = true;
        n = ListNext(nb);
        continue;
      }
      n = nb;
    }
  }
  return any;
}

// Stretches A over B when both are lines and the point between them lies on the line from A's
// start to B's end. B itself is not touched: after true, the caller must take it out of the loop
// and free it.
bool TryMergeLines(GeoEdge* A, GeoEdge* B) {
  if (!A || !B || !IsLineCurve(A->curve) || !IsLineCurve(B->curve)) return false;
  // Lines carrying opposite side marks stay apart, since one edge could not stand for both sides.
  if (((A->flags & SideMark1) && (B->flags & SideMark2)) ||
      ((A->flags & SideMark2) && (B->flags & SideMark1)))
    return false;
  GeoPoint S, M, E, F;
  if (!EdgeStartPoint(A, &S) || !EdgeEndPoint(A, &M) || !EdgeEndPoint(B, &E)) return false;
  // A line that returns to its start leaves no direction to project M on.
  if (PointsCoincide(S, E)) return false;
  // F is the foot of M on the line S to E. For S = (0, 0), M = (5, 1), E = (10, 0) it is (5, 0),
  // one unit from M, so these lines stay separate.
  ProjectParam(S, E, M, &F);
  if (!PointsCoincide(M, F)) return false;
  MoveEdgeEnd(A, E);
  // A flag survives only if both lines had it, so the grown edge claims nothing that holds for
  // just a part of it.
  A->flags &= B->flags;
  return true;
}

void MergeCollinearLines(GeoRegion* region) {
  if (!region) return;
  for (GeoListNode* ln = ListFirst(region->loops); ln; ln = ListNext(ln)) {
    GeoLoop* l = NodeLoop(ln);
    // Every merge removes an edge, so the passes end after at most the edge count.
    for (bool again = true; again;) {
      again = false;
      // After a merge the walk goes on after the absorbed edge: the grown edge meets its new
      // neighbour only in the next pass.
      for (GeoListNode* n = ListFirst(l->edges); n && ListNext(n);) {
        GeoListNode* nb = ListNext(n);
        if (TryMergeLines(NodeEdge(n), NodeEdge(nb))) {
          // The walk has to step past nb before its node is removed.
          n = ListNext(nb);
          FreeEdge(NodeEdge(nb));
          ListRemoveNode(l->edges, nb);
          again = true;
        } else {
          n = nb;
        }
      }
      GeoEdge* last = LoopLastEdge(l);
      GeoEdge* first = LoopFirstEdge(l);
      // Here the last edge grows over the first, so the loop afterwards starts at what was its
      // second edge. The test last != first keeps a lone edge from being merged with itself and
      // then freed.
      if (last && first && last != first && TryMergeLines(last, first)) {
        ListRemoveFirst(l->edges);
        FreeEdge(first);
        again = true;
      }
    }
    UpdateLoopBox(l);
    UpdateLoopClosed(l);
  }
}

// Lengthens an open loop by a straight line of length L at both ends, each along the tangent
// there. Null and closed loops are refused.
bool ExtendOpenLoop(GeoLoop* loop, double L) {
  if (!loop || loop->closed) return false;
  GeoPoint S, T;
  if (!LoopStartPointTangent(loop, &S, &T) || !NormaliseVector(T, &T)) return false;
  // Steps back against the start tangent: S = (0, 0), T = (1, 0) and L = 2 give (-2, 0).
  GeoPoint back{S.x - L * T.x, S.y - L * T.y};
  GeoCurve* c = NewLineCurve(S, back);
  // The line is drawn outwards from S but has to be travelled towards it, hence sense -1 and
  // insertion at the front.
  if (!c || !AddEdgeForCurve(loop, c, -1, TurnUnknown, false)) {
    FreeCurve(c);
    return false;
  }
  GeoPoint E;
  if (!LoopEndPointTangent(loop, &E, &T) || !NormaliseVector(T, &T)) return false;
  GeoPoint ahead{E.x + L * T.x, E.y + L * T.y};
  c = NewLineCurve(E, ahead);
  if (!c || !AddEdgeForCurve(loop, c, 1, TurnUnknown, true)) {
    FreeCurve(c);
    return false;
  }
  return true;
}

// Tries to close a loop whose ends lie within distance of each other, by running the last and
// first edge to a common crossing. A null, empty or already closed loop counts as done and gives
// true.
bool CloseLoopAtCrossing(GeoLoop* loop, double distance) {
  if (!loop || ListCount(loop->edges) == 0 || loop->closed) return true;
  GeoPoint S, E;
  LoopStartPoint(loop, &S);
  LoopEndPoint(loop, &E);
  if (PointDistance2(S, E) > distance) {
    loop->closed = 0;
    return false;
  }
  GeoEdge* last = LoopLastEdge(loop);
  GeoEdge* first = LoopFirstEdge(loop);
  GeoList* xs = ListNew();
  if (!xs) return false;
  IntersectCurvesRaw(last->curve, first->curve, xs);
  CurveIntersection* best = nullptr;
  double bestScore = 0;
  double lastEnd = EdgeEndParam(last).t, firstStart = EdgeStartParam(first).t;
  for (GeoListNode* n = ListFirst(xs); n; n = ListNext(n)) {
    auto* x = static_cast<CurveIntersection*>(ListData(n));
    // Of several crossings, the one that changes the two end parameters least wins. With lastEnd 5
    // and firstStart 0, a crossing at t1 = 5.1, t2 = -0.1 scores 0.2 and beats one at 3 and 1,
    // which scores 3.
    double score = std::fabs(lastEnd - x->t1) + std::fabs(firstStart - x->t2);
    if (!best || score < bestScore) {
      best = x;
      bestScore = score;
    }
  }
  bool any = best != nullptr;
  if (best && PointDistance2(best->pt, S) <= distance && PointDistance2(best->pt, E) <= distance) {
    // Only the two meeting ends move, both to the same crossing; the far ends of the edges keep
    // their parameters.
    CurveParam p1 = MakeParam(best->t1, best->j1), p2 = MakeParam(best->t2, best->j2);
    SetEdgeParams(last, nullptr, &p1);
    SetEdgeParams(first, &p2, nullptr);
  }
  ListFreeWith(xs, FreeIntersection);
  loop->closed = any ? 1 : 0;
  return any;
}

// Cuts a copy of the edge at the curve's extreme points along the axis and returns the pieces in
// travel order; the edge itself is unchanged. Null means that there is nothing to cut, or that a
// list could not be made, so callers keep the edge as it is. The caller owns the pieces.
GeoList* SplitEdgeAtAxisExtremes(const GeoEdge* edge, int axis) {
  if (!edge || !edge->curve) return nullptr;
  GeoList* extremes = ListNew();
  if (!extremes) return nullptr;
  CurveAxisExtremes(edge->curve, axis, extremes);
  double s = EdgeStartParam(edge).t, e = EdgeEndParam(edge).t;
  std::vector<CurveParam> splits;
  for (GeoListNode* n = ListFirst(extremes); n; n = ListNext(n)) {
    const CurveParam& p = static_cast<AxisExtreme*>(ListData(n))->param;
    // An extreme at an end of the edge would only split off a sliver, so it is passed over. The
    // distance is measured in the curve parameter.
    if (std::fabs(p.t - s) <= GeoTolerance || std::fabs(p.t - e) <= GeoTolerance) continue;
    splits.push_back(p);
  }
  ListFreeWith(extremes, FreeAxisExtreme);
  if (splits.empty()) return nullptr;
  bool up = edge->sense >= 0;
  // Splits are put in the direction of travel: on an edge of sense -1 running from 8 to 0, splits
  // 2 and 5 are taken as 5, 2 and give 8 to 5, 5 to 2 and 2 to 0.
  std::sort(splits.begin(), splits.end(),
            [up](const CurveParam& a, const CurveParam& b) { return up ? a.t < b.t : a.t > b.t; });
  GeoList* pieces = ListNew();
  if (!pieces) return nullptr;
  const CurveParam* prev = nullptr;
  for (size_t i = 0; i <= splits.size(); ++i) {
    // A null bound stands for the edge's own end, so k splits make k + 1 pieces.
    const CurveParam* next = i < splits.size() ? &splits[i] : nullptr;
    GeoEdge* piece = CopyEdgePart(edge, prev, next);
    if (piece && !ListAppend(pieces, piece)) FreeEdge(piece);
    prev = next;
  }
  return pieces;
}

// Replaces edges by their pieces from SplitEdgeAtAxisExtremes. A mask of 0 takes every edge,
// otherwise only edges sharing a flag with it.
void SplitLoopAtAxisExtremes(GeoLoop* loop, int axis, uint32_t mask) {
  if (!loop) return;
  for (GeoListNode* n = ListFirst(loop->edges); n;) {
    // Taken before the pieces go in, so the walk neither visits new pieces nor depends on n, which
    // is removed below.
    GeoListNode* next = ListNext(n);
    GeoEdge* e = NodeEdge(n);
    GeoList* pieces = (mask == 0 || (e->flags & mask)) ? SplitEdgeAtAxisExtremes(e, axis) : nullptr;
    if (pieces) {
      while (GeoListNode* p = ListFirst(pieces)) {
        GeoEdge* piece = NodeEdge(p);
        ListRemoveNode(pieces, p);
        // Node n stays in the list as the anchor until the last piece is placed; only then are it
        // and the old edge dropped.
        if (!InsertEdgeAtNode(loop, n, piece, true)) FreeEdge(piece);
      }
      ListFree(pieces);
      ListRemoveNode(loop->edges, n);
      FreeEdge(e);
    }
    n = next;
  }
  UpdateLoopBox(loop);
}

// Cuts the loop where it reaches furthest to either side of the given direction, by turning that
// direction onto the x axis and cutting at the extremes in y. With an angle of 90 degrees the cuts
// fall at the leftmost and rightmost points.
void SplitLoopAcrossDirection(GeoLoop* loop, double angle) {
  if (!loop || ListCount(loop->edges) == 0) return;
  // The centre is fixed before the first turn: the box changes with the rotation, and turning back
  // about another point would shift the loop.
  GeoPoint centre{(loop->box.xmin + loop->box.xmax) / 2, (loop->box.ymin + loop->box.ymax) / 2};
  RotateLoop(loop, centre, -angle);
  SplitLoopAtAxisExtremes(loop, 1, 0);
  RotateLoop(loop, centre, angle);
  UpdateLoopBox(loop);
}

namespace {

/// Appends a line edge a -> b with the flags to the list; false when out of memory.
bool AppendLineEdge(GeoList* edges, const GeoPoint& a, const GeoPoint& b, uint32_t flags) {
  GeoCurve* c = NewLineCurve(a, b);
  GeoEdge* e = c ? NewEdge(nullptr, c, 1) : nullptr;
  if (!e) {
    FreeCurve(c);
    return false;
  }
  e->flags = flags;
  if (!ListAppend(edges, e)) {
    FreeEdge(e);
    return false;
  }
  return true;
}

/// Appends RegionFromLoop(loop) to the list, or frees the loop.
bool AppendLoopRegion(GeoList* regions, GeoLoop* loop) {
  // Once the region exists it holds the loop, so a failed append frees the region alone; freeing
  // both would release the loop twice.
  GeoRegion* r = RegionFromLoop(loop);
  if (!r || !ListAppend(regions, r)) {
    if (r) FreeRegion(r);
    else FreeLoop(loop);
    return false;
  }
  return true;
}

}  // namespace

// Turns a path into closed counter-clockwise regions. A closed loop gives one region and leaves
// baseY unset. An open one is cut into arches standing on the horizontal line through its lowest
// point: (0, 3) to (2, 0) to (5, 4) has its base at y = 0 and gives one arch from x = 0 to 2 and
// one from 2 to 5. The argument is only copied; the caller owns the result.
GeoList* OpenLoopToRegions(const GeoLoop* loop, double* baseY) {
  GeoLoop* c = loop ? CopyLoop(loop, nullptr, nullptr) : nullptr;
  if (!c) return nullptr;
  GeoList* regions = ListNew();
  if (!regions) {
    FreeLoop(c);
    return nullptr;
  }
  if (c->closed) {
    OrientLoop(c, true);
    AppendLoopRegion(regions, c);
    return regions;
  }
  // After this cut no edge dips below its own ends, so the lowest y can be found from the end
  // points alone.
  SplitLoopAtAxisExtremes(c, 1, 0);
  GeoPoint p;
  LoopStartPoint(c, &p);
  double y0 = p.y;
  for (GeoListNode* n = ListFirst(c->edges); n; n = ListNext(n))
    if (EdgeEndPoint(NodeEdge(n), &p) && p.y < y0) y0 = p.y;
  if (baseY) *baseY = y0;
  const double tol = GeoTolerance;
  while (ListCount(c->edges) > 0) {
    GeoList* arch = ListNew();
    if (!arch) break;
    GeoPoint S, E;
    EdgeStartPoint(LoopFirstEdge(c), &S);
    GeoPoint P{S.x, y0};
    // Only a path that starts above the base needs this upright; later arches begin where the one
    // before touched down.
    if (std::fabs(S.y - y0) > tol) AppendLineEdge(arch, P, S, EdgeAddedLine);
    // Edges move into the arch until one comes back down to the base line.
    while (GeoListNode* n = ListFirst(c->edges)) {
      GeoEdge* e = NodeEdge(n);
      ListRemoveNode(c->edges, n);
      // The edge now belongs to the arch list and must not keep pointing at the copy it came from.
      e->owner = nullptr;
      if (!ListAppend(arch, e)) {
        FreeEdge(e);
        break;
      }
      if (EdgeEndPoint(e, &E) && std::fabs(E.y - y0) <= tol) break;
    }
    EdgeEndPoint(NodeEdge(ListLast(arch)), &E);
    GeoPoint Q{E.x, y0};
    if (std::fabs(E.y - y0) > tol) AppendLineEdge(arch, E, Q, EdgeAddedLine);
    // This flag is what OpenPathOfArch looks for. An arch whose feet share the same x gets no base
    // line.
    if (std::fabs(P.x - Q.x) > tol) AppendLineEdge(arch, Q, P, EdgeAddedLine | EdgeBaseline);
    GeoLoop* a = NewLoop(nullptr, arch);
    if (!a) {
      ListFreeWith(arch, FreeEdgeFn);
      break;
    }
    UpdateLoopClosed(a);
    // Orientation may reverse an arch, so its edges can run against the original path.
    OrientLoop(a, true);
    AppendLoopRegion(regions, a);
  }
  FreeLoop(c);
  return regions;
}

// Undoes the closing of an arch from OpenLoopToRegions: copies the edges from the one after the
// base line round to the one before it. Uprights added at the sides stay in the copy. Null when no
// edge is flagged as base line or the base line is the only edge.
GeoLoop* OpenPathOfArch(const GeoLoop* arch) {
  if (!arch) return nullptr;
  for (GeoListNode* n = ListFirst(arch->edges); n; n = ListNext(n)) {
    GeoEdge* base = NodeEdge(n);
    if (!(base->flags & EdgeBaseline)) continue;
    const GeoEdge* from = NextEdge(base);
    const GeoEdge* to = PrevEdge(base);
    if (!from || !to || from == base) return nullptr;
    return CopyLoop(arch, from, to);
  }
  return nullptr;
}

// Shortens the curve to its part beyond the region's boundary crossings at one end. With
// parameters 0 to 10 and crossings at 3 and 7, atStart leaves 7 to 10, otherwise 0 to 3 remains.
// Without an interior crossing the curve is unchanged and the result is false.
bool TrimCurveToRegionCrossing(GeoCurve* curve, const GeoRegion* region, bool atStart) {
  if (!curve || !region) return false;
  GeoList* hits = ListNew();
  if (!hits) return false;
  CurveRegionIntersections(curve, region, false, false, hits);
  const CurveIntersection* best = nullptr;
  // Crossings at the curve's own ends do not count, as they would cut nothing off or leave
  // nothing.
  double lo = curve->start.t + GeoResolution, hi = curve->end.t - GeoResolution;
  for (GeoListNode* n = ListFirst(hits); n; n = ListNext(n)) {
    const CurveIntersection* x = static_cast<IntersectionRef*>(ListData(n))->x;
    if (x->t1 <= lo || x->t1 >= hi) continue;
    if (!best || (atStart ? x->t1 > best->t1 : x->t1 < best->t1)) best = x;
  }
  if (best) {
    // The crossing belongs to the hit list, so its parameter is used before that list is freed.
    CurveParam p = MakeParam(best->t1, best->j1);
    if (atStart) SetCurveStart(curve, p);
    else SetCurveEnd(curve, p);
  }
  ListFreeWith(hits, FreeIntersectionRef);
  return best != nullptr;
}

// Follows a run of edges that double back on one another, starting at the given node or the first
// edge, and returns one new curve for the run, owned by the caller. Lines running 0 to 10, back to
// 4 and on to 6 become 0 to 6. If the first joint is no fold, the run is just the starting edge;
// an edge neither line nor arc is copied as it is.
GeoCurve* MergedCurveOfFoldedRun(const GeoLoop* loop, GeoListNode* start, double angleTolerance) {
  if (!loop) return nullptr;
  GeoListNode* node = start ? start : ListFirst(loop->edges);
  if (!node) return nullptr;
  GeoEdge* e0 = NodeEdge(node);
  bool lineRun = IsLineCurve(e0->curve);
  if (!lineRun && !IsArcCurve(e0->curve)) return CopyCurve(e0->curve);
  GeoPoint S, E, M{0, 0}, centre{0, 0};
  EdgeStartPoint(e0, &S);
  EdgeEndPoint(e0, &E);
  if (!lineRun) {
    EdgeMidPoint(e0, &M);
    ArcCurveCentre(e0->curve, &centre);
  }
  GeoEdge* cur = e0;
  for (GeoListNode* n = ListNextCyclic(node, loop->edges); ; n = ListNextCyclic(n, loop->edges)) {
    GeoEdge* next = NodeEdge(n);
    GeoPoint tIn, tOut;
    if (!EdgeEndTangent(cur, &tIn) || !EdgeStartTangent(next, &tOut)) break;
    // A fold shows as tangents half a turn apart; a smooth joint or an ordinary corner ends the
    // run.
    if (std::fabs(AngleBetween(tIn, tOut) - std::numbers::pi) > angleTolerance) break;
    if (lineRun) {
      if (!IsLineCurve(next->curve)) break;
    } else {
      GeoPoint c2;
      // Arcs belong to the same run only about a common centre.
      if (!IsArcCurve(next->curve) || !ArcCurveCentre(next->curve, &c2) || !PointsCoincide(centre, c2))
        break;
    }
    EdgeEndPoint(next, &E);
    if (n == node) return nullptr;  // the whole loop folds onto itself
    cur = next;
  }
  if (lineRun) return NewLineCurve(S, E);
  if (PointsCoincide(S, E)) return NewCircleCurveThrough(centre, S);
  return NewArcCurveThreePoints(S, M, E);
}

namespace {
GeoList* PolygonCurves(const GeoPoint* pts, int n) {
  GeoList* curves = ListNew();
  if (!curves) return nullptr;
  for (int i = 0; i < n; ++i) {
    // The index wraps so that the last point joins the first: three points give 0-1, 1-2 and 2-0.
    GeoCurve* c = NewLineCurve(pts[i], pts[(i + 1) % n]);
    if (!c || !ListAppend(curves, c)) {
      FreeCurve(c);
      ListFreeWith(curves, FreeCurveFn);
      return nullptr;
    }
  }
  return curves;
}

void RectangleCorners(const GeoPoint* origin, double a, double b, double q, GeoPoint out[4]) {
  // A null origin puts the first corner at (0, 0).
  GeoPoint O = origin ? *origin : GeoPoint{0, 0};
  double c = std::cos(q), s = std::sin(q);
  out[0] = O;
  out[1] = GeoPoint{O.x + a * c, O.y + b * s};
  out[2] = GeoPoint{O.x + a * c - a * s, O.y + b * s + b * c};
  out[3] = GeoPoint{O.x - a * s, O.y + b * c};
}
}  // namespace

// Curves the chaining leaves over are the caller's concern in the original; here the shape
// constructors own the curves they made, so left-overs are freed rather than leaked.
GeoRegion* PolygonRegion(const GeoPoint* points, int n) {
  // Two points are accepted and give a line out and the same line back.
  if (!points || n < 2) return nullptr;
  GeoList* curves = PolygonCurves(points, n);
  if (!curves) return nullptr;
  GeoRegion* r = RegionFromCurves(curves, nullptr, GeoTolerance);
  ListFreeWith(curves, FreeCurveFn);
  return r;
}

GeoLoop* PolygonLoop(const GeoPoint* points, int n) {
  if (!points || n < 2) return nullptr;
  GeoList* curves = PolygonCurves(points, n);
  if (!curves) return nullptr;
  GeoLoop* l = BuildLoopFromCurves(nullptr, curves, nullptr, GeoTolerance);
  ListFreeWith(curves, FreeCurveFn);
  return l;
}

GeoRegion* RectangleRegion(const GeoPoint* origin, double a, double b, double angle) {
  GeoPoint c[4];
  RectangleCorners(origin, a, b, angle, c);
  return PolygonRegion(c, 4);
}

GeoLoop* RectangleLoop(const GeoPoint* origin, double a, double b, double angle) {
  GeoPoint c[4];
  RectangleCorners(origin, a, b, angle, c);
  return PolygonLoop(c, 4);
}

GeoRegion* CircleRegion(const GeoPoint& centre, double radius) {
  GeoList* curves = ListNew();
  GeoCurve* c = NewCircleCurve(centre, radius);
  // On this path the curve is not in the list, so it is freed by itself and the list without
  // contents.
  if (!curves || !c || !ListAppend(curves, c)) {
    FreeCurve(c);
    ListFree(curves);
    return nullptr;
  }
  GeoRegion* r = RegionFromCurves(curves, nullptr, GeoTolerance);
  ListFreeWith(curves, FreeCurveFn);
  return r;
}

GeoLoop* CircleLoop(const GeoPoint& centre, double radius) {
  // Built by the chaining like every other shape, so the loop comes out with its ends marked
  // connected; the chaining keeps the full circle as one edge.
  GeoList* curves = ListNew();
  GeoCurve* c = NewCircleCurve(centre, radius);
  if (!curves || !c || !ListAppend(curves, c)) {
    FreeCurve(c);
    ListFree(curves);
    return nullptr;
  }
  GeoLoop* l = BuildLoopFromCurves(nullptr, curves, nullptr, GeoTolerance);
  ListFreeWith(curves, FreeCurveFn);
  return l;
}

}  // namespace orvel
