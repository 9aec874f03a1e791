// The Qt drawing window's input: real Qt mouse, wheel and key events sent to a widget with
// the input filter installed give the command events and view changes of the input logic.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>

#include "document/UndoJournal.h"
#include "document/qt/DrawingInputFilter.h"
#include "document/qt/GridDialog.h"
#include "platform/qt/InWindowDialog.h"
#include "../support/ScopedSettings.h"
#include "HeadlessWindow.h"
#include "RecordingUi.h"
#include "platform/Settings.h"

namespace orvel {
namespace input_qt_test {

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
    Settings = SettingsRecord{};
    Settings.ZoomFac = 1.5;
    Settings.ScrollFac = 20;
    RunState& rs = TheRunState();
    rs.scale = 1.0;
    rs.grid = 1.0;
    win.form.session().commandCode = test::RecordingCommand::kCode;
    EXPECT_TRUE(win.Create());  // starts the recording command
    widget.resize(800, 600);
    widget.show();
    QApplication::processEvents();
    ui.beeps = 0;
  }
  ViewTransform& view() { return win.form.transform(); }
  Point2 cursor() const { return win.form.session().cursorPoint; }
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
  ScopedSettings settings;
  test::RecordingUi ui;
  test::RecordingCommand command;
  test::HeadlessWindow win;
  QWidget widget;
  DrawingInputFilter filter{&widget, win.form.input()};
};
using InputQt = QtInputFixture;

TEST_F(InputQt, MouseButtonsBecomeCommandEvents) {
  // Two lines crossing at (0, 0) for the Ctrl+click.
  win.form.drawing().AddLine(false, -20, 0, 20, 0);
  win.form.drawing().AddLine(false, 0, -20, 0, 20);
  win.form.Redraw(false);
  SetPickMask(win.form, kPickFreeClick);
  SetInputFlags(win.form, kInputRightClick | kInputIntersection);
  Mouse(QEvent::MouseButtonPress, Qt::LeftButton, {400 + 35, 300});
  EXPECT_NEAR(command.cursors.back().x, 35 * 0.28, 1e-9);
  Mouse(QEvent::MouseButtonPress, Qt::RightButton, {10, 10});
  Mouse(QEvent::MouseButtonPress, Qt::LeftButton, {402, 298}, Qt::ControlModifier);
  EXPECT_EQ(command.events,
            (std::vector<int>{kEventFreeClick, kEventRightClick, kEventIntersection}));
  EXPECT_EQ(command.cursors.back(), (Point2{0, 0}));
}

TEST_F(InputQt, MiddleDragPansAndMovesSnapTheCursor) {
  Mouse(QEvent::MouseButtonPress, Qt::MiddleButton, {100, 100});
  Mouse(QEvent::MouseMove, Qt::NoButton, {130, 80}, Qt::NoModifier, Qt::MiddleButton);
  Mouse(QEvent::MouseButtonRelease, Qt::MiddleButton, {130, 80});
  EXPECT_EQ(view().panX, 30);
  EXPECT_EQ(view().panY, -20);
  EXPECT_EQ(win.screen.cursor, CursorShape::Default);
  view().gridPitch = 10.0;
  Mouse(QEvent::MouseMove, Qt::NoButton, {400 + 30 + 20, 300 - 20});
  EXPECT_DOUBLE_EQ(cursor().x, 10.0);
}

// The wheel zooms only in the active window: the test makes the widget the active window
// itself, so the case always runs.
TEST_F(InputQt, WheelZoomsAboutTheMouseInTheActiveWindow) {
  widget.activateWindow();
  QApplication::setActiveWindow(&widget);
  QApplication::processEvents();
  ASSERT_TRUE(widget.isActiveWindow());
  const QPoint at(123, 456);
  const WorldPoint before = ScreenToWorld(view(), at.x(), at.y());
  QWheelEvent e(QPointF(at), QPointF(widget.mapToGlobal(at)), QPoint(), QPoint(0, 120),
                Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(&widget, &e);
  EXPECT_DOUBLE_EQ(view().zoom, 1.5);
  const ScreenPoint after = WorldToScreen(view(), before.x, before.y);
  EXPECT_LE(std::abs(TruncPixel(after.x) - at.x()), 1);
  EXPECT_LE(std::abs(TruncPixel(after.y) - at.y()), 1);
  EXPECT_EQ(ui.beeps, 0);
}

TEST_F(InputQt, KeysReachTheHandlerIncludingTabAndCharacters) {
  Key(Qt::Key_Tab);
  Key(Qt::Key_Escape);
  Key(Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(win.link.viewTools, (std::vector<int>{kSubModeViewCentre, kSubModeZoomWindow}));
  Key(Qt::Key_Escape);
  EXPECT_EQ(win.form.session().subModeCode, kSubModeNone);
  Key(Qt::Key_PageUp);
  EXPECT_DOUBLE_EQ(view().zoom, 1.5);
  Key(Qt::Key_Left, Qt::ShiftModifier);
  EXPECT_EQ(view().panX, 40);
  Key(Qt::Key_Alt, Qt::AltModifier);
  Key(Qt::Key_Left, Qt::AltModifier);  // undo: nothing to undo here, and no pan
  EXPECT_EQ(view().panX, 40);
  SetInputFlags(win.form, kInputYesNo);
  Key(Qt::Key_Y, Qt::NoModifier, "y");
  SetInputFlags(win.form, kInputNumber);
  win.link.valueAnswers = {test::ScriptedLink::ValueAnswer::Ok, test::ScriptedLink::ValueAnswer::Ok};
  Key(Qt::Key_5, Qt::NoModifier, "5");
  Key(Qt::Key_Zenkaku_Hankaku);
  EXPECT_EQ(command.events, (std::vector<int>{kEventYes, kEventTyped, kEventTyped}));
  EXPECT_EQ(win.link.valueTexts, (std::vector<std::string>{"5", ""}));
  SetInputFlags(win.form, kInputEnd | kInputBackspace);
  Key(Qt::Key_End);
  Key(Qt::Key_Backspace);
  EXPECT_EQ(command.events.back(), kEventBackspace);
  EXPECT_EQ(command.events[command.events.size() - 2], kEventEnd);
}

// Half-width katakana are printable single-byte characters of CP932 and open the value input
// with their character, as ASCII characters do; a double-byte character a key carries opens it
// too (a Japanese keyboard layout's keys opened nothing). The dialog is handed the text as
// typed (UTF-8).
TEST_F(InputQt, HalfWidthKatakanaOpenTheValueInputWithTheirByte) {
  SetInputFlags(win.form, kInputText);
  Key(Qt::Key_unknown, Qt::NoModifier, QString(QChar(0xFF71)));  // ｱ
  Key(Qt::Key_unknown, Qt::NoModifier, QString(QChar(0xFF61)));  // ｡
  Key(Qt::Key_unknown, Qt::NoModifier, QString(QChar(0xFF9F)));  // ﾟ
  Key(Qt::Key_unknown, Qt::NoModifier, QString(QChar(0x3042)));  // あ: double-byte
  EXPECT_EQ(win.link.valueTexts, (std::vector<std::string>{"ｱ", "｡", "ﾟ", "あ"}));
}

// The grid dialog's Qt face, opened inside the main window above the cursor: Enter in the
// pitch box presses the default OK button, a refused pitch beeps and keeps the dialog open, and
// Esc closes it without changes. Nothing is answered before the key.
TEST(InputGridDialogQt, EnterIsOkARefusedPitchStaysAndEscCancels) {
  App();
  QWidget main;
  main.resize(800, 600);
  main.show();
  struct Case { const char* text; int key; bool accepted; int beeps; };
  for (const Case& c : {Case{"20", Qt::Key_Return, true, 0}, Case{"5000", Qt::Key_Enter, false, 1},
                        Case{"30", Qt::Key_Escape, false, 0}}) {
    SCOPED_TRACE(c.text);
    test::RecordingUi ui;
    std::vector<std::optional<GridSetting>> answers;
    const QPoint cursor = main.mapToGlobal(QPoint(300, 400));
    ASSERT_TRUE(OpenGridDialog(main, cursor, GridSetting{10.0, true},
                               [&](std::optional<GridSetting> chosen) { answers.push_back(chosen); }));
    auto* dialog = qobject_cast<GridDialog*>(InWindowDialogShown());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->window(), &main);  // inside the main window, no window of its own
    EXPECT_TRUE(answers.empty());
    // Left edge at the cursor, the whole frame above it.
    const QRect frame(dialog->parentWidget()->mapTo(&main, QPoint(0, 0)), dialog->parentWidget()->size());
    EXPECT_EQ(frame.left(), 300);
    EXPECT_LE(frame.bottom(), 400 - 20 + 6);
    EXPECT_GE(frame.bottom(), 400 - 20 - 6);
    QLineEdit* edit = dialog->PitchBox()->lineEdit();
    ASSERT_NE(edit, nullptr);
    edit->setText(c.text);
    QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
    QApplication::sendEvent(edit, &press);
    if (InWindowDialogShown() == dialog) {
      EXPECT_TRUE(answers.empty());
      dialog->reject();
    }
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].has_value(), c.accepted);
    if (c.accepted) {
      EXPECT_EQ(answers[0]->pitch, 20.0);
      EXPECT_TRUE(answers[0]->shown);
    }
    EXPECT_EQ(ui.beeps, c.beeps);
    QApplication::processEvents();
  }
}

}  // namespace input_qt_test
}  // namespace orvel
