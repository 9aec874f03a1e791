// The import through the imported-drawing model: DXF texts written group by group and the
// real DWG files of the shared test data, converted into a headless drawing window; the
// drawing's entities, pens, widths, pages and notes are checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <tuple>
#include <numbers>
#include <unistd.h>

#include "../support/MissingTool.h"
#include "BlockNameCases.h"
#include "../document/HeadlessWindow.h"
#include "../support/ScopedSettings.h"
#include "document/Drawing.h"
#include "document/DrawingFile.h"
#include "document/EntityRecords.h"
#include "document/RunState.h"
#include "exchange/CadPanel.h"
#include "exchange/ImportedValues.h"
#include "exchange/ModelImport.h"
#include "exchange/PageLayerNames.h"
#include "exchange/PanelImport.h"
#include "importdwg/DwgBits.h"
#include "importmodel/DxfConverter.h"
#include "platform/Encoding.h"
#include "platform/Settings.h"
#include "platform/Warning.h"
#include "platform/headless/ScriptedUi.h"
#include "document/DocumentTolerance.h"

namespace orvel {
namespace model_import_test {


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

// A reference scaled by 2 doubles the radii of its block's circles and arcs; they once kept
// the radius they have in the block.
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
  EXPECT_NEAR(c.r, 1, 1e-9);
  ASSERT_EQ(arcs.size(), 1u);
  const ArcGeometry a = GetArc(drawing().Geometry(arcs[0]));
  EXPECT_NEAR(a.r, 2, 1e-9);
  EXPECT_NEAR(a.cx, 10, 1e-9);
  EXPECT_NEAR(a.cy, 20, 1e-9);
  EXPECT_NEAR(std::remainder(a.start - kPi / 2, 2 * kPi), 0, 1e-6);
  EXPECT_NEAR(a.end - a.start, kPi / 2, 1e-6);
}

// A bulge is an arc: a rounded corner of a polyline comes in as the arc it is, not as the
// chord across it; a mirrored reference keeps each arc bulging the way the drawing shows it.
TEST_F(ModelImportTest, PolylineBulgesBecomeArcs) {
  // A 10 × 6 rectangle with corners rounded by radius 2, drawn counter-clockwise.
  const double q = std::tan(kPi / 8);  // a quarter circle
  const std::tuple<double, double, double> corners[] = {
      {2, 0, 0}, {8, 0, q}, {10, 2, 0}, {10, 4, q}, {8, 6, 0}, {2, 6, q}, {0, 4, 0}, {0, 2, q}};
  Dxf b;
  b.G(0, "BLOCK").G(2, "R").G(70, "0").G(10, 0.0).G(20, 0.0);
  b.G(0, "LWPOLYLINE").G(8, "0").G(90, "8").G(70, "1");
  for (auto [x, y, bulge] : corners) b.G(10, x).G(20, y).G(42, bulge);
  b.G(0, "ENDBLK");
  struct Case {
    const char* name;
    double scaleX;
    double offsetX;
  } cases[] = {{"as drawn", 1, 0}, {"mirrored in x", -1, 100}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::filesystem::remove(folder / "in.dxf");
    test::HeadlessWindow w;
    ASSERT_TRUE(w.Create());
    Dxf e;
    e.G(0, "INSERT").G(8, "0").G(2, "R").G(10, k.offsetX).G(20, 0.0).G(41, k.scaleX).G(42, 1.0);
    Dxf head;
    head.G(0, "SECTION").G(2, "BLOCKS");
    const std::string path = (folder / "in.dxf").string();
    std::ofstream(path, std::ios::binary)
        << head.text + b.text + "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + e.text +
               "0\nENDSEC\n0\nEOF\n";
    ASSERT_EQ(ImportWithDrawingModel(w.form, path, false), "");
    Drawing& d = w.form.drawing();
    std::vector<ArcGeometry> arcs;
    int lines = 0;
    for (std::int32_t i = 0; i < d.Count(); ++i) {
      if (d.Header(i).Type() == kEntityArc) arcs.push_back(GetArc(d.Geometry(i)));
      lines += d.Header(i).Type() == kEntityLine;
    }
    EXPECT_EQ(lines, 4);
    ASSERT_EQ(arcs.size(), 4u);
    // Each arc is a quarter of the circle of radius 2 about a corner's centre, and its middle
    // lies outside the rectangle's inner box (the corner bulges outwards).
    for (const ArcGeometry& a : arcs) {
      EXPECT_NEAR(a.r, 2, 1e-9);
      EXPECT_NEAR(a.end - a.start, kPi / 2, 1e-9);
      const double cx = k.scaleX * a.cx - k.scaleX * k.offsetX;  // back into the block
      EXPECT_TRUE((std::fabs(cx - 2) < 1e-9 || std::fabs(cx - 8) < 1e-9) &&
                  (std::fabs(a.cy - 2) < 1e-9 || std::fabs(a.cy - 4) < 1e-9))
          << a.cx << " " << a.cy;
      const double mid = (a.start + a.end) / 2;
      const double mx = k.scaleX * (a.cx + a.r * std::cos(mid)) - k.scaleX * k.offsetX;
      const double my = a.cy + a.r * std::sin(mid);
      EXPECT_TRUE(mx < 2 || mx > 8) << mx;
      EXPECT_TRUE(my < 2 || my > 4) << my;
    }
  }
}

// An unevenly scaled reference stretches its block's circle into an ellipse and its arc into
// an elliptical arc, turned with the reference; a mirroring one runs the arc the other way.
// Both once came in as circles and arcs of the radius drawn in the block.
TEST_F(ModelImportTest, UnevenlyScaledReferencesMakeEllipses) {
  Dxf b;
  b.G(0, "BLOCK").G(2, "B").G(70, "0").G(10, 0.0).G(20, 0.0);
  b.G(0, "CIRCLE").G(8, "0").G(10, 0.0).G(20, 0.0).G(40, 10.0);
  b.G(0, "ARC").G(8, "0").G(10, 0.0).G(20, 0.0).G(40, 5.0).G(50, 0.0).G(51, 90.0);
  b.G(0, "ENDBLK");
  struct Case {
    const char* name;
    double sx, sy, rotation;
    // the ellipse of the circle: semi-axes and the direction of the longer one
    double a, b, direction;
    // the arc's ends, as the reference places the block's (5, 0) and (0, 5)
    double x0, y0, x1, y1;
  } cases[] = {
      {"twice as wide", 2, 1, 0, 20, 10, 0, 10, 0, 0, 5},
      {"twice as wide, turned 90", 2, 1, 90, 20, 10, 90, 0, 10, -5, 0},
      {"mirrored and three times as tall", -1, 3, 0, 30, 10, 90, -5, 0, 0, 15},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    test::HeadlessWindow w;
    ASSERT_TRUE(w.Create());
    Dxf e;
    e.G(0, "INSERT").G(8, "0").G(2, "B").G(10, 0.0).G(20, 0.0).G(41, k.sx).G(42, k.sy)
        .G(50, k.rotation);
    std::filesystem::remove(folder / "in.dxf");
    const std::string path = (folder / "in.dxf").string();
    std::ofstream(path, std::ios::binary)
        << "0\nSECTION\n2\nBLOCKS\n" + b.text + "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + e.text +
               "0\nENDSEC\n0\nEOF\n";
    ASSERT_EQ(ImportWithDrawingModel(w.form, path, false), "");
    Drawing& d = w.form.drawing();
    ASSERT_EQ(d.Count(), 2);
    for (std::int32_t i = 0; i < 2; ++i) ASSERT_EQ(d.Header(i).Type(), kEntityEllipse);
    const EllipseGeometry c = GetEllipse(d.Geometry(0)), a = GetEllipse(d.Geometry(1));
    EXPECT_NEAR(c.a, k.a, 1e-9);
    EXPECT_NEAR(c.b, k.b, 1e-9);
    EXPECT_NEAR(std::remainder(c.rotation - k.direction * kPi / 180, kPi), 0, 1e-9);
    EXPECT_NEAR(c.end - c.start, 2 * kPi, 1e-12);
    auto at = [&](double t) {
      const double cs = std::cos(a.rotation), sn = std::sin(a.rotation);
      const double x = a.a * std::cos(t), y = a.b * std::sin(t);
      return std::pair{a.cx + x * cs - y * sn, a.cy + x * sn + y * cs};
    };
    // Counter-clockwise from start to end: the placed ends in the order the map leaves them.
    const bool mirrored = k.sx * k.sy < 0;
    const auto [sx, sy] = at(a.start);
    const auto [ex, ey] = at(a.end);
    EXPECT_NEAR(sx, mirrored ? k.x1 : k.x0, 1e-9);
    EXPECT_NEAR(sy, mirrored ? k.y1 : k.y0, 1e-9);
    EXPECT_NEAR(ex, mirrored ? k.x0 : k.x1, 1e-9);
    EXPECT_NEAR(ey, mirrored ? k.y0 : k.y1, 1e-9);
    EXPECT_NEAR(a.end - a.start, kPi / 2, 1e-9);
  }
}

// Circles, arcs and polylines lie in their own coordinate system, which the extrusion gives by
// the arbitrary-axis rule: (0, 0, -1) mirrors them in x. They once came in on the wrong side:
// an arc about (15, 0) of its own system at (15, 0) instead of the world's (-15, 0).
TEST_F(ModelImportTest, MirroredEntitiesComeInOnTheirSide) {
  Dxf d;
  auto mirrored = [&] { d.G(210, 0.0).G(220, 0.0).G(230, -1.0); };
  d.G(0, "ARC").G(8, "0").G(10, 15.0).G(20, 0.0).G(40, 5.0).G(50, 0.0).G(51, 90.0);
  mirrored();
  d.G(0, "CIRCLE").G(8, "0").G(10, 15.0).G(20, 10.0).G(40, 3.0);
  mirrored();
  d.G(0, "LWPOLYLINE").G(8, "0").G(90, "2").G(70, "0").G(10, 20.0).G(20, 20.0).G(42, 1.0)
      .G(10, 30.0).G(20, 20.0);
  mirrored();
  d.G(0, "POLYLINE").G(8, "0").G(66, "1").G(70, "0");
  mirrored();
  d.G(0, "VERTEX").G(8, "0").G(10, 40.0).G(20, 0.0).G(0, "VERTEX").G(8, "0").G(10, 50.0)
      .G(20, 5.0).G(0, "SEQEND").G(8, "0");
  ASSERT_EQ(Import(d.text), "");
  const auto arcs = OfType(kEntityArc), circles = OfType(kEntityCircle), lines = OfType(kEntityLine);
  ASSERT_EQ(arcs.size(), 2u);
  const ArcGeometry a = GetArc(drawing().Geometry(arcs[0]));
  EXPECT_NEAR(a.cx, -15, 1e-9);
  EXPECT_NEAR(a.cy, 0, 1e-9);
  EXPECT_NEAR(std::remainder(a.start - kPi / 2, 2 * kPi), 0, 1e-9);
  EXPECT_NEAR(a.end - a.start, kPi / 2, 1e-9);
  // The bulge's half circle from (-20, 20) to (-30, 20), bulging below as the mirror shows it.
  const ArcGeometry h = GetArc(drawing().Geometry(arcs[1]));
  EXPECT_NEAR(h.cx, -25, 1e-9);
  EXPECT_NEAR(h.cy, 20, 1e-9);
  EXPECT_NEAR(h.r, 5, 1e-9);
  EXPECT_NEAR(std::remainder(h.start - kPi, 2 * kPi), 0, 1e-9);
  EXPECT_NEAR(h.end - h.start, kPi, 1e-9);
  ASSERT_EQ(circles.size(), 1u);
  EXPECT_NEAR(GetArc(drawing().Geometry(circles[0])).cx, -15, 1e-9);
  ASSERT_EQ(lines.size(), 1u);
  const LineGeometry l = GetLine(drawing().Geometry(lines[0]));
  EXPECT_NEAR(l.x1, -40, 1e-9);
  EXPECT_NEAR(l.x2, -50, 1e-9);
  EXPECT_NEAR(l.y2, 5, 1e-9);
}

// A text of a block grows with the reference across its baseline (it kept the height drawn in
// the block).
TEST_F(ModelImportTest, TextsOfABlockGrowWithTheReference) {
  Dxf b;
  b.G(0, "BLOCK").G(2, "T").G(70, "0").G(10, 0.0).G(20, 0.0);
  b.G(0, "TEXT").G(8, "0").G(10, 1.0).G(20, 0.0).G(40, 2.0).G(1, "A");
  b.G(0, "ENDBLK");
  Dxf e;
  e.G(0, "INSERT").G(8, "0").G(2, "T").G(10, 10.0).G(20, 10.0).G(41, 3.0).G(42, 3.0).G(50, 90.0);
  ASSERT_EQ(Import(e.text, false, b.text), "");
  const auto notes = OfType(kEntityNote);
  ASSERT_EQ(notes.size(), 1u);
  const EntityGeometry& g = drawing().Geometry(notes[0]);
  EXPECT_NEAR(g.F(0), 10, 1e-5);
  EXPECT_NEAR(g.F(1), 13, 1e-5);
  EXPECT_NEAR(g.F(2), kPi / 2, 1e-6);
  EXPECT_NEAR(g.F(3), 6, 1e-5);
}

// A 3D face's corners run along its outline: its edges are its sides, where a solid's order
// drew the two diagonals of a square face. A closed polyline with a thickness keeps the segment
// back to its first vertex (the model marks it closed in N, and it was drawn open).
TEST_F(ModelImportTest, FacesAndThickClosedPolylinesKeepTheirOutline) {
  Dxf d;
  d.G(0, "3DFACE").G(8, "0").G(10, 0.0).G(20, 0.0).G(30, 0.0).G(11, 10.0).G(21, 0.0).G(31, 0.0)
      .G(12, 10.0).G(22, 10.0).G(32, 0.0).G(13, 0.0).G(23, 10.0).G(33, 0.0);
  d.G(0, "LWPOLYLINE").G(8, "0").G(39, 2.0).G(90, "3").G(70, "1").G(10, 20.0).G(20, 0.0)
      .G(10, 30.0).G(20, 0.0).G(10, 30.0).G(20, 10.0);
  ASSERT_EQ(Import(d.text), "");
  std::set<std::pair<std::pair<double, double>, std::pair<double, double>>> edges;
  for (std::int32_t i : OfType(kEntityLine)) {
    const LineGeometry l = GetLine(drawing().Geometry(i));
    edges.insert(std::minmax(std::pair{l.x1, l.y1}, std::pair{l.x2, l.y2}));
  }
  const std::set<std::pair<std::pair<double, double>, std::pair<double, double>>> want{
      {{0, 0}, {10, 0}},   {{10, 0}, {10, 10}},  {{0, 10}, {10, 10}}, {{0, 0}, {0, 10}},
      {{20, 0}, {30, 0}},  {{30, 0}, {30, 10}},  {{20, 0}, {30, 10}}};
  EXPECT_EQ(edges, want);
  EXPECT_EQ(drawing().Count(), 7);
}

// A reference's rotation is kept as read: turned by 311.3439199910583 degrees, a block point
// a million millimetres out lands within a micrometre of where the angle puts it (a 32-bit
// angle put it 0.2 mm off).
TEST_F(ModelImportTest, AReferenceKeepsItsRotationAsRead) {
  Dxf b;
  b.G(0, "BLOCK").G(2, "FAR").G(70, "0").G(10, 0.0).G(20, 0.0);
  b.G(0, "LINE").G(8, "0").G(10, 0.0).G(20, 0.0).G(11, 1e6).G(21, 0.0);
  b.G(0, "ENDBLK");
  const double degrees = 311.3439199910583;
  Dxf e;
  e.G(0, "INSERT").G(8, "0").G(2, "FAR").G(10, 0.0).G(20, 0.0).G(50, degrees);
  ASSERT_EQ(Import(e.text, false, b.text), "");
  ASSERT_EQ(drawing().Count(), 1);
  const LineGeometry l = GetLine(drawing().Geometry(0));
  const double a = degrees * kPi / 180;
  EXPECT_NEAR(l.x2, 1e6 * std::cos(a), 1e-6);
  EXPECT_NEAR(l.y2, 1e6 * std::sin(a), 1e-6);
}

TEST_F(ModelImportTest, EllipsesAndPointsAreLeftOut) {
  Dxf d;
  d.G(0, "LWPOLYLINE").G(8, "0").G(90, "4").G(70, "1");
  for (auto [x, y] : {std::pair{0.0, 0.0}, {10.0, 0.0}, {10.0, 10.0}, {0.0, 10.0}})
    d.G(10, x).G(20, y);
  d.G(0, "ELLIPSE").G(8, "0").G(10, 0.0).G(20, 0.0).G(11, 5.0).G(21, 0.0).G(40, 0.5);
  d.G(0, "POINT").G(8, "0").G(10, 3.0).G(20, 3.0);
  ASSERT_EQ(Import(d.text), LeftKindsText({{"ELLIPSE", 1}, {"POINT", 1}}));
  EXPECT_EQ(OfType(kEntityLine).size(), 4u);
  EXPECT_EQ(drawing().Count(), 4);
}

// What this road does not take is named with how many, as the ordinary road names what it
// leaves: once for each place a block puts it, and a leader (a spline of the model) is drawn,
// not named. They once went without a word.
TEST_F(ModelImportTest, TheKindsThisRoadLeavesAreNamedWithHowMany) {
  Dxf b;
  b.G(0, "BLOCK").G(2, "B").G(70, "0").G(10, 0.0).G(20, 0.0);
  b.G(0, "ELLIPSE").G(8, "0").G(10, 0.0).G(20, 0.0).G(11, 5.0).G(21, 0.0).G(40, 0.5);
  b.G(0, "LINE").G(8, "0").G(10, 0.0).G(20, 0.0).G(11, 1.0).G(21, 0.0);
  b.G(0, "ENDBLK");
  Dxf e;
  e.G(0, "INSERT").G(8, "0").G(2, "B").G(10, 0.0).G(20, 0.0);
  e.G(0, "INSERT").G(8, "0").G(2, "B").G(10, 5.0).G(20, 0.0);
  e.text += "0\nSPLINE\n8\n0\n70\n8\n71\n3\n72\n8\n73\n4\n74\n0\n40\n0\n40\n0\n40\n0\n40\n0\n"
            "40\n1\n40\n1\n40\n1\n40\n1\n10\n0\n20\n0\n10\n1\n20\n2\n10\n3\n20\n2\n10\n4\n20\n0\n";
  e.text += "0\nHATCH\n8\n0\n10\n0\n20\n0\n30\n0\n2\nSOLID\n70\n1\n71\n0\n91\n1\n92\n2\n72\n0\n73\n1\n"
            "93\n4\n10\n0\n20\n0\n10\n4\n20\n0\n10\n4\n20\n4\n10\n0\n20\n4\n97\n0\n75\n0\n76\n1\n98\n0\n";
  e.text += "0\nHATCH\n8\n0\n10\n0\n20\n0\n30\n0\n2\nANSI31\n70\n0\n71\n0\n91\n1\n92\n2\n72\n0\n73\n1\n"
            "93\n4\n10\n0\n20\n0\n10\n4\n20\n0\n10\n4\n20\n4\n10\n0\n20\n4\n97\n0\n75\n0\n76\n1\n98\n0\n";
  e.text += "0\nLEADER\n8\n0\n3\nSTANDARD\n71\n0\n72\n0\n73\n3\n76\n2\n10\n0\n20\n0\n10\n5\n20\n5\n";
  e.G(0, "POINT").G(8, "0").G(10, 3.0).G(20, 3.0);
  e.G(0, "POINT").G(8, "0").G(10, 4.0).G(20, 3.0);
  EXPECT_EQ(Import(e.text, false, b.text),
            std::string(kLeftKindsText) + "ELLIPSE 2、SPLINE 1、HATCH 2、POINT 2");
  // The block's line in both places.
  int blockLines = 0;
  for (const std::int32_t i : OfType(kEntityLine)) {
    const LineGeometry l = GetLine(drawing().Geometry(i));
    blockLines += l.y1 == 0 && l.y2 == 0 && l.x2 - l.x1 == 1 && (l.x1 == 0 || l.x1 == 5);
  }
  EXPECT_EQ(blockLines, 2);
}

// Block names are compared as DXF and DWG compare them (BlockNameCases.h): INSERT "DOOR"
// places block "Door".
TEST_F(ModelImportTest, BlockNamesMatchWithoutRegardToTheCaseOfAsciiLetters) {
  for (const test::BlockNameCase& c : test::kBlockNameCases) {
    SCOPED_TRACE(std::string(c.block) + " / " + c.reference);
    drawing().Reset();
    Dxf b;
    b.G(0, "BLOCK").G(2, c.block).G(70, "0").G(10, 0.0).G(20, 0.0);
    b.G(0, "LINE").G(8, "0").G(10, 0.0).G(20, 0.0).G(11, 4.0).G(21, 0.0);
    b.G(0, "ENDBLK");
    Dxf e;
    e.G(0, "INSERT").G(8, "0").G(2, c.reference).G(10, 1.0).G(20, 0.0);
    e.G(0, "CIRCLE").G(8, "0").G(10, 0.0).G(20, 0.0).G(40, 1.0);  // so that the file gives something
    EXPECT_EQ(Import(e.text, false, b.text), "");
    const auto lines = OfType(kEntityLine);
    ASSERT_EQ(lines.size(), c.found ? 1u : 0u);
    if (c.found) EXPECT_EQ(GetLine(drawing().Geometry(lines[0])).x2, 5);
  }
}

// A poly-face mesh's face records are not points of a path: their edges are drawn, each once,
// hidden ones left out, and nothing runs to the origin where the records stand.
TEST_F(ModelImportTest, PolyFaceMeshesGiveTheEdgesOfTheirFaces) {
  Dxf d;
  d.G(0, "POLYLINE").G(8, "0").G(66, "1").G(70, "64").G(71, "5").G(72, "2");
  for (auto [x, y] : {std::pair{10.0, 10.0}, {20.0, 10.0}, {20.0, 20.0}, {10.0, 20.0}, {15.0, 25.0}})
    d.G(0, "VERTEX").G(8, "0").G(10, x).G(20, y).G(30, 0.0).G(70, "192");
  // A square, and a triangle on its top edge whose edge back to the square is hidden.
  d.G(0, "VERTEX").G(8, "0").G(10, 0.0).G(20, 0.0).G(70, "128").G(71, "1").G(72, "2").G(73, "3")
      .G(74, "4");
  d.G(0, "VERTEX").G(8, "0").G(10, 0.0).G(20, 0.0).G(70, "128").G(71, "-3").G(72, "5")
      .G(73, "4");
  d.G(0, "SEQEND").G(8, "0");
  ASSERT_EQ(Import(d.text), "");
  std::set<std::pair<std::pair<double, double>, std::pair<double, double>>> edges;
  for (std::int32_t i : OfType(kEntityLine)) {
    const LineGeometry l = GetLine(drawing().Geometry(i));
    EXPECT_FALSE(l.x1 == 0 && l.y1 == 0) << "a line from the origin";
    EXPECT_FALSE(l.x2 == 0 && l.y2 == 0) << "a line to the origin";
    edges.insert(std::minmax(std::pair{l.x1, l.y1}, std::pair{l.x2, l.y2}));
  }
  // The square's four edges and the triangle's one edge of its own that is visible; the edge
  // they share is drawn once.
  EXPECT_EQ(drawing().Count(), 5);
  EXPECT_EQ(edges.size(), 5u);
  EXPECT_EQ(edges.count({{10, 20}, {15, 25}}), 1u);
  EXPECT_EQ(edges.count({{15, 25}, {20, 20}}), 0u);  // hidden
  EXPECT_EQ(edges.count({{10, 20}, {20, 20}}), 1u);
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

// "%%%" is a percent sign: every one of a note's comes in as one, and what a replaced sign
// leaves is not read again.
TEST_F(ModelImportTest, PercentCodesOfTextsBecomePercentSigns) {
  const std::pair<const char*, const char*> cases[] = {
      {"50%%%", "50%"}, {"a%%%x%%%y", "a%x%y"}, {"%%%%%", "%%%"}, {"100%", "100%"}};
  for (const auto& [text, note] : cases) {
    SCOPED_TRACE(text);
    Dxf d;
    d.G(0, "TEXT").G(8, "0").G(10, 0.0).G(20, 0.0).G(40, 1.0).G(1, text);
    const std::int32_t before = drawing().Count();
    ASSERT_EQ(Import(d.text), "");
    ASSERT_EQ(drawing().Count(), before + 1);
    EXPECT_EQ(drawing().GetPoolString(drawing().Geometry(before).I(4)), note);
  }
}

// A note is drawn with square cells of its height, so an aligned text is placed by the width of
// those cells as DXF places texts: around the second point for centred, right and middle
// texts, below it for top texts, and along the line between the points for aligned texts
// (sized to fill it) and fitted ones (at most their height, never past the second point,
// centred between them).
TEST_F(ModelImportTest, TextAlignmentsPlaceTheNoteAsTheyPlaceTheText) {
  struct Case {
    const char* name;
    int h, v;
    double x, y, x2, y2, rotation, height;
    double startX, startY, angle, noteHeight;
  } cases[] = {
      {"centre", 1, 0, 0, 0, 50, 10, 0, 2, 46, 10, 0, 2},
      {"right", 2, 0, 0, 0, 50, 10, 0, 2, 42, 10, 0, 2},
      {"middle", 4, 0, 0, 0, 50, 10, 0, 2, 46, 9, 0, 2},
      {"top left", 0, 3, 0, 0, 50, 10, 0, 2, 50, 8, 0, 2},
      {"middle centre, turned", 1, 2, 0, 0, 50, 10, 90, 2, 51, 6, 90, 2},
      {"aligned", 3, 0, 0, 0, 12, 16, 0, 2, 0, 0, 53.130102354, 5},
      {"fit, room to spare", 5, 0, 1, 1, 21, 1, 0, 2, 7, 1, 0, 2},
      {"fit, squeezed", 5, 0, 0, 0, 0, 4, 0, 2, 0, 0, 90, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Dxf d;
    d.G(0, "TEXT").G(8, "0").G(10, k.x).G(20, k.y).G(40, k.height).G(50, k.rotation).G(1, "ABCD");
    d.G(72, std::to_string(k.h)).G(11, k.x2).G(21, k.y2).G(73, std::to_string(k.v));
    const std::int32_t before = drawing().Count();
    ASSERT_EQ(Import(d.text), "");
    ASSERT_EQ(drawing().Count(), before + 1);
    const EntityGeometry& g = drawing().Geometry(before);
    EXPECT_NEAR(g.F(0), k.startX, 1e-4);
    EXPECT_NEAR(g.F(1), k.startY, 1e-4);
    EXPECT_NEAR(g.F(2), k.angle * kPi / 180, 1e-6);
    EXPECT_NEAR(g.F(3), k.noteHeight, 1e-5);
  }
}

// Colour 7 is the foreground colour: black on the light screen, white on a dark one.
TEST_F(ModelImportTest, TheForegroundColourStandsOutFromTheScreen) {
  Dxf d;
  d.G(0, "LINE").G(8, "0").G(62, "7").G(10, 0.0).G(20, 0.0).G(11, 10.0).G(21, 0.0);
  d.G(0, "LINE").G(8, "0").G(62, "2").G(10, 0.0).G(20, 1.0).G(11, 10.0).G(21, 1.0);
  ASSERT_EQ(Import(d.text), "");
  ASSERT_EQ(drawing().Count(), 2);
  EXPECT_EQ(drawing().Header(0).Pen(), 0);
  EXPECT_EQ(drawing().Header(1).Pen(), 4);  // yellow keeps its pen
  std::array<ColorRef, kPenCount> colours = DefaultPenColors();
  EXPECT_EQ(ForegroundPen(colours), 0);
  colours[kPenScreen] = 0x202020;
  EXPECT_EQ(ForegroundPen(colours), 7);
}

// Points that overflow on their way into the drawing (a huge block scale on huge coordinates)
// are left out with their element; the finite rest comes in.
TEST_F(ModelImportTest, ElementsWhosePointsOverflowAreLeftOut) {
  Dxf b;
  b.G(0, "BLOCK").G(2, "HUGE").G(70, "0").G(10, 0.0).G(20, 0.0);
  b.G(0, "LINE").G(8, "0").G(10, 1e300).G(20, 0.0).G(11, 2e300).G(21, 0.0);
  b.G(0, "CIRCLE").G(8, "0").G(10, 1e300).G(20, 0.0).G(40, 1.0);
  b.G(0, "LWPOLYLINE").G(8, "0").G(90, "2").G(10, 0.0).G(20, 0.0).G(42, 1.0).G(10, 1e300)
      .G(20, 0.0);
  b.G(0, "TEXT").G(8, "0").G(10, 1e300).G(20, 0.0).G(40, 1.0).G(1, "A");
  b.G(0, "LINE").G(8, "0").G(10, 0.0).G(20, 0.0).G(11, 0.0).G(21, 1e-300);
  b.G(0, "ENDBLK");
  Dxf e;
  e.G(0, "INSERT").G(8, "0").G(2, "HUGE").G(10, 0.0).G(20, 0.0).G(41, 1e300).G(42, 1e300);
  // Said once, with how many were left.
  ASSERT_EQ(Import(e.text, false, b.text), CountedText(kRefusedValuesFormat, 4));
  ASSERT_EQ(drawing().Count(), 1);
  const LineGeometry l = GetLine(drawing().Geometry(0));
  EXPECT_NEAR(l.y2, 1, 1e-9);
}

// A text or multi-line text too high for a note's float, or whose lines a height of 1e300
// throws past what a double holds, is left out and counted in one message: it came in with the
// height infinity (an MTEXT at y = -infinity), which nothing could draw or write. Nothing
// infinite is stored.
TEST_F(ModelImportTest, TextsTooHighForANoteAreLeftOutAndSaidOnce) {
  Dxf d;
  d.G(0, "TEXT").G(8, "0").G(10, 0.0).G(20, 0.0).G(40, 1e300).G(1, "T");
  d.G(0, "MTEXT").G(8, "0").G(10, 0.0).G(20, 0.0).G(40, 1e300).G(1, "A\\PB");
  d.G(0, "TEXT").G(8, "0").G(10, 0.0).G(20, 0.0).G(40, 2.5).G(1, "KEPT");
  d.G(0, "LINE").G(8, "0").G(10, 0.0).G(20, 0.0).G(11, 5.0).G(21, 0.0);
  const std::string said = Import(d.text);
  ASSERT_EQ(OfType(kEntityLine).size(), 1u);
  ASSERT_EQ(OfType(kEntityNote).size(), 1u);
  EXPECT_EQ(drawing().GetPoolString(drawing().Geometry(OfType(kEntityNote)[0]).I(4)), "KEPT");
  // One message, counting the text and the multi-line text's lines.
  ASSERT_EQ(said.find('\n'), std::string::npos) << said;
  int count = 0;
  ASSERT_EQ(std::sscanf(said.c_str(), "扱える範囲を超える値を持つ要素 %d 個", &count), 1) << said;
  EXPECT_GE(count, 2);
  EXPECT_EQ(said, CountedText(kRefusedValuesFormat, count));
  for (std::int32_t i = 0; i < drawing().Count(); ++i)
    for (int w = 0; w < 4; ++w) EXPECT_TRUE(std::isfinite(drawing().Geometry(i).F(w))) << i;
}

// What the ordinary import says DXF救済読込み reads is so: each kind of entity the ordinary
// import leaves comes into the drawing through the imported-drawing model exactly when the
// ordinary import names it as read there.
TEST_F(ModelImportTest, TheKindsTheOrdinaryImportSendsHereAreReadHere) {
  const struct {
    const char* kind;
    std::string entity;
  } cases[] = {
      {"MTEXT", "0\nMTEXT\n8\n0\n10\n0\n20\n0\n40\n2\n1\nABC\n"},
      {"ELLIPSE", "0\nELLIPSE\n8\n0\n10\n0\n20\n0\n11\n3\n21\n0\n40\n0.5\n41\n0\n42\n6.283185307\n"},
      {"SPLINE", "0\nSPLINE\n8\n0\n70\n8\n71\n3\n72\n8\n73\n4\n74\n0\n40\n0\n40\n0\n40\n0\n40\n0\n"
                 "40\n1\n40\n1\n40\n1\n40\n1\n10\n0\n20\n0\n10\n1\n20\n2\n10\n3\n20\n2\n10\n4\n20\n0\n"},
      {"HATCH", "0\nHATCH\n8\n0\n10\n0\n20\n0\n30\n0\n2\nSOLID\n70\n1\n71\n0\n91\n1\n92\n2\n72\n0\n73\n1\n"
                "93\n4\n10\n0\n20\n0\n10\n4\n20\n0\n10\n4\n20\n4\n10\n0\n20\n4\n97\n0\n75\n0\n76\n1\n98\n0\n"},
      {"TRACE", "0\nTRACE\n8\n0\n10\n0\n20\n0\n11\n4\n21\n0\n12\n0\n22\n1\n13\n4\n23\n1\n"},
      {"3DFACE", "0\n3DFACE\n8\n0\n10\n0\n20\n0\n11\n4\n21\n0\n12\n4\n22\n4\n13\n0\n23\n4\n"},
      {"LEADER", "0\nLEADER\n8\n0\n3\nSTANDARD\n71\n0\n72\n0\n73\n3\n76\n2\n10\n0\n20\n0\n10\n5\n20\n5\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    drawing().Reset();
    Import(c.entity);
    EXPECT_EQ(drawing().Count() > 0, RescueReadsKind(c.kind)) << drawing().Count();
  }
}

// An arc whose angles lie far past a turn (a hostile or damaged file, in a block or not) is
// imported at once and in its place: its angles are brought into a turn by counting the turns,
// where taking one turn at a time took hours (1e15°) or never ended (1e20°, where one turn is
// lost in the rounding).
TEST_F(ModelImportTest, ArcsWithAnglesFarPastATurnImportAtOnce) {
  struct Case {
    const char* name;
    double start, end;  // degrees, as the file holds them
    bool kept;
    double from, sweep;  // degrees, of the arc appended
    double near;         // radians: 1e15° as radians is itself only good to about 1e-3
  };
  const Case cases[] = {
      {"a million turns on", 360e6 + 10, 360e6 + 100, true, 10, 90, 1e-9},
      {"1e15 on", 1e15, 1e15 + 90, true, 280, 90, 1e-2},
      {"a million turns back", -360e6 + 10, -360e6 + 100, true, 10, 90, 1e-9},
      // Each end in its turn, as the file means it: 1e20° is 280° past a whole number of turns
      // (and exactly so in a double). Equal ends give no arc.
      {"0 to 1e20", 0, 1e20, true, 0, 280, 1e-9},
      {"-1e20 to 0", -1e20, 0, true, 80, 280, 1e-9},
      {"1e20 to 1e20", 1e20, 1e20, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    window.form.drawing().Reset();
    Dxf d;
    d.G(0, "ARC").G(8, "0").G(10, 0.0).G(20, 0.0).G(40, 2.0).G(50, c.start).G(51, c.end);
    const std::string message = Import(d.text);
    const auto arcs = OfType(kEntityArc);
    if (!c.kept) {
      EXPECT_TRUE(arcs.empty());
      continue;
    }
    EXPECT_EQ(message, "");
    ASSERT_EQ(arcs.size(), 1u);
    const ArcGeometry a = GetArc(drawing().Geometry(arcs[0]));
    EXPECT_NEAR(std::remainder(a.start - c.from * kPi / 180, 2 * kPi), 0, c.near);
    EXPECT_NEAR(a.end - a.start, c.sweep * kPi / 180, 1e-9);
  }
  // In a block inserted turned ten turns and 30°, and beside it one that never ended.
  window.form.drawing().Reset();
  Dxf b;
  b.G(0, "BLOCK").G(2, "B").G(70, "0").G(10, 0.0).G(20, 0.0);
  b.G(0, "ARC").G(8, "0").G(10, 0.0).G(20, 0.0).G(40, 1.0).G(50, 360e6 + 10).G(51, 360e6 + 100);
  b.G(0, "ARC").G(8, "0").G(10, 0.0).G(20, 0.0).G(40, 1.0).G(50, 0.0).G(51, 1e20);
  b.G(0, "ENDBLK");
  Dxf e;
  e.G(0, "INSERT").G(8, "0").G(2, "B").G(10, 5.0).G(20, 5.0).G(50, 3600.0 + 30);
  EXPECT_EQ(Import(e.text, false, b.text), "");
  const auto arcs = OfType(kEntityArc);
  ASSERT_EQ(arcs.size(), 2u);
  const ArcGeometry a = GetArc(drawing().Geometry(arcs[0]));
  EXPECT_NEAR(a.cx, 5, 1e-6);
  EXPECT_NEAR(std::remainder(a.start - 40 * kPi / 180, 2 * kPi), 0, 1e-6);
  EXPECT_NEAR(a.end - a.start, kPi / 2, 1e-6);
  const ArcGeometry w = GetArc(drawing().Geometry(arcs[1]));
  EXPECT_NEAR(std::remainder(w.start - 30 * kPi / 180, 2 * kPi), 0, 1e-6);
  EXPECT_NEAR(w.end - w.start, 280 * kPi / 180, 1e-6);
}

// External drawings named by many references are read once each; past the budget of records
// of external drawings the import keeps what it read and says the data passed the limit.
TEST_F(ModelImportTest, ExternalDrawingsStopAtTheirBudgetWithTheCapacityMessage) {
  // level0 names level1 in four block definitions, level1 names level2 likewise; each holds a
  // line of its own.
  for (int k = 0; k < 3; ++k) {
    Dxf d;
    d.G(0, "SECTION").G(2, "BLOCKS");
    for (int j = 0; k < 2 && j < 4; ++j)
      d.G(0, "BLOCK").G(8, "0").G(2, "R" + std::to_string(j)).G(70, "4")
          .G(1, "level" + std::to_string(k + 1) + ".dxf").G(10, 0.0).G(20, 0.0).G(0, "ENDBLK");
    d.G(0, "ENDSEC").G(0, "SECTION").G(2, "ENTITIES");
    d.G(0, "LINE").G(8, "0").G(10, 0.0).G(20, double(k)).G(11, 1.0).G(21, double(k));
    for (int j = 0; k < 2 && j < 4; ++j)
      d.G(0, "INSERT").G(8, "0").G(2, "R" + std::to_string(j)).G(10, 10.0 * j).G(20, 0.0);
    d.G(0, "ENDSEC").G(0, "EOF");
    std::ofstream(folder / ("level" + std::to_string(k) + ".dxf"), std::ios::binary) << d.text;
  }
  const std::string path = (folder / "level0.dxf").string();
  ASSERT_EQ(ImportWithDrawingModel(window.form, path, false), "");
  EXPECT_EQ(drawing().Count(), 1 + 4 + 16);
  test::HeadlessWindow cut;
  ASSERT_TRUE(cut.Create());
  EXPECT_EQ(ImportWithDrawingModel(cut.form, path, false, 1), kCapacityExceededText);
  // The budget bounds the records the references hand out too: level0's own line stays.
  EXPECT_EQ(cut.form.drawing().Count(), 1);
}

// Blocks that reference others four times a level multiply their records: the import stops
// at the budget, keeps the lines handed out before it and says the data passed the limit.
TEST_F(ModelImportTest, BlockExpansionsStopAtTheBudgetWithTheCapacityMessage) {
  Dxf d;
  d.G(0, "SECTION").G(2, "BLOCKS").G(0, "BLOCK").G(8, "0").G(2, "L0").G(10, 0.0).G(20, 0.0)
      .G(0, "LINE").G(8, "0").G(10, 0.0).G(20, 0.0).G(11, 1.0).G(21, 0.0).G(0, "ENDBLK");
  for (int k = 1; k < 6; ++k) {
    d.G(0, "BLOCK").G(8, "0").G(2, "L" + std::to_string(k)).G(10, 0.0).G(20, 0.0);
    for (int j = 0; j < 4; ++j)
      d.G(0, "INSERT").G(8, "0").G(2, "L" + std::to_string(k - 1)).G(10, double(j)).G(20, 0.0);
    d.G(0, "ENDBLK");
  }
  d.G(0, "ENDSEC").G(0, "SECTION").G(2, "ENTITIES").G(0, "INSERT").G(8, "0").G(2, "L5")
      .G(10, 0.0).G(20, 0.0).G(0, "ENDSEC").G(0, "EOF");
  const std::string path = (folder / "fan.dxf").string();
  std::ofstream(path, std::ios::binary) << d.text;
  EXPECT_EQ(ImportWithDrawingModel(window.form, path, false, 1000), kCapacityExceededText);
  EXPECT_GE(drawing().Count(), 100);
  EXPECT_LT(drawing().Count(), 1024);  // 4^5 lines without the budget
}

// Blocks B0 .. B<levels>, written outermost first (so that every reference waits for its
// block): each below the last places the next References times, side by side, and holds a line
// of its own when LineInEach; the last holds a line. Model space places B0 and draws a line.
std::string BlockLevels(int levels, int references, bool lineInEach) {
  Dxf d;
  d.G(0, "SECTION").G(2, "BLOCKS");
  for (int k = 0; k <= levels; ++k) {
    d.G(0, "BLOCK").G(8, "0").G(2, "B" + std::to_string(k)).G(70, "0").G(10, 0.0).G(20, 0.0);
    if (lineInEach || k == levels)
      d.G(0, "LINE").G(8, "0").G(10, 0.0).G(20, double(k)).G(11, 1.0).G(21, double(k));
    for (int j = 0; k < levels && j < references; ++j)
      d.G(0, "INSERT").G(8, "0").G(2, "B" + std::to_string(k + 1)).G(10, double(j)).G(20, 0.0);
    d.G(0, "ENDBLK");
  }
  d.G(0, "ENDSEC").G(0, "SECTION").G(2, "ENTITIES");
  d.G(0, "INSERT").G(8, "0").G(2, "B0").G(10, 0.0).G(20, 0.0);
  d.G(0, "LINE").G(8, "0").G(10, 0.0).G(20, -1.0).G(11, 1.0).G(21, -1.0);
  return d.G(0, "ENDSEC").G(0, "EOF").text;
}

// A chain of block references deeper than the nesting limit comes in down to the limit, at
// once, and says once that it was cut: past 32 levels the boxes of the blocks counted each level
// twice against the limit and computed every block above a cut one again along every path, and
// the import never ended.
TEST_F(ModelImportTest, ReferencesNestedPastTheLimitAreCutAtOnceAndSaidOnce) {
  struct Case {
    int blocks;
    int lines;  // of the blocks
    const char* message;
  } cases[] = {{kMaxBlockNesting, kMaxBlockNesting, ""},
               {kMaxBlockNesting + 1, kMaxBlockNesting, kNestingCutText},
               {250, kMaxBlockNesting, kNestingCutText}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.blocks);
    const std::string path = (folder / "chain.dxf").string();
    std::ofstream(path, std::ios::binary) << BlockLevels(k.blocks - 1, 1, true);
    test::HeadlessWindow w;
    ASSERT_TRUE(w.Create());
    EXPECT_EQ(ImportWithDrawingModel(w.form, path, false), k.message);
    EXPECT_EQ(w.form.drawing().Count(), k.lines + 1);
  }
}

// Block references that multiply their blocks come in until the drawing is full, and the
// drawing says so once: a tree of 2^18 lines (the records of its references five times that)
// fills a drawing of the default limit, where the model's budget of a million records cut it
// at 199,996 lines and said the data passed the limit; blocks each placing the next twice, 40
// levels deep, fill it and stop there.
TEST_F(ModelImportTest, BlockTreesComeInUntilTheDrawingIsFull) {
  struct Case {
    const char* name;
    int levels;
    bool lineInEach;
    std::int32_t lines;
    int capacityMessages;
  } cases[] = {{"a tree of 2^18 lines", 18, false, (1 << 18) + 1, 0},
               {"each block placing the next twice", 39, true, 320000, 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const std::string path = (folder / "tree.dxf").string();
    std::ofstream(path, std::ios::binary) << BlockLevels(k.levels, 2, k.lineInEach);
    ScriptedUi ui;
    InstallUi(&ui);
    test::HeadlessWindow w(DrawingLimits::FromMemory(320000));
    ASSERT_TRUE(w.Create());
    EXPECT_EQ(ImportWithDrawingModel(w.form, path, false), "");
    InstallUi(nullptr);
    EXPECT_EQ(w.form.drawing().Count(), k.lines);
    EXPECT_EQ(std::count_if(ui.Messages().begin(), ui.Messages().end(),
                            [](const ShownMessage& m) { return m.text == kCapacityExceededText; }),
              k.capacityMessages);
  }
}

// A hatch of 1,100 dense pattern families over a 1000 × 1000 square is read at once and the
// drawing takes the file's line: the families, each cut at 100,000 lines but not all together,
// took past 3 GB and ended the import with nothing but "std::bad_alloc". The import takes no
// hatch, so it clips no pattern line at all and has no cut to speak of (the model's own cut
// of such a hatch, where it is drawn, is the hatch tests' concern).
TEST_F(ModelImportTest, AHatchOfVeryManyPatternLinesCostsTheImportNothing) {
  Dxf d;
  d.G(0, "HATCH").G(8, "0").G(10, 0.0).G(20, 0.0).G(30, 0.0).G(2, "DENSE").G(70, "0")
      .G(71, "0").G(91, "1").G(92, "2").G(72, "0").G(73, "1").G(93, "4");
  for (auto [x, y] : {std::pair{0.0, 0.0}, {1000.0, 0.0}, {1000.0, 1000.0}, {0.0, 1000.0}})
    d.G(10, x).G(20, y);
  d.G(97, "0").G(75, "0").G(76, "1").G(52, 0.0).G(41, 1.0).G(77, "0").G(78, "1100");
  for (int f = 0; f < 1100; ++f)
    d.G(53, f * 0.1).G(43, 0.0).G(44, 0.0).G(45, 0.0).G(46, 0.01).G(79, "0");
  d.G(98, "0");
  d.G(0, "LINE").G(8, "0").G(10, 0.0).G(20, 0.0).G(11, 10.0).G(21, 0.0);
  EXPECT_EQ(Import(d.text), LeftKindsText({{"HATCH", 1}}));
  EXPECT_EQ(OfType(kEntityLine).size(), 1u);
}

// A grid of block references (MINSERT) places every copy, row by row, along the reference's
// turned axes, each copy with its attributes moved as ezdxf's multi_insert moves them; a
// spacing of 0 places one copy for its rows or columns. The grid came in as its first copy.
TEST_F(ModelImportTest, GridsOfBlockReferencesPlaceEveryCopy) {
  Dxf b;
  b.G(0, "BLOCK").G(2, "F").G(70, "2").G(10, 0.0).G(20, 0.0);
  b.G(0, "LINE").G(8, "0").G(10, 0.0).G(20, 0.0).G(11, 1.0).G(21, 0.0);
  b.G(0, "ATTDEF").G(8, "0").G(10, 0.0).G(20, 2.0).G(40, 1.0).G(1, "").G(2, "N").G(70, "0");
  b.G(0, "ENDBLK");
  struct Case {
    const char* name;
    int columns, rows;
    double columnSpacing, rowSpacing;
    std::vector<Point2> starts;  // of the copies' lines
  } cases[] = {
      {"3 × 2 turned 90°", 3, 2, 10, 20, {{5, 5}, {5, 15}, {5, 25}, {-15, 5}, {-15, 15}, {-15, 25}}},
      {"columns at spacing 0", 4, 2, 0, 20, {{5, 5}, {-15, 5}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    window.form.drawing().Reset();
    Dxf e;
    e.G(0, "INSERT").G(8, "0").G(66, "1").G(2, "F").G(10, 5.0).G(20, 5.0).G(50, 90.0)
        .G(70, std::to_string(k.columns)).G(71, std::to_string(k.rows))
        .G(44, k.columnSpacing).G(45, k.rowSpacing);
    e.G(0, "ATTRIB").G(8, "0").G(10, 3.0).G(20, 5.0).G(40, 1.0).G(1, "A").G(2, "N").G(70, "0");
    e.G(0, "SEQEND").G(8, "0");
    ASSERT_EQ(Import(e.text, false, b.text), "");
    const auto lines = OfType(kEntityLine), notes = OfType(kEntityNote);
    ASSERT_EQ(lines.size(), k.starts.size());
    ASSERT_EQ(notes.size(), k.starts.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const LineGeometry l = GetLine(drawing().Geometry(lines[i]));
      EXPECT_NEAR(l.x1, k.starts[i].x, 1e-9) << i;
      EXPECT_NEAR(l.y1, k.starts[i].y, 1e-9) << i;
      EXPECT_NEAR(l.y2 - l.y1, 1, 1e-9) << i;  // the block's x axis turned 90°
      // The attribute stands as far from its copy as the first stands from the first.
      const EntityGeometry& n = drawing().Geometry(notes[i]);
      EXPECT_NEAR(n.F(0) - l.x1, 3 - 5, 1e-5) << i;
      EXPECT_NEAR(n.F(1) - l.y1, 0, 1e-5) << i;
    }
  }
}

// A grid of more copies than the drawing holds fills the drawing, says so once and stops.
TEST_F(ModelImportTest, AGridPastTheDrawingsLimitFillsItAndStops) {
  Dxf b;
  b.G(0, "BLOCK").G(2, "L").G(70, "0").G(10, 0.0).G(20, 0.0);
  b.G(0, "LINE").G(8, "0").G(10, 0.0).G(20, 0.0).G(11, 1.0).G(21, 0.0).G(0, "ENDBLK");
  Dxf e;
  e.G(0, "INSERT").G(8, "0").G(2, "L").G(10, 0.0).G(20, 0.0).G(70, "32767").G(71, "32767")
      .G(44, 2.0).G(45, 2.0);
  ScriptedUi ui;
  InstallUi(&ui);
  const std::string message = Import(e.text, false, b.text);
  InstallUi(nullptr);
  EXPECT_EQ(message, "");
  EXPECT_EQ(drawing().Count(), drawing().Limits().entityLimit);
  ASSERT_EQ(ui.Messages().size(), 1u);
  EXPECT_EQ(ui.Messages()[0].text, kCapacityExceededText);
}

// Texts that arrive once the drawing's strings are at their limit are left out whole, counted
// and said once at the end, whatever entity gave them; they once became notes without text,
// each with a beep of its own.
TEST_F(ModelImportTest, TextsPastTheStringLimitAreLeftOutAndSaidOnceWithTheirCount) {
  constexpr int kTexts = 40;
  Dxf texts, mtext, grid, gridBlock;
  for (int i = 0; i < kTexts; ++i)
    texts.G(0, "TEXT").G(8, "0").G(10, double(i)).G(20, 0.0).G(40, 1.0).G(1, "T" + std::to_string(i));
  std::string lines = "L0";
  for (int i = 1; i < kTexts; ++i) lines += "\\PL" + std::to_string(i);
  mtext.G(0, "MTEXT").G(8, "0").G(10, 0.0).G(20, 0.0).G(40, 1.0).G(1, lines);
  gridBlock.G(0, "BLOCK").G(2, "G").G(70, "2").G(10, 0.0).G(20, 0.0);
  gridBlock.G(0, "LINE").G(8, "0").G(10, 0.0).G(20, 0.0).G(11, 1.0).G(21, 0.0).G(0, "ENDBLK");
  grid.G(0, "INSERT").G(8, "0").G(66, "1").G(2, "G").G(10, 0.0).G(20, 0.0).G(70, "5")
      .G(71, "4").G(44, 5.0).G(45, 5.0);
  for (const char* tag : {"A", "B"})
    grid.G(0, "ATTRIB").G(8, "0").G(10, 1.0).G(20, 1.0).G(40, 1.0).G(1, tag).G(2, tag).G(70, "0");
  grid.G(0, "SEQEND").G(8, "0");
  const struct {
    const char* name;
    std::string entities, blocks;
  } cases[] = {{"TEXTs", texts.text, {}},
               {"the lines of an MTEXT", mtext.text, {}},
               {"the ATTRIBs of a 5 × 4 MINSERT", grid.text, gridBlock.text}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::HeadlessWindow w({2000, 30});
    ASSERT_TRUE(w.Create());
    ScriptedUi ui;
    InstallUi(&ui);
    std::filesystem::remove(folder / "in.dxf");
    const std::string path = (folder / "in.dxf").string();
    std::ofstream(path, std::ios::binary)
        << "0\nSECTION\n2\nBLOCKS\n" + c.blocks + "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" +
               c.entities + "0\nENDSEC\n0\nEOF\n";
    const std::string message = ImportWithDrawingModel(w.form, path, false);
    InstallUi(nullptr);
    const Drawing& d = w.form.drawing();
    int notes = 0;
    for (std::int32_t i = 0; i < d.Count(); ++i) {
      if (d.Header(i).Type() != kEntityNote) continue;
      ++notes;
      EXPECT_FALSE(d.GetPoolString(d.Geometry(i).I(4)).empty()) << "note " << i;
    }
    EXPECT_EQ(notes, d.Limits().stringLimit - 1);  // as many as the strings hold
    EXPECT_EQ(message, CountedText(kTextsLeftFormat, kTexts - notes));
    EXPECT_EQ(ui.Beeps(), 0);
    EXPECT_TRUE(ui.Messages().empty());
  }
}

// With layer expansion, the layer pages an import makes once the drawing's strings are at
// their limit stay unnamed, and both roads say once how many; each such page once beeped on its
// own and the import said nothing.
TEST_F(ModelImportTest, LayerPagesPastTheStringLimitAreSaidOnceWithTheirCount) {
  constexpr int kLayers = 8, kStrings = 6;  // the pool holds kStrings - 1 names
  Dxf e;
  for (int k = 0; k < kLayers; ++k)
    e.G(0, "LINE").G(8, "L" + std::to_string(k)).G(10, double(k)).G(20, 0.0).G(11, k + 1.0).G(21, 0.0);
  const std::string path = (folder / "layers.dxf").string();
  std::ofstream(path, std::ios::binary)
      << "0\nSECTION\n2\nENTITIES\n" + e.text + "0\nENDSEC\n0\nEOF\n";
  for (const bool ordinary : {false, true}) {
    SCOPED_TRACE(ordinary ? "DXF読込み" : "DXF救済読込み");
    test::HeadlessWindow w({2000, kStrings});
    ASSERT_TRUE(w.Create());
    ScriptedUi ui;
    InstallUi(&ui);
    std::string message;
    if (ordinary) {
      TCADPanel panel;
      EXPECT_EQ(panel.ReadDXF(path), "");
      message = ImportPanelRecords(w.form, panel, true, PanelImportSettings{});
    } else {
      message = ImportWithDrawingModel(w.form, path, true);
    }
    InstallUi(nullptr);
    const Drawing& d = w.form.drawing();
    EXPECT_EQ(d.Count(), kLayers);  // every line on its own page, named or not
    int named = 0;
    for (int page = 0; page < kLayers; ++page) {
      EXPECT_TRUE(d.PageUsed(page)) << page;
      if (d.Page(page).pageName >= 0) ++named;
    }
    EXPECT_EQ(named, kStrings - 1);
    EXPECT_EQ(message, CountedText(kUnnamedPagesFormat, kLayers - named));
    EXPECT_EQ(ui.Beeps(), 0);
    EXPECT_TRUE(ui.Messages().empty());
  }
}

// Consecutive \U+ codes of an MTEXT are each their own character; the first code was once
// repeated for every one that followed it.
TEST_F(ModelImportTest, ConsecutiveUnicodeCodesOfAnMTextKeepEachCharacter) {
  const std::pair<const char*, const char*> cases[] = {
      {"\\U+5C71\\U+5DDD\\U+6D77", "山川海"},
      {"\\U+5C71\\U+5DDDA", "山川A"},
      {"\\U+5C71 \\U+5DDD", "山 川"},
  };
  for (const auto& [codes, text] : cases) {
    SCOPED_TRACE(text);
    drawing().Reset();
    Dxf d;
    d.G(0, "MTEXT").G(8, "0").G(10, 0.0).G(20, 0.0).G(40, 2.5).G(1, codes);
    ASSERT_EQ(Import(d.text), "");
    std::string got;
    for (const std::int32_t i : OfType(kEntityNote))
      got += drawing().GetPoolString(drawing().Geometry(i).I(4));
    EXPECT_EQ(got, Utf8ToCp932(text));
  }
}

// An MTEXT that gives no attachment (group 71) stands at its top left, the format's default,
// as one that gives 1; it was once placed as if attached at the right of its width.
TEST_F(ModelImportTest, AnMTextWithoutAttachmentStandsAtItsTopLeft) {
  auto firstNoteX = [&](const std::string& attachment) {
    drawing().Reset();
    Dxf d;
    d.G(0, "MTEXT").G(8, "0").G(10, 10.0).G(20, 20.0).G(40, 2.0).G(41, 100.0);
    if (!attachment.empty()) d.G(71, attachment);
    d.G(1, "ABC");
    EXPECT_EQ(Import(d.text), "");
    const auto notes = OfType(kEntityNote);
    return notes.empty() ? -1e9 : double(drawing().Geometry(notes[0]).F(0));
  };
  const double topLeft = firstNoteX("1");
  EXPECT_NEAR(topLeft, 10, 1e-4);
  EXPECT_EQ(firstNoteX(""), topLeft);
  EXPECT_EQ(firstNoteX("0"), topLeft);  // no attachment of the format either
  EXPECT_LT(firstNoteX("3"), 10 - 1);  // the control: a text attached at its right ends there
}

// Entities whose numbers are none ("nan", 1e999) or whose group code lines are no numbers are
// left out and said with their counts; both once went without a word.
TEST_F(ModelImportTest, EntitiesWithNumbersThatAreNoneOrCodesThatAreNoNumbersAreSaid) {
  Dxf d;
  auto line = [&](const std::string& x) {
    d.G(0, "LINE").G(8, "0").G(10, 0.0).G(20, 0.0).G(11, x).G(21, 1.0);
  };
  line("1");
  line("nan");
  line("1e999");
  d.G(0, "LINE").G(8, "0").G(10, 0.0).G(20, 0.0);
  d.text += "1x\n5\n";  // a code line that is no number
  d.G(11, 2.0).G(21, 1.0);
  line("3");
  ScriptedUi ui;
  InstallUi(&ui);
  const std::string message = Import(d.text);
  InstallUi(nullptr);
  EXPECT_EQ(message, CountedText(kRefusedValuesFormat, 2) + "\n" +
                         CountedText(kMalformedElementsFormat, 1));
  const auto lines = OfType(kEntityLine);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(GetLine(drawing().Geometry(lines[0])).x2, 1);
  EXPECT_EQ(GetLine(drawing().Geometry(lines[1])).x2, 3);
}

// A file that gives nothing to import says so: an empty window must not pass for the drawing.
TEST_F(ModelImportTest, AFileThatGivesNothingSaysSo) {
  const std::string path = (folder / "in.dxf").string();
  Dxf onlyEllipse;
  onlyEllipse.G(0, "ELLIPSE").G(8, "0").G(10, 0.0).G(20, 0.0).G(11, 5.0).G(21, 0.0).G(40, 0.5);
  const std::pair<std::string, std::string> cases[] = {
      {std::string(), ""}, {onlyEllipse.text, "\n" + LeftKindsText({{"ELLIPSE", 1}})}};
  for (const auto& [entities, left] : cases) {
    EXPECT_EQ(Import(entities), "[" + path + "] " + kNothingImportedText + left);
    EXPECT_EQ(drawing().Count(), 0);
  }
}

TEST_F(ModelImportTest, ColoursMapToPens) {
  ScopedSettings settings;
  Settings.AutoPenLine = 9;
  const std::pair<std::int32_t, int> cases[] = {
      {0x808080, 0}, {0x0000FF, 1}, {0xFF0000, 3}, {0xDEC4B0, 12}, {0x123456, 9},
      {kColorDefault, 7}, {std::int32_t(0x7F00CC00), 2}};
  for (const auto& [colour, pen] : cases) EXPECT_EQ(RgbToPenNumber(colour), pen) << colour;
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

// A DWG the readers refuse is said in the program's words after the file's name: a version
// too new or too old (or no DWG at all), a file cut short. They once came in English.
TEST_F(ModelImportTest, AFileThatCannotBeLoadedChangesNothingAndSaysWhyInJapanese) {
  const std::string path = (folder / "bad.dwg").string();
  const std::pair<std::string, std::string> cases[] = {
      {"AC1021 and more", "版 \"AC1021\" " + std::string(kDwgNewVersionText)},
      {"AC1005 and more", "版 \"AC1005\" " + std::string(kDwgOldVersionText)},
      {"PK\x03\x04 a zip", "版 \"PK\\x03\\x04 a\" " + std::string(kDwgOldVersionText)},
      {"AC1015" + std::string(4, '\0'), kDwgDamagedText}};  // cut inside its head
  for (const auto& [bytes, why] : cases) {
    SCOPED_TRACE(why);
    std::ofstream(path, std::ios::binary) << bytes;
    const std::string error = ImportWithDrawingModel(window.form, path, false);
    EXPECT_EQ(error, path + kCannotOpenSuffix + "\n" + why);
    EXPECT_EQ(drawing().Count(), 0);
  }
  EXPECT_EQ(DwgRefusalText(sEncryptedByPassword), kDwgEncryptedText);
  EXPECT_EQ(DwgRefusalText(sDwgNothingRead), kDwgNothingReadText);
  EXPECT_EQ(DwgRefusalText("something else"), "something else");
}

TEST_F(ModelImportTest, RealDwgFilesImportLikeTheirDxfTwins) {
  const char* dir = std::getenv("ORVEL_TESTDATA");
  if (!dir || !std::filesystem::is_directory(dir))
    ORVEL_SKIP_OR_FAIL("ORVEL_TESTDATA (the shared test data folder) is not set or missing");
  auto census = [&](const std::string& path) {
    test::HeadlessWindow w({20000, 5999});
    EXPECT_TRUE(w.Create());
    // Its points are named as left, the same from either file.
    EXPECT_EQ(ImportWithDrawingModel(w.form, path, false), LeftKindsText({{"POINT", 4}})) << path;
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

}  // namespace model_import_test
}  // namespace orvel
