// The main window under the offscreen Qt platform: a second start hands its drawing to the
// running program, history items, dropped files, the database pack, the first showing's start
// values, closing with a modified drawing, the menu bar, the Window menu's icon arrangement and
// window list and the Help menu's files, on real drawing files.
#include <unistd.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QDropEvent>
#include <QEventLoop>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProcess>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QToolBar>
#include <QUrl>

#include "../support/ScopedSettings.h"
#include "FakeShell.h"
#include "QtTestApp.h"
#include "app/ProgramFolderSetup.h"
#include "app/qt/ArrangeIcons.h"
#include "app/qt/Icons.h"
#include "app/qt/MainWindowWidgets.h"
#include "app/qt/MdiDrawingWindow.h"
#include "app/qt/SingleInstance.h"
#include "app/qt/TOrvelForm.h"
#include "app/qt/TSpecDlg.h"
#include "document/DrawingFile.h"
#include "document/RunState.h"
#include "document/UndoJournal.h"
#include "platform/FileBytes.h"
#include "platform/ProgramFolder.h"
#include "platform/qt/InWindowDialog.h"
#include "platform/SettingsFile.h"
#include "platform/Settings.h"

namespace orvel {
namespace main_window_qt_test {

using testing::App;
using testing::TempFolder;
using testing::Texts;
using testing::UiInstall;

/// The bytes of a drawing file holding `lines` lines on page 0.
std::vector<std::uint8_t> DrawingWithLines(int lines) {
  Drawing drawing(DrawingLimits::FromMemory(1000));
  EXPECT_TRUE(drawing.Allocate());
  drawing.Reset();
  for (int i = 0; i < lines; ++i) drawing.AddLine(false, 0, i, 10, i);
  return EncodeDrawing(drawing);
}

class MainWindowQt : public ::testing::Test {
 protected:
  MainWindowQt() {
    App();
    SetProgramFolder(home.Path());
  }
  ~MainWindowQt() override { form.reset(); }

  std::string WriteDrawing(const std::string& name, int lines) {
    const auto bytes = DrawingWithLines(lines);
    return home.Write(name, std::string(bytes.begin(), bytes.end()));
  }
  void Start(const std::string& ini = "", std::optional<std::string> commandLine = std::nullopt) {
    if (!ini.empty()) home.Write("Orvel6.ini", ini);
    form = std::make_unique<TOrvelForm>(ProgramFolder(), commandLine);
    form->show();
    QApplication::processEvents();
  }
  std::vector<MdiDrawingWindow*> Windows() const {
    std::vector<MdiDrawingWindow*> list;
    for (ShellWindow* w : form->Windows()) list.push_back(static_cast<MdiDrawingWindow*>(w));
    return list;
  }

  ScopedSettings settings;  // the main window loads the settings file
  ScriptedUi ui;
  UiInstall install{ui};
  TempFolder home;
  std::unique_ptr<TOrvelForm> form;
};

TEST_F(MainWindowQt, FirstShowingGivesBuiltInQuickTextsAndTheStringLimit) {
  Start("[CONFIG]\r\nMemory=320000\r\n[TEXT]\r\nQuickTextCount=0\r\n");
  ASSERT_EQ(form->QuickTexts().size(), 2u);
  EXPECT_EQ(TheRunState().maxEntities, 320000);
  EXPECT_EQ(TheRunState().maxStrings, 95999);
  EXPECT_EQ(form->Render().penColors[20], 0xFAE6E6u);  // the ScreenColor default
  EXPECT_TRUE(std::filesystem::exists(home.Path() + "/WORK/UNDO.DAT"));
}

// The first showing makes the folders the settings point at: a fresh program folder had no NC,
// DXF or BMI folder (the NC save dialog opened at the program folder's root). One that cannot
// be made is said once, by name.
TEST_F(MainWindowQt, TheFirstShowingMakesTheFoldersOfTheSettings) {
  const std::string blocked = home.Write("blocked", "a file where a folder should be");
  Start("[CAM]\r\nNcFolder=" + blocked + "\r\n");
  for (const char* folder : {"DXF", "BMI", "DRAW", "SYMBOL", "TITLE"})
    EXPECT_TRUE(std::filesystem::is_directory(home.Path() + "/" + folder)) << folder;
  EXPECT_EQ(Texts(ui), std::vector<std::string>{std::string(kFoldersNotMadeText) + "\n" + blocked});
  form.reset();
  ui.Clear();
  home.Write("Orvel6.ini", "");
  Start();
  EXPECT_TRUE(std::filesystem::is_directory(home.Path() + "/NC"));
  EXPECT_TRUE(Texts(ui).empty());
}

// The slant angle of slanted texts is read once per run: a confirmed settings dialog applies
// the colours again but leaves the slant as the start gave it.
TEST_F(MainWindowQt, SlantAngleTakesEffectOnlyAtTheStart) {
  Start("[TEXT]\r\nTextSlantAngl=5\r\n");
  EXPECT_NEAR(form->Render().slantFactor, 0.0875, 0.00005);
  Settings.TextSlantAngl = 8;
  Settings.ScreenColor = 0x102030;
  form->ApplySettings();
  EXPECT_EQ(form->Render().penColors[20], 0x102030u);
  EXPECT_NEAR(form->Render().slantFactor, 0.0875, 0.00005);
  EXPECT_NEAR(TheRunState().slantFactor, 0.0875, 0.00005);
}

// The construction-line button shows the TempColor setting as its sample: two rows across a
// 24 x 16 picture, painted again when the settings are applied again.
TEST_F(MainWindowQt, TheConstructionLineButtonShowsTheTempColor) {
  Start("[CONFIG]\r\nTempColor=255\r\n");  // red, as 0x00BBGGRR
  auto* button = form->findChild<QToolButton*>("TempLine");
  ASSERT_NE(button, nullptr);
  auto sample = [button] {
    return button->icon().pixmap(QSize(kTempLineSampleWidth, kTempLineSampleHeight)).toImage();
  };
  for (const QColor expected : {QColor(255, 0, 0), QColor(0x30, 0x20, 0x10)}) {
    const QImage picture = sample();
    ASSERT_EQ(picture.size(), QSize(kTempLineSampleWidth, kTempLineSampleHeight));
    for (int y = 0; y < picture.height(); ++y) {
      for (int x = 0; x < picture.width(); ++x) {
        const QColor c = picture.pixelColor(x, y);
        if (y == 7 || y == 8) {
          EXPECT_EQ(c, expected) << x << "," << y;
        } else {
          EXPECT_EQ(c.alpha(), 0) << x << "," << y;
        }
      }
    }
    Settings.TempColor = 0x102030;
    form->ApplySettings();
  }
}

// The quick-tool panel takes its width from the settings at the first showing and writes the
// width it has at the end back; the main window opens at its own size.
TEST_F(MainWindowQt, QuickToolPanelWidthIsAppliedAndWrittenBack) {
  Start("[CONFIG]\r\nToolPanelWidth=250\r\n");
  EXPECT_EQ(form->size(), QSize(876, 668));
  QWidget* panel = form->findChild<QWidget*>("AdvPanel5");
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->width(), 250);
  form->Widgets()->SetToolPanelWidth(180);  // as a drag of the splitter leaves it
  QApplication::processEvents();
  EXPECT_EQ(panel->width(), 180);
  form.reset();
  const IniFile written = IniFile::Load(home.Path() + "/Orvel6.ini").ini;
  EXPECT_EQ(written.ReadInteger("CONFIG", "ToolPanelWidth", 0), 180);
}

// A settings file that could not be read at the start (too large, damaged) is no less the
// user's: closing the program leaves it byte for byte, and the user was told so once.
TEST_F(MainWindowQt, ASettingsFileThatCouldNotBeReadSurvivesAStartAndCloseUnchanged) {
  const std::string keys = "[CONFIG]\r\nToolPanelWidth=250\r\nMemory=1000\r\n";
  for (const std::string& content : {keys + std::string(kMaxIniFileBytes, ';'),
                                     keys + std::string(512, '\0') + "[History]\r\n"}) {
    ui.Clear();
    Start(content);
    EXPECT_EQ(form->ToolPanelWidth(), kDefaultToolPanelWidth);  // nothing was taken from it
    form->Widgets()->SetToolPanelWidth(180);
    form.reset();
    EXPECT_EQ(ReadFileBytes(home.Path() + "/Orvel6.ini", 2 * kMaxIniFileBytes).bytes, content);
    ASSERT_EQ(Texts(ui).size(), 1u);
    EXPECT_EQ(Texts(ui)[0].rfind(kSettingsNotSavedText, 0), 0u) << Texts(ui)[0];
  }
}

// Toolbars and the side panel start where the settings file put them and their places at the
// end are written back to the dock sections.
TEST_F(MainWindowQt, ToolbarPlacesAreRestoredAndSaved) {
  Start("[DockPaneTop]\r\nToolBars=ColorToolBar\r\n[DockPaneRight]\r\nToolBars=PenStyleToolBar\r\n"
        "[SlidePanel]\r\nArea=0\r\n");
  auto bar = [this](const char* name) { return form->findChild<QToolBar*>(name); };
  EXPECT_EQ(form->toolBarArea(bar("ColorToolBar")), Qt::TopToolBarArea);
  EXPECT_EQ(form->toolBarArea(bar("PenStyleToolBar")), Qt::RightToolBarArea);
  EXPECT_EQ(form->toolBarArea(bar("LineWidthToolBar")), Qt::LeftToolBarArea);
  EXPECT_EQ(form->dockWidgetArea(form->findChild<QDockWidget*>("SlidePanel")), Qt::LeftDockWidgetArea);
  form->addToolBar(Qt::BottomToolBarArea, bar("PenStyleToolBar"));  // as the user drags it
  QApplication::processEvents();
  form.reset();
  const IniFile written = IniFile::Load(home.Path() + "/Orvel6.ini").ini;
  EXPECT_EQ(written.ReadString("DockBottom", "ToolBars", ""), "PenStyleToolBar");
  EXPECT_EQ(written.ReadString("DockPaneTop", "ToolBars", ""), "ColorToolBar");
  EXPECT_EQ(written.ReadString("DockPaneRight", "ToolBars", "?"), "");
  // The left column keeps its order, the hidden toolbars after the shown one.
  EXPECT_EQ(written.ReadString("DockPanelLeft", "ToolBars", ""), "LineWidthToolBar,QuickViewToolBar,ShowToolBar");
  EXPECT_EQ(written.ReadInteger("SlidePanel", "Area", -1), 0);
}

// The ShowHint setting switches every tooltip of the program off, and on again when the
// settings are applied with it on.
TEST_F(MainWindowQt, ShowHintOffShowsNoTooltips) {
  Start("[CONFIG]\r\nShowHint=0\r\n");
  QToolButton* pen = form->findChild<QToolButton*>("Pen1");
  ASSERT_NE(pen, nullptr);
  auto hover = [&] {
    QToolTip::hideText();
    QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), pen->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(pen, &help);
    return QToolTip::isVisible() ? QToolTip::text().toStdString() : std::string();
  };
  EXPECT_EQ(hover(), "");
  Settings.ShowHint = true;
  form->ApplySettings();
  EXPECT_EQ(hover(), "2:赤");
  QToolTip::hideText();
}

TEST_F(MainWindowQt, CommandLineDrawingOpensAndEntersTheHistory) {
  const std::string path = WriteDrawing("one.DG4", 3);
  Start("", path);
  ASSERT_EQ(Windows().size(), 1u);
  EXPECT_EQ(Windows()[0]->Caption(), path);
  EXPECT_EQ(Windows()[0]->Form().drawing().Count(), 3);
  EXPECT_TRUE(form->HistoryAction(0)->isVisible());
  EXPECT_EQ(form->HistoryAction(0)->text().toStdString(), "&0 " + path);
}

TEST_F(MainWindowQt, HistoryEntryFiveMovesToTheTopWhenOpened) {
  std::string ini = "[History]\r\n";
  std::vector<std::string> paths;
  for (int i = 0; i < 10; ++i) {
    paths.push_back(WriteDrawing("h" + std::to_string(i) + ".DG4", 1));
    ini += "File_" + std::to_string(i) + "=" + paths.back() + "\r\n";
  }
  Start(ini);
  form->HistoryAction(5)->trigger();
  ASSERT_EQ(Windows().size(), 1u);
  EXPECT_EQ(Windows()[0]->Caption(), paths[5]);
  EXPECT_EQ(form->HistoryAction(0)->text().toStdString(), "&0 " + paths[5]);
  EXPECT_EQ(form->HistoryAction(1)->text().toStdString(), "&1 " + paths[0]);
  EXPECT_EQ(form->HistoryAction(6)->text().toStdString(), "&6 " + paths[6]);
  // The history is written back when the main window goes.
  form.reset();
  const IniFile written = IniFile::Load(home.Path() + "/Orvel6.ini").ini;
  EXPECT_EQ(written.ReadString("History", "File_0", ""), paths[5]);
  EXPECT_EQ(written.ReadString("History", "File_5", ""), paths[4]);
}

TEST_F(MainWindowQt, ThreeDroppedFilesWithTheSecondDamagedOpenTwoWindows) {
  Start();
  const std::string a = WriteDrawing("a.DG4", 1);
  const std::string b = home.Write("b.DG4", "QMDRAW V3 not a drawing of this kind");
  const std::string c = WriteDrawing("c.DG4", 2);
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(a)), QUrl::fromLocalFile(QString::fromStdString(b)),
                QUrl::fromLocalFile(QString::fromStdString(c))});
  QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  static_cast<QObject*>(form.get())->event(&drop);  // as the platform delivers a drop
  QApplication::processEvents();
  const auto windows = Windows();
  ASSERT_EQ(windows.size(), 2u);
  EXPECT_EQ(windows[0]->Caption(), a);
  EXPECT_EQ(windows[1]->Caption(), c);
  EXPECT_EQ(Texts(ui), std::vector<std::string>{"ファイル形式が違います"});
  EXPECT_EQ(form->HistoryAction(0)->text().toStdString(), "&0 " + c);
  EXPECT_EQ(form->HistoryAction(1)->text().toStdString(), "&1 " + a);
  EXPECT_FALSE(form->HistoryAction(2)->isVisible());
}

// A start whose drawing cannot be read leaves no drawing window, and nothing may describe one:
// no page in the page list and no read-out of a scale, grid, page or prompt; the same when the
// last window is closed.
TEST_F(MainWindowQt, WithoutADrawingWindowNoPageOrReadOutShows) {
  const std::string junk = home.Write("junk.DG4", "not a drawing");
  form = std::make_unique<TOrvelForm>(ProgramFolder(), junk);
  form->show();
  // As the program runs: its event loop, not a bare processEvents, deletes closed windows. It
  // runs until the load has failed and its window is deleted (or long past any start, when the
  // checks below fail).
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (!Texts(ui).empty() && form->findChildren<MdiDrawingWindow*>().empty()) loop.quit();
  });
  poll.start(0);
  QTimer::singleShot(10000, &loop, &QEventLoop::quit);
  loop.exec();
  poll.stop();
  QApplication::processEvents();  // the main window hears of the deletion through the queue
  auto expectNothingShown = [this](const char* when) {
    EXPECT_TRUE(form->Windows().empty()) << when;
    EXPECT_EQ(form->Widgets()->PageGrid()->rowCount(), 0) << when;
    for (int panel : {kPanelPrompt, kPanelDefault, kPanelScale, kPanelGrid, kPanelX, kPanelY, kPanelPage})
      EXPECT_EQ(ui.StatusText(panel), "") << when << " panel " << panel;
  };
  EXPECT_EQ(Texts(ui), std::vector<std::string>{"ファイル形式が違います"});
  expectNothingShown("after the failed start");
  // A window of its own shows them; closing it, the last, takes them away again.
  form->Core().FileNewItemClick();
  QApplication::processEvents();
  ASSERT_EQ(form->Windows().size(), 1u);
  EXPECT_EQ(form->Widgets()->PageGrid()->rowCount(), 1);
  EXPECT_NE(ui.StatusText(kPanelScale), "");
  EXPECT_NE(ui.StatusText(kPanelPage), "");
  form->Core().FileCloseItemClick();
  // The closed window is deleted, and the main window hears of it, when the event loop runs.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QApplication::processEvents();
  expectNothingShown("after the last window closed");
}

TEST_F(MainWindowQt, PackOfHundredEntitiesWithThirtyErasedLeavesSeventy) {
  const std::string path = WriteDrawing("pack.DG4", 100);
  Start("", path);
  MdiDrawingWindow* window = Windows().at(0);
  Drawing& drawing = window->Form().drawing();
  for (int i = 0; i < 100; i += 10)
    for (int k = 0; k < 3; ++k) drawing.State(i + k).Set(EntityState::kErased, true);
  LogUndo(window->Form(), 0, 5);
  CloseUndoGroup(window->Form());
  window->SetModified(false);  // as after a save
  const auto before = std::filesystem::file_size(path);
  ui.QueueAnswer(MsgResult::Ok);
  form->Core().DataBasePackClick();
  EXPECT_EQ(ui.Messages().back().text, "データベース圧縮しますか。");
  EXPECT_EQ(drawing.Count(), 70);
  for (int i = 0; i < 70; ++i) EXPECT_FALSE(drawing.State(i).Erased()) << i;
  // Renumbered: the entity of old index 3 (the first live one after 0-2) is now 0.
  EXPECT_EQ(GetLine(drawing.Geometry(0)).y1, 3.0);
  EXPECT_EQ(TheUndoLog().undoGroups, 0);
  EXPECT_EQ(TheUndoLog().undoCount, 0);
  EXPECT_FALSE(window->Modified());
  EXPECT_EQ(window->Caption(), path);
  EXPECT_EQ(std::filesystem::file_size(path), before);  // the drawing's own file is untouched
}

TEST_F(MainWindowQt, ClosingWithAModifiedDrawingAnsweredNoLosesNothing) {
  const std::string path = WriteDrawing("keep.DG4", 4);
  Start("", path);
  MdiDrawingWindow* window = Windows().at(0);
  window->Form().drawing().AddLine(false, 0, 0, 50, 50);
  window->SetModified(true);
  ui.QueueAnswer(MsgResult::Ok);      // "オルベル 終了しますか。"
  ui.QueueAnswer(MsgResult::Cancel);  // "... 編集されていますが、破棄しますか。"
  EXPECT_FALSE(form->close());
  EXPECT_EQ(Texts(ui), (std::vector<std::string>{"オルベル 終了しますか。",
                                                 path + "\n編集されていますが、破棄しますか。"}));
  ASSERT_EQ(Windows().size(), 1u);
  EXPECT_EQ(window->Form().drawing().Count(), 5);
  EXPECT_TRUE(window->Modified());
  EXPECT_TRUE(form->isVisible());
}

TEST_F(MainWindowQt, ClosingRefusedWhilePlotting) {
  Start();
  TheRunState().plotState = 1;
  EXPECT_FALSE(form->close());
  TheRunState().plotState = 0;
  EXPECT_EQ(Texts(ui), std::vector<std::string>{"プロッター出力中です。"});
  EXPECT_TRUE(form->close());  // nothing running, no drawing: no question
}

/// The items of a menu in order: "-" for a separator, the object name for a history item,
/// otherwise the caption.
std::vector<std::string> MenuItems(const QMenu* menu) {
  std::vector<std::string> items;
  for (const QAction* a : menu->actions()) {
    if (a->isSeparator()) items.push_back("-");
    else if (a->objectName().startsWith("History")) items.push_back(a->objectName().toStdString());
    else items.push_back(a->text().toStdString());
  }
  return items;
}

const QMenu* SubMenu(const QMenuBar* bar, const char* title) {
  for (const QAction* a : bar->actions())
    if (a->menu() != nullptr && a->text() == QString::fromUtf8(title)) return a->menu();
  return nullptr;
}

// The menu bar as the program shows it: the menus, their items in order and the keys.
TEST_F(MainWindowQt, MenuBarHasEveryMenuItemAndKey) {
  Start();
  const QMenuBar* bar = form->menuBar();
  std::vector<std::string> titles;
  for (const QAction* a : bar->actions()) titles.push_back(a->text().toStdString());
  EXPECT_EQ(titles, (std::vector<std::string>{"ファイル(&F)", "互換(&C)", "編集(&E)", "表示", "ﾂｰﾙ(&T)",
                                               "視点(&V)", "ｳｨﾝﾄﾞｳ(&W)", "ﾍﾙﾌﾟ(&H)"}));
  struct MenuCase {
    const char* title;
    std::vector<std::string> items;
  };
  const MenuCase menus[] = {
      {"ファイル(&F)",
       {"新規作成(&N)", "開く(&O)", "閉じる(&C)", "上書き保存(&Z)", "名前を付けて保存(&A)...", "-", "印刷(&P)",
        "マルチ印刷(&M)", "-", "History0", "History1", "History2", "History3", "History4", "History5",
        "History6", "History7", "History8", "History9", "-", "終了(&X)"}},
      {"互換(&C)",
       {"DXF読込み(&R)", "DXF書き出し(&W)", "-", "DWG読込み(&G)", "ＢＭＩ(&B)", "ＢＭＩ倍精度(&D)",
        "ＨＰＧＬ出力(&H)", "ＮＣ図形変換(&N)"}},
      {"編集(&E)", {"切り取り(&T)", "コピー(&C)", "貼り付け(&P)", "-", "元に戻す(&U)", "やり直し(&R)"}},
      {"表示",
       {"寸法線(&D)", "注記(&T)", "-", "線種パレット(&L)", "線幅パレット(&W)", "色パレット(&C)",
        "視点パレット(&V)", "表示パレット(&H)", "-", "ｼｽﾃﾑ情報(&S)", "稼動状況(&R)"}},
      {"ﾂｰﾙ(&T)",
       {"NC編集ツールの起動(&N)", "PDF作成(&F)", "袋文字作成(&F)", "-", "プロベナの起動(&P)",
        "プロベナ即印刷(&D)", "-", "環境設定(&O)", "データベース圧縮(&P)", "バックアップ削除(&B)"}},
      {"視点(&V)",
       {"視点１ (&1)", "視点２ (&2)", "視点３ (&3)", "視点４ (&4)", "視点５ (&5)", "-", "記憶視点1",
        "記憶視点2", "記憶視点3", "記憶視点4", "記憶視点5"}},
      {"ｳｨﾝﾄﾞｳ(&W)", {"重ねて表示(&C)", "並べて表示(&T)", "ｱｲｺﾝの整列(&A)", "すべてをｱｲｺﾝ化(&M)"}},
      {"ﾍﾙﾌﾟ(&H)", {"最新情報(&N)", "目次(&C)", "ﾊﾞｰｼﾞｮﾝ情報(&A)"}},
  };
  for (const MenuCase& m : menus) {
    SCOPED_TRACE(m.title);
    const QMenu* menu = SubMenu(bar, m.title);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(MenuItems(menu), m.items);
  }
  struct KeyCase {
    const char* action;
    QKeySequence key;
  };
  const KeyCase keys[] = {
      {"FileSaveItem", QKeySequence(Qt::CTRL | Qt::Key_S)},  {"PrintItem", QKeySequence(Qt::Key_F6)},
      {"MultiPrintItem", QKeySequence(Qt::Key_F7)},          {"DxfRescueIn", QKeySequence(Qt::CTRL | Qt::Key_K)},
      {"AcCut", QKeySequence(Qt::CTRL | Qt::Key_X)},         {"AcCopy", QKeySequence(Qt::CTRL | Qt::Key_C)},
      {"AcPaste", QKeySequence(Qt::CTRL | Qt::Key_V)},       {"AcUndo", QKeySequence(Qt::CTRL | Qt::Key_Z)},
      {"AcRedo", QKeySequence(Qt::CTRL | Qt::Key_A)},        {"QmViewItem", QKeySequence(Qt::CTRL | Qt::Key_N)},
      {"PdfItem", QKeySequence(Qt::CTRL | Qt::Key_F)},       {"PlovenaItem", QKeySequence(Qt::CTRL | Qt::Key_P)},
      {"PlovenaDItem", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_P)},
      {"AcConfig", QKeySequence(Qt::CTRL | Qt::Key_O)},      {"OpenHelp", QKeySequence(Qt::Key_F1)},
      {"AllZoom", QKeySequence(Qt::Key_F2)},                 {"ViewUndo", QKeySequence(Qt::Key_F3)},
      {"ViewRedo", QKeySequence(Qt::Key_F4)},                {"AcPage", QKeySequence(Qt::Key_F5)},
      {"AcScriptWindow", QKeySequence(Qt::Key_F8)},          {"AcScriptRun", QKeySequence(Qt::Key_F9)},
  };
  for (const KeyCase& k : keys) {
    SCOPED_TRACE(k.action);
    const QAction* action = form->findChild<QAction*>(k.action);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->shortcut(), k.key);
  }
  // Without a drawing window the file and window items that need one are off.
  for (const char* name : {"FileCloseItem", "FileSaveItem", "FileSaveAsItem", "WindowCascadeItem",
                           "WindowTileItem", "WindowArrangeItem", "WindowMinimizeItem"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(form->findChild<QAction*>(name)->isEnabled());
  }
  form->findChild<QAction*>("FileNewItem")->trigger();
  EXPECT_TRUE(form->findChild<QAction*>("WindowArrangeItem")->isEnabled());
  EXPECT_TRUE(form->findChild<QAction*>("FileSaveItem")->isEnabled());
}

// "ｱｲｺﾝの整列(&A)" lines the minimised windows up along the bottom edge in the order they were
// opened and leaves a window that is not minimised as it was (tiling would move it).
TEST_F(MainWindowQt, ArrangeIconsLinesUpMinimisedWindowsOnly) {
  Start();
  for (int i = 0; i < 3; ++i) form->findChild<QAction*>("FileNewItem")->trigger();
  auto windows = Windows();
  ASSERT_EQ(windows.size(), 3u);
  for (MdiDrawingWindow* w : windows) w->showNormal();
  windows[1]->setGeometry(40, 30, 300, 200);
  windows[0]->showMinimized();
  windows[2]->showMinimized();
  QApplication::processEvents();
  windows[0]->move(120, 10);
  windows[2]->move(10, 60);
  const QRect middle = windows[1]->geometry();
  form->findChild<QAction*>("WindowArrangeItem")->trigger();
  const QSize area = form->MdiArea()->viewport()->size();
  EXPECT_EQ(windows[1]->geometry(), middle);
  EXPECT_FALSE(windows[1]->isMinimized());
  EXPECT_EQ(windows[0]->pos(), QPoint(0, area.height() - windows[0]->height()));
  EXPECT_EQ(windows[2]->pos(), QPoint(windows[0]->width(), area.height() - windows[2]->height()));
}

TEST(ArrangeIcons, FullRowsContinueAboveFromTheLeft) {
  const std::vector<QSize> icons(5, QSize(40, 20));
  const std::vector<QPoint> at = IconPositions(icons, QSize(100, 300));
  EXPECT_EQ(at, (std::vector<QPoint>{{0, 280}, {40, 280}, {0, 260}, {40, 260}, {0, 240}}));
  // An icon wider than the area still gets a row of its own.
  EXPECT_EQ(IconPositions({QSize(150, 20), QSize(30, 20)}, QSize(100, 300)),
            (std::vector<QPoint>{{0, 280}, {0, 260}}));
}

// The Window menu ends with the open drawing windows, numbered, the active one checked;
// choosing one activates it.
TEST_F(MainWindowQt, WindowMenuListsTheDrawingWindows) {
  const std::string a = WriteDrawing("wa.DG4", 1);
  const std::string b = WriteDrawing("wb.DG4", 1);
  Start("", a);
  form->HandOver(b);
  QApplication::processEvents();
  auto* menu = const_cast<QMenu*>(SubMenu(form->menuBar(), "ｳｨﾝﾄﾞｳ(&W)"));
  ASSERT_NE(menu, nullptr);
  emit menu->aboutToShow();
  const std::vector<std::string> items = MenuItems(menu);
  ASSERT_EQ(items.size(), 7u);
  EXPECT_EQ(items[4], "-");
  EXPECT_EQ(items[5], "&1 " + a);
  EXPECT_EQ(items[6], "&2 " + b);
  const QList<QAction*> actions = menu->actions();
  EXPECT_FALSE(actions[5]->isChecked());
  EXPECT_TRUE(actions[6]->isChecked());
  actions[5]->trigger();
  QApplication::processEvents();
  EXPECT_EQ(form->ActiveDrawingWindow(), Windows()[0]);
  // Opened again, the list is rebuilt, not appended to.
  emit menu->aboutToShow();
  EXPECT_EQ(MenuItems(menu).size(), 7u);
  EXPECT_TRUE(menu->actions()[5]->isChecked());
}

// A drawing handed over by a second start while a question is open inside the main window
// opens once the question is answered, and is the active window from then on: opened at once,
// it took the keyboard from the question and came up over it.
TEST_F(MainWindowQt, AHandOverWaitsForTheOpenQuestion) {
  const std::string a = WriteDrawing("qa.DG4", 1);
  const std::string b = WriteDrawing("qb.DG4", 1);
  Start("", a);
  auto* question = new QDialog(form.get());
  question->setAttribute(Qt::WA_DeleteOnClose);
  std::vector<std::size_t> windowsAtAnswer;
  ASSERT_TRUE(OpenInWindow(*question, *form, std::nullopt, [this, &windowsAtAnswer](int) {
    windowsAtAnswer.push_back(Windows().size());
  }));
  form->HandOver(b);
  QApplication::processEvents();
  EXPECT_EQ(Windows().size(), 1u);
  EXPECT_EQ(InWindowDialogShown(), question);
  question->reject();
  EXPECT_EQ(windowsAtAnswer, std::vector<std::size_t>{1});
  ASSERT_EQ(Windows().size(), 2u);
  EXPECT_EQ(form->ActiveDrawingWindow(), Windows()[1]);
  EXPECT_EQ(Windows()[1]->Caption(), b);
}

// A DXF imported under the name of an open drawing gets a window showing the same path: the
// Window menu and the title tell the two apart by a number after the later one's path, while
// the path a save writes to stays the drawing's own. Both read "…/DRAW/PART.DG4".
TEST_F(MainWindowQt, TwoWindowsOfOnePathAreToldApartByANumber) {
  const std::string drawing = WriteDrawing("DRAW/PART.DG4", 1);
  const std::string dxf = home.Write("in/part.dxf",
                                     "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n5\n21\n0\n"
                                     "0\nENDSEC\n0\nEOF\n");
  Start("", drawing);
  ui.QueueFile(dxf);
  ui.QueueAnswer(MsgResult::No);
  form->Widgets()->Action("DxfIn")->trigger();
  QApplication::processEvents();
  ASSERT_EQ(Windows().size(), 2u);
  EXPECT_EQ(Windows()[1]->Caption(), drawing);
  auto* menu = const_cast<QMenu*>(SubMenu(form->menuBar(), "ｳｨﾝﾄﾞｳ(&W)"));
  ASSERT_NE(menu, nullptr);
  emit menu->aboutToShow();
  const std::vector<std::string> items = MenuItems(menu);
  ASSERT_EQ(items.size(), 7u);
  EXPECT_EQ(items[5], "&1 " + drawing);
  EXPECT_EQ(items[6], "&2 " + drawing + ":2");
  EXPECT_EQ(Windows()[1]->windowTitle().toStdString(), drawing + ":2");
  // The first window closed, the second keeps its number; a third of that path takes the free one.
  Windows()[0]->Discard();
  QApplication::processEvents();
  form->HandOver(drawing);
  QApplication::processEvents();
  ASSERT_EQ(Windows().size(), 2u);
  EXPECT_EQ(Windows()[0]->windowTitle().toStdString(), drawing + ":2");
  EXPECT_EQ(Windows()[1]->windowTitle().toStdString(), drawing);
}

// Without its help file in the program folder, "目次(&C)" says which file is missing.
TEST_F(MainWindowQt, MissingHelpFileIsReported) {
  Start();
  form->findChild<QAction*>("OpenHelp")->trigger();
  EXPECT_EQ(Texts(ui), std::vector<std::string>{ProgramFolder() + "Orvel6.chm\nファイルが見つかりません。"});
  form->findChild<QAction*>("WhatsNewItem")->trigger();
  EXPECT_EQ(Texts(ui).back(), ProgramFolder() + "Orvel6.txt\nファイルが見つかりません。");
}

/// Runs the program as a second start; returns its exit code (-1 when it did not end).
int RunSecondStart(const QString& runtimeDir, const QString& home, const QStringList& args) {
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("XDG_RUNTIME_DIR", runtimeDir);
  env.insert("ORVEL_HOME", home);
  env.insert("QT_QPA_PLATFORM", "offscreen");
  process.setProcessEnvironment(env);
  QEventLoop loop;
  QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
  QTimer::singleShot(15000, &loop, &QEventLoop::quit);
  process.start(QString::fromUtf8(ORVEL_PROGRAM), args);
  loop.exec();  // the running instance answers from this event loop
  if (process.state() != QProcess::NotRunning) {
    process.kill();
    process.waitForFinished();
    return -1;
  }
  return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

TEST_F(MainWindowQt, SecondStartHandsOverItsPathAndEnds) {
  TempFolder runtime;
  Start();
  const QString runtimeDir = QString::fromStdString(runtime.Path());
  const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
  qputenv("XDG_RUNTIME_DIR", runtimeDir.toUtf8());
  const InstancePlace place = PrepareInstancePlace(home.Path());
  ASSERT_TRUE(place.ok) << place.error;
  InstanceLock lock;
  ASSERT_TRUE(lock.TryAcquire(place.lock));
  InstanceServer server;
  ASSERT_TRUE(server.Listen(QString::fromStdString(place.socket)));
  QObject::connect(&server, &InstanceServer::pathReceived, form.get(),
                   [this](const QByteArray& p) { form->HandOver(p.toStdString()); });
  const std::string path = WriteDrawing("handed.DG4", 2);
  EXPECT_EQ(RunSecondStart(runtimeDir, QString::fromStdString(home.Path()),
                           {QString::fromStdString(path)}),
            0);
  qputenv("XDG_RUNTIME_DIR", oldRuntime);
  QApplication::processEvents();
  ASSERT_EQ(Windows().size(), 1u);
  EXPECT_EQ(Windows()[0]->Caption(), path);
  EXPECT_EQ(Windows()[0]->Form().drawing().Count(), 2);
  EXPECT_FALSE(form->HistoryAction(0)->isVisible());  // a hand-over enters no history
}

// The drawing information dialog opens inside the main window and the command returns at
// once: nothing is stored before "更新", which then stores the fields and marks the drawing
// changed; a window closed while the dialog was open gets nothing (it was written to freed memory).
TEST_F(MainWindowQt, DrawingInformationIsStoredWhenItsDialogClosesAndNeverIntoAClosedWindow) {
  Start();
  for (const bool closeMeanwhile : {false, true}) {
    SCOPED_TRACE(closeMeanwhile ? "closed meanwhile" : "still open");
    form->Core().FileNewItemClick();
    QApplication::processEvents();
    const std::size_t windows = form->Windows().size();
    MdiDrawingWindow* window = Windows().back();
    window->SetModified(false);
    form->SpecBtnClick();
    TSpecDlg* dialog = form->SpecDlg();
    ASSERT_EQ(InWindowDialogShown(), dialog);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    DrawingInfoForm fields = dialog->Fields();
    fields.title = "PLATE";
    dialog->FormShow(fields);
    EXPECT_NE(window->Form().drawing().Info().title, "PLATE");
    if (closeMeanwhile) {
      form->Core().FileCloseItemClick();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      QApplication::processEvents();
      ASSERT_EQ(form->Windows().size(), windows - 1);
    }
    dialog->accept();
    QApplication::processEvents();
    EXPECT_EQ(InWindowDialogShown(), nullptr);
    if (!closeMeanwhile) {
      EXPECT_EQ(window->Form().drawing().Info().title, "PLATE");
      EXPECT_TRUE(window->Modified());
    }
  }
}

}  // namespace main_window_qt_test
}  // namespace orvel
