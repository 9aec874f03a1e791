// The viewer panel's dimensions, leaders and balloons, read back from the recording canvas in
// drawing units (10 pixels per unit, so every end is known to 0.1), and the plane geometry
// and value texts they are built from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "PanelCalls.h"
#include "exchange/CadPanel.h"
#include "exchange/CadPanelFullWidth.h"
#include "exchange/CadPanelPaint.h"
#include "exchange/CadPanelPaintMath.h"
#include "platform/headless/RecordingCanvas.h"
#include "document/DocumentTolerance.h"

namespace orvel::test {
namespace cad_panel_dims_test {

constexpr double kDeg = kPi / 180;

class CadPanelDims : public ::testing::Test {
 protected:
  void SetUp() override {
    p.Resize(4000, 3000, 1);  // nothing here reaches the rectangle's edges
    p.Scale = 10 * kPanelUnitsPerPixel;
  }
  std::vector<UnitSegment> Segs() const { return UnitSegments(p, canvas.Calls()); }
  bool Has(double x1, double y1, double x2, double y2) const {
    return HasSegment(Segs(), x1, y1, x2, y2);
  }
  int Count(const char* prefix) const {
    const auto& c = canvas.Calls();
    return static_cast<int>(std::count_if(c.begin(), c.end(), [&](const std::string& s) {
      return s.rfind(prefix, 0) == 0;
    }));
  }
  // The font of the last text: "IPAGothic,height,escapement".
  std::string LastFont() const {
    const auto& c = canvas.Calls();
    for (auto it = c.rbegin(); it != c.rend(); ++it)
      if (it->rfind("SetFont(", 0) == 0) {
        const std::size_t face = it->find(',', 8), height = it->find(',', face + 1);
        return it->substr(8, it->find(',', height + 1) - 8);
      }
    return {};
  }
  int LastTextX() const {
    const auto& c = canvas.Calls();
    for (auto it = c.rbegin(); it != c.rend(); ++it)
      if (it->rfind("TextOut(", 0) == 0) return std::stoi(it->substr(8));
    return -1;
  }
  TCADPanel p;
  RecordingCanvas canvas{200, 150};
  PanelPainter painter{p, canvas};
};

TEST_F(CadPanelDims, DimScaleSetsTheSevenSizes) {
  p.SetDimScale(2);
  const TDimSizes& z = p.DimSizes();
  EXPECT_DOUBLE_EQ(z.FArrowLength, 5.0);
  EXPECT_DOUBLE_EQ(2 * z.FArrowWidth, 2.0);
  EXPECT_DOUBLE_EQ(z.FExtGap, 2.0);
  EXPECT_DOUBLE_EQ(z.FExtOver, 5.0);
  EXPECT_DOUBLE_EQ(z.FOutsideLen, 8.0);
  EXPECT_DOUBLE_EQ(z.FCharWidth, 3.2);
  EXPECT_DOUBLE_EQ(z.FTextGap, 1.0);
  painter.DispText(0, 0, 0, 3.2 * p.DimScale(), "1");
  EXPECT_EQ(LastFont(), "IPAGothic,64,0");  // 6.4 high
  // The arrowhead follows: 5 long, 1 each side.
  canvas.ClearCalls();
  painter.DispArrow({-20, 0}, {0, 0}, 9);
  EXPECT_TRUE(Has(-5, 1, 0, 0));
  EXPECT_TRUE(Has(-5, -1, 0, 0));
}

TEST_F(CadPanelDims, ValuesBecomeTextsWithDimRoundDecimals) {
  struct Case {
    double value;
    bool cut;
    int round;
    const char* text;
  } cases[] = {{1234.5, true, 3, "1234.5"}, {1234.25, true, 0, "1234"}, {12.5, true, 3, "12.5"},
               {12.0, true, 3, "12"},       {12.0, false, 2, "12.00"},   {100, true, 0, "100"},
               {0, true, 0, "0"},           {-3.14159, false, 4, "-3.1416"},
               {5, true, 7, ""},            {5, false, -1, ""}};
  for (const Case& c : cases) {
    p.DimRound = c.round;
    EXPECT_EQ(p.Num2DimText(c.value, c.cut), c.text) << c.value << " " << c.round;
  }
}

TEST_F(CadPanelDims, ALinearDimensionWithItsTextBetweenTheExtensionLines) {
  p.AddDim(40, 20, 0, 0, 100, 0, 90 * kDeg, 9, 9, 1, "100", "");
  painter.DrawRecord(0);
  EXPECT_TRUE(Has(0, 1, 0, 22.5));
  EXPECT_TRUE(Has(100, 1, 100, 22.5));
  EXPECT_TRUE(Has(0, 20, 100, 20));
  // Open heads pointing at both ends from inside.
  EXPECT_TRUE(Has(2.5, 20.5, 0, 20));
  EXPECT_TRUE(Has(2.5, 19.5, 0, 20));
  EXPECT_TRUE(Has(97.5, 20.5, 100, 20));
  EXPECT_EQ(Segs().size(), 7u);
  EXPECT_EQ(LastFont(), "IPAGothic,32,0");
  EXPECT_EQ(LastTextX(), 2000 + 400);  // the text starts at (40, 20.5)
}

TEST_F(CadPanelDims, ATextBeyondAnEndPutsTheHeadsOutsideAndLengthensTheLine) {
  p.AddDim(120, 20, 0, 0, 100, 0, 90 * kDeg, 9, 9, 1, "100", "");
  painter.DrawRecord(0);
  EXPECT_TRUE(Has(-4, 20, 124.8, 20));
  EXPECT_TRUE(Has(102.5, 20.5, 100, 20));  // both heads point inwards from outside
  EXPECT_TRUE(Has(-2.5, 19.5, 0, 20));
  EXPECT_EQ(LastTextX(), 2000 + 1200);
  // A dimension line running downwards still reads upwards: 90°, not 270°.
  canvas.ClearCalls();
  p.AddDim(20, 60, 0, 100, 0, 0, 0, 9, 9, 1, "100", "");
  painter.DrawRecord(1);
  EXPECT_TRUE(Has(20, 0, 20, 100));
  EXPECT_EQ(LastFont(), "IPAGothic,32,900");
}

TEST_F(CadPanelDims, ArrowKindsDrawTheirHeadsAndTheLineLast) {
  struct Case {
    int kind;
    int segments;
    int polygons;
  } cases[] = {{0, 1, 0}, {5, 1, 0}, {9, 3, 0}, {11, 4, 0}, {10, 2, 0}, {6, 1, 1}, {4, 19, 0}};
  for (const Case& c : cases) {
    canvas.ClearCalls();
    painter.DispArrow({-20, 0}, {0, 0}, c.kind);
    EXPECT_EQ(Segs().size(), static_cast<std::size_t>(c.segments)) << "kind " << c.kind;
    EXPECT_EQ(Count("Polygon("), c.polygons) << "kind " << c.kind;
    const UnitSegment last = Segs().back();
    EXPECT_TRUE(last.y1 == 0 && last.y2 == 0 && std::fabs(last.x1 - last.x2) == 20)
        << "kind " << c.kind;
  }
}

TEST_F(CadPanelDims, RadiusDimensionsPointAtTheCircleFromInsideOrOutside) {
  p.AddDimR(5, 0, 0, 0, 10, 0, 9, 1, "R10", "");   // text inside
  p.AddDimR(20, 0, 0, 0, 10, 0, 9, 1, "R10", "");  // outside, reading rightwards
  p.AddDimRin(5, 0, 0, 0, 10, 0, 9, 1, "R10", "");
  painter.DrawRecord(0);
  EXPECT_TRUE(Has(0, 0, 10, 0));
  EXPECT_TRUE(Has(7.5, 0.5, 10, 0));  // head on the circle pointing outwards
  EXPECT_EQ(Segs().size(), 3u);
  canvas.ClearCalls();
  painter.DrawRecord(1);
  EXPECT_TRUE(Has(0, 0, 10, 0));
  EXPECT_TRUE(Has(24.8, 0, 10, 0));  // extended beyond the text point by the text
  EXPECT_TRUE(Has(12.5, 0.5, 10, 0));  // pointing inwards
  canvas.ClearCalls();
  painter.DrawRecord(2);
  EXPECT_TRUE(Has(0.2, 0, 10, 0));  // from the text's far end
  EXPECT_TRUE(Has(7.5, -0.5, 10, 0));
}

TEST_F(CadPanelDims, DiameterAndChamferDimensions) {
  p.AddDimPie(30, 0, 0, 0, 10, 9, 9, 1, "20", "");
  painter.DrawRecord(0);
  EXPECT_TRUE(Has(-14, 0, 33.2, 0));  // outside on the text's side, 4 beyond the far end
  EXPECT_TRUE(Has(12.5, 0.5, 10, 0));
  canvas.ClearCalls();
  // The text point lies beyond the edge's end: the edge is extended to the leader's foot.
  p.AddDimCf(20, 10, 0, 0, 10, 10, 9, 1, "C10", "");
  painter.DrawRecord(1);
  const double s = std::sqrt(0.5);
  EXPECT_TRUE(Has(20 + 4.8 * s, 10 - 4.8 * s, 15, 15));
  EXPECT_TRUE(Has(10 + s, 10 + s, 15 + 2.5 * s, 15 + 2.5 * s));
  // An edge of no length draws without failing.
  canvas.ClearCalls();
  p.AddDimCf(5, 5, 1, 1, 1, 1, 9, 1, "C", "");
  painter.DrawRecord(2);
  EXPECT_FALSE(Segs().empty());
}

TEST_F(CadPanelDims, AnAngleDimensionWithItsTextInsideTheRange) {
  p.AddDimAngl(10, 10, 0, 0, 0, kPi / 2, 5, 5, 9, 9, 1, "90", "");
  painter.DrawRecord(0);
  EXPECT_TRUE(Has(14.6, 2.5, 14.1, 0));  // heads inside the arc at both ends
  EXPECT_TRUE(Has(2.5, 14.6, 0, 14.1));
  EXPECT_TRUE(Has(6, 0, 16.6, 0));  // extension lines from 5 + 1 to R + 2.5
  EXPECT_TRUE(Has(0, 6, 0, 16.6));
  EXPECT_EQ(LastFont(), "IPAGothic,32,3150");  // −45°
}

TEST_F(CadPanelDims, AnAngleDimensionWithItsTextOutsideTheRange) {
  p.AddDimAngl(10, -10, 0, 0, 0, kPi / 2, 14.14 - 0.1, 5, 9, 9, 1, "90", "");
  painter.DrawRecord(0);
  // Heads outside pointing into the arc; the first leg gets no extension line.
  EXPECT_TRUE(Has(14.6, -2.5, 14.1, 0));
  EXPECT_TRUE(Has(-2.5, 14.6, 0, 14.1));
  EXPECT_TRUE(Has(0, 6, 0, 16.6));
  const auto segs = Segs();
  EXPECT_FALSE(std::any_of(segs.begin(), segs.end(), [](const UnitSegment& s) {
    return s.y1 == 0 && s.y2 == 0 && std::fabs(s.x2 - s.x1) > 3;
  }));
  // The arc reaches round to the text below the start.
  EXPECT_TRUE(std::any_of(segs.begin(), segs.end(), [](const UnitSegment& s) {
    const double a = std::atan2(s.y2, s.x2) / kDeg;
    return std::fabs(std::hypot(s.x2, s.y2) - 14.14) < 0.2 && a < -40 && a > -55;
  }));
  EXPECT_EQ(LastFont(), "IPAGothic,32,450");
}

TEST_F(CadPanelDims, LeaderNotesUnderlineTowardsTheirTextAndBalloonsCentreTheirs) {
  p.AddTxArrow(0, 0, 20, 10, 9, 1, "AB", "");  // tip to the right: underline to the left
  p.AddTxArrow(0, 0, -20, 10, 9, 1, "AB", "");
  p.AddBaln(0, 0, 30, 0, 5, 9, 1, "12", "");
  p.AddBaln(0, 0, 30, 0, 5, 9, 1, "", "");
  p.AddSecAr3(0, 0, 30, 30, 20, 20, 10, 20, 9, 1, "");
  painter.DrawRecord(0);
  EXPECT_TRUE(Has(-3.2, 0, 0, 0));
  EXPECT_EQ(LastTextX(), 2000 - 32);
  canvas.ClearCalls();
  painter.DrawRecord(1);
  EXPECT_TRUE(Has(0, 0, 3.2, 0));
  EXPECT_EQ(LastTextX(), 2000);
  canvas.ClearCalls();
  painter.DrawRecord(2);
  EXPECT_TRUE(Has(5, 0, 30, 0));  // the leader starts on the circle
  EXPECT_EQ(LastFont(), "IPAGothic,70,0");  // 2.8 × 5 / 2 bytes
  EXPECT_EQ(LastTextX(), 2000 - 35);
  canvas.ClearCalls();
  painter.DrawRecord(3);
  EXPECT_EQ(Count("TextOut("), 0);
  EXPECT_EQ(Count("SetFont("), 0);
  EXPECT_EQ(Segs().size(), 3u + 36u);  // leader with its head, and the circle (10° steps)
  canvas.ClearCalls();
  painter.DrawRecord(4);
  EXPECT_TRUE(Has(0, 0, 10, 20));  // P1 – P4 – P3 – P2
  EXPECT_TRUE(Has(10, 20, 20, 20));
  EXPECT_TRUE(Has(20, 20, 30, 30));
}

TEST(CadPanelPaintMath, PseudoAnglesFollowTheDirectionAngles) {
  EXPECT_NEAR(VectorToQuadrantParam(0, 0, 1, 1), std::tan(22.5 * kDeg), 1e-12);
  EXPECT_EQ(VectorToQuadrantParam(0, 0, -1, 0), 2);
  EXPECT_EQ(VectorToQuadrantParam(0, 0, 1, 0), 4);
  EXPECT_EQ(VectorToQuadrantParam(0, 0, 0, -1), 3);
  EXPECT_NEAR(QuadrantParamToAngle(2 + std::tan(22.5 * kDeg)), kPi + kPi / 4, 1e-12);
  EXPECT_EQ(QuadrantParamToAngle(4), 0);
  // Round the circle the vector form, the angle form and the point agree.
  for (int d = 1; d < 360; d += 7) {
    const double a = d * kDeg;
    const double v = VectorToQuadrantParam(0, 0, std::cos(a), std::sin(a));
    EXPECT_NEAR(v, AngleToQuadrantParam(a), 1e-9) << d;
    EXPECT_NEAR(QuadrantParamToAngle(v), a, 1e-9) << d;
    const TDPoint q = QuadrantParamPoint(v, 2, 1, 1);
    EXPECT_NEAR(q.x, 1 + 2 * std::cos(a), 1e-9) << d;
    EXPECT_NEAR(q.y, 1 + 2 * std::sin(a), 1e-9) << d;
  }
  EXPECT_TRUE(ParamWithinArc(0, 0, -10 * kDeg, 10 * kDeg, 5, 0));
  EXPECT_FALSE(ParamWithinArc(0, 0, -10 * kDeg, 10 * kDeg, -5, 0));
  EXPECT_TRUE(ParamWithinArc(0, 0, 0, kPi / 2, 1, 1));
  EXPECT_FALSE(ParamWithinArc(0, 0, 0, kPi / 2, 1, -1));
}

TEST(CadPanelPaintMath, LinesMeetAndArcAnglesComeInOrder) {
  TDPoint at;
  ASSERT_TRUE(IntersectLines({0, 0}, {10, 10}, {20, 10}, {21, 11 - 2}, at));
  EXPECT_NEAR(at.x, 15, 1e-9);
  EXPECT_NEAR(at.y, 15, 1e-9);
  EXPECT_FALSE(IntersectLines({0, 0}, {10, 0}, {0, 1}, {10, 1}, at));
  EXPECT_FALSE(IntersectLines({0, 0}, {0, 0}, {0, 1}, {10, 1}, at));
  EXPECT_GT(SignedLineDistance(0, 0, 10, 0, 5, 3), 0);
  EXPECT_NEAR(SignedLineDistance(0, 0, 10, 0, 5, -3), -3, 1e-12);
  EXPECT_EQ(SegmentSide(0, 0, 10, 0, -1, 5), -1);
  EXPECT_EQ(SegmentSide(0, 0, 10, 0, 5, 5), 0);
  EXPECT_EQ(SegmentSide(0, 0, 10, 0, 11, 5), 1);
  struct Case {
    double s, e, ns, ne;
  } cases[] = {{0, 1, 0, 1}, {6, 1, 6 - 2 * kPi, 1}, {-7, -1, -7 + 2 * kPi, -1 + 2 * kPi}};
  for (const Case& c : cases) {
    double s = c.s, e = c.e;
    NormalizeArcAngles(s, e);
    EXPECT_NEAR(s, c.ns, 1e-12);
    EXPECT_NEAR(e, c.ne, 1e-12);
  }
}

}  // namespace cad_panel_dims_test
}  // namespace orvel::test

namespace orvel::test {
namespace cad_panel_dims_test {

TEST(CadPanelFullWidth, TextsBecomeFullWidthAndStopAtTheirRoomOnAWholeCharacter) {
  EXPECT_EQ(ToFullWidth("R1"), "\x82\x71\x82\x50");
  EXPECT_EQ(ToFullWidth("\x82\xA0" "A"), "\x82\xA0\x82\x60");  // あ kept, A widened
  EXPECT_EQ(ToFullWidth(""), "");
  const std::string full = ToFullWidth(std::string(200, '1'));
  EXPECT_EQ(full.size(), 254u);  // 127 whole characters fit in 255 bytes
  EXPECT_EQ(full.substr(252), "\x82\x50");
}

}  // namespace cad_panel_dims_test
}  // namespace orvel::test
