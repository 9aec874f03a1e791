// The kernel's tolerances, in one place. Every kernel routine compares against these four
// process-wide values; NC pocket milling calls SetResolution(1e-6) once before it builds pocket
// paths, and the region Booleans lower the resolution for their duration and restore it.
//
//   GeoTolerance       linear tolerance (1e-11 at start): coordinates, lengths, determinants of
//                      points. Two points coincide when |dx| and |dy| are both <= GeoTolerance.
//   GeoResolution      dimensionless resolution (1e-12): parameters, angles, bulges, normalised
//                      quantities. Parameter ranges are widened by it at both ends.
//   GeoFineResolution  GeoResolution x 0.01: convergence of the tangent-circle iteration only.
//   GeoMergeFactor     multiplier of GeoTolerance for merge distances (100).
//
// GeoTolerance stays GetToleranceFactor() (10) times GeoResolution: SetResolution rescales both.
// Whoever changes them for a while does so inside a ResolutionGuard (ResolutionGuard.h), which
// puts all four back when it leaves its scope.
//
// Below them, the slacks of the floating-point arithmetic that several rules share: they bound
// roundings, not distances, so they stay as they are at every resolution.
#pragma once

namespace orvel {

extern double GeoTolerance;
extern double GeoResolution;
extern double GeoFineResolution;
extern double GeoMergeFactor;

/// GeoTolerance *= r / GeoResolution; GeoResolution = r; GeoFineResolution = r x 0.01.
void SetResolution(double r);
/// GeoTolerance = f x GeoResolution.
void SetToleranceFactor(double f);
double GetResolution();
/// GeoTolerance / GeoResolution (10 unless changed).
double GetToleranceFactor();
double GetMergeFactor();
void SetMergeFactor(double f);

/// Relative rounding of a coordinate, distance or sum of them: far above a few operations' loss.
inline constexpr double kRelativeRounding = 1e-12;
/// Relative slack of a computed distance, sum or curvature: far above its rounding, yet negligible.
inline constexpr double kRelativeSlack = 1e-9;
/// The rounding of one or two operations (a few units in the last place), relative to the size.
inline constexpr double kOperationRounding = 1e-15;
/// Relative rounding of a cross product of unit vectors, the unit vectors' own included.
inline constexpr double kUnitCrossRounding = 1e-14;
/// How far (radians) the summed turns of a closed convex loop may come off one whole turn.
inline constexpr double kFullTurnSlack = 1e-6;
/// Times a reach (the tolerance, a margin) a box grows by to hold all within it, however it rounds.
inline constexpr double kReachFactor = 2;
/// An arc of bulge within GeoResolution / kFlatBulgeDivisor lies on its chord: it is met as that.
inline constexpr double kFlatBulgeDivisor = 4;

}  // namespace orvel
