// The command pages' behaviour: last command per page, page switching, the quick tools and
// keyboard actions under their refusals, and the page switches.
#include <gtest/gtest.h>

#include <list>
#include <optional>
#include <set>

#include "PagesFixture.h"
#include "app/CommandPages.h"
#include "commands/TransformCommands.h"

namespace orvel::pagestest {
namespace command_page_logic_test {

class CommandPageLogicTest : public PagesTest {
 protected:
  void SetUp() override {
    PagesTest::SetUp();
    // Codes the tests start with a window open: page in the high byte, button in the low one, so
    // 0x607 is page 6, button 7. 0x201 is clicked only before a window exists, when no step runs.
    for (std::int32_t code : {0x000, 0x100, 0x105, 0x107, 0x200, 0x600, 0x607, 0x60B})
      steps.emplace_back(code, &RecordedSteps::Step);
    zoom.emplace(kSubModeZoomWindow, &StayingSubMode);
    RecordedSteps::Log().clear();
    // Showing a page through ctx comes back into the logic here; without this link
    // ctx.ShowCommandPage would not restart the page's remembered command.
    ctx.onPageShown = [this](int page) { logic.ToolPanelChange(page); };
  }
  CommandPageLogic logic{ctx};
  // A list builds each binding in place and never moves it, so the scoped objects need not be
  // movable.
  std::list<ScopedStepFunction> steps;
  std::optional<ScopedSubModeFunction> zoom;
};

// A button's code is its page shifted up by eight bits plus its index: 0x40F is page 4, button 15,
// the last of that page's 16. 0x90F finds no button, since the drawing pages end at 8.
TEST(CommandPageTables, EveryButtonHasItsPagesCodeInOrder) {
  std::set<std::int32_t> seen;
  for (int p = 0; p < kCommandPageCount; ++p) {
    const CommandPageInfo& page = *CommandPageAt(p);
    ASSERT_FALSE(page.buttons.empty()) << page.control;
    for (std::size_t i = 0; i < page.buttons.size(); ++i) {
      EXPECT_EQ(page.buttons[i].code, (p << 8) | static_cast<int>(i)) << page.buttons[i].button;
      EXPECT_TRUE(seen.insert(page.buttons[i].code).second);
      EXPECT_EQ(CommandButtonIndex(page.buttons[i].code), static_cast<int>(i));
    }
  }
  // Counts of the dispatch table's drawing pages.
  const int expected[kCommandPageCount] = {7, 14, 11, 9, 16, 14, 16, 14, 6};
  for (int p = 0; p < kCommandPageCount; ++p)
    EXPECT_EQ(CommandPageAt(p)->buttons.size(), static_cast<std::size_t>(expected[p]));
  EXPECT_STREQ(CommandButtonOf(0x104)->button, "LineCirCenter");
  EXPECT_STREQ(CommandButtonOf(0x40F)->hint, "弧長");
  EXPECT_EQ(CommandButtonOf(0x90F), nullptr);
  EXPECT_STREQ(CommandPageAt(kCutPage)->caption, "CUT");
  EXPECT_EQ(QuickTools().size(), 23u);
  EXPECT_STREQ(QuickTools()[kToolAllZoom].hint, "全体表示 (F2)");
}

TEST_F(CommandPageLogicTest, ButtonWithoutWindowOnlyRemembersItsCode) {
  logic.CommandButtonClick(0x200);
  // The next window takes the page's remembered command with it.
  EXPECT_EQ(logic.NewWindowSession().lastPageCode[kCirclePage], 0x200);
  EXPECT_TRUE(RecordedSteps::Log().empty());
}

// The detour over the line page matters: without it, the 0x200 left running by the click would
// satisfy the last check even if the circle page restarted nothing.
TEST_F(CommandPageLogicTest, FirstWindowRestartsThePointPageThenCircleStartsItsSlot) {
  logic.CommandButtonClick(0x201);  // no window yet
  OpenWindow();
  RecordedSteps::Log().clear();
  logic.StartFirstCommand();
  EXPECT_EQ(ctx.shownPage, kPointPage);
  EXPECT_EQ(window->session().commandCode, 0x000);
  logic.CommandButtonClick(0x200);
  ctx.ShowCommandPage(kLinePage);
  ctx.ShowCommandPage(kCirclePage);
  EXPECT_EQ(window->session().commandCode, 0x200);
}

TEST_F(CommandPageLogicTest, Line5DuringZoomWindowEndsItThenStarts0x105) {
  TChildForm& w = OpenWindow();
  EnterSubMode(w, kSubModeZoomWindow);
  // Makes sure the sub mode really began; otherwise the check that the click ended it would pass
  // for nothing.
  ASSERT_EQ(window->session().subModeCode, kSubModeZoomWindow);
  RecordedSteps::Log().clear();
  logic.CommandButtonClick(0x105);
  EXPECT_EQ(window->session().subModeCode, kSubModeNone);
  EXPECT_EQ(window->session().commandCode, 0x105);
  ASSERT_EQ(RecordedSteps::Log().size(), 1u);
  EXPECT_EQ(RecordedSteps::Log()[0], (std::pair<std::int32_t, int>{0x105, kEventTyped}));
  EXPECT_EQ(ui.Beeps(), 0);  // StartCommand was not refused
}

// The edit page had no click, so it starts 0x600, its first button; the line page comes back with
// the clicked 0x107.
TEST_F(CommandPageLogicTest, ReturningToAPageRestartsItsLastCommand) {
  OpenWindow();
  ctx.ShowCommandPage(kLinePage);
  logic.CommandButtonClick(0x107);
  ctx.ShowCommandPage(kEditPage);
  EXPECT_EQ(window->session().commandCode, 0x600);
  ctx.ShowCommandPage(kLinePage);
  EXPECT_EQ(window->session().commandCode, 0x107);
}

TEST_F(CommandPageLogicTest, MillPageLeavesTheWindowIdle) {
  OpenWindow();
  ctx.ShowCommandPage(kMillPage);
  EXPECT_EQ(window->session().commandCode, kIdleCommand);
  EXPECT_NE(std::find(ctx.calls.begin(), ctx.calls.end(), "Release11"), ctx.calls.end());
}

TEST_F(CommandPageLogicTest, PageChangeRefusedDuringScriptOrCamRun) {
  TheRunFlags().scriptRunning = true;
  EXPECT_FALSE(logic.ToolPanelChanging());
  // Replaces the whole record, which also clears scriptRunning, so the second refusal comes from
  // the cam mode alone. Each refusal beeps once, hence two.
  TheRunFlags() = RunFlags{1, false};
  EXPECT_FALSE(logic.ToolPanelChanging());
  EXPECT_EQ(ui.Beeps(), 2);
  TheRunFlags() = RunFlags{};
  EXPECT_TRUE(logic.ToolPanelChanging());
}

// The beep count staying at 1 shows that the zoom tool was accepted, and the absent Tool5 entry
// that the refused print never ran.
TEST_F(CommandPageLogicTest, QuickToolsDuringMillRunOnlyViewTools) {
  OpenWindow();
  TheRunFlags().camMode = 2;
  logic.ToolSelectorSelect(kToolPrint);
  EXPECT_EQ(ui.Beeps(), 1);
  logic.ToolSelectorSelect(kToolAllZoom);
  EXPECT_EQ(ui.Beeps(), 1);
  EXPECT_EQ(std::count(ctx.calls.begin(), ctx.calls.end(), "Tool5"), 0);
  EXPECT_EQ(std::count(ctx.calls.begin(), ctx.calls.end(), "Tool12"), 1);
}

// Unlike a command button, which ends the sub mode and then starts its command without a beep, a
// quick tool is used up by ending it.
TEST_F(CommandPageLogicTest, QuickToolDuringOperationEndsItAndRunsNothing) {
  TChildForm& w = OpenWindow();
  EnterSubMode(w, kSubModeZoomWindow);
  logic.ToolSelectorSelect(kToolNew);
  EXPECT_EQ(ui.Beeps(), 1);
  EXPECT_EQ(window->session().subModeCode, kSubModeNone);
  EXPECT_EQ(std::count(ctx.calls.begin(), ctx.calls.end(), "Tool0"), 0);
}

// One key action does what showing the page and clicking would: 0x607 shows page 6, presses button
// 7, is remembered for that page and starts. While a script runs, the action only beeps and the
// running command stays.
TEST_F(CommandPageLogicTest, KeyActionShowsPagePressesButtonAndStarts) {
  OpenWindow();
  logic.KeyActionExecute(KeyAction::Delete);
  EXPECT_EQ(ctx.shownPage, kEditPage);
  EXPECT_NE(std::find(ctx.calls.begin(), ctx.calls.end(), "Press6.7"), ctx.calls.end());
  EXPECT_EQ(window->session().lastPageCode[kEditPage], 0x607);
  EXPECT_EQ(window->session().commandCode, 0x607);
  TheRunFlags().scriptRunning = true;
  logic.KeyActionExecute(KeyAction::LineType);
  EXPECT_EQ(ui.Beeps(), 1);
  EXPECT_EQ(window->session().commandCode, 0x607);
}

TEST_F(CommandPageLogicTest, EditorFocusKeepsDeleteButNotF11) {
  EXPECT_FALSE(logic.KeyActionEnabled(KeyAction::Modify));  // no drawing window
  OpenWindow();
  ctx.editorFocus = true;
  EXPECT_FALSE(logic.KeyActionEnabled(KeyAction::Delete));
  EXPECT_FALSE(logic.KeyActionEnabled(KeyAction::Offset));
  EXPECT_FALSE(logic.KeyActionEnabled(KeyAction::Line2P));
  EXPECT_FALSE(logic.KeyActionEnabled(KeyAction::Symbol));
  EXPECT_TRUE(logic.KeyActionEnabled(KeyAction::Modify));
  EXPECT_TRUE(logic.KeyActionEnabled(KeyAction::LineType));
  // With the window unchanged, Delete coming back shows that the focus alone had disabled it.
  ctx.editorFocus = false;
  EXPECT_TRUE(logic.KeyActionEnabled(KeyAction::Delete));
}

// The switch handlers take the button's present state and return the new one, storing it as they
// go: false gives true and slantSwitch 1, true gives false and 0.
TEST_F(CommandPageLogicTest, Switches) {
  EXPECT_TRUE(logic.TextSlantBtnClick(false));
  EXPECT_EQ(TheRunState().slantSwitch, 1);
  EXPECT_FALSE(logic.TextSlantBtnClick(true));
  EXPECT_EQ(TheRunState().slantSwitch, 0);
  logic.CopyOnClick();
  EXPECT_TRUE(CopyMode());
  logic.CopyOffClick();
  EXPECT_FALSE(CopyMode());
  EXPECT_TRUE(logic.DimSetCenterBtnClick(false));
  EXPECT_TRUE(ThePageSwitchState().dimSetCenter);
}

TEST_F(CommandPageLogicTest, TrapAttributeButtonsChangeTheTrappedElementsOfTheActiveWindow) {
  logic.TrapLineTypeClick();  // no window: nothing at all
  logic.TrapLineColorClick();
  EXPECT_TRUE(ui.Messages().empty());
  EXPECT_EQ(ui.Beeps(), 0);
  Drawing& d = OpenWindow().drawing();
  const std::int32_t line = d.AddLine(false, 0, 0, 10, 0);
  // The line is marked trapped by hand, as the buttons change trapped elements; the dashed type
  // and pen 5 then come from the current attributes.
  d.State(line).Set(EntityState::kTrapped, true);
  TheCurrentAttributes() = {kLineDashed, 5, 0};
  logic.TrapLineTypeClick();
  logic.TrapLineColorClick();
  EXPECT_EQ(d.Header(line).LineType(), kLineDashed);
  EXPECT_EQ(d.Header(line).Pen(), 5);
  // The current attributes are global, so they go back to their defaults for the tests that
  // follow.
  TheCurrentAttributes() = CurrentAttributes{};
}

}  // namespace command_page_logic_test
}  // namespace orvel::pagestest
