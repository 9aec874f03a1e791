// The text of NC numbers.
#include "cam/NcNumber.h"

#include <cmath>
#include <cstdio>
#include <numbers>

#include "cam/CamRunState.h"

namespace orvel {
namespace {

int DecimalsOf(int digits) { return digits == 2 || digits == 4 ? digits : 3; }

/// Rounds to a multiple of 10^-decimals, halves away from zero.
double RoundTo(double value, int decimals) {
  const double scale = std::pow(10.0, decimals);
  return std::round(value * scale) / scale;
}

}  // namespace

NcNumberForm NcNumberFormOf(const CamRunState& run) {
  return {run.DecimalPoint, run.OutputDigits};
}

std::string FormatNcCoordinate(NcNumberForm form, double value) {
  const int decimals = DecimalsOf(form.digits);
  if (!std::isfinite(value)) value = 0;
  if (!form.decimalPoint) {
    // Thousandths of a millimetre: the value on the post's grid, then on the thousandths'.
    const double thousandths = std::round(RoundTo(value, decimals) * 1000.0);
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", thousandths == 0 ? 0.0 : thousandths);
    return text;
  }
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  std::string s = text;
  // A value that prints as zero is zero: no sign (a tiny negative rest of a computation would
  // otherwise give "X-0.0").
  if (s[0] == '-' && s.find_first_not_of("0.", 1) == std::string::npos) s.erase(0, 1);
  const std::size_t point = s.find('.');
  if (point != std::string::npos)
    while (s.size() > point + 2 && s.back() == '0') s.pop_back();
  return s;
}

double SignedArcRadius(double radius, double a, double b) {
  return std::fabs(a - b) > std::numbers::pi ? -radius : radius;
}

bool RWordArcInHalves(double sweep) {
  return std::fabs(std::fabs(sweep) - std::numbers::pi) < kRWordHalfTurnMargin;
}

std::vector<std::pair<double, double>> WrittenArcSpans(double lo, double hi, bool cw, bool rWords) {
  if (!rWords || !RWordArcInHalves(hi - lo)) return {{lo, hi}};
  const double mid = (lo + hi) / 2;
  if (cw) return {{mid, hi}, {lo, mid}};
  return {{lo, mid}, {mid, hi}};
}

}  // namespace orvel
