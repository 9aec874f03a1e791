// Rooms of the heap, or mapped apart in whole huge pages.
#include "platform/LargeRoom.h"

#include <cstdint>
#include <mutex>
#include <new>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace orvel {

namespace {

constexpr std::uintptr_t kHugePageBytes = std::uintptr_t{2} << 20;

/// bytes (whole huge pages) mapped on a huge-page boundary and advised for huge pages; null
/// where the system maps none.
char* MapHugePages(std::size_t bytes) {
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

/// Mapped rooms let go, for the next rooms of their size.
class KeptRooms {
 public:
  char* Take(std::size_t bytes) {
    std::lock_guard lock(mutex_);
    for (auto it = rooms_.begin(); it != rooms_.end(); ++it) {
      if (it->size != bytes) continue;
      char* data = it->data;
      kept_ -= bytes;
      rooms_.erase(it);
      return data;
    }
    return nullptr;
  }
  std::size_t Bytes() {
    std::lock_guard lock(mutex_);
    return kept_;
  }
  /// Whether the room is kept (else the caller unmaps it).
  bool Keep(char* data, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_FREE)
    std::lock_guard lock(mutex_);
    if (kept_ + bytes > LargeRoom::kKeptBytes || ::madvise(data, bytes, MADV_FREE) != 0) return false;
    try {
      rooms_.push_back({data, bytes});
    } catch (const std::bad_alloc&) {
      return false;  // let go from a destructor: unmapped instead
    }
    kept_ += bytes;
    return true;
#else
    (void)data, (void)bytes;
    return false;
#endif
  }

 private:
  struct Room {
    char* data;
    std::size_t size;
  };
  std::mutex mutex_;
  std::vector<Room> rooms_;
  std::size_t kept_ = 0;
};

// Never destroyed: a room may be let go while the process ends.
KeptRooms& Kept() {
  static KeptRooms* const kept = new KeptRooms;
  return *kept;
}

}  // namespace

LargeRoom::LargeRoom(std::size_t bytes) {
  if (bytes >= kMappedFrom) {
    const std::size_t whole = (bytes + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
    data_ = Kept().Take(whole);
    if (data_ == nullptr) data_ = MapHugePages(whole);
    if (data_ != nullptr) {
      size_ = whole, mapped_ = true;
      return;
    }
  }
  data_ = new char[bytes];
  size_ = bytes;
}

std::size_t LargeRoom::KeptBytes() { return Kept().Bytes(); }

void LargeRoom::Release() {
  if (data_ == nullptr) return;
#if defined(__linux__)
  if (mapped_) {
    if (!Kept().Keep(data_, size_)) ::munmap(data_, size_);
    data_ = nullptr;
    return;
  }
#endif
  delete[] data_;
  data_ = nullptr;
}

}  // namespace orvel
