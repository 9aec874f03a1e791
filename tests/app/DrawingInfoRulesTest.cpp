// Drawing information texts: dates shown and read as yyyy/mm/dd, fixed fields cut at
// Shift-JIS character boundaries, memo lines joined by CR LF.
#include "app/DrawingInfoRules.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>

#include "platform/Encoding.h"

namespace orvel {
namespace drawing_info_rules_test {

TEST(DrawingInfoDates, FormatShowsNothingBefore1900) {
  struct Case { double value; const char* text; };
  const Case cases[] = {
      {0.0, ""},                   // no date: 1899-12-30
      {1.0, ""},                   // 1899-12-31
      {2.0, "1900/01/01"},
      {45000.75, "2023/03/15"},    // the time of day is not shown
      {-5.0, ""},
      {std::numeric_limits<double>::quiet_NaN(), ""},
      {1e300, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatInfoDate(c.value), c.text) << c.value;
}

TEST(DrawingInfoDates, ParseAcceptsOnlyWholeCalendarDays) {
  struct Case { const char* text; double value; };
  const Case cases[] = {
      {"2023/03/15", 45000.0},
      {"1899/12/31", 1.0},       // stored, though shown empty next time
      {"2024/02/29", DateTimeOf(2024, 2, 29)},
      {"2023/02/29", 0.0},       // no such day
      {"2023/13/01", 0.0},       // 13th month
      {"2023/00/10", 0.0},
      {"____/__/__", 0.0},       // the empty mask
      {"2023/0_/15", 0.0},       // partly filled
      {"", 0.0},
      {"0000/01/01", 0.0},
      {"2023-03-15", 0.0},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseInfoDate(c.text), c.value) << c.text;
}

TEST(DrawingInfoDates, TodayIsAtMidnightAndRoundTrips) {
  const double today = TodayDateTime();
  EXPECT_EQ(today, static_cast<double>(static_cast<long long>(today)));
  EXPECT_EQ(ParseInfoDate(FormatInfoDate(today)), today);
}

TEST(DrawingInfoTexts, SeventyCharacterTitleKeepsSixtyThreeBytesAndLeavesTheAuthor) {
  DrawingInfo info;
  DrawingInfoForm form;
  form.author = "AUTHOR";
  form.title = std::string(70, 'T');
  StoreInfoForm(form, info);
  std::array<std::uint8_t, DrawingInfo::kBytes> block{};
  info.Encode(block);
  EXPECT_EQ(std::string(block.begin(), block.begin() + 63), std::string(63, 'T'));
  EXPECT_EQ(block[63], 0);
  EXPECT_EQ(std::string(block.begin() + 64, block.begin() + 70), "AUTHOR");
  EXPECT_EQ(block[70], 0);
}

TEST(DrawingInfoTexts, CutNeverSplitsADoubleByteCharacter) {
  const std::string kanji = Utf8ToCp932("図");
  ASSERT_EQ(kanji.size(), 2u);
  DrawingInfo info;
  DrawingInfoForm form;
  // 62 single bytes and a kanji: the kanji would need bytes 62 and 63, only 63 fit.
  form.title = std::string(62, 'a') + kanji;
  // A trail byte 0x5C is part of its character, not a backslash of its own.
  const std::string so = Utf8ToCp932("ソ");
  ASSERT_EQ(static_cast<unsigned char>(so[1]), 0x5C);
  form.author = std::string(29, 'b') + so + so;
  StoreInfoForm(form, info);
  EXPECT_EQ(info.title, std::string(62, 'a'));
  EXPECT_EQ(info.author, std::string(29, 'b') + so);
}

TEST(DrawingInfoTexts, NewDrawingShowsEmptyDatesAndKeepsThemZero) {
  DrawingInfo info;
  const DrawingInfoForm shown = ReadInfoForm(info);
  EXPECT_EQ(shown.created, "");
  EXPECT_EQ(shown.updated, "");
  StoreInfoForm(shown, info);
  EXPECT_EQ(info.created, 0.0);
  EXPECT_EQ(info.updated, 0.0);
}

TEST(DrawingInfoTexts, TodayStoresMidnightAndShowsAgain) {
  DrawingInfo info;
  DrawingInfoForm form = ReadInfoForm(info);
  form.created = FormatInfoDate(TodayDateTime());
  form.updated = "1899/12/31";
  StoreInfoForm(form, info);
  EXPECT_EQ(info.created, TodayDateTime());
  EXPECT_EQ(info.updated, 1.0);
  EXPECT_EQ(ReadInfoForm(info).created, form.created);
  EXPECT_EQ(ReadInfoForm(info).updated, "");  // before 1900: shown empty
}

TEST(DrawingInfoTexts, MemoOfSeveralLinesIsStoredWithCrLf) {
  EXPECT_EQ(MemoWithCrLf("a\nb\r\nc\rd"), "a\r\nb\r\nc\r\nd");
  DrawingInfo info;
  DrawingInfoForm form;
  form.memo = "line1\nline2";
  StoreInfoForm(form, info);
  EXPECT_EQ(info.memo, "line1\r\nline2");
  EXPECT_EQ(ReadInfoForm(info).memo, "line1\r\nline2");
  form.memo = std::string(600, 'm');
  StoreInfoForm(form, info);
  EXPECT_EQ(info.memo.size(), 511u);
}

}  // namespace drawing_info_rules_test
}  // namespace orvel
