// The transparent view operations: view centre, zoom window and local origin, and the local
// origin's effect on typed coordinate pairs.
#include <gtest/gtest.h>

#include <cmath>

#include "document/RunState.h"
#include "document/ViewCommands.h"
#include "RecordingUi.h"

namespace orvel {
namespace {

class FakeViewWindow : public ViewCommandWindow {
 public:
  FakeViewWindow() {
    view.halfWidth = 400;
    view.halfHeight = 300;
  }
  ViewTransform& View() override { return view; }
  void SetPrompt(const std::string& t) override { prompt = t; }
  void SetPickMask(std::int32_t m) override { pickMask = m; }
  void SetInputFlags(std::int32_t f) override { inputFlags = f; }
  void LeaveSubMode() override { ++leaves; }
  void PushViewHistory() override { ++pushes; }
  void RedrawDirect() override { ++redraws; }
  void ShowScale() override { ++scales; }
  Point2 PointOnPickedEntity(Point2) override { return picked; }
  void AnchorSubModeRectangle(Point2) override { rectangle = true; }
  void EraseSubModeRectangle() override { rectangle = false; }
  LocalOrigin& Origin() override { return origin; }
  void DrawLocalOriginMark() override { ++marks; }
  void ShowLocalOriginTool(bool active) override { tool = active ? 31 : 9; }

  ViewTransform view;
  std::string prompt;
  std::int32_t pickMask = -1, inputFlags = -1;
  int leaves = 0, pushes = 0, redraws = 0, scales = 0, marks = 0, tool = 0;
  bool rectangle = false;
  Point2 picked{7, 8};
  LocalOrigin origin;
};

struct ViewCommandsFixture : ::testing::Test {
  ViewCommandsFixture() { TheRunState().subModeStep = 0; }
  ~ViewCommandsFixture() override { TheRunState().subModeStep = 0; }
  test::RecordingUi ui;
  FakeViewWindow w;
};
using InputViewCommands = ViewCommandsFixture;

TEST_F(InputViewCommands, TypedPairWithLocalOriginCentresOnTheShiftedPoint) {
  w.origin = {true, 10, 10};
  SetViewCentre(w, 0);
  EXPECT_EQ(w.prompt, " 画面中心位置を指示して下さい");
  EXPECT_EQ(w.inputFlags, 0x406);
  EXPECT_EQ(w.pickMask, 0);
  TheRunState().cursorPoint = TypedPairToCursorPoint(w.origin, w.inputFlags, {100, 50});
  SetViewCentre(w, 0);
  // The point is drawn on the centre pixel or its neighbour (the pan is whole pixels).
  const ScreenPoint p = WorldToScreen(w.view, 110, 60);
  EXPECT_LE(std::abs(TruncPixel(p.x) - 400), 1);
  EXPECT_LE(std::abs(TruncPixel(p.y) - 300), 1);
  EXPECT_EQ(w.pushes, 1);
  EXPECT_EQ(w.redraws, 1);
  EXPECT_EQ(w.leaves, 1);
}

TEST_F(InputViewCommands, TypedPairsShiftOnlyWithAnActiveOriginAndRelativeInput) {
  const LocalOrigin on{true, 10, -5};
  const LocalOrigin off{false, 0, 0};
  EXPECT_EQ(TypedPairToCursorPoint(on, 0x02, {1, 2}), (Point2{11, -3}));
  EXPECT_EQ(TypedPairToCursorPoint(on, 0x10002, {1, 2}), (Point2{1, 2}));
  EXPECT_EQ(TypedPairToCursorPoint(off, 0x02, {1, 2}), (Point2{1, 2}));
}

TEST_F(InputViewCommands, ZoomWindowOnOnePointBeepsAndKeepsWaiting) {
  ZoomWindow(w, 0);
  EXPECT_EQ(w.prompt, " 画面拡大対角１を指示して下さい");
  TheRunState().cursorPoint = {10, 10};
  ZoomWindow(w, 1);
  EXPECT_EQ(w.prompt, " 画面拡大対角２を指示して下さい");
  EXPECT_TRUE(w.rectangle);
  ZoomWindow(w, 1);  // the same point again
  EXPECT_EQ(ui.beeps, 1);
  EXPECT_EQ(TheRunState().subModeStep, 2);
  EXPECT_EQ(w.leaves, 0);
  EXPECT_EQ(w.view.zoom, 1.0);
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
    FakeViewWindow win;
    TheRunState().subModeStep = 0;
    ZoomWindow(win, 0);
    TheRunState().cursorPoint = c.a;
    ZoomWindow(win, 1);
    TheRunState().cursorPoint = c.b;
    ZoomWindow(win, 1);
    EXPECT_NEAR(win.view.zoom, c.zoom, 1e-9) << c.name;
    EXPECT_FALSE(win.rectangle) << c.name;
    EXPECT_EQ(win.leaves, 1) << c.name;
    // The rectangle's centre is now at the window centre, up to the whole-pixel steps of the
    // centring and of the zoom about the centre.
    const ScreenPoint m = WorldToScreen(win.view, (c.a.x + c.b.x) / 2, (c.a.y + c.b.y) / 2);
    EXPECT_LE(std::abs(TruncPixel(m.x) - 400), 2) << c.name;
    EXPECT_LE(std::abs(TruncPixel(m.y) - 300), 2) << c.name;
  }
}

// A rectangle that would zoom beyond 10000 gets SetZoom's beep: the zoom stays, nothing is
// redrawn, and the operation still ends with its rectangle erased.
TEST_F(InputViewCommands, ZoomWindowBeyondTheZoomLimitBeepsAndStillEnds) {
  w.view.zoom = 9000.0;
  ZoomWindow(w, 0);
  TheRunState().cursorPoint = {0, 0};
  ZoomWindow(w, 1);
  // 10 × 10 pixels at zoom 9000 in an 800 × 600 window: a factor of 60.
  const double mm = 10 * 0.28 / 9000.0;
  TheRunState().cursorPoint = {mm, mm};
  ZoomWindow(w, 1);
  EXPECT_EQ(ui.beeps, 1);
  EXPECT_EQ(w.view.zoom, 9000.0);
  EXPECT_EQ(w.redraws, 0);
  EXPECT_EQ(w.scales, 0);
  EXPECT_FALSE(w.rectangle);
  EXPECT_EQ(w.pushes, 1);
  EXPECT_EQ(w.leaves, 1);
}

TEST_F(InputViewCommands, LocalOriginFromPointsPicksAndNotAtZero) {
  SetLocalOrigin(w, 0);
  EXPECT_EQ(w.prompt, " ローカル座標を入力して下さい");
  EXPECT_EQ(w.pickMask, 0x3F);
  EXPECT_EQ(w.inputFlags, 0x0E);
  SetLocalOrigin(w, 4);  // a free click is not taken
  EXPECT_EQ(w.leaves, 0);
  SetLocalOrigin(w, 2);
  EXPECT_TRUE(w.origin.active);
  EXPECT_EQ(w.origin.x, 7);
  EXPECT_EQ(w.origin.y, 8);
  EXPECT_EQ(w.tool, 31);
  EXPECT_EQ(w.marks, 1);
  EXPECT_EQ(w.leaves, 1);

  FakeViewWindow zero;
  TheRunState().subModeStep = 0;
  SetLocalOrigin(zero, 0);
  TheRunState().cursorPoint = {0, 0};
  SetLocalOrigin(zero, 1);
  EXPECT_FALSE(zero.origin.active);
  EXPECT_EQ(zero.tool, 9);
  EXPECT_EQ(zero.leaves, 1);
}

}  // namespace
}  // namespace orvel
