// Bulge arc geometry: every circular arc and full circle of the kernel (see BulgeFormulas.h for
// the bulge conventions). Two layers:
//   - the bulge-arc layer works on the five numbers (S, b, E) alone, t in [0, 1]; bulge
//     polyline segments are handed to it as BulgeArc values;
//   - the arc layer works on a whole GeoArc with t in [0, 2]: t > 1 lies at t - 1 on the
//     complementary half of a full circle, and a collapsed arc stands for its centre point
//     (radius, sweep and length 0) while keeping a finite substitute geometry for directions.
// A bulge arc with |4 b| <= GeoResolution is straight: radius -1, centre = E, length = chord.
#pragma once

#include <cstdio>

#include "geomkernel/numerics/GeoBox.h"
#include "geomkernel/numerics/GeoPoint.h"

namespace orvel {

struct GeoList;

struct BulgeArc {
  double x1, y1;  // start S
  double bulge;   // tan(sweep / 4), positive counter-clockwise
  double x2, y2;  // end E
};

struct GeoArc : BulgeArc {
  unsigned char collapsed;  // radius 0: the arc stands for its centre point
};

inline GeoPoint ArcStartPoint(const BulgeArc& a) { return GeoPoint{a.x1, a.y1}; }
inline GeoPoint ArcEndPoint(const BulgeArc& a) { return GeoPoint{a.x2, a.y2}; }
/// True for a bulge arc that is a straight segment (|4 b| <= GeoResolution).
bool IsStraightBulge(const BulgeArc& arc);

// ---- Bulge-arc layer (t in [0, 1]) ----
bool BulgeArcEvaluate(const BulgeArc& arc, double t, GeoPoint* pt, GeoPoint* deriv);
/// Point and derivatives 0..n at t into out[0..n]; returns 1.
int BulgeArcDerivatives(const BulgeArc& arc, double t, int n, GeoPoint* out);
/// Tangent at S, of length L (the chord).
GeoPoint* BulgeArcStartTangent(const BulgeArc& arc, GeoPoint* out);
GeoPoint* BulgeArcEndTangent(const BulgeArc& arc, GeoPoint* out);
/// The centre, or E for a straight arc.
GeoPoint* BulgeArcCentre(const BulgeArc& arc, GeoPoint* out);
/// The radius, or -1 for a straight arc.
double BulgeArcRadius(const BulgeArc& arc);
double BulgeArcLength(const BulgeArc& arc);
/// Signed curvature (positive counter-clockwise); 0 when the chord is within GeoTolerance.
double BulgeArcCurvature(const BulgeArc& arc);
/// Absolute sweep of the stretch t0..t1, t in [0, 2].
double BulgeArcSweep(const BulgeArc& arc, double t0, double t1);
/// +1 when b > 0, else -1.
int BulgeArcDirection(const BulgeArc& arc);
void BulgeArcEnds(const BulgeArc& arc, GeoPoint* start, GeoPoint* end, double* bulge);
/// The stretch t0..t1 as a bulge arc; out may be the input.
BulgeArc* BulgeSubArc(const BulgeArc& arc, double t0, double t1, BulgeArc* out);
bool BulgeArcSegmentData(const BulgeArc& arc, double t0, double t1, GeoPoint* start, GeoPoint* end,
                         double* bulge);
BulgeArc* ReverseBulgeArc(const BulgeArc& arc, BulgeArc* out);
/// The rest of the circle (S and E swapped, bulge 1/b); null for a straight arc.
BulgeArc* ComplementBulgeArc(const BulgeArc& arc, BulgeArc* out);
/// Parameter of the radial projection of q; true when it falls on the arc (t unclamped).
bool BulgeArcParamOfPoint(const BulgeArc& arc, const GeoPoint& q, double* t, GeoPoint* proj);
/// Projection on the arc and L1 distance to it within e (dist: Euclidean).
bool PointOnBulgeArc(const BulgeArc& arc, const GeoPoint& q, double e, double* t, double* dist);
/// Parameters in [-res, 1 + res] where x (axis 0) or y (axis 1) is extreme.
int BulgeArcAxisRoots(const BulgeArc& arc, int axis, double params[2]);
void BulgeArcBox(const BulgeArc& arc, double t0, double t1, GeoBox* box);
void BulgeArcExtendBox(const BulgeArc& arc, double t0, double t1, GeoBox* box);

// ---- Arc layer (whole GeoArc, t in [0, 2]) ----
void ArcEvaluate(const GeoArc& arc, double t, int n, GeoPoint* out);
void ArcPointAt(const GeoArc& arc, double t, GeoPoint* pt, GeoPoint* tangent);
double ArcLength(const GeoArc& arc, double t0, double t1);
double ArcSweep(const GeoArc& arc, double t0, double t1);
int ArcDirection(const GeoArc& arc);
double ArcRadius(const GeoArc& arc);
GeoPoint* ArcCentre(const GeoArc& arc, GeoPoint* out);
bool ArcSegmentData(const GeoArc& arc, double t0, double t1, GeoPoint* start, GeoPoint* end,
                    double* bulge);
bool ArcCurvature(const GeoArc& arc, double* k);
GeoArc* ComplementArc(const GeoArc& arc, GeoArc* out);
GeoArc* ReverseArc(const GeoArc& arc, GeoArc* out);
void ArcBox(const GeoArc& arc, double t0, double t1, GeoBox* box);
bool PointOnArc(const GeoArc& arc, double t0, double t1, const GeoPoint& q, double e, double* t,
                double* dist);
bool ProjectPointOnArc(const GeoArc& arc, double t0, double t1, const GeoPoint& q, double* t,
                       GeoPoint* proj);
/// ProjectPointOnArc(arc, 0, 2, q, ...) without the place it finds: whether q has one on the
/// arc's whole circle.
bool PointProjectsOnCircle(const GeoArc& arc, const GeoPoint& q);
/// Appends AxisExtreme records of the stretch; returns the count (-1 per failed allocation).
int ArcAxisExtremes(const GeoArc& arc, double t0, double t1, int axis, GeoList* list);

/// Live GeoArc records (leak checks).
int LiveArcCount();
GeoArc* NewArcGeometry();
void FreeArcGeometry(GeoArc* arc);
GeoArc* CopyArcGeometry(const GeoArc* arc);

}  // namespace orvel
