// Region Booleans by cutting, classifying and re-chaining edge pieces.
#include "geomkernel/offsets/RegionBoolean.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geomkernel/curves/CurveConstruct.h"
#include "geomkernel/curves/CurveIntersect.h"
#include "geomkernel/curves/CurveIntersection.h"
#include "geomkernel/curves/CurveOps.h"
#include "geomkernel/curves/CurveQueries.h"
#include "geomkernel/curves/CurveSupport.h"
#include "geomkernel/loops/LoopChaining.h"
#include "geomkernel/loops/LoopQueries.h"
#include "geomkernel/numerics/GeoAlloc.h"
#include "geomkernel/numerics/GeoTolerance.h"
#include "geomkernel/numerics/ResolutionGuard.h"

namespace orvel {

namespace {

constexpr double kClassifyParam = 0.3275471;
constexpr double kClassifyResolutionFactor = 0.01;

BoolPiece* RegionPieceAt(GeoListNode* n) { return static_cast<BoolPiece*>(ListData(n)); }

void FreePieceRecord(void* p) { GeoFree(p); }
void FreePieceWithCurve(void* p) {
  auto* piece = static_cast<BoolPiece*>(p);
  FreeCurve(piece->curve);
  GeoFree(piece);
}

// The five piece lists of a record, in declaration order.
GeoList** PieceLists(RegionPieces* p, int* n) {
  *n = 5;
  return &p->toClassify;
}

// True when q lies so far outside the edge's curve box that no point of the curve (its start,
// a foot on it) can come within d; the room covers the rounding of those points.
bool BeyondSnapReach(const GeoEdge* e, const GeoPoint& q, double d) {
  if (!e->curve) return false;
  const GeoBox& b = e->curve->box;
  double room = d + 1e-9 * (std::fabs(q.x) + std::fabs(q.y) + std::fabs(b.xmin) + std::fabs(b.xmax) +
                            std::fabs(b.ymin) + std::fabs(b.ymax));
  return b.xmin - q.x > room || q.x - b.xmax > room || b.ymin - q.y > room || q.y - b.ymax > room;
}

// Moves q to the nearest start point of `loop`'s edges and then to the nearest projection on
// them, each when closer than d; returns whether q moved.
bool SnapPoint(GeoPoint* q, const GeoLoop* loop, double d) {
  bool moved = false;
  for (GeoListNode* n = ListFirst(loop->edges); n; n = ListNext(n)) {
    GeoPoint s;
    if (BeyondSnapReach(NodeEdge(n), *q, d)) continue;
    if (EdgeStartPoint(NodeEdge(n), &s) && PointDistance2(*q, s) < d && PointDistance2(*q, s) > 0) {
      *q = s;
      moved = true;
    }
  }
  for (GeoListNode* n = ListFirst(loop->edges); n; n = ListNext(n)) {
    GeoPoint foot;
    if (BeyondSnapReach(NodeEdge(n), *q, d)) continue;
    if (EdgeProjectPoint(NodeEdge(n), *q, nullptr, &foot) && PointDistance2(*q, foot) < d &&
        PointDistance2(*q, foot) > 0) {
      *q = foot;
      moved = true;
    }
  }
  return moved;
}

void SnapLoopToLoop(GeoLoop* b, const GeoLoop* a, double d) {
  if (!a || !b) return;
  for (GeoListNode* n = ListFirst(b->edges); n; n = ListNext(n)) {
    GeoEdge* e = NodeEdge(n);
    GeoPoint p;
    if (EdgeStartPoint(e, &p) && SnapPoint(&p, a, d)) RebuildEdgeEnd(e, true, p);
    if (EdgeEndPoint(e, &p) && SnapPoint(&p, a, d)) RebuildEdgeEnd(e, false, p);
  }
}

void SnapJoints(RegionPieces* pa, RegionPieces* pb) {
  const double d = 10 * GeoResolution;
  for (GeoListNode* ln = ListFirst(pa->region->loops); ln; ln = ListNext(ln)) {
    GeoLoop* l = NodeLoop(ln);
    for (GeoListNode* n = ListFirst(l->edges); n; n = ListNext(n)) {
      GeoEdge* after = NodeEdge(n);
      GeoEdge* before = ListPrev(n) ? NodeEdge(ListPrev(n)) : (l->closed ? LoopLastEdge(l) : nullptr);
      if (!before || before == after) continue;
      GeoPoint joint;
      if (!EdgeStartPoint(after, &joint)) continue;
      GeoPoint q = joint;
      bool moved = false;
      for (GeoListNode* m = ListFirst(pb->region->loops); m; m = ListNext(m))
        moved |= SnapPoint(&q, NodeLoop(m), d);
      if (!moved) continue;
      RebuildEdgeEnd(before, false, q);
      RebuildEdgeEnd(after, true, q);
    }
  }
}

bool AddPiece(GeoList* pieces, GeoEdge* edge, GeoCurve* c) {
  auto* p = static_cast<BoolPiece*>(GeoAlloc(sizeof(BoolPiece)));
  if (!p) return false;
  p->edge = edge;
  p->curve = c;
  p->tag = kBoolPieceTag;
  if (!ListAppend(pieces, p)) {
    GeoFree(p);
    return false;
  }
  return true;
}

bool MatchBoundaryPiece(BoolPiece* piece, RegionPieces* P, RegionPieces* Q, GeoListNode* pieceNode) {
  CurveParam mid;
  CurveMidParam(piece->curve, &mid);
  GeoPoint M, T;
  if (!CurveEvaluate(piece->curve, mid, &M, &T)) return false;
  if (piece->edge->sense < 0) NegateVector(T, &T);
  for (GeoListNode* n = ListFirst(Q->toClassify); n; n = ListNext(n)) {
    BoolPiece* cand = RegionPieceAt(n);
    CurveParam cp;
    double dist;
    if (!FindPointOnCurve(cand->curve, M, 200 * GeoResolution, &cp, &dist)) continue;
    GeoPoint T2;
    if (!CurveEvaluate(cand->curve, cp, nullptr, &T2)) continue;
    if (cand->edge->sense < 0) NegateVector(T2, &T2);
    bool same = DotProduct(T, T2) > 0;
    ListRemoveNode(P->toClassify, pieceNode);
    ListAppend(same ? P->sameBoundary : P->oppositeBoundary, piece);
    ListRemoveNode(Q->toClassify, n);
    ListAppend(same ? Q->sameBoundary : Q->oppositeBoundary, cand);
    return true;
  }
  ListRemoveNode(P->toClassify, pieceNode);
  ListAppend(P->sameBoundary, piece);
  return true;
}

enum class BoolOp { Unite, Subtract, Intersect };

GeoList* RunBoolean(GeoRegion* a, GeoRegion* b, GeoList* out, BoolOp op) {
  if (!a || !b) return out;
  bool madeOut = false;
  if (!out) {
    out = ListNew();
    if (!out) return nullptr;
    madeOut = true;
  }
  RegionPieces* pa = NewRegionPieces(a);
  RegionPieces* pb = NewRegionPieces(b);
  GeoList* curves = ListNew();
  if (!pa || !pb || !curves) {
    FreeRegionPiecesWithCurves(pa);
    FreeRegionPiecesWithCurves(pb);
    ListFree(curves);
    if (madeOut) ListFree(out);
    return nullptr;
  }
  SplitIntoPieces(pa, pb);
  ClassifyPieces(pa, pb);
  ClassifyPieces(pb, pa);
  GeoList* wanted[3];
  switch (op) {
    case BoolOp::Unite: wanted[0] = pa->outside; wanted[1] = pb->outside; wanted[2] = pa->sameBoundary; break;
    case BoolOp::Subtract: wanted[0] = pa->outside; wanted[1] = pb->inside; wanted[2] = pa->oppositeBoundary; break;
    case BoolOp::Intersect: wanted[0] = pa->inside; wanted[1] = pb->inside; wanted[2] = pa->sameBoundary; break;
  }
  bool ok = true;
  for (GeoList* w : wanted) {
    for (GeoListNode* n = ListFirst(w); n; n = ListNext(n)) {
      BoolPiece* p = RegionPieceAt(n);
      if (!p->curve) continue;
      if (!ListAppend(curves, p->curve)) {
        ok = false;
        continue;
      }
      p->curve = nullptr;  // now owned by the curve list
    }
  }
  GeoList* r = ok ? ChainCurvesIntoRegions(curves, nullptr, 10 * GeoResolution, out) : nullptr;
  ListFreeWith(curves, FreeCurveFn);
  FreeRegionPiecesWithCurves(pa);
  FreeRegionPiecesWithCurves(pb);
  if (!r) {
    if (madeOut) FreeRegionList(out);
    return nullptr;
  }
  return out;
}

}  // namespace

void RebuildEdgeEnd(GeoEdge* e, bool atStart, const GeoPoint& p) {
  GeoPoint s, f, m;
  if (!EdgeStartPoint(e, &s) || !EdgeEndPoint(e, &f)) return;
  if (atStart) s = p;
  else f = p;
  GeoCurve* c = nullptr;
  if (IsLineCurve(e->curve)) c = NewLineCurve(s, f);
  else if (IsArcCurve(e->curve) && EdgeMidPoint(e, &m)) c = NewArcCurveThreePoints(s, m, f);
  if (!c) return;
  FreeCurve(e->curve);
  e->curve = c;
  e->sense = 1;
  if (e->owner) UpdateLoopBox(e->owner);
}

RegionPieces* NewRegionPieces(GeoRegion* region) {
  auto* p = static_cast<RegionPieces*>(GeoAlloc(sizeof(RegionPieces)));
  if (!p) return nullptr;
  p->region = region;
  p->toClassify = ListNew();
  p->inside = ListNew();
  p->outside = ListNew();
  p->sameBoundary = ListNew();
  p->oppositeBoundary = ListNew();
  if (!p->toClassify || !p->inside || !p->outside || !p->sameBoundary || !p->oppositeBoundary) {
    FreeRegionPieces(p);
    return nullptr;
  }
  return p;
}

void FreeRegionPieces(RegionPieces* p) {
  if (!p) return;
  int n;
  GeoList** lists = PieceLists(p, &n);
  for (int i = 0; i < n; ++i) ListFreeWith(lists[i], FreePieceRecord);
  GeoFree(p);
}

void FreeRegionPiecesWithCurves(RegionPieces* p) {
  if (!p) return;
  int n;
  GeoList** lists = PieceLists(p, &n);
  for (int i = 0; i < n; ++i) ListFreeWith(lists[i], FreePieceWithCurve);
  GeoFree(p);
}

void RemoveTinyEdges(GeoRegion* region) {
  if (!region) return;
  const double tiny = 100 * GeoResolution;
  for (GeoListNode* ln = ListFirst(region->loops); ln; ln = ListNext(ln)) {
    GeoLoop* l = NodeLoop(ln);
    for (GeoListNode* n = ListFirst(l->edges); n && ListCount(l->edges) > 1;) {
      GeoEdge* e = NodeEdge(n);
      GeoListNode* next = ListNext(n);
      if (CurveLength(e->curve) < tiny) {
        GeoListNode* prevNode = ListPrev(n) ? ListPrev(n) : (l->closed ? ListLast(l->edges) : nullptr);
        GeoListNode* nextNode = next ? next : (l->closed ? ListFirst(l->edges) : nullptr);
        ListRemoveNode(l->edges, n);
        FreeEdge(e);
        if (prevNode && nextNode && prevNode != n && nextNode != n && prevNode != nextNode) {
          GeoEdge* pe = NodeEdge(prevNode);
          GeoEdge* ne = NodeEdge(nextNode);
          ConnectCurves(pe->curve, pe->sense, ne->curve, ne->sense);
        }
        next = next ? ListNext(next) : nullptr;  // the follower is not tested in this pass
      }
      n = next;
    }
    UpdateLoopBox(l);
  }
}

void CutEdgeAtCrossings(GeoEdge* edge, const GeoRegion* other, GeoList* pieces) {
  if (!edge || !edge->curve) return;
  GeoList* xs = ListNew();
  if (!xs) return;
  for (GeoListNode* ln = ListFirst(other->loops); ln; ln = ListNext(ln))
    for (GeoListNode* n = ListFirst(NodeLoop(ln)->edges); n; n = ListNext(n))
      if (NodeEdge(n)->curve) IntersectCurves(edge->curve, NodeEdge(n)->curve, xs);
  // Sort by parameter on the edge's curve (the lists are short).
  int count = ListCount(xs);
  std::vector<CurveParam> params;
  params.reserve(count + 2);
  params.push_back(edge->curve->start);
  for (GeoListNode* n = ListFirst(xs); n; n = ListNext(n)) {
    auto* x = static_cast<CurveIntersection*>(ListData(n));
    params.push_back(MakeParam(x->t1, x->j1));
  }
  std::sort(params.begin() + 1, params.end(),
            [](const CurveParam& l, const CurveParam& r) { return l.t < r.t; });
  params.push_back(edge->curve->end);
  ListFreeWith(xs, FreeIntersection);
  for (size_t i = 0; i + 1 < params.size(); ++i) {
    GeoCurve* c = CopyCurveRange(edge->curve, &params[i], &params[i + 1]);
    if (!c) continue;
    if (CurveLength(c) <= GeoResolution || !AddPiece(pieces, edge, c)) FreeCurve(c);
  }
}

void SplitIntoPieces(RegionPieces* pa, RegionPieces* pb) {
  RemoveTinyEdges(pa->region);
  RemoveTinyEdges(pb->region);
  GeoLoop* af = static_cast<GeoLoop*>(ListFirstData(pa->region->loops));
  GeoLoop* bf = static_cast<GeoLoop*>(ListFirstData(pb->region->loops));
  SnapLoopToLoop(bf, af, 100 * GeoResolution);
  SnapJoints(pa, pb);
  SnapJoints(pb, pa);
  for (GeoListNode* ln = ListFirst(pa->region->loops); ln; ln = ListNext(ln))
    for (GeoListNode* n = ListFirst(NodeLoop(ln)->edges); n; n = ListNext(n))
      CutEdgeAtCrossings(NodeEdge(n), pb->region, pa->toClassify);
  for (GeoListNode* ln = ListFirst(pb->region->loops); ln; ln = ListNext(ln))
    for (GeoListNode* n = ListFirst(NodeLoop(ln)->edges); n; n = ListNext(n))
      CutEdgeAtCrossings(NodeEdge(n), pa->region, pb->toClassify);
}

void ClassifyPieces(RegionPieces* P, RegionPieces* Q) {
  // Classification runs at a finer resolution; the guard restores it on every way out.
  ResolutionGuard finer(GetResolution() * kClassifyResolutionFactor);
  for (GeoListNode* n = ListFirst(P->toClassify); n;) {
    GeoListNode* next = ListNext(n);
    BoolPiece* piece = RegionPieceAt(n);
    GeoCurve* c = piece->curve;
    CurveParam t = MakeParam(c->start.t + kClassifyParam * (c->end.t - c->start.t), 0);
    NormaliseParamIndex(c, &t);
    GeoPoint p;
    int cls = CurveEvalPoint(c, t, &p) ? ClassifyPointInRegion(Q->region, p) : kPointUndecided;
    if (cls == kPointInside) {
      ListRemoveNode(P->toClassify, n);
      ListAppend(P->inside, piece);
    } else if (cls == kPointOutside) {
      ListRemoveNode(P->toClassify, n);
      ListAppend(P->outside, piece);
    } else if (cls == kPointOnBoundary) {
      // The partner lies in Q's list, so `next` stays valid.
      MatchBoundaryPiece(piece, P, Q, n);
    }
    n = next;
  }
}

GeoList* UniteRegions(GeoRegion* a, GeoRegion* b, GeoList* out) {
  return RunBoolean(a, b, out, BoolOp::Unite);
}
GeoList* SubtractRegion(GeoRegion* a, GeoRegion* b, GeoList* out) {
  return RunBoolean(a, b, out, BoolOp::Subtract);
}
GeoList* IntersectRegions(GeoRegion* a, GeoRegion* b, GeoList* out) {
  return RunBoolean(a, b, out, BoolOp::Intersect);
}

namespace {
int RegionEdgeCount(const GeoRegion* r) {
  int n = 0;
  for (GeoListNode* l = ListFirst(r->loops); l; l = ListNext(l)) n += ListCount(NodeLoop(l)->edges);
  return n;
}
bool ByEdgeCount(void* a, void* b) {
  return RegionEdgeCount(static_cast<GeoRegion*>(a)) <= RegionEdgeCount(static_cast<GeoRegion*>(b));
}
GeoLoop* FirstLoop(const GeoRegion* r) { return static_cast<GeoLoop*>(ListFirstData(r->loops)); }
}  // namespace

GeoList* MergeOverlappingRegions(GeoList* list, GeoList* out) {
  if (!out) out = ListNew();
  if (!out || !list) return out;
  // Each merge removes a region from the list, so the search restarts at most count times.
  while (ListCount(list) > 1) {
    ListSort(list, ByEdgeCount);
    GeoRegion* R = NodeRegion(ListFirst(list));
    bool merged = false;
    // Stops at once after a merge: n's node is gone.
    for (GeoListNode* n = ListSecond(list); n && !merged; n = merged ? nullptr : ListNext(n)) {
      GeoRegion* S = NodeRegion(n);
      if (!FirstLoop(R) || !FirstLoop(S) || !BoxesOverlapTol(FirstLoop(R)->box, FirstLoop(S)->box))
        continue;
      GeoList* u = UniteRegions(R, S, nullptr);
      if (!u) continue;
      if (ListCount(u) == 1 || ListCount(u) >= 3) {
        GeoRegion* first = NodeRegion(ListFirst(u));
        ListRemoveFirst(u);
        FreeRegionList(u);
        ListRemoveNode(list, n);
        ListRemoveFirst(list);
        FreeRegion(R);
        FreeRegion(S);
        ListInsertAfter(list, nullptr, first);
        merged = true;
      } else {
        FreeRegionList(u);
      }
    }
    if (!merged) {
      ListRemoveFirst(list);
      ListAppend(out, R);
    }
  }
  if (ListCount(list) == 1) {
    ListAppend(out, ListFirstData(list));
    ListRemoveFirst(list);
  }
  return out;
}

GeoList* SubtractRegions(const GeoRegion* a, const GeoList* list, GeoList* out) {
  if (!out) out = ListNew();
  if (!out || !a) return out;
  GeoList* copies = ListNew();
  for (GeoListNode* n = ListFirst(list); n && copies; n = ListNext(n)) {
    GeoRegion* c = CopyRegion(NodeRegion(n));
    if (c) ListAppend(copies, c);
  }
  GeoList* merged = MergeOverlappingRegions(copies, nullptr);
  ListFree(copies);
  GeoList* running = ListNew();
  GeoRegion* start = CopyRegion(a);
  if (running && start) ListAppend(running, start);
  else FreeRegion(start);
  for (GeoListNode* s = ListFirst(merged); s && running; s = ListNext(s)) {
    GeoList* next = ListNew();
    if (!next) break;
    for (GeoListNode* r = ListFirst(running); r; r = ListNext(r))
      SubtractRegion(NodeRegion(r), NodeRegion(s), next);
    FreeRegionList(running);
    running = next;
  }
  for (GeoListNode* r = ListFirst(running); r; r = ListNext(r)) ListAppend(out, ListData(r));
  ListFree(running);
  FreeRegionList(merged);
  return out;
}

GeoList* UniteRegionList(const GeoRegion* a, const GeoList* list, GeoList* out) {
  if (!out) out = ListNew();
  if (!out || !a) return out;
  GeoList* running = ListNew();
  GeoRegion* start = CopyRegion(a);
  if (!running || !start) {
    ListFree(running);
    FreeRegion(start);
    return out;
  }
  ListAppend(running, start);
  for (GeoListNode* s = ListFirst(list); s; s = ListNext(s)) {
    GeoList* next = ListNew();
    if (!next) break;
    GeoRegion* sCopy = CopyRegion(NodeRegion(s));  // the caller's list stays unchanged
    if (sCopy && ListCount(running) > 0) UniteRegions(sCopy, NodeRegion(ListFirst(running)), next);
    FreeRegion(sCopy);
    for (GeoListNode* r = ListSecond(running); r; r = ListNext(r)) {
      GeoRegion* c = CopyRegion(NodeRegion(r));
      if (c) ListAppend(next, c);
    }
    FreeRegionList(running);
    running = next;
  }
  ListConcat(out, running);
  ListFree(running);
  return out;
}

GeoList* IntersectRegionWithList(GeoRegion* a, const GeoList* list, GeoList* out) {
  if (!out) out = ListNew();
  if (!out) return nullptr;
  for (GeoListNode* s = ListFirst(list); s; s = ListNext(s)) IntersectRegions(a, NodeRegion(s), out);
  return out;
}

GeoList* IntersectAllRegions(const GeoList* list, GeoList* out) {
  if (!out) out = ListNew();
  if (!out || ListCount(list) == 0) return out;
  // The running result starts from a copy of the first region: starting empty, as the old
  // code did, always produced nothing.
  GeoList* running = ListNew();
  GeoRegion* first = CopyRegion(NodeRegion(ListFirst(list)));
  if (!running || !first) {
    ListFree(running);
    FreeRegion(first);
    return out;
  }
  ListAppend(running, first);
  for (GeoListNode* s = ListSecond(list); s && ListCount(running) > 0; s = ListNext(s)) {
    GeoList* next = ListNew();
    if (!next) break;
    for (GeoListNode* r = ListFirst(running); r; r = ListNext(r)) {
      GeoRegion* sCopy = CopyRegion(NodeRegion(s));
      if (sCopy) IntersectRegions(NodeRegion(r), sCopy, next);
      FreeRegion(sCopy);
    }
    FreeRegionList(running);
    running = next;
  }
  ListConcat(out, running);
  ListFree(running);
  return out;
}

GeoList* SubtractRegionsFromLoop(GeoLoop* loop, const GeoList* regions, GeoList* out) {
  GeoRegion* r = RegionFromLoop(loop);
  if (!r) return out;
  out = SubtractRegions(r, regions, out);
  FreeRegionShell(r);
  return out;
}

GeoList* SubtractLoops(GeoLoop* loop, const GeoList* loops, GeoList* out) {
  GeoList* regions = ListNew();
  if (!regions) return out;
  for (GeoListNode* n = ListFirst(loops); n; n = ListNext(n)) {
    GeoRegion* r = RegionFromLoop(NodeLoop(n));
    if (r) ListAppend(regions, r);
  }
  out = SubtractRegionsFromLoop(loop, regions, out);
  for (GeoListNode* n = ListFirst(regions); n; n = ListNext(n)) FreeRegionShell(NodeRegion(n));
  ListFree(regions);
  return out;
}

}  // namespace orvel
