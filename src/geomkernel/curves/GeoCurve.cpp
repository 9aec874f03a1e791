// Trimmed curves: records, parameters, evaluation, boxes and arc data.
#include "geomkernel/curves/GeoCurve.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geomkernel/curves/ArcConstruct.h"
#include "geomkernel/numerics/BulgeFormulas.h"
#include "geomkernel/numerics/GeoAlloc.h"
#include "geomkernel/numerics/GeoList.h"
#include "geomkernel/numerics/GeoSolvers.h"
#include "geomkernel/numerics/GeoTolerance.h"

namespace orvel {

namespace {
// Manages trimmed curves: a kind, a start and end parameter, an owned geometry record and a cached
// box. The functions switch on the kind and pass the trimmed range to the line, arc, pcurve or
// corner-point code. Changing an end through the setters here also refreshes the box, so code
// writing start or end directly must call UpdateCurveBox itself. Curve records come from one
// shared pool, and freeing a curve frees its geometry first. The corner-point geometry, with one
// tangent arriving and one leaving, is implemented at the end along with the arc that offsets it.
ObjectPool gCurvePool;

// The kind decides how the untyped pointer is cast, so it must match the geometry. An unknown kind
// frees nothing.
void FreeGeometryOf(uint8_t kind, void* g) {
  switch (kind) {
    case kCurveLine: FreeLineGeometry(static_cast<GeoLine*>(g)); break;
    case kCurveArc: FreeArcGeometry(static_cast<GeoArc*>(g)); break;
    case kCurvePcurve: FreePcurve(static_cast<Pcurve*>(g)); break;
    case kCurvePoint: FreeCornerPoint(static_cast<CornerPoint*>(g)); break;
    default: break;
  }
}

bool IsFullCircle(const GeoCurve* c) {
  return c->start.t <= GeoResolution && c->end.t >= 2 - GeoResolution;
}
}  // namespace

int LiveCurveCount() { return gCurvePool.live; }

GeoCurve* NewCurveRecord() {
  return static_cast<GeoCurve*>(PoolGet(&gCurvePool, sizeof(GeoCurve)));
}

// Takes void* because FreeCurve hands it to the pool as the clean-up callback. Clearing the
// pointer makes a second call harmless.
void FreeCurveGeometry(void* curve) {
  auto* c = static_cast<GeoCurve*>(curve);
  if (!c->geometry) return;
  FreeGeometryOf(c->kind, c->geometry);
  c->geometry = nullptr;
}

void FreeCurve(void* curve) { PoolPut(curve, &gCurvePool, FreeCurveGeometry); }

// Makes a deep copy of the geometry but does not release what dst held, so dst must own none
// beforehand. A failed geometry copy leaves a null pointer, and an unknown kind leaves dst's
// pointer as it was.
GeoCurve* CopyCurveInto(const GeoCurve* src, GeoCurve* dst) {
  dst->kind = src->kind;
  dst->start = src->start;
  dst->end = src->end;
  switch (src->kind) {
    case kCurveLine: dst->geometry = CopyLineGeometry(CurveLine(src)); break;
    case kCurveArc: dst->geometry = CopyArcGeometry(CurveArc(src)); break;
    case kCurvePcurve: dst->geometry = CopyPcurve(CurvePcurve(src)); break;
    case kCurvePoint: dst->geometry = CopyCornerPoint(CurveCorner(src)); break;
    default: break;
  }
  dst->box = src->box;
  return dst;
}

GeoCurve* CopyCurve(const GeoCurve* src) {
  if (!src) return nullptr;
  GeoCurve* c = NewCurveRecord();
  if (!c) return nullptr;
  // Needed before the copy: an unknown kind does not set the pointer, and both the check below and
  // FreeCurve read it.
  c->geometry = nullptr;
  CopyCurveInto(src, c);
  if (!c->geometry) {
    FreeCurve(c);
    return nullptr;
  }
  return c;
}

CurveParam* SetParamIndex(CurveParam* p) {
  // Truncates, so t = 1.5 gives index 1 and t = 2 gives 2.
  p->j = static_cast<int>(p->t);
  return p;
}

CurveParam* NormaliseParamIndex(const GeoCurve* c, CurveParam* p) {
  // Lines carry the fixed index 1, arcs and pcurves the whole part of t. A point curve keeps the
  // index it came with.
  if (c->kind == kCurveLine) p->j = 1;
  else if (c->kind == kCurveArc || c->kind == kCurvePcurve) SetParamIndex(p);
  return p;
}

CurveParam* CurveMidParam(const GeoCurve* c, CurveParam* out) {
  out->t = (c->start.t + c->end.t) / 2;
  // This average survives for point curves alone; the other kinds have it replaced on the next
  // line. A full circle 0..2 has its middle at t = 1 with index 1.
  out->j = (c->start.j + c->end.j) / 2;
  return NormaliseParamIndex(c, out);
}

// Stores the parameter as given, without comparing it to the other end; the Checked forms refuse a
// reversed range with null and leave the curve unchanged.
GeoCurve* SetCurveStart(GeoCurve* c, const CurveParam& p) {
  c->start = p;
  UpdateCurveBox(c);
  return c;
}
GeoCurve* SetCurveEnd(GeoCurve* c, const CurveParam& p) {
  c->end = p;
  UpdateCurveBox(c);
  return c;
}
GeoCurve* SetCurveStartChecked(GeoCurve* c, const CurveParam& p) {
  return p.t > c->end.t ? nullptr : SetCurveStart(c, p);
}
GeoCurve* SetCurveEndChecked(GeoCurve* c, const CurveParam& p) {
  return p.t < c->start.t ? nullptr : SetCurveEnd(c, p);
}
GeoCurve* SetCurveStartT(GeoCurve* c, double t) {
  CurveParam p{t, 0};
  return SetCurveStart(c, *NormaliseParamIndex(c, &p));
}
GeoCurve* SetCurveEndT(GeoCurve* c, double t) {
  CurveParam p{t, 0};
  return SetCurveEnd(c, *NormaliseParamIndex(c, &p));
}
GeoCurve* SetCurveRangeT(GeoCurve* c, double t1, double t2) {
  // Tested before anything is changed, so a refused range leaves the curve intact; equal ends are
  // accepted. The box is briefly that of the new start with the old end, until the second setter
  // recomputes it.
  if (t1 > t2) return nullptr;
  SetCurveStartT(c, t1);
  return SetCurveEndT(c, t2);
}

// out needs n + 1 entries, the point first. A null curve, one without geometry or an unknown kind
// gives false and leaves out untouched.
bool CurveDerivatives(const GeoCurve* c, const CurveParam& p, int n, GeoPoint* out) {
  if (!c || !c->geometry) return false;
  switch (c->kind) {
    case kCurveLine: LineEvaluate(*CurveLine(c), p.t, n, out); return true;
    case kCurveArc: ArcEvaluate(*CurveArc(c), p.t, n, out); return true;
    case kCurvePcurve: PcurveEvaluate(CurvePcurve(c), p.t, n, out); return true;
    case kCurvePoint: CornerPointDerivatives(*CurveCorner(c), p.t, n, out); return true;
    default: return false;
  }
}

bool CurveEvalPoint(const GeoCurve* c, const CurveParam& p, GeoPoint* pt) {
  return CurveDerivatives(c, p, 0, pt);
}

bool CurveEvaluate(const GeoCurve* c, const CurveParam& p, GeoPoint* pt, GeoPoint* tangent) {
  if (!c || !c->geometry) return false;
  switch (c->kind) {
    case kCurveLine: LinePointAt(*CurveLine(c), p.t, pt, tangent); return true;
    case kCurveArc: ArcPointAt(*CurveArc(c), p.t, pt, tangent); return true;
    case kCurvePcurve: PcurvePointAt(CurvePcurve(c), p.t, pt, tangent); return true;
    // Unlike the other kinds, a point can fail here: its tangent exists just at t = 0 and t = 1.
    case kCurvePoint: return PointEvaluate(*CurveCorner(c), p.t, pt, tangent);
    default: return false;
  }
}

bool CurveTangentAt(const GeoCurve* c, const CurveParam& p, GeoPoint* tangent) {
  return CurveEvaluate(c, p, nullptr, tangent);
}
// The stored parameter is read before the null check further down, so c must not be null in these
// end-point helpers.
bool CurveStartPoint(const GeoCurve* c, GeoPoint* pt) { return CurveEvalPoint(c, c->start, pt); }
bool CurveEndPoint(const GeoCurve* c, GeoPoint* pt) { return CurveEvalPoint(c, c->end, pt); }
bool CurveEndTangent(const GeoCurve* c, GeoPoint* t) { return CurveTangentAt(c, c->end, t); }
bool CurveStartPointTangent(const GeoCurve* c, GeoPoint* pt, GeoPoint* t) {
  return CurveEvaluate(c, c->start, pt, t);
}
bool CurveEndPointTangent(const GeoCurve* c, GeoPoint* pt, GeoPoint* t) {
  return CurveEvaluate(c, c->end, pt, t);
}

bool CurveMidPoint(const GeoCurve* c, GeoPoint* pt) {
  CurveParam m;
  CurveMidParam(c, &m);
  return CurveEvalPoint(c, m, pt);
}

bool CurveOffsetPoint(const GeoCurve* c, const CurveParam& p, double d, GeoPoint* out) {
  // Two entries, because the offset needs the first derivative for its direction as well as the
  // point.
  GeoPoint tmp[2];
  if (!CurveDerivatives(c, p, 1, tmp)) return false;
  return OffsetDerivatives(tmp, d, 0, out);
}

bool CurveSamplePoints(const GeoCurve* c, const CurveParam* from, const CurveParam* to, int n,
                       GeoPoint* pts, GeoPoint* startTangent, GeoPoint* endTangent) {
  if (n <= 1) return false;
  CurveParam f = from ? *from : c->start, e = to ? *to : c->end;
  // n samples have n - 1 gaps: five over 0..2 step by 0.5. A null from or to stands for the
  // curve's own end.
  double step = (e.t - f.t) / (n - 1);
  bool ok = CurveEvaluate(c, f, &pts[0], startTangent);
  CurveParam running = f;
  for (int i = 1; i <= n - 2 && ok; ++i) {
    running.t += step;
    ok = CurveEvalPoint(c, running, &pts[i]);
  }
  // The last sample uses the end parameter itself, so rounding added up in the running sum does
  // not reach it. It is evaluated even if an earlier sample failed, and that failure still makes
  // the result false.
  return CurveEvaluate(c, e, &pts[n - 1], endTangent) && ok;
}

// Does nothing for a null curve or one without geometry, and leaves the box of a point curve as it
// stands.
void UpdateCurveBox(GeoCurve* c) {
  if (!c || !c->geometry) return;
  switch (c->kind) {
    case kCurveLine: LineBox(*CurveLine(c), c->start.t, c->end.t, &c->box); break;
    case kCurveArc: ArcBox(*CurveArc(c), c->start.t, c->end.t, &c->box); break;
    case kCurvePcurve: PcurveBox(CurvePcurve(c), c->start.t, c->end.t, &c->box); break;
    default: break;
  }
}

bool IsCurveClosed(const GeoCurve* c) {
  if (!c) return false;
  // A range of no length counts as closed for any kind. Otherwise an arc must cover 0..2, a pcurve
  // must end where it starts, and a line is open.
  if (std::fabs(c->end.t - c->start.t) <= GeoResolution) return true;
  switch (c->kind) {
    case kCurveArc: return IsFullCircle(c);
    case kCurvePcurve: {
      GeoPoint a, b;
      return CurveStartPoint(c, &a) && CurveEndPoint(c, &b) && PointsCoincide(a, b);
    }
    default: return false;
  }
}

double CurveLength(const GeoCurve* c) {
  if (!c || !c->geometry) return 0;
  switch (c->kind) {
    case kCurveLine: return LineLength(*CurveLine(c), c->start.t, c->end.t);
    case kCurveArc: return ArcLength(*CurveArc(c), c->start.t, c->end.t);
    case kCurvePcurve: return PcurveLength(CurvePcurve(c), c->start.t, c->end.t);
    default: return 0;
  }
}

// Reverses lines and arcs in place; other kinds come back unchanged.
GeoCurve* ReverseCurve(GeoCurve* c) {
  if (c->kind == kCurveLine) ReverseLine(*CurveLine(c), CurveLine(c));
  else if (c->kind == kCurveArc) ReverseArc(*CurveArc(c), CurveArc(c));
  else return c;
  // Reversal maps t to 1 - t, so the ends trade places: 0.25..1 becomes 0..0.75. The old start is
  // saved because it is overwritten before the new end is computed.
  double s = c->start.t;
  c->start.t = 1 - c->end.t;
  c->end.t = 1 - s;
  UpdateCurveBox(c);
  return c;
}

bool ArcCurveCentre(const GeoCurve* c, GeoPoint* centre) {
  if (!c || c->kind != kCurveArc) return false;
  ArcCentre(*CurveArc(c), centre);
  return true;
}

double ArcCurveRadius(const GeoCurve* c) {
  if (!c || c->kind != kCurveArc) return 0;
  return ArcRadius(*CurveArc(c));
}

int ArcCurveDirection(const GeoCurve* c) {
  if (!c || c->kind != kCurveArc) return 0;
  return ArcDirection(*CurveArc(c));
}

bool ArcCurveStartAngle(GeoCurve* c, double* angle) {
  if (!c || c->kind != kCurveArc) return false;
  const GeoArc& arc = *CurveArc(c);
  if (arc.collapsed) {
    *angle = 0;
    return true;
  }
  // This writes to the curve, which is why the function takes it non-const.
  if (c->start.t > 2) c->start.t = 2;
  GeoPoint p, C;
  ArcPointAt(arc, c->start.t, &p, nullptr);
  ArcCentre(arc, &C);
  // A point that coincides with the centre has no direction to scale and reports angle 0, as a
  // collapsed arc does.
  GeoPoint v{p.x - C.x, p.y - C.y};
  *angle = ScaleToUnitSum(v, &v) ? PolarAngle(v.y, v.x) : 0;
  return true;
}

double ArcCurveSweep(const GeoCurve* c) {
  if (!c || c->kind != kCurveArc) return 0;
  return ArcSweep(*CurveArc(c), c->start.t, c->end.t);
}

bool GetArcData(const GeoCurve* c, GeoPoint* centre, double* radius, double* startAngle,
                double* sweep, int* direction) {
  if (!c || c->kind != kCurveArc || !c->geometry) return false;
  if (centre) ArcCurveCentre(c, centre);
  if (radius) *radius = ArcCurveRadius(c);
  if (direction) *direction = ArcCurveDirection(c);
  // The cast is there because this step may lower start.t to 2. The sweep is computed afterwards
  // and so sees the adjusted start.
  if (startAngle) ArcCurveStartAngle(const_cast<GeoCurve*>(c), startAngle);
  if (sweep) *sweep = ArcCurveSweep(c);
  return true;
}

bool CurveSpan(const GeoCurve* c, GeoPoint* startPt, GeoPoint* endPt, double* bulge) {
  // Lines and arcs alone can be expressed as two points and a bulge; other kinds, and a collapsed
  // arc, give false.
  if (c->kind == kCurveLine)
    return LineSegmentData(*CurveLine(c), c->start.t, c->end.t, startPt, endPt, bulge);
  if (c->kind == kCurveArc)
    return ArcSegmentData(*CurveArc(c), c->start.t, c->end.t, startPt, endPt, bulge);
  return false;
}

CornerPoint* NewCornerPoint(const GeoPoint& point, const GeoPoint& tangentIn,
                            const GeoPoint& tangentOut) {
  // Every corner of an offset makes one and drops it again: its blocks are kept for reuse.
  auto* cp = static_cast<CornerPoint*>(GeoAllocSized(sizeof(CornerPoint)));
  if (cp) *cp = CornerPoint{point, tangentIn, tangentOut};
  return cp;
}

CornerPoint* CopyCornerPoint(const CornerPoint* cp) {
  return NewCornerPoint(cp->point, cp->tangentIn, cp->tangentOut);
}

// The size must equal the one NewCornerPoint allocated with, as the sized allocator is told it
// again on release.
void FreeCornerPoint(CornerPoint* cp) { GeoFreeSized(cp, sizeof(CornerPoint)); }

bool PointEvaluate(const CornerPoint& cp, double t, GeoPoint* pt, GeoPoint* tangent) {
  if (pt) *pt = cp.point;
  if (!tangent) return true;
  // The corner's direction jumps, so t = 0 reads the arriving tangent and t = 1 the leaving one.
  // Any other t has none and returns false, although pt has been written by then.
  if (std::fabs(t) <= GeoResolution) *tangent = cp.tangentIn;
  else if (std::fabs(t - 1) <= GeoResolution) *tangent = cp.tangentOut;
  else return false;
  return true;
}

bool CornerPointDerivatives(const CornerPoint& cp, double t, int n, GeoPoint* out) {
  out[0] = cp.point;
  if (n <= 0) return true;
  // From order 1 on, t must be 0 or 1 within the resolution; otherwise just out[0] is filled.
  // Higher orders are zero, since neither tangent varies.
  if (!PointEvaluate(cp, t, nullptr, &out[1])) return false;
  for (int i = 2; i <= n; ++i) out[i] = GeoPoint{0, 0};
  return true;
}

bool OffsetCornerPoint(const CornerPoint& cp, double d, GeoArc* arc) {
  // Too small an offset makes no arc and leaves the output untouched, unlike the false at the end,
  // which comes with an arc marked collapsed.
  if (std::fabs(d) <= GeoTolerance) return false;
  // Each direction is made unit once, for the test and for the arc.
  GeoPoint u1 = cp.tangentIn, u2 = cp.tangentOut;
  // The two calls are kept apart from the && below so that the second vector is made unit even
  // when the first cannot be.
  const bool inOk = NormaliseVector(cp.tangentIn, &u1);
  const bool outOk = NormaliseVector(cp.tangentOut, &u2);
  const bool ok = inOk && outOk;
  // A corner to the right of its directions is made only where they turn left: a fold's tip,
  // turning past a reversal, still turns left round it.
  MakeCornerArcOfUnits(cp.point, d, u1, u2, arc, d > 0);
  // Set after the arc is built. If either direction could not be made unit, the arc stands for its
  // centre point and the result is false.
  arc->collapsed = ok ? 0 : 1;
  return ok;
}

}  // namespace orvel
