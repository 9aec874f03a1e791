// Line-arc and arc-arc intersections and overlaps.
#include "geomkernel/curves/ArcIntersect.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "geomkernel/numerics/GeoSolvers.h"
#include "geomkernel/numerics/GeoTolerance.h"

namespace orvel {

namespace {
struct HalfSweep {
  double s, c;
};
HalfSweep HalfOf(double b) {
  double s = 2 * b / (1 + b * b);
  return HalfSweep{s, 1 - b * s};
}

bool InsideOpenUnit(double t) { return t > GeoResolution && t < 1 - GeoResolution; }

// Arcs within this bulge (under about 4.6 degrees) are wide: their centres lie too far off to
// place a crossing near them from.
constexpr double kWideArcBulge = 0.01;
bool IsWideArc(const BulgeArc& X) { return std::fabs(X.bulge) <= kWideArcBulge; }

// An arc's circle as K |q|^2 + g.q + c = 0 in q = p - O, from its chord of length L along e
// from s = X's start - O, n to its left, and bulge b: K = -2b / L, g = (1 - b^2) n - K (2s + L e).
// Its numbers are of the arc's own size, however far its centre.
struct CircleNear {
  double K;
  GeoPoint g;
  double c, bend;  // bend: half the curvature
};
CircleNear CircleAbout(const BulgeArc& X, const GeoPoint& O) {
  const GeoPoint s{X.x1 - O.x, X.y1 - O.y}, D{X.x2 - X.x1, X.y2 - X.y1};
  const double L = std::hypot(D.x, D.y), K = -2 * X.bulge / L, m = 1 - X.bulge * X.bulge;
  const GeoPoint e{D.x / L, D.y / L}, n{-e.y, e.x};
  return CircleNear{K, {m * n.x - K * (2 * s.x + L * e.x), m * n.y - K * (2 * s.y + L * e.y)},
                    K * (DotProduct(s, s) + L * DotProduct(s, e)) - m * DotProduct(s, n),
                    std::fabs(K) / (1 + X.bulge * X.bulge)};
}

// Where the line q0 + t u (u a unit vector) meets the circle, O + q at the smaller root first;
// false when it misses.
bool CircleOnLine(const CircleNear& x, const GeoPoint& O, const GeoPoint& q0, const GeoPoint& u,
                  GeoPoint out[2]) {
  const double qa = x.K, qb = 2 * x.K * DotProduct(q0, u) + DotProduct(x.g, u),
               qc = x.K * DotProduct(q0, q0) + DotProduct(x.g, q0) + x.c, disc = qb * qb - 4 * qa * qc;
  const double den = -qb - std::copysign(std::sqrt(std::max(disc, 0.0)), qb);
  if (disc < 0 || den == 0 || qa == 0) return false;
  double t[2] = {2 * qc / den, den / (2 * qa)};
  if (t[0] > t[1]) std::swap(t[0], t[1]);
  for (int i = 0; i < 2; ++i) out[i] = GeoPoint{O.x + q0.x + t[i] * u.x, O.y + q0.y + t[i] * u.y};
  return true;
}

// The crossings of A's and B's circles through their equations about A's start: the radical
// line and the crossings on the more curved circle (the line runs nearly along a nearly
// straight one through two crossings near it) from numbers of the arcs' own size.
bool CirclesCrossNear(const BulgeArc& A, const BulgeArc& B, GeoPoint out[2]) {
  const GeoPoint O = ArcStartPoint(A);
  const CircleNear a = CircleAbout(A, O), b = CircleAbout(B, O);
  // b.K times A's equation less a.K times B's: the radical line w.q + c0 = 0.
  const GeoPoint w{b.K * a.g.x - a.K * b.g.x, b.K * a.g.y - a.K * b.g.y};
  const double c0 = b.K * a.c - a.K * b.c, w2 = DotProduct(w, w);
  if (!(w2 > 0)) return false;
  const GeoPoint q0{-c0 * w.x / w2, -c0 * w.y / w2}, u{-w.y / std::sqrt(w2), w.x / std::sqrt(w2)};
  return CircleOnLine(a.bend >= b.bend ? a : b, O, q0, u, out);
}

// P parameterised, Q by its circle equation.
int ArcArcIntersectCore(const BulgeArc& P, const BulgeArc& Q, double* tP, double* tQ,
                        GeoPoint* pts, int* types) {
  GeoPoint a{P.x1 - Q.x1, P.y1 - Q.y1}, b{P.x2 - Q.x1, P.y2 - Q.y1}, e{Q.x2 - Q.x1, Q.y2 - Q.y1};
  GeoPoint DP{P.x2 - P.x1, P.y2 - P.y1};
  double k = std::hypot(ManhattanLength(DP), ManhattanLength(e));
  if (k <= GeoTolerance) return 0;
  ScaleVector(a, 1 / k, &a);
  ScaleVector(b, 1 / k, &b);
  ScaleVector(e, 1 / k, &e);
  auto [sP, cP] = HalfOf(P.bulge);
  auto [sQ, cQ] = HalfOf(Q.bulge);
  double ae = DotProduct(a, e), be = DotProduct(b, e);
  double axe = CrossProduct(a, e), bxe = CrossProduct(b, e);
  double c0 = sQ * (DotProduct(a, a) - ae) + cQ * axe;
  double c2 = sQ * (DotProduct(b, b) - be) + cQ * bxe;
  double c1 = sQ * (2 * (cP * DotProduct(a, b) + sP * CrossProduct(a, b)) - cP * (ae + be) +
                    sP * (bxe - axe)) +
              cQ * (cP * (axe + bxe) + sP * (be - ae));
  double roots[2];
  int kinds[2];
  int r = SolveBezierQuadratic(c0, c1 / 2, c2, roots, kinds);
  if (r == -1) {
    GeoPoint CP, CQ;
    BulgeArcCentre(P, &CP);
    BulgeArcCentre(Q, &CQ);
    return PointsCoincide(CP, CQ) && std::fabs(BulgeArcRadius(P) - BulgeArcRadius(Q)) <= GeoTolerance
               ? -1
               : 0;
  }
  int n = 0;
  for (int i = 0; i < r; ++i) {
    if (roots[i] < 0 || roots[i] > 1) continue;
    GeoPoint p;
    BulgeArcEvaluate(P, roots[i], &p, nullptr);
    double tq;
    if (!BulgeArcParamOfPoint(Q, p, &tq, nullptr)) continue;
    tP[n] = roots[i];
    tQ[n] = tq;
    pts[n] = p;
    types[n] = kinds[i];
    ++n;
  }
  return n;
}
}  // namespace

int LineArcIntersect(const GeoLine& line, const GeoArc& arc, double* tLine, double* tArc,
                     GeoPoint* pts, int* types, unsigned char* flags) {
  double r = BulgeArcRadius(arc);
  GeoPoint d{line.x2 - line.x1, line.y2 - line.y1};
  double dl = VectorLength(d);
  if (r < 0 || dl == 0) return 0;
  GeoPoint C, F;
  BulgeArcCentre(arc, &C);
  ProjectPointOnLine(line, C, &F);
  double fc = PointDistance2(F, C), h = r - fc;
  if (h < -GeoTolerance) return 0;
  double k = h <= 0 ? 0 : std::sqrt(r * r - fc * fc) / dl;
  GeoPoint c1, c2;
  AddScaledVector(F, d, k, &c1);
  AddScaledVector(F, d, -k, &c2);
  // A wide arc's far centre costs the digits of crossings near it: they are found again from
  // its circle's equation about its start, the farther along the line first as above.
  GeoPoint wide[2];
  if (k > 0 && IsWideArc(arc) &&
      CircleOnLine(CircleAbout(arc, ArcStartPoint(arc)), ArcStartPoint(arc),
                   GeoPoint{line.x1 - arc.x1, line.y1 - arc.y1}, GeoPoint{d.x / dl, d.y / dl}, wide)) {
    c1 = wide[1];
    c2 = wide[0];
  }
  GeoPoint cand[2];
  int kinds[2], n;
  unsigned char flag = 0;
  if (PointDistanceExceeds(c1, c2, GeoTolerance)) {
    cand[0] = c1;
    cand[1] = c2;
    kinds[0] = kinds[1] = 1;
    n = 2;
    flag = h < GeoTolerance ? 1 : 0;
  } else {
    MidPoint(c1, c2, &cand[0]);
    kinds[0] = 2;
    n = 1;
  }
  int m = 0;
  for (int i = 0; i < n; ++i) {
    if (tArc) {
      if (!ProjectPointOnArc(arc, 0, 2, cand[i], &tArc[m], nullptr)) continue;
    } else if (!PointProjectsOnCircle(arc, cand[i])) {
      continue;
    }
    if (tLine) tLine[m] = ProjectPointOnLine(line, cand[i], nullptr);
    pts[m] = cand[i];
    types[m] = kinds[i];
    if (flags) flags[m] = flag;
    ++m;
  }
  return m;
}

namespace {
// Crossing k (0 on the left of the line from A's centre to B's, 1 on its right) of the circles,
// measured from the smaller one's centre, so that a far larger radius costs no digits: the
// distance of the radical line from the smaller centre takes the difference of the larger
// radius and the centres' distance as one small number.
bool SmallCircleCrossing(const GeoPoint& CA, double rA, const GeoPoint& CB, double rB, int k,
                         GeoPoint* out) {
  const bool aSmall = rA < rB;
  const GeoPoint& C = aSmall ? CA : CB;  // the smaller circle
  const GeoPoint& F = aSmall ? CB : CA;
  const double r = aSmall ? rA : rB, R = aSmall ? rB : rA;
  const GeoPoint u{C.x - F.x, C.y - F.y};
  const double D = std::hypot(u.x, u.y);
  if (!(D > 0)) return false;
  // Distance from C towards F of the radical line: (D^2 + r^2 - R^2) / 2D with R^2 - D^2 taken
  // as (R - D)(R + D).
  const double s = (r * r - (R - D) * (R + D)) / (2 * D);
  const double h2 = r * r - s * s;
  const double h = h2 > 0 ? std::sqrt(h2) : 0;
  const GeoPoint dir{-u.x / D, -u.y / D};  // from C towards F
  const GeoPoint foot{C.x + s * dir.x, C.y + s * dir.y};
  // The left of A-to-B is the left of dir when C is A's centre, its right when C is B's.
  const double side = (k == 0) == aSmall ? 1 : -1;
  *out = GeoPoint{foot.x - side * h * dir.y, foot.y + side * h * dir.x};
  return true;
}
}  // namespace

int ArcArcIntersect(const GeoArc& A, const GeoArc& B, double* tA, double* tB, GeoPoint* pts,
                    int* types, unsigned char* flags) {
  if (A.collapsed || B.collapsed) {
    // Bulge method on the stored geometry and the complementary halves.
    int n = BulgeArcIntersect(A, B, tA, tB, pts, types);
    if (n < 0) return n;
    BulgeArc cA, cB;
    bool hasA = ComplementBulgeArc(A, &cA) != nullptr;
    bool hasB = ComplementBulgeArc(B, &cB) != nullptr;
    double ta[2], tb[2];
    GeoPoint p[2];
    int ty[2];
    auto addFrom = [&](const BulgeArc& X, const BulgeArc& Y, bool shiftA, bool shiftB) {
      int m = BulgeArcIntersect(X, Y, ta, tb, p, ty);
      for (int i = 0; i < m; ++i) {
        if (shiftA && !InsideOpenUnit(ta[i])) continue;
        if (shiftB && !InsideOpenUnit(tb[i])) continue;
        tA[n] = ta[i] + (shiftA ? 1 : 0);
        tB[n] = tb[i] + (shiftB ? 1 : 0);
        pts[n] = p[i];
        types[n] = ty[i];
        ++n;
      }
    };
    if (hasA) addFrom(cA, B, true, false);
    if (hasB) addFrom(A, cB, false, true);
    if (hasA && hasB) addFrom(cA, cB, true, true);
    if (flags)
      for (int i = 0; i < n; ++i) flags[i] = 0;
    return n;
  }
  double rA = BulgeArcRadius(A), rB = BulgeArcRadius(B);
  GeoPoint CA, CB;
  BulgeArcCentre(A, &CA);
  BulgeArcCentre(B, &CB);
  GeoPoint d{CB.x - CA.x, CB.y - CA.y};
  if (std::fabs(d.x) <= GeoTolerance && std::fabs(d.y) <= GeoTolerance)
    return std::fabs(rA - rB) <= GeoTolerance ? -1 : 0;
  double d2 = VectorLengthSquared(d), D = std::sqrt(d2);
  double a = (1 + rA * rA / d2 - rB * rB / d2) / 2, h2 = rA * rA / d2 - a * a;
  // Circles within the tolerance of tangency touch at one point on the line of their centres:
  // decided by the circles alone, every pair of their arcs agrees (a touch at a joint of one is
  // met by both arcs there). Their crossings, the root of the rounding apart, would otherwise
  // lie farther apart than the tolerance, each pair of arcs finding one or both.
  const bool touch =
      std::fabs(D - rA - rB) <= GeoTolerance || std::fabs(D - std::fabs(rA - rB)) <= GeoTolerance;
  double g = h2 > 0 && !touch ? std::sqrt(h2) : 0;
  GeoPoint M{CA.x + a * d.x, CA.y + a * d.y};
  GeoPoint cand[2] = {{M.x - g * d.y, M.y + g * d.x}, {M.x + g * d.y, M.y - g * d.x}};
  GeoPoint wide[2];
  if (g > 0 && (IsWideArc(A) || IsWideArc(B)) && CirclesCrossNear(A, B, wide)) {
    // Each on its side of the line of the centres, as cand[0] on the left.
    const bool left = CrossProduct(d, GeoPoint{wide[0].x - CA.x, wide[0].y - CA.y}) > 0;
    if (left != (CrossProduct(d, GeoPoint{wide[1].x - CA.x, wide[1].y - CA.y}) > 0)) {
      cand[left ? 0 : 1] = wide[0];
      cand[left ? 1 : 0] = wide[1];
    }
  }
  int n = 0;
  for (int k = 0; k < 2; ++k) {
    double ta, tb;
    GeoPoint pa, pb;
    if (!ProjectPointOnArc(A, 0, 2, cand[k], &ta, &pa) ||
        !ProjectPointOnArc(B, 0, 2, cand[k], &tb, &pb))
      continue;
    // Where one circle is far larger than the other (a nearly straight arc), the sums above
    // lose the digits the crossing needs: it is found again about the smaller circle's centre.
    GeoPoint c;
    if (!PointsCoincide(pa, pb) && (!SmallCircleCrossing(CA, rA, CB, rB, k, &c) ||
                                    !ProjectPointOnArc(A, 0, 2, c, &ta, &pa) ||
                                    !ProjectPointOnArc(B, 0, 2, c, &tb, &pb) ||
                                    !PointsCoincide(pa, pb))) {
      // A projection is good to the parameter's resolution, which on a wide arc can be farther
      // along it than the tolerance: a candidate lying on both circles within the tolerance is
      // their crossing all the same (one near the end of a half circle was lost so).
      auto onCircle = [&](const GeoPoint& C, double r) {
        return std::fabs(std::hypot(cand[k].x - C.x, cand[k].y - C.y) - r) <= GeoTolerance;
      };
      if (!onCircle(CA, rA) || !onCircle(CB, rB) || !ProjectPointOnArc(A, 0, 2, cand[k], &ta, &pa) ||
          !ProjectPointOnArc(B, 0, 2, cand[k], &tb, &pb))
        continue;
      pa = pb = cand[k];
    }
    tA[n] = ta;
    tB[n] = tb;
    MidPoint(pa, pb, &pts[n]);
    types[n] = 1;
    ++n;
  }
  if (n == 2 && PointsCoincide(pts[0], pts[1])) {
    auto merge = [](double p0, double p1) {
      if (p1 < 0.5 && p0 > 1.5) return p1;
      if (p0 < 0.5 && p1 > 1.5) return p0;
      return (p0 + p1) / 2;
    };
    MidPoint(pts[0], pts[1], &pts[0]);
    tA[0] = merge(tA[0], tA[1]);
    tB[0] = merge(tB[0], tB[1]);
    types[0] = 2;
    n = 1;
  }
  if (flags)
    for (int i = 0; i < n; ++i) flags[i] = 0;
  return n;
}

bool IsNewOverlapRecord(const double* tA, const double* tB, int type, int n) {
  if (type != -1) return true;
  auto same = [](double a, double b) {
    double d = std::fabs(a - b);
    return d <= GeoResolution || std::fabs(d - 2) <= GeoResolution;
  };
  for (int i = 0; i < n; ++i)
    if (same(tA[i], tA[n]) && same(tB[i], tB[n])) return false;
  return true;
}

int ArcArcOverlap(const GeoArc& A, double a0, double a1, const GeoArc& B, double b0, double b1,
                  double* tA, double* tB, GeoPoint* pts, int* types) {
  const double e = GeoResolution;
  auto full = [e](double lo, double hi) { return std::fabs(lo) <= e && std::fabs(hi - 2) <= e; };
  bool anyFull = full(a0, a1) || full(b0, b1);
  auto typeOf = [&](double t, double x0, double x1) {
    return anyFull || (std::fabs(t - x0) > e && std::fabs(t - x1) > e) ? -2 : -1;
  };
  int n = 0;
  auto tryAdd = [&](double ta, double tb, const GeoPoint& p, int type) {
    tA[n] = ta;
    tB[n] = tb;
    pts[n] = p;
    types[n] = type;
    if (IsNewOverlapRecord(tA, tB, type, n)) ++n;
  };
  for (double ta : {a0, a1}) {
    GeoPoint p;
    double t;
    ArcPointAt(A, ta, &p, nullptr);
    if (ProjectPointOnArc(B, b0, b1, p, &t, nullptr)) tryAdd(ta, t, p, typeOf(t, b0, b1));
  }
  if (full(a0, a1) && full(b0, b1) && n == 2) return SortIntersections(tA, tB, pts, types, n);
  for (double tb : {b0, b1}) {
    GeoPoint p;
    double t;
    ArcPointAt(B, tb, &p, nullptr);
    if (ProjectPointOnArc(A, a0, a1, p, &t, nullptr)) tryAdd(t, tb, p, typeOf(t, a0, a1));
  }
  if (n == 2 && types[0] == -1 && types[1] == -1 && std::fabs(tA[0] - a0) <= e &&
      std::fabs(tB[0] - b0) <= e && std::fabs(tA[1] - a1) <= e && std::fabs(tB[1] - b1) <= e)
    types[0] = types[1] = -2;
  return SortIntersections(tA, tB, pts, types, n);
}

int BulgeArcLineIntersect(const BulgeArc& arc, const GeoLine& line, double* tArc, double* tLine,
                          GeoPoint* pts, int* types) {
  GeoPoint n{line.x2 - line.x1, line.y2 - line.y1};
  ScaleToUnitSum(n, &n);
  auto sigma = [&](double x, double y) { return (x - line.x1) * n.y - (y - line.y1) * n.x; };
  auto [s, c] = HalfOf(arc.bulge);
  GeoPoint D{arc.x2 - arc.x1, arc.y2 - arc.y1};
  double b0 = sigma(arc.x1, arc.y1), b2 = sigma(arc.x2, arc.y2);
  double b1 = (c * (b0 + b2) + s * DotProduct(n, D)) / 2;
  double roots[2];
  int kinds[2];
  int r = SolveBezierQuadratic(b0, b1, b2, roots, kinds);
  if (r == -1) {
    GeoLine seg{arc.x1, arc.y1, arc.x2, arc.y2};
    return LineLineOverlap(seg, 0, 1, line, 0, 1, tArc, tLine, pts, types);
  }
  // The solver takes an end near the line, for the arc's size, for a root. One farther off the
  // line than the tolerance is no point of it: where the line meets the arc at a near tangent
  // and crosses it further in, that crossing is the root (taken at the end, it lay a long way
  // off, past the merge distance).
  for (int i = 0; i < r; ++i) {
    const double off = roots[i] == 0 ? b0 : roots[i] == 1 ? b2 : 0;
    if (!(std::fabs(off) > GeoTolerance)) continue;
    double q[2];
    int k[2];
    const int n = SolveQuadratic(b0 - 2 * b1 + b2, 2 * (b1 - b0), b0, q, k);
    if (n <= 0) continue;
    const int j = n == 2 && std::fabs(q[1] - roots[i]) < std::fabs(q[0] - roots[i]) ? 1 : 0;
    if (q[j] >= 0 && q[j] <= 1) {
      roots[i] = q[j];
      kinds[i] = k[j];
    }
  }
  int m = 0;
  for (int i = 0; i < r; ++i) {
    double t = roots[i];
    if (t < -GeoResolution || t > 1 + GeoResolution) continue;
    BulgeArcEvaluate(arc, t, &pts[m], nullptr);
    tArc[m] = t;
    tLine[m] = ProjectPointOnLine(line, pts[m], nullptr);
    types[m] = kinds[i];
    ++m;
  }
  return m;
}

int BulgeArcIntersect(const BulgeArc& A, const BulgeArc& B, double* tA, double* tB, GeoPoint* pts,
                      int* types) {
  double lA = std::fabs(A.x2 - A.x1) + std::fabs(A.y2 - A.y1);
  double lB = std::fabs(B.x2 - B.x1) + std::fabs(B.y2 - B.y1);
  if (lA > lB) return ArcArcIntersectCore(A, B, tA, tB, pts, types);
  return ArcArcIntersectCore(B, A, tB, tA, pts, types);
}

int BulgeArcOverlap(const BulgeArc& A, const BulgeArc& B, double* tA, double* tB, GeoPoint* pts,
                    int* types) {
  const double e = GeoResolution;
  int n = 0;
  auto typeOf = [e](double t) { return std::fabs(t) <= e || std::fabs(t - 1) <= e ? -1 : -2; };
  auto tryAdd = [&](const BulgeArc& onto, const GeoPoint& p, double fixed, bool fixedIsA) {
    double t;
    if (!BulgeArcParamOfPoint(onto, p, &t, nullptr)) return;
    tA[n] = fixedIsA ? fixed : t;
    tB[n] = fixedIsA ? t : fixed;
    pts[n] = p;
    types[n] = typeOf(t);
    if (IsNewOverlapRecord(tA, tB, types[n], n)) ++n;
  };
  auto isEndToEnd = [&]() {
    return n == 2 && types[0] == -1 && types[1] == -1 && std::fabs(tA[0]) <= e &&
           std::fabs(tB[0]) <= e && std::fabs(tA[1] - 1) <= e && std::fabs(tB[1] - 1) <= e;
  };
  tryAdd(B, ArcStartPoint(A), 0, true);
  tryAdd(B, ArcEndPoint(A), 1, true);
  if (isEndToEnd()) {
    tB[1] = 1;
    types[0] = types[1] = -2;
  } else if (n < 2) {
    tryAdd(A, ArcStartPoint(B), 0, false);
    tryAdd(A, ArcEndPoint(B), 1, false);
    if (isEndToEnd()) types[0] = types[1] = -2;
  }
  return SortIntersections(tA, tB, pts, types, n);
}

}  // namespace orvel
