// Rooms of the heap, or mapped apart in whole huge pages.
#include "platform/LargeRoom.h"

#include <cstdint>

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

}  // namespace

LargeRoom::LargeRoom(std::size_t bytes) {
  if (bytes >= kMappedFrom) {
    const std::size_t whole = (bytes + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
    data_ = MapHugePages(whole);
    if (data_ != nullptr) {
      size_ = whole, mapped_ = true;
      return;
    }
  }
  data_ = new char[bytes];
  size_ = bytes;
}

void LargeRoom::Release() {
  if (data_ == nullptr) return;
#if defined(__linux__)
  if (mapped_) {
    ::munmap(data_, size_);
    data_ = nullptr;
    return;
  }
#endif
  delete[] data_;
  data_ = nullptr;
}

}  // namespace orvel
