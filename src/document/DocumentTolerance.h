// The tolerances of the drawing layer, named by purpose. The plane-geometry ones are part of
// the primitives' contracts: commands decide on them whether elements touch or a click hits.
#pragma once

namespace orvel {

/// An entity shorter than this (line length, radius) is refused as degenerate (mm).
inline constexpr double kMinEntityLength = 0.0001;
/// A squared distance below this makes two points coincide.
inline constexpr double kSquaredDistanceZero = 1e-10;
/// Squared segment length below which a segment is degenerate; also the tolerance on
/// determinants of unit normals, on discriminants and on coordinate differences.
inline constexpr double kGeometryEpsilon = 0.00005;
/// An angle (radians) of smaller magnitude is taken as 0.
inline constexpr double kAngleZero = 1e-12;
/// Length taken for a zero-length vector by UnitVector.
inline constexpr double kZeroLengthSubstitute = 0.00001;

inline constexpr double kPi = 3.141592653589793;
inline constexpr double kHalfPi = 1.5707963267948966;
inline constexpr double kThreeHalfPi = 4.71238898038469;
inline constexpr double kTwoPi = 6.283185307179586;

}  // namespace orvel
