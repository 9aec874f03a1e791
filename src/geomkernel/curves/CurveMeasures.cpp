// Curve measures and ray crossings of line and arc pieces.
#include "geomkernel/curves/CurveMeasures.h"

#include <algorithm>
#include <cmath>

#include "geomkernel/curves/CurveSupport.h"
#include "geomkernel/curves/GeoArc.h"
#include "geomkernel/curves/GeoLine.h"
#include "geomkernel/numerics/BulgeFormulas.h"
#include "geomkernel/numerics/GeoSolvers.h"
#include "geomkernel/numerics/GeoTolerance.h"

namespace orvel {

namespace {

// Times GeoTolerance: a curve touching a ray this far behind its start still holds the start.
constexpr double kBehindRayTolerances = 10;
// Times GeoTolerance: an arc no higher than this over its chord is flattened to its chord.
constexpr double kFlatArcTolerances = 2;

const GeoLine& LineOf(const GeoCurve* c) { return *static_cast<const GeoLine*>(c->geometry); }
const GeoArc& ArcOf(const GeoCurve* c) { return *static_cast<const GeoArc*>(c->geometry); }

// One bulge-arc piece of an arc curve: a full circle's range past t = 1 lies on the
// complementary half at t - 1; `offset` is what to add to get back to the curve's parameter.
struct ArcPiece {
  BulgeArc arc;
  double a, b;
  double offset;
};

// Splits an arc curve's range into its pieces on the stored and complementary half.
int ArcPieces(const GeoCurve* c, ArcPiece out[2]) {
  const GeoArc& g = ArcOf(c);
  double a = c->start.t, b = c->end.t;
  int n = 0;
  if (a < 1 - GeoResolution || b <= 1 + GeoResolution) {
    out[n].arc = g;
    out[n].a = a;
    out[n].b = std::min(b, 1.0);
    out[n].offset = 0;
    ++n;
  }
  if (b > 1 + GeoResolution) {
    BulgeArc comp;
    if (ComplementBulgeArc(g, &comp)) {
      out[n].arc = comp;
      out[n].a = std::max(a - 1, 0.0);
      out[n].b = b - 1;
      out[n].offset = 1;
      ++n;
    }
  }
  return n;
}

GeoPoint ArcPoint(const BulgeArc& arc, double t) {
  GeoPoint p{0, 0};
  BulgeArcEvaluate(arc, t, &p, nullptr);
  return p;
}

// Ray towards +x: a line from (x1, y1) to (x2, y2) over a..b.
int LineRay(double x1, double y1, double x2, double y2, double a, double b, const GeoPoint& P,
            bool flag) {
  const double tol = GeoTolerance, res = GeoResolution;
  GeoPoint A = std::fabs(a) <= res ? GeoPoint{x1, y1}
                                   : GeoPoint{x1 + a * (x2 - x1), y1 + a * (y2 - y1)};
  GeoPoint B = std::fabs(b - 1) <= res ? GeoPoint{x2, y2}
                                       : GeoPoint{x1 + b * (x2 - x1), y1 + b * (y2 - y1)};
  const int on = flag ? kRayOnCurve : 0;
  double xlo = P.x - tol, ylo = P.y - tol, yhi = P.y + tol;
  if ((std::fabs(P.x - A.x) <= tol && std::fabs(P.y - A.y) <= tol) ||
      (std::fabs(P.x - B.x) <= tol && std::fabs(P.y - B.y) <= tol))
    return on;
  if ((A.y > yhi && B.y > yhi) || (A.y < ylo && B.y < ylo) || (A.x < xlo && B.x < xlo)) return 0;
  if (std::fabs(B.y - A.y) <= tol) {
    bool al = A.x <= xlo, bl = B.x <= xlo;
    if (al && bl) return 0;
    if (al != bl) return on;
    return kRayAmbiguous;
  }
  double s = (P.y - y1) / (y2 - y1);
  if (std::fabs(s - a) <= res || std::fabs(s - b) <= res) return kRayAmbiguous;
  if (s < a || s > b) return 0;
  double X = x1 + s * (x2 - x1);
  if (X <= xlo) return 0;
  if (X < P.x + tol) return on;
  return 1;
}

// Whether P lies on one of the two crossings of the ray with the piece that the solver, at a
// coarse resolution, merged into one touch: two crossings some 1e-3 of the parameter apart pass
// its double-root test at resolution 1e-6, and the merged root then lies beside P. The quadratic
// in Bernstein form c0, c1, c2 is solved here without that test.
bool OnMergedTouch(double c0, double c1, double c2, const BulgeArc& arc, double a, double b,
                   const GeoPoint& P) {
  const double tol = GeoTolerance, res = GeoResolution;
  const double qa = c0 - 2 * c1 + c2, qh = c1 - c0;  // qa t^2 + 2 qh t + c0
  const double D = qh * qh - qa * c0;
  if (D < 0) return false;
  const double q = -(qh + std::copysign(std::sqrt(D), qh));
  double roots[2];
  int n = 0;
  if (q != 0) roots[n++] = c0 / q;
  if (qa != 0) roots[n++] = q / qa;
  for (int i = 0; i < n; ++i) {
    const double t = roots[i];
    if (t < a - res || t > b + res) continue;
    const double dx = ArcPoint(arc, t).x - P.x;
    if (dx <= tol && dx >= -kBehindRayTolerances * tol) return true;
  }
  return false;
}

// Ray towards +x against one bulge-arc piece a..b.
int BulgePieceRay(const BulgeArc& arc, double a, double b, const GeoPoint& P, bool flag) {
  const double tol = GeoTolerance, res = GeoResolution;
  double b0 = arc.bulge, g = 1 + b0 * b0;
  double c0 = g * (arc.y1 - P.y);
  double c1 = 0.5 * (1 - b0 * b0) * (arc.y1 + arc.y2 - 2 * P.y) - b0 * (arc.x2 - arc.x1);
  double c2 = g * (arc.y2 - P.y);
  if ((c0 >= tol && c1 >= tol && c2 >= tol) || (c0 <= -tol && c1 <= -tol && c2 <= -tol)) return 0;
  double roots[2];
  int kinds[2];
  int n = SolveBezierQuadratic(c0, c1, c2, roots, kinds);
  if (n <= 0) return 0;
  int sum = 0;
  for (int i = 0; i < 2 && kinds[i] != 0; ++i) {
    double t = roots[i];
    if (kinds[i] == 2 && flag && OnMergedTouch(c0, c1, c2, arc, a, b, P)) return kRayOnCurve;
    if (t < a - res || t > b + res) continue;
    double X = ArcPoint(arc, t).x;
    if (X - P.x > tol) {
      if (std::fabs(t - a) <= res || std::fabs(t - b) <= res) return kRayAmbiguous;
      sum += kinds[i];
    } else if (X - P.x >= -kBehindRayTolerances * tol && flag) {
      return kRayOnCurve;
    }
  }
  return sum;
}

// A collapsed arc is a single point C. A point at C is on the curve; a point whose ray runs
// through C is ambiguous (another direction decides), so a loop's sum keeps its parity meaning.
int CollapsedRay(const GeoPoint& C, const GeoPoint& P, bool flag) {
  const double tol = GeoTolerance;
  if (std::fabs(C.y - P.y) > tol || C.x < P.x - tol) return 0;
  if (std::fabs(C.x - P.x) <= tol) return flag ? kRayOnCurve : 0;
  return kRayAmbiguous;
}

GeoPoint ArcCentreOf(const BulgeArc& a) {
  GeoPoint c{0, 0};
  BulgeArcCentre(a, &c);
  return c;
}

// Crossings with the curve already in ray coordinates (ray towards +x from P).
int RayCrossingsNoBox(const GeoCurve* c, const GeoLine* line, const GeoArc* arc, const GeoPoint& P,
                      bool flag) {
  if (line) return LineRay(line->x1, line->y1, line->x2, line->y2, c->start.t, c->end.t, P, flag);
  if (arc->collapsed) return CollapsedRay(ArcCentreOf(*arc), P, flag);
  ArcPiece pieces[2];
  GeoCurve tmp = *c;
  tmp.geometry = const_cast<GeoArc*>(arc);
  int n = ArcPieces(&tmp, pieces);
  int sum = 0;
  for (int i = 0; i < n; ++i) {
    int r = BulgePieceRay(pieces[i].arc, pieces[i].a, pieces[i].b, P, flag);
    if (r < 0) return r;
    sum += r;
  }
  return sum;
}

// Arcs within this bulge take their area as a triangle and a segment (see BulgePieceArea).
constexpr double kFlatAreaBulge = 0.01;

// The parts of an arc's area integral that do not depend on the parameter, worked out once for
// both ends of a piece.
struct AtanAreaTerms {
  double b0, C, D, E, cc, EminusD, twoS, twoSS;
};

AtanAreaTerms AtanAreaTermsOf(const BulgeArc& arc, const GeoPoint& q) {
  double x1 = arc.x1 - q.x, y1 = arc.y1 - q.y, x2 = arc.x2 - q.x, y2 = arc.y2 - q.y;
  double b0 = arc.bulge;
  double C = x1 * y2 - y1 * x2;
  double D = (x2 - x1) * x1 + (y2 - y1) * y1;
  double E = (x2 - x1) * x2 + (y2 - y1) * y2;
  double s = 2 * b0 / (1 + b0 * b0);
  double cc = (1 - b0 * b0) / (1 + b0 * b0);
  return AtanAreaTerms{b0, C, D, E, cc, E - D, 2 * s, 2 * s * s};
}

double AtanAreaAt(double t, const AtanAreaTerms& k) {
  const double cc = k.cc, D = k.D, E = k.E;
  double m = 1 - t;
  double W = m * m + t * t + 2 * cc * t * m;
  return 0.5 * ((t - 0.5) * k.C / W + std::atan((2 * t - 1) * k.b0) * k.EminusD / k.twoSS -
                (D * m * (cc * m + t) + E * t * (cc * t + m)) / (k.twoS * W));
}

double BulgePieceArea(const BulgeArc& arc, double a, double b, const GeoPoint& q) {
  if (std::fabs(arc.bulge) <= GeoResolution) {
    double x1 = arc.x1 - q.x, y1 = arc.y1 - q.y, x2 = arc.x2 - q.x, y2 = arc.y2 - q.y;
    return 0.5 * (b - a) * (x1 * y2 - y1 * x2);
  }
  if (std::fabs(arc.bulge) <= kFlatAreaBulge) {
    // The integral's terms grow as 1 / bulge and cancel: the triangle from q to the piece's
    // ends and the segment between its chord and it, R^2 (w - sin w) / 2 for its sweep w by
    // the series of w - sin w, exact to the rounding below this bulge.
    GeoPoint P, Q;
    BulgeArcEvaluate(arc, a, &P, nullptr);
    BulgeArcEvaluate(arc, b, &Q, nullptr);
    const double bp = SubArcBulge(arc.bulge, a, b), w = 4 * std::atan(bp), w2 = w * w;
    const double L2 = PointDistanceSquared(P, Q), R2 = L2 * (1 + bp * bp) * (1 + bp * bp) / 16;
    const double wMinusSin = w * w2 / 6 * (1 - w2 / 20 * (1 - w2 / 42 * (1 - w2 / 72)));
    return 0.5 * ((P.x - q.x) * (Q.y - q.y) - (P.y - q.y) * (Q.x - q.x)) +
           (bp == 0 ? 0 : 0.5 * wMinusSin * R2 / (bp * bp));
  }
  const AtanAreaTerms k = AtanAreaTermsOf(arc, q);
  return AtanAreaAt(b, k) - AtanAreaAt(a, k);
}

}  // namespace

int CurveRayCrossings(const GeoCurve* c, const GeoPoint& P, bool flag) {
  if (!c || (!IsLineCurve(c) && !IsArcCurve(c))) return 0;
  const double tol = GeoTolerance;
  if (P.x - tol > c->box.xmax || P.y - tol > c->box.ymax || P.y + tol < c->box.ymin) return 0;
  if (IsLineCurve(c)) return RayCrossingsNoBox(c, &LineOf(c), nullptr, P, flag);
  return RayCrossingsNoBox(c, nullptr, &ArcOf(c), P, flag);
}

int CurveRayCrossingsAtAngle(const GeoCurve* c, const GeoPoint& P, double cs, double sn, bool flag) {
  if (!c || (!IsLineCurve(c) && !IsArcCurve(c))) return 0;
  // Turn the geometry about P by -theta so that the ray runs towards +x.
  if (IsLineCurve(c)) {
    const GeoLine& g = LineOf(c);
    GeoPoint p1{g.x1, g.y1}, p2{g.x2, g.y2};
    RotatePointCS(p1, P, cs, -sn, &p1);
    RotatePointCS(p2, P, cs, -sn, &p2);
    GeoLine r{p1.x, p1.y, p2.x, p2.y};
    return RayCrossingsNoBox(c, &r, nullptr, P, flag);
  }
  GeoArc r = ArcOf(c);
  GeoPoint p1{r.x1, r.y1}, p2{r.x2, r.y2};
  RotatePointCS(p1, P, cs, -sn, &p1);
  RotatePointCS(p2, P, cs, -sn, &p2);
  r.x1 = p1.x;
  r.y1 = p1.y;
  r.x2 = p2.x;
  r.y2 = p2.y;
  return RayCrossingsNoBox(c, nullptr, &r, P, flag);
}

double CurveSignedArea(const GeoCurve* c, const GeoPoint* ref) {
  GeoPoint q = ref ? *ref : GeoPoint{0, 0};
  if (IsLineCurve(c)) {
    const GeoLine& g = LineOf(c);
    double x1 = g.x1 - q.x, y1 = g.y1 - q.y, x2 = g.x2 - q.x, y2 = g.y2 - q.y;
    return 0.5 * (c->end.t - c->start.t) * (x1 * y2 - y1 * x2);
  }
  if (!IsArcCurve(c) || ArcOf(c).collapsed) return 0;
  ArcPiece pieces[2];
  int n = ArcPieces(c, pieces);
  double sum = 0;
  for (int i = 0; i < n; ++i) sum += BulgePieceArea(pieces[i].arc, pieces[i].a, pieces[i].b, q);
  return sum;
}

bool CurveRightmostPoint(const GeoCurve* c, double* xmax, CurveParam* param) {
  if (!c || c->box.xmax < *xmax) return false;
  const double res = GeoResolution, tol = GeoTolerance;
  if (IsLineCurve(c)) {
    const GeoLine& g = LineOf(c);
    double a = c->start.t, b = c->end.t;
    double ax = std::fabs(a) <= res ? g.x1 : g.x1 + a * (g.x2 - g.x1);
    double bx = std::fabs(b - 1) <= res ? g.x2 : g.x1 + b * (g.x2 - g.x1);
    double x = ax >= bx ? ax : bx;
    double t = ax >= bx ? a : b;
    if (x > *xmax) {
      *xmax = x;
      *param = MakeParam(t, 1);
      return true;
    }
    return false;
  }
  if (!IsArcCurve(c)) return false;
  const GeoArc& g = ArcOf(c);
  if (g.collapsed) {
    GeoPoint C = ArcCentreOf(g);
    if (C.x > *xmax) {
      *xmax = C.x;
      *param = MakeParam(c->start.t, static_cast<int>(c->start.t));
      return true;
    }
    return false;
  }
  ArcPiece pieces[2];
  int n = ArcPieces(c, pieces);
  bool found = false;
  double bestX = 0, bestT = 0;
  for (int i = 0; i < n; ++i) {
    const ArcPiece& pc = pieces[i];
    double cx, ct;
    if (std::fabs(pc.arc.bulge) <= res / kFlatBulgeDivisor) {
      GeoPoint A = ArcPoint(pc.arc, pc.a), B = ArcPoint(pc.arc, pc.b);
      if (A.x >= B.x) { cx = A.x; ct = pc.a; } else { cx = B.x; ct = pc.b; }
    } else {
      GeoPoint C = ArcCentreOf(pc.arc);
      double R = BulgeArcRadius(pc.arc);
      GeoPoint Q{C.x + R, C.y};
      double t;
      GeoPoint proj;
      if (BulgeArcParamOfPoint(pc.arc, Q, &t, &proj) && t >= pc.a && t <= pc.b) {
        cx = proj.x;
        ct = t;
      } else {
        GeoPoint A = ArcPoint(pc.arc, pc.a), B = ArcPoint(pc.arc, pc.b);
        if (A.x + tol > B.x) { cx = A.x; ct = pc.a; } else { cx = B.x; ct = pc.b; }
      }
    }
    ct += pc.offset;
    if (!found || cx > bestX) {
      found = true;
      bestX = cx;
      bestT = ct;
    }
  }
  if (!found || bestX < *xmax + tol) return false;
  *xmax = bestX;
  *param = MakeParam(bestT, static_cast<int>(bestT));
  return true;
}

double CurveSize(const GeoCurve* c) {
  if (IsLineCurve(c)) {
    return LineLength(LineOf(c), c->start.t, c->end.t);
  }
  if (!IsArcCurve(c)) return -1;
  GeoPoint A, B, M;
  CurveEvalPoint(c, c->start, &A);
  CurveEvalPoint(c, c->end, &B);
  CurveParam mid = MakeParam((c->start.t + c->end.t) / 2, 0);
  CurveEvalPoint(c, mid, &M);
  GeoPoint chordMid;
  MidPoint(A, B, &chordMid);
  return std::max(PointDistance2(A, B), PointDistance2(chordMid, M));
}

bool IsCurveShort(GeoCurve* c, double d) {
  // A length plainly over d needs no exact measure.
  double e;
  if (IsLineCurve(c)) {
    const GeoLine& l = LineOf(c);
    const double span = c->end.t - c->start.t;
    if (span > 0 && EstimatePointDistance({l.x1, l.y1}, {l.x2, l.y2}, &e) &&
        e * span * (1 - kRelativeRounding) > d)
      return false;
    return LineLength(l, c->start.t, c->end.t) <= d;
  }
  if (!IsArcCurve(c)) return false;
  auto* g = static_cast<GeoArc*>(c->geometry);
  if (c->end.t > 1 + GeoResolution) return false;  // a piece across a full circle's seam
  // The whole stored half: the sub-arc's ends are the arc's own (its formula at 0 and 1 gives
  // them, but for the sign of a zero, or fails where the ends are not finite, and then a long
  // chord is not short either).
  if (c->start.t == 0 && c->end.t == 1 &&
      EstimatePointDistance({g->x1, g->y1}, {g->x2, g->y2}, &e) && e * (1 - kRelativeRounding) > d)
    return false;
  BulgeArc sub;
  BulgeSubArc(*g, c->start.t, c->end.t, &sub);
  if (EstimatePointDistance({sub.x1, sub.y1}, {sub.x2, sub.y2}, &e) &&
      e * (1 - kRelativeRounding) > d)
    return false;
  double L = std::hypot(sub.x2 - sub.x1, sub.y2 - sub.y1);
  if (L > d) return false;
  double bs = sub.bulge;
  double h = L * std::fabs(bs);
  if (h <= (1 - bs * bs) * GeoTolerance) return true;
  if (h <= kFlatArcTolerances * GeoTolerance) {
    g->bulge = 0;
    UpdateCurveBox(c);
  }
  return false;
}

int ArcHullPolygon(const GeoCurve* c, int n, GeoPoint* out) {
  if (!IsArcCurve(c)) return 0;
  BulgeArc sub;
  BulgeSubArc(ArcOf(c), std::min(c->start.t, 1.0), std::min(c->end.t, 1.0), &sub);
  double b0 = sub.bulge;
  if (n == 3 && std::fabs(b0) >= 1 - GeoResolution) n = 4;
  if (n != 3) n = 4;
  GeoPoint S{sub.x1, sub.y1}, E{sub.x2, sub.y2};
  GeoPoint d{E.x - S.x, E.y - S.y};
  GeoPoint rot{d.y, -d.x};
  out[0] = S;
  if (n == 3) {
    double k = b0 / (1 - b0 * b0);
    out[1] = GeoPoint{(S.x + E.x) / 2 + k * rot.x, (S.y + E.y) / 2 + k * rot.y};
    out[2] = E;
  } else {
    double f = (1 - b0 * b0) / 4;
    out[1] = GeoPoint{S.x + f * d.x + b0 / 2 * rot.x, S.y + f * d.y + b0 / 2 * rot.y};
    out[2] = GeoPoint{E.x - f * d.x + b0 / 2 * rot.x, E.y - f * d.y + b0 / 2 * rot.y};
    out[3] = E;
  }
  return n;
}

int CurveSegmentCount(const GeoCurve* c, double t0, double t1, double eps) {
  if (!c) return 0;
  if (std::fabs(t1 - t0) <= GeoResolution || IsLineCurve(c)) return 1;
  if (!IsArcCurve(c)) return 0;
  const GeoArc& g = ArcOf(c);
  if (g.collapsed) return 0;
  GeoCurve range = *c;
  range.start.t = std::min(t0, t1);
  range.end.t = std::max(t0, t1);
  ArcPiece pieces[2];
  int np = ArcPieces(&range, pieces);
  int total = 0;
  for (int i = 0; i < np; ++i) {
    const BulgeArc& a = pieces[i].arc;
    double cb = SubArcBulge(a.bulge, pieces[i].a, pieces[i].b);
    double phi = 4 * std::atan(cb);
    double m = std::hypot(a.x2 - a.x1, a.y2 - a.y1);
    if (m <= GeoTolerance) {
      total += 1;
      continue;
    }
    int n;
    if (0.5 * eps >= std::fabs(cb) * m) {
      n = static_cast<int>(std::sqrt(std::fabs(phi) * 0.5 * (cb * cb + 1) * m / eps) + 1);
    } else {
      double q = std::sqrt(2 * std::fabs(cb) * eps / ((cb * cb + 1) * m));
      double u = q > 1 ? M_PI / 2 : std::asin(q);
      n = static_cast<int>(std::fabs(phi) * 0.5 / u + 1);
    }
    total += n;
  }
  return total;
}

}  // namespace orvel
