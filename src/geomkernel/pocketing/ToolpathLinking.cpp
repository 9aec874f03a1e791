// The append operations of toolpaths that decide how the tool gets from where the path ends to
// where the next cut begins: stay down when they meet, feed across a short distance, otherwise
// lift, travel and go down again.
#include <cmath>

#include "geomkernel/curves/CurveConstruct.h"
#include "geomkernel/loops/LoopEdits.h"
#include "geomkernel/loops/LoopQueries.h"
#include "geomkernel/numerics/GeoTolerance.h"
#include "geomkernel/pocketing/Toolpath.h"

namespace orvel {

namespace {

// The point at arc length `length` before the start of the edge, continuing its curve backward
// (a line along its carrier, an arc around its circle).
bool PointBeforeEdgeStart(const GeoEdge* edge, double length, GeoPoint* out) {
  GeoPoint s, tan;
  if (!EdgeStartPointTangent(edge, &s, &tan)) return false;
  if (edge->curve && edge->curve->kind == kCurveArc) {
    GeoPoint c;
    double r = ArcCurveRadius(edge->curve);
    if (ArcCurveCentre(edge->curve, &c) && r > GeoTolerance) {
      // Travel turns counter-clockwise when the tangent is left of the radius vector.
      GeoPoint rad;
      SubtractPoints(s, c, &rad);
      double turn = CrossProduct(rad, tan) > 0 ? 1.0 : -1.0;
      RotatePoint(s, c, -turn * length / r, out);
      return true;
    }
  }
  GeoPoint u;
  if (!NormaliseVector(tan, &u)) return false;
  AddScaledVector(s, u, -length, out);
  return true;
}

// Lift at E, travel to F and go down there with the given kind (plunge or entry).
void AddLiftTravelDown(Toolpath* t, const GeoPoint* e, const GeoPoint* f, bool entry) {
  AddToolpathRetract(t, 0, e);
  AddToolpathRapid(t, 0, e, f);
  if (entry) {
    AddToolpathEntry(t, 0, f);
  } else {
    AddToolpathPlunge(t, 0, f);
  }
}

}  // namespace

int AppendLoopToToolpath(GeoLoop* loop, const GeoPoint* start, const EdgeRef* startRef, Toolpath* t) {
  if (!loop || !t) return 0;
  // Marked first: a loop that cannot be restarted counts as handled too, so no caller retries it.
  loop->flags |= kLoopEmitted;
  if (startRef && !StartLoopAt(loop, startRef)) return 0;
  GeoPoint s;
  if (startRef && start) {
    s = *start;
  } else if (!LoopStartPoint(loop, &s)) {
    return 0;
  }
  GeoPoint e;
  if (ToolpathEndPoint(t, &e)) {
    if (!PointsCoincide(e, s)) AddLiftTravelDown(t, &e, &s, false);
  } else {
    AddToolpathRapid(t, 0, nullptr, &s);
    AddToolpathPlunge(t, 0, &s);
  }
  return AddToolpathLoop(t, 0, loop) ? 1 : 0;
}

int FinishToolpath(Toolpath* t) {
  if (!t || !t->elements) return 1;
  GeoPoint e;
  if (!ToolpathEndPoint(t, &e)) return 1;
  ToolpathElement* last = static_cast<ToolpathElement*>(ListLastData(t->elements));
  if (last && last->kind == ToolpathRapid) return 1;
  if (!last || last->kind != ToolpathRetract) AddToolpathRetract(t, 0, &e);
  AddToolpathRapid(t, 0, &e, nullptr);
  return 1;
}

int AppendLinkMove(const GeoPoint& target, const GeoPoint* direction, double linkDistance,
                   bool side, bool forceLift, Toolpath* t) {
  if (!t) return 0;
  GeoPoint e;
  if (!ToolpathEndPoint(t, &e)) {
    AddToolpathPlunge(t, 0, &target);
    return 1;
  }
  const double d = PointDistance2(e, target);
  if (forceLift && d > GeoTolerance) {
    AddLiftTravelDown(t, &e, &target, true);
    return 1;
  }
  GeoPoint u;
  if (forceLift || d <= linkDistance + GeoTolerance || !direction || !NormaliseVector(*direction, &u)) {
    if (d > GeoTolerance) AddToolpathFeed(t, 0, &e, &target);
    return 1;
  }
  const double c = side ? linkDistance : -linkDistance;
  GeoPoint q{target.x + c * u.y, target.y - c * u.x};
  AddLiftTravelDown(t, &e, &q, true);
  AddToolpathFeed(t, 0, &q, &target);
  return 1;
}

GeoListNode* AppendLoopSplitAtGaps(Toolpath* t, int position, double step, double linkDistance,
                                   const GeoLoop* loop) {
  if (!t || !loop) return nullptr;
  GeoLoop* copy = CopyLoop(loop, nullptr, nullptr);
  if (!copy) return nullptr;
  if (step - GeoTolerance <= linkDistance || !loop->parent) {
    GeoListNode* n = AddToolpathLoop(t, position, copy);
    if (!n) FreeLoop(copy);
    return n;
  }
  while (ListCount(copy->edges) > 0) {
    GeoList* pieceEdges = ListNew();
    if (!pieceEdges) break;
    GeoEdge* last = nullptr;
    while (ListCount(copy->edges) > 0) {
      GeoEdge* e = NodeEdge(ListFirst(copy->edges));
      ListRemoveFirst(copy->edges);
      ListAppend(pieceEdges, e);
      last = e;
      if (e->transition == TurnGap) break;
    }
    GeoLoop* piece = NewLoop(nullptr, pieceEdges);
    if (!piece) {
      ListFreeWith(pieceEdges, FreeEdgeFn);
      break;
    }
    piece->flags = copy->flags;
    piece->parent = copy->parent;
    const bool atGap = last && last->transition == TurnGap;
    GeoPoint a, b;
    if (atGap && EdgeEndPoint(last, &a)) {
      b = last->gapPoint;
      if (GeoCurve* line = NewLineCurve(a, b)) {
        if (!AddEdgeForCurve(piece, line, 1, TurnUnknown, true)) FreeCurve(line);
      }
    }
    for (GeoListNode* n = ListFirst(piece->edges); n; n = ListNext(n)) NodeEdge(n)->owner = piece;
    UpdateLoopClosed(piece);
    UpdateLoopBox(piece);
    if (!AddToolpathLoop(t, position, piece)) FreeLoop(piece);
    if (atGap) AddToolpathFeed(t, position, &b, &a);
  }
  FreeLoop(copy);
  return nullptr;
}

GeoListNode* AppendLoopFromNearest(const GeoList* loops, const GeoLoop* loop, double linkDistance,
                                   Toolpath* t) {
  if (!t || !loop) return nullptr;
  GeoPoint e;
  const bool hasE = ToolpathEndPoint(t, &e) != 0;
  AddToolpathRetract(t, 0, hasE ? &e : nullptr);
  GeoPoint s;
  if (!LoopStartPoint(loop, &s)) return nullptr;
  GeoPoint n = s;
  EdgeRef ref{};
  if (!NearestLoop(loops, s, true, &ref, &n) || PointDistance2(n, s) > linkDistance) {
    if (!PointBeforeEdgeStart(LoopFirstEdge(loop), linkDistance, &n)) n = s;
  }
  AddToolpathRapid(t, 0, hasE ? &e : nullptr, &n);
  AddToolpathEntry(t, 0, &n);
  if (!PointsCoincide(n, s)) AddToolpathFeed(t, 0, &n, &s);
  GeoLoop* copy = CopyLoop(loop, nullptr, nullptr);
  if (!copy) return nullptr;
  GeoListNode* node = AddToolpathLoop(t, 0, copy);
  if (!node) FreeLoop(copy);
  return node;
}

}  // namespace orvel
