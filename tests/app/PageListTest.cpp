// The page list and the status bar's clickable panels: rows of the used pages, choosing,
// showing and hiding pages, the show-all buttons, and panel 1 acting as the typed default.
#include <gtest/gtest.h>

#include <algorithm>

#include "PagesFixture.h"
#include "app/PageList.h"

namespace orvel::pagestest {
namespace page_list_test {

class PageListTest : public PagesTest {
 protected:
  void SetUp() override {
    PagesTest::SetUp();
    Drawing& d = OpenWindow().drawing();
    d.InitPage(3);
    d.InitPage(7);
    d.Page(7).pageName = d.AddPoolString("detail");
    d.SetPageShown(7, false);
    d.SetCurrentPage(3);
    ctx.calls.clear();
  }
  Drawing& drawing() { return window->drawing(); }
  int Count(const char* call) { return static_cast<int>(std::count(ctx.calls.begin(), ctx.calls.end(), call)); }
  PageListLogic logic{ctx};
};

TEST_F(PageListTest, RowsOfUsedPagesWithTheCurrentSelected) {
  const auto rows = BuildPageList(drawing());
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(CurrentPageRow(rows, drawing().CurrentPage()), 1);
  EXPECT_EQ(rows[0].column0, std::string(kShownPageTag) + "  0");
  EXPECT_EQ(rows[2].column0, std::string(kHiddenPageTag) + "  7");
  EXPECT_EQ(rows[2].name, "detail");
  EXPECT_EQ(rows[2].column2, "7");
  EXPECT_EQ(rows[1].name, "");
}

TEST_F(PageListTest, ChoosingAPageHidesTheOldOneAndFitsTheView) {
  ASSERT_TRUE(logic.ClickCell(7, 1));
  EXPECT_EQ(drawing().CurrentPage(), 7);
  EXPECT_TRUE(drawing().PageShown(7));
  EXPECT_FALSE(drawing().PageShown(3));
  EXPECT_EQ(Count("ZoomExtents"), 1);
  EXPECT_EQ(Count("Focus"), 1);
  EXPECT_EQ(Count("Redraw"), 1);
  EXPECT_EQ(ui.StatusText(kPanelPage), "P 7");
}

TEST_F(PageListTest, ViewCheckKeepsTheOldPageShown) {
  logic.viewCheck = true;
  logic.autoScalePage = false;
  ASSERT_TRUE(logic.ClickCell(7, 1));
  EXPECT_TRUE(drawing().PageShown(3));
  EXPECT_EQ(Count("ZoomExtents"), 0);
}

TEST_F(PageListTest, CurrentPageCannotBeHiddenOrChosenAgain) {
  EXPECT_FALSE(logic.ClickCell(3, 0));
  EXPECT_FALSE(logic.EnterOnRow(3));
  EXPECT_TRUE(drawing().PageShown(3));
  EXPECT_TRUE(ctx.calls.empty());  // no redraw either
}

TEST_F(PageListTest, PictureClickTogglesAnotherPage) {
  ASSERT_TRUE(logic.ClickCell(7, 0));
  EXPECT_TRUE(drawing().PageShown(7));
  EXPECT_EQ(drawing().CurrentPage(), 3);
  ASSERT_TRUE(logic.ClickCell(7, 0));
  EXPECT_FALSE(drawing().PageShown(7));
  EXPECT_FALSE(logic.ClickCell(7, 2));
}

TEST_F(PageListTest, ShowAllIncludesUnusedPagesAndHideAllKeepsTheCurrent) {
  logic.AllPageShowClick();
  EXPECT_TRUE(drawing().PageShown(7));
  EXPECT_TRUE(drawing().PageShown(200));  // not in use
  logic.AllPageNotShowClick();
  EXPECT_TRUE(drawing().PageShown(3));
  EXPECT_FALSE(drawing().PageShown(0));
  EXPECT_FALSE(drawing().PageShown(200));
}

TEST_F(PageListTest, BackColourSwitchReachesTheRedraw) {
  logic.BackColorCheckClick(true, render);
  EXPECT_TRUE(render.backPageOwnColors);
  EXPECT_EQ(Count("Redraw"), 1);
}

// A click on status panel 1 is the same as typing the default the step offers.
TEST_F(PageListTest, StatusPanel1EqualsTypingItsDefault) {
  ScopedStepFunction step{0x001, &RecordedSteps::Step};
  StartCommand(*window, 0x001);
  ASSERT_TRUE(window->defaultSet);
  ASSERT_EQ(ui.StatusText(kPanelDefault), "10");
  RecordedSteps::Log().clear();
  RecordedSteps::Values().clear();
  logic.StatusBarPanelClick(kPanelDefault);
  EXPECT_EQ(RecordedSteps::Values(), std::vector<double>{10});
  ASSERT_EQ(RecordedSteps::Log().size(), 1u);
  EXPECT_EQ(RecordedSteps::Log()[0], (std::pair<std::int32_t, int>{0x001, kEventTyped}));
}

// An empty panel 1 offers nothing: the click must not hand the step a stale value as if it
// had been typed (a point step would take the last cursor point as a typed pair).
TEST_F(PageListTest, StatusPanel1WithoutADefaultOnlyBeeps) {
  ScopedStepFunction step{0x001, &RecordedSteps::Step};
  StartCommand(*window, 0x001);
  ShowDefaultValue(*window, false, 0);  // the step withdrew its default
  ASSERT_EQ(ui.StatusText(kPanelDefault), "");
  RecordedSteps::Log().clear();
  logic.StatusBarPanelClick(kPanelDefault);
  EXPECT_TRUE(RecordedSteps::Log().empty());
  EXPECT_EQ(ui.Beeps(), 1);
}

TEST_F(PageListTest, StatusPanel3DuringZoomWindowOnlyBeeps) {
  ScopedSubModeFunction zoom{kSubModeZoomWindow, &StayingSubMode};
  EnterSubMode(*window, kSubModeZoomWindow);
  logic.StatusBarPanelClick(kPanelGrid);
  EXPECT_EQ(ui.Beeps(), 1);
  EXPECT_EQ(window->session().subModeCode, kSubModeZoomWindow);
}

TEST_F(PageListTest, StatusPanel3StartsTheGridDialog) {
  static int shown = 0;
  shown = 0;
  ScopedSubModeFunction grid{kSubModeGrid, [](TChildForm&, const CommandEvent&) { ++shown; }};
  logic.StatusBarPanelClick(kPanelGrid);
  EXPECT_EQ(shown, 1);
  // The operation lasts until its dialog's answer ends it.
  EXPECT_EQ(window->session().subModeCode, kSubModeGrid);
}

TEST_F(PageListTest, NothingWithoutAWindow) {
  ctx.form = nullptr;
  EXPECT_FALSE(logic.ClickCell(7, 1));
  logic.AllPageShowClick();
  logic.StatusBarPanelClick(kPanelDefault);
  logic.StatusBarPanelClick(kPanelGrid);
  EXPECT_EQ(ui.Beeps(), 1);  // only the grid panel says no
  EXPECT_TRUE(ctx.calls.empty());
}

}  // namespace page_list_test
}  // namespace orvel::pagestest
