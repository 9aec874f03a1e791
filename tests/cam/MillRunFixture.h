// A MILL run on a headless drawing window: the contour tests' window in a program folder of its
// own (WORK for the work files and the journal), a main window whose start dialog is answered
// by the test, the MILL commands registered, and the post and run records reset around each
// test. Helpers start a run at an origin, feed points, end the run into a file and read the
// work file, the journal and the saved program back.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ContourFixture.h"
#include "cam/CamRun.h"
#include "cam/CamRunState.h"
#include "cam/MillHole.h"
#include "cam/MillPostFile.h"
#include "cam/ProcessInfoRules.h"
#include "cam/MillRun.h"
#include "cam/NcWorkFile.h"
#include "cam/PostText.h"
#include "cam/ToolPathJournal.h"
#include "platform/ProgramFolder.h"

namespace orvel::test {

struct MillLink : ReportLink {
  bool ChooseMillPost() override {
    ++startDialogs;
    return chosen;
  }
  void CamRunChanged(int mode) override {
    camMode = mode;
    modes.push_back(mode);
  }
  bool CamTurnLeft() const override { return TheCamRunState().TurnLeft; }
  bool ConfirmProcess(const std::string& name, int& index, ProcessInfoForm& confirmed) override {
    ++confirmations;
    return confirm && ConfirmProcessAsShown(name, index, confirmed);
  }
  bool chosen = true;
  bool confirm = true;
  int confirmations = 0;
  int startDialogs = 0;
  std::vector<int> modes;
};

class MillRunTest : public ContourWindowTest {
 protected:
  void SetUp() override {
    ContourWindowTest::SetUp();
    savedFolder = ProgramFolder();
    SetProgramFolder(folder.string());
    std::filesystem::create_directories(folder / "WORK");
    w->SetMainWindow(&mill);
    ResetCam();
    RegisterMillCommands();
    TheMillPost().header.FloatOut = 1;
    TheMillPost().header.FloatRound = 3;
    TheCamRunState().PostFileName = "TEST.MIL";
    TheCamRunState().WorkThickness = 20;
  }
  void TearDown() override {
    CloseToolPathFile();
    TheNcWorkFile().Close();
    ResetCam();
    SetProgramFolder(savedFolder);
    ContourWindowTest::TearDown();
  }
  static void ResetCam() {
    TheCamRunState() = CamRunState{};
    TheMillPost() = MillPostFile{};
  }

  /// Starts a run with the machining origin typed at (x, y); the hole command runs.
  void StartRun(double x = 0, double y = 0) {
    StartCommand(*w, kMillStart);
    Point(x, y);
  }
  void Point(double x, double y, int event = kEventTyped) {
    TheRunState().cursorPoint = {x, y};
    DispatchCommandEvent(*w, event);
  }
  void Pick(std::int32_t entity, double x, double y) {
    w->pickedEntity = entity;
    Point(x, y, kEventEntityPicked);
  }
  static std::vector<ToolPathRecord> Journal() {
    std::vector<ToolPathRecord> records;
    TheToolPathJournal().ForEach([&](const ToolPathRecord& r) { records.push_back(r); });
    return records;
  }
  /// Ends the run into name (in the test folder); the saved program's lines.
  std::vector<std::string> EndRun(const std::string& name = "part.nc") {
    ui.fileAnswers.push_back((folder / name).string());
    StartCommand(*w, kMillEnd);
    return ReadLines(folder / UpperName(name));
  }
  static std::string UpperName(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
  }
  static std::vector<std::string> ReadLines(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    std::vector<std::string> lines;
    const std::string text = all.str();
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t end = text.find("\r\n", at);
      if (end == std::string::npos) {
        lines.push_back(text.substr(at));
        break;
      }
      lines.push_back(text.substr(at, end - at));
      at = end + 2;
    }
    return lines;
  }

  MillLink mill;
  std::string savedFolder;
};

}  // namespace orvel::test
