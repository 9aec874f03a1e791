// Point queries, curvature and axis extremes of curves.
#include "geomkernel/curves/CurveQueries.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "geomkernel/numerics/GeoList.h"
#include "geomkernel/numerics/GeoTolerance.h"

namespace orvel {

// Answers point, curvature and extreme queries on a trimmed curve by passing its geometry and
// parameter range to the routine for its kind. Null curves, missing geometry and unsupported kinds
// give false or 0. The parameter found is completed with a segment index, so callers get the same
// kind of record from each query.
bool ProjectPointOnCurve(const GeoCurve* c, const GeoPoint& p, CurveParam* param, GeoPoint* foot) {
  if (!c || !c->geometry) return false;
  CurveParam local;
  // The local stands in for a null param, because the range test below needs the parameter anyway.
  CurveParam* q = param ? param : &local;
  switch (c->kind) {
    case kCurveLine:
      q->t = ProjectPointOnLine(*CurveLine(c), p, foot);
      q->j = 1;
      // The foot is taken on the whole carrier line, so param and foot are filled even when false
      // says it lies outside the piece. Both ends get a small slack, unlike the exact test for
      // arcs.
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
  // The index is 1 for a line and otherwise the truncated parameter, so t = 2.7 gives 2. After a
  // miss neither output is touched.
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
  // A line adds no records, since its x and y can only be extreme at its ends.
  return 0;
}

}  // namespace orvel
