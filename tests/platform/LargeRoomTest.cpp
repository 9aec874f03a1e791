// Rooms to write into: at least the bytes asked, all writable; a room of a megabyte or more
// lies in memory advised for huge pages, whole huge pages of it; a moved room leaves nothing
// behind to free twice; mapped rooms let go are kept for rooms of their size, up to a bound.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/LargeRoom.h"
#include "HugePageAdvice.h"

namespace orvel {
namespace large_room_test {

TEST(LargeRoomTest, RoomsHoldWhatIsAskedAndLargeOnesLieInHugePages) {
  const std::size_t huge = std::size_t{2} << 20;
  struct Case { std::size_t bytes; bool mapped; } cases[] = {
      {100, false}, {LargeRoom::kMappedFrom - 1, false}, {LargeRoom::kMappedFrom, true}, {huge + 1, true}, {3 * huge, true},
  };
  for (const Case& c : cases) {
    LargeRoom room(c.bytes);
    ASSERT_NE(room.get(), nullptr);
    ASSERT_GE(room.size(), c.bytes);
    std::memset(room.get(), 0x5A, room.size());
    EXPECT_EQ(room.get()[room.size() - 1], 0x5A);
    if (c.mapped && huge_page_advice::KernelHasHugePages()) {
      EXPECT_EQ(room.size() % huge, 0u) << c.bytes;
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(room.get()) % huge, 0u) << c.bytes;
      EXPECT_TRUE(huge_page_advice::AdvisedForHugePages(room.get() + room.size() - 1)) << c.bytes;
    }
    LargeRoom moved(std::move(room));
    EXPECT_EQ(room.get(), nullptr);
    EXPECT_EQ(room.size(), 0u);
    EXPECT_GE(moved.size(), c.bytes);
    LargeRoom assigned;
    assigned = std::move(moved);
    EXPECT_EQ(assigned.get()[0], 0x5A);
  }
}

TEST(LargeRoomTest, RoomsLetGoAreKeptForTheirSizeUpToTheBound) {
  // A size no other test asks for; the bytes kept may include other sizes' rooms.
  const std::size_t bytes = std::size_t{10} << 20;
  const char* kept = nullptr;
  std::size_t before = 0;
  {
    LargeRoom room(bytes);
    before = LargeRoom::KeptBytes();
    if (room.size() != bytes) GTEST_SKIP() << "rooms are not mapped apart here";
    kept = room.get();
    std::memset(room.get(), 0x5A, room.size());
  }
#if !defined(__linux__)
  if (LargeRoom::KeptBytes() == before) GTEST_SKIP() << "no room is kept on this system";
#endif
  EXPECT_EQ(LargeRoom::KeptBytes(), before + bytes);
  {
    LargeRoom other(bytes - (std::size_t{2} << 20));  // another size does not take it
    EXPECT_NE(other.get(), kept);
    EXPECT_EQ(LargeRoom::KeptBytes(), before + bytes);
    LargeRoom again(bytes);
    EXPECT_EQ(again.get(), kept);
    std::memset(again.get(), 0x33, again.size());  // writable as a fresh room is
    EXPECT_EQ(again.get()[again.size() - 1], 0x33);
  }
  // More let go at once than the bound: no more than the bound is kept.
  std::vector<LargeRoom> many;
  for (std::size_t n = 0; n * bytes <= 2 * LargeRoom::kKeptBytes; ++n) many.emplace_back(bytes);
  many.clear();
  EXPECT_LE(LargeRoom::KeptBytes(), LargeRoom::kKeptBytes);
  EXPECT_GT(LargeRoom::KeptBytes(), LargeRoom::kKeptBytes - bytes);
}

}  // namespace large_room_test
}  // namespace orvel
