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
