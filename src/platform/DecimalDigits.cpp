// A double is m × 2^e exactly (m below 2^53); times 10^k it is m × 5^k × 2^(e+k), which for
// k up to 27 fits 128 bits before the shift. The shift rounds half to even on the exact
// remainder, as the shortest-digit libraries do for a fixed precision.
#include "platform/DecimalDigits.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>

namespace orvel {
namespace {

using U128 = unsigned __int128;

constexpr int kMaxDigitsScale = 27;  // 5^27 < 2^63
constexpr int kMaxSignificant = 20;

constexpr std::uint64_t Pow5(int k) {
  std::uint64_t p = 1;
  for (int i = 0; i < k; ++i) p *= 5;
  return p;
}

constexpr U128 Pow10(int k) {
  U128 p = 1;
  for (int i = 0; i < k; ++i) p *= 10;
  return p;
}

// 5^k for every scale a conversion takes, looked up rather than multiplied out each time.
struct Pow5Table {
  std::uint64_t p[kMaxDigitsScale + 1];
  constexpr Pow5Table() : p{} {
    for (int k = 0; k <= kMaxDigitsScale; ++k) p[k] = Pow5(k);
  }
};
constexpr Pow5Table kPow5;

static_assert([] {
  for (int k = 0; k < 20; ++k)
    if (decimal_digits::kPowersOfTen[k] != static_cast<std::uint64_t>(Pow10(k))) return false;
  return true;
}());

constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// value = mantissa × 2^exponent2, for a finite value > 0.
struct Binary {
  std::uint64_t mantissa;
  int exponent2;
};

Binary Decompose(double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  if (biased == 0) return {fraction, -1074};
  return {fraction | (std::uint64_t{1} << 52), biased - 1075};
}

// round-half-even(mantissa × 2^exponent2 × 10^k), or nothing when it does not fit 128 bits.
std::optional<U128> ScaledRound(Binary b, int k) {
  if (k < 0 || k > kMaxDigitsScale) return std::nullopt;
  const U128 x = static_cast<U128>(b.mantissa) * kPow5.p[k];
  const int shift = b.exponent2 + k;
  if (shift >= 0) {
    if (shift >= 127 || (shift > 0 && (x >> (127 - shift)) != 0)) return std::nullopt;
    return x << shift;
  }
  const int s = -shift;
  if (s >= 127) return U128{0};  // below 2^-11: rounds to zero and is never a half
  const U128 q = x >> s;
  const U128 rest = x - (q << s);
  const U128 half = U128{1} << (s - 1);
  return rest > half || (rest == half && (q & 1) != 0) ? q + 1 : q;
}

// ScaledRound where the quotient fits 64 bits and the shift is below 64 (every real of a
// drawing's magnitudes at twelve decimals): the product's halves are shifted apart, so that
// no 128-bit shift or subtraction is needed. False for every other case.
bool ScaledRound64(Binary b, int k, std::uint64_t& rounded) {
  const int s = -(b.exponent2 + k);
  if (s < 1 || s > 63 || k < 0 || k > kMaxDigitsScale) return false;
  const U128 x = static_cast<U128>(b.mantissa) * kPow5.p[k];
  const auto low = static_cast<std::uint64_t>(x), high = static_cast<std::uint64_t>(x >> 64);
  if ((high >> s) != 0) return false;
  const std::uint64_t q = (low >> s) | (high << (64 - s));
  const std::uint64_t rest = low & ((std::uint64_t{1} << s) - 1), half = std::uint64_t{1} << (s - 1);
  if (q == UINT64_MAX) return false;
  rounded = rest > half || (rest == half && (q & 1) != 0) ? q + 1 : q;
  return true;
}

// The digits of n written backwards from end; returns their start.
char* DigitsBackwards(char* end, U128 n) {
  constexpr std::uint64_t kChunk = 10000000000000000000ull;  // 10^19
  while (n > UINT64_MAX) {
    std::uint64_t low = static_cast<std::uint64_t>(n % kChunk);
    n /= kChunk;
    for (int i = 0; i < 19; ++i) *--end = static_cast<char>('0' + low % 10), low /= 10;
  }
  std::uint64_t v = static_cast<std::uint64_t>(n);
  // Eight digits at a time in one word, then what is left two by two.
  constexpr std::uint64_t kEight = 100000000;
  while (v >= kEight) {
    end -= 8;
    const std::uint64_t eight = decimal_digits::EightDigitWord(static_cast<std::uint32_t>(v % kEight));
    std::memcpy(end, &eight, 8);
    v /= kEight;
  }
  auto w = static_cast<std::uint32_t>(v);
  while (w >= 100) {
    const std::size_t two = static_cast<std::size_t>(w % 100) * 2;
    w /= 100;
    *--end = kPairs[two + 1];
    *--end = kPairs[two];
  }
  if (w >= 10) {
    *--end = kPairs[w * 2 + 1];
    *--end = kPairs[w * 2];
  } else {
    *--end = static_cast<char>('0' + w);
  }
  return end;
}

// n / 10^D, a point and D digits of n % 10^D: the common case of WriteFixed, with a fixed
// divisor and the fraction's digits written as two words, its first D - 8 and its last eight.
template <int D>
char* WholeAndFraction(char* p, std::uint64_t n) {
  static_assert(D > 8 && D <= 16);
  constexpr auto kScale = static_cast<std::uint64_t>(Pow10(D));
  const std::uint64_t fraction = n % kScale;
  p = WriteUnsigned(p, n / kScale);
  *p++ = '.';
  const std::uint64_t first =
      decimal_digits::EightDigitWord(static_cast<std::uint32_t>(fraction / 100000000)) >> (8 * (16 - D));
  const std::uint64_t last = decimal_digits::EightDigitWord(static_cast<std::uint32_t>(fraction % 100000000));
  std::memcpy(p, &first, D - 8);
  std::memcpy(p + D - 8, &last, 8);
  return p + D;
}

char* FixedByLibrary(char* p, double value, int decimals) {
  return std::to_chars(p, p + kFixedBufferSize, value, std::chars_format::fixed, decimals).ptr;
}

SignificantDigits SignificantByLibrary(double magnitude, int count) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific, count - 1);
  SignificantDigits s;
  const char* e = std::find(buf, r.ptr, 'e');
  for (const char* c = buf; c < e; ++c)
    if (*c != '.') s.digits[s.count++] = *c;
  std::from_chars(e + 1 + (e[1] == '+' ? 1 : 0), r.ptr, s.exponent);
  s.zero = magnitude == 0;
  return s;
}

}  // namespace

char* decimal_digits::WriteLongUnsigned(char* p, std::uint64_t value, int length) {
  // Words of eight digits from the right; the first word, shifted, holds the leading digits.
  // Each word is stored whole, the next one written over its spare bytes.
  constexpr std::uint64_t kEight = 100000000;
  const auto store = [](char* at, std::uint64_t word) { std::memcpy(at, &word, 8); };
  if (length <= 16) {
    const int lead = length - 8;
    store(p, EightDigitWord(static_cast<std::uint32_t>(value / kEight)) >> (8 * (8 - lead)));
    store(p + lead, EightDigitWord(static_cast<std::uint32_t>(value % kEight)));
    return p + length;
  }
  const std::uint64_t rest = value % (kEight * kEight);
  const int lead = length - 16;
  store(p, EightDigitWord(static_cast<std::uint32_t>(value / (kEight * kEight))) >> (8 * (8 - lead)));
  store(p + lead, EightDigitWord(static_cast<std::uint32_t>(rest / kEight)));
  store(p + lead + 8, EightDigitWord(static_cast<std::uint32_t>(rest % kEight)));
  return p + length;
}

char* WriteFixed(char* p, double value, int decimals) {
  if (std::uint64_t n = 0; decimals == 12 && value != 0 && std::isfinite(value) &&
                           ScaledRound64(Decompose(std::fabs(value)), decimals, n)) {
    if (std::signbit(value)) *p++ = '-';
    return WholeAndFraction<12>(p, n);
  }
  if (!std::isfinite(value) || decimals < 0 || decimals > kMaxFixedDecimals)
    return FixedByLibrary(p, value, decimals);
  U128 n = 0;
  if (value != 0) {
    const std::optional<U128> scaled = ScaledRound(Decompose(std::fabs(value)), decimals);
    if (!scaled) return FixedByLibrary(p, value, decimals);
    n = *scaled;
  }
  if (decimals == 12 && n <= UINT64_MAX) {
    if (std::signbit(value)) *p++ = '-';
    return WholeAndFraction<12>(p, static_cast<std::uint64_t>(n));
  }
  char buf[48];
  char* const end = buf + sizeof buf;
  char* start = DigitsBackwards(end, n);
  // At least one digit before the point.
  while (end - start < decimals + 1) *--start = '0';
  if (std::signbit(value)) *p++ = '-';
  const auto whole = static_cast<std::size_t>(end - start - decimals);
  std::memcpy(p, start, whole);
  p += whole;
  if (decimals > 0) {
    *p++ = '.';
    std::memcpy(p, start + whole, static_cast<std::size_t>(decimals));
    p += decimals;
  }
  return p;
}

SignificantDigits RoundSignificant(double magnitude, int count) {
  SignificantDigits s;
  if (count < 1 || count > kMaxSignificant || !std::isfinite(magnitude) || magnitude < 0) return s;
  if (magnitude == 0) {
    s.count = count;
    std::memset(s.digits, '0', static_cast<std::size_t>(count));
    return s;
  }
  const Binary b = Decompose(magnitude);
  const int topBit = 63 - std::countl_zero(b.mantissa) + b.exponent2;
  // floor(topBit × log10 2): the decimal exponent or one below it.
  int exponent = (topBit * 78913) >> 18;
  for (int attempt = 0; attempt < 2; ++attempt) {
    const std::optional<U128> n = ScaledRound(b, count - 1 - exponent);
    if (!n) break;
    if (*n >= Pow10(count)) {
      ++exponent;
      continue;
    }
    char buf[48];
    char* const end = buf + sizeof buf;
    const char* start = DigitsBackwards(end, *n);
    s.count = count;
    s.exponent = exponent;
    s.zero = false;
    std::memcpy(s.digits, start, static_cast<std::size_t>(count));
    return s;
  }
  return SignificantByLibrary(magnitude, count);
}

namespace {

// Integers of up to fifteen digits: two decimal forms that short lie further apart than the
// rounding of a double, so one that reads back as the value is the only one.
constexpr double kShortDigitsBound = 1e15;

// The binary exponents whose values ShortestExactly takes: from 2^-16 to below 2^49, where a
// value times the 10^k that gives it seventeen digits, and the bounds of what reads back as it,
// fit 128 bits (k at most 21), and its shift is positive.
constexpr int kExactShortestMinExponent2 = -16;
constexpr int kExactShortestMaxExponent2 = 48;
constexpr int kSeventeenDigitsScale = 21;

// The longest shortest form ("-2.2250738585072014e-308"): what WriteShortest's digit copies
// take at once.
constexpr std::size_t kShortestDigitsCopy = 24;
static_assert(2 * kShortestDigitsCopy <= kShortestBufferSize);

constexpr auto kWidePowersOfTen = [] {
  std::array<U128, kSeventeenDigitsScale + 1> p{};
  for (int k = 0; k <= kSeventeenDigitsScale; ++k) p[static_cast<std::size_t>(k)] = Pow10(k);
  return p;
}();

// The shortest decimal that reads back as a (a normal magnitude with a binary exponent in the
// range above), as value = digits × 10^exponent10: of the decimals of fewest digits between the
// midpoints to a's neighbours (those midpoints themselves when a's mantissa is even, as reading
// rounds halves to even), the nearest to a, halves to even. Worked out exactly in integers: a is
// 4m units of 2^-shift, the midpoints 4m - 2 (4m - 1 where m starts its binade, its lower
// neighbour being half as far) and 4m + 2. False outside the range.
bool ShortestExactly(double a, std::uint64_t& digits, int& exponent10) {
  const auto bits = std::bit_cast<std::uint64_t>(a);
  const int exponent2 = static_cast<int>(bits >> 52) - 1023;
  if (exponent2 < kExactShortestMinExponent2 || exponent2 > kExactShortestMaxExponent2) return false;
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  const std::uint64_t m4 = (fraction | (std::uint64_t{1} << 52)) << 2;
  const int shift = 54 - exponent2;
  const U128 unit = U128{1} << shift, below = unit - 1;
  // k makes a × 10^k an integer part of seventeen digits: floor(exponent2 × log10 2) is the
  // decimal exponent or one below it.
  int k = 16 - ((exponent2 * 78913) >> 18);
  U128 power = kWidePowersOfTen[static_cast<std::size_t>(k)];
  U128 scaled = static_cast<U128>(m4) * power;
  if ((scaled >> shift) >= decimal_digits::kPowersOfTen[17]) {
    --k;
    power = kWidePowersOfTen[static_cast<std::size_t>(k)];
    scaled = static_cast<U128>(m4) * power;
  }
  const std::uint64_t whole = static_cast<std::uint64_t>(scaled >> shift);
  const bool bothEnds = (m4 & 4) == 0;  // an even mantissa reads back from its midpoints
  const U128 low = scaled - (fraction == 0 ? power : 2 * power), high = scaled + 2 * power;
  // The integers (of the seventeen-digit scale) that read back as a.
  std::uint64_t first = static_cast<std::uint64_t>(low >> shift) + ((low & below) != 0 || !bothEnds ? 1 : 0);
  std::uint64_t last = static_cast<std::uint64_t>(high >> shift) - ((high & below) == 0 && !bothEnds ? 1 : 0);
  if (first > last) return false;
  // Fewest digits: decades are dropped while a multiple of the next one still reads back.
  int dropped = 0;
  for (;;) {
    const std::uint64_t nextFirst = (first + 9) / 10, nextLast = last / 10;
    if (nextFirst > nextLast) break;
    first = nextFirst;
    last = nextLast;
    ++dropped;
  }
  // The nearest to a of those, halves to even.
  std::uint64_t d = whole;
  U128 rest = scaled & below, half = unit >> 1;
  if (dropped > 0) {
    const std::uint64_t step = decimal_digits::kPowersOfTen[dropped];
    d = whole / step;
    rest += static_cast<U128>(whole % step) << shift;
    half = static_cast<U128>(step) << (shift - 1);
  }
  if (rest > half || (rest == half && (d & 1) != 0)) ++d;
  d = std::clamp(d, first, last);
  exponent10 = dropped - k;
  while (d % 10 == 0) d /= 10, ++exponent10;
  digits = d;
  return true;
}

}  // namespace

namespace {

// The decimal of up to fifteen digits that reads back as a (finite, ≥ 0), as value =
// digits × 10^exponent10 (digits may end in zeros); false when there is none or it is not
// found from one scale.
bool ShortestOfFifteen(double a, std::uint64_t& digits, int& exponent10) {
  if (!(a < kShortDigitsBound) || a == 0) return false;
  // The scale 10^k that makes the value an integer of fifteen digits: when that integer
  // divided back is exactly the value, it is the only form of up to fifteen digits that reads
  // back as the value, its trailing zeros left out the shortest.
  const int exponent2 = static_cast<int>((std::bit_cast<std::uint64_t>(a) >> 52) & 0x7FF) - 1023;
  // floor(exponent2 × log10 2): the decimal exponent or one below it.
  int k = 14 - ((exponent2 * 78913) >> 18);
  double t = 0;
  for (int attempt = 0; attempt < 2; ++attempt, --k) {
    if (k < 0 || k >= static_cast<int>(std::size(kExactPowersOfTen))) return false;
    t = a * kExactPowersOfTen[k];
    if (t < kShortDigitsBound) break;
  }
  if (!(t < kShortDigitsBound)) return false;
  const auto whole = static_cast<std::uint64_t>(static_cast<std::int64_t>(t + 0.5));
  if (static_cast<double>(static_cast<std::int64_t>(whole)) / kExactPowersOfTen[k] != a) return false;
  digits = whole;
  exponent10 = -k;
  return true;
}

}  // namespace

char* WriteShortest(char* p, double value) {
  const double a = std::fabs(value);
  std::uint64_t whole = 0;
  int exponent10 = 0;  // value = whole × 10^exponent10
  if (a == 0) {
    if (std::signbit(value)) *p++ = '-';
    *p++ = '0';
    return p;
  }
  if (!ShortestOfFifteen(a, whole, exponent10) && !ShortestExactly(a, whole, exponent10))
    return std::to_chars(p, p + kShortestBufferSize, value).ptr;
  char digits[kShortestBufferSize] = {};
  int n = static_cast<int>(WriteUnsigned(digits, whole) - digits);
  while (digits[n - 1] == '0') --n, ++exponent10;
  const int e = n - 1 + exponent10;  // the scientific form's exponent
  const int fixedLength = exponent10 >= 0 ? n + exponent10 : e >= 0 ? n + 1 : n + 1 - e;
  const int scientificLength = n + (n > 1 ? 1 : 0) + 2 + (std::abs(e) >= 100 ? 3 : 2);
  if (std::signbit(value)) *p++ = '-';
  // Digits are copied by a whole word of kShortestDigitsCopy bytes (no form is longer, so the
  // bytes past count stay within the room) and the cursor moved by count.
  const auto copy = [&p](const char* from, int count) {
    std::memcpy(p, from, kShortestDigitsCopy);
    p += count;
  };
  if (fixedLength <= scientificLength) {
    if (exponent10 >= 0) {
      copy(digits, n);
      std::memset(p, '0', static_cast<std::size_t>(exponent10));
      return p + exponent10;
    }
    if (e >= 0) {
      copy(digits, e + 1);
      *p++ = '.';
      copy(digits + e + 1, n - e - 1);
      return p;
    }
    *p++ = '0';
    *p++ = '.';
    std::memset(p, '0', static_cast<std::size_t>(-e - 1));
    p += -e - 1;
    copy(digits, n);
    return p;
  }
  *p++ = digits[0];
  if (n > 1) {
    *p++ = '.';
    copy(digits + 1, n - 1);
  }
  *p++ = 'e';
  *p++ = e < 0 ? '-' : '+';
  int magnitude = std::abs(e);
  if (magnitude >= 100) {
    *p++ = static_cast<char>('0' + magnitude / 100);
    magnitude %= 100;
  }
  *p++ = static_cast<char>('0' + magnitude / 10);
  *p++ = static_cast<char>('0' + magnitude % 10);
  return p;
}

}  // namespace orvel

