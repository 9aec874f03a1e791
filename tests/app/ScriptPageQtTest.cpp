// The Script page inside the real main window under the offscreen Qt platform: F8 and F9 only
// on the Script page, a run that locks the menus and page controls while the stop button stays
// live, the script window shown after a failed run, Writeln reaching the editor pane, the script
// buttons of the selector, a run stopped when another drawing window becomes active, and values
// typed faster than the script's input boxes open, each reaching its own box.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QWindow>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <filesystem>
#include <fstream>

#include "../document/RecordingUi.h"
#include "../support/ScopedSettings.h"
#include "FakeShell.h"
#include "PagesFixture.h"
#include "QtTestApp.h"
#include "app/RunFlags.h"
#include "app/qt/MainWindowWidgets.h"
#include "app/qt/MdiDrawingWindow.h"
#include "app/qt/ScriptPage.h"
#include "app/qt/TOrvelForm.h"
#include "document/EntityRecords.h"
#include "platform/ProgramFolder.h"
#include "platform/qt/InWindowDialog.h"
#include "script/qt/TScriptDlg.h"

namespace orvel::pagestest {
namespace script_page_qt_test {

class ScriptPageQt : public ::testing::Test {
 protected:
  ScriptPageQt() {
    orvel::testing::App();
    SetProgramFolder(home.Path());
    std::filesystem::create_directories(std::filesystem::path(home.Path()) / "Script");
    PagesTest::ResetRecords();
    form = std::make_unique<TOrvelForm>(ProgramFolder(), std::nullopt);
    form->show();
    QApplication::processEvents();
    w = form->Widgets();
    page = w->Script();
  }
  ~ScriptPageQt() override {
    form.reset();
    PagesTest::ResetRecords();
  }
  TChildForm& OpenWindow() {
    form->Core().FileNewItemClick();
    QApplication::processEvents();
    EXPECT_NE(form->ActiveDrawingWindow(), nullptr);
    return form->ActiveDrawingWindow()->Form();
  }
  QToolButton* Button(const char* name) {
    auto* b = w->Pager()->findChild<QToolButton*>(QString::fromLatin1(name));
    EXPECT_NE(b, nullptr) << name;
    return b;
  }
  void Trigger(const char* action) {
    QAction* a = w->Action(action);
    ASSERT_NE(a, nullptr) << action;
    a->trigger();
  }
  void SetScript(const char* text) { page->Dialog()->Editor()->setPlainText(QString::fromUtf8(text)); }
  std::string WriteScript(const char* name, const char* text) {
    const std::string path = home.Path() + "/Script/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  bool MenuEnabled(const char* name) { return form->findChild<QMenu*>(QString::fromLatin1(name))->menuAction()->isEnabled(); }
  /// A run goes on between the events of the event loop: true once it has ended.
  bool RunEnded() {
    return QTest::qWaitFor([this] { return !page->ScriptRunning(); }, 5000);
  }

  ScopedSettings settings;  // the main window loads the settings file
  ScriptedUi ui;
  orvel::testing::UiInstall install{ui};
  orvel::testing::TempFolder home;
  std::unique_ptr<TOrvelForm> form;
  MainWindowWidgets* w = nullptr;
  ScriptPage* page = nullptr;
};

TEST_F(ScriptPageQt, RunAndWindowKeysActOnlyOnTheScriptPageWithADrawingWindow) {
  SetScript("begin Line(0, 0, 10, 0); end.");
  Trigger("AcScriptRun");
  EXPECT_EQ(ui.Beeps(), 0) << "no drawing window: nothing happens";
  TChildForm& f = OpenWindow();
  Trigger("AcScriptRun");
  EXPECT_EQ(ui.Beeps(), 1) << "the Line page is shown";
  bool shown = false;
  QTimer::singleShot(0, page->Dialog(), [&] { shown = page->Dialog()->isVisible(); page->Dialog()->reject(); });
  Trigger("AcScriptWindow");
  QApplication::processEvents();
  EXPECT_FALSE(shown) << "F8 on the Line page";
  EXPECT_EQ(f.drawing().Count(), 0);

  w->Pager()->setCurrentIndex(kScriptPage);
  QTimer::singleShot(0, page->Dialog(), [&] { shown = page->Dialog()->isVisible(); page->Dialog()->reject(); });
  Trigger("AcScriptWindow");
  QApplication::processEvents();  // it opened inside the main window and returned at once
  EXPECT_TRUE(shown);
  SetScript("");
  Trigger("AcScriptRun");
  EXPECT_EQ(ui.Beeps(), 2) << "an empty script";
  SetScript("begin Line(0, 0, 10, 0); Line(10, 0, 10, 10); end.");
  Trigger("AcScriptRun");
  EXPECT_TRUE(RunEnded());
  EXPECT_EQ(f.drawing().Count(), 2);
  EXPECT_EQ(page->Dialog()->StatusText(), QStringLiteral(" 正常終了"));
}

TEST_F(ScriptPageQt, ARunLocksTheMenusAndControlsAndTheStopButtonEndsIt) {
  OpenWindow();
  w->Pager()->setCurrentIndex(kScriptPage);
  SetScript("var i: Integer; begin i := 0; while True do i := i + 1; end.");
  bool fileMenu = true, editMenu = true, runBtn = true, selector = true, stopBtn = false, running = false;
  QTimer::singleShot(50, form.get(), [&] {
    fileMenu = MenuEnabled("FileMenu");
    editMenu = MenuEnabled("EditMenu");
    runBtn = Button("ScriptRunBtn")->isEnabled();
    selector = page->Selector()->isEnabled();
    stopBtn = Button("ScriptStopBtn")->isEnabled();
    running = TheRunFlags().scriptRunning;
    Button("ScriptStopBtn")->click();
  });
  Button("ScriptRunBtn")->click();
  EXPECT_TRUE(RunEnded());
  EXPECT_FALSE(fileMenu);
  EXPECT_FALSE(editMenu);
  EXPECT_FALSE(runBtn);
  EXPECT_FALSE(selector);
  EXPECT_TRUE(stopBtn);
  EXPECT_TRUE(running);
  EXPECT_EQ(page->Dialog()->StatusText(), QStringLiteral(" ユーザーによる停止"));
  EXPECT_TRUE(MenuEnabled("FileMenu"));
  EXPECT_TRUE(MenuEnabled("ViewMenu"));
  EXPECT_TRUE(Button("ScriptRunBtn")->isEnabled());
  EXPECT_TRUE(page->Selector()->isEnabled());
  EXPECT_FALSE(TheRunFlags().scriptRunning);
}

TEST_F(ScriptPageQt, ANewDrawingWindowActivatedDuringARunStopsIt) {
  OpenWindow();
  w->Pager()->setCurrentIndex(kScriptPage);
  SetScript("var i: Integer; begin i := 0; while True do i := i + 1; end.");
  QTimer::singleShot(50, form.get(), [&] { form->Core().FileNewItemClick(); });
  QTimer::singleShot(3000, form.get(), [&] { page->StopScript(); });  // a failing test still ends
  Trigger("AcScriptRun");
  EXPECT_TRUE(RunEnded());
  EXPECT_EQ(page->Dialog()->StatusText(), QStringLiteral(" ユーザーによる停止"));
}

TEST_F(ScriptPageQt, AFailedRunShowsTheScriptWindowAndWritelnReachesTheEditorPane) {
  OpenWindow();
  w->Pager()->setCurrentIndex(kScriptPage);
  SetScript("begin InitEditor('T'); Writeln('first'); Writeln('second') end.");
  Trigger("AcScriptRun");
  EXPECT_TRUE(RunEnded());
  auto* editor = form->findChild<QPlainTextEdit*>(QStringLiteral("Editor"));
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->toPlainText(), QStringLiteral("first\nsecond"));

  SetScript("begin Line(0, 0 end.");
  bool shown = false;
  QTimer::singleShot(0, page->Dialog(), [&] { shown = page->Dialog()->isVisible(); page->Dialog()->reject(); });
  Trigger("AcScriptRun");
  EXPECT_TRUE(RunEnded());
  EXPECT_TRUE(QTest::qWaitFor([&] { return shown; }, 5000));
  EXPECT_TRUE(MenuEnabled("ToolMenu")) << "unlocked after a failure too";
}

TEST_F(ScriptPageQt, ScriptButtonsCheckTheirPathAndAskBeforeDiscardingAnEdit) {
  TChildForm& f = OpenWindow();
  w->Pager()->setCurrentIndex(kScriptPage);
  const std::string good = WriteScript("LINE.PAS", "begin Line(0, 0, 10, 0); end.");
  const std::string text = WriteScript("A.TXT", "begin Line(0, 0, 10, 0); end.");
  std::vector<ScriptButton> buttons(3);
  buttons[0].path = text;
  buttons[1].path = home.Path() + "/Script/GONE.pas";
  buttons[2].path = good;
  page->SetButtons(buttons);
  page->ScriptSelectorSelect(0);
  page->ScriptSelectorSelect(1);
  EXPECT_EQ(ui.Beeps(), 2) << "not a .pas path, then a missing file";
  EXPECT_EQ(f.drawing().Count(), 0);

  SetScript("begin end.");
  page->Dialog()->Editor()->document()->setModified(true);
  ui.QueueAnswer(MsgResult::Cancel);
  page->ScriptSelectorSelect(2);
  EXPECT_EQ(orvel::testing::Texts(ui), std::vector<std::string>{"ファイルが編集されていますが、破棄しますか。"});
  EXPECT_EQ(page->Dialog()->Editor()->toPlainText(), QStringLiteral("begin end."));

  ui.QueueAnswer(MsgResult::Ok);
  page->ScriptSelectorSelect(2);
  EXPECT_TRUE(RunEnded());
  EXPECT_FALSE(page->Dialog()->EditorModified());
  EXPECT_EQ(f.drawing().Count(), 1) << "loaded and run";
}

// The script window opens inside the main window, within it also when the main window is
// smaller than the script window (its editor scrolls), and Enter there is a new line of the
// script, not a button; the rest of the main window takes no input until it closes.
TEST_F(ScriptPageQt, TheScriptWindowOpensInsideTheMainWindowAndFitsIt) {
  OpenWindow();
  w->Pager()->setCurrentIndex(kScriptPage);
  for (const QSize size : {QSize(1024, 768), QSize(560, 420)}) {
    SCOPED_TRACE(size.width());
    form->resize(size);
    QApplication::processEvents();
    Trigger("AcScriptWindow");
    ASSERT_EQ(InWindowDialogShown(), page->Dialog());
    QWidget* frame = page->Dialog()->parentWidget();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->parentWidget(), form.get());
    EXPECT_TRUE(form->rect().contains(frame->geometry())) << "frame " << frame->width() << "x" << frame->height()
                                                          << " in " << form->width() << "x" << form->height();
    QPlainTextEdit* editor = page->Dialog()->Editor();
    editor->setFocus();
    editor->setPlainText(QStringLiteral("begin"));
    editor->moveCursor(QTextCursor::End);
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(editor->document()->blockCount(), 2) << "Enter is a new line";
    EXPECT_TRUE(page->Dialog()->isVisible());
    page->Dialog()->reject();
    EXPECT_EQ(InWindowDialogShown(), nullptr);
    EXPECT_FALSE(page->Dialog()->isVisible());
  }
}

// A script button over an edited script asks before discarding the edit; the answer, given
// after other events, loads and runs the button's script (OK) or keeps the edit (Cancel).
TEST_F(ScriptPageQt, AScriptButtonsDiscardQuestionAnsweredLater) {
  TChildForm& f = OpenWindow();
  w->Pager()->setCurrentIndex(kScriptPage);
  std::vector<ScriptButton> buttons(1);
  buttons[0].path = WriteScript("LINE.PAS", "begin Line(0, 0, 10, 0); end.");
  page->SetButtons(buttons);
  test::RecordingUi later;
  later.answerLater = true;
  for (const MsgResult answer : {MsgResult::Cancel, MsgResult::Ok}) {
    SCOPED_TRACE(static_cast<int>(answer));
    SetScript("begin end.");
    page->Dialog()->Editor()->document()->setModified(true);
    page->ScriptSelectorSelect(0);
    ASSERT_EQ(later.pending.size(), 1u);
    EXPECT_EQ(later.pending.front().first.text, "ファイルが編集されていますが、破棄しますか。");
    EXPECT_EQ(later.pending.front().first.caption, " Korvitan System Message");
    EXPECT_EQ(later.pending.front().first.buttons, MsgButtons::OkCancel);
    QApplication::processEvents();
    EXPECT_EQ(page->Dialog()->Editor()->toPlainText(), QStringLiteral("begin end.")) << "nothing before the answer";
    EXPECT_FALSE(page->ScriptRunning());
    later.AnswerPending(answer);
    EXPECT_TRUE(RunEnded());
  }
  EXPECT_FALSE(page->Dialog()->EditorModified());
  EXPECT_EQ(f.drawing().Count(), 1) << "loaded and run once, on OK";
}

// Every key typed while the script asks is handed out in its turn to the box that asks then:
// with the run waiting in an event loop of its own inside each box, the keys typed in the same
// moment as a box's Enter were handed out inside that loop before the next box opened, and
// went to the drawing (111, 22, 0 instead of 111, 222, 333).
TEST_F(ScriptPageQt, KeysTypedAtOnceReachTheInputBoxesInTurn) {
  TChildForm& f = OpenWindow();
  form->activateWindow();
  QApplication::setActiveWindow(form.get());
  ASSERT_TRUE(QTest::qWaitFor([this] { return form->isActiveWindow(); }, 5000));
  w->Pager()->setCurrentIndex(kScriptPage);
  SetScript("var a, b, c: Double;\nbegin\n  InputFloat('a', a); InputFloat('b', b); InputFloat('c', c);\n"
            "  Line(a, b, c, 0);\nend.");
  // A fast typist: every key is queued before the first is delivered, and each goes where the
  // window system sends it when it is delivered, to the focus object of the focus window.
  int delivered = 0;
  const QString typed = QStringLiteral("111\r222\r333\r");
  for (const QChar ch : typed) {
    QMetaObject::invokeMethod(qApp, [ch, &delivered] {
      ++delivered;
      QWindow* focus = QGuiApplication::focusWindow();
      QObject* target = focus != nullptr ? focus->focusObject() : nullptr;
      if (target == nullptr) return;
      const int key = ch == QLatin1Char('\r') ? int(Qt::Key_Return) : int(ch.unicode());
      for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent event(type, key, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(target, &event);
      }
    }, Qt::QueuedConnection);
  }
  // A run that waits for a box nobody answers is ended, so that a failing test ends too.
  QTimer::singleShot(5000, form.get(), [this] {
    while (QDialog* open = InWindowDialogShown()) open->reject();
    page->StopScript();
  });
  Trigger("AcScriptRun");
  // The first box is open inside the main window, its text field has the keyboard, and no key
  // has been handed out yet.
  QDialog* box = InWindowDialogShown();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->objectName(), QStringLiteral("ScriptInputDlg"));
  EXPECT_EQ(QApplication::focusWidget(), box->findChild<QLineEdit*>());
  EXPECT_EQ(delivered, 0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return delivered == typed.size() && !page->ScriptRunning(); }, 10000));
  EXPECT_EQ(page->Dialog()->StatusText(), QStringLiteral(" 正常終了"));
  ASSERT_EQ(f.drawing().Count(), 1);
  const LineGeometry line = GetLine(f.drawing().Geometry(0));
  EXPECT_EQ(line.x1, 111);
  EXPECT_EQ(line.y1, 222);
  EXPECT_EQ(line.x2, 333);
  EXPECT_EQ(line.y2, 0);
  EXPECT_EQ(InWindowDialogShown(), nullptr);
}

// The run's message box and user dialog are asked inside the main window and answer the run
// when they close; a stop while a box is open closes it as its Cancel does.
TEST_F(ScriptPageQt, BoxesAndTheUserDialogAnswerTheRunFromInsideTheMainWindow) {
  TChildForm& f = OpenWindow();
  w->Pager()->setCurrentIndex(kScriptPage);
  SetScript("begin if MsgBox('go?') then Line(0, 0, 1, 1);\n"
            "InitDlg; AddEdit(1, 10, 10, 60, 20, ''); if ShowDlg(200, 120, 'T') then Line(0, 0, 2, 2);\n"
            "if MsgBox('again?') then Line(0, 0, 3, 3); Line(0, 0, 4, 4); end.");
  Trigger("AcScriptRun");
  auto* box = qobject_cast<QMessageBox*>(InWindowDialogShown());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->objectName(), QStringLiteral("ScriptMessageBox"));
  EXPECT_EQ(box->text(), QStringLiteral("go?"));
  EXPECT_TRUE(page->ScriptRunning());
  box->button(QMessageBox::Ok)->click();
  EXPECT_EQ(f.drawing().Count(), 1) << "OK answers True";
  QDialog* dialog = InWindowDialogShown();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->objectName(), QStringLiteral("UserDlg"));
  ASSERT_NE(dialog->findChild<QPushButton*>(QStringLiteral("CanBtn")), nullptr);
  dialog->findChild<QPushButton*>(QStringLiteral("CanBtn"))->click();
  EXPECT_EQ(f.drawing().Count(), 1) << "Cancel answers False";
  ASSERT_NE(qobject_cast<QMessageBox*>(InWindowDialogShown()), nullptr);
  page->StopScript();
  EXPECT_TRUE(RunEnded());
  EXPECT_EQ(InWindowDialogShown(), nullptr) << "the stop closed the box";
  EXPECT_EQ(f.drawing().Count(), 1) << "stopped before the next statement";
  EXPECT_EQ(page->Dialog()->StatusText(), QStringLiteral(" ユーザーによる停止"));
  EXPECT_TRUE(MenuEnabled("FileMenu"));
}

TEST(ScriptButtonPath, TheExtensionTextMayStandAnywhere) {
  EXPECT_TRUE(ScriptButtonPathAccepted("/s/a.pas"));
  EXPECT_TRUE(ScriptButtonPathAccepted("/s/A.PAS.BAK"));
  EXPECT_FALSE(ScriptButtonPathAccepted("/s/A.TXT"));
  EXPECT_FALSE(ScriptButtonPathAccepted("/s/a.Pas"));
}

}  // namespace script_page_qt_test
}  // namespace orvel::pagestest
