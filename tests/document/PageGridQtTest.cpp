// The page manager dialog under Qt offscreen: its rows come from the drawing and its clicks
// and edits reach the page manager's rules.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QInputDialog>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <filesystem>
#include <fstream>

#include "WindowFixture.h"
#include "document/TitleFrameFile.h"
#include "document/qt/PageGridDlg.h"
#include "platform/qt/InWindowDialog.h"

namespace orvel {
namespace page_grid_qt_test {

// Made once and never destroyed: tearing Qt down among the other statics at exit crashes.
struct WithApp {
  WithApp() {
    static int argc = 1;
    static char name[] = "test_document";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QApplication(argc, argv);
  }
};

struct PageGridQt : WithApp, test::WindowTest {};

TEST_F(PageGridQt, RowsShowThePagesAndEditsOfTheCurrentRowAreStoredByUpdate) {
  drawing().InitPage(4);
  drawing().Page(4).drawingScale = 0.5;
  drawing().SetCurrentPage(0);
  bool autoScale = false;
  PageGridDlg dlg(nullptr, *window, autoScale);
  QTableWidget* grid = dlg.Grid();
  ASSERT_EQ(grid->rowCount(), 256);
  EXPECT_EQ(grid->horizontalHeaderItem(2)->text(), QString::fromUtf8("ページ名"));
  EXPECT_EQ(grid->item(4, 3)->text(), "0.5");
  EXPECT_TRUE(grid->item(0, 5)->flags() & Qt::ItemIsEditable);
  EXPECT_FALSE(grid->item(4, 5)->flags() & Qt::ItemIsEditable);  // only the current row

  auto* update = dlg.findChild<QPushButton*>("UpdateBtn");
  ASSERT_NE(update, nullptr);
  EXPECT_FALSE(update->isEnabled());
  grid->item(0, 5)->setText("B5");
  EXPECT_TRUE(update->isEnabled());
  update->click();
  EXPECT_EQ(drawing().Page(0).paper, kPaperA3);
  EXPECT_EQ(grid->item(0, 5)->text(), "A3");

  const bool shown = drawing().PageShown(4);
  emit grid->cellClicked(4, 0);
  EXPECT_NE(drawing().PageShown(4), shown);
  emit grid->cellClicked(4, 2);  // a switch to page 4
  EXPECT_EQ(drawing().CurrentPage(), 4);
  EXPECT_TRUE(grid->item(4, 5)->flags() & Qt::ItemIsEditable);
}

// The orientation column shows 横 and 縦 and takes them typed: the cells are converted to and
// from the drawing's CP932 on one side only (横 showed as mojibake, and typing it stored the
// page as portrait).
TEST_F(PageGridQt, TheOrientationTypedInTheGridIsTheOneStored) {
  drawing().Page(0).orientation = kLandscape;
  bool autoScale = false;
  PageGridDlg dlg(nullptr, *window, autoScale);
  dlg.show();
  QTableWidget* grid = dlg.Grid();
  EXPECT_EQ(grid->item(0, kColumnOrientation)->text(), QString::fromUtf8("横"));
  auto* update = dlg.findChild<QPushButton*>("UpdateBtn");
  for (const auto& [typed, stored] : {std::pair{"縦", kPortrait}, std::pair{"横", kLandscape}}) {
    QTableWidgetItem* cell = grid->item(0, kColumnOrientation);
    grid->setCurrentItem(cell);
    grid->editItem(cell);
    QLineEdit* editor = nullptr;  // the open editor (those of earlier edits are hidden)
    for (QLineEdit* e : grid->viewport()->findChildren<QLineEdit*>())
      if (e->isVisible()) editor = e;
    ASSERT_NE(editor, nullptr) << typed;
    editor->selectAll();
    QInputMethodEvent commit;
    commit.setCommitString(QString::fromUtf8(typed));
    QApplication::sendEvent(editor, &commit);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(editor, &enter);
    QApplication::processEvents();
    update->click();
    EXPECT_EQ(drawing().Page(0).orientation, stored) << typed;
    EXPECT_EQ(grid->item(0, kColumnOrientation)->text(), QString::fromUtf8(typed));
  }
}

// The page manager opens inside the main window and fits one smaller than it (its grid
// scrolls); its destination choice opens inside the window too, Enter pressing its OK, and a
// question answered later shows in the rows what its answer did.
TEST_F(PageGridQt, OpensInsideTheMainWindowAndItsRowsShowWhatALaterAnswerDid) {
  QWidget main;
  main.resize(560, 360);
  main.show();
  std::vector<bool> closed;
  ASSERT_TRUE(OpenPageGridDialog(main, *window, true, [&closed](bool autoScale) { closed.push_back(autoScale); }));
  auto* dlg = qobject_cast<PageGridDlg*>(InWindowDialogShown());
  ASSERT_NE(dlg, nullptr);
  EXPECT_EQ(dlg->window(), &main);
  const QRect frame = dlg->parentWidget()->geometry();
  EXPECT_TRUE(QRect(QPoint(0, 0), main.size()).contains(frame)) << frame.width() << "x" << frame.height();
  EXPECT_TRUE(closed.empty());

  ui.answerLater = true;
  dlg->findChild<QPushButton*>("CopyBtn")->click();
  QInputDialog* choice = dlg->DestinationChoice();
  ASSERT_NE(choice, nullptr);
  EXPECT_EQ(InWindowDialogShown(), choice);
  EXPECT_EQ(choice->window(), &main);
  EXPECT_EQ(choice->windowTitle(), QString::fromUtf8("ページ複写先は？"));
  EXPECT_EQ(choice->textValue(), "1");  // the first free page above the current one
  auto* box = choice->findChild<QComboBox*>();
  ASSERT_NE(box, nullptr);
  box->lineEdit()->setText("5");
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(box->lineEdit(), &enter);
  EXPECT_EQ(InWindowDialogShown(), dlg);
  EXPECT_EQ(dlg->DestinationChoice(), nullptr);
  EXPECT_TRUE(drawing().PageUsed(5));
  EXPECT_EQ(drawing().CurrentPage(), 5);
  EXPECT_EQ(dlg->Grid()->item(5, kColumnScale)->text(), "1");

  dlg->findChild<QPushButton*>("DelBtn")->click();
  ASSERT_EQ(ui.pending.size(), 1u);
  EXPECT_EQ(ui.pending.front().first.text, "ページ ［ 5 ］ 本当に削除しますか。");
  EXPECT_TRUE(drawing().PageUsed(5));
  ui.AnswerPending(MsgResult::Ok);
  EXPECT_FALSE(drawing().PageUsed(5));
  EXPECT_EQ(dlg->Grid()->item(5, kColumnScale)->text(), "");  // a free page's row, shown again
  EXPECT_EQ(drawing().CurrentPage(), 0);

  dlg->reject();
  EXPECT_EQ(closed, std::vector<bool>{true});
  EXPECT_EQ(InWindowDialogShown(), nullptr);
  QApplication::processEvents();
}

// Each pen its own colour, so that a pixel tells the title colour from the others.
struct PageGridPixelsQt : WithApp, test::WindowTest {
  PageGridPixelsQt() { renderSettings = test::DistinctPenColours(); }
};

// The title-frame cell is a drop-down of the title folder's .wk4 files, and a frame chosen or
// typed there without its ".WK4" (as 図枠保存 names the file) is drawn: typing "A3waku" stored
// the name and drew no frame.
TEST_F(PageGridPixelsQt, TheTitleFrameCellListsTheFolderAndANameWithoutExtensionIsDrawn) {
  const std::filesystem::path titleFolder = folder / "TITLE";
  std::filesystem::create_directories(titleFolder);
  Drawing frame(DrawingLimits{10, 9});
  ASSERT_TRUE(frame.Allocate());
  frame.Reset();
  frame.AddLine(false, -100, 40, 100, 40);
  const std::vector<std::uint8_t> bytes = EncodeTitleFrame(frame, 0);
  for (const char* name : {"A3waku.WK4", "b.wk4"})
    std::ofstream(titleFolder / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  std::ofstream(titleFolder / "notes.txt") << "not a frame";
  Settings.TitleFolder = titleFolder.string();
  TitleFrameFolder titles(Settings.TitleFolder);
  window->view().titles = &titles;
  window->Redraw(false);
  ASSERT_NE(headless->PenAt(50, 40), kPenTitle);

  bool autoScale = false;
  PageGridDlg dlg(nullptr, *window, autoScale);
  dlg.show();
  QTableWidget* grid = dlg.Grid();
  QTableWidgetItem* cell = grid->item(0, kColumnFrame);
  grid->setCurrentItem(cell);
  grid->editItem(cell);
  QComboBox* box = nullptr;  // the open editor
  for (QComboBox* b : grid->viewport()->findChildren<QComboBox*>())
    if (b->isVisible()) box = b;
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->isEditable());
  QStringList items;
  for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
  EXPECT_EQ(items, (QStringList{"A3waku.WK4", "b.wk4"}));
  box->setEditText("A3waku");
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(box->lineEdit(), &enter);
  QApplication::processEvents();
  dlg.findChild<QPushButton*>("UpdateBtn")->click();
  EXPECT_EQ(drawing().GetPoolString(drawing().Page(0).titleFrameName), "A3waku");
  EXPECT_EQ(headless->PenAt(50, 40), kPenTitle);
}

}  // namespace page_grid_qt_test
}  // namespace orvel
