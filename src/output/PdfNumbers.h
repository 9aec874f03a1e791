// Numbers of a PDF content stream: points rounded to thousandths, halves away from zero (as
// llround rounds), held to libharu's +-32767, written with their sign, the whole part, up to
// three decimals without their trailing zeros and a space. A point's two numbers are rounded
// and split into digits side by side where the processor has vectors: the page's content is
// mostly these numbers.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/DecimalDigits.h"

namespace orvel {

/// Room a number takes at most, with the bytes written past it as whole words.
inline constexpr std::size_t kPdfNumberRoom = 32;

namespace pdf_numbers {

/// The characters of a number whose thousandths' magnitude is units (at most 32767000), their
/// eight digits as EightDigitWord gives them, at p; returns their end.
[[gnu::always_inline]] inline char* WriteDigits(char* p, bool negative, std::uint32_t units, std::uint64_t digits) {
  *p = '-';
  p += negative;
  // Five digits of the whole part at most, three of the fraction.
  const int wholeDigits = 1 + (units >= 10000) + (units >= 100000) + (units >= 1000000) + (units >= 10000000);
  const std::uint64_t wholeWord = digits >> (8 * (5 - wholeDigits));
  std::memcpy(p, &wholeWord, 8);
  p += wholeDigits;
  // The point and all three decimals are written; those that stand are kept.
  const auto decimals = static_cast<std::uint32_t>(digits >> 40);
  const std::uint32_t fractionWord = '.' | decimals << 8;
  std::memcpy(p, &fractionWord, 4);
  const std::uint32_t values = decimals & 0x0F0F0F;  // the decimals' values, the last highest
  p += values == 0 ? 0 : (values & 0x0F0000) != 0 ? 4 : (values & 0x0F00) != 0 ? 3 : 2;
  *p++ = ' ';
  return p;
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
  const auto units = static_cast<std::uint32_t>(n < 0 ? -n : n);
  return pdf_numbers::WriteDigits(p, n < 0, units, decimal_digits::EightDigitWord(units));
}

/// A point's two numbers (finite, or infinite and so held to the limit) at p, which has twice
/// kPdfNumberRoom bytes of room; returns their end.
inline char* WritePdfPoint(char* p, double x, double y) {
#if defined(__SSE2__)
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
  // Each magnitude in a 64-bit lane, split into its first four digits and its last four (the
  // division by 10^4 as a multiplication exact below 2^32), each in 16 bits.
  const __m128i units = _mm_unpacklo_epi32(magnitude, _mm_setzero_si128());
  const __m128i high = _mm_srli_epi64(_mm_mul_epu32(units, _mm_set1_epi32(static_cast<int>(0xD1B71759u))), 45);
  const __m128i low = _mm_sub_epi32(units, _mm_mul_epu32(high, _mm_set1_epi32(10000)));
  const __m128i fours = _mm_or_si128(high, _mm_slli_epi64(low, 16));
  // Then pairs (v / 100 as (v * 5243) >> 19, exact below 43699), then single digits
  // (v / 10 as (v * 103) >> 10, exact below 1000), as EightDigitWord splits them.
  const __m128i hundreds = _mm_srli_epi16(_mm_mulhi_epu16(fours, _mm_set1_epi16(5243)), 3);
  const __m128i rest = _mm_sub_epi16(fours, _mm_mullo_epi16(hundreds, _mm_set1_epi16(100)));
  const __m128i pairs = _mm_unpacklo_epi64(_mm_unpacklo_epi16(hundreds, rest), _mm_unpackhi_epi16(hundreds, rest));
  const __m128i tens = _mm_srli_epi16(_mm_mullo_epi16(pairs, _mm_set1_epi16(103)), 10);
  const __m128i ones = _mm_sub_epi16(pairs, _mm_mullo_epi16(tens, _mm_set1_epi16(10)));
  const __m128i digits = _mm_add_epi8(_mm_or_si128(tens, _mm_slli_epi16(ones, 8)), _mm_set1_epi8('0'));
  alignas(16) std::uint64_t words[2];
  alignas(16) std::uint32_t magnitudes[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(words), digits);
  _mm_store_si128(reinterpret_cast<__m128i*>(magnitudes), magnitude);
  p = pdf_numbers::WriteDigits(p, (negative & 1) != 0, magnitudes[0], words[0]);
  return pdf_numbers::WriteDigits(p, (negative & 2) != 0, magnitudes[1], words[1]);
#else
  return WritePdfNumber(WritePdfNumber(p, x), y);
#endif
}

}  // namespace orvel
