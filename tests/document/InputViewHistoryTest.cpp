// View history: the 32-entry bounded stacks, redo as the mirror of undo, damaged zooms, and
// the stored-view slots.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "document/ViewHistory.h"
#include "RecordingUi.h"

namespace orvel {
namespace input_view_history_test {

// Each push stores the view as it was before its pan, so the 40 pushes hold pans 0 to 390. With
// room for 32, those from 80 to 390 remain. The first undo therefore leads from 400 back to 390,
// and the 32nd to 80.
TEST(InputViewHistory, FortyPansAllowThirtyTwoUndosThenBeep) {
  test::RecordingUi ui;
  ViewHistory history;
  ViewState view;
  for (int i = 1; i <= 40; ++i) {
    history.Push(view);
    view.panX = i * 10;  // each pan moves 10 pixels
  }
  EXPECT_EQ(history.UndoCount(), 32);
  for (int i = 0; i < 32; ++i) {
    ASSERT_EQ(history.Undo(view), ViewStepResult::Restored) << i;
    EXPECT_EQ(view.panX, (39 - i) * 10);
  }
  // The views before the 8th pan were dropped as the stack overflowed.
  EXPECT_EQ(view.panX, 80);
  EXPECT_EQ(ui.beeps, 0);
  EXPECT_EQ(history.Undo(view), ViewStepResult::Empty);
  EXPECT_EQ(ui.beeps, 1);
  EXPECT_EQ(view.panX, 80);
}

// An undo puts the view it leaves on the redo stack. After two undos that stack holds {7, 8, 4.0}
// and, on top, {5, 6, 2.0}, which is why the first redo gives {5, 6, 2.0}.
TEST(InputViewHistory, RedoWalksForwardAgainAndPushKeepsRedo) {
  test::RecordingUi ui;
  ViewHistory history;
  ViewState view{0, 0, 1.0};
  history.Push(view);
  view = {5, 6, 2.0};
  history.Push(view);
  view = {7, 8, 4.0};
  ASSERT_EQ(history.Undo(view), ViewStepResult::Restored);
  EXPECT_EQ(view, (ViewState{5, 6, 2.0}));
  ASSERT_EQ(history.Undo(view), ViewStepResult::Restored);
  EXPECT_EQ(view, (ViewState{0, 0, 1.0}));
  ASSERT_EQ(history.Redo(view), ViewStepResult::Restored);
  EXPECT_EQ(view, (ViewState{5, 6, 2.0}));
  history.Push(view);  // a new view change does not forget the redo entries
  EXPECT_EQ(history.RedoCount(), 1);
  ASSERT_EQ(history.Redo(view), ViewStepResult::Restored);
  EXPECT_EQ(view, (ViewState{7, 8, 4.0}));
  EXPECT_EQ(history.Redo(view), ViewStepResult::Empty);
  EXPECT_EQ(ui.beeps, 1);
}

// A zoom of 0.00004 lies just under the damage limit of 0.00005. The step still happens and keeps
// the entry's pan of 3, 4, but it sets the zoom to 1, beeps and shows one message that names the
// direction.
TEST(InputViewHistory, DamagedZoomIsReplacedByOneWithTheSystemMessage) {
  struct Case {
    const char* name;
    bool undo;
    const char* text;
    const char* caption;
  };
  for (const Case& c : {Case{"undo", true, "Undo 何かへん？", "ViewUndo Worninng"},
                        Case{"redo", false, "Redo 何かへん？", "ViewRedo Worninng"}}) {
    test::RecordingUi ui;
    ViewHistory history;
    ViewState view{3, 4, 0.00004};
    if (c.undo) {
      history.Push(view);
    } else {
      // Undoing away from the damaged view puts it on the redo stack.
      history.Push({0, 0, 1.0});
      // Restored is right here although the view being left is damaged: the check applies to the
      // entry taken off a stack, which is {0, 0, 1.0}, not to the one put away.
      ASSERT_EQ(history.Undo(view), ViewStepResult::Restored);
    }
    ViewStepResult r = c.undo ? history.Undo(view) : history.Redo(view);
    EXPECT_EQ(r, ViewStepResult::ZoomReset) << c.name;
    EXPECT_EQ(view, (ViewState{3, 4, 1.0})) << c.name;
    ASSERT_EQ(ui.messages.size(), 1u) << c.name;
    EXPECT_EQ(ui.messages[0].text, c.text);
    EXPECT_EQ(ui.messages[0].caption, c.caption);
    EXPECT_EQ(ui.beeps, 1) << c.name;
  }
}

// The limit itself still counts as sound: 0.00005 comes back unchanged and without a message.
TEST(InputViewHistory, ZoomAtTheDamageLimitIsKept) {
  test::RecordingUi ui;
  ViewHistory history;
  history.Push({0, 0, 0.00005});
  ViewState view;
  EXPECT_EQ(history.Undo(view), ViewStepResult::Restored);
  EXPECT_EQ(view.zoom, 0.00005);
  EXPECT_TRUE(ui.messages.empty());
}

// Recall cuts the pan towards zero, so -12.9 gives -12 and not -13.
TEST(InputViewHistory, StoredViewsTruncatePanAndRefuseDamagedSlots) {
  StoredView s = StoreView({-12, 34, 2.5});
  EXPECT_EQ(s.panX, -12.0);
  EXPECT_EQ(s.panY, 34.0);
  EXPECT_EQ(s.zoom, 2.5);
  auto v = RecallView({-12.9, 34.9, 2.5});
  ASSERT_TRUE(v);
  EXPECT_EQ(*v, (ViewState{-12, 34, 2.5}));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Refused are a zoom of zero, below zero, above 10000 or NaN, and a pan that is NaN or, like
  // 1e12, too large for a 32-bit pixel count.
  for (StoredView bad : {StoredView{0, 0, 0.0}, StoredView{0, 0, -1.0},
                              StoredView{0, 0, 10000.5}, StoredView{nan, 0, 1.0},
                              StoredView{0, 1e12, 1.0}, StoredView{0, 0, nan}}) {
    EXPECT_FALSE(RecallView(bad)) << bad.panX << " " << bad.panY << " " << bad.zoom;
  }
}

}  // namespace input_view_history_test
}  // namespace orvel
