// The command catalogue once the program has bound every subsystem's steps: each button runs a
// step of its own (never the placeholder), a row without a button names its caller, rows share
// a step function only where the catalogue names the same one, and the drawing pages' buttons
// and the keyboard actions are the catalogue's rows.
#include <gtest/gtest.h>

#include <map>
#include <string_view>

#include "app/CommandPages.h"
#include "app/CommandRegistry.h"
#include "document/CommandCatalogue.h"
#include "document/CommandFramework.h"

namespace orvel {
namespace command_catalogue_test {

TEST(CommandCatalogueBindings, EveryButtonHasABoundStepAndEveryStepAButtonOrACaller) {
  RegisterAllCommandSteps();
  std::map<StepFunction, std::string_view> stepNames;
  for (const CommandRow& row : kCommandCatalogue) {
    const std::string_view name = CommandName(row);
    const StepFunction bound = BoundStepOf(row.code);
    EXPECT_NE(bound, nullptr) << name;
    EXPECT_NE(bound, &PlaceholderStep) << name;
    EXPECT_EQ(StepFunctionOf(row.code), bound) << name;
    EXPECT_TRUE(row.button != nullptr || row.caller != nullptr) << name;
    // One function, one step name: a row bound under another row's name would show here.
    const auto [it, added] = stepNames.emplace(bound, row.step);
    EXPECT_EQ(it->second, std::string_view(row.step)) << name;
  }
  // 129 codes, 128 step functions: the two pockets share theirs.
  EXPECT_EQ(stepNames.size(), std::size(kCommandCatalogue) - 1);
}

TEST(CommandCatalogueBindings, TheDrawingPagesAndKeyActionsPressTheCataloguesButtons) {
  for (int page = 0; page < kCommandPageCount; ++page) {
    const std::span<const CommandRow> rows = CommandsOnPage(page);
    ASSERT_EQ(CommandPageAt(page)->buttons.data(), rows.data()) << page;
    ASSERT_EQ(CommandPageAt(page)->buttons.size(), rows.size()) << page;
    for (const CommandRow& row : rows) EXPECT_EQ(CommandButtonOf(row.code), &row) << row.button;
  }
  for (int page : {static_cast<int>(kCutPage), static_cast<int>(kMillPage)})
    for (const CommandRow& row : CommandsOnPage(page)) EXPECT_EQ(CommandButtonOf(row.code), nullptr);
  for (const KeyActionInfo& action : KeyActions()) {
    const CommandRow* row = CommandButtonOf(action.code);
    ASSERT_NE(row, nullptr) << action.name;
    EXPECT_EQ(FindCommand(action.code), row) << action.name;
  }
  EXPECT_EQ(KeyActionOf(KeyAction::Line2P).code, 0x100);
  EXPECT_EQ(KeyActionOf(KeyAction::Delete).code, 0x607);
}

}  // namespace command_catalogue_test
}  // namespace orvel
