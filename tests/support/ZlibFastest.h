// The reference the PDF's own deflate is held to, shared by its test and its fuzz target: the
// system zlib at level 1 (raw, 32K window, memory level 8, default strategy), fed the given
// parts with Z_NO_FLUSH and ended with Z_FINISH when last, else Z_SYNC_FLUSH.
#pragma once

#include <zlib.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zlib_fastest {

/// The raw deflate zlib writes, or nothing when zlib reports an error.
inline std::optional<std::string> Deflate(const std::vector<std::string_view>& parts, bool last) {
  z_stream z{};
  if (deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return std::nullopt;
  std::size_t total = 0;
  for (std::string_view p : parts) total += p.size();
  std::string out(deflateBound(&z, total) + 64, '\0');
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  bool ok = true;
  for (std::string_view p : parts) {
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(p.data()));
    z.avail_in = static_cast<uInt>(p.size());
    ok = ok && deflate(&z, Z_NO_FLUSH) == Z_OK && z.avail_in == 0;
  }
  ok = ok && deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH) == (last ? Z_STREAM_END : Z_OK);
  out.resize(out.size() - z.avail_out);
  deflateEnd(&z);
  if (!ok) return std::nullopt;
  return out;
}

}  // namespace zlib_fastest
