// Points and vectors: normalising, angles and sides.
#include "KernelTest.h"

namespace orvel {
namespace point_xform_test {

using Points = KernelTest;

TEST_F(Points, NormaliseVectorPrescalesAndRefusesTinyVectors) {
  GeoPoint u{7, 7};
  EXPECT_FALSE(NormaliseVector(GeoPoint{1e-13, 0}, &u));
  EXPECT_EQ(u.x, 7);  // untouched
  // Squaring 4e200 would overflow a double, so the length has to be taken after scaling.
  ASSERT_TRUE(NormaliseVector(GeoPoint{3e200, 4e200}, &u));
  ExpectNear(u, 0.6, 0.8, 1e-15);
}

TEST_F(Points, AnglesAndSides) {
  // The angle runs counter-clockwise from the first vector, so a quarter turn clockwise reads 3/2
  // pi, not -pi/2.
  EXPECT_NEAR(AngleBetween(GeoPoint{1, 0}, GeoPoint{0, -1}), 3 * kPi / 2, 1e-15);
  EXPECT_EQ(AngleBetween(GeoPoint{1, 0}, GeoPoint{1, 0}), 0);
  EXPECT_TRUE(DirectionBetween(GeoPoint{1, 0}, GeoPoint{0, 1}, GeoPoint{1, 1}));
  EXPECT_FALSE(DirectionBetween(GeoPoint{1, 0}, GeoPoint{0, 1}, GeoPoint{-1, -1}));
  // Limits pointing the same way span a full turn, not an empty one.
  EXPECT_TRUE(DirectionBetween(GeoPoint{1, 0}, GeoPoint{2, 0}, GeoPoint{-1, -1}));
  // Left of the line gives -1, opposite to the cross product's sign.
  EXPECT_EQ(SideOfLine(GeoPoint{0, 1}, GeoPoint{0, 0}, GeoPoint{1, 0}), -1);
  EXPECT_EQ(SideOfLine(GeoPoint{0, -1}, GeoPoint{0, 0}, GeoPoint{1, 0}), 1);
  EXPECT_EQ(TwiceTriangleArea(GeoPoint{0, 0}, GeoPoint{1, 0}, GeoPoint{0, 1}), 1);
}

}  // namespace point_xform_test
}  // namespace orvel
