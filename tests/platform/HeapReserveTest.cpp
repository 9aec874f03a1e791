// The heap made ready ahead of a large read: the small blocks allocated after it lie in memory
// the kernel was asked to back with huge pages (whether it has free huge pages at the moment
// is the machine's affair, so the advice is checked, not the page size).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/HeapReserve.h"
#include "HugePageAdvice.h"

#include <sys/mman.h>

namespace orvel {
namespace heap_reserve_test {

using huge_page_advice::AdvisedForHugePages;
using huge_page_advice::KernelHasHugePages;

TEST(HeapReserve, SmallReadsLeaveTheHeapAlone) {
  EXPECT_EQ(ReserveHeap(0), 0u);
  EXPECT_EQ(ReserveHeap(kHeapReserveMinBytes - 1), 0u);
}

TEST(HeapReserve, BlocksAllocatedAfterwardsLieInAdvisedMemory) {
  if (!KernelHasHugePages()) GTEST_SKIP() << "the kernel has no transparent huge pages";
  constexpr std::size_t kReserve = std::size_t(48) << 20;
  // A reserve larger than one piece, with at least the whole huge pages inside each piece.
  EXPECT_GE(ReserveHeap(kReserve), kReserve - (std::size_t(6) << 20));
  // A drawing's worth of small objects: past whatever freed blocks the allocator had, they come
  // from the reserve, which it has kept. The reserve's first huge page starts up to 2 MB into
  // it (where the heap's top happened to be), so the block checked in the middle lies ~3.5 MB in.
  std::vector<std::unique_ptr<char[]>> blocks;
  for (int i = 0; i < 65536; ++i) blocks.emplace_back(new char[96]);
  EXPECT_TRUE(AdvisedForHugePages(blocks.back().get()));
  EXPECT_TRUE(AdvisedForHugePages(blocks[blocks.size() / 2].get()));
  // A large block too (a file's bytes) comes from the heap.
  std::unique_ptr<char[]> file(new char[std::size_t(8) << 20]);
  EXPECT_TRUE(AdvisedForHugePages(file.get() + (std::size_t(4) << 20)));
}

// The pages of the ranges the kernel holds in memory.
std::size_t ResidentPages(const HeapRanges& Ranges, std::size_t& Pages) {
  std::size_t resident = 0;
  Pages = 0;
  for (const auto& [from, bytes] : Ranges) {
    std::vector<unsigned char> in((bytes + 4095) / 4096);
    if (::mincore(from, bytes, in.data()) != 0) return 0;
    for (unsigned char c : in) resident += c & 1;
    Pages += in.size();
  }
  return resident;
}

// Whether this kernel backs memory ahead of its use on request (Linux 5.14 on).
bool KernelPopulates() {
  void* p = ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return false;
  const bool ok = ::madvise(p, 4096, MADV_POPULATE_WRITE) == 0;
  ::munmap(p, 4096);
  return ok;
}

// Whether Address lies in one of the ranges.
bool InRanges(const HeapRanges& Ranges, const void* Address) {
  const auto a = std::uintptr_t(Address);
  for (const auto& [from, bytes] : Ranges)
    if (a >= std::uintptr_t(from) && a < std::uintptr_t(from) + bytes) return true;
  return false;
}

TEST(HeapReserve, HeldRoomReadiedOnAnotherThreadIsInMemoryAndBackInTheHeap) {
  if (!KernelPopulates()) GTEST_SKIP() << "the kernel cannot back memory ahead of its use";
  // Larger than all the tests before took, so that much of it was never touched.
  constexpr std::size_t kRoom = std::size_t(80) << 20;
  HeldHeap room = HoldHeap(kRoom);
  const HeapRanges ranges = room.Ranges();
  ASSERT_FALSE(ranges.empty());
  std::size_t pages = 0;
  EXPECT_LT(ResidentPages(ranges, pages), pages);
  // Held, the room is not handed out again.
  std::unique_ptr<char[]> during(new char[std::size_t(24) << 20]);
  EXPECT_FALSE(InRanges(ranges, during.get() + 4096));
  during.reset();
  std::thread([&room] { ReadyHeldHeap(std::move(room)); }).join();
  EXPECT_TRUE(room.Ranges().empty());
  EXPECT_EQ(ResidentPages(ranges, pages), pages);
  EXPECT_GE(pages * 4096, kRoom - (std::size_t(1) << 20));
  // Given back: a block the size of a piece is taken from it.
  std::unique_ptr<char[]> after(new char[std::size_t(24) << 20]);
  EXPECT_TRUE(InRanges(ranges, after.get() + 4096));
}

TEST(HeapReserve, PopulatedRangesAreInMemoryBeforeTheirFirstUse) {
  if (!KernelPopulates()) GTEST_SKIP() << "the kernel cannot back memory ahead of its use";
  struct Case {
    const char* name;
    std::size_t bytes;
    bool (*back)(const HeapRanges&);  // false: not backed (too few cores)
  };
  const Case cases[] = {
      {"on the calling thread", std::size_t(96) << 20,
       [](const HeapRanges& Ranges) {
         PopulateHeap(Ranges);
         return true;
       }},
      {"on a thread of its own while the heap is used", std::size_t(160) << 20,
       [](const HeapRanges& Ranges) {
         HeapBacking backing(Ranges);
         // Used meanwhile, as a read uses it.
         constexpr std::size_t kUsed = std::size_t(16) << 20;
         std::unique_ptr<char[]> used(new char[kUsed]);
         for (std::size_t i = 0; i < kUsed; i += 4096) used[i] = char(i >> 12);
         backing.Wait();
         EXPECT_EQ(used[std::size_t(5) << 12], char(5));
         return backing.Started();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Larger than all the tests and cases before took, so that much of it was never touched.
    const HeapRanges ranges = ReserveHeapRanges(c.bytes);
    ASSERT_FALSE(ranges.empty());
    std::size_t pages = 0;
    EXPECT_LT(ResidentPages(ranges, pages), pages);
    if (!c.back(ranges)) continue;
    EXPECT_EQ(ResidentPages(ranges, pages), pages);
    EXPECT_GE(pages * 4096, c.bytes - (std::size_t(4) << 20));
  }
}

// A block freed below the heap's top whose pages were never written (here: given back to the
// system) has them written, and so in memory, once the holes are touched; the heap still hands
// out and takes back blocks as before.
TEST(HeapReserve, HolesBelowTheTopAreWrittenByTouchingThem) {
  constexpr std::size_t kHole = std::size_t(48) << 10;
  char* hole = static_cast<char*>(std::malloc(kHole));
  ASSERT_NE(hole, nullptr);
  // A block above it keeps the hole from joining the top (blocks of its size may come from free
  // ones below it first).
  std::vector<void*> guards;
  while (guards.size() < 1000 && (guards.empty() || guards.back() < static_cast<void*>(hole)))
    guards.push_back(std::malloc(kHole));
  ASSERT_GT(guards.back(), static_cast<void*>(hole));
  // The hole's inner pages, clear of the allocator's notes at its ends, left unbacked.
  const auto first = (reinterpret_cast<std::uintptr_t>(hole) + 2 * 4096) & ~std::uintptr_t(4095);
  const auto last = (reinterpret_cast<std::uintptr_t>(hole) + kHole - 4096) & ~std::uintptr_t(4095);
  ASSERT_GT(last, first);
  std::free(hole);
  const HeapRanges inner{{reinterpret_cast<void*>(first), last - first}};
  ASSERT_EQ(::madvise(inner[0].first, inner[0].second, MADV_DONTNEED), 0);
  std::size_t pages = 0;
  ASSERT_EQ(ResidentPages(inner, pages), 0u);

  EXPECT_GE(TouchHeapHoles(), last - first);
  EXPECT_EQ(ResidentPages(inner, pages), pages);
  for (void* guard : guards) std::free(guard);
}

}  // namespace heap_reserve_test
}  // namespace orvel
