// Little-endian field access for the byte formats the program reads and writes (entity and page
// records, drawing file, journal, DWG and bitmap headers). Values are assembled byte by byte, so
// the code reads the same on any host and never depends on struct layout or alignment.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace orvel {

inline std::uint16_t LoadU16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t LoadU32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline std::uint64_t LoadU64(const std::uint8_t* p) {
  return static_cast<std::uint64_t>(LoadU32(p)) | (static_cast<std::uint64_t>(LoadU32(p + 4)) << 32);
}
inline std::int32_t LoadI32(const std::uint8_t* p) { return static_cast<std::int32_t>(LoadU32(p)); }
inline float LoadF32(const std::uint8_t* p) { return std::bit_cast<float>(LoadU32(p)); }
inline double LoadF64(const std::uint8_t* p) { return std::bit_cast<double>(LoadU64(p)); }

inline void StoreU32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
  p[2] = static_cast<std::uint8_t>(v >> 16);
  p[3] = static_cast<std::uint8_t>(v >> 24);
}
inline void StoreU64(std::uint8_t* p, std::uint64_t v) {
  StoreU32(p, static_cast<std::uint32_t>(v));
  StoreU32(p + 4, static_cast<std::uint32_t>(v >> 32));
}
inline void StoreI32(std::uint8_t* p, std::int32_t v) { StoreU32(p, static_cast<std::uint32_t>(v)); }
inline void StoreF32(std::uint8_t* p, float v) { StoreU32(p, std::bit_cast<std::uint32_t>(v)); }
inline void StoreF64(std::uint8_t* p, double v) { StoreU64(p, std::bit_cast<std::uint64_t>(v)); }

/// A bounded read cursor over untrusted bytes: every read checks what is left and fails
/// (returning false, consuming nothing) rather than reading past the end. The bytes are either
/// a span held whole, or a stream (a file) read through a window of fixed size, so that the
/// same decoding code reads both and a large file never has to be held at once.
class ByteReader {
 public:
  /// Puts up to into.size() next bytes of a stream into `into` and returns how many; 0 at the
  /// end of the stream, a negative value when the stream cannot be read further.
  using Source = std::function<std::ptrdiff_t(std::span<std::uint8_t> into)>;

  explicit ByteReader(std::span<const std::uint8_t> bytes)
      : data_(bytes.data()), size_(bytes.size()) {}
  /// Reads the stream through a window of windowBytes (grown only when a single read asks
  /// for more at once).
  ByteReader(Source source, std::size_t windowBytes)
      : source_(std::move(source)), window_(std::max<std::size_t>(windowBytes, 1)) {
    data_ = window_.data();
  }
  // A copy would read through the other's window; a move takes the window along.
  ByteReader(const ByteReader&) = delete;
  ByteReader& operator=(const ByteReader&) = delete;
  ByteReader(ByteReader&&) = default;
  ByteReader& operator=(ByteReader&&) = default;

  /// Bytes at hand and not yet read: for a span, all that is left.
  std::size_t Remaining() const { return size_ - pos_; }
  /// Bytes read so far.
  std::size_t Position() const { return passed_ + pos_; }
  /// True when no byte is left (a stream is asked for more first).
  bool AtEnd() { return !Ensure(1); }
  /// True when the stream failed before its end: what looked like the end was not.
  bool SourceFailed() const { return failed_; }

  /// Copies out.size() bytes, or returns false when fewer are left.
  bool Read(std::span<std::uint8_t> out) {
    if (!Ensure(out.size())) return false;
    if (!out.empty()) std::memcpy(out.data(), data_ + pos_, out.size());
    pos_ += out.size();
    return true;
  }
  bool ReadU8(std::uint8_t& v) {
    if (!Ensure(1)) return false;
    v = data_[pos_++];
    return true;
  }
  /// The next n bytes without copying, or an empty span when fewer are left. For a stream
  /// the span stays valid until the next read.
  std::span<const std::uint8_t> Take(std::size_t n) {
    if (!Ensure(n)) return {};
    std::span<const std::uint8_t> s(data_ + pos_, n);
    pos_ += n;
    return s;
  }

 private:
  bool Ensure(std::size_t n) { return n <= size_ - pos_ || Refill(n); }

  // Moves the unread bytes to the front of the window and reads on until n are at hand or
  // the stream ends.
  bool Refill(std::size_t n) {
    if (!source_ || ended_) return false;
    const std::size_t left = size_ - pos_;
    if (n > window_.size()) window_.resize(n);
    if (left > 0) std::memmove(window_.data(), window_.data() + pos_, left);
    passed_ += pos_;
    pos_ = 0;
    size_ = left;
    data_ = window_.data();
    while (size_ < n && !ended_) {
      const std::ptrdiff_t got =
          source_(std::span<std::uint8_t>(window_.data() + size_, window_.size() - size_));
      if (got <= 0 || static_cast<std::size_t>(got) > window_.size() - size_) {
        ended_ = true;
        failed_ = got != 0;
      } else {
        size_ += static_cast<std::size_t>(got);
      }
    }
    return n <= size_;
  }

  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;    // bytes at data_
  std::size_t pos_ = 0;     // next byte to read at data_
  std::size_t passed_ = 0;  // bytes of the stream moved out of the window
  Source source_;
  std::vector<std::uint8_t> window_;
  bool ended_ = false;
  bool failed_ = false;
};

/// Appends fields to a growing byte buffer.
class ByteWriter {
 public:
  explicit ByteWriter(std::vector<std::uint8_t>& out) : out_(out) {}
  void Bytes(std::span<const std::uint8_t> b) { out_.insert(out_.end(), b.begin(), b.end()); }
  void U8(std::uint8_t v) { out_.push_back(v); }
  void I32(std::int32_t v) {
    std::uint8_t b[4];
    StoreI32(b, v);
    Bytes(b);
  }

 private:
  std::vector<std::uint8_t>& out_;
};

}  // namespace orvel
