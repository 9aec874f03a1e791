// The renderer's walks over many points give what the plain walk they stand for gives, held
// to it directly on tables of inputs that reach every branch (counts around the group sizes,
// extremes, negative values, NaN and infinities where a walk takes them); the extent's route
// four points at a time, where the processor has AVX2, gives exactly what its plain twin gives.
// Through the pictures alone a broken walk can go unseen: an extent or a box that comes out too
// large draws the same pixels.
#include "importdwg/QuickRoutes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace orvel {
namespace quick_routes_test {

bool ProcessorRunsAvx2() {
#if defined(__x86_64__) && defined(__GNUC__)
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

// Equal values (a zero's sign aside), or both NaN.
bool SameValue(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }
bool SamePoint(const TFPoint& a, const TFPoint& b) {
  return SameValue(a.X, b.X) && SameValue(a.Y, b.Y) && SameValue(a.Z, b.Z);
}
std::string Show(const TFPoint& p) {
  return "(" + std::to_string(p.X) + ", " + std::to_string(p.Y) + ", " + std::to_string(p.Z) + ")";
}

double& Coordinate(TFPoint& p, int c) { return c == 0 ? p.X : c == 1 ? p.Y : p.Z; }
double Coordinate(const TFPoint& p, int c) { return c == 0 ? p.X : c == 1 ? p.Y : p.Z; }

// The extent one walk from the first point gives: min(q, lo) is q < lo ? q : lo.
void WalkExtent(const std::vector<TFPoint>& Points, TFPoint& Lo, TFPoint& Hi) {
  for (const TFPoint& q : Points) {
    for (int c = 0; c < 3; ++c) {
      const double v = Coordinate(q, c);
      double& lo = Coordinate(Lo, c);
      double& hi = Coordinate(Hi, c);
      lo = v < lo ? v : lo;
      hi = v > hi ? v : hi;
    }
  }
}

TEST(QuickRoutes, PointsExtentTwinsGiveTheExtentOfOneWalk) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  // Put in one coordinate of one point, in turn: extremes, infinities, NaN, zeros of both
  // signs, the smallest number and a negative value.
  const double specials[] = {-1e300, 1e300, -kInf, kInf, kNaN, -0.0, 0.0, 5e-324, -7.25};
  // What the extent starts from (the first point): an ordinary one, and ones holding a NaN or
  // an infinity.
  const TFPoint starts[] = {{1.5, -2.5, 3}, {kNaN, 0, 0}, {0, 0, kNaN}, {-kInf, kInf, 2}};
  const bool quick = ProcessorRunsAvx2();
  std::mt19937 random(70);
  std::uniform_real_distribution<double> at(-1000, 1000);
  for (std::size_t n = 0; n <= 13; ++n) {
    std::vector<TFPoint> points(n);
    for (TFPoint& p : points) p = {at(random), at(random), at(random)};
    for (const TFPoint& start : starts) {
      // Each special value in each coordinate of each point (every lane of every group), and
      // the points as they are.
      for (std::size_t j = 0; j <= n; ++j) {
        for (int c = 0; c < 3; ++c) {
          for (const double v : specials) {
            if (j == n && (c > 0 || v != specials[0])) continue;
            std::vector<TFPoint> list = points;
            if (j < n) Coordinate(list[j], c) = v;
            SCOPED_TRACE("points " + std::to_string(n) + ", point " + std::to_string(j) + " coordinate " +
                         std::to_string(c) + " = " + std::to_string(v) + ", from " + Show(start));
            TFPoint walkLo = start, walkHi = start;
            WalkExtent(list, walkLo, walkHi);
            TFPoint lo = start, hi = start;
            WidenPointsExtent(list.data(), list.data() + n, lo, hi);
            EXPECT_TRUE(SamePoint(lo, walkLo)) << Show(lo) << " walked " << Show(walkLo);
            EXPECT_TRUE(SamePoint(hi, walkHi)) << Show(hi) << " walked " << Show(walkHi);
#if defined(__x86_64__) && defined(__GNUC__)
            if (quick) {
              TFPoint fourLo = start, fourHi = start;
              WidenPointsExtentFourAtATime(list.data(), list.data() + n, fourLo, fourHi);
              EXPECT_TRUE(SamePoint(fourLo, lo)) << Show(fourLo) << " plain " << Show(lo);
              EXPECT_TRUE(SamePoint(fourHi, hi)) << Show(fourHi) << " plain " << Show(hi);
            }
#endif
          }
        }
      }
    }
  }
}

std::string Show(const CanvasPoint& p) { return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")"; }

TEST(QuickRoutes, RingBoxIsTheBoxOfOneWalk) {
  constexpr int kMin = std::numeric_limits<int>::min(), kMax = std::numeric_limits<int>::max();
  const int specials[] = {kMin, kMax, -1, 0, -123456};
  const CanvasPoint starts[] = {{5, -5}, {kMax, kMin}, {kMin, kMax}};
    std::mt19937 random(71);
  std::uniform_int_distribution<int> at(-1000, 1000);
  for (std::size_t n = 0; n <= 13; ++n) {
    std::vector<CanvasPoint> points(n);
    for (CanvasPoint& p : points) p = {at(random), at(random)};
    for (const CanvasPoint& start : starts) {
      for (std::size_t j = 0; j <= n; ++j) {
        for (int c = 0; c < 2; ++c) {
          for (const int v : specials) {
            if (j == n && (c > 0 || v != specials[0])) continue;
            std::vector<CanvasPoint> ring = points;
            if (j < n) (c == 0 ? ring[j].x : ring[j].y) = v;
            SCOPED_TRACE("points " + std::to_string(n) + ", point " + std::to_string(j) + " coordinate " +
                         std::to_string(c) + " = " + std::to_string(v) + ", from " + Show(start));
            CanvasPoint walkLow = start, walkHigh = start;
            for (const CanvasPoint& p : ring) {
              walkLow = {std::min(walkLow.x, p.x), std::min(walkLow.y, p.y)};
              walkHigh = {std::max(walkHigh.x, p.x), std::max(walkHigh.y, p.y)};
            }
            CanvasPoint low = start, high = start;
            WidenRingBox(ring.data(), n, low, high);
            EXPECT_TRUE(low == walkLow && high == walkHigh)
                << Show(low) << Show(high) << " walked " << Show(walkLow) << Show(walkHigh);
          }
        }
      }
    }
  }
}

// What the grid of a set of rings holds: every cell but the spare one, and the tall edges.
struct GridCounts {
  std::vector<std::int16_t> cells;
  std::vector<TallEdge> tall;
};

// The crossings of the rings as their definition counts them, edge by edge.
GridCounts DefinedCounts(const std::vector<std::vector<CanvasPoint>>& Rings, const CanvasRect& R, std::size_t Stride,
                         bool EvenOdd) {
  const std::size_t rows = std::size_t(R.bottom - R.top);
  GridCounts g{std::vector<std::int16_t>(Stride * rows, 0), {}};
  for (const auto& ring : Rings) {
    if (ring.size() < 2) continue;
    for (std::size_t i = 0; i < ring.size(); ++i) {
      const CanvasPoint p = ring[i], q = ring[(i + 1) % ring.size()];
      const long dy = long(q.y) - p.y;
      if (dy < -1 || dy > 1) {
        g.tall.emplace_back(p, q);
        continue;
      }
      if (dy == 0) continue;
      const long row = long(std::min(p.y, q.y)) - R.top;
      const long column = std::max(long(std::floor((double(p.x) + q.x) / 2)), long(R.left)) - R.left;
      if (row < 0 || row >= long(rows) || column >= long(R.right - R.left)) continue;
      std::int16_t& cell = g.cells[std::size_t(row) * Stride + std::size_t(column)];
      cell = std::int16_t(cell + (EvenOdd ? 1 : dy));
    }
  }
  return g;
}

// The rings laid one after the other as the scanner lays them, other points after the last.
struct LaidRings {
  std::vector<CanvasPoint> points;
  std::vector<std::size_t> ends;
};

LaidRings Lay(const std::vector<std::vector<CanvasPoint>>& Rings) {
  LaidRings laid;
  for (const auto& ring : Rings) {
    laid.points.insert(laid.points.end(), ring.begin(), ring.end());
    laid.ends.push_back(laid.points.size());
  }
  // What lies past the rings is whatever the buffer held before.
  for (int k = 0; k < 8; ++k) laid.points.push_back({12345 * (k + 1), -54321 * (k + 1)});
  return laid;
}

template <bool kEvenOdd>
GridCounts Walked(const LaidRings& Laid, const CanvasRect& R, std::size_t Stride) {
  const std::size_t cells = Stride * std::size_t(R.bottom - R.top);
  std::vector<std::int16_t> grid(cells + 1, 0);
  GridCounts g;
  const CrossingGrid crossing{grid.data(), R, Stride, cells};
  AddRingEdges<kEvenOdd>(Laid.points.data(), Laid.ends.data(), Laid.ends.size(), crossing, g.tall);
  grid.pop_back();  // the spare cell holds no count that means anything
  g.cells = std::move(grid);
  return g;
}

std::string Show(const std::vector<TallEdge>& Edges) {
  std::string s;
  for (const auto& [p, q] : Edges) s += Show(p) + "-" + Show(q) + " ";
  return s;
}

TEST(QuickRoutes, GridCountsTheCrossingsOfEveryEdge) {
  // A grid of 16 by 11 pixels (a stride of two groups of eight); points from well left of it
  // to well right, above and below, with steps that make level edges, edges one row high
  // either way and taller ones, and a few far off in every direction.
  const CanvasRect rect{-3, -2, 13, 9};
  const std::size_t stride = 16;
  const int far = (1 << 29) - 1;
  std::mt19937 random(72);
  std::uniform_int_distribution<int> x(-8, 20), step(-3, 3), pick(0, 40);
  auto ringOf = [&](std::size_t n) {
    std::vector<CanvasPoint> ring;
    CanvasPoint p{x(random), std::uniform_int_distribution<int>(-5, 13)(random)};
    for (std::size_t k = 0; k < n; ++k) {
      const int chance = pick(random);
      if (chance == 0) p = {far, p.y};
      else if (chance == 1) p = {-far, p.y};
      else if (chance == 2) p = {p.x, far};
      else if (chance == 3) p = {p.x, -far};
      else p = {x(random), std::clamp(p.y, -6, 14) + (chance % 3 == 0 ? 0 : step(random))};
      ring.push_back(p);
    }
    return ring;
  };
  // Sets of rings: ring sizes around the group of eight, empty rings between others, many
  // rings ending within one group, and a set of one long ring.
  const std::vector<std::vector<std::size_t>> sets = {
      {0}, {1}, {2}, {3}, {7}, {8}, {9}, {15}, {16}, {17},
      {3, 0, 4}, {1, 1, 2, 1, 3}, {2, 2, 2, 2, 2, 2, 2, 2, 2}, {5, 3, 8, 1, 0, 9, 6}, {200}, {31, 33, 0, 7}};
  std::size_t talls = 0, counted = 0;
  for (int trial = 0; trial < 12; ++trial) {
    for (std::size_t s = 0; s < sets.size(); ++s) {
      std::vector<std::vector<CanvasPoint>> rings;
      for (const std::size_t n : sets[s]) rings.push_back(ringOf(n));
      const LaidRings laid = Lay(rings);
      for (const bool evenOdd : {false, true}) {
        SCOPED_TRACE("trial " + std::to_string(trial) + ", set " + std::to_string(s) +
                     (evenOdd ? ", even-odd" : ", non-zero"));
        const GridCounts defined = DefinedCounts(rings, rect, stride, evenOdd);
        const GridCounts plain = evenOdd ? Walked<true>(laid, rect, stride) : Walked<false>(laid, rect, stride);
        EXPECT_EQ(plain.cells, defined.cells);
        EXPECT_EQ(plain.tall, defined.tall) << Show(plain.tall) << " defined " << Show(defined.tall);
        talls += defined.tall.size();
        for (const std::int16_t c : defined.cells) counted += c != 0;
      }
    }
  }
  // The sets must have made tall edges and counted crossings, or the table went untried.
  EXPECT_GT(talls, 100u);
  EXPECT_GT(counted, 300u);
}

}  // namespace quick_routes_test
}  // namespace orvel
