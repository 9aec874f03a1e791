// BMI number fields from the significant digits of the exact value, rounded as the C
// library's "%E" rounds them (std::to_chars gives the same digits).
#include "exchange/BmiNumbers.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/DecimalDigits.h"

namespace orvel {
namespace {

// Turns doubles into the fixed-width number fields of the two dialects and line types into their
// one-character codes. Both writers first settle NaN, sign and infinity, then round the magnitude
// with RoundSignificant, and an exponent too wide for the field ends in a constant text, so the
// field keeps its width. The Fits functions repeat the same rounding, so their answer agrees with
// what the writers would put down.
constexpr int kMaxExponent = 99;

char* PutNumber(char* p, const char* text) {
  const std::size_t n = std::strlen(text);
  std::memcpy(p, text, n);
  return p + n;
}

// The exponent's digits, zero-filled to width.
char* PutExponent(char* p, int value, int width) {
  // Filled from the right: value 7 at width 3 gives "007". Digits beyond width would be dropped,
  // so callers check the exponent against kMaxExponent first.
  for (int i = width - 1; i >= 0; --i, value /= 10) p[i] = static_cast<char>('0' + value % 10);
  return p + width;
}

}  // namespace

char* WriteBmiReal(char* p, double value) {
  if (std::isnan(value)) value = 0.0;
  *p++ = std::signbit(value) ? '-' : ' ';
  if (std::isinf(value)) return PutNumber(p, ".999999E+99");
  const SignificantDigits s = RoundSignificant(std::fabs(value), 6);
  if (s.zero) return PutNumber(p, ".000000E+00");
  // d.ddddd × 10^e is .dddddd × 10^(e+1); the exponent's sign stays that of e, so 0.5 (e = -1)
  // is written with "-00".
  const int magnitude = s.exponent >= 0 ? s.exponent + 1 : -s.exponent - 1;
  // The shift by one makes the limits uneven: e = 98 still fits as "E+99" and e = 99 saturates,
  // while e = -100 still fits as "E-99" and e = -101 becomes zero.
  if (magnitude > kMaxExponent) return PutNumber(p, s.exponent >= 0 ? ".999999E+99" : ".000000E+00");
  *p++ = '.';
  std::memcpy(p, s.digits, 6);
  p += 6;
  *p++ = 'E';
  *p++ = s.exponent < 0 ? '-' : '+';
  return PutExponent(p, magnitude, 2);
}

std::string FormatBmiReal(double value) {
  char buf[kBmiRealColumns];
  return {buf, WriteBmiReal(buf, value)};
}

char* WriteBmiDouble(char* p, double value) {
  if (std::isnan(value)) value = 0.0;
  *p++ = std::signbit(value) ? '-' : '+';
  if (std::isinf(value)) return PutNumber(p, "9.999999999999999E+099");
  const SignificantDigits s = RoundSignificant(std::fabs(value), 16);
  if (s.zero) return PutNumber(p, "0.000000000000000E+000");
  if (std::abs(s.exponent) > kMaxExponent) return PutNumber(p, s.exponent > 0 ? "9.999999999999999E+099" : "0.000000000000000E+000");
  *p++ = s.digits[0];
  *p++ = '.';
  std::memcpy(p, s.digits + 1, 15);
  p += 15;
  *p++ = 'E';
  *p++ = s.exponent < 0 ? '-' : '+';
  return PutExponent(p, std::abs(s.exponent), 3);
}

std::string FormatBmiDouble(double value) {
  char buf[kBmiDoubleChars];
  return {buf, WriteBmiDouble(buf, value)};
}

bool FitsBmiReal(double value) {
  if (!std::isfinite(value)) return false;
  const SignificantDigits s = RoundSignificant(std::fabs(value), 6);
  // The test uses the rounded exponent: 9.999996E98 rounds at six digits to 1.00000E99, which
  // needs "E+100" in this field and so does not fit.
  return s.zero || s.exponent < kMaxExponent;
}

bool FitsBmiDouble(double value) {
  if (!std::isfinite(value)) return false;
  const SignificantDigits s = RoundSignificant(std::fabs(value), 16);
  return s.zero || s.exponent <= kMaxExponent;
}

char BmiLineTypeChar(int lineType) {
  return lineType >= 1 && lineType <= 4 ? static_cast<char>('2' + lineType) : '0';
}

int BmiLineTypeFromChar(char c) { return c >= '3' && c <= '6' ? c - '2' : 0; }

}  // namespace orvel
