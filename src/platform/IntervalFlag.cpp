// The interval flag's thread.
#include "platform/IntervalFlag.h"

#include <chrono>

namespace orvel {

IntervalFlag::IntervalFlag(int intervalMs) {
  if (intervalMs <= 0) return;
  thread_ = std::thread([this, intervalMs] {
    const auto interval = std::chrono::milliseconds(intervalMs);
    auto next = std::chrono::steady_clock::now() + interval;
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
      if (wake_.wait_until(lock, next, [this] { return stopping_ || restarted_; })) {
        if (restarted_) next = std::chrono::steady_clock::now() + interval;
        restarted_ = false;
        continue;
      }
      Raise();
      next += interval;
      // A thread held up (a loaded machine) starts afresh instead of raising in a burst.
      const auto now = std::chrono::steady_clock::now();
      if (next < now) next = now + interval;
    }
  });
}

void IntervalFlag::Restart() {
  {
    // Under the lock the thread raises the flag in: it cannot raise it again before it has
    // counted the interval from now.
    std::lock_guard<std::mutex> lock(mutex_);
    Lower();
    restarted_ = true;
  }
  wake_.notify_all();
}

IntervalFlag::~IntervalFlag() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

}  // namespace orvel
