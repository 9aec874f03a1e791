// The import through the imported-drawing model: DXF texts written group by group and the
// real DWG files of the shared test data, converted into a headless drawing window; the
// drawing's entities, pens, widths, pages and notes are checked.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <unistd.h>

#include "../document/HeadlessWindow.h"
#include "document/Drawing.h"
#include "document/EntityRecords.h"
#include "document/RunState.h"
#include "exchange/ModelImport.h"
#include "importmodel/DxfConverter.h"
#include "platform/Encoding.h"
#include "platform/Settings.h"

namespace orvel {
namespace {

constexpr double kPi = std::numbers::pi;

// A DXF text: G(code, value) pairs.
struct Dxf {
  std::string text;
  Dxf& G(int code, const std::string& value) {
    text += std::to_string(code) + "\n" + value + "\n";
    return *this;
  }
  Dxf& G(int code, double value) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", value);
    return G(code, std::string(buf));
  }
};

class ModelImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TheCurrentAttributes() = CurrentAttributes{};
    ASSERT_TRUE(window.Create());
    folder = std::filesystem::temp_directory_path() /
             ("orvel_model_import_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  std::string Import(const std::string& entities, bool expand = false,
                     const std::string& blocks = {}, const std::string& tables = {}) {
    Dxf head;
    if (!tables.empty()) head.G(0, "SECTION").G(2, "TABLES");
    head.text += tables;
    if (!tables.empty()) head.G(0, "ENDSEC");
    head.G(0, "SECTION").G(2, "BLOCKS");
    std::string text = head.text + blocks + "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + entities +
                       "0\nENDSEC\n0\nEOF\n";
    const std::string path = (folder / "in.dxf").string();
    std::ofstream(path, std::ios::binary) << text;
    return ImportWithDrawingModel(window.form, path, expand);
  }
  Drawing& drawing() { return window.form.drawing(); }
  std::vector<std::int32_t> OfType(int type) {
    std::vector<std::int32_t> out;
    for (std::int32_t i = 0; i < drawing().Count(); ++i)
      if (drawing().Header(i).Type() == type) out.push_back(i);
    return out;
  }

  test::HeadlessWindow window;
  std::filesystem::path folder;
};

TEST_F(ModelImportTest, LineWeightsSetTheWidthOfLinesAndWhatFollows) {
  Dxf d;
  d.G(0, "LINE").G(8, "0").G(370, "100").G(10, 0.0).G(20, 0.0).G(11, 10.0).G(21, 0.0);
  d.G(0, "CIRCLE").G(8, "0").G(10, 5.0).G(20, 5.0).G(40, 2.0);
  d.G(0, "LINE").G(8, "0").G(370, "50").G(10, 0.0).G(20, 1.0).G(11, 10.0).G(21, 1.0);
  ASSERT_EQ(Import(d.text), "");
  ASSERT_EQ(drawing().Count(), 3);
  EXPECT_TRUE(drawing().Header(0).Thick());
  EXPECT_TRUE(drawing().Header(1).Thick());
  EXPECT_FALSE(drawing().Header(2).Thick());
  EXPECT_EQ(TheCurrentAttributes().width, 0);  // the user's values come back
}

TEST_F(ModelImportTest, BlockReferencesArePlacedThroughTheirTransform) {
  Dxf b;
  b.G(0, "BLOCK").G(2, "B").G(70, "0").G(10, 0.0).G(20, 0.0);
  b.G(0, "LINE").G(8, "0").G(10, 0.0).G(20, 0.0).G(11, 1.0).G(21, 0.0);
  b.G(0, "CIRCLE").G(8, "0").G(10, 1.0).G(20, 0.0).G(40, 0.5);
  b.G(0, "ARC").G(8, "0").G(10, 0.0).G(20, 0.0).G(40, 1.0).G(50, 0.0).G(51, 90.0);
  b.G(0, "ENDBLK");
  Dxf e;
  e.G(0, "INSERT").G(8, "0").G(2, "B").G(10, 10.0).G(20, 20.0).G(41, 2.0).G(42, 2.0).G(50, 90.0);
  ASSERT_EQ(Import(e.text, false, b.text), "");
  const auto lines = OfType(kEntityLine), circles = OfType(kEntityCircle), arcs = OfType(kEntityArc);
  ASSERT_EQ(lines.size(), 1u);
  const LineGeometry l = GetLine(drawing().Geometry(lines[0]));
  EXPECT_NEAR(l.x1, 10, 1e-9);
  EXPECT_NEAR(l.y1, 20, 1e-9);
  EXPECT_NEAR(l.x2, 10, 1e-9);
  EXPECT_NEAR(l.y2, 22, 1e-9);
  ASSERT_EQ(circles.size(), 1u);
  const ArcGeometry c = GetArc(drawing().Geometry(circles[0]));
  EXPECT_NEAR(c.cx, 10, 1e-9);
  EXPECT_NEAR(c.cy, 22, 1e-9);
  EXPECT_NEAR(c.r, 0.5, 1e-9);  // radii are not scaled
  ASSERT_EQ(arcs.size(), 1u);
  const ArcGeometry a = GetArc(drawing().Geometry(arcs[0]));
  EXPECT_NEAR(std::remainder(a.start - kPi / 2, 2 * kPi), 0, 1e-6);
  EXPECT_NEAR(a.end - a.start, kPi / 2, 1e-6);
}

TEST_F(ModelImportTest, PolylinesBecomeStraightLinesAndEllipsesAndPointsAreLeftOut) {
  Dxf d;
  d.G(0, "LWPOLYLINE").G(8, "0").G(90, "4").G(70, "1");
  for (auto [x, y] : {std::pair{0.0, 0.0}, {10.0, 0.0}, {10.0, 10.0}, {0.0, 10.0}})
    d.G(10, x).G(20, y).G(42, 0.5);
  d.G(0, "ELLIPSE").G(8, "0").G(10, 0.0).G(20, 0.0).G(11, 5.0).G(21, 0.0).G(40, 0.5);
  d.G(0, "POINT").G(8, "0").G(10, 3.0).G(20, 3.0);
  ASSERT_EQ(Import(d.text), "");
  EXPECT_EQ(OfType(kEntityLine).size(), 4u);
  EXPECT_EQ(drawing().Count(), 4);
}

TEST_F(ModelImportTest, TextsBecomeNotesAtTheirStartPoint) {
  const std::string text = Utf8ToCp932("部品 A-12");
  Dxf d;
  d.G(0, "TEXT").G(8, "0").G(10, 1.0).G(20, 2.0).G(40, 3.5).G(50, 90.0).G(1, text);
  ASSERT_EQ(Import(d.text), "");
  const auto notes = OfType(kEntityNote);
  ASSERT_EQ(notes.size(), 1u);
  const EntityGeometry& g = drawing().Geometry(notes[0]);
  EXPECT_EQ(drawing().GetPoolString(g.I(4)), text);
  EXPECT_FLOAT_EQ(g.F(3), 3.5f);
  EXPECT_FLOAT_EQ(g.F(0), 1.0f);
  EXPECT_FLOAT_EQ(g.F(1), 2.0f);
  EXPECT_NEAR(g.F(2), kPi / 2, 1e-6);
}

TEST_F(ModelImportTest, ColoursMapToPens) {
  const std::int16_t autoPen = Settings.AutoPenLine;
  Settings.AutoPenLine = 9;
  const std::pair<std::int32_t, int> cases[] = {
      {0x808080, 0}, {0x0000FF, 1}, {0xFF0000, 3}, {0xDEC4B0, 12}, {0x123456, 9},
      {kColorDefault, 7}, {std::int32_t(0x7F00CC00), 2}};
  for (const auto& [colour, pen] : cases) EXPECT_EQ(RgbToPenNumber(colour), pen) << colour;
  Settings.AutoPenLine = autoPen;
}

// Entities written without a colour (as most drawings write them) take the colour of their
// layer, as their layer's colour is drawn in every other program.
TEST_F(ModelImportTest, EntitiesWithoutAColourTakeTheirLayersColour) {
  Dxf t;
  t.G(0, "TABLE").G(2, "LAYER").G(70, "2");
  t.G(0, "LAYER").G(2, "RED").G(70, "0").G(62, "1").G(6, "CONTINUOUS");
  t.G(0, "LAYER").G(2, "GREEN").G(70, "0").G(62, "3").G(6, "CONTINUOUS");
  t.G(0, "ENDTAB");
  Dxf d;
  d.G(0, "LINE").G(8, "RED").G(10, 0.0).G(20, 0.0).G(11, 10.0).G(21, 0.0);
  d.G(0, "CIRCLE").G(8, "GREEN").G(10, 5.0).G(20, 5.0).G(40, 2.0);
  d.G(0, "LINE").G(8, "GREEN").G(62, "5").G(10, 0.0).G(20, 1.0).G(11, 10.0).G(21, 1.0);
  ASSERT_EQ(Import(d.text, false, {}, t.text), "");
  ASSERT_EQ(drawing().Count(), 3);
  EXPECT_EQ(drawing().Header(0).Pen(), 1);  // red
  EXPECT_EQ(drawing().Header(1).Pen(), 2);  // green
  EXPECT_EQ(drawing().Header(2).Pen(), 3);  // its own blue
}

TEST_F(ModelImportTest, WithLayerExpansionEachLayerGoesToItsOwnPage) {
  Dxf d;
  d.G(0, "LINE").G(8, "A").G(10, 0.0).G(20, 0.0).G(11, 1.0).G(21, 0.0);
  d.G(0, "LINE").G(8, "B").G(10, 0.0).G(20, 1.0).G(11, 1.0).G(21, 1.0);
  d.G(0, "LINE").G(8, "A").G(10, 0.0).G(20, 2.0).G(11, 1.0).G(21, 2.0);
  ASSERT_EQ(Import(d.text, true), "");
  ASSERT_EQ(drawing().Count(), 3);
  EXPECT_EQ(drawing().Header(0).Page(), 0);
  EXPECT_EQ(drawing().Header(1).Page(), 1);
  EXPECT_EQ(drawing().Header(2).Page(), 0);
  EXPECT_EQ(drawing().CurrentPage(), 0);
  ASSERT_EQ(Import(d.text, false), "");
  EXPECT_EQ(drawing().Header(3).Page(), 0);
}

TEST_F(ModelImportTest, AFileThatCannotBeLoadedChangesNothing) {
  const std::string path = (folder / "bad.dwg").string();
  std::ofstream(path, std::ios::binary) << "AC1021 and more";
  const std::string error = ImportWithDrawingModel(window.form, path, false);
  EXPECT_EQ(error, sUnsupportedNewDWGVer + " \"AC1021\"");
  EXPECT_EQ(drawing().Count(), 0);
}

TEST_F(ModelImportTest, RealDwgFilesImportLikeTheirDxfTwins) {
  const char* dir = std::getenv("ORVEL_TESTDATA");
  if (!dir || !std::filesystem::is_directory(dir))
    GTEST_SKIP() << "ORVEL_TESTDATA (the shared test data folder) is not set or missing";
  auto census = [&](const std::string& path) {
    test::HeadlessWindow w({20000, 5999});
    EXPECT_TRUE(w.Create());
    EXPECT_EQ(ImportWithDrawingModel(w.form, path, false), "") << path;
    std::map<int, int> kinds;
    for (std::int32_t i = 0; i < w.form.drawing().Count(); ++i) ++kinds[w.form.drawing().Header(i).Type()];
    return kinds;
  };
  const std::string d = dir;
  const auto dwg = census(d + "/ldwg_2000_entities-2d.dwg");
  const auto dxf = census(d + "/ldwg_2000_entities-2d.dxf");
  auto n = [](const std::map<int, int>& m, int kind) { return m.count(kind) ? m.at(kind) : 0; };
  for (int kind : {kEntityCircle, kEntityArc, kEntityNote}) {
    EXPECT_EQ(n(dwg, kind), n(dxf, kind)) << kind;
    EXPECT_GT(n(dwg, kind), 0) << kind;
  }
  // The DXF reader leaves out the drawing's TRACE, which the DWG gives as four lines.
  EXPECT_EQ(n(dwg, kEntityLine), n(dxf, kEntityLine) + 4);
}

}  // namespace
}  // namespace orvel
