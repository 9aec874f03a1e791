// A main window without widgets for the command-page, page-list and action tests: a fake
// MainWindowContext that records what the logic asks of the window system, an optional drawing
// window core with open journals, the scripted Ui, and the program-wide records reset.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/CommandPageLogic.h"
#include "app/MainWindowContext.h"
#include "app/RunFlags.h"
#include "commands/TransformCommands.h"
#include "document/ChildForm.h"
#include "platform/headless/RecordingCanvas.h"
#include "document/CommandFramework.h"
#include "document/RenderSettings.h"
#include "document/RunState.h"
#include "document/UndoJournal.h"
#include "platform/headless/ScriptedUi.h"

namespace orvel::pagestest {

// Stands in for the main window so that page logic runs without widgets. Each request to show,
// press or redraw only appends a text to a list, in call order, which a test then counts or
// compares. The fixture installs the scripted Ui and opens the journals before the test body, but
// there is no active form until OpenWindow links a new window to the context. The step recorder
// keeps its logs in statics that the fixture does not clear, so a test clears them just before the
// action it measures.
class FakeContext : public MainWindowContext {
 public:
  TChildForm* form = nullptr;
  bool editorFocus = false;
  std::vector<std::string> calls;
  // Both page calls write this, so only the text in calls tells a command page from a window page.
  int shownPage = -1;
  std::function<void(int)> onPageShown;  // the pager's change handling

  TChildForm* ActiveForm() override { return form; }
  void ZoomExtents() override { calls.push_back("ZoomExtents"); }
  void RedrawDrawing() override { calls.push_back("Redraw"); }
  void ViewUndo() override { calls.push_back("ViewUndo"); }
  void ViewRedo() override { calls.push_back("ViewRedo"); }
  void StoreRecallView(int slot, bool store) override {
    calls.push_back((store ? "Store" : "Recall") + std::to_string(slot));
  }
  void FocusDrawing() override { calls.push_back("Focus"); }
  void DrawLocalOriginMark() override { calls.push_back("OriginMark"); }
  bool EditorHasFocus() const override { return editorFocus; }
  void ShowCommandPage(int page) override {
    // The page and its text are stored before the callback runs, so the callback sees the new page
    // and whatever it requests lands after this entry.
    shownPage = page;
    calls.push_back("Page" + std::to_string(page));
    if (onPageShown) onPageShown(page);
  }
  void ShowWindowPage(int page) override {
    shownPage = page;
    calls.push_back("WindowPage" + std::to_string(page));
  }
  // The dot keeps pairs apart: page 1, index 12 gives "Press1.12", while page 11, index 2 gives
  // "Press11.2".
  void PressCommandButton(int page, int index) override {
    calls.push_back("Press" + std::to_string(page) + "." + std::to_string(index));
  }
  void ReleaseCamGoButton(int page) override { calls.push_back("Release" + std::to_string(page)); }
  void ClearToolSelector() override { calls.push_back("ClearSelector"); }
  void ShowLocalOriginTool(bool active) override { calls.push_back(active ? "OriginTool1" : "OriginTool0"); }
  void RunQuickTool(int index) override { calls.push_back("Tool" + std::to_string(index)); }
};

class PagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id plus test name keeps test processes running side by side out of each other's
    // journals.
    folder = std::filesystem::temp_directory_path() /
             ("orvel_pages_" + std::to_string(::getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    InstallUi(&ui);
    // A failure here ends SetUp and skips the test body, yet TearDown still runs.
    ASSERT_TRUE(OpenUndoJournals(folder));
    ResetRecords();
  }
  void TearDown() override {
    // The pointer goes first so that it never dangles, and the window goes while its journals and
    // the Ui still exist.
    ctx.form = nullptr;
    window.reset();
    CloseUndoJournals();
    ResetRecords();
    InstallUi(nullptr);
    std::filesystem::remove_all(folder);
  }

 public:
  static void ResetRecords() {
    TheCurrentAttributes() = CurrentAttributes{};
    // Only these four fields are reset; a test that changes another, such as plotState, must
    // restore it itself.
    RunState& rs = TheRunState();
    rs.slantSwitch = 0;
    rs.falseScale = 1.0;
    rs.textSize = 3.2;
    rs.dimPrecision = 0;
    TheRunFlags() = RunFlags{};
    ThePageSwitchState() = PageSwitchState{};
    CopyMode() = false;
  }

 protected:
  /// Opens the drawing window.
  TChildForm& OpenWindow() {
    window = std::make_unique<TChildForm>(canvas, render, DrawingLimits{1000, 299},
                                          DrawingSettings{}, WindowSettings{256, folder});
    // ASSERT_TRUE cannot be used in a function that returns a value, so a failure is recorded and
    // the test goes on.
    EXPECT_TRUE(window->FormCreate());
    ctx.form = window.get();
    return *window;
  }

  ScriptedUi ui;
  FakeContext ctx;
  RenderSettings render = DefaultRenderSettings();
  RecordingCanvas canvas{400, 300};
  std::filesystem::path folder;
  std::unique_ptr<TChildForm> window;
};

/// A step function that records the events it receives and offers a default value.
struct RecordedSteps {
  static std::vector<std::pair<std::int32_t, int>>& Log() {
    static std::vector<std::pair<std::int32_t, int>> log;
    return log;
  }
  /// The value each event carried, in order.
  static std::vector<double>& Values() {
    // Entry i here belongs to the same event as entry i of Log, so clear both together.
    static std::vector<double> values;
    return values;
  }
  static void Step(TChildForm& w, const CommandEvent& event) {
    CommandSession& s = w.session();
    Log().push_back({s.commandCode, event.kind});
    Values().push_back(event.value);
    // Only the first event sets up the prompt and the default of 10; later ones are just recorded.
    if (s.step == 0) {
      SetPrompt(w, "test");
      SetInputFlags(w, kInputNumber);
      ShowDefaultValue(w, true, 10);
      s.step = 1;
    }
  }
};

/// A transparent operation that stays until it is left.
inline void StayingSubMode(TChildForm&, const CommandEvent&) {}

}  // namespace orvel::pagestest
