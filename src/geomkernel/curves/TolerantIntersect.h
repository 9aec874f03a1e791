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

/// How two curves' loops stand to each other: joined (one loop, or runs that join between the
/// two), runs of one offset that do not join there, or two closed loops.
enum class CurvesApart { Joined, Runs, Loops };

/// Returns the number of records newly appended. `apart`: unless joined, two arcs of plainly
/// different circles that touch where the rounding loses it (an end of one lying on the other
/// within the tolerance, just past the other's end) meet at that end; on two closed loops, so do
/// two arcs of all but one circle whose crossing the rounding moves past an arc's end;
/// `rightTurn`: the curves join at a joint where the path turns clockwise, so nearly parallel
/// lines are intersected as crossing lines, two lines or two arcs whose crossing the rounding
/// loses meet at an end of the second lying on the first, and arcs on one circle give nothing.
int TolerantIntersectCurves(const GeoCurve* c1, const GeoCurve* c2, CurvesApart apart, bool rightTurn,
                            GeoList* list);
int TolerantLineLine(const GeoLine& l1, double a, double b, const GeoLine& l2, double c, double e,
                     bool rightTurn, double* t1, double* t2, GeoPoint* pts, int* types);
int TolerantLineArc(const GeoLine& line, double a, double b, const GeoArc& arc, double c, double e,
                    bool rightTurn, double* t1, double* t2, GeoPoint* pts, int* types);
int TolerantArcArc(const GeoArc& A, double a, double b, const GeoArc& B, double c, double e,
                   bool rightTurn, double* t1, double* t2, GeoPoint* pts, int* types, CurvesApart apart);

}  // namespace orvel
