// Arc constructions, offsets and maps.
#include "geomkernel/curves/ArcConstruct.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "geomkernel/numerics/GeoTolerance.h"

namespace orvel {

namespace {
// The new value is complete before it is assigned, so out may be the arc whose coordinates were
// passed in.
BulgeArc* Set(BulgeArc* out, const GeoPoint& S, double b, const GeoPoint& E) {
  *out = BulgeArc{S.x, S.y, b, E.x, E.y};
  return out;
}
// The bulge-arc assignment covers just the base part, so the collapsed flag has to be set
// separately or it would keep its old value.
GeoArc* SetArc(GeoArc* out, const BulgeArc& a, bool collapsed) {
  static_cast<BulgeArc&>(*out) = a;
  out->collapsed = collapsed ? 1 : 0;
  return out;
}
// A GeoArc from the pool filled by a bulge-arc construction; not collapsed.
template <typename Make>
GeoArc* NewFrom(Make make) {
  // When the pool gives no arc, make is not run and the caller gets null.
  GeoArc* a = NewArcGeometry();
  if (!a) return nullptr;
  BulgeArc b;
  make(&b);
  return SetArc(a, b, false);
}
}  // namespace

// The bulge is the tangent of a quarter of the sweep w, positive for counter-clockwise (d == 1)
// and negative otherwise. With C at the origin, r = 1, a = 0, w = pi/2 and d = 1, the arc runs
// from (1, 0) to (0, 1) with bulge tan(pi/8), about 0.414. The tangent grows without bound as w
// nears a full turn, so such sweeps must be split first.
BulgeArc* MakeBulgeArcFromCentre(const GeoPoint& C, double r, double a, double w, int d,
                                 BulgeArc* out) {
  GeoPoint S{C.x + r * std::cos(a), C.y + r * std::sin(a)};
  double e = d == 1 ? a + w : a - w;
  GeoPoint E{C.x + r * std::cos(e), C.y + r * std::sin(e)};
  return Set(out, S, d == 1 ? std::tan(w / 4) : -std::tan(w / 4), E);
}

// Returns 1 when the stored arc covers the whole sweep, and 2 when it holds just the first half of
// a full circle.
int MakeArcFromCentre(const GeoPoint& C, double r, double a, double w, int d, GeoArc* out) {
  bool collapsed = std::fabs(r) <= GeoTolerance;
  if (collapsed) r = GetToleranceFactor() * 0.05 / std::max(std::fabs(std::sin(w / 2)), 0.01);
  out->collapsed = collapsed;
  if (w < 2 * std::numbers::pi - GeoResolution) {
    MakeBulgeArcFromCentre(C, r, a, w, d, out);
    return 1;
  }
  // A full turn would bring the end back onto the start, leaving no chord to carry a bulge, so a
  // half circle is stored instead.
  MakeBulgeArcFromCentre(C, r, a, std::numbers::pi, d, out);
  return 2;
}

// endParam may be null, and it is left unwritten when the pool gives no arc.
GeoArc* NewArcFromCentre(const GeoPoint& C, double r, double a, double w, int d, int* endParam) {
  GeoArc* arc = NewArcGeometry();
  if (!arc) return nullptr;
  int e = MakeArcFromCentre(C, r, a, w, d, arc);
  if (endParam) *endParam = e;
  return arc;
}

BulgeArc* MakeBulgeArc(const GeoPoint& S, const GeoPoint& E, double bulge, BulgeArc* out) {
  return Set(out, S, bulge, E);
}

GeoArc* MakeArcFromEnds(const GeoPoint& S, const GeoPoint& E, double bulge, GeoArc* out) {
  out->collapsed = 0;
  MakeBulgeArc(S, E, bulge, out);
  return out;
}

// Bulge 1 is a counter-clockwise half circle, here from the rightmost point over the top to the
// leftmost. MakeCircle lets this half stand for the whole circle.
BulgeArc* MakeHalfCircle(const GeoPoint& C, double r, BulgeArc* out) {
  return Set(out, GeoPoint{C.x + r, C.y}, 1, GeoPoint{C.x - r, C.y});
}

GeoArc* MakeCircle(const GeoPoint& C, double r, GeoArc* out) {
  bool collapsed = std::fabs(r) <= GeoTolerance;
  if (collapsed) r = GetToleranceFactor() * 0.1;
  out->collapsed = collapsed;
  MakeHalfCircle(C, r, out);
  return out;
}

GeoArc* NewCircle(const GeoPoint& C, double r) {
  GeoArc* a = NewArcGeometry();
  return a ? MakeCircle(C, r, a) : nullptr;
}

// The end is P reflected through C: C = (1, 1) and P = (3, 1) give (-1, 1).
BulgeArc* MakeHalfCircleFromPoint(const GeoPoint& C, const GeoPoint& P, BulgeArc* out) {
  return Set(out, P, 1, GeoPoint{2 * C.x - P.x, 2 * C.y - P.y});
}

GeoArc* MakeCircleThroughPoint(const GeoPoint& C, const GeoPoint& P, GeoArc* out) {
  // With P on the centre there is no radius, so this yields a collapsed circle whose start is no
  // longer P.
  if (PointsCoincide(C, P)) return MakeCircle(C, 0, out);
  out->collapsed = 0;
  MakeHalfCircleFromPoint(C, P, out);
  return out;
}

GeoArc* NewCircleThroughPoint(const GeoPoint& C, const GeoPoint& P) {
  GeoArc* a = NewArcGeometry();
  return a ? MakeCircleThroughPoint(C, P, a) : nullptr;
}

// Works in coordinates relative to the chord, u along it and v across it. For u = 0.5 and v =
// -0.5, k is 0 and the bulge is 1, a half circle; v = -1 gives k = -0.75 and bulge 2, more than a
// half circle. Coincident ends, or a P in line with the chord, give bulge 0.
BulgeArc* MakeArcThroughPoint(const GeoPoint& S, const GeoPoint& P, const GeoPoint& E,
                              BulgeArc* out) {
  double u = 0, v = 0, b = 0;
  if (!PointsCoincide(S, E)) RelativeCoordinates(S, E, P, &u, &v);
  if (std::fabs(v) > GeoResolution) {
    double w = v * v, k = u * (1 - u) - w;
    b = -v / (std::sqrt(w + k * k) + k);
  }
  return Set(out, S, b, E);
}

GeoArc* NewArcThroughPoint(const GeoPoint& S, const GeoPoint& P, const GeoPoint& E) {
  return NewFrom([&](BulgeArc* b) { MakeArcThroughPoint(S, P, E, b); });
}

// The angle between chord and start tangent is half the sweep, and the quotient is the tangent of
// half that angle. From (0, 0) to (1, 0) with T = (0, -1), the cross product is -1 and den is 1,
// so the bulge is 1. The length of T cancels out.
BulgeArc* MakeArcStartTangentEnd(const GeoPoint& S, const GeoPoint& T, const GeoPoint& E,
                                 BulgeArc* out) {
  double b = 0;
  if (!PointsCoincide(S, E) && !IsZeroVector(T)) {
    GeoPoint D{E.x - S.x, E.y - S.y};
    const double lengthD = VectorLength(D), lengthT = VectorLength(T);
    double den = lengthD * lengthT + DotProduct(D, T);
    // A tangent pointing straight away from E asks for a whole circle: no finite bulge.
    if (den > GeoResolution * lengthD * lengthT) b = -CrossProduct(D, T) / den;
  }
  return Set(out, S, b, E);
}

GeoArc* NewArcStartTangentEnd(const GeoPoint& S, const GeoPoint& T, const GeoPoint& E) {
  return NewFrom([&](BulgeArc* b) { MakeArcStartTangentEnd(S, T, E, b); });
}

// Built backwards from E with the tangent negated, then reversed in place, so that the
// start-tangent construction serves here too.
GeoArc* NewArcEndTangent(const GeoPoint& S, const GeoPoint& E, const GeoPoint& T) {
  GeoArc* a = NewArcStartTangentEnd(E, GeoPoint{-T.x, -T.y}, S);
  if (a) ReverseBulgeArc(*a, a);
  return a;
}

BulgeArc* MakeArcCentreStartEnd(const GeoPoint& S, const GeoPoint& E, const GeoPoint& C, int d,
                                BulgeArc* out) {
  GeoPoint p{S.x - C.x, S.y - C.y}, q{E.x - C.x, E.y - C.y};
  double pp = VectorLengthSquared(p), qq = VectorLengthSquared(q);
  // If S and E are not equally far from C, no circle about C meets both. Both ends are then kept,
  // along with the direction at S perpendicular to its radius, and the centre gives way.
  if (std::fabs(pp - qq) > GeoTolerance) {
    GeoPoint T;
    RotateVector(p, d == 1 ? std::numbers::pi / 2 : -std::numbers::pi / 2, &T);
    ScaleToUnitSum(T, &T);
    return MakeArcStartTangentEnd(S, T, E, out);
  }
  double f = DotProduct(p, q);
  GeoPoint M;
  // Opposite ends make p + q vanish, so the middle point is p turned a quarter in the direction d.
  // The <= also catches pp = 0, which would otherwise divide by zero below.
  if (std::fabs(pp + f) <= GeoResolution * pp) {
    M = d == 1 ? GeoPoint{C.x - p.y, C.y + p.x} : GeoPoint{C.x + p.y, C.y - p.x};
  } else {
    // Scales p + q to the radius, giving the middle of the shorter arc; the sign flips when d asks
    // for the longer one. For p = (1, 0) and q = (0, 1), o is about 0.707, so M is C + (0.707,
    // 0.707) for d = 1 and C - (0.707, 0.707) otherwise.
    double o = std::sqrt(pp / 2 / (pp + f));
    if ((CrossProduct(p, q) > 0) != (d == 1)) o = -o;
    M = GeoPoint{C.x + o * (p.x + q.x), C.y + o * (p.y + q.y)};
  }
  return MakeArcThroughPoint(S, M, E, out);
}

// The centre comes first here but last among the points of MakeArcCentreStartEnd.
GeoArc* NewArcCentreStartEnd(const GeoPoint& C, const GeoPoint& S, const GeoPoint& E, int d) {
  return NewFrom([&](BulgeArc* b) { MakeArcCentreStartEnd(S, E, C, d, b); });
}

BulgeArc* MakeCornerArc(const GeoPoint& P, double r, const GeoPoint& T1, const GeoPoint& T2,
                        BulgeArc* out) {
  GeoPoint u1 = T1, u2 = T2;
  NormaliseVector(T1, &u1);
  NormaliseVector(T2, &u2);
  return MakeCornerArcOfUnits(P, r, u1, u2, out);
}

// u1 and u2 must have unit length, since e and s are used as the cosine and sine of the turn. A
// left right-angle turn has e = 0 and s = 1, hence bulge 1 / (1.414 + 1), about 0.414. Choosing
// the form by the sign of e keeps the denominator at 1 or more. The left argument matters only
// when e is negative.
BulgeArc* MakeCornerArcOfUnits(const GeoPoint& P, double r, const GeoPoint& u1, const GeoPoint& u2,
                               BulgeArc* out, bool left) {
  GeoPoint S, E;
  PointRightOf(P, u1, r, &S);
  PointRightOf(P, u2, r, &E);
  double e = DotProduct(u1, u2), s = CrossProduct(u1, u2);
  // tan(turn / 4); past a right angle the half-angle form needs the sign of the turn, or a
  // sharp right turn would get the long arc the other way round. A reversal (s = 0) keeps
  // the counter-clockwise half circle, as does a turn past one that is taken as left.
  double sign = s < 0 && !left ? -1 : 1;
  double b = e >= 0 ? s / (std::sqrt(2 * (e + 1)) + e + 1)
                    : (sign * std::sqrt(2 * (1 - e)) - s) / (1 - e);
  return Set(out, S, b, E);
}

// Positive x moves the arc to the right of its direction of travel. s and c are the sine and
// cosine of half the sweep, which stays the same, and so does the bulge.
bool OffsetArc(const BulgeArc& arc, double x, BulgeArc* out) {
  double Dx = arc.x2 - arc.x1, Dy = arc.y2 - arc.y1;
  if (std::fabs(Dx) <= GeoTolerance && std::fabs(Dy) <= GeoTolerance) return false;
  double b = arc.bulge, s = 2 * b / (1 + b * b), c = 1 - b * s;
  double u = x / std::hypot(Dx, Dy);
  BulgeArc r{arc.x1 + u * (c * Dy - s * Dx), arc.y1 + u * (-c * Dx - s * Dy), b,
             arc.x2 + u * (c * Dy + s * Dx), arc.y2 + u * (-c * Dx + s * Dy)};
  *out = r;
  // The chord is scaled by 1 + 2 * u * s, which must stay positive or the arc has shrunk through
  // its centre. A counter-clockwise half circle of radius 1 with x = -1 has u * s = -0.5 and
  // fails. out has been written even then.
  return u * s > GeoResolution - 0.5;
}

BulgeArc* ArcWithRadius(const BulgeArc& arc, double q, BulgeArc* out) {
  GeoPoint C;
  BulgeArcCentre(arc, &C);
  double k = q / BulgeArcRadius(arc);
  BulgeArc r{C.x + k * (arc.x1 - C.x), C.y + k * (arc.y1 - C.y), arc.bulge,
             C.x + k * (arc.x2 - C.x), C.y + k * (arc.y2 - C.y)};
  *out = r;
  return out;
}

// The stored radius of a collapsed arc is nominal, so the offset itself becomes the new radius
// instead of being added. Moving right widens a counter-clockwise arc and narrows a clockwise one,
// hence the sign change.
bool OffsetCollapsedArc(const GeoArc& arc, double x, GeoArc* out) {
  double xp = arc.bulge > 0 ? x : -x;
  ArcWithRadius(arc, xp, out);
  return xp > 0;
}

bool OffsetArcGeometry(const GeoArc& arc, double x, GeoArc* out) {
  if (arc.collapsed) {
    bool ok = OffsetCollapsedArc(arc, x, out);
    out->collapsed = 0;
    return ok;
  }
  BulgeArc r;
  if (OffsetArc(arc, x, &r) && BulgeArcRadius(r) > GeoTolerance) {
    SetArc(out, r, false);
    return true;
  }
  // An arc that shrinks away keeps its geometry from before the offset and is marked collapsed, so
  // a later offset still has its centre, ends and direction. This counts as success; false comes
  // only from an arc that was already collapsed.
  GeoArc copy = arc;
  copy.collapsed = 1;
  *out = copy;
  return true;
}

BulgeArc* TranslateBulgeArc(const BulgeArc& arc, const GeoPoint& v, BulgeArc* out) {
  return Set(out, GeoPoint{arc.x1 + v.x, arc.y1 + v.y}, arc.bulge,
             GeoPoint{arc.x2 + v.x, arc.y2 + v.y});
}
GeoArc* TranslateArc(const GeoArc& arc, const GeoPoint& v, GeoArc* out) {
  // The bulge-arc write does not carry the flag across, so it is copied by hand, as in RotateArc
  // and MirrorArc.
  unsigned char f = arc.collapsed;
  TranslateBulgeArc(arc, v, out);
  out->collapsed = f;
  return out;
}

BulgeArc* RotateBulgeArc(const BulgeArc& arc, const GeoPoint& centre, double cs, double sn,
                         BulgeArc* out) {
  // Both ends are computed before out is written, so rotating an arc onto itself works.
  GeoPoint S, E;
  RotatePointCS(ArcStartPoint(arc), centre, cs, sn, &S);
  RotatePointCS(ArcEndPoint(arc), centre, cs, sn, &E);
  return Set(out, S, arc.bulge, E);
}
GeoArc* RotateArc(const GeoArc& arc, const GeoPoint& centre, double cs, double sn, GeoArc* out) {
  unsigned char f = arc.collapsed;
  RotateBulgeArc(arc, centre, cs, sn, out);
  out->collapsed = f;
  return out;
}

BulgeArc* MirrorBulgeArc(const BulgeArc& arc, const GeoPoint& o, const GeoPoint& n, BulgeArc* out) {
  GeoPoint S, E;
  ReflectPoint(ArcStartPoint(arc), o, n, &S);
  ReflectPoint(ArcEndPoint(arc), o, n, &E);
  // Reflection swaps clockwise and counter-clockwise while start and end keep their roles, so the
  // bulge changes sign.
  return Set(out, S, -arc.bulge, E);
}
GeoArc* MirrorArc(const GeoArc& arc, const GeoPoint& o, const GeoPoint& n, GeoArc* out) {
  unsigned char f = arc.collapsed;
  MirrorBulgeArc(arc, o, n, out);
  out->collapsed = f;
  return out;
}

}  // namespace orvel
