// Windows of one caption are told apart by a number that stays with each window.
#include "app/WindowCaption.h"

#include <gtest/gtest.h>

namespace orvel {
namespace window_caption_test {

// CaptionNumber gives the lowest number that no other window of exactly the same caption holds,
// and ShownCaption appends it only above 1. With 1 and 3 taken the result is 2; with only 2 taken
// it is 1, shown without a suffix. Captions differing in letter case do not compete.
TEST(WindowCaption, AWindowOfACaptionShownElsewhereTakesTheFirstFreeNumber) {
  const std::string a = "/home/u/DRAW/PART.DG4", b = "/home/u/DRAW/OTHER.DG4";
  struct Case {
    const char* name;
    std::vector<NumberedCaption> others;
    int number;
    std::string shown;
  } cases[] = {
      {"alone", {}, 1, a},
      {"other captions only", {{b, 1}, {b, 2}}, 1, a},
      {"one of the same", {{a, 1}}, 2, a + ":2"},
      {"two of the same", {{a, 2}, {b, 1}, {a, 1}}, 3, a + ":3"},
      {"the first closed", {{a, 2}}, 1, a},
      {"a gap", {{a, 1}, {a, 3}}, 2, a + ":2"},
      {"letter case counts", {{"/home/u/DRAW/part.DG4", 1}}, 1, a},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int n = CaptionNumber(a, c.others);
    EXPECT_EQ(n, c.number);
    EXPECT_EQ(ShownCaption(a, n), c.shown);
  }
}

}  // namespace window_caption_test
}  // namespace orvel
