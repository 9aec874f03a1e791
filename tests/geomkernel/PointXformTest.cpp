// Points, vectors and transforms, with seeded random checks that transforms compose and invert.
#include <random>

#include "KernelTest.h"
#include "geomkernel/numerics/GeoXform.h"

namespace orvel {
namespace point_xform_test {

using Points = KernelTest;

TEST_F(Points, NormaliseVectorPrescalesAndRefusesTinyVectors) {
  GeoPoint u{7, 7};
  EXPECT_FALSE(NormaliseVector(GeoPoint{1e-13, 0}, &u));
  EXPECT_EQ(u.x, 7);  // untouched
  ASSERT_TRUE(NormaliseVector(GeoPoint{3e200, 4e200}, &u));
  ExpectNear(u, 0.6, 0.8, 1e-15);
}

TEST_F(Points, AnglesAndSides) {
  EXPECT_NEAR(AngleBetween(GeoPoint{1, 0}, GeoPoint{0, -1}), 3 * kPi / 2, 1e-15);
  EXPECT_EQ(AngleBetween(GeoPoint{1, 0}, GeoPoint{1, 0}), 0);
  EXPECT_TRUE(DirectionBetween(GeoPoint{1, 0}, GeoPoint{0, 1}, GeoPoint{1, 1}));
  EXPECT_FALSE(DirectionBetween(GeoPoint{1, 0}, GeoPoint{0, 1}, GeoPoint{-1, -1}));
  EXPECT_TRUE(DirectionBetween(GeoPoint{1, 0}, GeoPoint{2, 0}, GeoPoint{-1, -1}));
  EXPECT_EQ(SideOfLine(GeoPoint{0, 1}, GeoPoint{0, 0}, GeoPoint{1, 0}), -1);
  EXPECT_EQ(SideOfLine(GeoPoint{0, -1}, GeoPoint{0, 0}, GeoPoint{1, 0}), 1);
  EXPECT_EQ(TwiceTriangleArea(GeoPoint{0, 0}, GeoPoint{1, 0}, GeoPoint{0, 1}), 1);
}

TEST_F(Points, InvertAndSimilarity) {
  GeoXform r, inv, id;
  RotationXform(GeoPoint{1, 2}, 0.7, &r);
  ASSERT_NE(InvertXform(r, &inv), nullptr);
  GeoXform back;
  RotationXform(GeoPoint{1, 2}, -0.7, &back);
  EXPECT_NEAR(inv.a, back.a, 1e-15);
  EXPECT_NEAR(inv.c, back.c, 1e-14);
  EXPECT_NEAR(inv.f, back.f, 1e-14);
  GeoXform singular;
  ScaleXform(GeoPoint{0, 0}, 0, 1, &singular);
  EXPECT_EQ(InvertXform(singular, &id), nullptr);
  GeoXform s, m, ns;
  ScaleXform(GeoPoint{3, 1}, 2, 2, &s);
  ReflectionXform(GeoPoint{0, 0}, GeoPoint{0, 1}, &m);
  ScaleXform(GeoPoint{0, 0}, 2, 3, &ns);
  EXPECT_TRUE(IsSimilarityXform(r));
  EXPECT_TRUE(IsSimilarityXform(s));
  EXPECT_TRUE(IsSimilarityXform(m));
  EXPECT_FALSE(IsSimilarityXform(ns));
}

TEST_F(Points, TransformsComposeAndInvert) {
  std::mt19937 rng(20240501);
  std::uniform_real_distribution<double> u(-10, 10);
  for (int i = 0; i < 200; ++i) {
    GeoXform F{u(rng), u(rng), u(rng), u(rng), u(rng), u(rng)};
    GeoXform S{u(rng), u(rng), u(rng), u(rng), u(rng), u(rng)};
    GeoXform C, inPlace = F;
    ComposeXform(F, S, &C);
    ComposeXform(inPlace, S, &inPlace);  // out = first
    GeoPoint p{u(rng), u(rng)}, a, b, c;
    ApplyXform(p, F, &a);
    ApplyXform(a, S, &b);
    ApplyXform(p, C, &c);
    ExpectNear(c, b.x, b.y, 1e-9);
    EXPECT_DOUBLE_EQ(inPlace.c, C.c);
    GeoXform inv;
    if (InvertXform(C, &inv)) {
      GeoPoint back;
      ApplyXform(c, inv, &back);
      ExpectNear(back, p.x, p.y, 1e-6);
    }
  }
}

TEST_F(Points, FitXformReproducesAnAffineMap) {
  GeoXform M{1.5, -0.3, 2, 0.4, 0.8, -1};
  const GeoPoint P[3] = {{0, 0}, {4, 1}, {1, 3}};
  GeoPoint Q[3];
  for (int i = 0; i < 3; ++i) ApplyXform(P[i], M, &Q[i]);
  GeoXform out;
  ASSERT_TRUE(FitXform(P, Q, 3, 0, &out));
  EXPECT_NEAR(out.a, M.a, 1e-10);
  EXPECT_NEAR(out.b, M.b, 1e-10);
  EXPECT_NEAR(out.c, M.c, 1e-10);
  EXPECT_NEAR(out.d, M.d, 1e-10);
  EXPECT_NEAR(out.e, M.e, 1e-10);
  EXPECT_NEAR(out.f, M.f, 1e-10);
  // With offset 1, P[i] pairs with Q[i+1].
  const GeoPoint Qs[3] = {Q[2], Q[0], Q[1]};
  ASSERT_TRUE(FitXform(P, Qs, 3, 1, &out));
  EXPECT_NEAR(out.a, M.a, 1e-10);
  const GeoPoint line[3] = {{0, 0}, {1, 1}, {2, 2}};
  EXPECT_FALSE(FitXform(line, Q, 3, 0, &out));
}

TEST_F(Points, FrameXformMapsTheFrameToUnitCoordinates) {
  GeoXform m;
  ASSERT_NE(FrameXform(GeoPoint{1, 1}, GeoPoint{2, 0}, GeoPoint{1, 3}, &m), nullptr);
  GeoPoint q;
  ApplyXform(GeoPoint{1 + 2 * 0.5 + 1 * 2, 1 + 3 * 2}, m, &q);
  ExpectNear(q, 0.5, 2, 1e-12);
  EXPECT_EQ(FrameXform(GeoPoint{0, 0}, GeoPoint{1, 1}, GeoPoint{2, 2}, &m), nullptr);
}

}  // namespace point_xform_test
}  // namespace orvel
