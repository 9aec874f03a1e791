// Under AddressSanitizer and UBSan a test program runs many times slower than in the plain
// build. The seeded sweeps there run a small slice of their cases: the memory and undefined-
// behaviour checks meet the same code paths, and the plain build runs the whole sweep.
// The sanitized build defines ORVEL_SANITIZED_SLICE (tests/fuzz/CMakeLists.txt).
#pragma once

namespace orvel::test {

#if defined(ORVEL_SANITIZED_SLICE)
inline constexpr bool kSanitizedSlice = true;
#else
inline constexpr bool kSanitizedSlice = false;
#endif

/// The cases a sweep runs: `whole` in the plain build, `slice` under the sanitizers.
template <typename Cases>
Cases SweepSlice(Cases whole, Cases slice) {
  return kSanitizedSlice ? slice : whole;
}

}  // namespace orvel::test
