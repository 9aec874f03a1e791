// Plane geometry primitives. Sums of products are formed in long double, the widest type
// available, as the contracts ask; results are doubles.
#include "document/PlaneGeometry.h"

#include <algorithm>
#include <cmath>

#include "document/DocumentTolerance.h"

namespace orvel {
namespace {

using Wide = long double;

// Answers distance, side, arc-span and intersection queries from a few shared forms. Segment tests
// go through one foot parameter, infinite-line tests through a normalised line equation, and arc
// tests through PseudoAngle values, which order directions without computing an arctangent.
// Degenerate input is passed on as an empty optional, a zero equation or a zero direction, and
// each caller turns that into its own result, so changing one of these markers affects the
// functions built on it. Intersections treat lines and circles as unbounded; limiting a hit to a
// segment or arc is a separate test.
Wide SquaredLength(Wide dx, Wide dy) { return dx * dx + dy * dy; }

// Foot parameter of p on p1 p2, or nullopt for a degenerate segment.
std::optional<Wide> FootParameter(Point2 p1, Point2 p2, Point2 p) {
  // Projects p onto the segment's direction, giving 0 at p1 and 1 at p2. The tolerance is applied
  // to the squared length, so segments shorter than about 0.007 mm count as degenerate.
  Wide dx = Wide(p2.x) - p1.x;
  Wide dy = Wide(p2.y) - p1.y;
  Wide len2 = SquaredLength(dx, dy);
  if (len2 < kGeometryEpsilon) return std::nullopt;
  return ((Wide(p.x) - p1.x) * dx + (Wide(p.y) - p1.y) * dy) / len2;
}

// tan(φ/2) from the slope s = tan φ.
double TanHalfFromSlope(double s) {
  // Slope 0 would make the formula below 0/0. For slope 1 it gives √2 - 1, about 0.414, which is
  // tan 22.5°.
  if (s == 0) return 0;
  return static_cast<double>((std::sqrt(Wide(s) * s + 1) - 1) / s);
}

Point2 ArcEnd(Point2 centre, double radius, double angle) {
  return {centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)};
}

}  // namespace

double RoundToInt(double x) { return x >= 0 ? std::trunc(x + 0.5) : std::trunc(x - 0.5); }

double DegToRad(double degrees) { return degrees * 0.017453292519943295; }

double RadToDeg(double radians) { return radians * 57.295779513082321; }

double Distance(Point2 p1, Point2 p2) {
  Wide d2 = SquaredLength(Wide(p2.x) - p1.x, Wide(p2.y) - p1.y);
  if (d2 < kSquaredDistanceZero) return 0;
  return static_cast<double>(std::sqrt(d2));
}

UnitVectorResult UnitVector(Point2 p1, Point2 p2) {
  Wide dx = Wide(p2.x) - p1.x;
  Wide dy = Wide(p2.y) - p1.y;
  Wide len = std::sqrt(SquaredLength(dx, dy));
  // Only an exact zero is replaced. The substitute lies below kGeometryEpsilon, so
  // CircleCircleIntersection still rejects concentric circles by this length.
  if (len == 0) return {kZeroLengthSubstitute, 0, 0};
  return {static_cast<double>(len), static_cast<double>(dx / len), static_cast<double>(dy / len)};
}

Point2 NearerPoint(Point2 a, Point2 b, Point2 r) { return Distance(a, r) < Distance(b, r) ? a : b; }

bool IsFootInsideSegment(Point2 p1, Point2 p2, Point2 p) {
  auto t = FootParameter(p1, p2, p);
  return !t || (*t > 0 && *t < 1);
}

bool IsFootOnSegment(Point2 p1, Point2 p2, Point2 p) {
  auto t = FootParameter(p1, p2, p);
  return t && *t >= 0 && *t <= 1;
}

int FootSide(Point2 p1, Point2 p2, Point2 p) {
  auto t = FootParameter(p1, p2, p);
  if (!t) return 0;
  return *t < 0 ? -1 : *t > 1 ? 1 : 0;
}

double PointSegmentDistance(Point2 p1, Point2 p2, Point2 p) {
  auto t = FootParameter(p1, p2, p);
  // A degenerate segment is measured as the single point p1.
  if (!t || *t < 0) return Distance(p1, p);
  if (*t > 1) return Distance(p2, p);
  Point2 foot{static_cast<double>(p1.x + *t * (Wide(p2.x) - p1.x)),
              static_cast<double>(p1.y + *t * (Wide(p2.y) - p1.y))};
  return Distance(foot, p);
}

LineEq LineEquation(Point2 p1, Point2 p2) {
  Wide dx = Wide(p2.x) - p1.x;
  Wide dy = Wide(p2.y) - p1.y;
  Wide len = std::sqrt(SquaredLength(dx, dy));
  // Coincident points have no line; an all-zero equation makes every caller's result defined.
  if (len == 0) return {};
  // Dividing by the length makes a·x + b·y + c a distance in mm. For (0,2) -> (5,2) this gives a =
  // 0, b = 1, c = -2, so the point (0,3) yields +1, on the left.
  return {static_cast<double>(-dy / len), static_cast<double>(dx / len),
          static_cast<double>((Wide(p1.x) * p2.y - Wide(p2.x) * p1.y) / len)};
}

double DistanceToLine(Point2 p1, Point2 p2, Point2 p) {
  LineEq l = LineEquation(p1, p2);
  return static_cast<double>(Wide(l.a) * p.x + Wide(l.b) * p.y + l.c);
}

bool IsLeftOfLine(Point2 p1, Point2 p2, Point2 p) { return DistanceToLine(p1, p2, p) > 0; }

Point2 NormalTowards(Point2 p1, Point2 u, Point2 placement) {
  // (-u.y, u.x) is the left normal and sigma flips it for the right side. A placement exactly on
  // the line takes the right-hand normal.
  const double sigma = DistanceToLine(p1, {p1.x + u.x, p1.y + u.y}, placement) > 0 ? 1.0 : -1.0;
  return {sigma * -u.y, sigma * u.x};
}

LineBase LineBaseAndDirection(const LineEq& line) {
  Wide n2 = Wide(line.a) * line.a + Wide(line.b) * line.b;
  // The zero equation of coincident points ends here with a zero direction, which
  // LineCircleIntersection tests for.
  if (n2 == 0) return {};
  Wide n = std::sqrt(n2);
  return {{static_cast<double>(-line.a * line.c / n2), static_cast<double>(-line.b * line.c / n2)},
          {static_cast<double>(line.b / n), static_cast<double>(-line.a / n)}};
}

void NormalizeArcSpan(double& start, double& end) {
  if (start > end) {
    // Moves the start back one turn, so 350° -> 10° becomes -10° -> 10°. If that drops the start
    // below -360°, both ends move up a turn, so -10° -> -20° becomes -10° -> 340°.
    start -= kTwoPi;
    if (start < -kTwoPi) {
      start += kTwoPi;
      end += kTwoPi;
    }
  }
  if (std::fabs(start - end) > kTwoPi) start += kTwoPi;
}

bool IsInArcSpan(Point2 centre, double start, double end, Point2 p) {
  double s = AngleToPseudoAngle(start);
  double e = AngleToPseudoAngle(end);
  double v = PseudoAngle(centre, p);
  if (s < e) return s < v && v < e;
  // The span crosses east, where the scale jumps from 4 back to 0, so either side of the jump
  // qualifies. For 270° -> 90°, s is 3 and e is 1, and a point due east with v = 0 passes.
  if (s > e) return v > s || v < e;
  return v != s;  // a full turn: everything but the joint
}

bool IsInArcSpanClosed(Point2 centre, double start, double end, Point2 p) {
  double s = AngleToPseudoAngle(start);
  double e = AngleToPseudoAngle(end);
  double v = PseudoAngle(centre, p);
  // Equal ends mean a full turn, which here includes the joint that IsInArcSpan leaves out.
  if (s <= e) return (s <= v && v <= e) || s == e;
  return v >= s || v <= e;
}

double PointArcDistance(Point2 centre, double radius, double start, double end, Point2 p) {
  // Inside the span the nearest arc point lies on the ray through p; elsewhere it is one of the
  // two ends.
  if (IsInArcSpan(centre, start, end, p)) return std::fabs(Distance(centre, p) - radius);
  double d1 = Distance(ArcEnd(centre, radius, start), p);
  double d2 = Distance(ArcEnd(centre, radius, end), p);
  return d1 < d2 ? d1 : d2;
}

double AngleToPseudoAngle(double theta) {
  // Rounding noise just below zero would otherwise gain a full turn and land near 4 instead of 0.
  if (theta != 0 && std::fabs(theta) < kAngleZero) {
    theta = 0;
  } else if (theta < -kTwoPi) {
    theta += kTwoPi;
  } else if (theta > kTwoPi) {
    // Exactly 2π is not folded and comes out at about 4, so an arc 0 -> 2π covers the whole scale.
    // Only one turn is removed, so angles must lie within two turns of zero.
    theta -= kTwoPi;
  }
  if (theta < 0) theta += kTwoPi;
  int q;
  if (theta < kHalfPi) {
    q = 0;
  } else if (theta < kPi) {
    q = 1;
    theta -= kHalfPi;
  } else if (theta >= kThreeHalfPi) {
    q = 3;
    theta -= kThreeHalfPi;
  } else {
    q = 2;
    theta -= kPi;
  }
  return std::tan(theta * 0.5) + q;
}

double PseudoAngleToAngle(double v) {
  double n = std::trunc(v);
  double f = v - n;
  double x = 2 * std::atan(f);
  if (n == 0) return x;
  if (n == 1) return x + kHalfPi;
  if (n == 2) return x + kPi;
  if (n == 3) return x + kThreeHalfPi;
  // A value of 4 ends here as angle 0, since it is east again.
  return 0;
}

double PseudoAngle(Point2 p1, Point2 p2) {
  double dx = p2.x - p1.x;
  double dy = p2.y - p1.y;
  // Each quadrant measures its slope from its own starting axis, so the result rises
  // counter-clockwise. A direction within the tolerance of the quadrant's closing axis snaps to
  // the next whole number, which also keeps the division away from zero.
  if (dx >= 0 && dy >= 0) return dx > kGeometryEpsilon ? TanHalfFromSlope(dy / dx) : 1;
  if (dx < 0 && dy >= 0) return dy > kGeometryEpsilon ? 1 + TanHalfFromSlope(-dx / dy) : 2;
  if (dx <= 0 && dy < 0) return dx < -kGeometryEpsilon ? 2 + TanHalfFromSlope(dy / dx) : 3;
  if (dx > 0 && dy < 0) return dy < -kGeometryEpsilon ? 3 + TanHalfFromSlope(-dx / dy) : 4;
  return 0;  // a NaN coordinate
}

Point2 PointAtPseudoAngle(Point2 centre, double r, double v) {
  double f = v - std::trunc(v);
  // With f = tan(φ/2), the cosine is (1 - f²)/(1 + f²) and the sine 2f/(1 + f²), so no
  // trigonometric call is needed. For v = 1.5, h is 0.6r and k is 0.8r, giving the offset (-0.8r,
  // 0.6r).
  double g = r / (f * f + 1);
  double h = (1 - f * f) * g;
  double k = 2 * f * g;
  // Without the test for 4, east would fall through to the last quadrant with f = 0 and come out
  // as south.
  if (v < 1 || v == 4) return {centre.x + h, centre.y + k};
  if (v < 2) return {centre.x - k, centre.y + h};
  if (v < 3) return {centre.x - h, centre.y - k};
  return {centre.x + k, centre.y - h};
}

std::optional<Point2> LineLineIntersection(Point2 p1, Point2 p2, Point2 p3, Point2 p4) {
  LineEq l1 = LineEquation(p1, p2);
  LineEq l2 = LineEquation(p3, p4);
  // Both normals have unit length, so the determinant is the sine of the angle between the lines,
  // whatever their lengths. A zero equation also gives 0 and is rejected.
  Wide d = Wide(l1.a) * l2.b - Wide(l2.a) * l1.b;
  if (std::fabs(d) < kGeometryEpsilon) return std::nullopt;
  return Point2{static_cast<double>((Wide(l1.b) * l2.c - Wide(l2.b) * l1.c) / d),
                static_cast<double>((Wide(l2.a) * l1.c - Wide(l1.a) * l2.c) / d)};
}

std::optional<Point2> FootOnLine(Point2 p1, Point2 p2, Point2 p) {
  LineEq l = LineEquation(p1, p2);
  // Intersects with a second line through p along the normal; the 100 only spaces its two defining
  // points. Coincident p1 and p2 leave that line without length too, and the result is nullopt.
  return LineLineIntersection(p1, p2, p, {p.x + 100 * l.a, p.y + 100 * l.b});
}

Intersections LineCircleIntersection(Point2 p1, Point2 p2, Point2 centre, double r) {
  Intersections out;
  LineBase lb = LineBaseAndDirection(LineEquation(p1, p2));
  Wide ux = lb.direction.x;
  Wide uy = lb.direction.y;
  Wide u2 = ux * ux + uy * uy;
  if (u2 < kGeometryEpsilon) return out;
  Wide dx = Wide(centre.x) - lb.base.x;
  Wide dy = Wide(centre.y) - lb.base.y;
  Wide cross = ux * dy - uy * dx;
  // cross is the centre's signed distance from the line, so disc is the squared half chord. With r
  // = 5 and the centre 3 away, disc is 16 and the points lie 4 either side of the foot.
  Wide disc = Wide(r) * r * u2 - cross * cross;
  if (disc < -kGeometryEpsilon) return out;
  Wide s = ux * dx + uy * dy;
  auto at = [&](Wide t) {
    return Point2{static_cast<double>(lb.base.x + ux * t), static_cast<double>(lb.base.y + uy * t)};
  };
  if (disc < kGeometryEpsilon) {
    out.count = 1;
    out.first = at(s / u2);
    return out;
  }
  Wide w = std::sqrt(disc);
  out.count = 2;
  out.first = at((s - w) / u2);
  out.second = at((s + w) / u2);
  return out;
}

Intersections CircleCircleIntersection(Point2 c1, double r1, Point2 c2, double r2) {
  Intersections out;
  UnitVectorResult uv = UnitVector(c1, c2);
  double d = uv.length;
  if (d < kGeometryEpsilon) return out;
  double ar1 = std::fabs(r1);
  double ar2 = std::fabs(r2);
  // One circle inside the other: they share a point only when they touch; nested circles
  // apart have none.
  const double inner = std::min(ar2 + d - ar1, ar1 + d - ar2);
  if (inner <= -kGeometryEpsilon) return out;
  if (inner < kGeometryEpsilon) {
    // The touching point lies on the line of centres, away from c2 when the first circle is the
    // inner one. Radii 1 and 3 with centres (0,0) and (2,0) touch at (-1,0).
    double sign = r1 <= r2 ? -1 : 1;
    out.count = 1;
    out.first = {c1.x + sign * ar1 * uv.ux, c1.y + sign * ar1 * uv.uy};
    return out;
  }
  if (std::fabs(d - (ar1 + ar2)) < kGeometryEpsilon) {
    out.count = 1;
    out.first = {c1.x + ar1 * uv.ux, c1.y + ar1 * uv.uy};
    return out;
  }
  Wide dx = Wide(c2.x) - c1.x;
  Wide dy = Wide(c2.y) - c1.y;
  Wide dd = dx * dx + dy * dy;
  if (dd < kGeometryEpsilon) return out;
  Wide e = Wide(r2) * r2 - Wide(r1) * r1;
  // Negative when the circles are too far apart to meet. For radii 5 and 5 with centres 6 apart it
  // is 2304, so t is 0.5, k is 2/3 and the points lie 4 from the line of centres.
  Wide disc = 2 * dd * (Wide(r1) * r1 + Wide(r2) * r2) - dd * dd - e * e;
  // The discriminant is a length to the fourth power: below a radius of 1 mm its tolerance
  // shrinks with the radius, or two small circles that cross (a short R arc of an NC program)
  // would be taken as touching.
  const Wide size = std::min<Wide>(1, std::max(ar1, ar2));
  const Wide tolerance = kGeometryEpsilon * size * size * size * size;
  if (disc < -tolerance) return out;
  Wide t = 0.5L - e * (0.5L / dd);
  Wide fx = c1.x + dx * t;
  Wide fy = c1.y + dy * t;
  if (disc < tolerance) {
    out.count = 1;
    out.first = {static_cast<double>(fx), static_cast<double>(fy)};
    return out;
  }
  Wide k = std::sqrt(disc) * (0.5L / dd);
  out.count = 2;
  // (-dy, dx) points left of c1 -> c2, which fixes the order of the two points.
  out.first = {static_cast<double>(fx - dy * k), static_cast<double>(fy + dx * k)};
  out.second = {static_cast<double>(fx + dy * k), static_cast<double>(fy - dx * k)};
  return out;
}

}  // namespace orvel
