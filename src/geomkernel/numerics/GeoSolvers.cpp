// Numeric solvers and derivative helpers.
#include "geomkernel/numerics/GeoSolvers.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geomkernel/numerics/GeoTolerance.h"

namespace orvel {

// Times |a| GeoResolution: a quadratic's discriminant (of half b) below it gives a double root.
constexpr double kDoubleRootSlack = 0.5;
// Times GeoResolution: a Bezier quadratic's coefficient (over their sizes' sum) this near 0 is 0.
constexpr double kBezierEndResolutions = 10;

// root is written only when 1 is returned.
int SolveLinear(double a, double b, double* root, int* kind) {
  if (kind) *kind = 0;
  if (std::fabs(a) > GeoTolerance) {
    *root = -b / a;
    if (kind) *kind = 1;
    return 1;
  }
  return std::fabs(b) > GeoTolerance ? 0 : -1;
}

int SolveQuadratic(double a, double b, double c, double roots[2], int kinds[2]) {
  kinds[0] = kinds[1] = 0;
  double s = std::fabs(a) + std::fabs(b) + std::fabs(c);
  if (std::fabs(s) <= GeoTolerance) return -1;
  // Scaling leaves the roots alone but makes the coefficient sizes sum to 1, so the tests below
  // are relative to the equation's size.
  a /= s;
  b /= s;
  c /= s;
  if (std::fabs(a) <= GeoResolution) return SolveLinear(b, c, &roots[0], &kinds[0]);
  if (std::fabs(b) <= GeoResolution) {
    if (std::fabs(c) <= GeoResolution) {
      roots[0] = 0;
      kinds[0] = 2;
      return 1;
    }
    // Here a x^2 = -c, which has no real solution when a and c share a sign.
    if ((c > 0) == (a > 0)) return 0;
    double r = std::sqrt(-c / a);
    roots[0] = -r;
    roots[1] = r;
    kinds[0] = kinds[1] = 1;
    return 2;
  }
  double h = b / 2, D = h * h - a * c;
  // This must come before the sign test, so that a discriminant rounded slightly below zero still
  // yields the double root.
  if (std::fabs(D) < std::fabs(a) * kDoubleRootSlack * GeoResolution) {
    roots[0] = -h / a;
    kinds[0] = 2;
    return 1;
  }
  if (D < 0) return 0;
  kinds[0] = kinds[1] = 1;
  // The larger root from the sum that cannot cancel, the smaller from the roots' product c / a:
  // taken as -h + E, it lost its digits where a c is small beside h^2 (a Bezier quadratic that is
  // all but linear, through the middle of a small arc).
  const double q = -(h + std::copysign(std::sqrt(D), h));
  // q cannot be zero, since h has passed the test on b above. For x^2 - 3x + 2, scaled by 6: h =
  // -1/4, sqrt(D) = 1/12, q = 1/3, so the roots are 2 and 1, then swapped.
  roots[0] = q / a;
  roots[1] = c / q;
  if (roots[0] > roots[1]) std::swap(roots[0], roots[1]);
  return 2;
}

// b0 and b2 are the values at t = 0 and t = 1, so a vanishing one puts a root exactly at that end
// and leaves a linear factor for the other. Roots outside [0, 1] are returned too; callers must
// filter them.
int SolveBezierQuadratic(double b0, double b1, double b2, double roots[2], int kinds[2]) {
  const double u = kBezierEndResolutions * GeoResolution;
  kinds[0] = kinds[1] = 0;
  double s = std::fabs(b0) + std::fabs(b1) + std::fabs(b2);
  if (std::fabs(s) <= GeoTolerance) return -1;
  b0 /= s;
  b1 /= s;
  b2 /= s;
  if (std::fabs(b0) > u && std::fabs(b2) > u)
    return SolveQuadratic(b0 - 2 * b1 + b2, 2 * (b1 - b0), b0, roots, kinds);
  if (std::fabs(b0) > u) {  // t = 1 is a root
    if (std::fabs(b1) <= u) {
      roots[0] = 1;
      kinds[0] = 2;
      return 1;
    }
    // With b2 gone, (1-t) factors out and b0 (1-t) + 2 b1 t = 0 gives t = b0 / D. When D vanishes
    // too, that factor has no root. For b0 = 1, b1 = -1 the other root is 1/3.
    double D = b0 - 2 * b1;
    if (std::fabs(D) <= u) {
      roots[0] = 1;
      kinds[0] = 1;
      return 1;
    }
    double r = b0 / D;
    kinds[0] = kinds[1] = 1;
    roots[0] = r > 1 ? 1 : r;
    roots[1] = r > 1 ? r : 1;
    return 2;
  }
  // t = 0 is a root
  if (std::fabs(b1) <= u) {
    roots[0] = 0;
    kinds[0] = 2;
    return 1;
  }
  // Dividing out t leaves 2 b1 (1-t) + b2 t = 0, so t = 2 b1 / D. If b2 is zero as well, r is 1
  // and both ends are roots.
  double D = 2 * b1 - b2;
  if (std::fabs(D) <= u) {
    roots[0] = 0;
    kinds[0] = 1;
    return 1;
  }
  double r = 2 * b1 / D;
  kinds[0] = kinds[1] = 1;
  roots[0] = r > 0 ? 0 : r;
  roots[1] = r > 0 ? r : 0;
  return 2;
}

void BinomialTable(int n, double* table) {
  for (int i = 0; i < n; ++i) {
    table[i * n] = 1;
    // Pascal's rule fills the left half of a row and symmetry the rest: row 4 computes 4 and 6,
    // then mirrors 4 and 1. Entries right of the diagonal are not written.
    for (int k = 1; k <= i / 2; ++k)
      table[i * n + k] = table[(i - 1) * n + k - 1] + table[(i - 1) * n + k];
    for (int k = i / 2 + 1; k <= i; ++k) table[i * n + k] = table[i * n + (i - k)];
  }
}

bool RationalDerivatives(const double* h, int n, GeoPoint* out) {
  double w0 = h[2];
  if (std::fabs(w0) <= GeoResolution) return false;
  out[0] = GeoPoint{h[0] / w0, h[1] / w0};
  if (n < 1) return true;
  if (n == 1) {
    out[1] = GeoPoint{(h[3] - out[0].x * h[5]) / w0, (h[4] - out[0].y * h[5]) / w0};
    return true;
  }
  std::vector<double> binom(static_cast<size_t>((n + 1) * (n + 1)));
  BinomialTable(n + 1, binom.data());
  // The i-th derivative of w C is the sum of binom(i, j) w^(i-j) C^(j). Moving the terms with j <
  // i across leaves w0 C^(i), so orders must be solved upwards. For x = t, w = 1 + t at t = 0 the
  // results are 0, 1, -2.
  for (int i = 1; i <= n; ++i) {
    double x = h[3 * i], y = h[3 * i + 1];
    for (int j = 0; j < i; ++j) {
      double k = binom[i * (n + 1) + j] * h[3 * (i - j) + 2];
      x -= k * out[j].x;
      y -= k * out[j].y;
    }
    out[i] = GeoPoint{x / w0, y / w0};
  }
  return true;
}

void QuadraticDerivatives(const double coef[9], double t, int n, double* out) {
  const double* A = coef;
  const double* B = coef + 3;
  const double* C = coef + 6;
  for (int k = 0; k < 3; ++k) {
    // Rows 0 to 2 are written whatever n is, so out needs room for nine doubles even when n is 0.
    out[k] = A[k] + t * (B[k] + t * C[k]);
    out[3 + k] = 2 * C[k] * t + B[k];
    out[6 + k] = 2 * C[k];
  }
  for (int r = 3; r <= n; ++r)
    for (int k = 0; k < 3; ++k) out[3 * r + k] = 0;
}

bool SpeedDerivatives(const GeoPoint* d, const double* binom, int n, double* s) {
  s[0] = VectorLength(d[0]);
  if (s[0] <= GeoResolution) return false;
  // This stride requires a table built by BinomialTable(n + 1).
  int stride = n + 1;
  for (int j = 1; j <= n; ++j) {
    // Differentiating s^2 = d[0] . d[0] j times and halving gives s[0] s[j] on one side; the
    // remaining products use only lower orders, already in s.
    double sum = DotProduct(d[0], d[j]);
    for (int k = 1; k < j; ++k)
      sum += 0.5 * binom[j * stride + k] * (DotProduct(d[k], d[j - k]) - s[k] * s[j - k]);
    s[j] = sum / s[0];
  }
  return true;
}

bool UnitNormalDerivatives(const GeoPoint* c, int n, GeoPoint* out) {
  std::vector<double> binom(static_cast<size_t>((n + 1) * (n + 1)));
  BinomialTable(n + 1, binom.data());
  std::vector<double> s(static_cast<size_t>(n + 1));
  // c + 1 makes entry 0 the first derivative. On failure out has not been touched.
  if (!SpeedDerivatives(c + 1, binom.data(), n, s.data())) return false;
  for (int i = 0; i <= n; ++i) {
    // Speed times normal is (y', -x'), so the normal's derivatives follow by the same recurrence
    // as in RationalDerivatives, with speed in place of weight.
    double x = c[i + 1].y, y = -c[i + 1].x;
    for (int j = 0; j < i; ++j) {
      double k = binom[i * (n + 1) + j] * s[i - j];
      x -= k * out[j].x;
      y -= k * out[j].y;
    }
    out[i] = GeoPoint{x / s[0], y / s[0]};
  }
  return true;
}

bool OffsetDerivatives(const GeoPoint* c, double d, int n, GeoPoint* out) {
  std::vector<GeoPoint> N(static_cast<size_t>(n + 1));
  if (!UnitNormalDerivatives(c, n, N.data())) return false;
  // d is constant, so each order is a plain sum; N is complete by now, so out may be c itself.
  for (int i = 0; i <= n; ++i) out[i] = GeoPoint{c[i].x + d * N[i].x, c[i].y + d * N[i].y};
  return true;
}

}  // namespace orvel
