// The dimension, note, leader and balloon figures the plotter, the PDF and the printer draw:
// where dimension lines, arrowheads, extension lines and texts land for the cases the outputs
// must get right, checked on the primitives a recording sink receives.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "OutputTestSupport.h"
#include "document/AnnotationFigures.h"
#include "document/DocumentTolerance.h"

namespace orvel::test {
namespace annotation_figures_test {


struct Rec final : FigureSink {
  struct L { double x1, y1, x2, y2; };
  struct T { std::string text; double x, y, angle, height; bool dim; };
  std::vector<L> lines;
  std::vector<T> texts;
  int arcs = 0, circles = 0;
  bool Line(double a, double b, double c, double d) override {
    lines.push_back({a, b, c, d});
    return true;
  }
  bool Arc(double, double, double, double, double) override { return ++arcs; }
  bool Circle(double, double, double) override { return ++circles; }
  bool Text(std::string_view t, double x, double y, double a, double h, bool d) override {
    texts.push_back({std::string(t), x, y, a, h, d});
    return true;
  }
  bool HasLine(double x1, double y1, double x2, double y2) const {
    for (const L& l : lines) {
      auto near = [](double a, double b) { return std::fabs(a - b) < 1e-6; };
      if ((near(l.x1, x1) && near(l.y1, y1) && near(l.x2, x2) && near(l.y2, y2)) ||
          (near(l.x1, x2) && near(l.y1, y2) && near(l.x2, x1) && near(l.y2, y1)))
        return true;
    }
    return false;
  }
};

class AnnotationFiguresTest : public OutputTest {
 protected:
  Rec Build(int kind, std::initializer_list<float> words, std::initializer_list<std::pair<int, const char*>> texts = {},
            int lineType = 0, double ds = 1.0) {
    EntityHeader h;
    h.SetType(kind);
    h.SetLineType(lineType);
    EntityGeometry g;
    for (int w = 0; w < 16; ++w) g.SetI(w, -1);
    int w = 0;
    for (float f : words) g.SetF(w++, f);
    for (const auto& [word, text] : texts) g.SetI(word, doc->AddPoolString(text));
    Rec r;
    BuildAnnotationFigure(*doc, h, g, FigureSizesFromSettings(ds), FigureOptions{}, r);
    return r;
  }
};

TEST_F(AnnotationFiguresTest, LinearDimensionWithTextBetweenTheFeet) {
  // Points (0,0) and (40,0) measured along x, text at (20,10): feet (0,10) and (40,10).
  const Rec r = Build(16, {20, 10, 0, 0, 40, 0, 0, 1}, {{10, "40"}});
  EXPECT_TRUE(r.HasLine(0, 10, 40, 10));
  // Arrowheads point outwards: their bases lie inside the line, 2.5 from the feet.
  EXPECT_TRUE(r.HasLine(2.5, 10.5, 0, 10));
  EXPECT_TRUE(r.HasLine(40, 10, 37.5, 9.5));
  // Extension lines from 1 beyond the points to 3 beyond the dimension line.
  EXPECT_TRUE(r.HasLine(0, 1, 0, 13));
  ASSERT_EQ(r.texts.size(), 1u);
  EXPECT_NEAR(r.texts[0].x, 20, 1e-9);
  EXPECT_NEAR(r.texts[0].y, 11, 1e-9);
  EXPECT_EQ(r.texts[0].height, 3.2);
}

TEST_F(AnnotationFiguresTest, LinearDimensionWithTextBeyondAFoot) {
  const Rec r = Build(16, {60, 10, 0, 0, 40, 0, 0, 1}, {{10, "40"}});
  // From DimOutLen before the far foot to the text point and, the line running leftwards so
  // that the text is turned, on under the whole text; arrowheads point inwards.
  EXPECT_TRUE(r.HasLine(-5, 10, 60 + 2 * 3.2, 10));
  EXPECT_TRUE(r.HasLine(-2.5, 10.5, 0, 10));
  EXPECT_TRUE(r.HasLine(40, 10, 42.5, 9.5));
}

TEST_F(AnnotationFiguresTest, TolerancesNeedBothTexts) {
  EXPECT_EQ(Build(16, {20, 10, 0, 0, 40, 0, 0, 1}, {{10, "40"}, {11, "+0.1"}}).texts.size(), 1u);
  const Rec r = Build(16, {20, 10, 0, 0, 40, 0, 0, 1}, {{10, "40"}, {11, "+0.1"}, {12, "-0.2"}});
  ASSERT_EQ(r.texts.size(), 3u);
  EXPECT_EQ(r.texts[1].text, "-0.2");
  EXPECT_EQ(r.texts[1].height, 1.6);
  EXPECT_NEAR(r.texts[1].x, 20 + 2 * 3.2, 1e-9);
  EXPECT_NEAR(r.texts[1].y, 10.7, 1e-6);
  EXPECT_NEAR(r.texts[2].y, 13.1, 1e-6);
}

TEST_F(AnnotationFiguresTest, PointOnTheDimensionLineGetsNoExtensionLine) {
  const Rec r = Build(16, {20, 0, 0, 0, 40, 10, 0, 1}, {{10, "40"}});
  EXPECT_FALSE(r.HasLine(0, 1, 0, 3));
  EXPECT_TRUE(r.HasLine(40, 9, 40, -3));
}

TEST_F(AnnotationFiguresTest, CoordinateDimensionLeftOfTheTextPoint) {
  const Rec r = Build(21, {10, 10, 30, 0}, {{4, "X30"}, {5, "Y0"}});
  EXPECT_TRUE(r.HasLine(10, 10, 10 - 3 * 3.2, 10));
  ASSERT_EQ(r.texts.size(), 2u);
  EXPECT_NEAR(r.texts[0].x, 10 - 3 * 3.2, 1e-9);
  EXPECT_NEAR(r.texts[0].y, 14.7, 1e-6);
}

TEST_F(AnnotationFiguresTest, BalloonLettersFitTheCircle) {
  const Rec r = Build(37, {0, 0, 20, 20, 6}, {{5, "ABC"}}, 0, 2.0);
  ASSERT_EQ(r.texts.size(), 1u);
  EXPECT_NEAR(r.texts[0].height * 2.0, 1.6 * 6 / 3, 1e-6);  // passed divided by ds
  EXPECT_NEAR(r.texts[0].x, -0.8 * 6, 1e-6);
  EXPECT_NEAR(r.texts[0].y, -0.8 * 6 / 3, 1e-6);
  EXPECT_EQ(r.circles, 1);
  // An empty text has no letter size: the balloon is drawn without a text.
  const Rec empty = Build(37, {0, 0, 20, 20, 6});
  EXPECT_TRUE(empty.texts.empty());
  EXPECT_EQ(empty.circles, 1);
}

TEST_F(AnnotationFiguresTest, AngleTextBelowTheVertexIsTurnedAndInside) {
  // Vertex at the origin, text point straight below: φ = 270°.
  const Rec r = Build(20, {0, -20, 0, 0, static_cast<float>(kPi), static_cast<float>(2 * kPi), 20, 20},
                      {{10, "90"}});
  ASSERT_EQ(r.texts.size(), 1u);
  EXPECT_NEAR(r.texts[0].angle, 0, 1e-6);
  // 2 × ds inside the arc, then moved half the text back along the arc.
  EXPECT_NEAR(r.texts[0].y, -18, 1e-5);
  EXPECT_NEAR(r.texts[0].x, -2 * 1.6, 1e-5);
  EXPECT_GE(r.arcs, 1);
}

TEST_F(AnnotationFiguresTest, LeaderArrowsWithBendsAreDrawn) {
  EXPECT_EQ(Build(35, {0, 0, 10, 10, 0, 10}).lines.size(), 4u);
  EXPECT_EQ(Build(36, {0, 0, 10, 10, 0, 10, 0, 5}).lines.size(), 5u);
  EXPECT_TRUE(Build(36, {0, 0, 10, 10, 0, 10, 0, 5}).HasLine(0, 0, 0, 5));
}

TEST_F(AnnotationFiguresTest, AutoDimensionOrientationsBeyondThreeDrawNothing) {
  EXPECT_EQ(Build(22, {0, 0, 10, 5, 5, 0, 3}, {{9, "A"}}, 0).lines.size(), 3u);
  const Rec r = Build(22, {0, 0, 10, 5, 5, 0, 3}, {{9, "A"}}, 4);
  EXPECT_TRUE(r.lines.empty());
  EXPECT_TRUE(r.texts.empty());
}

}  // namespace annotation_figures_test
}  // namespace orvel::test
