// Field-by-field reading and writing of the post files' fixed images. A record's fields are
// listed once, in file order, by a Visit function templated on the direction: PostImageReader
// fills the fields from bytes, PostImageWriter writes them into an image of the record's size.
// Numbers are little-endian, doubles IEEE 754 64-bit; arrays are their elements in order. The
// reader trusts its caller to have checked the image's size.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

#include "platform/ByteOrder.h"

namespace orvel {

/// Why bytes are not a post image.
enum class PostCheck { Ok, WrongMagic, WrongSize };

/// The magic compared as a zero-terminated text (so a file shorter than it fails too), then the
/// exact size.
inline PostCheck CheckPostImage(std::span<const std::uint8_t> bytes, std::string_view magic,
                                std::size_t size) {
  if (bytes.size() < magic.size() + 1 || std::memcmp(bytes.data(), magic.data(), magic.size()) != 0 ||
      bytes[magic.size()] != 0)
    return PostCheck::WrongMagic;
  return bytes.size() == size ? PostCheck::Ok : PostCheck::WrongSize;
}

class PostImageReader {
 public:
  explicit PostImageReader(const std::uint8_t* bytes) : p_(bytes) {}

  void operator()(char& v) { v = static_cast<char>(*p_++); }
  void operator()(std::uint8_t& v) { v = *p_++; }
  void operator()(std::int8_t& v) { v = static_cast<std::int8_t>(*p_++); }
  void operator()(std::uint16_t& v) {
    v = static_cast<std::uint16_t>(p_[0] | (p_[1] << 8));
    p_ += 2;
  }
  void operator()(std::int16_t& v) {
    std::uint16_t u;
    (*this)(u);
    v = static_cast<std::int16_t>(u);
  }
  void operator()(double& v) {
    v = LoadF64(p_);
    p_ += 8;
  }
  template <class T, std::size_t N>
  void operator()(std::array<T, N>& a) {
    for (T& x : a) (*this)(x);
  }
  /// A text slot: its bytes as they stand, in one piece.
  template <std::size_t N>
  void operator()(std::array<char, N>& a) {
    std::memcpy(a.data(), p_, N);
    p_ += N;
  }

 private:
  const std::uint8_t* p_;
};

/// Writes the fields of a record into an image of the record's size, from its start; a field
/// past the image's end stops the program (the layouts are fixed, so that is a fault here).
class PostImageWriter {
 public:
  explicit PostImageWriter(std::span<std::uint8_t> out) : p_(out.data()), end_(out.data() + out.size()) {}

  void operator()(char v) { *Take(1) = static_cast<std::uint8_t>(v); }
  void operator()(std::uint8_t v) { *Take(1) = v; }
  void operator()(std::int8_t v) { *Take(1) = static_cast<std::uint8_t>(v); }
  void operator()(std::uint16_t v) {
    std::uint8_t* b = Take(2);
    b[0] = static_cast<std::uint8_t>(v);
    b[1] = static_cast<std::uint8_t>(v >> 8);
  }
  void operator()(std::int16_t v) { (*this)(static_cast<std::uint16_t>(v)); }
  void operator()(double v) { StoreF64(Take(8), v); }
  template <class T, std::size_t N>
  void operator()(const std::array<T, N>& a) {
    for (const T& x : a) (*this)(x);
  }
  /// A text slot: its bytes as they stand, in one piece.
  template <std::size_t N>
  void operator()(const std::array<char, N>& a) {
    std::memcpy(Take(N), a.data(), N);
  }
  /// Every byte of the image written.
  bool Full() const { return p_ == end_; }

 private:
  std::uint8_t* Take(std::size_t n) {
    assert(static_cast<std::size_t>(end_ - p_) >= n);
    std::uint8_t* at = p_;
    p_ += n;
    return at;
  }

  std::uint8_t* p_;
  std::uint8_t* end_;
};

/// A record of an image of exactly size bytes, read by visit(reader, record); a default record for
/// any other size.
template <class Record, class Visit>
Record DecodePostImage(std::span<const std::uint8_t> bytes, std::size_t size, Visit visit) {
  Record record{};
  if (bytes.size() != size) return record;
  PostImageReader reader(bytes.data());
  visit(reader, record);
  return record;
}

/// The image of a record, written by visit(writer, record).
template <class Record, class Visit>
std::vector<std::uint8_t> EncodePostImage(const Record& record, std::size_t size, Visit visit) {
  std::vector<std::uint8_t> out(size);
  PostImageWriter writer(out);
  visit(writer, record);
  assert(writer.Full());
  return out;
}

}  // namespace orvel
