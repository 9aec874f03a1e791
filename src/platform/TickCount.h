// TickCount: a millisecond counter for timing and waiting, like the Windows tick count: it
// starts at an arbitrary point, never goes back, and wraps around after 2^32 ms.
#pragma once

#include <cstdint>

namespace orvel {

/// Milliseconds of the monotonic clock, modulo 2^32. Compare two readings by unsigned difference.
std::uint32_t TickCount();

}  // namespace orvel

namespace orvel {

/// Spins until TickCount() has advanced by at least ms (unsigned difference, so a wrap-around
/// is handled); returns the milliseconds that passed. Blocks the calling thread.
std::uint32_t BusyWait(std::uint32_t ms);

}  // namespace orvel
