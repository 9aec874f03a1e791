// Edges, loops and regions: construction, copies, freeing and the read-only accessors.
#include "geomkernel/loops/GeoLoop.h"

#include <cmath>

#include "geomkernel/curves/CurveOps.h"
#include "geomkernel/curves/CurveQueries.h"
#include "geomkernel/curves/CurveSupport.h"
#include "geomkernel/numerics/GeoAlloc.h"
#include "geomkernel/numerics/GeoTolerance.h"

namespace orvel {

namespace {
// One pool serves all edges: AllocEdge draws records from it, FreeEdge hands them back, and the
// capacity and live count below are fields of it.
ObjectPool gEdgePool;

// Passed to PoolPut by FreeEdge. An edge owns its curve, so the curve goes with it; the two
// pointers are nulled so that the returned record keeps no hold on a freed curve or on its loop.
void ReleaseEdgeCurve(void* record) {
  auto* e = static_cast<GeoEdge*>(record);
  if (e->curve) FreeCurve(e->curve);
  e->curve = nullptr;
  e->owner = nullptr;
}

// Sets all the fields because a record from the pool may have served another edge, and
// ReleaseEdgeCurve clears only its curve and owner.
void InitEdge(GeoEdge* e, GeoLoop* owner, GeoCurve* curve, int sense) {
  e->owner = owner;
  e->curve = curve;
  e->source = nullptr;
  e->twin = nullptr;
  e->sense = sense;
  e->flags = 0;
  e->transition = TurnUnknown;
  e->gapPoint = GeoPoint{0, 0};
}

// Grows the loop box by a curve, starting it when the loop had no edge yet.
void GrowLoopBox(GeoLoop* loop, const GeoEdge* e, bool wasEmpty) {
  if (!e->curve) return;
  if (wasEmpty) loop->box = e->curve->box;
  else BoxAddBox(&loop->box, e->curve->box);
}

bool LoopHasEdges(const GeoLoop* loop) { return loop && ListCount(loop->edges) > 0; }
}  // namespace

// ---- Edges ----------------------------------------------------------------------------------

GeoEdge* AllocEdge() { return static_cast<GeoEdge*>(PoolGet(&gEdgePool, sizeof(GeoEdge))); }

// The new edge takes over the curve, and FreeEdge will free it. On null the curve is still the
// caller's. The owner is only recorded: the edge joins the loop's list through one of the insert
// or append functions.
GeoEdge* NewEdge(GeoLoop* owner, GeoCurve* curve, int sense) {
  GeoEdge* e = AllocEdge();
  if (!e) return nullptr;
  InitEdge(e, owner, curve, sense);
  return e;
}

// The curve is copied too, so trimming the copy leaves the original alone. The twin is not carried
// over. The copy names the original's owner without being in its list, so EdgeNode cannot find it
// until it is put into a loop. The curve is copied before the edge is allocated, which leaves a
// single thing to undo on failure.
GeoEdge* CopyEdge(const GeoEdge* edge) {
  if (!edge) return nullptr;
  GeoCurve* c = nullptr;
  if (edge->curve) {
    c = CopyCurve(edge->curve);
    if (!c) return nullptr;
  }
  GeoEdge* e = AllocEdge();
  if (!e) {
    FreeCurve(c);
    return nullptr;
  }
  InitEdge(e, edge->owner, c, edge->sense);
  e->flags = edge->flags;
  e->transition = edge->transition;
  e->gapPoint = edge->gapPoint;
  // Sources never form a chain: if B is a copy of A, a copy of B also names A. FindEdgeCopy relies
  // on this to match two copies of one edge with a single comparison.
  e->source = edge->source ? edge->source : const_cast<GeoEdge*>(edge);
  return e;
}

// start and end run in the edge's direction, and a null one keeps the present end. An edge without
// a curve is returned as a plain copy. Null means either a failed copy or a part too short to
// keep.
GeoEdge* CopyEdgePart(const GeoEdge* edge, const CurveParam* start, const CurveParam* end) {
  GeoEdge* e = CopyEdge(edge);
  if (!e || !e->curve) return e;
  SetEdgeParams(e, start, end);
  // The length is measured in the curve's parameter, not as a distance. A part no longer than the
  // tolerance is given back to the pool, so callers must expect null for such a range.
  if (std::fabs(e->curve->end.t - e->curve->start.t) <= GeoResolution) {
    FreeEdge(e);
    return nullptr;
  }
  return e;
}

// Returns the edge itself when no split was needed, otherwise a new edge for the piece before the
// seam, while the given edge keeps the piece after it. With sense >= 0, start 1.5 and end 0.5 give
// a new edge over 1.5 to 2 and leave the given edge 0 to 0.5. With the start at 2 the first piece
// has no length: the result is null and the given edge alone carries the range.
GeoEdge* SplitEdgeAtSeam(GeoEdge* edge, const CurveParam* start, const CurveParam* end) {
  if (!edge || !edge->curve) return edge;
  GeoCurve* c = edge->curve;
  // The new range passes the circle's seam when its start lies beyond its end; a missing end
  // stands for the curve's own, so a lone new start is compared with the current end and a
  // lone new end with the current start.
  double newStart = start ? start->t : c->start.t;
  double newEnd = end ? end->t : c->end.t;
  bool passes = IsArcCurve(c) && (start || end) && newStart > newEnd;
  if (!passes) {
    SetEdgeParams(edge, start, end);
    return edge;
  }
  // An arc's parameter runs from 0 to 2, so the seam has two names: 2 as the end of the first
  // piece and 0 as the start of the second. The second member is the whole part of t, as
  // FixEdgeParam sets it.
  CurveParam seamEnd = MakeParam(2.0, 2);
  CurveParam seamStart = MakeParam(0.0, 0);
  // The copy must come before the edge is trimmed: with no new start it reads the curve's present
  // start, which the SetEdgeParams call below overwrites.
  GeoEdge* extra = CopyEdgePart(edge, start ? start : &c->start, &seamEnd);
  if (extra) extra->sense = edge->sense;
  SetEdgeParams(edge, &seamStart, end);
  return extra;
}

// Does not take the edge out of its loop's list, nor clear the twin or source pointers other edges
// hold to it; the caller must see to both first.
void FreeEdge(GeoEdge* edge) {
  if (!edge) return;
  PoolPut(edge, &gEdgePool, ReleaseEdgeCurve);
}

// A negative capacity counts as 0. Only the number is stored here.
void SetEdgePoolCapacity(int n) { gEdgePool.capacity = n < 0 ? 0 : n; }
int LiveEdgeCount() { return gEdgePool.live; }

// start and end are meant along the edge, so for a reversed edge they change places on the curve:
// with sense -1, start 0.8 and end 0.2 become curve start 0.2 and curve end 0.8. A null leaves
// that end as it is. The loop's box and closed flag are not brought up to date.
void SetEdgeParams(GeoEdge* edge, const CurveParam* start, const CurveParam* end) {
  if (!edge || !edge->curve) return;
  const CurveParam* cs = edge->sense >= 0 ? start : end;
  const CurveParam* ce = edge->sense >= 0 ? end : start;
  if (cs) SetCurveStart(edge->curve, *cs);
  if (ce) SetCurveEnd(edge->curve, *ce);
}

// The second end is set even if the first was refused, so after false one of the two may still
// have changed.
bool SetEdgeParamsChecked(GeoEdge* edge, const CurveParam* start, const CurveParam* end) {
  if (!edge || !edge->curve) return false;
  const CurveParam* cs = edge->sense >= 0 ? start : end;
  const CurveParam* ce = edge->sense >= 0 ? end : start;
  bool ok = true;
  if (cs && !SetCurveStartChecked(edge->curve, *cs)) ok = false;
  if (ce && !SetCurveEndChecked(edge->curve, *ce)) ok = false;
  return ok;
}

// Reads the edge and its curve without a test, so callers check both for null first, as the
// functions below do.
CurveParam EdgeStartParam(const GeoEdge* edge) {
  return edge->sense >= 0 ? edge->curve->start : edge->curve->end;
}
CurveParam EdgeEndParam(const GeoEdge* edge) {
  return edge->sense >= 0 ? edge->curve->end : edge->curve->start;
}

// Parameters are the curve's own whatever the sense, so only the tangent has to be turned round
// for a reversed edge. EdgeTangentAt passes a null pt to get the tangent alone.
bool EdgePointTangentAt(const GeoEdge* edge, const CurveParam& p, GeoPoint* pt, GeoPoint* tangent) {
  if (!edge || !edge->curve) return false;
  if (!CurveEvaluate(edge->curve, p, pt, tangent)) return false;
  if (tangent && edge->sense < 0) NegateVector(*tangent, tangent);
  return true;
}

bool EdgePointAt(const GeoEdge* edge, const CurveParam& p, GeoPoint* out) {
  if (!edge || !edge->curve) return false;
  return CurveEvalPoint(edge->curve, p, out);
}

bool EdgeTangentAt(const GeoEdge* edge, const CurveParam& p, GeoPoint* out) {
  return EdgePointTangentAt(edge, p, nullptr, out);
}

namespace {
// EdgePointAt, a line's point made here from its ends as the line's evaluation makes it.
bool EdgeEndsPoint(const GeoEdge* edge, const CurveParam& p, GeoPoint* out) {
  // Both callers have already checked the edge and its curve. A line without geometry is left to
  // the general evaluation to accept or refuse.
  const GeoCurve* c = edge->curve;
  if (c->kind != kCurveLine || !c->geometry) return EdgePointAt(edge, p, out);
  const GeoLine& g = *CurveLine(c);
  *out = GeoPoint{g.x1 + p.t * (g.x2 - g.x1), g.y1 + p.t * (g.y2 - g.y1)};
  return true;
}
}  // namespace

bool EdgeStartPoint(const GeoEdge* edge, GeoPoint* out) {
  if (!edge || !edge->curve) return false;
  return EdgeEndsPoint(edge, EdgeStartParam(edge), out);
}
bool EdgeEndPoint(const GeoEdge* edge, GeoPoint* out) {
  if (!edge || !edge->curve) return false;
  return EdgeEndsPoint(edge, EdgeEndParam(edge), out);
}

namespace {
// EdgeTangentAt at an end of a line or an arc without the walk through the curve's evaluation:
// a line's tangent is its direction wherever it is taken, an arc's that of its stored half.
bool EdgeEndsTangent(const GeoEdge* edge, const CurveParam& p, GeoPoint* out) {
  const GeoCurve* c = edge->curve;
  if (c->kind != kCurveLine && c->kind != kCurveArc) return EdgeTangentAt(edge, p, out);
  if (!c->geometry) return false;
  if (c->kind == kCurveLine) {
    const GeoLine& g = *CurveLine(c);
    *out = GeoPoint{g.x2 - g.x1, g.y2 - g.y1};
  } else {
    ArcPointAt(*CurveArc(c), p.t, nullptr, out);
  }
  // Up to here the tangent follows the curve's direction; the edge runs the other way when its
  // sense is negative.
  if (edge->sense < 0) NegateVector(*out, out);
  return true;
}
}  // namespace

bool EdgeStartTangent(const GeoEdge* edge, GeoPoint* out) {
  if (!edge || !edge->curve) return false;
  return EdgeEndsTangent(edge, EdgeStartParam(edge), out);
}
bool EdgeEndTangent(const GeoEdge* edge, GeoPoint* out) {
  if (!edge || !edge->curve) return false;
  return EdgeEndsTangent(edge, EdgeEndParam(edge), out);
}
bool EdgeStartPointTangent(const GeoEdge* edge, GeoPoint* pt, GeoPoint* tangent) {
  if (!edge || !edge->curve) return false;
  return EdgePointTangentAt(edge, EdgeStartParam(edge), pt, tangent);
}
bool EdgeEndPointTangent(const GeoEdge* edge, GeoPoint* pt, GeoPoint* tangent) {
  if (!edge || !edge->curve) return false;
  return EdgePointTangentAt(edge, EdgeEndParam(edge), pt, tangent);
}

// The angle of the tangent along the edge. 0 also stands for a tangent that could not be
// evaluated, so a caller who must tell that from the +x direction has to call EdgeTangentAt.
double EdgeTangentAngleAt(const GeoEdge* edge, const CurveParam& p) {
  GeoPoint t;
  if (!EdgeTangentAt(edge, p, &t)) return 0;
  double a = VectorAngle(t);
  // A tangent a rounding below the +x axis would give almost a full turn, and would compare as far
  // from 0 although the direction is the same.
  if (a >= 2 * M_PI - GeoResolution) a = 0;
  return a;
}
double EdgeStartAngle(const GeoEdge* edge) {
  if (!edge || !edge->curve) return 0;
  return EdgeTangentAngleAt(edge, EdgeStartParam(edge));
}
double EdgeEndAngle(const GeoEdge* edge) {
  if (!edge || !edge->curve) return 0;
  return EdgeTangentAngleAt(edge, EdgeEndParam(edge));
}

// The side of the offset follows the edge's direction. Turning the direction round swaps the
// sides, so a distance of 5 on a reversed edge is asked of the curve as -5.
bool EdgeOffsetPointAt(const GeoEdge* edge, const CurveParam& p, double d, GeoPoint* out) {
  if (!edge || !edge->curve) return false;
  return CurveOffsetPoint(edge->curve, p, edge->sense < 0 ? -d : d, out);
}
bool EdgeStartOffsetPoint(const GeoEdge* edge, double d, GeoPoint* out) {
  if (!edge || !edge->curve) return false;
  return EdgeOffsetPointAt(edge, EdgeStartParam(edge), d, out);
}
bool EdgeEndOffsetPoint(const GeoEdge* edge, double d, GeoPoint* out) {
  if (!edge || !edge->curve) return false;
  return EdgeOffsetPointAt(edge, EdgeEndParam(edge), d, out);
}

bool EdgeProjectPoint(const GeoEdge* edge, const GeoPoint& p, CurveParam* param, GeoPoint* foot) {
  if (!edge || !edge->curve) return false;
  return ProjectPointOnCurve(edge->curve, p, param, foot);
}

// The value is passed on as the curve gives it: unlike tangents and offsets, it is not adjusted
// for the edge's sense.
bool EdgeCurveCurvature(const GeoEdge* edge, const CurveParam& p, double* k) {
  if (!edge || !edge->curve) return false;
  return CurveCurvature(edge->curve, p, k);
}

void FixEdgeParam(const GeoEdge* edge, CurveParam* p) {
  if (!edge || !edge->curve || !p) return;
  unsigned kind = edge->curve->kind;
  if (kind == kKindLine) p->j = 1;
  else if (kind == kKindArc || kind == kKindPcurve) p->j = static_cast<int>(p->t);
}

// The middle in parameter, not necessarily in length; the sense makes no difference. An arc over
// 0.5 to 1.5 gives t = 1 and j = 1.
bool EdgeMidParam(const GeoEdge* edge, CurveParam* out) {
  if (!edge || !edge->curve) return false;
  out->t = (edge->curve->start.t + edge->curve->end.t) / 2;
  out->j = 0;
  FixEdgeParam(edge, out);
  return true;
}

bool EdgeMidPoint(const GeoEdge* edge, GeoPoint* out) {
  CurveParam m;
  if (!EdgeMidParam(edge, &m)) return false;
  return EdgePointAt(edge, m, out);
}

// ref is filled before the point is evaluated, so it can be set even where the result is false.
// Callers that must not pass on a half result use locals, as LoopMidPoint does.
bool EdgeMidRef(GeoEdge* edge, GeoPoint* pt, EdgeRef* ref) {
  CurveParam m;
  if (!EdgeMidParam(edge, &m)) return false;
  if (ref) {
    ref->edge = edge;
    ref->pos = m;
  }
  if (pt) return EdgePointAt(edge, m, pt);
  return true;
}

bool EdgeMidPointTangent(const GeoEdge* edge, GeoPoint* pt, GeoPoint* tangent) {
  CurveParam m;
  if (!EdgeMidParam(edge, &m)) return false;
  return EdgePointTangentAt(edge, m, pt, tangent);
}

// Runs from the edge's start to its end and so follows the sense; for a closed edge it shrinks to
// about zero and gives no direction.
bool EdgeChord(const GeoEdge* edge, GeoPoint* out) {
  GeoPoint s, e;
  if (!EdgeStartPoint(edge, &s) || !EdgeEndPoint(edge, &e)) return false;
  SubtractPoints(e, s, out);
  return true;
}

bool IsEdgeClosed(const GeoEdge* edge) { return edge && edge->curve && IsCurveClosed(edge->curve); }

void MakeEdgeParam(const GeoEdge* edge, double t, CurveParam* out) {
  out->t = t;
  out->j = 0;
  FixEdgeParam(edge, out);
}

void MakeEdgeRef(GeoEdge* edge, double t, EdgeRef* out) {
  out->edge = edge;
  MakeEdgeParam(edge, t, &out->pos);
}

// The start of a reversed edge is its curve's end. Only this curve is changed: the neighbouring
// edge stays where it was, and the loop's box and closed flag need UpdateLoopBox and
// UpdateLoopClosed afterwards.
bool MoveEdgeStart(GeoEdge* edge, const GeoPoint& p) {
  if (!edge || !edge->curve) return false;
  return (edge->sense >= 0 ? MoveCurveStart(edge->curve, p) : MoveCurveEnd(edge->curve, p)) != nullptr;
}
bool MoveEdgeEnd(GeoEdge* edge, const GeoPoint& p) {
  if (!edge || !edge->curve) return false;
  return (edge->sense >= 0 ? MoveCurveEnd(edge->curve, p) : MoveCurveStart(edge->curve, p)) != nullptr;
}

// ---- Loops ----------------------------------------------------------------------------------

GeoLoop* NewLoop(GeoRegion* owner, GeoList* edges) {
  // The loop takes over the list itself, not a copy, and FreeLoop later frees it with its edges.
  // If this allocation fails nothing has been touched and the list is still the caller's. The
  // owner is only recorded; the loop is not added to the region's list.
  auto* loop = static_cast<GeoLoop*>(GeoAlloc(sizeof(GeoLoop)));
  if (!loop) return nullptr;
  loop->owner = owner;
  loop->edges = edges;
  loop->links = nullptr;
  loop->parent = nullptr;
  loop->box = GeoBox{0, 0, 0, 0};
  // Starts open because UpdateLoopClosed leaves the flag alone when the loop is empty or an end
  // cannot be evaluated.
  loop->closed = 0;
  loop->flags = 0;
  if (ListCount(edges) > 0) {
    GeoPoint s;
    if (EdgeStartPoint(NodeEdge(ListFirst(edges)), &s)) BoxFromPoint(&loop->box, s);
    else loop->box = NodeEdge(ListFirst(edges))->curve->box;
    for (GeoListNode* n = ListFirst(edges); n; n = ListNext(n)) {
      GeoEdge* e = NodeEdge(n);
      e->owner = loop;
      if (e->curve) BoxAddBox(&loop->box, e->curve->box);
    }
    UpdateLoopClosed(loop);
  }
  return loop;
}

// Moves the edges into the loop, which owns them from then on. The loop's box is grown and its
// closed flag worked out again from the new last edge.
void AppendEdgesToLoop(GeoLoop* loop, GeoList* edges) {
  if (!loop || ListCount(edges) == 0) return;
  bool wasEmpty = !LoopHasEdges(loop);
  if (!loop->edges) {
    loop->edges = ListNew();
    if (!loop->edges) return;
  }
  // The box of an empty loop bounds no edge, so it is started afresh instead of grown. Growing the
  // zero box of NewLoop by edges over x 10 to 20 would give 0 to 20.
  if (wasEmpty) {
    GeoPoint s;
    if (EdgeStartPoint(NodeEdge(ListFirst(edges)), &s)) BoxFromPoint(&loop->box, s);
    else loop->box = NodeEdge(ListFirst(edges))->curve->box;
  }
  for (GeoListNode* n = ListFirst(edges); n; n = ListNext(n)) {
    GeoEdge* e = NodeEdge(n);
    e->owner = loop;
    if (e->curve) BoxAddBox(&loop->box, e->curve->box);
  }
  ListConcat(loop->edges, edges);
  UpdateLoopClosed(loop);
}

// Ends with the box that AppendEdgesToLoop followed by UpdateLoopBox would leave, but for an empty
// loop makes it in one walk over the edges. A loop that already has edges takes those two steps.
void AppendEdgesBoxedByCurves(GeoLoop* loop, GeoList* edges) {
  if (!loop || LoopHasEdges(loop) || ListCount(edges) == 0) {
    AppendEdgesToLoop(loop, edges);
    UpdateLoopBox(loop);
    return;
  }
  if (!loop->edges) {
    loop->edges = ListNew();
    if (!loop->edges) return;
  }
  // UpdateLoopBox makes the box from the curves' boxes alone wherever an edge has a curve; the
  // box AppendEdgesToLoop starts from the first point stays only where none has.
  GeoBox curves{};
  bool any = false;
  for (GeoListNode* n = ListFirst(edges); n; n = ListNext(n)) {
    GeoEdge* e = NodeEdge(n);
    e->owner = loop;
    if (!e->curve) continue;
    if (!any) curves = e->curve->box;
    else BoxAddBox(&curves, e->curve->box);
    any = true;
  }
  if (any) {
    loop->box = curves;
  } else {
    GeoPoint s;
    if (EdgeStartPoint(NodeEdge(ListFirst(edges)), &s)) BoxFromPoint(&loop->box, s);
    else loop->box = NodeEdge(ListFirst(edges))->curve->box;
  }
  ListConcat(loop->edges, edges);
  UpdateLoopClosed(loop);
}

// Frees the old list but not the edges in it, which the caller must have placed elsewhere or free
// itself. For the same reason edges must not be the loop's own list. The closed flag keeps its old
// value; call UpdateLoopClosed where it may have changed.
void TakeEdgeList(GeoLoop* loop, GeoList* edges) {
  if (loop->edges) ListFree(loop->edges);
  loop->edges = edges;
  bool wasEmpty = true;
  for (GeoListNode* n = ListFirst(edges); n; n = ListNext(n)) {
    GeoEdge* e = NodeEdge(n);
    e->owner = loop;
    GrowLoopBox(loop, e, wasEmpty);
    wasEmpty = false;
  }
}

GeoListNode* InsertEdgeAtNode(GeoLoop* loop, GeoListNode* node, GeoEdge* edge, bool before) {
  GeoListNode* n = InsertEdgeKeepingClosed(loop, node, edge, before);
  if (n) UpdateLoopClosed(loop);
  return n;
}

// Leaves the closed flag as it was, so that PrevEdge and NextEdge still wrap round a closed loop
// while edges are being put in and its ends may be apart for a while. The owner and box change
// only once the insertion has succeeded.
GeoListNode* InsertEdgeKeepingClosed(GeoLoop* loop, GeoListNode* node, GeoEdge* edge, bool before) {
  if (!loop || !edge) return nullptr;
  if (!loop->edges) {
    loop->edges = ListNew();
    if (!loop->edges) return nullptr;
  }
  bool wasEmpty = ListCount(loop->edges) == 0;
  GeoListNode* n = before ? ListInsertBefore(loop->edges, node, edge)
                          : ListInsertAfter(loop->edges, node, edge);
  if (!n) return nullptr;
  edge->owner = loop;
  GrowLoopBox(loop, edge, wasEmpty);
  return n;
}

GeoListNode* InsertEdgeInLoop(GeoLoop* loop, GeoEdge* edge, bool atFront) {
  // A null node with before = false inserts at the front; with before = true at the end.
  return InsertEdgeAtNode(loop, nullptr, edge, !atFront);
}

// On success the loop owns the edge and, through it, the curve. If the insertion fails, the curve
// is taken off the edge before FreeEdge, which would otherwise free it through ReleaseEdgeCurve.
GeoEdge* AddEdgeForCurve(GeoLoop* loop, GeoCurve* curve, int sense, uint8_t transition, bool atEnd) {
  if (!loop) return nullptr;
  GeoEdge* e = NewEdge(loop, curve, sense);
  if (!e) return nullptr;
  e->transition = transition;
  if (!InsertEdgeInLoop(loop, e, !atEnd)) {
    e->curve = nullptr;  // the caller keeps its curve
    FreeEdge(e);
    return nullptr;
  }
  return e;
}

// Copies the edges from `from` to `to`, both included, in list order and without wrapping, even on
// a closed loop. Of A, B, C, D, from B to C gives B, C, but from C to B gives C, D. A `from` not
// in the loop starts at the first edge; a `to` not met runs to the last. Links are not copied, and
// the copy belongs to no region.
GeoLoop* CopyLoop(const GeoLoop* loop, const GeoEdge* from, const GeoEdge* to) {
  if (!loop) return nullptr;
  GeoList* edges = ListNew();
  if (!edges) return nullptr;
  GeoListNode* start = ListFirst(loop->edges);
  if (from) {
    GeoListNode* f = ListFind(loop->edges, from);
    if (f) start = f;
  }
  bool started = false;
  bool ok = true;
  for (GeoListNode* n = start; n; n = ListNext(n)) {
    started = true;
    GeoEdge* c = CopyEdge(NodeEdge(n));
    if (!c || !ListAppend(edges, c)) {
      // This copy did not get into the list, so it is freed alone; the earlier ones go with the
      // list below.
      FreeEdge(c);
      ok = false;
      break;
    }
    if (to && NodeEdge(n) == to) break;
  }
  (void)started;
  if (!ok) {
    ListFreeWith(edges, FreeEdgeFn);
    return nullptr;
  }
  // NewLoop makes the copies name the new loop as owner in place of the original, and works out
  // box and closed flag from them, so a part of a closed loop comes out open if its ends lie
  // apart.
  GeoLoop* copy = NewLoop(nullptr, edges);
  if (!copy) {
    ListFreeWith(edges, FreeEdgeFn);
    return nullptr;
  }
  copy->flags = loop->flags;
  // As with an edge's source, a copy of a copy names the first loop, not the one in between.
  copy->parent = loop->parent ? loop->parent : const_cast<GeoLoop*>(loop);
  if (ListCount(edges) == 0) copy->box = loop->box;
  return copy;
}

void FreeLink(GeoLink* link) { GeoFree(link); }

static void FreeLinkFn(void* link) { FreeLink(static_cast<GeoLink*>(link)); }

// Frees the edges, their curves and the links as well. The loop is not taken out of its region's
// list.
void FreeLoop(GeoLoop* loop) {
  if (!loop) return;
  ListFreeWith(loop->edges, FreeEdgeFn);
  ListFreeWith(loop->links, FreeLinkFn);
  GeoFree(loop);
}

// For edges that live on elsewhere: only the list, the links and the loop itself go. The edges
// still name the freed loop as owner, so give them a new one before using EdgeNode, PrevEdge or
// NextEdge on them.
void FreeLoopShell(GeoLoop* loop) {
  if (!loop) return;
  ListFree(loop->edges);
  ListFreeWith(loop->links, FreeLinkFn);
  GeoFree(loop);
}

// Closed means that the end of the last edge meets the start of the first within the tolerance;
// gaps between edges further in are not looked at. False can also mean that nothing could be
// decided, and the flag then keeps its former value.
bool UpdateLoopClosed(GeoLoop* loop) {
  if (!LoopHasEdges(loop)) return false;
  GeoPoint s, e;
  if (!LoopStartPoint(loop, &s) || !LoopEndPoint(loop, &e)) return false;
  loop->closed = PointsCoincide(s, e) ? 1 : 0;
  return loop->closed != 0;
}

// The insert and append functions only ever grow a box that has begun, so this is the way to
// shrink it after edges were trimmed or removed. If no edge has a curve the old box stays.
void UpdateLoopBox(GeoLoop* loop) {
  if (!LoopHasEdges(loop)) return;
  bool first = true;
  for (GeoListNode* n = ListFirst(loop->edges); n; n = ListNext(n)) {
    GeoEdge* e = NodeEdge(n);
    if (!e->curve) continue;
    if (first) loop->box = e->curve->box;
    else BoxAddBox(&loop->box, e->curve->box);
    first = false;
  }
}

// Joins the boxes stored in the loops without working them out again, so they must be up to date.
bool BoxOfLoops(const GeoList* loops, GeoBox* out) {
  if (ListCount(loops) == 0) return false;
  *out = NodeLoop(ListFirst(loops))->box;
  for (GeoListNode* n = ListSecond(loops); n; n = ListNext(n)) BoxAddBox(out, NodeLoop(n)->box);
  return true;
}

GeoEdge* LoopFirstEdge(const GeoLoop* loop) {
  return loop ? static_cast<GeoEdge*>(ListFirstData(loop->edges)) : nullptr;
}
GeoEdge* LoopLastEdge(const GeoLoop* loop) {
  return loop ? static_cast<GeoEdge*>(ListLastData(loop->edges)) : nullptr;
}

// An edge does not know its node, so the list is searched at each call. To walk a whole loop,
// follow ListNext: stepping with NextEdge repeats the search for every edge.
GeoListNode* EdgeNode(const GeoEdge* edge) {
  if (!edge || !edge->owner) return nullptr;
  return ListFind(edge->owner->edges, edge);
}

GeoEdge* PrevEdge(const GeoEdge* edge) {
  GeoListNode* n = EdgeNode(edge);
  if (!n) return nullptr;
  if (ListPrev(n)) return NodeEdge(ListPrev(n));
  // Wrapping depends on the stored closed flag, so that must be current. In a closed loop of one
  // edge, the edge is its own neighbour; in an open loop the first edge has none before it.
  return edge->owner->closed ? LoopLastEdge(edge->owner) : nullptr;
}

GeoEdge* NextEdge(const GeoEdge* edge) {
  GeoListNode* n = EdgeNode(edge);
  if (!n) return nullptr;
  if (ListNext(n)) return NodeEdge(ListNext(n));
  return edge->owner->closed ? LoopFirstEdge(edge->owner) : nullptr;
}

// A null loop gives a null edge, which the edge functions turn down, so these need no test of
// their own.
bool LoopStartPoint(const GeoLoop* loop, GeoPoint* out) { return EdgeStartPoint(LoopFirstEdge(loop), out); }
bool LoopEndPoint(const GeoLoop* loop, GeoPoint* out) { return EdgeEndPoint(LoopLastEdge(loop), out); }
bool LoopStartPointTangent(const GeoLoop* loop, GeoPoint* pt, GeoPoint* tangent) {
  return EdgeStartPointTangent(LoopFirstEdge(loop), pt, tangent);
}
bool LoopEndPointTangent(const GeoLoop* loop, GeoPoint* pt, GeoPoint* tangent) {
  return EdgeEndPointTangent(LoopLastEdge(loop), pt, tangent);
}
bool LoopStartOffsetPoint(const GeoLoop* loop, double d, GeoPoint* out) {
  return EdgeStartOffsetPoint(LoopFirstEdge(loop), d, out);
}
bool LoopEndOffsetPoint(const GeoLoop* loop, double d, GeoPoint* out) {
  return EdgeEndOffsetPoint(LoopLastEdge(loop), d, out);
}

// Not the middle of the whole loop but that of the first edge which has one: a point inside an
// edge and away from the joints. Only if no edge yields one is the loop's start taken.
bool LoopMidPoint(const GeoLoop* loop, GeoPoint* pt, EdgeRef* ref) {
  if (!LoopHasEdges(loop)) return false;
  for (GeoListNode* n = ListFirst(loop->edges); n; n = ListNext(n)) {
    GeoPoint p;
    EdgeRef r;
    if (EdgeMidRef(NodeEdge(n), &p, &r)) {
      if (pt) *pt = p;
      if (ref) *ref = r;
      return true;
    }
  }
  GeoEdge* first = LoopFirstEdge(loop);
  if (ref) {
    ref->edge = first;
    ref->pos = first->curve ? EdgeStartParam(first) : MakeParam(0, 0);
  }
  GeoPoint p;
  if (!LoopStartPoint(loop, &p)) return false;
  if (pt) *pt = p;
  return true;
}

// Only the first flagged edge is tried; if its middle cannot be evaluated the search does not go
// on to the next.
bool FlaggedEdgeMidPoint(const GeoLoop* loop, uint32_t mask, GeoPoint* pt, EdgeRef* ref) {
  GeoEdge* e = FirstEdgeWithFlags(loop, mask);
  return e && EdgeMidRef(e, pt, ref);
}

// Compares distances to the edges' middles, not to the edges themselves, so a long edge passing
// through p can lose to a short one close by.
bool NearestEdgeMidPoint(const GeoLoop* loop, const GeoPoint& p, GeoPoint* pt, EdgeRef* ref) {
  if (!loop) return false;
  bool found = false;
  double best = 0;
  for (GeoListNode* n = ListFirst(loop->edges); n; n = ListNext(n)) {
    GeoPoint m;
    EdgeRef r;
    if (!EdgeMidRef(NodeEdge(n), &m, &r)) continue;
    double d = PointDistance2(m, p);
    // The strict comparison lets the earlier edge win a tie.
    if (!found || d < best) {
      found = true;
      best = d;
      if (pt) *pt = m;
      if (ref) *ref = r;
    }
  }
  if (found) return true;
  GeoPoint s;
  if (!LoopStartPoint(loop, &s)) return false;
  if (pt) *pt = s;
  if (ref) {
    ref->edge = LoopFirstEdge(loop);
    // Needs no null test: LoopStartPoint has just succeeded, so the first edge and its curve
    // exist.
    ref->pos = EdgeStartParam(ref->edge);
  }
  return true;
}

// One bit of the mask is enough: mask 6 finds an edge with flags 2. A mask of 0 finds nothing.
GeoEdge* FirstEdgeWithFlags(const GeoLoop* loop, uint32_t mask) {
  if (!loop) return nullptr;
  for (GeoListNode* n = ListFirst(loop->edges); n; n = ListNext(n))
    if (NodeEdge(n)->flags & mask) return NodeEdge(n);
  return nullptr;
}

GeoEdge* RegionFirstEdgeWithFlags(const GeoRegion* region, uint32_t mask) {
  if (!region) return nullptr;
  for (GeoListNode* n = ListFirst(region->loops); n; n = ListNext(n))
    if (GeoEdge* e = FirstEdgeWithFlags(NodeLoop(n), mask)) return e;
  return nullptr;
}

// The edge must have none of the mask's bits: mask 6 passes over an edge with flags 2. A mask of 0
// gives the first edge.
GeoEdge* FirstEdgeWithoutFlags(const GeoLoop* loop, uint32_t mask) {
  if (!loop) return nullptr;
  for (GeoListNode* n = ListFirst(loop->edges); n; n = ListNext(n))
    if (!(NodeEdge(n)->flags & mask)) return NodeEdge(n);
  return nullptr;
}

GeoEdge* LastEdgeWithoutFlags(const GeoLoop* loop, uint32_t mask) {
  if (!loop) return nullptr;
  for (GeoListNode* n = ListLast(loop->edges); n; n = ListPrev(n))
    if (!(NodeEdge(n)->flags & mask)) return NodeEdge(n);
  return nullptr;
}

// Finds an edge copied from e, or one copied from the same original as e. With B and C both copied
// from A, asking for A or for B finds C in its loop. The original itself has no source and is not
// found. Where a loop holds several copies, the first in loop order is returned.
GeoEdge* FindEdgeCopy(const GeoEdge* e, const GeoLoop* loop) {
  if (!e || !loop) return nullptr;
  for (GeoListNode* n = ListFirst(loop->edges); n; n = ListNext(n)) {
    GeoEdge* c = NodeEdge(n);
    if (!c->source) continue;
    if (c->source == e || (e->source && c->source == e->source)) return c;
  }
  return nullptr;
}

GeoEdge* FindEdgeCopyInRegion(const GeoEdge* e, const GeoRegion* region) {
  return region ? FindEdgeCopyInLoops(e, region->loops) : nullptr;
}

GeoEdge* FindEdgeCopyInLoops(const GeoEdge* e, const GeoList* loops) {
  for (GeoListNode* n = ListFirst(loops); n; n = ListNext(n))
    if (GeoEdge* c = FindEdgeCopy(e, NodeLoop(n))) return c;
  return nullptr;
}

GeoEdge* FindEdgeCopyInRegions(const GeoEdge* e, const GeoList* regions) {
  for (GeoListNode* n = ListFirst(regions); n; n = ListNext(n))
    if (GeoEdge* c = FindEdgeCopyInRegion(e, NodeRegion(n))) return c;
  return nullptr;
}

// Both nodes null means before the first edge; RegionEdgeIterator recognises a fresh cursor by
// that.
void RegionEdgeIteratorInit(RegionEdgeCursor* cursor) {
  cursor->loopNode = nullptr;
  cursor->edgeNode = nullptr;
}

// Gives the next edge at each call and null after the last. By then both nodes are null again, so
// a further call starts over from the first edge. Each step goes on from the node of the edge last
// returned, so that node must still be in its list.
GeoEdge* RegionEdgeIterator(const GeoRegion* region, RegionEdgeCursor* cursor) {
  if (!region) return nullptr;
  if (!cursor->loopNode && !cursor->edgeNode) {
    cursor->loopNode = ListFirst(region->loops);
    cursor->edgeNode = cursor->loopNode ? ListFirst(NodeLoop(cursor->loopNode)->edges) : nullptr;
  } else if (cursor->edgeNode) {
    cursor->edgeNode = ListNext(cursor->edgeNode);
  }
  // Passes over loops without edges, including one at the very front, so null is returned only at
  // the end of the region.
  while (cursor->loopNode && !cursor->edgeNode) {
    cursor->loopNode = ListNext(cursor->loopNode);
    cursor->edgeNode = cursor->loopNode ? ListFirst(NodeLoop(cursor->loopNode)->edges) : nullptr;
  }
  return cursor->edgeNode ? NodeEdge(cursor->edgeNode) : nullptr;
}

// ---- Regions --------------------------------------------------------------------------------

GeoRegion* NewRegion(GeoList* loops) {
  // The region takes over the list and its loops; on null they are still the caller's.
  auto* r = static_cast<GeoRegion*>(GeoAlloc(sizeof(GeoRegion)));
  if (!r) return nullptr;
  r->loops = loops;
  r->source = nullptr;
  r->spare = nullptr;
  for (GeoListNode* n = ListFirst(loops); n; n = ListNext(n)) NodeLoop(n)->owner = r;
  return r;
}

// On failure only the new list is freed and the loop stays with the caller.
GeoRegion* RegionFromLoop(GeoLoop* loop) {
  GeoList* l = ListNew();
  if (!l) return nullptr;
  if (!ListAppend(l, loop)) {
    ListFree(l);
    return nullptr;
  }
  GeoRegion* r = NewRegion(l);
  if (!r) ListFree(l);
  return r;
}

GeoRegion* CopyRegion(const GeoRegion* region) {
  if (!region) return nullptr;
  GeoList* loops = ListNew();
  if (!loops) return nullptr;
  for (GeoListNode* n = ListFirst(region->loops); n; n = ListNext(n)) {
    GeoLoop* c = CopyLoop(NodeLoop(n), nullptr, nullptr);
    if (!c || !ListAppend(loops, c)) {
      // The failed loop never reached the list, so it is freed apart from those copied before it.
      FreeLoop(c);
      ListFreeWith(loops, FreeLoopFn);
      return nullptr;
    }
  }
  GeoRegion* r = NewRegion(loops);
  if (!r) {
    ListFreeWith(loops, FreeLoopFn);
    return nullptr;
  }
  // The pointer is shared with the original, not what it points to, and FreeRegion does not free
  // it.
  r->spare = region->spare;
  r->source = region->source ? region->source : const_cast<GeoRegion*>(region);
  return r;
}

void FreeRegion(GeoRegion* region) {
  if (!region) return;
  ListFreeWith(region->loops, FreeLoopFn);
  GeoFree(region);
}

// For loops that move elsewhere: they survive but still name the freed region as owner until
// another takes them.
void FreeRegionShell(GeoRegion* region) {
  if (!region) return;
  ListFree(region->loops);
  GeoFree(region);
}

// Copies hold plain pointers to the originals they came from. Call this before those are freed and
// the copies live on; afterwards FindEdgeCopy finds nothing in this region.
void DetachRegionSources(GeoRegion* region) {
  if (!region) return;
  region->source = nullptr;
  for (GeoListNode* n = ListFirst(region->loops); n; n = ListNext(n)) {
    GeoLoop* l = NodeLoop(n);
    l->parent = nullptr;
    for (GeoListNode* m = ListFirst(l->edges); m; m = ListNext(m)) NodeEdge(m)->source = nullptr;
  }
}

// Callbacks for ListFreeWith, which sees only void pointers: the one passed must match what the
// list holds, since nothing checks the cast.
void FreeRegionFn(void* region) { FreeRegion(static_cast<GeoRegion*>(region)); }
void FreeLoopFn(void* loop) { FreeLoop(static_cast<GeoLoop*>(loop)); }
void FreeEdgeFn(void* edge) { FreeEdge(static_cast<GeoEdge*>(edge)); }
void FreeCurveFn(void* curve) { FreeCurve(static_cast<GeoCurve*>(curve)); }
void FreeRegionList(GeoList* regions) { ListFreeWith(regions, FreeRegionFn); }
void FreeLoopList(GeoList* loops) { ListFreeWith(loops, FreeLoopFn); }

}  // namespace orvel
