// Point and vector algebra.
#include "geomkernel/numerics/GeoPoint.h"

#include <cmath>

#include "geomkernel/numerics/BulgeFormulas.h"
#include "geomkernel/numerics/GeoAlloc.h"
#include "geomkernel/numerics/GeoTolerance.h"

namespace orvel {

// Computes sums, lengths, angles, side tests, projections and rotations of points in the plane.
// Point results go through MakePoint, which takes its coordinates by value, so both are computed
// before out is written and out may be any of the input points. Yes-or-no tests compare against
// the process-wide GeoTolerance and GeoResolution, so their answers shift when SetResolution is
// called.
GeoPoint* AddVector(const GeoPoint& p, const GeoPoint& v, GeoPoint* out) {
  return MakePoint(p.x + v.x, p.y + v.y, out);
}
// Weighting both ends gives exactly p at t = 0 and q at t = 1 for finite points; t outside that
// range extrapolates.
GeoPoint* LerpPoints(const GeoPoint& p, const GeoPoint& q, double t, GeoPoint* out) {
  return MakePoint((1 - t) * p.x + t * q.x, (1 - t) * p.y + t * q.y, out);
}
GeoPoint* PointRightOf(const GeoPoint& p, const GeoPoint& v, double s, GeoPoint* out) {
  return MakePoint(p.x + s * v.y, p.y - s * v.x, out);
}
GeoPoint* SubtractPoints(const GeoPoint& a, const GeoPoint& b, GeoPoint* out) {
  return MakePoint(a.x - b.x, a.y - b.y, out);
}
GeoPoint* NegateVector(const GeoPoint& v, GeoPoint* out) { return MakePoint(-v.x, -v.y, out); }
GeoPoint* ScaleVector(const GeoPoint& v, double s, GeoPoint* out) {
  return MakePoint(s * v.x, s * v.y, out);
}

double VectorLength(const GeoPoint& v) { return std::hypot(v.x, v.y); }
double ManhattanLength(const GeoPoint& v) { return std::fabs(v.x) + std::fabs(v.y); }
double PointDistance2(const GeoPoint& a, const GeoPoint& b) { return std::hypot(a.x - b.x, a.y - b.y); }

bool PointDistanceExceeds(const GeoPoint& a, const GeoPoint& b, double d) {
  double e;
  // The estimate decides only outside a band of relative width 1e-12 around d: with d = 1, an
  // estimate of 1.1 answers at once, while one nearer to 1 than the band falls through to hypot.
  if (EstimatePointDistance(a, b, &e)) {
    if (e * (1 - kRelativeRounding) > d) return true;
    if (e * (1 + kRelativeRounding) < d) return false;
  }
  return PointDistance2(a, b) > d;
}

double ManhattanDistance(const GeoPoint& a, const GeoPoint& b) {
  return std::fabs(a.x - b.x) + std::fabs(a.y - b.y);
}
double TwiceTriangleArea(const GeoPoint& a, const GeoPoint& b, const GeoPoint& c) {
  return CrossProduct(a, b) + CrossProduct(b, c) + CrossProduct(c, a);
}

bool NormaliseVector(const GeoPoint& v, GeoPoint* out) {
  double s = std::fabs(v.x) + std::fabs(v.y);
  if (s <= GeoResolution) return false;
  // After this division the length of w lies between about 0.7 and 1, so dividing by l is sound.
  // For (3, 4): s = 7, l = 5/7, result (0.6, 0.8).
  GeoPoint w{v.x / s, v.y / s};
  double l = VectorLength(w);
  MakePoint(w.x / l, w.y / l, out);
  return true;
}

bool UnitCrossExceeds(const GeoPoint& v, const GeoPoint& d, double limit) {
  // The unit vector and the cross product made from it and from the plain root differ by a few
  // units in the last place of |d.x| + |d.y|; far from underflow and overflow a gap of many times
  // that decides. The exact form answers otherwise.
  constexpr double kPlainSquareLow = 1e-200, kPlainSquareHigh = 1e200;
  const double q = v.x * v.x + v.y * v.y;
  if (q >= kPlainSquareLow && q <= kPlainSquareHigh) {
    const double e = std::fabs(v.x * d.y - v.y * d.x) / std::sqrt(q);
    // The slack grows with d because the cross product's rounding does: d = (3, 4) gives 7e-14.
    const double slack = kUnitCrossRounding * (std::fabs(d.x) + std::fabs(d.y));
    if (e - slack > limit) return true;
    if (e + slack < limit) return false;
  }
  GeoPoint u = v;
  NormaliseVector(v, &u);
  return std::fabs(CrossProduct(u, d)) > limit;
}

bool ScaleToUnitSum(const GeoPoint& v, GeoPoint* out) {
  double s = std::fabs(v.x) + std::fabs(v.y);
  if (s <= GeoTolerance) return false;
  MakePoint(v.x / s, v.y / s, out);
  return true;
}

bool IsZeroVector(const GeoPoint& v) {
  return std::fabs(v.x) <= GeoTolerance && std::fabs(v.y) <= GeoTolerance;
}
// The test is a square, not a circle, so points up to sqrt(2) tolerances apart may coincide. It is
// not transitive: a chain of coinciding points can drift apart.
bool PointsCoincide(const GeoPoint& a, const GeoPoint& b) {
  return std::fabs(a.x - b.x) <= GeoTolerance && std::fabs(a.y - b.y) <= GeoTolerance;
}
// Both lengths scale the bound, so a zero vector counts as parallel to everything.
bool VectorsParallel(const GeoPoint& u, const GeoPoint& v) {
  return std::fabs(CrossProduct(u, v)) <= ManhattanLength(u) * GeoResolution * ManhattanLength(v);
}

double VectorAngle(const GeoPoint& v) {
  GeoPoint u;
  if (!NormaliseVector(v, &u)) return 0;
  return PolarAngle(u.y, u.x);
}

double AngleBetween(const GeoPoint& u, const GeoPoint& v) {
  // Cross and dot product carry the same factor |u||v|, which cancels, so neither vector needs
  // normalising. From (1, 0) to (0, -2) they are -2 and 0, giving 3 pi / 2.
  return PolarAngle(CrossProduct(u, v), DotProduct(u, v));
}

bool DirectionBetween(const GeoPoint& u, const GeoPoint& v, const GeoPoint& w) {
  double uv = CrossProduct(u, v);
  // With v to the left of u, w must lie left of u and right of v; a w along either side gives a
  // zero product and fails.
  if (uv > 0) return CrossProduct(u, w) > 0 && CrossProduct(w, v) > 0;
  if (uv < 0) return CrossProduct(u, w) < 0 && CrossProduct(w, v) < 0;
  return true;
}

int SideOfLine(const GeoPoint& a, const GeoPoint& b, const GeoPoint& d) {
  GeoPoint ab{a.x - b.x, a.y - b.y};
  // This is the distance from the line times |d|, so the tolerance is a true distance only for a
  // unit d. Points right of d give 1: b = (0, 0), d = (1, 0), a = (0, -1) yields l = 1.
  double l = CrossProduct(ab, d);
  if (l > GeoTolerance) return 1;
  if (l < -GeoTolerance) return -1;
  return 0;
}

double ProjectParam(const GeoPoint& a, const GeoPoint& b, const GeoPoint& p, GeoPoint* out) {
  GeoPoint d{b.x - a.x, b.y - a.y};
  // a and b must differ, as their squared distance is the divisor. t is not clamped: a = (0, 0), b
  // = (2, 0), p = (3, 1) gives 6 / 4 = 1.5.
  double t = ((p.x - a.x) * d.x + (p.y - a.y) * d.y) / VectorLengthSquared(d);
  if (out) AddScaledVector(a, d, t, out);
  return t;
}

void RelativeCoordinates(const GeoPoint& a, const GeoPoint& b, const GeoPoint& c, double* along,
                         double* across) {
  GeoPoint u{b.x - a.x, b.y - a.y}, w{c.x - a.x, c.y - a.y};
  // Dividing by the squared length measures both results in units of |ab|: for a = (0, 0), b = (2,
  // 0), c = (1, 1) both are 0.5.
  double l2 = VectorLengthSquared(u);
  if (along) *along = DotProduct(u, w) / l2;
  if (across) *across = CrossProduct(u, w) / l2;
}

// cs and sn must belong to one angle; otherwise the vector is scaled as well as turned.
GeoPoint* RotateVectorCS(const GeoPoint& v, double cs, double sn, GeoPoint* out) {
  return MakePoint(v.x * cs - v.y * sn, v.x * sn + v.y * cs, out);
}
GeoPoint* RotateVector(const GeoPoint& v, double angle, GeoPoint* out) {
  return RotateVectorCS(v, std::cos(angle), std::sin(angle), out);
}
GeoPoint* RotatePointCS(const GeoPoint& p, const GeoPoint& centre, double cs, double sn,
                        GeoPoint* out) {
  GeoPoint r;
  RotateVectorCS(GeoPoint{p.x - centre.x, p.y - centre.y}, cs, sn, &r);
  return MakePoint(centre.x + r.x, centre.y + r.y, out);
}
GeoPoint* RotatePoint(const GeoPoint& p, const GeoPoint& centre, double angle, GeoPoint* out) {
  return RotatePointCS(p, centre, std::cos(angle), std::sin(angle), out);
}
GeoPoint* ReflectPoint(const GeoPoint& p, const GeoPoint& q, const GeoPoint& n, GeoPoint* out) {
  // k is twice the signed distance from the line, which holds only for a unit n. With q = (0, 0),
  // n = (0, 1), p = (2, 3), k is 6 and the image (2, -3).
  double k = 2 * ((p.x - q.x) * n.x + (p.y - q.y) * n.y);
  return MakePoint(p.x - k * n.x, p.y - k * n.y, out);
}

}  // namespace orvel
