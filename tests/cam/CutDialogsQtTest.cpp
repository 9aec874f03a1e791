// The CUT dialogs on Qt widgets under the offscreen platform: the post editor's pages, track bar
// and saves, the start dialog's conditions, and the taper-angle calculator's results.
#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QLabel>

#include "CamFixture.h"
#include "CamQtApp.h"
#include "cam/qt/CutDialogs.h"
#include "cam/qt/TAnglCalcDlg.h"
#include "cam/qt/TCutOpenDlg.h"
#include "cam/qt/TCutPostDlg.h"

namespace orvel {
namespace cut_dialogs_qt_test {

using camtest::Child;

class CutDialogsQt : public camtest::PostTest {
 protected:
  void SetUp() override {
    camtest::QtApp();
    PostTest::SetUp();
    window = std::make_unique<QWidget>();
    dialogs = std::make_unique<CutDialogs>(window.get());
  }
  void TearDown() override {
    dialogs.reset();
    window.reset();
    PostTest::TearDown();
  }
  std::unique_ptr<QWidget> window;
  std::unique_ptr<CutDialogs> dialogs;
};

TEST_F(CutDialogsQt, ThePostEditorKeepsEachConditionsBlocksAndSavesTheOptions) {
  TCutPostDlg* dlg = dialogs->postDlg;
  dlg->ClearPost(PostPath("A.CUT"));
  EXPECT_EQ(dlg->windowTitle(), QString::fromStdString(PostPath("A.CUT")));
  Child<QLineEdit>(dlg, "Name")->setText(QStringLiteral("SS400"));
  dlg->Block(0)->setPlainText(QStringLiteral("G92X0Y0\nM03"));
  Child<QCheckBox>(dlg, "ParmDivOut")->setChecked(true);
  Child<QComboBox>(dlg, "ParmStopLength")->setEditText(QStringLiteral("0.5"));
  dlg->TrackBar()->setValue(3);
  EXPECT_EQ(Child<QLabel>(dlg, "No")->text(), QStringLiteral("条件:4"));
  EXPECT_EQ(Child<QLineEdit>(dlg, "Name")->text(), QString());
  EXPECT_EQ(dlg->Block(0)->toPlainText(), QString());
  EXPECT_TRUE(Child<QCheckBox>(dlg, "ParmDivOut")->isChecked());
  Child<QToolButton>(dlg, "LeftBtn")->click();
  Child<QToolButton>(dlg, "LeftBtn")->click();
  Child<QToolButton>(dlg, "LeftBtn")->click();
  EXPECT_EQ(Child<QLineEdit>(dlg, "Name")->text(), QStringLiteral("SS400"));
  EXPECT_EQ(dlg->Block(0)->toPlainText(), QStringLiteral("G92X0Y0\nM03"));

  dlg->OkBtnClick();
  EXPECT_EQ(dlg->result(), QDialog::Accepted);
  const CutPostRecord& r = TheCutPost();
  EXPECT_EQ(SlotText(r.conditionNames[0]), "SS400");
  EXPECT_EQ(r.ParmDivOut, 1);
  EXPECT_EQ(r.ParmStopLength, 0.5);
  EXPECT_EQ(camtest::ReadBytes(postDir / "A.CUT"), EncodeCutPost(r));
}

TEST_F(CutDialogsQt, TheStartDialogNamesTheConditions) {
  CutPostEditor maker;
  maker.ClearPost(PostPath("P.CUT"));
  maker.form.name = "SUS";
  ASSERT_TRUE(maker.OkBtnClick());
  TCutOpenDlg* dlg = dialogs->openDlg;
  dlg->FormShow();
  dlg->PostCombo()->setEditText(QStringLiteral("P.CUT"));
  EXPECT_EQ(dlg->Conditions()->button(0)->text(), QStringLiteral("SUS"));
  dlg->Conditions()->button(1)->setChecked(true);
  dlg->setResult(QDialog::Rejected);
  dlg->OKBtnClick();
  EXPECT_EQ(dlg->result(), QDialog::Rejected) << "an unnamed condition only beeps";
  dlg->Conditions()->button(0)->setChecked(true);
  dlg->OKBtnClick();
  EXPECT_EQ(dlg->result(), QDialog::Accepted);
  EXPECT_EQ(TheCamRunState().PostFileName, "P.CUT");
}

TEST_F(CutDialogsQt, TheCalculatorShowsBothResultsAndHandsOneBack) {
  TAnglCalcDlg* dlg = dialogs->anglCalcDlg;
  EXPECT_EQ(dlg->Result(0)->text(), QString());
  dlg->Edit(0)->setText(QStringLiteral("10"));
  dlg->Edit(1)->setText(QStringLiteral("2"));
  EXPECT_EQ(dlg->Result(0)->text(), QString()) << "the clearance is still empty";
  dlg->Edit(2)->setText(QStringLiteral("1"));
  EXPECT_EQ(dlg->Result(0)->text(), QStringLiteral("5.71059314°"));
  EXPECT_EQ(dlg->Result(1)->text(), QStringLiteral("5°42′38.1″"));
  dlg->Edit(2)->setText(QString());
  EXPECT_EQ(dlg->Result(1)->text(), QStringLiteral("5°42′38.1″")) << "an empty edit leaves the results";
  dlg->Result(1)->click();
  EXPECT_EQ(dlg->result(), QDialog::Accepted);
  EXPECT_EQ(dlg->Chosen(), QStringLiteral("5°42′38.1″"));
}

}  // namespace cut_dialogs_qt_test
}  // namespace orvel
