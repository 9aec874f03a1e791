// The Script page inside the real main window under the offscreen Qt platform: F8 and F9 only
// on the Script page, a run that locks the menus and page controls while the stop button stays
// live, the script window shown after a failed run, Writeln reaching the editor pane, the script
// buttons of the selector, and a run stopped when another drawing window becomes active.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTimer>
#include <QToolButton>
#include <filesystem>
#include <fstream>

#include "../support/ScopedSettings.h"
#include "FakeShell.h"
#include "PagesFixture.h"
#include "QtTestApp.h"
#include "app/RunFlags.h"
#include "app/qt/MainWindowWidgets.h"
#include "app/qt/MdiDrawingWindow.h"
#include "app/qt/ScriptPage.h"
#include "app/qt/TOrvelForm.h"
#include "platform/ProgramFolder.h"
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
  EXPECT_TRUE(shown);
  SetScript("");
  Trigger("AcScriptRun");
  EXPECT_EQ(ui.Beeps(), 2) << "an empty script";
  SetScript("begin Line(0, 0, 10, 0); Line(10, 0, 10, 10); end.");
  Trigger("AcScriptRun");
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
  EXPECT_EQ(page->Dialog()->StatusText(), QStringLiteral(" ユーザーによる停止"));
}

TEST_F(ScriptPageQt, AFailedRunShowsTheScriptWindowAndWritelnReachesTheEditorPane) {
  OpenWindow();
  w->Pager()->setCurrentIndex(kScriptPage);
  SetScript("begin InitEditor('T'); Writeln('first'); Writeln('second') end.");
  Trigger("AcScriptRun");
  auto* editor = form->findChild<QPlainTextEdit*>(QStringLiteral("Editor"));
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->toPlainText(), QStringLiteral("first\nsecond"));

  SetScript("begin Line(0, 0 end.");
  bool shown = false;
  QTimer::singleShot(0, page->Dialog(), [&] { shown = page->Dialog()->isVisible(); page->Dialog()->reject(); });
  Trigger("AcScriptRun");
  EXPECT_TRUE(shown);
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
  EXPECT_FALSE(page->Dialog()->EditorModified());
  EXPECT_EQ(f.drawing().Count(), 1) << "loaded and run";
}

TEST(ScriptButtonPath, TheExtensionTextMayStandAnywhere) {
  EXPECT_TRUE(ScriptButtonPathAccepted("/s/a.pas"));
  EXPECT_TRUE(ScriptButtonPathAccepted("/s/A.PAS.BAK"));
  EXPECT_FALSE(ScriptButtonPathAccepted("/s/A.TXT"));
  EXPECT_FALSE(ScriptButtonPathAccepted("/s/a.Pas"));
}

}  // namespace script_page_qt_test
}  // namespace orvel::pagestest
