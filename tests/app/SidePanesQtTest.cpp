// The side panel's editor and information panes on real Qt widgets (offscreen): Shift-JIS
// files through the real text control, the scrolling of a find, the wheel, the search forms,
// printing, information reports with the panel lock, and the main window's Help menu and
// close question.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "../support/MissingTool.h"
#include "../support/ScopedSettings.h"
#include "FakeShell.h"
#include "QtTestApp.h"
#include "app/qt/EditPane.h"
#include "app/qt/InfoPane.h"
#include "app/qt/MainWindowWidgets.h"
#include "app/qt/MdiDrawingWindow.h"
#include "document/ChildForm.h"
#include "app/qt/TOrvelForm.h"
#include "platform/ProgramFolder.h"
#include "platform/StartProgram.h"
#include "platform/qt/InWindowDialog.h"
#include "platform/qt/TextSearchForms.h"

namespace orvel {
namespace side_panes_qt_test {

using testing::App;
using testing::ReadAll;
using testing::TempFolder;
using testing::Texts;
using testing::UiInstall;

// The members are built top to bottom and destroyed in reverse, so the scripted answers and the
// roll-out counter outlive the pane whose callback uses them. The tests drive the pane both
// through its rules object and through its real child widgets, found by object name.
class EditPaneQt : public ::testing::Test {
 protected:
  EditPaneQt() {
    App();
    // The search options live outside the pane, behind a reference, so they would carry over from
    // one test to the next. They are cleared here and again in the destructor.
    EditorSearchOptions() = 0;
    pane.resize(400, 300);
    pane.show();
    // Showing the pane and handling the pending events gives the editor its real size, on which
    // the number of visible rows depends.
    QApplication::processEvents();
  }
  ~EditPaneQt() override { EditorSearchOptions() = 0; }

  // Sends one wheel event straight to the editor's viewport and returns after it is handled, so
  // the caller can check the top row at once. A delta of 120 is one notch: positive scrolls up,
  // negative down.
  void Wheel(int delta) {
    QWidget* viewport = pane.Editor()->viewport();
    const QPointF at(10, 10);
    QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &event);
  }

  // The application exists before the widgets below are made.
  QApplication& app = App();
  ScopedSettings settings;  // the main window loads the settings file
  ScriptedUi ui;
  UiInstall install{ui};
  TempFolder folder;
  int rollOuts = 0;
  EditPane pane{nullptr, [this] { ++rollOuts; }, "オルベル６Pro"};
};

// Every byte value and a range of double-byte codes (trail bytes 0x5C among them) pass
// through the real text control and come back unchanged.
TEST_F(EditPaneQt, AShiftJisFileRoundTripsThroughTheTextControl) {
  std::string bytes = "O1000(\x83\x5C\x95\x5C\x90\x5C)\r\n";
  // CR and LF are left out because a lone one would become a line break, and the text control does
  // not remember which kind it was. From 0x81 up, neighbouring values also meet as Shift-JIS
  // pairs, such as 0x81 followed by 0x82.
  for (int b = 0; b < 0x100; ++b)
    if (b != '\r' && b != '\n') bytes.push_back(static_cast<char>(b));
  bytes += "\r\n";
  for (int lead : {0x81, 0x83, 0x87, 0x88, 0x95, 0xEA, 0xED, 0xFA, 0xFC}) {
    // Runs through 189 trail values for each of the nine lead bytes. It includes 0x7F, which is
    // not a valid Shift-JIS trail byte, so codes without a character have to survive too.
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      bytes.push_back(static_cast<char>(lead));
      bytes.push_back(static_cast<char>(trail));
    }
    // The line end stops a leftover lead byte from pairing with the first byte of the next group.
    bytes += "\r\n";
  }
  const std::string path = folder.Write("PROG.NC", bytes);
  // The path is queued before the click because the open command takes its answer from the
  // scripted dialogs.
  ui.QueueFile(path);
  pane.Rules().EditFileOpenClick();
  ASSERT_EQ(pane.FileNameLine()->text().toStdString(), path);
  EXPECT_TRUE(pane.Editor()->toPlainText().startsWith(QStringLiteral("O1000(ソ表申)")));
  // With the file deleted, the bytes compared below can come only from the save, not from the file
  // as first written.
  std::filesystem::remove(path);
  pane.Rules().EditFileSaveClick();
  EXPECT_TRUE(ReadAll(path) == bytes);
  EXPECT_FALSE(pane.Modified());
}

TEST_F(EditPaneQt, FindScrollsTheHitIntoViewByTheRule) {
  QString text;
  // Every entry is one short line, so the line index and the row number agree and the hit is on
  // row 150, counted from 0.
  for (int i = 0; i < 200; ++i) text += (i == 150 ? QStringLiteral("M30\n") : QStringLiteral("G01 X%1\n").arg(i));
  pane.Editor()->setPlainText(text);
  const int rows = pane.VisibleRows();
  ASSERT_GT(rows, 3);
  pane.Rules().findText = u"M30";
  EditorSearchOptions() = kSearchDown;
  ASSERT_TRUE(pane.Rules().FindInEditor());
  EXPECT_EQ(pane.Editor()->textCursor().selectedText(), QStringLiteral("M30"));
  // The expected top row depends on the pane's height in rows, which varies with the font. With 14
  // visible rows, 14 % 3 is 2, so the top row is 148 and the hit stands two rows below it.
  EXPECT_EQ(pane.TopRow(), 150 - rows % 3);
}

TEST_F(EditPaneQt, TheWheelScrollsOneLineOnlyWhileThePaneHasTheFocus) {
  QString text;
  for (int i = 0; i < 200; ++i) text += QStringLiteral("line %1\n").arg(i);
  pane.Editor()->setPlainText(text);
  pane.SetTopRow(50);
  // Without the focus the notch must leave the top row at 50.
  pane.Editor()->clearFocus();
  QApplication::processEvents();
  Wheel(-120);
  EXPECT_EQ(pane.TopRow(), 50);
  // A widget has the focus only in the active window, so the pane is activated before the editor
  // asks for it.
  pane.activateWindow();
  pane.Editor()->setFocus();
  QApplication::processEvents();
  ASSERT_TRUE(pane.Editor()->hasFocus());
  Wheel(-120);
  EXPECT_EQ(pane.TopRow(), 51);
  // Two notches up from row 51 end at 49, one line per notch rather than Qt's usual three.
  Wheel(120);
  Wheel(120);
  EXPECT_EQ(pane.TopRow(), 49);
}

TEST_F(EditPaneQt, TheSearchFormsEditTextAndOptions) {
  TFormReplace& form = *pane.ReplaceForm();
  form.Fill(u"G01", u"G00", kSearchDown | kSearchReplaceConfirm);
  EXPECT_TRUE(form.findChild<QRadioButton*>("SearchDown")->isChecked());
  EXPECT_TRUE(form.findChild<QCheckBox*>("ReplaceConfirm")->isChecked());
  form.findChild<QRadioButton*>("SearchUp")->setChecked(true);
  form.findChild<QCheckBox*>("ReplaceAll")->setChecked(true);
  form.findChild<QCheckBox*>("MatchCase")->setChecked(true);
  form.findChild<QLineEdit*>("ReplaceText")->setText(QStringLiteral("G02"));
  // Options starts from the flags passed in and applies the form's state. Choosing SearchUp drops
  // the down flag, the confirm flag stays because its box is still checked, and the two newly
  // checked boxes add theirs.
  EXPECT_EQ(form.Options(kSearchDown | kSearchReplaceConfirm),
            kSearchReplaceConfirm | kSearchReplaceAll | kSearchMatchCase);
  EXPECT_EQ(form.With(), u"G02");
  EXPECT_EQ(form.What(), u"G01");
}

// The search and replace forms open inside the window and Enter in their text takes them; each
// replacement's confirmation opens inside the window beside the caret, clear of its line, and
// the replacing goes on from the button pressed there.
TEST_F(EditPaneQt, FindAndReplaceAskInsideTheWindow) {
  pane.activateWindow();
  pane.SetText(u"G01 G01 G01");
  // Return goes to whichever widget has the focus, so the same helper serves both forms. The
  // assertion leaves only this lambda; the test itself would go on after a failure.
  const auto enter = [] {
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(QApplication::focusWidget(), &key);
  };
  pane.findChild<QToolButton*>("EditFind")->click();
  QDialog* search = InWindowDialogShown();
  ASSERT_EQ(search, pane.SearchForm());
  EXPECT_EQ(search->window(), &pane);
  EXPECT_EQ(QApplication::focusWidget(), search->findChild<QLineEdit*>("FindText"));
  // Lower case finds the upper-case G01 because the match-case option is off.
  search->findChild<QLineEdit*>("FindText")->setText(QStringLiteral("g01"));
  search->findChild<QRadioButton*>("SearchDown")->setChecked(true);
  // Typing changes only the form; the rules get the text when Enter takes it.
  EXPECT_EQ(pane.Rules().findText, u"");
  enter();
  EXPECT_EQ(InWindowDialogShown(), nullptr);
  EXPECT_EQ(pane.Rules().findText, u"g01");
  EXPECT_EQ(pane.SelStart(), 0u);
  EXPECT_EQ(pane.SelLength(), 3u);

  pane.findChild<QToolButton*>("EditReplace")->click();
  QDialog* replace = InWindowDialogShown();
  ASSERT_EQ(replace, pane.ReplaceForm());
  EXPECT_EQ(replace->findChild<QLineEdit*>("FindText")->text(), QStringLiteral("g01"));
  replace->findChild<QLineEdit*>("ReplaceText")->setText(QStringLiteral("G00"));
  replace->findChild<QCheckBox*>("ReplaceConfirm")->setChecked(true);
  replace->findChild<QCheckBox*>("ReplaceAll")->setChecked(true);
  enter();
  struct Step {
    QMessageBox::StandardButton button;
    std::u16string text;
    bool asksAgain;
  } steps[] = {{QMessageBox::Yes, u"G01 G00 G01", true}, {QMessageBox::YesToAll, u"G01 G00 G00", false}};
  std::u16string before = u"G01 G01 G01";
  for (const Step& step : steps) {
    auto* box = qobject_cast<QMessageBox*>(InWindowDialogShown());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->window(), &pane);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("確認"));
    EXPECT_EQ(box->text(), QStringLiteral("g01  を\nG00 に 置き換えますか？"));
    EXPECT_EQ(box->button(QMessageBox::YesToAll)->text(), QStringLiteral("すべて"));
    const QRect caret = pane.Editor()->cursorRect();
    // The caret rectangle is in viewport coordinates. It is mapped to the pane and widened to the
    // pane's full width, so the box may not cover any part of that line.
    const QRect caretLine(pane.Editor()->viewport()->mapTo(&pane, QPoint(0, caret.top())),
                          QSize(pane.width(), caret.height()));
    const QWidget* frame = box->parentWidget();
    EXPECT_FALSE(frame->geometry().intersects(caretLine));
    EXPECT_LE(frame->geometry().bottom(), pane.height());
    EXPECT_EQ(pane.Text(), before);
    box->button(step.button)->click();
    EXPECT_EQ(pane.Text(), step.text);
    before = step.text;
    EXPECT_EQ(InWindowDialogShown() != nullptr, step.asksAgain);
  }
}

TEST_F(EditPaneQt, PrintingPutsTheLinesOnThePage) {
  // The lookup goes through sh because command is a shell builtin, not a program.
  const RunResult probe = RunProgram({"sh", "-c", "command -v pdftotext >/dev/null"}, 10000);
  if (!(probe.finished && probe.exitCode == 0)) ORVEL_SKIP_OR_FAIL("pdftotext (poppler-utils) is not installed");
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  const std::string pdf = folder.Path() + "/out.pdf";
  printer.setOutputFileName(QString::fromStdString(pdf));
  PrintPlainText(printer, QStringLiteral("O1000\nG01 X10 Y20\nM30"), pane.Editor()->font(), QStringLiteral("PROG.NC"));
  const std::string txt = folder.Path() + "/out.txt";
  const RunResult r = RunProgram({"pdftotext", pdf, txt}, 30000);
  ASSERT_TRUE(r.finished && r.exitCode == 0);
  const std::string printed = ReadAll(txt);
  for (const char* line : {"O1000", "G01 X10 Y20", "M30"}) EXPECT_NE(printed.find(line), std::string::npos) << line;
}

class InfoPaneQt : public ::testing::Test {
 protected:
  QApplication& app = App();
  ScopedSettings settings;  // the main window loads the settings file
  ScriptedUi ui;
  UiInstall install{ui};
  bool locked = false;
  bool showing = false;
  int rollOuts = 0;
  // The lock and showing states are asked through callbacks, so a test can change them after the
  // pane is built.
  InfoPane pane{nullptr, [this] { ++rollOuts; }, [this] { return locked; }, [this] { return showing; }};
};

TEST_F(InfoPaneQt, ReportsGoOnTopAndRollThePaneOutUnlessLockedOrShowing) {
  struct Case {
    bool locked, showing;
    int rollOuts;
  } cases[] = {{false, false, 1}, {true, false, 0}, {false, true, 0}};
  for (const Case& c : cases) {
    locked = c.locked;
    showing = c.showing;
    rollOuts = 0;
    pane.ShowInformation("要素 : 直線\r\n長さ : 10.00000\r\n");
    EXPECT_EQ(rollOuts, c.rollOuts) << c.locked << c.showing;
  }
  pane.ShowInformation("要素 : 円");
  // The last report came without a line end, yet the older one starts on a new line below it.
  EXPECT_TRUE(pane.Editor()->toPlainText().startsWith(QStringLiteral("要素 : 円\n要素 : 直線\n長さ : 10.00000\n")));
  pane.findChild<QToolButton*>("InfoCleaner")->click();
  EXPECT_TRUE(pane.Editor()->toPlainText().isEmpty());
}

class SidePanelQt : public ::testing::Test {
 protected:
  SidePanelQt() {
    App();
    SetProgramFolder(home.Path());
  }
  // Kept apart from the constructor so that a test can first put files into the program folder.
  // Until it has run, form is null and Tabs must not be called.
  void Start() {
    form = std::make_unique<TOrvelForm>(ProgramFolder(), std::nullopt);
    form->show();
    QApplication::processEvents();
  }
  QTabWidget* Tabs() const { return form->Widgets()->SidePanelTabs(); }

  ScopedSettings settings;  // the main window loads the settings file
  ScriptedUi ui;
  UiInstall install{ui};
  TempFolder home;
  std::unique_ptr<TOrvelForm> form;
};

TEST_F(SidePanelQt, TheLockKeepsThePaneTheUserChose) {
  Start();
  MainWindowWidgets* w = form->Widgets();
  Tabs()->setCurrentIndex(0);
  w->PanelLock()->setChecked(true);
  // The lock holds back only the change of tab: this report is still added, as the last check
  // finds it below the second one.
  w->ShowInformation("長さ : 1\r\n");
  EXPECT_EQ(Tabs()->currentIndex(), 0);
  w->PanelLock()->setChecked(false);
  w->ShowInformation("長さ : 2\r\n");
  EXPECT_EQ(Tabs()->currentWidget()->objectName(), "InfoPanel");
  EXPECT_TRUE(w->InfoEditor()->toPlainText().startsWith(QStringLiteral("長さ : 2\n長さ : 1\n")));
}

// Measuring commands reach the pane through their drawing window's link to the main window.
TEST_F(SidePanelQt, ReportsOfADrawingWindowReachTheInformationPane) {
  Start();
  form->Core().FileNewItemClick();
  MdiDrawingWindow* window = form->ActiveDrawingWindow();
  ASSERT_NE(window, nullptr);
  Tabs()->setCurrentIndex(0);
  window->Form().link().ShowInformation("要素 : 点\r\n");
  EXPECT_EQ(form->Widgets()->InfoEditor()->toPlainText(), QStringLiteral("要素 : 点\n"));
  EXPECT_EQ(Tabs()->currentWidget()->objectName(), "InfoPanel");
}

TEST_F(SidePanelQt, WhatsNewShowsTheTextInTheEditorPane) {
  // The file must exist before the command reads it. Its second line is Shift-JIS, and its final
  // line end leaves no empty line in the editor.
  home.Write("Orvel6.txt", "Ver 6.1\r\n\x8D\xC5\x90\x56\r\n");
  Start();
  form->findChild<QAction*>("WhatsNewItem")->trigger();
  QPlainTextEdit* editor = form->Widgets()->EditorPane()->Editor();
  EXPECT_EQ(editor->toPlainText(), QStringLiteral("Ver 6.1\n最新"));
  EXPECT_EQ(Tabs()->currentWidget()->objectName(), "EditPanel");
}

// Unsaved editor text was dropped silently when the program ended.
TEST_F(SidePanelQt, ClosingWithModifiedEditorTextAsksFirst) {
  Start();
  form->Widgets()->EditorPane()->Editor()->setPlainText(QStringLiteral("G01 X10"));
  // Qt treats text put in with setPlainText as unmodified, so the flag is set by hand.
  form->Widgets()->EditorPane()->SetModified(true);
  // The answer is queued first because the question comes up inside close. Cancel keeps the window
  // open, so the second close asks again and takes the Ok.
  ui.QueueAnswer(MsgResult::Cancel);
  EXPECT_FALSE(form->close());
  EXPECT_EQ(Texts(ui).back(), " 変更されていますが閉じますか？");
  ui.QueueAnswer(MsgResult::Ok);
  EXPECT_TRUE(form->close());
}

}  // namespace side_panes_qt_test
}  // namespace orvel
