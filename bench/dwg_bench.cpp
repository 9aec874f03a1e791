// dwg_bench FILE...: reads each DWG file with the DWG reader and prints "file PATH", one line
// "count NAME N" per entity kind of model space (NAME as in DXF), "extents X0 Y0 X1 Y1" and
// the read time (the shortest of three reads: the machine is shared). A refused or damaged
// file prints the reader's message and the next file follows. With a DXF twin beside a DWG
// (same name, .dxf) the twin is read too and "ratio dwg/dxf-twin VALUE" follows (goal: at
// most 1, a binary file should load faster than its text twin); the last line is that ratio
// over all twins (their summed read times). For each R13-R2000 file the read is timed again
// with its count of section locators raised to n and to 4n (n a quarter of what the file's size
// allows: the bytes after the real locators then read as thousands more), printing
// "ratio locators-4n/n VALUE" (goal: about 1, the raised count reads each section once).
// links: orvel_importdwg orvel_importmodel
// small-size: $ORVEL_TESTDATA/ldwg_2000_entities-2d.dwg
#include <chrono>
#include <cstdio>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "../tools/dxfcorpus/CorpusCheck.cpp"
#include "../tools/dxfcorpus/DwgCensus.h"
#include "importdwg/DwgImage.h"

using namespace orvel;

namespace {

constexpr int kRepeats = 3;

// The shortest of kRepeats reads of the bytes (a refusal counts as read).
double ReadSeconds(const std::vector<std::uint8_t>& bytes) {
  double best = -1;
  for (int k = 0; k < kRepeats; ++k) {
    TzkDWGImage image;
    const auto t0 = std::chrono::steady_clock::now();
    try {
      image.LoadFromBytes(bytes);
    } catch (const EdwgError&) {
    }
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (best < 0 || s < best) best = s;
  }
  return best;
}

double Seconds(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: dwg_bench FILE...\n");
    return 2;
  }
  double dwgTotal = 0, twinTotal = 0, worstLocators = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string path = argv[i];
    std::printf("file %s\n", path.c_str());
    double best = 0;
    std::string error;
    bool opened = false;
    for (int k = 0; k < kRepeats; ++k) {
      TzkDWGImage image;
      const auto t0 = std::chrono::steady_clock::now();
      try {
        opened = image.LoadFromFile(path);
      } catch (const EdwgError& e) {
        error = e.what();
      }
      const double s = Seconds(t0);
      if (k == 0 || s < best) best = s;
      if (k + 1 < kRepeats) continue;
      if (!opened) {
        std::printf("error %s\n", error.empty() ? "cannot open the file" : error.c_str());
        break;
      }
      if (!error.empty()) std::printf("error %s\n", error.c_str());
      for (const auto& [name, n] : CountDwgModelSpace(*image.GetConverter()))
        std::printf("count %s %d\n", name.c_str(), n);
      const TFRect r = image.GetExtents();
      std::printf("extents %g %g %g %g\n", r.Left, r.Bottom, r.Right, r.Top);
      std::printf("time %.6f s\n", best);
    }
    if (!opened || !error.empty()) continue;
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::string id(bytes.begin(), bytes.begin() + std::min<std::size_t>(6, bytes.size()));
    if (bytes.size() > 0x100 && (id == "AC1012" || id == "AC1014" || id == "AC1015")) {
      const std::uint32_t n = std::uint32_t((bytes.size() - 25) / 9 / 4);
      double seconds[2] = {};
      for (int k = 0; k < 2; ++k) {
        std::vector<std::uint8_t> raised = bytes;
        const std::uint32_t count = k == 0 ? n : 4 * n;
        for (int i = 0; i < 4; ++i) raised[0x15 + i] = std::uint8_t(count >> (8 * i));
        seconds[k] = ReadSeconds(raised);
        std::printf("locators %u time %.6f s\n", count, seconds[k]);
      }
      if (seconds[0] > 0) {
        std::printf("ratio locators-4n/n %.3f\n", seconds[1] / seconds[0]);
        worstLocators = std::max(worstLocators, seconds[1] / seconds[0]);
      }
    }
    std::filesystem::path twin = path;
    twin.replace_extension(".dxf");
    if (!std::filesystem::exists(twin)) continue;
    const ReadOutcome dxf = ReadWithModel(twin.string(), kRepeats);
    if (!dxf.opened || dxf.seconds <= 0) continue;
    std::printf("twin %s time %.6f s\n", twin.string().c_str(), dxf.seconds);
    std::printf("ratio dwg/dxf-twin %.3f\n", best / dxf.seconds);
    dwgTotal += best;
    twinTotal += dxf.seconds;
  }
  if (worstLocators > 0) std::printf("ratio locators-4n/n %.3f\n", worstLocators);
  if (twinTotal > 0) std::printf("ratio dwg/dxf-twin %.3f\n", dwgTotal / twinTotal);
  return 0;
}
