// mill_bench: pocket milling of a 300 x 200 pocket with nine 30 x 25 islands by a 10 mm end mill,
// contour-parallel and zigzag, at XY steps 2 and 0.2, one Z level. Each case is timed as a user
// runs it: the run started with the MILL start command (the post answered, the machining origin
// typed), the pocket operation (regions, kernel path, NC lines and journal), and the run ended
// with the MILL end command, which assembles the program and saves it under the file name
// answered. Prints each time and, last, "ratio max-seconds <slowest>".
// links: orvel_cam orvel_document orvel_platform_headless orvel_platform
// small-size:
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "BenchMillPost.h"
#include "BenchWindow.h"
#include "cam/CamJob.h"
#include "cam/CamRun.h"
#include "cam/CamRunState.h"
#include "cam/MillPocket.h"
#include "cam/MillPostFile.h"
#include "cam/MillRun.h"
#include "cam/MillWriterCore.h"
#include "document/ChildForm.h"
#include "document/CommandFramework.h"
#include "document/CommandSession.h"
#include "document/MainWindowLink.h"
#include "platform/ProgramFolder.h"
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

/// The saved program's lines (CR LF ended).
std::size_t ProgramLines(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return static_cast<std::size_t>(std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), '\n'));
}

/// One pocket operation from the run's start to the program file; seconds, or -1 when a step
/// of the run failed.
double RunCase(TChildForm& w, ScriptedUi& ui, const std::filesystem::path& program, bool zigzag, double step) {
  std::filesystem::remove(program);  // no overwrite question inside the timing
  const auto t0 = Clock::now();
  CamRunState& run = TheCamRunState();
  StartCommand(w, kMillStart);
  w.session().cursorPoint = {0, 0};  // the machining origin, typed
  DispatchCommandEvent(w, kEventTyped);
  if (run.CamMode != kCamMill) return -1;
  MillJob job = ProgramMillJob(w.contourList());
  job.tool = {0, {5, 0, -5, step, 10}};
  run.ConfirmedToolDiameter = 10;
  std::vector<ContourSegment> list;
  AddRectangle(list, 0, 0, 300, 200);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) AddRectangle(list, 40 + 90 * i, 30 + 55 * j, 70 + 90 * i, 55 + 55 * j);
  if (ComputePocket(w, job, list, {20, 20}, zigzag) != PocketResult::Written) return -1;
  LogCamOperation(run, run.CurrentX, run.CurrentY);  // as the pocket command does, so the end keeps it
  ui.QueueFile(program.string());
  StartCommand(w, kMillEnd);
  if (run.CamMode != kCamNone || !std::filesystem::exists(program)) return -1;
  const double secs = std::chrono::duration<double>(Clock::now() - t0).count();
  const std::size_t lines = ProgramLines(program);
  if (lines < 10) return -1;  // the start and end lines only: the pocket went missing
  std::printf("%-16s step %-4g %7zu lines  %8.3f s\n", zigzag ? "zigzag" : "contour-parallel", step, lines, secs);
  return secs;
}

}  // namespace

int main() {
  const std::filesystem::path home = std::filesystem::temp_directory_path() / ("orvel_mill_bench_" + std::to_string(::getpid()));
  std::filesystem::create_directories(home / "WORK");
  SetProgramFolder(home.string());
  BenchMillLink link;
  BenchWindow bench(link);
  RegisterMillCommands();
  SetUpBenchMillPost(10);
  TChildForm& w = bench.form;
  ScriptedUi& ui = bench.ui;
  if (!bench.Create()) return 1;
  double slowest = 0;
  for (const double step : {2.0, 0.2})
    for (const bool zigzag : {false, true}) {
      const double secs = RunCase(w, ui, home / "POCKET.NC", zigzag, step);
      if (secs < 0) {
        std::printf("the run failed\n");
        for (const ShownMessage& m : ui.Messages()) std::printf("  %s\n", m.text.c_str());
        return 1;
      }
      slowest = std::max(slowest, secs);
    }
  std::filesystem::remove_all(home);
  std::printf("ratio max-seconds %.3f\n", slowest);
  return 0;
}
