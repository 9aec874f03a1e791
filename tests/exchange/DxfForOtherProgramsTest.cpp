// The DXF file as another program meets it: ezdxf's recover road reads what the writer makes,
// without being told the encoding, with no recovery or audit error, and gets back every text
// and layer name as the same Unicode the drawing holds in Shift-JIS: for Japanese notes,
// dimension texts and page names, for the every-kind drawing, and for every drawing of the
// shared test data brought in through both import roads.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "../support/MissingTool.h"
#include "../document/HeadlessWindow.h"
#include "DxfRead.h"
#include "ExchangeFixture.h"
#include "ImportMessage.h"
#include "annotation/SymbolFile.h"
#include "document/DrawingFile.h"
#include "document/TitleFrameFile.h"
#include "exchange/CadPanel.h"
#include "exchange/DxfWriter.h"
#include "exchange/ModelImport.h"
#include "exchange/PanelImport.h"
#include "platform/Encoding.h"
#include "platform/FileBytes.h"

namespace orvel::test {
namespace dxf_for_other_programs_test {

namespace fs = std::filesystem;

// Room for the largest drawing of the shared test data.
constexpr DrawingLimits kLargeLimits{400000, 100000};

std::string AsciiLower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

class DxfForOtherProgramsTest : public ExchangeTest {
 protected:
  /// Writes the drawing's DXF (every used page, layers named after the pages) as name.
  void Export(const Drawing& d, const std::string& name, const DxfSources& sources = {}) {
    DxfOutOptions options;
    options.allPages = true;
    options.pageNames = true;
    const std::string path = Path(name);
    std::ofstream(path, std::ios::binary) << EncodeDxf(d, options, sources);
    written.push_back(path);
  }

  /// Runs ezdxf on every file written and checks each against our own reading of it; false
  /// when ezdxf is missing.
  bool CheckedByEzdxf() {
    const auto reports = RunEzdxfRecover(written, Path("files.txt"));
    if (reports.empty()) return false;
    for (const std::string& path : written) {
      SCOPED_TRACE(fs::path(path).filename().string());
      const auto found = reports.find(path);
      if (found == reports.end()) {
        ADD_FAILURE() << "ezdxf did not report " << path;
        continue;
      }
      const EzdxfRecovered& r = found->second;
      EXPECT_EQ(r.failure, "");
      EXPECT_EQ(r.encoding, "cp932");
      EXPECT_EQ(r.recoverErrors, std::vector<std::string>{});
      EXPECT_EQ(r.auditErrors, std::vector<std::string>{});
      const DxfFile ours = ParseDxf(ReadText(path));
      std::vector<std::string> texts;
      for (const DxfEntity& e : ours.OfType("TEXT")) texts.push_back(Cp932ToUtf8(e.Get(1)));
      EXPECT_EQ(r.texts, texts);
      // ezdxf adds the layers "0" and "Defpoints" every drawing has; layer names are matched
      // without regard to ASCII case.
      std::set<std::string> layers{"0", "defpoints"}, theirs;
      for (const std::string& l : ours.layers) layers.insert(AsciiLower(Cp932ToUtf8(l)));
      for (const std::string& l : r.layers) theirs.insert(AsciiLower(l));
      EXPECT_EQ(theirs, layers);
    }
    return true;
  }

  std::vector<std::string> written;
};

TEST_F(DxfForOtherProgramsTest, JapaneseNotesDimensionTextsAndPageNamesComeBackAsTheSameUnicode) {
  drawing.Page(0).pageName = drawing.AddPoolString(Utf8ToCp932("図面"));
  Annotation(kEntityNote, {{0, 1}, {1, 2}, {3, 3}}, {{4, Utf8ToCp932("ＳＵＳ３０４ 仕上げ")}});
  Annotation(kEntityAngleDim, {{0, -7}, {1, 7}, {4, 0}, {5, 1.5f}, {6, 10}, {7, 10}},
             {{10, Utf8ToCp932("45°")}, {11, "+1"}, {12, "-1"}});
  Annotation(kEntityLeaderNote, {{0, 20}, {1, 20}, {2, 15}, {3, 10}}, {{4, Utf8ToCp932("ステンレス ～ 加工")}});
  drawing.InitPage(2);
  drawing.Page(2).pageName = drawing.AddPoolString(Utf8ToCp932("部品Ａ"));
  Annotation(kEntityLinearDim, {{0, 50}, {1, 30}, {2, 40}, {3, 20}, {4, 60}, {5, 20}, {6, 0}, {7, 1}},
             {{10, Utf8ToCp932("φ２０")}, {11, ""}, {12, ""}});
  drawing.SetCurrentPage(0);
  Export(drawing, "japanese.dxf");
  const std::string text = ReadText(written.back());
  EXPECT_NE(text.find("  9\r\n$ACADVER\r\n  1\r\nAC1009\r\n"), std::string::npos);
  EXPECT_NE(text.find("  9\r\n$DWGCODEPAGE\r\n  3\r\nANSI_932\r\n"), std::string::npos);
  const auto reports = RunEzdxfRecover(written, Path("files.txt"));
  if (reports.empty()) ORVEL_SKIP_OR_FAIL("python3-ezdxf under /usr/bin/python3 is missing");
  const EzdxfRecovered& r = reports.begin()->second;
  for (const char* expected : {"ＳＵＳ３０４ 仕上げ", "45°", "ステンレス ～ 加工", "φ２０"})
    EXPECT_NE(std::find(r.texts.begin(), r.texts.end(), expected), r.texts.end()) << expected;
  EXPECT_EQ(std::set<std::string>(r.layers.begin(), r.layers.end()),
            (std::set<std::string>{"0", "Defpoints", "図面", "部品Ａ"}));
  ASSERT_TRUE(CheckedByEzdxf());
}

// The program's own import roads read the header's code page as well: a note written comes
// back with its Shift-JIS bytes, on a page named after its layer.
TEST_F(DxfForOtherProgramsTest, TheProgramsOwnImportRoadsReadTheJapaneseBack) {
  const std::string note = Utf8ToCp932("ＳＵＳ３０４ 仕上げ ～");
  drawing.Page(0).pageName = drawing.AddPoolString(Utf8ToCp932("図面"));
  Annotation(kEntityNote, {{0, 1}, {1, 2}, {3, 3}}, {{4, note}});
  Export(drawing, "japanese.dxf");
  auto noteOf = [](const Drawing& d) {
    for (std::int32_t i = 0; i < d.Count(); ++i)
      if (d.Header(i).Type() == kEntityNote) return d.GetPoolString(d.Geometry(i).I(4));
    return std::string();
  };
  HeadlessWindow window(kLargeLimits);
  ASSERT_TRUE(window.Create());
  ASSERT_EQ(ImportWithDrawingModel(window.form, written.back(), true), "");
  EXPECT_EQ(noteOf(window.form.drawing()), note);
  EXPECT_EQ(window.form.drawing().GetPoolString(window.form.drawing().Page(0).pageName), Utf8ToCp932("図面"));
  TCADPanel panel;
  EXPECT_EQ(panel.ReadDXF(written.back()), "");
  Drawing imported(kLargeLimits);
  ASSERT_TRUE(imported.Allocate());
  imported.Reset();
  ImportPanelRecords(imported, panel, true, {});
  EXPECT_EQ(noteOf(imported), note);
  EXPECT_EQ(imported.GetPoolString(imported.Page(0).pageName), Utf8ToCp932("図面"));
}

TEST_F(DxfForOtherProgramsTest, TheEveryKindDrawingAndTheSharedTestDrawingsReadBackWithoutError) {
  const fs::path render = fs::path(ORVEL_FIXTURES) / "render";
  {
    Drawing everyKind(DrawingLimits::FromMemory(1000));
    ASSERT_TRUE(everyKind.Allocate());
    everyKind.Reset();
    const FileReadResult file = ReadFileBytes((render / "every-kind.DG4").string(), 16u << 20);
    ASSERT_EQ(file.status, FileReadResult::Status::Ok);
    ASSERT_EQ(DecodeDrawing(everyKind, Bytes(file.bytes)), DrawingReadStatus::Ok);
    SymbolFolder symbols(render.string());
    TitleFrameFolder titles(render.string(), &ParseValidTitleFrame);
    DxfSources sources;
    sources.symbols = &symbols;
    sources.titleFrames = &titles;
    Export(everyKind, "every-kind.dxf", sources);
  }
  const char* root = std::getenv("ORVEL_TESTDATA");
  if (root != nullptr && fs::is_directory(root)) {
    std::vector<fs::path> inputs;
    for (const auto& entry : fs::directory_iterator(root)) inputs.push_back(entry.path());
    std::sort(inputs.begin(), inputs.end());
    for (const fs::path& input : inputs) {
      std::string ext = input.extension().string();
      for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (ext != ".dxf" && ext != ".dwg") continue;
      const std::string name = input.filename().string();
      // The imported-drawing model (DXF rescue and DWG), each layer on a page of its own.
      HeadlessWindow window(kLargeLimits);
      ASSERT_TRUE(window.Create());
      if (SaysOnlyTheKindsLeft(ImportWithDrawingModel(window.form, input.string(), true)) &&
          window.form.drawing().Count() > 0)
        Export(window.form.drawing(), "model-" + name + ".dxf");
      // The viewer panel (the ordinary DXF import).
      if (ext != ".dxf") continue;
      TCADPanel panel;
      panel.ReadDXF(input.string());
      if (panel.RecordLength() == 0) continue;
      Drawing imported(kLargeLimits);
      ASSERT_TRUE(imported.Allocate());
      imported.Reset();
      ImportPanelRecords(imported, panel, true, {});
      Export(imported, "panel-" + name + ".dxf");
    }
    // Both roads bring in every DXF but the binary ones (the panel's), and the DWG files of
    // the releases the model reads.
    EXPECT_GT(written.size(), 30u);
  }
  if (!CheckedByEzdxf()) ORVEL_SKIP_OR_FAIL("python3-ezdxf under /usr/bin/python3 is missing");
  if (root == nullptr || !fs::is_directory(root))
    ORVEL_SKIP_OR_FAIL("ORVEL_TESTDATA (the shared test files) is not set or missing: only the every-kind drawing was checked");
}

}  // namespace dxf_for_other_programs_test
}  // namespace orvel::test
