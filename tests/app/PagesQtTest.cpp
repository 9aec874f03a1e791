// The command pages, side panel, status bar, toolbars and value dialogs inside the real main
// window under the offscreen Qt platform: buttons store and start their commands, the status
// panel acts as the typed default, the false-scale button colours its caption, undo follows a
// running script, the value-input dialog answers the current step, and the arrangement.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <functional>
#include <optional>

#include "../support/ScopedSettings.h"
#include "FakeShell.h"
#include "PagesFixture.h"
#include "app/qt/MainWindowWidgets.h"
#include "cam/CamRun.h"
#include "app/qt/MdiDrawingWindow.h"
#include "app/qt/Icons.h"
#include "app/qt/TOrvelForm.h"
#include "output/OutputCommands.h"
#include "output/PrintPreview.h"
#include "output/qt/TPrintForm.h"
#include "platform/qt/InWindowDialog.h"
#include "platform/qt/QtUi.h"
#include "platform/ProgramFolder.h"

namespace orvel::pagestest {
namespace pages_qt_test {

QApplication& QtApp() {
  static int argc = 1;
  static char name[] = "test_app";
  static char* argv[] = {name, nullptr};
  if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return *existing;
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

class PagesQt : public ::testing::Test {
 protected:
  PagesQt() {
    QtApp();
    SetProgramFolder(home.Path());
    PagesTest::ResetRecords();
    RecordedSteps::Log().clear();
    form = std::make_unique<TOrvelForm>(ProgramFolder(), std::nullopt);
    form->show();
    QApplication::processEvents();
    w = form->Widgets();
  }
  ~PagesQt() override {
    form.reset();
    PagesTest::ResetRecords();
  }
  TChildForm& OpenWindow() {
    form->Core().FileNewItemClick();
    QApplication::processEvents();
    EXPECT_NE(form->ActiveDrawingWindow(), nullptr);
    return form->ActiveDrawingWindow()->Form();
  }
  /// Answers the open dialog: puts text into its combo box and presses Enter there.
  static void Answer(QComboBox* combo, const QString& text) {
    ASSERT_TRUE(combo->isVisible());
    combo->setEditText(text);
    QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
  }

  ScopedSettings settings;  // the main window loads the settings file
  ScopedSubModeFunction zoom{kSubModeZoomWindow, &StayingSubMode};
  ScriptedUi ui;
  orvel::testing::UiInstall install{ui};
  orvel::testing::TempFolder home;
  std::unique_ptr<TOrvelForm> form;
  MainWindowWidgets* w = nullptr;
};

// Panel 0 shows the prompt's picture beside its text: the user tells a view operation (a
// leading blank) or a script's message ("@") from a command by it.
TEST_F(PagesQt, StatusPanel0ShowsThePromptAndItsPicture) {
  TChildForm& f = OpenWindow();
  QtUi program;
  form->ConnectUi(program);
  InstallUi(&program);
  auto* text = w->StatusPanel(kPanelPrompt)->findChild<QLabel*>("PromptText");
  auto* image = w->StatusPanel(kPanelPrompt)->findChild<QLabel*>("PromptImage");
  ASSERT_NE(text, nullptr);
  ASSERT_NE(image, nullptr);
  struct Case { const char* prompt; const char* shown; int image; };
  const Case cases[] = {{" 範囲を指定して下さい。", "範囲を指定して下さい。", 1},
                        {"@スクリプトから", "スクリプトから", 2},
                        {"始点を入力して下さい。", "始点を入力して下さい。", 0}};
  std::vector<QImage> shown;
  for (const Case& c : cases) {
    SetPrompt(f, c.prompt);
    EXPECT_EQ(text->text(), QString::fromUtf8(c.shown)) << c.prompt;
    const QImage picture = image->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage expected = PromptIcon(c.image).pixmap(image->size()).toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(picture, expected) << c.prompt;
    shown.push_back(picture);
  }
  EXPECT_NE(shown[0], shown[1]);
  EXPECT_NE(shown[1], shown[2]);
  EXPECT_NE(shown[0], shown[2]);
  // The text keeps to its panel beside the picture.
  EXPECT_GE(text->geometry().left(), image->geometry().right());
  EXPECT_LE(text->geometry().right(), w->StatusPanel(kPanelPrompt)->width());
  InstallUi(&ui);
}

// Every command button of the band is made from its catalogue row: on the row's page, with its
// control name and its hint as caption and tooltip; a drawing page's button stores its row's code.
TEST_F(PagesQt, EveryCatalogueButtonIsOnItsPageWithItsHintAndCode) {
  ASSERT_EQ(form->ActiveDrawingWindow(), nullptr);
  int buttons = 0;
  for (const CommandRow& row : kCommandCatalogue) {
    if (row.button == nullptr) continue;
    ++buttons;
    auto* b = w->Pager()->widget(row.page)->findChild<QToolButton*>(row.button);
    ASSERT_NE(b, nullptr) << row.button;
    EXPECT_EQ(b->text(), QString::fromUtf8(row.hint)) << row.button;
    EXPECT_EQ(b->toolTip(), QString::fromUtf8(row.hint)) << row.button;
    if (row.page >= kCommandPageCount) continue;
    w->Pager()->setCurrentIndex(row.page);
    QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_EQ(w->NewWindowSession().lastPageCode[static_cast<std::size_t>(row.page)], row.code) << row.button;
  }
  EXPECT_EQ(buttons, 128);
}

TEST_F(PagesQt, Circle1WithoutWindowStoresItsCode) {
  ASSERT_EQ(form->ActiveDrawingWindow(), nullptr);
  w->Pager()->setCurrentIndex(kCirclePage);
  w->CommandButtonWidget(0x200)->click();
  EXPECT_EQ(w->NewWindowSession().lastPageCode[kCirclePage], 0x200);
  w->Pager()->setCurrentIndex(kLinePage);
  w->CommandButtonWidget(0x10A)->click();
  EXPECT_EQ(w->NewWindowSession().lastPageCode[kLinePage], 0x10A);
  // The first window brings back the Point page and its command, and keeps the page memories.
  TChildForm& f = OpenWindow();
  EXPECT_EQ(w->Pager()->currentIndex(), kPointPage);
  EXPECT_EQ(f.session().commandCode, 0x000);
  EXPECT_EQ(f.session().lastPageCode[kLinePage], 0x10A);
}

TEST_F(PagesQt, Line5DuringZoomWindowEndsItThenRuns0x105) {
  TChildForm& f = OpenWindow();
  ScopedStepFunction step{0x105, &RecordedSteps::Step};
  w->Pager()->setCurrentIndex(kLinePage);
  w->QuickToolButton(kToolBoxZoom)->click();
  ASSERT_EQ(f.session().subModeCode, kSubModeZoomWindow);
  RecordedSteps::Log().clear();
  w->CommandButtonWidget(0x105)->click();
  EXPECT_EQ(f.session().subModeCode, kSubModeNone);
  EXPECT_EQ(f.session().commandCode, 0x105);
  ASSERT_EQ(RecordedSteps::Log().size(), 1u);
  EXPECT_EQ(f.prompt(), "test");
}

// A click on status panel 1 is the same as typing its default.
TEST_F(PagesQt, StatusPanel1ClickEqualsTypingItsDefault) {
  TChildForm& f = OpenWindow();
  ScopedStepFunction step{0x004, &RecordedSteps::Step};
  StartCommand(f, 0x004);
  auto* panel = qobject_cast<QPushButton*>(w->StatusPanel(kPanelDefault));
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(ui.StatusText(kPanelDefault), "10");  // what the panel shows
  RecordedSteps::Log().clear();
  RecordedSteps::Values().clear();
  panel->click();
  EXPECT_EQ(RecordedSteps::Values(), std::vector<double>{10});
  ASSERT_EQ(RecordedSteps::Log().size(), 1u);
  EXPECT_EQ(RecordedSteps::Log()[0].second, kEventTyped);
}

// The false-scale button opens its value dialog inside the main window; Enter there sets the
// scale and its caption.
TEST_F(PagesQt, FalseScaleTwoShowsTwoOverOneInRed) {
  QToolButton* button = w->SwitchButton("SetOutScale");
  ASSERT_NE(button, nullptr);
  QComboBox* combo = w->InputMinMaxDlg()->ComboBox();
  button->click();
  EXPECT_EQ(w->InputMinMaxDlg()->window(), form.get());
  EXPECT_EQ(form->focusWidget(), combo);
  Answer(combo, "2");
  EXPECT_EQ(button->text(), QStringLiteral("2/1"));
  EXPECT_TRUE(button->styleSheet().contains("red"));
  EXPECT_DOUBLE_EQ(TheRunState().falseScale, 2);
  button->click();
  Answer(combo, "1");
  EXPECT_EQ(button->text(), QStringLiteral("1/1"));
  EXPECT_TRUE(button->styleSheet().contains("black"));
  button->click();
  Answer(combo, "101");
  EXPECT_EQ(button->text(), QStringLiteral("1/1"));
  EXPECT_EQ(ui.Beeps(), 1);
  EXPECT_FALSE(w->InputMinMaxDlg()->isVisible());
}

TEST_F(PagesQt, UndoIsDisabledWhileAScriptRuns) {
  TChildForm& f = OpenWindow();
  ASSERT_GE(f.drawing().AddLine(false, 0, 0, 5, 5), 0);
  ASSERT_TRUE(LogUndo(f, 0, 0));
  CloseUndoGroup(f);
  w->UpdateActions();
  QAction* undo = w->Action("AcUndo");
  ASSERT_NE(undo, nullptr);
  EXPECT_TRUE(undo->isEnabled());
  TheRunFlags().scriptRunning = true;
  w->UpdateActions();
  EXPECT_FALSE(undo->isEnabled());
  TheRunFlags().scriptRunning = false;
  w->UpdateActions();
  EXPECT_TRUE(undo->isEnabled());
}

TEST_F(PagesQt, ValueInputAnswersTheCurrentStep) {
  TChildForm& f = OpenWindow();
  ScopedStepFunction step{0x005, &RecordedSteps::Step};
  StartCommand(f, 0x005);
  ASSERT_EQ(f.inputFlags(), kInputNumber);
  std::optional<TInputDlg::Outcome> outcome;
  const auto done = [&outcome](TInputDlg::Outcome o) { outcome = o; };
  // "d10+2" is evaluated and shown; the second Enter takes 12.
  ASSERT_TRUE(w->OpenValueInput(f, "d", done, nullptr));
  QComboBox* combo = w->InputDlg()->ComboBox();
  combo->setEditText("d10+2");
  w->InputDlg()->ComboBoxEnter();
  EXPECT_EQ(combo->currentText(), QStringLiteral("12.0000000000"));
  EXPECT_FALSE(outcome.has_value());
  w->InputDlg()->ComboBoxEnter();
  ASSERT_EQ(outcome, TInputDlg::kOk);
  EXPECT_DOUBLE_EQ(w->InputDlg()->Answer().value, 12);
  // A refusal beeps, shows its message as the caption and keeps the dialog open.
  outcome.reset();
  ASSERT_TRUE(w->OpenValueInput(f, "", done, nullptr));
  combo->setEditText("100000.1");
  w->InputDlg()->ComboBoxEnter();
  EXPECT_EQ(w->InputDlg()->windowTitle(), QString::fromUtf8(kValueTooLargeText));
  EXPECT_TRUE(w->InputDlg()->isVisible());
  EXPECT_FALSE(w->OpenValueInput(f, "", done, nullptr)) << "open already";
  w->InputDlg()->reject();
  EXPECT_EQ(outcome, TInputDlg::kCancel);
  EXPECT_EQ(ui.Beeps(), 1);
}

TEST_F(PagesQt, TypedPairGetsTheLocalOrigin) {
  TChildForm& f = OpenWindow();
  SetInputFlags(f, kInputPair);
  f.drawing().Origin() = {true, 5, 5};
  std::optional<TInputDlg::Outcome> outcome;
  ASSERT_TRUE(w->OpenValueInput(f, "", [&outcome](TInputDlg::Outcome o) { outcome = o; }, nullptr));
  EXPECT_EQ(w->InputDlg()->windowTitle(), QString::fromUtf8(kPairInputCaption));
  Answer(w->InputDlg()->ComboBox(), "10,10");
  ASSERT_EQ(outcome, TInputDlg::kOk);
  EXPECT_EQ(w->InputDlg()->Answer().point, (std::array<double, 2>{15, 15}));
}

TEST_F(PagesQt, PageListFollowsTheActiveDrawing) {
  TChildForm& f = OpenWindow();
  f.drawing().InitPage(4);
  f.drawing().SetCurrentPage(0);
  w->RefreshPageList();
  ASSERT_EQ(w->PageGrid()->rowCount(), 2);
  EXPECT_EQ(w->PageGrid()->item(1, 2)->text(), QStringLiteral("4"));
  EXPECT_EQ(w->PageGrid()->currentRow(), 0);
  emit w->PageGrid()->cellClicked(1, 1);
  EXPECT_EQ(f.drawing().CurrentPage(), 4);
  EXPECT_FALSE(f.drawing().PageShown(0));
  EXPECT_EQ(w->PageGrid()->currentRow(), 1);
}

// The NC edit tool item starts the tool the settings name; without one it says so.
TEST_F(PagesQt, NcEditToolItemReportsAMissingTool) {
  Settings.NcViewTool.clear();
  w->Action("QmViewItem")->trigger();
  ASSERT_EQ(ui.Messages().size(), 1u);
  EXPECT_EQ(ui.Messages()[0].text, kNoNcViewToolText);
}

TEST_F(PagesQt, PrintItemsOpenThePreviewOfTheActiveDrawing) {
  TChildForm& f = OpenWindow();
  f.drawing().AddLine(false, 10, 10, 100, 10);
  struct Case {
    const char* item;
    bool multi;
  } cases[] = {{"PrintItem", false}, {"MultiPrintItem", true}};
  for (const Case& c : cases) {
    // The preview shows inside the main window and is closed by its F6 close action.
    w->Action(c.item)->trigger();
    TPrintForm* p = w->PrintForm();
    EXPECT_EQ(InWindowDialogShown(), p) << c.item;
    EXPECT_EQ(p->window(), form.get());
    EXPECT_TRUE(p->windowTitle().startsWith(QStringLiteral("印刷プレビュー ["))) << c.item << p->windowTitle().toStdString();
    EXPECT_EQ(p->findChild<QWidget*>("ThumbnailPreview1")->isVisible(), c.multi) << c.item;
    p->findChild<QAction*>("AcClose")->trigger();
    EXPECT_FALSE(w->PrintForm()->isVisible());
    EXPECT_EQ(f.session().subModeCode, kSubModeNone);
  }
}

// Without a drawing window the menu items that act on one are off (印刷, マルチ印刷 and PDF作成
// stood enabled and did nothing a user could notice); their handlers, which the quick tools
// and keys reach too, refuse with a beep. With a window open they are on again.
TEST_F(PagesQt, OutputItemsWithoutADrawingWindowAreOffAndTheirHandlersBeep) {
  const char* items[] = {"PdfItem", "HpglOut", "PlovenaItem", "PlovenaDItem", "PrintItem", "MultiPrintItem",
                         "DxfOut", "BmiOut", "BmiDoubleOut", "ViewMove1", "ViewSave5", "DataBasePack"};
  for (const char* item : items) {
    QAction* a = form->findChild<QAction*>(item);
    ASSERT_NE(a, nullptr) << item;
    EXPECT_FALSE(a->isEnabled()) << item;
  }
  const std::function<void()> handlers[] = {
      [] { PdfItemClick(nullptr); }, [this] { HpglOutClick(nullptr, w->CurrentOutputFilter()); },
      [this] { PlovenaItemClick(nullptr, false, w->CurrentOutputFilter()); }, [] { PrintBtnClick(nullptr, false); },
      [] { PrintBtnClick(nullptr, true); }, [this] { w->RunQuickTool(kToolPrint); }};
  for (const auto& handler : handlers) {
    const int beeps = ui.Beeps();
    handler();
    EXPECT_EQ(ui.Beeps(), beeps + 1);
  }
  EXPECT_TRUE(ui.Messages().empty());
  OpenWindow();
  for (const char* item : items) EXPECT_TRUE(form->findChild<QAction*>(item)->isEnabled()) << item;
  form->ActiveDrawingWindow()->Discard();
  QAction* print = form->findChild<QAction*>("PrintItem");
  EXPECT_TRUE(QTest::qWaitFor([print] { return !print->isEnabled(); }, 2000));
}

// A quick tool looks enabled exactly when the menu item of its command is, and the tools that
// act only on a drawing window are off without one (the print tool stood enabled with no
// drawing open while its menu item was off); the plot tool stays on while a plot is sent.
TEST_F(PagesQt, QuickToolsFollowTheEnablingOfTheirMenuItems) {
  struct Case {
    int tool;
    const char* item;  // nullptr: acts only on a drawing window, has no menu item
  };
  const Case cases[] = {
      {kToolNew, "FileNewItem"},   {kToolOpen, "FileOpenItem"},   {kToolOverwrite, "FileSaveItem"},
      {kToolSaveAs, "FileSaveAsItem"}, {kToolSpec, nullptr},     {kToolPrint, "PrintItem"},
      {kToolPlot, nullptr},        {kToolConfig, "AcConfig"},     {kToolPage, nullptr},
      {kToolLocalPos, nullptr},    {kToolWinMove, nullptr},       {kToolAllZoom, nullptr},
      {kToolViewRedo, nullptr},    {kToolUndo, "AcUndo"},         {kToolRedo, "AcRedo"},
      {kToolCut, "AcCut"},         {kToolPaste, "AcPaste"},       {kToolDxfIn, "DxfIn"},
      {kToolDxfOut, "DxfOut"},     {kToolDwgIn, "DwgIn"}};
  auto check = [&](bool drawing, const char* when) {
    for (const Case& c : cases) {
      const bool expected = c.item != nullptr ? form->findChild<QAction*>(c.item)->isEnabled() : drawing;
      EXPECT_EQ(w->QuickToolButton(c.tool)->isEnabled(), expected) << when << " tool " << c.tool;
    }
    EXPECT_EQ(w->QuickToolButton(kToolPrint)->isEnabled(), drawing) << when;
    EXPECT_EQ(w->QuickToolButton(kToolDxfOut)->isEnabled(), drawing) << when;
    EXPECT_TRUE(w->QuickToolButton(kToolNew)->isEnabled()) << when;
  };
  check(false, "no drawing");
  OpenWindow();
  check(true, "a new drawing");
  form->ActiveDrawingWindow()->Discard();
  QToolButton* print = w->QuickToolButton(kToolPrint);
  EXPECT_TRUE(QTest::qWaitFor([print] { return !print->isEnabled(); }, 2000));
  check(false, "the last closed");
  TheRunState().plotState.store(1);
  w->UpdateActions();
  EXPECT_TRUE(w->QuickToolButton(kToolPlot)->isEnabled());
  TheRunState().plotState.store(0);
}

// Every quick tool shows in the quick-tool panel at its default width without scrolling, and
// every command button shows its whole caption, at the width of a large screen and of the
// main window's own default.
TEST_F(PagesQt, QuickToolsAndCommandCaptionsShowWhole) {
  for (const int width : {1600, 876}) {
    form->resize(width, 760);
    QApplication::processEvents();
    auto* panel = form->findChild<QScrollArea*>("AdvPanel5");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(w->ToolPanelWidth(), kDefaultToolPanelWidth) << width;
    const QRect shown = panel->viewport()->rect();
    for (int i = 0; i < kQuickToolCount; ++i) {
      QToolButton* b = w->QuickToolButton(i);
      const QRect at(b->mapTo(panel->viewport(), QPoint(0, 0)), b->size());
      EXPECT_TRUE(shown.contains(at)) << width << " quick tool " << i;
      EXPECT_GE(b->width(), b->iconSize().width()) << width << " quick tool " << i;
    }
    for (int page = 0; page < kCommandPageCount; ++page) {
      w->Pager()->setCurrentIndex(page);
      QApplication::processEvents();
      // A page wider than the band scrolls; its scroll bar must not cover the captions.
      auto* scroll = qobject_cast<QScrollArea*>(w->Pager()->widget(page));
      ASSERT_NE(scroll, nullptr);
      for (QToolButton* b : scroll->findChildren<QToolButton*>()) {
        if (b->toolButtonStyle() != Qt::ToolButtonTextUnderIcon) continue;
        const std::string name = std::to_string(width) + " " + b->objectName().toStdString();
        EXPECT_GE(b->width(), b->sizeHint().width()) << name;
        EXPECT_GE(b->height(), b->sizeHint().height()) << name;
        EXPECT_LE(b->mapTo(scroll->viewport(), QPoint(0, b->height())).y(), scroll->viewport()->height()) << name;
      }
    }
  }
}

// Showing a page whose buttons scroll (the Move page at the main window's default width)
// keeps the band's height: the drawing windows below it do not jump down and back.
TEST_F(PagesQt, TheBandKeepsOneHeightOnEveryPage) {
  form->resize(876, 668);
  QApplication::processEvents();
  const QRect area = form->MdiArea()->geometry();
  bool scrolled = false;
  for (int page = 0; page < w->Pager()->count(); ++page) {
    w->Pager()->setCurrentIndex(page);
    QApplication::processEvents();
    EXPECT_EQ(form->MdiArea()->geometry(), area) << page;
    auto* scroll = qobject_cast<QScrollArea*>(w->Pager()->widget(page));
    scrolled = scrolled || (scroll != nullptr && scroll->horizontalScrollBar()->isVisible());
  }
  EXPECT_TRUE(scrolled);  // some page does scroll at this width
}

// At 1400 pixels wide every button of every page is on the screen or can be scrolled to with
// a scroll bar that shows whole: the MILL page's ミルポスト編集 and Ｚ基準 lie past the window's
// right edge at this width and were reported out of reach.
TEST_F(PagesQt, EveryPageButtonCanBeReachedAt1400PixelsWide) {
  form->resize(1400, 900);
  QApplication::processEvents();
  EXPECT_LE(form->width(), 1400);
  const QRect window = form->rect();
  for (int page = 0; page < w->Pager()->count(); ++page) {
    w->Pager()->setCurrentIndex(page);
    QApplication::processEvents();
    auto* scroll = qobject_cast<QScrollArea*>(w->Pager()->widget(page));
    ASSERT_NE(scroll, nullptr);
    const QRect viewport(scroll->viewport()->mapTo(form.get(), QPoint(0, 0)), scroll->viewport()->size());
    EXPECT_TRUE(window.contains(viewport)) << page;
    QScrollBar* bar = scroll->horizontalScrollBar();
    // A scroll bar counts when the whole of it shows: inside the window, not cut by the band.
    const bool scrolls = bar->isVisible() && bar->maximum() > 0 &&
                         bar->visibleRegion().boundingRect() == bar->rect() &&
                         window.contains(QRect(bar->mapTo(form.get(), QPoint(0, 0)), bar->size()));
    for (QToolButton* b : scroll->widget()->findChildren<QToolButton*>()) {
      if (!b->isVisibleTo(scroll->widget())) continue;
      const std::string name = std::to_string(page) + " " + b->objectName().toStdString();
      // Where the button lies in the page, against the part the viewport shows at the most.
      const int right = b->mapTo(scroll->widget(), QPoint(b->width(), 0)).x();
      const int reach = scroll->viewport()->width() + (scrolls ? bar->maximum() : 0);
      EXPECT_LE(right, reach) << name;
      EXPECT_GE(b->width(), b->sizeHint().width()) << name;
    }
  }
}

// The Tools menu's "PDF作成(&F)" and "袋文字作成(&F)" share their accelerator, as the menu's
// captions give them: F moves between the two without starting either, and Enter starts the
// one shown chosen (a clash must never start the wrong command).
TEST_F(PagesQt, TheSharedAcceleratorFChoosesWithoutStarting) {
  OpenWindow();  // PDF作成 needs a drawing
  QMenu* tools = form->findChild<QMenu*>("ToolMenu");
  ASSERT_NE(tools, nullptr);
  QAction* pdf = w->Action("PdfItem");
  QAction* outline = w->Action("TtTextItem");
  int started = 0;
  for (QAction* a : {pdf, outline}) QObject::connect(a, &QAction::triggered, form.get(), [&started] { ++started; });
  tools->popup(QPoint(0, 0));
  QApplication::processEvents();
  QTest::keyClick(tools, Qt::Key_F);
  EXPECT_EQ(tools->activeAction(), pdf);
  QTest::keyClick(tools, Qt::Key_F);
  EXPECT_EQ(tools->activeAction(), outline);
  QTest::keyClick(tools, Qt::Key_F);
  EXPECT_EQ(tools->activeAction(), pdf);
  EXPECT_EQ(started, 0);
  QTest::keyClick(tools, Qt::Key_Escape);
}

TEST_F(PagesQt, ArrangementAndMenus) {
  form->resize(1100, 760);
  QApplication::processEvents();
  QStringList menus;
  for (QAction* a : form->menuBar()->actions()) menus << a->text();
  EXPECT_EQ(menus, (QStringList{"ファイル(&F)", "互換(&C)", "編集(&E)", "表示", "ﾂｰﾙ(&T)", "視点(&V)",
                                "ｳｨﾝﾄﾞｳ(&W)", "ﾍﾙﾌﾟ(&H)"}));
  EXPECT_EQ(w->Pager()->count(), kPagerPageCount);
  const QRect mdi = form->MdiArea()->geometry();
  const QRect band = w->Pager()->mapTo(form.get(), QPoint(0, 0)).y() < mdi.top() ? mdi : QRect();
  EXPECT_FALSE(band.isNull());  // the command band is above the drawing area
  auto* lineType = form->findChild<QToolBar*>("PenStyleToolBar");
  EXPECT_EQ(form->toolBarArea(lineType), Qt::LeftToolBarArea);
  auto* side = form->findChild<QDockWidget*>("SlidePanel");
  ASSERT_NE(side, nullptr);
  EXPECT_TRUE(side->isVisible());
  EXPECT_EQ(form->dockWidgetArea(side), Qt::RightDockWidgetArea);
  EXPECT_GE(side->geometry().left(), mdi.right());
  EXPECT_GE(form->statusBar()->geometry().top(), mdi.bottom());
  for (int i = 0; i < kStatusBarPanelCount; ++i) EXPECT_EQ(w->StatusPanel(i)->width(), kStatusBarPanelWidths[i]);
}

}  // namespace pages_qt_test
}  // namespace orvel::pagestest
