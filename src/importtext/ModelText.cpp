// Text helpers of the imported-drawing model.
#include "importtext/ModelText.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <algorithm>
#include <bit>
#include <filesystem>
#include <optional>

#include "platform/DecimalDigits.h"
#include "platform/ProgramFolder.h"

namespace orvel {

namespace {

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Digits that cannot overflow 64 bits, and the largest integer of a double's exact ones.
constexpr int kWordDecimalDigits = int(std::size(decimal_digits::kPowersOfTen)) - 1;
constexpr std::uint64_t kExactIntegerBound = std::uint64_t(1) << 53;

// Length of the longest prefix of S (after optional leading blanks) that reads as a decimal
// number: sign, digits, ".", digits, exponent with at least one digit. 0 when none.
std::size_t NumberPrefix(std::string_view S, std::size_t start) {
  std::size_t i = start;
  if (i < S.size() && (S[i] == '+' || S[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < S.size() && IsDigit(S[i])) ++i, ++digits;
  if (i < S.size() && S[i] == '.') {
    ++i;
    while (i < S.size() && IsDigit(S[i])) ++i, ++digits;
  }
  if (digits == 0) return 0;
  if (i < S.size() && (S[i] == 'e' || S[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < S.size() && (S[j] == '+' || S[j] == '-')) ++j;
    if (j < S.size() && IsDigit(S[j])) {
      while (j < S.size() && IsDigit(S[j])) ++j;
      i = j;
    }
  }
  return i - start;
}

// Eight ASCII digits read as one little-endian word: whether all are digits, and their value.
bool EightAsciiDigits(std::uint64_t word) {
  return !(((word + 0x4646464646464646) | (word - 0x3030303030303030)) & 0x8080808080808080);
}
std::uint64_t EightDigitsValue(std::uint64_t word) {
  word -= 0x3030303030303030;
  word = word * 10 + (word >> 8);  // pairs
  constexpr std::uint64_t kLowPairs = 0x000000FF000000FF;
  return ((word & kLowPairs) * (100 + (1000000ULL << 32)) +
          ((word >> 16) & kLowPairs) * (1 + (10000ULL << 32))) >> 32;
}

// The run of digits at p appended to `digits` (count of them so far in `count`), eight at a
// time where they are; false, with p anywhere in the run, when the run makes more digits in
// all than kWordDecimalDigits.
[[gnu::always_inline]] inline bool AppendDigitRun(const char*& p, const char* end,
                                                  std::uint64_t& digits, int& count) {
  for (std::uint64_t word; end - p >= 8 && (std::memcpy(&word, p, 8), EightAsciiDigits(word));) {
    if (count + 8 > kWordDecimalDigits) return false;
    digits = digits * 100000000 + EightDigitsValue(word);
    p += 8;
    count += 8;
  }
  for (; p < end && IsDigit(*p); ++p) {
    if (++count > kWordDecimalDigits) return false;
    digits = digits * 10 + std::uint64_t(*p - '0');
  }
  return true;
}

// n / d and its remainder, for a quotient that fits 64 bits (the high word of n below d): one
// division instruction where the processor has it.
inline void DivideToWord(unsigned __int128 n, std::uint64_t d, std::uint64_t& quotient,
                         std::uint64_t& remainder) {
#if defined(__x86_64__)
  __asm__("divq %[d]"
          : "=a"(quotient), "=d"(remainder)
          : "a"(static_cast<std::uint64_t>(n)), "d"(static_cast<std::uint64_t>(n >> 64)), [d] "rm"(d));
#else
  quotient = static_cast<std::uint64_t>(n / d);
  remainder = static_cast<std::uint64_t>(n % d);
#endif
}

// Digits / 10^decimals rounded to the nearest double (halves to even), for digits of more
// bits than a double holds and decimals of at most kWordDecimalDigits: the quotient carried
// to 63 or 64 bits, the bits below the 53 kept and the remainder of the division telling on
// which side of a half the rest lies.
double LongQuotient(std::uint64_t digits, int decimals) {
  using U128 = unsigned __int128;
  const std::uint64_t divisor = decimal_digits::kPowersOfTen[decimals];
  // The numerator scaled so that the quotient is 63 or 64 bits wide: below 2^64 × divisor and
  // at least 2^62 × divisor.
  const int scale = 63 + int(std::bit_width(divisor)) - int(std::bit_width(digits));
  std::uint64_t quotient, remainder;
  DivideToWord(U128(digits) << scale, divisor, quotient, remainder);
  const bool inexact = remainder != 0;
  const int shift = 64 - std::countl_zero(quotient) - 53;
  auto mantissa = quotient >> shift;
  const std::uint64_t rest = quotient & ((std::uint64_t(1) << shift) - 1),
                      half = std::uint64_t(1) << (shift - 1);
  if (rest > half || (rest == half && (inexact || (mantissa & 1)))) ++mantissa;
  int exponent = shift - scale;  // the value is mantissa × 2^exponent
  if (mantissa == std::uint64_t(1) << 53) {
    mantissa >>= 1;
    ++exponent;
  }
  return std::bit_cast<double>(std::uint64_t(exponent + 52 + 1023) << 52 |
                               (mantissa & ((std::uint64_t(1) << 52) - 1)));
}

}  // namespace

bool ReadPlainDecimal(std::string_view S, double& V) {
  // Most numbers of a drawing: digits with a point, without exponent, whose digits as one
  // integer a double holds exactly. That integer over an exact power of ten is one correctly
  // rounded division: the double the full reading gives.
  {
    const char* p = S.data();
    const char* const end = p + S.size();
    const bool negative = p < end && *p == '-';
    p += negative;
    std::uint64_t digits = 0;
    int count = 0, decimals = 0;
    bool fits = AppendDigitRun(p, end, digits, count);
    if (fits && p < end && *p == '.') {
      const int whole = count;
      fits = AppendDigitRun(++p, end, digits, count);
      decimals = count - whole;
    }
    if (fits && p == end && count > 0) {
      const double v = digits <= kExactIntegerBound ? double(digits) / kExactPowersOfTen[decimals]
                                                    : LongQuotient(digits, decimals);
      V = negative ? -v : v;
      return true;
    }
  }
  if (S.empty() || !(IsDigit(S[0]) || S[0] == '-' || S[0] == '.')) return false;
  double v = 0;
  const auto r = std::from_chars(S.data(), S.data() + S.size(), v, std::chars_format::general);
  if (r.ec != std::errc() || r.ptr != S.data() + S.size() || !std::isfinite(v)) return false;
  V = v;
  return true;
}

double ConvToFloatDef(std::string_view S, double Default) {
  // Most values are one plain decimal: read at once, without the prefix scan.
  if (double v; ReadPlainDecimal(S, v)) return v;
  std::size_t start = 0;
  while (start < S.size() && (S[start] == ' ' || S[start] == '\t')) ++start;
  const std::size_t n = NumberPrefix(S, start);
  if (n == 0) return Default;
  const char* first = S.data() + start;
  const char* last = first + n;
  if (*first == '+') ++first;
  double v = 0;
  const auto r = std::from_chars(first, last, v, std::chars_format::general);
  // Out of range (overflow or underflow) counts as unreadable: no infinities reach the model.
  if (r.ec != std::errc()) return Default;
  return v;
}

bool NamesNonFiniteNumber(std::string_view S) {
  std::size_t i = 0;
  while (i < S.size() && (S[i] == ' ' || S[i] == '\t')) ++i;
  if (i < S.size() && (S[i] == '+' || S[i] == '-')) ++i;
  const std::string_view rest = S.substr(i);
  for (std::string_view word : {"nan", "inf"})
    if (rest.size() >= word.size() && SameText(rest.substr(0, word.size()), word)) return true;
  if (FindNoCase(rest, "#INF") != std::string_view::npos ||
      FindNoCase(rest, "#IND") != std::string_view::npos ||
      FindNoCase(rest, "#QNAN") != std::string_view::npos)
    return true;
  // A decimal too large for a double.
  const std::size_t n = NumberPrefix(S, i);
  if (n == 0) return false;
  // Decimal exponent of the first significant digit: digits before the point past leading
  // zeros, or zeros after the point before it.
  std::size_t j = i;
  long integerDigits = 0, fractionZeros = 0;
  bool significant = false;
  for (; j < i + n && IsDigit(S[j]); ++j)
    if (S[j] != '0' || significant) {
      significant = true;
      ++integerDigits;
    }
  if (j < i + n && S[j] == '.') {
    for (++j; j < i + n && IsDigit(S[j]); ++j) {
      if (!significant && S[j] == '0') ++fractionZeros;
      else significant = true;
    }
  }
  const long magnitude = integerDigits > 0 ? integerDigits - 1 : -1 - fractionZeros;
  if (!significant) return false;
  long exponent = 0;
  if (j < i + n) {
    std::size_t k = j + 1;
    const bool negative = S[k] == '-';
    if (S[k] == '+' || S[k] == '-') ++k;
    for (; k < i + n; ++k) exponent = std::min(exponent * 10 + (S[k] - '0'), 100000L);
    if (negative) exponent = -exponent;
  }
  // Out of range on the large side only: a tiny number reads as 0, which it nearly is.
  double v = 0;
  const auto r = std::from_chars(S.data() + i, S.data() + i + n, v, std::chars_format::general);
  return r.ec == std::errc::result_out_of_range && magnitude + exponent > 0;
}

std::int32_t StringHexToIntDef(std::string_view S, std::int32_t Default) {
  std::size_t i = 0;
  while (i < S.size() && S[i] == ' ') ++i;
  if (i == S.size() || S.size() - i > 8) return Default;
  std::uint32_t v = 0;
  for (; i < S.size(); ++i) {
    const char c = S[i];
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return Default;
    v = (v << 4) | std::uint32_t(d);
  }
  return std::int32_t(v);
}

std::int32_t StrToIntDef(std::string_view S, std::int32_t Default) {
  if (S.empty()) return Default;
  const char* first = S.data();
  const char* last = first + S.size();
  if (*first == '+') ++first;
  // Group codes and flags: a few digits, summed at once (nine cannot overflow).
  {
    const char* p = first;
    const bool negative = p < last && *p == '-';
    if (negative) ++p;
    if (last - p >= 1 && last - p <= 9) {
      std::int32_t n = 0;
      for (; p < last && IsDigit(*p); ++p) n = n * 10 + (*p - '0');
      if (p == last) return negative ? -n : n;
    }
  }
  std::int32_t v = 0;
  const auto r = std::from_chars(first, last, v, 10);
  if (r.ec != std::errc() || r.ptr != last) return Default;
  return v;
}

int StrIndex(std::string_view S, std::span<const std::string_view> Names, int High) {
  // Names of another length or first character are passed over without comparing the rest.
  for (int i = 0; i <= High && i < int(Names.size()); ++i) {
    const std::string_view n = Names[std::size_t(i)];
    if (n.size() == S.size() && (n.empty() || n[0] == S[0]) && n == S) return i;
  }
  return High + 1;
}

const char* StrPos(const char* Text, std::string_view Sub, const char* End) {
  if (!Text || Sub.empty() || Text >= End) return nullptr;
  const std::string_view hay(Text, std::size_t(End - Text));
  const std::size_t at = hay.find(Sub);
  return at == std::string_view::npos ? nullptr : Text + at;
}

std::string_view TrimView(std::string_view S) {
  std::size_t b = 0, e = S.size();
  while (b < e && static_cast<unsigned char>(S[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(S[e - 1]) <= ' ') --e;
  return S.substr(b, e - b);
}

std::string UpperCase(std::string_view S) {
  std::string r(S);
  for (char& c : r) c = AsciiUpper(c);
  return r;
}

bool SameText(std::string_view A, std::string_view B) {
  if (A.size() != B.size()) return false;
  for (std::size_t i = 0; i < A.size(); ++i)
    if (AsciiLower(A[i]) != AsciiLower(B[i])) return false;
  return true;
}

std::size_t FindNoCase(std::string_view S, std::string_view Sub, std::size_t From) {
  if (Sub.empty() || Sub.size() > S.size()) return std::string_view::npos;
  // A first character without case (as the "\" of a text's codes) is looked for by the library.
  const bool caseless = AsciiLower(Sub[0]) == AsciiUpper(Sub[0]);
  for (std::size_t i = From; i + Sub.size() <= S.size(); ++i) {
    if (caseless && (i = S.find(Sub[0], i)) > S.size() - Sub.size()) break;
    std::size_t k = 0;
    while (k < Sub.size() && AsciiLower(S[i + k]) == AsciiLower(Sub[k])) ++k;
    if (k == Sub.size()) return i;
  }
  return std::string_view::npos;
}

std::string ReplaceAnsi(std::string_view S, std::string_view Old, std::string_view New) {
  if (Old.empty()) return std::string(S);
  std::string r;
  std::size_t from = 0;
  for (;;) {
    const std::size_t at = FindNoCase(S, Old, from);
    if (at == std::string_view::npos) break;
    r.append(S.substr(from, at - from));
    r.append(New);
    from = at + Old.size();
  }
  r.append(S.substr(from));
  return r;
}

namespace {

// Occurrences of Code (any case) replaced alternately by On and Off, from the left.
std::string ToggleCodes(std::string_view S, std::string_view Code, char On, char Off) {
  std::string r;
  std::size_t from = 0;
  bool on = true;
  for (;;) {
    const std::size_t at = FindNoCase(S, Code, from);
    if (at == std::string_view::npos) break;
    r.append(S.substr(from, at - from));
    r.push_back(on ? On : Off);
    on = !on;
    from = at + Code.size();
  }
  r.append(S.substr(from));
  return r;
}

}  // namespace

std::string ReplaceTextCodes(std::string_view S) {
  std::string r(S);
  // Only strings that hold a code need the passes.
  if (r.find("%%") != std::string::npos) {
    r = ReplaceAnsi(r, "%%d", "\xB0");
    r = ReplaceAnsi(r, "%%p", "\xB1");
    r = ReplaceAnsi(r, "%%c", "\\U+2205");
    r = ToggleCodes(r, "%%u", '\x01', '\x02');
    r = ToggleCodes(r, "%%o", '\x03', '\x04');
  }
  if (r == "n") r = "\\U+2205";
  return r;
}

std::string MakeRightPath(const std::string& S) {
  if (S.empty() || S.back() == '/' || S.back() == '\\') return S;
  return S + '/';
}

bool LocalFileExists(const std::string& Name) {
  if (Name.rfind("//", 0) == 0 || Name.rfind("\\\\", 0) == 0) return false;
  std::error_code ec;
  return std::filesystem::is_regular_file(Name, ec);
}

std::string FindRegularFileNoCase(const std::string& Folder, const std::string& Relative) {
  if (Folder.empty() || Relative.empty()) return {};
  const std::optional<std::string> found = FindFileNoCase(Folder, Relative);
  std::error_code ec;
  return found && std::filesystem::is_regular_file(*found, ec) ? *found : std::string();
}

bool FindAutoCADSHXPaths(std::vector<std::string>& List) { return !List.empty(); }

}  // namespace orvel
