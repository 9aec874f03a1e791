// The Qt drawing window's input: real Qt mouse, wheel and key events sent to a widget with
// the input filter installed give the command events and view changes of the input logic.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

#include "document/qt/DrawingInputFilter.h"
#include "FakeInputWindow.h"
#include "RecordingUi.h"

namespace orvel {
namespace {

// Made once and never destroyed: tearing Qt down among the other statics at exit crashes.
void App() {
  static int argc = 1;
  static char name[] = "test_document";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new QApplication(argc, argv);
}

// Constructed before the fixture's widgets: Qt needs its application object first.
struct WithApp {
  WithApp() { App(); }
};

struct QtInputFixture : ::testing::Test, WithApp {
  QtInputFixture() {
    TheInputProgramState() = {};
    widget.resize(800, 600);
    widget.show();
    input.Resize(800, 600);  // the drawing window reports its size itself
    win.focus = true;
    QApplication::processEvents();
  }
  void Mouse(QEvent::Type type, Qt::MouseButton button, QPoint p,
             Qt::KeyboardModifiers mods = Qt::NoModifier, Qt::MouseButtons held = Qt::NoButton) {
    QMouseEvent e(type, QPointF(p), QPointF(widget.mapToGlobal(p)), button,
                  held | (type == QEvent::MouseButtonPress ? button : Qt::NoButton), mods);
    QApplication::sendEvent(&widget, &e);
  }
  void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
    QKeyEvent e(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(&widget, &e);
  }
  test::RecordingUi ui;
  testing::FakeInputWindow win;
  WindowInput input{win};
  QWidget widget;
  DrawingInputFilter filter{&widget, input};
};
using InputQt = QtInputFixture;

TEST_F(InputQt, MouseButtonsBecomeCommandEvents) {
  win.pickMask = kPickFreeClick;
  win.inputFlags = kInputRightClick | kInputIntersection;
  win.snapResult = true;
  Mouse(QEvent::MouseButtonPress, Qt::LeftButton, {400 + 35, 300});
  EXPECT_NEAR(win.cursorX, 35 * 0.28, 1e-9);
  Mouse(QEvent::MouseButtonPress, Qt::RightButton, {10, 10});
  Mouse(QEvent::MouseButtonPress, Qt::LeftButton, {10, 10}, Qt::ControlModifier);
  EXPECT_EQ(win.dispatched,
            (std::vector<int>{kEventFreeClick, kEventRightClick, kEventIntersection}));
}

TEST_F(InputQt, MiddleDragPansAndMovesSnapTheCursor) {
  Mouse(QEvent::MouseButtonPress, Qt::MiddleButton, {100, 100});
  Mouse(QEvent::MouseMove, Qt::NoButton, {130, 80}, Qt::NoModifier, Qt::MiddleButton);
  Mouse(QEvent::MouseButtonRelease, Qt::MiddleButton, {130, 80});
  EXPECT_EQ(win.view.panX, 30);
  EXPECT_EQ(win.view.panY, -20);
  EXPECT_EQ(win.cursorShape, CursorShape::Default);
  win.view.gridPitch = 10.0;
  Mouse(QEvent::MouseMove, Qt::NoButton, {400 + 30 + 20, 300 - 20});
  EXPECT_DOUBLE_EQ(win.cursorX, 10.0);
}

TEST_F(InputQt, WheelZoomsAboutTheMouseInTheActiveWindow) {
  widget.activateWindow();
  QApplication::setActiveWindow(&widget);
  QApplication::processEvents();
  if (!widget.isActiveWindow()) GTEST_SKIP() << "the offscreen platform gave no active window";
  const QPoint at(123, 456);
  const WorldPoint before = ScreenToWorld(win.view, at.x(), at.y());
  QWheelEvent e(QPointF(at), QPointF(widget.mapToGlobal(at)), QPoint(), QPoint(0, 120),
                Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(&widget, &e);
  EXPECT_DOUBLE_EQ(win.view.zoom, 1.5);
  const ScreenPoint after = WorldToScreen(win.view, before.x, before.y);
  EXPECT_LE(std::abs(TruncPixel(after.x) - at.x()), 1);
  EXPECT_LE(std::abs(TruncPixel(after.y) - at.y()), 1);
  EXPECT_EQ(ui.beeps, 0);
}

TEST_F(InputQt, KeysReachTheHandlerIncludingTabAndCharacters) {
  Key(Qt::Key_Tab);
  Key(Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(win.viewTools, (std::vector<int>{kSubModeViewCentre, kSubModeZoomWindow}));
  Key(Qt::Key_PageUp);
  EXPECT_DOUBLE_EQ(win.view.zoom, 1.5);
  Key(Qt::Key_Left, Qt::ShiftModifier);
  EXPECT_EQ(win.view.panX, 40);
  Key(Qt::Key_Alt, Qt::AltModifier);
  Key(Qt::Key_Left, Qt::AltModifier);
  EXPECT_EQ(win.undos, 1);
  win.inputFlags = kInputYesNo;
  Key(Qt::Key_Y, Qt::NoModifier, "y");
  win.inputFlags = kInputNumber;
  Key(Qt::Key_5, Qt::NoModifier, "5");
  Key(Qt::Key_Zenkaku_Hankaku);
  EXPECT_EQ(win.dispatched, (std::vector<int>{kEventYes, kEventTyped, kEventTyped}));
  EXPECT_EQ(win.valueTexts, (std::vector<std::string>{"5", ""}));
  win.inputFlags = kInputEnd | kInputBackspace;
  Key(Qt::Key_End);
  Key(Qt::Key_Backspace);
  EXPECT_EQ(win.dispatched.back(), kEventBackspace);
  EXPECT_EQ(win.dispatched[win.dispatched.size() - 2], kEventEnd);
  win.subMode = kSubModeZoomWindow;
  Key(Qt::Key_Escape);
  EXPECT_EQ(win.leaves, 1);
}

}  // namespace
}  // namespace orvel
