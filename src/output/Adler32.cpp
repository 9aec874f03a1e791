// Adler-32 sixteen bytes at a time.
#include "output/Adler32.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orvel {

namespace {

constexpr std::uint32_t kAdlerBase = 65521;
// The most bytes whose sums cannot overflow 32 bits before they are reduced (zlib's NMAX).
constexpr std::size_t kAdlerMostBytes = 5552;
// The same in whole vectors.
constexpr std::size_t kAdlerRun = kAdlerMostBytes / 16 * 16;

}  // namespace

std::uint32_t Adler32(std::uint32_t sum, const char* data, std::size_t size) {
  std::uint32_t s1 = sum & 0xFFFF, s2 = sum >> 16;
  const auto* p = reinterpret_cast<const unsigned char*>(data);
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i weightsHigh = _mm_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9);
  const __m128i weightsLow = _mm_setr_epi16(8, 7, 6, 5, 4, 3, 2, 1);
  while (size >= 16) {
    const std::size_t run = size < kAdlerRun ? size / 16 * 16 : kAdlerRun;
    size -= run;
    // Over a run of n bytes b[j]: s1 gains their sum, s2 gains n * s1 + the sum of (n - j) b[j].
    // Vector k of the run weighs its bytes 16 - i, plus 16 for each vector after it: the sums
    // of the vectors before each one are gathered and counted sixteen times at the end.
    __m128i sums = zero, before = zero, weighted = zero;
    for (std::size_t k = 0; k < run; k += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
      before = _mm_add_epi32(before, sums);
      sums = _mm_add_epi32(sums, _mm_sad_epu8(v, zero));
      weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpacklo_epi8(v, zero), weightsHigh));
      weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpackhi_epi8(v, zero), weightsLow));
    }
    p += run;
    auto total = [](__m128i x) {
      x = _mm_add_epi32(x, _mm_shuffle_epi32(x, 0x4E));
      x = _mm_add_epi32(x, _mm_shuffle_epi32(x, 0xB1));
      return static_cast<std::uint32_t>(_mm_cvtsi128_si32(x));
    };
    s2 += static_cast<std::uint32_t>(run) * s1 + 16 * total(before) + total(weighted);
    s1 += total(sums);
    s1 %= kAdlerBase;
    s2 %= kAdlerBase;
  }
#endif
  while (size > 0) {
    const std::size_t run = size < kAdlerMostBytes ? size : kAdlerMostBytes;
    size -= run;
    for (std::size_t k = 0; k < run; ++k) s1 += p[k], s2 += s1;
    p += run;
    s1 %= kAdlerBase;
    s2 %= kAdlerBase;
  }
  return s2 << 16 | s1;
}

}  // namespace orvel
