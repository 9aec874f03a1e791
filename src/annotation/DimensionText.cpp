// Value texts of dimensions.
#include "annotation/DimensionText.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "annotation/AnnotationTolerance.h"
#include "document/PlaneGeometry.h"
#include "document/RunState.h"
#include "document/WorldText.h"
#include "platform/Encoding.h"
#include "platform/NumberFormat.h"

namespace orvel {
namespace {

constexpr int kMaxPrecision = 4;
// Magnitudes from here on no longer fit a signed 64-bit integer.
constexpr double kTextInt64Limit = 9223372036854775808.0;
// Buffer size for any double printed with up to four decimals (about 310 digits at most).
constexpr std::size_t kNumberBufferBytes = 400;

std::string RoundedInteger(double v) {
  // Halves go away from zero, as the dimension texts always rounded.
  const double t = std::trunc(v >= 0 ? v + 0.5 : v - 0.5);
  if (std::fabs(t) < kTextInt64Limit) return std::to_string(static_cast<std::int64_t>(t));
  char buf[kNumberBufferBytes];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, t, std::chars_format::fixed, 0);
  return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

std::string Decimals(double v, int decimals) {
  char buf[kNumberBufferBytes];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

}  // namespace

DimensionFormat CurrentDimensionFormat() {
  const RunState& rs = TheRunState();
  return {rs.dimPrecision, rs.falseScale};
}

std::string FormatDimensionValue(double value, bool trim, const DimensionFormat& format) {
  const double v = value * format.falseScale;
  int precision = format.precision;
  if (precision < 0) precision = 0;
  if (precision > kMaxPrecision) precision = kMaxPrecision;
  std::string text = precision == 0 ? RoundedInteger(v) : Decimals(v, precision);
  if (trim) TrimTrailingZeros(text);
  return text;
}

double NearerValue(double a, double b, double reference) {
  return std::fabs(a - reference) <= std::fabs(b - reference) ? a : b;
}

void CentreDimensionText(EntityGeometry& record, const Drawing& drawing) {
  const Point2 p{record.F(0), record.F(1)};
  const Point2 a{record.F(2), record.F(3)};
  const Point2 b{record.F(4), record.F(5)};
  const double s = record.F(6), c = record.F(7);
  // The dimension line runs through the text point in the direction (c, −s).
  const Point2 q{p.x + 100 * c, p.y - 100 * s};
  const double da = DistanceToLine(q, p, a);
  const double db = DistanceToLine(q, p, b);
  const Point2 fa{a.x + da * s, a.y + da * c};
  const Point2 fb{b.x + db * s, b.y + db * c};
  const UnitVectorResult u = UnitVector(fa, fb);
  const double half = 0.5 * Distance(fa, fb);
  const Point2 m{fa.x + half * u.ux, fa.y + half * u.uy};
  double theta = PseudoAngleToAngle(PseudoAngle(fa, fb));
  if (theta > kHalfPi && theta <= kThreeHalfPi) theta -= kPi;
  const int chars = TextLengthChars(drawing.GetPoolString(record.I(10)));
  const double halfText =
      chars * kDimensionTextHeight * drawing.Page(drawing.CurrentPage()).dimensionScale * 0.5;
  record.SetF(0, static_cast<float>(m.x - halfText * std::cos(theta)));
  record.SetF(1, static_cast<float>(m.y - halfText * std::sin(theta)));
}

const std::string& DiameterMark() {
  static const std::string mark = Utf8ToCp932("φ");
  return mark;
}

const std::string& DegreeMark() {
  static const std::string mark = Utf8ToCp932("ﾟ");
  return mark;
}

const std::string& ArcLengthMark() {
  static const std::string mark = Utf8ToCp932("弧");
  return mark;
}

std::string PadLeft(const std::string& text, std::size_t width) {
  if (text.size() >= width) return text;
  return std::string(width - text.size(), ' ') + text;
}

}  // namespace orvel
