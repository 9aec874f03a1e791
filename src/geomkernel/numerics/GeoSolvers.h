// The kernel's small numeric solvers and derivative helpers. Solvers write a root kind per root:
// 1 simple, 2 double (discriminant vanished, or a tangency at an end), 0 no root in that slot.
// Results count roots: -1 degenerate equation (every x solves it), 0 none, 1 or 2.
// Derivative arrays hold entry 0 the value and entry k the k-th derivative.
#pragma once

#include "geomkernel/numerics/GeoPoint.h"

namespace orvel {

/// Root of a x + b = 0: 1 (kind 1), 0 no root, -1 when both vanish. kind may be null.
int SolveLinear(double a, double b, double* root, int* kind);
/// Real roots of a x^2 + b x + c = 0 in ascending order.
int SolveQuadratic(double a, double b, double c, double roots[2], int kinds[2]);
/// Roots in t of b0 (1-t)^2 + 2 b1 t (1-t) + b2 t^2 = 0.
int SolveBezierQuadratic(double b0, double b1, double b2, double roots[2], int kinds[2]);

/// Rows 0..n-1 of an n x n row-major table of binomial coefficients.
void BinomialTable(int n, double* table);
/// Cartesian derivatives 0..n from homogeneous (x, y, w) derivatives h[k*3..k*3+2];
/// false when |w(0)| <= GeoResolution.
bool RationalDerivatives(const double* h, int n, GeoPoint* out);
/// Rows 0..max(n, 2) of P(t) = A + B t + C t^2 in (x, y, w); coef holds A, B, C.
void QuadraticDerivatives(const double coef[9], double t, int n, double* out);
/// Derivatives 0..n of the speed |C'| from d[k] = the (k+1)-th derivative of C;
/// binom is a binomial table of at least n + 1 rows. False when the speed vanishes.
bool SpeedDerivatives(const GeoPoint* d, const double* binom, int n, double* s);
/// Derivatives 0..n of the right-hand unit normal from c[0..n+1] = value and derivatives.
bool UnitNormalDerivatives(const GeoPoint* c, int n, GeoPoint* out);
/// Derivatives 0..n of the offset curve C + d N (d > 0 to the right); c holds n + 2 entries.
bool OffsetDerivatives(const GeoPoint* c, double d, int n, GeoPoint* out);

// Small array helpers.

}  // namespace orvel
