// Queries relating a GeoCurve to a point or to a list of curves: projection, the point-on-curve
// test, curvature, axis extremes, greedy chaining by nearest ends, and the text dumps.
#pragma once

#include <cstdio>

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
/// Largest (sign > 0) or smallest coordinate of the trimmed curve on the axis.
bool CurveExtremeCoordinate(const GeoCurve* c, int axis, int sign, double* value);

using EndPointFn = bool (*)(void* element, GeoPoint* point);
/// Greedy chaining by nearest ends (elements are never reversed). out may be null (a new
/// list) or the input list itself; the input's nodes are consumed otherwise. maxGap receives
/// the largest gap bridged; gapA the element added before it, gapB the element that bridged it.
GeoList* ChainByNearestEnds(GeoList* curves, EndPointFn startFn, EndPointFn endFn,
                            bool keepDirection, GeoList* out, double* maxGap, void** gapA,
                            void** gapB);
GeoList* ChainCurvesByNearestEnds(GeoList* curves, EndPointFn startFn, EndPointFn endFn,
                                  bool keepDirection, GeoList* out);

void DumpCurve(const GeoCurve* c, FILE* stream);
void DumpArcCurve(const GeoCurve* c, FILE* stream);

}  // namespace orvel
