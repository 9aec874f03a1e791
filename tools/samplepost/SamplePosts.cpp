// The sample posts, typed into the dialogs' rules.
#include "SamplePosts.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

#include "cam/CutCodeBlocks.h"
#include "cam/CutPostEditor.h"
#include "cam/MillPostEditor.h"
#include "cam/ProcessTableRules.h"
#include "cam/ToolTableRules.h"
#include "platform/NumberFormat.h"

namespace orvel {
namespace {

// Cutting speeds (m/min) for materials SS410, SKD11, SUS304, AL, FC250: HSS drills and taps,
// carbide end mills.
constexpr double kDrillSpeed[kMaterialCount] = {25, 12, 10, 60, 22};
constexpr double kTapSpeed[kMaterialCount] = {8, 4, 4, 15, 8};
constexpr double kMillSpeed[kMaterialCount] = {80, 40, 50, 200, 80};
constexpr double kMaxSpindle = 12000;
constexpr int kCoolant = 8;  // M08 after the spindle start

constexpr int kSpotTool = 1;
constexpr double kSpotDiameter = 10;
constexpr double kDrills[] = {2.5, 3, 3.3, 4, 4.2, 5, 6, 6.8, 8, 8.5, 10, 10.2, 12, 14, 16, 18, 20};
constexpr int kFirstDrillTool = 2;
struct Tap {
  double size, pitch, drill;
};
constexpr Tap kTaps[] = {{3, 0.5, 2.5}, {4, 0.7, 3.3}, {5, 0.8, 4.2}, {6, 1.0, 5},
                         {8, 1.25, 6.8}, {10, 1.5, 8.5}, {12, 1.75, 10.2}};
constexpr int kFirstTapTool = 21;
constexpr double kMills[] = {2, 3, 4, 5, 6, 8, 10, 12, 16, 20};
constexpr int kFirstMillTool = 31;

// R point 3 mm above the surface; the spot drill goes 1.5 mm deep whatever depth is typed.
constexpr const char* kRapid = "3";
constexpr const char* kSpotDepth = "-1.5";

double Spindle(double speed, double diameter) {
  return std::min(kMaxSpindle, 1000 * speed / (std::numbers::pi * diameter));
}
std::string Round(double value, double step) { return FormatRealShortest(std::round(value / step) * step); }
std::string Int(int value) { return std::to_string(value); }

void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(what);
}

ToolForm BaseTool(int number, int type, double diameter) {
  ToolForm f;
  f.toolType = type;
  f.dia = FormatRealShortest(diameter);
  f.tCode = f.hCode = Int(number);
  f.dCode = "0";
  f.mCode = Int(kCoolant);
  f.g1 = f.g2 = "0";
  f.q1 = f.q2 = "0";
  f.l1 = f.l2 = f.change = "0";
  f.xyStep = f.zStep = "0";
  f.xyOver = f.zOver = "100";
  f.sync = 0;
  return f;
}

void Store(ToolTableEditor& tools, int number, const ToolForm& form) {
  tools.currentTool = number - 1;
  tools.form = form;
  Check(tools.StoreTool(), "a sample tool did not store");
}

void Drilling(ToolForm& f, double diameter, double feedPerRev) {
  f.l1 = Round(8 * diameter + 20, 1);
  f.l2 = Round(0.3 * diameter, 0.1);  // the point of a 118° drill
  f.g1 = "81";
  f.change = Round(3 * diameter, 0.5);
  f.g2 = "83";
  f.q2 = Round(std::max(1.0, diameter / 2), 0.5);
  for (int m = 0; m < kMaterialCount; ++m) {
    const double s = std::round(Spindle(kDrillSpeed[m], diameter) / 10) * 10;
    f.s[m] = FormatRealShortest(s);
    f.f[m] = FormatRealShortest(std::max(1.0, std::round(s * feedPerRev)));
  }
}

void AddProcess(ProcessTableEditor& processes, int index, const std::string& name,
                std::initializer_list<std::pair<int, const char*>> steps) {
  processes.currentProcess = index;
  ProcessForm form;
  form.name = name;
  int k = 0;
  for (const auto& [tool, depth] : steps) {
    ProcessStepForm& s = form.steps[static_cast<std::size_t>(k++)];
    s.toolNo = Int(tool);
    s.rapid = kRapid;
    s.depth = depth;
    s.g99 = true;
  }
  for (; k < kProcessSteps; ++k) form.steps[static_cast<std::size_t>(k)] = {"0", "0", "0", false, false, ""};
  processes.form = form;
  Check(processes.StoreProcess(), "a sample process did not store");
}

int DrillTool(double diameter) {
  for (std::size_t i = 0; i < std::size(kDrills); ++i)
    if (kDrills[i] == diameter) return kFirstDrillTool + static_cast<int>(i);
  throw std::runtime_error("no drill for a tap");
}

}  // namespace

MillPostFile SampleMillPost() {
  TheMillPost() = MillPostFile{};
  MillPostEditor editor;
  editor.SetDefaultPost(kSampleMillPostName);
  // The new post's tool-end line with G30 alone: a control that takes G30's axis words takes
  // no second motion code in the block (LinuxCNC refuses G00 beside it); G30 is a rapid move.
  editor.form.code[3] = {kSampleToolEndCode};
  editor.StorePostSettings();
  ToolTableEditor tools(TheMillPost());
  ProcessTableEditor processes(TheMillPost());

  ToolForm spot = BaseTool(kSpotTool, 0, kSpotDiameter);
  Drilling(spot, kSpotDiameter, 0.05);
  spot.l1 = "30";
  spot.l2 = "0";
  spot.g2 = "81";
  spot.q2 = "0";
  spot.change = "100";
  Store(tools, kSpotTool, spot);

  for (std::size_t i = 0; i < std::size(kDrills); ++i) {
    const double d = kDrills[i];
    ToolForm drill = BaseTool(kFirstDrillTool + static_cast<int>(i), 1, d);
    Drilling(drill, d, std::clamp(0.02 * d, 0.05, 0.3));
    Store(tools, kFirstDrillTool + static_cast<int>(i), drill);
  }

  for (std::size_t i = 0; i < std::size(kTaps); ++i) {
    const Tap& t = kTaps[i];
    const int number = kFirstTapTool + static_cast<int>(i);
    ToolForm tap = BaseTool(number, 2, t.size);
    tap.l1 = Round(3 * t.size + 10, 1);
    tap.l2 = Round(2 * t.pitch, 0.1);  // the lead of a plug tap
    tap.g1 = tap.g2 = "84";
    tap.change = "100";
    for (int m = 0; m < kMaterialCount; ++m) {
      // Speeds in steps of 20 keep the feed, speed times pitch, a whole number.
      const double s = std::max(20.0, std::round(Spindle(kTapSpeed[m], t.size) / 20) * 20);
      tap.s[m] = FormatRealShortest(s);
      tap.f[m] = FormatRealShortest(std::round(s * t.pitch));
    }
    Store(tools, number, tap);
  }

  for (std::size_t i = 0; i < std::size(kMills); ++i) {
    const double d = kMills[i];
    const int number = kFirstMillTool + static_cast<int>(i);
    ToolForm mill = BaseTool(number, 9, d);
    mill.dCode = Int(number);
    mill.l1 = Round(3 * d + 5, 1);
    mill.xyStep = Round(0.5 * d, 0.1);
    mill.zStep = Round(0.5 * d, 0.1);
    mill.zOver = "30";
    const double flutes = d <= 6 ? 2 : 4;
    const double perTooth = std::clamp(0.005 * d, 0.01, 0.08);
    for (int m = 0; m < kMaterialCount; ++m) {
      const double s = std::round(Spindle(kMillSpeed[m], d) / 10) * 10;
      mill.s[m] = FormatRealShortest(s);
      mill.f[m] = FormatRealShortest(std::round(s * flutes * perTooth));
    }
    Store(tools, number, mill);
  }

  int process = 0;
  for (std::size_t i = 0; i < std::size(kDrills); ++i)
    AddProcess(processes, process++, "DR" + FormatRealShortest(kDrills[i]),
               {{kSpotTool, kSpotDepth}, {kFirstDrillTool + static_cast<int>(i), "0"}});
  for (std::size_t i = 0; i < std::size(kTaps); ++i) {
    const Tap& t = kTaps[i];
    // The tap drill goes three pitches past the tap's thread.
    AddProcess(processes, process++, "M" + FormatRealShortest(t.size),
               {{kSpotTool, kSpotDepth}, {DrillTool(t.drill), Round(3 * t.pitch, 0.1).c_str()},
                {kFirstTapTool + static_cast<int>(i), "0"}});
  }
  return TheMillPost();
}

CutPostRecord SampleCutPost() {
  CutPostEditor editor;
  editor.ClearPost(kSampleCutPostName);
  editor.form.name = "SS400";
  editor.form.blocks[0] = {"%", kHeaderCommentsMarker, "G90"};  // A
  editor.form.blocks[6] = {"M02", "%"};            // G
  editor.StorePost();
  return TheCutPost();
}

}  // namespace orvel
