// Construction of GeoCurves: lines, arcs and circles, corner points, trimmed copies, bulge
// polyline curves and their editing, exploded polyline chains and polylines joined from chains.
// Every constructor returns a new curve (release with FreeCurve) or null when memory runs out
// or the construction fails; a failed construction leaves nothing allocated.
#pragma once

#include "geomkernel/curves/GeoCurve.h"

namespace orvel {

struct GeoList;

// Lines: start (0, 1), end (1, 2).
GeoCurve* NewLineCurve(const GeoPoint& p1, const GeoPoint& p2);
GeoCurve* NewLineCurveFromVector(const GeoPoint& p, const GeoPoint& v);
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
GeoCurve* NewArcCurveTwoTangents(const GeoPoint& s, const GeoPoint& sDir, const GeoPoint& e,
                                 const GeoPoint& eDir);
/// Start and end coinciding give the full circle through the start.
GeoCurve* NewArcCurveCentreEnds(const GeoPoint& centre, const GeoPoint& s, const GeoPoint& e,
                                int direction);
GeoCurve* NewCornerArcCurve(const GeoPoint& corner, double radius, const GeoPoint& inDir,
                            const GeoPoint& outDir);
GeoCurve* NewOffsetJoinArcCurve(const GeoPoint& P, const GeoPoint& Q, const GeoPoint& dirP,
                                const GeoPoint& dirQ, double d);
GeoCurve* NewCircleCurve(const GeoPoint& centre, double radius);
GeoCurve* NewCircleCurveThrough(const GeoPoint& centre, const GeoPoint& p);
GeoCurve* NewCircleCurveDir(const GeoPoint& centre, const GeoPoint& p, int direction);
/// The rest of an arc curve's circle, range 0..1; null for other kinds.
GeoCurve* NewComplementArcCurve(const GeoCurve* arc);

/// A corner point curve: start (0, 0), end (1, 0), box = the point.
GeoCurve* NewPointCurve(const GeoPoint& point, const GeoPoint& tangentIn, const GeoPoint& tangentOut);

// Trimmed copies.
GeoCurve* CopyCurveWithStart(const GeoCurve* c, const CurveParam& p);
GeoCurve* CopyCurveWithEnd(const GeoCurve* c, const CurveParam& p);
/// Null for an empty range (|s.t - e.t| <= GeoTolerance); either end may be null.
GeoCurve* CopyCurveRange(const GeoCurve* c, const CurveParam* s, const CurveParam* e);
GeoCurve* CopyCurveWithStartT(const GeoCurve* c, double t);
GeoCurve* CopyCurveWithEndT(const GeoCurve* c, double t);
GeoCurve* CopyCurveRangeT(const GeoCurve* c, double t1, double t2);

// Bulge polyline curves: start (0, 0), end (n-1, n-2).
GeoCurve* NewPcurveCurve(int capacity, int count);
GeoCurve* NewPcurveCurveAtPoint(const GeoPoint& p, int capacity);
GeoCurve* NewPcurveCurveAt(const GeoPoint& p);
GeoCurve* NewPcurveCurveFromPoints(const GeoPoint* pts, int n);
// Editing: each returns the curve, or null (unchanged) when it is no polyline or the polyline
// refused.
GeoCurve* PcurveCurveAppendLine(GeoCurve* c, const GeoPoint& p);
GeoCurve* PcurveCurveAppendTangentLine(GeoCurve* c, const GeoPoint& p);
GeoCurve* PcurveCurveAppendArc3(GeoCurve* c, const GeoPoint& mid, const GeoPoint& end);
GeoCurve* PcurveCurveAppendArcAbout(GeoCurve* c, const GeoPoint& centre, const GeoPoint& end);
GeoCurve* PcurveCurveAppendTangentArc(GeoCurve* c, const GeoPoint& end);
GeoCurve* PcurveCurveAppendArcWithTangent(GeoCurve* c, const GeoPoint& end, const GeoPoint& tangent);
GeoCurve* PcurveCurveClose(GeoCurve* c);
GeoCurve* PcurveCurveRemoveLast(GeoCurve* c);
/// Appends the segment (s, e, bulge) where one of its ends touches the end within tol.
GeoCurve* AppendSpanToPcurveCurve(GeoCurve* pc, const GeoPoint& s, const GeoPoint& e, double bulge,
                                  double tol);
GeoCurve* AppendCurveToPcurveCurve(GeoCurve* pc, const GeoCurve* c, double tol);
/// Chains the list in place by nearest ends and joins it into one polyline curve, stopping at
/// the first curve that does not join within tol.
GeoCurve* JoinCurvesToPcurve(GeoList* curves, double tol);
/// As JoinCurvesToPcurve, starting a new polyline at each refusal; out may be null (new list).
GeoList* JoinCurvesToPcurves(GeoList* curves, double tol, GeoList* out);
/// Segment i (counted from the curve's first segment) as a line or arc curve, trimmed like
/// the polyline curve; null when there is none.
GeoCurve* ExplodePcurveSegment(const GeoCurve* c, int i);
GeoList* ExplodePcurve(const GeoCurve* c, GeoList* out);

}  // namespace orvel
