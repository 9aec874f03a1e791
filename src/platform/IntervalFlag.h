// IntervalFlag: a flag that a thread of its own raises at a fixed interval, so that a loop on
// the user-interface thread learns that time has passed by reading one word instead of the
// clock (a clock read costs more than a script statement). Only the flag is shared; whoever
// reads it does the work on its own thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace orvel {

class IntervalFlag {
 public:
  /// Raises the flag every intervalMs milliseconds from now on; 0 starts no thread (the flag
  /// is then raised only by Raise).
  explicit IntervalFlag(int intervalMs);
  /// Stops the thread at once (it is not waited out).
  ~IntervalFlag();
  IntervalFlag(const IntervalFlag&) = delete;
  IntervalFlag& operator=(const IntervalFlag&) = delete;

  bool Raised() const { return raised_.load(std::memory_order_relaxed); }
  void Raise() { raised_.store(true, std::memory_order_relaxed); }
  void Lower() { raised_.store(false, std::memory_order_relaxed); }
  /// Lowers the flag and counts the interval afresh from now: the thread raises it next a whole
  /// interval later (a reader that was away meanwhile starts a whole slice).
  void Restart();

 private:
  std::atomic<bool> raised_{false};
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  bool restarted_ = false;
  std::thread thread_;
};

}  // namespace orvel
