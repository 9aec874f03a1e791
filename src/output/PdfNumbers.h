// Numbers of a PDF content stream: points rounded to thousandths, halves away from zero (as
// llround rounds), held to libharu's +-32767, written with their sign, the whole part, up to
// three decimals without their trailing zeros and a space. The page's content is mostly these
// numbers: a point's two are rounded side by side where the processor has vectors, and the
// characters of a whole part and of a fraction are each one word from a table made when the
// program is built, so that a number is two loads and two stores.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) && defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace orvel {

/// Room a number takes at most, with the bytes written past it as whole words.
inline constexpr std::size_t kPdfNumberRoom = 32;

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

/// A number at p, which has kPdfNumberRoom bytes of room; returns its end.
inline char* WritePdfNumber(char* p, double v) {
  v = std::clamp(v, -32767.0, 32767.0);
  // The part cut off by truncation is exact at these magnitudes. The rounding is reckoned, not
  // branched on: its direction is the coordinates' noise, which no branch predicts.
  const double thousandths = v * 1000;
  long long n = static_cast<long long>(thousandths);
  const double cut = thousandths - static_cast<double>(n);
  n += static_cast<long long>(cut >= 0.5) - static_cast<long long>(cut <= -0.5);
  return pdf_numbers::WriteUnits(p, n < 0, static_cast<std::uint32_t>(n < 0 ? -n : n));
}

/// A point's two numbers (finite, or infinite and so held to the limit) at p, which has twice
/// kPdfNumberRoom bytes of room; returns their end.
inline char* WritePdfPoint(char* p, double x, double y) {
#if defined(__SSE2__) && defined(__x86_64__)
  // The steps of WritePdfNumber, on both at once: the same products, truncations and sums.
  const __m128d held = _mm_min_pd(_mm_max_pd(_mm_set_pd(y, x), _mm_set1_pd(-32767.0)), _mm_set1_pd(32767.0));
  const __m128d thousandths = _mm_mul_pd(held, _mm_set1_pd(1000.0));
  const __m128i truncated = _mm_cvttpd_epi32(thousandths);  // X and Y in the two low lanes
  const __m128d cut = _mm_sub_pd(thousandths, _mm_cvtepi32_pd(truncated));
  // All ones (-1) where the rounding goes away from zero, taken from each double's low half.
  const __m128i up = _mm_shuffle_epi32(_mm_castpd_si128(_mm_cmpge_pd(cut, _mm_set1_pd(0.5))), 0x08);
  const __m128i down = _mm_shuffle_epi32(_mm_castpd_si128(_mm_cmple_pd(cut, _mm_set1_pd(-0.5))), 0x08);
  const __m128i n = _mm_add_epi32(truncated, _mm_sub_epi32(down, up));
  const __m128i sign = _mm_srai_epi32(n, 31);
  const __m128i magnitude = _mm_sub_epi32(_mm_xor_si128(n, sign), sign);
  const int negative = _mm_movemask_ps(_mm_castsi128_ps(sign));
  const auto magnitudes = static_cast<std::uint64_t>(_mm_cvtsi128_si64(magnitude));  // X low, Y high
  p = pdf_numbers::WriteUnits(p, (negative & 1) != 0, static_cast<std::uint32_t>(magnitudes));
  return pdf_numbers::WriteUnits(p, (negative & 2) != 0, static_cast<std::uint32_t>(magnitudes >> 32));
#else
  return WritePdfNumber(WritePdfNumber(p, x), y);
#endif
}

}  // namespace orvel
