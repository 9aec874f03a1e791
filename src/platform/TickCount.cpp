// The tick count from the monotonic clock (never disturbed by clock changes).
#include "platform/TickCount.h"

#include <chrono>

namespace orvel {

std::uint32_t TickCount() {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
  return static_cast<std::uint32_t>(ms.count());
}

}  // namespace orvel

namespace orvel {

std::uint32_t BusyWait(std::uint32_t ms) {
  const std::uint32_t start = TickCount();
  std::uint32_t elapsed = 0;
  while ((elapsed = TickCount() - start) < ms) {
  }
  return elapsed;
}

}  // namespace orvel
