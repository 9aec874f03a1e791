// scanf-style conversions over a line, without the C library (whose decimal point follows the
// process locale, which Qt sets).
#include "exchange/FormattedInput.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <string>

namespace orvel {
namespace {

bool IsInputBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsInputDigit(char c) { return c >= '0' && c <= '9'; }

// Length of the longest prefix of s that reads as a decimal real: sign, digits with at most
// one point (at least one digit), then an exponent only when it has digits.
std::size_t RealLength(std::string_view s) {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < s.size() && IsInputDigit(s[i])) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && IsInputDigit(s[i])) ++i, ++digits;
  }
  if (digits == 0) return 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    if (j < s.size() && IsInputDigit(s[j])) {
      while (j < s.size() && IsInputDigit(s[j])) ++j;
      i = j;
    }
  }
  return i;
}

int DigitValue(char c) {
  if (IsInputDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 99;
}

}  // namespace

FormattedInput::FormattedInput(std::string_view line, std::size_t column)
    : text_(line.substr(0, line.find('\0'))), pos_(column) {
  if (pos_ > text_.size()) pos_ = text_.size();
}

std::string_view FormattedInput::Field(int width) {
  while (pos_ < text_.size() && IsInputBlank(text_[pos_])) ++pos_;
  std::string_view rest = text_.substr(pos_);
  if (width > 0 && rest.size() > static_cast<std::size_t>(width)) rest = rest.substr(0, static_cast<std::size_t>(width));
  return rest;
}

template <class T>
std::optional<T> FormattedInput::Number(int width) {
  if (failed_) return std::nullopt;
  const std::string_view field = Field(width);
  const std::size_t n = RealLength(field);
  T value{};
  // from_chars takes no '+'; a number out of the type's range reports result_out_of_range.
  const std::size_t skip = n > 0 && field[0] == '+' ? 1 : 0;
  const auto r = std::from_chars(field.data() + skip, field.data() + n, value);
  if (n == 0 || r.ec != std::errc() || r.ptr != field.data() + n || !std::isfinite(value)) {
    failed_ = true;
    return std::nullopt;
  }
  pos_ += n;
  return value;
}

std::optional<double> FormattedInput::Real(int width) { return Number<double>(width); }

std::optional<float> FormattedInput::Float(int width) { return Number<float>(width); }

std::optional<int> FormattedInput::Int(int width) {
  if (failed_) return std::nullopt;
  const std::string_view field = Field(width);
  std::size_t i = 0;
  bool negative = false;
  if (i < field.size() && (field[i] == '+' || field[i] == '-')) negative = field[i++] == '-';
  int base = 10;
  if (i < field.size() && field[i] == '0') {
    base = 8;
    if (i + 2 < field.size() && (field[i + 1] == 'x' || field[i + 1] == 'X') &&
        DigitValue(field[i + 2]) < 16) {
      base = 16;
      i += 2;
    }
  }
  const std::size_t first = i;
  long long value = 0;
  while (i < field.size() && DigitValue(field[i]) < base) {
    if (value <= static_cast<long long>(INT_MAX) + 1) value = value * base + DigitValue(field[i]);
    ++i;
  }
  if (i == first) {
    failed_ = true;
    return std::nullopt;
  }
  pos_ += i;
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

bool FormattedInput::Literal(char c) {
  if (failed_ || pos_ >= text_.size() || text_[pos_] != c) {
    failed_ = true;
    return false;
  }
  ++pos_;
  return true;
}

std::optional<std::pair<double, double>> FormattedInput::Pair(int width) {
  const auto x = Real(width);
  if (!x || !Literal(',')) return std::nullopt;
  const auto y = Real(width);
  if (!y) return std::nullopt;
  return std::pair{*x, *y};
}

}  // namespace orvel
