// Bytes kept in order in rooms of the heap, then in rooms of huge pages.
#include "platform/AppendOnlyBytes.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace orvel {

void AppendOnlyBytes::AddRoom() {
  // Small rooms first, doubling, so that a small stream stays small; then mapped ones.
  const std::size_t size = size_ >= kHeapBytes  ? kMappedRoom
                           : rooms_.empty()     ? kFirstRoom
                                                : std::min(2 * rooms_.back().data.size(), kHeapBytes);
  rooms_.push_back({LargeRoom(size), 0});
}

void AppendOnlyBytes::Append(std::string_view bytes) {
  while (!bytes.empty()) {
    if (rooms_.empty() || rooms_.back().used == rooms_.back().data.size()) AddRoom();
    Room& r = rooms_.back();
    const std::size_t n = std::min(bytes.size(), r.data.size() - r.used);
    std::memcpy(r.data.get() + r.used, bytes.data(), n);
    r.used += n;
    size_ += n;
    bytes.remove_prefix(n);
  }
}

void AppendOnlyBytes::Seek(std::size_t position) {
  position_ = std::min(position, size_);
  room_ = 0, offset_ = position_;
  // The reading stays in the last room at its end, where bytes appended later follow.
  while (room_ + 1 < rooms_.size() && offset_ >= rooms_[room_].used) offset_ -= rooms_[room_++].used;
}

std::size_t AppendOnlyBytes::Read(char* out, std::size_t n) {
  std::size_t got = 0;
  while (got < n && room_ < rooms_.size()) {
    const Room& r = rooms_[room_];
    if (offset_ == r.used) {
      if (room_ + 1 == rooms_.size()) break;
      ++room_, offset_ = 0;
      continue;
    }
    const std::size_t k = std::min(n - got, r.used - offset_);
    std::memcpy(out + got, r.data.get() + offset_, k);
    got += k;
    offset_ += k;
  }
  position_ += got;
  return got;
}

std::string_view AppendOnlyBytes::ReadInPlace() {
  while (room_ < rooms_.size()) {
    const Room& r = rooms_[room_];
    if (offset_ < r.used) {
      const std::string_view part(r.data.get() + offset_, r.used - offset_);
      offset_ = r.used;
      position_ += part.size();
      return part;
    }
    if (room_ + 1 == rooms_.size()) break;
    ++room_, offset_ = 0;
  }
  return {};
}

}  // namespace orvel
