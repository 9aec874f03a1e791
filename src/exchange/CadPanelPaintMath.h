// The viewer panel's small plane geometry: rounding to pixels, distances, unit directions, line
// coefficients and intersections, and the pseudo-angles its dimension drawing compares
// directions with. A pseudo-angle stands for a direction angle a in [0, 2π) as
// q + tan((a − q·π/2)/2), q the quadrant 0..3: it grows monotonically from 0 to 4 round the
// circle and is cheap to get from a vector. Drawing units, Y up, radians counter-clockwise.
#pragma once

#include "exchange/CadPanel.h"

namespace orvel {

/// Nearest integer, halves away from zero.
double RoundHalfAway(double x);
double PointDistance(double x1, double y1, double x2, double y2);

struct PanelDirection {
  double ux = 0, uy = 0;  // unit vector
  double length = 0;      // distance of the two points (0.00001 when they coincide)
};
/// Unit vector from point 1 to point 2; coinciding points divide by 0.00001 (a zero vector).
PanelDirection UnitDirection(double x1, double y1, double x2, double y2);

/// Where the foot of P on line AB lies: −1 before A, 0 within (also for an AB whose squared
/// length is below 0.00005), 1 beyond B.
int SegmentSide(double ax, double ay, double bx, double by, double px, double py);

/// a·x + b·y + c = 0 through the two points, (a, b) the unit left normal; all zero for
/// coinciding points (a line without direction).
struct LineCoeffs {
  double a = 0, b = 0, c = 0;
};
LineCoeffs LineCoefficients(double x1, double y1, double x2, double y2);
/// Positive on the left of the direction from point 1 to point 2.
double SignedLineDistance(double x1, double y1, double x2, double y2, double px, double py);
/// Intersection of line P1P2 with line P3P4; false when they are (nearly) parallel or one of
/// them has no direction.
bool IntersectLines(const TDPoint& p1, const TDPoint& p2, const TDPoint& p3, const TDPoint& p4,
                    TDPoint& at);

/// Pseudo-angle of an angle (radians); a non-finite angle gives 0.
double AngleToQuadrantParam(double a);
/// Angle in [0, 2π) of a pseudo-angle; 0 outside 0 ≤ v < 4.
double QuadrantParamToAngle(double v);
/// Pseudo-angle of the direction from point 1 to point 2 without trigonometry; directions
/// along an axis give 1 up, 2 left, 3 down and 4 right; coinciding points give 0.
double VectorToQuadrantParam(double x1, double y1, double x2, double y2);
/// The point of the circle (C, r) at pseudo-angle v.
TDPoint QuadrantParamPoint(double v, double r, double cx, double cy);
/// Whether the direction from C to T lies strictly between start and end counter-clockwise.
bool ParamWithinArc(double cx, double cy, double start, double end, double tx, double ty);
/// Makes start ≤ end for an arc drawn counter-clockwise from start to end.
void NormalizeArcAngles(double& start, double& end);

}  // namespace orvel
