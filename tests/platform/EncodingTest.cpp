// CP932 round trips, including the characters where CP932 and SHIFT_JIS part ways and a trail
// byte of 0x5C; damaged input becomes '?' instead of being dropped.
#include "platform/Encoding.h"

#include <gtest/gtest.h>

namespace orvel {
namespace encoding_test {

TEST(Encoding, Cp932RoundTrips) {
  struct Case { const char* utf8; std::string cp932; };
  const Case cases[] = {
      {"abc", "abc"},
      {"亜", "\x88\x9F"},
      {"ソ", "\x83\x5C"},     // trail byte is a backslash
      {"～", "\x81\x60"},     // FULLWIDTH TILDE in CP932
      {"－", "\x81\x7C"},     // FULLWIDTH HYPHEN-MINUS in CP932
      {"①", "\x87\x40"},     // NEC row 13
      {"ｱ", "\xB1"},          // half-width katakana
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf8ToCp932(c.utf8), c.cp932) << c.utf8;
    EXPECT_EQ(Cp932ToUtf8(c.cp932), c.utf8) << c.utf8;
  }
}

TEST(Encoding, DamagedInputBecomesQuestionMark) {
  EXPECT_EQ(Cp932ToUtf8(std::string("a\x88", 2)), "a?");
  EXPECT_EQ(Utf8ToCp932("a\xF0\x9F\x98\x80" "b"), "a?b");  // no CP932 form
}

TEST(Encoding, ExactConversionRefusesWhatWouldBecomeQuestionMarks) {
  EXPECT_EQ(Utf8ToCp932Exact("亜?ｱ"), std::optional<std::string>("\x88\x9F?\xB1"));
  EXPECT_EQ(Utf8ToCp932Exact(""), std::optional<std::string>(""));
  EXPECT_EQ(Utf8ToCp932Exact("a\xF0\x9F\x98\x80"), std::nullopt);  // no CP932 form
  EXPECT_EQ(Utf8ToCp932Exact("a\xE4\xBA"), std::nullopt);          // damaged UTF-8
}

TEST(Encoding, ADamagedByteTakesNothingAfterItAlong) {
  struct Case {
    std::string in, out;
  };
  // A stray lead byte before a line break or quote, and damaged UTF-8, lose only themselves.
  const Case fromCp932[] = {
      {std::string("\x88\nb", 3), "?\nb"},
      {std::string("\x88\"", 2), "?\""},
      {std::string("\x88\x9F\x88", 3), "亜?"},  // cut inside the last character
      {std::string("\x85\x40x", 3), "?x"},      // well-formed pair with no character: one '?'
  };
  for (const auto& c : fromCp932) EXPECT_EQ(Cp932ToUtf8(c.in), c.out);
  EXPECT_EQ(Utf8ToCp932("\xC3" "ab"), "?ab");
  EXPECT_EQ(Utf8ToCp932("\xE4\xBA" "\n"), "?\n");
  EXPECT_EQ(Utf8ToCp932("a\xE4\xBA"), "a?");
}

}  // namespace encoding_test
}  // namespace orvel
