// The plot page writer: exact bytes of small pages in HP-GL and GP-GL, pen passes, pen and
// line-type memories, clipping of lines, circles and arcs to the plot area, texts in both
// fonts, the refusals, and hp2xx reading every HP-GL page the writer produces.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <regex>
#include <utility>

#include "../support/MissingTool.h"
#include "OutputTestSupport.h"
#include "annotation/SymbolFile.h"
#include "document/TitleFrameFile.h"
#include "output/PlotWriter.h"
#include "platform/Warning.h"

namespace orvel::test {
namespace plot_writer_test {

const std::string E(1, kEtx);
constexpr double kDeg = std::numbers::pi / 180;

const std::string kHpglDefinition =
    "#COMMAND=HP-GL\n#GDU=0.025\n"
    "#LLT0=LT;\n#LLT1=LT2;\n#LLT2=LT1;\n#CLT0=CT0;\n#CLT2=CT2;\n"
    "#INIT\nIN;\n#A3\nA3;\n#A4\nA4;\n#EXIT\nPU0,0;\n";
const std::string kGpglDefinition =
    "#COMMAND=GP-GL\n#GDU=0.025\n#LLT0=L0$\n#CLT0=C0$\n#INIT\nH$\n#EXIT\nH$\n";

class PlotWriterTest : public OutputTest {
 protected:
  std::optional<std::string> Plot(const std::string& definition, bool hpglOnly = false) {
    WriteAll(dir / "PLOTTER" / "TEST.DEF", definition);
    PlotOptions options;
    options.definitionPath = (dir / "PLOTTER" / "TEST.DEF").string();
    return PlotPageBytes(*doc, hpglOnly, options);
  }
  std::string PlotOk(const std::string& definition) {
    const auto bytes = Plot(definition);
    EXPECT_TRUE(bytes.has_value());
    return bytes.value_or("");
  }
  std::int32_t AddNote(std::string_view text, double x, double y, double angle = 0, float height = 3.2f) {
    EntityGeometry g;
    g.SetF(0, static_cast<float>(x));
    g.SetF(1, static_cast<float>(y));
    g.SetF(2, static_cast<float>(angle));
    g.SetF(3, height);
    g.SetI(4, doc->AddPoolString(text));
    return doc->AddText(kEntityNote, false, g);
  }
  /// The symbol MARK.QMS: one line of pen 5 and line type 1, 10 long.
  void WriteMarkSymbol() {
    SymbolPrimitive p;
    p.kind = 1, p.pen = 4, p.lineType = 1;
    p.v[2] = 10;
    std::string sym(kSymbolMagic);
    sym.push_back('\0');
    const auto rec = EncodeSymbolRecord(p);
    sym.append(rec.begin(), rec.end());
    WriteAll(dir / "SYMBOL" / "MARK.QMS", sym);
  }
  /// The title frame A3.WK4 of page 0: one text in pen 3 at (20, 30), 5 high.
  void WriteTitleFrame(const std::string& text) {
    std::string frame(kTitleFrameMagic);
    frame.push_back('\0');
    const char head[4] = {32, 0, static_cast<char>(2 << 3), 0};
    frame.append(head, 4);
    const float note[4] = {20, 30, 0, 5};
    frame.append(reinterpret_cast<const char*>(note), 16);
    const std::int32_t slot = 0;
    frame.append(reinterpret_cast<const char*>(&slot), 4);
    frame.push_back(static_cast<char>(text.size() + 1));
    frame.append(text);
    frame.push_back('\0');
    WriteAll(dir / "TITLE" / "A3.WK4", frame);
    doc->Page(0).titleFrameName = doc->AddPoolString("A3.WK4");
  }
};

TEST_F(PlotWriterTest, SolidLineInHpglIsTheExactCommandSequence) {
  Style(doc->AddLine(false, 10, 10, 20, 10), 0);
  EXPECT_EQ(PlotOk(kHpglDefinition),
            Crlf("ES0.00;\nIN;\nA3;\nSP1;\nLT;\nPU400,400;PD800,400;\nSP0;\nPU0,0;\n"));
}

TEST_F(PlotWriterTest, SolidLineInGpglIsTheExactCommandSequence) {
  Style(doc->AddLine(false, 10, 10, 20, 10), 0);
  EXPECT_EQ(PlotOk(kGpglDefinition),
            Crlf("ES0.00;\nH" + E + "\nJ1" + E + "\nL0" + E + "\nM400,400D800,400" + E + "\nJ0" + E +
                 "\nH" + E + "\n"));
}

TEST_F(PlotWriterTest, EmptyPageStillSendsTheFrameOfThePlot) {
  Settings.StrSpace = 0.25;
  EXPECT_EQ(PlotOk(kHpglDefinition), Crlf("ES0.25;\nIN;\nA3;\nSP0;\nPU0,0;\n"));
}

TEST_F(PlotWriterTest, EachPenIsSelectedOnceInItsPass) {
  Style(doc->AddLine(false, 10, 10, 20, 10), 2);
  Style(doc->AddLine(false, 10, 20, 20, 20), 0);
  Style(doc->AddLine(false, 10, 30, 20, 30), 2);
  const std::string out = PlotOk(kHpglDefinition);
  EXPECT_EQ(Count(out, "SP"), 3);
  EXPECT_LT(out.find("SP1;"), out.find("SP3;"));
  EXPECT_LT(out.find("SP3;"), out.find("SP0;"));
  EXPECT_EQ(Count(out, "PD"), 3);
}

TEST_F(PlotWriterTest, ConnectedLinesNeedOneMove) {
  Style(doc->AddLine(false, 10, 10, 20, 10), 0);
  Style(doc->AddLine(false, 20, 10, 20, 20), 0);
  const std::string out = PlotOk(kHpglDefinition);
  EXPECT_EQ(Count(out, "PU4"), 1);
  EXPECT_EQ(Count(out, "PD"), 2);
}

TEST_F(PlotWriterTest, LineTypeMemoriesOfLinesAndCircles) {
  // Line type 2 for a line, a circle, a line: LLT2, CLT2, LLT2; a repeated one is not sent.
  Style(doc->AddLine(false, 10, 10, 20, 10), 0, 2);
  Style(doc->AddLine(false, 10, 20, 20, 20), 0, 2);
  Style(doc->AddCircle(false, 100, 100, 10), 0, 2);
  Style(doc->AddLine(false, 10, 30, 20, 30), 0, 2);
  const std::string out = PlotOk(kHpglDefinition);
  EXPECT_EQ(Count(out, "LT1;"), 2);
  EXPECT_EQ(Count(out, "CT2;"), 1);
  EXPECT_LT(out.find("LT1;"), out.find("CT2;"));
  EXPECT_LT(out.find("CT2;"), out.rfind("LT1;"));
}

TEST_F(PlotWriterTest, OldThickLineTypeAndSymbolLineTypesPlotSolid) {
  Style(doc->AddLine(false, 10, 10, 20, 10), 0, kLineOldThick);
  EXPECT_EQ(Count(PlotOk(kHpglDefinition), "LT;"), 1);
}

TEST_F(PlotWriterTest, ConstructionLinesArePlottedNever) {
  Style(doc->AddLine(false, 10, 10, 20, 10), 0, kLineConstruction);
  Style(doc->AddCircle(false, 50, 50, 5), 0, kLineConstruction);
  Style(doc->AddArc(false, 50, 50, 5, 0, 1), 0, kLineConstruction);
  const std::string out = PlotOk(kHpglDefinition);
  EXPECT_EQ(Count(out, "PD"), 0);
  EXPECT_EQ(Count(out, "AA"), 0);
}

TEST_F(PlotWriterTest, PlotUnitsRoundHalfUp) {
  ThePlotterGlobals().gdu = 0.025;
  EXPECT_EQ(PlotWriter(*doc, PlotterDefinition{}).MmToUnits(10.0125), 401);
  ThePlotterGlobals().gdu = 0.1;
  EXPECT_EQ(PlotWriter(*doc, PlotterDefinition{}).MmToUnits(10.0125), 100);
  EXPECT_EQ(PlotWriter::ToTenths(12.34), 123);
}

TEST_F(PlotWriterTest, PlotAreaFollowsPaperAndOrientation) {
  const PlotArea a3 = PlotAreaFor(kPaperA3, kLandscape);
  EXPECT_EQ((std::array{a3.xMin, a3.xMax, a3.yMin, a3.yMax}), (std::array{5.0, 415.0, 5.0, 292.0}));
  const PlotArea a3p = PlotAreaFor(kPaperA3, kPortrait);
  EXPECT_EQ((std::array{a3p.xMax, a3p.yMax}), (std::array{292.0, 415.0}));
  const PlotArea a0 = PlotAreaFor(kPaperA0, kLandscape);
  EXPECT_EQ((std::array{a0.xMax, a0.yMax}), (std::array{1184.0, 836.0}));
}

TEST_F(PlotWriterTest, LinesAreCutAtThePlotArea) {
  SetPage(0, kPaperA4, kLandscape);
  Style(doc->AddLine(false, -10, 100, 50, 100), 0);
  Style(doc->AddLine(false, -10, 150, 2, 150), 0);  // wholly left of the area
  const std::string out = PlotOk(kHpglDefinition);
  EXPECT_NE(out.find("PU2000,4000;PD200,4000;"), std::string::npos) << out;
  EXPECT_EQ(Count(out, "PD"), 1);
  EXPECT_EQ(Count(out, "SP1;"), 1);
}

// A segment lying on the area's edges is plotted whole; one with an endpoint that is not a
// number, or infinitely far, is left out rather than written with a saturated coordinate.
TEST_F(PlotWriterTest, SegmentsOnTheAreaEdgesArePlottedAndNonFiniteOnesLeftOut) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    double x1, y1, x2, y2;
    const char* plotted;  // the pen-down part, or "" for none
  };
  for (const Case& c : {Case{"corner to corner", 5, 5, 292, 205, "PU200,200;PD11680,8200;"},
                        Case{"along the top edge", 5, 205, 292, 205, "PU200,8200;PD11680,8200;"},
                        Case{"not a number", nan, 100, 50, 100, ""},
                        Case{"end not a number", 50, 100, 60, nan, ""},
                        Case{"infinitely far", -inf, 100, 50, 100, ""}}) {
    SCOPED_TRACE(c.name);
    doc = std::make_unique<Drawing>(DrawingLimits{2000, 599});
    ASSERT_TRUE(doc->Allocate());
    doc->Reset();
    SetPage(0, kPaperA4, kLandscape);
    Style(doc->AddLine(false, 50, 50, 60, 50), 0);  // the pen and line type are chosen first
    // Set over a line added whole: only a damaged record holds what is not a number.
    const std::int32_t line = doc->AddLine(false, 10, 10, 20, 20);
    Style(line, 0);
    const double ends[4] = {c.x1, c.y1, c.x2, c.y2};
    for (int k = 0; k < 4; ++k) doc->Geometry(line).SetD(k, ends[k]);
    const std::string out = PlotOk(kHpglDefinition);
    EXPECT_EQ(Count(out, "PD"), *c.plotted ? 2 : 1) << out;
    if (*c.plotted) {
      EXPECT_NE(out.find(c.plotted), std::string::npos) << out;
    }
  }
}

// No plot holds a coordinate the plotter cannot take. An element with one (a line from -1e308
// to 1e308 across the sheet, an arc centred 2.5e12 away that reaches the sheet, a circle and a
// note 10^12 off on a page without a paper, whose area is open) is left out whole: the plot is
// the plot of the drawing without it, in every language, and one message counts them. HP-GL
// wrote such a line as PD-2147483648 and such an arc as AA-2147483648.
TEST_F(PlotWriterTest, ElementsWithCoordinatesPastThePlottersRangeAreLeftOutAndCounted) {
  const std::string kIpmDefinition = "#COMMAND=IP-M\n#GDU=0.025\n#INIT\nIN\n#EXIT\nH\n";
  struct Case {
    const char* name;
    int paper;
    int left;  // elements left out: those that reach the plot area
  };
  for (const auto& [language, definition] :
       {std::pair{"HP-GL", kHpglDefinition}, std::pair{"GP-GL", kGpglDefinition}, std::pair{"IP-M", kIpmDefinition}}) {
    for (const Case& c : {Case{"A4", kPaperA4, 2}, Case{"no paper", 7, 4}}) {
      SCOPED_TRACE(std::string(language) + ", " + c.name);
      auto plot = [&](bool withFarOnes) {
        doc = std::make_unique<Drawing>(DrawingLimits{2000, 599});
        EXPECT_TRUE(doc->Allocate());
        doc->Reset();
        SetPage(0, c.paper, kLandscape);
        Style(doc->AddLine(false, 10, 10, 20, 10), 1);
        if (withFarOnes) Style(doc->AddLine(false, -1e308, -1e308, 1e308, 1e308), 1);
        Style(doc->AddArc(false, 60, 60, 5, 0, 2), 1);
        if (withFarOnes) Style(doc->AddArc(false, -2.5e12, 100, 2.5e12 + 100, -1e-11, 1e-11), 1, 1);
        Style(doc->AddCircle(false, 80, 80, 5), 2);
        if (withFarOnes) Style(doc->AddCircle(false, 1e12, 80, 5), 2);
        if (withFarOnes) Style(AddNote("FAR", 1e12, 50), 2);
        Style(doc->AddLine(false, 30, 30, 40, 35), 1);
        ui.Clear();
        return PlotOk(definition);
      };
      const std::string without = plot(false);
      EXPECT_TRUE(ui.Messages().empty());
      const std::string with = plot(true);
      EXPECT_EQ(with, without);
      EXPECT_EQ(with.find("214748364"), std::string::npos) << with;
      ASSERT_EQ(ui.Messages().size(), 1u);
      EXPECT_EQ(ui.Messages()[0].text, CountedText(kOutOfRangeSkippedFormat, c.left));
    }
  }
}

TEST_F(PlotWriterTest, CirclePartlyOutsideIsWrittenAsArcPieces) {
  SetPage(0, kPaperA4, kLandscape);
  Style(doc->AddCircle(false, 5, 100, 10), 0);
  const std::string out = PlotOk(kHpglDefinition);
  EXPECT_NE(out.find("PU600,4000;PD;AA200,4000,90.00;"), std::string::npos) << out;
  EXPECT_NE(out.find("PU200,3600;PD;AA200,4000,90.00;"), std::string::npos) << out;
  EXPECT_EQ(Count(out, "AA"), 2);
}

TEST_F(PlotWriterTest, WholeCircleInsideIsOneCommand) {
  Style(doc->AddCircle(false, 100, 100, 10), 0);
  EXPECT_NE(PlotOk(kHpglDefinition).find("CT0;\r\nPU4400,4000;PD;AA4000,4000,360;PU\r\n"), std::string::npos);
  EXPECT_NE(PlotOk(kGpglDefinition).find("W4000,4000,400,400,0,3600" + E), std::string::npos);
}

TEST_F(PlotWriterTest, ArcAcrossZeroDegreesIsDrawnFromMinusTen) {
  Style(doc->AddArc(false, 100, 100, 10, 350 * kDeg, 360 * kDeg), 0);
  doc->Geometry(0).SetD(4, 10 * kDeg);  // stored as 350° .. 10°
  EXPECT_NE(PlotOk(kHpglDefinition).find("AA4000,4000,20.00;"), std::string::npos);
  EXPECT_NE(PlotOk(kGpglDefinition).find("W4000,4000,400,400,-99,100" + E), std::string::npos);
}

TEST_F(PlotWriterTest, ClippedArcAcrossZeroIsPlottedInTwoPieces) {
  // The bottom edge (y = 5) cuts the part below 354.26°; the piece 0°..10° lies inside.
  SetPage(0, kPaperA4, kLandscape);
  Style(doc->AddArc(false, 100, 6, 10, 350 * kDeg, 360 * kDeg), 0);
  doc->Geometry(0).SetD(4, 10 * kDeg);
  const std::string out = PlotOk(kHpglDefinition);
  EXPECT_EQ(Count(out, "AA"), 2) << out;
  EXPECT_NE(out.find(",5.74;"), std::string::npos) << out;
  EXPECT_NE(out.find(",10.00;"), std::string::npos) << out;
}

TEST_F(PlotWriterTest, ArcTouchingTheAreaEdgeFromInsideIsPlotted) {
  // Its box touches x = 5 mm: the arc is cut nowhere, yet lies wholly inside.
  SetPage(0, kPaperA4, kLandscape);
  Style(doc->AddArc(false, 15, 100, 10, 90 * kDeg, 270 * kDeg), 0);
  const std::string out = PlotOk(kHpglDefinition);
  EXPECT_NE(out.find("PU600,4400;PD;AA600,4000,180.00;"), std::string::npos) << out;
}

TEST_F(PlotWriterTest, PlotterFontTextOnlyInHpgl) {
  Settings.FontType = 1;
  Settings.StrFac = 0.5;
  Style(AddNote("AB", 10, 20), 0);
  EXPECT_EQ(Count(PlotOk(kGpglDefinition), "LB"), 0);
  EXPECT_NE(PlotOk(kHpglDefinition).find("SP1;\r\nPU400,800;SI0.160,0.160;DI1.000,0.000;SL0;LBAB" + E + ";\r\n"),
            std::string::npos);
}

// A label moves the plotter's pen to the label's end: a line that starts where the line
// before the label ended still needs its pen-up move, or the plotter draws a stroke from the
// end of the text.
TEST_F(PlotWriterTest, ALineAfterAPlotterFontLabelStartsWithAPenUpMove) {
  Settings.FontType = 1;
  Style(doc->AddLine(false, 10, 10, 20, 10), 0);
  Style(AddNote("AB", 30, 20), 0);
  Style(doc->AddLine(false, 20, 10, 40, 10), 0);
  const std::string out = PlotOk(kHpglDefinition);
  EXPECT_NE(out.find("PU400,400;PD800,400;\r\n"), std::string::npos) << out;
  EXPECT_NE(out.find("LBAB" + E + ";\r\nPU800,400;PD1600,400;\r\n"), std::string::npos) << out;
}

TEST_F(PlotWriterTest, HalfWidthKatakanaPlotsTheFullWidthGlyph) {
  Style(AddNote("\xB1", 10, 20), 0);  // ｱ
  const std::string half = PlotOk(kHpglDefinition);
  doc->State(0).Set(EntityState::kErased, true);
  Style(AddNote("\x83\x41", 10, 20), 0);  // ア
  EXPECT_EQ(half, PlotOk(kHpglDefinition));
  EXPECT_GT(Count(half, "PD"), 1);
}

TEST_F(PlotWriterTest, HiddenPagesErasedElementsAndHiddenNotesAreLeftOut) {
  Style(doc->AddLine(false, 10, 10, 20, 10), 0);
  doc->SetCurrentPage(1);
  SetPage(1, kPaperA3, kLandscape);
  Style(doc->AddLine(false, 10, 30, 20, 30), 1);  // page 1, pen 2
  Style(AddNote("A", 10, 50), 3);
  doc->SetPageShown(0, false);
  WriteAll(dir / "PLOTTER" / "TEST.DEF", kHpglDefinition);
  PlotOptions options;
  options.definitionPath = (dir / "PLOTTER" / "TEST.DEF").string();
  options.filter.notesShown = false;
  const std::string out = PlotPageBytes(*doc, false, options).value();
  EXPECT_EQ(Count(out, "SP1;"), 0);
  EXPECT_EQ(Count(out, "SP2;"), 1);
  EXPECT_EQ(Count(out, "SP4;"), 0);
}

// A curve or hatching spread over several records is drawn once, in its pen's pass, from its
// first record; its further records are not drawn again as elements of their own.
TEST_F(PlotWriterTest, ChainedCurvesAndHatchingsArePlottedOnceInTheirPensPass) {
  // The strokes of a span, from a curve of one record.
  AddChain(kEntityCurve, 1, 8);
  const int perSpan = Count(PlotOk(kHpglDefinition), "PD") / 7;
  doc->Reset();
  Style(doc->AddLine(false, 10, 10, 20, 10), 2);
  AddChain(kEntityCurve, 1, 12);
  AddChain(kEntityHatching, 2, 6);
  Style(doc->AddLine(false, 10, 200, 60, 200), 1);
  const std::string all = PlotOk(kHpglDefinition);
  // One pen-up for the curve, each line and each hatch segment, and the exit block's.
  EXPECT_EQ(Count(all, "PU"), 1 + 2 + 6 + 1) << all;
  EXPECT_EQ(Count(all, ",5200;"), 6);  // the hatch segments' upper ends
  EXPECT_EQ(Count(all, "PD"), 11 * perSpan + 2 + 6);
  EXPECT_EQ(Count(all, "SP2;"), 1);
  EXPECT_EQ(Count(all, "SP3;"), 1);
}

TEST_F(PlotWriterTest, SymbolsAndTitleFramesArePlottedInTheirOwnPens) {
  WriteMarkSymbol();
  ASSERT_GE(doc->AddSymbol("MARK.QMS", false, 100, 100, std::numbers::pi / 2, 2.0), 0);

  // A title-frame text of 200 bytes: its length byte reads 200, not -56.
  WriteTitleFrame(std::string(200, 'T'));

  Settings.FontType = 1;
  const std::string out = PlotOk(kHpglDefinition);
  EXPECT_NE(out.find("SP3;\r\nPU800,1200;SI0.500,0.500;DI1.000,0.000;SL0;LB" + std::string(200, 'T')),
            std::string::npos);
  // The symbol's line, turned by 90° and doubled: (100,100) → (100,120), in pen 5 with LLT1.
  EXPECT_NE(out.find("SP5;\r\nLT2;\r\nPU4000,4000;PD4000,4800;"), std::string::npos) << out;
}

// A large page is plotted in chunks on several cores and joined: the plot is the one the
// steps made one by one on one thread give, whatever the chunks' length, where a chunk
// begins inside a run of joined lines, after a line type of lines or of circles, after a
// plotter-font label (the pen's place unknown), inside a pass of symbols and title frames or
// at a pass's start, and where the states do not meet for longer than a chunk keeps its
// states (a long run of construction lines, which plot nothing).
TEST_F(PlotWriterTest, PlotMadeInChunksIsThePlotMadeOneByOne) {
  WriteMarkSymbol();
  WriteTitleFrame("T1");
  for (int i = 0; doc->Count() < 800; ++i) {
    const double x = 10 + (i * 37) % 380, y = 10 + (i * 53) % 260;
    if (i >= 250 && i < 450) {
      Style(doc->AddLine(false, x, y, x + 5, y), 1, kLineConstruction);
      continue;
    }
    switch (i % 12) {
      case 0: Style(doc->AddLine(false, x, y, x + 5, y + 3), 1, 1); break;
      case 1: Style(doc->AddLine(false, x + 5, y + 3, x + 9, y), 1, 1); break;  // joins the one before
      case 2: Style(doc->AddCircle(false, x, y, 4), 1, 2); break;
      case 3: Style(doc->AddArc(false, x, y, 6, 0.5, 2.5), 1); break;
      case 4: Style(doc->AddLine(false, -20, y, x, y + 2), 2); break;  // cut at the area
      case 5: Style(AddNote(i % 2 ? "\x83\x65 A" : "N1", x, y), 1); break;
      case 6: Style(doc->AddCircle(false, 8, y, 6), 2, 2); break;  // partly outside: arc pieces
      case 7:
        if (i % 5 == 0) ASSERT_GE(doc->AddSymbol("MARK.QMS", false, x, y, 0.3, 1.0), 0);
        else Style(doc->AddLine(false, x, y, x + 3, y + 3), 3, 3);
        break;
      case 8: Style(doc->AddEllipse(false, {x, y, 0.3, 6, 3, 0, 4}), 1, 2); break;
      case 9: {
        EntityGeometry g;
        for (int w = 0; w < 16; ++w) g.SetI(w, -1);
        const float v[] = {static_cast<float>(x + 5), static_cast<float>(y + 8), static_cast<float>(x),
                           static_cast<float>(y), static_cast<float>(x + 10), static_cast<float>(y), 0, 1};
        for (int w = 0; w < 8; ++w) g.SetF(w, v[w]);
        g.SetI(10, doc->AddPoolString("10"));
        Style(doc->AddDimension(kEntityLinearDim, false, g), 2);
        break;
      }
      case 10: AddChain(i % 24 == 10 ? kEntityCurve : kEntityHatching, 1, 12, static_cast<float>(y)); break;
      default: Style(doc->AddLine(false, x, y, x + 7, y), 1); break;
    }
  }
  struct Case {
    const char* name;
    const std::string& definition;
    int fontType;
    bool dimTextPen;  // dimensions in every pass
  };
  for (const Case& c : {Case{"HP-GL", kHpglDefinition, 0, false}, Case{"HP-GL labels", kHpglDefinition, 1, true},
                        Case{"GP-GL", kGpglDefinition, 0, true}}) {
    SCOPED_TRACE(c.name);
    Settings.FontType = c.fontType;
    Settings.SpecialDimTextPen = c.dimTextPen;
    Settings.SpecialDimTextPenNo = 4;
    WriteAll(dir / "PLOTTER" / "TEST.DEF", c.definition);
    PlotOptions options;
    options.definitionPath = (dir / "PLOTTER" / "TEST.DEF").string();
    options.chunkSteps = 0;
    const std::string whole = PlotPageBytes(*doc, false, options).value();
    ASSERT_GT(Count(whole, "\r\n"), 2000);
    for (const std::size_t chunk : {1u, 2u, 3u, 7u, 64u, 100u, 1000u}) {
      options.chunkSteps = chunk;
      EXPECT_TRUE(PlotPageBytes(*doc, false, options).value() == whole) << "chunks of " << chunk;
    }
    // The same into a file.
    options.chunkSteps = 200;
    ASSERT_TRUE(PlotPage(*doc, (dir / "PAGE.GL").string(), false, options));
    EXPECT_TRUE(ReadAll(dir / "PAGE.GL") == whole);
  }
}

TEST_F(PlotWriterTest, RefusalsShowTheirMessageAndWriteNothing) {
  const fs::path target = dir / "OUT.GL";
  WriteAll(target, "previous plot");
  PlotOptions options;
  options.definitionPath = (dir / "PLOTTER" / "NONE.DEF").string();
  EXPECT_FALSE(PlotPage(*doc, target.string(), true, options));
  ASSERT_EQ(ui.Messages().size(), 1u);
  EXPECT_EQ(ui.Messages()[0].text, "[" + options.definitionPath + "] が見つかりません");

  WriteAll(dir / "PLOTTER" / "NONE.DEF", kGpglDefinition);
  EXPECT_FALSE(PlotPage(*doc, target.string(), true, options));
  ASSERT_EQ(ui.Messages().size(), 2u);
  EXPECT_EQ(ui.Messages()[1].text, kNotHpglText);
  EXPECT_EQ(ui.Messages()[1].icon, MsgIcon::Error);

  WriteAll(dir / "PLOTTER" / "NONE.DEF", std::string("#COMMAND=HP-GL\n\0\0", 17));
  EXPECT_FALSE(PlotPage(*doc, target.string(), false, options));
  ASSERT_EQ(ui.Messages().size(), 3u);
  EXPECT_NE(ui.Messages()[2].text.find(options.definitionPath), std::string::npos);
  EXPECT_EQ(ReadAll(target), "previous plot");

  WriteAll(dir / "PLOTTER" / "NONE.DEF", kHpglDefinition);
  EXPECT_TRUE(PlotPage(*doc, target.string(), true, options));
  EXPECT_EQ(ReadAll(target).substr(0, 9), "ES0.00;\r\n");
}

TEST_F(PlotWriterTest, LanguageOfTheLastDefinitionCarriesOver) {
  PlotOk(kHpglDefinition);
  Style(doc->AddLine(false, 10, 10, 20, 10), 0);
  EXPECT_NE(PlotOk("#LLT0=LT;\n").find("SP1;"), std::string::npos);
  PlotOk(kGpglDefinition);
  EXPECT_NE(PlotOk("#LLT0=LT;\n").find("J1" + E), std::string::npos);
}

// hp2xx reads what the writer makes of a page filled with every element kind, and the picture
// spans exactly the plot area the page's corner lines mark.
TEST_F(PlotWriterTest, Hp2xxReadsThePageAndItsExtentIsThePlotArea) {
  const std::string hp2xx = FindProgram("hp2xx");
  if (hp2xx.empty()) ORVEL_SKIP_OR_FAIL("hp2xx is not installed");
  for (const auto& [paper, orientation] : {std::pair{kPaperA3, kLandscape}, std::pair{kPaperA4, kPortrait}}) {
    SCOPED_TRACE(paper * 10 + orientation);
    doc->Reset();
    SetPage(0, paper, orientation, 0.5);
    const PlotArea area = PlotAreaFor(paper, orientation);
    // A frame on the area's border whose lines run on beyond the sheet and are cut there;
    // a circle, an arc, an ellipse and a note inside.
    const double x0 = 2 * area.xMin, x1 = 2 * area.xMax, y0 = 2 * area.yMin, y1 = 2 * area.yMax;
    Style(doc->AddLine(false, -40, y0, x1 + 90, y0), 0);
    Style(doc->AddLine(false, x1, -40, x1, y1 + 90), 0);
    Style(doc->AddLine(false, x1 + 90, y1, -40, y1), 1);
    Style(doc->AddLine(false, x0, y1 + 90, x0, -40), 1);
    Style(doc->AddCircle(false, 100, 100, 30), 2, 1);
    Style(doc->AddArc(false, 0, 0, 60, 0.2, 2.5), 3);
    EllipseGeometry e{150, 150, 0.3, 40, 20, 0, 5};
    Style(doc->AddEllipse(false, e), 4, 2);
    Style(AddNote("Orvel \x83\x41", 40, 60, 0.4), 5);
    const fs::path gl = dir / "PAGE.GL";
    WriteAll(dir / "PLOTTER" / "TEST.DEF", kHpglDefinition);
    PlotOptions options;
    options.definitionPath = (dir / "PLOTTER" / "TEST.DEF").string();
    ASSERT_TRUE(PlotPage(*doc, gl.string(), true, options));
    int status = -1;
    const std::string log = RunCommand(hp2xx + " -m eps -f " + (dir / "PAGE.EPS").string() + " " +
                                           gl.string() + " 2>&1",
                                       &status);
    EXPECT_EQ(status, 0) << log;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(log, m, std::regex(R"(Coordinate range: \((\d+), (\d+)\) \.\.\. \((\d+), (\d+)\))")))
        << log;
    EXPECT_EQ(std::stoi(m[1]), 200);
    EXPECT_EQ(std::stoi(m[2]), 200);
    EXPECT_EQ(std::stoi(m[3]), static_cast<int>(area.xMax * 40));
    EXPECT_EQ(std::stoi(m[4]), static_cast<int>(area.yMax * 40));
  }
}

}  // namespace plot_writer_test
}  // namespace orvel::test
