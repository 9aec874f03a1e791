// Progressive and automatic dimensions: the base line and its points, the quadrant lists, the
// staggered texts along the window's edges, padding, sides and the journal.
#include <algorithm>
#include <vector>

#include "DimCommandFixture.h"
#include "annotation/AutoDimensions.h"

namespace orvel::test {
namespace series_dimension_test {

constexpr std::int32_t kProgressive = 0x40A, kAuto = 0x40B;

class SeriesDimensionTest : public DimCommandTest {
 protected:
  /// Points drawn (so that they count as shown) on the current page.
  std::vector<std::int32_t> Points(std::initializer_list<Point2> points) {
    std::vector<std::int32_t> out;
    for (Point2 p : points) out.push_back(drawing().AddPoint(true, p.x, p.y));
    return out;
  }
  /// Runs the automatic dimension from origin over the window a-b; the new entities.
  std::vector<std::int32_t> RunAuto(Point2 origin, Point2 a, Point2 b) {
    const std::int32_t first = drawing().Count();
    Start(kAuto);
    Place(origin.x, origin.y);
    Place(a.x, a.y);
    Place(b.x, b.y);
    std::vector<std::int32_t> out;
    for (std::int32_t i = first; i < drawing().Count(); ++i) out.push_back(i);
    return out;
  }
  int Side(std::int32_t i) { return drawing().Header(i).LineType(); }
};

TEST_F(SeriesDimensionTest, ProgressiveFromAVerticalBaseMeasuresXOnBothSides) {
  const std::int32_t base = drawing().AddLine(false, 0, -50, 0, 50);
  const auto pts = Points({{10, 3}, {-10, 7}});
  Start(kProgressive);
  EXPECT_EQ(Prompt(), "累進基準直線を選択して下さい。");
  Pick(base, 0, 20);
  EXPECT_EQ(Prompt(), "累進寸法要素を選択して下さい。");
  for (std::int32_t p : pts) {
    const Point2 at{drawing().Geometry(p).D(0), drawing().Geometry(p).D(1)};
    Pick(p, at.x, at.y);
    Place(at.x + 3, 30);
    ASSERT_EQ(Kind(Last()), kEntityProgressiveXDim);
    EXPECT_DOUBLE_EQ(G(Last()).DW(7), 10);
    EXPECT_FLOAT_EQ(G(Last()).F(6), 10);
    EXPECT_EQ(Text(Last(), 9), "10");
    EXPECT_FLOAT_EQ(G(Last()).F(0), static_cast<float>(at.x));  // the column of its point
    EXPECT_FLOAT_EQ(G(Last()).F(1), 30);
    EXPECT_EQ(G(Last()).I(10), -1);
    EXPECT_EQ(Step(), 2);  // the base stays for the next point
  }
}

TEST_F(SeriesDimensionTest, ProgressiveFromAHorizontalBaseAndARefusedSlantedOne) {
  const std::int32_t slanted = drawing().AddLine(false, 0, 0, 10, 10);
  const std::int32_t base = drawing().AddLine(false, -50, 2, 50, 2);
  Start(kProgressive);
  Pick(slanted, 5, 5);
  EXPECT_EQ(LastMessage(), "基準直線が水平か垂直でない。");
  EXPECT_EQ(Step(), 1);
  Pick(base, 0, 2);
  Snap(7, -8);
  Place(40, 0);
  ASSERT_EQ(Kind(Last()), kEntityProgressiveYDim);
  EXPECT_DOUBLE_EQ(G(Last()).DW(7), 10);
  EXPECT_FLOAT_EQ(G(Last()).F(0), 40);
  EXPECT_FLOAT_EQ(G(Last()).F(1), -8);
}

// Three points of quadrant 1: x 10 (twice) and 30, y 5 (twice) and 20; four dimensions, the
// texts padded to the longest, the x ones above the window, the y ones right of it.
TEST_F(SeriesDimensionTest, AutomaticDimensionsEveryDistinctCoordinateOnce) {
  Points({{10, 5}, {10, 20}, {30, 5}});
  const int groups = UndoGroups();
  const auto dims = RunAuto({0, 0}, {0, 0}, {40, 30});
  ASSERT_EQ(dims.size(), 4u);
  struct Want {
    int side;
    double value;
    const char* text;
    Point2 point, end, textPoint;
  };
  const Want want[] = {
      {kAutoTop, 10, "10", {10, 5}, {10, 30}, {10, 40}},
      {kAutoTop, 30, "30", {30, 5}, {30, 30}, {30, 40}},
      {kAutoRight, 5, " 5", {10, 5}, {40, 5}, {50, 5}},
      {kAutoRight, 20, "20", {10, 20}, {40, 20}, {50, 20}},
  };
  for (std::size_t k = 0; k < dims.size(); ++k) {
    const std::int32_t i = dims[k];
    const Want& w = want[k];
    EXPECT_EQ(Kind(i), kEntityAutoDim);
    EXPECT_EQ(Side(i), w.side) << k;
    EXPECT_DOUBLE_EQ(G(i).DW(7), w.value) << k;
    EXPECT_EQ(Text(i, 9), w.text) << k;
    EXPECT_EQ((Point2{G(i).F(2), G(i).F(3)}), w.point) << k;
    EXPECT_EQ((Point2{G(i).F(4), G(i).F(5)}), w.end) << k;
    EXPECT_EQ((Point2{G(i).F(0), G(i).F(1)}), w.textPoint) << k;
    EXPECT_FLOAT_EQ(G(i).F(6), 2 * 3.2f);
    EXPECT_EQ(G(i).I(10), -1);
    EXPECT_TRUE(drawing().State(i).Has(EntityState::kDrawn));
  }
  EXPECT_EQ(UndoGroups(), groups + 1);
  UndoLastGroup(*window);
  for (std::int32_t i : dims) EXPECT_TRUE(drawing().State(i).Erased());
}

TEST_F(SeriesDimensionTest, AutomaticTextsAreStaggeredAlongTheEdge) {
  Points({{1, 0}, {2, 0}, {3, 0}});
  const auto dims = RunAuto({0, 0}, {-1, -1}, {5, 5});
  std::vector<float> top;
  for (std::int32_t i : dims)
    if (Side(i) == kAutoTop) top.push_back(G(i).F(0));
  EXPECT_EQ(top, (std::vector<float>{1, 6, 11}));
}

// A point in each quadrant; the one at the origin belongs to quadrant 1 and gives 0 twice.
// Each run staggers from its own start (quadrant 2 x and quadrant 3 and 4 y from -5,
// quadrant 4 x from 5), so points near the axes are pushed along the edge.
TEST_F(SeriesDimensionTest, AutomaticQuadrantsSignsSidesAndStarts) {
  Points({{0, 0}, {-2, 4}, {-3, -1}, {3, -2}});
  const auto dims = RunAuto({0, 0}, {-20, -20}, {20, 20});
  ASSERT_EQ(dims.size(), 8u);
  struct Want {
    int side;
    double value;
    const char* text;
    Point2 textPoint;
  };
  const Want want[] = {
      {kAutoTop, 0, " 0", {0, 30}},       {kAutoRight, 0, " 0", {30, 0}},
      {kAutoTop, -2, "-2", {-5, 30}},     {kAutoLeft, 4, " 4", {-30, 4}},
      {kAutoBottom, -3, "-3", {-3, -30}}, {kAutoLeft, -1, "-1", {-30, -5}},
      {kAutoBottom, 3, " 3", {5, -30}},   {kAutoRight, -2, "-2", {30, -5}},
  };
  for (std::size_t k = 0; k < dims.size(); ++k) {
    EXPECT_EQ(Side(dims[k]), want[k].side) << k;
    EXPECT_DOUBLE_EQ(G(dims[k]).DW(7), want[k].value) << k;
    EXPECT_EQ(Text(dims[k], 9), want[k].text) << k;
    EXPECT_EQ((Point2{G(dims[k]).F(0), G(dims[k]).F(1)}), want[k].textPoint) << k;
  }
}

TEST_F(SeriesDimensionTest, AutomaticTakesPointsOnTheEdgeAndLeavesOthersAndHiddenOnesOut) {
  Points({{40, 30}, {41, 10}});
  drawing().AddPoint(false, 20, 20);  // never drawn: not shown, not taken
  const std::int32_t erased = drawing().AddPoint(true, 25, 25);
  drawing().State(erased).Set(EntityState::kErased, true);
  const auto dims = RunAuto({0, 0}, {40, 30}, {0, 0});
  ASSERT_EQ(dims.size(), 2u);
  EXPECT_DOUBLE_EQ(G(dims[0]).DW(7), 40);
  EXPECT_DOUBLE_EQ(G(dims[1]).DW(7), 30);
}

TEST_F(SeriesDimensionTest, AutomaticRefusesAWindowOfOnePointAndStays) {
  Start(kAuto);
  EXPECT_EQ(Prompt(), "自動寸法原点を入力して下さい。");
  Place(0, 0);
  EXPECT_EQ(Prompt(), "自動寸法範囲１を入力して下さい。");
  Place(5, 5);
  EXPECT_EQ(Prompt(), "自動寸法範囲２を入力して下さい。");
  EXPECT_EQ(window->rubberBand().kind(), kRubberRectangle);
  Place(5.00005, 5);
  EXPECT_EQ(ui.beeps, 1);
  EXPECT_EQ(Step(), 3);
  Place(10, 10);
  EXPECT_EQ(window->rubberBand().kind(), kRubberNone);
  EXPECT_EQ(Step(), 1);
}

TEST(SplitAutoPoints, GroupsCarryTheirLastCoordinateAndTheSmallestOtherOne) {
  const AutoPoint pts[] = {{10, 20}, {30, 5}, {10.00001f, 5}, {30, 7}};
  const AutoPointLists lists = SplitAutoPoints(pts);
  ASSERT_EQ(lists.xs.size(), 2u);
  EXPECT_FLOAT_EQ(lists.xs[0].x, 10.00001f);
  EXPECT_FLOAT_EQ(lists.xs[0].y, 5);
  EXPECT_FLOAT_EQ(lists.xs[1].x, 30);
  EXPECT_FLOAT_EQ(lists.xs[1].y, 5);
  ASSERT_EQ(lists.ys.size(), 3u);
  EXPECT_FLOAT_EQ(lists.ys[0].y, 5);
  EXPECT_FLOAT_EQ(lists.ys[0].x, 10.00001f);
  EXPECT_FLOAT_EQ(lists.ys[1].y, 7);
  EXPECT_FLOAT_EQ(lists.ys[2].y, 20);
  // One point: both lists hold it, signs dropped.
  const AutoPoint one[] = {{-4, -9}};
  const AutoPointLists single = SplitAutoPoints(one);
  ASSERT_EQ(single.xs.size(), 1u);
  EXPECT_FLOAT_EQ(single.ys[0].x, 4);
  EXPECT_FLOAT_EQ(single.ys[0].y, 9);
}

TEST_F(SeriesDimensionTest, AQuadrantTakesAHundredPointsAtMost) {
  for (int i = 0; i < 120; ++i) drawing().AddPoint(true, 1 + i * 0.1, 2);
  const auto dims = RunAuto({0, 0}, {0, 0}, {20, 20});
  // 100 distinct x and one y.
  EXPECT_EQ(dims.size(), 101u);
}

}  // namespace series_dimension_test
}  // namespace orvel::test
