// Two drawing windows under one main window (offscreen Qt), clicked with real mouse events: each
// window keeps its own command. A two-point line begun in one window, a click in the other and
// back again ends in the first window with the first window's start point: with one command
// shared by all windows, activating a window would start the command again there, losing the
// start point clicked before.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMouseEvent>
#include <QTabBar>
#include <QStyle>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "../support/ScopedSettings.h"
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
#include "platform/NumberFormat.h"
#include "platform/ProgramFolder.h"
#include "platform/qt/QtUi.h"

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

  /// Clicks a tab of the command pager, as the user does.
  void ClickPage(int page) {
    QTabBar* tabs = form->Widgets()->Pager()->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(page).center());
  }
  /// Clicks a command button of the shown page.
  void ClickCommand(std::int32_t code) {
    QToolButton* button = form->Widgets()->CommandButtonWidget(code);
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
  }
  /// Makes w the active window the way a user does: a click on its title bar.
  void ClickTitleBar(MdiDrawingWindow* w) {
    const int title = w->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, w);
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(w->width() / 2, title / 2));
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->ActiveDrawingWindow() == w; }, kWaitMs));
  }
  /// The command pages show page with the button of code down on it.
  void ExpectPagesShow(int page, std::int32_t code, const char* why) {
    EXPECT_EQ(form->Widgets()->Pager()->currentIndex(), page) << why;
    QToolButton* button = form->Widgets()->CommandButtonWidget(code);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isChecked()) << why << ": " << code;
  }

  ScopedSettings settings;  // the main window loads the settings file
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

// The command pages show the command of the active window, each window running its own: a
// click on the other window's title bar brings its page and its buttons back, in both
// directions, and its command goes on where it was. They kept showing the window active before.
TEST_F(TwoWindowsQt, ThePagesFollowTheActiveWindowsCommand) {
  constexpr std::int32_t kAngleLine = 0x105, kHorizontalDim = 0x400, kVerticalDim = 0x401;
  MdiDrawingWindow* first = Start();
  ASSERT_NE(first, nullptr);
  ClickPage(kLinePage);
  ClickCommand(kAngleLine);
  MdiDrawingWindow* second = NewWindow();
  ASSERT_NE(second, first);
  ClickPage(kDimPage);
  ClickCommand(kVerticalDim);
  ASSERT_EQ(second->Form().session().commandCode, kVerticalDim);
  ASSERT_EQ(first->Form().session().commandCode, kAngleLine);
  const std::int32_t firstStep = first->Form().session().step;

  ClickTitleBar(first);
  ExpectPagesShow(kLinePage, kAngleLine, "first");
  // The first window's Dim page holds its own command, not the second window's choice.
  EXPECT_TRUE(form->Widgets()->CommandButtonWidget(kHorizontalDim)->isChecked());
  EXPECT_EQ(first->Form().session().commandCode, kAngleLine);
  EXPECT_EQ(first->Form().session().step, firstStep);

  ClickTitleBar(second);
  ExpectPagesShow(kDimPage, kVerticalDim, "second");
  EXPECT_EQ(second->Form().session().commandCode, kVerticalDim);
  // A tab clicked now is the second window's: its Line page starts the angle line it took
  // over from the first window when it opened.
  ClickPage(kLinePage);
  EXPECT_EQ(second->Form().session().commandCode, kAngleLine);
  ClickTitleBar(first);
  ExpectPagesShow(kLinePage, kAngleLine, "first again");
  EXPECT_EQ(first->Form().session().step, firstStep);
  EXPECT_EQ(ui.Beeps(), 0);
}

// With the mouse standing still over the active window, keys that pan or zoom its view make the
// status bar show the point the mouse's pixel shows now, and a right click there places at it;
// once the mouse has left the window its last point stays. The status bar kept the point of
// the last move, and a right click placed there, far from the mouse.
TEST_F(TwoWindowsQt, TheStatusBarAndARightClickFollowAKeyPanOrZoomUnderAStillMouse) {
  constexpr std::int32_t kPoint = 0x000;
  MdiDrawingWindow* first = Start();
  ASSERT_NE(first, nullptr);
  MdiDrawingWindow* second = NewWindow();
  ASSERT_NE(second, first);
  QtUi program;
  form->ConnectUi(program);
  InstallUi(&program);
  struct Restore {
    Ui& ui;
    ~Restore() { InstallUi(&ui); }
  } restore{ui};
  ClickPage(kPointPage);
  ClickCommand(kPoint);
  DrawingWindow& view = second->View();
  auto* panelX = qobject_cast<QLabel*>(form->Widgets()->StatusPanel(kPanelX));
  auto* panelY = qobject_cast<QLabel*>(form->Widgets()->StatusPanel(kPanelY));
  ASSERT_NE(panelX, nullptr);
  ASSERT_NE(panelY, nullptr);
  // Shift held: the exact point, so that every step of the view shows another one.
  const QPoint at(view.width() / 3, view.height() / 3);
  QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(view.mapToGlobal(at)), Qt::NoButton,
                   Qt::NoButton, Qt::ShiftModifier);
  QApplication::sendEvent(&view, &move);
  for (int key : {Qt::Key_PageUp, Qt::Key_Left, Qt::Key_Down}) {
    const std::string before = (panelX->text() + panelY->text()).toStdString();
    QTest::keyClick(&view, Qt::Key(key));
    const WorldPoint now = ScreenToWorld(second->Form().transform(), at.x(), at.y());
    EXPECT_EQ(panelX->text().toStdString(), "X " + FormatFixedTrim(now.x, 3)) << key;
    EXPECT_EQ(panelY->text().toStdString(), "Y " + FormatFixedTrim(now.y, 3)) << key;
    EXPECT_NE((panelX->text() + panelY->text()).toStdString(), before) << key;
  }
  Mouse(view, QEvent::MouseButtonPress, Qt::RightButton, at);
  Mouse(view, QEvent::MouseButtonRelease, Qt::RightButton, at);
  const WorldPoint placed = ScreenToWorld(second->Form().transform(), at.x(), at.y());
  const Drawing& d = second->Form().drawing();
  ASSERT_EQ(d.Count(), 1);
  ASSERT_EQ(d.Header(0).Type(), kEntityPoint);
  EXPECT_EQ(GetPoint(d.Geometry(0)).x, placed.x);
  EXPECT_EQ(GetPoint(d.Geometry(0)).y, placed.y);

  // The mouse leaves: the next zoom has no point under the mouse to show.
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(&view, &leave);
  const std::string shown = (panelX->text() + panelY->text()).toStdString();
  QTest::keyClick(&view, Qt::Key_PageUp);
  EXPECT_EQ((panelX->text() + panelY->text()).toStdString(), shown);
  EXPECT_EQ(first->Form().drawing().Count(), 0);
}

}  // namespace two_windows_qt_test
}  // namespace orvel
