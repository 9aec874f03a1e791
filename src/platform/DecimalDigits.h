// Decimal digits of doubles for writers of large files: the same characters std::to_chars
// gives with a fixed precision ("%.12f", "%.15E" in the C locale, halves of the exact binary
// value to even), written straight into the caller's buffer without allocating. The usual
// magnitudes of drawings are converted exactly with 128-bit integer arithmetic; every other
// value goes through std::to_chars, so the result never differs from it.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace orvel {

/// 10^0 to 10^22: the powers of ten a double holds exactly, so that an integer below 2^53
/// times or over one of them is one correctly rounded operation.
inline constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                               1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                               1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

/// The buffer size WriteFixed needs: "%.Nf" of the largest double with up to kMaxFixedDecimals decimals.
inline constexpr int kMaxFixedDecimals = 20;
inline constexpr int kFixedBufferSize = 310 + kMaxFixedDecimals + 2;

/// Writes value with `decimals` (0 to kMaxFixedDecimals) digits after the point, as
/// std::to_chars(fixed, decimals) does: "-" for every negative value and for -0.0, no
/// exponent; NaN and infinities as to_chars writes them. p has room for kFixedBufferSize
/// characters; returns the end of what was written.
char* WriteFixed(char* p, double value, int decimals);

/// A finite magnitude rounded to a number of significant digits, as "%.{count-1}E" rounds it:
/// the digits without point (digits[0] is not '0' unless the value is zero) and the decimal
/// exponent of the first digit.
struct SignificantDigits {
  char digits[24];
  int count = 0;
  int exponent = 0;
  bool zero = true;
};
/// magnitude ≥ 0 and finite; count from 1 to 20.
SignificantDigits RoundSignificant(double magnitude, int count);

namespace decimal_digits {

// 10^0 to 10^19: the powers of ten of 64 bits.
inline constexpr std::uint64_t kPowersOfTen[20] = {1ull,
                                                   10ull,
                                                   100ull,
                                                   1000ull,
                                                   10000ull,
                                                   100000ull,
                                                   1000000ull,
                                                   10000000ull,
                                                   100000000ull,
                                                   1000000000ull,
                                                   10000000000ull,
                                                   100000000000ull,
                                                   1000000000000ull,
                                                   10000000000000ull,
                                                   100000000000000ull,
                                                   1000000000000000ull,
                                                   10000000000000000ull,
                                                   100000000000000000ull,
                                                   1000000000000000000ull,
                                                   10000000000000000000ull};

// Eight digits of v (below 10^8), zero-filled, as the characters of a word in memory order
// (the first digit in the lowest byte). All eight are split at once: two lanes of four
// digits, then four of two, then eight of one, each lane divided by a multiplication that is
// exact over its range.
[[gnu::always_inline]] inline std::uint64_t EightDigitWord(std::uint32_t v) {
  static_assert(std::endian::native == std::endian::little, "the word's bytes are written in memory order");
  const std::uint64_t fours = (v / 10000) | (static_cast<std::uint64_t>(v % 10000) << 32);
  const std::uint64_t hundreds = ((fours * 10486) >> 20) & 0x0000007F0000007Full;
  const std::uint64_t twos = hundreds | ((fours - 100 * hundreds) << 16);
  const std::uint64_t tens = ((twos * 103) >> 10) & 0x000F000F000F000Full;
  return (tens | ((twos - 10 * tens) << 8)) + 0x3030303030303030ull;
}

/// The digits of a value of nine digits or more, length of them, from p.
char* WriteLongUnsigned(char* p, std::uint64_t value, int length);

}  // namespace decimal_digits

/// Writes a non-negative integer in decimal; returns the end. p has room for 20 characters:
/// a short number may write past its end within them. Inline: writers call it for every
/// coordinate, and most have at most eight digits.
inline char* WriteUnsigned(char* p, std::uint64_t value) {
  // The count of digits from the count of bits (a first guess at most one short), so that
  // the digits go straight into place. Zero is counted as one, so that it has a digit; every
  // power past 10^0 is even, so any other value | 1 lies below it exactly when value does.
  const std::uint64_t odd = value | 1;
  const int guess = (static_cast<int>(std::bit_width(odd)) * 1233) >> 12;
  const int length = guess + 1 - (odd < decimal_digits::kPowersOfTen[guess] ? 1 : 0);
  if (length > 8) return decimal_digits::WriteLongUnsigned(p, value, length);
  // All eight digits at once, the leading zeros shifted out; the word's spare bytes fall in
  // the room past the number.
  const std::uint64_t ascii =
      decimal_digits::EightDigitWord(static_cast<std::uint32_t>(value)) >> (8 * (8 - length));
  std::memcpy(p, &ascii, 8);
  return p + length;
}
/// Writes an integer in decimal, a negative one after "-", as std::to_chars does; returns the
/// end. p has room for 21 characters, as for WriteUnsigned.
inline char* WriteSigned(char* p, std::int64_t value) {
  if (value >= 0) return WriteUnsigned(p, static_cast<std::uint64_t>(value));
  *p++ = '-';
  return WriteUnsigned(p, 0 - static_cast<std::uint64_t>(value));
}

/// The buffer size WriteShortest needs: the longest shortest form ("-2.2250738585072014e-308") and the
/// spare bytes of WriteUnsigned.
inline constexpr int kShortestBufferSize = 48;

/// Writes value as std::to_chars(value) does: the fewest digits that read back as the value,
/// in fixed or scientific form, whichever is shorter (fixed when both are as long). p has
/// room for kShortestBufferSize characters; returns the end of what was written.
char* WriteShortest(char* p, double value);

}  // namespace orvel
