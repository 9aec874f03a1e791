// The tangent-arc Newton solver and its Gauss-Jordan step: convergence with the touching
// conditions met, the result codes for parameters outside the curves, a singular system, the
// correction budget, and the determinant's range.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "commands/TangentArcSolver.h"

namespace orvel {
namespace tangent_arc_solver_test {

constexpr double kTolerance = 0.00001;
constexpr double kFullTurn = 6.278185307179586;

SolverCurve Circle(double x, double y, double r) {
  SolverCurve c;
  c.kind = SolverCurve::kArc;
  c.values = {x, y, 0, 1, 0, 0, 0, 1, 0, r, 0, kFullTurn};
  return c;
}

SolverCurve Line(double x1, double y1, double x2, double y2) {
  SolverCurve c;
  c.kind = SolverCurve::kLineAlt;
  c.values = {x1, y1, 0, x2 - x1, y2 - y1, 0};
  return c;
}

struct Iterate {
  double R, X, Y, t1, t2, t3;
};

std::int32_t Solve(const SolverCurve& a, const SolverCurve& b, const SolverCurve& c, Iterate& s,
                   double tolerance = kTolerance) {
  std::int32_t stored = 99;
  const std::int32_t r = KvCreArc3CrvNw(a, b, c, s.R, s.X, s.Y, s.t1, s.t2, s.t3, tolerance, stored);
  EXPECT_EQ(r, stored);
  return r;
}

TEST(TangentArcSolver, ThreeUnitCirclesConvergeToACircleTouchingEach) {
  const SolverCurve c[3] = {Circle(0, 0, 1), Circle(4, 0, 1), Circle(2, 3, 1)};
  // Near the circle between the three, each touching point on the side facing the others.
  Iterate s{1.2, 2, 1.2, 0.1, 0.45, 0.75};
  ASSERT_EQ(Solve(c[0], c[1], c[2], s), kArcConverged);
  const double t[3] = {s.t1, s.t2, s.t3};
  for (int i = 0; i < 3; ++i) {
    const SolverVector p = CurvePosition(c[i], t[i]);
    const SolverVector d = CurveFirstDerivative(c[i], t[i]);
    EXPECT_LT(std::fabs(s.R * s.R - ((p[0] - s.X) * (p[0] - s.X) + (p[1] - s.Y) * (p[1] - s.Y))),
              kTolerance);
    EXPECT_LT(std::fabs((p[0] - s.X) * d[0] + (p[1] - s.Y) * d[1]), 0.001);
    // Touching from outside: the centres are R + 1 apart.
    EXPECT_NEAR(std::hypot(c[i].values[0] - s.X, c[i].values[1] - s.Y), s.R + 1, 1e-5);
  }
}

// The unit circle about the origin touches the three lines at their parameters 0, 1 and 0.5.
struct RangeCase {
  const char* name;
  double t1, t2, t3;
  std::int32_t result;
};

TEST(TangentArcSolver, ParametersAtTheEndsCountAsOnTheCurve) {
  const SolverCurve below = Line(0, -1, 1, -1), above = Line(-2, 1, 0, 1), side = Line(1, -1, 1, 1);
  const RangeCase cases[] = {
      {"ends", 0, 1, 0.5, kArcConverged},
      {"before the start", -1e-12, 1, 0.5, kArcOutsideParameters},
      {"beyond the end", 0, 1 + 1e-12, 0.5, kArcOutsideParameters},
  };
  for (const RangeCase& rc : cases) {
    // On the solution (or a hair from it): the test before the first correction decides.
    Iterate s{1, 0, 0, rc.t1, rc.t2, rc.t3};
    EXPECT_EQ(Solve(below, above, side, s), rc.result) << rc.name;
  }
}

TEST(TangentArcSolver, ATouchingPointBeyondTheSegmentIsNoSolution) {
  // The unit circle at the origin touches the line y = -1 at x = 0, outside the segment from
  // x = 1 to x = 3.
  const SolverCurve segment = Line(1, -1, 3, -1);
  Iterate s{1.01, 0.01, 0.01, -0.4, 1.0, 0.5};
  EXPECT_EQ(Solve(segment, Line(-2, 1, 0, 1), Line(1, -1, 1, 1), s), kArcOutsideParameters);
  EXPECT_NEAR(s.R, 1, kTolerance);
}

TEST(TangentArcSolver, TwoIdenticalCurvesAtOneParameterAreSingular) {
  const SolverCurve c = Circle(0, 0, 5);
  Iterate s{2, 1, 1, 0.3, 0.3, 0.7};
  const Iterate before = s;
  EXPECT_EQ(Solve(c, c, Circle(20, 0, 1), s), kArcSingular);
  EXPECT_EQ(s.R, before.R);
  EXPECT_EQ(s.X, before.X);
  EXPECT_EQ(s.t1, before.t1);
}

TEST(TangentArcSolver, ANegativeRadiusIsRefusedEvenWhenConverged) {
  const SolverCurve below = Line(0, -1, 1, -1), above = Line(-2, 1, 0, 1), side = Line(1, -1, 1, 1);
  Iterate s{-1, 0, 0, 0, 1, 0.5};
  EXPECT_EQ(Solve(below, above, side, s), kArcNonPositiveRadius);
}

// Convergence is tested before each correction only: a run that needs all twenty corrections
// ends with -1 although its last iterate is a solution (a run from there converges at once).
TEST(TangentArcSolver, ASolutionReachedOnTheTwentiethCorrectionIsNotConverged) {
  const SolverCurve c[3] = {Circle(0, 0, 1), Circle(4, 0, 1), Circle(2, 3, 1)};
  bool seen = false;
  // From ever larger start radii the Newton steps roughly halve the radius, so some start needs
  // exactly twenty corrections.
  for (int k = 1; k < 60 && !seen; ++k) {
    Iterate s{std::ldexp(1.0, k), 2, 1.2, 0.1, 0.45, 0.75};
    if (Solve(c[0], c[1], c[2], s) != kArcNotConverged) continue;
    Iterate again = s;
    if (Solve(c[0], c[1], c[2], again) != kArcConverged) continue;
    EXPECT_EQ(again.R, s.R) << "converged at the first test, without a correction";
    seen = true;
  }
  EXPECT_TRUE(seen);
}

TEST(GaussJordanSolve, SolvesAnAugmentedSystemAndReportsItsDeterminant) {
  // x + 3y = 10, 2x + y = 5: x = 1, y = 3; the determinant 1·1 − 3·2 = −5 (the rows are
  // swapped for the larger pivot, which negates the running product).
  double a[] = {1, 3, 10, 2, 1, 5};
  double det = 0;
  ASSERT_EQ(GaussJordanSolve(a, 2, 3, det, 1e-14), 0);
  EXPECT_DOUBLE_EQ(a[2], 1);
  EXPECT_DOUBLE_EQ(a[5], 3);
  EXPECT_DOUBLE_EQ(det, -5);
}

TEST(GaussJordanSolve, ASingularMatrixLeavesTheDeterminantAlone) {
  double a[] = {1, 2, 3, 2, 4, 6};
  double det = 42;
  EXPECT_EQ(GaussJordanSolve(a, 2, 3, det, 1e-14), -1);
  EXPECT_EQ(det, 42);
}

TEST(GaussJordanSolve, ADeterminantBeyondTheLargestDoubleIsReportedAsZero) {
  const double big = 1e200;
  double a[] = {big, 0, 1, 0, big, 1};
  double det = 1;
  EXPECT_EQ(GaussJordanSolve(a, 2, 3, det, 1e-14), 1);
  EXPECT_EQ(det, 0);
  EXPECT_DOUBLE_EQ(a[2], 1 / big);
  double negative[] = {-big, 0, 1, 0, big, 1};
  EXPECT_EQ(GaussJordanSolve(negative, 2, 3, det, 1e-14), 1);
  // Just below the limit the product is kept.
  double fits[] = {1e154, 0, 1, 0, 1e154, 1};
  EXPECT_EQ(GaussJordanSolve(fits, 2, 3, det, 1e-14), 0);
  EXPECT_DOUBLE_EQ(det, 1e308);
}

}  // namespace tangent_arc_solver_test
}  // namespace orvel
