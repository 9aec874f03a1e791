// The transparent view operations on a real window: view centre, zoom window and local
// origin, and the local origin's effect on typed coordinate pairs.
#include <gtest/gtest.h>

#include <cmath>

#include "HeadlessWindow.h"
#include "RecordingUi.h"
#include "document/RunState.h"
#include "document/ViewCommands.h"

namespace orvel {
namespace input_view_commands_test {

using test::HeadlessWindow;

struct ViewCommandsFixture : ::testing::Test {
  ViewCommandsFixture() {
    TheRunState().scale = 1.0;
    TheRunState().grid = 1.0;
    EXPECT_TRUE(w.Create());
    ui.beeps = 0;
  }
  /// Starts operation code in window as the framework does, with the cursor at p.
  static void Enter(HeadlessWindow& win, std::int32_t code) { EnterSubMode(win.form, code); }
  /// Hands the running operation a point event at p (with the window's last pick).
  static void Point(HeadlessWindow& win, Point2 p, CommandEventKind kind = kEventRightClick) {
    RunSubMode(win.form, CommandEvent{kind, p, 0, {}, win.form.pickedEntity});
  }
  static bool Running(const HeadlessWindow& win) {
    return win.form.session().subModeCode != kSubModeNone;
  }

  test::RecordingUi ui;
  HeadlessWindow w;
};
using InputViewCommands = ViewCommandsFixture;

TEST_F(InputViewCommands, TypedPairWithLocalOriginCentresOnTheShiftedPoint) {
  w.form.drawing().Origin() = {true, 10, 10};
  Enter(w, kSubModeViewCentre);
  EXPECT_EQ(ui.panels[kPanelPrompt], "画面中心位置を指示して下さい");
  EXPECT_EQ(w.form.promptImage, 1);
  EXPECT_EQ(w.form.inputFlags(), 0x406);
  EXPECT_EQ(w.form.pickMask(), 0);
  const int redraws = w.DirectRedraws();
  Point(w, TypedPairToCursorPoint(w.form.drawing().Origin(), w.form.inputFlags(), {100, 50}),
        kEventTyped);
  // The point is drawn on the centre pixel or its neighbour (the pan is whole pixels).
  const ScreenPoint p = WorldToScreen(w.form.transform(), 110, 60);
  EXPECT_LE(std::abs(TruncPixel(p.x) - 400), 1);
  EXPECT_LE(std::abs(TruncPixel(p.y) - 300), 1);
  EXPECT_EQ(w.form.input().History().UndoCount(), 1);
  EXPECT_EQ(w.DirectRedraws(), redraws + 1);
  EXPECT_FALSE(Running(w));
}

TEST_F(InputViewCommands, TypedPairsShiftOnlyWithAnActiveOriginAndRelativeInput) {
  const LocalOrigin on{true, 10, -5};
  const LocalOrigin off{false, 0, 0};
  EXPECT_EQ(TypedPairToCursorPoint(on, 0x02, {1, 2}), (Point2{11, -3}));
  EXPECT_EQ(TypedPairToCursorPoint(on, 0x10002, {1, 2}), (Point2{1, 2}));
  EXPECT_EQ(TypedPairToCursorPoint(off, 0x02, {1, 2}), (Point2{1, 2}));
}

TEST_F(InputViewCommands, ZoomWindowOnOnePointBeepsAndKeepsWaiting) {
  Enter(w, kSubModeZoomWindow);
  EXPECT_EQ(ui.panels[kPanelPrompt], "画面拡大対角１を指示して下さい");
  Point(w, {10, 10});
  EXPECT_EQ(ui.panels[kPanelPrompt], "画面拡大対角２を指示して下さい");
  EXPECT_EQ(w.form.rubberBand().subModeRubberBand(), kRubberRectangle);
  Point(w, {10, 10});  // the same point again
  EXPECT_EQ(ui.beeps, 1);
  EXPECT_EQ(w.form.session().subModeStep, 2);
  EXPECT_TRUE(Running(w));
  EXPECT_EQ(w.form.transform().zoom, 1.0);
}

TEST_F(InputViewCommands, ZoomWindowTakesTheSmallerFactor) {
  struct Case {
    const char* name;
    Point2 a, b;
    double zoom;
  };
  // At zoom 1 a pixel is 0.28 mm. 280 × 28 mm is 1000 × 100 pixels: horizontal factor 0.8
  // is the smaller. 28 × 280 mm: vertical factor 0.6.
  for (const Case& c : {Case{"wide", {0, 0}, {280, 28}, 0.8}, Case{"tall", {0, 0}, {28, 280}, 0.6}}) {
    HeadlessWindow win;
    ASSERT_TRUE(win.Create());
    Enter(win, kSubModeZoomWindow);
    Point(win, c.a);
    Point(win, c.b);
    EXPECT_NEAR(win.form.transform().zoom, c.zoom, 1e-9) << c.name;
    EXPECT_EQ(win.form.rubberBand().subModeRubberBand(), 0) << c.name;
    EXPECT_FALSE(Running(win)) << c.name;
    EXPECT_EQ(ui.panels[kPanelScale], "S " + std::string(c.zoom == 0.8 ? "0.8" : "0.6"));
    // The rectangle's centre is now at the window centre, up to the whole-pixel steps of the
    // centring and of the zoom about the centre.
    const ScreenPoint m =
        WorldToScreen(win.form.transform(), (c.a.x + c.b.x) / 2, (c.a.y + c.b.y) / 2);
    EXPECT_LE(std::abs(TruncPixel(m.x) - 400), 2) << c.name;
    EXPECT_LE(std::abs(TruncPixel(m.y) - 300), 2) << c.name;
  }
}

// A rectangle that would zoom beyond 10000 gets SetZoom's beep: the zoom stays, nothing is
// redrawn, and the operation still ends with its rectangle erased.
TEST_F(InputViewCommands, ZoomWindowBeyondTheZoomLimitBeepsAndStillEnds) {
  w.form.transform().zoom = 9000.0;
  Enter(w, kSubModeZoomWindow);
  Point(w, {0, 0});
  // 10 × 10 pixels at zoom 9000 in an 800 × 600 window: a factor of 60.
  const double mm = 10 * 0.28 / 9000.0;
  const int redraws = w.DirectRedraws();
  const std::string scale = ui.panels[kPanelScale];
  Point(w, {mm, mm});
  EXPECT_EQ(ui.beeps, 1);
  EXPECT_EQ(w.form.transform().zoom, 9000.0);
  EXPECT_EQ(w.DirectRedraws(), redraws);
  EXPECT_EQ(ui.panels[kPanelScale], scale);
  EXPECT_EQ(w.form.rubberBand().subModeRubberBand(), 0);
  EXPECT_EQ(w.form.input().History().UndoCount(), 1);
  EXPECT_FALSE(Running(w));
}

TEST_F(InputViewCommands, LocalOriginFromPointsPicksAndNotAtZero) {
  const std::int32_t point = w.form.drawing().AddPoint(false, 7, 8);
  w.form.pickedEntity = point;
  Enter(w, kSubModeLocalOrigin);
  EXPECT_EQ(ui.panels[kPanelPrompt], "ローカル座標を入力して下さい");
  EXPECT_EQ(w.form.pickMask(), 0x3F);
  EXPECT_EQ(w.form.inputFlags(), 0x0E);
  Point(w, {1, 1}, kEventFreeClick);  // a free click is not taken
  EXPECT_TRUE(Running(w));
  const std::size_t calls = w.canvas.Calls().size();
  Point(w, {7.5, 8.5}, kEventEntityPicked);
  const LocalOrigin& origin = w.form.drawing().Origin();
  EXPECT_TRUE(origin.active);
  EXPECT_EQ(origin.x, 7);
  EXPECT_EQ(origin.y, 8);
  EXPECT_EQ(w.link.originTool, std::vector<bool>{true});
  EXPECT_GT(w.canvas.Calls().size(), calls);  // the origin mark
  EXPECT_FALSE(Running(w));

  HeadlessWindow zero;
  ASSERT_TRUE(zero.Create());
  Enter(zero, kSubModeLocalOrigin);
  Point(zero, {0, 0});
  EXPECT_FALSE(zero.form.drawing().Origin().active);
  EXPECT_EQ(zero.link.originTool, std::vector<bool>{false});
  EXPECT_FALSE(Running(zero));
}

}  // namespace input_view_commands_test
}  // namespace orvel
