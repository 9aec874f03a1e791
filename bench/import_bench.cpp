// import_bench [CASE [N]]: the two DXF imports of files whose size once made them freeze, each
// made at a size n and at 4n and imported into a drawing of the default limit (320,000
// elements): DXF読込み (the viewer panel's reader, then its records into the drawing) and
// DXF救済読込み (the imported-drawing model, then its entities into the drawing). The cases:
// "layers", n layers each holding one line; "blocks", n blocks each placed once; "chain", a
// chain of n blocks each placing the next (both roads stop it at the same depth); "hatch" (the
// rescue road only), a hatch whose boundary has n vertices, with a pattern of a few hundred
// lines across it; "edges", the same over a boundary of n line edges; "ltypes", n line types
// each named by one line and one layer; "styles", n text styles each named by one text;
// "layouts", n layouts each naming its paper space's block record by handle; "dimassoc", n
// dimensions each tied to a line by a DIMASSOC object. Each figure is the median of a few
// imports, each the first of a fresh process (as a user meets it: after the start-up's import
// warm-up).
// Prints per case and road its size, elements and seconds at n and 4n and the ratio of the
// two; the last line "ratio import-growth V" is the largest of those ratios (4 for imports
// that grow linearly). Without arguments each case runs at its own n (4n: 10^5 layers, 40,000
// blocks, a chain 10^5 deep, boundaries of 10^6 vertices and of 10^5 edges, 10^5 line types,
// 80,000 styles, 40,000 layouts, 20,000 associated dimensions); "CASE N" runs that case at N
// and 4N, and "all N" (or N alone) every case, which ends in seconds for a small N.
// links: orvel_exchange orvel_importdwg orvel_document orvel_platform_headless orvel_platform
// small-size: all 200
#include <algorithm>
#include <cctype>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "BenchWindow.h"
#include "document/Drawing.h"
#include "exchange/CadPanel.h"
#include "exchange/ModelImport.h"
#include "exchange/PanelImport.h"
#include "importdwg/ImportWarmUp.h"

using namespace orvel;

namespace {

constexpr int kRepeats = 3;
constexpr std::int32_t kEntityLimit = 320000;

// One group pair per two lines, as DXF writes them.
struct Pairs {
  std::string text;
  Pairs& G(int code, const std::string& value) {
    text += std::to_string(code);
    text += '\n';
    text += value;
    text += '\n';
    return *this;
  }
  Pairs& G(int code, double value) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", value);
    return G(code, std::string(buf));
  }
  Pairs& Line(const std::string& layer, double x, double y) {
    return G(0, "LINE").G(8, layer).G(10, x).G(20, y).G(11, x + 1).G(21, y);
  }
};

std::string Dxf(const std::string& tables, const std::string& blocks, const std::string& entities) {
  std::string text;
  if (!tables.empty()) text += "0\nSECTION\n2\nTABLES\n" + tables + "0\nENDSEC\n";
  text += "0\nSECTION\n2\nBLOCKS\n" + blocks + "0\nENDSEC\n";
  text += "0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n0\nEOF\n";
  return text;
}

std::string Layers(long n) {
  Pairs t, e;
  t.G(0, "TABLE").G(2, "LAYER").G(70, std::to_string(n));
  for (long k = 0; k < n; ++k) {
    const std::string name = "L" + std::to_string(k);
    t.G(0, "LAYER").G(2, name).G(70, "0").G(62, std::to_string(1 + k % 7)).G(6, "CONTINUOUS");
    e.Line(name, double(k % 1000) * 2, double(k / 1000) * 2);
  }
  t.G(0, "ENDTAB");
  return Dxf(t.text, {}, e.text);
}

std::string Blocks(long n) {
  Pairs b, e;
  for (long k = 0; k < n; ++k) {
    const std::string name = "B" + std::to_string(k);
    b.G(0, "BLOCK").G(8, "0").G(2, name).G(70, "0").G(10, 0.0).G(20, 0.0);
    b.Line("0", 0, 0).G(0, "ENDBLK");
    e.G(0, "INSERT").G(8, "0").G(2, name).G(10, double(k % 1000) * 2).G(20, double(k / 1000) * 2);
  }
  return Dxf({}, b.text, e.text);
}

// Each block places the next before it is defined, as a drawing saved outermost first.
std::string Chain(long n) {
  Pairs b, e;
  for (long k = 0; k < n; ++k) {
    b.G(0, "BLOCK").G(8, "0").G(2, "C" + std::to_string(k)).G(70, "0").G(10, 0.0).G(20, 0.0);
    b.Line("0", 0, 0);
    if (k + 1 < n) b.G(0, "INSERT").G(8, "0").G(2, "C" + std::to_string(k + 1)).G(10, 0.0).G(20, 1.0);
    b.G(0, "ENDBLK");
  }
  e.G(0, "INSERT").G(8, "0").G(2, "C0").G(10, 0.0).G(20, 0.0);
  return Dxf({}, b.text, e.text);
}

// A hatch over a comb of n vertices (one polyline path), 300 pattern lines across it, and a
// line beside it so that the import has something to take.
std::string Hatch(long n) {
  Pairs e;
  const long teeth = std::max(n / 2, 2L);
  const double width = 300;
  e.G(0, "HATCH").G(8, "0").G(10, 0.0).G(20, 0.0).G(30, 0.0).G(2, "ANSI31").G(70, "0")
      .G(71, "0").G(91, "1").G(92, "2").G(72, "0").G(73, "1").G(93, std::to_string(2 * teeth));
  for (long k = 0; k < teeth; ++k) {
    const double x = width * double(k) / double(teeth - 1);
    e.G(10, x).G(20, k % 2 == 0 ? 0.0 : 1.0).G(10, x).G(20, 100.0);
  }
  e.G(97, "0").G(75, "0").G(76, "1").G(52, 0.0).G(41, 1.0).G(77, "0").G(78, "1");
  e.G(53, 45.0).G(43, 0.0).G(44, 0.0).G(45, -0.7).G(46, 0.7).G(79, "0");
  e.Line("0", -10, -10);
  return Dxf({}, {}, e.text);
}

// The same over a boundary of n line edges, as many drawings write their paths.
std::string HatchEdges(long n) {
  Pairs e;
  const long teeth = std::max(n / 2, 2L);
  const double width = 300;
  e.G(0, "HATCH").G(8, "0").G(10, 0.0).G(20, 0.0).G(30, 0.0).G(2, "ANSI31").G(70, "0")
      .G(71, "0").G(91, "1").G(92, "1").G(93, std::to_string(2 * teeth));
  auto x = [&](long k) { return width * double(k % teeth) / double(teeth - 1); };
  for (long k = 0; k < teeth; ++k) {
    const double low = k % 2 == 0 ? 0.0 : 1.0;
    const double nextLow = (k + 1) % 2 == 0 ? 0.0 : 1.0;
    e.G(72, "1").G(10, x(k)).G(20, low).G(11, x(k)).G(21, 100.0);
    if (k + 1 < teeth) e.G(72, "1").G(10, x(k)).G(20, 100.0).G(11, x(k + 1)).G(21, nextLow);
    else e.G(72, "1").G(10, x(k)).G(20, 100.0).G(11, 0.0).G(21, 0.0);
  }
  e.G(97, "0").G(75, "0").G(76, "1").G(52, 0.0).G(41, 1.0).G(77, "0").G(78, "1");
  e.G(53, 45.0).G(43, 0.0).G(44, 0.0).G(45, -0.7).G(46, 0.7).G(79, "0");
  e.Line("0", -10, -10);
  return Dxf({}, {}, e.text);
}

// n line types, each named by one line (and its layer by one layer of its own).
std::string LineTypes(long n) {
  Pairs t, l, e;
  t.G(0, "TABLE").G(2, "LTYPE").G(70, std::to_string(n));
  l.G(0, "TABLE").G(2, "LAYER").G(70, std::to_string(n));
  for (long k = 0; k < n; ++k) {
    const std::string name = "T" + std::to_string(k);
    t.G(0, "LTYPE")
        .G(2, name)
        .G(70, "0")
        .G(3, "dashes")
        .G(72, "65")
        .G(73, "2")
        .G(40, 1.5)
        .G(49, 1.0)
        .G(49, -0.5);
    l.G(0, "LAYER").G(2, "L" + std::to_string(k)).G(70, "0").G(62, "7").G(6, name);
    e.G(0, "LINE")
        .G(8, "L" + std::to_string(k))
        .G(6, name)
        .G(10, double(k % 1000) * 2)
        .G(20, double(k / 1000) * 2)
        .G(11, double(k % 1000) * 2 + 1)
        .G(21, double(k / 1000) * 2);
  }
  t.G(0, "ENDTAB");
  l.G(0, "ENDTAB");
  return Dxf(t.text + l.text, {}, e.text);
}

// n text styles, each named by one text.
std::string Styles(long n) {
  Pairs t, e;
  t.G(0, "TABLE").G(2, "STYLE").G(70, std::to_string(n));
  for (long k = 0; k < n; ++k) {
    const std::string name = "S" + std::to_string(k);
    t.G(0, "STYLE")
        .G(2, name)
        .G(70, "0")
        .G(40, 0.0)
        .G(41, 1.0)
        .G(50, 0.0)
        .G(71, "0")
        .G(42, 2.5)
        .G(3, "txt")
        .G(4, "");
    e.G(0, "TEXT")
        .G(8, "0")
        .G(7, name)
        .G(10, double(k % 1000) * 4)
        .G(20, double(k / 1000) * 4)
        .G(40, 2.5)
        .G(1, "A");
  }
  t.G(0, "ENDTAB");
  return Dxf(t.text, {}, e.text);
}

// n layouts, each naming its paper space's block record by handle, with n block records and
// their n paper-space blocks of a line each; a line in model space.
std::string Layouts(long n) {
  Pairs t, b, o, e;
  t.G(0, "TABLE").G(2, "BLOCK_RECORD").G(70, std::to_string(n));
  o.G(0, "SECTION").G(2, "OBJECTS");
  for (long k = 0; k < n; ++k) {
    char handle[24];
    std::snprintf(handle, sizeof handle, "%lX", 0x100 + k);
    const std::string name = "*Paper_Space" + std::to_string(k);
    t.G(0, "BLOCK_RECORD").G(5, handle).G(2, name);
    b.G(0, "BLOCK").G(8, "0").G(2, name).G(70, "0").G(10, 0.0).G(20, 0.0);
    b.Line("0", 0, 0).G(0, "ENDBLK");
    o.G(0, "LAYOUT")
        .G(1, "Layout" + std::to_string(k))
        .G(70, "1")
        .G(71, std::to_string(k + 1))
        .G(330, handle);
  }
  t.G(0, "ENDTAB");
  o.G(0, "ENDSEC");
  e.Line("0", 0, 0);
  std::string text = Dxf(t.text, b.text, e.text);
  text.insert(text.size() - std::string("0\nEOF\n").size(), o.text);
  return text;
}

// n dimensions, each tied to a line of its own by a DIMASSOC object.
std::string DimAssoc(long n) {
  Pairs e, o;
  o.G(0, "SECTION").G(2, "OBJECTS");
  for (long k = 0; k < n; ++k) {
    char dim[24], line[24];
    std::snprintf(dim, sizeof dim, "%lX", 0x100 + 2 * k);
    std::snprintf(line, sizeof line, "%lX", 0x101 + 2 * k);
    const double x = double(k % 1000) * 4, y = double(k / 1000) * 4;
    e.G(0, "LINE").G(5, line).G(8, "0").G(10, x).G(20, y).G(11, x + 3).G(21, y);
    e.G(0, "DIMENSION")
        .G(5, dim)
        .G(8, "0")
        .G(70, "0")
        .G(10, x)
        .G(20, y + 1)
        .G(13, x)
        .G(23, y)
        .G(14, x + 3)
        .G(24, y);
    o.G(0, "DIMASSOC").G(330, dim).G(331, line);
  }
  o.G(0, "ENDSEC");
  std::string text = Dxf({}, {}, e.text);
  text.insert(text.size() - std::string("0\nEOF\n").size(), o.text);
  return text;
}

struct Case {
  const char* name;
  long n;
  std::string (*make)(long);
  bool panel;  // the ordinary road takes it too
};
const Case kCases[] = {{"layers", 25'000, Layers, true},     {"blocks", 10'000, Blocks, true},
                       {"chain", 25'000, Chain, true},       {"hatch", 250'000, Hatch, false},
                       {"edges", 25'000, HatchEdges, false}, {"ltypes", 25'000, LineTypes, true},
                       {"styles", 20'000, Styles, true},     {"layouts", 10'000, Layouts, true},
                       {"dimassoc", 5'000, DimAssoc, true}};

struct Run {
  double seconds = -1;
  std::int32_t elements = 0;
  std::size_t bytes = 0;
};

// "--one CASE ROAD N": one import of that file in this process, for the parent to time.
constexpr const char* kOneOption = "--one";

// One import into a fresh drawing, as a user meets it: the first of its process (a warm
// process reuses the memory a large file's import freed, and would flatter the larger size).
Run ImportOnce(const Case& c, bool ordinary, long n) {
  const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("orvel_import_bench_" + std::to_string(::getpid()) + ".dxf");
  const std::string text = c.make(n);
  std::ofstream(path, std::ios::binary) << text;
  Run run;
  run.bytes = text.size();
  if (ordinary) {
    Drawing drawing(DrawingLimits::FromMemory(kEntityLimit));
    if (drawing.Allocate()) {
      TCADPanel panel;
      const auto t0 = std::chrono::steady_clock::now();
      // As DXF読込み sets the reader's budget.
      panel.ImportRecords =
          int(std::min<long long>(std::int64_t{kPanelImportBudget} * kEntityLimit, INT_MAX));
      panel.ReadDXF(path.string());
      ImportPanelRecords(drawing, panel, false, PanelImportSettings{});
      run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      run.elements = drawing.Count();
    }
  } else {
    // What the program's start sets up once its window is shown (fonts, code pages, the
    // reader's tables), which a user who opens a file after the window has appeared finds done.
    WarmUpImports();
    MainWindowLink link;
    BenchWindow w(link, DrawingLimits::FromMemory(kEntityLimit));
    if (w.Create()) {
      const auto t0 = std::chrono::steady_clock::now();
      ImportWithDrawingModel(w.form, path.string(), false);
      run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      run.elements = w.form.drawing().Count();
    }
  }
  std::filesystem::remove(path);
  return run;
}

// The median of kRepeats imports, each by a fresh process; seconds negative when one failed.
Run MedianImport(const Case& c, bool ordinary, long n) {
  char self[4096];
  const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return {};
  self[length] = 0;
  const std::string command = "'" + std::string(self) + "' " + kOneOption + " " + c.name + " " +
                              (ordinary ? "ordinary" : "rescue") + " " + std::to_string(n);
  std::vector<Run> runs;
  for (int i = 0; i < kRepeats; ++i) {
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return {};
    Run r;
    if (std::fscanf(pipe, "%lf %d %zu", &r.seconds, &r.elements, &r.bytes) != 3) r.seconds = -1;
    if (::pclose(pipe) != 0 || r.seconds < 0) return {};
    runs.push_back(r);
  }
  std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.seconds < b.seconds; });
  return runs[runs.size() / 2];
}

// Runs the case at n and 4n on each road it takes; the largest ratio of the two times.
double Measure(const Case& c, long n) {
  double worst = 0;
  for (const bool ordinary : {true, false}) {
    if (ordinary && !c.panel) continue;
    const char* road = ordinary ? "ordinary" : "rescue";
    double seconds[2] = {};
    for (int k = 0; k < 2; ++k) {
      const long size = k == 0 ? n : 4 * n;
      const Run r = MedianImport(c, ordinary, size);
      seconds[k] = r.seconds;
      std::printf("%-7s %-8s n %8ld  %10zu bytes  %7d elements  %.3f s\n", c.name, road, size,
                  r.bytes, r.elements, r.seconds);
    }
    if (seconds[0] > 0 && seconds[1] > 0) {
      const double ratio = seconds[1] / seconds[0];
      std::printf("ratio %s-%s-4n/n %.2f\n", c.name, road, ratio);
      worst = std::max(worst, ratio);
    }
  }
  return worst;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == kOneOption) {
    for (const Case& c : kCases)
      if (c.name == std::string(argv[2])) {
        const Run r = ImportOnce(c, std::string(argv[3]) == "ordinary",
                                 std::strtol(argv[4], nullptr, 10));
        std::printf("%.6f %d %zu\n", r.seconds, r.elements, r.bytes);
        return r.seconds < 0 ? 1 : 0;
      }
    return 2;
  }
  std::string only = argc > 1 ? argv[1] : "all";
  long onlyN = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 0;
  // A size alone runs every case at it.
  if (argc == 2 && !only.empty() && std::isdigit(static_cast<unsigned char>(only[0]))) {
    onlyN = std::strtol(argv[1], nullptr, 10);
    only = "all";
  }
  double worst = 0;
  bool any = false;
  for (const Case& c : kCases) {
    if (only != "all" && only != c.name) continue;
    any = true;
    worst = std::max(worst, Measure(c, onlyN > 0 ? onlyN : c.n));
  }
  if (!any) {
    std::fprintf(stderr,
                 "usage: import_bench "
                 "[layers|blocks|chain|hatch|edges|ltypes|styles|layouts|dimassoc|all [N] | N]\n");
    return 2;
  }
  std::printf("ratio import-growth %.2f\n", worst);
  return 0;
}
