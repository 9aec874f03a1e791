// Fuzz target of the PDF's own deflate: the input's first byte seeds how the rest is cut into
// parts; the rest is compressed by the own deflate and by the system zlib (level 1, raw), fed
// the same parts and ended both by a sync flush and by the stream's end, and the bytes must be
// the same. Where the linked zlib is not the one proven against, the export uses zlib itself
// and there is nothing to compare.
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "../support/ZlibFastest.h"
#include "output/Level1Deflate.h"

using namespace orvel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || !Level1Deflate::MatchesLinkedZlib()) return 0;
  // Part lengths from a small generator seeded by the first byte: 1 to 64 bytes, or 1 to 4K.
  std::uint32_t state = data[0] * 2654435761u + 1;
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  std::vector<std::string_view> parts;
  while (!rest.empty()) {
    state = state * 1664525u + 1013904223u;
    std::size_t n = (state >> 31) ? 1 + (state >> 8) % 64 : 1 + (state >> 8) % 4096;
    if (n > rest.size()) n = rest.size();
    parts.push_back(rest.substr(0, n));
    rest.remove_prefix(n);
  }
  static Level1Deflate own;
  for (bool last : {false, true}) {
    const std::optional<std::string> expected = zlib_fastest::Deflate(parts, last);
    if (!expected) std::abort();
    std::string out(size + (size >> 12) + (size >> 14) + 7 + 64, '\0');
    own.Start(out.data(), out.size());
    for (std::string_view p : parts) own.Add(p);
    const std::size_t n = own.Finish(last);
    if (n == SIZE_MAX) std::abort();
    out.resize(n);
    if (out != *expected) std::abort();
  }
  return 0;
}
