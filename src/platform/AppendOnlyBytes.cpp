// Bytes kept in order in rooms of the heap, then in mapped rooms of huge pages.
#include "platform/AppendOnlyBytes.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace orvel {

namespace {

constexpr std::uintptr_t kHugePageBytes = std::uintptr_t{2} << 20;

/// bytes (whole huge pages) mapped on a huge-page boundary and advised for huge pages; null
/// where the system maps none.
char* MapHugeRoom(std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  // Mapped a huge page larger, and the ends trimmed, so that the room starts on a boundary.
  const std::size_t mapped = bytes + kHugePageBytes;
  void* p = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return nullptr;
  const auto from = reinterpret_cast<std::uintptr_t>(p);
  const std::uintptr_t start = (from + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
  if (start > from) ::munmap(p, start - from);
  if (const std::uintptr_t end = from + mapped; end > start + bytes)
    ::munmap(reinterpret_cast<void*>(start + bytes), end - start - bytes);
  // Advice only: without huge pages the room is ordinary memory.
  ::madvise(reinterpret_cast<void*>(start), bytes, MADV_HUGEPAGE);
  return reinterpret_cast<char*>(start);
#else
  (void)bytes;
  return nullptr;
#endif
}

void UnmapHugeRoom(char* data, std::size_t bytes) {
#if defined(__linux__)
  ::munmap(data, bytes);
#else
  (void)data;
  (void)bytes;
#endif
}

}  // namespace

AppendOnlyBytes::~AppendOnlyBytes() {
  for (const Room& r : rooms_) {
    if (r.mapped) UnmapHugeRoom(r.data, r.size);
    else delete[] r.data;
  }
}

void AppendOnlyBytes::AddRoom() {
  Room room;
  if (size_ >= kHeapBytes) {
    room.data = MapHugeRoom(kMappedRoom);
    room.size = kMappedRoom;
    room.mapped = room.data != nullptr;
  } else {
    room.size = rooms_.empty() ? kFirstRoom : std::min(2 * rooms_.back().size, kHeapBytes);
  }
  // Not filled first: every byte read back was written.
  if (!room.mapped) room.data = new char[room.size];
  rooms_.push_back(room);
}

void AppendOnlyBytes::Append(std::string_view bytes) {
  while (!bytes.empty()) {
    if (rooms_.empty() || rooms_.back().used == rooms_.back().size) AddRoom();
    Room& r = rooms_.back();
    const std::size_t n = std::min(bytes.size(), r.size - r.used);
    std::memcpy(r.data + r.used, bytes.data(), n);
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
    std::memcpy(out + got, r.data + offset_, k);
    got += k;
    offset_ += k;
  }
  position_ += got;
  return got;
}

}  // namespace orvel
