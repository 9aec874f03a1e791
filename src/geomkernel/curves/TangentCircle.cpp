// Circle tangent to two curves.
#include "geomkernel/curves/TangentCircle.h"

#include <algorithm>
#include <cmath>

#include "geomkernel/numerics/GeoTolerance.h"

namespace orvel {

namespace {
bool Eval(const GeoCurve* c, const CurveParam& p, GeoPoint d[3]) {
  return CurveDerivatives(c, p, 2, d);
}

GeoPoint TangentUnit(const GeoPoint& v) {
  GeoPoint u = v;
  NormaliseVector(v, &u);
  return u;
}

bool CurveAtStart(const GeoCurve* c, double t) { return std::fabs(t - c->start.t) <= GeoResolution; }
bool CurveAtEnd(const GeoCurve* c, double t) { return std::fabs(t - c->end.t) <= GeoResolution; }
}  // namespace

// Shifts by one period at most: on a closed range 0..4, 4.5 becomes 0.5. On an open curve a
// parameter outside the range is kept.
void WrapClosedParam(const GeoCurve* c, double* t) {
  if (!IsCurveClosed(c)) return;
  double range = c->end.t - c->start.t;
  if (*t > c->end.t) *t -= range;
  else if (*t < c->start.t) *t += range;
}

// The part of the vector from curve point to centre that runs along the tangent. It is 0 when the
// radius meets the curve at a right angle, as tangency requires.
double TangentialOffset(const GeoPoint& centre, const GeoPoint derivs[3]) {
  GeoPoint u = TangentUnit(derivs[1]);
  return std::fabs(DotProduct(GeoPoint{centre.x - derivs[0].x, centre.y - derivs[0].y}, u));
}

double CentreError(const GeoPoint& centre, const GeoPoint derivs1[3], const GeoPoint derivs2[3]) {
  double g = TangentialOffset(centre, derivs1), h = TangentialOffset(centre, derivs2);
  if (g <= GeoTolerance && h <= GeoTolerance) return 0;
  return std::hypot(g, h);
}

// One Newton step towards the foot of the perpendicular from centre, solving (P - centre) . P' =
// 0. For P = (t, 0), t = 0 and centre (3, 1), a is -3 and den is 1, so the step before clamping is
// 3. The caller must supply derivs for the current p; both are updated even when the step reports
// convergence.
bool FootStep(const GeoCurve* c, CurveParam* p, bool active, const GeoPoint& centre,
              GeoPoint derivs[3]) {
  if (!active) return true;
  const GeoPoint& P = derivs[0];
  const GeoPoint& P1 = derivs[1];
  const GeoPoint& P2 = derivs[2];
  GeoPoint d{P.x - centre.x, P.y - centre.y};
  double a = DotProduct(d, P1);
  double den = DotProduct(P1, P1) + DotProduct(d, P2);
  double step = den != 0 ? std::clamp(-a / den, -kFootStepLimit, kFootStepLimit) : 0;
  double t = p->t + step;
  WrapClosedParam(c, &t);
  bool converged = std::fabs(p->t - t) <= GeoFineResolution;
  double scale = ManhattanLength(d) * ManhattanLength(P1);
  // Dividing by the lengths makes the test independent of the curve's size and parameter speed. A
  // zero scale counts as not perpendicular.
  bool perpendicular = scale > 0 && std::fabs(a) / scale <= GeoResolution;
  p->t = t;
  Eval(c, *p, derivs);
  return converged && perpendicular;
}

bool TangentCircleIterate(const GeoCurve* c1, CurveParam* p1, bool active1, const GeoCurve* c2,
                          CurveParam* p2, bool active2, double r, GeoPoint* touch1,
                          GeoPoint* touch2, GeoPoint* centre) {
  if (!active1 || !active2) return false;
  GeoPoint d1[3], d2[3];
  if (!Eval(c1, *p1, d1) || !Eval(c2, *p2, d2)) return false;
  if (PointsCoincide(d1[0], d2[0])) {
    // The curves meet at a common end: start on the tangent lines at the corner's distance.
    bool s1 = CurveAtStart(c1, p1->t), s2 = CurveAtStart(c2, p2->t);
    if ((!s1 && !CurveAtEnd(c1, p1->t)) || (!s2 && !CurveAtEnd(c2, p2->t))) return false;
    // Both tangents are turned to point from the corner into their curves, so cs is the cosine of
    // the corner angle.
    GeoPoint T1 = s1 ? d1[1] : GeoPoint{-d1[1].x, -d1[1].y};
    GeoPoint T2 = s2 ? d2[1] : GeoPoint{-d2[1].x, -d2[1].y};
    double l1 = VectorLength(T1), l2 = VectorLength(T2);
    double cs = DotProduct(T1, T2) / (l1 * l2);
    if (std::fabs(1 - cs) <= GeoResolution) return false;
    // This is r / tan(angle / 2): a right angle gives D = r, and 60 degrees gives about 1.73 r.
    // Dividing by the tangent length turns it into a parameter step, exact on a uniformly
    // parametrised line and an estimate elsewhere.
    double D = r * std::sqrt((1 + cs) / (1 - cs));
    p1->t += (s1 ? 1 : -1) * D / l1;
    p2->t += (s2 ? 1 : -1) * D / l2;
    if (!Eval(c1, *p1, d1) || !Eval(c2, *p2, d2)) return false;
  }
  GeoPoint C{0, 0};
  for (int it = 0; it < kTangentCircleMaxIterations; ++it) {
    GeoPoint d{d2[0].x - d1[0].x, d2[0].y - d1[0].y};
    if (std::fabs(d.x / r) <= GeoResolution && std::fabs(d.y / r) <= GeoResolution) return false;
    // v is r^2 / |d|^2 - 1/4. A centre at M plus or minus sqrt(v) times the normal of d is r away
    // from both points: r = 5 and |d| = 6 give w = 2/3, an offset of 4, and a 3-4-5 triangle.
    double v = 1 / (VectorLengthSquared(d) / (r * r)) - 0.25;
    bool ok1, ok2;
    if (std::fabs(v) > GeoResolution) {
      if (v > 0) {
        double w = std::sqrt(v);
        GeoPoint M;
        MidPoint(d1[0], d2[0], &M);
        GeoPoint a{M.x + w * d.y, M.y - w * d.x}, b{M.x - w * d.y, M.y + w * d.x};
        // Both candidates have the right radius; the one whose radii are closer to perpendicular
        // wins, and b wins a tie.
        C = CentreError(a, d1, d2) < CentreError(b, d1, d2) ? a : b;
      } else {
        // The points are more than 2r apart, so no circle of radius r passes through both. The
        // centre is taken where the two tangent lines, each shifted by r towards the other point,
        // cross. Parallel tangents have no such crossing.
        GeoPoint u1 = TangentUnit(d1[1]), u2 = TangentUnit(d2[1]);
        double L = DotProduct(u1, u2), K = CrossProduct(u1, u2);
        if (K == 0) return false;
        double N1 = CrossProduct(d, u1), N2 = CrossProduct(d, u2);
        double s1 = N1 > 0 ? -r : r, s2 = N2 > 0 ? r : -r;
        double w = (s1 * L + N2 - s2) / K;
        C = GeoPoint{d1[0].x + w * u1.x - s1 * u1.y, d1[0].y + w * u1.y + s1 * u1.x};
      }
      ok1 = FootStep(c1, p1, true, C, d1);
      ok2 = FootStep(c2, p2, true, C, d2);
    } else {
      GeoPoint a, b;
      bool hasA = TangentCircleCentre(d1[0], d1[1], d2[0], &a);
      bool hasB = TangentCircleCentre(d2[0], d2[1], d1[0], &b);
      if (hasA && hasB) MidPoint(a, b, &C);
      else if (hasA) C = a;
      else if (hasB) C = b;
      else MidPoint(d1[0], d2[0], &C);
      // The chord is about 2r here, so the touch points are nearly the ends of a diameter. After
      // one step on each curve the midpoint is taken as centre and the loop ends.
      FootStep(c1, p1, true, C, d1);
      FootStep(c2, p2, true, C, d2);
      ok1 = ok2 = true;
      MidPoint(d1[0], d2[0], &C);
    }
    if (ok1 && ok2) {
      if (touch1) *touch1 = d1[0];
      if (touch2) *touch2 = d2[0];
      *centre = C;
      return true;
    }
  }
  return false;
}

bool TangentCircleToCurves(const GeoCurve* c1, const GeoCurve* c2, double r, CurveParam* p1,
                           CurveParam* p2, GeoPoint* touch1, GeoPoint* touch2, GeoPoint* centre) {
  GeoPoint S1, E1, S2, E2;
  if (!CurveStartPoint(c1, &S1) || !CurveEndPoint(c1, &E1) || !CurveStartPoint(c2, &S2) ||
      !CurveEndPoint(c2, &E2))
    return false;
  const double d[4] = {PointDistanceSquared(S1, S2), PointDistanceSquared(E1, S2),
                       PointDistanceSquared(S1, E2), PointDistanceSquared(E1, E2)};
  int best = 0;
  for (int k = 1; k < 4; ++k)
    if (d[k] < d[best]) best = k;
  // Index 1 pairs the end of c1 with the start of c2, 2 the reverse, and 3 both ends. On equal
  // distances the lowest index stays.
  bool end1 = best == 1 || best == 3, end2 = best >= 2;
  CurveParam q1 = end1 ? c1->end : c1->start, q2 = end2 ? c2->end : c2->start;
  GeoPoint P1 = end1 ? E1 : S1, P2 = end2 ? E2 : S2, T1, T2;
  if (!CurveTangentAt(c1, q1, &T1) || !CurveTangentAt(c2, q2, &T2)) return false;
  if (end1) NegateVector(T1, &T1);
  if (end2) NegateVector(T2, &T2);
  GeoPoint D{P2.x - P1.x, P2.y - P1.y};
  double L1 = VectorLength(T1), L2 = VectorLength(T2), X = CrossProduct(T1, T2);
  // The limit scales with the tangent lengths, so it measures the angle only; a zero tangent is
  // refused too.
  if (std::fabs(X) <= GeoResolution * L1 * L2) return false;
  double B = (L1 * L2 - DotProduct(T1, T2)) * r;
  if (X < 0) B = -B;
  double u1 = (CrossProduct(D, T2) + B / L1) / X;
  double u2 = (CrossProduct(D, T1) + B / L2) / X;
  // u1 counts along the tangent pointing into the curve, so from the end of a curve a positive
  // value lowers the parameter.
  q1.t += end1 ? -u1 : u1;
  q2.t += end2 ? -u2 : u2;
  bool ok = TangentCircleIterate(c1, &q1, true, c2, &q2, true, r, touch1, touch2, centre);
  // The last parameters are handed back even when the iteration fails, so the caller must go by
  // the result.
  if (p1) *p1 = q1;
  if (p2) *p2 = q2;
  return ok;
}

}  // namespace orvel
