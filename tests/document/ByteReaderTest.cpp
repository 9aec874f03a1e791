// The bounded read cursor over a stream: reads that straddle the refills of a small window give
// the bytes in order, a request larger than the window is still served whole, a read past the
// end fails without consuming anything, and a source that fails is told from one that ended.
#include <gtest/gtest.h>

#include <functional>
#include <numeric>
#include <vector>

#include "ChunkSource.h"
#include "platform/ByteOrder.h"

namespace orvel {
namespace byte_reader_test {

using test::ChunkSource;

std::vector<std::uint8_t> Counting(std::size_t n) {
  std::vector<std::uint8_t> v(n);
  std::iota(v.begin(), v.end(), std::uint8_t{0});
  return v;
}

TEST(ByteReader, StreamReadsStraddlingTheWindowGiveTheBytesInOrder) {
  ChunkSource source{Counting(100)};
  ByteReader r(std::ref(source), 5);
  std::uint8_t b = 0;
  ASSERT_TRUE(r.ReadU8(b));
  EXPECT_EQ(b, 0);
  std::uint8_t four[4];
  ASSERT_TRUE(r.Read(four));  // 1..4, the window holds 5
  EXPECT_EQ(four[3], 4);
  auto taken = r.Take(12);  // larger than the window: it grows to serve it whole
  ASSERT_EQ(taken.size(), 12u);
  for (std::size_t i = 0; i < taken.size(); ++i) EXPECT_EQ(taken[i], 5 + i);
  EXPECT_EQ(r.Position(), 17u);
  std::vector<std::uint8_t> rest(83);
  ASSERT_TRUE(r.Read(rest));
  EXPECT_EQ(rest.back(), 99);
  EXPECT_TRUE(r.AtEnd());
  EXPECT_FALSE(r.SourceFailed());
}

TEST(ByteReader, AReadPastTheEndFailsAndConsumesNothing) {
  for (bool stream : {false, true}) {
    const std::vector<std::uint8_t> bytes = Counting(10);
    ChunkSource source{bytes, 4};
    ByteReader r = stream ? ByteReader(std::ref(source), 4) : ByteReader(bytes);
    ASSERT_TRUE(r.Take(3).size() == 3);
    std::uint8_t eight[8];
    EXPECT_FALSE(r.Read(eight)) << stream;
    EXPECT_TRUE(r.Take(8).empty()) << stream;
    EXPECT_EQ(r.Position(), 3u) << stream;
    std::uint8_t seven[7];
    ASSERT_TRUE(r.Read(seven)) << stream;
    EXPECT_EQ(seven[0], 3);
    EXPECT_EQ(seven[6], 9);
    EXPECT_TRUE(r.AtEnd()) << stream;
    EXPECT_FALSE(r.SourceFailed()) << stream;
  }
}

TEST(ByteReader, AFailingSourceIsToldFromAnEndedOne) {
  ChunkSource source{Counting(10), 4, 6};
  ByteReader r(std::ref(source), 4);
  std::uint8_t six[6];
  ASSERT_TRUE(r.Read(six));
  EXPECT_FALSE(r.SourceFailed());
  EXPECT_TRUE(r.AtEnd());
  EXPECT_TRUE(r.SourceFailed());
}

}  // namespace byte_reader_test
}  // namespace orvel
