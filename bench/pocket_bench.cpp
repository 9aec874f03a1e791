// Pocketing benchmark: contour-parallel and zigzag pockets of a 300 x 200 rectangle (tool radius
// 5, step 2): plain, with nine islands, a dumbbell that splits, and a step of 0.1 (about a
// thousand levels). Then contour-parallel pockets around K and 4K islands, each as the median of
// a few runs: K square islands of 6 x 6 in a square grid of pitch 30, once through the kernel
// (the tool-centre region and its path) and once as the MILL pocket operation computes it
// (ComputePocket: the outline's segments chained, shrunk, cleared and written as NC lines); and
// a plate of K mixed islands (circles, slots and polygons on a jittered grid, tests'
// IslandPlate.h) chained, shrunk by the tool radius 2 and cleared with step 1.5, timed whole and
// for PocketContourParallel alone. Prints the time and path length of each case, the growth of
// the island pockets from K to 4K (about 4 where the cost grows with the work) and, last,
// "ratio islands-growth" with the largest growth.
// Arguments: K alone (256 by default; 16 ends in seconds), or "islands", "mill" or "plate" with
// an optional K to run that row only, for a profiler.
// links: orvel_cam orvel_document orvel_geomkernel orvel_platform_headless orvel_platform
// small-size:
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../tests/geomkernel/IslandPlate.h"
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
#include "geomkernel/KernelOwners.h"
#include "geomkernel/loops/LoopEdits.h"
#include "geomkernel/loops/LoopRepairs.h"
#include "geomkernel/numerics/ResolutionGuard.h"
#include "geomkernel/offsets/RegionOffset.h"
#include "geomkernel/pocketing/PocketContour.h"
#include "geomkernel/pocketing/ZigzagPasses.h"
#include "platform/ProgramFolder.h"
#include "platform/headless/ScriptedUi.h"

using namespace orvel;

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kRadius = 5;
// The island pockets: islands of this side in a square grid of this pitch, cleared by this step.
constexpr double kIslandSide = 6;
constexpr double kIslandPitch = 30;
constexpr double kIslandStep = 2;
constexpr int kIslandRuns = 3;

double Seconds(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

template <class F>
double MedianSeconds(F&& f) {
  std::vector<double> t;
  for (int i = 0; i < kIslandRuns; ++i) {
    const auto t0 = Clock::now();
    f();
    t.push_back(Seconds(t0));
  }
  std::nth_element(t.begin(), t.begin() + kIslandRuns / 2, t.end());
  return t[kIslandRuns / 2];
}

RegionListPtr Pocket(const std::vector<GeoPoint>& outer, const std::vector<std::vector<GeoPoint>>& islands) {
  GeoRegion* r = PolygonRegion(outer.data(), static_cast<int>(outer.size()));
  for (const auto& isl : islands) {
    GeoLoop* l = PolygonLoop(isl.data(), static_cast<int>(isl.size()));
    OrientLoop(l, false);
    l->owner = r;
    ListAppend(r->loops, l);
  }
  const RegionListPtr pocket(ListNew());
  ListAppend(pocket.get(), r);
  return RegionListPtr(OffsetRegionList(pocket.get(), -kRadius, nullptr, nullptr));
}

std::vector<GeoPoint> Rect(double x0, double y0, double x1, double y1) {
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

double PathLength(const Toolpath* t) {
  double len = 0;
  for (GeoListNode* n = ListFirst(t->elements); n; n = ListNext(n)) {
    const ToolpathElement* e = NodeElement(n);
    if (e->kind == ToolpathLoop) {
      for (GeoListNode* k = ListFirst(static_cast<GeoLoop*>(e->data)->edges); k; k = ListNext(k))
        len += CurveLength(NodeEdge(k)->curve);
    } else if (e->kind == ToolpathFeed) {
      auto* d = static_cast<const ToolpathPairData*>(e->data);
      len += PointDistance2(d->a, d->b);
    }
  }
  return len;
}

PocketOptionsPtr Options(double step) {
  PocketOptionsPtr o(NewPocketOptions());
  SetPocketStepOver(o.get(), step);
  SetPocketToolRadius(o.get(), kRadius);
  SetPocketLinkLevels(o.get(), 1);
  SetPocketCleanup(o.get(), 0);
  return o;
}

double RunCase(const char* name, GeoList* regions, double step, bool zigzag) {
  const PocketOptionsPtr o = Options(step);
  const ToolpathPtr t(NewToolpath());
  auto t0 = Clock::now();
  int r = zigzag ? PocketZigzag(regions, o.get(), t.get()) : PocketContourParallel(regions, o.get(), t.get());
  double secs = Seconds(t0);
  std::printf("%-32s result %d  elements %6d  length %12.1f mm  %8.3f s\n", name, r,
              ToolpathElementCount(t.get()), PathLength(t.get()), secs);
  return secs;
}

// ---- Pockets around many islands ----------------------------------------------------------------

// The island grid: k islands (a square number) and the pocket around them.
struct IslandGrid {
  std::vector<GeoPoint> outer;
  std::vector<std::vector<GeoPoint>> islands;
};

IslandGrid Grid(int k) {
  const int side = static_cast<int>(std::lround(std::sqrt(k)));
  IslandGrid g;
  const double size = (side + 1) * kIslandPitch;
  g.outer = Rect(0, 0, size, size);
  for (int i = 1; i <= side; ++i)
    for (int j = 1; j <= side; ++j) {
      const double x = i * kIslandPitch - kIslandSide / 2, y = j * kIslandPitch - kIslandSide / 2;
      g.islands.push_back(Rect(x, y, x + kIslandSide, y + kIslandSide));
    }
  return g;
}

// Through the kernel: the tool-centre region and its contour-parallel path.
double KernelIslands(int k) {
  const ResolutionGuard milling(1e-6);
  const IslandGrid g = Grid(k);
  int elements = 0;
  const double secs = MedianSeconds([&] {
    const RegionListPtr regions = Pocket(g.outer, g.islands);
    const PocketOptionsPtr o = Options(kIslandStep);
    const ToolpathPtr t(NewToolpath());
    PocketContourParallel(regions.get(), o.get(), t.get());
    elements = ToolpathElementCount(t.get());
  });
  std::printf("kernel pocket, %5d islands   elements %6d  %8.3f s\n", k, elements, secs);
  return secs;
}

// The plate of mixed islands: its tool radius, step and seed.
constexpr double kPlateRadius = 2;
constexpr double kPlateStep = 1.5;
constexpr uint32_t kPlateSeed = 1;

// The plate with k mixed islands chained, shrunk and cleared, as the MILL pocket operation's
// kernel calls do it; also the time of PocketContourParallel alone (*pocketSeconds). Seconds of
// the whole, or -1 when the pocket fails.
double KernelPlate(int k, double* pocketSeconds) {
  const ResolutionGuard milling(1e-6);
  const CurveListPtr curves = test::IslandPlateCurves(k, kPlateSeed);
  int elements = 0, result = 1;
  std::vector<double> pocketTimes;
  const double secs = MedianSeconds([&] {
    const RegionListPtr pocket = test::IslandPlatePocket(curves.get());
    const RegionListPtr centre =
        pocket ? test::IslandPlateToolCentre(pocket.get(), kPlateRadius) : nullptr;
    if (!centre) {
      result = 0;
      return;
    }
    PocketOptionsPtr o = Options(kPlateStep);
    SetPocketToolRadius(o.get(), kPlateRadius);
    const ToolpathPtr t(NewToolpath());
    const auto t0 = Clock::now();
    const int r = PocketContourParallel(centre.get(), o.get(), t.get());
    pocketTimes.push_back(Seconds(t0));
    if (r != 1) result = r;
    elements = ToolpathElementCount(t.get());
  });
  std::nth_element(pocketTimes.begin(), pocketTimes.begin() + pocketTimes.size() / 2,
                   pocketTimes.end());
  *pocketSeconds = pocketTimes.empty() ? 0 : pocketTimes[pocketTimes.size() / 2];
  std::printf("mixed plate, %5d islands      result %d  elements %6d  %8.3f s (pocketing %.3f s)\n",
              k, result, elements, secs, *pocketSeconds);
  return result == 1 ? secs : -1;
}

void AddRectangle(std::vector<ContourSegment>& list, const std::vector<GeoPoint>& r) {
  for (size_t i = 0; i < r.size(); ++i) {
    const GeoPoint& a = r[i];
    const GeoPoint& b = r[(i + 1) % r.size()];
    list.push_back(LineSegment({a.x, a.y}, {b.x, b.y}));
  }
}

// As the MILL pocket operation: ComputePocket in a MILL run on a drawing window, one Z level,
// the run started (the post answered, the machining origin typed) and ended (the program saved)
// outside the timing. Seconds, or -1 when the run or the operation failed.
double MillIslands(int k) {
  const std::filesystem::path home = std::filesystem::temp_directory_path() / ("orvel_pocket_bench_" + std::to_string(::getpid()));
  std::filesystem::create_directories(home / "WORK");
  SetProgramFolder(home.string());
  BenchMillLink link;
  BenchWindow bench(link);
  RegisterMillCommands();
  SetUpBenchMillPost(2 * kRadius);
  TChildForm& w = bench.form;
  CamRunState& run = TheCamRunState();
  if (!bench.Create()) return -1;
  StartCommand(w, kMillStart);
  w.session().cursorPoint = {0, 0};
  DispatchCommandEvent(w, kEventTyped);
  if (run.CamMode != kCamMill) return -1;
  const IslandGrid g = Grid(k);
  std::vector<ContourSegment> list;
  AddRectangle(list, g.outer);
  for (const auto& isl : g.islands) AddRectangle(list, isl);
  bool ok = true;
  const double secs = MedianSeconds([&] {
    MillJob job = ProgramMillJob(w.contourList());
    job.tool = {0, {5, 0, -5, kIslandStep, 2 * kRadius}};
    run.ConfirmedToolDiameter = 2 * kRadius;
    ok = ok && ComputePocket(w, job, list, {kIslandPitch / 2, kIslandPitch / 2}, false) == PocketResult::Written;
  });
  const std::filesystem::path program = home / "POCKET.NC";
  bench.ui.QueueFile(program.string());
  StartCommand(w, kMillEnd);
  ok = ok && run.CamMode == kCamNone;
  std::filesystem::remove_all(home);
  if (!ok) {
    std::printf("the MILL run failed\n");
    for (const ShownMessage& m : bench.ui.Messages()) std::printf("  %s\n", m.text.c_str());
    return -1;
  }
  std::printf("ComputePocket, %5d islands   %8.3f s\n", k, secs);
  return secs;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string first = argc > 1 ? argv[1] : "";
  const bool row = first == "islands" || first == "mill" || first == "plate";
  const int given = std::atoi(row ? (argc > 2 ? argv[2] : "") : first.c_str());
  const int kIslands = given > 0 ? given : 256;
  if (row) {
    double pocketSecs = 0;
    const double secs = first == "mill"    ? MillIslands(kIslands)
                        : first == "plate" ? KernelPlate(kIslands, &pocketSecs)
                                           : KernelIslands(kIslands);
    return secs < 0 ? 1 : 0;
  }
  double slowest = 0;
  {
    const ResolutionGuard milling(1e-6);
    std::vector<std::vector<GeoPoint>> islands;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        islands.push_back(Rect(40 + 90 * i, 30 + 55 * j, 70 + 90 * i, 55 + 55 * j));
    const std::vector<GeoPoint> dumbbell = {{0, 0}, {130, 0}, {130, 90}, {170, 90}, {170, 0}, {300, 0},
                                            {300, 200}, {170, 200}, {170, 110}, {130, 110}, {130, 200}, {0, 200}};
    struct Case {
      const char* name;
      RegionListPtr regions;
      double step;
    } cases[] = {
        {"rectangle", Pocket(Rect(0, 0, 300, 200), {}), 2},
        {"nine islands", Pocket(Rect(0, 0, 300, 200), islands), 2},
        {"dumbbell", Pocket(dumbbell, {}), 2},
        {"rectangle step 0.1", Pocket(Rect(0, 0, 300, 200), {}), 0.1},
    };
    for (const Case& c : cases) {
      char label[64];
      std::snprintf(label, sizeof label, "contour %s", c.name);
      slowest = std::max(slowest, RunCase(label, c.regions.get(), c.step, false));
      std::snprintf(label, sizeof label, "zigzag %s", c.name);
      slowest = std::max(slowest, RunCase(label, c.regions.get(), c.step, true));
    }
  }
  std::printf("max-seconds %.3f\n", slowest);
  const double kernel1 = KernelIslands(kIslands), kernel4 = KernelIslands(4 * kIslands);
  const double mill1 = MillIslands(kIslands), mill4 = MillIslands(4 * kIslands);
  double pocket1 = 0, pocket4 = 0;
  const double plate1 = KernelPlate(kIslands, &pocket1),
               plate4 = KernelPlate(4 * kIslands, &pocket4);
  if (mill1 < 0 || mill4 < 0 || plate1 < 0 || plate4 < 0) return 1;
  const double kernelGrowth = kernel4 / kernel1, millGrowth = mill4 / mill1;
  const double plateGrowth = plate4 / plate1, pocketGrowth = pocket4 / pocket1;
  std::printf(
      "growth from %d to %d islands: kernel %.2f, ComputePocket %.2f, mixed plate %.2f (pocketing "
      "%.2f)\n",
      kIslands, 4 * kIslands, kernelGrowth, millGrowth, plateGrowth, pocketGrowth);
  std::printf("ratio islands-growth %.2f\n",
              std::max({kernelGrowth, millGrowth, plateGrowth, pocketGrowth}));
  return 0;
}
