// What the output tests share: a small drawing with one page set up as the test says, the
// program-wide settings put back to known values, a scripted Ui, a private folder for the
// files a test writes, and the outside checkers found on PATH.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

#include "../support/ScopedSettings.h"
#include "document/Drawing.h"
#include "document/RunState.h"
#include "platform/Settings.h"
#include "platform/headless/ScriptedUi.h"

namespace orvel::test {

namespace fs = std::filesystem;

inline std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}
inline void WriteAll(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}
/// Every line feed as CR LF, as the plot file stores it.
inline std::string Crlf(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}
/// The full path of an outside program, or empty when it is not installed.
inline std::string FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  for (std::size_t at = 0; at <= dirs.size();) {
    const std::size_t end = std::min(dirs.find(':', at), dirs.size());
    const fs::path p = fs::path(dirs.substr(at, end - at)) / name;
    if (!dirs.substr(at, end - at).empty() && fs::exists(p)) return p.string();
    at = end + 1;
  }
  return {};
}
/// Runs a command line through the shell; its standard output, and the exit status in *status.
inline std::string RunCommand(const std::string& command, int* status = nullptr) {
  std::string out;
  if (FILE* f = popen(command.c_str(), "r")) {
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    const int rc = pclose(f);
    if (status) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  }
  return out;
}

class OutputTest : public testing::Test {
 protected:
  void SetUp() override {
    InstallUi(&ui);
    Settings = SettingsRecord{};
    Settings.ArrowWidth = 2.5;
    Settings.ArrowHeight = 0.5;
    Settings.DimOutLen = 5;
    Settings.DimOverLen = 3;
    Settings.DimSpace = 1;
    Settings.DimTextShift = 1;
    Settings.StrFac = 1.0;
    Settings.LineWidth = 0;
    Settings.ColorPrint = true;
    TheRunState().slantFactor = 0;
    // A folder of its own, so two test runs at once (two build folders) never share files;
    // the name stays short because hp2xx keeps file names in a small buffer.
    std::string pattern = (fs::path(testing::TempDir()) / "orvel_out_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    Settings.SymbolFolder = (dir / "SYMBOL").string();
    Settings.TitleFolder = (dir / "TITLE").string();
    doc = std::make_unique<Drawing>(DrawingLimits{2000, 599});
    ASSERT_TRUE(doc->Allocate());
    doc->Reset();
    SetPage(0, kPaperA3, kLandscape);
  }
  void TearDown() override {
    InstallUi(nullptr);
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  void SetPage(int page, int paper, int orientation, double scale = 1.0, double dimScale = 1.0,
               double baseX = 0, double baseY = 0) {
    PageRecord& p = doc->Page(page);
    p.paper = static_cast<std::uint8_t>(paper);
    p.orientation = static_cast<std::uint8_t>(orientation);
    p.drawingScale = scale;
    p.dimensionScale = dimScale;
    p.titleBaseX = baseX;
    p.titleBaseY = baseY;
    doc->SetPageUsed(page, true);
    doc->SetPageShown(page, true);
  }
  /// A curve or hatching of items points or segments in records of up to 8 points or 4
  /// segments, each continuing into the next.
  void AddChain(int kind, int pen, int items, float y = 40.0f) {
    const int perRecord = kind == kEntityCurve ? 8 : 4;
    for (int start = 0; start < items; start += perRecord) {
      const int n = std::min(perRecord, items - start);
      const std::int32_t i = doc->Count();
      EntityHeader h;
      h.SetType(kind);
      h.SetPage(doc->CurrentPage());
      h.SetPen(pen);
      h.SetChainCount(n);
      h.SetContinues(start + n < items);
      EntityGeometry g;
      for (int k = 0; k < n; ++k) {
        const float x = 20.0f + 7.0f * static_cast<float>(start + k);
        if (kind == kEntityCurve) SetCurvePoint(g, k, {x, y + 5.0f * static_cast<float>((start + k) % 3)});
        else SetHatchSegment(g, k, {x, y + 60.0f, x + 3.0f, y + 90.0f});
      }
      doc->Header(i) = h;
      doc->Geometry(i) = g;
      doc->State(i) = EntityState{};
      doc->SetCount(i + 1);
    }
  }
  /// How often what occurs in text, overlapping occurrences counted.
  static int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
  /// Sets the pen (0-15) and line type of the last appended entity.
  void Style(std::int32_t index, int pen, int lineType = 0, bool thick = false) {
    ASSERT_GE(index, 0);
    doc->Header(index).SetPen(pen);
    doc->Header(index).SetLineType(lineType);
    doc->Header(index).SetThick(thick);
  }

  ScopedSettings settings_;  // first: what the test writes there is undone after all the rest
  ScriptedUi ui;
  fs::path dir;
  std::unique_ptr<Drawing> doc;
};

}  // namespace orvel::test
