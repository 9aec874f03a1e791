// Horizontal, vertical, distance and chamfer dimensions played as event sequences on a
// headless window: the records they append, their texts, the warnings that refuse them and
// the journal.
#include <cmath>

#include "DimCommandFixture.h"
#include "document/DocumentTolerance.h"

namespace orvel::test {
namespace linear_dimension_test {

// Plays dimension commands from start to finish and reads the result back. Entities are put
// straight into the drawing, a command is started by its code, and picks and a placement carry it
// from step 1 through step 3 and back to step 1. The appended record is then checked by word: 0-1
// hold the text position, 2-3 and 4-5 the measured points, 6-7 the direction of the extension
// lines, the double at 8 the value and word 10 the text. Drawing and journal live on through the
// passes of a looped test, so counts are taken after a pass has built its entities.
constexpr std::int32_t kHorizontal = 0x400, kVertical = 0x401, kDistance = 0x402,
                       kChamfer = 0x403;

// Reads two neighbouring float words as one point. Comparing such points with EXPECT_EQ works
// because the expected coordinates are whole numbers, which a float holds exactly; rounded values
// are read singly with F and a tolerance.
Point2 W(const EntityGeometry& g, int word) { return {g.F(word), g.F(word + 1)}; }

class LinearDimensionTest : public DimCommandTest {};

// A point, then a circle of radius 5 centred 20 to its right picked on its right half: the
// circle's right side is measured, or its centre with Shift.
TEST_F(LinearDimensionTest, HorizontalFromAPointToACircleMeasuresItsSideOrWithShiftItsCentre) {
  struct Case {
    bool shift;
    double value;
    double bx;
  };
  // With the centre at x 20 and radius 5, the right side is at 20 + 5 = 25, while Shift gives the
  // centre's 20. The second pass adds its own point and circle on top of the first pair, which is
  // harmless because picks name the entity by its index.
  for (const Case c : {Case{false, 25, 25}, Case{true, 20, 20}}) {
    const std::int32_t point = drawing().AddPoint(false, 0, 0);
    const std::int32_t circle = drawing().AddCircle(false, 20, 0, 5);
    Start(kHorizontal);
    EXPECT_EQ(Prompt(), "寸法要素１を選択して下さい。");
    EXPECT_EQ(window->pickMask(), 0x3F);
    EXPECT_EQ(window->inputFlags(), kInputIntersection);
    Pick(point, 0, 0);
    EXPECT_EQ(Prompt(), "寸法要素２を選択して下さい。");
    Pick(circle, 24, 1, c.shift);
    EXPECT_EQ(Prompt(), "寸法配置位置を指示して下さい。");
    // The last step wants a position and not an entity, so the pick mask must have dropped to 0 by
    // now.
    EXPECT_EQ(window->pickMask(), 0);
    EXPECT_EQ(window->inputFlags(), kInputPair | kInputRightClick);
    Place(10, 20);
    const std::int32_t dim = Last();
    ASSERT_EQ(Kind(dim), kEntityLinearDim);
    EXPECT_DOUBLE_EQ(G(dim).DW(8), c.value);
    EXPECT_EQ(Text(dim, 10), c.shift ? "20" : "25");
    EXPECT_EQ(W(G(dim), 0), (Point2{10, 20}));
    EXPECT_EQ(W(G(dim), 2), (Point2{0, 0}));
    EXPECT_EQ(W(G(dim), 4), (Point2{c.bx, 0}));
    // A horizontal dimension has upright extension lines, hence (0, 1); the vertical command gives
    // (1, 0).
    EXPECT_EQ(W(G(dim), 6), (Point2{0, 1}));
    EXPECT_EQ(G(dim).I(11), -1);
    EXPECT_EQ(G(dim).I(12), -1);
    EXPECT_EQ(Step(), 1);  // restarted
  }
  // One group for each pass: only the dimensions are journalled, not the points and circles added
  // directly to the drawing.
  EXPECT_EQ(UndoGroups(), 2);
}

TEST_F(LinearDimensionTest, AHorizontalLineIsDimensionedByItsLengthAtOnce) {
  const std::int32_t line = drawing().AddLine(false, 5, 3, 45, 3);
  Start(kHorizontal);
  Pick(line, 20, 3);
  // One pick supplies both measured points, the line's ends, so the command goes from step 1 to
  // step 3 without asking for a second element.
  EXPECT_EQ(Step(), 3);
  EXPECT_EQ(Prompt(), "寸法配置位置を指示して下さい。");
  Place(25, 15);
  EXPECT_DOUBLE_EQ(G(Last()).DW(8), 40);
  EXPECT_EQ(W(G(Last()), 2), (Point2{5, 3}));
  EXPECT_EQ(W(G(Last()), 4), (Point2{45, 3}));
}

// The line picked first and a point second: the point's coordinates go first (words 2-3).
TEST_F(LinearDimensionTest, AVerticalLinePickedFirstMeasuresFromThePointAndLevelWithThePlacement) {
  const std::int32_t line = drawing().AddLine(false, 10, 0, 10, 30);
  const std::int32_t point = drawing().AddPoint(false, 30, 5);
  Start(kHorizontal);
  Pick(line, 10, 20);
  Pick(point, 30, 5);
  Place(20, 15);
  EXPECT_EQ(W(G(Last()), 2), (Point2{30, 5}));
  // The line was picked at y 20 but the foot lies at y 15, so its height comes from the placement
  // and not from the pick. The value is the difference in x alone, 30 - 10 = 20.
  EXPECT_EQ(W(G(Last()), 4), (Point2{10, 15}));
  EXPECT_DOUBLE_EQ(G(Last()).DW(8), 20);
}

TEST_F(LinearDimensionTest, VerticalToACirclePickedOnItsUpperHalfMeasuresItsTop) {
  const std::int32_t point = drawing().AddPoint(false, 0, 0);
  const std::int32_t circle = drawing().AddCircle(false, 0, 20, 5);
  Start(kVertical);
  Pick(point, 0, 0);
  // The pick at y 24 is above the centre at y 20, which selects the top, 20 + 5 = 25. The measured
  // point keeps the centre's x of 0, not the pick's 1.
  Pick(circle, 1, 24);
  Place(15, 10);
  EXPECT_EQ(W(G(Last()), 4), (Point2{0, 25}));
  EXPECT_EQ(W(G(Last()), 6), (Point2{1, 0}));
  EXPECT_DOUBLE_EQ(G(Last()).DW(8), 25);
}

TEST_F(LinearDimensionTest, ASlantedLineStandsForItsEndNearerThePick) {
  const std::int32_t line = drawing().AddLine(false, 0, 0, 30, 40);
  Start(kVertical);
  // The first element is a bare position here, not an entity. Its x of 100 must not enter the
  // vertical value, which is 40 - 0 = 40.
  Snap(100, 0);
  // About 3.6 from the end (30, 40) and about 46 from (0, 0), so the far end of the line is the
  // one measured.
  Pick(line, 28, 37);
  Place(50, 20);
  EXPECT_EQ(W(G(Last()), 4), (Point2{30, 40}));
  EXPECT_DOUBLE_EQ(G(Last()).DW(8), 40);
}

TEST_F(LinearDimensionTest, EqualCoordinatesAreRefusedAndNothingIsAppended) {
  const std::int32_t a = drawing().AddPoint(false, 10, 0);
  const std::int32_t b = drawing().AddPoint(false, 10, 30);
  // Counted after the two points are in, so that an unchanged count means no dimension was
  // appended.
  const std::int32_t count = drawing().Count();
  Start(kHorizontal);
  Pick(a, 10, 0);
  // The points are 30 apart in y, but a horizontal dimension compares x only, and 10 - 10 leaves
  // nothing to measure.
  Pick(b, 10, 30);
  Place(20, 15);
  EXPECT_EQ(LastMessage(), "二つの要素に距離はありません。");
  EXPECT_EQ(drawing().Count(), count);
  EXPECT_EQ(UndoGroups(), 0);
  EXPECT_EQ(Step(), 1);
}

TEST_F(LinearDimensionTest, CentredTextSitsBetweenTheExtensionLinesWhenTheSwitchIsDown) {
  const std::int32_t line = drawing().AddLine(false, 0, 0, 40, 0);
  link.centred = true;
  Start(kHorizontal);
  Pick(line, 10, 0);
  // The placement's x of 70 lies well outside the feet at 0 and 40. With centring on it is ignored
  // and only the y of 20 reaches the text position.
  Place(70, 20);
  // "40" is 6.4 mm wide: it starts 3.2 mm before the middle of the feet.
  EXPECT_FLOAT_EQ(G(Last()).F(0), 16.8f);
  EXPECT_FLOAT_EQ(G(Last()).F(1), 20.0f);
}

TEST_F(LinearDimensionTest, DistanceBetweenParallelLinesIsMeasuredLevelWithThePlacement) {
  const std::int32_t l1 = drawing().AddLine(false, 0, 0, 40, 0);
  const std::int32_t l2 = drawing().AddLine(false, 0, 10, 40, 10);
  Start(kDistance);
  Pick(l1, 5, 0);
  Pick(l2, 5, 10);
  Place(25, 30);
  EXPECT_DOUBLE_EQ(G(Last()).DW(8), 10);
  // Both feet take their x from the placement at 25, not from the picks at 5.
  EXPECT_EQ(W(G(Last()), 2), (Point2{25, 0}));
  EXPECT_EQ(W(G(Last()), 4), (Point2{25, 10}));
  // The extension lines run along the lines.
  EXPECT_FLOAT_EQ(std::fabs(G(Last()).F(6)), 1.0f);
  EXPECT_FLOAT_EQ(G(Last()).F(7), 0.0f);
}

// With the placement beyond one segment, that line's end is measured from, and the dimension
// still measures across the lines (the direction pair stays along them).
TEST_F(LinearDimensionTest, DistanceToAShortParallelLineKeepsTheDirectionAcrossTheLines) {
  const std::int32_t l1 = drawing().AddLine(false, 0, 0, 40, 0);
  const std::int32_t l2 = drawing().AddLine(false, 0, 10, 10, 10);
  Start(kDistance);
  Pick(l1, 5, 0);
  Pick(l2, 5, 10);
  Place(30, 30);
  // The feet (30, 0) and (10, 10) are about 22.4 apart in a straight line. The value must still be
  // 10, the gap between the lines, so it cannot be worked out from the stored points alone.
  EXPECT_DOUBLE_EQ(G(Last()).DW(8), 10);
  EXPECT_EQ(W(G(Last()), 2), (Point2{30, 0}));
  EXPECT_EQ(W(G(Last()), 4), (Point2{10, 10}));
  EXPECT_FLOAT_EQ(std::fabs(G(Last()).F(6)), 1.0f);
  EXPECT_FLOAT_EQ(G(Last()).F(7), 0.0f);
}

TEST_F(LinearDimensionTest, DistanceRefusals) {
  struct Case {
    const char* name;
    // Adds the two entities of the case and returns their indices in the order they are picked.
    std::function<std::pair<std::int32_t, std::int32_t>(Drawing&)> build;
    const char* message;
  };
  // The collinear lines have a gap of 10 between their ends, but being parallel they are measured
  // across, which gives 0. The point is 5 from the centre of a circle of radius 5, again 0. The
  // equal circles are two separate entities, yet get the message for picking one entity twice
  // because their geometry is the same.
  const Case cases[] = {
      {"crossing lines",
       [](Drawing& d) { return std::pair{d.AddLine(false, 0, 0, 40, 0), d.AddLine(false, 0, -5, 10, 40)}; },
       "この直線は平行ではありません。"},
      {"one line twice over",
       [](Drawing& d) { return std::pair{d.AddLine(false, 0, 0, 40, 0), d.AddLine(false, 50, 0, 90, 0)}; },
       "二つの要素に距離はありません。"},
      {"a point on the circle",
       [](Drawing& d) { return std::pair{d.AddPoint(false, 5, 0), d.AddCircle(false, 0, 0, 5)}; },
       "二つの要素に距離はありません。"},
      {"two equal circles",
       [](Drawing& d) { return std::pair{d.AddCircle(false, 0, 0, 5), d.AddCircle(false, 0, 0, 5)}; },
       "違う要素を選択して下さい。"},
  };
  for (const Case& c : cases) {
    const auto [a, b] = c.build(drawing());
    const std::int32_t count = drawing().Count();
    Start(kDistance);
    Pick(a, 1, 0);
    Pick(b, 1, 0);
    Place(20, 20);
    EXPECT_EQ(LastMessage(), c.message) << c.name;
    EXPECT_EQ(drawing().Count(), count) << c.name;
    EXPECT_EQ(Step(), 1) << c.name;
  }
  EXPECT_EQ(UndoGroups(), 0);
}

TEST_F(LinearDimensionTest, DistanceMeasurements) {
  struct Case {
    const char* name;
    std::function<std::pair<std::int32_t, std::int32_t>(Drawing&)> build;
    // The pick positions matter as well as the entities, and the placement decides where a foot
    // falls when the geometry leaves it open.
    Point2 pick1, pick2, placement;
    double value;
    Point2 p1, p2;
  };
  // Circles are measured from the rim: two of radius 5 with centres 30 apart give 30 - 5 - 5 = 20,
  // and concentric ones give 8 - 5 = 3. Around a shared centre no direction is given, so the feet
  // point towards the placement: (0, 20) puts them at (0, 5) and (0, 8). In the line and circle
  // case the line gives the first point although the circle is picked first.
  const Case cases[] = {
      {"point to point", [](Drawing& d) { return std::pair{d.AddPoint(false, 0, 0), d.AddPoint(false, 3, 4)}; },
       {0, 0}, {3, 4}, {0, 10}, 5, {0, 0}, {3, 4}},
      // The point gives the first measured point also when it is picked second.
      {"line to point", [](Drawing& d) { return std::pair{d.AddLine(false, 0, 0, 40, 0), d.AddPoint(false, 0, 10)}; },
       {5, 0}, {0, 10}, {30, 5}, 10, {0, 10}, {30, 0}},
      {"point at the centre to its circle",
       [](Drawing& d) { return std::pair{d.AddPoint(false, 5, 5), d.AddCircle(false, 5, 5, 3)}; },
       {5, 5}, {8, 5}, {5, 20}, 3, {5, 5}, {5, 8}},
      {"point to a circle, on its near side",
       [](Drawing& d) { return std::pair{d.AddPoint(false, 0, 0), d.AddCircle(false, 20, 0, 5)}; },
       {0, 0}, {15.5, 1}, {10, 10}, 15, {0, 0}, {15, 0}},
      {"line to circle", [](Drawing& d) { return std::pair{d.AddCircle(false, 20, 20, 5), d.AddLine(false, 0, 0, 40, 0)}; },
       {20, 15.5}, {5, 0}, {20, 8}, 15, {20, 0}, {20, 15}},
      {"concentric circles", [](Drawing& d) { return std::pair{d.AddCircle(false, 0, 0, 5), d.AddCircle(false, 0, 0, 8)}; },
       {5, 0}, {8, 0}, {0, 20}, 3, {0, 5}, {0, 8}},
      {"two circles apart", [](Drawing& d) { return std::pair{d.AddCircle(false, 0, 0, 5), d.AddCircle(false, 30, 0, 5)}; },
       {4, 1}, {26, 1}, {15, 10}, 20, {5, 0}, {25, 0}},
  };
  for (const Case& c : cases) {
    const auto [a, b] = c.build(drawing());
    Start(kDistance);
    Pick(a, c.pick1.x, c.pick1.y);
    Pick(b, c.pick2.x, c.pick2.y);
    Place(c.placement.x, c.placement.y);
    // Must stop the test here: after a refusal the last record is the entity just built, and the
    // checks below would read its words as a dimension.
    ASSERT_EQ(Kind(Last()), kEntityLinearDim) << c.name << ": " << LastMessage();
    // The value is stored as a double and allows a tight tolerance; the points below are floats
    // and need a wider one.
    EXPECT_NEAR(G(Last()).DW(8), c.value, 1e-9) << c.name;
    EXPECT_NEAR(G(Last()).F(2), c.p1.x, 1e-5) << c.name;
    EXPECT_NEAR(G(Last()).F(3), c.p1.y, 1e-5) << c.name;
    EXPECT_NEAR(G(Last()).F(4), c.p2.x, 1e-5) << c.name;
    EXPECT_NEAR(G(Last()).F(5), c.p2.y, 1e-5) << c.name;
    // The direction pair is a unit vector across the measured direction.
    EXPECT_NEAR(std::hypot(G(Last()).F(6), G(Last()).F(7)), 1.0, 1e-6) << c.name;
  }
}

TEST_F(LinearDimensionTest, DistanceRefusesTheSameEntityTwiceAndWaitsForAnother) {
  const std::int32_t line = drawing().AddLine(false, 0, 0, 40, 0);
  const std::int32_t point = drawing().AddPoint(false, 10, 10);
  Start(kDistance);
  Pick(line, 5, 0);
  Pick(line, 6, 0);
  EXPECT_EQ(LastMessage(), "違う要素を選択して下さい。");
  // The first pick is kept and the command waits at step 2, unlike two separate but equal circles,
  // which end back at step 1.
  EXPECT_EQ(Step(), 2);
  Pick(point, 10, 10);
  EXPECT_EQ(Step(), 3);
}

TEST_F(LinearDimensionTest, ChamferOfAFortyFiveDegreeLine) {
  TheRunState().dimPrecision = 1;
  const std::int32_t line = drawing().AddLine(false, 0, 0, 2, 2);
  Start(kChamfer);
  EXPECT_EQ(Prompt(), "面取り寸法要素を選択してください。");
  EXPECT_EQ(window->pickMask(), kPickLines);
  Pick(line, 1, 1);
  Place(5, 8);
  ASSERT_EQ(Kind(Last()), kEntityChamferDim);
  // The value is the chamfer's leg along one axis, 2, and not the length of the line, about 2.83.
  EXPECT_NEAR(G(Last()).DW(8), 2, 1e-12);
  EXPECT_EQ(Text(Last(), 10), "C2");
  // The direction pair is a unit vector, so at 45 degrees its component is the square root of 0.5,
  // about 0.707.
  EXPECT_FLOAT_EQ(G(Last()).F(6), static_cast<float>(std::sqrt(0.5)));
  EXPECT_EQ(W(G(Last()), 4), (Point2{2, 2}));
}

// A cancelled command (another one started half-way) leaves drawing and journal as they were.
TEST_F(LinearDimensionTest, ACommandLeftHalfWayChangesNothing) {
  const std::int32_t a = drawing().AddPoint(false, 0, 0);
  const std::int32_t b = drawing().AddPoint(false, 10, 0);
  const std::int32_t count = drawing().Count();
  // Texts live in a pool apart from the entities, so a string left behind would not show in the
  // entity count.
  const std::int32_t strings = drawing().PoolCount();
  Start(kDistance);
  Pick(a, 0, 0);
  Pick(b, 10, 0);
  // Both points are already picked and only the placement is outstanding, the latest moment at
  // which the distance command can be left.
  Start(kHorizontal);
  EXPECT_EQ(drawing().Count(), count);
  EXPECT_EQ(drawing().PoolCount(), strings);
  EXPECT_EQ(UndoGroups(), 0);
  EXPECT_FALSE(window->modified);
}

TEST_F(LinearDimensionTest, AtTheEntityLimitNothingIsAppendedNorAddedToThePool) {
  const std::int32_t line = drawing().AddLine(false, 0, 0, 40, 0);
  while (drawing().Count() < drawing().Limits().entityLimit) drawing().AddPoint(false, 1, 1);
  // Taken once the drawing is full. The refusal has to come before the dimension's text is stored,
  // or the pool would keep a string that no record uses.
  const std::int32_t strings = drawing().PoolCount();
  Start(kHorizontal);
  Pick(line, 5, 0);
  Place(20, 10);
  EXPECT_EQ(LastMessage(), "データ量が設定値を超えました");
  EXPECT_EQ(drawing().Count(), drawing().Limits().entityLimit);
  EXPECT_EQ(drawing().PoolCount(), strings);
  EXPECT_EQ(UndoGroups(), 0);
  EXPECT_EQ(Step(), 1);
}

TEST_F(LinearDimensionTest, UndoRemovesTheDimension) {
  const std::int32_t line = drawing().AddLine(false, 0, 0, 40, 0);
  Start(kHorizontal);
  Pick(line, 5, 0);
  Place(20, 10);
  const std::int32_t dim = Last();
  UndoLastGroup(*window);
  // Undo marks the record as erased and does not take it out of the drawing, which is why the
  // index saved before the undo can still be used.
  EXPECT_TRUE(drawing().State(dim).Erased());
}

}  // namespace linear_dimension_test
}  // namespace orvel::test
