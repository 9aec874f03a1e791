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

}  // namespace orvel
