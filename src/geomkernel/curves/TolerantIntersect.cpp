// Tolerant intersection kernels.
#include "geomkernel/curves/TolerantIntersect.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "geomkernel/curves/ArcIntersect.h"
#include "geomkernel/curves/CurveIntersect.h"
#include "geomkernel/numerics/GeoList.h"
#include "geomkernel/numerics/GeoTolerance.h"

namespace orvel {

namespace {
struct Results {
  double* t1;
  double* t2;
  GeoPoint* pts;
  int* types;
  int n = 0;
  void Add(double a, double b, const GeoPoint& p, int type) {
    if (n >= kTolerantMaxResults) return;
    t1[n] = a;
    t2[n] = b;
    pts[n] = p;
    types[n] = type;
    ++n;
  }
};

GeoPoint TolerantLineAt(const GeoLine& l, double t) {
  return GeoPoint{l.x1 + t * (l.x2 - l.x1), l.y1 + t * (l.y2 - l.y1)};
}

int SameLineOverlap(const GeoLine& l1, double a, double b, double c, double e, Results* r) {
  double lo1 = std::min(a, b), hi1 = std::max(a, b), lo2 = std::min(c, e), hi2 = std::max(c, e);
  if (std::fabs(hi1 - lo2) <= GeoResolution) {
    r->Add(hi1, lo2, TolerantLineAt(l1, lo2), -2);
  } else if (std::fabs(lo1 - hi2) <= GeoResolution) {
    r->Add(lo1, hi2, TolerantLineAt(l1, lo1), -2);
  } else if (hi1 < lo2 || hi2 < lo1) {
    return 0;
  } else {
    double lo = std::max(lo1, lo2), hi = std::min(hi1, hi2);
    r->Add(lo, lo, TolerantLineAt(l1, lo), -2);
    r->Add(hi, hi, TolerantLineAt(l1, hi), -2);
  }
  return r->n;
}

int CollinearOverlap(const GeoLine& l1, double a, double b, const GeoLine& l2, double c, double e,
                     Results* r) {
  return r->n = LineLineOverlap(l1, a, b, l2, c, e, r->t1, r->t2, r->pts, r->types);
}

// At a right turn between two runs of an offset, the two pieces overlap a little past their
// joint and cross just before it. Where they meet at an angle too small for the crossing to be
// placed (its place along the lines is lost in the rounding of the coordinates), the crossing
// is taken at the end of line 2 that lies on line 1 within the tolerance: missed, it left the
// pieces apart by the offset distance times the angle, and the trace broke there.
int JointEndOnLine(const GeoLine& l1, double a, double b, const GeoLine& l2, double c, double e, Results* r) {
  for (double t2 : {c, e}) {
    const GeoPoint P = TolerantLineAt(l2, t2);
    GeoPoint foot;
    const double t1 = ProjectPointOnLine(l1, P, &foot);
    if (a - GeoResolution < t1 && t1 < b + GeoResolution && PointsCoincide(P, foot)) {
      r->Add(t1, t2, P, 1);
      return r->n;
    }
  }
  return 0;
}

// An end of arc X (over x0..x1) that lies on arc Y within the tolerance, added as their crossing
// with arc 1's parameter first; false where neither end does.
bool ArcEndOnArc(const GeoArc& X, double x0, double x1, const GeoArc& Y, double y0, double y1, bool xFirst,
                 Results* r) {
  for (double tx : {x0, x1}) {
    GeoPoint P, foot;
    double ty;
    ArcPointAt(X, tx, &P, nullptr);
    if (ProjectPointOnArc(Y, y0, y1, P, &ty, &foot) && PointsCoincide(P, foot)) {
      if (xFirst) r->Add(tx, ty, P, 1);
      else r->Add(ty, tx, P, 1);
      return true;
    }
  }
  return false;
}

// JointEndOnLine for two arcs: the offset circles of arcs meeting almost tangentially (ends
// wobbling by a nanometre) cross where the rounding of their nearly equal circles loses it.
// Circles within the tolerance of touching meet at one point, which can lie just past either
// arc's end while that end lies on the other arc within the tolerance: both arcs' ends are asked.
int JointEndOnArc(const GeoArc& A, double a, double b, const GeoArc& B, double c, double e, Results* r) {
  return ArcEndOnArc(B, c, e, A, a, b, false, r) || ArcEndOnArc(A, a, b, B, c, e, true, r) ? r->n : 0;
}

// Whether two arcs' circles are plainly not one: apart (each centre outside the other circle,
// as two corner rounds of parts meeting at a neck) or of radii a factor 2 apart. Circles all but
// one (arcs of a wobbling circle) would take every end lying on the other for a touch.
bool PlainlyTwoCircles(const GeoArc& A, const GeoArc& B) {
  GeoPoint ca, cb;
  BulgeArcCentre(A, &ca);
  BulgeArcCentre(B, &cb);
  const double d = PointDistance2(ca, cb), ra = BulgeArcRadius(A), rb = BulgeArcRadius(B);
  return (d >= ra && d >= rb) || std::fmax(ra, rb) >= 2 * std::fmin(ra, rb);
}

// Circles all but one (centres a few tolerances to micrometres apart, as the shrunk outline's
// round at a corner and a hole's grown round at the same corner) cross at so small an angle
// that the rounding of their radii moves the crossing far along them, here from within one
// arc to past the other's end. Where that end lies on the first arc within the tolerance, the
// two run together there and the end is their meeting: missed, the hole was dropped. Runs of
// one offset are not asked: theirs meet so at joints, which their own ends already make.
int CrossingPastEnd(const GeoArc& A, double a, double b, const GeoArc& B, double c, double e, const double* ta,
                    const double* tb, const GeoPoint* p, int n, Results* r) {
  const double res = GeoResolution;
  // The end nearer the crossing: its parameter, past the end, may have run round the circle.
  auto nearEnd = [](const GeoArc& X, double x0, double x1, const GeoPoint& at) {
    GeoPoint P0, P1;
    ArcPointAt(X, x0, &P0, nullptr);
    ArcPointAt(X, x1, &P1, nullptr);
    return PointDistance2(P0, at) <= PointDistance2(P1, at) ? x0 : x1;
  };
  for (int i = 0; i < n; ++i) {
    const bool onA = a - res <= ta[i] && ta[i] <= b + res, onB = c - res <= tb[i] && tb[i] <= e + res;
    if (onA && !onB) {
      const double end = nearEnd(B, c, e, p[i]);
      if (ArcEndOnArc(B, end, end, A, a, b, false, r)) return r->n;
    } else if (onB && !onA) {
      const double end = nearEnd(A, a, b, p[i]);
      if (ArcEndOnArc(A, end, end, B, c, e, true, r)) return r->n;
    }
  }
  return 0;
}

bool InsideUnit(double lo, double hi) { return lo >= -GeoResolution && hi <= 1 + GeoResolution; }

int CoincidentArcOverlap(const GeoArc& A, double a, double b, const GeoArc& B, double c, double e,
                         Results* r) {
  const double res = GeoResolution;
  auto full = [res](double lo, double hi) { return std::fabs(lo) <= res && std::fabs(hi - 2) <= res; };
  bool full1 = full(a, b), full2 = full(c, e);
  auto typeOf = [&](double t, double lo, double hi) {
    return full1 || full2 || (std::fabs(t - lo) > res && std::fabs(t - hi) > res) ? -2 : -1;
  };
  auto isNew = [&](double t1, double t2) {
    auto same = [res](double x, double y) {
      double d = std::fabs(x - y);
      return d <= res || std::fabs(d - 2) <= res;
    };
    for (int i = 0; i < r->n; ++i)
      if (same(r->t1[i], t1) && same(r->t2[i], t2)) return false;
    return true;
  };
  auto offer = [&](double t1, double t2, const GeoPoint& p, int type) {
    if (type == -1 && !isNew(t1, t2)) return;
    r->Add(t1, t2, p, type);
  };
  int firstTwo = 0;
  for (double ta : {a, b}) {
    GeoPoint p;
    double t;
    ArcPointAt(A, ta, &p, nullptr);
    if (!ProjectPointOnArc(B, c, e, p, &t, nullptr)) continue;
    offer(ta, t, p, typeOf(t, c, e));
    ++firstTwo;
  }
  if (full1 && full2 && firstTwo == 2) return r->n;
  for (double tb : {c, e}) {
    GeoPoint p;
    double t;
    ArcPointAt(B, tb, &p, nullptr);
    if (!ProjectPointOnArc(A, a, b, p, &t, nullptr)) continue;
    offer(t, tb, p, typeOf(t, a, b));
  }
  if (r->n == 2 && r->types[0] == -1 && r->types[1] == -1 && std::fabs(r->t1[0] - a) <= res &&
      std::fabs(r->t2[0] - c) <= res && std::fabs(r->t1[1] - b) <= res &&
      std::fabs(r->t2[1] - e) <= res)
    r->types[0] = r->types[1] = -2;
  return r->n;
}

// Keeps results inside both widened ranges, in order.
int Filter(Results* r, double a, double b, double c, double e) {
  int k = 0;
  for (int i = 0; i < r->n; ++i) {
    if (r->t1[i] < a - GeoResolution || r->t1[i] > b + GeoResolution ||
        r->t2[i] < c - GeoResolution || r->t2[i] > e + GeoResolution)
      continue;
    r->t1[k] = r->t1[i];
    r->t2[k] = r->t2[i];
    r->pts[k] = r->pts[i];
    r->types[k] = r->types[i];
    ++k;
  }
  return r->n = k;
}
}  // namespace

int TolerantLineLine(const GeoLine& l1, double a, double b, const GeoLine& l2, double c, double e,
                     bool rightTurn, double* t1, double* t2, GeoPoint* pts, int* types) {
  Results r{t1, t2, pts, types};
  const double tol = GeoTolerance;
  if (std::fabs(l1.x1 - l2.x1) <= tol && std::fabs(l1.y1 - l2.y1) <= tol &&
      std::fabs(l1.x2 - l2.x2) <= tol && std::fabs(l1.y2 - l2.y2) <= tol)
    return SameLineOverlap(l1, a, b, c, e, &r);
  GeoPoint g1{l1.x2 - l1.x1, l1.y2 - l1.y1}, g2{l2.x2 - l2.x1, l2.y2 - l2.y1};
  GeoPoint q{l2.x1 - l1.x1, l2.y1 - l1.y1};
  double den = CrossProduct(g1, g2), k1 = CrossProduct(q, g1), k2 = CrossProduct(q, g2);
  if (!rightTurn) {
    double tol1 = VectorLength(g1) * tol;
    if (std::fabs(den) <= tol1) return std::fabs(k1) <= tol1 ? CollinearOverlap(l1, a, b, l2, c, e, &r) : 0;
    double tol2 = VectorLength(g2) * tol;
    if (std::fabs(den) <= tol2) return std::fabs(k2) <= tol2 ? CollinearOverlap(l1, a, b, l2, c, e, &r) : 0;
  }
  double s1 = den == 0 ? 0 : k2 / den, s2 = den == 0 ? 0 : k1 / den;  // parallel carriers: no parameter
  // Lines meeting at a small angle lose their crossing's place along them in the rounding, and
  // the two parameters may name points farther apart than the tolerance: line 2's is then the
  // foot of line 1's point, so that both pieces are cut at one point.
  if (den != 0 && !PointsCoincide(TolerantLineAt(l1, s1), TolerantLineAt(l2, s2)))
    s2 = ProjectPointOnLine(l2, TolerantLineAt(l1, s1), nullptr);
  if (den == 0 || !(a - GeoResolution < s1 && s1 < b + GeoResolution && c - GeoResolution < s2 &&
                    s2 < e + GeoResolution))
    return rightTurn ? JointEndOnLine(l1, a, b, l2, c, e, &r) : 0;
  r.Add(s1, s2, TolerantLineAt(l1, s1), 1);
  return r.n;
}

int TolerantLineArc(const GeoLine& line, double a, double b, const GeoArc& arc, double c, double e,
                    bool rightTurn, double* t1, double* t2, GeoPoint* pts, int* types) {
  Results r{t1, t2, pts, types};
  const bool bulge = InsideUnit(c, e);
  int n = bulge ? BulgeArcLineIntersect(arc, line, t2, t1, pts, types)
                : LineArcIntersect(line, arc, t1, t2, pts, types, nullptr);
  r.n = std::clamp(n, 0, kTolerantMaxResults);
  if (Filter(&r, a, b, c, e) > 0 || !(bulge && rightTurn)) return r.n;
  // At a right turn between two runs the line and the arc may meet all but tangentially: their
  // two crossings lie close together on the arc, one before the joint, the other past it. The
  // arc's own equation takes two roots that close for one tangent root, at the foot of the
  // circle's centre, past the end of the line, and drops it; missed, the crossing left the runs
  // apart by the offset distance times the turn. The circle's equation tells crossings apart
  // down to the tolerance between them.
  r.n = std::clamp(LineArcIntersect(line, arc, t1, t2, pts, types, nullptr), 0, kTolerantMaxResults);
  return Filter(&r, a, b, c, e);
}

int TolerantArcArc(const GeoArc& A, double a, double b, const GeoArc& B, double c, double e,
                   bool rightTurn, double* t1, double* t2, GeoPoint* pts, int* types, CurvesApart apart) {
  Results r{t1, t2, pts, types};
  double ta[kMaxArcResults], tb[kMaxArcResults];
  GeoPoint p[kMaxArcResults];
  int ty[kMaxArcResults];
  int n = ArcArcIntersect(A, B, ta, tb, p, ty, nullptr);
  if (n < 0) return rightTurn ? 0 : CoincidentArcOverlap(A, a, b, B, c, e, &r);
  for (int i = 0; i < n; ++i) r.Add(ta[i], tb[i], p[i], ty[i]);
  if (Filter(&r, a, b, c, e) > 0) return r.n;
  if (rightTurn) return JointEndOnArc(A, a, b, B, c, e, &r);
  if (apart == CurvesApart::Joined) return 0;
  if (PlainlyTwoCircles(A, B)) return JointEndOnArc(A, a, b, B, c, e, &r);
  return apart == CurvesApart::Loops ? CrossingPastEnd(A, a, b, B, c, e, ta, tb, p, n, &r) : 0;
}

int TolerantIntersectCurves(const GeoCurve* c1, const GeoCurve* c2, CurvesApart apart, bool rightTurn,
                            GeoList* list) {
  if (c1 == c2) return SelfIntersectCurve(c1, list);
  if (!BoxesOverlapTol(c1->box, c2->box)) return 0;
  double t1[kTolerantMaxResults], t2[kTolerantMaxResults];
  GeoPoint p[kTolerantMaxResults];
  int ty[kTolerantMaxResults];
  int n;
  double a = c1->start.t, b = c1->end.t, c = c2->start.t, e = c2->end.t;
  if (c1->kind == kCurveLine && c2->kind == kCurveLine) {
    n = TolerantLineLine(*CurveLine(c1), a, b, *CurveLine(c2), c, e, rightTurn, t1, t2, p, ty);
  } else if (c1->kind == kCurveLine && c2->kind == kCurveArc) {
    n = TolerantLineArc(*CurveLine(c1), a, b, *CurveArc(c2), c, e, rightTurn, t1, t2, p, ty);
  } else if (c1->kind == kCurveArc && c2->kind == kCurveLine) {
    n = TolerantLineArc(*CurveLine(c2), c, e, *CurveArc(c1), a, b, rightTurn, t2, t1, p, ty);
  } else if (c1->kind == kCurveArc && c2->kind == kCurveArc) {
    n = TolerantArcArc(*CurveArc(c1), a, b, *CurveArc(c2), c, e, rightTurn, t1, t2, p, ty, apart);
  } else {
    return IntersectCurves(c1, c2, list);
  }
  int count = 0;
  for (int i = 0; i < n; ++i) {
    CurveParam q1{t1[i], c1->kind == kCurveLine ? 1 : static_cast<int>(t1[i])};
    CurveParam q2{t2[i], c2->kind == kCurveLine ? 1 : static_cast<int>(t2[i])};
    if (AddIntersection(list, q1, q2, p[i], 0, ty[i], false)) ++count;
  }
  return count;
}

}  // namespace orvel
