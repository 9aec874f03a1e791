// Texts a user reads in the program's dialogs, under the offscreen Qt platform: titles show
// whole (dialogs are as wide as their title bars need), Qt's file dialog speaks Japanese with
// Japanese dates, names the program's file types and shows its boxes, columns and side bar
// whole, and the side panel's text panes set their tables in a fixed-pitch face.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFontInfo>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QUrl>
#include <fstream>

#include "../support/MissingTool.h"
#include "../support/ScopedSettings.h"
#include "FakeShell.h"
#include "QtTestApp.h"
#include "app/qt/AppLocale.h"
#include "app/qt/EditPane.h"
#include "app/qt/MainWindowWidgets.h"
#include "app/qt/MdiDrawingWindow.h"
#include "app/qt/TInputDlg.h"
#include "app/qt/TOrvelForm.h"
#include "document/ChildForm.h"
#include "document/CommandFramework.h"
#include "exchange/qt/PreviewFileDialogs.h"
#include "exchange/qt/TDxfOutOpDlg.h"
#include "platform/ProgramFolder.h"
#include "platform/Warning.h"
#include "platform/qt/InWindowDialog.h"
#include "platform/qt/QtUi.h"
#include "platform/qt/TitleFit.h"

namespace orvel {
namespace window_texts_qt_test {

using testing::App;
using testing::TempFolder;

/// Whether the caption bar of the dialog open inside a window shows its caption whole.
bool CaptionShowsWhole(const QDialog& dialog) {
  const auto* bar = dialog.parentWidget() != nullptr ? dialog.parentWidget()->findChild<QLabel*>("Caption") : nullptr;
  return bar != nullptr && bar->isVisible() && bar->text() == dialog.windowTitle() &&
         bar->contentsRect().width() >= bar->fontMetrics().horizontalAdvance(bar->text());
}

// Titles show whole: a message box with a short text, a text query shown inside its window
// with a caption wider than its fields, and the DXF output options are as wide as their
// captions need (the desktop showed "オルベル … メッセージ", "ＤＸＦ…ション" and
// "オルベル… プター"). A script's user dialog keeps the size its script gives.
TEST(WindowTextsQt, DialogsAreAsWideAsTheirTitles) {
  App();
  QtUi ui;
  // A notice returns at once; without a main window it stands on its own, window-modal.
  ui.Notice("削除", kSystemMessageCaption, MsgIcon::Information);
  QWidget* box = QApplication::activeModalWidget();
  ASSERT_NE(box, nullptr);
  const QString title = box->windowTitle();
  EXPECT_EQ(title.toStdString(), kSystemMessageCaption);
  EXPECT_GE(box->width(), TitleBarWidth(title));
  box->close();
  QMainWindow main;
  main.resize(160, 120);
  main.show();
  AskText(&main, QStringLiteral("オルベルスクリプター"), QStringLiteral("D"), {}, {});
  QDialog* query = InWindowDialogShown();
  ASSERT_NE(query, nullptr);
  EXPECT_TRUE(CaptionShowsWhole(*query));
  query->reject();

  TDxfOutOpDlg options;
  options.show();
  EXPECT_GE(options.width(), TitleBarWidth(options.windowTitle()));
}

/// The main window of the program folder set, its settings file loaded and its questions
/// answered by a script, with a new drawing open.
struct MainWindowWithDrawing {
  MainWindowWithDrawing() {
    form.show();
    form.Core().FileNewItemClick();
    QApplication::processEvents();
  }
  ScopedSettings settings;  // the main window loads the settings file
  ScriptedUi scripted;
  testing::UiInstall install{scripted};
  TOrvelForm form{ProgramFolder(), std::nullopt};
};

TEST(WindowTextsQt, TheValueInputIsAsWideAsARefusalInItsCaption) {
  App();
  TempFolder home;
  SetProgramFolder(home.Path());
  MainWindowWithDrawing main;
  TOrvelForm& form = main.form;
  TChildForm& window = form.ActiveDrawingWindow()->Form();
  SetInputFlags(window, kInputPair);
  TInputDlg* dialog = form.Widgets()->InputDlg();
  ASSERT_TRUE(dialog->Open(window, QString(), {}, [](TInputDlg::Outcome) {}, nullptr));
  dialog->ComboBox()->setEditText("12");
  dialog->ComboBoxEnter();  // a pair without its comma is refused in the caption
  EXPECT_EQ(dialog->windowTitle().toStdString(), "２項入力なのに \",\" がありません");
  EXPECT_TRUE(CaptionShowsWhole(*dialog));
  dialog->reject();
}

class FileDialogTexts : public ::testing::Test {
 protected:
  FileDialogTexts() {
    QApplication& app = App();
    if (!loaded) loaded = LoadJapaneseQtTranslation(app);
    std::filesystem::create_directories(home.Path() + "/部品");
    std::ofstream(home.Path() + "/PLATE.DG4", std::ios::binary) << std::string(920, 'x');
  }
  /// The texts of row name's columns in dialog's detail view, once the folder is read.
  static QStringList Row(QFileDialog& dialog, const QString& name) {
    auto* view = dialog.findChild<QTreeView*>("treeView");
    QStringList texts;
    if (view == nullptr) return texts;
    QAbstractItemModel* model = view->model();
    // The folder is read on the file model's own thread: wait for its rows by the clock, as
    // spinning the event loop a fixed number of times ends at once on a busy machine.
    if (!QTest::qWaitFor([&] { return model->rowCount(view->rootIndex()) >= 2; }, 10000)) return texts;
    const QModelIndex root = view->rootIndex();
    for (int r = 0; r < model->rowCount(root); ++r) {
      if (model->index(r, 0, root).data().toString() != name) continue;
      for (int c = 0; c < model->columnCount(root); ++c) texts << model->index(r, c, root).data().toString();
    }
    return texts;
  }

  static inline bool loaded = false;
  TempFolder home;
};

// Qt's file dialog speaks Japanese: a folder's type is フォルダ (Qt's translation lacks it) and
// dates are written the Japanese way whatever the user's locale ("14 Dec" before); its size
// column shows "920 バイト" whole.
TEST_F(FileDialogTexts, TheFileListSpeaksJapaneseAndShowsItsSizesWhole) {
  if (!loaded) ORVEL_SKIP_OR_FAIL("Qt's Japanese translation is missing (qt6-translations-l10n)");
  QFileDialog dialog;
  FileDialogRequest request;
  request.initialFolder = home.Path();
  request.filter = "ORVEL V4 ﾌｧｲﾙ形式(*.DG4)|*.DG4";
  ConfigureFileDialog(dialog, request, false);
  dialog.setViewMode(QFileDialog::Detail);
  dialog.show();
  const QStringList folder = Row(dialog, QString::fromUtf8("部品"));
  ASSERT_GE(folder.size(), 4);
  EXPECT_EQ(folder[2], QString::fromUtf8("フォルダ"));
  EXPECT_TRUE(QRegularExpression("^\\d{4}/\\d{2}/\\d{2} \\d{1,2}:\\d{2}$").match(folder[3]).hasMatch())
      << folder[3].toStdString();
  const QStringList file = Row(dialog, QStringLiteral("PLATE.DG4"));
  ASSERT_GE(file.size(), 2);
  EXPECT_EQ(file[1], QString::fromUtf8("920 バイト"));
  auto* view = dialog.findChild<QTreeView*>("treeView");
  EXPECT_GE(view->header()->sectionSize(1), view->fontMetrics().horizontalAdvance(file[1]));
}

// The open dialog with the drawing preview beside it shows its folder box and its file-type
// box whole ("…" and "ORVEL V4 ﾌｧｲﾙ形式(" before).
TEST_F(FileDialogTexts, ThePreviewOpenDialogShowsItsBoxesWhole) {
  FileDialogRequest request;
  request.initialFolder = home.Path();
  request.filter = "ORVEL V4 ﾌｧｲﾙ形式(*.DG4)|*.DG4";
  request.preview = FilePreview::Drawing;
  std::unique_ptr<QFileDialog> dialog = MakePreviewFileDialog(request, false, nullptr);
  ConfigureFileDialog(*dialog, request, false);
  dialog->show();
  QApplication::processEvents();
  for (const char* name : {"lookInCombo", "fileTypeCombo"}) {
    auto* combo = dialog->findChild<QComboBox*>(name);
    ASSERT_NE(combo, nullptr) << name;
    const int text = combo->fontMetrics().horizontalAdvance(combo->currentText());
    EXPECT_GT(combo->width(), text) << name << " " << combo->currentText().toStdString();
  }
}

// The program's open and save dialogs name its file types in the 種類 column as their
// file-type boxes do (Qt said "unknown" for *.DG4 and "DXF image" for *.DXF), and at their
// default size show the side bar's entries ("コンピ…" before), the column titles and the
// types and dates of the list whole.
TEST_F(FileDialogTexts, TheFileListNamesTheProgramsTypesAndShowsItsColumnsWhole) {
  if (!loaded) ORVEL_SKIP_OR_FAIL("Qt's Japanese translation is missing (qt6-translations-l10n)");
  std::ofstream(home.Path() + "/PLATE.DXF", std::ios::binary) << "0\nEOF\n";
  std::ofstream(home.Path() + "/cover.qms", std::ios::binary) << "x";
  struct Case {
    FilePreview preview;
    bool save;
    const char* filter;
    const char* file;
    const char* type;
  };
  const Case cases[] = {
      {FilePreview::Drawing, false, "ORVEL V4 ﾌｧｲﾙ形式(*.DG4)|*.DG4", "PLATE.DG4", "ORVEL V4 ﾌｧｲﾙ形式"},
      {FilePreview::Drawing, false, "AutoCad DXF形式(*.DXF)|*.DXF", "PLATE.DXF", "AutoCad DXF形式"},
      {FilePreview::Drawing, true, "オルベルシンボル形式(*.QMS)|*.QMS", "cover.qms", "オルベルシンボル形式"},
      // Under "all files" the program's other types keep their names too.
      {FilePreview::Text, false, "ＮＣデータファイル(*.nc;*.ncd)|*.nc;*.ncd|全てのファイル(*.*)|*.*", "PLATE.DG4",
       "ORVEL V4 ﾌｧｲﾙ形式"},
      {FilePreview::None, false, "スクリプト(*.pas)|*.pas|*.*|*.*", "PLATE.DXF", "AutoCad DXF形式"},
  };
  for (const Case& c : cases) {
    // Each dialog starts from Qt's defaults, not from the columns Qt kept from the dialog
    // before, but with a side bar narrower than its entries, as Qt keeps it from a session
    // with another font.
    QSettings kept(QSettings::UserScope, QStringLiteral("QtProject"));
    kept.remove(QStringLiteral("FileDialog"));
    kept.setValue(QStringLiteral("FileDialog/shortcuts"),
                  QVariantList{QUrl(QStringLiteral("file:")), QUrl::fromLocalFile(QDir::homePath())});
    kept.setValue(QStringLiteral("FileDialog/sidebarWidth"), 40);
    kept.sync();
    FileDialogRequest request;
    request.initialFolder = home.Path();
    request.filter = c.filter;
    request.filterIndex = QString::fromUtf8(c.filter).count(QLatin1Char('|')) > 1 ? 2 : 1;
    request.preview = c.preview;
    std::unique_ptr<QFileDialog> dialog = MakePreviewFileDialog(request, c.save, nullptr);
    if (!dialog) dialog = std::make_unique<QFileDialog>();
    ConfigureFileDialog(*dialog, request, c.save);
    dialog->setViewMode(QFileDialog::Detail);
    dialog->show();
    // The type comes with the file's details, read after its row.
    QStringList row;
    const bool typed = QTest::qWaitFor([&] {
      row = Row(*dialog, QString::fromUtf8(c.file));
      return row.size() >= 4 && !row[2].isEmpty();
    }, 10000);
    ASSERT_TRUE(typed) << c.file;
    EXPECT_EQ(row[2].toStdString(), c.type) << c.filter;

    auto* view = dialog->findChild<QTreeView*>("treeView");
    QHeaderView* header = view->header();
    const QAbstractItemModel* model = view->model();
    const QModelIndex root = view->rootIndex();
    for (int column = 0; column < header->count(); ++column) {
      const QString title = model->headerData(column, Qt::Horizontal).toString();
      EXPECT_GT(header->sectionSize(column), header->fontMetrics().horizontalAdvance(title)) << title.toStdString();
      if (column == 0) continue;  // names are as long as a user makes them
      for (int r = 0; r < model->rowCount(root); ++r) {
        const QString text = model->index(r, column, root).data().toString();
        EXPECT_GT(header->sectionSize(column), view->fontMetrics().horizontalAdvance(text)) << text.toStdString();
      }
    }
    // The list shows every column without scrolling sideways, unless the dialog already is as
    // wide as its screen (the preview dialogs on the offscreen platform's 800 pixels).
    const int last = header->count() - 1;
    const bool columnsFit = header->sectionViewportPosition(last) + header->sectionSize(last) <= view->viewport()->width();
    EXPECT_TRUE(columnsFit || dialog->width() >= dialog->screen()->availableGeometry().width()) << c.filter;
    if (c.preview != FilePreview::Drawing) {
      EXPECT_TRUE(columnsFit) << c.filter;
    }
    auto* sidebar = dialog->findChild<QListView*>("sidebar");
    ASSERT_NE(sidebar, nullptr);
    ASSERT_GT(sidebar->model()->rowCount(), 0);
    for (int r = 0; r < sidebar->model()->rowCount(); ++r) {
      const QModelIndex entry = sidebar->model()->index(r, 0);
      EXPECT_GE(sidebar->viewport()->width(), sidebar->sizeHintForIndex(entry).width())
          << entry.data().toString().toStdString();
    }
  }
}

/// The file dialogs the main window's items ask for, each item run once on a new drawing and
/// its dialog cancelled.
std::vector<ShownFileDialog> FileDialogsOfItems(const std::vector<const char*>& items) {
  MainWindowWithDrawing main;
  ScriptedUi& scripted = main.scripted;
  Settings.NcFolder = ProgramFolder() + "NC";
  for (const char* item : items) {
    QAction* action = main.form.findChild<QAction*>(QString::fromLatin1(item));
    EXPECT_NE(action, nullptr) << item;
    if (action == nullptr) continue;
    const std::size_t before = scripted.FileDialogs().size();
    scripted.QueueFile(std::nullopt);
    action->trigger();
    EXPECT_EQ(scripted.FileDialogs().size(), before + 1) << item;
  }
  return scripted.FileDialogs();
}

/// The names the dialog's file list shows once its folder is read (at least n of them).
QStringList ListedNames(QFileDialog& dialog, int n) {
  auto* view = dialog.findChild<QTreeView*>("treeView");
  QStringList names;
  if (view == nullptr) return names;
  QAbstractItemModel* model = view->model();
  if (!QTest::qWaitFor([&] { return model->rowCount(view->rootIndex()) >= n; }, 10000)) return names;
  for (int r = 0; r < model->rowCount(view->rootIndex()); ++r) names << model->index(r, 0, view->rootIndex()).data().toString();
  names.sort();
  return names;
}

// ＮＣ図形変換's dialog lists the NC programs in every letter case, the program's own upper-case
// ones first among them: its filter "(*.nc;*.ncd)" was taken by Qt as the one pattern
// "*.nc;*.ncd", which no file matches, and the NC folder looked empty. Under 全てのファイル
// every file shows.
TEST_F(FileDialogTexts, TheNcProgramDialogListsProgramsInEveryLetterCase) {
  SetProgramFolder(home.Path());
  const std::vector<std::string> programs = {"BRACKET_MILL.NC", "HOLES.NCD", "Plate.Nc", "part.nc", "slot.ncd"};
  std::filesystem::create_directories(home.Path() + "/NC");
  for (const std::string& name : programs) std::ofstream(home.Path() + "/NC/" + name) << "G0 X1. Y1.\n";
  for (const char* other : {"notes.txt", "PART.NC.BAK", "nc"}) std::ofstream(home.Path() + "/NC/" + other) << "x";
  const std::vector<ShownFileDialog> asked = FileDialogsOfItems({"NcShapeIn"});
  ASSERT_EQ(asked.size(), 1u);
  QFileDialog dialog;
  ConfigureFileDialog(dialog, asked[0].request, asked[0].save);
  dialog.show();
  QStringList expected;
  for (const std::string& name : programs) expected << QString::fromStdString(name);
  expected.sort();
  EXPECT_EQ(ListedNames(dialog, static_cast<int>(programs.size())), expected);
  dialog.selectNameFilter(dialog.nameFilters().last());
  EXPECT_EQ(ListedNames(dialog, static_cast<int>(programs.size()) + 3).size(), static_cast<int>(programs.size()) + 3);
}

// The save dialogs of 名前を付けて保存, PDF作成 and ＨＰＧＬ出力 are named as the system names a
// save dialog the program gives no title (they showed an empty title bar); a dialog with a
// title of its own keeps it.
TEST_F(FileDialogTexts, FileDialogsWithoutATitleOfTheirOwnAreNamedAsTheSystemNamesThem) {
  SetProgramFolder(home.Path());
  const std::vector<const char*> items = {"FileSaveAsItem", "PdfItem", "HpglOut", "NcShapeIn"};
  const std::vector<ShownFileDialog> asked = FileDialogsOfItems(items);
  ASSERT_EQ(asked.size(), items.size());
  const char* const titles[] = {kUntitledSaveCaption, kUntitledSaveCaption, kUntitledSaveCaption,
                                "図形変換するＮＣファイルを入力して下さい。"};
  for (std::size_t i = 0; i < items.size(); ++i) {
    QFileDialog dialog;
    ConfigureFileDialog(dialog, asked[i].request, asked[i].save);
    EXPECT_EQ(dialog.windowTitle().toStdString(), titles[i]) << items[i];
  }
  FileDialogRequest open;
  QFileDialog dialog;
  ConfigureFileDialog(dialog, open, false);
  EXPECT_EQ(dialog.windowTitle().toStdString(), kUntitledOpenCaption);
}

// The text panes set their texts in the fixed-pitch face "ＭＳ ゴシック" stands for (IPAGothic):
// a full-width character is two half-width ones wide, so the columns of a hole list line up.
TEST(WindowTextsQt, TheTextPanesUseAFixedPitchFace) {
  App();
  SubstituteWindowsFaces();
  // fontconfig names the face in the user's locale first (IPAゴシック under ja_JP).
  const QString gothic = testing::Resolved("IPAGothic");
  if (gothic != QStringLiteral("IPAGothic") && gothic != QString::fromUtf8("IPAゴシック"))
    ORVEL_SKIP_OR_FAIL("IPAGothic is not installed (fonts-ipafont-gothic)");
  TempFolder home;
  SetProgramFolder(home.Path());
  ScopedSettings settings;  // the main window loads the settings file
  ScriptedUi scripted;
  testing::UiInstall install(scripted);
  TOrvelForm form(ProgramFolder(), std::nullopt);
  for (QPlainTextEdit* pane : {form.Widgets()->InfoEditor(), form.Widgets()->EditorPane()->Editor()}) {
    const QFontInfo info(pane->font());
    EXPECT_EQ(info.family(), gothic) << pane->objectName().toStdString();
    const QFontMetrics m(pane->font());
    EXPECT_EQ(m.horizontalAdvance(QStringLiteral("iiii")), m.horizontalAdvance(QStringLiteral("WWWW")));
    EXPECT_EQ(m.horizontalAdvance(QString::fromUtf8("穴")), 2 * m.horizontalAdvance(QStringLiteral("W")));
  }
}

}  // namespace window_texts_qt_test
}  // namespace orvel
