// The MILL page's post and run buttons inside the real main window under the offscreen Qt
// platform: the post editor reached through the open dialog and its questions, the MILL run
// started through its start dialog and ended, its machining buttons and Z level button, the tool and process names offered by the value input, and lists sent
// to the editor pane.
#include <gtest/gtest.h>

#include <QApplication>
#include <filesystem>
#include <fstream>
#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QLineEdit>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include "../support/ScopedSettings.h"
#include "FakeShell.h"
#include "PagesFixture.h"
#include "QtTestApp.h"
#include "app/qt/CamPages.h"
#include "app/qt/MainWindowWidgets.h"
#include "app/qt/MdiDrawingWindow.h"
#include "app/qt/TOrvelForm.h"
#include "app/RunFlags.h"
#include "cam/CamJob.h"
#include "cam/CamRun.h"
#include "cam/CutCommands.h"
#include "cam/CamRunState.h"
#include "cam/CutPostFile.h"
#include "cam/MillPostFile.h"
#include "cam/MillRun.h"
#include "app/qt/TInputDlg.h"
#include "document/CommandCatalogue.h"
#include "document/CommandFramework.h"
#include "document/RunState.h"
#include "cam/PostText.h"
#include "cam/qt/TCutOpenDlg.h"
#include <QButtonGroup>
#include <QAbstractButton>
#include "cam/qt/CutDialogs.h"
#include "cam/qt/MillDialogs.h"
#include "cam/qt/TAnglCalcDlg.h"
#include "cam/qt/TCutPostDlg.h"
#include "cam/qt/TMillOpenDlg.h"
#include "cam/qt/TProcInfoDlg.h"
#include "cam/qt/TMillPostDlg.h"
#include "platform/ProgramFolder.h"
#include "platform/qt/InWindowDialog.h"

namespace orvel::pagestest {
namespace cam_pages_qt_test {

class CamPagesQt : public ::testing::Test {
 protected:
  CamPagesQt() {
    orvel::testing::App();
    SetProgramFolder(home.Path());
    std::filesystem::create_directories(std::filesystem::path(home.Path()) / "POST");
    PagesTest::ResetRecords();
    ResetProgramRecords();
    ClearToolTable(TheMillPost());
    form = std::make_unique<TOrvelForm>(ProgramFolder(), std::nullopt);
    form->show();
    QApplication::processEvents();
    w = form->Widgets();
    w->Pager()->setCurrentIndex(kMillPage);
  }
  ~CamPagesQt() override {
    form.reset();
    PagesTest::ResetRecords();
    ResetProgramRecords();
  }
  TChildForm& OpenWindow() {
    form->Core().FileNewItemClick();
    QApplication::processEvents();
    EXPECT_NE(form->ActiveDrawingWindow(), nullptr);
    return form->ActiveDrawingWindow()->Form();
  }
  /// The MILL run started in f with the run button: post A.MIL (written into POST), material 0,
  /// thickness 20 accepted in the start dialog, the origin typed at (5, 5).
  void StartMillRun(TChildForm& f) {
    std::filesystem::create_directories(std::filesystem::path(home.Path()) / "WORK");
    MillPostFile post;
    SetSlotText(post.header.magic, kMillPostMagic);
    SetSlotText(post.header.materials[0], "SS400");
    post.header.FloatRound = 3;
    {
      const std::vector<std::uint8_t> bytes = EncodeMillPost(post);
      std::ofstream(home.Path() + "/POST/A.MIL", std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    TMillOpenDlg* dlg = w->Cam()->Mill().openDlg;
    Button("MillGoBtn")->click();
    dlg->PostCombo()->setEditText(QStringLiteral("A.MIL"));
    dlg->Materials()->button(0)->setChecked(true);
    dlg->Thickness()->setText(QStringLiteral("20"));
    dlg->OKBtnClick();
    ASSERT_FALSE(dlg->isVisible());
    EXPECT_EQ(ui.StatusText(kPanelPrompt), "加工原点を入力して下さい。");
    f.session().cursorPoint = {5, 5};
    DispatchCommandEvent(f, kEventTyped);
  }
  void Activate(MdiDrawingWindow* window) {
    form->MdiArea()->setActiveSubWindow(window);
    QApplication::processEvents();
    EXPECT_EQ(form->ActiveDrawingWindow(), window);
  }
  QToolButton* Button(const char* name) {
    auto* b = w->Pager()->findChild<QToolButton*>(QString::fromLatin1(name));
    EXPECT_NE(b, nullptr) << name;
    return b;
  }

  ScopedSettings settings;  // the main window loads the settings file
  ScriptedUi ui;
  orvel::testing::UiInstall install{ui};
  orvel::testing::TempFolder home;
  std::unique_ptr<TOrvelForm> form;
  MainWindowWidgets* w = nullptr;
};

TEST_F(CamPagesQt, TheMillPostButtonOpensTheEditorOnANewPost) {
  TChildForm& f = OpenWindow();
  StartCommand(f, 0x100);
  const std::string path = home.Path() + "/POST/NEW.MIL";
  ui.QueueFile(path);
  ui.QueueAnswer(MsgResult::Yes);
  TMillPostDlg* dlg = w->Cam()->Mill().postDlg;
  Button("MillGoBtn")->setChecked(true);
  Button("MillPostEditBtn")->click();
  ASSERT_EQ(InWindowDialogShown(), dlg) << "the editor opens inside the main window";
  EXPECT_EQ(dlg->window(), form.get());
  EXPECT_EQ(dlg->windowTitle(), QString::fromStdString(path));
  EXPECT_EQ(dlg->CodeEditor(1)->toPlainText(), QStringLiteral("M30\n%"));
  dlg->reject();
  EXPECT_EQ(InWindowDialogShown(), nullptr);
  EXPECT_EQ(f.session().commandCode, kIdleCommand) << "the window's command ends first";
  EXPECT_FALSE(Button("MillGoBtn")->isChecked());
  const FileDialogRequest& request = ui.FileDialogs().at(0).request;
  EXPECT_EQ(request.filter, "ミル定義ファイル(*.MIL)|*.MIL");
  EXPECT_EQ(request.initialFolder, home.Path() + "/POST");
  EXPECT_EQ(orvel::testing::Texts(ui), std::vector<std::string>{path + "  新規作成ですか。"});

  ui.QueueFile(std::nullopt);  // cancelled: no editor
  bool shown = false;
  QTimer::singleShot(0, dlg, [&] {
    shown = dlg->isVisible();
    dlg->reject();
  });
  Button("MillPostEditBtn")->click();
  QApplication::processEvents();
  EXPECT_FALSE(shown);
}

TEST_F(CamPagesQt, TheMillRunButtonStartsTheRunThroughItsStartDialog) {
  RegisterMillCommands();
  Button("MillGoBtn")->click();
  EXPECT_EQ(ui.Beeps(), 1) << "no drawing window";
  EXPECT_FALSE(Button("MillGoBtn")->isChecked());

  TChildForm& f = OpenWindow();
  TMillOpenDlg* dlg = w->Cam()->Mill().openDlg;
  // The start dialog opens inside the main window with the keyboard; its Cancel ends the run
  // before it began.
  Button("MillGoBtn")->click();
  ASSERT_TRUE(dlg->isVisible());
  EXPECT_EQ(dlg->window(), form.get());
  EXPECT_TRUE(dlg->isAncestorOf(QApplication::focusWidget()));
  dlg->reject();
  EXPECT_EQ(QApplication::focusWidget(), &form->ActiveDrawingWindow()->View());
  EXPECT_FALSE(Button("MillGoBtn")->isChecked());
  EXPECT_EQ(TheRunFlags().camMode, kCamNone);

  // A post, a material and a thickness accepted: the origin starts the run.
  StartMillRun(f);
  EXPECT_EQ(TheRunFlags().camMode, kCamMill);
  EXPECT_EQ(f.session().commandCode, kHoleByCoordinates);
  EXPECT_TRUE(Button("HandHoleBtn")->isChecked());
  EXPECT_FALSE(Button("MillPostEditBtn")->isEnabled());
  QLabel* workT = w->Cam()->Mill().procInfoDlg->findChild<QLabel*>(QStringLiteral("WorkT"));
  ASSERT_NE(workT, nullptr);
  EXPECT_EQ(workT->text().toStdString(), "20");
  ui.QueueFile(home.Path() + "/out.nc");
  Button("MillExitBtn")->click();
  EXPECT_TRUE(std::filesystem::exists(home.Path() + "/OUT.NC"));
  EXPECT_EQ(TheRunFlags().camMode, kCamNone);
  EXPECT_FALSE(Button("HandHoleBtn")->isEnabled());
  EXPECT_TRUE(Button("MillGoBtn")->isEnabled());
  // The run's buttons are all up once it has ended: ミル終了 stayed drawn pressed.
  for (const CommandRow& c : CommandsOnPage(kMillPage))
    if (QToolButton* b = Button(c.button)) EXPECT_FALSE(b->isChecked()) << c.button;
}

TEST_F(CamPagesQt, TheZLevelButtonTakesValuesFromMinus1000To0) {
  TInputMinMaxDlg* dlg = w->InputMinMaxDlg();
  const auto type = [&](const char* text) {
    Button("ZLevelBtn")->click();
    ASSERT_TRUE(dlg->isVisible());
    dlg->ComboBox()->setEditText(QString::fromUtf8(text));
    dlg->accept();
  };
  type("-0.5");
  EXPECT_EQ(Button("ZLevelBtn")->text().toStdString(), "Z -0.5");
  EXPECT_DOUBLE_EQ(TheCamRunState().ZLevel, -0.5);
  type("1");
  EXPECT_EQ(ui.Beeps(), 1);
  EXPECT_DOUBLE_EQ(TheCamRunState().ZLevel, -0.5);
  type("-1000");
  EXPECT_EQ(Button("ZLevelBtn")->text().toStdString(), "Z -1000");
}

TEST_F(CamPagesQt, AMillRunEnablesItsButtonsAndPointsPendingKeepTheHoleCommand) {
  TChildForm& f = OpenWindow();
  EXPECT_FALSE(Button("HandHoleBtn")->isEnabled());
  TheCamRunState().CamMode = kCamMill;
  TakeCamRunWindow(TheCamRunState(), f);
  w->Cam()->CamRunChanged(kCamMill);
  for (const char* name : {"HandHoleBtn", "AutoHoleBtn", "PockBtn", "MouseMillBtn", "MillExitBtn"})
    EXPECT_TRUE(Button(name)->isEnabled()) << name;
  EXPECT_TRUE(Button("HandHoleBtn")->isChecked());
  EXPECT_FALSE(Button("MillGoBtn")->isEnabled());
  EXPECT_EQ(Button("ZLevelBtn")->text().toStdString(), "0.0");
  StartCommand(f, kHoleByCoordinates);
  f.pointInputList().Add({1, 1});
  Button("MillExitBtn")->click();
  EXPECT_EQ(orvel::testing::Texts(ui).back(), kPointsPendingText);
  EXPECT_TRUE(Button("HandHoleBtn")->isChecked());
  EXPECT_EQ(f.session().commandCode, kHoleByCoordinates);
  TheCamRunState().CamMode = kCamNone;
  w->Cam()->CamRunChanged(kCamNone);
  EXPECT_FALSE(Button("HandHoleBtn")->isEnabled());
}

TEST_F(CamPagesQt, TheValueInputOffersThePostsToolsAndProcesses) {
  TChildForm& f = OpenWindow();
  ToolRecord& drill = TheMillPost().tools[1];
  drill.ToolType = 1;
  drill.diameter = 10;
  std::strcpy(TheMillPost().processes[0].name.data(), "DR10");
  QStringList tools, processes;
  auto capture = [this, &f](QStringList& into) {
    ASSERT_TRUE(w->OpenValueInput(f, "", [](TInputDlg::Outcome) {}, nullptr));
    QComboBox* combo = w->InputDlg()->ComboBox();
    for (int i = 0; i < combo->count(); ++i) into << combo->itemText(i);
    w->InputDlg()->reject();
  };
  SetInputFlags(f, kInputNumber | kInputTools);
  capture(tools);
  ASSERT_GE(tools.size(), 2);
  EXPECT_EQ(tools[1], QStringLiteral("002:DRIL-10"));
  EXPECT_EQ(tools[0], QStringLiteral("001:"));
  // The processes by their names only: the drop-down ended in rows left blank for every
  // process not registered.
  std::strcpy(TheMillPost().processes[7].name.data(), "TAP M6");
  SetInputFlags(f, kInputText | kInputProcesses);
  capture(processes);
  EXPECT_EQ(processes, (QStringList{QStringLiteral("DR10"), QStringLiteral("TAP M6")}));
}

TEST_F(CamPagesQt, TheCutPostButtonShowsTheEditorOnlyForAPostToEdit) {
  w->Pager()->setCurrentIndex(kCutPage);
  const std::string path = home.Path() + "/POST/NEW.CUT";
  TCutPostDlg* dlg = w->Cam()->Cut().postDlg;
  ui.QueueFile(path);
  ui.QueueAnswer(MsgResult::No);
  Button("CutPostEditBtn")->click();
  EXPECT_EQ(InWindowDialogShown(), nullptr) << "No to a new CUT post shows no editor";
  EXPECT_FALSE(dlg->isVisible());
  ui.QueueFile(path);
  ui.QueueAnswer(MsgResult::Yes);
  Button("CutPostEditBtn")->click();
  ASSERT_EQ(InWindowDialogShown(), dlg) << "the editor opens inside the main window";
  EXPECT_EQ(dlg->window(), form.get());
  EXPECT_EQ(dlg->windowTitle(), QString::fromStdString(path));
  dlg->reject();
  EXPECT_EQ(ui.FileDialogs().back().request.filter, "カット用定義ファイル(*.CUT)|*.CUT");
}

TEST_F(CamPagesQt, TheAngleCalculatorFillsTheCutPagesLabel) {
  w->Pager()->setCurrentIndex(kCutPage);
  TAnglCalcDlg* dlg = w->Cam()->Cut().anglCalcDlg;
  const QString before = w->Cam()->AnglLabel()->text();
  Button("AnglBtn")->click();
  ASSERT_EQ(InWindowDialogShown(), dlg) << "the calculator opens inside the main window";
  EXPECT_EQ(dlg->window(), form.get());
  dlg->Edit(0)->setText(QStringLiteral("10"));
  dlg->Edit(1)->setText(QStringLiteral("1"));
  dlg->Edit(2)->setText(QStringLiteral("2"));
  EXPECT_EQ(w->Cam()->AnglLabel()->text(), before) << "the label waits for the answer";
  dlg->Result(0)->click();
  EXPECT_EQ(w->Cam()->AnglLabel()->text(), QStringLiteral("5.71059314°"));
  Button("CutGoBtn")->click();
  EXPECT_EQ(ui.Beeps(), 1) << "no drawing window";
}

TEST_F(CamPagesQt, ListsGoToTheEditorPane) {
  w->SendToEditor({"LINE 1", "LINE 2"});
  auto* editor = form->findChild<QPlainTextEdit*>("Editor");
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->toPlainText(), QStringLiteral("LINE 1\nLINE 2"));
}

// A CUT run through the real main window: the run button's start dialog, the origin, the
// machining buttons and the file menus during the run, the undo with nothing to take back,
// and the end button that saves the program and gives the buttons and menus back.
TEST_F(CamPagesQt, TheCutRunDrivesThePageButtonsAndTheFileMenus) {
  std::filesystem::create_directories(std::filesystem::path(home.Path()) / "WORK");
  CutPostRecord post;
  SetSlotText(post.magic, kCutPostMagic);
  post.ParmFloatRound = 3;
  SetSlotText(post.conditionNames[0], "SS400");
  {
    const std::vector<std::uint8_t> bytes = EncodeCutPost(post);
    std::ofstream(home.Path() + "/POST/A.CUT", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  RegisterCutCommands();
  TChildForm& f = OpenWindow();
  w->Pager()->setCurrentIndex(kCutPage);
  QMenu* fileMenu = form->findChild<QMenu*>(QStringLiteral("FileMenu"));
  ASSERT_NE(fileMenu, nullptr);
  EXPECT_FALSE(Button("CutCloseBtn")->isEnabled());
  TCutOpenDlg* dlg = w->Cam()->Cut().openDlg;
  Button("CutGoBtn")->click();
  ASSERT_TRUE(dlg->isVisible());
  EXPECT_EQ(dlg->window(), form.get());
  dlg->PostCombo()->setEditText(QStringLiteral("A.CUT"));
  dlg->Conditions()->button(0)->setChecked(true);
  dlg->OKBtnClick();
  ASSERT_FALSE(dlg->isVisible());
  f.session().cursorPoint = {5, 5};
  DispatchCommandEvent(f, kEventTyped);
  EXPECT_EQ(TheRunFlags().camMode, kCamCut);
  EXPECT_EQ(f.session().commandCode, kCutClosedContour);
  EXPECT_TRUE(Button("CutCloseBtn")->isEnabled());
  EXPECT_TRUE(Button("CutCloseBtn")->isChecked());
  EXPECT_FALSE(Button("CutGoBtn")->isEnabled());
  EXPECT_FALSE(fileMenu->menuAction()->isEnabled());
  const int beeps = ui.Beeps();
  Button("CutUndoBtn")->click();
  EXPECT_EQ(ui.Beeps(), beeps + 1);
  Button("CutToRight")->click();
  EXPECT_FALSE(TheCamRunState().TurnLeft);
  ui.QueueFile(home.Path() + "/out.nc");
  Button("CutExitBtn")->click();
  EXPECT_TRUE(std::filesystem::exists(home.Path() + "/OUT.NC"));
  EXPECT_EQ(TheRunFlags().camMode, kCamNone);
  EXPECT_FALSE(Button("CutCloseBtn")->isEnabled());
  EXPECT_TRUE(Button("CutGoBtn")->isEnabled());
  EXPECT_TRUE(fileMenu->menuAction()->isEnabled());
  // The run's buttons are all up once it has ended: カット終了 stayed drawn pressed.
  for (const CommandRow& c : CommandsOnPage(kCutPage))
    if (QToolButton* b = Button(c.button)) EXPECT_FALSE(b->isChecked()) << c.button;
}

// A MILL run belongs to the drawing window that began it: with another window active, the
// MILL page's machining, undo and end buttons are refused with a message naming the run's
// window, the page keeps the button it had down, and the other window keeps its command. Back
// in the run's window the run goes on and ends.
TEST_F(CamPagesQt, AMillRunsButtonsAreRefusedInAnotherDrawingWindow) {
  RegisterMillCommands();
  TChildForm& first = OpenWindow();
  MdiDrawingWindow* firstWindow = form->ActiveDrawingWindow();
  TChildForm& second = OpenWindow();
  MdiDrawingWindow* secondWindow = form->ActiveDrawingWindow();
  ASSERT_NE(firstWindow, secondWindow);
  Activate(firstWindow);
  StartMillRun(first);
  ASSERT_EQ(TheRunFlags().camMode, kCamMill);
  ASSERT_TRUE(Button("HandHoleBtn")->isChecked());

  Activate(secondWindow);
  const std::int32_t secondCommand = second.session().commandCode;
  const std::string refusal = std::string(kCamOtherWindowText) + "\n" + first.caption;
  const std::size_t shown = orvel::testing::Texts(ui).size();
  Button("AutoHoleBtn")->click();
  EXPECT_TRUE(Button("HandHoleBtn")->isChecked()) << "the button down before stays down";
  EXPECT_FALSE(Button("AutoHoleBtn")->isChecked());
  Button("MillUndoBtn")->click();
  ui.QueueFile(home.Path() + "/out.nc");
  Button("MillExitBtn")->click();
  EXPECT_TRUE(Button("HandHoleBtn")->isChecked());
  const std::vector<std::string> texts = orvel::testing::Texts(ui);
  ASSERT_EQ(texts.size(), shown + 3);
  for (std::size_t i = shown; i < texts.size(); ++i) EXPECT_EQ(texts[i], refusal);
  EXPECT_EQ(second.session().commandCode, secondCommand);
  EXPECT_EQ(first.session().commandCode, kHoleByCoordinates);
  EXPECT_EQ(TheRunFlags().camMode, kCamMill);
  EXPECT_FALSE(std::filesystem::exists(home.Path() + "/OUT.NC"));

  Activate(firstWindow);
  Button("AutoHoleBtn")->click();
  EXPECT_EQ(first.session().commandCode, kHoleByPick);
  Button("MillExitBtn")->click();
  EXPECT_TRUE(std::filesystem::exists(home.Path() + "/OUT.NC"));
  EXPECT_EQ(TheRunFlags().camMode, kCamNone);
}

// While a MILL run goes on in one drawing window, a page of the pager (the MILL or the Circle
// page) or a keyboard command chosen in another window is refused with the run's message
// naming its window, as the run's buttons are refused there: a beep alone would leave the user
// guessing where the run goes on. In the run's own window a beep refuses the pages.
TEST_F(CamPagesQt, PagesChosenInAnotherWindowDuringAMillRunSayWhereItRuns) {
  RegisterMillCommands();
  TChildForm& first = OpenWindow();
  MdiDrawingWindow* firstWindow = form->ActiveDrawingWindow();
  OpenWindow();
  MdiDrawingWindow* secondWindow = form->ActiveDrawingWindow();
  Activate(firstWindow);
  w->Pager()->setCurrentIndex(kMillPage);
  StartMillRun(first);
  ASSERT_EQ(TheRunFlags().camMode, kCamMill);

  Activate(secondWindow);
  const int shownPage = w->Pager()->currentIndex();
  const std::string refusal = std::string(kCamOtherWindowText) + "\n" + first.caption;
  const std::size_t shown = orvel::testing::Texts(ui).size();
  for (const int page : {kMillPage, kCirclePage}) {
    SCOPED_TRACE(page);
    if (page == shownPage) continue;  // no change asked
    w->Pager()->setCurrentIndex(page);
    EXPECT_EQ(w->Pager()->currentIndex(), shownPage);
  }
  w->Pages().KeyActionExecute(KeyAction::Line2P);
  std::vector<std::string> texts = orvel::testing::Texts(ui);
  ASSERT_GE(texts.size(), shown + 2);
  for (std::size_t i = shown; i < texts.size(); ++i) EXPECT_EQ(texts[i], refusal);
  EXPECT_EQ(w->Pager()->currentIndex(), shownPage);

  Activate(firstWindow);
  const std::size_t inRunWindow = orvel::testing::Texts(ui).size();
  const int beeps = ui.Beeps();
  w->Pager()->setCurrentIndex(w->Pager()->currentIndex() == kCirclePage ? kLinePage : kCirclePage);
  EXPECT_EQ(w->Pager()->currentIndex(), kMillPage);
  EXPECT_EQ(ui.Beeps(), beeps + 1);
  EXPECT_EQ(orvel::testing::Texts(ui).size(), inRunWindow);
  EXPECT_EQ(TheRunFlags().camMode, kCamMill);
}

}  // namespace cam_pages_qt_test
}  // namespace orvel::pagestest
