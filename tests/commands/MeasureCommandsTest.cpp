// The Calc page's measuring commands on a headless window: the distance and crossing-angle
// rules by element class, the perimeter, area and centroid of traced contours (with the
// refusals of open ones), duplicate removal with its undo, and the number forms.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "EditingFixture.h"
#include "commands/InfoReport.h"
#include "document/UndoJournal.h"

namespace orvel {
namespace measure_commands_test {

constexpr std::int32_t kDistance = 0x801;
constexpr std::int32_t kPerimeter = 0x802;
constexpr std::int32_t kArea = 0x803;
constexpr std::int32_t kCentroid = 0x804;
constexpr std::int32_t kDuplicates = 0x805;

// Both texts are compared in full. The first answers a pair at distance zero, the second a second
// pick that is the first element or coincides with it.
constexpr const char* kTouching = "二つの要素は接しています。";
constexpr const char* kOtherElement = "違う要素を選択して下さい。";

class Measure : public test::EditingCommandTest {
 public:
  // Flags the live entities as erased and does not shrink the document, so indices keep growing
  // from case to case. A case has to use the indices returned on appending, or Count(), not fixed
  // ones. The undo log is not reset either, so group counts need a baseline taken in the same
  // case.
  void Clear() {
    for (std::int32_t i : Live()) d().State(i).Set(EntityState::kErased, true);
    // The cases that end in a warning expect an empty last report, so a report left by the case
    // before would fail them.
    link.reports.clear();
    ui.messages.clear();
  }
};

// Each case appends its elements and plays the two picks; the result is a report or a warning.
TEST_F(Measure, DistanceFollowsTheElementClasses) {
  struct Case {
    const char* name;
    std::function<void(Measure&)> picks;
    std::string report;
    // Null means that no message may appear: the check then compares with an empty list.
    const char* message;
  };
  const Case cases[] = {
      {"point beside a circle",
       [](Measure& t) {
         // The point is 15 from the centre, so 15 - 10 = 5 to the rim. The circle is clicked at
         // (0, 10), away from the nearest rim point (10, 0), and the click does not enter the
         // result.
         const std::int32_t c = t.Circle(0, 0, 10);
         t.Pick(t.d().AddPoint(true, 15, 0), 15, 0);
         t.Pick(c, 0, 10);
       },
       "距離 : 5.00000\r\n中心間距離 : 15.00000\r\n", nullptr},
      {"circle, then a point farther out",
       [](Measure& t) {
         t.Pick(t.Circle(0, 0, 10), 0, 10);
         t.Pick(t.d().AddPoint(true, 25, 0), 25, 0);
       },
       "距離 : 15.00000\r\n中心間距離 : 25.00000\r\n", nullptr},
      {"point on the circle", [](Measure& t) { t.Snap(0, 10); t.Pick(t.Circle(0, 0, 10), 10, 0); }, "", kTouching},
      {"point at the centre", [](Measure& t) { t.Snap(0, 0); t.Pick(t.Circle(0, 0, 10), 10, 0); },
       "距離 : 10.00000\r\n中心間距離 : 0.00000\r\n", nullptr},
      {"point and line", [](Measure& t) { t.Snap(3, 5); t.Pick(t.Line(-10, 0, 10, 0), 1, 0); }, "距離 : 5.00000\r\n", nullptr},
      {"parallel lines",
       [](Measure& t) {
         // The second line runs from right to left, so opposite directions still count as
         // parallel.
         t.Pick(t.Line(0, 0, 20, 0), 5, 0);
         t.Pick(t.Line(30, 3, 10, 3), 12, 3);
       },
       "距離 : 3.00000\r\n", nullptr},
      {"collinear lines",
       [](Measure& t) {
         // There is a gap of 10 between the segments, yet they count as touching: the distance is
         // taken between the endless lines, and here it is 0.
         t.Pick(t.Line(0, 0, 10, 0), 5, 0);
         t.Pick(t.Line(20, 0, 30, 0), 25, 0);
       },
       "", kTouching},
      {"crossing lines, right half then upper half",
       [](Measure& t) {
         // The lines cross at the origin and the click chooses the half. The picked halves point
         // to 0° and 90°, so the angle is 90 - 0 = 90.
         t.Pick(t.Line(-10, 0, 10, 0), 5, 0);
         t.Pick(t.Line(0, -10, 0, 10), 0, 5);
       },
       "交差角度 : 90.00000ﾟ\r\n", nullptr},
      {"the same lines in the other order",
       [](Measure& t) {
         // The angle runs counterclockwise from the first pick to the second, so it depends on the
         // order: 0 - 90 = -90, brought up by a full turn to 270.
         const std::int32_t a = t.Line(-10, 0, 10, 0);
         t.Pick(t.Line(0, -10, 0, 10), 0, 5);
         t.Pick(a, 5, 0);
       },
       "交差角度 : 270.00000ﾟ\r\n", nullptr},
      {"line and circle",
       [](Measure& t) {
         const std::int32_t c = t.Circle(0, 0, 10);
         t.Pick(t.Line(-30, 20, 30, 20), 0, 20);
         t.Pick(c, 0, 10);
       },
       "距離 : 10.00000\r\n", nullptr},
      {"concentric circles",
       [](Measure& t) {
         t.Pick(t.Circle(0, 0, 5), 5, 0);
         t.Pick(t.Circle(0, 0, 8), 8, 0);
       },
       "距離 : 3.00000\r\n中心間距離 : 0.00000\r\n", nullptr},
      {"all but the same circle",
       [](Measure& t) {
         // These are two entities, but their equal radii and centres only 0.00003 apart make them
         // the same circle to the command. Unlike a second pick of the same entity, this ends the
         // measurement and goes back to step 1.
         t.Pick(t.Circle(0, 0, 10), 10, 0);
         t.Pick(t.Circle(0.00003, 0, 10), -10, 0);
       },
       "", kOtherElement},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Clear();
    Start(kDistance);
    c.picks(*this);
    EXPECT_EQ(LastReport(), c.report);
    EXPECT_EQ(Messages(), c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
    EXPECT_EQ(w->session().step, 1);  // restarted after the result
    EXPECT_EQ(w->prompt(), "距離測定要素１を選択して下さい。");
  }
}

TEST_F(Measure, PickingTheFirstElementAgainWaitsForAnother) {
  const std::int32_t line = Line(0, 0, 20, 0);
  Start(kDistance);
  Pick(line, 5, 0);
  Pick(line, 15, 0);
  EXPECT_EQ(Messages(), std::vector<std::string>{kOtherElement});
  // The command stays at its second step and keeps the first line, so the point picked next is
  // measured against that line.
  EXPECT_EQ(w->session().step, 2);
  Pick(d().AddPoint(true, 5, 4), 5, 4);
  EXPECT_EQ(LastReport(), "距離 : 4.00000\r\n");
}

// A line of 10 and a half circle of radius 5, open: 10 + 5π.
TEST_F(Measure, PerimeterOfAnOpenChain) {
  Line(0, 0, 10, 0);
  // The arc starts at angle π, which is (10, 0), where the line ends, and passes below the axis to
  // (20, 0). The chain is joined there and open at both outer ends.
  Arc(15, 0, 5, kPi, kTwoPi);
  Start(kPerimeter);
  Click(5, 1);
  EXPECT_EQ(LastReport(), "周長 : 25.70796mm\r\n");
  EXPECT_EQ(w->session().step, 1);
}

// The area of a closed contour, picked inside or outside; a half circle bulging out adds its
// half disc; a contour 5000 tall measures whole.
TEST_F(Measure, AreaOfClosedContours) {
  struct Case {
    const char* name;
    std::function<std::int32_t(Measure&)> contour;  // appends it; returns the element to pick
    Point2 click;
    std::string report;
  };
  const Case cases[] = {
      {"square picked inside", [](Measure& t) { return t.Rectangle(0, 0, 10, 10); }, {5, 1}, "面積 : 100.00000mm2\r\n"},
      {"square picked outside", [](Measure& t) { return t.Rectangle(0, 0, 10, 10); }, {5, -1}, "面積 : 100.00000mm2\r\n"},
      {"square with a half circle",
       [](Measure& t) {
         // The arc about (10, 5) leads from (10, 0) to (10, 10) and replaces the right side,
         // bulging out to x = 15. The area is 100 + 25π/2 = 139.26991.
         const std::int32_t first = t.Line(0, 0, 10, 0);
         t.Arc(10, 5, 5, -kHalfPi, kHalfPi);
         t.Line(10, 10, 0, 10);
         t.Line(0, 10, 0, 0);
         return first;
       },
       {5, 1}, "面積 : 139.26991mm2\r\n"},
      {"contour 5000 tall", [](Measure& t) { return t.Rectangle(0, -2500, 10, 2500); }, {5, -2499}, "面積 : 50,000.00000mm2\r\n"},
  };
  // Set once for all cases, so the squares of 10 are measured at the same small scale as the
  // contour 5000 tall.
  w->transform().zoom = 0.02;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Clear();
    const std::int32_t pick = c.contour(*this);
    w->Redraw(false);
    Start(kArea);
    Pick(pick, c.click.x, c.click.y);
    EXPECT_EQ(LastReport(), c.report);
    EXPECT_TRUE(Messages().empty());
  }
}

TEST_F(Measure, AreaAndCentroidRefuseOpenContours) {
  const std::int32_t line = Line(0, 0, 10, 0);
  Line(10, 0, 10, 10);
  for (std::int32_t code : {kArea, kCentroid}) {
    ui.messages.clear();
    // A centroid would append a point, so an unchanged count shows that the refusal left the
    // document alone.
    const std::int32_t count = d().Count();
    Start(code);
    Pick(line, 5, 1);
    EXPECT_EQ(Messages(), std::vector<std::string>{"輪郭が切れています。"});
    EXPECT_TRUE(link.reports.empty());
    EXPECT_EQ(d().Count(), count);
    EXPECT_EQ(w->session().step, 1);
  }
}

// The centroid divides by 0.3333333333, not by an exact third: the square's is stored at
// 4.9999999995, reported as 5.00000, and appended as a point in its own undo group.
TEST_F(Measure, CentroidAppendsAPoint) {
  const std::int32_t first = Rectangle(0, 0, 10, 10);
  const std::int32_t groups = UndoGroups();
  Start(kCentroid);
  Pick(first, 5, -1);
  // The rectangle takes four entities from first on, and the centroid's point is the fifth.
  ASSERT_EQ(d().Count(), first + 5);
  const std::int32_t point = first + 4;
  EXPECT_EQ(d().Header(point).Type(), kEntityPoint);
  // The comparison allows only a few units in the last place, so an exact 5 would fail it: the
  // stored value is 5e-10 lower.
  EXPECT_DOUBLE_EQ(GetPoint(d().Geometry(point)).x, 15 * 0.3333333333);
  EXPECT_DOUBLE_EQ(GetPoint(d().Geometry(point)).y, 15 * 0.3333333333);
  EXPECT_EQ(LastReport(), "重心X : 5.00000\r\n重心Y : 5.00000\r\n");
  EXPECT_EQ(UndoGroups(), groups + 1);
  UndoLastGroup(*w);
  // Undo marks the appended point as erased and keeps its record, so its index can still be read.
  EXPECT_TRUE(d().State(point).Erased());
}

TEST_F(Measure, DuplicatesOfTheCurrentPageAreDeleted) {
  struct Case {
    const char* name;
    std::function<void(Measure&)> elements;
    std::vector<bool> erased;  // by element, in append order
  };
  // Sets the line type on this line's header alone, leaving the current attributes as they are for
  // the lines that follow.
  auto constructionLine = [](Measure& t, double x1, double y1, double x2, double y2) {
    const std::int32_t i = t.Line(x1, y1, x2, y2);
    t.d().Header(i).SetLineType(kLineConstruction);
  };
  // Place, angle and scale are the same for each symbol, so the name alone decides whether two are
  // duplicates.
  auto symbol = [](Measure& t, const char* name) { t.d().AddSymbol(name, true, 10, 10, 0, 1); };
  // Of two equal elements the later one goes, but a line covered by a longer one goes even if it
  // came first: 2 to 5 lies within 0 to 10. A construction line yields to a drawn line, not the
  // other way round. Points 0.00004 apart are equal. Of the arcs, 1 to 2 lies within 0 to π and
  // goes, while 3 to 4 passes π and stays.
  const Case cases[] = {
      {"two identical lines", [](Measure& t) { t.Line(0, 0, 10, 0); t.Line(0, 0, 10, 0); }, {false, true}},
      {"a short line on a longer one", [](Measure& t) { t.Line(2, 0, 5, 0); t.Line(0, 0, 10, 0); }, {true, false}},
      {"a construction line on a drawn one",
       [&](Measure& t) { t.Line(0, 0, 10, 0); constructionLine(t, 2, 0, 8, 0); }, {false, true}},
      {"a drawn line on a construction line",
       [&](Measure& t) { constructionLine(t, 0, 0, 10, 0); t.Line(2, 0, 8, 0); }, {false, false}},
      {"two points", [](Measure& t) { t.d().AddPoint(true, 1, 1); t.d().AddPoint(true, 1, 1.00004); }, {false, true}},
      {"arcs within arcs",
       [](Measure& t) { t.Arc(0, 0, 5, 0, kPi); t.Arc(0, 0, 5, 1, 2); t.Arc(0, 0, 5, 3, 4); }, {false, true, false}},
      {"symbols of different files", [&](Measure& t) { symbol(t, "A.SYM"); symbol(t, "B.SYM"); }, {false, false}},
      {"symbols of one file", [&](Measure& t) { symbol(t, "A.SYM"); symbol(t, "A.SYM"); }, {false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Clear();
    const std::int32_t first = d().Count();
    c.elements(*this);
    // Taken after the elements are appended, so that only groups opened by the command are
    // counted.
    const std::int32_t groups = UndoGroups();
    Start(kDuplicates);
    EXPECT_EQ(w->prompt(), "重複要素を削除しますか ｙ/ｎ");
    w->input().KeyPress('y');
    int deleted = 0;
    for (std::size_t k = 0; k < c.erased.size(); ++k) {
      EXPECT_EQ(d().State(first + static_cast<std::int32_t>(k)).Erased(), c.erased[k]) << k;
      deleted += c.erased[k] ? 1 : 0;
    }
    // Each run ends in exactly one message, whether or not something was deleted. The assertion
    // also guards the accesses to messages[0] below.
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::None);
    if (deleted > 0) {
      EXPECT_EQ(ui.messages[0].text, "重複要素 " + std::to_string(deleted) + " 個を削除しました。");
      // All deletions of a run share one undo group, so a single undo has to bring every element
      // back.
      EXPECT_EQ(UndoGroups(), groups + 1);
      UndoLastGroup(*w);
      for (std::size_t k = 0; k < c.erased.size(); ++k)
        EXPECT_FALSE(d().State(first + static_cast<std::int32_t>(k)).Erased());
    } else {
      EXPECT_EQ(ui.messages[0].text, "このページで重複要素は見つかりませんでした。");
      // A run that finds nothing must not leave an empty group in the journal.
      EXPECT_EQ(UndoGroups(), groups);
    }
  }
}

TEST_F(Measure, AnsweringNoDeletesNothing) {
  Line(0, 0, 10, 0);
  Line(0, 0, 10, 0);
  Start(kDuplicates);
  w->input().KeyPress('n');
  // Index 1 is the later of the two equal lines, the one that a yes would delete.
  EXPECT_FALSE(d().State(1).Erased());
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(w->session().step, 1);
}

TEST(ReportNumbers, GroupedAndTrimmedForms) {
  struct Case {
    double value;
    const char* grouped;
    const char* measure;
  };
  // The grouped form keeps five decimals and separates thousands; the measure form drops trailing
  // zeros and has no separators. The last value rounds to zero at five decimals, and both forms
  // keep its minus sign.
  const Case cases[] = {
      {12.5, "12.50000", "12.5"},
      {1234.5, "1,234.50000", "1234.5"},
      {-1234567.25, "-1,234,567.25000", "-1234567.25"},
      {100, "100.00000", "100"},
      {-0.000001, "-0.00000", "-0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatGroupedNumber(c.value), c.grouped);
    EXPECT_EQ(FormatMeasure(c.value), c.measure);
  }
}

}  // namespace measure_commands_test
}  // namespace orvel
