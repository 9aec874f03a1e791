// The user dialog's widgets built from its model: the buttons and the frame where ShowDlg's
// layout puts them, only the shown controls visible, the lowest shown edit box focused, and the
// entries written back whether the user chose OK or Cancel.
#include <gtest/gtest.h>

#include <QApplication>

#include "../app/QtTestApp.h"
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "script/qt/TUserDlg.h"

namespace orvel {
namespace user_dialog_qt_test {

using testing::App;

UserDialog Model() {
  UserDialog m;
  m.Layout(300, 200);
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
  for (const bool ok : {true, false}) {
    UserDialog m = Model();
    QTimer::singleShot(0, [ok] {
      auto* dlg = qobject_cast<TUserDlg*>(QApplication::activeModalWidget());
      ASSERT_NE(dlg, nullptr);
      dlg->Edit(4)->setText("34");
      (ok ? dlg->OkBtn() : dlg->CanBtn())->click();
    });
    EXPECT_EQ(ExecUserDialog(m, nullptr), ok);
    EXPECT_EQ(m.edits[4].text, "34");
    EXPECT_EQ(m.edits[2].text, "12");
  }
}

}  // namespace user_dialog_qt_test
}  // namespace orvel
