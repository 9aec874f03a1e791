// The script window under Qt offscreen: a run's outcome in its status bar, the caret at a
// syntax error, the window caption, and the colouring of reserved words.
#include <gtest/gtest.h>

#include <QApplication>

#include "../app/QtTestApp.h"
#include <QPlainTextEdit>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextLayout>

#include "../document/WindowFixture.h"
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
