// Region Booleans by cutting, classifying and re-chaining edge pieces. The edges an edge may
// cross, the points a joint may be snapped to and the regions a piece's test point may lie in
// come from box trees, so that a Boolean of n edges costs about n log n.
#include "geomkernel/offsets/RegionBoolean.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <vector>

#include "geomkernel/curves/CurveConstruct.h"
#include "geomkernel/curves/CurveIntersect.h"
#include "geomkernel/curves/CurveIntersection.h"
#include "geomkernel/curves/CurveOps.h"
#include "geomkernel/curves/CurveQueries.h"
#include "geomkernel/curves/CurveSupport.h"
#include "geomkernel/loops/LoopChaining.h"
#include "geomkernel/loops/LoopEdits.h"
#include "geomkernel/loops/LoopQueries.h"
#include "geomkernel/loops/RegionRayIndex.h"
#include "geomkernel/numerics/BoxTree.h"
#include "geomkernel/numerics/GeoAlloc.h"
#include "geomkernel/numerics/GeoTolerance.h"
#include "geomkernel/numerics/ResolutionGuard.h"
#include "geomkernel/offsets/BooleanArrangement.h"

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

// Moves q to the nearest start point of the edges `each` hands over and then to the nearest
// projection on them, each when closer than d; returns whether q moved. each(visit) calls
// visit(edge) for the edges in their order, once for each pass.
template <typename Each>
bool SnapPointAlong(GeoPoint* q, Each each, double d) {
  bool moved = false;
  each([&](const GeoEdge* e) {
    GeoPoint s;
    if (BeyondSnapReach(e, *q, d)) return;
    if (EdgeStartPoint(e, &s) && PointDistance2(*q, s) < d && PointDistance2(*q, s) > 0) {
      *q = s;
      moved = true;
    }
  });
  each([&](const GeoEdge* e) {
    GeoPoint foot;
    if (BeyondSnapReach(e, *q, d)) return;
    if (EdgeProjectPoint(e, *q, nullptr, &foot) && PointDistance2(*q, foot) < d &&
        PointDistance2(*q, foot) > 0) {
      *q = foot;
      moved = true;
    }
  });
  return moved;
}

// The box grown by m on every side, and by a little more for the rounding of coordinates of
// its size, so that whatever lies within m of the box by the kernel's tests meets it.
GeoBox GrownBox(const GeoBox& b, double m) {
  const double slack = m + 1e-12 * std::max({std::fabs(b.xmin), std::fabs(b.ymin),
                                             std::fabs(b.xmax), std::fabs(b.ymax)});
  return GeoBox{b.xmin - slack, b.ymin - slack, b.xmax + slack, b.ymax + slack};
}

GeoBox PointBox(const GeoPoint& p, double m) {
  return GrownBox(GeoBox{p.x, p.y, p.x, p.y}, m);
}

GeoBox CurveBoxOf(const GeoEdge* e) {
  return e && e->curve ? e->curve->box : GeoBox{NAN, NAN, NAN, NAN};
}

// The edges of the operands of a Boolean, in order (operand by operand, loop by loop, edge by
// edge), with a box tree over their curves: the edges an edge may cross, or a point may be
// snapped to, come from the tree, and are then walked in that order, as the plain walk over
// every edge would meet them.
class OperandEdges {
 public:
  /// Adds the edges of the region's loops (or of its first loop only) as those of `operand`;
  /// returns the place of its first edge.
  int AddRegion(const GeoRegion* r, int operand, bool firstLoopOnly = false) {
    const int first = size();
    for (GeoListNode* ln = ListFirst(r ? r->loops : nullptr); ln; ln = ListNext(ln)) {
      for (GeoListNode* n = ListFirst(NodeLoop(ln)->edges); n; n = ListNext(n)) {
        edges_.push_back(NodeEdge(n));
        operand_.push_back(operand);
        loop_.push_back(loops_);
      }
      ++loops_;
      if (firstLoopOnly) break;
    }
    return first;
  }
  void Build() {
    std::vector<GeoBox> boxes;
    boxes.reserve(edges_.size());
    for (const GeoEdge* e : edges_) boxes.push_back(CurveBoxOf(e));
    tree_ = BoxTree(boxes);
  }

  GeoEdge* edge(int i) const { return edges_[static_cast<size_t>(i)]; }
  int operand(int i) const { return operand_[static_cast<size_t>(i)]; }
  int loop(int i) const { return loop_[static_cast<size_t>(i)]; }
  int size() const { return static_cast<int>(edges_.size()); }

  /// The edges, in order, of every operand but `except` (-1: of all) whose box meets the box.
  void Near(const GeoBox& box, int except, std::vector<int>* out) const {
    // A box that is not a number may meet anything.
    tree_.Collect(BoxTree::Trusted(box) ? box : GeoBox{-INFINITY, -INFINITY, INFINITY, INFINITY},
                  out);
    if (except >= 0)
      out->erase(std::remove_if(out->begin(), out->end(),
                                [&](int i) { return operand_[static_cast<size_t>(i)] == except; }),
                 out->end());
  }
  /// Edge i got a new curve.
  void Refresh(int i) { tree_.Update(i, CurveBoxOf(edges_[static_cast<size_t>(i)])); }

 private:
  std::vector<GeoEdge*> edges_;
  std::vector<int> operand_, loop_;
  int loops_ = 0;
  BoxTree tree_;
};

// SnapPointAlong over the listed edges of the index loop by loop (a loop's two passes before
// the next loop's), as SnapPoint is made loop after loop. Gives up, clearing *within, once q
// lies farther than `bound` from q0 after a loop.
bool SnapAlongLoops(GeoPoint* q, const OperandEdges& index, const std::vector<int>& ids, double d,
                    const GeoPoint& q0, double bound, bool* within) {
  bool moved = false;
  for (size_t lo = 0; lo < ids.size();) {
    size_t hi = lo + 1;
    while (hi < ids.size() && index.loop(ids[hi]) == index.loop(ids[lo])) ++hi;
    moved |= SnapPointAlong(
        q,
        [&](auto visit) {
          for (size_t k = lo; k < hi; ++k) visit(index.edge(ids[k]));
        },
        d);
    lo = hi;
    if (PointDistance2(*q, q0) > bound) {
      *within = false;
      return moved;
    }
  }
  return moved;
}

// SnapPoint over every loop of the index's operands but `except`, in order, as the plain walk
// does, though looking only at the edges near q. Every edge within d of q was near where q
// started while q stays close to it; should q wander farther, the plain walk is made instead.
bool SnapPointNear(GeoPoint* q, const OperandEdges& index, int except, double d) {
  const GeoPoint q0 = *q;
  const double reach = 4 * d;
  std::vector<int> ids;
  index.Near(PointBox(q0, reach), except, &ids);
  bool within = true;
  const bool moved = SnapAlongLoops(q, index, ids, d, q0, reach - 2 * d, &within);
  if (within) return moved;
  *q = q0;
  index.Near(GeoBox{-INFINITY, -INFINITY, INFINITY, INFINITY}, except, &ids);
  return SnapAlongLoops(q, index, ids, d, q0, INFINITY, &within);
}

// Every end of the edges of loop b moved onto the start points and projections of the edges
// of the index within d, start first (a rebuilt edge runs with sense +1).
void SnapLoopToIndex(GeoLoop* b, const OperandEdges& a, double d) {
  if (!b) return;
  for (GeoListNode* n = ListFirst(b->edges); n; n = ListNext(n)) {
    GeoEdge* e = NodeEdge(n);
    GeoPoint p;
    if (EdgeStartPoint(e, &p) && SnapPointNear(&p, a, -1, d)) RebuildEdgeEnd(e, true, p);
    if (EdgeEndPoint(e, &p) && SnapPointNear(&p, a, -1, d)) RebuildEdgeEnd(e, false, p);
  }
}

// Every joint of the operand's loops (the edge before, the edge after) moved onto the start
// points and projections of the other operands' edges within d; `first` is the operand's first
// edge in the index, which learns each rebuilt edge.
void SnapOperandJoints(const GeoRegion* r, int operand, int first, OperandEdges* index, double d) {
  int loopFirst = first;
  for (GeoListNode* ln = ListFirst(r->loops); ln; ln = ListNext(ln)) {
    GeoLoop* l = NodeLoop(ln);
    const int count = ListCount(l->edges);
    int at = loopFirst;
    for (GeoListNode* n = ListFirst(l->edges); n; n = ListNext(n), ++at) {
      GeoEdge* after = NodeEdge(n);
      GeoEdge* before = nullptr;
      int beforeAt = -1;
      if (ListPrev(n)) {
        before = NodeEdge(ListPrev(n));
        beforeAt = at - 1;
      } else if (l->closed) {
        before = LoopLastEdge(l);
        beforeAt = loopFirst + count - 1;
      }
      if (!before || before == after) continue;
      GeoPoint q;
      if (!EdgeStartPoint(after, &q) || !SnapPointNear(&q, *index, operand, d)) continue;
      RebuildEdgeEnd(before, false, q);
      RebuildEdgeEnd(after, true, q);
      index->Refresh(beforeAt);
      index->Refresh(at);
    }
    loopFirst += count;
  }
}

GeoLoop* FirstLoop(const GeoRegion* r) {
  return r ? static_cast<GeoLoop*>(ListFirstData(r->loops)) : nullptr;
}

// Cleans and snaps the operands in place, as a Boolean of two does its pair: tiny edges go, the
// first loop of each later operand is snapped onto the first operand's first loop, and then
// each operand's joints onto the other operands' edges, operand after operand. `all` ends up
// holding every edge of the operands, up to date.
void PrepareOperands(const std::vector<GeoRegion*>& ops, OperandEdges* all) {
  for (GeoRegion* r : ops) RemoveTinyEdges(r);
  if (ops.size() > 1) {
    OperandEdges first;
    first.AddRegion(ops[0], 0, true);
    first.Build();
    for (size_t k = 1; k < ops.size(); ++k)
      SnapLoopToIndex(FirstLoop(ops[k]), first, 100 * GeoResolution);
  }
  std::vector<int> firstEdge;
  for (size_t i = 0; i < ops.size(); ++i)
    firstEdge.push_back(all->AddRegion(ops[i], static_cast<int>(i)));
  all->Build();
  for (size_t i = 0; i < ops.size(); ++i)
    SnapOperandJoints(ops[i], static_cast<int>(i), firstEdge[i], all, 10 * GeoResolution);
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

// The edge's curve cut at the parameters (crossings, in any order) into pieces appended to the
// list: from the curve's start to the first crossing, between crossings, and from the last to
// the end; pieces no longer than the resolution are dropped.
void CutEdgeAtParams(GeoEdge* edge, std::vector<CurveParam>* crossings, GeoList* pieces) {
  std::vector<CurveParam>& params = *crossings;
  params.insert(params.begin(), edge->curve->start);
  std::sort(params.begin() + 1, params.end(),
            [](const CurveParam& l, const CurveParam& r) { return l.t < r.t; });
  params.push_back(edge->curve->end);
  for (size_t i = 0; i + 1 < params.size(); ++i) {
    GeoCurve* c = CopyCurveRange(edge->curve, &params[i], &params[i + 1]);
    if (!c) continue;
    if (CurveLength(c) <= GeoResolution || !AddPiece(pieces, edge, c)) FreeCurve(c);
  }
}

// Each operand's edges cut at their crossings with the other operands' edges into its pieces to
// classify. Only edges whose boxes meet can cross (IntersectCurves finds nothing else), and the
// tree hands those over. Each pair's crossings are found once and cut both edges: found again
// the other way round, a crossing where two curves nearly touch can land a little apart (by far
// more than the chaining joins), and the pieces would not meet there.
void CutOperands(const std::vector<GeoRegion*>& ops, const OperandEdges& all,
                 RegionPieces* const* pieces) {
  std::vector<std::vector<CurveParam>> cuts(static_cast<size_t>(all.size()));
  std::vector<int> near;
  GeoList* xs = ListNew();
  if (!xs) return;
  for (int g = 0; g < all.size(); ++g) {
    const GeoEdge* e = all.edge(g);
    if (!e->curve) continue;
    all.Near(GrownBox(e->curve->box, 2 * GeoTolerance), all.operand(g), &near);
    for (int k : near) {
      const GeoEdge* f = all.edge(k);
      if (all.operand(k) < all.operand(g) || !f->curve) continue;
      IntersectCurves(e->curve, f->curve, xs);
      for (GeoListNode* n = ListFirst(xs); n; n = ListNext(n)) {
        auto* x = static_cast<CurveIntersection*>(ListData(n));
        cuts[static_cast<size_t>(g)].push_back(MakeParam(x->t1, x->j1));
        cuts[static_cast<size_t>(k)].push_back(MakeParam(x->t2, x->j2));
      }
      for (GeoListNode* n = ListFirst(xs); n; n = ListNext(n)) FreeIntersection(ListData(n));
      ListClear(xs);
    }
  }
  ListFree(xs);
  for (int g = 0; g < all.size(); ++g)
    if (all.edge(g)->curve)
      CutEdgeAtParams(all.edge(g), &cuts[static_cast<size_t>(g)],
                      pieces[all.operand(g)]->toClassify);
}

// The pieces waiting in a to-classify list that a boundary piece may be matched with: the first
// of them, in the list's order, whose curve passes near a point. Only the curves whose box lies
// near the point are tried. The list may change meanwhile only by losing the pieces taken here.
class PartnerSearch {
 public:
  explicit PartnerSearch(const GeoList* waiting) {
    for (GeoListNode* n = ListFirst(waiting); n; n = ListNext(n)) nodes_.push_back(n);
  }

  /// The place of the first waiting piece whose curve passes within d of M, at parameter *at,
  /// and that accept(piece, *at) takes; -1 when none.
  template <typename Accept>
  int Find(const GeoPoint& M, double d, CurveParam* at, Accept accept) {
    if (!built_) Build();
    // A curve finds a point a little beyond its ends (within d, or a parameter resolution).
    const double reach = 4 * d + 1e-9 * (1 + std::fabs(M.x) + std::fabs(M.y));
    tree_.Collect(GeoBox{M.x - reach, M.y - reach, M.x + reach, M.y + reach}, &found_);
    for (int k : found_) {
      if (!nodes_[static_cast<size_t>(k)]) continue;
      BoolPiece* cand = RegionPieceAt(nodes_[static_cast<size_t>(k)]);
      double dist;
      if (FindPointOnCurve(cand->curve, M, d, at, &dist) && accept(cand, *at)) return k;
    }
    return -1;
  }
  GeoListNode* node(int k) const { return nodes_[static_cast<size_t>(k)]; }
  /// The piece at k leaves the search.
  void Take(int k) { nodes_[static_cast<size_t>(k)] = nullptr; }
  bool Taken(int k) const { return !nodes_[static_cast<size_t>(k)]; }

 private:
  void Build() {
    std::vector<GeoBox> boxes;
    for (GeoListNode* n : nodes_) {
      const GeoCurve* c = RegionPieceAt(n)->curve;
      boxes.push_back(c ? c->box : GeoBox{NAN, NAN, NAN, NAN});
    }
    tree_ = BoxTree(boxes);
    built_ = true;
  }

  std::vector<GeoListNode*> nodes_;  // null once taken
  BoxTree tree_;
  bool built_ = false;
  std::vector<int> found_;
};

// The middle point of the piece and its tangent along the piece's edge.
bool PieceMiddle(const BoolPiece* piece, GeoPoint* M, GeoPoint* T) {
  CurveParam mid;
  CurveMidParam(piece->curve, &mid);
  if (!CurveEvaluate(piece->curve, mid, M, T)) return false;
  if (piece->edge->sense < 0) NegateVector(*T, T);
  return true;
}

// The waiting piece of the search lying along the piece, or -1; *same tells whether the two run
// the same way.
int FindBoundaryPartner(const BoolPiece* piece, PartnerSearch* partners, bool* same) {
  GeoPoint M, T;
  if (!PieceMiddle(piece, &M, &T)) return -1;
  CurveParam cp;
  return partners->Find(M, 200 * GeoResolution, &cp,
                        [&](const BoolPiece* cand, const CurveParam& at) {
                          GeoPoint T2;
                          if (!CurveEvaluate(cand->curve, at, nullptr, &T2)) return false;
                          if (cand->edge->sense < 0) NegateVector(T2, &T2);
                          *same = DotProduct(T, T2) > 0;
                          return true;
                        });
}

bool MatchBoundaryPiece(BoolPiece* piece, RegionPieces* P, RegionPieces* Q, GeoListNode* pieceNode,
                        PartnerSearch* partners) {
  GeoPoint M, T;
  if (!PieceMiddle(piece, &M, &T)) return false;
  bool same = false;
  const int k = FindBoundaryPartner(piece, partners, &same);
  ListRemoveNode(P->toClassify, pieceNode);
  if (k < 0) {
    ListAppend(P->sameBoundary, piece);
    return true;
  }
  ListAppend(same ? P->sameBoundary : P->oppositeBoundary, piece);
  BoolPiece* cand = RegionPieceAt(partners->node(k));
  ListRemoveNode(Q->toClassify, partners->node(k));
  ListAppend(same ? Q->sameBoundary : Q->oppositeBoundary, cand);
  partners->Take(k);
  return true;
}

// The point a piece is classified by.
bool PieceTestPoint(const BoolPiece* piece, GeoPoint* p) {
  const GeoCurve* c = piece->curve;
  CurveParam t = MakeParam(c->start.t + kClassifyParam * (c->end.t - c->start.t), 0);
  NormaliseParamIndex(c, &t);
  return CurveEvalPoint(c, t, p);
}

// The Boolean of the operands appended to out (made when null). Null, with out as it was
// (and none made), when memory ran out or no right result could be made.
GeoList* Combine(const std::vector<const GeoRegion*>& ops, BooleanOp op, GeoList* out) {
  GeoList* result = ListNew();
  if (!result) return nullptr;
  if (!CombineOperands(ops, op, result)) {
    ListFree(result);
    return nullptr;
  }
  if (!out) return result;
  ListConcat(out, result);
  ListFree(result);
  return out;
}

GeoList* RunBoolean(GeoRegion* a, GeoRegion* b, GeoList* out, BooleanOp op) {
  if (!a || !b) return out;
  // The operands are cleaned in place as before; near-coincident joints are no longer moved onto
  // each other, the Boolean's vertices merge them instead.
  RemoveTinyEdges(a);
  RemoveTinyEdges(b);
  return Combine({a, b}, op, out);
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
  std::vector<CurveParam> params;
  for (GeoListNode* n = ListFirst(xs); n; n = ListNext(n)) {
    auto* x = static_cast<CurveIntersection*>(ListData(n));
    params.push_back(MakeParam(x->t1, x->j1));
  }
  ListFreeWith(xs, FreeIntersection);
  CutEdgeAtParams(edge, &params, pieces);
}

void SplitIntoPieces(RegionPieces* pa, RegionPieces* pb) {
  const std::vector<GeoRegion*> ops{pa->region, pb->region};
  OperandEdges all;
  PrepareOperands(ops, &all);
  RegionPieces* const pieces[] = {pa, pb};
  CutOperands(ops, all, pieces);
}

void ClassifyPieces(RegionPieces* P, RegionPieces* Q) {
  // Classification runs at a finer resolution; the guard restores it on every way out.
  ResolutionGuard finer(GetResolution() * kClassifyResolutionFactor);
  const RegionRayIndex rays(Q->region);
  PartnerSearch partners(Q->toClassify);
  for (GeoListNode* n = ListFirst(P->toClassify); n;) {
    GeoListNode* next = ListNext(n);
    BoolPiece* piece = RegionPieceAt(n);
    GeoPoint p;
    int cls = PieceTestPoint(piece, &p) ? rays.Classify(p) : kPointUndecided;
    if (cls == kPointInside) {
      ListRemoveNode(P->toClassify, n);
      ListAppend(P->inside, piece);
    } else if (cls == kPointOutside) {
      ListRemoveNode(P->toClassify, n);
      ListAppend(P->outside, piece);
    } else if (cls == kPointOnBoundary) {
      // The partner lies in Q's list, so `next` stays valid.
      MatchBoundaryPiece(piece, P, Q, n, &partners);
    }
    n = next;
  }
}

GeoList* UniteRegions(GeoRegion* a, GeoRegion* b, GeoList* out) {
  return RunBoolean(a, b, out, BooleanOp::Unite);
}
GeoList* SubtractRegion(GeoRegion* a, GeoRegion* b, GeoList* out) {
  return RunBoolean(a, b, out, BooleanOp::Subtract);
}
GeoList* IntersectRegions(GeoRegion* a, GeoRegion* b, GeoList* out) {
  return RunBoolean(a, b, out, BooleanOp::Intersect);
}

GeoList* MergeOverlappingRegions(GeoList* list, GeoList* out) {
  if (!list) return out ? out : ListNew();
  // Regions whose first loops' boxes overlap, directly or through others, form a group; a
  // group of one goes to out as it is, a larger one is united in one pass.
  std::vector<GeoRegion*> regions;
  for (GeoListNode* n = ListFirst(list); n; n = ListNext(n)) regions.push_back(NodeRegion(n));
  const int count = static_cast<int>(regions.size());
  std::vector<GeoBox> boxes;
  for (GeoRegion* r : regions) {
    const GeoLoop* l = FirstLoop(r);
    // A region without loops overlaps nothing.
    boxes.push_back(l ? l->box : GeoBox{INFINITY, INFINITY, INFINITY, INFINITY});
  }
  const BoxTree tree(boxes);
  std::vector<int> group(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) group[static_cast<size_t>(i)] = i;
  auto root = [&](int i) {
    while (group[static_cast<size_t>(i)] != i)
      i = group[static_cast<size_t>(i)] = group[static_cast<size_t>(group[static_cast<size_t>(i)])];
    return i;
  };
  std::vector<int> near;
  for (int i = 0; i < count; ++i) {
    if (!FirstLoop(regions[static_cast<size_t>(i)])) continue;
    tree.Collect(GrownBox(boxes[static_cast<size_t>(i)], 2 * GeoTolerance), &near);
    for (int j : near) {
      if (j == i || !FirstLoop(regions[static_cast<size_t>(j)]) ||
          !BoxesOverlapTol(boxes[static_cast<size_t>(i)], boxes[static_cast<size_t>(j)]))
        continue;
      const int a = root(i), b = root(j);
      if (a != b) group[static_cast<size_t>(std::max(a, b))] = std::min(a, b);
    }
  }
  std::vector<std::vector<const GeoRegion*>> members(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i)
    members[static_cast<size_t>(root(i))].push_back(regions[static_cast<size_t>(i)]);
  // Every group's union is made before anything is handed over: should one fail, the list
  // stays as it was.
  std::vector<GeoList*> unions(static_cast<size_t>(count), nullptr);
  for (int g = 0; g < count; ++g) {
    if (members[static_cast<size_t>(g)].size() < 2) continue;
    GeoList* u = ListNew();
    if (u && CombineOperands(members[static_cast<size_t>(g)], BooleanOp::Unite, u)) {
      unions[static_cast<size_t>(g)] = u;
      continue;
    }
    if (u) ListFree(u);
    for (GeoList* done : unions) FreeRegionList(done);
    return nullptr;
  }
  GeoList* target = out ? out : ListNew();
  if (!target) {
    for (GeoList* done : unions) FreeRegionList(done);
    return nullptr;
  }
  ListClear(list);
  for (int g = 0; g < count; ++g) {
    const auto& m = members[static_cast<size_t>(g)];
    if (m.size() == 1) {
      GeoRegion* r = const_cast<GeoRegion*>(m[0]);
      if (!ListAppend(target, r)) FreeRegion(r);
    } else if (m.size() > 1) {
      ListConcat(target, unions[static_cast<size_t>(g)]);
      ListFree(unions[static_cast<size_t>(g)]);
      for (const GeoRegion* r : m) FreeRegion(const_cast<GeoRegion*>(r));
    }
  }
  return target;
}

GeoList* SubtractRegions(const GeoRegion* a, const GeoList* list, GeoList* out) {
  if (!a) return out ? out : ListNew();
  if (ListCount(list) == 0) {
    GeoRegion* c = CopyRegion(a);
    GeoList* target = c ? (out ? out : ListNew()) : nullptr;
    if (!target || !ListAppend(target, c)) {
      FreeRegion(c);
      if (target && target != out) ListFree(target);
      return nullptr;
    }
    return target;
  }
  // The Boolean leaves its operands as they are: A and the list are taken as they come.
  std::vector<const GeoRegion*> ops{a};
  for (GeoListNode* n = ListFirst(list); n; n = ListNext(n))
    if (NodeRegion(n)) ops.push_back(NodeRegion(n));
  return Combine(ops, BooleanOp::Subtract, out);
}

GeoList* UniteRegionList(const GeoRegion* a, const GeoList* list, GeoList* out) {
  if (!a) return out ? out : ListNew();
  GeoList* running = ListNew();
  GeoRegion* start = CopyRegion(a);
  if (!running || !start || !ListAppend(running, start)) {
    ListFree(running);
    FreeRegion(start);
    return nullptr;
  }
  for (GeoListNode* s = ListFirst(list); s; s = ListNext(s)) {
    GeoList* next = ListNew();
    GeoRegion* sCopy = next ? CopyRegion(NodeRegion(s)) : nullptr;  // the list stays unchanged
    bool ok = sCopy != nullptr;
    if (ok && ListCount(running) > 0) ok = UniteRegions(sCopy, NodeRegion(ListFirst(running)), next);
    FreeRegion(sCopy);
    for (GeoListNode* r = ListSecond(running); r && ok; r = ListNext(r)) {
      GeoRegion* c = CopyRegion(NodeRegion(r));
      ok = c && ListAppend(next, c);
      if (!ok) FreeRegion(c);
    }
    FreeRegionList(running);
    running = next;
    if (!ok) {
      FreeRegionList(running);
      return nullptr;
    }
  }
  if (!out) return running;
  ListConcat(out, running);
  ListFree(running);
  return out;
}

GeoList* IntersectRegionWithList(GeoRegion* a, const GeoList* list, GeoList* out) {
  GeoList* result = ListNew();
  if (!result) return nullptr;
  for (GeoListNode* s = ListFirst(list); s; s = ListNext(s)) {
    if (IntersectRegions(a, NodeRegion(s), result)) continue;
    FreeRegionList(result);
    return nullptr;
  }
  if (!out) return result;
  ListConcat(out, result);
  ListFree(result);
  return out;
}

GeoList* IntersectAllRegions(const GeoList* list, GeoList* out) {
  if (ListCount(list) == 0) return out ? out : ListNew();
  // The running result starts from a copy of the first region: starting empty, as the old
  // code did, always produced nothing.
  GeoList* running = ListNew();
  GeoRegion* first = CopyRegion(NodeRegion(ListFirst(list)));
  if (!running || !first || !ListAppend(running, first)) {
    ListFree(running);
    FreeRegion(first);
    return nullptr;
  }
  for (GeoListNode* s = ListSecond(list); s && ListCount(running) > 0; s = ListNext(s)) {
    GeoList* next = ListNew();
    bool ok = next != nullptr;
    for (GeoListNode* r = ListFirst(running); r && ok; r = ListNext(r)) {
      GeoRegion* sCopy = CopyRegion(NodeRegion(s));
      ok = sCopy && IntersectRegions(NodeRegion(r), sCopy, next);
      FreeRegion(sCopy);
    }
    FreeRegionList(running);
    running = next;
    if (!ok) {
      FreeRegionList(running);
      return nullptr;
    }
  }
  if (!out) return running;
  ListConcat(out, running);
  ListFree(running);
  return out;
}

GeoList* SubtractRegionsFromLoop(GeoLoop* loop, const GeoList* regions, GeoList* out) {
  GeoRegion* r = RegionFromLoop(loop);
  if (!r) return nullptr;
  GeoList* result = SubtractRegions(r, regions, out);
  FreeRegionShell(r);
  return result;
}

GeoList* SubtractLoops(GeoLoop* loop, const GeoList* loops, GeoList* out) {
  GeoList* regions = ListNew();
  if (!regions) return nullptr;
  bool ok = true;
  for (GeoListNode* n = ListFirst(loops); n && ok; n = ListNext(n)) {
    GeoRegion* r = RegionFromLoop(NodeLoop(n));
    ok = r && ListAppend(regions, r);
    if (!ok && r) FreeRegionShell(r);
  }
  GeoList* result = ok ? SubtractRegionsFromLoop(loop, regions, out) : nullptr;
  for (GeoListNode* n = ListFirst(regions); n; n = ListNext(n)) FreeRegionShell(NodeRegion(n));
  ListFree(regions);
  return result;
}

}  // namespace orvel
