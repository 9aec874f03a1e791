// Fresh memory for a large read: reading a drawing builds many small objects in memory the
// process has never touched, and each 4 KB page of it costs a fault on first touch, most of a
// first read's time on some machines. Before such a read the heap is grown once by about what
// the read will build and the kernel is asked to back it with huge pages (one fault per 2 MB),
// where it offers them (transparent huge pages "always" or "madvise"); elsewhere nothing changes.
#pragma once

#include <atomic>
#include <cstddef>
#include <thread>
#include <utility>
#include <vector>

namespace orvel {

/// Makes about Bytes of heap ready for the allocations that follow: taken from the system
/// now, in huge pages where the kernel has them, and kept by the allocator when freed (the
/// heap then keeps up to kHeapKeptBytes of freed memory instead of giving it back at once).
/// Does nothing for less than kHeapReserveMinBytes; at most kHeapReserveMaxBytes are taken.
/// Returns the bytes advised for huge pages (0 where none were).
std::size_t ReserveHeap(std::size_t Bytes);

/// Address ranges of a reserve, whole pages, for PopulateHeap.
using HeapRanges = std::vector<std::pair<void*, std::size_t>>;
/// ReserveHeap(Bytes) on the calling thread's heap, giving the reserve's whole pages.
HeapRanges ReserveHeapRanges(std::size_t Bytes);
/// Has the kernel back the ranges with memory now, as their first use would (huge pages where
/// advised), without reading or writing what they hold: any thread may use them meanwhile, and
/// one that does finds them ready instead of faulting page by page. Nothing where the kernel
/// cannot (before Linux 5.14) or a range is no longer the heap's.
void PopulateHeap(const HeapRanges& Ranges);

/// Backs the ranges with memory on a thread of its own, as PopulateHeap does, from their first
/// address on, while the caller uses them: the kernel's work for the fresh pages (clearing them,
/// above all) is then done beside a read instead of within it. Where fewer than two cores are
/// usable nothing is started. The object's end stops the backing where it has come to (within
/// one step of kHeapBackingStepBytes) and waits for the thread.
class HeapBacking {
 public:
  explicit HeapBacking(HeapRanges Ranges);
  ~HeapBacking();
  HeapBacking(const HeapBacking&) = delete;
  HeapBacking& operator=(const HeapBacking&) = delete;

  /// Whether a thread was started.
  bool Started() const { return thread_.joinable(); }
  /// Waits until all is backed (for tests).
  void Wait();

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

inline constexpr std::size_t kHeapBackingStepBytes = std::size_t(4) << 20;

/// A reserve kept allocated until it is made ready, so that it may be written: HoldHeap takes it
/// on the calling thread (from that thread's heap), ReadyHeldHeap may run on any other.
class HeldHeap {
 public:
  HeldHeap() = default;
  HeldHeap(HeldHeap&& Other) noexcept;
  HeldHeap& operator=(HeldHeap&&) = delete;
  HeldHeap(const HeldHeap&) = delete;
  /// Gives the room back to the heap (to the heap it came from, whichever thread ends it).
  ~HeldHeap();
  /// The room's whole pages.
  const HeapRanges& Ranges() const { return ranges_; }

 private:
  friend HeldHeap HoldHeap(std::size_t Bytes);
  std::vector<void*> blocks_;
  HeapRanges ranges_;
};

/// ReserveHeap(Bytes) on the calling thread's heap, its blocks kept until Room ends.
HeldHeap HoldHeap(std::size_t Bytes);
/// Backs every page of the room with memory and writes each, first as the kernel writes what a
/// read brings into memory and then as the program writes, so that neither the read of a file
/// into the room nor the objects made there meet a page's first-use cost (on some virtual
/// machines each costs about a fault, for the kernel's access and the program's apart); then
/// gives the room back to the heap. The room holds zeros meanwhile.
void ReadyHeldHeap(HeldHeap Room);

/// Writes the pages of the calling thread's heap that lie in free blocks below its top (blocks
/// freed before all their pages were used, which were never written): the allocations that come
/// from them next, the first read's small objects among them, then meet no page's first use.
/// Returns the bytes of free blocks written.
std::size_t TouchHeapHoles();

inline constexpr std::size_t kHeapReserveMinBytes = std::size_t(2) << 20;
inline constexpr std::size_t kHeapReserveMaxBytes = std::size_t(256) << 20;
inline constexpr std::size_t kHeapKeptBytes = 2 * kHeapReserveMaxBytes;

}  // namespace orvel
