// Timing helpers of the benchmarks: the mean wall-clock milliseconds of a number of runs, and
// the median of several such means, which a shared, busy machine disturbs far less.
#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

namespace orvel {

template <class F>
double MsPerRun(F&& f, int runs) {
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < runs; ++i) f();
  const auto t1 = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::milli>(t1 - t0).count() / runs;
}

/// The median over Rounds of MsPerRun(f, Runs).
template <class F>
double MedianMsPerRun(F&& f, int Runs, int Rounds) {
  std::vector<double> means;
  for (int i = 0; i < Rounds; ++i) means.push_back(MsPerRun(f, Runs));
  std::nth_element(means.begin(), means.begin() + means.size() / 2, means.end());
  return means[means.size() / 2];
}

}  // namespace orvel
