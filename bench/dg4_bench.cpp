// links: orvel_document
// Drawing-file benchmark. With a file argument: loads FILE, saves it to FILE.out, prints the
// entity count per kind, the load and save times and the ratio of the load time to a plain
// read of the same bytes. Without one: generates drawings of 10^5 and 10^6 mixed entities with
// strings, saves and loads each the same way, and prints the peak memory.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "document/ChildForm.h"
#include "document/DrawingFile.h"

using namespace orvel;
using Clock = std::chrono::steady_clock;

namespace {

double Seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

long PeakMemoryKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

void Measure(const std::filesystem::path& path, std::int32_t limit) {
  TChildForm window(DrawingLimits::FromMemory(limit), {});
  if (!window.FormCreate()) {
    std::printf("cannot allocate a drawing of %d entities\n", limit);
    return;
  }
  auto t0 = Clock::now();
  std::vector<std::uint8_t> raw;
  ReadWholeFile(path, raw);
  auto t1 = Clock::now();
  const bool loaded = LoadDrawing(window, path, true) != LoadResult::Refused;
  auto t2 = Clock::now();
  const std::filesystem::path out = path.string() + ".out";
  const bool saved = SaveDrawing(window, out);
  auto t3 = Clock::now();
  std::map<int, long> perKind;
  for (std::int32_t i = 0; i < window.drawing().Count(); ++i) ++perKind[window.drawing().Header(i).Type()];
  std::printf("%s: %zu bytes, loaded %s, saved %s\n", path.c_str(), raw.size(), loaded ? "yes" : "no",
              saved ? "yes" : "no");
  for (auto [kind, n] : perKind) std::printf("  kind %3d: %ld\n", kind, n);
  std::printf("  entities %d, strings %d\n", window.drawing().Count(), window.drawing().PoolCount());
  std::printf("  raw read %.4f s, load %.4f s, save %.4f s\n", Seconds(t0, t1), Seconds(t1, t2), Seconds(t2, t3));
  std::printf("ratio load/raw-read %.2f\n", Seconds(t1, t2) / std::max(Seconds(t0, t1), 1e-9));
}

void Generate(const std::filesystem::path& path, std::int32_t n) {
  TChildForm window(DrawingLimits::FromMemory(n), {});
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

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(argv[1], ec);
    const std::int32_t limit = static_cast<std::int32_t>(std::min<std::uintmax_t>(
        ec ? 320000 : std::max<std::uintmax_t>(320000, size / 20 + 10), 100000000));
    Measure(argv[1], limit);
    return 0;
  }
  const auto folder = std::filesystem::temp_directory_path();
  for (std::int32_t n : {100000, 1000000}) {
    const auto path = folder / ("dg4_bench_" + std::to_string(n) + ".dg4");
    auto t0 = Clock::now();
    Generate(path, n);
    std::printf("generated %d entities in %.3f s\n", n, Seconds(t0, Clock::now()));
    Measure(path, n + 10);
    std::printf("  peak memory %ld kB\n", PeakMemoryKb());
    std::filesystem::remove(path);
    std::filesystem::remove(path.string() + ".out");
  }
  return 0;
}
