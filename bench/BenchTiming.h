// Timing helpers of the benchmarks: the mean wall-clock milliseconds of a number of runs, and
// the median of several such means, which a shared, busy machine disturbs far less; and the
// same in this thread's processor time, which such a machine disturbs less still.
#pragma once

#include <time.h>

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

/// This thread's processor time so far, in milliseconds. On the shared build machine (load far
/// above its cores) the wall clock mostly times the other jobs, the processor time the work.
inline double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

/// Milliseconds of this thread's processor time per run of f.
template <class F>
double CpuMsPerRun(F&& f, int runs) {
  const double t0 = ThreadCpuMs();
  for (int i = 0; i < runs; ++i) f();
  return (ThreadCpuMs() - t0) / runs;
}

/// The median over rounds of the processor milliseconds of a run of f, each round repeating it
/// for about roundMs so that a small operation's time is not the clock's grain.
template <class F>
double CalibratedMedianCpuMs(F&& f, int rounds = 5, double roundMs = 30) {
  const double once = CpuMsPerRun(f, 1);
  const int runs = std::clamp(static_cast<int>(roundMs / std::max(once, 1e-3)), 1, 10000);
  std::vector<double> means;
  for (int i = 0; i < rounds; ++i) means.push_back(CpuMsPerRun(f, runs));
  std::nth_element(means.begin(), means.begin() + means.size() / 2, means.end());
  return means[means.size() / 2];
}

}  // namespace orvel
