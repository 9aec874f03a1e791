// The viewer panel's DXF reader on small hand-made files: header, layer table and by-layer
// attributes, each entity kind, block expansion, and damaged or missing files.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "exchange/CadPanel.h"
#include "BlockNameCases.h"
#include "exchange/CadPanelDxf.h"

namespace orvel::test {
namespace cad_panel_dxf_test {

constexpr double kDeg = std::numbers::pi / 180;
using Pairs = std::vector<std::pair<int, std::string>>;

/// Group pairs as DXF text, codes right-aligned as writers put them.
std::string Dxf(const Pairs& pairs) {
  std::string out;
  for (const auto& [code, value] : pairs) {
    std::string c = std::to_string(code);
    out += std::string(c.size() < 3 ? 3 - c.size() : 0, ' ') + c + "\r\n" + value + "\r\n";
  }
  return out;
}
Pairs Section(const char* name, const Pairs& body) {
  Pairs p{{0, "SECTION"}, {2, name}};
  p.insert(p.end(), body.begin(), body.end());
  p.push_back({0, "ENDSEC"});
  return p;
}
Pairs operator+(Pairs a, const Pairs& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
const Pairs kEof{{0, "EOF"}};

struct Line {
  double x1, y1, x2, y2;
};
std::vector<Line> Lines(const TCADPanel& p) {
  std::vector<Line> out;
  for (int i = 0; i < p.RecordLength(); ++i) {
    TPanelHeader h;
    p.ReadHeader(i, h);
    if (h.kind != etLine) continue;
    Line l{};
    p.ReadLine(i, l.x1, l.y1, l.x2, l.y2);
    out.push_back(l);
  }
  return out;
}
TPanelHeader Header(const TCADPanel& p, int i) {
  TPanelHeader h;
  EXPECT_TRUE(p.ReadHeader(i, h)) << i;
  return h;
}

TEST(CadPanelDxf, ExtMinIsReadAsTheLastHeaderVariableAndLaterSectionsStillCount) {
  TCADPanel p;
  const std::string text =
      Dxf(Section("HEADER", {{9, "$ACADVER"}, {1, "AC1009"}, {9, "$EXTMIN"}, {10, "100.0"},
                             {20, "50.0"}, {30, "0.0"}}) +
          Section("ENTITIES", {{0, "POINT"}, {8, "0"}, {10, "1"}, {20, "2"}}) + kEof);
  EXPECT_EQ(ReadPanelDxfText(p, text), "");
  EXPECT_DOUBLE_EQ(p.ExtMinX, 100);
  EXPECT_DOUBLE_EQ(p.ExtMinY, 50);
  EXPECT_EQ(p.RecordLength(), 1);
  // A file without the variable leaves the origin at 0, also after one that had it.
  EXPECT_EQ(ReadPanelDxfText(p, Dxf(Section("ENTITIES", {}) + kEof)), "");
  EXPECT_EQ(p.ExtMinX, 0);
  EXPECT_EQ(p.ExtMinY, 0);
}

TEST(CadPanelDxf, LineTypeAndColourComeFromTheLayerOnlyWhenTheEntityGivesNone) {
  TCADPanel p;
  const Pairs tables = Section(
      "TABLES", {{0, "TABLE"}, {2, "LAYER"}, {70, "2"},
                 {0, "LAYER"}, {2, "W"}, {70, "0"}, {62, "1"}, {6, "DASHED"},
                 {0, "LAYER"}, {2, "V"}, {62, "5"}, {6, "CENTER"}, {0, "ENDTAB"}});
  const Pairs line = {{10, "0"}, {20, "0"}, {11, "1"}, {21, "0"}};
  const Pairs entities = Section(
      "ENTITIES",
      Pairs{{0, "LINE"}, {8, "W"}} + line +                                     // all by layer
          Pairs{{0, "LINE"}, {8, "W"}, {6, "BYLAYER"}, {62, "256"}} + line +    // explicit
          Pairs{{0, "LINE"}, {8, "w"}} + line +                                 // case differs
          Pairs{{0, "LINE"}, {8, "V"}, {6, "DASHDOT"}, {62, "3"}} + line);
  EXPECT_EQ(ReadPanelDxfText(p, Dxf(tables + entities + kEof)), "");
  ASSERT_EQ(p.RecordLength(), 4);
  const std::pair<int, int> expected[] = {{1, 2}, {0, 1}, {0, 0}, {3, 3}};  // style, colour
  for (int i = 0; i < 4; ++i) {
    const TPanelHeader h = Header(p, i);
    EXPECT_EQ(h.lineType, expected[i].first) << i;
    EXPECT_EQ(h.color, expected[i].second) << i;
    EXPECT_EQ(h.width, 1) << i;
  }
  // The table's layers come first, in table order.
  ASSERT_GE(p.GetLayerList().size(), 2u);
  EXPECT_EQ(p.GetLayerList()[0], "W");
  EXPECT_EQ(p.GetLayerList()[1], "V");
}

// A layer named twice in the table gives its entities the values of its last entry, and the
// panel lists it once, where it was first named (layers are looked up by name, not by a walk
// through the table for every entity).
TEST(CadPanelDxf, ALayerNamedTwiceGivesItsLastEntryAndIsListedOnce) {
  TCADPanel p;
  const Pairs tables = Section(
      "TABLES", {{0, "TABLE"}, {2, "LAYER"},
                 {0, "LAYER"}, {2, "W"}, {62, "1"}, {6, "DASHED"},
                 {0, "LAYER"}, {2, "V"}, {62, "5"},
                 {0, "LAYER"}, {2, "W"}, {62, "3"}, {6, "DOT"}, {0, "ENDTAB"}});
  const Pairs entities = Section(
      "ENTITIES", {{0, "LINE"}, {8, "W"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"},
                   {0, "LINE"}, {8, "V"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"}});
  ASSERT_EQ(ReadPanelDxfText(p, Dxf(tables + entities + kEof)), "");
  ASSERT_EQ(p.RecordLength(), 2);
  EXPECT_EQ(Header(p, 0).lineType, 2);  // DOT
  EXPECT_EQ(Header(p, 0).color, 3);
  EXPECT_EQ(Header(p, 0).layer, "W");
  EXPECT_EQ(Header(p, 1).color, 4);
  EXPECT_EQ(p.GetLayerList(), (std::vector<std::string>{"W", "V"}));
}

TEST(CadPanelDxf, LineTypeNamesAndColourNumbersMapToPanelValues) {
  const std::pair<const char*, int> styles[] = {
      {"Continuous", 0}, {"HIDDEN2", 1}, {"DASHDOTDOT", 4}, {"dashdot", 3}, {"DASHED", 1},
      {"CENTER", 3},     {"DOTX2", 2},   {"PHANTOM", 4},    {"BYBLOCK", 0}, {"SOLIDDOT", 0}};
  for (const auto& [name, style] : styles) EXPECT_EQ(DxfLineTypeToStyle(name), style) << name;
  const std::pair<int, int> colours[] = {{1, 2},    {9, 2},   {7, kPanelForeground},
                                         {2, kPanelDxfYellow},  {10, kPanelDxfYellow},
                                         {134, 4},  {40, 11}, {8, 1}, {256, 1}, {0, 1},
                                         {-3, 1},   {16, 16}};
  for (const auto& [aci, index] : colours) EXPECT_EQ(DxfColorToIndex(aci), index) << aci;
}

// Outside blocks an entity is drawn from the space its group 67 names (0 or none: model
// space), and a drawing whose model space draws nothing from its paper space (a drawing saved
// with paper space on may keep all it draws there); solids are drawn whatever their space, and
// once. A LINE whose group 67 said model space was dropped as one in paper space, and a
// drawing kept in paper space read nothing.
TEST(CadPanelDxf, EntitiesComeFromModelSpaceOrFromPaperSpaceWhenModelSpaceDrawsNothing) {
  auto line = [](const char* space, const char* x) {
    Pairs p{{0, "LINE"}, {8, "0"}};
    if (space) p.push_back({67, space});
    return p + Pairs{{10, x}, {20, "0"}, {11, "50"}, {21, "0"}};
  };
  const Pairs solid{{0, "SOLID"}, {8, "0"}, {67, "1"}, {10, "0"}, {20, "0"}, {11, "1"},
                    {21, "0"}, {12, "0"}, {22, "1"}, {13, "1"}, {23, "1"}};
  const struct {
    const char* name;
    Pairs body;
    std::vector<double> lines;  // the x of each line's start, in order
    int solids;
  } cases[] = {
      {"a model line that says so, a paper solid", line("0", "1") + solid, {1}, 1},
      {"a model line, a paper line", line(nullptr, "1") + line("1", "2"), {1}, 0},
      {"a paper line, then a model line", line("1", "2") + line(nullptr, "3"), {3}, 0},
      {"paper lines only", line("1", "2") + line("1", "3"), {2, 3}, 0},
      {"a paper line and a paper solid", line("1", "2") + solid, {2}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TCADPanel p;
    ASSERT_EQ(ReadPanelDxfText(p, Dxf(Section("ENTITIES", c.body) + kEof)), "");
    std::vector<double> starts;
    for (const Line& l : Lines(p)) starts.push_back(l.x1);
    EXPECT_EQ(starts, c.lines);
    int solids = 0;
    for (int i = 0; i < p.RecordLength(); ++i) {
      if (Header(p, i).kind != etSolid) continue;
      ++solids;
      // Corners 12 and 13 are exchanged so the outline runs round.
      TDPoint corner[4];
      ASSERT_TRUE(p.ReadSolid(i, corner));
      EXPECT_EQ(corner[2], (TDPoint{1, 1}));
      EXPECT_EQ(corner[3], (TDPoint{0, 1}));
    }
    EXPECT_EQ(solids, c.solids);
  }
}

TEST(CadPanelDxf, SpecialTextCodesBecomeShiftJisCharacters) {
  const std::pair<const char*, const char*> cases[] = {
      {"%%c20", "\x83\xD3" "20"}, {"%%C20", "%%C20"}, {"50%%%", "50%"},
      {"\\U+00B1 0.1", "\x81\x7D 0.1"}, {"45%%d", "45\x81\x8B"}};
  for (const auto& [in, out] : cases) {
    TCADPanel p;
    const Pairs text{{0, "TEXT"}, {8, "0"}, {1, in}, {10, "3"}, {20, "4"}, {40, "2.5"},
                     {50, "90"}};
    ASSERT_EQ(ReadPanelDxfText(p, Dxf(Section("ENTITIES", text) + kEof)), "");
    double x, y, angle, height;
    std::string s;
    ASSERT_TRUE(p.ReadText(0, x, y, angle, height, s)) << in;
    EXPECT_EQ(s, out) << in;
    EXPECT_DOUBLE_EQ(angle, 90 * kDeg);
    EXPECT_DOUBLE_EQ(height, 2.5);
  }
}

// A TEXT keeps its justification (72, 73) and alignment point (11/21), an ATTRIB its 72 and
// 74 (its 73 is a field length); inside an inserted block both points move with the block.
// They were not read, so every text stood at its first point.
TEST(CadPanelDxf, TextsKeepTheirJustificationAndAlignmentPoint) {
  const Pairs texts =
      Pairs{{0, "TEXT"}, {8, "0"}, {10, "1"}, {20, "2"}, {40, "2.5"}, {1, "R"}, {72, "2"},
            {73, "3"}, {11, "30"}, {21, "40"}} +
      Pairs{{0, "ATTRIB"}, {8, "0"}, {10, "1"}, {20, "2"}, {40, "2.5"}, {1, "A"}, {2, "TAG"},
            {72, "1"}, {73, "8"}, {74, "2"}, {11, "5"}, {21, "6"}} +
      Pairs{{0, "TEXT"}, {8, "0"}, {10, "7"}, {20, "8"}, {40, "1"}, {1, "N"}, {72, "4"}} +
      Pairs{{0, "TEXT"}, {8, "0"}, {10, "9"}, {20, "9"}, {40, "1"}, {1, "L"}} +
      Pairs{{0, "INSERT"}, {8, "0"}, {2, "T"}, {10, "100"}, {20, "0"}};
  const Pairs block = Section(
      "BLOCKS", {{0, "BLOCK"}, {8, "0"}, {2, "T"}, {10, "10"}, {20, "10"},
                 {0, "TEXT"}, {8, "0"}, {10, "10"}, {20, "10"}, {40, "2"}, {1, "F"}, {72, "5"},
                 {11, "20"}, {21, "10"}, {0, "ENDBLK"}, {8, "0"}});
  TCADPanel p;
  ASSERT_EQ(ReadPanelDxfText(p, Dxf(block + Section("ENTITIES", texts) + kEof)), "");
  ASSERT_EQ(p.RecordLength(), 5);
  const struct {
    double x1, y1, x2, y2;
    int h, v;
  } expected[] = {{1, 2, 30, 40, kDxfRight, kDxfTop},
                  {1, 2, 5, 6, kDxfCenter, kDxfVMiddle},
                  {7, 8, 7, 8, kDxfMiddle, kDxfBaseline},  // no alignment point: the first
                  {9, 9, 9, 9, kDxfLeft, kDxfBaseline},
                  {100, 0, 110, 0, kDxfFit, kDxfBaseline}};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    DxfTextPlacement t;
    ASSERT_TRUE(p.ReadTextPlacement(i, t));
    const auto& e = expected[i];
    EXPECT_EQ(std::vector<double>({t.x1, t.y1, t.x2, t.y2}), std::vector<double>({e.x1, e.y1, e.x2, e.y2}));
    EXPECT_EQ(t.hAlign, e.h);
    EXPECT_EQ(t.vAlign, e.v);
  }
}

TEST(CadPanelDxf, ArcsPastOneTurnComeBackBelowIt) {
  const struct {
    const char* start;
    const char* end;
    double s, e;
  } cases[] = {{"350", "370", -10, 10}, {"30", "90", 30, 90}, {"0", "1e300", 0, 0}};
  for (const auto& c : cases) {
    TCADPanel p;
    const Pairs arc{{0, "ARC"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, "2"}, {50, c.start},
                    {51, c.end}};
    ASSERT_EQ(ReadPanelDxfText(p, Dxf(Section("ENTITIES", arc) + kEof)), "") << c.end;
    if (std::string(c.end) == "1e300") {
      // A damaged angle ends quickly; whatever is stored lies within one turn of its end.
      if (p.RecordLength() == 1) {
        EXPECT_LE(p.Record(0).EndAngle, 2 * std::numbers::pi);
      }
      continue;
    }
    double cx, cy, r, s, e;
    ASSERT_TRUE(p.ReadArc(0, cx, cy, r, s, e)) << c.end;
    EXPECT_NEAR(s, c.s * kDeg, 1e-12);
    EXPECT_NEAR(e, c.e * kDeg, 1e-12);
  }
}

// Only flag 1 closes a polyline: a 3D polyline (8) or one with line-type generation (128) is
// open; any flag once closed it, drawing a segment the file does not hold.
TEST(CadPanelDxf, PolylinesBecomeLines) {
  auto lw = [](const char* closed, int n) {
    Pairs p{{0, "LWPOLYLINE"}, {8, "0"}, {90, std::to_string(n)}, {70, closed}};
    const double xs[] = {0, 10, 10, 0}, ys[] = {0, 0, 10, 10};
    for (int i = 0; i < n; ++i)
      p = p + Pairs{{10, std::to_string(xs[i])}, {20, std::to_string(ys[i])}, {42, "0.0"}};
    return p;
  };
  auto poly = [](int n, const char* flags = "1") {
    Pairs p{{0, "POLYLINE"}, {8, "0"}, {66, "1"}, {70, flags}};
    for (int i = 0; i < n; ++i)
      p = p + Pairs{{0, "VERTEX"}, {8, "0"}, {10, std::to_string(i * 5)}, {20, "1"}};
    return p + Pairs{{0, "SEQEND"}, {8, "0"}};
  };
  const struct {
    const char* name;
    Pairs body;
    std::size_t lines;
  } cases[] = {{"closed light-weight", lw("1", 4), 4},
               {"open light-weight", lw("0", 4), 3},
               {"closed polyline of three", poly(3), 3},
               {"open 3D polyline of three", poly(3, "8"), 2},
               {"closed 3D polyline of three", poly(3, "9"), 3},
               {"light-weight with line-type generation", lw("128", 4), 3},
               {"polyline of one vertex", poly(1), 0}};
  for (const auto& c : cases) {
    TCADPanel p;
    ASSERT_EQ(ReadPanelDxfText(p, Dxf(Section("ENTITIES", c.body) + kEof)), "") << c.name;
    EXPECT_EQ(Lines(p).size(), c.lines) << c.name;
    EXPECT_EQ(p.RecordLength(), static_cast<int>(c.lines)) << c.name;
  }
}

// A bulge (group 42 of a segment's first vertex: the tangent of a quarter of the included angle,
// positive counter-clockwise) makes its segment an arc; bulged segments came out as chords, so
// rounded corners became chamfers. Each arc is known by its centre, radius and middle point.
TEST(CadPanelDxf, BulgedPolylineSegmentsBecomeArcs) {
  struct Arc {
    double cx, cy, r, mx, my;  // centre, radius, the point halfway along the arc
  };
  auto lw = [](const char* closed, std::vector<std::array<double, 3>> vertices) {
    Pairs p{{0, "LWPOLYLINE"}, {8, "0"}, {90, std::to_string(vertices.size())}, {70, closed}};
    for (const auto& [x, y, b] : vertices) {
      p = p + Pairs{{10, std::to_string(x)}, {20, std::to_string(y)}};
      if (b != 0) p = p + Pairs{{42, std::to_string(b)}};
    }
    return p;
  };
  const double quarter = std::tan(std::numbers::pi / 8);  // a 90° arc (written to 6 places)
  const Pairs bulgedBlock = Section(
      "BLOCKS", Pairs{{0, "BLOCK"}, {8, "0"}, {2, "R"}, {10, "10"}, {20, "10"}} +
                    lw("0", {{10, 10, 1}, {20, 10, 0}}) + Pairs{{0, "ENDBLK"}, {8, "0"}});
  const struct {
    const char* name;
    Pairs file;
    std::size_t lines;
    std::vector<Arc> arcs;
  } cases[] = {
      {"counter-clockwise half circle, then a line",
       Section("ENTITIES", lw("0", {{0, 0, 1}, {10, 0, 0}, {10, 10, 0}})), 1, {{5, 0, 5, 5, -5}}},
      {"clockwise half circle", Section("ENTITIES", lw("0", {{0, 0, -1}, {10, 0, 0}})), 0,
       {{5, 0, 5, 5, 5}}},
      {"rounded corner",
       Section("ENTITIES", lw("0", {{0, 0, 0}, {10, 0, quarter}, {20, 10, 0}, {20, 20, 0}})), 2,
       {{10, 10, 10, 10 + 10 * std::sqrt(0.5), 10 - 10 * std::sqrt(0.5)}}},
      {"closing segment of a closed outline",
       Section("ENTITIES", lw("1", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 1}})), 3,
       {{0, 5, 5, -5, 5}}},
      {"polyline vertices",
       Section("ENTITIES", Pairs{{0, "POLYLINE"}, {8, "0"}, {66, "1"}, {70, "0"},
                                 {0, "VERTEX"}, {8, "0"}, {10, "0"}, {20, "0"}, {42, "-1"},
                                 {0, "VERTEX"}, {8, "0"}, {10, "0"}, {20, "10"},
                                 {0, "SEQEND"}, {8, "0"}}),
       0, {{0, 5, 5, -5, 5}}},
      {"in a block, inserted",
       bulgedBlock + Section("ENTITIES", {{0, "INSERT"}, {8, "0"}, {2, "R"}, {10, "100"}, {20, "0"}}),
       0,
       {{105, 0, 5, 105, -5}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TCADPanel p;
    ASSERT_EQ(ReadPanelDxfText(p, Dxf(c.file + kEof)), "");
    EXPECT_EQ(Lines(p).size(), c.lines);
    std::vector<Arc> arcs;
    for (int i = 0; i < p.RecordLength(); ++i) {
      if (Header(p, i).kind != etArc) continue;
      double cx, cy, r, s, e;
      ASSERT_TRUE(p.ReadArc(i, cx, cy, r, s, e));
      EXPECT_LT(s, e);
      arcs.push_back({cx, cy, r, cx + r * std::cos((s + e) / 2), cy + r * std::sin((s + e) / 2)});
    }
    ASSERT_EQ(arcs.size(), c.arcs.size());
    for (std::size_t k = 0; k < arcs.size(); ++k) {
      EXPECT_NEAR(arcs[k].cx, c.arcs[k].cx, 1e-4);
      EXPECT_NEAR(arcs[k].cy, c.arcs[k].cy, 1e-4);
      EXPECT_NEAR(arcs[k].r, c.arcs[k].r, 1e-4);
      EXPECT_NEAR(arcs[k].mx, c.arcs[k].mx, 1e-4);
      EXPECT_NEAR(arcs[k].my, c.arcs[k].my, 1e-4);
    }
  }
}

// A poly-face mesh draws the visible edges of its faces, each once; its face records (whose
// own coordinates are zero) are no points of a path. They were, so the mesh drew lines to the
// origin.
TEST(CadPanelDxf, APolyfaceMeshDrawsItsFaceEdgesAndNoLineToTheOrigin) {
  auto vertex = [](const char* flags, const char* x, const char* y) {
    return Pairs{{0, "VERTEX"}, {8, "0"}, {10, x}, {20, y}, {70, flags}};
  };
  auto face = [](const char* a, const char* b, const char* c) {
    return Pairs{{0, "VERTEX"}, {8, "0"}, {10, "0"}, {20, "0"}, {70, "128"},
                 {71, a}, {72, b}, {73, c}};
  };
  const Pairs mesh = Pairs{{0, "POLYLINE"}, {8, "0"}, {66, "1"}, {70, "64"}, {71, "4"}, {72, "2"}} +
                     vertex("192", "100", "100") + vertex("192", "110", "100") +
                     vertex("192", "110", "110") + vertex("192", "100", "110") +
                     face("1", "2", "3") + face("1", "3", "-4") + face("2", "99", "1") +
                     Pairs{{0, "SEQEND"}, {8, "0"}};
  TCADPanel p;
  ASSERT_EQ(ReadPanelDxfText(p, Dxf(Section("ENTITIES", mesh) + kEof)), "");
  const std::vector<Line> lines = Lines(p);
  ASSERT_EQ(lines.size(), 4u);  // 1-2, 2-3, 3-1, 3-4; 4-1 hidden, the face naming 99 skips
  auto has = [&](double x1, double y1, double x2, double y2) {
    for (const Line& l : lines)
      if ((l.x1 == x1 && l.y1 == y1 && l.x2 == x2 && l.y2 == y2) ||
          (l.x1 == x2 && l.y1 == y2 && l.x2 == x1 && l.y2 == y1))
        return true;
    return false;
  };
  EXPECT_TRUE(has(100, 100, 110, 100));
  EXPECT_TRUE(has(110, 100, 110, 110));
  EXPECT_TRUE(has(110, 110, 100, 100));
  EXPECT_TRUE(has(110, 110, 100, 110));
}

// A poly-face mesh's points keep their heights: in a block placed in another coordinate
// system (extrusion (1, 0, 0): world x is the block's z) the edges lie where the heights put
// them. The heights were dropped, so such edges came in on the block's x axis.
TEST(CadPanelDxf, APolyfaceMeshInATurnedBlockKeepsItsHeights) {
  auto vertex = [](const char* x, const char* y, const char* z) {
    return Pairs{{0, "VERTEX"}, {8, "0"}, {10, x}, {20, y}, {30, z}, {70, "192"}};
  };
  const Pairs mesh = Pairs{{0, "POLYLINE"}, {8, "0"}, {66, "1"}, {70, "64"}, {71, "3"}, {72, "1"}} +
                     vertex("1", "2", "3") + vertex("4", "2", "3") + vertex("1", "5", "7") +
                     Pairs{{0, "VERTEX"}, {8, "0"}, {10, "0"}, {20, "0"}, {70, "128"},
                           {71, "1"}, {72, "2"}, {73, "3"}} +
                     Pairs{{0, "SEQEND"}, {8, "0"}};
  const Pairs blocks =
      Section("BLOCKS", Pairs{{0, "BLOCK"}, {8, "0"}, {2, "M"}, {70, "0"}, {10, "0"}, {20, "0"}} + mesh +
                            Pairs{{0, "ENDBLK"}, {8, "0"}});
  const Pairs insert = Section("ENTITIES", {{0, "INSERT"}, {8, "0"}, {2, "M"}, {10, "0"}, {20, "0"},
                                            {210, "1"}, {220, "0"}, {230, "0"}});
  TCADPanel p;
  ASSERT_EQ(ReadPanelDxfText(p, Dxf(blocks + insert + kEof)), "");
  // By the arbitrary-axis rule the block's (x, y, z) lies at world (z, x, y).
  const std::vector<Line> lines = Lines(p);
  ASSERT_EQ(lines.size(), 3u);
  const Line expected[] = {{3, 1, 3, 4}, {3, 4, 7, 1}, {7, 1, 3, 1}};
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_NEAR(lines[k].x1, expected[k].x1, 1e-9) << k;
    EXPECT_NEAR(lines[k].y1, expected[k].y1, 1e-9) << k;
    EXPECT_NEAR(lines[k].x2, expected[k].x2, 1e-9) << k;
    EXPECT_NEAR(lines[k].y2, expected[k].y2, 1e-9) << k;
  }
}

TEST(CadPanelDxf, SplinesAndHatchesKeepTheirPoints) {
  TCADPanel p;
  const Pairs body =
      Pairs{{0, "SPLINE"}, {8, "0"}, {70, "1"}, {10, "0"}, {20, "0"}, {10, "1"}, {20, "1"},
            {11, "2"}, {21, "0"}, {11, "0"}, {21, "0"}} +
      Pairs{{0, "SPLINE"}, {8, "0"}, {10, "0"}, {20, "0"}, {10, "1"}, {20, "1"}} +
      Pairs{{0, "HATCH"}, {8, "0"}, {10, "0"}, {20, "0"}, {91, "2"}, {92, "2"}, {72, "1"},
            {10, "0"}, {20, "0"}, {10, "4"}, {20, "0"}, {10, "4"}, {20, "4"}, {97, "0"},
            {92, "2"}, {10, "1"}, {20, "1"}, {10, "2"}, {20, "1"}, {97, "0"}};
  ASSERT_EQ(ReadPanelDxfText(p, Dxf(Section("ENTITIES", body) + kEof)), "");
  ASSERT_EQ(p.RecordLength(), 2);  // the two-point spline is dropped
  TArrayDPoint pts;
  bool closed = false;
  ASSERT_EQ(Header(p, 0).kind, etSpln);
  ASSERT_TRUE(p.ReadSpline(0, pts, closed));
  EXPECT_EQ(pts, (TArrayDPoint{{0, 0}, {1, 1}, {2, 0}}));  // the repeated first point goes
  EXPECT_TRUE(closed);
  ASSERT_EQ(Header(p, 1).kind, etHatch);
  ASSERT_TRUE(p.ReadHatch(1, pts));
  EXPECT_EQ(pts, (TArrayDPoint{{0, 0}, {4, 0}, {4, 4}}));  // the first path only
}

Pairs BlockSection() {
  return Section("BLOCKS",
                 {{0, "BLOCK"}, {8, "0"}, {2, "B"}, {70, "0"}, {10, "10"}, {20, "10"},
                  {0, "LINE"}, {8, "0"}, {10, "10"}, {20, "10"}, {11, "20"}, {21, "10"},
                  {0, "CIRCLE"}, {8, "0"}, {10, "10"}, {20, "10"}, {40, "3"},
                  {0, "HATCH"}, {8, "0"}, {10, "0"}, {20, "0"}, {10, "10"}, {20, "10"},
                  {10, "11"}, {20, "10"}, {10, "11"}, {20, "11"},
                  {0, "ENDBLK"}, {8, "0"}});
}
Pairs Insert(const char* name) {
  return {{0, "INSERT"}, {8, "L"}, {2, name}, {10, "100"}, {20, "0"}, {41, "2"}, {42, "3"}};
}

// An unevenly scaled reference stretches the block's circle into an ellipse; it once kept
// the circle's radius whatever the scale.
TEST(CadPanelDxf, AnInsertPlacesTheBlockScaledAndMoved) {
  TCADPanel p;
  ASSERT_EQ(ReadPanelDxfText(p, Dxf(BlockSection() + Section("ENTITIES", Insert("B")) + kEof)),
            "");
  ASSERT_EQ(p.RecordLength(), 3);
  const std::vector<Line> lines = Lines(p);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_DOUBLE_EQ(lines[0].x1, 100);
  EXPECT_DOUBLE_EQ(lines[0].y1, 0);
  EXPECT_DOUBLE_EQ(lines[0].x2, 120);
  EXPECT_DOUBLE_EQ(lines[0].y2, 0);
  ASSERT_EQ(Header(p, 1).kind, etElps);
  double cx, cy, angle, rx, ry, start, end;
  ASSERT_TRUE(p.ReadElps(1, cx, cy, angle, rx, ry, start, end));
  EXPECT_NEAR(cx, 100, 1e-9);
  EXPECT_NEAR(cy, 0, 1e-9);
  // Semi-axes 9 across (3 × 3) and 6 along (3 × 2): the longer one turned a quarter.
  EXPECT_NEAR(rx, 9, 1e-9);
  EXPECT_NEAR(ry, 6, 1e-9);
  EXPECT_NEAR(std::fabs(std::remainder(angle, std::numbers::pi)), std::numbers::pi / 2, 1e-9);
  EXPECT_NEAR(end - start, 2 * std::numbers::pi, 1e-12);
  EXPECT_EQ(Header(p, 1).layer, "L");
  TArrayDPoint pts;
  ASSERT_TRUE(p.ReadHatch(2, pts));
  EXPECT_EQ(pts, (TArrayDPoint{{100, 0}, {102, 0}, {102, 3}}));
}

TEST(CadPanelDxf, AnInsertOfNoKnownBlockAddsNothing) {
  const std::pair<const char*, Pairs> cases[] = {
      {"before the blocks", Section("ENTITIES", Insert("B")) + BlockSection()},
      {"of a missing block", BlockSection() + Section("ENTITIES", Insert("C"))}};
  for (const auto& [name, pairs] : cases) {
    TCADPanel p;
    EXPECT_EQ(ReadPanelDxfText(p, Dxf(pairs + kEof)), "") << name;
    EXPECT_EQ(p.RecordLength(), 0) << name;
  }
}

TEST(CadPanelDxf, ADimensionDrawsItsBlockUnmovedInItsOwnColour) {
  TCADPanel p;
  const Pairs tables = Section("TABLES", {{0, "LAYER"}, {2, "R"}, {62, "4"}});
  const Pairs blocks = Section(
      "BLOCKS", {{0, "BLOCK"}, {2, "*D1"}, {10, "5"}, {20, "5"},
                 {0, "LINE"}, {10, "1"}, {20, "1"}, {11, "2"}, {21, "1"},
                 {0, "TEXT"}, {8, "0"}, {62, "3"}, {1, "%%c5"}, {10, "1"}, {20, "2"}, {40, "1"},
                 {0, "ENDBLK"}});
  const Pairs entities = Section("ENTITIES", {{0, "DIMENSION"}, {8, "R"}, {2, "*D1"}, {62, "1"}});
  ASSERT_EQ(ReadPanelDxfText(p, Dxf(tables + blocks + entities + kEof)), "");
  ASSERT_EQ(p.RecordLength(), 2);
  EXPECT_EQ(Lines(p)[0].x1, 1 - 5);  // block coordinates, not moved back by the base point
  // The colourless line takes the dimension layer's colour (4 → 7), and the coloured text
  // keeps the colour the line left.
  EXPECT_EQ(Header(p, 0).color, 7);
  EXPECT_EQ(Header(p, 1).color, 7);
  EXPECT_EQ(Header(p, 1).layer, "R");
}

struct Arc {
  double cx, cy, r, start, end;
};
std::vector<Arc> Arcs(const TCADPanel& p, TEntitie kind) {
  std::vector<Arc> out;
  for (int i = 0; i < p.RecordLength(); ++i) {
    if (Header(p, i).kind != kind) continue;
    Arc a{};
    if (kind == etCircle) p.ReadCircle(i, a.cx, a.cy, a.r);
    else p.ReadArc(i, a.cx, a.cy, a.r, a.start, a.end);
    out.push_back(a);
  }
  return out;
}
/// The same angle, whole turns apart.
void ExpectAngle(double got, double want, const char* what) {
  EXPECT_NEAR(std::remainder(got - want, 2 * std::numbers::pi), 0, 1e-9) << what;
}

// A block reference scales the radii of its circles and arcs, turns its lines and arcs with
// its rotation and runs a mirrored arc the other way round. Radii once stayed as drawn in the
// block and the rotation (group 50) was not read: a line along X stayed along X.
TEST(CadPanelDxf, AnInsertScalesRadiiAndTurnsAndMirrorsItsBlock) {
  const Pairs blocks = Section(
      "BLOCKS", {{0, "BLOCK"}, {2, "PART"}, {10, "0"}, {20, "0"},
                 {0, "CIRCLE"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, "10"},
                 {0, "LINE"}, {8, "0"}, {10, "0"}, {20, "0"}, {11, "5"}, {21, "0"},
                 {0, "ARC"}, {8, "0"}, {10, "20"}, {20, "0"}, {40, "5"}, {50, "0"}, {51, "90"},
                 {0, "ENDBLK"}});
  const struct {
    const char* name;
    Pairs insert;  // groups after the block name
    Arc circle;
    Line line;
    Arc arc;
  } cases[] = {
      {"scale 2", {{10, "0"}, {20, "0"}, {41, "2"}, {42, "2"}},
       {0, 0, 20, 0, 0}, {0, 0, 10, 0}, {40, 0, 10, 0, 90 * kDeg}},
      {"scale 0.5", {{10, "100"}, {20, "0"}, {41, "0.5"}, {42, "0.5"}},
       {100, 0, 5, 0, 0}, {100, 0, 102.5, 0}, {110, 0, 2.5, 0, 90 * kDeg}},
      {"turned 90 degrees", {{10, "100"}, {20, "100"}, {50, "90"}},
       {100, 100, 10, 0, 0}, {100, 100, 100, 105}, {100, 120, 5, 90 * kDeg, 180 * kDeg}},
      {"mirrored in x", {{10, "300"}, {20, "0"}, {41, "-1"}},
       {300, 0, 10, 0, 0}, {300, 0, 295, 0}, {280, 0, 5, 90 * kDeg, 180 * kDeg}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TCADPanel p;
    const Pairs insert = Pairs{{0, "INSERT"}, {8, "0"}, {2, "PART"}} + c.insert;
    ASSERT_EQ(ReadPanelDxfText(p, Dxf(blocks + Section("ENTITIES", insert) + kEof)), "");
    const std::vector<Arc> circles = Arcs(p, etCircle), arcs = Arcs(p, etArc);
    const std::vector<Line> lines = Lines(p);
    ASSERT_EQ(circles.size(), 1u);
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(arcs.size(), 1u);
    EXPECT_NEAR(circles[0].cx, c.circle.cx, 1e-9);
    EXPECT_NEAR(circles[0].cy, c.circle.cy, 1e-9);
    EXPECT_NEAR(circles[0].r, c.circle.r, 1e-9);
    EXPECT_NEAR(lines[0].x1, c.line.x1, 1e-9);
    EXPECT_NEAR(lines[0].y1, c.line.y1, 1e-9);
    EXPECT_NEAR(lines[0].x2, c.line.x2, 1e-9);
    EXPECT_NEAR(lines[0].y2, c.line.y2, 1e-9);
    EXPECT_NEAR(arcs[0].cx, c.arc.cx, 1e-9);
    EXPECT_NEAR(arcs[0].cy, c.arc.cy, 1e-9);
    EXPECT_NEAR(arcs[0].r, c.arc.r, 1e-9);
    ExpectAngle(arcs[0].start, c.arc.start, "start");
    ExpectAngle(arcs[0].end, c.arc.end, "end");
    EXPECT_NEAR(arcs[0].end - arcs[0].start, 90 * kDeg, 1e-9);
  }
}

// References inside blocks are expanded where their block is placed, each level's scale and
// rotation composed; a file whose geometry lies wholly in nested blocks once read nothing. A
// block that references itself is drawn once and the read ends.
TEST(CadPanelDxf, ReferencesInsideBlocksAreExpandedThroughEveryLevel) {
  const Pairs blocks = Section(
      "BLOCKS", {{0, "BLOCK"}, {2, "LEAF"}, {10, "0"}, {20, "0"},
                 {0, "LINE"}, {8, "0"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"},
                 {0, "CIRCLE"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, "1"},
                 {0, "ENDBLK"},
                 {0, "BLOCK"}, {2, "MID"}, {10, "0"}, {20, "0"},
                 {0, "INSERT"}, {8, "0"}, {2, "LEAF"}, {10, "10"}, {20, "0"}, {41, "2"},
                 {42, "2"}, {50, "90"},
                 {0, "ENDBLK"},
                 {0, "BLOCK"}, {2, "SELF"}, {10, "0"}, {20, "0"},
                 {0, "LINE"}, {8, "0"}, {10, "0"}, {20, "0"}, {11, "0"}, {21, "7"},
                 {0, "INSERT"}, {8, "0"}, {2, "SELF"}, {10, "1"}, {20, "0"},
                 {0, "ENDBLK"}});
  const Pairs entities = Section(
      "ENTITIES", {{0, "INSERT"}, {8, "0"}, {2, "MID"}, {10, "100"}, {20, "0"}, {41, "3"},
                   {42, "3"},
                   {0, "INSERT"}, {8, "0"}, {2, "SELF"}, {10, "-50"}, {20, "0"}});
  TCADPanel p;
  ASSERT_EQ(ReadPanelDxfText(p, Dxf(blocks + entities + kEof)), "");
  const std::vector<Line> lines = Lines(p);
  const std::vector<Arc> circles = Arcs(p, etCircle);
  ASSERT_EQ(lines.size(), 2u);
  ASSERT_EQ(circles.size(), 1u);
  // LEAF in MID: (10, 0) to (10, 2), circle r 2 at (10, 0); MID at (100, 0) × 3.
  EXPECT_NEAR(lines[0].x1, 130, 1e-9);
  EXPECT_NEAR(lines[0].y1, 0, 1e-9);
  EXPECT_NEAR(lines[0].x2, 130, 1e-9);
  EXPECT_NEAR(lines[0].y2, 6, 1e-9);
  EXPECT_NEAR(circles[0].cx, 130, 1e-9);
  EXPECT_NEAR(circles[0].r, 6, 1e-9);
  EXPECT_NEAR(lines[1].x1, -50, 1e-9);
  EXPECT_NEAR(lines[1].y2, 7, 1e-9);
}

// Circles, arcs, polylines and solids lie in their own coordinate system, which the extrusion
// (210/220/230) gives by the arbitrary-axis rule: (0, 0, -1) mirrors them in x. They once came
// in on the wrong side. A line's ends are world points whatever its extrusion.
TEST(CadPanelDxf, EntitiesAreMappedFromTheirOwnCoordinateSystem) {
  const Pairs mirrored{{210, "0"}, {220, "0"}, {230, "-1"}};
  const Pairs entities = Section(
      "ENTITIES",
      Pairs{{0, "ARC"}, {8, "0"}, {10, "15"}, {20, "0"}, {40, "5"}, {50, "0"}, {51, "90"}} +
          mirrored + Pairs{{0, "CIRCLE"}, {8, "0"}, {10, "15"}, {20, "10"}, {40, "3"}} +
          mirrored +
          Pairs{{0, "LWPOLYLINE"}, {8, "0"}, {90, "2"}, {70, "0"}, {10, "20"}, {20, "20"},
                {10, "30"}, {20, "20"}} +
          mirrored +
          Pairs{{0, "POLYLINE"}, {8, "0"}, {66, "1"}, {70, "0"}} + mirrored +
          Pairs{{0, "VERTEX"}, {8, "0"}, {10, "40"}, {20, "0"},
                {0, "VERTEX"}, {8, "0"}, {10, "50"}, {20, "5"}, {0, "SEQEND"}} +
          Pairs{{0, "SOLID"}, {8, "0"}, {10, "60"}, {20, "0"}, {11, "70"}, {21, "0"},
                {12, "60"}, {22, "8"}, {13, "70"}, {23, "8"}} +
          mirrored +
          Pairs{{0, "LINE"}, {8, "0"}, {10, "1"}, {20, "2"}, {11, "3"}, {21, "4"}} + mirrored);
  TCADPanel p;
  ASSERT_EQ(ReadPanelDxfText(p, Dxf(entities + kEof)), "");
  const std::vector<Arc> arcs = Arcs(p, etArc), circles = Arcs(p, etCircle);
  ASSERT_EQ(arcs.size(), 1u);
  EXPECT_NEAR(arcs[0].cx, -15, 1e-9);
  EXPECT_NEAR(arcs[0].cy, 0, 1e-9);
  ExpectAngle(arcs[0].start, 90 * kDeg, "start");
  ExpectAngle(arcs[0].end, 180 * kDeg, "end");
  ASSERT_EQ(circles.size(), 1u);
  EXPECT_NEAR(circles[0].cx, -15, 1e-9);
  EXPECT_NEAR(circles[0].cy, 10, 1e-9);
  const std::vector<Line> lines = Lines(p);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NEAR(lines[0].x1, -20, 1e-9);
  EXPECT_NEAR(lines[0].x2, -30, 1e-9);
  EXPECT_NEAR(lines[1].x1, -40, 1e-9);
  EXPECT_NEAR(lines[1].x2, -50, 1e-9);
  EXPECT_NEAR(lines[1].y2, 5, 1e-9);
  EXPECT_EQ(lines[2].x1, 1);  // the line as written
  EXPECT_EQ(lines[2].y2, 4);
  TDPoint c[4];
  for (int i = 0; i < p.RecordLength(); ++i) {
    if (Header(p, i).kind == etSolid) {
      ASSERT_TRUE(p.ReadSolid(i, c));
    }
  }
  EXPECT_NEAR(c[0].x, -60, 1e-9);
  EXPECT_NEAR(c[1].x, -70, 1e-9);
  EXPECT_NEAR(c[2].y, 8, 1e-9);
}

// A text of a block turns and grows with the reference: its point is placed, its angle turned
// and its height scaled (they were taken as drawn in the block).
TEST(CadPanelDxf, TextsOfABlockTurnAndGrowWithTheReference) {
  const Pairs blocks = Section(
      "BLOCKS", {{0, "BLOCK"}, {2, "T"}, {10, "0"}, {20, "0"},
                 {0, "TEXT"}, {8, "0"}, {1, "A"}, {10, "1"}, {20, "0"}, {40, "2"},
                 {0, "ENDBLK"}});
  const Pairs entities = Section("ENTITIES", {{0, "INSERT"}, {8, "0"}, {2, "T"}, {10, "10"},
                                              {20, "10"}, {41, "3"}, {42, "3"}, {50, "90"}});
  TCADPanel p;
  ASSERT_EQ(ReadPanelDxfText(p, Dxf(blocks + entities + kEof)), "");
  ASSERT_EQ(p.RecordLength(), 1);
  double x, y, angle, height;
  std::string text;
  ASSERT_TRUE(p.ReadText(0, x, y, angle, height, text));
  EXPECT_NEAR(x, 10, 1e-9);
  EXPECT_NEAR(y, 13, 1e-9);
  EXPECT_NEAR(angle, 90 * kDeg, 1e-9);
  EXPECT_NEAR(height, 6, 1e-9);
}

// A MINSERT's ATTRIBs stand in every cell of its grid, moved as its block is: the columns
// along the reference's rotation, the rows across it, unscaled (as ezdxf's multi_insert()
// moves them). Only the first cell's came in.
TEST(CadPanelDxf, TheAttributesOfAMinsertStandInEveryCell) {
  const Pairs blocks = Section("BLOCKS", {{0, "BLOCK"}, {2, "G"}, {10, "0"}, {20, "0"},
                                          {0, "LINE"}, {8, "0"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"},
                                          {0, "ENDBLK"}});
  const Pairs entities = Section(
      "ENTITIES", {{0, "INSERT"}, {8, "0"}, {66, "1"}, {2, "G"}, {10, "10"}, {20, "20"}, {41, "2"}, {42, "2"},
                   {50, "90"}, {70, "3"}, {71, "2"}, {44, "5"}, {45, "7"},
                   {0, "ATTRIB"}, {8, "0"}, {10, "11"}, {20, "20"}, {40, "1"}, {1, "A"}, {2, "TAG"},
                   {0, "ATTRIB"}, {8, "0"}, {10, "10"}, {20, "22"}, {40, "1"}, {1, "B"}, {2, "TAG"},
                   {0, "SEQEND"}, {8, "0"},
                   {0, "TEXT"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, "1"}, {1, "ONCE"}});
  TCADPanel p;
  ASSERT_EQ(ReadPanelDxfText(p, Dxf(blocks + entities + kEof)), "");
  std::vector<std::pair<std::string, TDPoint>> texts;
  int lines = 0;
  for (int i = 0; i < p.RecordLength(); ++i) {
    lines += Header(p, i).kind == etLine;
    if (Header(p, i).kind != etText) continue;
    double x, y, angle, height;
    std::string text;
    ASSERT_TRUE(p.ReadText(i, x, y, angle, height, text));
    texts.push_back({text, {x, y}});
  }
  EXPECT_EQ(lines, 6);
  ASSERT_EQ(texts.size(), 13u);
  // Cell (column c, row r) lies c × 5 up and r × 7 left (the grid turned by 90°).
  for (int row = 0, k = 0; row < 2; ++row)
    for (int column = 0; column < 3; ++column, ++k) {
      SCOPED_TRACE(k);
      const double dx = -7.0 * row, dy = 5.0 * column;
      int found = 0;
      for (const auto& [text, at] : texts) {
        found += text == "A" && std::fabs(at.x - (11 + dx)) < 1e-9 && std::fabs(at.y - (20 + dy)) < 1e-9;
        found += text == "B" && std::fabs(at.x - (10 + dx)) < 1e-9 && std::fabs(at.y - (22 + dy)) < 1e-9;
      }
      EXPECT_EQ(found, 2);
    }
  EXPECT_EQ(texts.back().first, "ONCE");
}

// The reader's expansions stop at the budget the import gives (twice the drawing's entity
// limit), saying so: blocks each placing the next twice, 40 levels deep, were expanded up to
// the reader's own four million records, gigabytes past what any drawing takes. References
// nested past the depth the reader follows, or in themselves, are cut there and said so, and
// the kinds it passes over are counted where their block is placed.
TEST(CadPanelDxf, ExpansionsStopAtTheImportsBudgetAndSayWhatTheyCut) {
  auto block = [](const std::string& name, const Pairs& body) {
    Pairs b{{0, "BLOCK"}, {2, name}, {10, "0"}, {20, "0"}};
    b = b + body;
    b.push_back({0, "ENDBLK"});
    return b;
  };
  auto insert = [](const std::string& name, const char* x = "0") {
    return Pairs{{0, "INSERT"}, {8, "0"}, {2, name}, {10, x}, {20, "0"}};
  };
  const Pairs line{{0, "LINE"}, {8, "0"}, {10, "0"}, {20, "0"}, {11, "0"}, {21, "1"}};
  Pairs doubling;
  for (int k = 0; k < 40; ++k)
    doubling = doubling + block("D" + std::to_string(k), insert("D" + std::to_string(k + 1)) +
                                                             insert("D" + std::to_string(k + 1), "1"));
  doubling = doubling + block("D40", line);
  Pairs deep;
  for (int k = 0; k < 70; ++k)
    deep = deep + block("N" + std::to_string(k), line + insert("N" + std::to_string(k + 1)));
  const Pairs mtext{{0, "MTEXT"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, "1"}, {1, "M"}};
  const struct {
    const char* name;
    Pairs file;
    int budget;
    int records;
    bool recordsCut, nestingCut;
    std::vector<std::pair<std::string, int>> left;
  } cases[] = {
      {"doubling, 2^40 lines", Section("BLOCKS", doubling) + Section("ENTITIES", insert("D0")), 500, 500, true, false, {}},
      {"70 levels", Section("BLOCKS", deep) + Section("ENTITIES", insert("N0")), 500, 64, false, true, {}},
      {"in itself", Section("BLOCKS", block("S", line + insert("S"))) + Section("ENTITIES", insert("S")), 500, 1,
       false, true, {}},
      {"passed over where placed",
       Section("BLOCKS", block("M", mtext + line)) +
           Section("ENTITIES", insert("M") + insert("M") + insert("M") + mtext +
                               Pairs{{0, "TRACE"}, {8, "0"}, {10, "0"}, {20, "0"}}),
       500, 3, false, false, {{"MTEXT", 4}, {"TRACE", 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TCADPanel p;
    p.ImportRecords = c.budget;
    ASSERT_EQ(ReadPanelDxfText(p, Dxf(c.file + kEof)), "");
    EXPECT_EQ(p.RecordLength(), c.records);
    EXPECT_EQ(p.DxfOmissions.recordsCut, c.recordsCut);
    EXPECT_EQ(p.DxfOmissions.nestingCut, c.nestingCut);
    EXPECT_EQ(p.DxfOmissions.leftKinds, c.left);
  }
}

TEST(CadPanelDxf, ASyntaxErrorStopsWithItsLineNumberAndKeepsWhatCameBefore) {
  TCADPanel p;
  std::string text = Dxf({{0, "SECTION"}, {2, "ENTITIES"}, {0, "POINT"}, {8, "0"}, {10, "1"},
                          {20, "1"}, {0, "POINT"}, {8, "0"}, {10, "2"}});
  const int badLine = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
  text += "2O\r\n2\r\n0\r\nENDSEC\r\n";
  EXPECT_EQ(ReadPanelDxfText(p, text), "DXF Syntax Error Line is : " + std::to_string(badLine));
  EXPECT_EQ(p.RecordLength(), 1);
}

// An entity holding a number no double holds ("nan", "inf", 1e999, "1.#INF", as broken writers
// put them) is left out and counted, and the reading goes on; it once ended the whole read with
// a syntax error at that line and lost everything after it.
TEST(CadPanelDxf, AnEntityWithANumberThatIsNoneIsLeftOutCountedAndTheReadGoesOn) {
  const Pairs good{{0, "LINE"}, {8, "0"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"}};
  for (const char* none : {"nan", "-inf", "1e999", "1.#INF", "-1.#IND"}) {
    SCOPED_TRACE(none);
    const Pairs blocks = Section(
        "BLOCKS", {{0, "BLOCK"}, {2, "B"}, {10, "0"}, {20, "0"},
                   {0, "LINE"}, {10, "0"}, {20, "0"}, {11, "5"}, {21, none},
                   {0, "CIRCLE"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, "2"},
                   {0, "ENDBLK"},
                   {0, "BLOCK"}, {2, "BAD"}, {10, none}, {20, "0"},
                   {0, "CIRCLE"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, "2"},
                   {0, "ENDBLK"}});
    const Pairs entities = Section(
        "ENTITIES",
        good + Pairs{{0, "LINE"}, {8, "0"}, {10, none}, {20, "0"}, {11, "1"}, {21, "1"},
                     {0, "TEXT"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, none}, {1, "T"},
                     {0, "INSERT"}, {8, "0"}, {2, "B"}, {10, "0"}, {20, "0"}, {41, none},
                     // Twice: its bad line is counted once for each place.
                     {0, "INSERT"}, {8, "0"}, {2, "B"}, {10, "10"}, {20, "0"},
                     {0, "INSERT"}, {8, "0"}, {2, "B"}, {10, "20"}, {20, "0"},
                     {0, "INSERT"}, {8, "0"}, {2, "BAD"}, {10, "0"}, {20, "0"},
                     // A vertex that is none leaves the path; its neighbours join.
                     {0, "POLYLINE"}, {8, "0"}, {66, "1"}, {70, "0"},
                     {0, "VERTEX"}, {8, "0"}, {10, "0"}, {20, "0"},
                     {0, "VERTEX"}, {8, "0"}, {10, "1"}, {20, none},
                     {0, "VERTEX"}, {8, "0"}, {10, "2"}, {20, "0"},
                     {0, "SEQEND"}, {8, "0"},
                     {0, "LWPOLYLINE"}, {8, "0"}, {90, "2"}, {10, "0"}, {20, "0"}, {10, none},
                     {20, "5"}} +
            good);
    TCADPanel p;
    ASSERT_EQ(ReadPanelDxfText(p, Dxf(blocks + entities + kEof)), "");
    // The two good lines, the block's line-less circle twice and the polyline's joined segment.
    const std::vector<Line> lines = Lines(p);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2].x1, 0);
    EXPECT_EQ(lines[2].x2, 1);
    EXPECT_EQ(lines[1].x1, 0);
    EXPECT_EQ(lines[1].x2, 2);  // the polyline's first and third vertices
    int circles = 0;
    for (int i = 0; i < p.RecordLength(); ++i) circles += Header(p, i).kind == etCircle;
    EXPECT_EQ(circles, 2);
    // The line, the text, the scaled reference, the block line at two places, the block of no
    // base point, the polyline and the light-weight polyline.
    EXPECT_EQ(p.DxfOmissions.notFinite, 8);
  }
}

// The header's extent holding a number that is none shifts nothing (it is not read as NaN).
TEST(CadPanelDxf, AnExtentThatIsNoNumberLeavesTheOriginAlone) {
  TCADPanel p;
  const Pairs header = Section("HEADER", {{9, "$EXTMIN"}, {10, "nan"}, {20, "7"}});
  ASSERT_EQ(ReadPanelDxfText(p, Dxf(header + kEof)), "");
  EXPECT_EQ(p.ExtMinX, 0);
  EXPECT_EQ(p.ExtMinY, 7);
}

// A dimension whose block is missing draws nothing and is named among what the read left; it
// once went without a word.
TEST(CadPanelDxf, ADimensionWithoutItsBlockIsNamedAmongWhatWasLeft) {
  TCADPanel p;
  const Pairs entities =
      Section("ENTITIES", {{0, "DIMENSION"}, {8, "0"}, {2, "*D7"}, {0, "DIMENSION"}, {8, "0"},
                           {2, "*D8"}, {0, "INSERT"}, {8, "0"}, {2, "NONE"}});
  ASSERT_EQ(ReadPanelDxfText(p, Dxf(BlockSection() + entities + kEof)), "");
  EXPECT_EQ(p.RecordLength(), 0);
  EXPECT_EQ(p.DxfOmissions.leftKinds,
            (std::vector<std::pair<std::string, int>>{{"DIMENSION", 2}}));
}

// A dimension drawn by its block is not named among what was left when references inside that
// block name no block (arrow blocks a writer did not put in the file): they draw nothing.
TEST(CadPanelDxf, ADimensionWhoseBlockNamesMissingArrowBlocksIsDrawnAndNotNamedAsLeft) {
  TCADPanel p;
  const Pairs blocks = Section(
      "BLOCKS", {{0, "BLOCK"}, {2, "*D1"}, {10, "0"}, {20, "0"},
                 {0, "LINE"}, {8, "0"}, {10, "0"}, {20, "0"}, {11, "10"}, {21, "0"},
                 {0, "INSERT"}, {8, "0"}, {2, "_ARROW_A"}, {10, "0"}, {20, "0"},
                 {0, "INSERT"}, {8, "0"}, {2, "_ARROW_B"}, {10, "10"}, {20, "0"},
                 {0, "ENDBLK"}});
  const Pairs entities = Section("ENTITIES", {{0, "DIMENSION"}, {8, "0"}, {2, "*D1"}});
  ASSERT_EQ(ReadPanelDxfText(p, Dxf(blocks + entities + kEof)), "");
  ASSERT_EQ(Lines(p).size(), 1u);
  EXPECT_EQ(Lines(p)[0].x2, 10);
  EXPECT_TRUE(p.DxfOmissions.leftKinds.empty());
  EXPECT_EQ(p.DxfOmissions.otherLeft, 0);
}

// Block names are compared as DXF compares them (BlockNameCases.h).
TEST(CadPanelDxf, BlockNamesMatchWithoutRegardToTheCaseOfAsciiLetters) {
  for (const BlockNameCase& c : kBlockNameCases) {
    SCOPED_TRACE(std::string(c.block) + " / " + c.reference);
    const Pairs blocks = Section(
        "BLOCKS", {{0, "BLOCK"}, {2, c.block}, {10, "0"}, {20, "0"},
                   {0, "LINE"}, {8, "0"}, {10, "0"}, {20, "0"}, {11, "4"}, {21, "0"},
                   {0, "ENDBLK"}});
    const Pairs entities = Section("ENTITIES", {{0, "INSERT"}, {8, "0"}, {2, c.reference}, {10, "1"}, {20, "0"}});
    TCADPanel p;
    ASSERT_EQ(ReadPanelDxfText(p, Dxf(blocks + entities + kEof)), "");
    ASSERT_EQ(Lines(p).size(), c.found ? 1u : 0u);
    if (c.found) EXPECT_EQ(Lines(p)[0].x2, 5);
  }
}

// A file read with every kind of line end: LF, CR LF, a CR alone (old Macintosh files), the
// three mixed, each with and without a UTF-8 byte-order mark before its first line. The read
// once stopped at line 1 on the mark and on lines ended by CR alone.
TEST(CadPanelDxf, EveryLineEndAndAByteOrderMarkReadAlike) {
  const std::string crlf = Dxf(BlockSection() + Section("ENTITIES", Insert("B") + Pairs{
      {0, "LINE"}, {8, "0"}, {10, "1"}, {20, "2"}, {11, "3"}, {21, "4"},
      {0, "TEXT"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, "2"}, {1, "AB"}}) + kEof);
  TCADPanel expected;
  ASSERT_EQ(ReadPanelDxfText(expected, crlf), "");
  ASSERT_EQ(expected.RecordLength(), 5);
  const char* const mixed[] = {"\n", "\r", "\r\n"};
  auto withEnds = [&](auto endOf) {
    std::string out;
    int line = 0;
    for (std::size_t i = 0; i < crlf.size(); ++i) {
      if (crlf[i] == '\r') {
        out += endOf(line++);
        ++i;  // its LF
      } else {
        out += crlf[i];
      }
    }
    return out;
  };
  const std::pair<const char*, std::string> files[] = {
      {"LF", withEnds([](int) { return "\n"; })},
      {"CR", withEnds([](int) { return "\r"; })},
      {"CR LF", crlf},
      {"mixed", withEnds([&](int line) { return mixed[line % 3]; })}};
  for (const auto& [name, text] : files) {
    for (const bool mark : {false, true}) {
      SCOPED_TRACE(std::string(name) + (mark ? " with a byte-order mark" : ""));
      TCADPanel p;
      ASSERT_EQ(ReadPanelDxfText(p, (mark ? "\xEF\xBB\xBF" : "") + text), "");
      ASSERT_EQ(p.RecordLength(), expected.RecordLength());
      for (int i = 0; i < p.RecordLength(); ++i) EXPECT_EQ(Header(p, i).kind, Header(expected, i).kind) << i;
      const std::vector<Line> lines = Lines(p);
      ASSERT_EQ(lines.size(), 2u);
      EXPECT_EQ(lines[1].x1, 1);
      EXPECT_EQ(lines[1].y2, 4);
    }
  }
}

TEST(CadPanelDxf, ABinaryFileFailsOnItsFirstLine) {
  TCADPanel p;
  const std::string binary("AutoCAD Binary DXF\r\n\x1a\0\0\2HEADER", 30);
  EXPECT_EQ(ReadPanelDxfText(p, binary), "DXF Syntax Error Line is : 1");
}

TEST(CadPanelDxf, AFileThatEndsEarlyEndsQuietly) {
  TCADPanel p;
  const std::string text =
      Dxf(BlockSection() + Pairs{{0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"}, {8, "0"},
                                 {10, "0"}, {20, "0"}, {11, "4"}, {21, "0"}} + Insert("B"));
  EXPECT_EQ(ReadPanelDxfText(p, text), "");
  // The line closed by the INSERT stays, the INSERT cut short is still expanded.
  EXPECT_EQ(p.RecordLength(), 4);
}

TEST(CadPanelDxf, AMissingFileIsNamedInTheMessage) {
  TCADPanel p;
  const std::string name = "/nonexistent/orvel/none.dxf";
  EXPECT_EQ(p.ReadDXF(name), name + "Is Not Found...");
  EXPECT_EQ(p.RecordLength(), 0);
}

}  // namespace cad_panel_dxf_test
}  // namespace orvel::test
