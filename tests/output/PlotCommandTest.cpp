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

#include "../document/RecordingUi.h"
#include "../support/MissingTool.h"
#include "OutputTestSupport.h"
#include "document/ChildForm.h"
#include "document/CommandFramework.h"
#include "document/RenderSettings.h"
#include "document/UndoJournal.h"
#include "platform/headless/RecordingCanvas.h"
#include "output/OutputBounds.h"
#include "output/OutputCommands.h"
#include "output/PrintPreview.h"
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
    TheRunState().plotState = 0;
    window = MakeWindow();
    ASSERT_NE(window, nullptr);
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

  /// A drawing window holding one line; nullptr when it could not be created.
  std::unique_ptr<TChildForm> MakeWindow() {
    auto w = std::make_unique<TChildForm>(canvas, render, DrawingLimits{1000, 299}, DrawingSettings{},
                                          WindowSettings{256, dir});
    if (!w->FormCreate()) return nullptr;
    w->drawing().AddLine(false, 10, 10, 20, 10);
    return w;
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
  EXPECT_EQ(window->session().subModeCode, kSubModeNone);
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
  EXPECT_EQ(window->session().subModeCode, kSubModeNone);
  close(master);
  close(slave);
}

TEST_F(PlotCommandTest, PortThatCannotOpenIsReportedAndTheStateIsIdle) {
  WriteAll(dir / "Orvel6.ini", "[PLOTTER]\r\nCommDevice=" + (dir / "no-port").string() + "\r\n");
  ui.QueueAnswer(MsgResult::Ok);
  const AskerWatch sendBefore = TheRunState().plotSend;
  PlotBtnClick(window.get());
  ASSERT_NE(CurrentPlotSender(), nullptr);
  EXPECT_FALSE(sendBefore.Holds()) << "a stop asked of the send before is not given to this one";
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

// An answer that comes after its asker went reaches nobody: the HP-GL or PDF file chosen for a
// window closed meanwhile (another window in its place) is not written, and a stop asked of a
// send is not given to the send that started after it; while the asker is there the same answer
// does its work.
TEST_F(PlotCommandTest, AnAnswerAfterItsAskerWentReachesNobody) {
  RecordingUi later;
  later.answerLater = true;
  const fs::path gl = dir / "later.gl";
  const fs::path pdf = dir / "later.pdf";
  struct Case {
    const char* name;
    std::function<void()> ask;
    std::function<void()> go;
    MsgResult answer;
    std::string path;
    std::function<bool()> acted;
  };
  const auto closeWindow = [this] {
    window.reset();
    window = MakeWindow();
  };
  const Case cases[] = {
      {"HP-GL, the window closed", [this] { HpglOutClick(window.get(), {}); }, closeWindow, MsgResult::Ok,
       gl.string(), [&] { return fs::exists(gl); }},
      {"PDF, the window closed", [this] { PdfItemClick(window.get()); }, closeWindow, MsgResult::Ok, pdf.string(),
       [&] { return fs::exists(pdf); }},
      // A send starts as the plot operation starts it: the sender's life is renewed.
      {"stop, another send started", [this] {
         TheRunState().plotState = 1;
         PlotBtnClick(window.get());
       }, [] { TheRunState().plotSend.Renew(); }, MsgResult::Yes, "",
       [] { return TheRunState().plotState.load() == 2; }},
  };
  for (const Case& c : cases) {
    for (const bool gone : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (gone ? "" : ": still there"));
      fs::remove(gl);
      fs::remove(pdf);
      c.ask();
      ASSERT_EQ(later.pending.size(), 1u);
      if (gone) c.go();
      later.AnswerPending(c.answer, c.path);
      EXPECT_TRUE(later.pending.empty());
      EXPECT_EQ(c.acted(), !gone);
      TheRunState().plotState = 0;
    }
  }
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
  if (hp2xx.empty()) ORVEL_SKIP_OR_FAIL("hp2xx is not installed");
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

// Every output says once, before it sends, prints or saves, when elements of the page lie
// outside what it can draw: the plot and the HP-GL files the plotter's area (5 mm inside the
// sheet), the PDF its sheet, printing the printer's paper with the settings' shift. A part
// drawn at the page origin lost its left and bottom edges in the plotter's margin, and a note
// below and left of the sheet was cut from the PDF, without a word.
TEST_F(PlotCommandTest, OutputsSayOnceWhenElementsLieOutsideTheirArea) {
  Drawing& d = window->drawing();
  PageRecord& page = d.Page(0);
  page.paper = kPaperA3, page.orientation = 0, page.drawingScale = 1, page.titleBaseX = page.titleBaseY = 0;
  const auto rectangle = [&](double x, double y) {
    d.AddLine(false, x, y, 100, y);
    d.AddLine(false, 100, y, 100, 50);
    d.AddLine(false, 100, 50, x, 50);
    d.AddLine(false, x, 50, x, y);
  };
  const auto note = [&](double x, double y) {
    EntityGeometry g;
    g.SetF(0, static_cast<float>(x)), g.SetF(1, static_cast<float>(y)), g.SetF(2, 0), g.SetF(3, 5);
    g.SetI(4, d.AddPoolString("NOTE"));
    d.AddText(kEntityNote, false, g);
  };
  // The main window's preview notes how many messages came before it showed.
  int shownAfter = -1;
  struct PreviewLink : MainWindowLink {
    std::optional<QuestionAnswer> Put(TChildForm& form, const Question& q, AnswerHandler then) override {
      if (q.kind != QuestionKind::PrintPreview) return MainWindowLink::Put(form, q, std::move(then));
      shown();
      return std::nullopt;
    }
    std::function<void()> shown;
  } link;
  link.shown = [&] { shownAfter = static_cast<int>(ui.Messages().size()); };
  window->SetMainWindow(&link);
  const struct {
    const char* name;
    std::function<void()> draw;
    int moveX;
    bool plot, pdf, print;  // which outputs must warn
  } cases[] = {
      {"part at the origin", [&] { rectangle(0, 0); }, 0, true, false, false},
      {"part inside the margin", [&] { rectangle(10, 10); }, 0, false, false, false},
      {"note below and left of the sheet", [&] { rectangle(10, 10), note(-20, -8); }, 0, true, true, true},
      {"printer shifted left", [&] { rectangle(10, 10); }, -150, false, false, true},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    d.Reset();
    d.Page(0) = page;
    d.SetPageUsed(0, true), d.SetPageShown(0, true);
    c.draw();
    Settings.PrnMoveX = c.moveX;
    const auto warned = [&](const char* text) {
      int count = 0;
      for (const auto& m : ui.Messages()) count += m.text == text && m.icon == MsgIcon::Warning;
      return count;
    };
    // The HP-GL file: warned, then written and cut at the area, which hp2xx renders.
    ui.Clear();
    const fs::path gl = dir / ("OUT" + std::to_string(++n) + ".GL");
    ui.QueueFile(gl.string());
    HpglOutClick(window.get(), {});
    EXPECT_EQ(warned(kOutsidePlotAreaText), c.plot ? 1 : 0);
    EXPECT_EQ(ui.Messages().size(), c.plot ? 1u : 0u);
    const std::string plot = ReadAll(gl);
    ASSERT_NE(plot.find("PD"), std::string::npos);
    EXPECT_EQ(plot.find("PD0,"), std::string::npos);  // nothing drawn in the margin
    if (const std::string hp2xx = FindProgram("hp2xx"); !hp2xx.empty()) {
      int status = -1;
      RunCommand(hp2xx + " -m eps -f " + (dir / "out.eps").string() + " " + gl.string() + " 2>&1", &status);
      EXPECT_EQ(status, 0);
    }
    // The plot button: the readiness question, then the warning, then the plot file.
    ui.Clear();
    ui.QueueAnswer(MsgResult::Ok);
    PlotBtnClick(window.get());
    ASSERT_GE(ui.Messages().size(), 1u);
    EXPECT_EQ(ui.Messages()[0].text, kPlotterReadyQuestion);
    EXPECT_EQ(warned(kOutsidePlotAreaText), c.plot ? 1 : 0);
    EXPECT_TRUE(fs::exists(dir / "WORK" / kPlotFileName));
    ShutdownPlotSender();
    TheRunState().plotState = 0;
    // The PDF: warned, then saved.
    ui.Clear();
    const fs::path pdf = dir / ("OUT" + std::to_string(n) + ".pdf");
    ui.QueueFile(pdf.string());
    PdfItemClick(window.get());
    EXPECT_EQ(warned(kOutsidePaperText), c.pdf ? 1 : 0);
    EXPECT_EQ(ui.Messages().size(), c.pdf ? 1u : 0u);
    EXPECT_TRUE(fs::exists(pdf));
    // Printing: warned before the preview shows.
    ui.Clear();
    shownAfter = -1;
    PrintBtnClick(window.get(), false);
    EXPECT_EQ(warned(kOutsidePaperText), c.print ? 1 : 0);
    EXPECT_EQ(shownAfter, c.print ? 1 : 0);
  }
  window->SetMainWindow(&NoMainWindowLink());
  Settings.PrnMoveX = 0;
}

TEST(PlovenaArguments, PaperDigitPortraitAndPrintNow) {
  EXPECT_EQ(PlovenaArguments("/p/PLOVENA.GL", 3, false, false), (std::vector<std::string>{"/p/PLOVENA.GL", "/A3"}));
  EXPECT_EQ(PlovenaArguments("/p/PLOVENA.GL", 4, true, true),
            (std::vector<std::string>{"/p/PLOVENA.GL", "/A4R", "/P"}));
}

}  // namespace plot_command_test
}  // namespace orvel::test
