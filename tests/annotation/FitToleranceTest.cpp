// The fit tables against ISO 286 itself: every zone at the boundaries of every size range is
// compared with the standard tolerance grades and fundamental deviations computed here from
// the ISO 286-1 formulas (standard tolerance factor i = 0.45·∛D + 0.001·D, D the geometric
// mean of the range), and with the standard's rules that tie the zones together (Δ, the
// m, p, M and P deviations). The formulas give unrounded values; the standard rounds and
// smooths its tabled ones, all of which stay within kIsoRounding of them.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "annotation/FitTolerances.h"

namespace orvel {
namespace fit_tolerance_test {

// How far a tabled value may lie from its unrounded formula value (µm).
constexpr double kIsoRounding = 1.5;
// Range limits of ISO 286 up to 500 mm; the first range's D is taken between 1 and 3 mm.
constexpr double kLimits[] = {1, 3, 6, 10, 18, 30, 50, 80, 120, 180, 250, 315, 400, 500};
// ISO 286-2 sets M6 over 250 up to 315 mm to ES = -9 µm, a special case of its rule.
constexpr int kM6Over250To315 = -9;

// A deviation text in whole micrometres: a sign, then millimetres.
int Micrometres(const char* text) {
  const std::string s(text);
  EXPECT_TRUE(s.size() >= 2 && (s[0] == '+' || s[0] == '-')) << s;
  double mm = 0;
  const auto [end, ec] = std::from_chars(s.data() + 1, s.data() + s.size(), mm);
  EXPECT_TRUE(ec == std::errc() && end == s.data() + s.size()) << s;
  return static_cast<int>(std::lround((s[0] == '-' ? -mm : mm) * 1000));
}

struct Zone {
  int upper, lower;
  int Width() const { return upper - lower; }
};
Zone ZoneAt(FitZone z, double value) {
  const FitDeviations d = FitTolerance(z, FitRange(value));
  return {Micrometres(d.upper), Micrometres(d.lower)};
}

// Values at the boundaries of range r: just above its lower limit and exactly its upper one.
std::vector<double> Samples(std::size_t r) {
  if (r == 0) return {-1, 0, 1, 3};
  if (r + 2 == std::size(kLimits)) return {kLimits[r] + 0.001, 450, 500, 10000};
  return {kLimits[r] + 0.001, kLimits[r + 1]};
}

TEST(FitTolerance, EveryZoneAtEveryRangeBoundaryFollowsTheIsoFormulas) {
  for (std::size_t r = 0; r + 1 < std::size(kLimits); ++r) {
    const double d = std::sqrt(kLimits[r] * kLimits[r + 1]);
    const double i = 0.45 * std::cbrt(d) + 0.001 * d;
    const double it5 = 7 * i, it6 = 10 * i, it7 = 16 * i, it8 = 25 * i;
    for (double v : Samples(r)) {
      SCOPED_TRACE("range " + std::to_string(r) + ", value " + std::to_string(v));
      EXPECT_EQ(FitRange(v), r);
      const Zone H6 = ZoneAt(FitZone::H6, v), H7 = ZoneAt(FitZone::H7, v),
                 H8 = ZoneAt(FitZone::H8, v), M6 = ZoneAt(FitZone::M6, v),
                 F6 = ZoneAt(FitZone::F6, v), P6 = ZoneAt(FitZone::P6, v),
                 h6 = ZoneAt(FitZone::h6, v), h7 = ZoneAt(FitZone::h7, v),
                 h8 = ZoneAt(FitZone::h8, v), m6 = ZoneAt(FitZone::m6, v),
                 f6 = ZoneAt(FitZone::f6, v), p6 = ZoneAt(FitZone::p6, v);
      // Standard tolerance grades.
      EXPECT_NEAR(H6.Width(), it6, kIsoRounding);
      EXPECT_NEAR(H7.Width(), it7, kIsoRounding);
      EXPECT_NEAR(H8.Width(), it8, kIsoRounding);
      for (const Zone& z : {h6, M6, F6, P6, m6, f6, p6}) EXPECT_EQ(z.Width(), H6.Width());
      EXPECT_EQ(h7.Width(), H7.Width());
      EXPECT_EQ(h8.Width(), H8.Width());
      // H and h lie on the zero line.
      for (const Zone& z : {H6, H7, H8}) EXPECT_EQ(z.lower, 0);
      for (const Zone& z : {h6, h7, h8}) EXPECT_EQ(z.upper, 0);
      // f: es = -5.5·D^0.41, and F mirrors it.
      EXPECT_NEAR(f6.upper, -5.5 * std::pow(d, 0.41), kIsoRounding);
      EXPECT_EQ(F6.lower, -f6.upper);
      // m: ei = IT7 - IT6.
      EXPECT_NEAR(m6.lower, it7 - it6, kIsoRounding);
      // p: ei = IT7 + 0 to 5 µm (above 3 mm; the first range's value is set by the table).
      if (r > 0) {
        EXPECT_GE(p6.lower, it7 - kIsoRounding);
        EXPECT_LE(p6.lower, it7 + 5 + kIsoRounding);
      }
      // M and P of grade 6: ES = -ei + Δ, Δ = IT6 - IT5 (0 up to 3 mm).
      const int delta = r == 0 ? 0 : H6.Width() - static_cast<int>(std::lround(it5));
      EXPECT_EQ(P6.upper, -p6.lower + delta);
      EXPECT_EQ(M6.upper, kLimits[r] == 250 ? kM6Over250To315 : -m6.lower + delta);
    }
  }
}

TEST(FitTolerance, DeviationTextsAsTheFieldsTakeThem) {
  struct Case {
    FitZone zone;
    double value;
    const char* upper;
    const char* lower;
  };
  const Case cases[] = {
      {FitZone::H7, 25, "+0.021", "-0"},   {FitZone::f6, 30, "-0.020", "-0.033"},
      {FitZone::p6, 450, "+0.108", "+0.068"}, {FitZone::h7, 2, "+0", "-0.01"},
      {FitZone::H7, 0, "+0.01", "-0"},     {FitZone::M6, 250.0001, "-0.009", "-0.041"},
  };
  for (const Case& c : cases) {
    const FitDeviations d = FitTolerance(c.zone, FitRange(c.value));
    EXPECT_STREQ(d.upper, c.upper) << FitSymbol(c.zone) << " " << c.value;
    EXPECT_STREQ(d.lower, c.lower) << FitSymbol(c.zone) << " " << c.value;
  }
}

}  // namespace fit_tolerance_test
}  // namespace orvel
