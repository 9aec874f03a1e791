// The editors' text search from a selection in both directions, with and without case, and
// where the replace confirmation goes beside the caret.
#include <gtest/gtest.h>

#include "platform/StartProgram.h"
#include "platform/TextSearch.h"

namespace orvel {
namespace text_search_test {

TEST(TextSearch, HitsFromTheSelectionInBothDirections) {
  const std::u16string text = u"G01 X10\ng01 Y20\nＧ01 Z30";
  struct Case {
    const char* name;
    std::size_t selStart, selLength;
    std::u16string what;
    SearchOptions options;
    std::optional<std::size_t> hit;
  } cases[] = {
      {"forward from the caret", 0, 0, u"G01", kSearchDown, 0},
      {"forward skips the selected hit", 0, 3, u"G01", kSearchDown, 8},
      {"forward with case", 0, 3, u"G01", kSearchDown | kSearchMatchCase, std::nullopt},
      {"full-width letters fold too", 9, 0, u"ｇ01", kSearchDown, 16},
      {"backward ends at the selection's start", 8, 3, u"g01", 0, 0},
      {"backward from the end", text.size(), 0, u"01", 0, 17},
      {"backward at the start finds nothing", 0, 0, u"G01", 0, std::nullopt},
      {"an empty text never hits", 0, 0, u"", kSearchDown, std::nullopt},
      {"longer than the text", 0, 0, text + u"x", kSearchDown, std::nullopt},
      {"a selection past the end", 100, 5, u"G01", 0, 8},
  };
  for (const Case& c : cases) {
    const std::optional<TextHit> hit = SearchText(text, c.selStart, c.selLength, c.what, c.options);
    ASSERT_EQ(hit.has_value(), c.hit.has_value()) << c.name;
    if (hit) {
      EXPECT_EQ(hit->start, *c.hit) << c.name;
      EXPECT_EQ(hit->length, c.what.size()) << c.name;
    }
  }
}

TEST(TextSearch, ConfirmationGoesAboveTheCaretLineOrBelowIt) {
  const PixelRect screen{0, 0, 1000, 800};
  struct Case {
    const char* name;
    PixelPoint caret;
    PixelPoint expected;
  } cases[] = {
      {"above the line", {100, 400}, {102, 400 - 120 - 16}},
      {"below the line near the top", {100, 50}, {102, 50 + 16}},
      {"pulled in from the right edge", {950, 400}, {1000 - 4 - 300, 400 - 120 - 16}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PlaceBesideCaret(c.caret, 16, 300, 120, screen), c.expected) << c.name;
}

TEST(RunProgram, WaitsForTheExitCodeAndEndsAProgramPastItsDeadline) {
  const RunResult ok = RunProgram({"true"}, 10000);
  EXPECT_TRUE(ok.finished);
  EXPECT_EQ(ok.exitCode, 0);
  const RunResult failed = RunProgram({"false"}, 10000);
  EXPECT_TRUE(failed.finished);
  EXPECT_EQ(failed.exitCode, 1);
  const RunResult hung = RunProgram({"sleep", "30"}, 100);
  EXPECT_TRUE(hung.started);
  EXPECT_FALSE(hung.finished);
  const RunResult missing = RunProgram({"/nonexistent/orvel-tool"}, 100);
  EXPECT_FALSE(missing.started);
  EXPECT_FALSE(missing.error.empty());
}

}  // namespace text_search_test
}  // namespace orvel
