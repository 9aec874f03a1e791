// A drawing window for tests (a real one on recording canvases): a temporary program folder with open journals, the recording
// Ui, and the program-wide records put back to their start values around each test. The
// window's command and its memories are its own and start fresh with it.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "../support/ScopedSettings.h"
#include "HeadlessWindow.h"
#include "RecordingUi.h"
#include "document/ChildForm.h"
#include "document/CommandFramework.h"
#include "document/RunState.h"
#include "document/UndoJournal.h"
#include "document/WindowInput.h"
#include "platform/Settings.h"

namespace orvel::test {

inline std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// The settings the input tests assume (zoom steps of 1.5, 20-pixel scrolls) and no window
/// deactivated yet.
inline void ResetInputSettings() {
  Settings = SettingsRecord{};
  Settings.ZoomFac = 1.5;
  Settings.ScrollFac = 20;
  TheInputProgramState() = {};
}

/// The program-wide records a window test changes, back at their start values.
inline void ResetRunRecords() {
  TheCurrentAttributes() = CurrentAttributes{};
  TheRunState().slantSwitch = 0;
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = std::filesystem::temp_directory_path() /
             ("orvel_doc_" + std::to_string(::getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(OpenUndoJournals(folder));
    ResetRecords();
    headless = std::make_unique<HeadlessWindow>(limits, drawingSettings, WindowSettings{256, folder},
                                                renderSettings);
    window = &headless->form;
    ASSERT_TRUE(headless->Create());
    ui.beeps = 0;
    ui.messages.clear();
  }
  void TearDown() override {
    window = nullptr;
    headless.reset();
    CloseUndoJournals();
    ResetRecords();
    std::filesystem::remove_all(folder);
  }
  static void ResetRecords() { ResetRunRecords(); }
  Drawing& drawing() { return window->drawing(); }

  ScopedSettings settings;  // first: what the test writes there is undone after all the rest
  RecordingUi ui;
  DrawingLimits limits{1000, 299};
  DrawingSettings drawingSettings{5, 3, 7, 9, 3};
  RenderSettings renderSettings = DefaultRenderSettings();
  std::filesystem::path folder;
  std::unique_ptr<HeadlessWindow> headless;
  TChildForm* window = nullptr;
};

}  // namespace orvel::test
