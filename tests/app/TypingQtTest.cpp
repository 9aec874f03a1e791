// The main window under a person's hands, under the offscreen Qt platform: keys and clicks
// are sent as the window system sends them, each to the widget that has the focus (or lies
// under the mouse) at the moment it is delivered. Typed values arrive whole however fast they
// are typed, every key and click acts in the order it was typed (the value input and the
// dialogs of the steps are inside the main window), a command button leaves the keys and the
// next click to the drawing, and Esc reaches the drawing window after a button was clicked.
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

#include "../support/ScopedSettings.h"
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
#include "document/DrawingFile.h"
#include "document/RunState.h"
#include "document/ViewTransform.h"
#include "platform/ProgramFolder.h"
#include "platform/Settings.h"
#include "platform/qt/InWindowDialog.h"
#include "platform/qt/QtUi.h"

namespace orvel {
namespace typing_qt_test {

using testing::App;
using testing::TempFolder;
using testing::UiInstall;

constexpr std::int32_t kPoint = 0x000;
constexpr std::int32_t kCircle = 0x200;
constexpr std::int32_t kThreePointCircle = 0x203;
constexpr std::int32_t kTwoPointLine = 0x100;
constexpr std::int32_t kNote = 0x500;
constexpr int kSlowKeyMs = 40;
constexpr int kWaitMs = 5000;

/// One key as the keyboard gives it: the key, the text it types and the modifiers held; or,
/// with a widget, a click of button at pos in that widget.
struct Stroke {
  Qt::Key key;
  QString text;
  Qt::KeyboardModifiers mods = Qt::NoModifier;
  QWidget* clicked = nullptr;
  QPoint pos;
  Qt::MouseButton button = Qt::LeftButton;
};

/// The strokes that type text; '\n' is Enter, '^' Home.
std::vector<Stroke> Strokes(const char* text) {
  std::vector<Stroke> strokes;
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c == '\n') strokes.push_back({Qt::Key_Return, QStringLiteral("\r")});
    else if (*c == '^') strokes.push_back({Qt::Key_Home, QString()});
    else strokes.push_back({static_cast<Qt::Key>(QChar(*c).toUpper().unicode()), QString(QChar(*c))});
  }
  return strokes;
}
/// A shortcut key: Ctrl and the letter.
Stroke Ctrl(char letter) {
  return {static_cast<Qt::Key>(QChar(letter).toUpper().unicode()), QString(QChar(letter - 'a' + 1)), Qt::ControlModifier};
}
/// A click of button at pos in widget.
Stroke Click(QWidget* widget, QPoint pos, Qt::MouseButton button = Qt::LeftButton) {
  return {Qt::Key_unknown, {}, Qt::NoModifier, widget, pos, button};
}
/// Strokes one after the other.
std::vector<Stroke> operator+(std::vector<Stroke> a, const std::vector<Stroke>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
std::vector<Stroke> operator+(std::vector<Stroke> a, const Stroke& b) {
  a.push_back(b);
  return a;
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
  /// A fast typist on a real desktop: every key and click is queued before the first is
  /// delivered, and the window system sends each to the main window, the keys as the window
  /// system's own events (shortcuts included), the clicks where the widget lies then.
  void Burst(const std::vector<Stroke>& strokes) {
    QWindow* main = form->windowHandle();
    std::size_t delivered = 0;
    for (const Stroke& s : strokes) {
      QMetaObject::invokeMethod(qApp, [this, s, main, &delivered] {
        if (s.clicked != nullptr) {
          QTest::mouseClick(main, s.button, {}, s.clicked->mapTo(form.get(), s.pos));
        } else {
          qt_handleKeyEvent(main, QEvent::KeyPress, s.key, s.mods, s.text);
          qt_handleKeyEvent(main, QEvent::KeyRelease, s.key, s.mods, s.text);
        }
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

  ScopedSettings settings;  // the main window loads the settings file
  ScriptedUi ui;
  UiInstall install{ui};
  TempFolder home;
  std::unique_ptr<TOrvelForm> form;
  MdiDrawingWindow* window = nullptr;
  DrawingWindow* view = nullptr;
  int lost = 0;
};

// A typed value keeps its first key whatever the timing: "50,30" Enter "25" Enter draws the
// circle at (50,30) of radius 25, typed as one burst and typed key by key (a dialog that
// selected the key that opened it as it showed would let the next key replace it: (0,30) r 5).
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

// Keys the window system sends to the main window at any speed reach the value input in
// order: the key that opens it puts the keyboard into it at once, inside the main window, and
// Enter gives it back to the drawing ("120,80" came out as "10,80" while the dialog was a
// window of its own that the desktop focused a moment later).
TEST_F(TypingQt, KeysTheWindowSystemSendsToTheMainWindowReachTheValueInputInOrder) {
  Start();
  TInputDlg* dialog = form->Widgets()->InputDlg();
  ClickCommandButton(kCircle);
  const std::int32_t before = drawing().Count();
  Burst(Strokes("50,30\n25\n"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return drawing().Count() > before && !dialog->isVisible(); }, kWaitMs));
  ExpectTheTypedCircle(before, "every key to the main window");
  EXPECT_EQ(dialog->window(), form.get());
  EXPECT_EQ(QApplication::focusWidget(), view);
}

// A click right after a value's Enter acts after the value: the circle's centre typed and a
// right click on the drawing at once give the circle at the typed centre through the click
// (taken first, the click would become the centre and the typed centre be lost), and a click
// on the 3点円 button starts that command afresh after the centre went to the circle (the
// typed point must not become its first point).
TEST_F(TypingQt, AClickRightAfterAValuesEnterActsAfterTheValue) {
  Start();
  ClickCommandButton(kCircle);
  const std::int32_t before = drawing().Count();
  const QPoint at = Px(60, 30);
  Burst(Strokes("50,30\n") + Click(view, at, Qt::RightButton));
  ASSERT_EQ(drawing().Count(), before + 1);
  const EntityGeometry& g = drawing().Geometry(before);
  const WorldPoint click = ScreenToWorldSnapped(view->form().transform(), at.x(), at.y());
  EXPECT_DOUBLE_EQ(g.D(0), 50.0);
  EXPECT_DOUBLE_EQ(g.D(1), 30.0);
  EXPECT_NEAR(g.D(2), std::hypot(click.x - 50, click.y - 30), 1e-9);

  ClickCommandButton(kCircle);
  QToolButton* threePoints = form->Widgets()->CommandButtonWidget(kThreePointCircle);
  Burst(Strokes("120,80\n") + Click(threePoints, threePoints->rect().center()) + Strokes("0,0\n20,0\n10,10\n"));
  ASSERT_EQ(drawing().Count(), before + 2);
  const EntityGeometry& c = drawing().Geometry(before + 1);
  EXPECT_EQ(window->Form().session().commandCode, kThreePointCircle);
  EXPECT_NEAR(c.D(0), 10.0, 1e-9);
  EXPECT_NEAR(c.D(1), 0.0, 1e-9);
  EXPECT_NEAR(c.D(2), 10.0, 1e-9);
}

// Shortcuts typed right after a value act after it: Ctrl+S saves the drawing with the circle
// just typed, Ctrl+Z undoes the point just typed (keys handed on by a router never reached the
// menu items' shortcuts).
TEST_F(TypingQt, ShortcutsRightAfterAValueActAfterIt) {
  Start();
  // A new drawing is saved under its caption in the drawing folder.
  std::filesystem::create_directories(home.Path() + "/DRAW");
  const std::string path = home.Path() + "/DRAW/UNTITLE1.DG4";
  ClickCommandButton(kCircle);
  Burst(Strokes("50,30\n25\n") + Ctrl('s'));
  ASSERT_EQ(drawing().Count(), 1);
  ASSERT_TRUE(std::filesystem::exists(path));
  EXPECT_FALSE(window->Modified());

  ClickCommandButton(kPoint);
  Burst(Strokes("30,40\n") + Ctrl('z'));
  ASSERT_EQ(drawing().Count(), 2);
  EXPECT_EQ(drawing().Header(1).Type(), kEntityPoint);
  EXPECT_TRUE(drawing().State(1).Erased());
  EXPECT_FALSE(drawing().State(0).Erased());
}

// Caret keys typed in the burst that opens the value input move the caret of what was typed
// so far, also when the window manager activates the main window in the middle of the burst:
// "ABC" Home "X" Enter at a note's text prompt writes "XABC" (the caret was put back at the end
// when the dialog window became active: "ABCX").
TEST_F(TypingQt, CaretKeysInTheOpeningBurstEditTheTypedText) {
  Start();
  ClickCommandButton(kNote);
  Burst(Strokes("10,10\n"));
  ASSERT_EQ(ui.StatusText(kPanelPrompt), "注記文字を入力してください。");
  const std::int32_t before = drawing().Count();
  Burst(Strokes("ABC^"));
  QApplication::setActiveWindow(nullptr);
  QApplication::setActiveWindow(form.get());
  Burst(Strokes("X\n"));
  ASSERT_EQ(drawing().Count(), before + 1);
  EXPECT_EQ(drawing().GetPoolString(drawing().Geometry(before).I(4)), "XABC");
}

// While the value input is open the rest of the program behaves as under a modal dialog: a
// click on a command button starts nothing (it beeps), the drawing takes no click, a menu
// item's shortcut does nothing; Esc closes it and the drawing has the keyboard again.
TEST_F(TypingQt, WhileTheValueInputIsOpenTheRestOfTheWindowTakesNoInput) {
  Start();
  ClickCommandButton(kCircle);
  TInputDlg* dialog = form->Widgets()->InputDlg();
  const int beeps = ui.Beeps();
  QToolButton* line = form->Widgets()->CommandButtonWidget(kTwoPointLine);
  Burst(Strokes("5") + Click(line, line->rect().center()) + Click(view, Px(20, 20), Qt::RightButton) + Ctrl('s'));
  ASSERT_TRUE(dialog->isVisible());
  EXPECT_EQ(window->Form().session().commandCode, kCircle);
  EXPECT_EQ(window->Form().session().step, 1);
  EXPECT_TRUE(ui.FileDialogs().empty());
  EXPECT_EQ(dialog->ComboBox()->currentText(), QStringLiteral("5"));
  EXPECT_GT(ui.Beeps(), beeps);
  Burst({Stroke{Qt::Key_Escape, {}}});
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(QApplication::focusWidget(), view);
}

// The drawing window has the keyboard when it is shown and whenever it is activated, without a
// click: a drawing opened before the window manager activated the main window (at start-up)
// has it once the window is activated, as has the drawing the MDI area activates (the MDI
// area gives it to the window's frame, where points typed at the start would be lost until
// something was clicked).
TEST_F(TypingQt, TheDrawingHasTheKeyboardWhenShownAndActivated) {
  Start();
  EXPECT_EQ(QApplication::focusWidget(), view);
  QApplication::setActiveWindow(nullptr);
  form->Core().FileNewItemClick();
  QApplication::processEvents();
  MdiDrawingWindow* second = form->ActiveDrawingWindow();
  ASSERT_NE(second, window);
  QApplication::setActiveWindow(form.get());
  EXPECT_EQ(QApplication::focusWidget(), &second->View());
  form->MdiArea()->setActiveSubWindow(window);
  EXPECT_EQ(QApplication::focusWidget(), view);
  QApplication::setActiveWindow(nullptr);
  QApplication::setActiveWindow(form.get());
  EXPECT_EQ(QApplication::focusWidget(), view);
  const std::int32_t before = drawing().Count();
  Burst(Strokes("10,20\n"));
  EXPECT_EQ(drawing().Count(), before + 1);
}

// After a click on a command button the drawing keeps the keys and takes the next click: the
// next typed number opens the value-input dialog with that number in it, and ２点線 then clicks
// at A and B draws the line A→B (the button's scroll area took the focus, the next key went
// nowhere and the first click in the drawing only focused it).
TEST_F(TypingQt, AfterACommandButtonTheDrawingTakesTheNextKeyAndClick) {
  Start();
  ClickCommandButton(kCircle);
  TInputDlg* dialog = form->Widgets()->InputDlg();
  Deliver({Qt::Key_7, QStringLiteral("7")});
  ASSERT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->ComboBox()->currentText(), QStringLiteral("7"));
  dialog->reject();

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
  QInputMethodEvent commit;
  commit.setCommitString(QString::fromUtf8("部品"));
  QApplication::sendEvent(QApplication::focusWidget(), &commit);
  ASSERT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->ComboBox()->currentText(), QString::fromUtf8("部品"));
  QTest::keyClick(dialog->ComboBox()->lineEdit(), Qt::Key_Return);
  const std::int32_t note = drawing().Count() - 1;
  ASSERT_GE(note, 0);
  EXPECT_EQ(drawing().Header(note).Type(), kEntityLeaderNote);
  EXPECT_EQ(drawing().GetPoolString(drawing().Geometry(note).I(4)), "\x95\x94\x95\x69");
  // A question takes y and n as keys: the input method does not compose there.
  SetInputFlags(window->Form(), kInputYesNo);
  EXPECT_FALSE(imEnabled());
}

// Any key that carries printable text opens the value input with that text at a note's text
// prompt: Japanese from a Japanese keyboard layout or an input method that sends it as keys
// (taking single-byte characters alone would open nothing), the full-width digit of a number,
// a single-byte character, and a letter the drawing's code page lacks, which Enter then
// refuses as typing it into the dialog does (opened as "?", Enter would store "?").
TEST_F(TypingQt, AKeyCarryingTextOpensTheValueInputWithIt) {
  Start();
  ClickCommandButton(0x502);
  for (const QPoint p : {Px(10, 10), Px(40, 30)}) {
    QTest::mouseMove(view, p);
    QTest::mouseClick(view, Qt::RightButton, {}, p);
  }
  ASSERT_EQ(ui.StatusText(kPanelPrompt), "注記文字を入力してください。");
  TInputDlg* dialog = form->Widgets()->InputDlg();
  for (const char* text : {"部", "あ", "１", "A", "é"}) {
    Deliver({Qt::Key_unknown, QString::fromUtf8(text)});
    ASSERT_TRUE(dialog->isVisible()) << text;
    EXPECT_EQ(dialog->ComboBox()->currentText().toStdString(), text);
    if (std::string(text) != "é") dialog->reject();
  }
  const std::int32_t before = drawing().Count();
  QTest::keyClick(dialog->ComboBox()->lineEdit(), Qt::Key_Return);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->windowTitle().toStdString(), kUnconvertibleText);
  EXPECT_EQ(drawing().Count(), before);
  dialog->reject();
}

// 配置 opened by typing "S": the symbol-file dialog shows inside the main window with "S" in
// its file name box and the keyboard after it (the S must not be lost), and its Cancel gives the
// keyboard back to the drawing.
TEST_F(TypingQt, ASymbolDialogOpenedByAKeyStartsWithTheKey) {
  QtUi qtUi;
  UiInstall program(qtUi);
  Start();
  form->ConnectUi(qtUi);
  Settings.NonSymbolDialog = false;
  Settings.SymbolFolder = home.Path();
  ClickCommandButton(0x300);
  ASSERT_EQ(qtUi.StatusText(kPanelPrompt), "配置シンボル名を入力して下さい。");
  Burst(Strokes("S"));
  QDialog* dialog = InWindowDialogShown();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->window(), form.get());
  auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->text(), QStringLiteral("S"));
  EXPECT_EQ(QApplication::focusWidget(), name);
  EXPECT_EQ(name->cursorPosition(), 1);
  EXPECT_FALSE(name->hasSelectedText());
  Burst({Stroke{Qt::Key_Escape, {}}});
  EXPECT_EQ(InWindowDialogShown(), nullptr);
  EXPECT_EQ(QApplication::focusWidget(), view);
  EXPECT_EQ(window->Form().session().commandCode, 0x300);
}

// At a yes/no question only y and n do anything: a Japanese key opens no value input (it opened
// a 数値入力 that only Esc left), as other letters open none.
TEST_F(TypingQt, AJapaneseKeyAtAYesNoQuestionOpensNothing) {
  Start();
  SetInputFlags(window->Form(), kInputYesNo);
  TInputDlg* dialog = form->Widgets()->InputDlg();
  for (const char* text : {"あ", "a"}) {
    Deliver({Qt::Key_unknown, QString::fromUtf8(text)});
    EXPECT_FALSE(dialog->isVisible()) << text;
  }
  Deliver({Qt::Key_Zenkaku_Hankaku, QString()});
  EXPECT_FALSE(dialog->isVisible());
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
