// The plot button and the plot operation of a drawing window, end to end: the readiness
// question, WORK/PLOT.OUT, the sender on a pseudo-terminal named by the settings file, the
// stop question while a plot runs, and the HP-GL and print-program hand-offs.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/stat.h>
#include <pty.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>

#include "OutputTestSupport.h"
#include "document/ChildForm.h"
#include "document/CommandFramework.h"
#include "document/RenderSettings.h"
#include "document/UndoJournal.h"
#include "platform/headless/RecordingCanvas.h"
#include "output/OutputCommands.h"
#include "output/PdfExport.h"
#include "output/PlotWriter.h"
#include "output/PlotCommand.h"
#include "platform/ProgramFolder.h"
#include "platform/SettingsFile.h"

namespace orvel::test {
namespace plot_command_test {

const std::string kDefinition = "#COMMAND=HP-GL\n#GDU=0.025\n#LLT0=LT;\n#INIT\nIN;\n#EXIT\nPU;\n";

class PlotCommandTest : public OutputTest {
 protected:
  void SetUp() override {
    OutputTest::SetUp();
    SetProgramFolder(dir.string());
    fs::create_directories(dir / "WORK");
    ASSERT_TRUE(OpenUndoJournals(dir));
    WriteAll(dir / "PLOTTER" / "TEST.PLT", kDefinition);
    Settings.PlotterFile = "TEST.PLT";
    Settings.BaudRate = 9600;
    TheRunState().subModeCode = 0;
    TheRunState().plotState = 0;
    window = std::make_unique<TChildForm>(canvas, render, DrawingLimits{1000, 299}, DrawingSettings{},
                                          WindowSettings{256, dir});
    ASSERT_TRUE(window->FormCreate());
    window->drawing().AddLine(false, 10, 10, 20, 10);
    PlotHooks hooks;
    hooks.setImage = [this](int i) { images.push_back(i); };
    hooks.senderEvents.warn = [this](const std::string& t) { warnings.push_back(t); };
    SetPlotHooks(hooks);
    RegisterPlotCommand();
  }
  void TearDown() override {
    ShutdownPlotSender();
    SetPlotHooks({});
    window.reset();
    CloseUndoJournals();
    TheRunState().plotState = 0;
    OutputTest::TearDown();
  }

  RecordingCanvas canvas{1, 1};
  RenderSettings render = DefaultRenderSettings();
  std::unique_ptr<TChildForm> window;
  std::vector<int> images;
  std::vector<std::string> warnings;
};

TEST_F(PlotCommandTest, CancelledReadinessWritesNothingAndStartsNoSender) {
  ui.QueueAnswer(MsgResult::Cancel);
  PlotBtnClick(window.get());
  EXPECT_EQ(ui.Messages().back().text, kPlotterReadyQuestion);
  EXPECT_FALSE(fs::exists(dir / "WORK" / kPlotFileName));
  EXPECT_EQ(CurrentPlotSender(), nullptr);
  EXPECT_EQ(images, std::vector<int>{kPlotIdleImage});
  EXPECT_EQ(TheRunState().subModeCode, kSubModeNone);
}

TEST_F(PlotCommandTest, PlotGoesThroughThePlotFileToThePortTheSettingsName) {
  int master = -1, slave = -1;
  char name[256];
  ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0) << "no pseudo-terminal";
  WriteAll(dir / "Orvel6.ini", std::string("[PLOTTER]\r\nCommDevice=") + name + "\r\n");
  ui.QueueAnswer(MsgResult::Ok);
  PlotBtnClick(window.get());
  ASSERT_NE(CurrentPlotSender(), nullptr);
  std::string got;
  pollfd p{master, POLLIN, 0};
  while (!CurrentPlotSender()->Finished() || poll(&p, 1, 0) > 0) {
    if (poll(&p, 1, 20) > 0) {
      char buf[512];
      const ssize_t n = read(master, buf, sizeof buf);
      if (n > 0) got.append(buf, static_cast<std::size_t>(n));
    }
  }
  CurrentPlotSender()->Join();
  std::string expected = ReadAll(dir / "WORK" / kPlotFileName);
  for (std::size_t at; (at = expected.find("\r\n")) != std::string::npos;) expected.erase(at, 1);
  EXPECT_EQ(got, expected);
  EXPECT_NE(got.find("PU400,400;PD800,400;\n"), std::string::npos);
  EXPECT_EQ(images.front(), kPlotSendingImage);
  EXPECT_TRUE(warnings.empty());
  EXPECT_EQ(TheRunState().subModeCode, kSubModeNone);
  close(master);
  close(slave);
}

TEST_F(PlotCommandTest, PortThatCannotOpenIsReportedAndTheStateIsIdle) {
  WriteAll(dir / "Orvel6.ini", "[PLOTTER]\r\nCommDevice=" + (dir / "no-port").string() + "\r\n");
  ui.QueueAnswer(MsgResult::Ok);
  PlotBtnClick(window.get());
  ASSERT_NE(CurrentPlotSender(), nullptr);
  CurrentPlotSender()->Join();
  EXPECT_EQ(warnings, std::vector<std::string>{"コミニュケーションポート初期化失敗"});
  EXPECT_EQ(TheRunState().plotState.load(), 0);
  EXPECT_TRUE(fs::exists(dir / "WORK" / kPlotFileName));
}

TEST_F(PlotCommandTest, PlotButtonWhilePlottingAsksToStop) {
  for (const MsgResult answer : {MsgResult::No, MsgResult::Yes}) {
    TheRunState().plotState = 1;
    ui.QueueAnswer(answer);
    const int beeps = ui.Beeps();
    PlotBtnClick(window.get());
    EXPECT_EQ(ui.Beeps(), beeps + 1);
    EXPECT_EQ(ui.Messages().back().text, kPlotStopQuestion);
    EXPECT_EQ(TheRunState().plotState.load(), answer == MsgResult::Yes ? 2 : 1);
  }
  TheRunState().plotState = 0;
  PlotBtnClick(nullptr);  // no drawing window: a beep and nothing else
  EXPECT_EQ(ui.PendingAnswers(), 0u);
}

TEST_F(PlotCommandTest, HpglOutputWritesTheChosenFileWithoutAskingToOverwrite) {
  const fs::path target = dir / "HPGL" / "part one.gl";
  fs::create_directories(target.parent_path());
  WriteAll(target, "an older plot");
  ui.QueueFile(target.string());
  HpglOutClick(window.get(), {});
  ASSERT_EQ(ui.FileDialogs().size(), 1u);
  EXPECT_EQ(ui.FileDialogs()[0].request.filter, "HP-GL 形式(*.GL)|*.GL");
  EXPECT_FALSE(ui.FileDialogs()[0].request.confirmOverwrite);
  EXPECT_NE(ReadAll(target).find("PU400,400;PD800,400;"), std::string::npos);
}

// A plot file or PDF the user may not write (mode 0444) is refused as cp refuses it, before any
// question or work: the reason is the one message and the file keeps its bytes.
TEST_F(PlotCommandTest, ReadOnlyPlotAndPdfFilesAreRefusedBeforeAnyQuestion) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> click;
    std::function<std::string(const std::string&)> message;
  };
  const Case cases[] = {
      {"plot.gl", [&](const fs::path&) { HpglOutClick(window.get(), {}); },
       [](const std::string& why) { return std::string(kPlotFileNotCreatedText) + "\n" + why; }},
      {"page.pdf", [&](const fs::path&) { PdfItemClick(window.get()); },
       [](const std::string& why) {
         std::string text = kPdfFailedFormat;
         const std::string path = why.substr(0, why.find(": "));
         return text.replace(text.find("%s"), 2, path + "\n" + why);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path target = dir / c.name;
    WriteAll(target, "old");
    ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
    ui.Clear();
    ui.QueueFile(target.string());
    c.click(target);
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_EQ(ui.Messages()[0].text, c.message(target.string() + ": " + std::strerror(EACCES)));
    EXPECT_EQ(ui.Messages()[0].icon, MsgIcon::Warning);
    EXPECT_EQ(ReadAll(target), "old");
  }
}

// A first plot with the settings every key's default gives: the default plotter file is among
// the shipped plotter definitions (copied into the program folder as a first start does), the
// HP-GL file is written without a message, and hp2xx renders it.
TEST_F(PlotCommandTest, TheDefaultSettingsPlotWithAShippedDefinitionThatHp2xxRenders) {
  fs::remove_all(dir / "PLOTTER");
  fs::copy(fs::path(ORVEL_SOURCE_DIR) / "data" / "PLOTTER", dir / "PLOTTER");
  LoadSettings(IniFile{}, dir.string() + "/", Settings);
  const fs::path target = dir / "HPGL" / "FIRST.GL";
  fs::create_directories(target.parent_path());
  ui.QueueFile(target.string());
  HpglOutClick(window.get(), {});
  EXPECT_TRUE(ui.Messages().empty()) << ui.Messages().front().text;
  const std::string plot = ReadAll(target);
  EXPECT_NE(plot.find("PD"), std::string::npos) << plot;
  const std::string hp2xx = FindProgram("hp2xx");
  if (hp2xx.empty()) GTEST_SKIP() << "hp2xx is not installed";
  int status = -1;
  const std::string log =
      RunCommand(hp2xx + " -m eps -f " + (dir / "FIRST.EPS").string() + " " + target.string() + " 2>&1", &status);
  EXPECT_EQ(status, 0) << log;
  EXPECT_GT(fs::file_size(dir / "FIRST.EPS"), 0u) << log;
}

// The print program is started only when its plot file was written: with a plotter definition
// that is not HP-GL the plot's refusal is the one message, and no start is attempted.
TEST_F(PlotCommandTest, PrintProgramIsNotStartedWithoutItsPlotFile) {
  WriteAll(dir / "PLOTTER" / "TEST.PLT", "#COMMAND=GP-GL\n#GDU=0.025\n#INIT\n#EXIT\n");
  Settings.PlovenaFolder = (dir / "nowhere").string();
  PlovenaItemClick(window.get(), false, {});
  ASSERT_EQ(ui.Messages().size(), 1u);
  EXPECT_EQ(ui.Messages()[0].text.find("プロベナを起動できません"), std::string::npos) << ui.Messages()[0].text;
  EXPECT_FALSE(fs::exists(dir / "HPGL" / "PLOVENA.GL"));
}

TEST(PlovenaArguments, PaperDigitPortraitAndPrintNow) {
  EXPECT_EQ(PlovenaArguments("/p/PLOVENA.GL", 3, false, false), (std::vector<std::string>{"/p/PLOVENA.GL", "/A3"}));
  EXPECT_EQ(PlovenaArguments("/p/PLOVENA.GL", 4, true, true),
            (std::vector<std::string>{"/p/PLOVENA.GL", "/A4R", "/P"}));
}

}  // namespace plot_command_test
}  // namespace orvel::test
