// The drawing window as the program shows it — render's drawing widget inside an MDI window of
// the main window, under the offscreen Qt platform: a drawing opened from the command line is
// drawn fitted to the window, and real Qt mouse, wheel and key events sent to the widget give
// the command's events, picks, snaps, pans, zooms, view operations, the grid dialog and undo.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QInputMethodEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

#include "../support/ScopedSettings.h"
#include "FakeShell.h"
#include "QtTestApp.h"
#include "app/qt/MainWindowWidgets.h"
#include "app/qt/MdiDrawingWindow.h"
#include "app/qt/TOrvelForm.h"
#include "commands/LinePageCommands.h"
#include "document/CommandFramework.h"
#include "document/DrawingFile.h"
#include "document/RunState.h"
#include "document/UndoJournal.h"
#include "platform/NumberFormat.h"
#include "platform/ProgramFolder.h"
#include "platform/Settings.h"
#include "platform/qt/InWindowDialog.h"

namespace orvel {
namespace drawing_window_qt_test {

using testing::App;
using testing::TempFolder;
using testing::UiInstall;

constexpr std::int32_t kTestCode = 0x100;

// Every event the test command was handed, with the point and text it carried and the
// picked entity of it.
struct Received {
  int event;
  Point2 cursor;
  int picked;
  std::string text;
};
std::vector<Received> g_received;

void TestCommand(TChildForm& w, const CommandEvent& event) {
  CommandSession& s = w.session();
  g_received.push_back({event.kind, event.point, event.pickedEntity, event.text});
  if (s.step == 0) {
    SetPrompt(w, "始点を入力して下さい。");
    SetPickMask(w, kPickLines);
    SetInputFlags(w, kInputPair | kInputRightClick | kInputIntersection);
    s.step = 1;
  }
}

// A step that asks for a symbol file (or a typed text).
void SymbolFileCommand(TChildForm& w, const CommandEvent& event) {
  g_received.push_back({event.kind, event.point, event.pickedEntity, event.text});
  SetPrompt(w, "シンボルファイルを選択して下さい。");
  SetInputFlags(w, kInputText | kInputSymbolFile);
}

class DrawingWindowQt : public ::testing::Test {
 protected:
  DrawingWindowQt() {
    App();
    SetProgramFolder(home.Path());
    g_received.clear();
  }
  ~DrawingWindowQt() override { form.reset(); }

  /// Opens a drawing of three horizontal lines (y 0, 50, 100) and one vertical (x 50) from
  /// the command line, and starts the test command in its window.
  void Start() {
    Drawing d(DrawingLimits::FromMemory(1000));
    ASSERT_TRUE(d.Allocate());
    d.Reset();
    for (double y : {0.0, 50.0, 100.0}) d.AddLine(false, 0, y, 200, y);
    d.AddLine(false, 50, -20, 50, 120);
    const auto bytes = EncodeDrawing(d);
    const std::string path = home.Write("lines.DG4", std::string(bytes.begin(), bytes.end()));
    form = std::make_unique<TOrvelForm>(ProgramFolder(), path);
    form->show();
    QApplication::setActiveWindow(form.get());
    QApplication::processEvents();
    ASSERT_EQ(form->Windows().size(), 1u);
    window = static_cast<MdiDrawingWindow*>(form->Windows()[0]);
    view = &window->View();
    StartCommand(window->Form(), kTestCode);
    g_received.clear();
  }
  QPoint Px(double x, double y) const {
    const ScreenPoint p = WorldToScreen(view->view().view, x, y);
    return {TruncPixel(p.x), TruncPixel(p.y)};
  }
  void Mouse(QEvent::Type type, Qt::MouseButton button, QPoint p,
             Qt::KeyboardModifiers mods = Qt::NoModifier, Qt::MouseButtons held = Qt::NoButton) {
    QMouseEvent e(type, QPointF(p), QPointF(view->mapToGlobal(p)), button,
                  held | (type == QEvent::MouseButtonPress ? button : Qt::NoButton), mods);
    QApplication::sendEvent(view, &e);
  }
  void Press(Qt::MouseButton button, QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    Mouse(QEvent::MouseButtonPress, button, p, mods);
    Mouse(QEvent::MouseButtonRelease, button, p, mods);
  }
  void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent e(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(view, &e);
  }
  /// The window picture's colour at a pixel, as a ColorRef.
  ColorRef PictureAt(QPoint p) const {
    const QRgb c = view->picture().pixel(p);
    return MakeColorRef(qRed(c), qGreen(c), qBlue(c));
  }
  bool LineShownNear(QPoint p) const {
    for (int dy = -1; dy <= 1; ++dy)
      if (PictureAt(p + QPoint(0, dy)) != form->Render().penColors[kPenScreen]) return true;
    return false;
  }
  /// Makes the main window the active one and gives the drawing the keyboard focus the way a
  /// user does: a first click.
  void Focus() {
    form->activateWindow();
    QApplication::setActiveWindow(form.get());
    QApplication::processEvents();
    ASSERT_TRUE(form->isActiveWindow());
    if (!view->hasFocus()) Press(Qt::LeftButton, QPoint(5, 5));
    QApplication::processEvents();
    ASSERT_TRUE(view->hasFocus());
    g_received.clear();
  }

  ScopedSettings settings;
  ScopedStepFunction testStep{kTestCode, &TestCommand};
  ScriptedUi ui;
  UiInstall install{ui};
  TempFolder home;
  std::unique_ptr<TOrvelForm> form;
  MdiDrawingWindow* window = nullptr;
  DrawingWindow* view = nullptr;
};

TEST_F(DrawingWindowQt, TheOpenedDrawingIsShownFittedInItsMdiWindow) {
  Start();
  EXPECT_EQ(window->widget(), view);  // the widget of the MDI window
  const QSize size = view->size();
  EXPECT_EQ(view->picture().size(), size);
  // The paper frame (A4 portrait, 212.5 × 299.5 with its margin) widened by the vertical line
  // down to y -20 fills the window, centred: the box centre lies at the window centre, two
  // pixels higher.
  const QPoint centre = Px(212.5 / 2, (299.5 - 20) / 2);
  EXPECT_NEAR(centre.x(), size.width() / 2, 2);
  EXPECT_NEAR(centre.y(), size.height() / 2 - 2, 2);
  // The lines are on the picture, the empty space beside them is not.
  EXPECT_TRUE(LineShownNear(Px(150, 50)));
  EXPECT_TRUE(LineShownNear(Px(100, 0)));
  EXPECT_FALSE(LineShownNear(Px(150, 25)));
  EXPECT_EQ(ui.StatusText(kPanelScale), "S " + FormatFixedTrim(view->view().view.zoom, 5));
}

TEST_F(DrawingWindowQt, RealMouseEventsBecomeCommandEvents) {
  Start();
  Focus();
  // A left click near the middle line picks it.
  Press(Qt::LeftButton, Px(150, 50) + QPoint(0, 2));
  ASSERT_EQ(g_received.size(), 1u);
  EXPECT_EQ(g_received[0].event, kEventEntityPicked);
  EXPECT_EQ(g_received[0].picked, 1);
  // Ctrl+click near where the vertical line crosses it snaps to the crossing.
  Press(Qt::LeftButton, Px(50, 50) + QPoint(3, -2), Qt::ControlModifier);
  ASSERT_EQ(g_received.size(), 2u);
  EXPECT_EQ(g_received[1].event, kEventIntersection);
  EXPECT_NEAR(g_received[1].cursor.x, 50.0, 1e-9);
  EXPECT_NEAR(g_received[1].cursor.y, 50.0, 1e-9);
  // A right click takes the point of the last mouse move (Shift: not on the grid).
  const QPoint at = Px(120, 70);
  Mouse(QEvent::MouseMove, Qt::NoButton, at, Qt::ShiftModifier);
  Press(Qt::RightButton, at);
  ASSERT_EQ(g_received.size(), 3u);
  EXPECT_EQ(g_received[2].event, kEventRightClick);
  const WorldPoint exact = ScreenToWorld(view->view().view, at.x(), at.y());
  EXPECT_DOUBLE_EQ(g_received[2].cursor.x, exact.x);
  EXPECT_DOUBLE_EQ(g_received[2].cursor.y, exact.y);
}

// A right click in the drawing is the command's; the main window's background menu must not
// open over the drawing (it would take the mouse from the rubber band).
TEST_F(DrawingWindowQt, ARightClickInTheDrawingOpensNoMenu) {
  Start();
  Focus();
  const QPoint at = Px(120, 70);
  Press(Qt::RightButton, at);
  QContextMenuEvent menu(QContextMenuEvent::Mouse, at, view->mapToGlobal(at));
  QApplication::sendEvent(view, &menu);
  QApplication::processEvents();
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  ASSERT_EQ(g_received.size(), 1u);
  EXPECT_EQ(g_received[0].event, kEventRightClick);
}

// A curve cannot be a construction line: finishing one with that line type current makes the
// type dotted, and the main window's line-type buttons show it.
TEST_F(DrawingWindowQt, ACurveInConstructionLineTypeShowsTheDottedButtonPressed) {
  ScopedStepBindings bindings;
  Start();
  RegisterLinePageCommands();
  TheCurrentAttributes().lineType = kLineConstruction;
  auto* dotted = form->findChild<QToolButton*>("Dot");
  ASSERT_NE(dotted, nullptr);
  EXPECT_FALSE(dotted->isChecked());
  TChildForm& w = window->Form();
  StartCommand(w, 0x10B);
  for (const Point2 p : {Point2{0, 0}, Point2{10, 10}, Point2{20, 0}}) {
    w.session().cursorPoint = p;
    DispatchCommandEvent(w, kEventTyped);
  }
  DispatchCommandEvent(w, kEventEnd);
  EXPECT_EQ(TheCurrentAttributes().lineType, kLineDotted);
  EXPECT_TRUE(dotted->isChecked());
  TheCurrentAttributes() = CurrentAttributes{};
}

TEST_F(DrawingWindowQt, WheelMiddleDragAndKeysMoveTheView) {
  Start();
  Focus();
  ViewTransform& v = view->view().view;
  const double zoom = v.zoom;
  // Wheel away from the user: zoom in about the mouse.
  const QPoint at(150, 120);
  const WorldPoint under = ScreenToWorld(v, at.x(), at.y());
  QWheelEvent wheel(QPointF(at), QPointF(view->mapToGlobal(at)), QPoint(), QPoint(0, 120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(view, &wheel);
  EXPECT_EQ(ui.Beeps(), 0);  // the window is the active one
  EXPECT_DOUBLE_EQ(v.zoom, zoom * Settings.ZoomFac);
  const ScreenPoint after = WorldToScreen(v, under.x, under.y);
  EXPECT_LE(std::abs(TruncPixel(after.x) - at.x()), 1);
  EXPECT_LE(std::abs(TruncPixel(after.y) - at.y()), 1);
  // Middle drag pans by the mouse movement.
  const int panX = v.panX, panY = v.panY;
  Mouse(QEvent::MouseButtonPress, Qt::MiddleButton, QPoint(100, 100));
  Mouse(QEvent::MouseMove, Qt::NoButton, QPoint(130, 90), Qt::NoModifier, Qt::MiddleButton);
  Mouse(QEvent::MouseButtonRelease, Qt::MiddleButton, QPoint(130, 90));
  EXPECT_EQ(v.panX, panX + 30);
  EXPECT_EQ(v.panY, panY - 10);
  // Page Up zooms about the centre without a history entry; the arrows pan by ScrollFac; view
  // undo steps back through the history.
  Key(Qt::Key_PageUp);
  EXPECT_DOUBLE_EQ(v.zoom, zoom * Settings.ZoomFac * Settings.ZoomFac);
  const int zoomedPanY = v.panY;
  Key(Qt::Key_Up);
  EXPECT_EQ(v.panY, zoomedPanY + Settings.ScrollFac);
  window->Form().input().ViewUndo();
  EXPECT_EQ(v.panY, zoomedPanY);
  window->Form().input().ViewUndo();  // back before the middle drag
  EXPECT_EQ(v.panX, panX);
  EXPECT_EQ(v.panY, panY);
  EXPECT_DOUBLE_EQ(v.zoom, zoom * Settings.ZoomFac);
  EXPECT_TRUE(g_received.empty());  // nothing of this reached the command
}

TEST_F(DrawingWindowQt, TabCentresTheViewAndEscEndsAZoomWindow) {
  Start();
  Focus();
  Key(Qt::Key_Tab);
  ASSERT_EQ(window->Form().session().subModeCode, kSubModeViewCentre);
  const QPoint at = Px(150, 100);
  Mouse(QEvent::MouseMove, Qt::NoButton, at, Qt::ShiftModifier);
  const Point2 point = window->Form().session().cursorPoint;
  Press(Qt::RightButton, at);
  EXPECT_EQ(window->Form().session().subModeCode, kSubModeNone);
  const ScreenPoint centre = WorldToScreen(view->view().view, point.x, point.y);
  EXPECT_NEAR(centre.x, view->width() / 2, 1.0);
  EXPECT_NEAR(centre.y, view->height() / 2, 1.0);
  EXPECT_EQ(ui.StatusText(kPanelPrompt), "始点を入力して下さい。");

  Key(Qt::Key_Backtab, Qt::ShiftModifier);
  ASSERT_EQ(window->Form().session().subModeCode, kSubModeZoomWindow);
  Press(Qt::RightButton, at);
  Mouse(QEvent::MouseMove, Qt::NoButton, at + QPoint(40, 30));
  Key(Qt::Key_Escape);
  EXPECT_EQ(window->Form().session().subModeCode, kSubModeNone);
  EXPECT_EQ(view->view().rubber.subModeRubberBand(), 0);
  EXPECT_TRUE(g_received.empty());
}

TEST_F(DrawingWindowQt, AltLeftUndoesAndTheLineLeavesThePicture) {
  Start();
  Focus();
  TChildForm& f = window->Form();
  ResetUndoLog(f);
  const int line = f.drawing().AddLine(true, 0, 25, 200, 25);
  ASSERT_TRUE(LogUndo(f, kUndoAdded, line));
  CloseUndoGroup(f);
  const QPoint on = Px(150, 25);
  EXPECT_TRUE(LineShownNear(on));
  Key(Qt::Key_Alt, Qt::AltModifier);
  Key(Qt::Key_Left, Qt::AltModifier);
  EXPECT_TRUE(f.drawing().State(line).Erased());
  EXPECT_FALSE(LineShownNear(on));
  Key(Qt::Key_Alt, Qt::AltModifier);
  Key(Qt::Key_Right, Qt::AltModifier);
  EXPECT_FALSE(f.drawing().State(line).Erased());
  EXPECT_TRUE(LineShownNear(on));
}

// The grid dialog opens inside the main window and the operation waits for it; its OK ends
// the operation with the new grid.
TEST_F(DrawingWindowQt, TheGridOperationOpensTheDialogAndItsOkRedraws) {
  Start();
  EnterSubMode(window->Form(), kSubModeGrid);
  QDialog* dialog = InWindowDialogShown();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->window(), form.get());
  EXPECT_EQ(window->Form().session().subModeCode, kSubModeGrid);
  dialog->findChild<QComboBox*>("ComboBox1")->setEditText("20");
  dialog->findChild<QCheckBox*>("CheckBox1")->setChecked(true);
  dialog->findChild<QPushButton*>("OkBtn")->click();
  EXPECT_EQ(window->Form().session().subModeCode, kSubModeNone);
  EXPECT_DOUBLE_EQ(window->Form().Grid().pitch, 20.0);
  EXPECT_TRUE(window->Form().Grid().shown);
  EXPECT_EQ(ui.StatusText(kPanelGrid), "G 20");
}

// Switching to another drawing window empties the journal (it covers the active window only)
// and shows that window's own prompt; its command goes on where it was, so nothing reaches it.
TEST_F(DrawingWindowQt, SwitchingWindowsResetsTheJournalAndKeepsTheCommand) {
  Start();
  SetPrompt(window->Form(), "first window");
  form->Core().FileNewItemClick();
  QApplication::processEvents();
  ASSERT_EQ(form->Windows().size(), 2u);
  auto* second = static_cast<MdiDrawingWindow*>(form->Windows()[1]);
  EXPECT_EQ(form->MdiArea()->currentSubWindow(), second);
  EXPECT_EQ(ui.StatusText(kPanelPrompt), "始点を入力して下さい。");
  UndoLog& log = TheUndoLog();
  log.undoGroups = 4;
  g_received.clear();
  form->Activate(window);
  QApplication::processEvents();
  EXPECT_EQ(form->MdiArea()->currentSubWindow(), window);
  EXPECT_EQ(log.undoGroups, 0);
  EXPECT_TRUE(g_received.empty());
  EXPECT_EQ(window->Form().session().step, 1);
  EXPECT_EQ(ui.StatusText(kPanelPrompt), "first window");
}

TEST_F(DrawingWindowQt, TheKanjiKeyOpensTheValueInputAndATypedPairIsTakenFromTheLocalOrigin) {
  Start();
  Focus();
  LocalOrigin& origin = window->Form().drawing().Origin();
  origin = {true, 10, 10};
  TInputDlg* dialog = form->Widgets()->InputDlg();
  Key(Qt::Key_Zenkaku_Hankaku);
  ASSERT_TRUE(dialog->isVisible());
  EXPECT_TRUE(g_received.empty());
  dialog->ComboBox()->setEditText("30,40");
  dialog->ComboBoxEnter();
  ASSERT_EQ(g_received.size(), 1u);
  EXPECT_EQ(g_received[0].event, kEventTyped);
  EXPECT_DOUBLE_EQ(g_received[0].cursor.x, 40.0);
  EXPECT_DOUBLE_EQ(g_received[0].cursor.y, 50.0);
  // A printable key starts the dialog with its character; Esc cancels and nothing is sent.
  QKeyEvent seven(QEvent::KeyPress, Qt::Key_7, Qt::NoModifier, "7");
  QApplication::sendEvent(view, &seven);
  EXPECT_EQ(dialog->ComboBox()->currentText(), "7");
  QTest::keyClick(dialog->ComboBox()->lineEdit(), Qt::Key_Escape);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(g_received.size(), 1u);
}

// A step that asks for a symbol file gets event 7 only when a file was chosen in the
// symbol-file dialog, whether a key opened it (its file name then starts with that key, which
// must not be lost) or the value-input dialog's "..." button did; a cancelled dialog sends
// nothing.
TEST_F(DrawingWindowQt, TheSymbolFileDialogSendsAnEventOnlyForAChosenFile) {
  Start();
  ScopedStepFunction symbolStep{kTestCode, &SymbolFileCommand};
  StartCommand(window->Form(), kTestCode);
  Focus();
  Settings.SymbolFolder = home.Path() + "/SYMBOL";
  TInputDlg* dialog = form->Widgets()->InputDlg();
  struct Case {
    const char* name;
    bool throughValueInput;  // the NonSymbolDialog setting: keys open the value input
    std::optional<std::string> chosen;
  };
  const Case cases[] = {
      {"key, chosen", false, home.Path() + "/SYMBOL/BOLT.QMS"},
      {"key, cancelled", false, std::nullopt},
      {"button, chosen", true, home.Path() + "/SYMBOL/NUT.QMS"},
      {"button, cancelled", true, std::nullopt},
  };
  for (const Case& c : cases) {
    Settings.NonSymbolDialog = c.throughValueInput;
    g_received.clear();
    const std::size_t dialogs = ui.FileDialogs().size();
    ui.QueueFile(c.chosen);
    QKeyEvent a(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QApplication::sendEvent(view, &a);
    const bool valueInputShown = dialog->isVisible();
    if (valueInputShown) dialog->FileOpenButton()->click();
    EXPECT_EQ(valueInputShown, c.throughValueInput) << c.name;
    ASSERT_EQ(ui.FileDialogs().size(), dialogs + 1) << c.name;
    const FileDialogRequest& request = ui.FileDialogs().back().request;
    EXPECT_EQ(request.filter, "オルベルシンボル形式(*.QMS)|*.QMS") << c.name;
    EXPECT_EQ(request.defaultExtension, "QMS") << c.name;
    EXPECT_EQ(request.initialFolder, Settings.SymbolFolder) << c.name;
    EXPECT_EQ(request.preview, FilePreview::Drawing) << c.name;
    EXPECT_EQ(request.fileName, c.throughValueInput ? "" : "a") << c.name;
    if (c.chosen) {
      ASSERT_EQ(g_received.size(), 1u) << c.name;
      EXPECT_EQ(g_received[0].event, kEventFileChosen) << c.name;
      EXPECT_EQ(g_received[0].text, *c.chosen) << c.name;
    } else {
      EXPECT_TRUE(g_received.empty()) << c.name;
    }
  }
  EXPECT_EQ(ui.PendingAnswers(), 0u);
}

// A new or opened drawing window lies wholly inside the MDI area at the main window's default
// size, side by side with the others, and its paper is fitted to the size the window has once
// shown: no edge of the paper is cut off and no scroll bar appears.
TEST_F(DrawingWindowQt, NewAndOpenedWindowsFitTheAreaAndTheirPaperFitsThem) {
  for (const bool maximised : {false, true}) {
    home.Write("Orvel6.ini", maximised ? "[CONFIG]\r\nMaxChildWindow=1\r\n" : "");
    Start();
    form->Core().FileNewItemClick();
    form->Core().FileNewItemClick();
    QApplication::processEvents();
    ASSERT_EQ(form->Windows().size(), 3u);
    const QRect area = form->MdiArea()->viewport()->rect();
    for (ShellWindow* shell : form->Windows()) {
      auto* sub = static_cast<MdiDrawingWindow*>(shell);
      const std::string name = sub->Caption() + (maximised ? " maximised" : "");
      EXPECT_TRUE(area.contains(sub->geometry())) << name;
      DrawingWindow& v = sub->View();
      EXPECT_EQ(v.picture().size(), v.size()) << name;
      // Only the active window stays maximised; the others go back to their own size and
      // keep their view, as a resize does.
      if (maximised && sub != form->MdiArea()->activeSubWindow()) continue;
      EXPECT_EQ(sub->isMaximized(), maximised) << name;
      // The picture is of the fitted view: drawing it again changes no pixel.
      const QImage picture = v.picture().copy();
      v.Redraw();
      EXPECT_TRUE(v.picture() == picture) << name;
      // Fitting again at the size the window has now changes nothing.
      const ViewTransform shown = v.view().view;
      sub->Form().ZoomExtents();
      EXPECT_EQ(v.view().view.zoom, shown.zoom) << name;
      EXPECT_EQ(v.view().view.panX, shown.panX) << name;
      EXPECT_EQ(v.view().view.panY, shown.panY) << name;
    }
    form.reset();
  }
}

// Japanese text arrives from the desktop's input method as a committed string in the value
// input; it reaches the step as CP932 bytes. A character Shift-JIS cannot hold keeps the dialog
// open with the reason in its caption and reaches nothing.
TEST_F(DrawingWindowQt, TextFromTheInputMethodReachesTheStepAsCp932) {
  Start();
  Focus();
  SetInputFlags(window->Form(), kInputText | kInputAbsolutePair);
  TInputDlg* dialog = form->Widgets()->InputDlg();
  auto commit = [dialog](const QString& text) {
    QInputMethodEvent e;
    e.setCommitString(text);
    QApplication::sendEvent(dialog->ComboBox()->lineEdit(), &e);
    dialog->ComboBoxEnter();
  };
  Key(Qt::Key_Zenkaku_Hankaku);
  ASSERT_TRUE(dialog->isVisible());
  commit(QString::fromUtf8("\xF0\x9F\x94\xA9"));  // an emoji
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->windowTitle().toStdString(), kUnconvertibleText);
  EXPECT_TRUE(g_received.empty());
  dialog->ComboBox()->clearEditText();
  commit(QString::fromUtf8("部品Ａ"));
  ASSERT_EQ(g_received.size(), 1u);
  EXPECT_EQ(g_received[0].event, kEventTyped);
  EXPECT_EQ(g_received[0].text, "\x95\x94\x95\x69\x82\x60");
}

}  // namespace drawing_window_qt_test
}  // namespace orvel
