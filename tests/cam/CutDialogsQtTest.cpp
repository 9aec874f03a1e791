// The CUT dialogs on Qt widgets under the offscreen platform: the post editor's pages, track bar
// and saves, the start dialog's conditions, the taper-angle calculator's results, and both
// opening inside the main window.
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
#include <QKeyEvent>
#include <optional>

#include "CamFixture.h"
#include "CamQtApp.h"
#include "cam/qt/CutDialogs.h"
#include "cam/qt/TAnglCalcDlg.h"
#include "cam/qt/TCutOpenDlg.h"
#include "cam/qt/TCutPostDlg.h"
#include "platform/qt/InWindowDialog.h"

namespace orvel {
namespace cut_dialogs_qt_test {

using camtest::Child;

// Fixture that builds the CUT dialogs on a bare widget standing in for the main window. The tests
// fill in fields and click buttons as a user would, then look at the widgets, at the dialog's
// result and at the global post and run state behind them.
class CutDialogsQt : public camtest::PostTest {
 protected:
  void SetUp() override {
    // The application object has to exist before the first widget is constructed; Qt aborts
    // otherwise.
    camtest::QtApp();
    PostTest::SetUp();
    window = std::make_unique<QWidget>();
    dialogs = std::make_unique<CutDialogs>(window.get());
  }
  void TearDown() override {
    // The dialogs go before the window whose pointer they were given, and both go before the base
    // fixture takes down its own state.
    dialogs.reset();
    window.reset();
    PostTest::TearDown();
  }
  std::unique_ptr<QWidget> window;
  // Declared after the window, so that implicit destruction, which runs in reverse order, also
  // releases the dialogs first.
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
  // The track bar counts from 0, so position 3 is condition 4. The name and the blocks belong to
  // one condition and come up empty there, while the switch ParmDivOut is shared and stays
  // checked.
  dlg->TrackBar()->setValue(3);
  EXPECT_EQ(Child<QLabel>(dlg, "No")->text(), QStringLiteral("条件:4"));
  EXPECT_EQ(Child<QLineEdit>(dlg, "Name")->text(), QString());
  EXPECT_EQ(dlg->Block(0)->toPlainText(), QString());
  EXPECT_TRUE(Child<QCheckBox>(dlg, "ParmDivOut")->isChecked());
  // Three steps left lead from position 3 back to 0, where the texts typed before the move must
  // reappear.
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
  // The file must equal the encoding of the record in memory, so the save and the program's
  // current post cannot drift apart.
  EXPECT_EQ(camtest::ReadBytes(postDir / "A.CUT"), EncodeCutPost(r));
}

TEST_F(CutDialogsQt, TheStartDialogNamesTheConditions) {
  // The post is made with the widget-free editor and names condition 1 alone, which leaves button
  // 1 without a name for the refusal below.
  CutPostEditor maker;
  maker.ClearPost(PostPath("P.CUT"));
  maker.form.name = "SUS";
  ASSERT_TRUE(maker.OkBtnClick());
  TCutOpenDlg* dlg = dialogs->openDlg;
  dlg->FormShow();
  dlg->PostCombo()->setEditText(QStringLiteral("P.CUT"));
  EXPECT_EQ(dlg->Conditions()->button(0)->text(), QStringLiteral("SUS"));
  dlg->Conditions()->button(1)->setChecked(true);
  // Sets a known result first, so that the check after the click shows that OK did not accept.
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
  // The expected angle fits atan((2 - 1) / 10) = atan(0.1) = 5.71059314°. In the second form
  // 0.71059314 × 60 gives 42′ and the remaining 0.6356 × 60 gives 38.1″.
  dlg->Edit(0)->setText(QStringLiteral("10"));
  dlg->Edit(1)->setText(QStringLiteral("2"));
  EXPECT_EQ(dlg->Result(0)->text(), QString()) << "the clearance is still empty";
  dlg->Edit(2)->setText(QStringLiteral("1"));
  EXPECT_EQ(dlg->Result(0)->text(), QStringLiteral("5.71059314°"));
  EXPECT_EQ(dlg->Result(1)->text(), QStringLiteral("5°42′38.1″"));
  dlg->Edit(2)->setText(QString());
  EXPECT_EQ(dlg->Result(1)->text(), QStringLiteral("5°42′38.1″")) << "an empty edit leaves the results";
  // Clicking a result is the answer itself: it accepts the dialog and makes that button's text the
  // chosen one.
  dlg->Result(1)->click();
  EXPECT_EQ(dlg->result(), QDialog::Accepted);
  EXPECT_EQ(dlg->Chosen(), QStringLiteral("5°42′38.1″"));
}

/// Enter as the window system hands it, to the field with the keyboard.
void PressEnter(QWidget* field) {
  // A key press the field leaves unaccepted travels on to its parents, and a QDialog answers Enter
  // by clicking its default button. That is the path the test below needs to exercise.
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  QApplication::sendEvent(field, &press);
}

// The editor and the calculator open inside the main window, return at once and hand their
// answer on when they close; they have no default button, so Enter in a field closes nothing.
TEST_F(CutDialogsQt, TheEditorAndTheCalculatorOpenInsideTheMainWindow) {
  window->resize(876, 668);  // the main window as the program starts
  // A child widget counts as visible only while its ancestors are shown, so without this the
  // isVisible checks could not succeed.
  window->show();
  TCutPostDlg* post = dialogs->postDlg;
  ui.QueueFile(PostPath("NEW.CUT"));
  ui.QueueAnswer(MsgResult::No);
  post->CutPostEditBtnClick();
  EXPECT_FALSE(post->isVisible()) << "a new name answered No opens no editor";
  // The same name is asked about again, because the answer No created no file.
  ui.QueueFile(PostPath("NEW.CUT"));
  ui.QueueAnswer(MsgResult::Yes);
  post->CutPostEditBtnClick();
  ASSERT_TRUE(post->isVisible());
  // The top-level widget is the main window, so the editor is a child inside it and not a window
  // of its own.
  EXPECT_EQ(post->window(), window.get());
  EXPECT_EQ(InWindowDialogShown(), post);
  EXPECT_EQ(post->windowTitle(), QString::fromStdString(PostPath("NEW.CUT")));
  const QWidget* frame = post->parentWidget();
  const QRect inside(QPoint(0, 0), window->size());
  EXPECT_TRUE(inside.contains(frame->geometry())) << "the frame fits the window";
  const QPushButton* end = Child<QPushButton>(post, "CanBtn");
  // The button's corner is mapped to window coordinates, since its own position is relative to its
  // parent and cannot be compared with the window's rectangle.
  EXPECT_TRUE(inside.contains(QRect(end->mapTo(window.get(), QPoint(0, 0)), end->size()))) << "its buttons in sight";
  QLineEdit* name = Child<QLineEdit>(post, "Name");
  name->setFocus();
  PressEnter(name);
  EXPECT_TRUE(post->isVisible());
  Child<QPushButton>(post, "CanBtn")->click();
  EXPECT_FALSE(post->isVisible());
  EXPECT_EQ(InWindowDialogShown(), nullptr);

  TAnglCalcDlg* calc = dialogs->anglCalcDlg;
  // The optional tells "no answer yet" from an answer that is an empty text.
  std::optional<QString> chosen;
  calc->Execute([&chosen](const QString& angle) { chosen = angle; });
  ASSERT_TRUE(calc->isVisible());
  EXPECT_EQ(calc->window(), window.get());
  EXPECT_EQ(InWindowDialogShown(), calc);
  calc->Edit(0)->setText(QStringLiteral("10"));
  calc->Edit(1)->setText(QStringLiteral("2"));
  calc->Edit(2)->setText(QStringLiteral("1"));
  PressEnter(calc->Edit(2));
  EXPECT_TRUE(calc->isVisible());
  EXPECT_FALSE(chosen.has_value()) << "nothing before the answer";
  calc->Result(0)->click();
  EXPECT_EQ(chosen, QStringLiteral("5.71059314°"));
  EXPECT_FALSE(calc->isVisible());
  // Emptied so that a callback run by the cancel button would show up as a value.
  chosen.reset();
  calc->Execute([&chosen](const QString& angle) { chosen = angle; });
  Child<QPushButton>(calc, "BitBtn2")->click();
  EXPECT_FALSE(chosen.has_value()) << "キャンセル hands nothing on";
  EXPECT_FALSE(calc->isVisible());
}

}  // namespace cut_dialogs_qt_test
}  // namespace orvel
