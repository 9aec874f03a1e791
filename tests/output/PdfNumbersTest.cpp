// The numbers of a PDF content stream, alone and a point's two at once: thousandths rounded half
// away from zero, without trailing zeros, held to +-32767, each followed by a space, the same
// as printf writes the rounded thousandths. Every thousandth of the first hundred points and a
// sweep over the rest, halves a hair either side, the limits and beyond.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "output/PdfNumbers.h"

namespace orvel::test {
namespace pdf_numbers_test {

std::string Reference(double v) {
  v = std::clamp(v, -32767.0, 32767.0);
  const long long n = std::llround(v * 1000);
  char text[48];
  std::snprintf(text, sizeof text, "%s%lld.%03lld", n < 0 ? "-" : "", std::llabs(n) / 1000, std::llabs(n) % 1000);
  std::string s = text;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s + " ";
}

TEST(PdfNumbersTest, NumbersAndPointsAreTheRoundedThousandths) {
  std::vector<double> values = {0.0, -0.0, 0.0004999, 0.0005, -0.0005, 0.0015, 1.0, -1.0, 0.1, 0.25, 9.999, 9.9995,
                                99.99949, 32766.9995, 32767, -32767, 32767.4, 1e9, -1e300,
                                std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
  for (long long k = 0; k <= 100000; ++k) values.push_back(static_cast<double>(k) / 1000);
  for (long long k = 100000; k <= 32767000; k += 997) {
    const double v = static_cast<double>(k) / 1000;
    values.push_back(v);
    values.push_back(-v);
    values.push_back(std::nextafter((static_cast<double>(k) + 0.5) / 1000, 0.0));
    values.push_back((static_cast<double>(k) + 0.5) / 1000);
  }
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> coordinate(-2000, 2000);
  for (int i = 0; i < 20000; ++i) values.push_back(coordinate(random));
  char one[kPdfNumberSpace * 2], two[kPdfNumberSpace * 4];
  for (std::size_t i = 0; i < values.size(); ++i) {
    const double x = values[i], y = -values[values.size() - 1 - i];
    const std::string want = Reference(x), wantPoint = want + Reference(y);
    ASSERT_EQ(std::string(one, WritePdfNumber(one, x)), want) << x;
    ASSERT_EQ(std::string(two, WritePdfPoint(two, x, y)), wantPoint) << x << " " << y;
  }
}

}  // namespace pdf_numbers_test
}  // namespace orvel::test
