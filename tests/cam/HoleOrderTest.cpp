// The k-d tree search of the drilling order gives exactly the order of the plain scan over all
// holes left, which is how the picking hole command always ordered them: on seeded random sets
// of holes, with equal distances (grids, rings about the start), exact and near doubles,
// far-away and huge coordinates, and coordinates that are no finite number. A tree that pruned
// a box as near as the best hole lost the tie to the hole found first in the drawing.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "cam/HoleOrder.h"

namespace orvel {
namespace hole_order_test {

constexpr double kSameHole = 0.00005;

/// Two orders are the same to the last bit of every coordinate (NaN included).
::testing::AssertionResult SameOrder(const std::vector<Point2>& tree, const std::vector<Point2>& scan) {
  if (tree.size() != scan.size())
    return ::testing::AssertionFailure() << tree.size() << " holes, the scan " << scan.size();
  for (std::size_t i = 0; i < tree.size(); ++i)
    if (std::bit_cast<std::uint64_t>(tree[i].x) != std::bit_cast<std::uint64_t>(scan[i].x) ||
        std::bit_cast<std::uint64_t>(tree[i].y) != std::bit_cast<std::uint64_t>(scan[i].y))
      return ::testing::AssertionFailure() << "hole " << i << ": (" << tree[i].x << ", " << tree[i].y
                                           << "), the scan (" << scan[i].x << ", " << scan[i].y << ")";
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult OrdersAlike(const std::vector<Point2>& holes, Point2 start) {
  return SameOrder(NearestFirstHoles(holes, start, kSameHole), NearestFirstHolesByScan(holes, start, kSameHole));
}

struct RandomCase {
  const char* name;
  int count;
  /// A hole from the generator.
  Point2 (*make)(std::mt19937& random);
};

double Uniform(std::mt19937& random, double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); }
int Integer(std::mt19937& random, int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); }

const RandomCase kCases[] = {
    {"uniform on a plate", 3000, [](std::mt19937& r) { return Point2{Uniform(r, 0, 300), Uniform(r, 0, 200)}; }},
    // A 10 mm pitch: equal distances everywhere, and many holes twice over.
    {"grid with doubles", 4000, [](std::mt19937& r) { return Point2{10.0 * Integer(r, 0, 40), 10.0 * Integer(r, 0, 30)}; }},
    {"small grid, mostly doubles", 2000, [](std::mt19937& r) { return Point2{double(Integer(r, -3, 3)), double(Integer(r, -3, 3))}; }},
    // Within the double distance of a grid point, or just outside it.
    {"near doubles", 2000,
     [](std::mt19937& r) {
       const double jitter = Integer(r, 0, 1) ? 0.00003 : 0.00007;
       return Point2{5.0 * Integer(r, 0, 10) + jitter * Integer(r, -1, 1), 5.0 * Integer(r, 0, 10) + jitter * Integer(r, -1, 1)};
     }},
    {"one line", 2000, [](std::mt19937& r) { return Point2{double(Integer(r, -500, 500)), 7}; }},
    {"two clusters far apart", 3000,
     [](std::mt19937& r) {
       const double base = Integer(r, 0, 1) ? 1e6 : -1e6;
       return Point2{base + Uniform(r, 0, 50), Uniform(r, 0, 50)};
     }},
    {"huge coordinates", 2000, [](std::mt19937& r) { return Point2{1e300 * Integer(r, -4, 4), 1e300 * Integer(r, -4, 4)}; }},
    {"tiny steps", 2000, [](std::mt19937& r) { return Point2{1e-9 * Integer(r, 0, 100), 1e-9 * Integer(r, 0, 100)}; }},
};

TEST(HoleOrder, TheTreeOrdersSeededRandomHolesAsTheScan) {
  for (const RandomCase& c : kCases)
    for (std::uint32_t seed = 1; seed <= 3; ++seed) {
      std::mt19937 random(seed);
      std::vector<Point2> holes;
      for (int i = 0; i < c.count / static_cast<int>(seed); ++i) holes.push_back(c.make(random));
      const Point2 start = holes.empty() ? Point2{} : holes[random() % holes.size()];
      EXPECT_TRUE(OrdersAlike(holes, start)) << c.name << ", seed " << seed;
      EXPECT_TRUE(OrdersAlike(holes, {start.x + 0.005, start.y + 0.005})) << c.name << ", seed " << seed;
      EXPECT_TRUE(OrdersAlike(holes, {-1e4, 3e4})) << c.name << ", seed " << seed << ", far start";
    }
}

TEST(HoleOrder, TiesGoToTheHoleFoundFirst) {
  // Eight holes at distance 10 around the start, in a shuffled list order, each twice.
  std::vector<Point2> ring{{10, 0}, {0, -10}, {5, 5}, {-10, 0}, {0, 10}, {-5, -5}, {5, -5}, {-5, 5}};
  ring.insert(ring.end(), ring.begin(), ring.end());
  const std::vector<Point2> order = NearestFirstHoles(ring, {0, 0}, kSameHole);
  ASSERT_FALSE(order.empty());
  EXPECT_EQ(order.front(), (Point2{10, 0}));
  EXPECT_TRUE(OrdersAlike(ring, {0, 0}));
  // Many equal holes in many leaves: the first of the list wins every time.
  std::vector<Point2> column;
  for (int i = 0; i < 500; ++i) column.push_back({double(i % 2 ? 1 : -1), double(i / 2)});
  EXPECT_TRUE(OrdersAlike(column, {0, 0}));
}

TEST(HoleOrder, NoHolesAndHolesThatAreNoNumbers) {
  EXPECT_TRUE(NearestFirstHoles({}, {0, 0}, kSameHole).empty());
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<Point2> holes{{1, 1}, {nan, 2}, {3, 3}, {inf, 0}, {2, 2}, {-inf, inf}, {4, nan}, {1, 1}};
  EXPECT_TRUE(OrdersAlike(holes, {0, 0}));
  EXPECT_TRUE(OrdersAlike(holes, {nan, 0}));
  EXPECT_TRUE(OrdersAlike({{1, 1}, {2, 2}}, {inf, inf}));
}

}  // namespace hole_order_test
}  // namespace orvel
