// TickCount: a millisecond counter for timing and waiting, like the Windows tick count: it
// starts at an arbitrary point, never goes back, and wraps around after 2^32 ms.
#pragma once

#include <cstdint>

namespace orvel {

/// Milliseconds of the monotonic clock, modulo 2^32. Compare two readings by unsigned difference.
std::uint32_t TickCount();

}  // namespace orvel
