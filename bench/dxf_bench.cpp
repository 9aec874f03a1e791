// dxf_bench FILE...: reads each DXF file with the imported-drawing model, with ezdxf
// (ezdxf.readfile, timed inside the same Python process for all files) and with dxflib (a
// callback parser that builds nothing), and prints per file its model-space entity counts
// and the three read times, each the shortest of five reads (the machine is shared). The
// model's read is also timed as a user meets it, the first read of a fresh process (the
// program started again for each file, "time ours-cold", the median of five such starts). The
// child does what the program's start does before a file can be opened, and no more, before
// its clock starts: it loads the desktop's font configuration (as the toolkit does) and runs
// the import warm-up the program starts once its main window is shown (importdwg/
// ImportWarmUp.h), waiting for its whole end, as a user who opens a file after the window has
// appeared meets it. Then "ratio ours-cold/ours"
// (near 1 is good), "ratio ours/dxflib" (smaller is better) and "ratio ezdxf/ours" (larger
// is better) over all files.
// links: orvel_importdwg orvel_importmodel dxflib fontconfig
// small-size: $ORVEL_TESTDATA/acs_sample_AC1009_ascii.dxf
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>
#include <fontconfig/fontconfig.h>

#include "../tools/dxfcorpus/CorpusCheck.cpp"
#include "importdwg/ImportWarmUp.h"

using namespace orvel;

namespace {

// dxflib calls back per entity; counting is all it does.
class Counter : public DL_CreationAdapter {
 public:
  long entities = 0;
  void addLine(const DL_LineData&) override { ++entities; }
  void addArc(const DL_ArcData&) override { ++entities; }
  void addCircle(const DL_CircleData&) override { ++entities; }
  void addPolyline(const DL_PolylineData&) override { ++entities; }
  void addText(const DL_TextData&) override { ++entities; }
  void addInsert(const DL_InsertData&) override { ++entities; }
};

constexpr int kRepeats = 5;
constexpr const char* kColdOption = "--cold";
// "--loop N FILE...": only reads the files N times each, for a profiler.
constexpr const char* kLoopOption = "--loop";

// The seconds of one read in a fresh process, the median of kRepeats: this program started
// again with kColdOption, which reads the file once and prints the time (a fresh process
// cannot be read five times, and the shortest of a shared machine's starts would flatter it).
// Negative when that failed.
double ColdSeconds(const std::string& path) {
  char self[4096];
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return -1;
  self[n] = 0;
  const std::string command = "'" + std::string(self) + "' " + kColdOption + " '" + path + "'";
  std::vector<double> runs;
  for (int i = 0; i < kRepeats; ++i) {
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return -1;
    double seconds = -1;
    if (std::fscanf(pipe, "%lf", &seconds) != 1) seconds = -1;
    ::pclose(pipe);
    if (seconds < 0) return -1;
    runs.push_back(seconds);
  }
  std::nth_element(runs.begin(), runs.begin() + kRepeats / 2, runs.end());
  return runs[kRepeats / 2];
}

double DxflibSeconds(const std::string& path) {
  double best = 0;
  for (int i = 0; i < kRepeats; ++i) {
    Counter counter;
    DL_Dxf dxf;
    const auto t0 = std::chrono::steady_clock::now();
    dxf.in(path, &counter);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (i == 0 || s < best) best = s;
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == kColdOption) {
    // What the program's start does before the first open: its toolkit's font database, then
    // the import warm-up once the window is shown, which a user opening a file after the window
    // has appeared finds ended.
    FcInit();
    ImportWarmUp warmUp;
    warmUp.Wait();
    std::printf("%.6f\n", ReadWithModel(argv[2], 1).seconds);
    return 0;
  }
  if (argc >= 4 && std::string(argv[1]) == kLoopOption) {
    const int n = std::atoi(argv[2]);
    double total = 0;
    for (int i = 3; i < argc; ++i) total += ReadWithModel(argv[i], n).seconds;
    std::printf("shortest reads %.6f\n", total);
    return 0;
  }
  const std::vector<std::string> files = DxfFilesOfArguments(argc, argv);
  if (files.empty()) {
    std::fprintf(stderr, "usage: dxf_bench FILE|FOLDER...\n");
    return 2;
  }
  // As ezdxf is imported before its clock starts, the program-wide font tables are set up
  // before ours: one small drawing with a text is read first, untimed.
  {
    static constexpr char kWarmUp[] =
        "0\nSECTION\n2\nENTITIES\n0\nTEXT\n8\n0\n10\n0\n20\n0\n40\n1\n1\nAbc\n"
        "0\nENDSEC\n0\nEOF\n";
    TzkDXFImage warm;
    warm.LoadFromBytes(std::span<const char>(kWarmUp, sizeof kWarmUp - 1));
  }
  std::string why;
  const auto ezdxf = ReadWithEzdxf(files, &why, kRepeats);
  if (ezdxf.empty()) std::printf("ezdxf not available: %s\n", why.c_str());
  double ours = 0, theirs = 0, dxflib = 0, oursWithEzdxf = 0, oursWithDxflib = 0, cold = 0,
         oursWithCold = 0;
  for (const std::string& f : files) {
    const ReadOutcome r = ReadWithModel(f, kRepeats);
    std::printf("file %s\n", f.c_str());
    for (const auto& [kind, n] : r.counts) std::printf("count %s %d\n", kind.c_str(), n);
    if (!r.error.empty()) std::printf("error %s\n", r.error.c_str());
    std::printf("time ours %.6f\n", r.seconds);
    ours += r.seconds;
    const double c = ColdSeconds(f);
    if (c >= 0) {
      std::printf("time ours-cold %.6f\n", c);
      cold += c;
      oursWithCold += r.seconds;
    }
    const auto it = ezdxf.find(f);
    if (it != ezdxf.end() && it->second.ok) {
      std::printf("time ezdxf %.6f\n", it->second.seconds);
      theirs += it->second.seconds;
      oursWithEzdxf += r.seconds;
    }
    // dxflib reads text DXF only.
    std::FILE* probe = std::fopen(f.c_str(), "rb");
    char head[22] = {};
    const bool binary = probe && std::fread(head, 1, sizeof head, probe) == sizeof head &&
                        std::string(head, 18) == "AutoCAD Binary DXF";
    if (probe) std::fclose(probe);
    if (!binary) {
      const double d = DxflibSeconds(f);
      std::printf("time dxflib %.6f\n", d);
      dxflib += d;
      oursWithDxflib += r.seconds;
    }
  }
  std::printf("total ours %.6f ours-cold %.6f ezdxf %.6f dxflib %.6f\n", ours, cold, theirs,
              dxflib);
  if (oursWithCold > 0) std::printf("ratio ours-cold/ours %.3f\n", cold / oursWithCold);
  if (oursWithDxflib > 0 && dxflib > 0)
    std::printf("ratio ours/dxflib %.3f\n", oursWithDxflib / dxflib);
  if (oursWithEzdxf > 0) std::printf("ratio ezdxf/ours %.3f\n", theirs / oursWithEzdxf);
  return 0;
}
