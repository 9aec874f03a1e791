// Faces of two loops.
#include "geomkernel/offsets/LoopFaces.h"

#include <cmath>

#include "geomkernel/curves/ArcIntersect.h"
#include "geomkernel/curves/CurveConstruct.h"
#include "geomkernel/curves/CurveIntersect.h"
#include "geomkernel/curves/CurveQueries.h"
#include "geomkernel/curves/CurveSupport.h"
#include "geomkernel/loops/LoopChaining.h"
#include "geomkernel/numerics/GeoAlloc.h"
#include "geomkernel/numerics/GeoBox.h"
#include "geomkernel/numerics/GeoTolerance.h"

namespace orvel {

namespace {

/// Fraction of a piece's range kept clear of its ends when taking directions.
constexpr double kEndClearance = 0.01;
/// Length of the orientation ray in diagonals of the graph's box.
constexpr double kRayDiagonals = 5;

BoolPiece* PieceAt(const GeoListNode* n) { return static_cast<BoolPiece*>(ListData(n)); }
FaceEdge* FaceEdgeAt(const GeoListNode* n) { return static_cast<FaceEdge*>(ListData(n)); }
FaceVertex* VertexAt(const GeoListNode* n) { return static_cast<FaceVertex*>(ListData(n)); }

// Frees the incidence list but not the edges in it: each edge is listed at both its vertices and
// belongs to the graph's own edge list.
void FreeVertex(void* v) {
  auto* fv = static_cast<FaceVertex*>(v);
  ListFree(fv->edges);
  GeoFree(fv);
}
void FreeBlock(void* p) { GeoFree(p); }

/// The first vertex closer than d to p, or a new one there; null when out of memory.
FaceVertex* VertexNear(FaceGraph* g, const GeoPoint& p, double d) {
  // The first match in list order wins, not the nearest, and a vertex keeps the point that created
  // it. With d = 10, ends at 0, 8 and 16 along a line give two vertices: 8 joins 0, but 16 is too
  // far from 0 and starts its own.
  for (GeoListNode* n = ListFirst(g->vertices); n; n = ListNext(n))
    if (PointDistance2(VertexAt(n)->point, p) < d) return VertexAt(n);
  auto* v = static_cast<FaceVertex*>(GeoAlloc(sizeof(FaceVertex)));
  if (!v) return nullptr;
  v->point = p;
  v->edges = ListNew();
  v->closedOff = 0;
  if (!v->edges || !ListAppend(g->vertices, v)) {
    ListFree(v->edges);
    GeoFree(v);
    return nullptr;
  }
  return v;
}

/// Unit tangent of the piece at the fraction f of its range, in travel direction.
bool TravelTangent(const FaceEdge* e, int direction, double f, GeoPoint* out) {
  const GeoCurve* c = e->piece->curve;
  // The fraction runs along the curve's own parameter whatever the travel direction; the direction
  // only flips the resulting tangent.
  CurveParam p = MakeParam(c->start.t + f * (c->end.t - c->start.t), 0);
  NormaliseParamIndex(c, &p);
  GeoPoint t;
  if (!CurveTangentAt(c, p, &t) || !NormaliseVector(t, out)) return false;
  if (!direction) NegateVector(*out, out);
  return true;
}

// A step against its piece starts at the edge's end, so the walk sees one chain of vertices
// however the pieces run.
FaceVertex* StepStart(const FaceStep& s) { return s.direction ? s.edge->start : s.edge->end; }
FaceVertex* StepEnd(const FaceStep& s) { return s.direction ? s.edge->end : s.edge->start; }

bool AppendStep(Face* face, FaceEdge* e, int direction) {
  auto* s = static_cast<FaceStep*>(GeoAlloc(sizeof(FaceStep)));
  if (!s) return false;
  s->edge = e;
  s->direction = direction;
  if (!ListAppend(face->steps, s)) {
    GeoFree(s);
    return false;
  }
  return true;
}

/// Direction of the first step: along the piece unless an odd number of pieces lie to its
/// right.
int FirstStepDirection(const FaceGraph* g, const FaceEdge* e) {
  GeoPoint m, t;
  const GeoCurve* c = e->piece->curve;
  CurveParam mid = MakeParam((c->start.t + c->end.t) / 2, 0);
  NormaliseParamIndex(c, &mid);
  if (!CurveEvalPoint(c, mid, &m) || !TravelTangent(e, 1, 0.5, &t)) return 1;
  double diag = std::hypot(g->box.xmax - g->box.xmin, g->box.ymax - g->box.ymin);
  GeoPoint end;
  // Five diagonals of the graph's box carry the ray from a point on a piece well beyond all the
  // pieces, so the crossing count tells inside from outside by parity.
  PointRightOf(m, t, kRayDiagonals * diag, &end);
  GeoCurve* ray = NewLineCurve(m, end);
  if (!ray) return 1;
  int crossings = CountRayCrossings(g, ray);
  FreeCurve(ray);
  // An even count, as with 0 or 2 crossings, means the right side is outside, so the walk runs
  // along the curve with the face on its left. An odd count means the right side is inside, and
  // the walk runs against the curve.
  return crossings % 2 ? 0 : 1;
}

}  // namespace

Face* NewFace() {
  auto* f = static_cast<Face*>(GeoAlloc(sizeof(Face)));
  if (!f) return nullptr;
  f->steps = ListNew();
  if (!f->steps) {
    GeoFree(f);
    return nullptr;
  }
  return f;
}

void FreeFace(void* face) {
  auto* f = static_cast<Face*>(face);
  if (!f) return;
  ListFreeWith(f->steps, FreeBlock);
  GeoFree(f);
}

FaceEdge* FirstUnusedFaceEdge(const FaceGraph* graph, const FaceEdge* after) {
  if (!graph) return nullptr;
  // The search also starts at the first edge when `after` is not found in the list.
  GeoListNode* n = after ? ListFind(graph->edges, after) : nullptr;
  for (n = n ? ListNext(n) : ListFirst(graph->edges); n; n = ListNext(n))
    if (!FaceEdgeAt(n)->used) return FaceEdgeAt(n);
  return nullptr;
}

void PairCoincidentPieces(RegionPieces* pa, RegionPieces* pb) {
  if (!pa || !pb) return;
  const double res = GeoResolution;
  for (GeoListNode* n = ListFirst(pa->toClassify); n;) {
    // The next node is taken now because a match removes this one from the list.
    GeoListNode* next = ListNext(n);
    const GeoCurve* a = PieceAt(n)->curve;
    GeoPoint m, as, ae;
    if (!CurveMidPoint(a, &m) || !CurveStartPoint(a, &as) || !CurveEndPoint(a, &ae)) {
      n = next;
      continue;
    }
    for (GeoListNode* k = ListFirst(pb->toClassify); k; k = ListNext(k)) {
      const GeoCurve* b = PieceAt(k)->curve;
      GeoPoint bs, be;
      if (!CurveStartPoint(b, &bs) || !CurveEndPoint(b, &be)) continue;
      CurveParam where;
      double dist;
      // Equal ends are not enough: the two halves of a circle share both ends, yet the middle of
      // one lies a diameter away from the other. The middle may be off by 30 times the resolution,
      // the ends by one.
      if (!FindPointOnCurve(b, m, 30 * res, &where, &dist)) continue;
      bool same = PointDistance2(as, bs) <= res && PointDistance2(ae, be) <= res;
      bool crosswise = PointDistance2(as, be) <= res && PointDistance2(ae, bs) <= res;
      if (!same && !crosswise) continue;
      BoolPiece* pieceA = PieceAt(n);
      BoolPiece* pieceB = PieceAt(k);
      if (!ListAppend(pa->sameBoundary, pieceA) || !ListAppend(pb->sameBoundary, pieceB)) {
        // Takes back the first append if the second failed, so that the pair moves together or
        // stays to be classified.
        ListRemove(pa->sameBoundary, pieceA);
        break;
      }
      ListRemoveNode(pa->toClassify, n);
      ListRemoveNode(pb->toClassify, k);
      break;
    }
    n = next;
  }
}

FaceGraph* NewFaceGraph(GeoList* pieces, double d) {
  auto* g = static_cast<FaceGraph*>(GeoAlloc(sizeof(FaceGraph)));
  if (!g) return nullptr;
  g->pieces = pieces;
  g->edges = ListNew();
  g->vertices = ListNew();
  g->faces = ListNew();
  g->box = GeoBox{0, 0, 0, 0};
  if (!g->edges || !g->vertices || !g->faces) {
    FreeFaceGraph(g);
    return nullptr;
  }
  bool first = true;
  for (GeoListNode* n = ListFirst(pieces); n; n = ListNext(n)) {
    BoolPiece* p = PieceAt(n);
    GeoPoint s, e;
    if (!CurveStartPoint(p->curve, &s) || !CurveEndPoint(p->curve, &e)) continue;
    auto* fe = static_cast<FaceEdge*>(GeoAlloc(sizeof(FaceEdge)));
    if (!fe) break;
    fe->piece = p;
    fe->used = 0;
    fe->start = VertexNear(g, s, d);
    fe->end = fe->start ? VertexNear(g, e, d) : nullptr;
    if (!fe->end || !ListAppend(g->edges, fe)) {
      GeoFree(fe);
      break;
    }
    ListAppend(fe->start->edges, fe);
    // A piece whose ends merge into one vertex is listed there twice. It therefore counts as two
    // edges in the pass below and stays open to the walk.
    ListAppend(fe->end->edges, fe);
    // The box starts from the first piece, since growing the initial zero box would stretch it to
    // the origin.
    if (first) g->box = p->curve->box;
    else BoxAddBox(&g->box, p->curve->box);
    first = false;
  }
  // One pass only: a vertex that drops below two edges after its visit stays open.
  for (GeoListNode* n = ListFirst(g->vertices); n; n = ListNext(n)) {
    FaceVertex* v = VertexAt(n);
    if (v->closedOff) continue;
    int unused = 0;
    for (GeoListNode* k = ListFirst(v->edges); k; k = ListNext(k)) unused += !FaceEdgeAt(k)->used;
    if (unused >= 2) continue;
    // A vertex with a single unused edge is a dead end that no closed face can pass through, so
    // that edge is withdrawn from the walk.
    for (GeoListNode* k = ListFirst(v->edges); k; k = ListNext(k)) FaceEdgeAt(k)->used = 1;
    v->closedOff = 1;
  }
  return g;
}

void FreeFaceGraph(FaceGraph* graph) {
  if (!graph) return;
  ListFreeWith(graph->faces, FreeFace);
  ListFreeWith(graph->edges, FreeBlock);
  ListFreeWith(graph->vertices, FreeVertex);
  GeoFree(graph);
}

void ExtractFaces(FaceGraph* graph) {
  if (!graph) return;
  while (FaceEdge* e = FirstUnusedFaceEdge(graph, nullptr)) {
    // Marked before anything can fail or break off, so each round of the outer loop uses up at
    // least one edge.
    e->used = 1;
    Face* face = NewFace();
    if (!face) return;
    FaceStep step{e, FirstStepDirection(graph, e)};
    // The face closes when the walk comes back to this vertex. A piece that starts and ends there
    // makes a face of one step.
    FaceVertex* origin = StepStart(step);
    bool ok = AppendStep(face, step.edge, step.direction);
    // Every step marks an edge used, so the walk ends.
    while (ok && StepEnd(step) != origin) {
      FaceVertex* v = StepEnd(step);
      GeoPoint in, back;
      // The arrival direction is taken just before the far end of the step: at 0.99 of the range
      // when running along the curve, at 0.01 when running against it. Curves tangent to each
      // other at the vertex can still be told apart there.
      if (!TravelTangent(step.edge, step.direction, step.direction ? 1 - kEndClearance : kEndClearance, &in))
        break;
      NegateVector(in, &back);
      FaceEdge* best = nullptr;
      int bestDir = 1;
      double bestAngle = 0;
      for (GeoListNode* k = ListFirst(v->edges); k; k = ListNext(k)) {
        FaceEdge* c = FaceEdgeAt(k);
        if (c->used) continue;
        int dir = c->start == v ? 1 : 0;
        GeoPoint out;
        if (!TravelTangent(c, dir, dir ? kEndClearance : 1 - kEndClearance, &out)) continue;
        double angle = AngleBetween(back, out);
        // The angle is measured from the way back, and the largest one is the sharpest left turn.
        // Heading east, the way back is west; counter-clockwise from it south lies at 90 degrees,
        // east at 180 and north at 270, so north is taken. An angle of zero would retrace the step
        // and is passed over.
        if (angle > 0 && angle > bestAngle) {
          best = c;
          bestDir = dir;
          bestAngle = angle;
        }
      }
      if (!best) break;  // the face stays open as walked
      best->used = 1;
      step = FaceStep{best, bestDir};
      ok = AppendStep(face, best, bestDir);
    }
    // A face that broke off open is kept too; one without steps is freed.
    if (ListCount(face->steps) == 0 || !ListAppend(graph->faces, face)) FreeFace(face);
  }
}

int CountRayCrossings(const FaceGraph* graph, const GeoCurve* ray) {
  if (!graph || !ray) return 0;
  int total = 0;
  for (GeoListNode* n = ListFirst(graph->pieces); n; n = ListNext(n)) {
    const GeoCurve* c = PieceAt(n)->curve;
    double t1[kMaxArcResults], t2[kMaxArcResults];
    GeoPoint pts[kMaxArcResults];
    int types[kMaxArcResults];
    unsigned char flags[kMaxArcResults];
    int k = IntersectInRange(ray, c, t1, t2, pts, types, flags);
    if (k <= 0) continue;
    // t1 runs along the ray and t2 along the piece. The first test drops the hit on the piece the
    // ray starts from. The second drops a hit at a piece's end, so a ray through the joint where
    // one piece ends and the next starts counts it once.
    if (t1[0] < GeoResolution || t2[0] > c->end.t - GeoResolution) --k;
    total += k;
  }
  return total;
}

// Wraps each loop in a temporary region, cuts both into pieces, sets shared stretches aside and
// pools the rest in the first region's list. The graph walks that pool into faces, and each face's
// curves are chained into regions.
GeoList* RegionsFromTwoLoops(GeoLoop* a, GeoLoop* b, GeoList* out) {
  if (!a || !b) return out;
  if (!out) out = ListNew();
  if (!out) return nullptr;
  // The owners are noted before the temporary regions take the loops, and put back at the end.
  GeoRegion* ownerA = a->owner;
  GeoRegion* ownerB = b->owner;
  GeoList* la = ListNew();
  GeoList* lb = ListNew();
  if (la) ListAppend(la, a);
  if (lb) ListAppend(lb, b);
  GeoRegion* ra = ListCount(la) == 1 ? NewRegion(la) : nullptr;
  GeoRegion* rb = ra && ListCount(lb) == 1 ? NewRegion(lb) : nullptr;
  // Each step is tried only if the one before succeeded, so a non-null pb means that everything
  // above it exists.
  RegionPieces* pa = rb ? NewRegionPieces(ra) : nullptr;
  RegionPieces* pb = pa ? NewRegionPieces(rb) : nullptr;
  if (pb) {
    SplitIntoPieces(pa, pb);
    PairCoincidentPieces(pa, pb);
    ListConcat(pa->toClassify, pb->toClassify);
    // Ends merge within the same distance that the chaining below uses as its gap, so neighbours
    // in a face can also be joined there.
    FaceGraph* g = ListCount(pa->toClassify) > 0 ? NewFaceGraph(pa->toClassify, 10 * GeoResolution)
                                                  : nullptr;
    if (g) {
      ExtractFaces(g);
      for (GeoListNode* f = ListFirst(g->faces); f; f = ListNext(f)) {
        GeoList* curves = ListNew();
        if (!curves) break;
        for (GeoListNode* s = ListFirst(static_cast<Face*>(ListData(f))->steps); s; s = ListNext(s)) {
          // The walk uses an edge once, so a piece belongs to at most one face and its curve has a
          // single taker.
          BoolPiece* p = static_cast<FaceStep*>(ListData(s))->edge->piece;
          // The curve moves to the chaining; the piece forgets it.
          if (p->curve && ListAppend(curves, p->curve)) p->curve = nullptr;
        }
        ChainCurvesIntoRegions(curves, nullptr, 10 * GeoResolution, out);
        // Frees the curves still in the list after the chaining.
        ListFreeWith(curves, FreeCurve);
      }
      // The graph only borrows the pieces, so it goes before the piece lists are freed.
      FreeFaceGraph(g);
    }
  }
  FreeRegionPiecesWithCurves(pa);
  FreeRegionPiecesWithCurves(pb);
  // The loops go back to the caller as they were owned before.
  if (ra) FreeRegionShell(ra);
  else ListFree(la);
  if (rb) FreeRegionShell(rb);
  else ListFree(lb);
  a->owner = ownerA;
  b->owner = ownerB;
  return out;
}

}  // namespace orvel
