// C-locale number texts through std::to_chars / std::from_chars.
#include "platform/NumberFormat.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace orvel {
namespace {

constexpr std::int32_t kIntLimit = 64000;
constexpr double kDoubleLimit = 32000.0;
constexpr int kMaxNumberDecimals = 5;

bool IsNumberBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimNumber(std::string_view s) {
  while (!s.empty() && IsNumberBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsNumberBlank(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

std::string FormatInt(std::int32_t value, int code) {
  if (code < 0 || code > 3) return {};
  std::string digits = std::to_string(value < 0 ? -static_cast<std::int64_t>(value)
                                                : static_cast<std::int64_t>(value));
  // The width counts the sign, as printf's does: "%03i" of -7 is "-07". "%1i" pads with
  // blanks to one character, which a number always has.
  const std::string sign = value < 0 ? "-" : "";
  const std::size_t width = static_cast<std::size_t>(code);
  if (code >= 2 && sign.size() + digits.size() < width)
    digits.insert(0, width - sign.size() - digits.size(), '0');
  return sign + digits;
}

std::string FormatFixed(double value, int code) {
  const int decimals = (code >= 0 && code <= 4) ? code : kMaxNumberDecimals;
  char buf[400];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
  if (ec != std::errc()) return "0";
  return std::string(buf, end);
}

std::string FormatFixedTrim(double value, int code) {
  std::string s = FormatFixed(value, code);
  TrimTrailingZeros(s);
  return s;
}

void TrimTrailingZeros(std::string& text) {
  if (text.find('.') == std::string::npos) return;
  while (!text.empty() && text.back() == '0') {
    text.pop_back();
    if (!text.empty() && text.back() == '.') {
      text.pop_back();
      return;
    }
  }
}

double LeadingDouble(std::string_view text) {
  while (!text.empty() && IsNumberBlank(text.front())) text.remove_prefix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // Only digits and a point start a number here ("nan" and "inf" are not numbers).
  if (text.empty() || !((text.front() >= '0' && text.front() <= '9') || text.front() == '.'))
    return 0.0;
  double value = 0.0;
  auto [end, ec] =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  if (ec != std::errc() || !std::isfinite(value)) return 0.0;
  return negative ? -value : value;
}

double ParseDoubleInRange(std::string_view text, double min, double max, double def) {
  return DoubleInRange(LeadingDouble(text), min, max, def);
}

std::int32_t ParseIntLimited(std::string_view text) {
  const std::int32_t v = ParseInteger32(text).value_or(0);
  return v > kIntLimit ? 0 : v;
}

double ParseDoubleLimited(std::string_view text) {
  return DoubleInRange(LeadingDouble(text), -kDoubleLimit, kDoubleLimit, 0.0);
}

double RoundTo4Places(double value) {
  const double shifted = (value >= 0 ? value + 0.00005 : value - 0.00005) * 10000.0;
  // Truncation toward zero, as the 32-bit conversion did, without its overflow.
  return std::trunc(shifted) * 0.0001;
}

std::int32_t IntInRange(std::int32_t value, std::int32_t min, std::int32_t max, std::int32_t def) {
  return (min <= value && value <= max) ? value : def;
}

double DoubleInRange(double value, double min, double max, double def) {
  return (min <= value && value <= max) ? value : def;
}

namespace {

// A whole text in ParseInteger32's forms; oversized when it is one but does not fit 32 bits.
struct IntegerText {
  std::optional<std::int32_t> value;
  bool oversized = false;
};

IntegerText ScanInteger32(std::string_view text) {
  text = TrimNumber(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  } else if (text.size() > 1 && text[0] == '$') {
    base = 16;
    text.remove_prefix(1);
  }
  if (text.empty()) return {};
  std::uint64_t magnitude = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
  if (end != text.data() + text.size()) return {};
  if (ec == std::errc::result_out_of_range) return {std::nullopt, true};
  if (ec != std::errc()) return {};
  if (base == 16) {
    if (magnitude > 0xFFFFFFFFull) return {std::nullopt, true};
    std::uint32_t bits = static_cast<std::uint32_t>(magnitude);
    if (negative) bits = 0u - bits;
    return {static_cast<std::int32_t>(bits)};
  }
  const std::uint64_t limit = negative ? 2147483648ull : 2147483647ull;
  if (magnitude > limit) return {std::nullopt, true};
  return {negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude))
                   : static_cast<std::int32_t>(magnitude)};
}

}  // namespace

std::optional<std::int32_t> ParseInteger32(std::string_view text) { return ScanInteger32(text).value; }

bool IsOversizedInteger(std::string_view text) { return ScanInteger32(text).oversized; }

std::optional<double> ParseRealStrict(std::string_view text) {
  text = TrimNumber(text);
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) return std::nullopt;
  }
  if (text.empty()) return std::nullopt;
  double value = 0;
  auto [end, ec] =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

std::string FormatRealShortest(double value) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
  if (ec != std::errc()) return "0";
  return std::string(buf, end);
}

}  // namespace orvel
