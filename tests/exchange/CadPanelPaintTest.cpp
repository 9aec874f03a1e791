// The viewer panel's painting on the recording canvas: the pixel primitives and their clipping,
// circles, arcs, ellipses, curves, fills and texts, the grid and the order of painting.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "exchange/CadPanel.h"
#include "exchange/CadPanelDxf.h"
#include "exchange/CadPanelPaint.h"
#include "exchange/CadPanelPaintMath.h"
#include "platform/Ui.h"
#include "platform/headless/RecordingCanvas.h"
#include "PanelCalls.h"
#include "document/DocumentTolerance.h"

namespace orvel::test {
namespace cad_panel_paint_test {


class CadPanelPaint : public ::testing::Test {
 protected:
  void SetUp() override { p.Resize(400, 300, 1); }
  std::vector<std::string> Calls() const { return canvas.Calls(); }
  TCADPanel p;
  RecordingCanvas canvas{400, 300};
  PanelPainter painter{p, canvas};
};

TEST_F(CadPanelPaint, LinesAreClippedToTheDrawingRectangle) {
  painter.DrawLine(-100, 50, 500, 50);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"MoveTo(2,50)", "LineTo(398,50)"}));
  canvas.ClearCalls();
  painter.DrawLine(-100, 10, -5, 200);  // wholly left
  EXPECT_TRUE(Calls().empty());
  // Crossing the top-left corner region: both ends cut, the piece lies on the rectangle.
  painter.DrawLine(-8, 12, 12, -8);
  const auto segs = PixelSegments(Calls());
  ASSERT_EQ(segs.size(), 1u);
  for (const PixelSegment& s : segs) {
    EXPECT_EQ(s.x1 + s.y1, 4);
    EXPECT_EQ(s.x2 + s.y2, 4);
    EXPECT_GE(std::min({s.x1, s.y1, s.x2, s.y2}), 2);
  }
}

TEST_F(CadPanelPaint, CircleAndArcStepsFollowTheirSizeOnScreenAndCloseExactly) {
  struct Case {
    double r;
    int pieces;
  } cases[] = {{15, 18}, {16, 36}, {100, 72}};
  for (const Case& c : cases) {
    canvas.ClearCalls();
    painter.DrawCircle(200, 150, c.r);
    const auto calls = Calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const std::string& s) { return s.rfind("LineTo", 0) == 0; }),
              c.pieces)
        << "r " << c.r;
    const std::string start = "(" + std::to_string(static_cast<int>(200 + c.r)) + ",150)";
    EXPECT_EQ(calls.front(), "MoveTo" + start);
    EXPECT_EQ(calls.back(), "LineTo" + start);
  }
  canvas.ClearCalls();
  painter.DrawCircle(-300, 150, 100);  // its square lies left of the rectangle
  EXPECT_TRUE(Calls().empty());

  canvas.ClearCalls();
  painter.DrawArc(200, 150, 50, 0, kPi / 2);
  const auto arc = Calls();
  EXPECT_EQ(arc.front(), "MoveTo(250,150)");
  EXPECT_EQ(arc.back(), "LineTo(200,100)");
  // The start again, then 10° steps up to 80°, then the end.
  ASSERT_EQ(arc.size(), 11u);
  EXPECT_EQ(arc[1], "LineTo(250,150)");
  EXPECT_EQ(arc[2], "LineTo(249,141)");  // 10°: 250 − 50·(1 − cos 10°), 150 − 50·sin 10°
}

TEST_F(CadPanelPaint, EllipsesStepFiveDegreesAndStopAtTheirEnd) {
  p.Scale = kPanelUnitsPerPixel;  // one drawing unit per pixel
  painter.DispElps(0, 0, 0, 100, 50, 0, 0.1);
  const auto calls = Calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0], "MoveTo(300,152)");
  EXPECT_EQ(calls[1], "LineTo(300,148)");  // 5°: (99.6, 4.36)
  EXPECT_EQ(calls[2], "LineTo(300,147)");  // 0.1 rad: (99.5, 4.99)
  canvas.ClearCalls();
  painter.DispElps(0, 0, kPi / 2, 100, 50, 0, 0);  // turned a quarter: its 0° point is up
  EXPECT_EQ(Calls().front(), "MoveTo(200,52)");
}

TEST_F(CadPanelPaint, CurvesPassThroughTheirPointsInTwentyPiecesPerSegment) {
  p.Scale = kPanelUnitsPerPixel;
  p.AddSpline({{-100, 0}, {100, 0}}, false, 0, 1, 1, "");
  p.AddSpline({{0, 0}}, false, 0, 1, 1, "");
  p.AddSpline({{-50, -50}, {50, -50}, {0, 50}}, true, 0, 1, 1, "");
  p.AddSpline({{0, 0}, {10, 0}}, true, 0, 1, 1, "");  // neighbours coincide: no direction
  painter.DispSpline(0, false);
  auto calls = Calls();
  ASSERT_EQ(calls.size(), 21u);
  // Two points: the tangents lie along the segment, so every piece stays on it.
  for (const std::string& c : calls) EXPECT_NE(c.find(",152)"), std::string::npos) << c;
  EXPECT_EQ(calls.back(), "LineTo(300,152)");
  canvas.ClearCalls();
  painter.DispSpline(1, false);
  EXPECT_TRUE(Calls().empty());
  painter.DispSpline(2, true);
  calls = Calls();
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                          [](const std::string& s) { return s.rfind("MoveTo", 0) == 0; }),
            3);
  EXPECT_EQ(calls.size(), 63u);
  EXPECT_EQ(calls[20], "LineTo(250,202)");  // the first segment ends on the second point
  canvas.ClearCalls();
  painter.DispSpline(3, true);
  EXPECT_EQ(Calls().size(), 42u);
}

TEST_F(CadPanelPaint, HatchesAndSolidsAreLeftOutOnlyWhenNothingOfThemCanShow) {
  p.Scale = kPanelUnitsPerPixel;
  // All corners outside though the polygon covers the view: a hatch is not drawn ...
  p.AddHatch({{-1000, -1000}, {1000, -1000}, {1000, 1000}, {-1000, 1000}}, 3, "");
  painter.DispHatch(0);
  EXPECT_TRUE(Calls().empty());
  // ... one corner inside draws all of them.
  p.AddHatch({{0, 0}, {1000, -1000}, {1000, 1000}}, 3, "");
  painter.DispHatch(1);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"Polygon(200,152 1200,1152 1200,-848)"}));
  canvas.ClearCalls();
  painter.DispSolid(-1000, -1000, 1000, -1000, 1000, 1000, -1000, 1000);  // no shared bit
  EXPECT_EQ(Calls().size(), 1u);
  canvas.ClearCalls();
  painter.DispSolid(-1000, 0, -900, 0, -900, 10, -1000, 10);  // all left
  EXPECT_TRUE(Calls().empty());
}

TEST_F(CadPanelPaint, TextsAreWrittenInTheFontOrShownAsABoxWhenTooSmall) {
  p.Scale = 1;
  painter.DispText(0, 0, 0, 3.2, "AB");  // 11.43 pixels: 11
  auto calls = Calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].rfind("SetFont(IPAGothic,11,0,", 0), 0u) << calls[0];
  // The baseline starts at the insertion point: the cell's top lies an ascent above it.
  EXPECT_EQ(calls[1], "TextOut(200," + std::to_string(152 - 10) + ",AB)");
  canvas.ClearCalls();
  painter.DispText(0, 0, -kPi / 2, 3.2, "AB");
  EXPECT_EQ(Calls()[0].rfind("SetFont(IPAGothic,11,2700,", 0), 0u) << Calls()[0];
  canvas.ClearCalls();
  p.Scale = 0.25;  // 2.86 pixels: 3, a dash-dot-dot box with its diagonals
  painter.DispText(0, 0, 0, 3.2, "AB");
  calls = Calls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls[0], "SetPenStyle(DashDotDot)");
  EXPECT_EQ(PixelSegments(calls).size(), 6u);
  canvas.ClearCalls();
  painter.DispText(0, 0, 0, 3.2, "");
  painter.DispText(-5000, 0, 0, 3.2, "AB");  // wholly left
  EXPECT_TRUE(Calls().empty());
}

TEST_F(CadPanelPaint, PaintFillsTheFaceThenTheGridThenEachRecordInItsColour) {
  p.Color = kColorWhite;
  p.Scale = 2;
  p.AddLine(0, 0, 14, 0, 2, 1, 2, "");  // dotted, red
  RecordingCanvas c(400, 300);
  p.Paint(c);
  const auto& calls = c.Calls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls[0], "FillRect(0,0,400,300,0xFFFFFF)");
  EXPECT_DOUBLE_EQ(p.GridPitch(), 5);
  // Grid lines 35.7 pixels apart: the vertical ones through x = 0 and x = 5.
  const auto segs = PixelSegments(calls);
  auto vertical = [&](int x) {
    return std::any_of(segs.begin(), segs.end(), [&](const PixelSegment& s) {
      return s.x1 == x && s.x2 == x && std::abs(s.y2 - s.y1) > 250;
    });
  };
  EXPECT_TRUE(vertical(200));
  EXPECT_TRUE(vertical(236));
  EXPECT_FALSE(vertical(218));
  // The record comes last with its own pen.
  const std::vector<std::string> tail(calls.end() - 6, calls.end());
  EXPECT_EQ(tail[0], "SetPenStyle(Dot)");
  EXPECT_EQ(tail[1], "SetPenColor(" + HexColor(GetRGB(2)) + ")");
  EXPECT_EQ(tail[2], "SetPenWidth(1)");
  EXPECT_EQ(tail[4], "MoveTo(200,152)");
  EXPECT_EQ(tail[5], "LineTo(300,152)");
  // Without the grid nothing is drawn between the bevel and the record.
  p.ShowGrid = false;
  RecordingCanvas bare(400, 300);
  p.Paint(bare);
  EXPECT_EQ(PixelSegments(bare.Calls()).size(), 4u + 1u);  // the bevel, the line
}

// A justified DXF text is written where the same text, left-aligned, starts at the point its
// alignment gives with the preview's own width (half the height per byte); it was written at
// its first point whatever the justification.
TEST_F(CadPanelPaint, AJustifiedTextIsWrittenFromWhereItsAlignmentPuts) {
  p.Scale = 1;
  const struct {
    const char* name;
    DxfTextPlacement justified;
    double x, y;  // the left-aligned text's start
  } cases[] = {
      {"centred", {-50, -50, 10, 5, 0, 3.2, kDxfCenter, kDxfBaseline}, 10 - 3.2, 5},
      {"right, top", {-50, -50, 10, 5, 0, 3.2, kDxfRight, kDxfTop}, 10 - 6.4, 5 - 3.2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TCADPanel panel;
    panel.Resize(400, 300, 1);
    panel.Scale = 1;
    panel.AddText(c.justified, 1, "ABCD", "");
    panel.AddText(c.x, c.y, 0, 3.2, 1, "ABCD", "");
    std::vector<std::string> written;
    for (int i = 0; i < 2; ++i) {
      RecordingCanvas recorded(400, 300);
      PanelPainter(panel, recorded).DrawRecord(i);
      ASSERT_FALSE(recorded.Calls().empty());
      written.push_back(recorded.Calls().back());
    }
    EXPECT_EQ(written[0], written[1]);
    EXPECT_EQ(written[0].rfind("TextOut(", 0), 0u) << written[0];
  }
}

// DXF colour 7 is the foreground, black on a light background and white on a dark one, given
// by the entity or by its layer; DXF yellow turns ochre on a light background. Colour 7 was
// painted white on the white preview, so most DXF previews looked empty.
TEST_F(CadPanelPaint, DxfColourSevenIsTheForegroundAndYellowShowsOnALightBackground) {
  const struct {
    const char* name;
    const char* colourGroups;  // the LINE's own group 62, or none (its layer's)
    ColorRef background;
    ColorRef pen;
  } cases[] = {
      {"7 on white", " 62\n7\n", kColorWhite, GetRGB(1)},
      {"7 on the preview colour", " 62\n7\n", kMainPreviewColor, GetRGB(1)},
      {"7 on black", " 62\n7\n", kColorBlack, GetRGB(8)},
      {"layer 7 on white", "", kColorWhite, GetRGB(1)},
      {"layer 7 on dark blue", "", MakeColorRef(0, 0, 96), GetRGB(8)},
      {"yellow on white", " 62\n2\n", kColorWhite, GetRGB(kPanelOchre)},
      {"yellow on black", " 62\n2\n", kColorBlack, GetRGB(5)},
      {"red stays red", " 62\n1\n", kColorWhite, GetRGB(2)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TCADPanel panel;
    panel.Resize(400, 300, 1);
    panel.ShowGrid = false;
    panel.Color = c.background;
    const std::string dxf = std::string("  0\nSECTION\n  2\nTABLES\n  0\nLAYER\n  2\nL7\n 62\n7\n") +
                            "  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  8\nL7\n" +
                            c.colourGroups + " 10\n0\n 20\n0\n 11\n50\n 21\n0\n  0\nENDSEC\n";
    ASSERT_EQ(ReadPanelDxfText(panel, dxf), "");
    RecordingCanvas canvas(400, 300);
    panel.Paint(canvas);
    const std::vector<std::string>& calls = canvas.Calls();
    const auto pen = std::find_if(calls.rbegin(), calls.rend(), [](const std::string& s) {
      return s.rfind("SetPenColor(", 0) == 0;
    });
    ASSERT_NE(pen, calls.rend());
    EXPECT_EQ(*pen, "SetPenColor(" + HexColor(c.pen) + ")");
  }
}

// Damaged or extreme records (a reader fills the store from outside files) paint without
// failing, and hand the canvas only coordinates an int holds.
TEST_F(CadPanelPaint, ExtremeValuesPaintWithinBounds) {
  const double nan = std::nan(""), inf = INFINITY, big = 1e300;
  for (double v : {nan, inf, -inf, big, -big, 1e9}) {
    p.AddLine(0, 0, v, v, 0, 1, 1, "");
    p.AddCircle(v, 0, 1e9, 0, 1, 1, "");
    p.AddArc(0, 0, 1e9, -big, v, 0, 1, 1, "");
    p.AddElps(0, 0, v, 10, 5, 0, 1e6, 0, 1, 1, "");
    p.AddSolid(0, 0, v, 0, v, v, 0, v, 1, "");
    p.AddHatch({{0, 0}, {v, 1}, {1, v}}, 1, "");
    p.AddSpline({{0, 0}, {v, 1}, {1, v}}, true, 0, 1, 1, "");
    p.AddText(0, 0, v, 3, 1, "AB", "");
    p.AddText(0, 0, 1, v, 1, "AB", "");
    p.AddDim(0, 0, v, 0, 1, 1, v, 6, 10, 1, "1", "");
    p.AddDimPie(v, 0, 0, 0, v, 4, 11, 1, "1", "");
    p.AddDimR(0, 0, 0, 0, v, v, 9, 1, "1", "");
    p.AddDimAngl(0, 0, 0, 0, v, -v, v, 0, 9, 9, 1, "1", "");
    p.AddDimCf(0, 0, v, v, v, v, 9, 1, "1", "");
    p.AddTxArrow(0, 0, v, 0, 6, 1, "1", "");
    p.AddBaln(0, 0, v, v, v, 6, 1, "1", "");
  }
  p.Scale = kPanelMaxScale;
  RecordingCanvas c(400, 300);
  p.Paint(c);
  int checked = 0;
  for (const std::string& call : c.Calls()) {
    if (call.rfind("MoveTo(", 0) && call.rfind("LineTo(", 0) && call.rfind("Polygon(", 0))
      continue;
    for (std::size_t k = call.find('('); k < call.size(); ++k) {
      if (!std::isdigit(static_cast<unsigned char>(call[k]))) continue;
      const std::size_t end = call.find_first_not_of("0123456789", k);
      EXPECT_LE(std::stod(call.substr(k, end - k)), double(1 << 24)) << call;
      k = end;
      ++checked;
    }
  }
  EXPECT_GT(checked, 0);
}

}  // namespace cad_panel_paint_test
}  // namespace orvel::test
