// Raw offset of one loop into runs of offset edges with round corners.
#include "geomkernel/offsets/RawOffset.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "geomkernel/curves/CurveConstruct.h"
#include "geomkernel/curves/CurveIntersect.h"
#include "geomkernel/curves/CurveIntersection.h"
#include "geomkernel/curves/CurveMeasures.h"
#include "geomkernel/curves/CurveOffset.h"
#include "geomkernel/curves/CurveQueries.h"
#include "geomkernel/curves/CurveSupport.h"
#include "geomkernel/loops/LoopChaining.h"
#include "geomkernel/loops/LoopRepairs.h"
#include "geomkernel/numerics/GeoTolerance.h"

namespace orvel {

namespace {

// Times GeoTolerance: how near a broken offset run's chain must come to itself to close there.
constexpr double kCloseAtCrossingTolerances = 10;

double DistanceOf(const GeoList* overrides, const void* key, double d) {
  double out = d;
  FindOffsetOverride(overrides, key, d, &out);
  return out;
}

bool UnitEndTangent(const GeoEdge* e, GeoPoint* t) { return EdgeEndTangent(e, t) && NormaliseVector(*t, t); }
bool UnitStartTangent(const GeoEdge* e, GeoPoint* t) { return EdgeStartTangent(e, t) && NormaliseVector(*t, t); }

GeoEdge* NewCapEdge(const GeoPoint& p, const GeoPoint& tin, const GeoPoint& tout) {
  GeoCurve* c = NewPointCurve(p, tin, tout);
  if (!c) return nullptr;
  GeoEdge* e = NewEdge(nullptr, c, 1);
  if (!e) {
    FreeCurve(c);
    return nullptr;
  }
  e->transition = TurnSmooth;
  e->flags = EdgeCapFlag;
  return e;
}

// Appends the lines of a point polygon to the list.
bool AppendPolygonLines(const GeoPoint* pts, int n, GeoList* out) {
  for (int i = 1; i < n; ++i) {
    GeoCurve* l = NewLineCurve(pts[i - 1], pts[i]);
    if (!l || !ListAppend(out, l)) {
      FreeCurve(l);
      return false;
    }
  }
  return true;
}

}  // namespace

GeoList* CopyEdgesForOffset(const GeoLoop* loop, double d, const GeoList* overrides,
                            GeoList** copyOverrides) {
  GeoList* out = ListNew();
  if (!out) return nullptr;
  for (GeoListNode* n = ListFirst(loop->edges); n; n = ListNext(n)) {
    GeoEdge* src = NodeEdge(n);
    GeoEdge* c = CopyEdge(src);
    if (!c || !ListAppend(out, c)) {
      FreeEdge(c);
      ListFreeWith(out, FreeEdgeFn);
      return nullptr;
    }
    c->owner = nullptr;
    double od;
    if (copyOverrides && FindOffsetOverride(overrides, src, d, &od))
      AddOffsetOverride(c, nullptr, od, copyOverrides);
  }
  GeoPoint s, e;
  bool closed = LoopStartPoint(loop, &s) && LoopEndPoint(loop, &e) && PointsCoincide(s, e);
  if (!closed && !AddRoundCaps(d, copyOverrides, out)) {
    ListFreeWith(out, FreeEdgeFn);
    return nullptr;
  }
  return out;
}

bool AddRoundCaps(double d, GeoList** copyOverrides, GeoList* edges) {
  GeoEdge* first = static_cast<GeoEdge*>(ListFirstData(edges));
  GeoEdge* last = static_cast<GeoEdge*>(ListLastData(edges));
  if (!first || !last) return false;
  GeoPoint P, t, nt;
  if (!EdgeStartPointTangent(first, &P, &t)) return false;
  NegateVector(t, &nt);
  GeoEdge* sc = NewCapEdge(P, nt, t);
  if (!sc || !ListInsertAfter(edges, nullptr, sc)) {
    FreeEdge(sc);
    return false;
  }
  if (!EdgeEndPointTangent(last, &P, &t)) return false;
  NegateVector(t, &nt);
  GeoEdge* ec = NewCapEdge(P, t, nt);
  if (!ec || !ListAppend(edges, ec)) {
    FreeEdge(ec);
    return false;
  }
  last->transition = TurnSmooth;
  if (copyOverrides) {
    double od;
    if (FindOffsetOverride(*copyOverrides, first, d, &od)) AddOffsetOverride(sc, nullptr, od, copyOverrides);
    if (FindOffsetOverride(*copyOverrides, last, d, &od)) AddOffsetOverride(ec, nullptr, od, copyOverrides);
  }
  return true;
}

namespace {
// The signed curvatures of e at its end and f at its start, each along its own travel.
void JointCurvatures(const GeoEdge* e, const GeoEdge* f, double* k1, double* k2) {
  *k1 = 0;
  *k2 = 0;
  EdgeCurveCurvature(e, EdgeEndParam(e), k1);
  EdgeCurveCurvature(f, EdgeStartParam(f), k2);
  if (e->sense < 0) *k1 = -*k1;
  if (f->sense < 0) *k2 = -*k2;
}

// The turn at a cusp, where f sets off back along e: the curvatures tell on which side f
// leaves e.
uint8_t CuspTurn(const GeoEdge* e, const GeoEdge* f) {
  double k1, k2;
  JointCurvatures(e, f, &k1, &k2);
  int s1 = std::fabs(k1) <= GeoTolerance ? 0 : (k1 > 0 ? 1 : -1);
  int s2 = std::fabs(k2) <= GeoTolerance ? 0 : (k2 > 0 ? 1 : -1);
  if (s1 == -1) return (s2 == 1 && std::fabs(k1) < std::fabs(k2)) ? TurnRight : TurnLeft;
  return (s2 == -1 && std::fabs(k1) <= std::fabs(k2)) ? TurnLeft : TurnRight;
}

// Whether f, setting off nearly back along e (sine c of its turn), bends across e again
// within both edges: the joint is then the tip of a fold thinner than its edges, whose sides
// cross next to it, and it turns as the cusp it nearly is. Read by the sign of c alone, such a
// tip turned the wrong way round: its offset pieces, which a turn that way expects to cross
// one another, passed each other by and the raw offset stayed open. The sides part at the
// angle -c from e's reverse and close at the sum of the curvatures; they meet again about
// 2c / (k1 + k2) along.
bool FoldsBackWithin(const GeoEdge* e, const GeoEdge* f, double c) {
  double k1, k2;
  JointCurvatures(e, f, &k1, &k2);
  const double closing = k1 + k2;
  if (!(c * closing > 0)) return false;
  const double meet = 2 * c / closing;
  if (!(meet < CurveLength(e->curve) && meet < CurveLength(f->curve))) return false;
  // Within the merge distance of the joint no crossing can be told from the joint itself: the
  // tip is a cusp to within that distance, and the estimate stands.
  const double merge = GeoMergeFactor * GeoTolerance;
  if (meet <= merge) return true;
  // The estimate holds for a slight fold; where the turn is wide, or the edges close at their far
  // ends (a loop of two, a lens), it is asked whether they cross within both, off their ends.
  GeoPoint ends[4];
  if (!EdgeStartPoint(e, &ends[0]) || !EdgeEndPoint(e, &ends[1]) || !EdgeStartPoint(f, &ends[2]) ||
      !EdgeEndPoint(f, &ends[3]))
    return true;
  GeoList* xs = ListNew();
  if (!xs) return true;
  IntersectCurves(e->curve, f->curve, xs);
  bool within = false;
  for (GeoListNode* n = ListFirst(xs); n && !within; n = ListNext(n)) {
    const GeoPoint& p = static_cast<const CurveIntersection*>(ListData(n))->pt;
    within = std::all_of(std::begin(ends), std::end(ends),
                         [&](const GeoPoint& q) { return PointDistance2(p, q) > merge; });
  }
  ListFreeWith(xs, FreeIntersection);
  return within;
}
}  // namespace

namespace {
// JoinTransition, with e's unit end tangent already known where knownTe is given.
uint8_t JoinTransitionAfter(GeoEdge* e, const GeoPoint* knownTe, GeoEdge* f, GeoPoint* outTe, GeoPoint* outTf) {
  GeoPoint te{1, 0}, tf{1, 0};
  if (knownTe) te = *knownTe;
  else UnitEndTangent(e, &te);
  UnitStartTangent(f, &tf);
  if (outTe) *outTe = te;
  if (outTf) *outTf = tf;
  e->transition = OffsetTurn(e, f, te, tf);
  return e->transition;
}

// InsertCornerEdge, with e's unit end tangent already known where knownTe is given; f's unit
// start tangent is left in tf.
uint8_t InsertCornerEdgeAfter(GeoEdge* e, const GeoPoint* knownTe, GeoEdge* f, GeoListNode* fNode,
                              GeoList* edges, bool equalDistances, GeoPoint* outTf) {
  GeoPoint te, tf;
  uint8_t r = JoinTransitionAfter(e, knownTe, f, &te, &tf);
  *outTf = tf;
  if (r != TurnLeft || !equalDistances) return r;
  GeoPoint pe, pf, mid;
  if (!EdgeEndPoint(e, &pe) || !EdgeStartPoint(f, &pf)) return r;
  MidPoint(pe, pf, &mid);
  GeoCurve* c = NewPointCurve(mid, te, tf);
  if (!c) return r;
  GeoEdge* corner = NewEdge(e->owner, c, 1);
  if (!corner) {
    FreeCurve(c);
    return r;
  }
  corner->transition = TurnSmooth;
  if ((e->flags & SideMark1) && (f->flags & SideMark1)) corner->flags = SideMark1;
  else if ((e->flags & SideMark2) || (f->flags & SideMark2)) corner->flags = SideMark2;
  if (!ListInsertBefore(edges, fNode, corner)) FreeEdge(corner);
  return r;
}
}  // namespace

uint8_t OffsetTurn(const GeoEdge* e, const GeoEdge* f, const GeoPoint& te, const GeoPoint& tf) {
  const double c = te.x * tf.y - te.y * tf.x;
  if (IsPointCurve(e->curve) || IsPointCurve(f->curve)) return TurnSmooth;
  if (std::fabs(c) <= GeoResolution) return DotProduct(te, tf) >= 0 ? TurnSmooth : CuspTurn(e, f);
  if (DotProduct(te, tf) < 0 && FoldsBackWithin(e, f, c)) return CuspTurn(e, f);
  return c > 0 ? TurnLeft : TurnRight;
}

uint8_t JoinTransition(GeoEdge* e, GeoEdge* f, GeoPoint* outTe, GeoPoint* outTf) {
  return JoinTransitionAfter(e, nullptr, f, outTe, outTf);
}

GeoList* SplitIntoOffsetRuns(const GeoLoop* loop, GeoList* edges, double d,
                             const GeoList* copyOverrides, GeoList** runOverrides) {
  GeoList* runs = ListNew();
  if (!runs || ListCount(edges) == 0) return runs;
  GeoLoop* parent = loop->parent ? loop->parent : const_cast<GeoLoop*>(loop);
  // A run's closed flag is updated once it is whole, not at every edge.
  auto AddToRun = [](GeoLoop* run, GeoEdge* e) { InsertEdgeKeepingClosed(run, nullptr, e, true); };
  auto openRun = [&](GeoLoop* par, double dist) -> GeoLoop* {
    GeoLoop* r = NewLoop(nullptr, nullptr);
    if (!r) return nullptr;
    r->parent = par;
    if (!ListAppend(runs, r)) {
      FreeLoop(r);
      return nullptr;
    }
    if (std::fabs(dist - d) > GeoTolerance && runOverrides) AddOffsetOverride(r, nullptr, dist, runOverrides);
    return r;
  };
  GeoListNode* n = ListFirst(edges);
  GeoEdge* first = NodeEdge(n);
  double dPrev = DistanceOf(copyOverrides, first, d);
  GeoLoop* run = openRun(parent, dPrev);
  if (!run) {
    ListFreeWith(runs, FreeLoopFn);
    return nullptr;
  }
  // While the first run is the only one it holds every edge of the list so far, in the list's
  // order (a corner is inserted only where it joins the run): it is filled when a second run
  // opens, and where none does it takes the list itself.
  bool single = true;
  auto fillFirstRun = [&](GeoListNode* end) {
    for (GeoListNode* m = ListFirst(edges); m != end; m = ListNext(m)) AddToRun(run, NodeEdge(m));
    single = false;
  };
  GeoEdge* prev = first;
  // A line's unit tangent is the same at both its ends: the start tangent of one joint serves
  // as the end tangent of the next.
  GeoPoint carried;
  const GeoPoint* prevTangent = nullptr;
  auto insertCorner = [&](GeoEdge* f, GeoListNode* fNode, bool equal) {
    GeoPoint tf;
    InsertCornerEdgeAfter(prev, prevTangent, f, fNode, edges, equal, &tf);
    carried = tf;
    prevTangent = f->curve && f->curve->kind == kCurveLine ? &carried : nullptr;
  };
  for (n = ListNext(n); n; n = ListNext(n)) {
    GeoEdge* g = NodeEdge(n);
    double dg = DistanceOf(copyOverrides, g, d);
    bool equal = std::fabs(dPrev - dg) <= GeoTolerance;
    insertCorner(g, n, equal);
    if (prev->transition == TurnRight || !equal) {
      if (single) fillFirstRun(n);
      run = openRun(const_cast<GeoLoop*>(loop), dg);
      if (!run) {
        ListFreeWith(runs, FreeLoopFn);
        return nullptr;
      }
    } else if (prev->transition == TurnLeft) {
      GeoListNode* cn = ListPrev(n);
      if (!single && cn && NodeEdge(cn) != prev) AddToRun(run, NodeEdge(cn));
      prev->transition = TurnSmooth;
    }
    if (!single) AddToRun(run, g);
    prev = g;
    dPrev = dg;
  }
  GeoPoint s, e;
  bool closed = LoopStartPoint(loop, &s) && LoopEndPoint(loop, &e) && PointsCoincide(s, e);
  if (closed) {
    double d1 = DistanceOf(copyOverrides, first, d);
    bool equal = std::fabs(dPrev - d1) <= GeoTolerance;
    insertCorner(first, nullptr, equal);
    if (!single && prev->transition == TurnLeft && equal) {
      GeoEdge* corner = static_cast<GeoEdge*>(ListLastData(edges));
      if (corner != prev) AddToRun(run, corner);
    }
  }
  if (single) {
    TakeEdgeList(run, edges);
    UpdateLoopClosed(run);
    return runs;
  }
  for (GeoListNode* r = ListFirst(runs); r; r = ListNext(r)) UpdateLoopClosed(NodeLoop(r));
  // The edges now belong to the runs; a corner edge that joined no run is freed. No edge joins
  // two runs, so where the runs hold as many edges as the list, they hold them all.
  int heldByRuns = 0;
  for (GeoListNode* r = ListFirst(runs); r; r = ListNext(r)) heldByRuns += ListCount(NodeLoop(r)->edges);
  if (heldByRuns == ListCount(edges)) {
    ListFree(edges);
    return runs;
  }
  std::vector<const GeoEdge*> inRuns;
  inRuns.reserve(std::size_t(ListCount(edges)));
  for (GeoListNode* r = ListFirst(runs); r; r = ListNext(r))
    for (GeoListNode* m = ListFirst(NodeLoop(r)->edges); m; m = ListNext(m)) inRuns.push_back(NodeEdge(m));
  std::sort(inRuns.begin(), inRuns.end(), std::less<const GeoEdge*>());
  for (GeoListNode* m = ListFirst(edges); m; m = ListNext(m))
    if (!std::binary_search(inRuns.begin(), inRuns.end(), NodeEdge(m), std::less<const GeoEdge*>()))
      FreeEdge(NodeEdge(m));
  ListFree(edges);
  return runs;
}

int PolygoniseCorner(const GeoCurve* source, const OffsetParams* params, int count, GeoList* pieces) {
  if (count == 0 || !IsPointCurve(source) || !params || params->cornerStyle == 0) return count;
  GeoCurve* arc = static_cast<GeoCurve*>(ListLastData(pieces));
  if (!IsArcCurve(arc)) return count;
  GeoPoint pts[4];
  int n = ArcHullPolygon(arc, params->cornerStyle == 1 ? 3 : 4, pts);
  ListRemoveLast(pieces);
  FreeCurve(arc);
  if (!AppendPolygonLines(pts, n, pieces)) return count;
  return 1;
}

namespace {
// The edge of one offset piece c of edge, appended to out; null, and c freed, where it cannot be.
GeoEdge* AppendOffsetPiece(const GeoEdge* edge, GeoCurve* c, GeoList* out) {
  GeoEdge* e = NewEdge(nullptr, c, edge->sense);
  if (!e || !ListAppend(out, e)) {
    if (e) {
      e->curve = nullptr;
      FreeEdge(e);
    }
    FreeCurve(c);
    return nullptr;
  }
  e->flags |= edge->flags;
  e->source = edge->source ? edge->source : const_cast<GeoEdge*>(edge);
  return e;
}

// Whether a curve offsets to one curve of its own: a line, an arc, or a corner left round.
bool OffsetsToOneCurve(const GeoCurve* c, const OffsetParams* params) {
  if (!c) return false;
  if (c->kind == kCurvePoint) return !(params && params->cornerStyle != 0);
  return c->kind == kCurveLine || c->kind == kCurveArc;
}

// OffsetEdge with a list of its own for the pieces, left empty.
bool OffsetEdgeWith(const GeoEdge* edge, double distance, const OffsetParams* params, GeoList* out,
                    GeoList* pieces) {
  double d = edge->sense < 0 ? -distance : distance;
  // A line, an arc or a corner left round offsets to at most one curve: its edge is made at once,
  // without passing through the list of pieces.
  if (OffsetsToOneCurve(edge->curve, params)) {
    GeoCurve* c = OffsetCurve(edge->curve, d);
    GeoEdge* e = c ? AppendOffsetPiece(edge, c, out) : nullptr;
    if (!e) return false;
    e->transition = edge->transition;
    return true;
  }
  int count = OffsetCurveToList(edge->curve, d, pieces);
  int result = PolygoniseCorner(edge->curve, params, count, pieces);
  int made = 0;
  GeoEdge* lastMade = nullptr;
  for (GeoListNode* n = ListFirst(pieces); n; n = ListNext(n)) {
    GeoEdge* e = AppendOffsetPiece(edge, NodeCurve(n), out);
    if (!e) continue;
    lastMade = e;
    ++made;
  }
  ListClear(pieces);
  // A polygonised corner counts as one piece: its lines stand for the one round corner.
  if (result == 1 && made >= 1) {
    lastMade->transition = edge->transition;
    return true;
  }
  return false;
}
}  // namespace

bool OffsetEdge(const GeoEdge* edge, double distance, const OffsetParams* params, GeoList* out) {
  GeoList* pieces = ListNew();
  if (!pieces) return false;
  const bool whole = OffsetEdgeWith(edge, distance, params, out, pieces);
  ListFree(pieces);
  return whole;
}

bool OffsetEdgeList(const GeoList* edges, double distance, const OffsetParams* params, GeoList* out) {
  GeoList* pieces = ListNew();
  if (!pieces) return false;
  bool ok = true;
  for (GeoListNode* n = ListFirst(edges); n; n = ListNext(n)) {
    if (!OffsetEdgeWith(NodeEdge(n), distance, params, out, pieces)) {
      if (GeoEdge* last = static_cast<GeoEdge*>(ListLastData(out))) last->transition = TurnUnknown;
      ok = false;
    }
  }
  ListFree(pieces);
  return ok;
}

namespace {
// Whether every edge of a run offsets to one curve of its own (a line, an arc, or a corner left
// round), so that the run's records can take their offsets in place.
bool OffsetsInPlace(const GeoList* edges, const OffsetParams* params) {
  if (params && params->cornerStyle != 0) return false;
  for (GeoListNode* n = ListFirst(edges); n; n = ListNext(n))
    if (!OffsetsToOneCurve(NodeEdge(n)->curve, params)) return false;
  return true;
}

// OffsetEdgeList of such a run, each edge and its curve record becoming the offset edge that
// OffsetEdge would make of it; an edge whose offset fails is taken out and freed, and the last
// offset before it loses its joint, as there.
bool OffsetEdgesInPlace(GeoList* edges, double distance) {
  bool ok = true;
  GeoEdge* lastMade = nullptr;
  for (GeoListNode* n = ListFirst(edges); n;) {
    GeoListNode* next = ListNext(n);
    GeoEdge* e = NodeEdge(n);
    if (OffsetCurveInPlace(e->curve, e->sense < 0 ? -distance : distance)) {
      e->owner = nullptr;
      if (!e->source) e->source = e;
      e->twin = nullptr;
      e->gapPoint = GeoPoint{0, 0};
      lastMade = e;
    } else {
      if (lastMade) lastMade->transition = TurnUnknown;
      ok = false;
      ListRemoveNode(edges, n);
      FreeEdge(e);
    }
    n = next;
  }
  return ok;
}
}  // namespace

GeoList* RawOffsetLoop(GeoList* runs, double d, const OffsetParams* params,
                       const GeoList* runOverrides) {
  GeoList* result = ListNew();
  if (!result) return nullptr;
  for (GeoListNode* rn = ListFirst(runs); rn; rn = ListNext(rn)) {
    GeoLoop* R = NodeLoop(rn);
    double dR = std::fabs(DistanceOf(runOverrides, R, d));
    GeoList* off;
    bool ok;
    if (ListCount(R->edges) > 0 && OffsetsInPlace(R->edges, params)) {
      off = R->edges;
      R->edges = nullptr;
      ok = OffsetEdgesInPlace(off, dR);
    } else {
      off = ListNew();
      if (!off) {
        FreeLoopList(result);
        return nullptr;
      }
      ok = OffsetEdgeList(R->edges, dR, params, off);
      ListFreeWith(R->edges, FreeEdgeFn);
      R->edges = nullptr;
    }
    R->flags &= ~LoopEndsConnected;
    if (ok) {
      AppendEdgesBoxedByCurves(R, off);
      ListFree(off);
      ListAppend(result, R);
      continue;
    }
    // Broken run: cut the pieces into connected chains.
    while (ListCount(off) > 0) {
      GeoList* chain = ListNew();
      if (!chain) break;
      ChainEdgeList(off, GeoTolerance, chain);
      if (ListCount(off) > 0) {
        GeoLoop* l = NewLoop(nullptr, chain);
        if (!l) {
          ListFreeWith(chain, FreeEdgeFn);
          continue;
        }
        l->parent = R;
        CloseLoopAtCrossing(l, kCloseAtCrossingTolerances * GeoTolerance);
        ListAppend(result, l);
      } else {
        AppendEdgesToLoop(R, chain);
        ListFree(chain);
        CloseLoopAtCrossing(R, kCloseAtCrossingTolerances * GeoTolerance);
      }
    }
    ListFree(off);
    if (ListCount(R->edges) > 0) ListAppend(result, R);
  }
  // Runs left without edges are not part of the result; the caller frees the run shells.
  return result;
}

bool JoinRunPair(GeoLoop* A, GeoLoop* B, double dA, double dB, const OffsetParams* params) {
  if (std::fabs(dA - dB) <= GeoTolerance) return false;
  GeoPoint Ea, Sb, ta, tb;
  if (!LoopEndPointTangent(A, &Ea, &ta) || !LoopStartPointTangent(B, &Sb, &tb)) return false;
  if (PointsCoincide(Ea, Sb)) return false;
  if (!NormaliseVector(ta, &ta) || !NormaliseVector(tb, &tb)) return false;
  double c = ta.x * tb.y - ta.y * tb.x, k = DotProduct(ta, tb), m = std::min(dA, dB);
  // Parallel tangents give no bridge: the formulas divide by the cross product.
  if (std::fabs(c) <= GeoResolution) return false;
  double s = ((m - dA) * k + (dB - m)) / c;
  double u = -((m - dA) + (m - dB) * k) / c;
  if (s < -GeoResolution || u < -GeoResolution) return false;
  GeoPoint P{Ea.x + s * ta.x, Ea.y + s * ta.y}, Q{Sb.x - u * tb.x, Sb.y - u * tb.y};
  if (s > GeoResolution) {
    GeoCurve* l = NewLineCurve(Ea, P);
    if (!l || !AddEdgeForCurve(A, l, 1, TurnSmooth, true)) FreeCurve(l);
  }
  GeoCurve* arc = std::fabs(dA) < std::fabs(dB) ? NewArcCurveStartTangent(P, ta, Q)
                                               : NewArcCurveEndTangent(P, Q, tb);
  if (arc) {
    if (!params || params->cornerStyle == 0) {
      if (!AddEdgeForCurve(A, arc, 1, TurnSmooth, true)) FreeCurve(arc);
    } else {
      GeoPoint pts[4];
      int n = ArcHullPolygon(arc, params->cornerStyle == 1 ? 3 : 4, pts);
      FreeCurve(arc);
      for (int i = 1; i < n; ++i) {
        GeoCurve* l = NewLineCurve(pts[i - 1], pts[i]);
        if (!l || !AddEdgeForCurve(A, l, 1, TurnSmooth, true)) FreeCurve(l);
      }
    }
  }
  if (u > GeoResolution) {
    GeoCurve* l = NewLineCurve(Q, Sb);
    if (!l || !AddEdgeForCurve(B, l, 1, TurnSmooth, false)) FreeCurve(l);
  }
  return true;
}

void JoinRuns(GeoList* runs, bool closed, double d, const OffsetParams* params,
              const GeoList* runOverrides) {
  for (GeoListNode* n = ListFirst(runs); n && ListNext(n); n = ListNext(n))
    JoinRunPair(NodeLoop(n), NodeLoop(ListNext(n)), DistanceOf(runOverrides, NodeLoop(n), d),
                DistanceOf(runOverrides, NodeLoop(ListNext(n)), d), params);
  if (closed && ListCount(runs) > 1)
    JoinRunPair(NodeLoop(ListLast(runs)), NodeLoop(ListFirst(runs)),
                DistanceOf(runOverrides, NodeLoop(ListLast(runs)), d),
                DistanceOf(runOverrides, NodeLoop(ListFirst(runs)), d), params);
  for (GeoListNode* n = ListFirst(runs); n && ListNext(n);) {
    GeoLoop* a = NodeLoop(n);
    GeoLoop* b = NodeLoop(ListNext(n));
    GeoPoint e, s;
    if (LoopEndPoint(a, &e) && LoopStartPoint(b, &s) && PointsCoincide(e, s)) {
      JoinLoops(a, b);
      ListRemoveNode(runs, ListNext(n));
      FreeLoop(b);
    } else {
      n = ListNext(n);
    }
  }
}

}  // namespace orvel
