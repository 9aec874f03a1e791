// Bulge arc geometry: both layers.
#include "geomkernel/curves/GeoArc.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>

#include "geomkernel/curves/CurveParam.h"
#include "geomkernel/numerics/BulgeFormulas.h"
#include "geomkernel/numerics/GeoAlloc.h"
#include "geomkernel/numerics/GeoSolvers.h"
#include "geomkernel/numerics/GeoTolerance.h"

namespace orvel {

namespace {
// Evaluates, measures, splits, boxes and projects onto circular arcs held as two end points and a
// bulge. The bulge is turned into the sine and cosine of half the sweep, which weight a rational
// quadratic through the ends; points, derivatives and axis extremes come from that form, and
// projection inverts it. In evaluation, length and projection over 0..2, the stored arc answers up
// to 1 and its complement answers beyond, at t - 1. The geometry functions hold no state between
// calls; the pool serves the functions at the end that create, copy, free and count arc records.
ObjectPool gArcPool;
constexpr int kMaxInlineOrder = 8;

// Half-sweep sine and cosine of a bulge.
struct ArcHalfSweep {
  double s, c;
};
// With b = tan(sweep / 4), the double-angle formulas give both values without a trigonometric
// call: sin = 2b / (1 + b^2) and cos = 1 - b sin. A half circle has b = 1, so s = 1 and c = 0; b =
// 0 gives s = 0 and c = 1. Past a half circle c is negative.
ArcHalfSweep ArcHalfOf(double b) {
  double s = 2 * b / (1 + b * b);
  return ArcHalfSweep{s, 1 - b * s};
}

// The stored half or, for t > 1, the complementary half, with the local parameter.
BulgeArc HalfAt(const BulgeArc& arc, double* t) {
  // Exactly 1 stays on the stored half. A larger t is rewritten for the caller together with the
  // returned arc, so 1.25 becomes 0.25 on the complement; the two must be used as a pair.
  if (*t > 1) {
    BulgeArc comp;
    if (ComplementBulgeArc(arc, &comp)) {
      *t -= 1;
      return comp;
    }
    *t = 1;  // a straight arc has no complement: stay at its end
  }
  return arc;
}

double Clamp02(double t) { return std::clamp(t, 0.0, 2.0); }
}  // namespace

bool IsStraightBulge(const BulgeArc& arc) { return std::fabs(4 * arc.bulge) <= GeoResolution; }

namespace {
// The point at t of a bulge arc whose half-sweep sine and cosine are given: BulgeArcEvaluate's
// point, for callers that evaluate one arc at several parameters.
GeoPoint BulgeArcPointWith(const BulgeArc& arc, const ArcHalfSweep& half, double t) {
  const double s = half.s, c = half.c;
  double Dx = arc.x2 - arc.x1, Dy = arc.y2 - arc.y1;
  // Bernstein weights of a quadratic whose end weights are 1 and whose middle weight is c. The
  // middle control point enters already multiplied by c, so a half circle, where c is 0 and that
  // point lies at infinity, needs no special case.
  double u = (1 - t) * (1 - t), w = t * t, m = 2 * t * (1 - t);
  double A = c * m + u + w;
  // For S = (0,0), E = (2,0), b = 1 and t = 0.5: u = w = 0.25, m = 0.5 and A = 0.5, giving (1,
  // -1). A positive bulge therefore passes to the right of the chord from S to E.
  return GeoPoint{(arc.x1 * u + arc.x2 * w + m * (c * (arc.x1 + arc.x2) + s * Dy) / 2) / A,
                  (arc.y1 * u + arc.y2 * w + m * (c * (arc.y1 + arc.y2) - s * Dx) / 2) / A};
}
}  // namespace

bool BulgeArcEvaluate(const BulgeArc& arc, double t, GeoPoint* pt, GeoPoint* deriv) {
  const ArcHalfSweep half = ArcHalfOf(arc.bulge);
  if (pt) *pt = BulgeArcPointWith(arc, half, t);
  if (deriv) {
    const double s = half.s, c = half.c;
    double Dx = arc.x2 - arc.x1, Dy = arc.y2 - arc.y1;
    double u = (1 - t) * (1 - t), w = t * t, m = 2 * t * (1 - t);
    double A = c * m + u + w;
    // The quotient rule collapses to this form over A squared. At t = 0, A is 1 and K is c, which
    // yields the vector of BulgeArcStartTangent; t = 1 yields the end tangent likewise.
    double K = m + c * (u + w);
    deriv->x = (Dx * K - s * Dy * (w - u)) / (A * A);
    deriv->y = (Dy * K + s * Dx * (w - u)) / (A * A);
  }
  return true;
}

int BulgeArcDerivatives(const BulgeArc& arc, double t, int n, GeoPoint* out) {
  // Orders 0 and 1 take the closed form and skip the general machinery. Either way out needs room
  // for max(n, 0) + 1 points.
  if (n <= 0) {
    BulgeArcEvaluate(arc, t, &out[0], nullptr);
    return 1;
  }
  if (n == 1) {
    BulgeArcEvaluate(arc, t, &out[0], &out[1]);
    return 1;
  }
  auto [s, c] = ArcHalfOf(arc.bulge);
  double Dx = arc.x2 - arc.x1, Dy = arc.y2 - arc.y1;
  double Mx = (arc.x1 + arc.x2) / 2, My = (arc.y1 + arc.y2) / 2;
  const double P0[3] = {arc.x1, arc.y1, 1};
  // The middle control point is kept in homogeneous form, x and y already multiplied by the weight
  // c, so nothing is divided by c when it is 0.
  const double P1[3] = {c * Mx + s * Dy / 2, c * My - s * Dx / 2, c};
  const double P2[3] = {arc.x2, arc.y2, 1};
  double coef[9];
  for (int k = 0; k < 3; ++k) {
    // Converts the three control points to powers of t, constant term first, with x, y and weight
    // side by side in each triple.
    coef[k] = P0[k];
    coef[3 + k] = 2 * (P1[k] - P0[k]);
    coef[6 + k] = P2[k] - 2 * P1[k] + P0[k];
  }
  // Orders up to kMaxInlineOrder use a stack scratch; higher orders a heap one. Should that
  // allocation fail, orders past the stack scratch are reported as zero vectors.
  double local[3 * (kMaxInlineOrder + 1)];
  double* h = local;
  int m = n;
  if (n > kMaxInlineOrder) {
    h = static_cast<double*>(GeoAlloc(3 * (n + 1) * static_cast<int>(sizeof(double))));
    if (!h) {
      h = local;
      m = kMaxInlineOrder;
    }
  }
  // The homogeneous derivatives must come first: RationalDerivatives turns them into those of the
  // quotient. Both run to m, which is below n when the heap scratch could not be had.
  QuadraticDerivatives(coef, t, m, h);
  RationalDerivatives(h, m, out);
  for (int i = m + 1; i <= n; ++i) out[i] = GeoPoint{0, 0};
  if (h != local) GeoFree(h);
  return 1;
}

GeoPoint* BulgeArcStartTangent(const BulgeArc& arc, GeoPoint* out) {
  auto [s, c] = ArcHalfOf(arc.bulge);
  double Dx = arc.x2 - arc.x1, Dy = arc.y2 - arc.y1;
  // The chord turned back by half the sweep; the end tangent is the chord turned forward by as
  // much. For the chord (2, 0) and b = 1 they are (0, -2) and (0, 2).
  return MakePoint(c * Dx + s * Dy, c * Dy - s * Dx, out);
}

GeoPoint* BulgeArcEndTangent(const BulgeArc& arc, GeoPoint* out) {
  auto [s, c] = ArcHalfOf(arc.bulge);
  double Dx = arc.x2 - arc.x1, Dy = arc.y2 - arc.y1;
  return MakePoint(c * Dx - s * Dy, c * Dy + s * Dx, out);
}

GeoPoint* BulgeArcCentre(const BulgeArc& arc, GeoPoint* out) {
  if (IsStraightBulge(arc)) return MakePoint(arc.x2, arc.y2, out);
  // k is the signed height of the centre over the chord's middle, in chord lengths along the left
  // normal. It is 0 for a half circle and changes sign when |b| passes 1, putting the centre on
  // the other side.
  double b = arc.bulge, k = (1 - b * b) / (4 * b);
  double Dx = arc.x2 - arc.x1, Dy = arc.y2 - arc.y1;
  return MakePoint((arc.x1 + arc.x2) / 2 - k * Dy, (arc.y1 + arc.y2) / 2 + k * Dx, out);
}

double BulgeArcRadius(const BulgeArc& arc) {
  if (IsStraightBulge(arc)) return -1;
  double L = std::hypot(arc.x2 - arc.x1, arc.y2 - arc.y1), b = arc.bulge;
  // From chord = 2 r sin(sweep / 2). A chord of 2 with b = 1 gives 2 * 2 / 4 = 1.
  return L * (1 + b * b) / (4 * std::fabs(b));
}

double BulgeArcLength(const BulgeArc& arc) {
  double L = std::hypot(arc.x2 - arc.x1, arc.y2 - arc.y1), b = arc.bulge;
  // Must precede the division by b below, which is 0/0 for a zero bulge. Elsewhere the formula is
  // radius times 4 atan(b): chord 2 and b = 1 give pi.
  if (IsStraightBulge(arc)) return L;
  return L * (1 + b * b) * std::atan(b) / b;
}

double BulgeArcCurvature(const BulgeArc& arc) {
  double L = std::hypot(arc.x2 - arc.x1, arc.y2 - arc.y1), b = arc.bulge;
  // Keeps a vanishing chord out of the divisor. The sign of the result is that of the bulge,
  // unlike the radius, which is unsigned.
  if (L <= GeoTolerance) return 0;
  return 4 * b / ((1 + b * b) * L);
}

double BulgeArcSweep(const BulgeArc& arc, double t0, double t1) {
  const double e = GeoResolution, b = arc.bulge;
  // Whole stretches are answered directly, without a sub-arc bulge. A range across 1 is split
  // there, since beyond it the sweep belongs to the complement, whose bulge is 1/b and whose
  // parameter starts again at 0.
  if (std::fabs(t0) <= e && std::fabs(t1 - 1) <= e) return std::fabs(4 * std::atan(b));
  if (std::fabs(t0) <= e && std::fabs(t1 - 2) <= e) return 2 * std::numbers::pi;
  if (t1 > 1 && t0 < 1)
    return std::fabs(4 * std::atan(SubArcBulge(b, t0, 1)) +
                     4 * std::atan(SubArcBulge(1 / b, 0, t1 - 1)));
  if (t1 > 1) return std::fabs(4 * std::atan(SubArcBulge(1 / b, t0 - 1, t1 - 1)));
  return std::fabs(4 * std::atan(SubArcBulge(b, t0, t1)));
}

int BulgeArcDirection(const BulgeArc& arc) { return arc.bulge > 0 ? 1 : -1; }

void BulgeArcEnds(const BulgeArc& arc, GeoPoint* start, GeoPoint* end, double* bulge) {
  if (start) *start = ArcStartPoint(arc);
  if (end) *end = ArcEndPoint(arc);
  if (bulge) *bulge = arc.bulge;
}

BulgeArc* BulgeSubArc(const BulgeArc& arc, double t0, double t1, BulgeArc* out) {
  GeoPoint a, b;
  // Both ends and the new bulge are worked out before out is written, which is what lets out be
  // the input itself.
  BulgeArcEvaluate(arc, t0, &a, nullptr);
  BulgeArcEvaluate(arc, t1, &b, nullptr);
  double bulge = SubArcBulge(arc.bulge, t0, t1);
  *out = BulgeArc{a.x, a.y, bulge, b.x, b.y};
  return out;
}

bool BulgeArcSegmentData(const BulgeArc& arc, double t0, double t1, GeoPoint* start, GeoPoint* end,
                         double* bulge) {
  BulgeArc sub;
  BulgeSubArc(arc, t0, t1, &sub);
  BulgeArcEnds(sub, start, end, bulge);
  return true;
}

BulgeArc* ReverseBulgeArc(const BulgeArc& arc, BulgeArc* out) {
  // Swapping the ends while negating the bulge covers the same points in the opposite direction.
  // The temporary keeps this right when out is the input.
  BulgeArc r{arc.x2, arc.y2, -arc.bulge, arc.x1, arc.y1};
  *out = r;
  return out;
}

BulgeArc* ComplementBulgeArc(const BulgeArc& arc, BulgeArc* out) {
  if (IsStraightBulge(arc)) return nullptr;
  // The remaining sweep is 2 pi - sweep, and tan(pi / 2 - sweep / 4) is 1/b. The sign is kept, so
  // the complement runs on from E to S in the same direction. On a null return out is untouched.
  BulgeArc r{arc.x2, arc.y2, 1 / arc.bulge, arc.x1, arc.y1};
  *out = r;
  return out;
}

bool BulgeArcParamOfPoint(const BulgeArc& arc, const GeoPoint& q, double* tOut, GeoPoint* proj) {
  double Dx = arc.x2 - arc.x1, Dy = arc.y2 - arc.y1, L2 = Dx * Dx + Dy * Dy;
  if (L2 <= 0) return false;  // a zero chord has no frame
  auto [s, c] = ArcHalfOf(arc.bulge);
  // u and v place q in the chord's frame, in chord lengths: u along it from S, v to its left.
  double u = (Dx * (q.x - arc.x1) + Dy * (q.y - arc.y1)) / L2;
  double v = (Dx * (q.y - arc.y1) - (q.x - arc.x1) * Dy) / L2;
  double e = c * u - s * v, g = u - 0.5;
  // Equals (g - c e)^2 + (s e)^2, so a negative value can come from rounding alone. It vanishes at
  // the centre, where e and g are both 0. For a straight arc the formulas reduce to t = u.
  double disc = g * g + e * e - 2 * c * e * g;
  if (disc < -GeoResolution) return false;
  double rt = disc <= GeoResolution ? 0 : std::sqrt(disc);
  // Past the chord's middle rt - g cancels, and near the end of a half circle (where e is small
  // too) e / (e - g + rt) lost half its digits: there the same quotient with it rationalised.
  const bool late = g > 0 && rt > 0 && std::fabs(rt + g + e - 2 * c * g) > GeoResolution;
  // For the chord (0,0) to (2,0), b = 1 and q = (1,-3): u = 0.5, v = -1.5, e = 1.5, g = 0 and rt =
  // 1.5, so t = 1.5 / 3 = 0.5.
  double den = late ? rt + g + e - 2 * c * g : e - g + rt, t;
  if (std::fabs(den) > GeoResolution) {
    t = (late ? rt + g : e) / den;
  } else {
    GeoPoint C;
    BulgeArcCentre(arc, &C);
    // A nonzero e here means q lies beyond the centre, straight opposite the arc's middle, where
    // the parameter runs to infinity. The centre itself has no single projection. Both report 0.5
    // with false.
    if (std::fabs(e) > GeoResolution || PointsCoincide(q, C)) {
      *tOut = 0.5;
      return false;
    }
    // The value of the rationalised quotient at e = 0, 2g / (2g - 2cg).
    t = 1 / (1 - c);
  }
  *tOut = t;
  // The parameter has been handed out although the answer is false, but proj is written on success
  // alone.
  if (t < -GeoResolution || t > 1 + GeoResolution) return false;
  if (proj) BulgeArcEvaluate(arc, t, proj, nullptr);
  return true;
}

bool PointOnBulgeArc(const BulgeArc& arc, const GeoPoint& q, double e, double* t, double* dist) {
  GeoPoint p;
  double tt;
  if (!BulgeArcParamOfPoint(arc, q, &tt, &p)) return false;
  // The parameter is stored before the distance test, so a caller may find t changed after a false
  // return; dist is set just on success.
  if (t) *t = tt;
  if (ManhattanDistance(p, q) > e) return false;
  if (dist) *dist = PointDistance2(p, q);
  return true;
}

namespace {
int BulgeArcAxisRootsWith(const BulgeArc& arc, const ArcHalfSweep& half, int axis, double params[2]) {
  const double s = half.s, c = half.c;
  double Dx = arc.x2 - arc.x1, Dy = arc.y2 - arc.y1;
  double b0, b1, b2;
  if (axis == 0) {
    // The Bernstein coefficients of the derivative's numerator: start tangent, chord and end
    // tangent along the chosen axis. The denominator A squared is positive and moves no root. For
    // chord (2, 0) and b = 1, axis 1 gives -2, 0, 2 and the root 0.5, the lowest point.
    b0 = c * Dx + s * Dy;
    b1 = Dx;
    b2 = c * Dx - s * Dy;
  } else {
    b0 = c * Dy - s * Dx;
    b1 = Dy;
    b2 = c * Dy + s * Dx;
  }
  // A derivative whose three Bernstein coefficients share their sign by a wide margin keeps it
  // over the whole half and far beyond its ends, with a margin the solver's rounding and its
  // resolution tests cannot bridge (while the resolution is far below the margin): it would find
  // no root in reach. Most arcs of an offset are short and turn nowhere near an axis.
  constexpr double kOneSignMargin = 1e-4, kFarBelowMargin = 1e-9;
  if (GeoResolution <= kFarBelowMargin) {
    const double a0 = std::fabs(b0), a1 = std::fabs(b1), a2 = std::fabs(b2), sum = a0 + a1 + a2;
    const bool oneSign = (b0 > 0 && b1 > 0 && b2 > 0) || (b0 < 0 && b1 < 0 && b2 < 0);
    if (oneSign && std::isfinite(sum) && std::min(a0, std::min(a1, a2)) >= kOneSignMargin * sum) return 0;
  }
  double roots[2];
  int kinds[2];
  int n = SolveBezierQuadratic(b0, b1, b2, roots, kinds), count = 0;
  for (int i = 0; i < n; ++i)
    if (roots[i] >= -GeoResolution && roots[i] <= 1 + GeoResolution) params[count++] = roots[i];
  return count;
}

// BulgeArcExtendBox with the arc's half-sweep worked out once for all its points.
void BulgeArcExtendBoxWith(const BulgeArc& arc, const ArcHalfSweep& half, double t0, double t1, GeoBox* box) {
  // The point at t0 is not added: the box must already hold it, as it does when stretches are
  // chained end to start. Between the ends x and y can peak just at axis roots, so those complete
  // the box.
  BoxAddPoint(box, BulgeArcPointWith(arc, half, t1));
  for (int axis = 0; axis < 2; ++axis) {
    double r[2];
    int n = BulgeArcAxisRootsWith(arc, half, axis, r);
    for (int i = 0; i < n; ++i) {
      if (r[i] < t0 - GeoResolution || r[i] > t1 + GeoResolution) continue;
      BoxAddPoint(box, BulgeArcPointWith(arc, half, r[i]));
    }
  }
}
}  // namespace

int BulgeArcAxisRoots(const BulgeArc& arc, int axis, double params[2]) {
  return BulgeArcAxisRootsWith(arc, ArcHalfOf(arc.bulge), axis, params);
}

void BulgeArcExtendBox(const BulgeArc& arc, double t0, double t1, GeoBox* box) {
  BulgeArcExtendBoxWith(arc, ArcHalfOf(arc.bulge), t0, t1, box);
}

void BulgeArcBox(const BulgeArc& arc, double t0, double t1, GeoBox* box) {
  const ArcHalfSweep half = ArcHalfOf(arc.bulge);
  BoxFromPoint(box, BulgeArcPointWith(arc, half, t0));
  BulgeArcExtendBoxWith(arc, half, t0, t1, box);
}

// ---- Arc layer ----

void ArcEvaluate(const GeoArc& arc, double t, int n, GeoPoint* out) {
  // A collapsed arc yields its centre and zero derivatives here, whereas ArcPointAt gives it the
  // tangent of the substitute geometry.
  if (arc.collapsed) {
    BulgeArcCentre(arc, &out[0]);
    for (int i = 1; i <= n; ++i) out[i] = GeoPoint{0, 0};
    return;
  }
  t = Clamp02(t);
  BulgeArc half = HalfAt(arc, &t);
  BulgeArcDerivatives(half, t, n, out);
}

void ArcPointAt(const GeoArc& arc, double t, GeoPoint* pt, GeoPoint* tangent) {
  t = Clamp02(t);
  BulgeArc half = HalfAt(arc, &t);
  BulgeArcEvaluate(half, t, pt, tangent);
  // Comes after the evaluation so that the centre replaces the substitute point while the tangent
  // is kept.
  if (arc.collapsed && pt) BulgeArcCentre(arc, pt);
}

double ArcLength(const GeoArc& arc, double t0, double t1) {
  if (arc.collapsed) return 0;
  const double e = GeoTolerance;
  BulgeArc comp, stretch, stretch2;
  bool hasComp = ComplementBulgeArc(arc, &comp) != nullptr;
  if (!hasComp) comp = arc;
  if (std::fabs(t0) <= e && std::fabs(t1 - 1) <= e) return BulgeArcLength(arc);
  if (std::fabs(t0) <= e && std::fabs(t1 - 2) <= e)
    return BulgeArcLength(arc) + (hasComp ? BulgeArcLength(comp) : 0);
  // A stretch across 1 is the tail of the stored half plus the head of the complement. With chord
  // 2 and b = 1, the range 0.5..1.5 gives pi/2 + pi/2.
  if (t1 >= 1) {
    if (t0 <= 1)
      return BulgeArcLength(*BulgeSubArc(arc, t0, 1, &stretch)) +
             (hasComp ? BulgeArcLength(*BulgeSubArc(comp, 0, t1 - 1, &stretch2)) : 0);
    return BulgeArcLength(*BulgeSubArc(comp, t0 - 1, t1 - 1, &stretch));
  }
  return BulgeArcLength(*BulgeSubArc(arc, t0, t1, &stretch));
}

double ArcSweep(const GeoArc& arc, double t0, double t1) {
  return arc.collapsed ? 0 : BulgeArcSweep(arc, t0, t1);
}
int ArcDirection(const GeoArc& arc) { return arc.collapsed ? 0 : BulgeArcDirection(arc); }
double ArcRadius(const GeoArc& arc) { return arc.collapsed ? 0 : BulgeArcRadius(arc); }
GeoPoint* ArcCentre(const GeoArc& arc, GeoPoint* out) { return BulgeArcCentre(arc, out); }

bool ArcSegmentData(const GeoArc& arc, double t0, double t1, GeoPoint* start, GeoPoint* end,
                    double* bulge) {
  if (arc.collapsed) return false;
  return BulgeArcSegmentData(arc, t0, t1, start, end, bulge);
}

bool ArcCurvature(const GeoArc& arc, double* k) {
  if (arc.collapsed) return false;
  *k = BulgeArcCurvature(arc);
  return true;
}

GeoArc* ComplementArc(const GeoArc& arc, GeoArc* out) {
  BulgeArc c;
  if (!ComplementBulgeArc(arc, &c)) return nullptr;
  unsigned char flag = arc.collapsed;
  // Assigning through the base copies the five numbers and leaves collapsed alone, so the flag is
  // carried over separately.
  static_cast<BulgeArc&>(*out) = c;
  out->collapsed = flag;
  return out;
}

GeoArc* ReverseArc(const GeoArc& arc, GeoArc* out) {
  BulgeArc r;
  ReverseBulgeArc(arc, &r);
  unsigned char flag = arc.collapsed;
  static_cast<BulgeArc&>(*out) = r;
  out->collapsed = flag;
  return out;
}

void ArcBox(const GeoArc& arc, double t0, double t1, GeoBox* box) {
  // The centre is wanted only by a collapsed arc and a whole circle.
  GeoPoint C;
  if (arc.collapsed) {
    BulgeArcCentre(arc, &C);
    BoxFromPoint(box, C);
    return;
  }
  if (t1 <= 1 + GeoResolution) {
    BulgeArcBox(arc, t0, t1, box);
    return;
  }
  // A range reaching past 1 gets the box of its whole circle, even if it covers less, so the box
  // may be larger than the stretch. A straight arc has no circle and is boxed by its two ends.
  double r = BulgeArcRadius(arc);
  if (r < 0) {
    GeoPoint a, b;
    ArcPointAt(arc, t0, &a, nullptr);
    ArcPointAt(arc, t1, &b, nullptr);
    BoxFromPoint(box, a);
    BoxAddPoint(box, b);
    return;
  }
  BulgeArcCentre(arc, &C);
  BoxAround(box, &C, 2 * r, 2 * r);
}

bool PointProjectsOnCircle(const GeoArc& arc, const GeoPoint& q) {
  // The tests of ProjectPointOnArc over 0..2, stopping at the first that answers.
  const double e = GeoResolution;
  double t;
  if (BulgeArcParamOfPoint(arc, q, &t, nullptr) && t >= -e && t <= 2 + e) return true;
  BulgeArc comp;
  // The complement's end is the arc's start again, so the upper limit 1 - e leaves that point to
  // the first test. The centre counts as projecting too.
  if (ComplementBulgeArc(arc, &comp) && BulgeArcParamOfPoint(comp, q, &t, nullptr) && t + 1 >= -e &&
      t + 1 <= 2 + e && t <= 1 - e)
    return true;
  GeoPoint C;
  BulgeArcCentre(arc, &C);
  return PointsCoincide(q, C);
}

bool ProjectPointOnArc(const GeoArc& arc, double t0, double t1, const GeoPoint& q, double* tOut,
                       GeoPoint* proj) {
  const double e = GeoResolution;
  // The centre is equally far from the whole circle, so it is given the middle of the range: 1 for
  // 0..2. Other points that reach this rule have no projection.
  auto centreRule = [&]() {
    GeoPoint C;
    BulgeArcCentre(arc, &C);
    if (!PointsCoincide(q, C)) return false;
    double t = (t0 + t1) / 2;
    *tOut = t;
    if (proj) BulgeArcEvaluate(arc, t, proj, nullptr);
    return true;
  };
  if (t1 <= 1) {
    double t;
    GeoPoint p;
    if (!BulgeArcParamOfPoint(arc, q, &t, &p)) return centreRule();
    if (t < t0 - e || t > t1 + e) return false;
    *tOut = t;
    if (proj) *proj = p;
    return true;
  }
  double tA = 0, tB = 0;
  GeoPoint pA, pB;
  bool hasA = t0 < 1 && BulgeArcParamOfPoint(arc, q, &tA, &pA) && tA >= t0 - e && tA <= t1 + e;
  BulgeArc comp;
  // For the half circle (0,0) to (2,0) with b = 1, q = (1,3) misses the stored half and meets the
  // complement at 0.5, reported as 1.5. Near the join both halves may answer, and the closer foot
  // wins.
  bool hasB = ComplementBulgeArc(arc, &comp) && BulgeArcParamOfPoint(comp, q, &tB, &pB) &&
              tB + 1 >= t0 - e && tB + 1 <= t1 + e && tB <= 1 - e;
  if (!hasA && !hasB) return centreRule();
  bool takeB = hasB && (!hasA || PointDistanceSquared(pB, q) < PointDistanceSquared(pA, q));
  *tOut = takeB ? tB + 1 : tA;
  if (proj) *proj = takeB ? pB : pA;
  return true;
}

bool PointOnArc(const GeoArc& arc, double t0, double t1, const GeoPoint& q, double e, double* tOut,
                double* dist) {
  double local;
  // The range test needs the parameter even when the caller does not want it. Both outputs may
  // have been written when the result is false.
  double* t = tOut ? tOut : &local;
  const double r = GeoResolution;
  if (arc.collapsed) {
    GeoPoint C;
    BulgeArcCentre(arc, &C);
    *t = 0.5;
    if (ManhattanDistance(C, q) > e) return false;
    if (dist) *dist = PointDistance2(C, q);
    return true;
  }
  if (PointOnBulgeArc(arc, q, e, t, dist) && *t >= t0 - r && *t <= t1 + r) return true;
  if (t1 > 1 + r) {
    BulgeArc comp;
    if (ComplementBulgeArc(arc, &comp) && PointOnBulgeArc(comp, q, e, t, dist)) {
      *t += 1;
      return *t >= t0 - r && *t <= t1 + r;
    }
  }
  return false;
}

int ArcAxisExtremes(const GeoArc& arc, double t0, double t1, int axis, GeoList* list) {
  double r = BulgeArcRadius(arc);
  if (r < 0) return 0;
  GeoPoint C;
  BulgeArcCentre(arc, &C);
  int count = 0;
  // The extremes of a circle are the centre plus and minus the radius along the axis; projecting
  // each candidate gives its parameter and drops those outside the range. The half circle above,
  // over 0..1, keeps the minimum at t = 0.5 and drops the maximum.
  for (int sign : {1, -1}) {
    GeoPoint cand = C;
    (axis == 0 ? cand.x : cand.y) += sign * r;
    double t;
    if (!ProjectPointOnArc(arc, t0, t1, cand, &t, nullptr)) continue;
    double value = axis == 0 ? cand.x : cand.y;
    count += AppendAxisExtreme(list, t, t > 1 ? 1 : 0, value, sign) ? 1 : -1;
  }
  return count;
}

int LiveArcCount() { return gArcPool.live; }
// The result may be null and its fields are not set here; the record goes back through
// FreeArcGeometry to the same pool.
GeoArc* NewArcGeometry() { return static_cast<GeoArc*>(PoolGet(&gArcPool, sizeof(GeoArc))); }
void FreeArcGeometry(GeoArc* arc) { PoolPut(arc, &gArcPool, nullptr); }
GeoArc* CopyArcGeometry(const GeoArc* arc) {
  GeoArc* a = NewArcGeometry();
  if (a) *a = *arc;
  return a;
}

}  // namespace orvel
