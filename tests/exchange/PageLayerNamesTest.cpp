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

}  // namespace page_layer_names_test
}  // namespace orvel::test
