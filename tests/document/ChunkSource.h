// A byte stream for reader tests: hands out its bytes a few at a time, and can be made to fail
// midway, as a file on a failing disk would.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace orvel::test {

struct ChunkSource {
  std::vector<std::uint8_t> bytes;
  std::size_t chunk = 3;           // most bytes handed out per call
  std::size_t failAt = SIZE_MAX;   // from this many bytes on, each call fails (-1)
  std::size_t pos = 0;
  std::ptrdiff_t operator()(std::span<std::uint8_t> into) {
    if (pos >= failAt) return -1;
    const std::size_t n = std::min({into.size(), chunk, bytes.size() - pos, failAt - pos});
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(pos), n, into.begin());
    pos += n;
    return static_cast<std::ptrdiff_t>(n);
  }
};

}  // namespace orvel::test
