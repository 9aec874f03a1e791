// Construction of GeoCurves: lines, arcs and circles, corner points, trimmed copies, bulge
// polyline curves and exploded polyline chains.
// Every constructor returns a new curve (release with FreeCurve) or null when memory runs out
// or the construction fails; a failed construction leaves nothing allocated.
#pragma once

#include "geomkernel/curves/GeoCurve.h"

namespace orvel {

struct GeoList;

// Lines: start (0, 1), end (1, 2).
GeoCurve* NewLineCurve(const GeoPoint& p1, const GeoPoint& p2);
/// A short carrier of length GetToleranceFactor() along the angle.
GeoCurve* NewLineCurveAtAngle(const GeoPoint& p, double angle);

// Arcs and circles: start (0, 0), end (1, 0), or (2, 1) for a full circle.
/// A record of kind arc with no geometry yet.
GeoCurve* NewArcCurveRecord();
/// Sets the range and box of an arc record, or frees it and returns null when it has no geometry.
GeoCurve* FinishArcCurve(GeoCurve* c, double endT);
/// The arc about centre from the point at startAngle, sweeping `sweep` counter-clockwise for
/// direction 1, clockwise otherwise. A negative sweep reverses the direction (so direction 1
/// with a negative sweep is the clockwise arc); |sweep| >= 2 pi - GeoResolution gives a full
/// circle. A radius within GeoTolerance gives a collapsed arc (standing for the centre).
GeoCurve* NewArcCurve(const GeoPoint& centre, double radius, double startAngle, double sweep,
                      int direction);
GeoCurve* NewArcCurveFromBulge(const GeoPoint& s, const GeoPoint& e, double bulge);
GeoCurve* NewArcCurveThreePoints(const GeoPoint& s, const GeoPoint& mid, const GeoPoint& e);
GeoCurve* NewArcCurveStartTangent(const GeoPoint& s, const GeoPoint& tangent, const GeoPoint& e);
GeoCurve* NewArcCurveEndTangent(const GeoPoint& s, const GeoPoint& e, const GeoPoint& tangent);
/// Start and end coinciding give the full circle through the start.
GeoCurve* NewArcCurveCentreEnds(const GeoPoint& centre, const GeoPoint& s, const GeoPoint& e,
                                int direction);
GeoCurve* NewCircleCurve(const GeoPoint& centre, double radius);
GeoCurve* NewCircleCurveThrough(const GeoPoint& centre, const GeoPoint& p);
/// The rest of an arc curve's circle, range 0..1; null for other kinds.
GeoCurve* NewComplementArcCurve(const GeoCurve* arc);

/// A corner point curve: start (0, 0), end (1, 0), box = the point.
GeoCurve* NewPointCurve(const GeoPoint& point, const GeoPoint& tangentIn, const GeoPoint& tangentOut);

// Trimmed copies.
/// Null for an empty range (|s.t - e.t| <= GeoTolerance); either end may be null.
GeoCurve* CopyCurveRange(const GeoCurve* c, const CurveParam* s, const CurveParam* e);

// Bulge polyline curves: start (0, 0), end (n-1, n-2).
GeoCurve* NewPcurveCurveFromPoints(const GeoPoint* pts, int n);
/// Segment i (counted from the curve's first segment) as a line or arc curve, trimmed like
/// the polyline curve; null when there is none.
GeoCurve* ExplodePcurveSegment(const GeoCurve* c, int i);
GeoList* ExplodePcurve(const GeoCurve* c, GeoList* out);

}  // namespace orvel
