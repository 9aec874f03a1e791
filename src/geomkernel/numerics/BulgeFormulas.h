// Closed formulas of bulge arcs and the kernel's direction angle.
//
// Bulge conventions, used by every arc routine of the kernel:
//   - An arc from S to E is stored as (S, b, E) with b = tan(sweep / 4): positive runs
//     counter-clockwise, negative clockwise, 0 is the straight segment, +-1 a half circle.
//     |sweep| < 2 pi for every finite bulge.
//   - Its parameter t runs 0..1 from S to E over the rational quadratic with end weights 1 and
//     middle weight cos(sweep / 2); t = 0.5 is the middle of the arc, but t is not proportional
//     to the angle (BulgeAngleAtParam and BulgeParamAtAngle convert).
//   - A full circle is carried as two halves: a stored half circle (b = +-1) whose parameter
//     runs 0..2, t in (1, 2] lying at t - 1 on the complementary half (S and E swapped, bulge 1/b).
#pragma once

namespace orvel {

/// 4 atan(b): the signed sweep.
double BulgeSweep(double b);
/// Bulge of the portion of the arc from parameter t1 to t2 (negative when t2 < t1).
double SubArcBulge(double b, double t1, double t2);
/// Angle swept from the start to parameter t, in [0, 2 pi) (a clockwise arc gives 2 pi minus
/// the magnitude of its partial sweep).
double BulgeAngleAtParam(double t, double b);
/// Inverse of BulgeAngleAtParam for 0 <= phi <= sweep; b must not be 0.
double BulgeParamAtAngle(double phi, double b);
/// Parameter on the whole arc of the point at parameter x of the sub-arc t1..t2.
double ParentParamOfSubArc(double b, double x, double t1, double t2);
/// Direction angle of (x, y) in [0, 2 pi) (note: y first); tolerant at the axes.
double PolarAngle(double y, double x);

}  // namespace orvel
