// GeoCurve: the kernel's one curve type, a stretch of an underlying geometry (line, bulge arc,
// bulge polyline or corner point) trimmed to the parameter range start..end (start t <= end t;
// the curve runs from start to end). The curve owns its geometry; copies copy it.
//
// Parameter ranges of the whole geometries: line 0..1; arc 0..1, a full circle 0..2 (its
// GeoArc holds one half, t in (1, 2] lies on the other; a full circle has start t <= res and
// end t >= 2 - res); pcurve 0..n-1 for n vertices; corner point 0 (incoming) and 1 (outgoing).
// Chain indices j: lines 1 (NewLineCurve's end is (1, 2)); arcs and pcurves trunc(t), the
// constructors setting the end to the last stretch (arc (1, 0), full circle (2, 1), polyline
// (n-1, n-2)); points start (0, 0), end (1, 0). Tangents are parametric derivatives.
#pragma once

#include <cstdint>

#include "geomkernel/curves/CurveParam.h"
#include "geomkernel/curves/GeoArc.h"
#include "geomkernel/curves/GeoLine.h"
#include "geomkernel/curves/Pcurve.h"
#include "geomkernel/numerics/GeoBox.h"
#include "geomkernel/numerics/GeoList.h"

namespace orvel {

enum CurveKind : uint8_t {
  kCurveLine = 0,
  kCurveArc = 1,
  kCurvePcurve = 2,
  kCurvePoint = 6,
};

/// Geometry of a point curve: a sharp corner between two curves.
struct CornerPoint {
  GeoPoint point;
  GeoPoint tangentIn;   // direction arriving at the corner
  GeoPoint tangentOut;  // direction leaving it
};

struct GeoCurve {
  uint8_t kind;     // CurveKind
  void* geometry;   // owned; null only while the curve is being built
  GeoBox box;       // of the trimmed portion
  CurveParam start;
  CurveParam end;
};

inline GeoLine* CurveLine(const GeoCurve* c) { return static_cast<GeoLine*>(c->geometry); }
inline GeoArc* CurveArc(const GeoCurve* c) { return static_cast<GeoArc*>(c->geometry); }
inline Pcurve* CurvePcurve(const GeoCurve* c) { return static_cast<Pcurve*>(c->geometry); }
inline CornerPoint* CurveCorner(const GeoCurve* c) { return static_cast<CornerPoint*>(c->geometry); }
/// The curve a node of a list of curves holds.
inline GeoCurve* NodeCurve(const GeoListNode* n) { return static_cast<GeoCurve*>(ListData(n)); }

// Records, copies and freeing.
/// Live GeoCurve records (leak checks).
int LiveCurveCount();
GeoCurve* NewCurveRecord();
/// Returns the curve and its geometry to their pools; null is ignored. A list destructor.
void FreeCurve(void* curve);
/// The curve pool's destructor: frees the geometry by kind and clears the pointer.
void FreeCurveGeometry(void* curve);
GeoCurve* CopyCurveInto(const GeoCurve* src, GeoCurve* dst);
/// Null (nothing left allocated) when out of memory.
GeoCurve* CopyCurve(const GeoCurve* src);

// Parameters.
CurveParam* SetParamIndex(CurveParam* p);
CurveParam* NormaliseParamIndex(const GeoCurve* c, CurveParam* p);
CurveParam* CurveMidParam(const GeoCurve* c, CurveParam* out);
GeoCurve* SetCurveStart(GeoCurve* c, const CurveParam& p);
GeoCurve* SetCurveEnd(GeoCurve* c, const CurveParam& p);
/// Null (unchanged) when the start would pass the end.
GeoCurve* SetCurveStartChecked(GeoCurve* c, const CurveParam& p);
GeoCurve* SetCurveEndChecked(GeoCurve* c, const CurveParam& p);
GeoCurve* SetCurveStartT(GeoCurve* c, double t);
GeoCurve* SetCurveEndT(GeoCurve* c, double t);
GeoCurve* SetCurveRangeT(GeoCurve* c, double t1, double t2);

// Evaluation.
/// Value and derivatives 0..n into out[0..n]; false for unknown kinds.
bool CurveDerivatives(const GeoCurve* c, const CurveParam& p, int n, GeoPoint* out);
bool CurveEvalPoint(const GeoCurve* c, const CurveParam& p, GeoPoint* pt);
bool CurveEvaluate(const GeoCurve* c, const CurveParam& p, GeoPoint* pt, GeoPoint* tangent);
bool CurveTangentAt(const GeoCurve* c, const CurveParam& p, GeoPoint* tangent);
bool CurveStartPoint(const GeoCurve* c, GeoPoint* pt);
bool CurveEndPoint(const GeoCurve* c, GeoPoint* pt);
bool CurveEndTangent(const GeoCurve* c, GeoPoint* tangent);
bool CurveStartPointTangent(const GeoCurve* c, GeoPoint* pt, GeoPoint* tangent);
bool CurveEndPointTangent(const GeoCurve* c, GeoPoint* pt, GeoPoint* tangent);
bool CurveMidPoint(const GeoCurve* c, GeoPoint* pt);
bool CurveOffsetPoint(const GeoCurve* c, const CurveParam& p, double d, GeoPoint* out);
/// n >= 2 points evenly spaced in parameter from `from` to `to` (the curve's ends when null).
bool CurveSamplePoints(const GeoCurve* c, const CurveParam* from, const CurveParam* to, int n,
                       GeoPoint* pts, GeoPoint* startTangent, GeoPoint* endTangent);

// Boxes.
void UpdateCurveBox(GeoCurve* c);

// Queries.
bool IsCurveClosed(const GeoCurve* c);
double CurveLength(const GeoCurve* c);
/// Lines and arcs: geometry reversed in place, range mapped to 1 - end .. 1 - start.
GeoCurve* ReverseCurve(GeoCurve* c);

// Arc data (arc curves only).
/// Centre, radius, start angle, absolute sweep and direction (+1 ccw, -1 cw, 0 collapsed):
/// the end point is centre + radius (cos, sin)(startAngle + direction x sweep).
bool GetArcData(const GeoCurve* c, GeoPoint* centre, double* radius, double* startAngle,
                double* sweep, int* direction);
bool ArcCurveCentre(const GeoCurve* c, GeoPoint* centre);
double ArcCurveRadius(const GeoCurve* c);
int ArcCurveDirection(const GeoCurve* c);
bool ArcCurveStartAngle(GeoCurve* c, double* angle);
double ArcCurveSweep(const GeoCurve* c);

// Per-kind access.
/// End points and bulge of a line or arc curve's trimmed stretch.
bool CurveSpan(const GeoCurve* c, GeoPoint* startPt, GeoPoint* endPt, double* bulge);

// Corner points.
CornerPoint* NewCornerPoint(const GeoPoint& point, const GeoPoint& tangentIn,
                            const GeoPoint& tangentOut);
CornerPoint* CopyCornerPoint(const CornerPoint* cp);
void FreeCornerPoint(CornerPoint* cp);
/// The corner; tangent in at t = 0, out at t = 1, false (when wanted) for any other t.
bool PointEvaluate(const CornerPoint& cp, double t, GeoPoint* pt, GeoPoint* tangent);
bool CornerPointDerivatives(const CornerPoint& cp, double t, int n, GeoPoint* out);
/// The join arc of radius |d| about the corner; false when |d| <= GeoTolerance.
bool OffsetCornerPoint(const CornerPoint& cp, double d, GeoArc* arc);

}  // namespace orvel
