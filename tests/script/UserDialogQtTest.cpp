// The user dialog's widgets built from its model: the buttons and the frame where ShowDlg's
// layout puts them, only the shown controls visible, the lowest shown edit box focused, and the
// entries written back whether the user chose OK or Cancel.
#include <gtest/gtest.h>

#include <QApplication>

#include "../app/QtTestApp.h"
#include <QCheckBox>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <optional>

#include "platform/qt/InWindowDialog.h"
#include "script/qt/TUserDlg.h"

namespace orvel {
namespace user_dialog_qt_test {

using testing::App;

UserDialog Model() {
  UserDialog m;
  m.Layout(300, 200);  // ShowDlg(300, 200, '')
  m.caption = kUserDialogCaptionPrefix;
  m.labels[0] = {10, 10, 80, 20, true, false, "幅"};
  m.edits[2] = {100, 10, 60, 20, true, false, "12"};
  m.edits[4] = {100, 40, 60, 20, true, false, "0"};
  m.checkBoxes[1] = {10, 70, 38, 17, true, true, "abc"};
  return m;
}

TEST(UserDialogQt, ControlsStandWhereTheModelPutsThem) {
  App();
  TUserDlg dlg(Model());
  dlg.show();
  QApplication::processEvents();
  EXPECT_EQ(dlg.OkBtn()->pos(), QPoint(100, 168));
  EXPECT_EQ(dlg.CanBtn()->pos(), QPoint(200, 168));
  EXPECT_EQ(dlg.OkBtn()->focusPolicy(), Qt::NoFocus);
  const auto* bevel = dlg.findChild<QFrame*>("Bevel1");
  ASSERT_NE(bevel, nullptr);
  EXPECT_EQ(bevel->geometry(), QRect(8, 8, 284, 150));
  EXPECT_EQ(dlg.size(), QSize(300, 200));
  EXPECT_TRUE(dlg.findChild<QLabel*>("Label1")->isVisible());
  EXPECT_EQ(dlg.findChild<QLabel*>("Label1")->text(), QString::fromUtf8("幅"));
  EXPECT_FALSE(dlg.findChild<QLabel*>("Label2")->isVisible());
  EXPECT_FALSE(dlg.findChild<QLineEdit*>("Edit1")->isVisible());
  EXPECT_TRUE(dlg.findChild<QCheckBox*>("CheckBox2")->isChecked());
  EXPECT_EQ(dlg.focusWidget(), dlg.Edit(2)) << "edit box 3 is the lowest shown";
}

TEST(UserDialogQt, EntriesComeBackOnOkAndOnCancel) {
  App();
  QWidget window;
  window.resize(600, 400);
  window.show();
  for (const bool ok : {true, false}) {
    const UserDialog m = Model();
    std::optional<bool> answered;
    UserDialog entries;
    TUserDlg* dlg = OpenUserDialog(m, window, [&](bool chosen, const UserDialog& e) {
      answered = chosen;
      entries = e;
    });
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(InWindowDialogShown(), dlg) << "opened inside the window";
    EXPECT_FALSE(answered) << "nothing waits for the answer";
    dlg->Edit(4)->setText("34");
    (ok ? dlg->OkBtn() : dlg->CanBtn())->click();
    ASSERT_TRUE(answered.has_value());
    EXPECT_EQ(*answered, ok);
    EXPECT_EQ(entries.edits[4].text, "34");
    EXPECT_EQ(entries.edits[2].text, "12");
    EXPECT_EQ(m.edits[4].text, "0") << "the model is the caller's to change";
  }
}

// Enter in an edit box answers the dialog with OK: the buttons take no focus and none was the
// default, so Enter did nothing.
TEST(UserDialogQt, EnterInAnEditBoxPressesOk) {
  App();
  QWidget window;
  window.resize(600, 400);
  window.show();
  std::optional<bool> answered;
  UserDialog entries;
  TUserDlg* dlg = OpenUserDialog(Model(), window, [&](bool ok, const UserDialog& e) {
    answered = ok;
    entries = e;
  });
  dlg->Edit(2)->clear();
  QTest::keyClicks(dlg->Edit(2), "5");
  QTest::keyClick(dlg->Edit(2), Qt::Key_Return);
  ASSERT_TRUE(answered.has_value()) << "Enter did nothing";
  EXPECT_TRUE(*answered);
  EXPECT_EQ(entries.edits[2].text, "5");
}

// A dialog narrower than its caption is widened until the caption fits its title bar, the
// buttons and the frame following the right edge: a dialog of 200 pixels had its caption cut
// to "オルベルスク…" by the window manager.
TEST(UserDialogQt, TheCaptionFitsTheTitleBar) {
  App();
  UserDialog m = Model();
  m.Layout(200, 250);
  m.caption = std::string(kUserDialogCaptionPrefix) + "フランジ";
  TUserDlg dlg(m);
  dlg.show();
  QApplication::processEvents();
  EXPECT_EQ(dlg.windowTitle(), QString::fromStdString(m.caption));
  QFont bold = QApplication::font();
  bold.setBold(true);
  // The title text, the window icon and three title-bar buttons of about 30 pixels.
  const int title = QFontMetrics(bold).horizontalAdvance(dlg.windowTitle());
  EXPECT_GE(dlg.width(), title + 4 * 25) << "title " << title;
  EXPECT_EQ(dlg.height(), 250);
  EXPECT_EQ(dlg.OkBtn()->pos(), QPoint(dlg.width() - 200, 218));
  EXPECT_EQ(dlg.CanBtn()->pos(), QPoint(dlg.width() - 100, 218));
  EXPECT_EQ(dlg.findChild<QFrame*>("Bevel1")->width(), dlg.width() - 16);
  EXPECT_EQ(dlg.findChild<QLabel*>("Label1")->pos(), QPoint(10, 10));  // controls stay put
}

}  // namespace user_dialog_qt_test
}  // namespace orvel
