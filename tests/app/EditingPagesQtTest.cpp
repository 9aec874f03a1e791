// The Calc, Edit and Move pages in the real main window under the offscreen Qt platform: a
// drawing opened from a file is measured through the Calc page's buttons and clicks in its
// window, each report landing at the top of the side panel's information pane, which comes to
// the front; the editing commands' buttons start their commands.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QToolButton>

#include "../support/ScopedSettings.h"
#include "FakeShell.h"
#include "PagesFixture.h"
#include "QtTestApp.h"
#include "app/CommandPages.h"
#include "app/CommandRegistry.h"
#include "app/qt/MainWindowWidgets.h"
#include "app/qt/MdiDrawingWindow.h"
#include "app/qt/TOrvelForm.h"
#include "document/WindowInput.h"
#include "platform/ProgramFolder.h"

namespace orvel::pagestest {
namespace editing_pages_qt_test {

class EditingPagesQt : public ::testing::Test {
 protected:
  EditingPagesQt() {
    orvel::testing::App();
    SetProgramFolder(home.Path());
    PagesTest::ResetRecords();
    RegisterAllCommandSteps();
    form = std::make_unique<TOrvelForm>(ProgramFolder(), std::nullopt);
    form->show();
    QApplication::processEvents();
    w = form->Widgets();
  }
  ~EditingPagesQt() override {
    form.reset();
    PagesTest::ResetRecords();
  }
  /// A left click at a world point of the drawing window; a click that leaves candidates on
  /// offer is followed by a second one, which takes the nearest.
  static void Click(TChildForm& f, double x, double y) {
    const ScreenPoint p = WorldToScreen(f.transform(), x, y);
    f.screen().TakeFocus();
    for (int i = 0; i < 2; ++i) {
      f.input().MouseDown(MouseButton::Left, {}, TruncPixel(p.x), TruncPixel(p.y));
      f.input().MouseUp(MouseButton::Left);
      if (!f.picker().CandidatesPending()) break;
    }
  }
  void Press(std::int32_t code, int page = kCalcPage) {
    w->Pager()->setCurrentIndex(page);
    w->CommandButtonWidget(code)->click();
    QApplication::processEvents();
  }

  ScopedSettings settings;  // the main window loads the settings file
  ScriptedUi ui;
  orvel::testing::UiInstall install{ui};
  orvel::testing::TempFolder home;
  std::unique_ptr<TOrvelForm> form;
  MainWindowWidgets* w = nullptr;
};

TEST_F(EditingPagesQt, ReportsOfADrawingFromAFileGoToTheInformationPane) {
  form->Core().OpenDrawingFile(ORVEL_FIXTURES "/replay/measure-shapes.DG4");
  QApplication::processEvents();
  ASSERT_NE(form->ActiveDrawingWindow(), nullptr);
  TChildForm& f = form->ActiveDrawingWindow()->Form();
  ASSERT_EQ(f.drawing().Count(), 13);
  w->SidePanelTabs()->setCurrentIndex(0);

  Press(0x800);
  EXPECT_EQ(f.session().commandCode, 0x800);
  Click(f, -15, 25);
  const QString info = w->InfoEditor()->toPlainText();
  EXPECT_TRUE(info.startsWith(QString::fromUtf8("要素 : 直線\nID : 6\n"))) << info.toStdString();
  EXPECT_TRUE(info.contains(QString::fromUtf8("角度 : 45°\n長さ : 14.14214\n")));
  EXPECT_EQ(w->SidePanelTabs()->currentWidget()->objectName(), "InfoPanel");

  Press(0x801);
  Click(f, 62, -55);
  Click(f, 40, -45);
  const QString both = w->InfoEditor()->toPlainText();
  EXPECT_TRUE(both.startsWith(QString::fromUtf8("距離 : 5.00000\n中心間距離 : 15.00000\n要素 : 直線\n")))
      << both.toStdString();
}

// Every button of the Edit page's editing commands and of the Move page's contour offset
// starts its command: its first prompt shows.
TEST_F(EditingPagesQt, EditPageButtonsStartTheirCommands) {
  form->Core().OpenDrawingFile(ORVEL_FIXTURES "/replay/edit-shapes.DG4");
  QApplication::processEvents();
  ASSERT_NE(form->ActiveDrawingWindow(), nullptr);
  TChildForm& f = form->ActiveDrawingWindow()->Form();
  struct Case {
    std::int32_t code;
    int page;
    const char* prompt;
  };
  const Case cases[] = {
      {0x600, kEditPage, "調整要素を選択して下さい。"},      {0x601, kEditPage, "連続調整基準要素を選択して下さい。"},
      {0x602, kEditPage, "切断する要素を選択して下さい。"},  {0x603, kEditPage, "調整要素１を選択して下さい。"},
      {0x604, kEditPage, "面取り要素１を選択して下さい。"},  {0x605, kEditPage, "Ｒ取り要素１を選択して下さい。"},
      {0x606, kEditPage, "ペン番号変更参照要素選択して下さい。"}, {0x607, kEditPage, "削除要素を選択して下さい。"},
      {0x608, kEditPage, "削除範囲１を入力して下さい。"},    {0x609, kEditPage, "ハッチング要素を選択して下さい。"},
      {0x60A, kEditPage, "スラント文字変更要素を選択して下さい。"}, {0x60B, kEditPage, "線種変更要素を選択して下さい。"},
      {0x60C, kEditPage, "ペン番号変更要素を選択して下さい。"}, {0x60D, kEditPage, "ペン番号線種別変更要素選択して下さい。"},
      {0x70B, kMovePage, "輪郭オフセット要素を選択して下さい"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    Press(c.code, c.page);
    EXPECT_EQ(f.session().commandCode, c.code);
    EXPECT_EQ(f.prompt(), c.prompt);
  }
}

}  // namespace editing_pages_qt_test
}  // namespace orvel::pagestest
