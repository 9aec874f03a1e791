// Numbers of a PDF content stream: points rounded to thousandths, halves away from zero (as
// llround rounds), held to +-32767 (the largest real a PDF reader must take), written with their
// sign, the whole part, up to three decimals without their trailing zeros and a space. The page's
// content is mostly these numbers: the characters of a whole part and of a fraction are each one
// word from a table made when the program is built, so that a number is two loads and two stores.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>


namespace orvel {

/// Space a number takes at most, with the bytes written past it as whole words.
inline constexpr std::size_t kPdfNumberSpace = 32;

namespace pdf_numbers {

// A word of a table: its characters in its low bytes (the first lowest), their count in its
// top byte, so that it is written whole and the position moved on by its count.
constexpr std::uint64_t TableWord(const char* characters, unsigned count) {
  std::uint64_t word = std::uint64_t{count} << 56;
  for (unsigned i = 0; i < count; ++i)
    word |= std::uint64_t{static_cast<unsigned char>(characters[i])} << (8 * i);
  return word;
}

inline constexpr unsigned kLargestWhole = 32767;

/// The digits of each whole part up to the limit.
constexpr std::array<std::uint64_t, kLargestWhole + 1> MakeWholeWords() {
  std::array<std::uint64_t, kLargestWhole + 1> words{};
  for (unsigned v = 0; v <= kLargestWhole; ++v) {
    char digits[5] = {};
    unsigned count = 0;
    for (unsigned rest = v; count == 0 || rest != 0; rest /= 10) ++count;
    for (unsigned rest = v, i = count; i > 0; rest /= 10) digits[--i] = static_cast<char>('0' + rest % 10);
    words[v] = TableWord(digits, count);
  }
  return words;
}

/// Each fraction of thousandths as its point and decimals without trailing zeros (nothing
/// for none), then the space that ends the number.
constexpr std::array<std::uint64_t, 1000> MakeFractionWords() {
  std::array<std::uint64_t, 1000> words{};
  for (unsigned v = 0; v < 1000; ++v) {
    char text[5] = {'.', static_cast<char>('0' + v / 100), static_cast<char>('0' + v / 10 % 10),
                    static_cast<char>('0' + v % 10), ' '};
    unsigned count = 4;
    while (count > 1 && text[count - 1] == '0') --count;
    if (count == 1) count = 0;
    text[count] = ' ';
    words[v] = TableWord(text, count + 1);
  }
  return words;
}

inline constexpr std::array<std::uint64_t, kLargestWhole + 1> kWholeWords = MakeWholeWords();
inline constexpr std::array<std::uint64_t, 1000> kFractionWords = MakeFractionWords();

/// The characters of a number whose thousandths' magnitude is units (at most 32767000) at p;
/// returns their end.
[[gnu::always_inline]] inline char* WriteUnits(char* p, bool negative, std::uint32_t units) {
  *p = '-';
  p += negative;
  const std::uint32_t whole = units / 1000, fraction = units - whole * 1000;
  const std::uint64_t wholeWord = kWholeWords[whole], fractionWord = kFractionWords[fraction];
  std::memcpy(p, &wholeWord, 8);
  p += wholeWord >> 56;
  std::memcpy(p, &fractionWord, 8);
  return p + (fractionWord >> 56);
}

}  // namespace pdf_numbers

/// The largest magnitude a number of the content takes: the PDF reference's limit on reals.
inline constexpr double kPdfLargestNumber = pdf_numbers::kLargestWhole;

/// A number at p, which has kPdfNumberSpace bytes of space; returns its end.
inline char* WritePdfNumber(char* p, double v) {
  v = std::clamp(v, -kPdfLargestNumber, kPdfLargestNumber);
  // The part cut off by truncation is exact at these magnitudes. The rounding is reckoned, not
  // branched on: its direction is the coordinates' noise, which no branch predicts.
  const double thousandths = v * 1000;
  long long n = static_cast<long long>(thousandths);
  const double cut = thousandths - static_cast<double>(n);
  n += static_cast<long long>(cut >= 0.5) - static_cast<long long>(cut <= -0.5);
  return pdf_numbers::WriteUnits(p, n < 0, static_cast<std::uint32_t>(n < 0 ? -n : n));
}

/// A point's two numbers (finite, or infinite and so held to the limit) at p, which has twice
/// kPdfNumberSpace bytes of space; returns their end.
inline char* WritePdfPoint(char* p, double x, double y) {
  return WritePdfNumber(WritePdfNumber(p, x), y);
}

}  // namespace orvel
