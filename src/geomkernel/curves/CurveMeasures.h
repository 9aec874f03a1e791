// Measures of one line or arc curve piece that the loop layer sums or compares edge by edge
// (loops/LoopMeasures.h):
// ray crossings (for inside/outside tests), exact signed area, rightmost point, size, shortness,
// hull polygons and chord counts. Other curve kinds give the neutral answer stated.
//
// Ray crossing answers: n >= 0 the number of crossings (a tangential touch counts 2); -1 the
// point lies on the curve (only with the on-curve flag); -2 ambiguous (the ray passes through an
// end of the piece or runs along it) so the caller must try another direction.
#pragma once

#include "geomkernel/curves/GeoCurve.h"

namespace orvel {

constexpr int kRayOnCurve = -1;
constexpr int kRayAmbiguous = -2;

/// Crossings of the ray from p towards +x with the curve piece.
int CurveRayCrossings(const GeoCurve* c, const GeoPoint& p, bool onCurveFlag);
/// The same for the ray from p in direction (cs, sn).
int CurveRayCrossingsAtAngle(const GeoCurve* c, const GeoPoint& p, double cs, double sn,
                             bool onCurveFlag);

/// 1/2 of the integral of (x dy - y dx) over the piece, coordinates relative to ref (origin when
/// null); 0 for a collapsed arc and other kinds.
double CurveSignedArea(const GeoCurve* c, const GeoPoint* ref);
/// True when this curve raised the running maximum x; param receives where.
bool CurveRightmostPoint(const GeoCurve* c, double* xmax, CurveParam* param);
/// Line: length of the piece; arc: max(chord, sagitta); -1 for other kinds.
double CurveSize(const GeoCurve* c);
/// True when the piece is negligible below d; may flatten a nearly straight arc.
bool IsCurveShort(GeoCurve* c, double d);
/// Polygon of n (3 or 4) points enclosing the arc piece; returns n, 0 for other kinds.
int ArcHullPolygon(const GeoCurve* c, int n, GeoPoint* out);
/// Number of chords that approximate the piece t0..t1 within the chord error eps.
int CurveSegmentCount(const GeoCurve* c, double t0, double t1, double eps);

}  // namespace orvel
