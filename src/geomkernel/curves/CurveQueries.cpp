// Point queries, curvature, axis extremes, chaining and dumps of curves.
#include "geomkernel/curves/CurveQueries.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "geomkernel/numerics/GeoDebug.h"
#include "geomkernel/numerics/GeoList.h"
#include "geomkernel/numerics/GeoTolerance.h"

namespace orvel {

bool ProjectPointOnCurve(const GeoCurve* c, const GeoPoint& p, CurveParam* param, GeoPoint* foot) {
  if (!c || !c->geometry) return false;
  CurveParam local;
  CurveParam* q = param ? param : &local;
  switch (c->kind) {
    case kCurveLine:
      q->t = ProjectPointOnLine(*CurveLine(c), p, foot);
      q->j = 1;
      return q->t >= c->start.t - GeoResolution && q->t <= c->end.t + GeoResolution;
    case kCurveArc: {
      GeoPoint f;
      if (!ProjectPointOnArc(*CurveArc(c), c->start.t, c->end.t, p, &q->t, &f)) return false;
      SetParamIndex(q);
      if (foot) *foot = f;
      return q->t >= c->start.t && q->t <= c->end.t;
    }
    case kCurvePcurve:
      if (!ProjectPointOnPcurve(CurvePcurve(c), c->start.t, c->end.t, p, &q->t, foot)) return false;
      SetParamIndex(q);
      return true;
    default:
      return false;
  }
}

bool FindPointOnCurve(const GeoCurve* c, const GeoPoint& p, double maxDist, CurveParam* param,
                      double* dist) {
  if (!c || !c->geometry) return false;
  double t = 0, d = 0;
  bool ok = false;
  switch (c->kind) {
    case kCurveLine: ok = PointOnLine(*CurveLine(c), c->start.t, c->end.t, p, maxDist, &t, &d); break;
    case kCurveArc: ok = PointOnArc(*CurveArc(c), c->start.t, c->end.t, p, maxDist, &t, &d); break;
    case kCurvePcurve: ok = PointOnPcurve(CurvePcurve(c), c->start.t, c->end.t, p, maxDist, &t, &d); break;
    default: return false;
  }
  if (!ok) return false;
  if (param) *param = CurveParam{t, c->kind == kCurveLine ? 1 : static_cast<int>(t)};
  if (dist) *dist = d;
  return true;
}

bool CurveCurvature(const GeoCurve* c, const CurveParam& p, double* k) {
  if (!c || !c->geometry) return false;
  switch (c->kind) {
    case kCurveLine: *k = 0; return true;
    case kCurveArc: return ArcCurvature(*CurveArc(c), k);
    case kCurvePcurve: *k = PcurveCurvatureAt(CurvePcurve(c), p.t); return true;
    default: return false;
  }
}

int CurveAxisExtremes(const GeoCurve* c, int axis, GeoList* out) {
  if (!c || !c->geometry) return 0;
  if (c->kind == kCurveArc) return ArcAxisExtremes(*CurveArc(c), c->start.t, c->end.t, axis, out);
  if (c->kind == kCurvePcurve)
    return PcurveAxisExtremes(CurvePcurve(c), c->start.t, c->end.t, axis, out);
  return 0;
}

bool CurveExtremeCoordinate(const GeoCurve* c, int axis, int sign, double* value) {
  GeoPoint s, e;
  if (!CurveStartPoint(c, &s) || !CurveEndPoint(c, &e)) return false;
  double a = axis == 0 ? s.x : s.y, b = axis == 0 ? e.x : e.y;
  double best = sign > 0 ? std::max(a, b) : std::min(a, b);
  GeoList* list = ListNew();
  if (list) {
    CurveAxisExtremes(c, axis, list);
    int want = sign > 0 ? 1 : -1;
    for (GeoListNode* n = ListFirst(list); n; n = ListNext(n)) {
      auto* r = static_cast<AxisExtreme*>(ListData(n));
      if (r->sign != want) continue;
      best = sign > 0 ? std::max(best, r->value) : std::min(best, r->value);
    }
    ListFreeWith(list, FreeAxisExtreme);
  }
  *value = best;
  return true;
}

GeoList* ChainByNearestEnds(GeoList* curves, EndPointFn startFn, EndPointFn endFn,
                            bool keepDirection, GeoList* out, double* maxGap, void** gapA,
                            void** gapB) {
  if (!out) out = ListNew();
  if (!out) return nullptr;
  GeoList* work = curves;
  GeoList* temp = nullptr;
  if (out == curves) {
    temp = ListNew();
    if (!temp) return out;
    ListConcat(temp, curves);
    work = temp;
  }
  double largest = 0;
  if (ListCount(work) > 0) {
    void* first = ListFirstData(work);
    GeoPoint chainStart, chainEnd;
    startFn(first, &chainStart);
    endFn(first, &chainEnd);
    ListAppend(out, first);
    ListRemoveFirst(work);
    void* previous = first;
    while (ListCount(work) > 0) {
      GeoListNode* bestNode = nullptr;
      double bestD = std::numeric_limits<double>::infinity();
      int bestCase = 0;
      GeoPoint bestS{0, 0}, bestE{0, 0};
      for (GeoListNode* n = ListFirst(work); n; n = ListNext(n)) {
        GeoPoint S, E;
        startFn(ListData(n), &S);
        endFn(ListData(n), &E);
        double d[4] = {PointDistance2(chainEnd, S), PointDistance2(chainStart, E),
                       PointDistance2(chainEnd, E), PointDistance2(chainStart, S)};
        int cases = keepDirection ? 2 : 4;
        for (int k = 0; k < cases; ++k) {
          if (d[k] < bestD) {
            bestD = d[k];
            bestNode = n;
            bestCase = k;
            bestS = S;
            bestE = E;
          }
        }
      }
      void* winner = ListData(bestNode);
      if (bestD > largest) {
        largest = bestD;
        if (gapA) *gapA = previous;
        if (gapB) *gapB = winner;
      }
      bool front = bestCase == 1 || bestCase == 3;
      switch (bestCase) {
        case 0: chainEnd = bestE; break;
        case 1: chainStart = bestS; break;
        case 2: chainEnd = bestS; break;
        default: chainStart = bestE; break;
      }
      ListAdd(out, winner, front);
      ListRemoveNode(work, bestNode);
      previous = winner;
    }
  }
  if (temp) ListFree(temp);
  if (maxGap) *maxGap = largest;
  return out;
}

GeoList* ChainCurvesByNearestEnds(GeoList* curves, EndPointFn startFn, EndPointFn endFn,
                                  bool keepDirection, GeoList* out) {
  return ChainByNearestEnds(curves, startFn, endFn, keepDirection, out, nullptr, nullptr, nullptr);
}

void DumpArcCurve(const GeoCurve* c, FILE* stream) {
  GeoPoint centre, s, e;
  double r = 0, a = 0, w = 0;
  int dir = 0;
  GetArcData(c, &centre, &r, &a, &w, &dir);
  constexpr double kDegreesPerRadian = 57.29577951308232;
  auto angleLine = [&](const char* label, double rad) {
    PrintString(stream, label);
    PrintTabs(stream, 3);
    PrintDouble(stream, rad);
    PrintTab(stream);
    PrintDouble(stream, rad * kDegreesPerRadian);
    PrintNewline(stream);
  };
  PrintString(stream, "Center");
  PrintTabs(stream, 3);
  PrintPoint(stream, centre);
  PrintNewline(stream);
  PrintString(stream, "Radius");
  PrintTabs(stream, 3);
  PrintDouble(stream, r);
  PrintNewline(stream);
  angleLine("Start angle", a);
  angleLine("Sweep", w);
  angleLine("End Angle", dir == 1 ? a + w : a - w);
  PrintString(stream, "Direction");
  PrintTabs(stream, 3);
  PrintInt(stream, dir);
  PrintNewline(stream);
  CurveStartPoint(c, &s);
  CurveEndPoint(c, &e);
  PrintString(stream, "Start point");
  PrintTabs(stream, 2);
  PrintPoint(stream, s);
  PrintNewline(stream);
  PrintString(stream, "End point");
  PrintTabs(stream, 2);
  PrintPoint(stream, e);
}

void DumpCurve(const GeoCurve* c, FILE* stream) {
  PrintNewline(stream);
  switch (c->kind) {
    case kCurveLine: PrintString(stream, "The curve is a 2d line\n"); break;
    case kCurveArc:
      PrintString(stream, c->start.t <= GeoResolution && c->end.t >= 2 - GeoResolution
                              ? "The curve is a 2d circle\n"
                              : "The curve is a 2d arc\n");
      break;
    case kCurvePcurve: PrintString(stream, "The curve is a 2d pcurve\n"); break;
    default: break;
  }
  PrintString(stream, "The start parameter of the curve is");
  PrintTab(stream);
  PrintDouble(stream, c->start.t);
  PrintNewline(stream);
  PrintString(stream, "The  end  parameter of the curve is");
  PrintTab(stream);
  PrintDouble(stream, c->end.t);
  PrintNewline(stream);
  switch (c->kind) {
    case kCurveLine: DumpLine(*CurveLine(c), c->start.t, c->end.t, stream); break;
    case kCurveArc: DumpArcCurve(c, stream); break;
    case kCurvePcurve: DumpPcurve(CurvePcurve(c), stream); break;
    default: break;
  }
  PrintNewline(stream);
}

}  // namespace orvel
