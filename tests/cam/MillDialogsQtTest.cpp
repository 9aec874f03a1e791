// The MILL dialogs on Qt widgets under the offscreen platform: what they show of their rules'
// forms, what the widgets hand back, the grids' row choice and drag and drop, greyed and
// yellow edits, and the buttons that close or keep a dialog open.
#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "CamFixture.h"
#include "CamQtApp.h"
#include "HeadlessWindow.h"
#include "cam/qt/CamQtSupport.h"
#include "cam/MillWriterCore.h"
#include "cam/qt/MillDialogs.h"
#include "cam/qt/TMillInfoDlg.h"
#include "cam/qt/TMillOpenDlg.h"
#include "cam/qt/TMillPostDlg.h"
#include "cam/qt/TProcDlg.h"
#include "cam/qt/TProcInfoDlg.h"
#include "cam/qt/TToolDlg.h"
#include "platform/Encoding.h"
#include "platform/qt/InWindowDialog.h"

namespace orvel {
namespace mill_dialogs_qt_test {

using camtest::Child;

// Gives every test a fresh parent widget and a fresh set of dialogs on it. The dialogs and the
// checks work on the same program-wide TheMillPost(), so a test can fill tool or process records
// directly and then read back there what the widgets stored.
class MillDialogsQt : public camtest::PostTest {
 protected:
  // The order matters: Qt allows no QWidget before a QApplication exists, so QtApp() comes ahead
  // of the window, and the window ahead of the dialogs that take its pointer.
  void SetUp() override {
    camtest::QtApp();
    PostTest::SetUp();
    window = std::make_unique<QWidget>();
    // The callback overwrites editorLines, so a test sees the last list the dialogs handed over,
    // not a running total. It captures this, so the dialogs must not outlive the fixture.
    dialogs = std::make_unique<MillDialogs>(window.get(), [this](const std::vector<std::string>& lines) {
      editorLines = lines;
    });
  }
  void TearDown() override {
    // The dialogs were built on window.get(), so they go first, while that pointer is still valid.
    dialogs.reset();
    window.reset();
    PostTest::TearDown();
  }

  // A left-button press on one grid row and the release on another, as a drag does.
  static void Drag(QTableWidget* grid, int fromRow, int toRow, Qt::KeyboardModifiers modifiers) {
    // Drag counts rows from 1 and the table from 0: row 7 is table row 6. The point lies 5 pixels
    // right of and 3 below the corner of the cell in column 1, so inside the cell and not on its
    // border.
    auto at = [grid](int row) {
      return QPointF(grid->columnViewportPosition(1) + 5, grid->rowViewportPosition(row - 1) + 3);
    };
    // Viewport positions shift with scrolling, so the grid scrolls before at() computes the points
    // for the press and the release.
    grid->scrollToItem(grid->item(fromRow - 1, 1));
    // The press carries no modifier whatever the caller passed; the modifiers go with the release
    // alone, so the choice between move and copy has to be made at the drop.
    QMouseEvent press(QEvent::MouseButtonPress, at(fromRow), grid->viewport()->mapToGlobal(at(fromRow)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid->viewport(), &press);
    // The held-buttons argument is NoButton here, since Qt reports the state after the event and
    // the left button is already up.
    QMouseEvent release(QEvent::MouseButtonRelease, at(toRow), grid->viewport()->mapToGlobal(at(toRow)),
                        Qt::LeftButton, Qt::NoButton, modifiers);
    QApplication::sendEvent(grid->viewport(), &release);
  }

  std::unique_ptr<QWidget> window;
  std::unique_ptr<MillDialogs> dialogs;
  std::vector<std::string> editorLines;
};

TEST_F(MillDialogsQt, ThePostEditorShowsAndStoresItsFields) {
  TMillPostDlg* dlg = dialogs->postDlg;
  dlg->SetDefaultPost(PostPath("NEW.MIL"));
  EXPECT_EQ(dlg->windowTitle(), QString::fromStdString(PostPath("NEW.MIL")));
  EXPECT_EQ(dlg->CodeEditor(1)->toPlainText(), QStringLiteral("M30\n%"));
  EXPECT_EQ(Child<QLineEdit>(dlg, "Mat3")->text(), QStringLiteral("SUS304"));
  EXPECT_TRUE(Child<QCheckBox>(dlg, "SeqnNo")->isChecked());
  // findChildren lists the radio buttons in child order, so [1] is the second button of the group.
  // The tests rely on that order matching the stored number: checking button [2] of Ext below
  // gives h.Ext == 2.
  EXPECT_TRUE(Child<QGroupBox>(dlg, "FloatRound")->findChildren<QRadioButton*>()[1]->isChecked());

  dlg->CodeEditor(0)->setPlainText(QStringLiteral("%\nO1000\n"));  // a final line break adds no line
  Child<QLineEdit>(dlg, "Mat5")->setText(QStringLiteral("鋳鉄"));
  // 150 is not stored as typed: the header holds 100 after the save, and the reloaded dialog shows
  // 100 too.
  Child<QLineEdit>(dlg, "ApHight")->setText(QStringLiteral("150"));
  Child<QCheckBox>(dlg, "ROut")->setChecked(true);
  Child<QGroupBox>(dlg, "Ext")->findChildren<QRadioButton*>()[2]->setChecked(true);
  dlg->SaveEndBtnClick();
  EXPECT_EQ(dlg->result(), QDialog::Accepted);
  const MillPostHeader& h = TheMillPost().header;
  EXPECT_EQ(CodeBlockLines(h.initCode), (std::vector<std::string>{"%", "O1000"}));
  // The widget holds Unicode while the post slot holds CP932 bytes, so the expected text is
  // converted before comparing. Mat5 counts from 1 and lands in materials[4].
  EXPECT_EQ(SlotText(h.materials[4]), Utf8ToCp932("鋳鉄"));
  EXPECT_EQ(h.ApHight, 100.0);
  EXPECT_EQ(h.ROut, 1);
  EXPECT_EQ(h.Ext, 2);
  // Comparing the file with a new encoding of the post in memory shows that the two do not drift
  // apart on saving, for instance that the corrected 100 is also what was written.
  EXPECT_EQ(camtest::ReadBytes(postDir / "NEW.MIL"), EncodeMillPost(TheMillPost()));

  // Shown again from the file, the widgets hold what was saved.
  dialogs = std::make_unique<MillDialogs>(window.get(), nullptr);
  // dlg points into the set of dialogs just replaced, so from here the checks go through
  // dialogs->postDlg.
  dialogs->postDlg->ShowPostFile(PostPath("NEW.MIL"));
  EXPECT_EQ(dialogs->postDlg->CodeEditor(0)->toPlainText(), QStringLiteral("%\nO1000"));
  EXPECT_EQ(Child<QLineEdit>(dialogs->postDlg, "ApHight")->text(), QStringLiteral("100"));
  EXPECT_TRUE(Child<QCheckBox>(dialogs->postDlg, "ROut")->isChecked());
}

TEST_F(MillDialogsQt, AFailedSaveKeepsThePostEditorOpen) {
  // FILE is made a regular file, so a path that uses it as a folder cannot be created and the save
  // has to fail.
  camtest::WriteBytes(postDir / "FILE", {1});
  TMillPostDlg* dlg = dialogs->postDlg;
  dlg->SetDefaultPost((postDir / "FILE" / "A.MIL").string());
  dlg->setResult(QDialog::Rejected);
  dlg->SaveEndBtnClick();
  EXPECT_EQ(dlg->result(), QDialog::Rejected);
  EXPECT_EQ(ui.Messages().size(), 1u);
}

TEST_F(MillDialogsQt, TheToolGridStoresOnRowChangeAndMovesByDragAndDrop) {
  TToolDlg* dlg = dialogs->toolDlg;
  dlg->FormShow({"S", "SKD", "SUS", "AL", "FC"}, "P.MIL");
  EXPECT_EQ(Child<QLabel>(dlg, "Mat2")->text(), QStringLiteral("SKD"));
  Child<QGroupBox>(dlg, "ToolType")->findChildren<QRadioButton*>()[1]->setChecked(true);  // ドリル
  Child<QLineEdit>(dlg, "Dia")->setText(QStringLiteral("10"));
  // S3 belongs to the third material and is stored in S[2]. 40000 is above 32767, so the speed
  // needs a field wider than a signed 16-bit number.
  Child<QLineEdit>(dlg, "S3")->setText(QStringLiteral("40000"));
  QTableWidget* grid = dlg->Grid();
  // Leaving row 1 stores its edits in tools[0] and builds its grid name from type and diameter,
  // DRIL-10. The edits then load row 3, which is blank, so Dia shows 0. currentTool counts from 0
  // and becomes 2.
  grid->setCurrentCell(2, 1);  // row 3
  EXPECT_EQ(grid->item(0, 1)->text(), QStringLiteral("DRIL-10"));
  EXPECT_EQ(TheMillPost().tools[0].S[2], 40000);
  EXPECT_EQ(dlg->Rules().currentTool, 2);
  EXPECT_EQ(Child<QLineEdit>(dlg, "Dia")->text(), QStringLiteral("0"));

  // A plain drag empties the source row, and the selection follows the tool to row 7 (index 6),
  // whose values the edits then show.
  Drag(grid, 1, 7, Qt::NoModifier);
  EXPECT_EQ(grid->item(0, 1)->text(), QString());
  EXPECT_EQ(grid->item(6, 1)->text(), QStringLiteral("DRIL-10"));
  EXPECT_EQ(grid->currentRow(), 6);
  EXPECT_EQ(Child<QLineEdit>(dlg, "Dia")->text(), QStringLiteral("10"));
  Drag(grid, 7, 2, Qt::ControlModifier);
  EXPECT_EQ(grid->item(6, 1)->text(), QStringLiteral("DRIL-10")) << "Ctrl copies";
  EXPECT_EQ(grid->item(1, 1)->text(), QStringLiteral("DRIL-10"));

  // A value that does not fit keeps the row and the typed text.
  Child<QLineEdit>(dlg, "TCode")->setText(QStringLiteral("40000"));
  // 40000 is above 32767, the largest signed 16-bit number, and is refused as a T code. The change
  // to row 10 is undone: the grid stays on index 1, the row the copy was dropped on, with one
  // message shown.
  grid->setCurrentCell(9, 1);
  EXPECT_EQ(grid->currentRow(), 1);
  EXPECT_EQ(Child<QLineEdit>(dlg, "TCode")->text(), QStringLiteral("40000"));
  EXPECT_EQ(ui.Messages().size(), 1u);

  Child<QLineEdit>(dlg, "TCode")->setText(QStringLiteral("2"));
  Child<QPushButton>(dlg, "ToolListWorp")->click();
  ASSERT_GE(editorLines.size(), 4u);
  EXPECT_NE(editorLines[0].find("(P.MIL)"), std::string::npos);
  EXPECT_EQ(ui.Messages().back().text, kListSentText);
  dlg->CloseBtnClick();
  EXPECT_EQ(dlg->result(), QDialog::Accepted);
  EXPECT_EQ(TheMillPost().tools[1].T, 2);
}

TEST_F(MillDialogsQt, TheProcessDialogNamesTheToolOfEachStep) {
  TheMillPost().tools[3].ToolType = 2;
  TheMillPost().tools[3].diameter = 6;
  TProcDlg* dlg = dialogs->procDlg;
  dlg->FormShow("P.MIL");
  // One tool is registered, so the list has one entry. It shows the tool number counted from 1,
  // hence "4" for tools[3].
  ASSERT_EQ(dlg->ToolNo(0)->count(), 1);
  EXPECT_EQ(dlg->ToolNo(0)->itemText(0), QStringLiteral("4"));
  dlg->ToolNo(1)->setEditText(QStringLiteral("4"));
  EXPECT_EQ(dlg->ToolName(1)->text(), QStringLiteral("TAP-6"));
  Child<QLineEdit>(dlg, "ProcName")->setText(QStringLiteral("M6"));
  dlg->ToolNo(0)->setEditText(QStringLiteral("4"));
  // Moving to row 2 stores row 1 with its name and tool numbers, then loads the empty second
  // process, which is why ProcName is blank afterwards.
  dlg->Grid()->setCurrentCell(1, 1);
  EXPECT_EQ(dlg->Grid()->item(0, 1)->text(), QStringLiteral("M6"));
  EXPECT_EQ(TheMillPost().processes[0].toolNumber[1], 4);
  EXPECT_EQ(Child<QLineEdit>(dlg, "ProcName")->text(), QString());
}

TEST_F(MillDialogsQt, TheConfirmationGreysEmptyStepsAndMarksDeepHolesYellow) {
  MillPostFile& post = TheMillPost();
  post.tools[0].ToolType = 1;
  post.tools[0].diameter = 5;
  post.tools[0].effectiveLength = 10;
  std::strcpy(post.processes[0].name.data(), "D5");
  // Tool numbers count from 1 and 0 means that the step has no tool. Here the second step uses
  // tools[0] and the other four are empty, so edit 0 is greyed and edit 1 is enabled.
  post.processes[0].toolNumber = {0, 1, 0, 0, 0};
  CamRunState& run = TheCamRunState();
  run.WorkThickness = 30;
  // The depth of 20 exceeds the tool's effective length of 10, which turns the Z edit yellow; its
  // text is the depth as a negative height, -20.
  run.MachiningDepth = 20;
  TProcInfoDlg* dlg = dialogs->procInfoDlg;
  ASSERT_EQ(dlg->ShowProcInfo("D5"), 0);
  EXPECT_FALSE(dlg->Edit('T', 0)->isEnabled());
  EXPECT_TRUE(dlg->Edit('T', 1)->isEnabled());
  EXPECT_EQ(Child<QGroupBox>(dlg, "Proc1")->title(), QStringLiteral(" DRIL-5 "));
  EXPECT_EQ(dlg->Edit('Z', 1)->text(), QStringLiteral("-20"));
  EXPECT_EQ(dlg->Edit('Z', 1)->palette().color(QPalette::Base), QColor(Qt::yellow));
  dlg->Edit('H', 1)->setText(QStringLiteral("21"));
  dlg->OkBtnClick();
  EXPECT_EQ(dlg->result(), QDialog::Accepted);
  EXPECT_EQ(post.tools[0].H, 21);
}

TEST_F(MillDialogsQt, TheStartDialogLoadsTheChosenPost) {
  // The editor's rules run here without widgets, just to put a real A.MIL on disk for the start
  // dialog to list and load.
  MillPostEditor editor;
  editor.SetDefaultPost(PostPath("A.MIL"));
  ASSERT_TRUE(editor.SaveEndBtnClick());
  Settings.MillPostDef = "A.MIL";
  TMillOpenDlg* dlg = dialogs->openDlg;
  dlg->FormShow();
  EXPECT_EQ(dlg->PostCombo()->count(), 1);
  EXPECT_EQ(dlg->Materials()->button(3)->text(), QStringLiteral("AL"));
  // A name with no file behind it blanks the material captions, so the previous post's materials
  // are not left on offer. Typing A.MIL again brings them back.
  dlg->PostCombo()->setEditText(QStringLiteral("NONE.MIL"));
  EXPECT_EQ(dlg->Materials()->button(3)->text(), QString());
  dlg->PostCombo()->setEditText(QStringLiteral("A.MIL"));
  dlg->Materials()->button(1)->setChecked(true);
  dlg->Thickness()->setText(QStringLiteral("0.09"));
  dlg->setResult(QDialog::Rejected);
  dlg->OKBtnClick();
  EXPECT_EQ(dlg->result(), QDialog::Rejected);
  EXPECT_EQ(ui.Messages().back().text, "ワークの厚みが範囲外です。");
  dlg->Thickness()->setText(QStringLiteral("25"));
  dlg->OKBtnClick();
  EXPECT_EQ(dlg->result(), QDialog::Accepted);
  EXPECT_EQ(TheCamRunState().ConditionIndex, 1);
  EXPECT_EQ(TheCamRunState().WorkThickness, 25);
  EXPECT_EQ(TheCamRunState().PostFileName, "A.MIL");
}

TEST_F(MillDialogsQt, TheToolConditionEditsFollowTheModeAndTheEndZ) {
  ToolRecord& mill = TheMillPost().tools[4];
  mill.ToolType = 8;
  mill.diameter = 10;
  mill.effectiveLength = 30;
  mill.zStep = 5;
  TMillInfoDlg* dlg = dialogs->infoDlg;
  // The 4 is an index from 0, so it means tools[4]. The mode decides which edits are enabled: with
  // line steps the Z step is open, while thickness and XY step are greyed.
  dlg->ShowMillInfo(4, 10, kMillInfoLineSteps);
  EXPECT_FALSE(dlg->Edit("EditThick")->isEnabled());
  EXPECT_FALSE(dlg->Edit("EditXYStep")->isEnabled());
  EXPECT_TRUE(dlg->Edit("EditZStep")->isEnabled());
  EXPECT_EQ(dlg->Edit("EditZStep")->text(), QStringLiteral("5"));
  EXPECT_EQ(dlg->Edit("EditEndZ")->palette().color(QPalette::Base), QColor(Qt::white));
  dlg->Edit("EditEndZ")->setFocus();
  // insert() replaces the selected text, so selecting everything first leaves exactly -31. That is
  // deeper than the effective length of 30, and the white edit turns yellow.
  dlg->Edit("EditEndZ")->selectAll();
  dlg->Edit("EditEndZ")->insert(QStringLiteral("-31"));  // as typed
  EXPECT_EQ(dlg->Edit("EditEndZ")->palette().color(QPalette::Base), QColor(Qt::yellow));
  // The limit is twice the tool diameter, 2 × 10 = 20, so 25 is refused and the dialog stays open.
  // The -20 tried next lies on the limit and is taken without its sign, as 20.
  dlg->Edit("EditZStep")->setText(QStringLiteral("25"));
  dlg->setResult(QDialog::Rejected);
  dlg->OkBtnClick();
  EXPECT_EQ(dlg->result(), QDialog::Rejected);
  EXPECT_EQ(ui.Messages().back().text, "Ｚステップ量がおかしい（最大で工具径×２まで）");
  dlg->Edit("EditZStep")->setText(QStringLiteral("-20"));
  dlg->OkBtnClick();
  EXPECT_EQ(dlg->result(), QDialog::Accepted);
  EXPECT_EQ(dlg->Rules().MillInfoZStep, 20);
  EXPECT_EQ(dlg->Rules().MillInfoEndZ, -31);
}

// The milling commands' tool-condition question is shown in the program's dialog, inside the
// main window: the answer comes when the dialog closes and carries what OK confirmed; Cancel
// answers no and confirms nothing.
TEST_F(MillDialogsQt, TheToolConditionQuestionIsAnsweredWithWhatTheDialogConfirmed) {
  ToolRecord& mill = TheMillPost().tools[4];
  mill.ToolType = 8;
  mill.diameter = 10;
  mill.effectiveLength = 30;
  mill.zStep = 5;
  // Qt reports a child widget as visible only while its ancestors are shown, so without this the
  // isVisible() check on the dialog would fail.
  window->show();
  TMillInfoDlg* dlg = dialogs->infoDlg;
  std::vector<QuestionAnswer> answers;
  const auto answered = [&answers](const QuestionAnswer& a) { answers.push_back(a); };
  // An empty return means that the answer is still to come through the callback, so answers must
  // be empty until the dialog closes.
  ASSERT_EQ(dialogs->AskInfo(MillInfoQuestion(4, 10, kMillInfoLineSteps), answered, nullptr), std::nullopt);
  ASSERT_TRUE(dlg->isVisible());
  EXPECT_EQ(dlg->window(), window.get());
  EXPECT_TRUE(answers.empty());
  dlg->Edit("EditZStep")->setText(QStringLiteral("2.5"));
  dlg->OkBtnClick();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].result, MsgResult::Ok);
  const std::optional<MillInfoValues> confirmed = MillInfoValuesOf(answers[0]);
  ASSERT_TRUE(confirmed);
  EXPECT_EQ(confirmed->zStep, 2.5);
  EXPECT_EQ(confirmed->endZ, -10);
  ASSERT_EQ(dialogs->AskInfo(MillInfoQuestion(4, 10, kMillInfoLineSteps), answered, nullptr), std::nullopt);
  dlg->reject();
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[1].result, MsgResult::Cancel);
  EXPECT_FALSE(MillInfoValuesOf(answers[1]));
}

// The post editor opens inside the main window after its open dialog, also for a new name
// answered No; its tool and process tables open inside it, above it, and their delete
// question's answer clears the row and shows it.
TEST_F(MillDialogsQt, ThePostEditorAndItsTablesOpenInsideTheMainWindow) {
  window->resize(876, 668);  // the main window as the program starts
  window->show();
  TMillPostDlg* post = dialogs->postDlg;
  ui.QueueFile(std::nullopt);
  post->MillPostEditBtnClick();
  EXPECT_FALSE(post->isVisible()) << "a cancelled open dialog opens no editor";
  ui.QueueFile(PostPath("NEW.MIL"));
  ui.QueueAnswer(MsgResult::No);
  post->MillPostEditBtnClick();
  ASSERT_TRUE(post->isVisible());
  EXPECT_EQ(post->window(), window.get());
  EXPECT_EQ(InWindowDialogShown(), post);
  // The dialog's parent widget is its frame. The frame's geometry is compared with a rectangle
  // starting at (0, 0), that is, in the window's own coordinates; the button lies deeper and needs
  // mapTo first.
  const QRect inside(QPoint(0, 0), window->size());
  EXPECT_TRUE(inside.contains(post->parentWidget()->geometry())) << "the frame fits the window";
  const QPushButton* end = Child<QPushButton>(post, "CloseBtn");
  EXPECT_TRUE(inside.contains(QRect(end->mapTo(window.get(), QPoint(0, 0)), end->size()))) << "its buttons in sight";

  TheMillPost().tools[2].ToolType = 1;
  TheMillPost().tools[2].diameter = 8;
  Child<QPushButton>(post, "ToolBtn")->click();
  TToolDlg* tools = dialogs->toolDlg;
  ASSERT_TRUE(tools->isVisible());
  EXPECT_EQ(tools->window(), window.get());
  EXPECT_EQ(InWindowDialogShown(), tools);
  EXPECT_TRUE(inside.contains(tools->parentWidget()->geometry()));
  // Row 3 of the grid is tools[2], filled above before the table opened. The grid, the rules and
  // the form are each brought to that row, so that Delete acts on the row shown.
  tools->Grid()->SelectRowQuietly(3);
  tools->Rules().StringGridSelectCell(3);
  tools->PullForm();
  EXPECT_NE(tools->Grid()->item(2, 1)->text(), QString());
  // Answers are queued before the click that asks for them. Cancel must leave the tool registered;
  // the Ok queued next clears both the record and its grid cell.
  ui.QueueAnswer(MsgResult::Cancel);
  Child<QPushButton>(tools, "DelBtn")->click();
  EXPECT_TRUE(TheMillPost().tools[2].Registered());
  ui.QueueAnswer(MsgResult::Ok);
  Child<QPushButton>(tools, "DelBtn")->click();
  EXPECT_FALSE(TheMillPost().tools[2].Registered());
  EXPECT_EQ(tools->Grid()->item(2, 1)->text(), QString());
  Child<QPushButton>(tools, "CloseBtn")->click();
  EXPECT_FALSE(tools->isVisible());
  EXPECT_EQ(InWindowDialogShown(), post) << "the editor has the keyboard again";

  SetSlotText(TheMillPost().processes[0].name, "DR");
  Child<QPushButton>(post, "ProcBtn")->click();
  TProcDlg* procs = dialogs->procDlg;
  ASSERT_TRUE(procs->isVisible());
  EXPECT_EQ(InWindowDialogShown(), procs);
  EXPECT_TRUE(inside.contains(procs->parentWidget()->geometry()));
  ui.QueueAnswer(MsgResult::Ok);
  Child<QPushButton>(procs, "DelBtn")->click();
  EXPECT_EQ(SlotText(TheMillPost().processes[0].name), "");
  EXPECT_EQ(procs->Grid()->item(0, 1)->text(), QString());
  // The dialogs close from the top down, the process table before the editor beneath it, after
  // which no in-window dialog is left.
  Child<QPushButton>(procs, "CloseBtn")->click();
  Child<QPushButton>(post, "CloseBtn")->click();
  EXPECT_FALSE(post->isVisible());
  EXPECT_EQ(InWindowDialogShown(), nullptr);
}

}  // namespace mill_dialogs_qt_test
}  // namespace orvel
