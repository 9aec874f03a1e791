// Two drawing windows under one main window (offscreen Qt), clicked with real mouse events: each
// window keeps its own command. A two-point line begun in one window, a click in the other and
// back again ends in the first window with the first window's start point. When all windows
// shared one command, activating a window started the command again there, so the start point
// clicked before was lost and the next click began a new line.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMouseEvent>
#include <QTest>
#include <QToolButton>

#include "FakeShell.h"
#include "QtTestApp.h"
#include "app/CommandRegistry.h"
#include "app/RunFlags.h"
#include "app/qt/MainWindowWidgets.h"
#include "app/qt/MdiDrawingWindow.h"
#include "app/qt/TOrvelForm.h"
#include "commands/LinePageCommands.h"
#include "document/CommandFramework.h"
#include "document/Drawing.h"
#include "document/EntityRecords.h"
#include "document/ViewTransform.h"
#include "platform/ProgramFolder.h"

namespace orvel {
namespace two_windows_qt_test {

using testing::App;
using testing::TempFolder;
using testing::UiInstall;

constexpr std::int32_t kTwoPointLine = 0x100;
constexpr int kWaitMs = 5000;

class TwoWindowsQt : public ::testing::Test {
 public:
  TwoWindowsQt() {
    App();
    SetProgramFolder(home.Path());
    RegisterAllCommandSteps();
    RegisterLinePageCommands();
    TheRunFlags() = RunFlags{};
  }
  ~TwoWindowsQt() override { form.reset(); }

  /// The main window with one new drawing, in front.
  MdiDrawingWindow* Start() {
    form = std::make_unique<TOrvelForm>(ProgramFolder(), std::nullopt);
    form->show();
    form->activateWindow();
    QApplication::setActiveWindow(form.get());
    QApplication::processEvents();
    return NewWindow();
  }
  MdiDrawingWindow* NewWindow() {
    form->Core().FileNewItemClick();
    QApplication::processEvents();
    return form->ActiveDrawingWindow();
  }
  void Activate(MdiDrawingWindow* w) {
    form->MdiArea()->setActiveSubWindow(w);
    QApplication::processEvents();
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->ActiveDrawingWindow() == w; }, kWaitMs));
  }
  /// A mouse event as the window system hands it to the drawing widget.
  static void Mouse(DrawingWindow& view, QEvent::Type type, Qt::MouseButton button, QPoint at) {
    QMouseEvent e(type, QPointF(at), QPointF(view.mapToGlobal(at)), button,
                  type == QEvent::MouseButtonPress ? button : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &e);
  }
  /// Moves the mouse to a drawing point of the window and right-clicks there (a free point).
  static Point2 RightClick(MdiDrawingWindow* w, double x, double y) {
    DrawingWindow& view = w->View();
    const ScreenPoint p = WorldToScreen(w->Form().transform(), x, y);
    const QPoint at(TruncPixel(p.x), TruncPixel(p.y));
    Mouse(view, QEvent::MouseMove, Qt::NoButton, at);
    // The point the window shows under the mouse (snapped to the grid) is the one clicked.
    const Point2 shown = w->Form().session().cursorPoint;
    Mouse(view, QEvent::MouseButtonPress, Qt::RightButton, at);
    Mouse(view, QEvent::MouseButtonRelease, Qt::RightButton, at);
    return shown;
  }
  static void ExpectOneLine(MdiDrawingWindow* w, Point2 a, Point2 b) {
    const Drawing& d = w->Form().drawing();
    ASSERT_EQ(d.Count(), 1) << w->Caption();
    ASSERT_EQ(d.Header(0).Type(), kEntityLine) << w->Caption();
    const LineGeometry l = GetLine(d.Geometry(0));
    EXPECT_DOUBLE_EQ(l.x1, a.x) << w->Caption();
    EXPECT_DOUBLE_EQ(l.y1, a.y) << w->Caption();
    EXPECT_DOUBLE_EQ(l.x2, b.x) << w->Caption();
    EXPECT_DOUBLE_EQ(l.y2, b.y) << w->Caption();
  }

  ScriptedUi ui;
  UiInstall install{ui};
  TempFolder home;
  std::unique_ptr<TOrvelForm> form;
};

TEST_F(TwoWindowsQt, EachWindowsTwoPointLineIsItsOwn) {
  MdiDrawingWindow* first = Start();
  ASSERT_NE(first, nullptr);
  QToolButton* button = form->Widgets()->CommandButtonWidget(kTwoPointLine);
  ASSERT_NE(button, nullptr);
  form->Widgets()->Pager()->setCurrentIndex(kTwoPointLine >> 8);
  QTest::mouseClick(button, Qt::LeftButton);
  MdiDrawingWindow* second = NewWindow();
  ASSERT_NE(second, nullptr);
  ASSERT_NE(second, first);
  // The new window starts with the command the active one ran.
  EXPECT_EQ(second->Form().session().commandCode, kTwoPointLine);

  Activate(first);
  const Point2 a1 = RightClick(first, 20, 40);
  EXPECT_EQ(first->Form().session().step, 2);
  Activate(second);
  const Point2 b1 = RightClick(second, 30, 15);
  Activate(first);
  // Back in the first window its line goes on from its own start point.
  EXPECT_EQ(first->Form().session().step, 2);
  EXPECT_EQ(ui.StatusText(kPanelPrompt), "終点を入力して下さい。");
  const Point2 a2 = RightClick(first, 60, 70);
  Activate(second);
  const Point2 b2 = RightClick(second, 90, 55);

  ExpectOneLine(first, a1, a2);
  ExpectOneLine(second, b1, b2);
  EXPECT_EQ(ui.Beeps(), 0);
}

// A window opened after the last one closed keeps the commands last chosen on each page, as
// the command pages still show them (it took those chosen before any window was open).
TEST_F(TwoWindowsQt, ANewWindowAfterTheLastClosedKeepsThePagesLastCommands) {
  constexpr std::int32_t kSecondLineCommand = kTwoPointLine + 1;
  constexpr std::size_t kLinePage = kTwoPointLine >> 8;
  MdiDrawingWindow* first = Start();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(first->Form().session().lastPageCode[kLinePage], kSecondLineCommand);
  QToolButton* button = form->Widgets()->CommandButtonWidget(kSecondLineCommand);
  ASSERT_NE(button, nullptr);
  form->Widgets()->Pager()->setCurrentIndex(int(kLinePage));
  QTest::mouseClick(button, Qt::LeftButton);
  ASSERT_EQ(first->Form().session().lastPageCode[kLinePage], kSecondLineCommand);
  first->close();
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->ActiveDrawingWindow() == nullptr; }, kWaitMs));
  MdiDrawingWindow* next = NewWindow();
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->Form().session().lastPageCode[kLinePage], kSecondLineCommand);
}

}  // namespace two_windows_qt_test
}  // namespace orvel
