// The main window's file commands run against plain windows and a recording Ui: what each
// command opens, names, saves, asks and enters in the history, and that no failure loses or
// overwrites a drawing.
#include "app/MainWindowCore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "FakeShell.h"
#include "../document/RecordingUi.h"
#include "app/ExchangeCommands.h"
#include "platform/FileBytes.h"
#include "platform/IniFile.h"
#include "platform/Settings.h"
#include "platform/SettingsFile.h"
#include "platform/Warning.h"

namespace orvel {
namespace main_window_core_test {

using testing::FakeHost;
using testing::Texts;
using testing::UiInstall;
using testing::TempFolder;

class MainWindowCoreTest : public ::testing::Test {
 protected:
  MainWindowCoreTest() : core(host, folder.Path() + "/", [this] { return busy; }) {
    core.SetDrawingFolder(folder.Path() + "/DRAW");
    std::filesystem::create_directories(folder.Path() + "/DRAW");
    std::filesystem::create_directories(folder.Path() + "/WORK");
  }

  ScriptedUi ui;
  UiInstall install{ui};
  TempFolder folder;
  FakeHost host;
  BusyState busy;
  MainWindowCore core;
};

TEST_F(MainWindowCoreTest, OpeningHistoryEntryFiveMovesItToTheTop) {
  std::vector<std::string> paths;
  for (int i = 0; i < 10; ++i) paths.push_back(folder.Write("f" + std::to_string(i) + ".DG4", "ok"));
  core.History().Load([&](int i) { return paths[static_cast<size_t>(i)]; });
  core.History0Click(5);
  ASSERT_EQ(host.windows.size(), 1u);
  EXPECT_EQ(host.Window(0)->caption, paths[5]);
  EXPECT_EQ(core.History().Entry(0), paths[5]);
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(core.History().Entry(i), paths[static_cast<size_t>(i - 1)]);
  EXPECT_EQ(core.History().Entry(6), paths[6]);
  EXPECT_EQ(host.firstCommands, 1);
  // Clicking it again activates the open window instead of opening the file twice.
  core.History0Click(0);
  EXPECT_EQ(host.windows.size(), 1u);
}

TEST_F(MainWindowCoreTest, MissingHistoryFileIsReportedAndStays) {
  const std::string gone = folder.Path() + "/gone.DG4";
  core.History().Load([&](int i) { return i == 0 ? gone : std::string(); });
  core.History0Click(0);
  EXPECT_TRUE(host.windows.empty());
  EXPECT_EQ(Texts(ui), std::vector<std::string>{"ファイルが見つかりません。"});
  EXPECT_EQ(ui.Messages()[0].icon, MsgIcon::Error);
  EXPECT_EQ(core.History().Entry(0), gone);
}

TEST_F(MainWindowCoreTest, DroppingThreeFilesWithTheSecondDamagedOpensTwo) {
  const std::string a = folder.Write("a.DG4", "ok a");
  const std::string b = folder.Write("b.DG4", "BAD magic");
  const std::string c = folder.Write("c.DG4", "ok c");
  core.WMDropFiles({a, b, c});
  ASSERT_EQ(host.windows.size(), 2u);
  EXPECT_EQ(host.Window(0)->caption, a);
  EXPECT_EQ(host.Window(1)->caption, c);
  EXPECT_EQ(host.loaderMessages, std::vector<std::string>{"ファイル形式が違います"});
  EXPECT_EQ(core.History().Entry(0), c);
  EXPECT_EQ(core.History().Entry(1), a);
  EXPECT_EQ(core.History().Entry(2), "");
  EXPECT_EQ(host.discarded, 1);
}

TEST_F(MainWindowCoreTest, FailedLoadsLeaveNoWindowAndNoHistory) {
  // Open, hand-over and the command line all close the window of a file that did not load.
  const std::string bad = folder.Write("bad.DG4", "BAD");
  ui.QueueFile(bad);
  core.FileOpenItemClick();
  core.WMCopyData(1, bad);
  core.OpenCommandLineFile(bad);
  core.OpenCommandLineFile(folder.Path() + "/missing.DG4");
  EXPECT_TRUE(host.windows.empty());
  EXPECT_EQ(core.History().Entry(0), "");
  EXPECT_EQ(host.discarded, 4);
}

TEST_F(MainWindowCoreTest, DamagedFileStaysOpenButSavingOverItAsks) {
  const std::string cut = folder.Write("cut.DG4", "CUT short");
  core.OpenCommandLineFile(cut);
  ASSERT_EQ(host.windows.size(), 1u);
  EXPECT_EQ(host.Window(0)->caption, cut);
  ui.QueueAnswer(MsgResult::No);
  core.AcOverWriteExecute();
  EXPECT_EQ(ui.Messages().back().text, cut + "\n上書きしますか。");
  std::ifstream in(cut);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "CUT short");
}

TEST_F(MainWindowCoreTest, HandOverOpensTheDrawingOnlyForIdentifierOne) {
  const std::string a = folder.Write("a.DG4", "ok");
  core.WMCopyData(2, a);
  EXPECT_TRUE(host.windows.empty());
  core.WMCopyData(1, a);
  ASSERT_EQ(host.windows.size(), 1u);
  EXPECT_EQ(host.Window(0)->caption, a);
  EXPECT_EQ(host.Window(0)->pageInits, 1);
  EXPECT_EQ(core.History().Entry(0), "");  // a hand-over is not entered in the history
}

// A drawing that does not load, handed over or opened, leaves active the drawing that was
// active, not whichever the window list names next: the keys typed after the message go to it.
TEST_F(MainWindowCoreTest, AFailedOpenLeavesActiveTheDrawingThatWasActive) {
  const std::string a = folder.Write("a.DG4", "ok");
  const std::string b = folder.Write("b.DG4", "ok");
  const std::string bad = folder.Write("bad.DG4", "BAD");
  core.WMCopyData(1, a);
  core.WMCopyData(1, b);
  ASSERT_EQ(host.windows.size(), 2u);
  host.Activate(host.Window(0));
  core.WMCopyData(1, bad);
  core.WMCopyData(1, folder.Path() + "/missing.DG4");
  ASSERT_EQ(host.windows.size(), 2u);
  EXPECT_EQ(host.active, host.Window(0));
}

TEST_F(MainWindowCoreTest, OpenDialogFileDeletedAfterChoosingCreatesNoWindow) {
  ui.QueueFile(folder.Path() + "/deleted.DG4");
  core.FileOpenItemClick();
  EXPECT_TRUE(host.windows.empty());
  EXPECT_EQ(Texts(ui), std::vector<std::string>{"ファイルが見つかりません。"});
  ui.QueueFile(std::nullopt);  // cancelled
  core.FileOpenItemClick();
  EXPECT_TRUE(host.windows.empty());
}

// A FIFO or a folder named like a drawing is refused at once, and the message says it is no
// file rather than that nothing is there (which sent the user looking for a file they see).
TEST_F(MainWindowCoreTest, OpenDialogRefusesWhatIsNoFileSayingSo) {
  const std::string fifo = folder.Path() + "/pipe.DG4";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
  const std::string dir = folder.Path() + "/dir.DG4";
  std::filesystem::create_directories(dir);
  for (const std::string& path : {fifo, dir}) {
    SCOPED_TRACE(path);
    ui.Clear();
    ui.QueueFile(path);
    core.FileOpenItemClick();
    EXPECT_TRUE(host.windows.empty());
    EXPECT_EQ(Texts(ui), std::vector<std::string>{path + "\n" + kNotRegularFileText});
  }
}

TEST_F(MainWindowCoreTest, NewDrawingsAreNumberedFromTheWindowCount) {
  const std::string draw = folder.Path() + "/DRAW";
  core.FileNewItemClick();
  core.FileNewItemClick();
  core.FileNewItemClick();
  EXPECT_EQ(host.Window(2)->caption, draw + "/UNTITLE3.DG4");
  host.DiscardWindow(host.Window(0));  // UNTITLE1 closed: two left
  core.FileNewItemClick();
  // UNTITLE3 is still open, so the next free name is taken.
  EXPECT_EQ(host.Window(2)->caption, draw + "/UNTITLE4.DG4");
  EXPECT_EQ(host.firstCommands, 1);
}

TEST_F(MainWindowCoreTest, NewDrawingSkipsNamesWhoseFileExists) {
  folder.Write("DRAW/UNTITLE1.DG4", "user's drawing");
  core.FileNewItemClick();
  EXPECT_EQ(host.Window(0)->caption, folder.Path() + "/DRAW/UNTITLE2.DG4");
  EXPECT_FALSE(host.Window(0)->confirmed);
}

TEST_F(MainWindowCoreTest, SavingAGeneratedNameOverAnExistingFileAsksFirst) {
  core.FileNewItemClick();
  auto* window = host.Window(0);
  window->content = "new drawing";
  window->modified = true;
  // A file of that name appears after the window was created.
  folder.Write("DRAW/UNTITLE1.DG4", "user's drawing");
  ui.QueueAnswer(MsgResult::No);
  core.AcOverWriteExecute();
  EXPECT_EQ(ui.Messages().back().text, window->caption + "\n上書きしますか。");
  EXPECT_TRUE(window->modified);
  std::ifstream in(window->caption);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "user's drawing");

  ui.QueueAnswer(MsgResult::Yes);
  core.AcOverWriteExecute();
  EXPECT_FALSE(window->modified);
  // Once saved there, later saves go without a question.
  window->modified = true;
  core.AcOverWriteExecute();
  EXPECT_FALSE(window->modified);
  EXPECT_EQ(ui.PendingAnswers(), 0u);
}

// A question asked for a drawing window and answered after the window closed reaches nobody,
// even when a new window took its place (perhaps at the same address): no save as, no save over
// a file that came meanwhile, no pack. While the window is open the same answers do their work.
TEST_F(MainWindowCoreTest, AnAnswerAfterItsWindowClosedReachesNobody) {
  test::RecordingUi later;
  later.answerLater = true;
  host.discardChanges = true;
  const std::string chosen = folder.Path() + "/chosen.DG4";
  const std::string generated = folder.Path() + "/DRAW/UNTITLE1.DG4";
  struct Case {
    const char* name;
    std::function<void()> ask;
    MsgResult answer;
    std::string path;
    std::function<bool()> acted;
  };
  const Case cases[] = {
      {"名前を付けて保存", [&] { core.AcSaveAsExecute(); }, MsgResult::Ok, chosen,
       [&] { return std::filesystem::exists(chosen); }},
      {"上書き保存 over a file that came", [&] {
         folder.Write("DRAW/UNTITLE1.DG4", "user's drawing");
         core.AcOverWriteExecute();
       }, MsgResult::Yes, "", [&] { return testing::ReadAll(generated) != "user's drawing"; }},
      {"データベース圧縮", [&] { core.DataBasePackClick(); }, MsgResult::Ok, "", [&] { return host.undoResets > 0; }},
  };
  for (const Case& c : cases) {
    for (const bool closed : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (closed ? ", the window closed" : ""));
      while (!host.windows.empty()) host.RequestClose(host.Window(0));
      std::filesystem::remove(chosen);
      std::filesystem::remove(generated);
      host.undoResets = 0;
      core.FileNewItemClick();
      ASSERT_EQ(host.windows.size(), 1u);
      host.Window(0)->content = "new drawing";
      host.Window(0)->modified = true;
      c.ask();
      ASSERT_EQ(later.pending.size(), 1u);
      if (closed) {
        host.RequestClose(host.Window(0));
        core.FileNewItemClick();
      }
      later.AnswerPending(c.answer, c.path);
      EXPECT_TRUE(later.pending.empty());
      EXPECT_EQ(c.acted(), !closed);
    }
  }
}

TEST_F(MainWindowCoreTest, FailedSaveKeepsTheModifiedMark) {
  core.FileNewItemClick();
  auto* window = host.Window(0);
  window->modified = true;
  host.failSaves.insert(window->caption);
  core.AcOverWriteExecute();
  EXPECT_TRUE(window->modified);
  EXPECT_EQ(host.loaderMessages.back(), "保存に失敗しました！");
}

TEST_F(MainWindowCoreTest, SaveAsOntoAnExistingFileAsksWithThePathAsChosen) {
  const std::string existing = folder.Write("a.dg4", "old");
  core.FileNewItemClick();
  auto* window = host.Window(0);
  window->content = "mine";
  window->modified = true;
  ui.QueueFile(existing);
  ui.QueueAnswer(MsgResult::Yes);
  core.AcSaveAsExecute();
  EXPECT_EQ(ui.Messages().back().text, existing + "\n上書きしますか。");
  EXPECT_EQ(ui.Messages().back().icon, MsgIcon::Question);
  EXPECT_EQ(window->caption, existing);
  EXPECT_FALSE(window->modified);
  EXPECT_EQ(core.History().Entry(0), existing);
  EXPECT_EQ(core.OpenDialogFolder(), folder.Path());
  EXPECT_FALSE(ui.FileDialogs().back().request.confirmOverwrite);
}

TEST_F(MainWindowCoreTest, SaveAsAnsweredNoOrFailedChangesNothing) {
  const std::string existing = folder.Write("a.DG4", "old");
  core.FileNewItemClick();
  auto* window = host.Window(0);
  const std::string caption = window->caption;
  window->modified = true;
  ui.QueueFile(existing);
  ui.QueueAnswer(MsgResult::No);
  core.AcSaveAsExecute();
  const std::string failing = folder.Path() + "/fail.DG4";
  host.failSaves.insert(failing);
  ui.QueueFile(failing);
  core.AcSaveAsExecute();
  EXPECT_EQ(window->caption, caption);
  EXPECT_TRUE(window->modified);
  EXPECT_EQ(core.History().Entry(0), "");
}

// A drawing file the user may not write (mode 0444) is refused as cp refuses it, before the
// overwrite question and before anything is written, whichever save reaches it; the window
// keeps its name and its modified mark. The fake window's save would write the file even so.
TEST_F(MainWindowCoreTest, SavingOntoAReadOnlyFileIsRefusedBeforeAnyQuestion) {
  const std::string readOnly = folder.Write("ro.DG4", "old");
  ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
  const std::string refusal = std::string("保存に失敗しました！\n") + readOnly + ": " + std::strerror(EACCES);
  core.FileNewItemClick();
  auto* window = host.Window(0);
  const std::string caption = window->caption;
  window->content = "mine";
  window->modified = true;
  ui.QueueFile(readOnly);
  core.AcSaveAsExecute();
  ASSERT_EQ(Texts(ui), std::vector<std::string>{refusal});
  EXPECT_EQ(ui.Messages().back().icon, MsgIcon::Warning);
  EXPECT_EQ(window->caption, caption);
  // The drawing opened from that file and saved over it.
  window->caption = readOnly;
  window->confirmed = true;
  core.AcOverWriteExecute();
  EXPECT_EQ(Texts(ui), (std::vector<std::string>{refusal, refusal}));
  EXPECT_TRUE(window->modified);
  std::ifstream in(readOnly);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old");
  EXPECT_EQ(core.History().Entry(0), "");
}

TEST_F(MainWindowCoreTest, CommandsWithoutADrawingWindowOnlyBeep) {
  core.AcOverWriteExecute();
  core.AcSaveAsExecute();
  core.DataBasePackClick();
  EXPECT_FALSE(core.SpecBtnClick(0));
  EXPECT_EQ(ui.Beeps(), 4);
  EXPECT_TRUE(ui.Messages().empty());
}

TEST_F(MainWindowCoreTest, DrawingInformationDuringATransparentOperationOnlyBeeps) {
  core.FileNewItemClick();
  EXPECT_FALSE(core.SpecBtnClick(17));
  EXPECT_EQ(ui.Beeps(), 1);
  EXPECT_TRUE(core.SpecBtnClick(0));
}

TEST_F(MainWindowCoreTest, NoWindowIsCreatedDuringACamRun) {
  const std::string a = folder.Write("a.DG4", "ok");
  busy.camMode = 1;
  core.WMDropFiles({a});
  core.WMCopyData(1, a);
  EXPECT_TRUE(host.windows.empty());
  EXPECT_EQ(Texts(ui), (std::vector<std::string>{"ＣＡＭ実行中です。", "ＣＡＭ実行中です。"}));
  EXPECT_EQ(ui.Beeps(), 2);
}

// Open refused during a CAM run stops before anything changes, the save dialog's folder too;
// an open that succeeds points the save dialog at the drawing's folder.
TEST_F(MainWindowCoreTest, OpenRefusedDuringACamRunKeepsTheSaveFolder) {
  std::filesystem::create_directories(folder.Path() + "/sub");
  const std::string a = folder.Write("sub/a.DG4", "ok");
  const std::string before = core.SaveDialogFolder();
  busy.camMode = 2;
  ui.QueueFile(a);
  core.FileOpenItemClick();
  EXPECT_TRUE(host.windows.empty());
  EXPECT_EQ(core.SaveDialogFolder(), before);
  busy.camMode = 0;
  ui.QueueFile(a);
  core.FileOpenItemClick();
  ASSERT_EQ(host.windows.size(), 1u);
  EXPECT_EQ(core.SaveDialogFolder(), folder.Path() + "/sub");
}

TEST_F(MainWindowCoreTest, PackReplacesTheDrawingFromAScratchFileOnly) {
  const std::string a = folder.Write("a.DG4", "packed content");
  core.OpenCommandLineFile(a);
  auto* window = host.Window(0);
  window->modified = true;
  ui.QueueAnswer(MsgResult::Ok);
  core.DataBasePackClick();
  EXPECT_EQ(window->replacements, 1);
  EXPECT_EQ(window->caption, a);
  EXPECT_TRUE(window->modified);  // unsaved changes still ask before closing
  EXPECT_EQ(host.undoResets, 1);
  EXPECT_EQ(window->redraws, 1);
  // The scratch file is gone and no other file of the WORK folder was touched.
  EXPECT_TRUE(std::filesystem::is_empty(folder.Path() + "/WORK"));
}

TEST_F(MainWindowCoreTest, PackCancelledOrFailedLeavesTheDrawing) {
  const std::string a = folder.Write("a.DG4", "content");
  core.OpenCommandLineFile(a);
  auto* window = host.Window(0);
  ui.QueueAnswer(MsgResult::Cancel);
  core.DataBasePackClick();
  EXPECT_EQ(window->replacements, 0);
  // The scratch file cannot be stored: nothing is reloaded.
  std::filesystem::remove_all(folder.Path() + "/WORK");
  ui.QueueAnswer(MsgResult::Ok);
  core.DataBasePackClick();
  EXPECT_EQ(window->replacements, 0);
  EXPECT_EQ(window->content, "content");
  EXPECT_EQ(host.undoResets, 0);
}

// The program builds every path of its drawing folder with one spelling and finds a folder
// that exists in another letter case: an install that made "draw/backup" keeps using it for
// the default drawing folder, imported drawings' names and the backups, and no second
// folder appears beside it (the settings and the backup spelled it differently, which on
// Linux made two folders).
TEST_F(MainWindowCoreTest, TheDrawingFolderIsOneFolderInAnyLetterCase) {
  const std::string home = folder.Path() + "/";
  std::filesystem::remove_all(home + "DRAW");
  folder.Write("draw/backup/A.DG4", "a");
  SettingsRecord settings;
  LoadSettings(IniFile{}, home, settings);
  EXPECT_EQ(settings.Dg4Folder, home + "draw");
  EXPECT_EQ(ImportedDrawingName(home, "/data/part.dxf"), home + "draw/PART.DG4");
  ui.QueueAnswer(MsgResult::Ok);
  core.BackUpDelClick();
  EXPECT_TRUE(std::filesystem::is_empty(home + "draw/backup"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(home), std::filesystem::directory_iterator()), 2);
}

TEST_F(MainWindowCoreTest, BackupDeletionRemovesEveryFileOfTheBackupFolder) {
  folder.Write("Draw/BackUp/A.DG4", "a");
  folder.Write("Draw/BackUp/b c;rm.DG4", "b");
  const std::string keep = folder.Write("Draw/keep.DG4", "k");
  ui.QueueAnswer(MsgResult::Cancel);
  core.BackUpDelClick();
  EXPECT_FALSE(std::filesystem::is_empty(folder.Path() + "/Draw/BackUp"));
  ui.QueueAnswer(MsgResult::Ok);
  core.BackUpDelClick();
  EXPECT_TRUE(std::filesystem::is_empty(folder.Path() + "/Draw/BackUp"));
  EXPECT_TRUE(std::filesystem::exists(keep));
}

TEST_F(MainWindowCoreTest, CloseQueryRefusalsComeInOrder) {
  struct Case { BusyState state; const char* message; };
  const Case cases[] = {
      {{1, 1, true}, "プロッター出力中です。"},
      {{0, 2, true}, "ＣＡＭ実行中です。"},
      {{0, 0, true}, "スクリプト実行中です。"},
  };
  for (const Case& c : cases) {
    busy = c.state;
    ui.Clear();
    EXPECT_EQ(core.FormCloseQuery(), std::optional<bool>(false));
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_EQ(ui.Messages()[0].text, c.message);
    EXPECT_EQ(ui.Messages()[0].icon, MsgIcon::Error);
  }
  // Nothing running and no drawing: closes without a question.
  busy = {};
  ui.Clear();
  EXPECT_EQ(core.FormCloseQuery(), std::optional<bool>(true));
  EXPECT_TRUE(ui.Messages().empty());
}

TEST_F(MainWindowCoreTest, DrawingWindowCloseQuery) {
  core.FileNewItemClick();
  auto* window = host.Window(0);
  ui.SetStatusText(0, "prompt");
  EXPECT_EQ(core.DrawingWindowCloseQuery(*window), std::optional<bool>(true));  // unmodified: no question
  EXPECT_TRUE(ui.Messages().empty());
  EXPECT_EQ(ui.Beeps(), 0);
  EXPECT_EQ(ui.StatusText(0), "");  // the prompt is cleared when the window may close
  window->modified = true;
  ui.SetStatusText(0, "prompt");
  ui.QueueAnswer(MsgResult::Cancel);
  EXPECT_EQ(core.DrawingWindowCloseQuery(*window), std::optional<bool>(false));
  EXPECT_EQ(ui.Messages().back(),
            (ShownMessage{window->caption + "\n編集されていますが、破棄しますか。",
                          kSystemMessageCaption, MsgIcon::Question, MsgButtons::OkCancel}));
  EXPECT_EQ(ui.Beeps(), 1);  // a beep before the question
  EXPECT_EQ(ui.StatusText(0), "");  // and also when it stays open
  ui.QueueAnswer(MsgResult::Ok);
  EXPECT_EQ(core.DrawingWindowCloseQuery(*window), std::optional<bool>(true));
  EXPECT_EQ(ui.Beeps(), 2);
}

// A CUT or MILL run, then a running script, refuse the close with an error box after a beep
// and leave the prompt as it was.
TEST_F(MainWindowCoreTest, DrawingWindowCloseQueryRefusesDuringCamOrScript) {
  core.FileNewItemClick();
  auto* window = host.Window(0);
  window->modified = true;  // refused before any question
  struct Case { BusyState state; const char* message; };
  const Case cases[] = {{{0, 1, true}, "ＣＡＭ実行中です。"},
                        {{0, 2, false}, "ＣＡＭ実行中です。"},
                        {{0, 0, true}, "スクリプト実行中です。"}};
  for (const Case& c : cases) {
    busy = c.state;
    ui.Clear();
    ui.SetStatusText(0, "prompt");
    EXPECT_EQ(core.DrawingWindowCloseQuery(*window), std::optional<bool>(false)) << c.message;
    ASSERT_EQ(ui.Messages().size(), 1u) << c.message;
    EXPECT_EQ(ui.Messages()[0],
              (ShownMessage{c.message, kSystemMessageCaption, MsgIcon::Error, MsgButtons::Ok}));
    EXPECT_EQ(ui.Beeps(), 1) << c.message;
    EXPECT_EQ(ui.StatusText(0), "prompt") << c.message;
  }
}

TEST_F(MainWindowCoreTest, ClosingWithAModifiedDrawingAnsweredNoLosesNothing) {
  const std::string a = folder.Write("a.DG4", "content");
  core.OpenCommandLineFile(a);
  host.Window(0)->modified = true;
  ui.QueueAnswer(MsgResult::Cancel);
  EXPECT_EQ(core.FormCloseQuery(), std::optional<bool>(false));
  EXPECT_EQ(ui.Messages().back().text, "オルベル 終了しますか。");
  ui.QueueAnswer(MsgResult::Ok);
  ASSERT_EQ(core.FormCloseQuery(), std::optional<bool>(true));
  // The drawing's own question is answered with keeping it: the program stays open.
  EXPECT_FALSE(core.CloseAllDrawingWindows());
  ASSERT_EQ(host.windows.size(), 1u);
  EXPECT_EQ(host.Window(0)->content, "content");
  EXPECT_TRUE(host.Window(0)->modified);
}

}  // namespace main_window_core_test
}  // namespace orvel
