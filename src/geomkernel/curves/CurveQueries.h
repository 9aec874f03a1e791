// Queries relating a GeoCurve to a point: projection, the point-on-curve
// test, curvature and axis extremes.
#pragma once

#include "geomkernel/curves/GeoCurve.h"

namespace orvel {

struct GeoList;

/// Foot of p on the trimmed curve (lines: unclamped carrier parameter, true within range).
bool ProjectPointOnCurve(const GeoCurve* c, const GeoPoint& p, CurveParam* param, GeoPoint* foot);
/// Whether p lies within maxDist of the trimmed curve; the nearest parameter and the distance.
bool FindPointOnCurve(const GeoCurve* c, const GeoPoint& p, double maxDist, CurveParam* param,
                      double* dist);
/// Signed curvature (positive counter-clockwise); false for collapsed arcs and points.
bool CurveCurvature(const GeoCurve* c, const CurveParam& p, double* k);
/// Appends AxisExtreme records of the trimmed arc or polyline; returns the count.
int CurveAxisExtremes(const GeoCurve* c, int axis, GeoList* out);

}  // namespace orvel
