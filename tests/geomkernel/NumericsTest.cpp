// Tolerances, solvers, bulge formulas, boxes and the debug print format.
#include <cmath>
#include <cstdio>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "KernelTest.h"
#include "geomkernel/numerics/BulgeFormulas.h"
#include "geomkernel/numerics/GeoBox.h"
#include "geomkernel/numerics/GeoSolvers.h"

namespace orvel {
namespace numerics_test {

using Numerics = KernelTest;

TEST_F(Numerics, SetResolutionKeepsTheRatioAndIsIdempotent) {
  EXPECT_DOUBLE_EQ(GetToleranceFactor(), 10);
  SetResolution(1e-6);
  EXPECT_DOUBLE_EQ(GeoTolerance, 1e-5);
  EXPECT_DOUBLE_EQ(GeoResolution, 1e-6);
  EXPECT_DOUBLE_EQ(GeoFineResolution, 1e-8);
  SetResolution(1e-6);
  EXPECT_DOUBLE_EQ(GeoTolerance, 1e-5);
  EXPECT_DOUBLE_EQ(GeoFineResolution, 1e-8);
  // Lowering and restoring, as the region Booleans do.
  double saved = GetResolution();
  SetResolution(1e-9);
  SetResolution(saved);
  EXPECT_NEAR(GeoTolerance, 1e-5, 1e-18);
}

// A caller that changes the tolerances for a while must leave every later kernel call as it
// found it, also when it leaves early (an error, a failed check).
TEST_F(Numerics, AResolutionGuardPutsAllFourTolerancesBackOnEveryWayOut) {
  const double before[4] = {GeoTolerance, GeoResolution, GeoFineResolution, GeoMergeFactor};
  auto expectBefore = [&before](const char* when) {
    EXPECT_EQ(GeoTolerance, before[0]) << when;
    EXPECT_EQ(GeoResolution, before[1]) << when;
    EXPECT_EQ(GeoFineResolution, before[2]) << when;
    EXPECT_EQ(GeoMergeFactor, before[3]) << when;
  };
  {
    const ResolutionGuard milling(1e-6);
    EXPECT_DOUBLE_EQ(GeoTolerance, 1e-5);
    EXPECT_DOUBLE_EQ(GeoResolution, 1e-6);
    EXPECT_DOUBLE_EQ(GeoFineResolution, 1e-8);
    SetToleranceFactor(3);
    SetMergeFactor(7);
    {
      const ResolutionGuard finer(GetResolution() * 0.01);
      EXPECT_DOUBLE_EQ(GeoResolution, 1e-8);
      EXPECT_DOUBLE_EQ(GeoTolerance, 3e-8);
    }
    EXPECT_DOUBLE_EQ(GeoResolution, 1e-6);
    EXPECT_DOUBLE_EQ(GeoTolerance, 3e-6);
    EXPECT_EQ(GetMergeFactor(), 7);
  }
  expectBefore("after the scope");
  try {
    const ResolutionGuard coarse(1e-3);
    SetMergeFactor(2);
    throw std::runtime_error("left early");
  } catch (const std::runtime_error&) {
  }
  expectBefore("after an exception");
}

TEST_F(Numerics, SolveQuadraticTable) {
  struct Case { double a, b, c; int n; double r0, r1; int k0; };
  const Case cases[] = {
      {0, 0, 0, -1, 0, 0, 0}, {0, 2, -4, 1, 2, 0, 1},  {1, 0, -4, 2, -2, 2, 1},
      {1, -2, 1, 1, 1, 0, 2}, {1, 0, 4, 0, 0, 0, 0},   {-1, 0, 4, 2, -2, 2, 1},
      {2, -6, 4, 2, 1, 2, 1}, {-2, 6, -4, 2, 1, 2, 1},
  };
  for (const Case& c : cases) {
    double r[2] = {};
    int k[2] = {9, 9};
    int n = SolveQuadratic(c.a, c.b, c.c, r, k);
    ASSERT_EQ(n, c.n) << c.a << " " << c.b << " " << c.c;
    if (n >= 1) {
      EXPECT_NEAR(r[0], c.r0, 1e-12);
      EXPECT_EQ(k[0], c.k0);
    }
    if (n < 1) {
      EXPECT_EQ(k[0], 0);
    }
    if (n == 2) {
      EXPECT_NEAR(r[1], c.r1, 1e-12);
    }
  }
}

// Quadratics all but linear, a (x - r0)(x - r1) with a tiny: the small root comes to the last
// digits. Taken as (-b/2 + sqrt(D)) / a, it cancelled to within a few parts in a hundred thousand
// (the crossing of a line through the middle of a small arc, found that far off the line).
TEST_F(Numerics, SolveQuadraticAllButLinearKeepsTheSmallRoot) {
  const struct {
    double a, r0, r1;
  } cases[] = {{1e-11, 0.5, 1e11}, {-1e-11, 0.5, 1e11}, {1e-9, -0.25, 1e9}, {-3e-8, 0.75, -2e7}, {1e-6, 0.125, 1e6}};
  for (const auto& c : cases) {
    double r[2];
    int k[2];
    ASSERT_EQ(SolveQuadratic(c.a, -c.a * (c.r0 + c.r1), c.a * c.r0 * c.r1, r, k), 2) << c.a;
    const double small = std::fabs(r[0]) < std::fabs(r[1]) ? r[0] : r[1];
    const double large = std::fabs(r[0]) < std::fabs(r[1]) ? r[1] : r[0];
    EXPECT_NEAR(small, c.r0, 1e-14) << c.a;
    EXPECT_NEAR(large / c.r1, 1, 1e-12) << c.a;
    EXPECT_LE(r[0], r[1]) << c.a;
  }
}

TEST_F(Numerics, SolveBezierQuadraticRootsAtTheEnds) {
  double r[2];
  int k[2];
  ASSERT_EQ(SolveBezierQuadratic(1, -1, 0, r, k), 2);
  EXPECT_NEAR(r[0], 1.0 / 3, 1e-12);
  EXPECT_NEAR(r[1], 1, 1e-12);
  ASSERT_EQ(SolveBezierQuadratic(0, 1, -1, r, k), 2);
  EXPECT_NEAR(r[0], 0, 1e-12);
  EXPECT_NEAR(r[1], 2.0 / 3, 1e-12);
  EXPECT_EQ(SolveBezierQuadratic(0, 0, 0, r, k), -1);
  // (1-t)^2 - 2 t (1-t) + t^2 = (1 - 2t)^2: a double root at 0.5.
  ASSERT_EQ(SolveBezierQuadratic(1, -1, 1, r, k), 1);
  EXPECT_NEAR(r[0], 0.5, 1e-12);
  EXPECT_EQ(k[0], 2);
  // Two simple roots, 6t^2 - 6t + 1 = 0.
  ASSERT_EQ(SolveBezierQuadratic(1, -2, 1, r, k), 2);
  EXPECT_NEAR(r[0], 0.5 - std::sqrt(3.0) / 6, 1e-12);
  EXPECT_NEAR(r[1], 0.5 + std::sqrt(3.0) / 6, 1e-12);
}

TEST_F(Numerics, PolarAngleTable) {
  struct Case { double y, x, angle; };
  const Case cases[] = {{1, 0, kPi / 2}, {-1, 0, 3 * kPi / 2}, {0, -1, kPi},
                        {0, 0, 0},       {-1, 1, 7 * kPi / 4}, {1, 1, kPi / 4}};
  for (const Case& c : cases) EXPECT_NEAR(PolarAngle(c.y, c.x), c.angle, 1e-15) << c.y << "," << c.x;
}

TEST_F(Numerics, BulgeAngleAndParameterAreInverse) {
  double b = std::tan(kPi / 8);
  EXPECT_NEAR(BulgeAngleAtParam(0.5, b), kPi / 4, 1e-12);
  double t = BulgeParamAtAngle(kPi / 8, b);
  EXPECT_GT(t, 0.25);
  EXPECT_LT(t, 0.27);
  EXPECT_NEAR(BulgeAngleAtParam(t, b), kPi / 8, 1e-12);
  // A clockwise arc reports 2 pi minus its partial sweep.
  EXPECT_NEAR(BulgeAngleAtParam(0.5, -b), 2 * kPi - kPi / 4, 1e-12);
}

TEST_F(Numerics, SubArcBulgeAndParentParameter) {
  for (double b : {0.2, 1.0, -0.7, 3.0}) {
    EXPECT_NEAR(SubArcBulge(b, 0, 1), b, 1e-14);
    EXPECT_NEAR(SubArcBulge(b, 0.7, 0.2), -SubArcBulge(b, 0.2, 0.7), 1e-14);
    EXPECT_NEAR(ParentParamOfSubArc(b, 0.5, 0, 1), 0.5, 1e-14);
    // The point at x on the sub-arc is the point of the whole arc at the parent parameter.
    BulgeArc arc{1, 0, b, -0.3, 2};
    double t1 = 0.2, t2 = 0.8, x = 0.3;
    BulgeArc sub;
    BulgeSubArc(arc, t1, t2, &sub);
    EXPECT_NEAR(sub.bulge, SubArcBulge(b, t1, t2), 1e-14);
    GeoPoint p, q;
    BulgeArcEvaluate(sub, x, &p, nullptr);
    BulgeArcEvaluate(arc, ParentParamOfSubArc(b, x, t1, t2), &q, nullptr);
    ExpectNear(p, q.x, q.y, 1e-12);
  }
}

// The distance test that decides by the estimated distance answers as the exact distance does,
// also where the bound lies within rounding of the distance (the estimate and the exact distance
// differing in their last places) and where the squares would leave the range of doubles.
TEST_F(Numerics, DistanceTestAnswersAsTheExactDistance) {
  std::vector<std::pair<GeoPoint, GeoPoint>> pairs = {{{1e-160, 0}, {0, 1e-160}}, {{1e200, 1e200}, {-1e200, 0}},
                                                      {{5, 5}, {5, 5}}};
  std::mt19937 random(5);
  std::uniform_real_distribution<double> unit(-1, 1);
  for (double scale : {1e-9, 1.0, 1e3, 1e7})
    for (int i = 0; i < 500; ++i)
      pairs.push_back({{scale * unit(random), scale * unit(random)}, {scale * unit(random), scale * unit(random)}});
  int differing = 0;
  for (const auto& [a, b] : pairs) {
    const double exact = PointDistance2(a, b);
    double e = exact;
    if (EstimatePointDistance(a, b, &e)) {
      EXPECT_NEAR(e, exact, exact * 1e-14);
      differing += e != exact;
    }
    for (double d : {exact, std::nextafter(exact, 0.0), std::nextafter(exact, 1e300), e, std::nextafter(e, 0.0),
                     std::nextafter(e, 1e300), exact / 2, exact * 2, 0.0})
      EXPECT_EQ(PointDistanceExceeds(a, b, d), exact > d) << a.x << " " << b.x << " " << d;
  }
  // The table must hold estimates off by a last place, or the rounding went untested.
  EXPECT_GT(differing, 0);
}

// Whether a unit vector's cross product with a direction passes a limit is answered as the unit
// vector itself answers, last places included, however near the limit it lies.
TEST_F(Numerics, UnitCrossTestAnswersAsTheUnitVector) {
  std::mt19937 random(11);
  std::uniform_real_distribution<double> angle(0, 2 * kPi), tilt(-3e-12, 3e-12);
  int nearLimit = 0;
  for (double scale : {1e-11, 1e-3, 1.0, 1e4, 1e110, 1e-110}) {
    for (int i = 0; i < 300; ++i) {
      const double a = angle(random), b = a + tilt(random);
      GeoPoint d{std::cos(a), std::sin(a)};
      if (i % 3 == 0) d = GeoPoint{d.x * 7, d.y * 7};  // a direction that is not a unit vector
      const GeoPoint v{scale * std::cos(b), scale * std::sin(b)};
      GeoPoint u = v;
      NormaliseVector(v, &u);
      const double exact = std::fabs(CrossProduct(u, d));
      nearLimit += exact > 0 && exact < 5e-12;
      for (double limit : {GeoResolution, exact, std::nextafter(exact, 0.0), std::nextafter(exact, 1.0),
                           exact * (1 - 1e-15), exact * (1 + 1e-15), exact / 2, exact * 2})
        EXPECT_EQ(UnitCrossExceeds(v, d, limit), exact > limit) << scale << " " << a << " " << limit;
    }
  }
  EXPECT_GT(nearLimit, 100);
}

TEST_F(Numerics, BoxesOverlapWithTolerance) {
  GeoBox a{0, 0, 1, 1}, edge{1, 0, 2, 1};
  EXPECT_TRUE(BoxesOverlapTol(a, edge));
  GeoBox nearBy{1 + 0.5 * GeoTolerance, 0, 2, 1}, apart{1 + 2 * GeoTolerance, 0, 2, 1};
  EXPECT_TRUE(BoxesOverlapTol(a, nearBy));
  EXPECT_FALSE(BoxesOverlapTol(a, apart));
  GeoBox b;
  const GeoPoint pts[3] = {{1, 5}, {-2, 3}, {4, -1}};
  BoxOfPoints(pts, 3, &b);
  EXPECT_EQ(b.xmin, -2);
  EXPECT_EQ(b.ymin, -1);
  EXPECT_EQ(b.xmax, 4);
  EXPECT_EQ(b.ymax, 5);
  EXPECT_EQ(BoxHalfPerimeter(&b), 12);
  EXPECT_EQ(BoxHalfPerimeter(nullptr), 0);
  GeoBox* nb = NewBox(GeoPoint{0, 0}, GeoPoint{1, 2});
  ASSERT_NE(nb, nullptr);
  EXPECT_EQ(BoxHeight(*nb), 2);
  FreeBox(nb);
}

}  // namespace numerics_test
}  // namespace orvel
