// links: orvel_document orvel_platform_headless
// small-size: --sizes 5000
// Drawing-file benchmark. With a file argument (and optionally the entity limit): loads FILE,
// saves it to FILE.out, prints the entity count per kind, the load and save times, the ratio of
// the load time to a plain read of the same bytes, and the memory the load itself took against
// the size of the entity arrays. Without one: generates drawings of 10^5 and 10^6 mixed
// entities with strings, saves each, and measures it in a fresh process of this program, so
// that the memory figures hold nothing but the load (not the drawing that was generated);
// "--sizes N" generates N and 10N entities instead.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "document/ChildForm.h"
#include "document/DrawingFile.h"
#include "document/RenderSettings.h"
#include "platform/headless/RecordingCanvas.h"

extern char** environ;

using namespace orvel;
using Clock = std::chrono::steady_clock;

namespace {

double Seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// A field of /proc/self/status in kB ("VmRSS", "VmHWM"), -1 when it cannot be read. These are
// the process's own figures: unlike getrusage's maximum they do not carry over a parent's peak
// across exec.
long StatusKb(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::size_t n = std::strlen(field);
  while (std::getline(in, line)) {
    if (line.compare(0, n, field) == 0 && line.size() > n && line[n] == ':')
      return std::atol(line.c_str() + n + 1);
  }
  return -1;
}

// Sets the peak back to the present size, so the peak read later is the load's (Linux 4.0+;
// in a fresh process the peak is close to the present size anyway).
void ResetPeak() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
}

// Reads the file once through a small buffer, so that the load and the plain read both find
// it in the page cache.
void WarmCache(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> chunk(1 << 20);
  while (in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()))) {
  }
}

// A drawing window with no screen: a tiny canvas it never draws on here.
struct BenchWindow {
  explicit BenchWindow(DrawingLimits limits)
      : render(DefaultRenderSettings()), canvas(1, 1), form(canvas, render, limits, {}) {}
  RenderSettings render;
  RecordingCanvas canvas;
  TChildForm form;
};

void Measure(const std::filesystem::path& path, std::int32_t limit) {
  WarmCache(path);
  const long before = StatusKb("VmRSS");
  ResetPeak();
  BenchWindow bench(DrawingLimits::FromMemory(limit));
  TChildForm& window = bench.form;
  if (!window.FormCreate()) {
    std::printf("cannot allocate a drawing of %d entities\n", limit);
    return;
  }
  const double arraysKb =
      static_cast<double>(window.drawing().SlotCount()) *
      (sizeof(EntityHeader) + sizeof(EntityGeometry) + sizeof(EntityState)) / 1024.0;
  auto t1 = Clock::now();
  const bool loaded = LoadDrawing(window, path, true) != LoadResult::Refused;
  auto t2 = Clock::now();
  const long peak = StatusKb("VmHWM");
  // The plain read comes after the load so that its buffer is not in the load's peak.
  std::vector<std::uint8_t> raw;
  auto t0 = Clock::now();
  ReadWholeFile(path, raw);
  auto t01 = Clock::now();
  const std::size_t fileBytes = raw.size();
  raw = {};
  const std::filesystem::path out = path.string() + ".out";
  auto t3 = Clock::now();
  const bool saved = SaveDrawing(window, out);
  auto t4 = Clock::now();
  std::map<int, long> perKind;
  for (std::int32_t i = 0; i < window.drawing().Count(); ++i) ++perKind[window.drawing().Header(i).Type()];
  std::printf("%s: %zu bytes, loaded %s, saved %s\n", path.c_str(), fileBytes, loaded ? "yes" : "no",
              saved ? "yes" : "no");
  for (auto [kind, n] : perKind) std::printf("  kind %3d: %ld\n", kind, n);
  std::printf("  entities %d, strings %d\n", window.drawing().Count(), window.drawing().PoolCount());
  std::printf("  raw read %.4f s, load %.4f s, save %.4f s\n", Seconds(t0, t01), Seconds(t1, t2),
              Seconds(t3, t4));
  std::printf("ratio load/raw-read %.2f\n", Seconds(t1, t2) / std::max(Seconds(t0, t01), 1e-9));
  std::printf("  memory before %ld kB, peak during the load %ld kB, entity arrays %.0f kB\n", before,
              peak, arraysKb);
  std::printf("ratio load-memory/arrays %.3f\n", (peak - before) / arraysKb);
  std::filesystem::remove(out);
}

void Generate(const std::filesystem::path& path, std::int32_t n) {
  BenchWindow bench(DrawingLimits::FromMemory(n));
  TChildForm& window = bench.form;
  if (!window.FormCreate()) return;
  Drawing& d = window.drawing();
  for (std::int32_t i = 0; d.Count() < n; ++i) {
    const double x = i % 1000, y = i / 1000;
    switch (i % 8) {
      case 0: d.AddLine(false, x, y, x + 1, y + 1); break;
      case 1: d.AddCircle(false, x, y, 0.5); break;
      case 2: d.AddArc(false, x, y, 0.5, 0, 1.5); break;
      case 3: d.AddPoint(false, x, y); break;
      case 4: d.AddSymbol("BOLT.SYM", false, x, y, 0, 1); break;
      case 5: d.AddEllipse(false, {x, y, 0, 2, 1, 0, 6.28}); break;
      case 6: {
        EntityGeometry g;
        g.SetF(0, static_cast<float>(x));
        g.SetI(10, d.AddPoolString("12.5"));
        g.SetI(11, -1);
        g.SetI(12, -1);
        d.AddDimension(kEntityLinearDim, false, g);
        break;
      }
      default: {
        EntityGeometry g;
        g.SetF(3, 3.5f);
        g.SetI(4, d.AddPoolString("\x92\x8d\x8b\x4c note"));
        d.AddText(kEntityNote, false, g);
      }
    }
  }
  SaveDrawing(window, path);
}

// Runs this program on the file in a process of its own and waits for it.
bool MeasureInChild(const std::filesystem::path& path, std::int32_t limit) {
  std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  std::string file = path.string(), limitText = std::to_string(limit);
  char* args[] = {self.data(), file.data(), limitText.data(), nullptr};
  std::fflush(stdout);
  pid_t child = 0;
  if (posix_spawn(&child, self.c_str(), nullptr, nullptr, args, environ) != 0) return false;
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  const bool sized = argc == 3 && std::string(argv[1]) == "--sizes";
  if (argc > 1 && !sized) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(argv[1], ec);
    std::int32_t limit = static_cast<std::int32_t>(std::min<std::uintmax_t>(
        ec ? 320000 : std::max<std::uintmax_t>(320000, size / 20 + 10), 100000000));
    if (argc > 2) limit = std::atoi(argv[2]);
    Measure(argv[1], limit);
    return 0;
  }
  const auto folder = std::filesystem::temp_directory_path();
  const std::int32_t n0 = sized ? std::atoi(argv[2]) : 100000;
  for (std::int32_t n : {n0, 10 * n0}) {
    const auto path = folder / ("dg4_bench_" + std::to_string(::getpid()) + "_" + std::to_string(n) + ".dg4");
    auto t0 = Clock::now();
    Generate(path, n);
    std::printf("generated %d entities in %.3f s\n", n, Seconds(t0, Clock::now()));
    if (!MeasureInChild(path, n + 10)) std::printf("the measuring process failed\n");
    std::filesystem::remove(path);
  }
  return 0;
}
