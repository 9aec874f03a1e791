// GeoPoint, the kernel's point and vector, and the value algebra every curve, loop and toolpath
// routine builds on. Routines that produce a point write it to a caller-supplied output and
// return that pointer, so calls nest; the output may be the first point argument itself.
// Angles are radians, counter-clockwise positive; direction angles lie in [0, 2 pi). The
// right-hand normal of v is (v.y, -v.x): a positive offset lies to the right of travel.
#pragma once

#include <cmath>

namespace orvel {

struct GeoPoint {
  double x;
  double y;
};

// Construction and copy. The small steps every curve routine takes are defined here, where
// their callers can inline them.
inline GeoPoint* MakePoint(double x, double y, GeoPoint* out) {
  out->x = x;
  out->y = y;
  return out;
}

// Vector arithmetic.
GeoPoint* AddVector(const GeoPoint& p, const GeoPoint& v, GeoPoint* out);
inline GeoPoint* AddScaledVector(const GeoPoint& p, const GeoPoint& v, double s, GeoPoint* out) {
  return MakePoint(p.x + s * v.x, p.y + s * v.y, out);
}
GeoPoint* LerpPoints(const GeoPoint& p, const GeoPoint& q, double t, GeoPoint* out);
/// p + s (v.y, -v.x).
GeoPoint* PointRightOf(const GeoPoint& p, const GeoPoint& v, double s, GeoPoint* out);
GeoPoint* SubtractPoints(const GeoPoint& a, const GeoPoint& b, GeoPoint* out);
GeoPoint* NegateVector(const GeoPoint& v, GeoPoint* out);
inline GeoPoint* MidPoint(const GeoPoint& a, const GeoPoint& b, GeoPoint* out) {
  return MakePoint((a.x + b.x) / 2, (a.y + b.y) / 2, out);
}
GeoPoint* ScaleVector(const GeoPoint& v, double s, GeoPoint* out);

// Scalar measures.
inline double DotProduct(const GeoPoint& u, const GeoPoint& v) { return u.x * v.x + u.y * v.y; }
inline double CrossProduct(const GeoPoint& u, const GeoPoint& v) { return u.x * v.y - u.y * v.x; }
double VectorLength(const GeoPoint& v);
inline double VectorLengthSquared(const GeoPoint& v) { return v.x * v.x + v.y * v.y; }
double ManhattanLength(const GeoPoint& v);
double PointDistance2(const GeoPoint& a, const GeoPoint& b);
inline double PointDistanceSquared(const GeoPoint& a, const GeoPoint& b) {
  double dx = a.x - b.x, dy = a.y - b.y;
  return dx * dx + dy * dy;
}
/// PointDistance2 within a relative 1e-12 (the square root of the squared distance), for
/// comparisons that need the exact distance only when they are close; false where the squares
/// leave the range in which that holds.
inline bool EstimatePointDistance(const GeoPoint& a, const GeoPoint& b, double* estimate) {
  // Far from underflow and overflow the root is within a few units in the last place of hypot.
  constexpr double kPlainSquareLow = 1e-280, kPlainSquareHigh = 1e280;
  const double q = PointDistanceSquared(a, b);
  if (!(q >= kPlainSquareLow && q <= kPlainSquareHigh)) return false;
  *estimate = std::sqrt(q);
  return true;
}
/// Whether PointDistance2(a, b) > d, measured exactly only when the estimate is too close to d.
bool PointDistanceExceeds(const GeoPoint& a, const GeoPoint& b, double d);
double ManhattanDistance(const GeoPoint& a, const GeoPoint& b);
/// Twice the signed area of the triangle; positive when a, b, c run counter-clockwise.
double TwiceTriangleArea(const GeoPoint& a, const GeoPoint& b, const GeoPoint& c);

// Direction tests and angles.
/// Unit vector of v (pre-scaled by |x| + |y| against overflow); false when |x| + |y| <=
/// GeoResolution, out untouched.
bool NormaliseVector(const GeoPoint& v, GeoPoint* out);
/// |CrossProduct(u, d)| > limit for u the unit vector NormaliseVector makes of v (v itself where
/// it makes none), answered without the unit vector where the two lie plainly apart.
bool UnitCrossExceeds(const GeoPoint& v, const GeoPoint& d, double limit);
/// v / (|x| + |y|); false when that sum is <= GeoTolerance.
bool ScaleToUnitSum(const GeoPoint& v, GeoPoint* out);
bool IsZeroVector(const GeoPoint& v);
/// |dx| and |dy| both within GeoTolerance.
bool PointsCoincide(const GeoPoint& a, const GeoPoint& b);
/// Parallel or anti-parallel, scale-free.
bool VectorsParallel(const GeoPoint& u, const GeoPoint& v);
/// Direction angle in [0, 2 pi); 0 when v cannot be normalised.
double VectorAngle(const GeoPoint& v);
/// Counter-clockwise angle from u to v in [0, 2 pi).
double AngleBetween(const GeoPoint& u, const GeoPoint& v);
/// Whether w points strictly inside the smaller angle spanned by u and v (true when u, v parallel).
bool DirectionBetween(const GeoPoint& u, const GeoPoint& v, const GeoPoint& w);
/// Sign of (a - b) x d with GeoTolerance: 1, -1, or 0 when a is on the line through b along d.
int SideOfLine(const GeoPoint& a, const GeoPoint& b, const GeoPoint& d);
/// Parameter of the foot of p on the line a (t = 0) to b (t = 1); out receives the foot.
double ProjectParam(const GeoPoint& a, const GeoPoint& b, const GeoPoint& p, GeoPoint* out);
/// Coordinates of c in the frame of a->b: along and across (positive: left of a->b).
void RelativeCoordinates(const GeoPoint& a, const GeoPoint& b, const GeoPoint& c, double* along,
                         double* across);

// Rotation and reflection.
GeoPoint* RotateVectorCS(const GeoPoint& v, double cs, double sn, GeoPoint* out);
GeoPoint* RotateVector(const GeoPoint& v, double angle, GeoPoint* out);
GeoPoint* RotatePointCS(const GeoPoint& p, const GeoPoint& centre, double cs, double sn,
                        GeoPoint* out);
GeoPoint* RotatePoint(const GeoPoint& p, const GeoPoint& centre, double angle, GeoPoint* out);
/// Mirror image of p in the line through q with unit normal n.
GeoPoint* ReflectPoint(const GeoPoint& p, const GeoPoint& q, const GeoPoint& n, GeoPoint* out);

}  // namespace orvel
