// panel_nesting_bench: the ordinary DXF import (the viewer panel's reader, then the records into
// a drawing) of a hostile file of a few kilobytes: 40 levels of blocks, each placing the next
// twice, the last holding one line (2^40 lines). The reader's budget is twice the drawing's
// entity limit, as DXF読込み sets it; the import is run for drawings of n = 80 000 and 4n (the
// default limit), the shortest of a few runs each (the machine is shared). Prints per limit the
// seconds (and of them the read's, and the processor's), the panel's records and the process's
// peak memory so far; the last line "ratio panel-nesting-growth V" is the 4n time over four
// times the n time (1 for an import that grows linearly with the limit, whatever the file
// would expand to; the panel's records, some 150 bytes each, outgrow the caches past n). An
// argument gives n instead.
// links: orvel_exchange
// small-size: 4000
#include <sys/resource.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "document/Drawing.h"
#include "exchange/CadPanel.h"
#include "exchange/CadPanelDxf.h"
#include "exchange/PanelImport.h"

using namespace orvel;

namespace {

constexpr int kRepeats = 3;
constexpr int kLevels = 40;

std::string DoublingBlocks() {
  auto insert = [](int level, int x) {
    return "0\nINSERT\n8\n0\n2\nD" + std::to_string(level) + "\n10\n" + std::to_string(x) + "\n20\n0\n";
  };
  std::string text = "0\nSECTION\n2\nBLOCKS\n";
  for (int k = 0; k < kLevels; ++k)
    text += "0\nBLOCK\n2\nD" + std::to_string(k) + "\n10\n0\n20\n0\n" + insert(k + 1, 0) + insert(k + 1, 1) + "0\nENDBLK\n";
  text += "0\nBLOCK\n2\nD" + std::to_string(kLevels) + "\n10\n0\n20\n0\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n0\n21\n1\n0\nENDBLK\n";
  text += "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + insert(0, 0) + "0\nENDSEC\n0\nEOF\n";
  return text;
}

struct Figures {
  double seconds = 0;      // wall clock, the read and the import
  double readSeconds = 0;  // of which the panel's read
  double cpuSeconds = 0;   // this process's processor time, less disturbed by a busy machine
  int records = 0;
  int entities = 0;
};

double CpuSeconds() {
  timespec t{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

Figures ImportBest(const std::string& text, int limit) {
  Figures best;
  for (int r = 0; r < kRepeats; ++r) {
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = CpuSeconds();
    TCADPanel panel;
    panel.ImportRecords = kPanelImportBudget * limit;
    ReadPanelDxfText(panel, text);
    const auto t1 = std::chrono::steady_clock::now();
    Drawing drawing{DrawingLimits{limit, 1000}, DrawingSettings{}};
    drawing.Allocate();
    drawing.Reset();
    ImportLayerTable table;
    {
      const CapacityReportOnce quiet(CapacityReportOnce::Mode::Quiet);
      ImportPanelRecords(drawing, panel, false, PanelImportSettings{}, table);
    }
    const auto t2 = std::chrono::steady_clock::now();
    const double s = std::chrono::duration<double>(t2 - t0).count();
    if (r == 0 || s < best.seconds)
      best = {s, std::chrono::duration<double>(t1 - t0).count(), CpuSeconds() - c0, panel.RecordLength(),
              drawing.Count()};
  }
  return best;
}

long PeakMegabytes() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;
}

}  // namespace

int main(int argc, char** argv) {
  const int n0 = argc > 1 ? std::atoi(argv[1]) : 80'000;
  const std::string text = DoublingBlocks();
  std::printf("file of %zu bytes, %d levels of doubling blocks\n", text.size(), kLevels);
  double small = 0, large = 0;
  for (const int n : {n0, 4 * n0}) {
    const Figures f = ImportBest(text, n);
    std::printf("entity limit %d: %.3f s (read %.3f s; processor %.3f s), %d panel records, %d entities, peak %ld MB\n",
                n, f.seconds, f.readSeconds, f.cpuSeconds, f.records, f.entities, PeakMegabytes());
    (n == n0 ? small : large) = f.seconds;
  }
  std::printf("ratio panel-nesting-growth %.3f\n", large / (4 * small));
  return 0;
}
