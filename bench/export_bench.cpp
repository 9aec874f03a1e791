// links: orvel_output orvel_exchange orvel_document orvel_annotation orvel_platform orvel_platform_headless
// small-size: 2000
// Export benchmark: export_bench IN.DG4 OUTDIR loads the drawing and writes the current page
// (or the drawing) in every output format the program has into OUTDIR, printing the load time
// and each writer's time (the best of three runs, each the whole export the user waits for:
// the file flushed to disk and in place) with the least processor time of its runs and the
// resident memory before and after its runs, then
// "ratio slowest-writer/load VALUE". Without arguments it makes drawings of 10^5 and 10^6
// mixed entities in a temporary folder, measures both, and the last line gives the larger of
// their ratios. A third argument names the one output to write, for profiling a single
// writer; "export_bench --make N OUT.DG4" only makes the generated drawing of N entities, to
// profile a writer on it. Each format is one row of kWriters: a file name and a function that
// writes it. "export_bench N" makes and measures drawings of N and 10N entities instead.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include <time.h>
#include <unistd.h>

#include "document/ChildForm.h"
#include "document/DrawingFile.h"
#include "document/RenderSettings.h"
#include "exchange/BmiFile.h"
#include "exchange/DxfWriter.h"
#include "platform/headless/RecordingCanvas.h"
#include "annotation/SymbolFile.h"
#include "output/PdfExport.h"
#include "output/PlotWriter.h"
#include "platform/AtomicSave.h"
#include "platform/FileBytes.h"
#include "platform/IniFile.h"
#include "platform/Settings.h"
#include "platform/SettingsFile.h"

using namespace orvel;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kGeneratedSizes[] = {100000, 1000000};
// The entity limit of every window the drawings are loaded into, as a program set up for the
// largest drawing has it.
constexpr int kWindowLimit = 1000000;
constexpr int kRuns = 3;

double Seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// Processor time of all the process's threads: a shared machine disturbs it less than the
// wall time, and beside it shows how much of a writer's work other cores took.
double ProcessorSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// The process's resident memory in megabytes (Linux), to see that an export gives back what it
// took once it ends.
double ResidentMegabytes() {
  long pages = 0, resident = 0;
  if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1 << 20);
}

// Plot writers read a definition file; the benchmark writes its own next to the outputs.
bool WritePlot(TChildForm& w, const fs::path& out, const char* definition) {
  const fs::path def = out.parent_path() / "PLOTTER" / (out.filename().string() + ".def");
  fs::create_directories(def.parent_path());
  if (!WriteFileAtomically(def.string(), definition)) return false;
  PlotOptions options;
  options.definitionPath = def.string();
  return PlotPage(w.drawing(), out.string(), false, options);
}

bool WriteHpgl(TChildForm& w, const fs::path& out) {
  return WritePlot(w, out, "#COMMAND=HP-GL\n#GDU=0.025\n#LLT0=LT;\n#LLT1=LT2;\n#CLT0=LT;\n#INIT\nIN;\n#EXIT\nPU;\n");
}

bool WriteGpgl(TChildForm& w, const fs::path& out) {
  return WritePlot(w, out, "#COMMAND=GP-GL\n#GDU=0.1\n#LLT0=L0$\n#LLT1=L1$\n#CLT0=L0$\n#INIT\nH$\n#EXIT\nH$\n");
}

bool WritePdf(TChildForm& w, const fs::path& out) { return ExportDrawingPdf(w.drawing(), out.string()); }

bool WriteBmi121(TChildForm& w, const fs::path& out) {
  SymbolFolder symbols(Settings.SymbolFolder);
  const Drawing& d = w.drawing();
  return WriteBmiV1(d, d.CurrentPage(), out.string(), ExistingFile::Replace, &symbols) == ExportOutcome::Written;
}

bool WriteBmi40(TChildForm& w, const fs::path& out) {
  const Drawing& d = w.drawing();
  return WriteBmiV4(d, d.CurrentPage(), out.string(), ExistingFile::Replace) == ExportOutcome::Written;
}

// The options dialog's initial choice: shapes, dimensions, notes and the frame of the page.
bool WriteDxf(TChildForm& w, const fs::path& out) {
  SymbolFolder symbols(Settings.SymbolFolder);
  TitleFrameFolder titles(Settings.TitleFolder, &ParseValidTitleFrame);
  DxfSources sources;
  sources.symbols = &symbols;
  sources.titleFrames = &titles;
  return WriteDxfFile(w.drawing(), DxfOutOptions{}, sources, out.string(), ExistingFile::Replace) == ExportOutcome::Written;
}

// A drawing window with no screen: a tiny canvas it never draws on here.
struct BenchWindow {
  explicit BenchWindow(DrawingLimits limits)
      : render(DefaultRenderSettings()), canvas(1, 1), form(canvas, render, limits, {}) {}
  RenderSettings render;
  RecordingCanvas canvas;
  TChildForm form;
};

struct Writer {
  const char* file;
  bool (*write)(TChildForm&, const fs::path&);
};

// One row per format; later formats are added here.
constexpr Writer kWriters[] = {
    {"page.hpgl", &WriteHpgl},
    {"page.gpgl", &WriteGpgl},
    {"page.pdf", &WritePdf},
    {"drawing121.bmi", &WriteBmi121},
    {"drawing40.bmi", &WriteBmi40},
    {"drawing.dxf", &WriteDxf},
};

// A machine shop's page spread over an A3 sheet, in the proportions such drawings have: four
// fifths geometry (lines with some centre lines, circles, arcs, an ellipse now and then), 15 % dimensions
// (linear, radius, diameter, angle) and 5 % short notes.
void Generate(TChildForm& w, const fs::path& path, int entities) {
  Drawing& d = w.drawing();
  const char* noteTexts[] = {"M6 \x90\x5B" "12", "C0.5", "4-\x83\xD3" "6 \x83\x4C\x83\x8A", "R3", "\x96\xCA\x8E\xE6 C1"};
  int notes[5];
  for (int k = 0; k < 5; ++k) notes[k] = d.AddPoolString(noteTexts[k]);
  const int values[4] = {d.AddPoolString("120.5"), d.AddPoolString("R15"), d.AddPoolString("\x83\xD3" "30"),
                         d.AddPoolString("45\x81\x8B")};
  auto dimension = [&](int kind, std::initializer_list<float> words, int textWord, int text) {
    EntityGeometry g;
    for (int k = 0; k < 16; ++k) g.SetI(k, -1);
    int k = 0;
    for (float v : words) g.SetF(k++, v);
    g.SetI(textWord, text);
    d.AddDimension(kind, false, g);
  };
  for (int i = 0; d.Count() < entities; ++i) {
    const double x = 10 + (i * 37) % 400, y = 10 + (i * 53) % 280;
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    const int slot = i % 100;
    if (slot < 45 || slot >= 95) {
      const std::int32_t e = d.AddLine(false, x, y, x + 15, y + 7);
      if (slot % 10 == 0) d.Header(e).SetLineType(3);  // centre line
    } else if (slot < 57) {
      d.AddCircle(false, x, y, 3 + i % 7);
    } else if (slot < 74) {
      d.AddArc(false, x, y, 5, 0.3, 2.8);
    } else if (slot < 75) {
      d.AddEllipse(false, {x, y, 0.2, 8, 4, 0, 2 * std::numbers::pi});
    } else if (slot < 84) {
      dimension(kEntityLinearDim, {fx + 10, fy + 8, fx, fy, fx + 20, fy, 0, 1}, 10, values[0]);
    } else if (slot < 86) {
      dimension(kEntityRadiusDim, {fx + 12, fy + 9, fx, fy, 5, 0}, 8, values[1]);
    } else if (slot < 88) {
      dimension(kEntityDiameterDim, {fx + 14, fy + 3, fx, fy, 6}, 8, values[2]);
    } else if (slot < 90) {
      dimension(kEntityAngleDim, {fx + 9, fy + 9, fx, fy, 0, 1.2f, 8, 8}, 10, values[3]);
    } else {
      EntityGeometry g;
      g.SetF(0, fx), g.SetF(1, fy), g.SetF(2, 0), g.SetF(3, 3.2f);
      g.SetI(4, notes[i % 5]);
      d.AddText(kEntityNote, false, g);
    }
  }
  SaveDrawing(w, path);
}

/// Generates the drawing of the given number of entities on an A3 page and saves it as path.
bool MakeDrawing(const fs::path& path, int entities) {
  BenchWindow makerWindow(DrawingLimits::FromMemory(entities));
  TChildForm& maker = makerWindow.form;
  if (entities <= 0 || !maker.FormCreate()) return false;
  maker.drawing().Page(0).paper = kPaperA3;
  maker.drawing().Page(0).orientation = kLandscape;
  Generate(maker, path, entities);
  std::printf("generated %d entities into %s\n", maker.drawing().Count(), path.c_str());
  return true;
}

/// Loads in and writes every output (or only the one named) into outDir; the slowest writer's
/// time over the load's, or a negative value when the drawing cannot be loaded.
double Measure(const fs::path& in, const fs::path& outDir, const std::string& only) {
  const DrawingLimits limits = DrawingLimits::FromMemory(kWindowLimit);
  fs::create_directories(outDir);
  // Each figure is the best of a few runs: the machine is shared, and the best run is the one
  // least disturbed by others. Every load goes into a new window, as opening a drawing does.
  std::unique_ptr<BenchWindow> benchWindow;
  double load = 1e300;
  for (int run = 0; run < kRuns; ++run) {
    benchWindow.reset();
    benchWindow = std::make_unique<BenchWindow>(limits);
    if (!benchWindow->form.FormCreate()) return -1;
    TChildForm& window = benchWindow->form;
    const auto t0 = Clock::now();
    if (LoadDrawing(window, in, true) == LoadResult::Refused) {
      std::fprintf(stderr, "cannot load %s\n", in.c_str());
      return -1;
    }
    load = std::min(load, Seconds(t0, Clock::now()));
  }
  TChildForm& window = benchWindow->form;
  std::printf("load %.3f s (%d entities)\n", load, window.drawing().Count());
  double slowest = 0;
  for (const Writer& w : kWriters) {
    if (!only.empty() && only != w.file) continue;
    const fs::path out = outDir / w.file;
    bool ok = true;
    double s = 1e300, cpu = 1e300;
    const double residentBefore = ResidentMegabytes();
    for (int run = 0; run < kRuns; ++run) {
      const double c = ProcessorSeconds();
      const auto t = Clock::now();
      ok = w.write(window, out) && ok;
      s = std::min(s, Seconds(t, Clock::now()));
      cpu = std::min(cpu, ProcessorSeconds() - c);
    }
    slowest = std::max(slowest, s);
    std::printf("%-16s %.3f s %s %ju bytes, processor %.3f s, resident %.0f -> %.0f MB\n", w.file, s,
                ok ? "ok" : "FAILED", static_cast<std::uintmax_t>(ok && fs::exists(out) ? fs::file_size(out) : 0), cpu,
                residentBefore, ResidentMegabytes());
  }
  const double ratio = load > 0 ? slowest / load : 0.0;
  std::printf("slowest-writer/load %.2f\n", ratio);
  return ratio;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 4) {
    std::fprintf(stderr, "usage: export_bench [N | IN.DG4 OUTDIR [ONE-OUTPUT-FILE-NAME]] | --make N OUT.DG4\n");
    return 2;
  }
  LoadSettings(IniFile{}, "/tmp/", Settings);
  if (argc == 4 && std::string(argv[1]) == "--make") return MakeDrawing(argv[3], std::atoi(argv[2])) ? 0 : 1;
  if (argc >= 3) {
    const double ratio =
        Measure(argv[1], argv[2], argc == 4 ? argv[3] : "");
    if (ratio < 0) return 1;
    std::printf("ratio slowest-writer/load %.2f\n", ratio);
    return 0;
  }
  double worst = 0;
  std::vector<int> sizes(std::begin(kGeneratedSizes), std::end(kGeneratedSizes));
  if (argc == 2) sizes = {std::atoi(argv[1]), 10 * std::atoi(argv[1])};
  // A folder of the process's own: runs side by side must not share their files.
  const fs::path folder = fs::temp_directory_path() / ("export_bench_" + std::to_string(::getpid()));
  for (const int entities : sizes) {
    const fs::path outDir = folder / std::to_string(entities);
    fs::create_directories(outDir);
    const fs::path in = outDir / "generated.DG4";
    if (!MakeDrawing(in, entities)) return 1;
    const double ratio = Measure(in, outDir, "");
    if (ratio < 0) return 1;
    worst = std::max(worst, ratio);
    // The outputs of the larger drawing take much room: each size cleans up after itself.
    fs::remove_all(outDir);
  }
  fs::remove_all(folder);
  std::printf("ratio slowest-writer/load %.2f\n", worst);
  return 0;
}
