// Intersections of two trimmed curves: dispatch to the per-kind kernels, full-circle parameter
// repair, merging of near duplicates and the range filter. Results are CurveIntersection
// records appended to a list, or parallel arrays for plain line and arc curves.
// Negative counts: -1 coincident carriers not covered by an overlap routine, -4 a kind the
// array form does not handle, -25 the same curve twice.
#pragma once

#include "geomkernel/curves/CurveIntersection.h"
#include "geomkernel/curves/GeoCurve.h"

namespace orvel {

struct GeoList;

/// Appends the intersections of the trimmed curves; returns how many (or a negative code).
int IntersectCurves(const GeoCurve* c1, const GeoCurve* c2, GeoList* out);
/// A closed polyline's repeat of its start at its end parameter is dropped.
int SelfIntersectCurve(const GeoCurve* c, GeoList* out);
/// Dispatch and merging without the range filter.
int IntersectCurvesRaw(const GeoCurve* c1, const GeoCurve* c2, GeoList* out);
int CoincidentLineRecords(const GeoCurve* c1, const GeoCurve* c2, GeoList* out);
int CoincidentArcRecords(const GeoCurve* c1, const GeoCurve* c2, GeoList* out);
/// The kernels on the whole carriers, t1s always on c1.
int IntersectKernels(const GeoCurve* c1, const GeoCurve* c2, double* t1s, double* t2s,
                     GeoPoint* pts, int* types, unsigned char* flags);

}  // namespace orvel
