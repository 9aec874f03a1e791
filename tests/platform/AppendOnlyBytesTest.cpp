// Bytes kept in order: whatever the sizes they were appended in, across the heap's rooms and
// the mapped ones, they read back as appended from any position, in reads of any size or in
// place, room by room, and the reading reports the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/AppendOnlyBytes.h"

namespace orvel {
namespace append_only_bytes_test {

// Bytes that differ from place to place, so that a byte read from the wrong place shows.
std::string Pattern(std::size_t n) {
  std::string s(n, '\0');
  std::uint32_t x = 12345;
  for (char& c : s) x = x * 1103515245 + 12345, c = static_cast<char>(x >> 24);
  return s;
}

TEST(AppendOnlyBytesTest, ReadsBackAsAppendedAcrossRooms) {
  // Past the heap's rooms and more than one mapped room.
  const std::size_t total = AppendOnlyBytes::kHeapBytes + AppendOnlyBytes::kMappedRoom + 300001;
  const std::string expected = Pattern(total);
  AppendOnlyBytes bytes;
  const std::size_t pieces[] = {1, 2, 4093, 65536, 70000, 3, 1 << 20, 999999};
  for (std::size_t at = 0, k = 0; at < total; ++k) {
    const std::size_t n = std::min(pieces[k % std::size(pieces)], total - at);
    bytes.Append(std::string_view(expected).substr(at, n));
    at += n;
  }
  ASSERT_EQ(bytes.Size(), total);
  // A read of 0 bytes is a read in place.
  struct Case { std::size_t from, read; } cases[] = {
      {0, 4096}, {0, 7}, {AppendOnlyBytes::kFirstRoom - 5, 4096}, {AppendOnlyBytes::kHeapBytes - 3, 100000},
      {AppendOnlyBytes::kHeapBytes + AppendOnlyBytes::kMappedRoom - 1000, 1 << 20}, {total - 10, 4096}, {total, 4096},
      {0, 0}, {AppendOnlyBytes::kFirstRoom - 5, 0}, {AppendOnlyBytes::kHeapBytes + 7, 0}, {total, 0},
  };
  for (const Case& c : cases) {
    bytes.Seek(c.from);
    std::string got;
    std::vector<char> buffer(std::max<std::size_t>(c.read, 1));
    if (c.read == 0) {
      for (std::string_view part; !(part = bytes.ReadInPlace()).empty();) {
        got.append(part);
        EXPECT_EQ(bytes.Position(), c.from + got.size());
      }
    }
    for (std::size_t n; c.read > 0 && (n = bytes.Read(buffer.data(), buffer.size())) > 0;) {
      got.append(buffer.data(), n);
      EXPECT_EQ(bytes.Position(), c.from + got.size());
      if (n < buffer.size()) break;
    }
    EXPECT_EQ(got.size(), total - c.from) << c.from;
    EXPECT_TRUE(got == expected.substr(c.from)) << c.from << " " << c.read;
    EXPECT_EQ(bytes.Read(buffer.data(), 1), 0u);
    EXPECT_TRUE(bytes.ReadInPlace().empty());
  }
}

// Bytes appended after the reading reached the end are read next.
TEST(AppendOnlyBytesTest, BytesAppendedAfterTheEndAreReadNext) {
  for (std::size_t first : {std::size_t{10}, AppendOnlyBytes::kFirstRoom, AppendOnlyBytes::kHeapBytes}) {
    const std::string expected = Pattern(first + 50);
    AppendOnlyBytes bytes;
    bytes.Append(std::string_view(expected).substr(0, first));
    std::string got(first + 50, '\0');
    ASSERT_EQ(bytes.Read(got.data(), first + 50), first);
    bytes.Append(std::string_view(expected).substr(first));
    ASSERT_EQ(bytes.Read(got.data() + first, 50), 50u);
    EXPECT_TRUE(got == expected) << first;
  }
}

}  // namespace append_only_bytes_test
}  // namespace orvel
