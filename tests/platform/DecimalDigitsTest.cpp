// The writers' decimal digits are exactly std::to_chars's with a fixed precision: for seeded
// random values over every magnitude, for halves that must round to even, for negative zero
// and values that round to zero, and for what only the library converts (huge, NaN, infinite).
#include "platform/DecimalDigits.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace orvel {
namespace decimal_digits_test {

std::string Fixed(double v, int decimals) {
  char buf[kFixedBufferSize];
  return {buf, WriteFixed(buf, v, decimals)};
}

std::string LibraryFixed(double v, int decimals) {
  char buf[kFixedBufferSize];
  return {buf, std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals).ptr};
}

// "%.{count-1}e" of a magnitude rebuilt from RoundSignificant, in to_chars's form.
std::string Scientific(double v, int count) {
  const SignificantDigits s = RoundSignificant(v, count);
  std::string out(s.digits, s.digits + 1);
  if (count > 1) out += "." + std::string(s.digits + 1, s.digits + s.count);
  const int e = std::abs(s.exponent);
  out += s.exponent < 0 ? "e-" : "e+";
  if (e < 10) out += '0';
  return out + std::to_string(e);
}

std::string LibraryScientific(double v, int count) {
  char buf[64];
  return {buf, std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, count - 1).ptr};
}

std::vector<double> Values() {
  std::vector<double> values = {0.0,
                                -0.0,
                                1.0,
                                -1e-20,  // rounds to "-0.000…"
                                0.5,
                                2.5,
                                0.0001220703125,  // 2^-13: a half at the 12th decimal, to even
                                0.0003662109375,  // 3 × 2^-13: a half rounding up
                                9.9999999999995,
                                999999.9999999999,
                                9.999999999999999e15,
                                123456789012345678.0,
                                1e25,
                                3e27,
                                std::numeric_limits<double>::max(),
                                std::numeric_limits<double>::min(),
                                std::numeric_limits<double>::denorm_min(),
                                std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity(),
                                std::numeric_limits<double>::quiet_NaN()};
  std::mt19937_64 random(48);
  std::uniform_real_distribution<double> exponent(-25, 30);
  std::uniform_real_distribution<double> unit(-1, 1);
  for (int i = 0; i < 20000; ++i) values.push_back(unit(random) * std::pow(10.0, exponent(random)));
  // Short binary fractions give exact halves at many precisions.
  for (int i = 0; i < 4000; ++i)
    values.push_back(static_cast<double>(static_cast<int>(random() % 2000001) - 1000000) /
                     std::ldexp(1.0, static_cast<int>(random() % 60)));
  // Random bit patterns reach every exponent.
  for (int i = 0; i < 4000; ++i) values.push_back(std::bit_cast<double>(random()));
  return values;
}

TEST(DecimalDigits, FixedIsExactlyWhatToCharsWrites) {
  for (const double v : Values())
    for (const int decimals : {0, 1, 3, 6, 12, 15, 20}) ASSERT_EQ(Fixed(v, decimals), LibraryFixed(v, decimals)) << v;
}

TEST(DecimalDigits, SignificantDigitsAreWhatToCharsWrites) {
  for (const double v : Values()) {
    if (!std::isfinite(v)) continue;
    for (const int count : {1, 6, 16, 17, 20}) ASSERT_EQ(Scientific(std::fabs(v), count), LibraryScientific(std::fabs(v), count)) << v;
  }
}

TEST(DecimalDigits, UnsignedIntegers) {
  for (const std::uint64_t v : {0ull, 7ull, 10ull, 99ull, 100ull, 65535ull, 18446744073709551615ull}) {
    char buf[24];
    EXPECT_EQ(std::string(buf, WriteUnsigned(buf, v)), std::to_string(v));
  }
}

// Every length of digits, both signs, and the ends of the range.
TEST(DecimalDigits, SignedIntegersAreWhatToCharsWrites) {
  std::vector<std::int64_t> values = {0, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()};
  for (std::int64_t p = 1; p <= std::numeric_limits<std::int64_t>::max() / 10; p *= 10)
    for (const std::int64_t v : {p - 1, p, p + 1, 5 * p}) values.insert(values.end(), {v, -v});
  for (const std::int64_t v : values) {
    char ours[24], theirs[24];
    EXPECT_EQ(std::string(ours, WriteSigned(ours, v)),
              std::string(theirs, std::to_chars(theirs, theirs + sizeof theirs, v).ptr));
  }
}

// Short decimals over every scale (the numbers drawings hold), whole numbers whose fixed and
// scientific forms are near in length, and every value of the other tests.
TEST(DecimalDigits, ShortestIsWhatToCharsWrites) {
  std::vector<double> values = Values();
  for (double p = 1; p < 1e22; p *= 10)
    for (const double m : {1.0, 2.0, 9.0, 12.0, 123.0, 999999999999999.0}) values.push_back(m * p);
  std::mt19937_64 random(50);
  for (int i = 0; i < 40000; ++i) {
    const int digits = 1 + static_cast<int>(random() % 17);
    const auto whole = static_cast<double>(random() % static_cast<std::uint64_t>(std::pow(10.0, digits)));
    const double v = whole / std::pow(10.0, static_cast<int>(random() % 26));
    values.insert(values.end(), {v, -v});
  }
  // Values of sixteen and seventeen digits over the magnitudes drawings use: random mantissas
  // of every exponent around them, the neighbours of powers of two (whose lower neighbour is
  // nearer) and of ten, and long decimals as files write them.
  for (int i = 0; i < 100000; ++i) {
    const auto exponent = static_cast<std::uint64_t>(1023 - 20 + static_cast<int>(random() % 75));
    values.push_back(std::bit_cast<double>((exponent << 52) | (random() >> 12)));
  }
  for (int e = -20; e <= 52; ++e)
    for (const double base : {std::ldexp(1.0, e), std::pow(10.0, e / 3)}) {
      double below = base, above = base;
      for (int step = 0; step < 4; ++step) {
        below = std::nextafter(below, 0.0);
        above = std::nextafter(above, 1e300);
        values.insert(values.end(), {below, above});
      }
    }
  for (int i = 0; i < 40000; ++i) {
    const std::uint64_t digits = random() % 10000000000000000000ull;
    values.push_back(static_cast<double>(digits) / std::pow(10.0, static_cast<int>(random() % 24)));
  }
  for (const double v : values) {
    char ours[kShortestBufferSize], theirs[64];
    ASSERT_EQ(std::string(ours, WriteShortest(ours, v)),
              std::string(theirs, std::to_chars(theirs, theirs + sizeof theirs, v).ptr))
        << v;
  }
}

}  // namespace decimal_digits_test
}  // namespace orvel
