// hole_bench: the MILL page's picking hole command on N like circles scattered over a 1000 x 1000
// plate (seeded), timed as the user waits for it: one circle picked, every like hole found in
// the drawing, ordered nearest first, drawn with its number and its path on the program's own
// canvas (a 1280 x 960 picture, zoomed to the plate) and drilled into the run's work file and
// tool-path journal, which are then on disk. The run is started (the post answered, the
// machining origin typed) and the process and depth typed before the clock starts; it is
// ended after. A pick of ten holes first loads the fonts. Each N is the median of three runs; the ordering alone is timed too, and the
// plain scan it replaced where that takes no more than seconds.
// Prints each N, the growth from n to 4n (1000 to 4000, 7500 to 30000: linear is 4), and last
// "ratio seconds-30000-holes <seconds>" (goal: at most 0.5). An argument N runs that count
// once, alone (for counting system calls under strace, and as the tests' small size), and ends
// with "ratio seconds-N-holes <seconds>".
// links: orvel_cam orvel_document orvel_platform_headless orvel_platform_qt orvel_platform Qt6::Gui
// small-size: 1000
#include <QGuiApplication>
#include <QImage>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "cam/CamRun.h"
#include "cam/CamRunState.h"
#include "cam/HoleOrder.h"
#include "cam/MillHole.h"
#include "cam/MillPostFile.h"
#include "cam/MillRun.h"
#include "cam/NcWorkFile.h"
#include "cam/PostText.h"
#include "cam/ProcessInfoRules.h"
#include "document/ChildForm.h"
#include "document/QuestionTicket.h"
#include "document/CommandFramework.h"
#include "document/CommandSession.h"
#include "document/MainWindowLink.h"
#include "platform/ProgramFolder.h"
#include "platform/headless/ScriptedUi.h"
#include "platform/qt/QImageCanvas.h"

using namespace orvel;

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kPlate = 1000;
constexpr double kHoleRadius = 2.5;
constexpr int kRuns = 3;
constexpr int kWidth = 1280, kHeight = 960;

/// The main window as far as the run needs it: the post set up below, the process shown and
/// confirmed as it stands.
struct BenchLink : MainWindowLink {
  std::optional<QuestionAnswer> Put(TChildForm& form, const Question& q, AnswerHandler then) override {
    if (q.kind == QuestionKind::MillPost) return AnswerOk(true);
    if (q.kind == QuestionKind::ProcessInfo) return ConfirmProcessAsShown(TheMillPost(), TheCamRunState(), q.text);
    return MainWindowLink::Put(form, q, std::move(then));
  }
};

/// A drawing window on the program's canvas, with its off-screen picture, the scripted Ui
/// installed for its life and the idle command current.
struct CanvasWindow {
  CanvasWindow(MainWindowLink& link, DrawingLimits limits)
      : image(kWidth, kHeight, QImage::Format_RGB32), offscreenImage(kWidth, kHeight, QImage::Format_RGB32),
        canvas(&image), offscreen(&offscreenImage), form(canvas, render, limits, DrawingSettings{}, WindowSettings{}) {
    InstallUi(&ui);
    form.session().commandCode = kIdleCommand;
    form.SetMainWindow(&link);
    form.SetOffscreen(&offscreen);
  }
  ~CanvasWindow() { InstallUi(nullptr); }
  bool Create() {
    if (!form.FormCreate()) return false;
    form.Resize(kWidth, kHeight);
    return true;
  }

  ScriptedUi ui;
  RenderSettings render = DefaultRenderSettings();
  QImage image, offscreenImage;
  QImageCanvas canvas, offscreen;
  TChildForm form;
};

/// A 5 mm drill (tool 1) and the process DR5 drilling with it.
void SetUpPost() {
  MillPostFile& post = TheMillPost();
  ClearToolTable(post);
  post.header.FloatOut = 1;
  post.header.FloatRound = 3;
  post.header.InitZ = 100;
  ToolRecord& t = post.tools[0];
  t.ToolType = 1;
  t.diameter = 2 * kHoleRadius;
  t.T = t.H = 1;
  t.shallowG = 81;
  t.switchDepth = 50;
  t.S[0] = 1200;
  t.F[0] = 100;
  ProcessRecord& p = post.processes[0];
  SetSlotText(p.name, "DR5");
  p.toolNumber[0] = 1;
  p.depthFactor[0] = 1;
}

std::vector<Point2> Scatter(int count) {
  std::mt19937 random(static_cast<std::uint32_t>(count));
  std::uniform_real_distribution<double> along(0, kPlate);
  std::vector<Point2> at(static_cast<std::size_t>(count));
  for (Point2& p : at) p = {along(random), along(random)};
  return at;
}

void Event(TChildForm& w, CommandEventKind kind, const std::string& text = {}, double value = 0) {
  DispatchCommandEvent(w, CommandEvent{kind, {}, value, text});
}

/// Seconds of one pick over count holes in a run of its own; -1 when the operation failed.
double PickOnce(const std::vector<Point2>& holes, const std::filesystem::path& home) {
  BenchLink link;
  CanvasWindow bench(link, DrawingLimits{static_cast<std::int32_t>(holes.size()) + 1000, 1000});
  if (!bench.Create()) return -1;
  TChildForm& w = bench.form;
  for (const Point2& p : holes) w.drawing().AddCircle(false, p.x, p.y, kHoleRadius);
  w.ZoomExtents();
  const CamRunState& run = TheCamRunState();
  StartCommand(w, kMillStart);
  w.session().cursorPoint = {0, 0};  // the machining origin, typed
  DispatchCommandEvent(w, kEventTyped);
  if (run.CamMode != kCamMill) return -1;
  StartCommand(w, kHoleByPick);
  Event(w, kEventTyped, "DR5");
  Event(w, kEventTyped, {}, 10);
  const auto t0 = Clock::now();
  DispatchCommandEvent(w, CommandEvent{kEventEntityPicked, holes.front(), 0, {}, 0});
  const double secs = std::chrono::duration<double>(Clock::now() - t0).count();
  // Every hole drilled: the cycle line holds the first, a line each the others.
  const std::vector<std::string> lines = TheNcWorkFile().Lines();
  const auto moves = std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find("$X") != std::string::npos; });
  const bool drilled = run.OperationCount == 1 && static_cast<std::size_t>(moves) + 1 == holes.size();
  bench.ui.QueueFile((home / "HOLES.NC").string());
  StartCommand(w, kMillEnd);
  if (!drilled || run.CamMode != kCamNone) {
    std::printf("the pick over %zu holes drilled %td in %d operations%s\n", holes.size(), moves + (moves > 0),
                run.OperationCount, run.CamMode != kCamNone ? "; the run did not end" : "");
    for (const ShownMessage& m : bench.ui.Messages()) std::printf("  %s\n", m.text.c_str());
    return -1;
  }
  std::filesystem::remove(home / "HOLES.NC");
  return secs;
}

double Median(std::vector<double> v) {
  std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
  return v[v.size() / 2];
}

template <class F>
double Seconds(F&& f) {
  const auto t0 = Clock::now();
  f();
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

/// The pick's median seconds over count holes, printed with the ordering's; -1 on failure.
double Case(int count, const std::filesystem::path& home, int runs) {
  const std::vector<Point2> holes = Scatter(count);
  std::vector<double> picks;
  for (int i = 0; i < runs; ++i) {
    const double secs = PickOnce(holes, home);
    if (secs < 0) return -1;
    picks.push_back(secs);
  }
  const double pick = Median(picks);
  const Point2 start{0.005, 0.005};
  const double tree = Seconds([&] { NearestFirstHoles(holes, start, 0.00005); });
  std::printf("holes %6d: pick %8.4f s   order %8.4f s", count, pick, tree);
  if (count <= 7500) std::printf("   (the plain scan %8.4f s)", Seconds([&] { NearestFirstHolesByScan(holes, start, 0.00005); }));
  std::printf("\n");
  return pick;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  // A folder of this run's own: a program left by another run would ask to be overwritten.
  const std::filesystem::path home =
      std::filesystem::temp_directory_path() / ("orvel_hole_bench_" + std::to_string(::getpid()));
  std::filesystem::remove_all(home);
  std::filesystem::create_directories(home / "WORK");
  struct RemoveHome {
    std::filesystem::path path;
    ~RemoveHome() { std::filesystem::remove_all(path); }
  } removeHome{home};
  SetProgramFolder(home.string());
  RegisterMillCommands();
  SetUpPost();
  // The first text drawn loads the fonts: a pick of a few holes first, not timed.
  if (PickOnce(Scatter(10), home) < 0) {
    std::printf("the warm-up pick failed\n");
    return 1;
  }
  if (argc > 1) {
    const int count = std::atoi(argv[1]);
    const double secs = Case(count, home, 1);
    if (secs < 0) return 1;
    std::printf("ratio seconds-%d-holes %.3f\n", count, secs);
    return 0;
  }
  double last = 0;
  for (const auto& [n, four] : {std::pair{1000, 4000}, std::pair{7500, 30000}}) {
    const double a = Case(n, home, kRuns);
    const double b = a < 0 ? -1 : Case(four, home, kRuns);
    if (b < 0) {
      std::printf("the run failed\n");
      return 1;
    }
    std::printf("growth %d -> %d: %.2fx (linear: 4)\n", n, four, b / a);
    last = b;
  }
  std::printf("ratio seconds-30000-holes %.3f\n", last);
  return 0;
}
