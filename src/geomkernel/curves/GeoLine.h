// GeoLine: the geometry behind a line curve. P(t) = (1 - t) P1 + t P2 over any t (no clamping);
// the derivative is d = P2 - P1. Records come from the line pool; the routines know nothing of
// GeoCurve and take the trimmed parameter range where they need one. SortIntersections, the
// common ordering of intersection result arrays, lives here too.
#pragma once

#include "geomkernel/numerics/GeoBox.h"
#include "geomkernel/numerics/GeoPoint.h"

namespace orvel {

struct GeoLine {
  double x1, y1;  // first end point
  double x2, y2;  // second end point
};

/// Live GeoLine records (leak checks).
int LiveLineCount();
GeoLine* NewLineGeometry();
void FreeLineGeometry(GeoLine* line);
GeoLine* CopyLineGeometry(const GeoLine* line);
GeoLine* NewLineGeometryFromPoints(const GeoPoint& p1, const GeoPoint& p2);

/// Entry 0 the point, entry 1 the direction d, entries 2..n zero; nothing when n < 0.
void LineEvaluate(const GeoLine& line, double t, int n, GeoPoint* out);
void LinePointAt(const GeoLine& line, double t, GeoPoint* pt, GeoPoint* tangent);
/// Parameter of the foot of the perpendicular (unclamped; 0 for a degenerate line).
double ProjectPointOnLine(const GeoLine& line, const GeoPoint& q, GeoPoint* foot);
/// Whether q lies within e of the stretch t0..t1; writes the parameter once the range test passed.
bool PointOnLine(const GeoLine& line, double t0, double t1, const GeoPoint& q, double e,
                 double* t, double* dist);
double LineLength(const GeoLine& line, double t0, double t1);
bool LineSegmentData(const GeoLine& line, double t0, double t1, GeoPoint* start, GeoPoint* end,
                     double* bulge);
void LineBox(const GeoLine& line, double t0, double t1, GeoBox* box);

// Maps; the result may be the input record.
/// Both ends moved by x times the right-hand unit normal (x > 0: to the right of travel).
GeoLine* OffsetLine(const GeoLine& line, double x, GeoLine* out);
GeoLine* ReverseLine(const GeoLine& line, GeoLine* out);
GeoLine* TranslateLine(const GeoLine& line, const GeoPoint& v, GeoLine* out);
GeoLine* MirrorLine(const GeoLine& line, const GeoPoint& o, const GeoPoint& n, GeoLine* out);
GeoLine* RotateLine(const GeoLine& line, const GeoPoint& centre, double cs, double sn,
                    GeoLine* out);

/// Crossing of the carriers: 1 (type 1, carrier parameters), 0 parallel apart, -1 collinear
/// (nothing else written; ask LineLineOverlap). Carriers parallel within the resolution cross
/// where B's ends lie on either side of A's carrier, not both within the tolerance of it. pt and
/// nearTangent may be null.
int LineLineIntersect(const GeoLine& A, const GeoLine& B, double* tA, double* tB, GeoPoint* pt,
                      int* type, unsigned char* nearTangent);
/// As LineLineIntersect; a crossing outside the ranges (widened by GeoResolution) gives 0.
int LineLineIntersectInRange(const GeoLine& A, double a0, double a1, const GeoLine& B, double b0,
                             double b1, double* tA, double* tB, GeoPoint* pt, int* type);
/// Common portion of two collinear stretches: 0..2 records (type -2 stretch ends, -1 a touch).
int LineLineOverlap(const GeoLine& A, double a0, double a1, const GeoLine& B, double b0,
                    double b1, double* tA, double* tB, GeoPoint* pts, int* types);
/// Sorts the four arrays together by tA (stable); returns n.
int SortIntersections(double* tA, double* tB, GeoPoint* pts, int* types, int n);

}  // namespace orvel
