// The BMI menu commands against plain windows: what a read creates and names, what a write
// writes and where, the dialogs' filters and remembered folders, and the refusals.
#include "app/ExchangeCommands.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>

#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>

#include "FakeShell.h"
#include "../document/RecordingUi.h"
#include "../support/BytesRead.h"
#include "../support/ScopedSettings.h"
#include "document/ChildForm.h"
#include "platform/headless/RecordingCanvas.h"
#include "document/RunState.h"
#include "document/DrawingFile.h"
#include "exchange/BmiFile.h"
#include "exchange/DxfWriter.h"
#include "exchange/ExportFile.h"
#include "exchange/ImportedValues.h"
#include "platform/Warning.h"
#include "exchange/ModelImport.h"
#include "exchange/PanelImport.h"
#include "platform/FileBytes.h"
#include "platform/Settings.h"

namespace orvel {
namespace exchange_commands_test {

using testing::FakeHost;
using testing::TempFolder;
using testing::Texts;
using testing::UiInstall;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct DialectCase {
  BmiDialect dialect;
  const char* filter;
  const char* extension;
  std::string (*encode)(const Drawing&);
};

const DialectCase kDialects[] = {
    {BmiDialect::V121, "MicroCADAM BMI形式(*.BMI)|*.BMI", "BMI",
     [](const Drawing& d) { return EncodeBmiV1(d, d.CurrentPage(), nullptr); }},
    {BmiDialect::V40, "MicroCADAM BMI倍精度形式(*.BMW)|*.BMW", "BMW",
     [](const Drawing& d) { return EncodeBmiV4(d, d.CurrentPage()); }},
};

/// The entity limit of the test's drawing windows.
constexpr std::int32_t kWindowEntityLimit = 100;

class ExchangeCommandsTest : public ::testing::Test {
 protected:
  ExchangeCommandsTest()
      : core(host, folder.Path() + "/", [this] { return busy; }),
        commands(core, host, folder.Path() + "/", [this](ShellWindow* w) { return FormOf(w); }) {
    commands.SetBmiFolder(folder.Path() + "/BMI");
    TheCurrentAttributes() = CurrentAttributes{};
  }

  TChildForm* FormOf(ShellWindow* w) {
    auto& form = forms[w];
    if (!form) {
      form = std::make_unique<TChildForm>(canvas, render, DrawingLimits{kWindowEntityLimit, 40}, DrawingSettings{});
      form->drawing().Allocate();
      form->drawing().Reset();
    }
    return form.get();
  }
  Drawing& DrawingOf(std::size_t window) { return FormOf(host.Window(window))->drawing(); }

  /// A file of the dialect holding one dashed line and one circle.
  std::string SourceFile(const DialectCase& c, const std::string& name) {
    Drawing d{DrawingLimits{10, 10}, DrawingSettings{}};
    d.Allocate();
    d.Reset();
    TheCurrentAttributes().lineType = kLineDashed;
    d.AddLine(false, 0, 0, 10, 10);
    TheCurrentAttributes().lineType = kLineSolid;
    d.AddCircle(false, 5, 5, 2);
    return folder.Write(name, c.encode(d));
  }

  ScopedSettings settings;
  ScriptedUi ui;
  UiInstall install{ui};
  TempFolder folder;
  FakeHost host;
  BusyState busy;
  MainWindowCore core;
  RenderSettings render = DefaultRenderSettings();
  RecordingCanvas canvas{40, 30};
  std::map<ShellWindow*, std::unique_ptr<TChildForm>> forms;
  ExchangeCommands commands;
};

TEST_F(ExchangeCommandsTest, ReadingFillsANewWindowNamedAsAnImportedDrawing) {
  for (const DialectCase& c : kDialects) {
    SCOPED_TRACE(c.extension);
    const std::string source = SourceFile(c, std::string("sub/part.a.") + c.extension);
    ui.QueueFile(source);
    commands.BmiInClick(c.dialect);
    ASSERT_FALSE(ui.FileDialogs().empty());
    const FileDialogRequest& asked = ui.FileDialogs().back().request;
    EXPECT_EQ(asked.filter, c.filter);
    EXPECT_EQ(asked.defaultExtension, c.extension);
    const std::size_t w = host.windows.size() - 1;
    // Named under DRAW, so that saving never writes into the source; saving there asks first.
    EXPECT_EQ(host.Window(w)->caption, folder.Path() + "/DRAW/PART.DG4");
    EXPECT_FALSE(host.Window(w)->confirmed);
    EXPECT_EQ(host.Window(w)->pageInits, 1);
    EXPECT_EQ(host.Window(w)->zooms, 1);
    ASSERT_EQ(DrawingOf(w).Count(), 2);
    EXPECT_EQ(DrawingOf(w).Header(0).LineType(), kLineDashed);
    EXPECT_EQ(DrawingOf(w).Header(1).Type(), kEntityCircle);
    // Both BMI dialogs start where the file was chosen.
    ui.QueueFile(std::nullopt);
    commands.BmiInClick(c.dialect);
    EXPECT_EQ(ui.FileDialogs().back().request.initialFolder, folder.Path() + "/sub");
  }
  EXPECT_EQ(host.windows.size(), 2u);  // a cancelled dialog creates none
  EXPECT_TRUE(ui.Messages().empty());
}

// The reading dialogs preview the file selected: the drawing dialog and the DXF reads in the
// viewer panel (the drawing dialog in the main window's preview colour), the NC program as
// text; the DWG read has no preview.
TEST_F(ExchangeCommandsTest, TheReadingDialogsAskForTheirPreviews) {
  struct Case { const char* name; std::function<void()> run; FilePreview preview; };
  const Case cases[] = {
      {"open", [this] { core.FileOpenItemClick(); }, FilePreview::Drawing},
      {"dxf", [this] { commands.DxfInClick(); }, FilePreview::Drawing},
      {"dxf rescue", [this] { commands.DxfRescueInClick(); }, FilePreview::Drawing},
      {"nc", [this] { commands.NcDataInItemClick(); }, FilePreview::Text},
      {"dwg", [this] { commands.DwgInClick(); }, FilePreview::None},
  };
  for (const Case& c : cases) {
    ui.QueueFile(std::nullopt);
    c.run();
    ASSERT_FALSE(ui.FileDialogs().empty()) << c.name;
    EXPECT_EQ(ui.FileDialogs().back().request.preview, c.preview) << c.name;
  }
  EXPECT_EQ(ui.FileDialogs().front().request.previewColor, kMainPreviewColor);
  EXPECT_TRUE(host.windows.empty());
}

// ＮＣ図形変換: the program's moves fill a new window named under DRAW and the view is fitted;
// a program that cannot be read says so and leaves the empty window fitted all the same.
TEST_F(ExchangeCommandsTest, NcProgramReadsIntoANewWindowNamedAsAnImportedDrawing) {
  Settings.NcFolder = folder.Path() + "/NC";
  ui.QueueFile(folder.Write("nc/part.nc", "G90 G00 X10. Y0.\r\nG01 Y10.\r\nG03 I5. J0.\r\n"));
  commands.NcDataInItemClick();
  const FileDialogRequest& asked = ui.FileDialogs().back().request;
  EXPECT_EQ(asked.initialFolder, folder.Path() + "/NC");
  EXPECT_EQ(asked.defaultExtension, "NC");
  ASSERT_EQ(host.windows.size(), 1u);
  EXPECT_EQ(host.Window(0)->caption, folder.Path() + "/DRAW/PART.DG4");
  EXPECT_EQ(host.Window(0)->zooms, 1);
  EXPECT_EQ(DrawingOf(0).Count(), 3);
  EXPECT_EQ(DrawingOf(0).Header(2).Type(), kEntityCircle);
  ui.QueueFile(folder.Path() + "/gone.nc");
  commands.NcDataInItemClick();
  EXPECT_EQ(Texts(ui), std::vector<std::string>{"ＮＣファイルオープンできません\n" + folder.Path() +
                                                "/gone.nc: " + kFileMissingText});
  ASSERT_EQ(host.windows.size(), 2u);
  EXPECT_EQ(host.Window(1)->zooms, 1);
}

TEST(ImportedDrawingName, IsTheUpperCasedNameUpToItsFirstPointUnderDraw) {
  const std::pair<const char*, const char*> cases[] = {
      {"/data/part.a.bmi", "/opt/o/DRAW/PART.DG4"},
      {"/data/Noext", "/opt/o/DRAW/NOEXT.DG4"},
      {"/data/\xE5\x9B\xB3\xE9\x9D\xA2x.bmw", "/opt/o/DRAW/\xE5\x9B\xB3\xE9\x9D\xA2X.DG4"},
  };
  for (const auto& [source, name] : cases) EXPECT_EQ(ImportedDrawingName("/opt/o/", source), name);
}

TEST_F(ExchangeCommandsTest, AFileThatCannotBeReadLeavesAnEmptyWindowWithoutFittingIt) {
  ui.QueueFile(folder.Path() + "/gone.BMI");
  commands.BmiInClick(BmiDialect::V121);
  EXPECT_EQ(Texts(ui), std::vector<std::string>{std::string(kBmiCannotOpenText) + "\n" +
                                                folder.Path() + "/gone.BMI: " + kFileMissingText});
  ASSERT_EQ(host.windows.size(), 1u);
  EXPECT_EQ(host.Window(0)->zooms, 0);
  EXPECT_EQ(DrawingOf(0).Count(), 0);
}

TEST_F(ExchangeCommandsTest, NoWindowIsCreatedAndNothingReadDuringACamRun) {
  busy.camMode = 1;
  ui.QueueFile(SourceFile(kDialects[0], "a.BMI"));
  commands.BmiInClick(BmiDialect::V121);
  EXPECT_TRUE(host.windows.empty());
  EXPECT_EQ(Texts(ui), std::vector<std::string>{"ＣＡＭ実行中です。"});
}

// The imports through the imported-drawing model: the file, the layers question, a new window
// named as an imported drawing; a refused file is reported and leaves the window empty.
TEST_F(ExchangeCommandsTest, DwgAndRescueDxfReadingAskForLayersAndFillANewWindow) {
  const std::string dxf = folder.Write("in/plan.dxf",
      "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nA\n10\n0\n20\n0\n11\n5\n21\n0\n"
      "0\nLINE\n8\nB\n10\n0\n20\n1\n11\n5\n21\n1\n0\nENDSEC\n0\nEOF\n");
  ui.QueueFile(dxf);
  ui.QueueAnswer(MsgResult::Yes);
  commands.DxfRescueInClick();
  ASSERT_EQ(host.windows.size(), 1u);
  EXPECT_EQ(ui.FileDialogs().back().request.filter, "AutoCad DXF形式(*.DXF)|*.DXF");
  EXPECT_EQ(Texts(ui), std::vector<std::string>{"レイヤを展開しますか？"});
  EXPECT_EQ(host.Window(0)->caption, folder.Path() + "/DRAW/PLAN.DG4");
  ASSERT_EQ(DrawingOf(0).Count(), 2);
  EXPECT_EQ(DrawingOf(0).Header(1).Page(), 1);  // layer B on a page of its own
  EXPECT_EQ(host.Window(0)->zooms, 1);

  ui.QueueFile(dxf);
  ui.QueueAnswer(MsgResult::Cancel);
  commands.DxfRescueInClick();
  EXPECT_EQ(host.windows.size(), 1u);

  const std::string dwg = folder.Write("in/new.dwg", "AC1024 not readable");
  ui.QueueFile(dwg);
  ui.QueueAnswer(MsgResult::No);
  commands.DwgInClick();
  EXPECT_EQ(ui.FileDialogs().back().request.filter, "AutoCad DWG形式(*.DWG)|*.DWG");
  EXPECT_EQ(ui.FileDialogs().back().request.initialFolder, "");
  // A file that cannot be read leaves no empty window behind.
  EXPECT_EQ(host.windows.size(), 1u);
  EXPECT_EQ(host.discarded, 1);
  EXPECT_EQ(Texts(ui).back(), dwg + kCannotOpenSuffix + "\n版 \"AC1024\" " + kDwgNewVersionText);

  // A file that gives nothing says so rather than passing for an empty drawing.
  const std::string empty = folder.Write("in/empty.dxf", "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n");
  ui.QueueFile(empty);
  ui.QueueAnswer(MsgResult::No);
  commands.DxfRescueInClick();
  EXPECT_EQ(host.windows.size(), 1u);
  EXPECT_EQ(Texts(ui).back(), "[" + empty + "] " + kNothingImportedText);

  FormOf(host.ActiveWindow())->session().subModeCode = kSubModeZoomWindow;
  commands.DxfRescueInClick();  // a transparent operation runs in the active window: only a beep
  EXPECT_EQ(ui.Beeps(), 1);
  EXPECT_EQ(host.windows.size(), 1u);
}

TEST_F(ExchangeCommandsTest, WritingWithoutADrawingWindowOnlyBeeps) {
  for (const DialectCase& c : kDialects) commands.BmiOutClick(c.dialect);
  EXPECT_EQ(ui.Beeps(), 2);
  EXPECT_TRUE(ui.FileDialogs().empty());
}

TEST_F(ExchangeCommandsTest, WritingTakesTheActiveWindowsCurrentPageToThePathAsChosen) {
  host.NewWindow();
  Drawing& d = DrawingOf(0);
  d.AddLine(false, 0, 0, 1, 1);
  d.InitPage(3);
  d.AddCircle(false, 0, 0, 5);
  for (const DialectCase& c : kDialects) {
    SCOPED_TRACE(c.extension);
    const std::string path = folder.Path() + "/Out/Mixed." + c.extension;
    std::filesystem::create_directories(folder.Path() + "/Out");
    ui.QueueFile(path);
    commands.BmiOutClick(c.dialect);
    const FileDialogRequest& asked = ui.FileDialogs().back().request;
    EXPECT_EQ(asked.filter, c.filter);
    EXPECT_FALSE(asked.confirmOverwrite);
    EXPECT_EQ(ReadFile(path), c.encode(d));
  }
  // The V1.21 dialog keeps the last name and folder; the V4.0 one starts empty in BmiFolder.
  ui.QueueFile(std::nullopt);
  commands.BmiOutClick(BmiDialect::V121);
  EXPECT_EQ(ui.FileDialogs().back().request.fileName, "Mixed.BMW");
  EXPECT_EQ(ui.FileDialogs().back().request.initialFolder, folder.Path() + "/Out");
  ui.QueueFile(std::nullopt);
  commands.BmiOutClick(BmiDialect::V40);
  EXPECT_EQ(ui.FileDialogs().back().request.fileName, "");
  EXPECT_EQ(ui.FileDialogs().back().request.initialFolder, folder.Path() + "/BMI");
}

TEST_F(ExchangeCommandsTest, DxfWritingAsksForTheFileThenTheOptions) {
  struct Case {
    const char* name;
    bool window;
    bool fileChosen;
    std::optional<DxfOutOptions> options;  // nullopt: the options dialog is cancelled
    bool written;
    std::vector<std::string> messages;
  };
  DxfOutOptions none{false, false, false, false, true, true};
  DxfOutOptions notesOnly{false, false, true, false, false, false};
  const Case cases[] = {
      {"no drawing window: a beep", false, true, DxfOutOptions{}, false, {}},
      {"the file dialog cancelled", true, false, DxfOutOptions{}, false, {}},
      {"the options dialog cancelled", true, true, std::nullopt, false, {}},
      {"nothing to write chosen", true, true, none, false, {kDxfNothingCheckedText}},
      {"written", true, true, notesOnly, true, {}},
  };
  // The arrowheads take the DIM settings' sizes.
  Settings.ArrowWidth = 4;
  Settings.ArrowHeight = 1;
  DxfSources expected;
  expected.sizes.arrowWidth = 4;
  expected.sizes.arrowHeight = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui.Clear();
    if (c.window && host.windows.empty()) {
      host.NewWindow();
      DrawingOf(0).AddLine(false, 0, 0, 1, 1);
      EntityGeometry g;
      g.SetF(0, 1), g.SetF(1, 1), g.SetF(2, 5), g.SetF(3, 5);
      DrawingOf(0).AddText(kEntityArrow, false, g);
    }
    const std::string path = folder.Path() + "/dxf/" + c.name + ".DXF";
    std::filesystem::create_directories(folder.Path() + "/dxf");
    if (c.window) ui.QueueFile(c.fileChosen ? std::optional(path) : std::nullopt);
    int shown = 0;
    commands.DxfOutClick([&](const ExchangeCommands::DxfOptionsAnswer& then) {
      ++shown;
      then(c.options);
    });
    EXPECT_EQ(ui.Beeps(), c.window ? 0 : 1);
    EXPECT_EQ(shown, c.window && c.fileChosen ? 1 : 0);
    EXPECT_EQ(Texts(ui), c.messages);
    EXPECT_EQ(std::filesystem::exists(path), c.written);
    if (c.written) {
      EXPECT_EQ(ReadFile(path), EncodeDxf(DrawingOf(0), notesOnly, expected));
    }
    // Confirmed or not, the dialog starts where the file was chosen the next time.
    if (c.window && c.fileChosen) {
      ui.QueueFile(std::nullopt);
      commands.DxfOutClick([](const ExchangeCommands::DxfOptionsAnswer& then) { then(std::nullopt); });
      EXPECT_EQ(ui.FileDialogs().back().request.initialFolder, folder.Path() + "/dxf");
      EXPECT_EQ(ui.FileDialogs().back().request.filter, "AutoCad DXF形式(*.DXF)|*.DXF");
    }
  }
}

// A file the user may not write (mode 0444) is refused as cp refuses it, right after it is
// chosen: the DXF options are not asked for, nothing is written, the file keeps its bytes.
TEST_F(ExchangeCommandsTest, AReadOnlyFileIsRefusedBeforeTheOptionsOrAnyWork) {
  host.NewWindow();
  DrawingOf(0).AddLine(false, 0, 0, 1, 1);
  const std::string path = folder.Write("READONLY.DXF", "old");
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  const std::string refusal = std::string(kExportFailedText) + "\n" + path + ": " + std::strerror(EACCES);
  ui.QueueFile(path);
  int shown = 0;
  commands.DxfOutClick([&](const ExchangeCommands::DxfOptionsAnswer& then) {
    ++shown;
    then(DxfOutOptions{});
  });
  EXPECT_EQ(shown, 0);
  EXPECT_EQ(Texts(ui), std::vector<std::string>{refusal});
  for (const DialectCase& c : kDialects) {
    SCOPED_TRACE(c.extension);
    ui.Clear();
    ui.QueueFile(path);
    commands.BmiOutClick(c.dialect);
    EXPECT_EQ(Texts(ui), std::vector<std::string>{refusal});
  }
  EXPECT_EQ(ReadFile(path), "old");
}

// The roads that write an exchange file of the active window; the DXF road's options dialog
// answers through options.
struct WriteRoad {
  const char* name;
  const char* extension;
  std::function<void(ExchangeCommands&, const ExchangeCommands::DxfOptionsDialog&)> click;
  std::function<std::string(const Drawing&)> encode;
};

const DxfOutOptions kNotesOnly{false, false, true, false, false, false};

std::vector<WriteRoad> WriteRoads() {
  return {
      {"bmi", "BMI", [](ExchangeCommands& c, const auto&) { c.BmiOutClick(BmiDialect::V121); },
       [](const Drawing& d) { return EncodeBmiV1(d, d.CurrentPage(), nullptr); }},
      {"bmw", "BMW", [](ExchangeCommands& c, const auto&) { c.BmiOutClick(BmiDialect::V40); },
       [](const Drawing& d) { return EncodeBmiV4(d, d.CurrentPage()); }},
      {"dxf", "DXF", [](ExchangeCommands& c, const auto& options) { c.DxfOutClick(options); },
       [](const Drawing& d) { return EncodeDxf(d, kNotesOnly, {}); }},
  };
}

// An existing file is replaced only after Yes to "上書きしますか！", asked once the file (and
// the DXF options) are chosen and before anything is written; No leaves the old file.
TEST_F(ExchangeCommandsTest, WritingOverAnExistingFileAsksBeforeTheWritingAndNoKeepsIt) {
  host.NewWindow();
  DrawingOf(0).AddLine(false, 0, 0, 1, 1);
  for (const WriteRoad& road : WriteRoads()) {
    for (const MsgResult answer : {MsgResult::No, MsgResult::Yes}) {
      SCOPED_TRACE(std::string(road.name) + (answer == MsgResult::Yes ? " yes" : " no"));
      ui.Clear();
      const std::string path = folder.Write(std::string("old.") + road.extension, "old");
      ui.QueueFile(path);
      ui.QueueAnswer(answer);
      int shown = 0;
      road.click(commands, [&](const ExchangeCommands::DxfOptionsAnswer& then) {
        ++shown;
        EXPECT_TRUE(ui.Messages().empty()) << "asked before the options";
        then(kNotesOnly);
      });
      EXPECT_EQ(ui.PendingAnswers(), 0u);
      ASSERT_EQ(ui.Messages().size(), 1u);
      EXPECT_EQ(ui.Messages()[0].text, kExportOverwriteText);
      EXPECT_EQ(ui.Messages()[0].buttons, MsgButtons::YesNo);
      EXPECT_EQ(ReadFile(path), answer == MsgResult::Yes ? road.encode(DrawingOf(0)) : "old");
    }
  }
}

// The overwrite question waits in the main window like the file question before it: nothing is
// written before its answer, a Yes given after other work writes the window as it then is, a
// No writes nothing, and a window closed before the answer gets nothing written, nor does one
// opened after it.
TEST_F(ExchangeCommandsTest, TheOverwriteQuestionAnsweredLaterWritesOnlyAfterYesIntoAWindowStillOpen) {
  test::RecordingUi later;
  later.answerLater = true;
  const struct {
    const char* name;
    MsgResult answer;
    bool closeMeanwhile;
    bool written;
    bool openAnother = false;
  } cases[] = {
      {"yes", MsgResult::Yes, false, true},
      {"no", MsgResult::No, false, false},
      {"yes after the window closed", MsgResult::Yes, true, false},
      {"yes after the window closed and another opened", MsgResult::Yes, true, false, true},
  };
  for (const WriteRoad& road : WriteRoads()) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(road.name) + " " + c.name);
      host.windows.clear();
      forms.clear();
      host.NewWindow();
      DrawingOf(0).AddLine(false, 0, 0, 1, 1);
      const std::string path = folder.Write(std::string("later.") + road.extension, "old");
      road.click(commands, [](const ExchangeCommands::DxfOptionsAnswer& then) { then(kNotesOnly); });
      ASSERT_EQ(later.pending.size(), 1u);
      later.AnswerPending(MsgResult::Ok, path);
      ASSERT_EQ(later.pending.size(), 1u);
      EXPECT_EQ(later.pending.front().first.text, kExportOverwriteText);
      EXPECT_EQ(later.pending.front().first.icon, MsgIcon::Question);
      EXPECT_EQ(later.pending.front().first.buttons, MsgButtons::YesNo);
      EXPECT_EQ(ReadFile(path), "old");
      // Other work before the answer: the drawing grows, or its window goes.
      DrawingOf(0).AddCircle(false, 0, 0, 5);
      if (c.closeMeanwhile) host.DiscardWindow(host.Window(0));
      // Often at the closed one's address.
      if (c.openAnother) host.NewWindow();
      later.AnswerPending(c.answer);
      EXPECT_TRUE(later.pending.empty());
      EXPECT_EQ(ReadFile(path), c.written ? road.encode(DrawingOf(0)) : "old");
    }
  }
  EXPECT_TRUE(later.messages.empty());
}

}  // namespace exchange_commands_test
}  // namespace orvel

namespace orvel {
namespace exchange_commands_test {

// A DXF of two layers, each with one line, and a damaged one that breaks after its first line.
std::string TwoLayerDxf(bool damaged) {
  std::string text =
      "0\nSECTION\n2\nTABLES\n0\nLAYER\n2\nA\n0\nLAYER\n2\nB\n0\nENDSEC\n"
      "0\nSECTION\n2\nENTITIES\n"
      "0\nLINE\n8\nB\n10\n0\n20\n0\n11\n5\n21\n0\n";
  if (damaged) return text + "0\nLINE\n8\nA\nx\n";
  return text + "0\nLINE\n8\nA\n10\n0\n20\n1\n11\n5\n21\n1\n0\nENDSEC\n0\nEOF\n";
}

TEST_F(ExchangeCommandsTest, DxfReadingGoesThroughThePanelIntoANewWindow) {
  const struct {
    const char* name;
    MsgResult answer;
    bool damaged;
    std::size_t windows;
    int count;
    int secondPage;  // page of the second line
    std::size_t messages;
  } cases[] = {{"cancelled at the layer question", MsgResult::Cancel, false, 0, 0, 0, 1},
               {"layers on page 0", MsgResult::No, false, 1, 2, 0, 1},
               {"layers spread over pages", MsgResult::Yes, false, 1, 2, 0, 1},
               {"a damaged file", MsgResult::No, true, 1, 1, 0, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    host.windows.clear();
    forms.clear();
    ui.Clear();
    const std::string source = folder.Write("in/part.dxf", TwoLayerDxf(c.damaged));
    ui.QueueFile(source);
    ui.QueueAnswer(c.answer);
    commands.DxfInClick();
    const FileDialogRequest& asked = ui.FileDialogs().back().request;
    EXPECT_EQ(asked.filter, "AutoCad DXF形式(*.DXF)|*.DXF");
    EXPECT_EQ(asked.defaultExtension, "DXF");
    ASSERT_GE(ui.Messages().size(), 1u);
    EXPECT_EQ(ui.Messages()[0].text, "レイヤを展開しますか？");
    EXPECT_EQ(ui.Messages().size(), c.messages);
    ASSERT_EQ(host.windows.size(), c.windows);
    if (c.windows == 0) continue;
    EXPECT_EQ(host.Window(0)->caption, folder.Path() + "/DRAW/PART.DG4");
    EXPECT_EQ(host.Window(0)->zooms, 1);
    const Drawing& d = DrawingOf(0);
    ASSERT_EQ(d.Count(), c.count);
    // Layer B holds the first line: with pages it is on page 1, after A's page 0.
    EXPECT_EQ(d.Header(0).Page(), c.answer == MsgResult::Yes ? 1 : 0);
    if (c.count > 1) {
      EXPECT_EQ(d.Header(1).Page(), c.secondPage);
    }
    if (c.damaged) {
      EXPECT_NE(ui.Messages()[1].text.find("DXF Syntax Error Line is : "), std::string::npos);
    }
    // The next dialog starts where the file was chosen.
    ui.QueueFile(std::nullopt);
    commands.DxfInClick();
    EXPECT_EQ(ui.FileDialogs().back().request.initialFolder, folder.Path() + "/in");
  }
}

// An imported drawing exists only in memory until it is saved, so on every import road closing
// its window (and so leaving the program) asks as for an edited drawing: they closed without a
// word. A read that gave nothing has nothing to lose and asks nothing.
TEST_F(ExchangeCommandsTest, ClosingAnImportedDrawingThatWasNeverSavedAsks) {
  Settings.NcFolder = folder.Path() + "/NC";
  const std::string bmi = SourceFile(kDialects[0], "in/part.BMI");
  const std::string bmw = SourceFile(kDialects[1], "in/part.BMW");
  const std::string dxf = folder.Write("in/part.dxf", TwoLayerDxf(false));
  const std::string nc = folder.Write("in/part.nc", "G90 G00 X10. Y0.\r\nG01 Y10.\r\n");
  const struct {
    const char* road;
    std::string file;
    std::optional<MsgResult> layers;  // the layers question's answer
    std::function<void()> click;
    bool asks;
  } roads[] = {
      {"bmi", bmi, std::nullopt, [this] { commands.BmiInClick(BmiDialect::V121); }, true},
      {"bmw", bmw, std::nullopt, [this] { commands.BmiInClick(BmiDialect::V40); }, true},
      {"dxf", dxf, MsgResult::No, [this] { commands.DxfInClick(); }, true},
      {"dxf rescue", dxf, MsgResult::No, [this] { commands.DxfRescueInClick(); }, true},
      {"nc", nc, std::nullopt, [this] { commands.NcDataInItemClick(); }, true},
      {"an unreadable bmi", folder.Path() + "/gone.BMI", std::nullopt,
       [this] { commands.BmiInClick(BmiDialect::V121); }, false},
  };
  for (const auto& r : roads) {
    SCOPED_TRACE(r.road);
    host.windows.clear();
    forms.clear();
    ui.Clear();
    ui.QueueFile(r.file);
    if (r.layers) ui.QueueAnswer(*r.layers);
    r.click();
    ASSERT_EQ(host.windows.size(), 1u);
    ShellWindow& window = *host.Window(0);
    EXPECT_EQ(window.Modified(), r.asks);
    ui.Clear();
    ui.QueueAnswer(MsgResult::Cancel);
    EXPECT_EQ(core.DrawingWindowCloseQuery(window), !r.asks);
    if (r.asks) {
      EXPECT_EQ(Texts(ui), std::vector<std::string>{folder.Path() + "/DRAW/PART.DG4\n編集されていますが、破棄しますか。"});
    } else {
      EXPECT_TRUE(Texts(ui).empty());
      ui.Clear();
    }
  }
  Settings = SettingsRecord{};
}

// What is not a regular file (a FIFO, a folder, a device) is refused at once on every road that
// reads a file the user chose, saying why in the program's words, and leaves no window behind:
// the rescue import blocked in open() for good on a FIFO named *.dxf (the test is bounded by
// its ctest time-out should that come back).
TEST_F(ExchangeCommandsTest, EveryReadRoadRefusesWhatIsNotARegularFileAtOnce) {
  Settings.NcFolder = folder.Path();
  struct Road {
    const char* name;
    const char* extension;
    bool asksForLayers;
    std::function<void()> run;
  };
  const Road roads[] = {
      {"dxf", "dxf", true, [this] { commands.DxfInClick(); }},
      {"dxf rescue", "dxf", true, [this] { commands.DxfRescueInClick(); }},
      {"dwg", "dwg", true, [this] { commands.DwgInClick(); }},
      {"bmi", "BMI", false, [this] { commands.BmiInClick(BmiDialect::V121); }},
      {"bmw", "BMW", false, [this] { commands.BmiInClick(BmiDialect::V40); }},
      {"nc", "nc", false, [this] { commands.NcDataInItemClick(); }},
  };
  for (const Road& road : roads) {
    const std::string base = folder.Path() + "/" + road.name;
    const std::string fifo = base + " fifo." + road.extension;
    const std::string dir = base + " folder." + road.extension;
    const std::string device = base + " zero." + road.extension;
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
    std::filesystem::create_directories(dir);
    std::filesystem::create_symlink("/dev/zero", device);
    for (const std::string& path : {fifo, dir, device}) {
      SCOPED_TRACE(path);
      ui.Clear();
      const std::size_t windows = host.windows.size();
      ui.QueueFile(path);
      if (road.asksForLayers) ui.QueueAnswer(MsgResult::No);
      road.run();
      const std::vector<std::string> texts = Texts(ui);
      ASSERT_FALSE(texts.empty());
      EXPECT_NE(texts.back().find(kNotRegularFileText), std::string::npos) << texts.back();
      // Nothing read: no window, or (BMI and NC, which read into the window they make) an
      // empty one.
      if (road.asksForLayers) {
        EXPECT_EQ(host.windows.size(), windows);
      } else {
        ASSERT_EQ(host.windows.size(), windows + 1);
        EXPECT_EQ(DrawingOf(windows).Count(), 0);
      }
    }
  }
}

// A DXF larger than the imports take is refused by its size before any of it is read, saying
// why, on both roads: the ordinary import read a file of more than a gigabyte whole and then
// said "…Is Not Found..." of a file that was there; the rescue import said "Cannot open …" in
// English and left an empty window open.
TEST_F(ExchangeCommandsTest, ADxfPastTheSizeLimitIsRefusedByItsSizeOnBothRoads) {
  const std::string huge = folder.Write("huge.dxf", "");
  std::filesystem::resize_file(huge, (std::uintmax_t{1} << 30) + 1);  // sparse: no disk taken
  ASSERT_TRUE(bytes_read::Available());
  for (bool rescue : {false, true}) {
    SCOPED_TRACE(rescue ? "rescue" : "ordinary");
    ui.Clear();
    ui.QueueFile(huge);
    ui.QueueAnswer(MsgResult::No);
    const std::uint64_t before = bytes_read::BytesRead();
    if (rescue) commands.DxfRescueInClick();
    else commands.DxfInClick();
    EXPECT_LT(bytes_read::BytesRead() - before, std::uint64_t{1} << 20) << "bytes read before the refusal";
    EXPECT_TRUE(host.windows.empty());
    const std::vector<std::string> texts = Texts(ui);
    ASSERT_EQ(texts.size(), 2u);  // the layer question, then why not
    EXPECT_NE(texts[1].find(kFileTooLargeText), std::string::npos) << texts[1];
    EXPECT_EQ(texts[1].find("Not Found"), std::string::npos) << texts[1];
    EXPECT_EQ(texts[1].find("Cannot"), std::string::npos) << texts[1];
  }
}

// A DXF with more entities than the drawing holds keeps what fits and says so once, with one
// beep, on both roads: the rescue import showed its limit message once for every line refused
// (three boxes and three beeps and more), the ordinary one nothing at all.
TEST_F(ExchangeCommandsTest, ADxfPastTheEntityLimitIsCutWithOneMessageOnBothRoads) {
  std::string dxf = "0\nSECTION\n2\nENTITIES\n";
  auto line = [&dxf](int i) {
    dxf += "0\nLINE\n8\n0\n10\n" + std::to_string(i) + "\n20\n0\n11\n" + std::to_string(i) +
           "\n21\n1\n";
  };
  for (int i = 0; i < 95; ++i) line(i);
  // A polyline of 19 segments across the limit (the rescue road appends it line by line), and
  // a solid (the ordinary road's four lines).
  dxf += "0\nLWPOLYLINE\n8\n0\n90\n20\n70\n0\n";
  for (int k = 0; k < 20; ++k) dxf += "10\n" + std::to_string(k) + "\n20\n" + std::to_string(5 + k % 2) + "\n";
  dxf += "0\nSOLID\n8\n0\n10\n0\n20\n10\n11\n5\n21\n10\n12\n0\n22\n15\n13\n5\n23\n15\n";
  for (int i = 0; i < 50; ++i) line(100 + i);
  dxf += "0\nENDSEC\n0\nEOF\n";
  const std::string path = folder.Write("full.dxf", dxf);
  for (bool rescue : {false, true}) {
    SCOPED_TRACE(rescue ? "rescue" : "ordinary");
    ui.Clear();
    ui.QueueFile(path);
    ui.QueueAnswer(MsgResult::No);
    if (rescue) commands.DxfRescueInClick();
    else commands.DxfInClick();
    ASSERT_FALSE(host.windows.empty());
    EXPECT_EQ(DrawingOf(host.windows.size() - 1).Count(), 100);
    EXPECT_EQ(Texts(ui), (std::vector<std::string>{"レイヤを展開しますか？", kCapacityExceededText}));
    EXPECT_EQ(ui.Beeps(), 1);
  }
}

// A DXF from which nothing was read is said so and opens no window: an empty window looked like
// an empty drawing, whether the file was missing, binary or held only kinds the import leaves.
TEST_F(ExchangeCommandsTest, DxfReadingOfAFileThatGivesNothingSaysSoAndOpensNoWindow) {
  const struct {
    const char* name;
    std::string text;  // empty: no such file
    std::string readerMessage;  // empty: none
  } cases[] = {
      {"missing", "", "Is Not Found..."},
      {"binary", std::string("AutoCAD Binary DXF\r\n\x1a\0", 22), "DXF Syntax Error Line is : 1"},
      {"no entities", "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n", ""},
      {"only a spline", "0\nSECTION\n2\nENTITIES\n0\nSPLINE\n8\n0\n10\n0\n20\n0\n10\n1\n"
                        "20\n1\n10\n2\n20\n0\n0\nENDSEC\n0\nEOF\n", ""},
      // The line left for its number is said: the file gave a line, not nothing.
      {"only a line of a number that is none",
       "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\nnan\n11\n1\n21\n1\n"
       "0\nENDSEC\n0\nEOF\n", CountedText(kRefusedValuesFormat, 1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui.Clear();
    const std::string path = c.text.empty() ? folder.Path() + "/gone.dxf"
                                            : folder.Write(std::string(c.name) + ".dxf", c.text);
    ui.QueueFile(path);
    ui.QueueAnswer(MsgResult::No);
    commands.DxfInClick();
    EXPECT_TRUE(host.windows.empty());
    ASSERT_EQ(ui.Messages().size(), 2u);
    const std::string& said = ui.Messages()[1].text;
    EXPECT_EQ(said.rfind("[" + path + "] " + kNothingImportedText, 0), 0u) << said;
    if (!c.readerMessage.empty()) {
      EXPECT_NE(said.find(c.readerMessage), std::string::npos) << said;
    }
    EXPECT_EQ(ui.Messages()[1].icon, MsgIcon::Warning);
  }
}

// A file whose geometry lies wholly in blocks inside blocks reads into a window: it once said
// that nothing could be read. Its ten lines and fifteen circles, arcs and (where a reference
// stretches them) ellipses come in.
TEST_F(ExchangeCommandsTest, DxfReadingOfGeometryInNestedBlocksFillsAWindow) {
  std::ifstream in(std::string(ORVEL_FIXTURES) + "/dxf/placed/nested_blocks.dxf", std::ios::binary);
  ASSERT_TRUE(in.good());
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ui.QueueFile(folder.Write("nested.dxf", text));
  ui.QueueAnswer(MsgResult::No);
  commands.DxfInClick();
  EXPECT_EQ(ui.Messages().size(), 1u);  // the layer question alone
  ASSERT_EQ(host.windows.size(), 1u);
  const Drawing& d = DrawingOf(0);
  int lines = 0, curves = 0;
  for (std::int32_t i = 0; i < d.Count(); ++i) {
    const int type = d.Header(i).Type();
    lines += type == kEntityLine;
    curves += type == kEntityCircle || type == kEntityArc || type == kEntityEllipse;
  }
  EXPECT_EQ(lines, 10);
  EXPECT_EQ(curves, 15);
}

/// DXF text of an ENTITIES section (and a BLOCKS section before it when given).
std::string DxfFile(const std::string& entities, const std::string& blocks = {}) {
  std::string text;
  if (!blocks.empty()) text += "0\nSECTION\n2\nBLOCKS\n" + blocks + "0\nENDSEC\n";
  return text + "0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n0\nEOF\n";
}
std::string DxfLine(double x1, double y1, double x2, double y2) {
  return "0\nLINE\n8\n0\n10\n" + std::to_string(x1) + "\n20\n" + std::to_string(y1) + "\n11\n" +
         std::to_string(x2) + "\n21\n" + std::to_string(y2) + "\n";
}
std::string DxfInsert(const std::string& block, double x, double y) {
  return "0\nINSERT\n8\n0\n2\n" + block + "\n10\n" + std::to_string(x) + "\n20\n" + std::to_string(y) + "\n";
}

// The ordinary import says once, after the drawing is shown, what it cut or left, and keeps the
// rest: blocks nested deeper than the reader follows (it stopped there without a word), a text
// too high for a note (it came in infinitely high), the kinds it does not take with how many
// of each and which of them DXF救済読込み reads (they were dropped without a word), and a
// binary file (which said only "DXF Syntax Error Line is : 1").
TEST_F(ExchangeCommandsTest, DxfReadingSaysOnceWhatItCutOrLeft) {
  std::string nested;
  for (int k = 0; k < 70; ++k)
    nested += "0\nBLOCK\n2\nN" + std::to_string(k) + "\n10\n0\n20\n0\n" + DxfLine(k, 0, k, 1) +
              DxfInsert("N" + std::to_string(k + 1), 0, 0) + "0\nENDBLK\n";
  const std::string left =
      "0\nMTEXT\n8\n0\n10\n0\n20\n0\n40\n2\n1\nA\n0\nMTEXT\n8\n0\n10\n0\n20\n5\n40\n2\n1\nB\n"
      "0\nELLIPSE\n8\n0\n10\n0\n20\n0\n11\n3\n21\n0\n40\n0.5\n41\n0\n42\n6.283185307\n"
      "0\nTRACE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n0\n12\n0\n22\n1\n13\n1\n23\n1\n"
      "0\nSPLINE\n8\n0\n70\n8\n10\n0\n20\n0\n10\n1\n20\n1\n10\n2\n20\n0\n"
      "0\nHATCH\n8\n0\n10\n0\n20\n0\n10\n0\n20\n0\n10\n4\n20\n0\n10\n4\n20\n4\n97\n0\n";
  const std::string kinds = std::string(kLeftKindsText) + "MTEXT 2、ELLIPSE 1、TRACE 1、HATCH 1、SPLINE 1";
  std::string rescued;
  for (const char* kind : {"MTEXT", "ELLIPSE", "TRACE", "HATCH", "SPLINE"})
    if (RescueReadsKind(kind)) rescued += (rescued.empty() ? "" : "、") + std::string(kind);
  ASSERT_FALSE(rescued.empty());
  const struct {
    const char* name;
    std::string text;
    int count;         // elements of the drawing; 0: no window
    std::string said;  // the message after the layer question
  } cases[] = {
      {"blocks nested 70 deep", DxfFile(DxfInsert("N0", 0, 0), nested), 64, kNestingCutText},
      {"a text 1e300 high", DxfFile("0\nTEXT\n8\n0\n10\n0\n20\n0\n40\n1e300\n1\nX\n" + DxfLine(0, 0, 5, 0)), 1,
       CountedText(kRefusedValuesFormat, 1)},
      {"kinds the import leaves", DxfFile(left + DxfLine(0, 0, 5, 0)), 1,
       kinds + "\n" + rescued + kRescueReadsText},
      {"binary", std::string("AutoCAD Binary DXF\r\n\x1a\0", 22) + "\0\0\2HEADER", 0, kBinaryDxfText},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    host.windows.clear();
    forms.clear();
    ui.Clear();
    ui.QueueFile(folder.Write(std::string(c.name) + ".dxf", c.text));
    ui.QueueAnswer(MsgResult::No);
    commands.DxfInClick();
    const std::vector<std::string> texts = Texts(ui);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_NE(texts[1].find(c.said), std::string::npos) << texts[1];
    if (c.count == 0) {
      EXPECT_TRUE(host.windows.empty());
      continue;
    }
    ASSERT_EQ(host.windows.size(), 1u);
    const Drawing& d = DrawingOf(0);
    EXPECT_EQ(d.Count(), c.count);
    // Nothing infinite is stored.
    for (std::int32_t i = 0; i < d.Count(); ++i)
      for (int w = 0; w < 4; ++w) EXPECT_TRUE(std::isfinite(d.Geometry(i).F(w))) << i;
  }
}

// Blocks that each place the next one twice, 40 levels deep (2^40 lines in a file of a few
// kilobytes), come in up to the drawing's limit, said once: the expansion ran on to its own
// record limit, gigabytes and many seconds past what the drawing takes.
TEST_F(ExchangeCommandsTest, DxfReadingOfDoublingBlocksStopsAtTheDrawingsLimit) {
  std::string blocks;
  for (int k = 0; k < 40; ++k)
    blocks += "0\nBLOCK\n2\nD" + std::to_string(k) + "\n10\n0\n20\n0\n" + DxfInsert("D" + std::to_string(k + 1), 0, 0) +
              DxfInsert("D" + std::to_string(k + 1), 1, 0) + "0\nENDBLK\n";
  blocks += "0\nBLOCK\n2\nD40\n10\n0\n20\n0\n" + DxfLine(0, 0, 0, 1) + "0\nENDBLK\n";
  TheRunState().maxEntities = kWindowEntityLimit;  // as new windows have it
  ui.QueueFile(folder.Write("doubling.dxf", DxfFile(DxfInsert("D0", 0, 0), blocks)));
  ui.QueueAnswer(MsgResult::No);
  commands.DxfInClick();
  TheRunState().maxEntities = RunState{}.maxEntities;
  ASSERT_EQ(host.windows.size(), 1u);
  EXPECT_EQ(DrawingOf(0).Count(), DrawingOf(0).Limits().entityLimit);
  // The reader stopped at its budget, a few records past what the drawing takes.
  EXPECT_LE(commands.CADPanel().RecordLength(), kPanelImportBudget * kWindowEntityLimit);
  EXPECT_EQ(Texts(ui), (std::vector<std::string>{"レイヤを展開しますか？", kCapacityExceededText}));
  EXPECT_EQ(ui.Beeps(), 1);
}

// DXF colour 7 lands in the pen that shows on the window's background: black on the light
// default, white on a dark one; it was always white.
TEST_F(ExchangeCommandsTest, DxfColourSevenTakesThePenOfTheWindowsForeground) {
  const std::string path = folder.Write(
      "seven.dxf", "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n62\n7\n10\n0\n20\n0\n11\n5\n21\n0\n"
                   "0\nENDSEC\n0\nEOF\n");
  for (const auto& [screen, pen] : {std::pair{render.penColors[kPenScreen], 0},
                                    std::pair{ColorRef{0x101010}, 7}}) {
    host.windows.clear();
    forms.clear();
    render.penColors[kPenScreen] = screen;
    ui.QueueFile(path);
    ui.QueueAnswer(MsgResult::No);
    commands.DxfInClick();
    ASSERT_EQ(host.windows.size(), 1u);
    ASSERT_EQ(DrawingOf(0).Count(), 1);
    EXPECT_EQ(DrawingOf(0).Header(0).Pen(), pen) << std::hex << screen;
  }
}

TEST_F(ExchangeCommandsTest, DxfReadingDuringATransparentOperationOnlyBeeps) {
  host.NewWindow();
  FormOf(host.ActiveWindow())->session().subModeCode = kSubModeZoomWindow;
  commands.DxfInClick();
  EXPECT_EQ(ui.Beeps(), 1);
  EXPECT_TRUE(ui.FileDialogs().empty());
  EXPECT_EQ(host.windows.size(), 1u);
}

// The DXF read's file and layer questions wait in the main window: nothing is read and no
// window is made before both are answered, and the answers then read as they did at once.
TEST_F(ExchangeCommandsTest, DxfReadingWaitsForItsFileAndLayerAnswers) {
  test::RecordingUi later;
  later.answerLater = true;
  const std::string source = folder.Write("in/part.dxf", TwoLayerDxf(false));
  commands.DxfInClick();
  ASSERT_EQ(later.pending.size(), 1u);
  EXPECT_EQ(later.pending.front().first.kind, QuestionKind::OpenFile);
  EXPECT_EQ(later.pending.front().first.file.filter, "AutoCad DXF形式(*.DXF)|*.DXF");
  later.AnswerPending(MsgResult::Ok, source);
  ASSERT_EQ(later.pending.size(), 1u);
  EXPECT_EQ(later.pending.front().first.text, "レイヤを展開しますか？");
  EXPECT_EQ(later.pending.front().first.buttons, MsgButtons::YesNoCancel);
  EXPECT_TRUE(host.windows.empty());
  later.AnswerPending(MsgResult::Yes);
  EXPECT_TRUE(later.pending.empty());
  ASSERT_EQ(host.windows.size(), 1u);
  EXPECT_EQ(host.Window(0)->caption, folder.Path() + "/DRAW/PART.DG4");
  ASSERT_EQ(DrawingOf(0).Count(), 2);
  EXPECT_EQ(DrawingOf(0).Header(0).Page(), 1);
}

// The BMI and DXF writes take the window that was active when asked: its file and options
// answer later, nothing is written before, and a window closed meanwhile writes nothing (an
// answer after it closed must not write a drawing that is gone).
TEST_F(ExchangeCommandsTest, WritingWaitsForItsAnswersAndSkipsAWindowClosedMeanwhile) {
  test::RecordingUi later;
  later.answerLater = true;
  const DxfOutOptions notesOnly{false, false, true, false, false, false};
  for (const bool closeMeanwhile : {false, true}) {
    SCOPED_TRACE(closeMeanwhile ? "closed meanwhile" : "still open");
    host.windows.clear();
    forms.clear();
    host.NewWindow();
    DrawingOf(0).AddLine(false, 0, 0, 1, 1);
    const std::string dxf = folder.Path() + (closeMeanwhile ? "/closed.DXF" : "/open.DXF");
    ExchangeCommands::DxfOptionsAnswer options;
    commands.DxfOutClick([&](ExchangeCommands::DxfOptionsAnswer then) { options = std::move(then); });
    ASSERT_EQ(later.pending.size(), 1u);
    EXPECT_EQ(later.pending.front().first.kind, QuestionKind::SaveFile);
    EXPECT_FALSE(options);
    later.AnswerPending(MsgResult::Ok, dxf);
    ASSERT_TRUE(options);
    EXPECT_FALSE(std::filesystem::exists(dxf));
    const std::string bmi = folder.Path() + (closeMeanwhile ? "/closed.BMW" : "/open.BMW");
    commands.BmiOutClick(BmiDialect::V40);
    ASSERT_EQ(later.pending.size(), 1u);
    if (closeMeanwhile) host.DiscardWindow(host.Window(0));
    options(notesOnly);
    later.AnswerPending(MsgResult::Ok, bmi);
    EXPECT_EQ(std::filesystem::exists(dxf), !closeMeanwhile);
    EXPECT_EQ(std::filesystem::exists(bmi), !closeMeanwhile);
    if (!closeMeanwhile) {
      EXPECT_EQ(ReadFile(bmi), EncodeBmiV4(DrawingOf(0), DrawingOf(0).CurrentPage()));
    }
  }
  EXPECT_TRUE(later.messages.empty());
}

}  // namespace exchange_commands_test
}  // namespace orvel
