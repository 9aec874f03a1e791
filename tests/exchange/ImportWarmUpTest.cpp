// The start-up warm-up of the import caches changes no import: a fresh program that runs the
// warm-up and imports at once (waiting for the warm-up's end) gets the drawing and the model a
// fresh program without it gets — the drawing's bytes, the import's message and every model
// entity's box (which follows the glyphs of its texts) alike. Each side is this test program
// started again, so that neither finds caches an earlier test set up.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "../document/HeadlessWindow.h"
#include "document/DrawingFile.h"
#include "exchange/ModelImport.h"
#include "importdwg/DxfImage.h"
#include "importdwg/ImportWarmUp.h"
#include "importtext/ImportCaches.h"

namespace orvel {
namespace import_warm_up_test {

namespace fs = std::filesystem;

constexpr const char* kChildVariable = "ORVEL_WARM_UP_CHILD";  // "plain" or "warm"
constexpr const char* kListVariable = "ORVEL_WARM_UP_FILES";   // the files, one a line
constexpr const char* kReportVariable = "ORVEL_WARM_UP_REPORT";

// A drawing of its own: Japanese texts in the system code page, a style naming a TrueType
// file, an MTEXT with a face of its own, and a line.
std::string OwnDrawing() {
  std::string s;
  auto g = [&s](int code, const std::string& value) {
    s += std::to_string(code) + "\n" + value + "\n";
  };
  g(0, "SECTION"), g(2, "HEADER"), g(9, "$DWGCODEPAGE"), g(3, "ANSI_932"), g(0, "ENDSEC");
  g(0, "SECTION"), g(2, "TABLES"), g(0, "TABLE"), g(2, "STYLE"), g(0, "STYLE"), g(2, "J");
  g(70, "0"), g(40, "0"), g(41, "1"), g(3, "arial.ttf"), g(0, "ENDTAB"), g(0, "ENDSEC");
  g(0, "SECTION"), g(2, "ENTITIES");
  g(0, "TEXT"), g(8, "0"), g(10, "1"), g(20, "2"), g(40, "3.5"), g(1, "\x93\xfa\x96\x7b Abc");
  g(0, "TEXT"), g(8, "0"), g(7, "J"), g(10, "0"), g(20, "9"), g(40, "2"), g(50, "15"),
      g(1, "\x8c\xea xyz");
  g(0, "MTEXT"), g(8, "0"), g(10, "0"), g(20, "20"), g(40, "2.5"), g(41, "15"),
      g(1, "{\\fTimes New Roman|b1|i0;Word} and more words\\P\x93\xfa");
  g(0, "LINE"), g(8, "0"), g(10, "0"), g(20, "0"), g(11, "30"), g(21, "30");
  g(0, "ENDSEC"), g(0, "EOF");
  return s;
}

// What one import of Path gives, as text: the message, the drawing's bytes, each model
// entity's name and box (exact, in hexadecimal floating point).
std::string Report(const std::string& Path) {
  std::ostringstream out;
  out << "file " << Path << "\n";
  test::HeadlessWindow window;
  if (!window.Create()) return "no window\n";
  out << "message " << ImportWithDrawingModel(window.form, Path, true) << "\n";
  for (std::uint8_t b : EncodeDrawing(window.form.drawing())) out << int(b) << ' ';
  out << "\n";
  TzkDXFImage image;
  try {
    image.LoadFromFile(Path);
  } catch (const std::exception& e) {
    out << "error " << e.what() << "\n";
  }
  if (const TzkDXFConverter* c = image.GetConverter(); c && c->Entities) {
    char box[200];
    for (TzkDXFEntity* e : c->Entities->Children) {
      const TFRect r = e->GetBox();
      std::snprintf(box, sizeof box, " %a %a %a %a %a %a\n", r.Left, r.Top, r.Z1, r.Right,
                    r.Bottom, r.Z2);
      out << e->EntName() << box;
    }
  }
  return out.str();
}

// The test started again: imports the listed files, after the warm-up when asked, and writes
// what they gave.
void ImportListedFiles(const std::string& Mode) {
  const bool warm = Mode == "warm";
  std::string report;
  {
    std::optional<ImportWarmUp> warmUp;
    if (warm) warmUp.emplace();
    if (warm && !warmUp->Started()) WarmUpImports();  // one core: as its thread would
    std::ifstream list(std::getenv(kListVariable));
    // The first import comes at once, while the warm-up may still run.
    for (std::string path; std::getline(list, path);) report += Report(path);
    if (!warm) report += "no warm-up\n";
  }
  std::ofstream(std::getenv(kReportVariable), std::ios::binary) << report;
}

TEST(ImportWarmUp, ChangesNoImport) {
  if (const char* mode = std::getenv(kChildVariable)) return ImportListedFiles(mode);
  const fs::path folder =
      fs::temp_directory_path() / ("orvel_import_warm_up_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  std::vector<std::string> files = {(folder / "own.dxf").string()};
  std::ofstream(files[0], std::ios::binary) << OwnDrawing();
  if (const char* root = std::getenv("ORVEL_TESTDATA"); root && fs::is_directory(root)) {
    for (const char* name : {"acs_sample_AC1009_ascii.dxf", "ezdxf_mtext_complex_inline_codes.dxf",
                             "ezdxf_small_r13.dxf", "ezdxf_hatches_2.dxf"})
      files.push_back((fs::path(root) / name).string());
  } else {
    std::printf("ORVEL_TESTDATA is not set: only the test's own drawing is imported\n");
  }
  {
    std::ofstream list(folder / "files.txt");
    for (const std::string& f : files) list << f << "\n";
  }
  char self[4096];
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(n, 0);
  self[n] = 0;
  auto run = [&](const char* mode) {
    const fs::path report = folder / (std::string(mode) + ".txt");
    const std::string command = std::string(kChildVariable) + "=" + mode + " " + kListVariable +
                                "='" + (folder / "files.txt").string() + "' " + kReportVariable +
                                "='" + report.string() + "' '" + self +
                                "' --gtest_filter=ImportWarmUp.ChangesNoImport > /dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << mode;
    std::ifstream in(report, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  std::string plain = run("plain");
  const std::string warm = run("warm");
  ASSERT_NE(plain.find("no warm-up\n"), std::string::npos);
  plain.resize(plain.size() - std::string("no warm-up\n").size());
  EXPECT_NE(plain.find("TEXT"), std::string::npos);
  EXPECT_GT(plain.size(), 1000u);
  // Compared whole, not printed: the reports are long.
  EXPECT_TRUE(plain == warm);
  fs::remove_all(folder);
}

}  // namespace import_warm_up_test
}  // namespace orvel
