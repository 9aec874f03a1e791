// Rooms to write into: at least the bytes asked, all writable; a room of a megabyte or more
// lies in memory advised for huge pages, whole huge pages of it; a moved room leaves nothing
// behind to free twice.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <utility>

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

}  // namespace large_room_test
}  // namespace orvel
