// Offsets of GeoCurves (a positive distance lies to the right of the curve's direction) and
// their rigid moves (in place; each recomputes the box and returns the curve).
#pragma once

#include "geomkernel/curves/GeoCurve.h"

namespace orvel {

struct GeoList;

/// The offset as one new curve: null when it fails, or when a polyline falls apart into
/// several stretches. An arc offset onto its centre fails; a corner point becomes its join arc.
GeoCurve* OffsetCurve(const GeoCurve* c, double d);
/// Appends the offset curves; returns how many.
int OffsetCurveToList(const GeoCurve* c, double d, GeoList* out);
/// Fills a record from the curve pool; false (record left to the caller) on failure.
bool OffsetCurveInto(const GeoCurve* c, double d, GeoCurve* result);
/// OffsetCurveInto with c as its own result: a line, an arc or a corner (which becomes an arc)
/// is replaced by its offset in its own record; false, with c left in some state only fit to
/// be freed, where OffsetCurveInto would give false.
bool OffsetCurveInPlace(GeoCurve* c, double d);
int OffsetPcurveCurveToList(const GeoCurve* c, double d, GeoList* out);

GeoCurve* TranslateCurve(GeoCurve* c, const GeoPoint& v);
GeoCurve* RotateCurveCS(GeoCurve* c, const GeoPoint& centre, double cs, double sn);
/// Mirror image in the line through q with unit normal n.
GeoCurve* MirrorCurve(GeoCurve* c, const GeoPoint& q, const GeoPoint& n);

}  // namespace orvel
