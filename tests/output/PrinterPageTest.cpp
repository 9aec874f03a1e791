// The printer page renderer on a recording canvas: where the page mapping puts world points,
// how lines are clipped at the paper, how many chords circles, arcs, ellipses and curves get,
// which elements never print, the pens, widths and colours, symbol and title-frame files, and
// texts in both forms. The preview's rules: pages, caption, job title, printer paper.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>

#include "OutputTestSupport.h"
#include "annotation/SymbolFile.h"
#include "document/ChildForm.h"
#include "document/CommandFramework.h"
#include "document/DocumentTolerance.h"
#include "document/QuestionTicket.h"
#include "document/TitleFrameFile.h"
#include "output/EmfFile.h"
#include "output/PrintPreview.h"
#include "output/PrinterPage.h"
#include "platform/Encoding.h"
#include "platform/Warning.h"
#include "platform/headless/RecordingCanvas.h"

namespace orvel::test {
namespace printer_page_test {


struct Stroke {
  int x1, y1, x2, y2;
};

class PrinterPageTest : public OutputTest {
 protected:
  void SetUp() override {
    OutputTest::SetUp();
    settings.penColors = DefaultPenColors();
    settings.lineWidth = 0;
    settings.colorPrint = true;
    settings.sizes = FigureSizesFromSettings(1.0);
  }
  /// Renders page p (A3 landscape unless set otherwise) and returns the recorded calls.
  const std::vector<std::string>& Render(int p = 0, bool multi = false) {
    canvas.ClearCalls();
    TQMLine pen;
    pen.SetTarget(&canvas, kPreviewUnitsPerInch);
    pen.SetLinePattern(kPrintLinePattern);
    OutputFiles files;
    PrintPageContext ctx;
    ctx.printedPage = p;
    PaperUnits paper = PaperUnitsOf(doc->Page(p).paper);
    if (doc->Page(p).orientation == kLandscape) std::swap(paper.width, paper.height);
    ctx.paperWidth = paper.width;
    ctx.paperHeight = paper.height;
    ctx.pageScale = doc->Page(p).drawingScale;
    ctx.multiPrint = multi;
    PrinterPageRenderer(*doc, settings, pen, files, ctx).PrintPage();
    return canvas.Calls();
  }
  /// The drawn pieces: every LineTo that moves the pen, from the pen position before it.
  std::vector<Stroke> Strokes() const {
    std::vector<Stroke> out;
    int x = 0, y = 0;
    for (const std::string& c : canvas.Calls()) {
      int a, b;
      if (std::sscanf(c.c_str(), "MoveTo(%d,%d)", &a, &b) == 2) {
        x = a, y = b;
      } else if (std::sscanf(c.c_str(), "LineTo(%d,%d)", &a, &b) == 2) {
        if (a != x || b != y) out.push_back({x, y, a, b});
        x = a, y = b;
      }
    }
    return out;
  }
  int Count(const std::string& prefix) const {
    int n = 0;
    for (const std::string& c : canvas.Calls()) n += c.rfind(prefix, 0) == 0;
    return n;
  }
  std::int32_t AddNote(const char* sjis, double x, double y, float height, float angle = 0) {
    EntityGeometry g;
    g.SetF(0, static_cast<float>(x)), g.SetF(1, static_cast<float>(y)), g.SetF(2, angle), g.SetF(3, height);
    g.SetI(4, doc->AddPoolString(sjis));
    return doc->AddText(kEntityNote, false, g);
  }

  /// A curve record of up to 8 points.
  void AddCurve(const std::vector<FloatPoint>& points) {
    const std::int32_t i = doc->Count();
    EntityHeader h;
    h.SetType(kEntityCurve);
    h.SetPage(doc->CurrentPage());
    h.SetChainCount(static_cast<int>(points.size()));
    EntityGeometry g;
    for (std::size_t k = 0; k < points.size(); ++k) SetCurvePoint(g, static_cast<int>(k), points[k]);
    doc->Header(i) = h;
    doc->Geometry(i) = g;
    doc->State(i) = EntityState{};
    doc->SetCount(i + 1);
  }

  PrintSettings settings;
  RecordingCanvas canvas{8, 8};
};

// No point handed to the printer's pen lies past its range: an element with one (a line from
// -1e308 to 1e308 across the paper, whose clipping overflowed to no number, a circle and an arc
// centred 2.5e12 away that reach the paper, a curve and a TrueType text 10^12 off) is left out,
// the page is drawn as without it, and the metafile of the page says once how many it left.
// They were handed on held to the range, or as whatever a number that was none became.
TEST_F(PrinterPageTest, ElementsPastThePensRangeAreLeftOutAndTheMetafileSaysSo) {
  settings.trueType = true;
  auto fill = [&](bool withFarOnes) {
    doc->Reset();
    SetPage(0, kPaperA3, kLandscape);
    Style(doc->AddLine(false, 10, 10, 50, 20), 1);
    if (withFarOnes) Style(doc->AddLine(false, -1e308, 50, 1e308, 50), 1);
    if (withFarOnes) Style(doc->AddCircle(false, -2.5e12, 100, 2.5e12 + 100), 2);
    Style(doc->AddArc(false, 100, 100, 20, 0.5, 2), 2);
    if (withFarOnes) Style(doc->AddArc(false, -2.5e12, 100, 2.5e12 + 100, -1e-11, 1e-11), 2);
    if (withFarOnes) AddCurve({{0, 0}, {1e12f, 5}, {2e12f, 0}});
    if (withFarOnes) AddNote("FAR", 1e12, 50, 5);
    AddNote("NEAR", 60, 50, 5);
  };
  // What is drawn (a left element may still have chosen its pen).
  auto drawn = [](const std::vector<std::string>& calls) {
    std::vector<std::string> out;
    for (const std::string& c : calls)
      if (c.rfind("Set", 0) != 0) out.push_back(c);
    return out;
  };
  fill(false);
  const std::vector<std::string> without = drawn(Render());
  fill(true);
  EXPECT_EQ(drawn(Render()), without);
  const PrintPreviewDocument preview = BuildPrintPreview(*doc, settings, false);
  ASSERT_EQ(preview.pages.size(), 1u);
  EXPECT_EQ(preview.pages[0].skippedElements, 5);
  ui.Clear();
  ASSERT_TRUE(SavePageAsEmf(preview.pages[0], (dir / "far.emf").string()));
  ASSERT_EQ(ui.Messages().size(), 1u);
  EXPECT_EQ(ui.Messages()[0].text, CountedText(kOutOfRangeSkippedFormat, 5));
}

TEST_F(PrinterPageTest, WorldPointsLandWhereThePageMappingPutsThem) {
  // A3 landscape: 4200 × 2970 units; the base point is the paper's bottom-left corner.
  struct Case {
    double scale, baseX, baseY;
    int moveX, moveY;
    double x1, y1, x2, y2;
    Stroke want;
  } cases[] = {
      {1.0, 0, 0, 0, 0, 10, 20, 110, 20, {100, 2770, 1100, 2770}},
      {0.5, 0, 0, 0, 0, 100, 100, 200, 100, {500, 2470, 1000, 2470}},
      {1.0, 50, 30, 0, 0, 50, 130, 60, 130, {0, 1970, 100, 1970}},
      {1.0, 0, 0, 15, 25, 10, 20, 110, 20, {115, 2745, 1115, 2745}},
      {2.0, 0, 0, 0, 0, 0.04, 10, 5.06, 10, {1, 2770, 101, 2770}},  // halves round away from zero
  };
  for (const Case& c : cases) {
    doc->Reset();
    SetPage(0, kPaperA3, kLandscape, c.scale, 1.0, c.baseX, c.baseY);
    settings.moveX = c.moveX, settings.moveY = c.moveY;
    doc->AddLine(false, c.x1, c.y1, c.x2, c.y2);
    Render();
    const auto s = Strokes();
    ASSERT_EQ(s.size(), 1u) << c.scale;
    EXPECT_EQ(std::tuple(s[0].x1, s[0].y1, s[0].x2, s[0].y2), std::tuple(c.want.x1, c.want.y1, c.want.x2, c.want.y2))
        << c.scale << " " << c.moveX;
  }
}

TEST_F(PrinterPageTest, LinesAreCutAtThePaperEdgeAndLinesBeyondItVanish) {
  struct Case {
    double x1, y1, x2, y2;
    bool drawn;
    Stroke want;
  } cases[] = {
      {-100, 100, 100, 100, true, {0, 1970, 1000, 1970}},
      {100, 100, 500, 100, true, {1000, 1970, 4200, 1970}},
      {100, -50, 100, 100, true, {1000, 2970, 1000, 1970}},
      {-100, 10, -10, 10, false, {}},
      {10, 400, 100, 500, false, {}},
  };
  for (const Case& c : cases) {
    doc->Reset();
    SetPage(0, kPaperA3, kLandscape);
    doc->AddLine(false, c.x1, c.y1, c.x2, c.y2);
    Render();
    const auto s = Strokes();
    ASSERT_EQ(s.size(), c.drawn ? 1u : 0u) << c.x1 << "," << c.y1;
    if (!c.drawn) continue;
    // Either end may come first after the exchange of ends.
    const bool same = s[0].x1 == c.want.x1 && s[0].y1 == c.want.y1 && s[0].x2 == c.want.x2 && s[0].y2 == c.want.y2;
    const bool swapped = s[0].x1 == c.want.x2 && s[0].y1 == c.want.y2 && s[0].x2 == c.want.x1 && s[0].y2 == c.want.y1;
    EXPECT_TRUE(same || swapped) << s[0].x1 << "," << s[0].y1 << " " << s[0].x2 << "," << s[0].y2;
  }
}

TEST_F(PrinterPageTest, CirclesArcsEllipsesAndCurvesGetTheirChords) {
  auto chords = [&](auto add) {
    doc->Reset();
    SetPage(0, kPaperA0, kPortrait);
    add();
    Render();
    return Strokes().size();
  };
  EXPECT_EQ(chords([&] { doc->AddCircle(false, 200, 150, 1); }), 36u);
  EXPECT_EQ(chords([&] { doc->AddCircle(false, 420, 594, 200); }), 180u);
  EXPECT_EQ(chords([&] { doc->AddArc(false, 200, 150, 50, 0, kPi / 2); }), 45u);
  // An arc whose end is not above its start is the chord between its ends.
  EXPECT_EQ(chords([&] {
              const std::int32_t i = doc->AddArc(false, 200, 150, 50, 1.0, 2.0);
              doc->Geometry(i).SetD(4, 0.5);
            }),
            1u);
  // An ellipse arc shorter than 5° is one chord.
  EXPECT_EQ(chords([&] { doc->AddEllipse(false, {200, 150, 0, 40, 20, 0, 4 * kPi / 180}); }), 1u);
  EXPECT_EQ(chords([&] { doc->AddEllipse(false, {200, 150, 0, 40, 20, 0, 2 * kPi}); }), 72u);
}

TEST_F(PrinterPageTest, CurvesPrintTwentyChordsPerSpan) {
  struct Case {
    std::vector<FloatPoint> points;
    std::size_t strokes;
  } cases[] = {
      {{{10, 10}, {100, 80}, {200, 10}}, 40},
      {{{10, 10}, {100, 80}}, 20},
  };
  for (const Case& c : cases) {
    doc->Reset();
    SetPage(0, kPaperA3, kLandscape);
    AddCurve(c.points);
    Render();
    const auto s = Strokes();
    EXPECT_EQ(s.size(), c.strokes);
    if (c.points.size() == 2) {
      // Two points: every chord lies on the straight line between them.
      for (const Stroke& k : s) {
        const double cross = (k.x2 - 100.0) * (2170 - 2870) - (k.y2 - 2870.0) * (1000 - 100);
        EXPECT_LT(std::fabs(cross) / std::hypot(900, 700), 1.5);
      }
    }
  }
}

TEST_F(PrinterPageTest, PointsConstructionLinesErasedAndHiddenElementsNeverPrint) {
  doc->AddPoint(false, 100, 100);
  Style(doc->AddLine(false, 10, 10, 100, 10), 0, kLineConstruction);
  const std::int32_t erased = doc->AddLine(false, 10, 20, 100, 20);
  doc->State(erased).Set(EntityState::kErased, true);
  SetPage(1, kPaperA3, kLandscape);
  doc->SetCurrentPage(1);
  doc->AddLine(false, 10, 30, 100, 30);
  doc->SetPageShown(1, false);
  doc->SetCurrentPage(0);
  Render();
  EXPECT_TRUE(Strokes().empty());
  // The same hidden page shown again prints its line through page 0's mapping.
  doc->SetPageShown(1, true);
  Render();
  EXPECT_EQ(Strokes().size(), 1u);
  // Multi-page printing of page 0 leaves page 1's elements out.
  Render(0, true);
  EXPECT_TRUE(Strokes().empty());
}

TEST_F(PrinterPageTest, PensWidthsAndColoursFollowTheSettings) {
  Style(doc->AddLine(false, 10, 10, 100, 10), 7);
  Style(doc->AddLine(false, 10, 20, 100, 20), 3, kLineSolid, true);
  struct Case {
    int lineWidth;
    bool colorPrint;
    std::vector<std::string> want;
  } cases[] = {
      {1, true, {"SetPenWidth(2)", "SetPenWidth(4)"}},
      {0, true, {"SetPenWidth(1)", "SetPenWidth(2)"}},
  };
  for (const Case& c : cases) {
    settings.lineWidth = c.lineWidth;
    settings.colorPrint = c.colorPrint;
    Render();
    std::vector<std::string> widths;
    for (const std::string& call : canvas.Calls())
      if (call.rfind("SetPenWidth", 0) == 0) widths.push_back(call);
    EXPECT_EQ(widths, c.want) << c.lineWidth;
  }
  // With colour printing a pen-7 element takes pen 0's colour; pen 3 its own.
  char want0[32], want3[32];
  std::snprintf(want0, sizeof want0, "SetPenColor(0x%06X)", settings.penColors[0]);
  std::snprintf(want3, sizeof want3, "SetPenColor(0x%06X)", settings.penColors[3]);
  std::vector<std::string> colours;
  for (const std::string& call : canvas.Calls())
    if (call.rfind("SetPenColor", 0) == 0) colours.push_back(call);
  EXPECT_EQ(colours, (std::vector<std::string>{want0, want3}));
  settings.colorPrint = false;
  Render();
  colours.clear();
  for (const std::string& call : canvas.Calls())
    if (call.rfind("SetPenColor", 0) == 0) colours.push_back(call);
  EXPECT_EQ(colours, (std::vector<std::string>{want0, want0}));
}

TEST_F(PrinterPageTest, DashedLineTypesFollowThePrintPattern) {
  // Dash 24/100 inch = 61 units, gap 12/100 inch = 30 units on a 254-unit-per-inch page.
  Style(doc->AddLine(false, 10, 100, 110, 100), 0, 1);
  Render();
  const auto s = Strokes();
  ASSERT_GE(s.size(), 2u);
  EXPECT_EQ(s[0].x2 - s[0].x1, 61);
  EXPECT_EQ(s[1].x1 - s[0].x2, 30);
}

TEST_F(PrinterPageTest, TrueTypeTextsTakeTheirCellHeightWithinLimits) {
  settings.trueType = true;
  settings.font = "IPAGothic";
  struct Case {
    float height;
    double scale;
    int cell;
  } cases[] = {{5, 1.0, 50}, {5, 0.5, 25}, {200, 1.0, 1000}, {0.01f, 1.0, 1}};
  for (const Case& c : cases) {
    doc->Reset();
    SetPage(0, kPaperA3, kLandscape, c.scale);
    AddNote("AB", 100, 100, c.height);
    Render();
    bool found = false;
    for (const std::string& call : canvas.Calls())
      if (call.rfind("SetFont(", 0) == 0) found = call.find("," + std::to_string(c.cell) + ",") != std::string::npos;
    EXPECT_TRUE(found) << c.height << " " << c.scale;
    EXPECT_EQ(Count("TextOut("), 1);
  }
}

// A TrueType text keeps its tail past a byte that has no full-width form (a tab): the byte is
// a full-width blank, the cell the stroke text leaves for it. The print ended the text there.
TEST_F(PrinterPageTest, TrueTypeTextsKeepTheirTailPastATab) {
  settings.trueType = true;
  AddNote("ab\tcd", 100, 100, 5);
  Render();
  ASSERT_EQ(Count("TextOut("), 1);
  const std::string wide = Utf8ToCp932("ａｂ　ｃｄ");
  bool found = false;
  for (const std::string& call : canvas.Calls())
    if (call.rfind("TextOut(", 0) == 0)
      found = call.size() > wide.size() && call.ends_with(wide + ")");
  EXPECT_TRUE(found);
}

TEST_F(PrinterPageTest, TitleFrameTextsPrintAtTheirOwnHeightWhateverThePageScales) {
  settings.trueType = true;
  // A frame with one line and one text of height 5, drawn on a page of scale 0.5 and
  // dimension scale 2: the text is 5 mm, the line at its own millimetres on the paper.
  Drawing frame(DrawingLimits{100, 29});
  ASSERT_TRUE(frame.Allocate());
  frame.Reset();
  frame.AddLine(false, 10, 10, 30, 10);
  EntityGeometry g;
  g.SetF(0, 20), g.SetF(1, 20), g.SetF(2, 0), g.SetF(3, 5);
  g.SetI(4, frame.AddPoolString("TITLE"));
  frame.AddText(kEntityNote, false, g);
  const std::vector<std::uint8_t> bytes = EncodeTitleFrame(frame, 0);
  WriteAll(dir / "TITLE" / "F.WK4", std::string(bytes.begin(), bytes.end()));
  SetPage(0, kPaperA3, kLandscape, 0.5, 2.0);
  doc->Page(0).titleFrameName = doc->AddPoolString("F.WK4");
  Render();
  const auto s = Strokes();
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(std::tuple(s[0].x1, s[0].x2, s[0].y1), std::tuple(100, 300, 2870));
  bool fifty = false;
  for (const std::string& call : canvas.Calls())
    if (call.rfind("SetFont(", 0) == 0) fifty = call.find(",50,") != std::string::npos;
  EXPECT_TRUE(fifty);
}

TEST_F(PrinterPageTest, MissingSymbolFilesPrintTheirNameAndForeignOnesNothing) {
  WriteAll(dir / "SYMBOL" / "BAD.QMS", "NOT A SYMBOL FILE AT ALL");
  std::string good(kSymbolMagic);
  good.push_back('\0');
  SymbolPrimitive line;
  line.kind = 1;
  line.v[0] = 0, line.v[1] = 0, line.v[2] = 10, line.v[3] = 0;
  const auto rec = EncodeSymbolRecord(line);
  good.append(rec.begin(), rec.end());
  WriteAll(dir / "SYMBOL" / "GOOD.QMS", good);
  struct Case {
    const char* name;
    std::size_t strokes;
    bool text;
  } cases[] = {{"GOOD.QMS", 1, false}, {"BAD.QMS", 0, false}, {"NONE.QMS", 0, true}};
  settings.trueType = true;
  for (const Case& c : cases) {
    doc->Reset();
    SetPage(0, kPaperA3, kLandscape);
    doc->AddSymbol(c.name, false, 100, 100, 0, 2);
    Render();
    EXPECT_EQ(Strokes().size(), c.strokes) << c.name;
    EXPECT_EQ(Count("TextOut("), c.text ? 1 : 0) << c.name;
  }
}

TEST_F(PrinterPageTest, BalloonTextsFitTheBalloonAndEmptyOnesAreLeftOut) {
  settings.trueType = true;
  struct Case {
    const char* text;
    int texts;
    int cell;
  } cases[] = {{"12", 1, 40}, {"", 0, 0}};
  for (const Case& c : cases) {
    doc->Reset();
    SetPage(0, kPaperA3, kLandscape, 1.0, 2.0);
    EntityGeometry g;
    for (int k = 0; k < 16; ++k) g.SetI(k, -1);
    g.SetF(0, 100), g.SetF(1, 100), g.SetF(2, 150), g.SetF(3, 150), g.SetF(4, 5);
    g.SetI(5, doc->AddPoolString(c.text));
    doc->AddText(kEntityBalloon, false, g);
    Render();
    EXPECT_EQ(Count("TextOut("), c.texts) << c.text;
    if (c.texts == 0) continue;
    // 1.6 r / n = 4 mm high whatever the dimension scale: 40 units.
    bool found = false;
    for (const std::string& call : canvas.Calls())
      if (call.rfind("SetFont(", 0) == 0) found = call.find("," + std::to_string(c.cell) + ",") != std::string::npos;
    EXPECT_TRUE(found);
  }
}

TEST_F(PrinterPageTest, MultiPagePreviewHasOnePagePerUsedAndShownPage) {
  SetPage(2, kPaperA4, kPortrait);
  SetPage(5, kPaperA4, kPortrait, 0.5);
  doc->SetPageShown(2, false);
  const PrintPreviewDocument multi = BuildPrintPreview(*doc, settings, true);
  EXPECT_EQ(multi.printedPages, (std::vector<int>{0, 5}));
  ASSERT_EQ(multi.pages.size(), 2u);
  // Every page on the current page's paper: A3 landscape.
  for (const PreviewPage& p : multi.pages) EXPECT_EQ(std::pair(p.Width(), p.Height()), std::pair(4200, 2970));
  EXPECT_EQ(multi.caption, "印刷プレビュー [A3-横]");
  const PrintPreviewDocument single = BuildPrintPreview(*doc, settings, false);
  EXPECT_EQ(single.printedPages, std::vector<int>{0});
  doc->SetCurrentPage(5);
  EXPECT_EQ(BuildPrintPreview(*doc, settings, false).caption, "印刷プレビュー [A4-縦]");
  EXPECT_EQ(PrintPreviewCaption(7, true), "印刷プレビュー [-縦]");
}

TEST_F(PrinterPageTest, WindowsFacesArePrintedInTheIpaFonts) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "IPAGothic"}, {"ＭＳ ゴシック", "IPAGothic"}, {"ＭＳ 明朝", "IPAMincho"}, {"Noto Sans CJK JP", "Noto Sans CJK JP"}};
  for (const auto& [face, want] : cases) EXPECT_EQ(PrinterFontFace(face), want) << face;
}

TEST_F(PrinterPageTest, JobTitleNamesTheDrawingFile) {
  EXPECT_EQ(PrintJobTitle("/home/u/DRAW/PART1.DG4"), "オルベル( PART1.DG4 )");
  EXPECT_EQ(PrintJobTitle("UNTITLE1"), "オルベル( UNTITLE1 )");
}

TEST_F(PrinterPageTest, PrinterPaperIsMatchedWithinAMillimetre) {
  const std::vector<PaperUnits> listed = {{2100, 2970}, {8419, 11881}, {5950, 8410}, {4200, 5940}};
  struct Case {
    int paper;
    std::optional<std::pair<int, int>> want;
  } cases[] = {
      {kPaperA0, std::pair(8419, 11881)},  // 0.9 mm off in both directions
      {kPaperA1, std::nullopt},            // 1.0 mm off
      {kPaperA2, std::pair(4200, 5940)},
      {kPaperA3, std::pair(2970, 4200)},
      {kPaperA4, std::pair(2100, 2970)},
      {9, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto got = PrinterPaperFor(c.paper, listed);
    ASSERT_EQ(got.has_value(), c.want.has_value()) << c.paper;
    if (got) {
      EXPECT_EQ(std::pair(got->width, got->height), *c.want) << c.paper;
    }
  }
  EXPECT_EQ(PrinterStatusTexts("P", std::nullopt, true),
            (std::array<std::string, 4>{"P", "不明", "横", "プリンターの用紙設定をご確認下さい。"}));
  EXPECT_EQ(PrinterStatusTexts("P", "A3", false), (std::array<std::string, 4>{"P", "A3", "縦", ""}));
}

/// The print commands and the preview's close on a drawing window.
class PrintCommandTest : public OutputTest {
 protected:
  void SetUp() override {
    OutputTest::SetUp();
    window = std::make_unique<TChildForm>(canvas, render, DrawingLimits{1000, 299}, DrawingSettings{},
                                          WindowSettings{256, dir});
    ASSERT_TRUE(window->FormCreate());
    window->SetMainWindow(&link);
    RegisterPrintPreview();
  }
  void TearDown() override {
    window.reset();
    OutputTest::TearDown();
  }
  /// The main window's preview: each showing notes its mode and stays open until the test
  /// closes it through what it was handed.
  struct Link : MainWindowLink {
    void ClearToolSelector() override { ++clears; }
    std::optional<QuestionAnswer> Put(TChildForm& form, const Question& q, AnswerHandler then) override {
      if (q.kind != QuestionKind::PrintPreview) return MainWindowLink::Put(form, q, std::move(then));
      shown.push_back(MultiPrintMode());
      closes.push_back(std::move(then));
      return std::nullopt;
    }
    int clears = 0;
    std::vector<bool> shown;
    std::vector<AnswerHandler> closes;
  } link;
  RecordingCanvas canvas{1, 1};
  RenderSettings render = DefaultRenderSettings();
  std::unique_ptr<TChildForm> window;
};

TEST_F(PrintCommandTest, PrintCommandsShowThePreviewOnlyWhenTheyMay) {
  PrintBtnClick(nullptr, false);
  EXPECT_EQ(ui.Beeps(), 1);
  window->session().subModeCode = kSubModeGrid;
  PrintBtnClick(window.get(), false);
  EXPECT_EQ(ui.Beeps(), 2);
  window->session().subModeCode = kSubModeNone;
  PrintBtnClick(window.get(), true);
  PrintBtnClick(window.get(), false);
  EXPECT_EQ(link.shown, (std::vector<bool>{true, false}));
  EXPECT_EQ(ui.Beeps(), 2);
  // A main window without the preview refuses it: a beep, and the tool is released.
  MainWindowLink bare;
  window->SetMainWindow(&bare);
  PrintBtnClick(window.get(), false);
  EXPECT_EQ(ui.Beeps(), 3);
  window->SetMainWindow(&link);
}

TEST_F(PrintCommandTest, ClosingThePreviewKeepsTheCommandsInputUnlessItRanAsAnOperation) {
  // Shown by the print command: the command's pick mask and prompt stay, the tool is released.
  SetPickMask(*window, 63);
  window->savedPickMask = 0;
  PrintBtnClick(window.get(), false);
  ASSERT_EQ(link.closes.size(), 1u);
  link.closes[0](AnswerOk(true));
  EXPECT_EQ(window->pickMask(), 63);
  EXPECT_EQ(link.clears, 1);
  // Shown as transparent operation 5: closing ends it and puts the command's input back.
  EnterSubMode(*window, kSubModePrintPreview);
  EXPECT_EQ(window->session().subModeCode, kSubModePrintPreview);
  SetPickMask(*window, 0);
  ASSERT_EQ(link.closes.size(), 2u);
  link.closes[1](AnswerOk(true));
  EXPECT_EQ(window->session().subModeCode, kSubModeNone);
  EXPECT_EQ(window->pickMask(), 63);
}

// Transparent operation 5 lasts while its preview is open (other input beeps) and the
// preview's close answers that operation alone, once: a close that comes after another
// operation 5 started, or after the window closed, reaches nobody. Without a preview the
// operation beeps and ends at once.
TEST_F(PrintCommandTest, ThePreviewsCloseEndsTheOperationThatAskedWhileItWaits) {
  const auto running = [this] { return window->session().subModeCode; };
  EnterSubMode(*window, kSubModePrintPreview);
  ASSERT_EQ(link.closes.size(), 1u);
  RunSubMode(*window, CommandEvent{kEventTyped, {1, 1}});
  EXPECT_EQ(ui.Beeps(), 1);
  EXPECT_EQ(running(), kSubModePrintPreview);
  link.closes[0](AnswerOk(true));
  EXPECT_EQ(running(), kSubModeNone);
  // Left and entered again before the first preview closed.
  EnterSubMode(*window, kSubModePrintPreview);
  LeaveSubMode(*window);
  EnterSubMode(*window, kSubModePrintPreview);
  ASSERT_EQ(link.closes.size(), 3u);
  link.closes[1](AnswerOk(true));
  link.closes[0](AnswerOk(true));
  EXPECT_EQ(running(), kSubModePrintPreview) << "the operation waits for its own preview";
  link.closes[2](AnswerOk(true));
  EXPECT_EQ(running(), kSubModeNone);
  EXPECT_EQ(ui.Beeps(), 1);
  // The window closed before its previews: the print command's and the operation's.
  PrintBtnClick(window.get(), false);
  EnterSubMode(*window, kSubModePrintPreview);
  PrintBtnClick(window.get(), false);  // refused while the operation runs
  EXPECT_EQ(ui.Beeps(), 2);
  ASSERT_EQ(link.closes.size(), 5u);
  const std::vector<AnswerHandler> closedWindowsPreviews(link.closes.begin() + 3, link.closes.end());
  const int clears = link.clears;
  window.reset();
  for (const AnswerHandler& close : closedWindowsPreviews) close(AnswerOk(true));
  EXPECT_EQ(link.clears, clears);
  // No preview: the operation cannot wait for a close.
  MainWindowLink bare;
  window = std::make_unique<TChildForm>(canvas, render, DrawingLimits{1000, 299}, DrawingSettings{},
                                        WindowSettings{256, dir});
  ASSERT_TRUE(window->FormCreate());
  window->SetMainWindow(&bare);
  EnterSubMode(*window, kSubModePrintPreview);
  EXPECT_EQ(ui.Beeps(), 3);
  EXPECT_EQ(running(), kSubModeNone);
  window.reset();
}

}  // namespace printer_page_test
}  // namespace orvel::test
