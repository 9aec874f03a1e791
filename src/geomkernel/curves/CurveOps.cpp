// Curve operations: connecting, refitting and list normalisation.
#include "geomkernel/curves/CurveOps.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "geomkernel/curves/ArcConstruct.h"
#include "geomkernel/curves/ArcIntersect.h"
#include "geomkernel/curves/CurveConstruct.h"
#include "geomkernel/curves/CurveOffset.h"
#include "geomkernel/numerics/GeoList.h"
#include "geomkernel/numerics/GeoSolvers.h"
#include "geomkernel/numerics/GeoTolerance.h"

namespace orvel {

namespace {

// Above this cross of their unit directions two lines' carriers cross well placed: joined there.
constexpr double kPlainCrossing = 0.001;

GeoPoint Unit(const GeoPoint& v) {
  GeoPoint u = v;
  NormaliseVector(v, &u);
  return u;
}
GeoPoint Neg(const GeoPoint& v) { return GeoPoint{-v.x, -v.y}; }
GeoPoint LineAt(const GeoLine& l, double t) {
  return GeoPoint{l.x1 + t * (l.x2 - l.x1), l.y1 + t * (l.y2 - l.y1)};
}
void ArcPointTangent(const GeoCurve* arc, double t, int sense, GeoPoint* p, GeoPoint* u) {
  GeoPoint tan;
  ArcPointAt(*CurveArc(arc), t, p, &tan);
  *u = Unit(sense == -1 ? Neg(tan) : tan);
}
// Of two candidates, the one with the smaller sum of distances to the two old moving ends;
// the second on a tie.
GeoPoint NearerBySum(const GeoPoint& x0, const GeoPoint& x1, const GeoPoint& a, const GeoPoint& b) {
  // The sums of the estimated distances decide where they lie plainly apart.
  constexpr double kSlack = 1e-11;
  double e0a, e0b, e1a, e1b;
  if (EstimatePointDistance(x0, a, &e0a) && EstimatePointDistance(x0, b, &e0b) &&
      EstimatePointDistance(x1, a, &e1a) && EstimatePointDistance(x1, b, &e1b)) {
    const double t0 = e0a + e0b, t1 = e1a + e1b;
    if (t0 * (1 - kSlack) > t1 * (1 + kSlack)) return x1;
    if (t0 * (1 + kSlack) < t1 * (1 - kSlack)) return x0;
  }
  double s0 = PointDistance2(x0, a) + PointDistance2(x0, b);
  double s1 = PointDistance2(x1, a) + PointDistance2(x1, b);
  return s0 >= s1 ? x1 : x0;
}
// Whether the unit vectors along v and w cross by more than limit (UnitCrossExceeds of v and the
// unit w) where their plain cross product and squares make it plain: 1 yes, 0 no, -1 not plain.
// The band is far wider than the rounding of the cross product and of the unit vectors, so a
// plain answer is the exact one; the squares keep the lengths from being taken.
int PlainUnitCross(const GeoPoint& v, const GeoPoint& w, double limit) {
  // Squares between these keep the products below far from underflow and overflow.
  constexpr double kPlainSquareLow = 1e-100, kPlainSquareHigh = 1e100;
  const double q = v.x * v.x + v.y * v.y, r = w.x * w.x + w.y * w.y;
  if (!(limit >= 100 * kUnitCrossRounding) || !(q >= kPlainSquareLow && q <= kPlainSquareHigh &&
                                                r >= kPlainSquareLow && r <= kPlainSquareHigh))
    return -1;
  const double c = v.x * w.y - v.y * w.x, c2 = c * c, qr = q * r;
  const double over = (limit + kUnitCrossRounding) * (limit + kUnitCrossRounding),
               under = (limit - kUnitCrossRounding) * (limit - kUnitCrossRounding);
  if (c2 > over * qr * (1 + kRelativeRounding)) return 1;
  if (c2 < under * qr * (1 - kRelativeRounding)) return 0;
  return -1;
}
// The arc from F with tangent T to X, reversed when asked; the geometry replaced in place.
void BuildArc(GeoCurve* arc, const GeoPoint& F, const GeoPoint& T, const GeoPoint& X, bool reverse) {
  GeoArc* g = CurveArc(arc);
  MakeArcStartTangentEnd(F, T, X, g);
  if (reverse) ReverseBulgeArc(*g, g);
  g->collapsed = 0;
}
}  // namespace

void RefitLine(GeoLine* line, const GeoPoint& A, const GeoPoint& B, double a, double b) {
  double k = b - a;
  if (std::fabs(k) <= GeoResolution) return;
  line->x1 = (b * A.x - a * B.x) / k;
  line->y1 = (b * A.y - a * B.y) / k;
  line->x2 = ((1 - a) * B.x - (1 - b) * A.x) / k;
  line->y2 = ((1 - a) * B.y - (1 - b) * A.y) / k;
}

void RefitArc(BulgeArc* arc, const GeoPoint& P, const GeoPoint& Q, double a, double b) {
  double b0 = arc->bulge, k = (1 - b0 * b0) / (1 + b0 * b0), s = 2 * b0 / (1 + b0 * b0);
  auto wS = [k](double t) { return (1 - t) * (1 - t) + t * (1 - t) * k; };
  auto wE = [k](double t) { return t * t + t * (1 - t) * k; };
  auto W = [&](double t) { return wS(t) + wE(t); };
  auto g = [s](double t) { return s * t * (1 - t); };
  double delta = wS(a) * wE(b) - wE(a) * wS(b);
  if (std::fabs(delta) <= GeoResolution) return;
  double F = W(b) * g(a) - W(a) * g(b);
  double rhsExtra = W(a) * W(b) * (P.y - Q.y);
  double m11 = delta * wS(a) + g(a) * F, m12 = delta * wE(a) - g(a) * F;
  double m21 = delta * wS(b) + g(b) * F, m22 = delta * wE(b) - g(b) * F;
  double r1 = delta * W(a) * P.x + g(a) * rhsExtra, r2 = delta * W(b) * Q.x + g(b) * rhsExtra;
  double J = m11 * m22 - m12 * m21;
  if (std::fabs(J) <= GeoTolerance) return;
  double x1 = (r1 * m22 - m12 * r2) / J, x2 = (m11 * r2 - r1 * m21) / J;
  double Ra = W(a) * P.y + g(a) * (x2 - x1), Rb = W(b) * Q.y + g(b) * (x2 - x1);
  arc->x1 = x1;
  arc->x2 = x2;
  arc->y1 = (wE(b) * Ra - wE(a) * Rb) / delta;
  arc->y2 = (wS(a) * Rb - wS(b) * Ra) / delta;
}

void RebuildArcEnd(GeoCurve* arc, double fixed, int sense, const GeoPoint& X) {
  GeoPoint F, T;
  ArcPointAt(*CurveArc(arc), fixed, &F, &T);
  if (sense == 1) BuildArc(arc, F, T, X, false);
  else BuildArc(arc, F, Neg(T), X, true);
}

namespace {
// RebuildArcStart from the arc's point F and tangent T at its fixed end.
void RebuildArcStartFrom(GeoCurve* arc, const GeoPoint& F, const GeoPoint& T, int sense, const GeoPoint& X) {
  if (sense == 1) BuildArc(arc, F, Neg(T), X, true);
  else BuildArc(arc, F, T, X, false);
}
}  // namespace

void RebuildArcStart(GeoCurve* arc, double fixed, int sense, const GeoPoint& X) {
  GeoPoint F, T;
  ArcPointAt(*CurveArc(arc), fixed, &F, &T);
  RebuildArcStartFrom(arc, F, T, sense, X);
}

bool ConnectLines(GeoCurve* l1, double fixed1, double moving1, GeoCurve* l2, double moving2,
                  double fixed2) {
  GeoLine& A = *CurveLine(l1);
  GeoLine& B = *CurveLine(l2);
  GeoPoint P0 = LineAt(A, fixed1), P1 = LineAt(A, moving1), Q0 = LineAt(B, moving2), Q1 = LineAt(B, fixed2);
  GeoPoint u1 = Unit(GeoPoint{P1.x - P0.x, P1.y - P0.y}), u2 = Unit(GeoPoint{Q1.x - Q0.x, Q1.y - Q0.y});
  double cross = CrossProduct(u1, u2);
  GeoPoint X;
  double tA, tB;
  int type;
  if (std::fabs(cross) <= GeoResolution && DotProduct(u1, u2) < 0) {
    MidPoint(P1, Q0, &X);
  } else if ((std::fabs(cross) > kPlainCrossing ||
              (DotProduct(u1, u2) < 0 && std::fabs(cross) > GeoResolution)) &&
             LineLineIntersect(A, B, &tA, &tB, &X, &type, nullptr) == 1) {
    // X is the crossing of the carriers; lines turning nearly right round (a sliver's point)
    // meet there too, not on the line between their far ends, which lie beside each other.
  } else if (PointsCoincide(P1, Q0)) {
    // Ends that meet already stay where they are: the joint of a slight bend put on the line
    // between the far ends would move off the drawing by up to the bend's sag, a twentieth of a
    // millimetre between lines of 100 at a bend of 0.05 degree.
    MidPoint(P1, Q0, &X);
  } else {
    double la = PointDistance2(P0, P1), lb = PointDistance2(Q0, Q1);
    // Two zero-length lines have no length ratio: they meet halfway.
    if (la + lb <= 0) MidPoint(P1, Q0, &X);
    else LerpPoints(P0, Q1, la / (la + lb), &X);
  }
  RefitLine(&A, P0, X, fixed1, moving1);
  RefitLine(&B, X, Q1, moving2, fixed2);
  return true;
}

bool ConnectLineArc(GeoCurve* line, double fixedL, double movingL, int senseL, GeoCurve* arc,
                    double movingA, double fixedA, int senseA) {
  const GeoArc& g = *CurveArc(arc);
  if (g.collapsed) return false;
  GeoLine& L = *CurveLine(line);
  GeoPoint P0 = LineAt(L, fixedL), P1 = LineAt(L, movingL);
  const GeoPoint D{L.x2 - L.x1, L.y2 - L.y1};
  // The line's unit direction, made only where it is used.
  GeoPoint d;
  bool haveUnit = false;
  auto unitDirection = [&] {
    if (!haveUnit) {
      d = Unit(D);
      if (senseL == -1) d = Neg(d);
      haveUnit = true;
    }
    return d;
  };
  // The arc's tangent at its moving end only decides whether the two cross plainly; its sense
  // does not change the size of the cross product.
  GeoPoint T, movingTangent, F, fixedTangent;
  ArcPointAt(g, movingA, &T, &movingTangent);
  ArcPointAt(g, fixedA, &F, &fixedTangent);
  GeoPoint p[kMaxArcResults];
  int ty[kMaxArcResults];
  GeoPoint X;
  bool refit = true;
  // Ends that meet to the resolution stay at the line's end: a tiny arc's tangent, read from a
  // chord a few thousand rounding steps long, can call a tangent joint a crossing, whose place
  // is lost (a line touching a circle of radius r stays within the rounding e of it for
  // sqrt(2 r e) either way), and the arc rebuilt to that place turned the long way round.
  const bool met = PointDistance2(T, P1) <= GeoResolution;
  if (T.x == P1.x && T.y == P1.y && arc->start.t == 0 && arc->end.t == 1)
    return true;  // the arc is whole: nothing to rebuild
  const int plain = met ? 0 : PlainUnitCross(movingTangent, D, GeoResolution);
  const bool crosses =
      plain >= 0 ? plain == 1 : UnitCrossExceeds(movingTangent, unitDirection(), GeoResolution);
  // Only the crossing points are wanted, not their places along the line and the arc.
  if (met) {
    X = P1;
    refit = false;
  } else if (crosses && LineArcIntersect(L, g, nullptr, nullptr, p, ty, nullptr) == 2) {
    X = NearerBySum(p[0], p[1], P1, T);
  } else {
    unitDirection();
    // The unit tangent at the fixed end, as ArcPointTangent gives it.
    const GeoPoint v = Unit(senseA == -1 ? Neg(fixedTangent) : fixedTangent);
    GeoPoint diff{F.x - P0.x, F.y - P0.y};
    double Ld = DotProduct(v, d);
    if (std::fabs(Ld) < 1 - GeoResolution) {
      GeoPoint X0, X1;
      AddScaledVector(P0, d, (DotProduct(d, diff) + DotProduct(v, diff)) / (1 + Ld), &X0);
      AddScaledVector(P0, d, (DotProduct(d, diff) - DotProduct(v, diff)) / (1 - Ld), &X1);
      X = NearerBySum(X0, X1, P1, T);
    } else {
      X = P1;
      refit = false;
    }
  }
  if (refit) RefitLine(&L, P0, X, fixedL, movingL);
  // Only the line changed since: the arc's fixed end is where it was measured.
  RebuildArcStartFrom(arc, F, fixedTangent, senseA, X);
  return true;
}

int SolveTangentRadii(double A, double B, double C, double E, double Fc, double G, double H,
                      double r1[2], double r2[2]) {
  if (std::fabs(Fc) <= GeoResolution && std::fabs(G) <= GeoResolution) return 0;
  double roots[2];
  int kinds[2], n;
  double a1[2], a2[2];
  if (std::fabs(Fc) >= std::fabs(G)) {
    n = SolveQuadratic(A * G, A * H + B * G - C * Fc, B * H - E * Fc, roots, kinds);
    for (int i = 0; i < n; ++i) {
      a2[i] = roots[i];
      a1[i] = -(H + G * roots[i]) / Fc;
    }
  } else {
    n = SolveQuadratic(A * Fc, A * H - B * G + C * Fc, C * H - E * G, roots, kinds);
    for (int i = 0; i < n; ++i) {
      a1[i] = roots[i];
      a2[i] = -(H + Fc * roots[i]) / G;
    }
  }
  int kept = 0;
  for (int i = 0; i < std::max(n, 0); ++i) {
    const double e = GeoResolution;
    if (a1[i] < -e || a2[i] < -e || (a1[i] < e && a2[i] < e)) continue;
    r1[kept] = a1[i];
    r2[kept] = a2[i];
    ++kept;
  }
  return kept;
}

bool ArcArcJoin(GeoCurve* a1, double fixed1, int sense1, GeoCurve* a2, double fixed2, int sense2,
                const GeoPoint& p1m, const GeoPoint& p2m, const GeoPoint& t1m, const GeoPoint& t2m) {
  GeoPoint F1, T1, F2, T2;
  ArcPointTangent(a1, fixed1, sense1, &F1, &T1);
  ArcPointTangent(a2, fixed2, sense2, &F2, &T2);
  GeoPoint c{F2.x - F1.x, F2.y - F1.y};
  GeoPoint m = Unit(GeoPoint{(t1m.x + t2m.x) / 2, (t1m.y + t2m.y) / 2});
  GeoPoint w1{-T1.y, T1.x}, w2{-T2.y, T2.x};
  if (CurveArc(a1)->bulge < 0) w1 = Neg(w1);
  if (CurveArc(a2)->bulge < 0) w2 = Neg(w2);
  double r1[2], r2[2];
  int n = SolveTangentRadii(1 + DotProduct(w1, w2), DotProduct(c, w1), -DotProduct(c, w2),
                            -0.5 * DotProduct(c, c), -DotProduct(w1, m), DotProduct(w2, m),
                            DotProduct(c, m), r1, r2);
  GeoPoint X;
  MidPoint(p1m, p2m, &X);
  if (n == 0) {
    const GeoArc& big = ArcRadius(*CurveArc(a1)) > ArcRadius(*CurveArc(a2)) ? *CurveArc(a1) : *CurveArc(a2);
    GeoPoint C;
    ArcCentre(big, &C);
    GeoPoint v{X.x - C.x, X.y - C.y};
    double len = VectorLength(v);
    if (len > 0) AddScaledVector(C, v, ArcRadius(big) / len, &X);
  } else {
    GeoPoint cand[2];
    for (int i = 0; i < n; ++i) {
      double s = r1[i] + r2[i];
      cand[i] = GeoPoint{(r2[i] * F1.x + r1[i] * F2.x + r1[i] * r2[i] * (w1.x + w2.x)) / s,
                         (r2[i] * F1.y + r1[i] * F2.y + r1[i] * r2[i] * (w1.y + w2.y)) / s};
    }
    if (n == 1) cand[1] = X;
    double s0 = PointDistance2(p1m, cand[0]) + PointDistance2(p2m, cand[0]);
    double s1 = PointDistance2(p1m, cand[1]) + PointDistance2(p2m, cand[1]);
    X = s1 < s0 ? cand[1] : cand[0];
  }
  RebuildArcEnd(a1, fixed1, sense1, X);
  RebuildArcStart(a2, fixed2, sense2, X);
  return true;
}

bool ConnectArcArc(GeoCurve* a1, double fixed1, double moving1, int sense1, GeoCurve* a2,
                   double moving2, double fixed2, int sense2) {
  if (CurveArc(a1)->collapsed || CurveArc(a2)->collapsed) return false;
  GeoPoint p1m, t1m, p2m, t2m;
  ArcPointTangent(a1, moving1, sense1, &p1m, &t1m);
  ArcPointTangent(a2, moving2, sense2, &p2m, &t2m);
  double tA[kMaxArcResults], tB[kMaxArcResults];
  GeoPoint p[kMaxArcResults];
  int ty[kMaxArcResults];
  GeoPoint X;
  if (std::fabs(CrossProduct(t1m, t2m)) > GeoResolution &&
      ArcArcIntersect(*CurveArc(a1), *CurveArc(a2), tA, tB, p, ty, nullptr) == 2) {
    X = NearerBySum(p[0], p[1], p1m, p2m);
    // Ends that meet to the resolution, whose circles cross beyond the merge distance, meet at
    // the shorter arc's end: circles crossing at a shallow angle give the place only to the
    // square root of the rounding (ConnectLineArc).
    if (PointDistance2(p1m, p2m) <= GeoResolution && PointDistance2(X, p1m) > GeoMergeFactor * GeoTolerance)
      X = CurveLength(a1) < CurveLength(a2) ? p1m : p2m;
  } else if (DotProduct(t1m, t2m) < 0) {
    MidPoint(p1m, p2m, &X);
  } else {
    return ArcArcJoin(a1, fixed1, sense1, a2, fixed2, sense2, p1m, p2m, t1m, t2m);
  }
  RebuildArcEnd(a1, fixed1, sense1, X);
  RebuildArcStart(a2, fixed2, sense2, X);
  return true;
}

bool ConnectCurvesKeepingBoxes(GeoCurve* c1, int sense1, GeoCurve* c2, int sense2, bool* Joined) {
  *Joined = false;
  auto isLA = [](const GeoCurve* c) { return c->kind == kCurveLine || c->kind == kCurveArc; };
  if (!isLA(c1) || !isLA(c2)) return false;
  double fixed1 = sense1 == 1 ? c1->start.t : c1->end.t, moving1 = sense1 == 1 ? c1->end.t : c1->start.t;
  double moving2 = sense2 == 1 ? c2->start.t : c2->end.t, fixed2 = sense2 == 1 ? c2->end.t : c2->start.t;
  bool ok;
  if (c1->kind == kCurveLine && c2->kind == kCurveLine)
    ok = ConnectLines(c1, fixed1, moving1, c2, moving2, fixed2);
  else if (c1->kind == kCurveLine)
    ok = ConnectLineArc(c1, fixed1, moving1, sense1, c2, moving2, fixed2, sense2);
  else if (c2->kind == kCurveLine)
    ok = ConnectLineArc(c2, fixed2, moving2, -sense2, c1, moving1, fixed1, -sense1);
  else
    ok = ConnectArcArc(c1, fixed1, moving1, sense1, c2, moving2, fixed2, sense2);
  for (GeoCurve* c : {c1, c2}) {
    if (c->kind == kCurveArc) {
      c->start = CurveParam{0, 0};
      c->end = CurveParam{1, 0};
    }
  }
  *Joined = ok;
  return true;
}

bool ConnectCurves(GeoCurve* c1, int sense1, GeoCurve* c2, int sense2) {
  bool joined;
  if (!ConnectCurvesKeepingBoxes(c1, sense1, c2, sense2, &joined)) return false;
  UpdateCurveBox(c1);
  UpdateCurveBox(c2);
  return joined;
}

namespace {
// Moves one end of the trimmed range to p, the other end staying where it is.
GeoCurve* MoveCurveEndPoint(GeoCurve* c, const GeoPoint& p, bool atStart) {
  double keep = atStart ? c->end.t : c->start.t;
  GeoPoint other;
  if (c->kind == kCurveLine) other = LineAt(*CurveLine(c), keep);
  else if (c->kind == kCurveArc) ArcPointAt(*CurveArc(c), keep, &other, nullptr);
  const GeoPoint& A = atStart ? p : other;
  const GeoPoint& B = atStart ? other : p;
  if (c->kind == kCurveLine) RefitLine(CurveLine(c), A, B, c->start.t, c->end.t);
  else if (c->kind == kCurveArc) RefitArc(CurveArc(c), A, B, c->start.t, c->end.t);
  UpdateCurveBox(c);
  return c;
}
}  // namespace

GeoCurve* MoveCurveStart(GeoCurve* c, const GeoPoint& p) { return MoveCurveEndPoint(c, p, true); }
GeoCurve* MoveCurveEnd(GeoCurve* c, const GeoPoint& p) { return MoveCurveEndPoint(c, p, false); }

bool NormaliseCurveList(GeoList* list) {
  bool changed = false;
  for (GeoListNode* n = ListFirst(list); n;) {
    GeoListNode* next = ListNext(n);
    auto* c = static_cast<GeoCurve*>(ListData(n));
    if (c->kind == kCurveArc && std::fabs(c->start.t) <= GeoTolerance &&
        std::fabs(c->end.t - 2) <= GeoTolerance) {
      SetCurveEndT(c, 1);
      if (GeoCurve* comp = NewComplementArcCurve(c)) {
        if (!ListInsertAfter(list, n, comp)) FreeCurve(comp);
      }
      changed = true;
    } else if (c->kind == kCurvePcurve) {
      bool all = true;
      for (int i = 0;; ++i) {
        GeoCurve* stretch = ExplodePcurveSegment(c, i);
        if (!stretch) break;
        if (!ListInsertBefore(list, n, stretch)) {
          FreeCurve(stretch);
          all = false;
          break;
        }
      }
      // Only a fully exploded polyline is replaced by its stretches.
      if (all) {
        ListRemoveNode(list, n);
        FreeCurve(c);
        changed = true;
      }
    }
    n = next;
  }
  return changed;
}

}  // namespace orvel
