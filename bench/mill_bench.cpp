// mill_bench: pocket milling of a 300 x 200 pocket with nine 30 x 25 islands by a 10 mm end mill,
// contour-parallel and zigzag, at XY steps 2 and 0.2, one Z level. Each case is timed from the
// start of the run (work file and tool-path journal created) through the pocket operation
// (regions, kernel path, NC lines and journal) to the NC program on disk. Prints each time and,
// last, "ratio max-seconds <slowest>".
// links: orvel_cam orvel_document orvel_platform_headless orvel_platform
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "cam/CamRunState.h"
#include "cam/MillPocket.h"
#include "cam/MillPostFile.h"
#include "cam/MillWriterCore.h"
#include "cam/NcWorkFile.h"
#include "cam/ToolPathJournal.h"
#include "document/ChildForm.h"
#include "document/RunState.h"
#include "platform/ProgramFolder.h"
#include "platform/headless/RecordingCanvas.h"
#include "platform/headless/ScriptedUi.h"

using namespace orvel;

namespace {

using Clock = std::chrono::steady_clock;

void AddRectangle(std::vector<ContourSegment>& list, double x1, double y1, double x2, double y2) {
  list.push_back(LineSegment({x1, y1}, {x2, y1}));
  list.push_back(LineSegment({x2, y1}, {x2, y2}));
  list.push_back(LineSegment({x2, y2}, {x1, y2}));
  list.push_back(LineSegment({x1, y2}, {x1, y1}));
}

void SetUpPost() {
  MillPostFile& post = TheMillPost();
  ClearToolTable(post);
  ToolRecord& t = post.tools[0];
  t.ToolType = 0;
  t.diameter = 10;
  t.T = 1;
  t.H = 1;
  t.S[0] = 3000;
  t.F[0] = 600;
  t.zOver = 50;
  post.header.InitZ = 100;
  post.header.ApHight = 5;
}

/// One pocket operation from the run's start to the program file; seconds.
double RunCase(TChildForm& w, const std::filesystem::path& work, bool zigzag, double step) {
  const auto t0 = Clock::now();
  CamRunState& run = TheCamRunState();
  run = CamRunState{};
  run.CamMode = kCamMill;
  run.OutputDigits = 3;
  run.DecimalPoint = true;
  if (!TheNcWorkFile().Create((work / "NCDATA.OUT").string())) return -1;
  OpenToolPathFile();
  MillToolIndex() = 0;
  run.ConfirmedToolDiameter = 10;
  TheMillInfoValues() = {5, 0, -5, step, 10};
  std::vector<ContourSegment>& list = PocketOutlineList();
  list.clear();
  AddRectangle(list, 0, 0, 300, 200);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) AddRectangle(list, 40 + 90 * i, 30 + 55 * j, 70 + 90 * i, 55 + 55 * j);
  if (ComputePocket(w, {20, 20}, zigzag) != PocketResult::Written) return -1;
  // The program: the operation's lines without their keys.
  const std::vector<std::string> lines = TheNcWorkFile().Lines();
  std::ofstream out(work / "POCKET.NC", std::ios::binary);
  out << "%\r\n";
  for (const std::string& line : lines)
    if (line.size() > 9 && line[8] != kMarkToolChange) out << line.substr(9) << "\r\n";
  out << "M30\r\n%\r\n";
  out.close();
  CloseToolPathFile();
  TheNcWorkFile().Close();
  const double secs = std::chrono::duration<double>(Clock::now() - t0).count();
  std::printf("%-16s step %-4g %7zu lines  %8.3f s\n", zigzag ? "zigzag" : "contour-parallel", step, lines.size(), secs);
  return secs;
}

}  // namespace

int main() {
  const std::filesystem::path home = std::filesystem::temp_directory_path() / "orvel_mill_bench";
  std::filesystem::create_directories(home / "WORK");
  SetProgramFolder(home.string());
  ScriptedUi ui;
  InstallUi(&ui);
  SetUpPost();
  RenderSettings render = DefaultRenderSettings();
  RecordingCanvas canvas(64, 64, render.penColors[kPenScreen]);
  TheRunState().commandCode = kIdleCommand;
  TChildForm w(canvas, render, DrawingLimits{1000, 100}, DrawingSettings{}, WindowSettings{});
  if (!w.FormCreate()) return 1;
  double slowest = 0;
  for (const double step : {2.0, 0.2})
    for (const bool zigzag : {false, true}) {
      const double secs = RunCase(w, home / "WORK", zigzag, step);
      if (secs < 0) {
        std::printf("the pocket failed: %zu messages\n", ui.Messages().size());
        return 1;
      }
      slowest = std::max(slowest, secs);
    }
  InstallUi(nullptr);
  std::filesystem::remove_all(home);
  std::printf("ratio max-seconds %.3f\n", slowest);
  return 0;
}
