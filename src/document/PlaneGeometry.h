// Plane geometry primitives shared by the drawing store, pick and snap, the renderers and the
// commands: distances, foot tests, line equations, the PseudoAngle direction scale, arc spans
// and line/circle intersections. Millimetres and radians; the tolerances (DocumentTolerance.h)
// are part of each contract. The functions keep no state.
#pragma once

#include <optional>

namespace orvel {

struct Point2 {
  double x = 0;
  double y = 0;
  friend bool operator==(const Point2&, const Point2&) = default;
};

/// Halves away from zero; the integer is returned as a double.
double RoundToInt(double x);
double DegToRad(double degrees);
double RadToDeg(double radians);
/// Euclidean distance, exactly 0 when the squared distance is below 1e-10.
double Distance(Point2 p1, Point2 p2);

struct UnitVectorResult {
  double length = 0;  // 0.00001 in place of an exact 0
  double ux = 0;
  double uy = 0;
};
/// Length of p2 - p1 and its unit vector; a zero vector gives (0, 0) and length 0.00001.
UnitVectorResult UnitVector(Point2 p1, Point2 p2);
/// a when it is strictly nearer to r than b, else b.
Point2 NearerPoint(Point2 a, Point2 b, Point2 r);

/// Foot parameter strictly inside (0, 1); true for a degenerate segment.
bool IsFootInsideSegment(Point2 p1, Point2 p2, Point2 p);
/// Foot parameter in [0, 1]; false for a degenerate segment.
bool IsFootOnSegment(Point2 p1, Point2 p2, Point2 p);
/// -1 before p1, 1 beyond p2, 0 on the segment or for a degenerate segment.
int FootSide(Point2 p1, Point2 p2, Point2 p);
double PointSegmentDistance(Point2 p1, Point2 p2, Point2 p);

/// Normalised line a·x + b·y + c = 0 through p1, p2; (a, b) is the unit normal on the left.
struct LineEq {
  double a = 0;
  double b = 0;
  double c = 0;
};
LineEq LineEquation(Point2 p1, Point2 p2);
/// Signed distance, positive on the left of p1 -> p2.
double DistanceToLine(Point2 p1, Point2 p2, Point2 p);
bool IsLeftOfLine(Point2 p1, Point2 p2, Point2 p);
/// The unit normal of the direction u through p1 that points to the side of placement: the
/// (sine, cosine) pair a distance dimension stores.
Point2 NormalTowards(Point2 p1, Point2 u, Point2 placement);
struct LineBase {
  Point2 base;       // the point of the line nearest the origin
  Point2 direction;  // unit direction (b, -a)
};
LineBase LineBaseAndDirection(const LineEq& line);

/// Brings an arc's span into the stored form: start < end, span at most 2π.
void NormalizeArcSpan(double& start, double& end);
/// p's direction from the centre strictly inside the counter-clockwise span start -> end.
bool IsInArcSpan(Point2 centre, double start, double end, Point2 p);
/// The same with the span's ends included.
bool IsInArcSpanClosed(Point2 centre, double start, double end, Point2 p);
double PointArcDistance(Point2 centre, double radius, double start, double end, Point2 p);

/// The PseudoAngle scale: q + tan(φ/2) for quadrant q, 0 (east) .. 4 (east again).
double AngleToPseudoAngle(double theta);
double PseudoAngleToAngle(double v);
/// PseudoAngle of the direction p1 -> p2; equal points give 1.
double PseudoAngle(Point2 p1, Point2 p2);
Point2 PointAtPseudoAngle(Point2 centre, double r, double v);

/// Foot of the perpendicular from p on the line p1 p2.
std::optional<Point2> FootOnLine(Point2 p1, Point2 p2, Point2 p);
/// Intersection of the lines p1 p2 and p3 p4; nullopt when they are parallel (within 0.00005
/// on the determinant of their unit normals).
std::optional<Point2> LineLineIntersection(Point2 p1, Point2 p2, Point2 p3, Point2 p4);

/// Up to two intersection points; count 0, 1 or 2.
struct Intersections {
  int count = 0;
  Point2 first;
  Point2 second;
};
/// Points of the line p1 p2 on the circle, the first one first along p1 -> p2.
Intersections LineCircleIntersection(Point2 p1, Point2 p2, Point2 centre, double r);
/// Points of two circles, the first one left of the direction c1 -> c2; a circle touching the
/// other from inside gives one point on the first circle, nested circles apart none.
Intersections CircleCircleIntersection(Point2 c1, double r1, Point2 c2, double r2);

}  // namespace orvel
