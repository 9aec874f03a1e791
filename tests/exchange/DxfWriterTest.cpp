// The DXF writer: a golden file of the shape kinds, the page and layer choices, title frames,
// what is left out, and every file it writes read and audited by ezdxf with the same entities
// and extents.
#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <numbers>
#include <set>

#include "../support/MissingTool.h"
#include "DxfRead.h"
#include "ExchangeFixture.h"
#include "annotation/SymbolFile.h"
#include "document/TitleFrameFile.h"
#include "exchange/DxfOutput.h"
#include "exchange/DxfWriter.h"
#include "platform/AtomicSave.h"
#include "platform/ChunkedOutput.h"
#include "platform/Encoding.h"
#include "platform/SystemFacts.h"
#include "document/DocumentTolerance.h"

namespace orvel::test {
namespace dxf_writer_test {


class DxfTest : public ExchangeTest {
 protected:
  void SetUp() override {
    ExchangeTest::SetUp();
    symbols.SetFolder(folder.string());
    titles.SetFolder(folder.string());
    sources.symbols = &symbols;
    sources.titleFrames = &titles;
  }
  void Pen(int pen) { TheCurrentAttributes().pen = pen; }
  std::string Write(const DxfOutOptions& options = {}) { return EncodeDxf(drawing, options, sources); }

  /// Writes text to a file and has ezdxf read and audit it: no error, the same entities, layers
  /// and extents as our own reading. False when ezdxf is missing (the caller then leaves through
  /// ORVEL_SKIP_OR_FAIL).
  bool CheckedByEzdxf(const std::string& text) {
    const std::string path = Path("check.dxf");
    std::ofstream(path, std::ios::binary) << text;
    const auto report = RunEzdxf(path);
    if (!report) return false;
    const DxfFile ours = ParseDxf(text);
    EXPECT_EQ(report->errors, 0);
    EXPECT_EQ(report->counts, ours.Counts());
    // ezdxf keeps one entry per name, and adds the layer "0" every drawing has.
    std::set<std::string> layers{"0"};
    for (const std::string& l : ours.layers) layers.insert(Cp932ToUtf8(l));
    EXPECT_EQ(std::set<std::string>(report->layers.begin(), report->layers.end()), layers);
    if (!ours.entities.empty()) {
      double minX, minY, maxX, maxY;
      Extents(ours, minX, minY, maxX, maxY);
      EXPECT_NEAR(report->minX, minX, 1e-6);
      EXPECT_NEAR(report->minY, minY, 1e-6);
      EXPECT_NEAR(report->maxX, maxX, 1e-6);
      EXPECT_NEAR(report->maxY, maxY, 1e-6);
    }
    return true;
  }

  void BuildGoldenDrawing() {
    Pen(1);
    Line(0, 0, 10, 0, kLineDashed);
    Line(0, 1, 10, 1, kLineConstruction);
    WriteSymbol("SYM1.QMS", {{1, kLineDashed, 0, 0, {0, 0, 1, 0, 0}},
                             {2, kLineSolid, 0, 0, {1, 1, 0.5, 0, 2 * kPi}},
                             {3, kLineDashDotDot, 0, 0, {0, 0, 1, 5.0, 6.0}}});
    Pen(2);
    drawing.AddSymbol("SYM1.QMS", false, 100, 50, kPi / 2, 2);
    Pen(5);
    drawing.AddEllipse(false, {0, 0, 0, 3, 2, 0, 2 * kPi});  // a construction ellipse: left out
    TheCurrentAttributes().lineType = kLineDashed;
    drawing.AddEllipse(false, {0, 0, 0, 3, 2, 0, kPi / 6});
    Annotation(kEntityArrowOneBend, {{0, 0}, {1, 0}, {2, 5}, {3, 5}, {4, 2}, {5, 3}});
    Chain(kEntityCurve, {{1, 1}, {2, 3}, {4, 2}}, kLineDotted, 3);
    std::vector<std::pair<float, float>> segments;
    for (int i = 0; i < 6; ++i) segments.insert(segments.end(), {{float(i), 0.0f}, {float(i), 5.0f}});
    Chain(kEntityHatching, segments, kLineSolid, 0);
    Pen(8);
    Point(7, 8, kLineConstruction);
    Pen(4);
    Annotation(kEntityNote, {{0, 5}, {1, 6}, {2, static_cast<float>(kPi / 6)}, {3, 3.5f}}, {{4, "ABC"}});
    drawing.State(Line(0, 0, 5, 5)).Set(EntityState::kErased, true);
  }

  SymbolFolder symbols;
  TitleFrameFolder titles{{}, &ParseValidTitleFrame};
  DxfSources sources;
};

TEST_F(DxfTest, TheShapeKindsGiveTheGoldenFile) {
  // The header names release and code page; a dashed line, a construction line (left out), a
  // symbol at π/2 whose arc folds past 2π, a construction ellipse (left out as the other
  // outputs leave it), a dashed ellipse arc of 30° as the 6 chords the other outputs draw, a
  // leader arrow with one bend (its head, shaft and bent line), a 3-point curve (12 lines), a
  // hatching of 6 lines in 2 records followed by a point written once, a note.
  BuildGoldenDrawing();
  const std::string text = Write();
  EXPECT_EQ(text, Fixture("dxf/golden.dxf"));
  const DxfFile f = ParseDxf(text);
  EXPECT_TRUE(f.crlfOnly);
  EXPECT_EQ(f.Counts(), (std::map<std::string, int>{{"LINE", 1 + 1 + 6 + 4 + 12 + 6}, {"CIRCLE", 1}, {"ARC", 1},
                                                    {"POINT", 1}, {"TEXT", 1}}));
  if (!CheckedByEzdxf(text)) ORVEL_SKIP_OR_FAIL("python3-ezdxf under /usr/bin/python3 is missing");
}

TEST_F(DxfTest, PagesAndLayerNamesFollowTheOptions) {
  const std::string named = "\x90\x7d\x96\xca";  // 図面
  Line(0, 0, 1, 1);                                 // page 0
  drawing.InitPage(3);
  drawing.Page(3).pageName = drawing.AddPoolString(named);
  Line(3, 3, 4, 4);
  drawing.InitPage(7);                              // unnamed
  Line(7, 7, 8, 8);
  drawing.InitPage(9);
  drawing.Page(9).pageName = drawing.AddPoolString(named);
  Line(9, 9, 10, 10);
  drawing.SetCurrentPage(3);
  struct Case {
    const char* name;
    DxfOutOptions options;
    std::vector<std::string> layers;
    std::vector<std::string> lineLayers;
  };
  DxfOutOptions all;
  all.allPages = true;
  DxfOutOptions allNamed = all;
  allNamed.pageNames = true;
  DxfOutOptions currentNamed;
  currentNamed.pageNames = true;
  const Case cases[] = {
      {"current page only", {}, {"3"}, {"3"}},
      {"current page by its name", currentNamed, {named}, {named}},
      {"all pages by number", all, {"0", "3", "7", "9"}, {"0", "3", "7", "9"}},
      // An unnamed page keeps its number; of two pages of one name the later is numbered.
      {"all pages by name", allNamed, {"0", named, "7", named + "(2)"}, {"0", named, "7", named + "(2)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = Write(c.options);
    const DxfFile f = ParseDxf(text);
    EXPECT_EQ(f.layers, c.layers);
    std::vector<std::string> lineLayers;
    for (const DxfEntity& e : f.OfType("LINE")) lineLayers.push_back(e.Get(8));
    EXPECT_EQ(lineLayers, c.lineLayers);
    if (!CheckedByEzdxf(text)) ORVEL_SKIP_OR_FAIL("python3-ezdxf under /usr/bin/python3 is missing");
  }
}

// Every page keeps a layer of its own that DXF allows: the characters a table name may not hold
// become "_" (a double-byte character whose second byte is a backslash stays whole), and a name
// that matches an earlier one without regard to case, a page number among them, is numbered.
// Page names were written as they stood, so "A/B:C" failed ezdxf's audit and two pages named
// alike merged into one layer for every reader.
TEST_F(DxfTest, PageNamesBecomeValidDistinctLayerNames) {
  struct Page {
    int number;
    std::string name;
    std::string layer;
  } pages[] = {
      {0, "A/B:C", "A_B_C"},
      {1, "\x90\x7d\x96\xca", "\x90\x7d\x96\xca"},              // 図面
      {2, "\x90\x7d\x96\xca", "\x90\x7d\x96\xca(2)"},
      {3, "\x83\x5c\x83\x74\x83\x67<1>", "\x83\x5c\x83\x74\x83\x67_1_"},  // ソフト<1>
      {4, "a\"b;c?d*e|f=g`h\\i\tj", "a_b_c_d_e_f_g_h_i_j"},
      {5, "part", "part"},
      {6, "PART", "PART(2)"},
      {7, "9", "9"},
      {8, "part(2)", "part(2)(2)"},
      {9, "", "9(2)"},  // unnamed: its number, taken by page 7's name
  };
  for (const Page& p : pages) {
    drawing.InitPage(p.number);
    if (!p.name.empty()) drawing.Page(p.number).pageName = drawing.AddPoolString(p.name);
    drawing.SetCurrentPage(p.number);
    Line(p.number, 0, p.number + 1, 1);
  }
  DxfOutOptions named;
  named.allPages = true;
  named.pageNames = true;
  const std::string text = Write(named);
  const DxfFile f = ParseDxf(text);
  std::vector<std::string> layers, lineLayers;
  for (const Page& p : pages) layers.push_back(p.layer);
  EXPECT_EQ(f.layers, layers);
  for (const DxfEntity& e : f.OfType("LINE")) lineLayers.push_back(e.Get(8));
  EXPECT_EQ(lineLayers, layers);
  if (!CheckedByEzdxf(text)) ORVEL_SKIP_OR_FAIL("python3-ezdxf under /usr/bin/python3 is missing");
  // ezdxf reads each page's line on a layer of its own (beside the two every drawing has).
  const auto perLayer = RunEzdxfScript(R"(
import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1], encoding='cp932')
print(len({l.dxf.name.lower() for l in doc.layers} - {'0', 'defpoints'}), len({e.dxf.layer.lower() for e in doc.modelspace()}))
)", Path("check.dxf"));
  ASSERT_TRUE(perLayer && !perLayer->empty());
  EXPECT_EQ(perLayer->front(), std::to_string(std::size(pages)) + " " + std::to_string(std::size(pages)));
}

TEST_F(DxfTest, AllPagesWithOnlyPageZeroUsedWritesOneLayer) {
  drawing.InitPage(0);
  Line(0, 0, 1, 1);
  DxfOutOptions all;
  all.allPages = true;
  EXPECT_EQ(ParseDxf(Write(all)).layers, std::vector<std::string>{"0"});
  EXPECT_EQ(DxfPages(drawing, all), std::vector<int>{0});
}

TEST_F(DxfTest, TheTitleFrameOnlyGivesTheTablesAndTheFrameMappedOntoThePage) {
  // The frame of a page at base (100, 50) and drawing scale 2: points halved and moved, radii
  // halved, angles and text heights kept (the text height then times the dimension scale 1.5).
  Drawing frame{DrawingLimits{20, 20}, DrawingSettings{}};
  frame.Allocate();
  frame.Reset();
  TheCurrentAttributes().lineType = kLineDashDot;
  frame.AddLine(false, 0, 0, 40, 20);
  TheCurrentAttributes().lineType = kLineSolid;
  frame.AddCircle(false, 10, 10, 4);
  frame.AddArc(false, 0, 0, 8, 0.5, 2.0);
  EntityGeometry g;
  g.SetF(0, 2), g.SetF(1, 4), g.SetF(2, 0.25f), g.SetF(3, 5), g.SetI(4, frame.AddPoolString("TITLE"));
  frame.AddText(kEntityNote, false, g);
  const std::vector<std::uint8_t> bytes = EncodeTitleFrame(frame, 0);
  std::ofstream(folder / "A3.WK4", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                            static_cast<std::streamsize>(bytes.size()));
  PageRecord& page = drawing.Page(0);
  page.titleFrameName = drawing.AddPoolString("A3.WK4");
  page.titleBaseX = 100, page.titleBaseY = 50, page.drawingScale = 2, page.dimensionScale = 1.5;
  Line(0, 0, 1, 1);
  Annotation(kEntityNote, {{3, 3}}, {{4, "n"}});
  sources.titleColor = 0x0000F0;  // nearly red: pen 1's colour number
  DxfOutOptions frameOnly{false, false, false, true, false, false};
  const std::string text = Write(frameOnly);
  const DxfFile f = ParseDxf(text);
  ASSERT_EQ(f.entities.size(), 4u);
  EXPECT_EQ(f.entities[0].type, "LINE");
  EXPECT_EQ(f.entities[0].Get(6), "DASHDOT");
  EXPECT_EQ(f.entities[0].Real(11), 120);
  EXPECT_EQ(f.entities[0].Real(21), 60);
  EXPECT_EQ(f.entities[1].Real(40), 2);
  EXPECT_NEAR(f.entities[2].Real(50), 0.5 * 57.295779513082321, 1e-11);
  EXPECT_EQ(f.entities[3].Real(10), 101);
  EXPECT_EQ(f.entities[3].Real(40), 7.5);
  EXPECT_EQ(f.entities[3].Get(1), "TITLE");
  for (const DxfEntity& e : f.entities) EXPECT_EQ(e.Get(62), "1");
  EXPECT_EQ(f.layers, std::vector<std::string>{"0"});
  if (!CheckedByEzdxf(text)) ORVEL_SKIP_OR_FAIL("python3-ezdxf under /usr/bin/python3 is missing");
  // A missing frame file writes nothing for it.
  page.titleFrameName = drawing.AddPoolString("NONE.WK4");
  EXPECT_TRUE(ParseDxf(Write(frameOnly)).entities.empty());
}

TEST_F(DxfTest, ASymbolWhoseFileIsMissingWritesNothingAndTheRestIsWritten) {
  WriteSymbol("FOREIGN.QMS", {{1, 0, 0, 0, {0, 0, 1, 0, 0}}}, "QMSYMBOL V2");
  drawing.AddSymbol("NONE.QMS", false, 0, 0, 0, 1);
  drawing.AddSymbol("FOREIGN.QMS", false, 0, 0, 0, 1);
  Line(1, 2, 3, 4);
  const DxfFile f = ParseDxf(Write());
  ASSERT_EQ(f.entities.size(), 1u);
  EXPECT_EQ(f.entities[0].Real(21), 4);
}

TEST_F(DxfTest, ContentSwitchesLeaveOutTheirKinds) {
  Pen(0);
  Line(0, 0, 1, 1);
  Circle(0, 0, 1, kLineConstruction);
  Arc(0, 0, 1, 0, 1, kLineConstruction);
  Pen(8);
  Annotation(kEntityNote, {{3, 3}}, {{4, "n"}});
  Annotation(kEntityArrow, {{0, 0}, {1, 0}, {2, 5}, {3, 0}});
  Annotation(kEntityArrowTwoBends, {{0, 0}, {1, 0}, {2, 5}, {3, 0}, {4, 1}, {5, 2}, {6, 3}, {7, 2}});
  Annotation(kEntityCoordinateDim, {{0, 0}, {1, 0}, {2, 5}, {3, 5}}, {{4, "X"}, {5, "Y"}});
  struct Case {
    const char* name;
    DxfOutOptions options;
    std::map<std::string, int> counts;
  };
  const Case cases[] = {
      // The arrow with two bends: its head and shaft, then its two bent lines.
      {"everything", {}, {{"LINE", 1 + 3 + 5 + 4}, {"TEXT", 1 + 2}}},
      {"shapes only", {true, false, false, false, false, false}, {{"LINE", 1}}},
      {"dimensions only", {false, true, false, false, false, false}, {{"LINE", 4}, {"TEXT", 2}}},
      {"notes only", {false, false, true, false, false, false}, {{"LINE", 3 + 5}, {"TEXT", 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DxfFile f = ParseDxf(Write(c.options));
    EXPECT_EQ(f.Counts(), c.counts);
    // Pens 0 and 8 both give colour number 8.
    for (const DxfEntity& e : f.entities) EXPECT_EQ(e.Get(62), "8");
  }
}

// No value holds a line break: a note or page name carrying CR LF (from an outside drawing or
// a script) would end its group and have the rest read as groups of its own, here a CIRCLE on
// a layer of the text's choosing. Each break becomes a blank.
TEST_F(DxfTest, LineBreaksInTextsAndLayerNamesBecomeBlanks) {
  const std::string injected = "a\r\n  0\r\nCIRCLE\r\n  8\r\nEVIL\r\n 40\r\n5\r\nz";
  drawing.Page(0).pageName = drawing.AddPoolString("P\nAGE\r1");
  Annotation(kEntityNote, {{0, 1}, {1, 2}, {3, 3}}, {{4, injected}});
  Annotation(kEntityLeaderNote, {{0, 20}, {1, 20}, {2, 15}, {3, 10}}, {{4, "x\ry"}});
  Line(0, 0, 1, 1);
  DxfOutOptions named;
  named.pageNames = true;
  const std::string text = Write(named);
  const DxfFile f = ParseDxf(text);
  EXPECT_TRUE(f.crlfOnly);
  EXPECT_EQ(f.Counts(), (std::map<std::string, int>{{"LINE", 1 + 4}, {"TEXT", 2}}));
  const std::vector<DxfEntity> texts = f.OfType("TEXT");
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].Get(1), "a   0 CIRCLE   8 EVIL  40 5 z");
  EXPECT_EQ(texts[1].Get(1), "x y");
  EXPECT_EQ(f.layers, std::vector<std::string>{"P AGE 1"});
  for (const DxfEntity& e : f.entities) EXPECT_EQ(e.Get(8), "P AGE 1");
  EXPECT_EQ(DxfSingleLine("\r\n\n\r"), "   ");
  if (!CheckedByEzdxf(text)) ORVEL_SKIP_OR_FAIL("python3-ezdxf under /usr/bin/python3 is missing");
}

// A value that is not a finite number (a damaged drawing, a script's NaN) is never written:
// the element that holds it is left out whole, the rest is written, and the export says how
// many were left out.
TEST_F(DxfTest, ElementsWithNonFiniteValuesAreLeftOutAndCounted) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  Line(0, 0, 10, 0);
  drawing.Geometry(Line(0, 0, 5, 5)).SetD(2, nan);
  drawing.Geometry(Circle(0, 0, 3)).SetD(2, inf);
  drawing.Geometry(Arc(0, 0, 3, 0, 1)).SetD(4, -inf);
  // A dimension of which only its text point is damaged: its lines are left out with it.
  Annotation(kEntityLinearDim, {{0, std::numeric_limits<float>::quiet_NaN()}, {1, 30}, {2, 40}, {3, 20},
                                {4, 60}, {5, 20}, {6, 0}, {7, 1}},
             {{10, "20"}, {11, ""}, {12, ""}});
  Annotation(kEntityNote, {{0, 1}, {1, 2}, {3, std::numeric_limits<float>::infinity()}}, {{4, "n"}});
  Circle(5, 5, 1);
  const std::string text = Write();
  for (const char* bad : {"nan", "inf", "NAN", "INF"}) EXPECT_EQ(text.find(bad), std::string::npos) << bad;
  const DxfFile f = ParseDxf(text);
  EXPECT_EQ(f.Counts(), (std::map<std::string, int>{{"LINE", 1}, {"CIRCLE", 1}}));
  EXPECT_EQ(f.OfType("CIRCLE")[0].Real(10), 5);
  const std::string path = Path("OUT.DXF");
  EXPECT_EQ(WriteDxfFile(drawing, {}, sources, path, ExistingFile::Keep), ExportOutcome::Written);
  EXPECT_EQ(ReadText(path), text);
  ASSERT_EQ(ui.Messages().size(), 1u);
  EXPECT_EQ(ui.Messages()[0].text, "座標が有限の数でない要素 5 個は書き出しませんでした。");
  EXPECT_EQ(ui.Messages()[0].icon, MsgIcon::Warning);
  if (!CheckedByEzdxf(text)) ORVEL_SKIP_OR_FAIL("python3-ezdxf under /usr/bin/python3 is missing");
}

// A large page is written in chunks on the cores and joined in order: the same bytes and
// the same count of elements left out as when written one by one, over two pages, symbols
// (whose source the chunks share), left-out elements, chunks of any length, and into a
// file, where a chunk larger than a block goes to the file as it is.
TEST_F(DxfTest, ChunksOnTheCoresWriteTheBytesOfOneByOne) {
  if (UsableCores() < 2) GTEST_SKIP() << "one core: every element is written on the page's thread";
  BuildGoldenDrawing();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (int page : {0, 2}) {
    drawing.InitPage(page);
    for (int k = 0; k < 40; ++k) {
      drawing.AddSymbol("SYM1.QMS", false, k, 2 * k, 0.1 * k, 1);
      Line(k, 0, k, 10, k % 3);
      Annotation(kEntityNote, {{0, static_cast<float>(k)}, {1, 1}, {3, 2.5f}}, {{4, "N"}});
      if (k % 13 == 0) drawing.Geometry(Circle(k, k, 1)).SetD(2, nan);
    }
  }
  for (int k = 0; k < 2000; ++k) Line(k, 1, k + 0.5, 2);
  DxfOutOptions all;
  all.allPages = true;
  ChunkedOutput oneText;
  const int skipped = WriteDxf(oneText, drawing, all, sources, 0);
  const std::string one = oneText.Take();
  ASSERT_EQ(skipped, 2 * 4);
  for (const std::size_t chunk : {1, 2, 5, 64, 1500}) {
    SCOPED_TRACE(chunk);
    ChunkedOutput text;
    EXPECT_EQ(WriteDxf(text, drawing, all, sources, chunk), skipped);
    EXPECT_EQ(text.Take(), one);
  }
  // 1500 lines are some 300 KB, more than a block of the file's output.
  const std::string path = Path("CHUNKS.DXF");
  AtomicFileWriter file;
  ASSERT_TRUE(file.Open(path));
  ChunkedOutput out(file);
  EXPECT_EQ(WriteDxf(out, drawing, all, sources, 1500), skipped);
  ASSERT_TRUE(out.Finish());
  ASSERT_TRUE(file.Commit());
  EXPECT_EQ(ReadText(path), one);
}

TEST_F(DxfTest, ColourNumbersOfPensAndWindowsColours) {
  const int aci[] = {8, 1, 3, 5, 2, 6, 4, 7, 8, 8, 40, 11, 13, 14, 15, 16};
  for (int pen = 0; pen < 16; ++pen) {
    EXPECT_EQ(PenNumberToAci(pen), aci[pen]) << pen;
    EXPECT_EQ(ColorToAci(PenNumberToColor(pen)), aci[pen]) << pen;  // each pen colour is its own nearest
  }
  EXPECT_EQ(PenNumberToAci(16), 8);
  EXPECT_EQ(PenNumberToColor(-1), 0u);
  const std::pair<ColorRef, int> colours[] = {{0x000010, 8}, {0xFFFFF0, 7}, {0x00E0F0, 2}, {0x7F7F7F, 16}};
  for (const auto& [colour, number] : colours) EXPECT_EQ(ColorToAci(colour), number) << colour;
  const std::pair<int, const char*> names[] = {{0, "CONTINUOUS"}, {1, "DASHED"}, {2, "DOT"}, {3, "DASHDOT"},
                                               {4, "DIVIDE"}, {5, "CONTINUOUS"}, {6, "CONTINUOUS"}};
  for (const auto& [lineType, name] : names) EXPECT_STREQ(DxfLineTypeName(lineType), name);
}

}  // namespace dxf_writer_test
}  // namespace orvel::test
