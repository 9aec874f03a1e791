// The main window under a person's hands, under the offscreen Qt platform: keys and clicks
// are sent as the window system sends them, each to the widget that has the focus (or lies
// under the mouse) at the moment it is delivered. Typed values arrive whole however fast they
// are typed, a command button leaves the keys and the next click to the drawing, and Esc
// reaches the drawing window after a button was clicked.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <functional>

#include "FakeShell.h"
#include "QtTestApp.h"
#include "annotation/TextPageCommands.h"
#include "app/CommandRegistry.h"
#include "app/RunFlags.h"
#include "app/qt/MainWindowWidgets.h"
#include "app/qt/MdiDrawingWindow.h"
#include "app/qt/TOrvelForm.h"
#include "commands/CirclePageCommands.h"
#include "commands/LinePageCommands.h"
#include "document/CommandFramework.h"
#include "document/Drawing.h"
#include "document/RunState.h"
#include "document/ViewTransform.h"
#include "platform/ProgramFolder.h"

namespace orvel {
namespace typing_qt_test {

using testing::App;
using testing::TempFolder;
using testing::UiInstall;

constexpr std::int32_t kCircle = 0x200;
constexpr std::int32_t kTwoPointLine = 0x100;
constexpr int kSlowKeyMs = 40;
constexpr int kWaitMs = 5000;

/// One key as the keyboard gives it: the key and the text it types.
struct Stroke {
  Qt::Key key;
  QString text;
};

/// The strokes that type text; '\n' is Enter.
std::vector<Stroke> Strokes(const char* text) {
  std::vector<Stroke> strokes;
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c == '\n') strokes.push_back({Qt::Key_Return, QStringLiteral("\r")});
    else if (*c == ',') strokes.push_back({Qt::Key_Comma, QStringLiteral(",")});
    else strokes.push_back({static_cast<Qt::Key>(Qt::Key_0 + (*c - '0')), QString(QChar(*c))});
  }
  return strokes;
}

class TypingQt : public ::testing::Test {
 public:
  TypingQt() {
    App();
    SetProgramFolder(home.Path());
    RegisterAllCommandSteps();
    // Other tests of this program put stand-ins in place of some: the real steps again.
    RegisterLinePageCommands();
    RegisterCirclePageCommands();
    RegisterTextPageCommands();
    TheRunFlags() = RunFlags{};
  }
  ~TypingQt() override {
    form.reset();
  }

  /// The main window with one new drawing, in front.
  void Start() {
    form = std::make_unique<TOrvelForm>(ProgramFolder(), std::nullopt);
    form->show();
    form->activateWindow();
    QApplication::setActiveWindow(form.get());
    QApplication::processEvents();
    form->Core().FileNewItemClick();
    QApplication::processEvents();
    ASSERT_NE(form->ActiveDrawingWindow(), nullptr);
    window = form->ActiveDrawingWindow();
    view = &window->View();
    ASSERT_TRUE(QTest::qWaitFor([this] { return form->isActiveWindow(); }, kWaitMs));
  }
  Drawing& drawing() { return window->Form().drawing(); }

  /// The key goes where the window system sends it when it is delivered: to the focus object
  /// of the window that has the focus then (which may be a dialog that has just closed).
  void Deliver(const Stroke& s) {
    QWindow* window = QGuiApplication::focusWindow();
    QObject* target = window != nullptr ? window->focusObject() : nullptr;
    if (target == nullptr) {
      ++lost;
      return;
    }
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
      QKeyEvent key(type, s.key, Qt::NoModifier, s.text);
      QApplication::sendEvent(target, &key);
    }
  }
  /// A fast typist: every key is queued before the first is delivered, so the keys after the
  /// one that opens the value-input dialog wait behind it while the dialog shows.
  void TypeBurst(const char* text) {
    const std::vector<Stroke> strokes = Strokes(text);
    int delivered = 0;
    for (const Stroke& s : strokes) {
      QMetaObject::invokeMethod(qApp, [this, s, &delivered] {
        Deliver(s);
        ++delivered;
      }, Qt::QueuedConnection);
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return delivered == static_cast<int>(strokes.size()); }, kWaitMs));
  }
  /// A fast typist on a real desktop: every key is queued before the first is delivered, and
  /// the window system sends each to the window that has the keyboard when it was typed, here
  /// the window the chooser names, as the window system's own events (Qt drops those of a
  /// window a modal dialog blocks).
  void TypeBurstTo(const char* text, const std::function<QWindow*(std::size_t)>& window) {
    const std::vector<Stroke> strokes = Strokes(text);
    std::size_t delivered = 0;
    for (std::size_t i = 0; i < strokes.size(); ++i) {
      QMetaObject::invokeMethod(qApp, [s = strokes[i], i, &window, &delivered] {
        QWindow* to = window(i);
        qt_handleKeyEvent(to, QEvent::KeyPress, s.key, Qt::NoModifier, s.text);
        qt_handleKeyEvent(to, QEvent::KeyRelease, s.key, Qt::NoModifier, s.text);
        ++delivered;
      }, Qt::QueuedConnection);
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return delivered == strokes.size(); }, kWaitMs));
  }
  /// A slow typist: each key once the one before has been dealt with and the screen shown.
  void TypeSlowly(const char* text) {
    const std::vector<Stroke> strokes = Strokes(text);
    int delivered = 0;
    for (std::size_t i = 0; i < strokes.size(); ++i) {
      QTimer::singleShot(static_cast<int>(i + 1) * kSlowKeyMs, form.get(), [this, s = strokes[i], &delivered] {
        Deliver(s);
        ++delivered;
      });
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return delivered == static_cast<int>(strokes.size()); }, kWaitMs));
  }
  /// The drawing got one entity since it held before: the circle "50,30" Enter "25" Enter.
  void ExpectTheTypedCircle(std::int32_t before, const char* name) {
    ASSERT_EQ(drawing().Count(), before + 1) << name;
    const EntityGeometry& g = drawing().Geometry(before);
    EXPECT_EQ(drawing().Header(before).Type(), kEntityCircle) << name;
    EXPECT_DOUBLE_EQ(g.D(0), 50.0) << name;
    EXPECT_DOUBLE_EQ(g.D(1), 30.0) << name;
    EXPECT_DOUBLE_EQ(g.D(2), 25.0) << name;
  }
  /// The widget pixel of a drawing point.
  QPoint Px(double x, double y) {
    const ScreenPoint p = WorldToScreen(view->form().transform(), x, y);
    return {TruncPixel(p.x), TruncPixel(p.y)};
  }
  void ClickCommandButton(std::int32_t code) {
    QTabWidget* pager = form->Widgets()->Pager();
    QTabBar* tabs = pager->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(code >> 8).center());
    QToolButton* button = form->Widgets()->CommandButtonWidget(code);
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(window->Form().session().commandCode, code);
  }

  ScriptedUi ui;
  UiInstall install{ui};
  TempFolder home;
  std::unique_ptr<TOrvelForm> form;
  MdiDrawingWindow* window = nullptr;
  DrawingWindow* view = nullptr;
  int lost = 0;
};

// A typed value keeps its first key whatever the timing: "50,30" Enter "25" Enter draws the
// circle at (50,30) of radius 25, typed as one burst and typed key by key (the dialog used to
// select the key that opened it as it showed, so that the next key replaced it: (0,30) r 5).
TEST_F(TypingQt, TypedValuesArriveWholeAsABurstAndAsSlowKeys) {
  Start();
  const std::vector<std::pair<const char*, std::function<void(TypingQt&)>>> typists = {
      {"burst", [](TypingQt& t) { t.TypeBurst("50,30\n25\n"); }},
      {"slow", [](TypingQt& t) { t.TypeSlowly("50,30\n25\n"); }},
  };
  for (const auto& [name, type] : typists) {
    ClickCommandButton(kCircle);
    const std::int32_t before = drawing().Count();
    type(*this);
    // Keys the window had to hold back while an earlier one was being handled come after it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return drawing().Count() > before; }, kWaitMs)) << name;
    EXPECT_EQ(lost, 0) << name;
    ExpectTheTypedCircle(before, name);
    EXPECT_FALSE(form->Widgets()->InputDlg()->isVisible()) << name;
  }
}

// Keys typed into a step at any speed reach the value input in order, also those the window
// system still sends to the main window after the key that opened the dialog (before the
// desktop has moved the keyboard to it), which Qt dropped while the dialog blocked the main
// window ("120,80" came out as "10,80"), and those it still sends to the dialog's window after
// Enter closed it: "50,30" Enter "25" Enter draws the circle at (50,30) of radius 25.
TEST_F(TypingQt, KeysTheWindowSystemSendsAroundTheValueInputArriveInOrder) {
  Start();
  TInputDlg* dialog = form->Widgets()->InputDlg();
  dialog->winId();  // its window exists, for the keys sent to it
  QWindow* main = form->windowHandle();
  QWindow* input = dialog->windowHandle();
  const std::vector<std::pair<const char*, std::function<QWindow*(std::size_t)>>> desktops = {
      {"every key to the main window", [main](std::size_t) { return main; }},
      // "50,30" Enter: the key after Enter (index 6) still goes to the closed dialog.
      {"the key after Enter to the dialog", [main, input](std::size_t i) { return i == 6 ? input : main; }},
  };
  for (const auto& [name, to] : desktops) {
    ClickCommandButton(kCircle);
    const std::int32_t before = drawing().Count();
    // A lost Enter leaves the dialog open: closed after a while, the test fails instead of hanging.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, dialog, [dialog] { dialog->reject(); });
    watchdog.start(kWaitMs);
    TypeBurstTo("50,30\n25\n", to);
    EXPECT_TRUE(QTest::qWaitFor([&] { return drawing().Count() > before && !dialog->isVisible(); }, kWaitMs)) << name;
    watchdog.stop();
    ExpectTheTypedCircle(before, name);
  }
}

// After a click on a command button the drawing keeps the keys and takes the next click: the
// next typed number opens the value-input dialog with that number in it, and ２点線 then clicks
// at A and B draws the line A→B (the button's scroll area took the focus, the next key went
// nowhere and the first click in the drawing only focused it).
TEST_F(TypingQt, AfterACommandButtonTheDrawingTakesTheNextKeyAndClick) {
  Start();
  ClickCommandButton(kCircle);
  TInputDlg* dialog = form->Widgets()->InputDlg();
  QString shown;
  QTimer::singleShot(0, dialog, [dialog, &shown] {
    shown = dialog->ComboBox()->currentText();
    dialog->reject();
  });
  Deliver({Qt::Key_7, QStringLiteral("7")});
  EXPECT_EQ(shown, QStringLiteral("7"));

  ClickCommandButton(kTwoPointLine);
  const std::int32_t before = drawing().Count();
  const QPoint a = Px(20, 40);
  const QPoint b = Px(90, 15);
  for (const QPoint p : {a, b}) {
    QTest::mouseMove(view, p);
    QTest::mouseClick(view, Qt::RightButton, {}, p);
  }
  ASSERT_EQ(drawing().Count(), before + 1);
  const WorldPoint wa = ScreenToWorldSnapped(view->form().transform(), a.x(), a.y());
  const WorldPoint wb = ScreenToWorldSnapped(view->form().transform(), b.x(), b.y());
  const EntityGeometry& g = drawing().Geometry(before);
  EXPECT_EQ(drawing().Header(before).Type(), kEntityLine);
  EXPECT_DOUBLE_EQ(g.D(0), wa.x);
  EXPECT_DOUBLE_EQ(g.D(1), wa.y);
  EXPECT_DOUBLE_EQ(g.D(2), wb.x);
  EXPECT_DOUBLE_EQ(g.D(3), wb.y);
}

// A leader note's text typed with the input method on: what the input method commits in the
// drawing window opens the value-input dialog holding it, and Enter writes the note (nothing
// opened until an ASCII key was typed). The input method composes only while a step takes
// typed input.
TEST_F(TypingQt, TextCommittedByTheInputMethodOpensTheValueInput) {
  Start();
  ClickCommandButton(0x502);
  auto imEnabled = [this] {
    QInputMethodQueryEvent query(Qt::ImEnabled);
    QApplication::sendEvent(view, &query);
    return query.value(Qt::ImEnabled).toBool();
  };
  for (const QPoint p : {Px(10, 10), Px(40, 30)}) {
    QTest::mouseMove(view, p);
    QTest::mouseClick(view, Qt::RightButton, {}, p);
  }
  ASSERT_EQ(ui.StatusText(kPanelPrompt), "注記文字を入力してください。");
  EXPECT_TRUE(imEnabled());
  TInputDlg* dialog = form->Widgets()->InputDlg();
  QString shown;
  QTimer::singleShot(0, dialog, [dialog, &shown] {
    shown = dialog->ComboBox()->currentText();
    QTest::keyClick(dialog->ComboBox()->lineEdit(), Qt::Key_Return);
  });
  QInputMethodEvent commit;
  commit.setCommitString(QString::fromUtf8("部品"));
  QApplication::sendEvent(QApplication::focusWidget(), &commit);
  EXPECT_EQ(shown, QString::fromUtf8("部品"));
  const std::int32_t note = drawing().Count() - 1;
  ASSERT_GE(note, 0);
  EXPECT_EQ(drawing().Header(note).Type(), kEntityLeaderNote);
  EXPECT_EQ(drawing().GetPoolString(drawing().Geometry(note).I(4)), "\x95\x94\x95\x69");
  // A question takes y and n as keys: the input method does not compose there.
  window->Form().inputFlags = kInputYesNo;
  EXPECT_FALSE(imEnabled());
}

// Any key that carries printable text opens the value input with that text at a note's text
// prompt: Japanese from a Japanese keyboard layout or an input method that sends it as keys
// (nothing opened: only single-byte characters were taken), the full-width digit of a number,
// and a single-byte character as before.
TEST_F(TypingQt, AKeyCarryingTextOpensTheValueInputWithIt) {
  Start();
  ClickCommandButton(0x502);
  for (const QPoint p : {Px(10, 10), Px(40, 30)}) {
    QTest::mouseMove(view, p);
    QTest::mouseClick(view, Qt::RightButton, {}, p);
  }
  ASSERT_EQ(ui.StatusText(kPanelPrompt), "注記文字を入力してください。");
  TInputDlg* dialog = form->Widgets()->InputDlg();
  for (const char* text : {"部", "あ", "１", "A"}) {
    QString shown;
    QTimer::singleShot(0, dialog, [dialog, &shown] {
      shown = dialog->ComboBox()->currentText();
      dialog->reject();
    });
    Deliver({Qt::Key_unknown, QString::fromUtf8(text)});
    EXPECT_EQ(shown.toStdString(), text);
  }
}

// Esc reaches the drawing window after a command button was clicked, and does there what it
// does in each step: it ends a view operation (Tab started it), and in a command's own step,
// where nothing is to be abandoned, the step stays.
TEST_F(TypingQt, EscAfterACommandButtonEndsAViewOperationAndKeepsTheStep) {
  Start();
  ClickCommandButton(kTwoPointLine);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(window->Form().session().subModeCode, kSubModeViewCentre);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_EQ(window->Form().session().subModeCode, kSubModeNone);
  EXPECT_EQ(ui.StatusText(kPanelPrompt), "始点を入力して下さい。");
  const QPoint a = Px(20, 40);
  QTest::mouseMove(view, a);
  QTest::mouseClick(view, Qt::RightButton, {}, a);
  ASSERT_EQ(window->Form().session().step, 2);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_EQ(window->Form().session().step, 2);
  EXPECT_EQ(window->Form().session().commandCode, kTwoPointLine);
}

}  // namespace typing_qt_test
}  // namespace orvel
