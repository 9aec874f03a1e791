// rescue_bench: DXF救済読込み (the import through the imported-drawing model) of files that
// once froze it or grew out of proportion, each made at a size n and at 4n and imported into a
// drawing of the default limit (320,000 elements), the median of a few imports each the first
// of a fresh process (as a user meets it): a TEXT of n "\U+" escapes, a SPLINE of n control
// points, a tree of block references of n lines (two references a block) and a grid of block
// references (MINSERT) of n copies, a style table of n styles each naming a font of its own,
// n image definitions, n images each of a definition of its own, n texts each of a style
// of its own drawn with SHX fonts, n texts each of a style naming a TrueType file of its own
// (none of them installed), one MTEXT switching to n face names, and one block reference
// carrying n attributes of a block with n attribute definitions.
// Prints per file its size, seconds and peak memory at n and 4n and the ratio of the seconds;
// for the files of missing faces also the ratio of their memory ("ratio faces-memory V", 1 when
// every missing face shares one fallback). The last line "ratio rescue-growth V" is the largest
// of the ratios of seconds (4 for imports that grow linearly; the goal is 5 or less). An
// argument D makes every file at n / D and 4n / D instead.
// links: orvel_exchange orvel_importdwg orvel_document orvel_platform_headless orvel_platform
// small-size: 32
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include "../tests/importmodel/DxfTestSupport.h"
#include "BenchWindow.h"
#include "exchange/ModelImport.h"
#include "importtext/ImportGeometry.h"
#include "platform/headless/RecordingCanvas.h"

using namespace orvel;

namespace {

constexpr int kRepeats = 3;
// "--one NAME N": one import of that file in this process, for the parent to time.
constexpr const char* kOneOption = "--one";

using Pairs = test::Dxf;

std::string Dxf(const Pairs& blocks, const Pairs& entities) {
  return Pairs().Section("BLOCKS").Text() + blocks.Text() + Pairs().EndSection().Text() +
         Pairs().Section("ENTITIES").Text() + entities.Text() + Pairs().EndSection().Eof().Text();
}

std::string Escapes(long n) {
  std::string text;
  for (long i = 0; i < n; ++i) text += "\\U+0041";
  Pairs e;
  e.G(0, "TEXT").G(8, "0").G(10, 0.0).G(20, 0.0).G(40, 2.5).G(1, text);
  return Dxf({}, e);
}

std::string Spline(long n) {
  Pairs e;
  e.G(0, "SPLINE").G(8, "0").G(70, "8").G(71, "3").G(72, std::to_string(n + 4))
      .G(73, std::to_string(n));
  for (long k = 0; k < n + 4; ++k) e.G(40, double(std::clamp(k - 3, 0L, n - 3)));
  for (long k = 0; k < n; ++k) e.G(10, double(k)).G(20, double(k % 7)).G(30, 0.0);
  // A line, so that the import has something to take.
  e.G(0, "LINE").G(8, "0").G(10, 0.0).G(20, -1.0).G(11, 1.0).G(21, -1.0);
  return Dxf({}, e);
}

// Levels of blocks, each placing the next twice; the last holds a line: 2^levels lines.
std::string Tree(long n) {
  int levels = 0;
  while ((1L << levels) < n) ++levels;
  Pairs b;
  for (int k = 0; k <= levels; ++k) {
    b.G(0, "BLOCK").G(8, "0").G(2, "B" + std::to_string(k)).G(10, 0.0).G(20, 0.0);
    if (k == levels) b.G(0, "LINE").G(8, "0").G(10, 0.0).G(20, 0.0).G(11, 0.5).G(21, 0.5);
    for (int j = 0; k < levels && j < 2; ++j)
      b.G(0, "INSERT").G(8, "0").G(2, "B" + std::to_string(k + 1))
          .G(10, double(j) * double(1L << (levels - k))).G(20, 0.0);
    b.G(0, "ENDBLK");
  }
  Pairs e;
  e.G(0, "INSERT").G(8, "0").G(2, "B0").G(10, 0.0).G(20, 0.0);
  return Dxf(b, e);
}

// A grid of n copies (a square of them) of a block of one line.
std::string Grid(long n) {
  long side = 1;
  while (side * side < n) ++side;
  Pairs b;
  b.G(0, "BLOCK").G(8, "0").G(2, "L").G(10, 0.0).G(20, 0.0);
  b.G(0, "LINE").G(8, "0").G(10, 0.0).G(20, 0.0).G(11, 1.0).G(21, 0.0).G(0, "ENDBLK");
  Pairs e;
  e.G(0, "INSERT").G(8, "0").G(2, "L").G(10, 0.0).G(20, 0.0).G(50, 30.0)
      .G(70, std::to_string(side)).G(71, std::to_string(side)).G(44, 2.0).G(45, 2.0);
  return Dxf(b, e);
}

// The tables section of n text styles S0, S1 ..., each naming a font file of its own (none of
// them there) with that extension.
Pairs StyleTable(long n, const std::string& extension = ".shx") {
  Pairs t;
  t.Section("TABLES").G(0, "TABLE").G(2, "STYLE");
  for (long k = 0; k < n; ++k)
    t.G(0, "STYLE").G(2, "S" + std::to_string(k)).G(70, "0").G(3, "f" + std::to_string(k) + extension);
  t.G(0, "ENDTAB").EndSection();
  return t;
}

// n text styles, each naming a font file of its own, and a line.
std::string Styles(long n) {
  const Pairs t = StyleTable(n);
  Pairs e;
  e.G(0, "LINE").G(8, "0").G(10, 0.0).G(20, 0.0).G(11, 1.0).G(21, 0.0);
  return t.Text() + Dxf({}, e);
}

// n image definitions without a file, and a line.
std::string ImageDefs(long n) {
  Pairs e;
  e.G(0, "LINE").G(8, "0").G(10, 0.0).G(20, 0.0).G(11, 1.0).G(21, 0.0);
  Pairs o;
  o.Section("OBJECTS");
  for (long k = 0; k < n; ++k) o.G(0, "IMAGEDEF").G(5, std::to_string(k + 100)).G(10, 1.0).G(20, 1.0);
  o.EndSection();
  std::string text = Dxf({}, e);
  // The objects go before the end of the file.
  text.insert(text.rfind("0\nEOF"), o.Text());
  return text;
}

// n image definitions without a file and n images, each of its own definition.
std::string Images(long n) {
  Pairs e, o;
  o.Section("OBJECTS");
  for (long k = 0; k < n; ++k) {
    const std::string handle = std::to_string(k + 100);
    e.G(0, "IMAGE").G(8, "0").G(10, double(k)).G(20, 0.0).G(11, 1.0).G(21, 0.0).G(12, 0.0)
        .G(22, 1.0).G(13, 1.0).G(23, 1.0).G(340, handle);
    o.G(0, "IMAGEDEF").G(5, handle).G(10, 1.0).G(20, 1.0);
  }
  o.EndSection();
  std::string text = Dxf({}, e);
  text.insert(text.rfind("0\nEOF"), o.Text());
  return text;
}

// n styles, each naming a font file of its own (none of them there), and n texts, each of a
// style of its own.
std::string StyleTexts(long n, const std::string& extension) {
  const Pairs t = StyleTable(n, extension);
  Pairs e;
  for (long k = 0; k < n; ++k)
    e.G(0, "TEXT").G(8, "0").G(7, "S" + std::to_string(k)).G(10, double(k)).G(20, 0.0)
        .G(40, 1.0).G(1, "A");
  return t.Text() + Dxf({}, e);
}

// n texts each of a style of its own, whose font is a TrueType file of its own (none of them
// installed).
std::string FaceTexts(long n) { return StyleTexts(n, ".ttf"); }

// One MTEXT whose runs switch to n face names, none of them installed.
std::string MTextFaces(long n) {
  std::string text;
  for (long k = 0; k < n; ++k) text += "{\\fFace" + std::to_string(k) + "|b0|i0;A}";
  Pairs e;
  e.G(0, "MTEXT").G(8, "0").G(10, 0.0).G(20, 0.0).G(40, 1.0).G(41, 1e9).G(1, text);
  return Dxf({}, e);
}

// One block reference carrying n attributes of a block with n attribute definitions.
std::string Attributes(long n) {
  Pairs b;
  b.G(0, "BLOCK").G(8, "0").G(2, "A").G(70, "2").G(10, 0.0).G(20, 0.0);
  b.G(0, "LINE").G(8, "0").G(10, 0.0).G(20, 0.0).G(11, 1.0).G(21, 0.0);
  for (long k = 0; k < n; ++k)
    b.G(0, "ATTDEF").G(8, "0").G(10, 0.0).G(20, double(k)).G(40, 1.0).G(1, "")
        .G(2, "T" + std::to_string(k)).G(70, "0");
  b.G(0, "ENDBLK");
  Pairs e;
  e.G(0, "INSERT").G(8, "0").G(66, "1").G(2, "A").G(10, 0.0).G(20, 0.0);
  for (long k = 0; k < n; ++k)
    e.G(0, "ATTRIB").G(8, "0").G(10, 1.0).G(20, double(k)).G(40, 1.0).G(1, "v")
        .G(2, "T" + std::to_string(k)).G(70, "0");
  e.G(0, "SEQEND").G(8, "0");
  return Dxf(b, e);
}

struct Case {
  const char* name;
  long n;
  std::string (*make)(long);
  // Read as a picture and drawn once, where the import into a drawing never looks its
  // images' pictures and its texts' SHX styles up; texts drawn with SHX fonts.
  bool drawn = false;
  // Its peak memory is compared between n and 4n.
  bool memory = false;
};
const Case kCases[] = {{"escapes", 50'000, Escapes},
                       {"spline", 250'000, Spline},
                       {"tree", 1L << 16, Tree},
                       {"grid", 1L << 16, Grid},
                       {"styles", 20'000, Styles},
                       {"imagedefs", 50'000, ImageDefs},
                       {"images", 20'000, Images, true},
                       {"texts", 20'000, [](long n) { return StyleTexts(n, ".shx"); }, true},
                       {"faces", 2'000, FaceTexts, false, true},
                       {"mfaces", 2'000, MTextFaces, false, true},
                       {"attribs", 16'000, Attributes}};

// The process's peak resident memory in MB.
double PeakMegabytes() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_maxrss) / 1024.0;
}

// The file read as a picture and drawn once. Prints "SECONDS CALLS BYTES": the calls the
// drawing made on the canvas, and the peak memory in MB.
int DrawOnce(const std::string& text) {
  bUseSHXFonts = true;
  const auto t0 = std::chrono::steady_clock::now();
  auto image = test::LoadDxf(text);
  RecordingCanvas canvas(1000, 1000);
  image->Draw(canvas, {0, 0, 1000, 1000});
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::printf("%.6f %zu %zu %.1f\n", s, canvas.Calls().size(), text.size(), PeakMegabytes());
  return canvas.Calls().empty() ? 1 : 0;
}

// One import of the file into a fresh drawing, as a user meets it: the first of the process
// (a warm process reuses the memory a large file's import freed). Prints "SECONDS ELEMENTS
// BYTES MB", MB the peak memory.
int ImportOnce(const std::string& name, long n) {
  MainWindowLink link;
  const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("orvel_rescue_bench_" + std::to_string(::getpid()) + ".dxf");
  std::string text;
  for (const Case& c : kCases) {
    if (name != c.name) continue;
    text = c.make(n);
    if (c.drawn) return DrawOnce(text);
  }
  std::ofstream(path, std::ios::binary) << text;
  BenchWindow w(link, DrawingLimits::FromMemory(320000));
  if (text.empty() || !w.Create()) return 1;
  const auto t0 = std::chrono::steady_clock::now();
  const std::string message = ImportWithDrawingModel(w.form, path.string(), false);
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::filesystem::remove(path);
  std::printf("%.6f %d %zu %.1f\n", s, w.form.drawing().Count(), text.size(), PeakMegabytes());
  return w.form.drawing().Count() > 0 ? 0 : 1;
}

// The median of kRepeats imports, each by a fresh process, and the largest peak memory of
// them; negative when one failed.
double ImportSeconds(const std::string& name, long n, int& elements, std::size_t& bytes,
                     double& megabytes) {
  char self[4096];
  const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return -1;
  self[length] = 0;
  const std::string command =
      "'" + std::string(self) + "' " + kOneOption + " " + name + " " + std::to_string(n);
  std::vector<double> runs;
  for (int i = 0; i < kRepeats; ++i) {
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return -1;
    double seconds = -1, peak = 0;
    if (std::fscanf(pipe, "%lf %d %zu %lf", &seconds, &elements, &bytes, &peak) != 4) seconds = -1;
    megabytes = i == 0 ? peak : std::max(megabytes, peak);
    if (::pclose(pipe) != 0 || seconds < 0) return -1;
    runs.push_back(seconds);
  }
  std::nth_element(runs.begin(), runs.begin() + kRepeats / 2, runs.end());
  return runs[kRepeats / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == kOneOption)
    return ImportOnce(argv[2], std::strtol(argv[3], nullptr, 10));
  const long divisor = argc == 2 ? std::max(1L, std::strtol(argv[1], nullptr, 10)) : 1;
  double worst = 0, worstMemory = 0;
  for (const Case& c : kCases) {
    double seconds[2] = {}, megabytes[2] = {};
    for (int k = 0; k < 2; ++k) {
      const long n = (k == 0 ? c.n : 4 * c.n) / divisor;
      int elements = 0;
      std::size_t bytes = 0;
      seconds[k] = ImportSeconds(c.name, n, elements, bytes, megabytes[k]);
      std::printf("%-8s n %8ld  %9zu bytes  %7d elements  %.3f s  %.1f MB\n", c.name, n, bytes,
                  elements, seconds[k], megabytes[k]);
    }
    if (c.memory && megabytes[0] > 0 && megabytes[1] > 0) {
      const double ratio = megabytes[1] / megabytes[0];
      std::printf("ratio %s-memory-4n/n %.2f\n", c.name, ratio);
      worstMemory = std::max(worstMemory, ratio);
    }
    if (seconds[0] > 0 && seconds[1] > 0) {
      const double ratio = seconds[1] / seconds[0];
      std::printf("ratio %s-4n/n %.2f\n", c.name, ratio);
      worst = std::max(worst, ratio);
    }
  }
  std::printf("ratio faces-memory %.2f\n", worstMemory);
  std::printf("ratio rescue-growth %.2f\n", worst);
  return 0;
}
