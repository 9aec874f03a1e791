// Bringing angles into a turn: for the values drawings hold, the counted turns give bit for bit
// what the loops that step one turn at a time gave; for values far past a turn (1e20 degrees
// in a hostile file, an infinity) the count is found at once, exact where the value allows it,
// so that no caller loops for ever.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <random>

#include "platform/AngleTurns.h"

namespace orvel {
namespace angle_turns_test {

constexpr double kTurn = 2 * std::numbers::pi;

// The loops the helpers stand for, stepping one turn at a time (only fed ordinary values).
double LoopDownTo(double v, double limit, double turn) {
  while (v > limit) v -= turn;
  return v;
}
double LoopDownBelow(double v, double limit, double turn) {
  while (v >= limit) v -= turn;
  return v;
}
double LoopUpTo(double v, double limit, double turn) {
  while (v < limit) v += turn;
  return v;
}
double LoopUpPast(double v, double limit, double turn) {
  while (v <= limit) v += turn;
  return v;
}

struct Kind {
  const char* name;
  double (*loop)(double, double, double);
  double (*turns)(double, double, double);
  double sign;  // the turns' direction: -1 taken, +1 added
};
const Kind kKinds[] = {
    {"down to", LoopDownTo, TurnsDownTo, -1},
    {"down below", LoopDownBelow, TurnsDownBelow, -1},
    {"up to", LoopUpTo, TurnsUpTo, 1},
    {"up past", LoopUpPast, TurnsUpPast, 1},
};

std::uint64_t Bits(double v) { return std::bit_cast<std::uint64_t>(v); }

// Ordinary: within the turns stepped one at a time (an angle a drawing holds is a turn or two
// away at most).
TEST(AngleTurns, OrdinaryValuesComeOutBitForBitAsFromTheStepLoops) {
  std::mt19937_64 random(68);
  std::uniform_real_distribution<double> turns(-60, 60);
  for (const Kind& k : kKinds) {
    for (double turn : {kTurn, 360.0}) {
      for (double limit : {0.0, turn, -turn, 0.3 * turn}) {
        std::vector<double> values = {limit, limit + turn, limit - turn, limit + 3 * turn,
                                      limit - 60 * turn, std::nextafter(limit, 1e300),
                                      std::nextafter(limit, -1e300), -0.0};
        for (int n = 0; n < 400; ++n) values.push_back(turns(random) * turn);
        for (double v : values) {
          const double counted = WithTurns(v, k.turns(v, limit, turn), k.sign * turn);
          EXPECT_EQ(Bits(counted), Bits(k.loop(v, limit, turn)))
              << k.name << " turn " << turn << " limit " << limit << " value " << v;
        }
      }
    }
  }
}

TEST(AngleTurns, ValuesFarPastATurnAreCountedAtOnce) {
  struct Case {
    const char* name;
    double value;
    double (*turns)(double, double, double);
    double limit;
    double sign;
    double expected;  // the value brought in
  };
  const Case cases[] = {
      // A million turns plus 100°: exact, as each step would have been.
      {"1e6 turns and 100° down", 360e6 + 100, TurnsDownTo, 360, -1, 100},
      {"1e6 turns and 100° up", -360e6 + 100, TurnsUpTo, 0, 1, 100},
      // 1e15 + 90 lies 280° + 90° past a whole count of turns.
      {"1e15 + 90 down", 1e15 + 90, TurnsDownTo, 360, -1, 10},
      {"-(1e15 + 90) up past", -(1e15 + 90), TurnsUpPast, 0, 1, 350},
  };
  for (const Case& c : cases) {
    const double k = c.turns(c.value, c.limit, 360);
    EXPECT_EQ(WithTurns(c.value, k, c.sign * 360), c.expected) << c.name;
  }
  // So far out that a turn is lost in the rounding: a count comes back all the same, and the
  // value it gives is no further out than it was.
  for (double v : {1e20, -1e20, 1e300, -1e300}) {
    for (const Kind& k : kKinds) {
      const double turns = k.turns(v, 0, 360);
      EXPECT_TRUE(std::isfinite(turns)) << k.name << " " << v;
      EXPECT_LE(std::fabs(WithTurns(v, turns, k.sign * 360)), std::fabs(v)) << k.name << " " << v;
    }
  }
  // An infinity is never brought in, and a NaN stops every loop at once: no turns.
  for (double v : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                   std::numeric_limits<double>::quiet_NaN()})
    for (const Kind& k : kKinds) EXPECT_EQ(k.turns(v, 0, 360), 0) << k.name << " " << v;
}

}  // namespace angle_turns_test
}  // namespace orvel
