// The main window under the offscreen Qt platform: a second start hands its drawing to the
// running program, history items, dropped files, the database pack, the first showing's start
// values and closing with a modified drawing, all on real drawing files.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QEventLoop>
#include <QMdiArea>
#include <QMimeData>
#include <QProcess>
#include <QTimer>
#include <QUrl>

#include "FakeShell.h"
#include "QtTestApp.h"
#include "app/qt/MdiDrawingWindow.h"
#include "app/qt/SingleInstance.h"
#include "app/qt/TOrvelForm.h"
#include "document/DrawingFile.h"
#include "document/RunState.h"
#include "document/UndoJournal.h"
#include "platform/ProgramFolder.h"
#include "platform/Settings.h"

namespace orvel {
namespace {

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
  qputenv("XDG_RUNTIME_DIR", runtimeDir.toUtf8());
  InstanceServer server;
  ASSERT_TRUE(server.Listen(InstanceServerName()));
  QObject::connect(&server, &InstanceServer::pathReceived, form.get(),
                   [this](const QByteArray& p) { form->HandOver(p.toStdString()); });
  const std::string path = WriteDrawing("handed.DG4", 2);
  EXPECT_EQ(RunSecondStart(runtimeDir, QString::fromStdString(home.Path()),
                           {QString::fromStdString(path)}),
            0);
  QApplication::processEvents();
  ASSERT_EQ(Windows().size(), 1u);
  EXPECT_EQ(Windows()[0]->Caption(), path);
  EXPECT_EQ(Windows()[0]->Form().drawing().Count(), 2);
  EXPECT_FALSE(form->HistoryAction(0)->isVisible());  // a hand-over enters no history
}

TEST_F(MainWindowQt, StaleSocketOfACrashedProgramIsReplaced) {
  TempFolder runtime;
  const std::string name = runtime.Path() + "/ORVEL";
  // A socket file nobody listens on, as a crashed program leaves it.
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", name.c_str());
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  close(fd);
  ASSERT_TRUE(std::filesystem::exists(name));
  EXPECT_EQ(HandOverToRunningInstance(QString::fromStdString(name), QByteArray("/x.DG4"), 500),
            HandOverResult::NoInstance);
  InstanceServer server;
  EXPECT_TRUE(server.Listen(QString::fromStdString(name)));
}

}  // namespace
}  // namespace orvel
