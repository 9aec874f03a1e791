// The command catalogue: one row a command in code order, grouped by page, each name and code
// once, every row a button or a named caller; a step function binds to the rows that name it,
// and a step no row names or a row another function holds is refused and changes nothing.
#include <gtest/gtest.h>

#include <set>
#include <string_view>

#include "document/CommandCatalogue.h"
#include "document/CommandFramework.h"
#include "document/RunState.h"

namespace orvel {
namespace command_catalogue_test {

TEST(CommandCatalogue, RowsRunInCodeOrderWithOneNameAndOneCodeEach) {
  std::set<std::string_view> names;
  std::set<int> pagesLeft;
  std::int32_t lastCode = -1;
  int lastPage = kPointPage;
  for (const CommandRow& row : kCommandCatalogue) {
    const std::string_view name = CommandName(row);
    EXPECT_GT(row.code, lastCode) << name;
    lastCode = row.code;
    EXPECT_TRUE(names.insert(name).second) << name;
    EXPECT_EQ(FindCommand(name), &row) << name;
    EXPECT_EQ(FindCommand(row.code), &row) << name;
    // A page's rows stand together: a page once left never comes back.
    if (row.page != lastPage) {
      EXPECT_TRUE(pagesLeft.insert(lastPage).second) << name;
      EXPECT_EQ(pagesLeft.count(row.page), 0u) << name;
      lastPage = row.page;
    }
  }
  EXPECT_EQ(names.size(), 129u);
  EXPECT_EQ(DispatchTableCodes().size(), names.size());
  EXPECT_EQ(FindCommand(std::string_view("NoSuchCommand")), nullptr);
  EXPECT_EQ(FindCommand(0x806), nullptr);
}

TEST(CommandCatalogue, EveryRowHasAButtonOnItsCodesPageOrNamesItsCaller) {
  for (const CommandRow& row : kCommandCatalogue) {
    const std::string_view name = CommandName(row);
    EXPECT_NE(row.step, nullptr) << name;
    EXPECT_NE(row.button == nullptr, row.caller == nullptr) << name;
    if (row.button == nullptr) {
      EXPECT_EQ(row.page, kNoPage) << name;
      continue;
    }
    ASSERT_NE(row.hint, nullptr) << name;
    EXPECT_GT(std::string_view(row.hint).size(), 0u) << name;
    // Pager pages 0-8 are the code pages 0-8; the CUT and MILL pages come after the Script page.
    const int codePage = row.code >> 8;
    if (row.page < kCommandPageCount) EXPECT_EQ(codePage, row.page) << name;
    if (row.page == kCutPage) EXPECT_EQ(codePage, kPageCut) << name;
    if (row.page == kMillPage) EXPECT_EQ(codePage, kPageMill) << name;
    EXPECT_NE(row.page, kScriptPage) << name;
  }
  const int buttons[kPagerPageCount] = {7, 14, 11, 9, 16, 14, 16, 14, 6, 0, 9, 12};
  for (int page = 0; page < kPagerPageCount; ++page)
    EXPECT_EQ(CommandsOnPage(page).size(), static_cast<std::size_t>(buttons[page])) << page;
  ASSERT_EQ(CommandsOnPage(kNoPage).size(), 1u);
  EXPECT_EQ(CommandsOnPage(kNoPage)[0].code, kIdleCommand);
}

TEST(CommandCatalogue, NamedCodesAreTheDispatchTablesCodes) {
  // The names are the step functions' without "Command", but for the two pockets that share one.
  static_assert(CommandCode("Point") == 0x000);
  struct Case {
    std::string_view name;
    std::int32_t code;
    std::string_view step;
  };
  const Case cases[] = {
      {"TwoPointLine", 0x100, "TwoPointLineCommand"},
      {"CircleCenterLine", 0x104, "CircleCenterLineCommand"},
      {"RegisterSymbol", 0x308, "RegisterSymbolCommand"},
      {"ArcLengthDimension", 0x40F, "ArcLengthDimensionCommand"},
      {"Cut", 0x602, "CutCommand"},
      {"TrapWindow", 0x700, "TrapWindow"},
      {"DeleteDuplicates", 0x805, "DeleteDuplicatesCommand"},
      {"CutStart", 0x90F, "CutStartCommand"},
      {"SpiralPocket", 0xA07, "PocketCommand"},
      {"ZigzagPocket", 0xA08, "PocketCommand"},
      {"MillStart", 0xA0F, "MillStartCommand"},
      {"Idle", kIdleCommand, "IdleCommand"},
  };
  for (const Case& c : cases) {
    const CommandRow* row = FindCommand(c.name);
    ASSERT_NE(row, nullptr) << c.name;
    EXPECT_EQ(row->code, c.code) << c.name;
    EXPECT_EQ(std::string_view(row->step), c.step) << c.name;
  }
}

void StepA(TChildForm&, const CommandEvent&) {}
void StepB(TChildForm&, const CommandEvent&) {}

TEST(CommandCatalogue, AStepBindsToEveryRowThatNamesItAndToNoOther) {
  ScopedStepBindings kept;
  const std::int32_t centroid = CommandCode("Centroid");
  ASSERT_EQ(BoundStepOf(centroid), nullptr);  // nothing in this program binds the Calc page
  EXPECT_EQ(StepFunctionOf(centroid), &PlaceholderStep);

  EXPECT_EQ(TryBindCommandStep({"CentroidCommand", &StepA}), BindResult::Bound);
  EXPECT_EQ(BoundStepOf(centroid), &StepA);
  EXPECT_EQ(StepFunctionOf(centroid), &StepA);
  // Binding the same function again only enters it again; a test's stand-in is no binding.
  ScopedStepFunction standIn{centroid, &StepB};
  ASSERT_TRUE(standIn.Placed());
  EXPECT_EQ(TryBindCommandStep({"CentroidCommand", &StepA}), BindResult::Bound);
  EXPECT_EQ(StepFunctionOf(centroid), &StepA);
  ScopedStepFunction secondStandIn{centroid, &StepB};
  ASSERT_TRUE(secondStandIn.Placed());
  EXPECT_EQ(BoundStepOf(centroid), &StepA);

  // A second function for the row, or a step no row names, changes nothing.
  EXPECT_EQ(TryBindCommandStep({"CentroidCommand", &StepB}), BindResult::RowTaken);
  EXPECT_EQ(BoundStepOf(centroid), &StepA);
  EXPECT_EQ(TryBindCommandStep(ORVEL_STEP(StepB)), BindResult::NoRow);
  EXPECT_EQ(StepFunctionOf(centroid), &StepB);

  // One step function for the two pockets binds both codes.
  EXPECT_EQ(TryBindCommandStep({"PocketCommand", &StepB}), BindResult::Bound);
  EXPECT_EQ(StepFunctionOf(CommandCode("SpiralPocket")), &StepB);
  EXPECT_EQ(StepFunctionOf(CommandCode("ZigzagPocket")), &StepB);
}

// A subsystem whose step has no row, or whose row another subsystem holds, stops at once.
TEST(CommandCatalogueDeathTest, ARegistrationWithoutItsRowStopsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ScopedStepBindings kept;
  EXPECT_DEATH(BindCommandSteps({ORVEL_STEP(StepA)}), "catalogue row");
  EXPECT_EQ(TryBindCommandStep({"AreaCommand", &StepA}), BindResult::Bound);
  EXPECT_DEATH(BindCommandSteps({{"AreaCommand", &StepB}}), "catalogue row");
}

}  // namespace command_catalogue_test
}  // namespace orvel
