// transform_bench: the Move page's set commands on a drawing of n and 4n lines, circles, arcs and
// points on one page (n is the argument, 250 000 when none is given), in a 1920 × 1080 window
// zoomed to extents: trap everything by a window, rotate it in place, copy it once (translation
// with the copy switch on), and undo both runs, each through its command as a user starts it.
// Against it, the same drawing loaded from its file in the same run (read and decoded into
// another window). Prints each time in milliseconds for both sizes and a last line "ratio
// rotate/load <value>" for 4n (the goal is 5 or less).
// links: orvel_commands orvel_document orvel_platform_qt orvel_platform Qt6::Gui
// small-size: 2500
#include <QGuiApplication>
#include <QImage>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <unistd.h>

#include "commands/MovePageCommands.h"
#include "commands/TransformCommands.h"
#include "document/ChildForm.h"
#include "document/CommandFramework.h"
#include "document/CommandSession.h"
#include "document/DocumentTolerance.h"
#include "document/DrawingFile.h"
#include "document/UndoJournal.h"
#include "platform/qt/QImageCanvas.h"

using namespace orvel;

namespace {

constexpr int kWidth = 1920, kHeight = 1080;
constexpr double kExtent = 1000;

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void Fill(Drawing& d, int count) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> coord(-kExtent, kExtent), size(0.5, 20), angle(0, kTwoPi);
  std::uniform_int_distribution<int> kind(0, 3);
  for (int i = 0; i < count; ++i) {
    const double x = coord(rng), y = coord(rng);
    switch (kind(rng)) {
      case 0: d.AddPoint(false, x, y); break;
      case 1: d.AddLine(false, x, y, x + size(rng), y + size(rng)); break;
      case 2: d.AddCircle(false, x, y, size(rng)); break;
      default: {
        const double s = angle(rng);
        d.AddArc(false, x, y, size(rng), s, s + 1.5);
      }
    }
  }
}

void Typed(TChildForm& w, double x, double y) {
  w.session().cursorPoint = {x, y};
  DispatchCommandEvent(w, kEventTyped);
}

void Number(TChildForm& w, double v) { DispatchCommandEvent(w, TypedEvent(w, kEventTyped, v)); }

/// The commands on a drawing of count entities; returns the rotate over the load, or -1.
double Run(int count, const std::filesystem::path& folder) {
  const RenderSettings render = DefaultRenderSettings();
  const DrawingLimits limits{2 * count + 1000, 1000};
  QImage image(kWidth, kHeight, QImage::Format_RGB32), loadImage(kWidth, kHeight, QImage::Format_RGB32);
  QImageCanvas canvas(&image), loadCanvas(&loadImage);
  TChildForm w(canvas, render, limits, DrawingSettings{});
  TChildForm loaded(loadCanvas, render, limits, DrawingSettings{});
  if (!w.FormCreate() || !loaded.FormCreate()) return -1;
  w.Resize(kWidth, kHeight);
  loaded.Resize(kWidth, kHeight);
  Fill(w.drawing(), count);
  w.ZoomExtents();
  w.Redraw(true);  // the trap takes what the last draw showed

  const std::filesystem::path file = folder / "BENCH.DG4";
  if (!SaveDrawing(w, file)) return -1;
  auto t0 = Clock::now();
  if (LoadDrawing(loaded, file, false) != LoadResult::Whole) {
    std::printf("the saved drawing did not load\n");
    return -1;
  }
  const double loadMs = Ms(Clock::now() - t0);

  t0 = Clock::now();
  StartCommand(w, MakeCommandCode(kPageMove, 0x00));
  Typed(w, -2 * kExtent, -2 * kExtent);
  Typed(w, 2 * kExtent, 2 * kExtent);
  const double trapMs = Ms(Clock::now() - t0);
  std::int32_t trapped = 0;
  for (std::int32_t i = 0; i < w.drawing().Count(); ++i)
    trapped += w.drawing().State(i).Has(EntityState::kTrapped) ? 1 : 0;

  CopyMode() = false;
  t0 = Clock::now();
  StartCommand(w, MakeCommandCode(kPageMove, 0x07));
  Typed(w, 0, 0);
  Number(w, 30);
  const double rotateMs = Ms(Clock::now() - t0);

  CopyMode() = true;
  t0 = Clock::now();
  StartCommand(w, MakeCommandCode(kPageMove, 0x05));
  Typed(w, 10, 0);
  Number(w, 1);
  const double copyMs = Ms(Clock::now() - t0);
  const std::int32_t afterCopy = w.drawing().Count();

  t0 = Clock::now();
  UndoLastGroup(w);
  UndoLastGroup(w);
  const double undoMs = Ms(Clock::now() - t0);

  std::printf("%d entities (%d trapped, %d after the copy): load %.1f ms, trap %.1f ms, rotate %.1f ms, "
              "copy x1 %.1f ms, undo both %.1f ms, rotate/load %.2f\n",
              count, trapped, afterCopy, loadMs, trapMs, rotateMs, copyMs, undoMs, rotateMs / loadMs);
  return rotateMs / loadMs;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  const int n = argc > 1 ? std::atoi(argv[1]) : 250000;
  if (n < 1) {
    std::printf("usage: transform_bench [n]: the commands on drawings of n and 4n entities\n");
    return 1;
  }
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("transform_bench_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  if (!OpenUndoJournals(folder)) {
    std::printf("cannot open the undo journals in %s\n", folder.c_str());
    return 1;
  }
  RegisterMovePageCommands();
  double ratio = 0;
  for (int count : {n, 4 * n}) {
    ratio = Run(count, folder);
    if (ratio < 0) break;
  }
  CloseUndoJournals();
  std::filesystem::remove_all(folder);
  if (ratio < 0) return 1;
  std::printf("ratio rotate/load %.2f\n", ratio);
  return 0;
}
