// The dashed printer pen on a recording canvas: pattern lengths by resolution, the dash phase
// carried across LineTo and restarted by MoveTo, the solid style, the width, circles and arcs.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <utility>

#include "output/QMLine.h"
#include "platform/headless/RecordingCanvas.h"

namespace orvel {
namespace qm_line_test {

struct Pen {
  RecordingCanvas canvas{400, 400};
  TQMLine pen;
  explicit Pen(int dpi) { pen.SetTarget(&canvas, dpi); }
  std::vector<std::string> Moves() {
    std::vector<std::string> out;
    for (const std::string& c : canvas.Calls())
      if (c.rfind("MoveTo", 0) == 0 || c.rfind("LineTo", 0) == 0) out.push_back(c);
    return out;
  }
};

TEST(QMLine, DashLengthsFollowTheCanvasResolution) {
  struct Case { int dpi; std::int32_t dash, gap; } cases[] = {{600, 144, 48}, {96, 23, 8}, {300, 72, 24}};
  for (const Case& c : cases) {
    Pen p(c.dpi);
    p.pen.SetStyle(lsDash);
    EXPECT_EQ(p.pen.SegmentLengths[1], c.dash) << c.dpi;
    EXPECT_EQ(p.pen.SegmentLengths[2], c.gap) << c.dpi;
    EXPECT_EQ(p.pen.CycleLength, c.dash + c.gap);
  }
  Pen chain(100);
  chain.pen.SetStyle(lsDashDotDot);
  EXPECT_EQ(chain.pen.SegmentCount, 6);
  EXPECT_EQ(chain.pen.CycleLength, 12 + 4 + 4 + 4 + 4 + 4);
}

TEST(QMLine, PhaseCarriesAcrossLineToAndMoveToRestartsIt) {
  Pen p(100);  // dash 24, gap 8 canvas units
  p.pen.SetStyle(lsDash);
  p.pen.MoveTo(0, 0);
  p.pen.LineTo(10, 0);  // inside the first dash
  EXPECT_EQ(p.pen.SegmentIndex, 1);
  EXPECT_EQ(p.pen.SegmentPos, 11);
  p.pen.LineTo(30, 0);  // finishes the dash at 24, then 6 of the gap
  EXPECT_EQ(p.pen.SegmentIndex, 2);
  EXPECT_EQ(p.pen.SegmentPos, 7);
  p.pen.LineTo(30, 0);  // to where the pen stands: nothing, the phase stays
  EXPECT_EQ(p.pen.SegmentPos, 7);
  EXPECT_EQ(p.Moves(), (std::vector<std::string>{"MoveTo(0,0)", "LineTo(10,0)", "LineTo(24,0)", "MoveTo(30,0)"}));
  p.pen.MoveTo(0, 10);
  EXPECT_EQ(p.pen.SegmentIndex, 1);
  EXPECT_EQ(p.pen.SegmentPos, 1);
}

TEST(QMLine, WholeCyclesAndAnExactEndLeaveThePhaseAtTheNextSegment) {
  Pen p(100);
  p.pen.SetStyle(lsDash);
  p.pen.MoveTo(0, 0);
  p.pen.LineTo(88, 0);  // two cycles of 32 and one dash of 24 exactly
  EXPECT_EQ(p.pen.SegmentIndex, 2);
  EXPECT_EQ(p.pen.SegmentPos, 1);
  EXPECT_EQ(p.Moves(), (std::vector<std::string>{"MoveTo(0,0)", "LineTo(24,0)", "MoveTo(32,0)", "LineTo(56,0)",
                                                 "MoveTo(64,0)", "LineTo(88,0)", "MoveTo(88,0)"}));
}

TEST(QMLine, SolidStyleAndZeroCycleDrawPlainLines) {
  Pen p(100);
  p.pen.SetStyle(lsSolid);
  p.pen.MoveTo(0, 0);
  p.pen.LineTo(100, 0);
  EXPECT_EQ(p.Moves().back(), "LineTo(100,0)");
  EXPECT_EQ(p.Moves().size(), 2u);
  Pen z(1);  // every length rounds to 0
  z.pen.SetPattern(std::vector<std::int32_t>{10, 10});
  EXPECT_EQ(z.pen.CycleLength, 0);
  z.pen.MoveTo(0, 0);
  z.pen.LineTo(50, 0);
  EXPECT_EQ(z.Moves().back(), "LineTo(50,0)");
}

TEST(QMLine, WidthReachesTheCanvasAtTheNextMoveTo) {
  Pen p(100);
  p.pen.SetWidth(0);
  EXPECT_EQ(p.pen.PenWidth, 1);
  p.pen.SetWidth(3);
  EXPECT_TRUE(p.canvas.Calls().empty());
  p.pen.MoveTo(1, 1);
  EXPECT_EQ(p.canvas.PenWidth(), 3);
}

TEST(QMLine, CustomPatternDropsAnOddLastLength) {
  Pen p(100);
  p.pen.SetPattern(std::vector<std::int32_t>{10, 5, 3, 0, 7});
  EXPECT_EQ(p.pen.SegmentCount, 2);
  EXPECT_EQ(p.pen.CycleLength, 15);
}

TEST(QMLine, CircleHas360ChordsAndAShortArcOneChord) {
  Pen p(100);
  p.pen.SetStyle(lsSolid);
  p.pen.Circle(200, 200, 50);
  const auto moves = p.Moves();
  EXPECT_EQ(moves.size(), 361u);
  EXPECT_EQ(moves.front(), "MoveTo(250,200)");
  EXPECT_EQ(moves[90], "LineTo(200,150)");  // counter-clockwise on the page: y up is screen up
  Pen a(100);
  a.pen.SetStyle(lsSolid);
  a.pen.Arc(200, 200, 50, 1.0, 0.5);
  EXPECT_EQ(a.Moves().size(), 2u);
  // An arc stored wider than a turn is drawn round once, and one so far out that a degree is
  // lost in its rounding ends (it stepped for ever), both at the arc's end point.
  for (const auto& [from, to] : {std::pair{0.0, 10.0}, std::pair{1e20, 2e20}, std::pair{0.0, 1e20}}) {
    Pen wide(100);
    wide.pen.SetStyle(lsSolid);
    wide.pen.Arc(200, 200, 50, from, to);
    const auto moves = wide.Moves();
    EXPECT_LE(moves.size(), 363u) << from << " " << to;
    EXPECT_EQ(moves.back(), "LineTo(" + std::to_string(200 + static_cast<int>(50 * std::cos(to))) + "," +
                                std::to_string(200 - static_cast<int>(50 * std::sin(to))) + ")")
        << from << " " << to;
  }
}

}  // namespace qm_line_test
}  // namespace orvel
