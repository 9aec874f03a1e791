// The Adler-32 checksum taken sixteen bytes at a time is zlib's, for every length about the
// vector and run sizes, bytes at their largest (where the sums come nearest to overflowing),
// any start in memory and any sum carried over.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include <zlib.h>

#include "output/Adler32.h"

namespace orvel::test {
namespace adler32_test {

TEST(Adler32Test, SameAsZlibForEveryLengthFillAndCarriedSum) {
  std::mt19937 random(50);
  std::string noise((1 << 20) + 64, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  std::string full(noise.size(), '\xFF');
  const std::size_t lengths[] = {0, 1, 15, 16, 17, 31, 5535, 5536, 5537, 5552, 5553, 11088, 11104, 100001, 1 << 20};
  const std::uint32_t sums[] = {1, 0x12345678u % 65521, (65520u << 16) | 65520u};
  for (const std::string* bytes : {&noise, &full}) {
    for (const std::size_t offset : {0, 1, 7}) {
      for (const std::size_t n : lengths) {
        for (const std::uint32_t sum : sums) {
          const char* p = bytes->data() + offset;
          const auto want = static_cast<std::uint32_t>(adler32(sum, reinterpret_cast<const Bytef*>(p), static_cast<uInt>(n)));
          EXPECT_EQ(Adler32(sum, p, n), want) << n << " at " << offset << " from " << sum;
        }
      }
    }
  }
}

}  // namespace adler32_test
}  // namespace orvel::test
