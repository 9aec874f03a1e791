// Where a line meets an arc and where two arcs meet: whole GeoArcs with parameters in [0, 2]
// (values above 1 on the complementary half) and bare bulge arcs with parameters in [0, 1].
// Every routine fills caller-owned parallel arrays and returns the count; -1 means the two
// carriers coincide (same circle, or a straight bulge arc on the line) and the caller asks the
// overlap routine. Types: 1 crossing, 2 tangent, -2 end of a common stretch, -1 single touch.
// Near-tangent flags (optional): 1 for a line's two crossings within GeoTolerance of tangency;
// two circles that near tangency touch once (type 2) on the line of their centres.
// Arrays need room for 2 results (4 for ArcArcOverlap, 8 for ArcArcIntersect).
#pragma once

#include "geomkernel/curves/GeoArc.h"
#include "geomkernel/curves/GeoLine.h"

namespace orvel {

/// Largest result count any routine here writes.
constexpr int kMaxArcResults = 8;

/// tLine and tArc may be null where the crossings' places along the line or the arc are not
/// wanted.
int LineArcIntersect(const GeoLine& line, const GeoArc& arc, double* tLine, double* tArc,
                     GeoPoint* pts, int* types, unsigned char* flags);
int ArcArcIntersect(const GeoArc& A, const GeoArc& B, double* tA, double* tB, GeoPoint* pts,
                    int* types, unsigned char* flags);
/// Overlap records of two stretches of one circle, sorted by tA.
int ArcArcOverlap(const GeoArc& A, double a0, double a1, const GeoArc& B, double b0, double b1,
                  double* tA, double* tB, GeoPoint* pts, int* types);
/// A bulge arc and the carrier of a line: arc parameters first.
int BulgeArcLineIntersect(const BulgeArc& arc, const GeoLine& line, double* tArc, double* tLine,
                          GeoPoint* pts, int* types);
int BulgeArcIntersect(const BulgeArc& A, const BulgeArc& B, double* tA, double* tB, GeoPoint* pts,
                      int* types);
/// Overlap records of two bulge arcs on one circle, sorted by tA.
int BulgeArcOverlap(const BulgeArc& A, const BulgeArc& B, double* tA, double* tB, GeoPoint* pts,
                    int* types);
/// False when the record at index n repeats an earlier one (only type -1 records can).
bool IsNewOverlapRecord(const double* tA, const double* tB, int type, int n);

}  // namespace orvel
