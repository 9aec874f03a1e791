// The script window under Qt offscreen: a run's outcome in its status bar, the caret at a
// syntax error, the window caption, the colouring of reserved words, and the search and
// replace questions answered later.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>

#include "../app/QtTestApp.h"
#include <QPlainTextEdit>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextLayout>

#include "../document/WindowFixture.h"
#include "platform/qt/InWindowDialog.h"
#include "script/qt/PascalHighlighter.h"
#include "script/qt/TScriptDlg.h"

namespace orvel {
namespace script_window_qt_test {

using testing::App;

class ScriptWindowQtTest : public test::WindowTest {
 protected:
  void SetUp() override {
    App();
    WindowTest::SetUp();
    dlg = std::make_unique<TScriptDlg>(
        ScriptRunHooks{[this] { return window; }, {}, {}, {}}, &site,
        folder.string(), nullptr);
  }
  void TearDown() override {
    dlg.reset();
    WindowTest::TearDown();
  }
  void Trigger(const char* name) {
    QAction* a = dlg->findChild<QAction*>(QString::fromLatin1(name));
    ASSERT_NE(a, nullptr) << name;
    a->trigger();
  }
  QString Selected() const { return dlg->Editor()->textCursor().selectedText(); }
  ScriptHostSite site;
  std::unique_ptr<TScriptDlg> dlg;
};

TEST_F(ScriptWindowQtTest, ARunShowsItsOutcomeAndAnErrorPutsTheCaretThere) {
  dlg->Editor()->setPlainText(QString::fromUtf8("begin\n  Line(0, 0, 5, 5);\nend."));
  EXPECT_TRUE(dlg->ExecuteScript());
  EXPECT_EQ(dlg->StatusText(), QString::fromUtf8(" 正常終了"));
  EXPECT_EQ(window->drawing().Count(), 1);
  QString text = QString::fromUtf8("begin\n  { 線 }\n  Line(0, 0, 5, 5)\n  Line(1, 1, 2, 2);\nend.");
  dlg->Editor()->setPlainText(text);
  EXPECT_FALSE(dlg->ExecuteScript());
  EXPECT_EQ(dlg->StatusText(), QString::fromUtf8(" ; が必要です"));
  EXPECT_EQ(dlg->Editor()->textCursor().position(), text.indexOf(QStringLiteral("Line(1")));
}

TEST_F(ScriptWindowQtTest, TheCaptionNamesTheFile) {
  EXPECT_EQ(dlg->windowTitle(), QStringLiteral("noname.pas"));
  std::string path = (folder / "x.pas").string();
  std::ofstream(path) << "begin end.";
  ASSERT_TRUE(dlg->LoadScript(path));
  EXPECT_EQ(dlg->windowTitle(), QString::fromStdString(path));
  EXPECT_EQ(dlg->Editor()->toPlainText(), QStringLiteral("begin end."));
}

// Search asks its text in the window and searches when the answer comes, after other events;
// Cancel keeps the text searched before, which F3 searches again.
TEST_F(ScriptWindowQtTest, SearchFindsTheTextAnsweredLater) {
  dlg->Editor()->setPlainText(QStringLiteral("Line(1);\nLine(2);"));
  ui.answerLater = true;
  Trigger("Find");
  ASSERT_EQ(ui.pending.size(), 1u);
  EXPECT_EQ(ui.pending.front().first.kind, QuestionKind::Text);
  EXPECT_EQ(ui.pending.front().first.caption, "検索");
  EXPECT_EQ(ui.pending.front().first.text, "検索する文字列:");
  EXPECT_EQ(Selected(), QString()) << "nothing searched before the answer";
  dlg->Editor()->moveCursor(QTextCursor::Start);  // the user moves the caret meanwhile
  ui.AnswerPending(MsgResult::Ok, "Line(");
  EXPECT_EQ(Selected(), QStringLiteral("Line("));
  EXPECT_EQ(dlg->Editor()->textCursor().blockNumber(), 0);
  Trigger("Find");
  ASSERT_EQ(ui.pending.size(), 1u);
  EXPECT_EQ(ui.pending.front().first.initialText, "Line(") << "offers the text searched last";
  ui.AnswerPending(MsgResult::Cancel);
  EXPECT_EQ(dlg->Editor()->textCursor().blockNumber(), 0) << "Cancel searches nothing";
  Trigger("FindNext");
  EXPECT_EQ(Selected(), QStringLiteral("Line("));
  EXPECT_EQ(dlg->Editor()->textCursor().blockNumber(), 1);
  EXPECT_EQ(ui.beeps, 0);
  Trigger("FindNext");
  EXPECT_EQ(ui.beeps, 1) << "no further find";
}

// The script window's questions are asked for it: the text to find answered after the window
// went reaches nobody (the replacement is not asked for), while a window still there goes on to
// ask for the replacement.
TEST_F(ScriptWindowQtTest, AnAnswerAfterTheWindowWentReachesNobody) {
  ui.answerLater = true;
  for (const bool gone : {false, true}) {
    SCOPED_TRACE(gone ? "the window gone" : "the window there");
    if (!dlg) dlg = std::make_unique<TScriptDlg>(ScriptRunHooks{[this] { return window; }, {}, {}, {}}, &site,
                                                 folder.string(), nullptr);
    dlg->Editor()->setPlainText(QStringLiteral("Line(1);"));
    Trigger("Replace");
    ASSERT_EQ(ui.pending.size(), 1u);
    if (gone) dlg.reset();
    ui.AnswerPending(MsgResult::Ok, "Line(");
    ASSERT_EQ(ui.pending.size(), gone ? 0u : 1u);
    if (!gone) {
      EXPECT_EQ(ui.pending.front().first.text, "置換後の文字列:");
    }
    ui.pending.clear();
  }
}

// Replace asks the text to find and its replacement, then at each find whether to replace it,
// in a box inside the window answered later: Yes replaces and asks at the next, Enter presses
// Yes, Yes to all replaces the rest without asking, No and Cancel stop; each run of answers
// leaves the text the synchronous box left.
TEST_F(ScriptWindowQtTest, ReplaceAsksAtEachFindInsideTheWindow) {
  struct Case {
    const char* name;
    std::vector<QMessageBox::StandardButton> answers;  // NoButton: Enter in the box
    const char* text;
  };
  const Case cases[] = {
      {"yes, then no", {QMessageBox::Yes, QMessageBox::No}, "b a a a"},
      {"Enter, then cancel", {QMessageBox::NoButton, QMessageBox::Cancel}, "b a a a"},
      {"yes to all", {QMessageBox::YesToAll}, "b b b b"},
      {"yes each", {QMessageBox::Yes, QMessageBox::Yes, QMessageBox::Yes, QMessageBox::Yes}, "b b b b"},
  };
  dlg->show();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dlg->Editor()->setPlainText(QStringLiteral("a a a a"));
    dlg->Editor()->moveCursor(QTextCursor::Start);
    ui.answerLater = true;
    Trigger("Replace");
    ASSERT_EQ(ui.pending.size(), 1u);
    EXPECT_EQ(ui.pending.front().first.caption, "置換");
    EXPECT_EQ(ui.pending.front().first.text, "検索する文字列:");
    ui.AnswerPending(MsgResult::Ok, "a");
    ASSERT_EQ(ui.pending.size(), 1u);
    EXPECT_EQ(ui.pending.front().first.text, "置換後の文字列:");
    ui.AnswerPending(MsgResult::Ok, "b");
    for (QMessageBox::StandardButton answer : c.answers) {
      auto* box = qobject_cast<QMessageBox*>(InWindowDialogShown());
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(box->text(), QString::fromUtf8("a を\nb に 置き換えますか？"));
      EXPECT_TRUE(dlg->isAncestorOf(box)) << "asked inside the window";
      if (answer == QMessageBox::NoButton) {
        QWidget* field = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : box;
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(field, &enter);
      } else {
        box->button(answer)->click();
      }
      QApplication::processEvents();
    }
    EXPECT_EQ(InWindowDialogShown(), nullptr);
    EXPECT_EQ(dlg->Editor()->toPlainText(), QString::fromUtf8(c.text));
  }
  // A refused first text asks nothing further.
  Trigger("Replace");
  ui.AnswerPending(MsgResult::Cancel);
  EXPECT_TRUE(ui.pending.empty());
  EXPECT_EQ(InWindowDialogShown(), nullptr);
}

TEST_F(ScriptWindowQtTest, ReservedWordsAreBlueInAnyCase) {
  EXPECT_TRUE(PascalHighlighter::IsReservedWord(QStringLiteral("BEGIN")));
  EXPECT_TRUE(PascalHighlighter::IsReservedWord(QStringLiteral("rondom")));
  EXPECT_FALSE(PascalHighlighter::IsReservedWord(QStringLiteral("Random")));
  dlg->Editor()->setPlainText(QStringLiteral("Begin x end"));
  QTextBlock block = dlg->Editor()->document()->firstBlock();
  const auto formats = block.layout()->formats();
  bool blueBegin = false;
  for (const auto& f : formats) {
    if (f.start == 0 && f.length == 5) blueBegin = f.format.foreground().color() == QColor(Qt::blue);
  }
  EXPECT_TRUE(blueBegin);
}

}  // namespace script_window_qt_test
}  // namespace orvel
