// panel_bench: writes ASCII DXF files of 10^5 and 10^6 entities (lines, circles, arcs, texts and
// closed four-vertex polylines on a few layers) into a temporary folder and reads each through
// the viewer panel's reader into a cleared panel, as DXF読込み and the open dialog's preview do,
// the shortest of a few reads (the machine is shared). Prints per file its size, records and
// seconds; the last line "ratio panel-growth V" is the 10^6 time over ten times the 10^5 time
// (1 for a read that grows linearly with the file; the goal is 1.5 or less). An argument n
// writes files of n and 10n entities instead.
// links: orvel_exchange
// small-size: 5000
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "exchange/CadPanel.h"

using namespace orvel;

namespace {

constexpr int kRepeats = 3;

// Five kinds in turn, each a pair-per-line group list as the panel reads it.
void WriteDxf(const std::filesystem::path& path, int entities) {
  std::ofstream out(path, std::ios::binary);
  out << "0\nSECTION\n2\nHEADER\n9\n$EXTMIN\n10\n0.0\n20\n0.0\n0\nENDSEC\n";
  out << "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n";
  for (int l = 0; l < 4; ++l) out << "0\nLAYER\n2\nL" << l << "\n62\n" << l + 1 << "\n6\nCONTINUOUS\n";
  out << "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
  for (int i = 0; i < entities; ++i) {
    const double x = (i % 1000) * 3.0, y = (i / 1000) * 3.0;
    const int layer = i % 4;
    switch (i % 5) {
      case 0:
        out << "0\nLINE\n8\nL" << layer << "\n10\n" << x << "\n20\n" << y << "\n11\n" << x + 2
            << "\n21\n" << y + 1 << "\n";
        break;
      case 1:
        out << "0\nCIRCLE\n8\nL" << layer << "\n10\n" << x << "\n20\n" << y << "\n40\n1.25\n";
        break;
      case 2:
        out << "0\nARC\n8\nL" << layer << "\n10\n" << x << "\n20\n" << y
            << "\n40\n1.5\n50\n30\n51\n200\n";
        break;
      case 3:
        out << "0\nTEXT\n8\nL" << layer << "\n10\n" << x << "\n20\n" << y
            << "\n40\n2.5\n1\nPART-" << i << "\n";
        break;
      default:
        out << "0\nLWPOLYLINE\n8\nL" << layer << "\n90\n4\n70\n1\n10\n" << x << "\n20\n" << y
            << "\n10\n" << x + 2 << "\n20\n" << y << "\n10\n" << x + 2 << "\n20\n" << y + 2
            << "\n10\n" << x << "\n20\n" << y + 2 << "\n";
        break;
    }
  }
  out << "0\nENDSEC\n0\nEOF\n";
}

struct Figures {
  double seconds = 0;     // wall clock: what the user waits for
  double cpuSeconds = 0;  // this process's processor time, less disturbed by a busy machine
  int records = 0;
};

double CpuSeconds() {
  timespec t{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

Figures ReadBest(const std::string& path) {
  Figures best;
  for (int r = 0; r < kRepeats; ++r) {
    TCADPanel panel;
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = CpuSeconds();
    panel.Clear();
    const std::string message = panel.ReadDXF(path);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double c = CpuSeconds() - c0;
    if (!message.empty()) std::printf("message %s\n", message.c_str());
    if (r == 0 || s < best.seconds) best = {s, c, panel.RecordLength()};
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const int n0 = argc > 1 ? std::atoi(argv[1]) : 100'000;
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("orvel_panel_bench_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  double small = 0, large = 0;
  for (const int n : {n0, 10 * n0}) {
    const std::filesystem::path file = folder / ("entities_" + std::to_string(n) + ".dxf");
    WriteDxf(file, n);
    const Figures f = ReadBest(file.string());
    std::printf("file %d entities, %.1f MB: %d records, %.3f s (processor %.3f s)\n", n,
                static_cast<double>(std::filesystem::file_size(file)) / 1e6, f.records, f.seconds,
                f.cpuSeconds);
    (n == n0 ? small : large) = f.seconds;
    std::filesystem::remove(file);
  }
  std::filesystem::remove_all(folder);
  std::printf("ratio panel-growth %.3f\n", large / (10 * small));
  return 0;
}
