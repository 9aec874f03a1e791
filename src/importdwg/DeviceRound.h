// Rounding device coordinates: the renderer maps a great many points per redraw, and the
// library call behind std::lrint costs more than the mapping itself.
#pragma once

#include <atomic>
#include <cmath>

#if defined(__SSE2__) && defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace orvel {

/// V rounded to the nearest integer with halves to even, exactly as std::lrint in the default
/// rounding mode (also for NaN and values out of range).
inline long RoundToLong(double V) {
#if defined(__SSE2__) && defined(__x86_64__)
  return _mm_cvtsd_si64(_mm_set_sd(V));
#else
  return std::lrint(V);
#endif
}

/// Whether the AVX2 routes of the mapping and the extents may run: tests turn them off to hold
/// them to their plain twins.
inline std::atomic<bool>& Avx2RoutesAllowed() {
  static std::atomic<bool> allowed{true};
  return allowed;
}

/// Whether the processor runs AVX2, which the quick routes of the mapping ask for (measured:
/// a new view of drawings of dense polylines, hatches and outline texts takes 1.3 to 2 times
/// as long on the plain routes), and they are allowed.
inline bool ProcessorHasAvx2() {
#if defined(__x86_64__) && defined(__GNUC__)
  static const bool has = __builtin_cpu_supports("avx2");
  return has && Avx2RoutesAllowed().load(std::memory_order_relaxed);
#else
  return false;
#endif
}

}  // namespace orvel
