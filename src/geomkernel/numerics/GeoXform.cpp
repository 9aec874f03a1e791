// Affine transforms.
#include "geomkernel/numerics/GeoXform.h"

#include <cmath>

#include "geomkernel/numerics/GeoAlloc.h"
#include "geomkernel/numerics/GeoSolvers.h"
#include "geomkernel/numerics/GeoTolerance.h"

namespace orvel {

namespace {
// Builds and applies planar maps held as six coefficients, where a, b, d, e form the linear part
// and c, f the shift. The constructors about a centre choose the shift so that the centre stays
// fixed. Each builder works out its coefficients before storing them here and hands the output
// pointer back, so calls can be nested. Inverting and framing return null instead of dividing by a
// vanishing determinant, so their result must be checked before use.
GeoXform* SetXform(GeoXform* m, double a, double b, double c, double d, double e, double f) {
  *m = GeoXform{a, b, c, d, e, f};
  return m;
}
}  // namespace

GeoPoint* ApplyXform(const GeoPoint& p, const GeoXform& m, GeoPoint* out) {
  return MakePoint(m.a * p.x + m.b * p.y + m.c, m.d * p.x + m.e * p.y + m.f, out);
}

GeoXform* TranslationXform(const GeoPoint& v, GeoXform* out) {
  return SetXform(out, 1, 0, v.x, 0, 1, v.y);
}

GeoXform* RotationXformCS(const GeoPoint& centre, double cs, double sn, GeoXform* out) {
  // The shift is the centre less its rotated image. With centre (1, 0), cs = 0 and sn = 1 it is
  // (1, -1), so (2, 0) goes to (1, 1).
  return SetXform(out, cs, -sn, centre.x - cs * centre.x + sn * centre.y, sn, cs,
                  centre.y - sn * centre.x - cs * centre.y);
}
GeoXform* RotationXform(const GeoPoint& centre, double angle, GeoXform* out) {
  return RotationXformCS(centre, std::cos(angle), std::sin(angle), out);
}

GeoXform* ScaleXform(const GeoPoint& centre, double sx, double sy, GeoXform* out) {
  return SetXform(out, sx, 0, (1 - sx) * centre.x, 0, sy, (1 - sy) * centre.y);
}

GeoXform* ReflectionXform(const GeoPoint& p, const GeoPoint& n, GeoXform* out) {
  // Twice the signed distance of the line from the origin along n. For p = (3, 0) and n = (1, 0),
  // k is 6 and x = 1 goes to 5. A normal that is not of unit length would scale as well as
  // reflect.
  double k = 2 * DotProduct(p, n);
  return SetXform(out, 1 - 2 * n.x * n.x, -2 * n.x * n.y, k * n.x, -2 * n.x * n.y,
                  1 - 2 * n.y * n.y, k * n.y);
}

GeoXform* FrameXform(const GeoPoint& p, const GeoPoint& u, const GeoPoint& v, GeoXform* out) {
  // Must come before the divisions below: D is zero for such vectors.
  if (IsZeroVector(u) || IsZeroVector(v) || VectorsParallel(u, v)) return nullptr;
  double D = CrossProduct(u, v);
  // Cramer's rule for q - p = s u + t v, with the terms in p gathered into the shift.
  return SetXform(out, v.y / D, -v.x / D, (v.x * p.y - v.y * p.x) / D, -u.y / D, u.x / D,
                  (u.y * p.x - u.x * p.y) / D);
}

GeoXform* InvertXform(const GeoXform& m, GeoXform* out) {
  double det = XformDeterminant(m);
  if (std::fabs(det) <= GeoResolution) return nullptr;
  double a = m.e / det, b = -m.b / det, d = -m.d / det, e = m.a / det;
  // The shift is undone through the inverted linear part: x' = 2x + 4 with e = 1 gives a = 0.5 and
  // a shift of -2.
  return SetXform(out, a, b, -a * m.c - b * m.f, d, e, -d * m.c - e * m.f);
}

GeoXform* ComposeXform(const GeoXform& F, const GeoXform& S, GeoXform* out) {
  // Built in a local because out may be F or S, whose coefficients are still being read.
  GeoXform r{S.a * F.a + S.b * F.d, S.a * F.b + S.b * F.e, S.a * F.c + S.b * F.f + S.c,
             S.d * F.a + S.e * F.d, S.d * F.b + S.e * F.e, S.d * F.c + S.e * F.f + S.f};
  *out = r;
  return out;
}

double XformDeterminant(const GeoXform& m) { return m.a * m.e - m.b * m.d; }
bool XformKeepsOrientation(const GeoXform& m) { return XformDeterminant(m) > 0; }

bool IsSimilarityXform(const GeoXform& m) {
  double g = m.a * m.a + m.d * m.d, h = m.b * m.b + m.e * m.e;
  // Relative to the squared column lengths, so the answer does not depend on the map's scale.
  double tol = (g + h) * GeoResolution;
  return std::fabs(g - h) <= tol && std::fabs(m.a * m.b + m.d * m.e) <= tol;
}

bool FitXform(const GeoPoint* P, const GeoPoint* Q, int n, int offset, GeoXform* out) {
  double Sxx = 0, Sxy = 0, Syy = 0, Sx = 0, Sy = 0, Qx = 0, Qy = 0;
  double Sxqx = 0, Syqx = 0, Sxqy = 0, Syqy = 0;
  for (int i = 0; i < n; ++i) {
    Sxx += P[i].x * P[i].x;
    Sxy += P[i].x * P[i].y;
    Syy += P[i].y * P[i].y;
    Sx += P[i].x;
    Sy += P[i].y;
    Qx += Q[i].x;
    Qy += Q[i].y;
    int j = i + offset;
    // One subtraction wraps the index only for offsets from 0 to n.
    if (j >= n) j -= n;
    Sxqx += P[i].x * Q[j].x;
    Syqx += P[i].y * Q[j].x;
    Sxqy += P[i].x * Q[j].y;
    Syqy += P[i].y * Q[j].y;
  }
  // The normal equations are the same for both output rows, so one matrix serves two right-hand
  // sides. Qx and Qy need no offset, as a cyclic shift leaves a full sum unchanged.
  const double M[9] = {Sxx, Sxy, Sx, Sxy, Syy, Sy, Sx, Sy, static_cast<double>(n)};
  const double vx[3] = {Sxqx, Syqx, Qx}, vy[3] = {Sxqy, Syqy, Qy};
  double r1[3], r2[3];
  if (!Solve3x3(M, vx, r1)) return false;
  out->a = r1[0];
  out->b = r1[1];
  out->c = r1[2];
  if (!Solve3x3(M, vy, r2)) return false;
  out->d = r2[0];
  out->e = r2[1];
  out->f = r2[2];
  return true;
}

}  // namespace orvel
