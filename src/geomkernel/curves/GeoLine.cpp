// Line geometry.
#include "geomkernel/curves/GeoLine.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "geomkernel/numerics/GeoAlloc.h"
#include "geomkernel/numerics/GeoTolerance.h"

namespace orvel {

namespace {
// Does the arithmetic of straight lines stored as two end points: evaluation, projection, boxes,
// maps and crossings. Records are drawn from and returned to the one pool below, whose live count
// is what the leak check reads. Small helpers turn a record into points and a direction, and the
// routines build on them, so a parameter means the same place throughout. Finding what two lines
// share takes two steps: LineLineIntersect answers -1 for collinear carriers, and the caller then
// asks LineLineOverlap for the common stretch.
ObjectPool gLinePool;

GeoPoint P1(const GeoLine& l) { return GeoPoint{l.x1, l.y1}; }
GeoPoint P2(const GeoLine& l) { return GeoPoint{l.x2, l.y2}; }
GeoPoint Dir(const GeoLine& l) { return GeoPoint{l.x2 - l.x1, l.y2 - l.y1}; }
// At t = 1 the sum x1 + (x2 - x1) can differ from x2 in the last bits, so points from here are
// compared by tolerance, not for equality.
GeoPoint At(const GeoLine& l, double t) {
  return GeoPoint{l.x1 + t * (l.x2 - l.x1), l.y1 + t * (l.y2 - l.y1)};
}
GeoLine* SetEnds(GeoLine* out, const GeoPoint& a, const GeoPoint& b) {
  *out = GeoLine{a.x, a.y, b.x, b.y};
  return out;
}
}  // namespace

int LiveLineCount() { return gLinePool.live; }

GeoLine* NewLineGeometry() {
  return static_cast<GeoLine*>(PoolGet(&gLinePool, sizeof(GeoLine)));
}
// No destructor is passed, because a line record owns nothing beyond its four numbers.
void FreeLineGeometry(GeoLine* line) { PoolPut(line, &gLinePool, nullptr); }

GeoLine* CopyLineGeometry(const GeoLine* line) {
  GeoLine* l = NewLineGeometry();
  if (l) *l = *line;
  return l;
}

GeoLine* NewLineGeometryFromPoints(const GeoPoint& p1, const GeoPoint& p2) {
  GeoLine* l = NewLineGeometry();
  return l ? SetEnds(l, p1, p2) : nullptr;
}

void LineEvaluate(const GeoLine& line, double t, int n, GeoPoint* out) {
  if (n < 0) return;
  out[0] = At(line, t);
  if (n >= 1) out[1] = Dir(line);
  for (int i = 2; i <= n; ++i) out[i] = GeoPoint{0, 0};
}

void LinePointAt(const GeoLine& line, double t, GeoPoint* pt, GeoPoint* tangent) {
  if (pt) *pt = At(line, t);
  if (tangent) *tangent = Dir(line);
}

double ProjectPointOnLine(const GeoLine& line, const GeoPoint& q, GeoPoint* foot) {
  GeoPoint d = Dir(line);
  double t = 0;
  // When both components are within the tolerance t stays 0, which avoids dividing by a tiny
  // squared length and puts the foot at P1.
  if (std::fabs(d.x) > GeoTolerance || std::fabs(d.y) > GeoTolerance)
    t = ((q.x - line.x1) * d.x + (q.y - line.y1) * d.y) / VectorLengthSquared(d);
  if (foot) *foot = At(line, t);
  return t;
}

bool PointOnLine(const GeoLine& line, double t0, double t1, const GeoPoint& q, double e,
                 double* tOut, double* dist) {
  GeoPoint d = Dir(line);
  double L2 = VectorLengthSquared(d);
  // The larger component turns the distance e into a parameter margin without a square root. For
  // the line (0,0)-(10,0) and e = 0.1 the margin is 0.01, so a point at x = 10.05 (t = 1.005)
  // still passes a range ending at 1.
  double dk = std::fabs(d.x) <= std::fabs(d.y) ? d.y : d.x;
  if (L2 == 0 || dk == 0) return false;  // a zero-length line has no parameter
  double t = ((q.x - line.x1) * d.x + (q.y - line.y1) * d.y) / L2;
  double m = e / std::fabs(dk);
  if (t < t0 - m || t > t1 + m) return false;
  // Stored before the distance test, so a false result may still have changed the parameter; dist
  // is written on success alone.
  if (tOut) *tOut = t;
  double dd = PointDistance2(At(line, t), q);
  if (dd > e) return false;
  if (dist) *dist = dd;
  return true;
}

// Signed: the result is negative when t1 < t0, so pass the range in order.
double LineLength(const GeoLine& line, double t0, double t1) {
  return VectorLength(Dir(line)) * (t1 - t0);
}

bool LineSegmentData(const GeoLine& line, double t0, double t1, GeoPoint* start, GeoPoint* end,
                     double* bulge) {
  if (start) *start = At(line, t0);
  if (end) *end = At(line, t1);
  if (bulge) *bulge = 0;
  return true;
}

// A straight stretch has its extremes at its ends, so two points are enough.
void LineBox(const GeoLine& line, double t0, double t1, GeoBox* box) {
  BoxFromPoint(box, At(line, t0));
  BoxAddPoint(box, At(line, t1));
}

GeoLine* OffsetLine(const GeoLine& line, double x, GeoLine* out) {
  GeoPoint u = Dir(line);
  NormaliseVector(u, &u);  // a degenerate direction stays as it is
  // Both ends are worked out in locals before the result is stored, which is what lets out be the
  // input record. The other maps rely on the same order.
  GeoPoint a, b;
  PointRightOf(P1(line), u, x, &a);
  PointRightOf(P2(line), u, x, &b);
  return SetEnds(out, a, b);
}

GeoLine* ReverseLine(const GeoLine& line, GeoLine* out) { return SetEnds(out, P2(line), P1(line)); }

GeoLine* TranslateLine(const GeoLine& line, const GeoPoint& v, GeoLine* out) {
  GeoPoint a, b;
  return SetEnds(out, *AddVector(P1(line), v, &a), *AddVector(P2(line), v, &b));
}

GeoLine* MirrorLine(const GeoLine& line, const GeoPoint& o, const GeoPoint& n, GeoLine* out) {
  GeoPoint a, b;
  return SetEnds(out, *ReflectPoint(P1(line), o, n, &a), *ReflectPoint(P2(line), o, n, &b));
}

GeoLine* RotateLine(const GeoLine& line, const GeoPoint& centre, double cs, double sn,
                    GeoLine* out) {
  GeoPoint a, b;
  return SetEnds(out, *RotatePointCS(P1(line), centre, cs, sn, &a),
                 *RotatePointCS(P2(line), centre, cs, sn, &b));
}

int LineLineIntersect(const GeoLine& A, const GeoLine& B, double* tA, double* tB, GeoPoint* pt,
                      int* type, unsigned char* nearTangent) {
  if (nearTangent) *nearTangent = 0;
  GeoPoint dA = Dir(A), dB = Dir(B), w{B.x1 - A.x1, B.y1 - A.y1};
  // Cross product of the directions. With A (0,0)-(2,0) and B (1,-1)-(1,1), w is (1,-1) and den is
  // 4, giving tA = 2/4 and tB = 2/4, the point (1,0).
  double den = dA.x * dB.y - dA.y * dB.x;
  // The limit grows with both lengths, so the test judges the angle between the lines and not
  // their size. A zero-length line makes den 0 and falls through to the parallel case.
  if (std::fabs(den) > ManhattanLength(dA) * GeoResolution * ManhattanLength(dB)) {
    *tA = (w.x * dB.y - w.y * dB.x) / den;
    *tB = (w.x * dA.y - w.y * dA.x) / den;
    if (pt) *pt = At(A, *tA);
    *type = 1;
    return 1;
  }
  // Parallel within the resolution, B may still cross A's carrier between its ends (a long side
  // and its copy turned by the resolution, apart by more than the tolerance at both ends): where
  // its distance from the carrier, changing linearly along it, passes zero. Left out, each side
  // of the crossing would be taken as lying on one side of the other line.
  const double c0 = w.x * dA.y - w.y * dA.x;
  // c0 and c1 are the signed distances of B's two ends from A's carrier, multiplied by the length
  // of A. For c0 = 10 and c1 = -30 the zero lies at tB = 10 / 40 = 0.25.
  const double c1 = (B.x2 - A.x1) * dA.y - (B.y2 - A.y1) * dA.x;
  const double reach = ManhattanLength(dA) * GeoTolerance;
  if ((c0 < 0) != (c1 < 0) && std::max(std::fabs(c0), std::fabs(c1)) > reach) {
    *tB = c0 / (c0 - c1);
    const GeoPoint p = At(B, *tB);
    *tA = ((p.x - A.x1) * dA.x + (p.y - A.y1) * dA.y) / VectorLengthSquared(dA);
    if (pt) *pt = p;
    *type = 1;
    return 1;
  }
  if (std::fabs(c0) > reach) return 0;
  return -1;
}

int LineLineIntersectInRange(const GeoLine& A, double a0, double a1, const GeoLine& B, double b0,
                             double b1, double* tA, double* tB, GeoPoint* pt, int* type) {
  // The parameters, point and type are already written when the range check below turns a crossing
  // down, so read them on a result of 1 alone.
  int r = LineLineIntersect(A, B, tA, tB, pt, type, nullptr);
  if (r != 1) return r;
  const double e = GeoResolution;
  if (*tA < a0 - e || *tA > a1 + e || *tB < b0 - e || *tB > b1 + e) return 0;
  return 1;
}

int LineLineOverlap(const GeoLine& A, double a0, double a1, const GeoLine& B, double b0,
                    double b1, double* tA, double* tB, GeoPoint* pts, int* types) {
  GeoPoint PA0 = At(A, a0), PA1 = At(A, a1), PB0 = At(B, b0), PB1 = At(B, b1);
  // Directions are compared along the axis on which A extends further, where the sign of the
  // difference is least exposed to rounding.
  bool onY = std::fabs(PA1.x - PA0.x) <= std::fabs(PA1.y - PA0.y);
  bool aUp = onY ? PA1.y > PA0.y : PA1.x > PA0.x;
  bool bUp = onY ? PB1.y > PB0.y : PB1.x > PB0.x;
  bool same = aUp == bUp;
  int n = 0;
  // At most two records are ever stored, because the code returns once n reaches 2; the output
  // arrays need two entries.
  auto add = [&](double ta, double tb, const GeoPoint& p) {
    tA[n] = ta;
    tB[n] = tb;
    pts[n] = p;
    types[n] = -2;
    ++n;
  };
  auto inRange = [](double t, double lo, double hi) { return lo <= t && t <= hi; };
  // A stretch that shrinks to a point has no usable direction, so such cases are settled by
  // projecting the point on the other line before the general code runs.
  if (PointsCoincide(PA0, PA1)) {
    if (PointsCoincide(PB0, PB1)) {
      if (!PointsCoincide(PA0, PB0)) return 0;
      add(a0, b0, PA0);
      return 1;
    }
    double t = ProjectPointOnLine(B, PA0, nullptr);
    if (!inRange(t, b0, b1)) return 0;
    add(a0, t, PA0);
    return 1;
  }
  if (PointsCoincide(PB0, PB1)) {
    double t = ProjectPointOnLine(A, PB0, nullptr);
    if (!inRange(t, a0, a1)) return 0;
    add(t, b0, PB0);
    return 1;
  }
  double t = ProjectPointOnLine(B, PA0, nullptr);
  if (inRange(t, b0, b1)) add(a0, t, PA0);
  t = ProjectPointOnLine(B, PA1, nullptr);
  if (inRange(t, b0, b1)) add(a1, t, PA1);
  if (n == 2) return SortIntersections(tA, tB, pts, types, n);
  // The ends of B, each with the test whether the stretches only touch at one point. Places are
  // the same within the resolution of A's parameter or within the tolerance on the plane: on a
  // short line (the chord of a tiny arc) the two differ, and a shared stretch shorter than the
  // tolerance between two pieces that follow one another is a touch, not an overlap.
  auto samePlace = [&](double s, double t) {
    return std::fabs(s - t) <= GeoResolution || PointsCoincide(At(A, s), At(A, t));
  };
  // Adds an end of B that lies on A, and returns true when the contact is a mere touch. For A
  // (0,0)-(1,0) and B (1,0)-(2,0), A's end is stored first, B's start falls on the same place, and
  // that place is a1, so one record of type -1 remains.
  auto addBEnd = [&](const GeoPoint& P, double tb, double touchEndSame, double touchEndOpp) {
    double ta = ProjectPointOnLine(A, P, nullptr);
    if (!inRange(ta, a0, a1)) return false;
    add(ta, tb, P);
    if (n == 2 && samePlace(tA[0], tA[1])) {
      double end = same ? touchEndSame : touchEndOpp;
      if (samePlace(tA[1], end)) {
        types[0] = -1;
        n = 1;
        return true;
      }
      // The same place was found from both lines but the stretches go on together from there, so
      // the duplicate is dropped and the other end of B may still supply the second record.
      n = 1;
    }
    return false;
  };
  if (addBEnd(PB0, b0, a1, a0)) return 1;
  if (n == 2) return SortIntersections(tA, tB, pts, types, n);
  if (addBEnd(PB1, b1, a0, a1)) return 1;
  // Stretches running the same way with a single common place follow one another, which counts as
  // a touch.
  if (n == 1 && same) types[0] = -1;
  return SortIntersections(tA, tB, pts, types, n);
}

int SortIntersections(double* tA, double* tB, GeoPoint* pts, int* types, int n) {
  bool swapped = true;
  while (swapped) {
    swapped = false;
    for (int i = 1; i < n; ++i) {
      // The strict comparison leaves equal parameters in their order, and it also guarantees that
      // the passes come to an end.
      if (tA[i - 1] > tA[i]) {
        std::swap(tA[i - 1], tA[i]);
        std::swap(tB[i - 1], tB[i]);
        std::swap(pts[i - 1], pts[i]);
        std::swap(types[i - 1], types[i]);
        swapped = true;
      }
    }
  }
  return n;
}

}  // namespace orvel
