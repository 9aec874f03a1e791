// The pages an import makes for the layers it meets: in the order first met, named after the
// layer, with the PaperSize setting's paper, at most 255, and afresh for each import.
#include <gtest/gtest.h>

#include "ExchangeFixture.h"
#include "exchange/PageLayerNames.h"

namespace orvel::test {
namespace page_layer_names_test {

class PageLayerNamesTest : public ExchangeTest {
 protected:
  ImportLayerTable table;
  int Place(std::string_view layer) {
    FindOrAddPageByName(drawing, layer, table);
    return drawing.CurrentPage();
  }
};

TEST_F(PageLayerNamesTest, LayersBecomePagesInTheOrderTheyAreMet) {
  drawing.SetCurrentPage(0);
  const std::pair<const char*, int> steps[] = {{"0", 0}, {"A", 1}, {"B", 2}, {"A", 1}, {"", 1},
                                               {"a", 3}, {"0", 0}};
  for (const auto& [layer, page] : steps) EXPECT_EQ(Place(layer), page) << layer;
  const char* names[] = {"0", "A", "B", "a"};
  for (int page = 0; page < 4; ++page) {
    SCOPED_TRACE(page);
    EXPECT_TRUE(drawing.PageUsed(page));
    EXPECT_TRUE(drawing.PageShown(page));
    EXPECT_EQ(drawing.GetPoolString(drawing.Page(page).pageName), names[page]);
    EXPECT_EQ(drawing.Page(page).paper, kPaperA3);  // the fixture's PaperSize 3
    EXPECT_EQ(drawing.Page(page).orientation, kLandscape);
  }
  EXPECT_FALSE(drawing.PageUsed(4));
}

TEST_F(PageLayerNamesTest, The256thLayerMakesNoPage) {
  for (int i = 0; i < ImportLayerTable::kMaxLayers; ++i) EXPECT_EQ(Place("L" + std::to_string(i)), i);
  EXPECT_EQ(Place("one more"), 254);
  EXPECT_FALSE(drawing.PageUsed(255));
  EXPECT_EQ(Place("L7"), 7);
}

TEST_F(PageLayerNamesTest, ANewImportStartsAtPageZeroWithItsOwnPaper) {
  Place("A");
  Place("B");
  Drawing other{DrawingLimits{10, 10}, DrawingSettings{0, 0, 0, 0, 5}};
  other.Allocate();
  other.Reset();
  table.count = 0;  // what every import does first
  FindOrAddPageByName(other, "B", table);
  EXPECT_EQ(other.CurrentPage(), 0);
  EXPECT_EQ(other.GetPoolString(other.Page(0).pageName), "B");
  EXPECT_EQ(other.Page(0).paper, kPaperA4);
  EXPECT_EQ(other.Page(0).orientation, kPortrait);
}

// A page made once the drawing's strings are at their limit stays unnamed and is counted for
// the import's one message; each such page once beeped on its own and was said nowhere else.
TEST_F(PageLayerNamesTest, PagesPastTheStringLimitStayUnnamedAndAreCountedWithoutABeep) {
  Drawing small{DrawingLimits{100, 4}, DrawingSettings{}};
  small.Allocate();
  small.Reset();
  const char* layers[] = {"A", "B", "C", "D", "E", "D", "A"};
  const int pages[] = {0, 1, 2, 3, 4, 3, 0};
  for (std::size_t k = 0; k < std::size(layers); ++k) {
    FindOrAddPageByName(small, layers[k], table);
    EXPECT_EQ(small.CurrentPage(), pages[k]) << layers[k];
  }
  // The pool holds stringLimit - 1 strings: three names, then two pages without one.
  for (int page = 0; page < 5; ++page) {
    SCOPED_TRACE(page);
    EXPECT_TRUE(small.PageUsed(page));
    if (page < 3) EXPECT_EQ(small.GetPoolString(small.Page(page).pageName), layers[page]);
    else EXPECT_EQ(small.Page(page).pageName, -1);
  }
  EXPECT_EQ(table.unnamedPages, 2);  // a page met again is not counted again
  EXPECT_EQ(ui.Beeps(), 0);
  EXPECT_TRUE(ui.Messages().empty());
}

}  // namespace page_layer_names_test
}  // namespace orvel::test
