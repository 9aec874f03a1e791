// The program-wide helpers: number texts and range-checked parsing, rounding to four places,
// half-width/full-width conversion of Shift-JIS texts and their control-character clean-up,
// entity kind classes, the rectangle outcode and the busy wait.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/Encoding.h"
#include "platform/EntityKind.h"
#include "platform/NumberFormat.h"
#include "platform/RectOutcode.h"
#include "platform/SjisWidth.h"
#include "platform/TickCount.h"

namespace orvel {
namespace helpers_test {

TEST(NumberFormat, FormatIntPadsByCode) {
  struct Case {
    int value, code;
    const char* text;
  };
  // The width of "%02i" and "%03i" counts the minus sign, as printf's does.
  const Case cases[] = {{7, 3, "007"},  {1234, 2, "1234"}, {7, 2, "07"},   {7, 0, "7"},
                        {7, 1, "7"},    {-7, 3, "-07"},    {-7, 2, "-7"},  {-70, 3, "-70"},
                        {-700, 3, "-700"}, {0, 3, "000"},  {5, 4, ""},     {5, -1, ""},
                        {INT32_MIN, 0, "-2147483648"}};
  for (const auto& c : cases) EXPECT_EQ(FormatInt(c.value, c.code), c.text) << c.value << "/" << c.code;
}

TEST(NumberFormat, FormatFixedAndTrim) {
  struct Case {
    double value;
    int code;
    const char* fixed;
    const char* trimmed;
  };
  const Case cases[] = {
      {2.5, 3, "2.500", "2.5"},     {3.0, 2, "3.00", "3"},       {100, 0, "100", "100"},
      {0.0, 4, "0.0000", "0"},      {-1.25, 1, "-1.2", "-1.2"},  {1.0 / 3, 9, "0.33333", "0.33333"},
      {10.5, 3, "10.500", "10.5"},  {1e6, 2, "1000000.00", "1000000"}, {0.00049, 3, "0.000", "0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatFixed(c.value, c.code), c.fixed) << c.value;
    EXPECT_EQ(FormatFixedTrim(c.value, c.code), c.trimmed) << c.value;
  }
}

TEST(NumberFormat, TrimTrailingZeros) {
  const std::pair<const char*, const char*> cases[] = {
      {"10.500", "10.5"}, {"10.000", "10"}, {"1000", "1000"}, {"5.", "5."}, {"0.10", "0.1"}, {"", ""}};
  for (auto [in, out] : cases) {
    std::string s = in;
    TrimTrailingZeros(s);
    EXPECT_EQ(s, out) << in;
  }
}

TEST(NumberFormat, RangeCheckedParsing) {
  EXPECT_EQ(ParseIntLimited("64000"), 64000);
  EXPECT_EQ(ParseIntLimited("64001"), 0);
  EXPECT_EQ(ParseIntLimited("-70000"), -70000);
  EXPECT_EQ(ParseIntLimited("12x"), 0);
  EXPECT_DOUBLE_EQ(ParseDoubleLimited("32000.5"), 0.0);
  EXPECT_DOUBLE_EQ(ParseDoubleLimited("-32000"), -32000.0);
  EXPECT_DOUBLE_EQ(ParseDoubleLimited("12.5mm"), 12.5);
  EXPECT_DOUBLE_EQ(ParseDoubleInRange("abc", -1, 1, 9), 0.0);  // no number is 0.0, in range
  EXPECT_DOUBLE_EQ(ParseDoubleInRange("abc", 1, 2, 9), 9.0);
  EXPECT_DOUBLE_EQ(ParseDoubleInRange(" 1.5,3", 1, 2, 9), 1.5);
  EXPECT_DOUBLE_EQ(ParseDoubleInRange("nan", -1, 1, 9), 0.0);
  EXPECT_DOUBLE_EQ(LeadingDouble("-.5e1x"), -5.0);
  EXPECT_EQ(IntInRange(5, 1, 5, 0), 5);
  EXPECT_EQ(IntInRange(6, 1, 5, 0), 0);
  EXPECT_DOUBLE_EQ(DoubleInRange(std::nan(""), 0, 1, 0.5), 0.5);
}

TEST(NumberFormat, RoundTo4PlacesHalvesAwayFromZero) {
  EXPECT_DOUBLE_EQ(RoundTo4Places(1.23445), 1.2345);
  EXPECT_DOUBLE_EQ(RoundTo4Places(-1.23445), -1.2345);
  EXPECT_DOUBLE_EQ(RoundTo4Places(2.00004), 2.0);
  EXPECT_DOUBLE_EQ(RoundTo4Places(0), 0);
  EXPECT_NEAR(RoundTo4Places(1e7 + 0.123456), 1e7 + 0.1235, 1e-6);  // beyond 32 bits
}

TEST(SjisWidth, FullWidthTable) {
  struct Case {
    std::uint8_t half;
    std::uint16_t full;
  };
  const Case cases[] = {{'0', 0x824F}, {'9', 0x8258}, {'A', 0x8260}, {'z', 0x829A},
                        {' ', 0x8140}, {'-', 0x817C}, {'\\', 0x818F}, {'~', 0x8150},
                        {0xA0, 0x8140}, {0xB1, 0x8341}, {0xA7, 0x8340}, {0xDE, 0x814A},
                        {0xDF, 0x814B}, {0x09, 0x0009}, {0xFD, 0x00FD}};
  for (const auto& c : cases) EXPECT_EQ(ToFullWidthChar(c.half), c.full) << int(c.half);
  // Every full-width form is the CP932 character of the same meaning: compare through iconv
  // for the ASCII letters and digits, whose full-width Unicode forms are U+FF10...
  for (int c = '!'; c <= '~'; ++c) {
    if (!std::isalnum(c)) continue;
    const std::uint16_t full = ToFullWidthChar(static_cast<std::uint8_t>(c));
    const std::string bytes{static_cast<char>(full >> 8), static_cast<char>(full & 0xFF)};
    const char32_t expected = 0xFF00 + (c - 0x20);
    const std::string utf8 = Cp932ToUtf8(bytes);
    ASSERT_EQ(utf8.size(), 3u);
    const char32_t got = ((utf8[0] & 0x0F) << 12) | ((utf8[1] & 0x3F) << 6) | (utf8[2] & 0x3F);
    EXPECT_EQ(got, expected) << char(c);
  }
  // Back again: ASCII first, so the full-width blank gives 0x20, not 0xA0.
  EXPECT_EQ(ToHalfWidthChar(0x8140), std::optional<std::uint8_t>(0x20));
  for (int c = 0x21; c <= 0xDF; ++c) {
    if (c > 0x7E && c < 0xA1) continue;
    EXPECT_EQ(ToHalfWidthChar(ToFullWidthChar(static_cast<std::uint8_t>(c))),
              std::optional<std::uint8_t>(static_cast<std::uint8_t>(c)))
        << c;
  }
  EXPECT_EQ(ToHalfWidthChar(0x889F), std::nullopt);  // 亜
}

TEST(SjisWidth, StringConversions) {
  EXPECT_EQ(Cp932ToUtf8(StringToFullWidth("A1-" + Utf8ToCp932("亜ｱ"))), "Ａ１－亜ア");
  EXPECT_EQ(Cp932ToUtf8(StringToFullWidth("ab\tcd")), "ａｂ");  // a tab ends the result
  // The whole form keeps the text past a byte without a full-width form: a full-width blank in
  // its place, as wide as the cell a stroke text leaves for it. It ends only where the text does.
  const struct {
    std::string text;
    const char* full;
  } whole[] = {
      {"ab\tcd", "ａｂ　ｃｄ"},
      {"A\x7F\x80" + Utf8ToCp932("亜ｱ") + "\xFD", "Ａ　　亜ア　"},
      {std::string("ab\0cd", 5), "ａｂ"},  // a NUL ends the text
      {"ab\x88", "ａｂ"},                  // a lead byte with nothing after it
      {"\r\n", "　　"},
  };
  for (const auto& w : whole)
    EXPECT_EQ(Cp932ToUtf8(StringToFullWidthWhole(w.text)), w.full) << w.full;
  std::string s = Utf8ToCp932("１２，３＊亜表ソ");
  ToHalfWidth(s);
  EXPECT_EQ(s, "12,3*" + Utf8ToCp932("亜表ｿ"));
}

TEST(SjisWidth, ControlCharacters) {
  // 0xE0 0x41: a double-byte character whose second byte would be 'A'; 0x83 0x1F never occurs
  // in CP932 but a walker must still step over it whole.
  std::string s = "ab\xE0\x41" "c\x83\x1F" "d\x01tail";
  CutAtControl(s);
  EXPECT_EQ(s, "ab\xE0\x41" "c\x83\x1F" "d");
  std::string t = "x\x7Fy";
  CutAtControl(t);
  EXPECT_EQ(t, "x");
  EXPECT_EQ(ReplaceControlChars("ab\xB1\x83\x5C" "c\x80zz"), "ab\xB1\x83\x5C" "c");
  EXPECT_EQ(ReplaceControlChars("ab\xA0z"), "ab");
  EXPECT_EQ(ReplaceControlChars("ab\xFEz"), "ab");
  EXPECT_EQ(ReplaceControlChars("ab\x81"), "ab");  // lead byte without its second byte
  EXPECT_EQ(SpaceString(300), std::string(255, ' '));
  EXPECT_EQ(SpaceString(3), "   ");
  EXPECT_EQ(SpaceString(0), "");
  EXPECT_EQ(SpaceString(-5), "");
}

TEST(SmallHelpers, EntityKindsOutcodeAndSwap) {
  EXPECT_TRUE(IsShapeKind(-1));
  EXPECT_TRUE(IsShapeKind(15));
  EXPECT_FALSE(IsShapeKind(16));
  EXPECT_TRUE(IsDimensionKind(16));
  EXPECT_TRUE(IsDimensionKind(31));
  EXPECT_FALSE(IsDimensionKind(32));
  EXPECT_TRUE(IsTextKind(32));
  EXPECT_TRUE(IsTextKind(47));
  EXPECT_FALSE(IsTextKind(48));
  // Rectangle left 0, top 10, right 20, bottom 0 (Y up).
  struct Case {
    double x, y;
    int code;
  };
  const Case cases[] = {{-1, 11, 9}, {5, 5, 0}, {20, 10, 0}, {21, -1, 6}, {-1, 5, 1}, {5, 11, 8}};
  for (const auto& c : cases) EXPECT_EQ(RectOutcode(0, 10, 20, 0, c.x, c.y), c.code);
  double a = 1, b = 2;
  SwapDoubles(a, b);
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 1);
}

TEST(SmallHelpers, BusyWaitSpinsAtLeastTheGivenTime) {
  const std::uint32_t start = TickCount();
  const std::uint32_t elapsed = BusyWait(15);
  EXPECT_GE(elapsed, 15u);
  EXPECT_GE(TickCount() - start, 15u);
  EXPECT_EQ(BusyWait(0), 0u);
}

}  // namespace helpers_test
}  // namespace orvel
