// Tolerant intersection of line and arc curves for the link graph: crossings within
// GeoResolution outside the trimmed ranges are kept, and stretches where two lines share a
// carrier or two arcs a circle are reported as coincident records (-2 stretch ends, -1 a single
// touching point). Results are CurveIntersection records merged through AddIntersection.
#pragma once

#include "geomkernel/curves/GeoArc.h"
#include "geomkernel/curves/GeoCurve.h"
#include "geomkernel/curves/GeoLine.h"

namespace orvel {

struct GeoList;

/// Raw results of one pair gathered before they become records.
constexpr int kTolerantMaxResults = 4;

/// Returns the number of records newly appended. `apart`: the curves lie on two loops that do
/// not join between them, so two arcs of plainly different circles that touch where the rounding
/// loses it (an end of one lying on the other within the tolerance, just past the other's end)
/// meet at that end;
/// `rightTurn`: the curves join at a joint where the path turns clockwise, so nearly parallel
/// lines are intersected as crossing lines, two lines or two arcs whose crossing the rounding
/// loses meet at an end of the second lying on the first, and arcs on one circle give nothing.
int TolerantIntersectCurves(const GeoCurve* c1, const GeoCurve* c2, bool apart, bool rightTurn,
                            GeoList* list);
int TolerantLineLine(const GeoLine& l1, double a, double b, const GeoLine& l2, double c, double e,
                     bool rightTurn, double* t1, double* t2, GeoPoint* pts, int* types);
int TolerantLineArc(const GeoLine& line, double a, double b, const GeoArc& arc, double c, double e,
                    bool rightTurn, double* t1, double* t2, GeoPoint* pts, int* types);
int TolerantArcArc(const GeoArc& A, double a, double b, const GeoArc& B, double c, double e,
                   bool rightTurn, double* t1, double* t2, GeoPoint* pts, int* types, bool apart);

}  // namespace orvel
