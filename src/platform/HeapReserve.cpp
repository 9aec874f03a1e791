// Growing the heap ahead of a large read, in huge pages where the kernel offers them, and
// backing it with memory ahead of its use.
#include "platform/HeapReserve.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <vector>

#include "platform/SystemFacts.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__linux__)
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace orvel {

namespace {

constexpr std::uintptr_t kHugePage = std::uintptr_t(2) << 20;
constexpr std::uintptr_t kSmallPage = 4096;
// Blocks up to this size come from the heap rather than mappings of their own: the allocator's
// largest setting, and the pieces the reserve is taken in.
constexpr std::size_t kHeapBlockLimit = std::size_t(32) << 20;
constexpr std::size_t kReservePiece = kHeapBlockLimit - (std::size_t(1) << 20);

// Writes a byte in each page of [From, From + Bytes) from From on: its first write, which backs it.
void WriteEachPage(void* From, std::size_t Bytes) {
  for (std::size_t at = 0; at < Bytes; at += kSmallPage) static_cast<volatile char*>(From)[at] = 0;
}

// ReserveHeap, the whole pages of each piece added to Ranges when it is given, the pieces kept
// allocated in Held when it is given.
std::size_t ReserveHeapPieces(std::size_t Bytes, HeapRanges* Ranges,
                              std::vector<void*>* Held = nullptr) {
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE)
  if (Bytes < kHeapReserveMinBytes) return 0;
  static std::once_flag settings;
  std::call_once(settings, [] {
    // Large blocks (a file's bytes, long arrays) from the heap too, and freed memory kept up to
    // the largest reserve, so that what is reserved is not given back before it is used.
    mallopt(M_MMAP_THRESHOLD, int(kHeapBlockLimit));
    mallopt(M_TRIM_THRESHOLD, int(kHeapKeptBytes));
  });
  Bytes = std::min(Bytes, kHeapReserveMaxBytes);
  std::vector<std::pair<void*, std::size_t>> pieces;
  pieces.reserve(Bytes / kReservePiece + 1);
  std::size_t advised = 0;
  for (std::size_t taken = 0; taken < Bytes;) {
    // The last piece is at least a huge page and a half, so that it holds a whole huge page.
    const std::size_t n = std::max(std::min(kReservePiece, Bytes - taken), 3 * kHugePage / 2);
    void* p = std::malloc(n);
    if (!p) break;
    pieces.emplace_back(p, n);
    taken += n;
    const std::uintptr_t from = (std::uintptr_t(p) + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t to = (std::uintptr_t(p) + n) & ~(kHugePage - 1);
    // Advice only: where the kernel has no huge pages for us the memory is used as it is.
    if (to > from && ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE) == 0)
      advised += to - from;
    if (Ranges) {
      const std::uintptr_t first = (std::uintptr_t(p) + kSmallPage - 1) & ~(kSmallPage - 1);
      const std::uintptr_t last = (std::uintptr_t(p) + n) & ~(kSmallPage - 1);
      if (last > first) Ranges->emplace_back(reinterpret_cast<void*>(first), last - first);
    }
  }
  if (Held) {
    for (const auto& piece : pieces) Held->push_back(piece.first);
  } else {
    for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) std::free(it->first);
  }
  return advised;
#else
  (void)Bytes;
  (void)Ranges;
  (void)Held;
  return 0;
#endif
}

}  // namespace

std::size_t ReserveHeap(std::size_t Bytes) { return ReserveHeapPieces(Bytes, nullptr); }

HeapRanges ReserveHeapRanges(std::size_t Bytes) {
  HeapRanges ranges;
  ReserveHeapPieces(Bytes, &ranges);
  return ranges;
}

void PopulateHeap(const HeapRanges& Ranges) {
#if defined(MADV_POPULATE_WRITE)
  // A kernel without the call refuses it, and the pages are faulted on first use as before.
  for (const auto& [from, bytes] : Ranges) ::madvise(from, bytes, MADV_POPULATE_WRITE);
#else
  (void)Ranges;
#endif
}

std::size_t TouchHeapHoles() {
#if defined(__GLIBC__) && defined(__linux__)
  // The top block ends at the heap's end; a block handed out below its start came from a hole.
  // Blocks taken from holes leave the top as it is, and one taken from the top ends the size.
  const std::uintptr_t topStart = reinterpret_cast<std::uintptr_t>(::sbrk(0)) - mallinfo2().keepcost;
  // Sizes the allocator takes from the heap (below its least threshold for a mapping of their
  // own), largest first, so that a hole is taken in few blocks; a rest under a page is left.
  static constexpr std::size_t kSizes[] = {std::size_t(64) << 10, std::size_t(16) << 10, kSmallPage};
  // Far more than the holes a start leaves; a bound should the heap not be one range.
  constexpr std::size_t kMostBytes = std::size_t(8) << 20;
  std::vector<void*> taken;
  std::size_t touched = 0;
  for (const std::size_t size : kSizes) {
    while (touched < kMostBytes) {
      void* p = std::malloc(size);
      if (p == nullptr) break;
      if (reinterpret_cast<std::uintptr_t>(p) >= topStart) {
        std::free(p);  // from the top: no hole this large is left
        break;
      }
      taken.push_back(p);
      touched += size;
      WriteEachPage(p, size);
    }
  }
  for (auto it = taken.rbegin(); it != taken.rend(); ++it) std::free(*it);
  return touched;
#else
  return 0;
#endif
}

HeapBacking::HeapBacking(HeapRanges Ranges) {
  if (Ranges.empty() || UsableCores() < 2) return;
  try {
    thread_ = std::thread([this, ranges = std::move(Ranges)] {
      for (const auto& [from, bytes] : ranges)
        for (std::size_t at = 0; at < bytes; at += kHeapBackingStepBytes) {
          if (stop_.load(std::memory_order_relaxed)) return;
          const std::size_t step = std::min(kHeapBackingStepBytes, bytes - at);
          PopulateHeap({{static_cast<char*>(from) + at, step}});
        }
    });
  } catch (const std::system_error&) {
    // No thread: the pages are backed on their first use, as without.
  }
}

HeapBacking::~HeapBacking() {
  stop_.store(true, std::memory_order_relaxed);
  Wait();
}

void HeapBacking::Wait() {
  if (thread_.joinable()) thread_.join();
}

HeldHeap::HeldHeap(HeldHeap&& Other) noexcept
    : blocks_(std::move(Other.blocks_)), ranges_(std::move(Other.ranges_)) {
  Other.blocks_.clear();
  Other.ranges_.clear();
}

HeldHeap::~HeldHeap() {
  // Last taken first, as ReserveHeap gives them back.
  for (auto it = blocks_.rbegin(); it != blocks_.rend(); ++it) std::free(*it);
}

HeldHeap HoldHeap(std::size_t Bytes) {
  HeldHeap room;
  ReserveHeapPieces(Bytes, &room.ranges_, &room.blocks_);
  return room;
}

void ReadyHeldHeap(HeldHeap Room) {
  PopulateHeap(Room.Ranges());
#if defined(__linux__)
  // The kernel's first write into each page: zeros read in, as a file is read into the room.
  if (const int zero = ::open("/dev/zero", O_RDONLY | O_CLOEXEC); zero >= 0) {
    for (const auto& [from, bytes] : Room.Ranges()) {
      for (std::size_t done = 0; done < bytes;) {
        const ssize_t n = ::read(zero, static_cast<char*>(from) + done, bytes - done);
        if (n <= 0) break;
        done += std::size_t(n);
      }
    }
    ::close(zero);
  }
#endif
  // The program's own first write into each page.
  for (const auto& [from, bytes] : Room.Ranges()) WriteEachPage(from, bytes);
}

}  // namespace orvel
