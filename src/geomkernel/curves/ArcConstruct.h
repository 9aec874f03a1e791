// Arc constructions, offsets and maps. Each construction has a bulge-arc form (Make...: fills
// the five numbers) and, where the kernel needs a whole GeoArc, a form that also sets the
// collapsed flag; the New... forms take the record from the arc pool (null when none).
// Direction flags d: 1 counter-clockwise, any other value clockwise.
#pragma once

#include "geomkernel/curves/GeoArc.h"

namespace orvel {

/// S at angle a about C, E at a + w (d = 1) or a - w, bulge +-tan(w / 4). w >= 0.
BulgeArc* MakeBulgeArcFromCentre(const GeoPoint& C, double r, double a, double w, int d,
                                 BulgeArc* out);
/// As above on a GeoArc; radius within GeoTolerance gives a collapsed arc with a substitute
/// radius, w >= 2 pi - GeoResolution the half circle that starts a full circle.
/// Returns the end parameter: 1, or 2 for a full circle.
int MakeArcFromCentre(const GeoPoint& C, double r, double a, double w, int d, GeoArc* out);
GeoArc* NewArcFromCentre(const GeoPoint& C, double r, double a, double w, int d, int* endParam);
BulgeArc* MakeBulgeArc(const GeoPoint& S, const GeoPoint& E, double bulge, BulgeArc* out);
GeoArc* MakeArcFromEnds(const GeoPoint& S, const GeoPoint& E, double bulge, GeoArc* out);
/// (C.x + r, C.y) to (C.x - r, C.y), bulge 1.
BulgeArc* MakeHalfCircle(const GeoPoint& C, double r, BulgeArc* out);
/// The half circle of a full circle; a radius within GeoTolerance gives a collapsed circle.
GeoArc* MakeCircle(const GeoPoint& C, double r, GeoArc* out);
GeoArc* NewCircle(const GeoPoint& C, double r);
/// P to 2 C - P, bulge 1.
BulgeArc* MakeHalfCircleFromPoint(const GeoPoint& C, const GeoPoint& P, BulgeArc* out);
GeoArc* MakeCircleThroughPoint(const GeoPoint& C, const GeoPoint& P, GeoArc* out);
GeoArc* NewCircleThroughPoint(const GeoPoint& C, const GeoPoint& P);
/// The arc from S through P to E (bulge 0 for collinear points).
BulgeArc* MakeArcThroughPoint(const GeoPoint& S, const GeoPoint& P, const GeoPoint& E,
                              BulgeArc* out);
GeoArc* NewArcThroughPoint(const GeoPoint& S, const GeoPoint& P, const GeoPoint& E);
/// The arc leaving S along T to E (bulge 0 when undefined).
BulgeArc* MakeArcStartTangentEnd(const GeoPoint& S, const GeoPoint& T, const GeoPoint& E,
                                 BulgeArc* out);
GeoArc* NewArcStartTangentEnd(const GeoPoint& S, const GeoPoint& T, const GeoPoint& E);
/// The arc from S that arrives at E along T.
GeoArc* NewArcEndTangent(const GeoPoint& S, const GeoPoint& E, const GeoPoint& T);
/// The arc about C from S to E in direction d (tangent at S when S, E differ in radius).
BulgeArc* MakeArcCentreStartEnd(const GeoPoint& S, const GeoPoint& E, const GeoPoint& C, int d,
                                BulgeArc* out);
GeoArc* NewArcCentreStartEnd(const GeoPoint& C, const GeoPoint& S, const GeoPoint& E, int d);
/// The join arc of radius r about corner P between the right-hand offsets of T1 and T2; it
/// turns as the directions turn (counter-clockwise for a left turn, a half circle for a reversal).
BulgeArc* MakeCornerArc(const GeoPoint& P, double r, const GeoPoint& T1, const GeoPoint& T2,
                        BulgeArc* out);
/// MakeCornerArc for directions already made unit by NormaliseVector (or left as they were
/// where that failed), for a caller that needs the unit vectors itself. left: a turn of more
/// than a right angle is taken counter-clockwise whatever the sign of its sine (the tip of a
/// fold, which turns past a reversal).
BulgeArc* MakeCornerArcOfUnits(const GeoPoint& P, double r, const GeoPoint& u1, const GeoPoint& u2,
                               BulgeArc* out, bool left = false);

/// Concentric offset by x to the right of travel; false when the chord is zero or the new
/// radius would not be positive.
bool OffsetArc(const BulgeArc& arc, double x, BulgeArc* out);
/// S and E moved along their radii to distance q from the centre.
BulgeArc* ArcWithRadius(const BulgeArc& arc, double q, BulgeArc* out);
/// A collapsed arc grown to a round corner of radius |x| when x lies on the growing side.
bool OffsetCollapsedArc(const GeoArc& arc, double x, GeoArc* out);
/// Offset of a GeoArc; an arc shrunk to its centre becomes collapsed (still true).
bool OffsetArcGeometry(const GeoArc& arc, double x, GeoArc* out);

BulgeArc* TranslateBulgeArc(const BulgeArc& arc, const GeoPoint& v, BulgeArc* out);
GeoArc* TranslateArc(const GeoArc& arc, const GeoPoint& v, GeoArc* out);
BulgeArc* RotateBulgeArc(const BulgeArc& arc, const GeoPoint& centre, double cs, double sn,
                         BulgeArc* out);
GeoArc* RotateArc(const GeoArc& arc, const GeoPoint& centre, double cs, double sn, GeoArc* out);
BulgeArc* MirrorBulgeArc(const BulgeArc& arc, const GeoPoint& o, const GeoPoint& n, BulgeArc* out);
GeoArc* MirrorArc(const GeoArc& arc, const GeoPoint& o, const GeoPoint& n, GeoArc* out);

}  // namespace orvel
