// The DXF import through the viewer panel: origin from the file's extents, pens from panel
// colours, pages from layers, the kinds taken and left, the entity limit, and a file of our
// own writer coming back with the same entities on the same pages.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <numbers>
#include <tuple>
#include <vector>

#include "ExchangeFixture.h"
#include "exchange/CadPanel.h"
#include "exchange/CadPanelDxf.h"
#include "exchange/DxfWriter.h"
#include "exchange/ImportedValues.h"
#include "exchange/PanelImport.h"
#include "platform/Warning.h"

namespace orvel::test {
namespace panel_import_test {

class PanelImportTest : public ExchangeTest {
 protected:
  TCADPanel panel;
  ImportLayerTable table;
  Drawing target{DrawingLimits{1000, 299}, DrawingSettings{5, 3, 7, 9, 3}};

  void SetUp() override {
    ExchangeTest::SetUp();
    target.Allocate();
    target.Reset();
  }
  void Import(bool expand, PanelImportSettings s = {}) {
    ImportPanelRecords(target, panel, expand, s, table);
  }
  std::vector<int> Kinds() const {
    std::vector<int> kinds;
    for (int i = 0; i < target.Count(); ++i) kinds.push_back(target.Header(i).Type());
    return kinds;
  }
};

TEST_F(PanelImportTest, TheFileExtentsBecomeTheOrigin) {
  const struct {
    double extX, extY, dx, dy;
  } cases[] = {{100, 50, 100, 50}, {1e20, 1e20, 0, 0}, {0.00001, -3, 0, -3}};
  for (const auto& c : cases) {
    target.Reset();
    panel.Clear();
    panel.ExtMinX = c.extX;
    panel.ExtMinY = c.extY;
    panel.AddLine(100, 50, 200, 80, 0, 1, 1, "0");
    panel.AddElps(100, 50, 0, 2, 1, 0, 1, 0, 0, 1, "0");
    Import(false);
    ASSERT_EQ(target.Count(), 2) << c.extX;
    const EntityGeometry& g = target.Geometry(0);
    EXPECT_DOUBLE_EQ(g.D(0), 100 - c.dx) << c.extX;
    EXPECT_DOUBLE_EQ(g.D(1), 50 - c.dy) << c.extX;
    EXPECT_DOUBLE_EQ(g.D(3), 80 - c.dy) << c.extX;
    const EllipseGeometry e = GetEllipse(target.Geometry(1));
    EXPECT_DOUBLE_EQ(e.cx, 100 - c.dx) << c.extX;
    EXPECT_DOUBLE_EQ(e.cy, 50 - c.dy) << c.extX;
  }
}

TEST_F(PanelImportTest, LayersBecomePagesOnlyWhenAskedFor) {
  for (const char* layer : {"A", "B", "C"}) panel.AddLayer(layer);
  panel.AddPoint(1, 1, 1, "C");
  panel.AddPoint(2, 2, 1, "A");
  for (bool expand : {false, true}) {
    SCOPED_TRACE(expand);
    target.Reset();
    TheCurrentAttributes() = CurrentAttributes{3, 4, 1};
    Import(expand);
    ASSERT_EQ(target.Count(), 2);
    const std::vector<std::string> names =
        expand ? std::vector<std::string>{"A", "B", "C"} : std::vector<std::string>{"0"};
    for (std::size_t p = 0; p < names.size(); ++p)
      EXPECT_EQ(target.GetPoolString(target.Page(static_cast<int>(p)).pageName), names[p]);
    EXPECT_EQ(target.Header(0).Page(), expand ? 2 : 0);
    EXPECT_EQ(target.Header(1).Page(), 0);
    EXPECT_EQ(target.CurrentPage(), 0);
    EXPECT_EQ(TheCurrentAttributes().lineType, 3);
    EXPECT_EQ(TheCurrentAttributes().pen, 4);
    EXPECT_EQ(TheCurrentAttributes().width, 1);
  }
}

TEST_F(PanelImportTest, LayerPagesStopAt255) {
  for (int i = 0; i < 300; ++i) panel.AddPoint(i, 0, 1, "L" + std::to_string(i));
  Import(true);
  EXPECT_EQ(table.count, ImportLayerTable::kMaxLayers);
  EXPECT_TRUE(target.PageUsed(254));
  EXPECT_FALSE(target.PageUsed(255));
  EXPECT_EQ(target.Count(), 300);
}

// DXF colour 7 is the foreground and DXF yellow turns ochre on a light background: both were
// imported as white and yellow pens, which hardly show on the light drawing window.
TEST_F(PanelImportTest, ColoursBecomePens) {
  constexpr ColorRef kLight = 0xFAE6E6, kDark = 0x202020;
  const struct {
    int color;
    bool black, white;
    int pen;
    ColorRef screen = kLight;
  } cases[] = {{1, false, false, 0}, {1, true, false, 5}, {8, true, false, 7},
               {8, false, true, 5},  {2, true, true, 1},  {16, false, false, 15},
               {0, false, false, 5},  // 0: the line's automatic pen (5 in this fixture)
               {kPanelForeground, false, false, 0},
               {kPanelForeground, false, false, 7, kDark},
               {kPanelForeground, true, false, 5},
               {kPanelForeground, false, true, 5, kDark},
               {kPanelDxfYellow, false, false, 9},
               {kPanelDxfYellow, false, false, 4, kDark}};
  for (const auto& c : cases) {
    target.Reset();
    panel.Clear();
    panel.AddLine(0, 0, 1, 1, 2, 0, c.color, "0");
    Import(false, {c.black, c.white, c.screen});
    ASSERT_EQ(target.Count(), 1);
    EXPECT_EQ(target.Header(0).Pen(), c.pen) << c.color << c.black << c.white << " " << c.screen;
    EXPECT_EQ(target.Header(0).LineType(), 2);
    EXPECT_FALSE(target.Header(0).Thick());
  }
}

// An ellipse of the panel (a circle or arc a block reference stretches) is an ellipse of the
// drawing; it was left out, and the stretched circles with it.
TEST_F(PanelImportTest, EachKindIsTakenAsItsDrawingElementOrLeft) {
  panel.AddSolid(0, 0, 4, 0, 4, 4, 0, 4, 1, "0");
  panel.AddDim(0, 10, 0, 0, 5, 0, std::numbers::pi / 2, 1, 1, 1, "5", "0");
  panel.AddDim(0, 10, 2, 0, 2, 0, 0, 1, 1, 1, "0", "0");  // measured points coincide
  panel.AddDimPie(3, 3, 3, 3, 2, 1, 1, 1, "", "0");
  panel.AddDimR(5, 0, 0, 0, 2, 1, 1, 1, "R2", "0");
  panel.AddDimAngl(5, 5, 0, 0, 0, std::numbers::pi / 2, 1, 2, 1, 1, 1, "90", "0");
  panel.AddText(1, 2, 0.5, 3.5, 1, "abc", "0");
  panel.AddElps(0, 0, 0.5, 2, 1, 0, 1, 0, 0, 1, "0");
  panel.AddHatch({{0, 0}, {1, 0}, {0, 1}}, 1, "0");
  panel.AddSpline({{0, 0}, {1, 1}, {2, 0}}, false, 0, 0, 1, "0");
  panel.AddDimRin(5, 0, 0, 0, 2, 0, 1, 1, "", "0");
  panel.AddDimCf(0, 0, 1, 1, 2, 2, 1, 1, "C1", "0");
  panel.AddTxArrow(0, 0, 1, 1, 1, 1, "", "0");
  panel.AddSecAr1(0, 0, 1, 1, 1, 1, "0");
  panel.AddBaln(0, 0, 1, 1, 1, 1, 1, "1", "0");
  Import(false);
  EXPECT_EQ(Kinds(), (std::vector<int>{kEntityLine, kEntityLine, kEntityLine, kEntityLine,
                                       kEntityLinearDim, kEntityDiameterDim, kEntityRadiusDim,
                                       kEntityAngleDim, kEntityNote, kEntityEllipse}));
  const EllipseGeometry e = GetEllipse(target.Geometry(9));
  EXPECT_DOUBLE_EQ(e.cx, 0);
  EXPECT_DOUBLE_EQ(e.cy, 0);
  EXPECT_DOUBLE_EQ(e.rotation, 0.5);
  EXPECT_DOUBLE_EQ(e.a, 2);
  EXPECT_DOUBLE_EQ(e.b, 1);
  EXPECT_DOUBLE_EQ(e.start, 0);
  EXPECT_DOUBLE_EQ(e.end, 1);
  const EntityGeometry& lin = target.Geometry(4);
  EXPECT_NEAR(lin.F(6), 0, 1e-6);  // cos of the extension direction
  EXPECT_FLOAT_EQ(lin.F(7), 1);
  EXPECT_DOUBLE_EQ(lin.DW(8), 5);
  EXPECT_EQ(target.GetPoolString(lin.I(10)), "5");
  EXPECT_EQ(lin.I(11), -1);
  const EntityGeometry& dia = target.Geometry(5);
  EXPECT_FLOAT_EQ(dia.F(0), 4);  // the placement moved off the centre
  EXPECT_DOUBLE_EQ(dia.DW(6), 4);
  EXPECT_EQ(dia.I(8), -1);
  EXPECT_DOUBLE_EQ(target.Geometry(6).DW(6), 2);
  EXPECT_DOUBLE_EQ(target.Geometry(7).DW(8), 90);
  const EntityGeometry& note = target.Geometry(8);
  EXPECT_FLOAT_EQ(note.F(1), 2);
  EXPECT_FLOAT_EQ(note.F(3), 3.5f);
  EXPECT_EQ(target.GetPoolString(note.I(4)), "abc");
}

// A record with a value its drawing word cannot hold (a note 1e300 high, a dimension point past
// a float's range, a line whose end a block reference threw to infinity) is left out and the
// import says how many; the others of each kind come in. Notes came in infinitely high.
TEST_F(PanelImportTest, RecordsWithValuesTheDrawingCannotHoldAreLeftAndCounted) {
  const double inf = std::numeric_limits<double>::infinity();
  panel.AddText(1, 2, 0, 1e300, 1, "high", "0");
  panel.AddText(1e39, 2, 0, 3, 1, "far", "0");
  panel.AddText(1, 2, 0, 3, 1, "kept", "0");
  panel.AddDim(0, 1e39, 0, 0, 5, 0, 0, 1, 1, 1, "5", "0");
  panel.AddDimR(5, 0, 0, 0, 1e39, 1, 1, 1, "R", "0");
  panel.AddDimAngl(5, 5, 0, 0, 0, 1, 1e39, 2, 1, 1, 1, "90", "0");
  panel.AddLine(0, 0, inf, 0, 0, 0, 1, "0");
  panel.AddCircle(0, inf, 2, 0, 0, 1, "0");
  panel.AddLine(0, 0, 1e300, 0, 0, 0, 1, "0");  // a double holds it
  EXPECT_EQ(ImportPanelRecords(target, panel, false, PanelImportSettings{}, table),
            CountedText(kRefusedValuesFormat, 7));
  EXPECT_EQ(Kinds(), (std::vector<int>{kEntityNote, kEntityLine}));
  EXPECT_EQ(target.GetPoolString(target.Geometry(0).I(4)), "kept");
}

TEST_F(PanelImportTest, TheEntityLimitStopsTheImportAndRestoresTheAttributes) {
  for (int i = 0; i < 1200; ++i) panel.AddLine(i, 0, i, 1, 1, 0, 3, "0");
  TheCurrentAttributes() = CurrentAttributes{2, 6, 1};
  Import(false);
  EXPECT_EQ(target.Count(), target.Limits().entityLimit);
  EXPECT_EQ(TheCurrentAttributes().lineType, 2);
  EXPECT_EQ(TheCurrentAttributes().pen, 6);
  EXPECT_EQ(TheCurrentAttributes().width, 1);
}

// Records left over at the limit are said so, once: the import stopped at the limit without a
// word, so a user took a cut drawing for the whole. A drawing filled exactly loses nothing and
// says nothing, and a solid whose last lines are refused gives the one message all the same.
TEST_F(PanelImportTest, RecordsLeftAtTheLimitAreSaidSoOnce) {
  struct Case {
    const char* name;
    int lines;        // lines before what follows
    bool solid;       // a solid (four lines) after them
    int splines;      // splines last (the import leaves them)
    int trailing;     // lines after everything
    std::size_t messages;
  };
  const Case cases[] = {
      {"exactly the limit", 1000, false, 0, 0, 0},
      {"the limit and kinds the import leaves", 1000, false, 5, 0, 0},
      {"one record over", 1000, false, 0, 1, 1},
      {"far over", 1000, false, 0, 500, 1},
      {"a solid across the limit", 998, true, 0, 300, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    target.Reset();
    panel.Clear();
    ui.Clear();
    for (int i = 0; i < c.lines; ++i) panel.AddLine(i, 0, i, 1, 1, 0, 3, "0");
    if (c.solid) panel.AddSolid(0, 10, 5, 10, 0, 15, 5, 15, 3, "0");
    for (int i = 0; i < c.splines; ++i) panel.AddSpline({{0, 0}, {1, 1}, {2, 0}}, false, 0, 0, 1, "0");
    for (int i = 0; i < c.trailing; ++i) panel.AddLine(i, 5, i, 6, 1, 0, 3, "0");
    Import(false);
    EXPECT_EQ(target.Count(), target.Limits().entityLimit);
    ASSERT_EQ(ui.Messages().size(), c.messages);
    EXPECT_EQ(ui.Beeps(), static_cast<int>(c.messages));
    if (c.messages > 0) EXPECT_EQ(ui.Messages()[0].text, kCapacityExceededText);
  }
}

// What each page of a drawing holds: kind and rounded geometry of every element, in order.
using PageContents = std::map<int, std::vector<std::tuple<int, long, long, long, long>>>;
PageContents Contents(const Drawing& d, const std::map<int, int>& pageMap = {}) {
  PageContents out;
  auto r = [](double v) { return std::lround(v * 1000); };
  for (int i = 0; i < d.Count(); ++i) {
    const EntityHeader& h = d.Header(i);
    const EntityGeometry& g = d.Geometry(i);
    const int page = pageMap.empty() ? h.Page() : pageMap.at(h.Page());
    if (h.Type() == kEntityNote)
      out[page].emplace_back(h.Type(), r(g.F(0)), r(g.F(1)), r(g.F(3)), 0);
    else
      out[page].emplace_back(h.Type(), r(g.D(0)), r(g.D(1)), r(g.D(2)), r(g.D(3)));
  }
  return out;
}

// A justified DXF text becomes a note that starts where the note's own width (one square cell
// of the height per character) puts its alignment point where the file asks; ALIGNED and FIT
// texts run along their two points. They were all placed at their first point, horizontal.
TEST_F(PanelImportTest, JustifiedTextsBecomeNotesPlacedByTheirAlignmentPoints) {
  const std::string dxf =
      "0\nSECTION\n2\nENTITIES\n"
      "0\nTEXT\n8\n0\n10\n0\n20\n0\n40\n2.5\n1\nABCD\n72\n1\n11\n50\n21\n10\n"
      "0\nTEXT\n8\n0\n10\n0\n20\n0\n40\n2\n1\n\x83\x65\x83\x58\n72\n2\n73\n3\n11\n50\n21\n10\n"
      "0\nTEXT\n8\n0\n10\n10\n20\n0\n40\n9\n1\nAB\n72\n3\n11\n10\n21\n8\n"
      "0\nTEXT\n8\n0\n10\n0\n20\n0\n40\n1\n1\nAB\n72\n5\n11\n6\n21\n0\n"
      "0\nENDSEC\n0\nEOF\n";
  ASSERT_EQ(ReadPanelDxfText(panel, dxf), "");
  Import(false);
  ASSERT_EQ(target.Count(), 4);
  const struct {
    const char* name;
    float x, y, angle, height;
  } expected[] = {
      {"centred: 4 characters of 2.5", 45, 10, 0, 2.5f},
      {"right, top: 2 characters of 2", 46, 8, 0, 2},
      {"aligned: 2 characters up 8", 10, 0, static_cast<float>(std::numbers::pi / 2), 4},
      {"fit: 2 characters of 1 centred on 6", 2, 0, 0, 1},
  };
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(expected[i].name);
    ASSERT_EQ(target.Header(i).Type(), kEntityNote);
    const EntityGeometry& g = target.Geometry(i);
    EXPECT_NEAR(g.F(0), expected[i].x, 1e-5);
    EXPECT_NEAR(g.F(1), expected[i].y, 1e-5);
    EXPECT_NEAR(g.F(2), expected[i].angle, 1e-6);
    EXPECT_NEAR(g.F(3), expected[i].height, 1e-6);
  }
}

// Arcs and ellipses whose angles lie far past a turn, in a block and out of it, read and import
// at once on this road too; an arc a million turns on comes out in its place.
TEST_F(PanelImportTest, AnglesFarPastATurnImportAtOnce) {
  auto arc = [](double start, double end) {
    return "0\nARC\n8\n0\n10\n0\n20\n0\n40\n2\n50\n" + std::to_string(start) + "\n51\n" +
           std::to_string(end) + "\n";
  };
  auto ellipse = [](double start, double end) {
    return "0\nELLIPSE\n8\n0\n10\n0\n20\n0\n11\n3\n21\n0\n40\n0.5\n41\n" +
           std::to_string(start) + "\n42\n" + std::to_string(end) + "\n";
  };
  const std::string hostile = arc(0, 1e20) + arc(-1e20, -1e15) + arc(1e15, 1e15 + 90) +
                              ellipse(-1e20, 1e20) + ellipse(1e16, 1e16);
  const std::string dxf = "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nB\n70\n0\n10\n0\n20\n0\n" +
                          hostile + "0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + hostile +
                          "0\nINSERT\n8\n0\n2\nB\n10\n5\n20\n5\n" + arc(360e6 + 10, 360e6 + 100) +
                          "0\nENDSEC\n0\nEOF\n";
  ASSERT_EQ(ReadPanelDxfText(panel, dxf), "");
  Import(false);
  ASSERT_GT(target.Count(), 0);
  const EntityGeometry& last = target.Geometry(target.Count() - 1);
  ASSERT_EQ(target.Header(target.Count() - 1).Type(), kEntityArc);
  EXPECT_NEAR(std::remainder(last.D(3) - 10 * std::numbers::pi / 180, 2 * std::numbers::pi), 0, 1e-9);
  EXPECT_NEAR(last.D(4) - last.D(3), std::numbers::pi / 2, 1e-9);
}

// Records with a text that arrive once the drawing's strings are at their limit are left out
// whole, counted and said once; they once became notes and dimensions without their text, each
// with a beep of its own.
TEST_F(PanelImportTest, TextsPastTheStringLimitAreLeftOutAndSaidOnceWithTheirCount) {
  Drawing small{DrawingLimits{1000, 12}, DrawingSettings{}};
  small.Allocate();
  small.Reset();
  constexpr int kRecords = 20;
  for (int i = 0; i < kRecords; ++i) {
    const std::string text = "T" + std::to_string(i);
    switch (i % 5) {
      case 0: panel.AddText(i, 0, 0, 2.5, 1, text, "0"); break;
      case 1: panel.AddDim(i, 10, i, 0, i + 5, 0, 0, 1, 1, 1, text, "0"); break;
      case 2: panel.AddDimPie(i, 3, i + 1, 3, 2, 1, 1, 1, text, "0"); break;
      case 3: panel.AddDimR(i, 0, i + 1, 0, 2, 1, 1, 1, text, "0"); break;
      default: panel.AddDimAngl(i, 5, i, 0, 0, 1, 1, 2, 1, 1, 1, text, "0"); break;
    }
  }
  panel.AddText(50, 0, 0, 2.5, 1, "", "0");  // needs no string: taken whatever the pool holds
  const std::string said = ImportPanelRecords(small, panel, false, PanelImportSettings{}, table);
  // The word that holds each kind's text.
  auto textWord = [](int kind) { return kind == kEntityNote ? 4 : kind == kEntityRadiusDim ||
                                                                      kind == kEntityDiameterDim
                                                                  ? 8
                                                                  : 10; };
  int withText = 0, without = 0;
  for (std::int32_t i = 0; i < small.Count(); ++i) {
    const std::int32_t index = small.Geometry(i).I(textWord(small.Header(i).Type()));
    if (index < 0) ++without;
    else ++withText;
  }
  // Page 0's name "0" takes one of the strings.
  EXPECT_EQ(withText, small.Limits().stringLimit - 2);
  EXPECT_EQ(without, 1);  // the empty text only
  EXPECT_EQ(said, CountedText(kTextsLeftFormat, kRecords - withText));
  EXPECT_EQ(ui.Beeps(), 0);
  EXPECT_TRUE(ui.Messages().empty());
}

TEST_F(PanelImportTest, AFileOfOurOwnWriterComesBackWithTheSameEntitiesPerPage) {
  Point(1, 2);
  Line(0, 0, 30, 40, 1);
  Circle(10, 10, 5);
  drawing.InitPage(3);
  Arc(0, 0, 8, 0.25, 2.5);
  Line(5, 5, 6, 9);
  EntityGeometry g;
  g.SetF(0, 3);
  g.SetF(1, 4);
  g.SetF(2, 0);
  g.SetF(3, 3.5f);
  g.SetI(4, drawing.AddPoolString("ABC"));
  drawing.AddText(kEntityNote, false, g);
  DxfOutOptions options;
  options.allPages = true;
  const std::string text = EncodeDxf(drawing, options, DxfSources{});
  ASSERT_EQ(ReadPanelDxfText(panel, text), "");
  Import(true);
  EXPECT_EQ(Contents(target), Contents(drawing, {{0, 0}, {3, 1}}));
  EXPECT_EQ(target.GetPoolString(target.Page(1).pageName), "3");
}

}  // namespace panel_import_test
}  // namespace orvel::test
