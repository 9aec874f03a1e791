// The contour offset: the command from the pick to the appended lines and arcs (sides, corner
// arcs, collapsing arcs, refusals and the amount's range), and the list operations NC
// machining and the area commands use (point in contour, reverse, re-start).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "EditingFixture.h"
#include "commands/ContourOffset.h"
#include "commands/ContourOffsetCommand.h"

namespace orvel {
namespace contour_offset_test {

constexpr std::int32_t kContourOffset = 0x70B;

class ContourOffset : public test::EditingCommandTest {
 protected:
  /// Picks the rectangle's bottom edge at (0, clickY), answers the amount, and returns the
  /// indices of what was appended.
  std::vector<std::int32_t> OffsetRectangle(double clickY, double amount) {
    Rectangle(-50, -25, 50, 25);
    return OffsetPicked({0, clickY}, amount);
  }
  /// The contour picked at the click and offset by the amount; what was appended.
  std::vector<std::int32_t> OffsetPicked(Point2 click, double amount) {
    const std::int32_t before = d().Count();
    Start(kContourOffset);
    Click(click.x, click.y);
    EXPECT_EQ(w->prompt(), "オフセット量を入力して下さい");
    Type(amount);
    return Live(before);
  }
  struct Summary {
    int lines = 0, arcs = 0;
    double lineLength = 0;
    double xMin = 1e9, xMax = -1e9, yMin = 1e9, yMax = -1e9;
    std::vector<ArcGeometry> arcList;
  };
  Summary Summarise(const std::vector<std::int32_t>& entities) {
    Summary s;
    for (std::int32_t i : entities) {
      if (d().Header(i).Type() == kEntityLine) {
        const LineGeometry l = GetLine(d().Geometry(i));
        ++s.lines;
        s.lineLength += std::hypot(l.x2 - l.x1, l.y2 - l.y1);
        s.xMin = std::min({s.xMin, l.x1, l.x2});
        s.xMax = std::max({s.xMax, l.x1, l.x2});
        s.yMin = std::min({s.yMin, l.y1, l.y2});
        s.yMax = std::max({s.yMax, l.y1, l.y2});
      } else if (d().Header(i).Type() == kEntityArc) {
        ++s.arcs;
        s.arcList.push_back(GetArc(d().Geometry(i)));
      }
    }
    return s;
  }
};

// Clicked inside, the trace runs counter-clockwise and the offset lies inside: the 100 × 50
// rectangle gives a 90 × 40 one. Clicked outside, it lies outside with four corner arcs.
TEST_F(ContourOffset, TheOffsetLiesOnTheClickedSide) {
  const std::int32_t groups = UndoGroups();
  const Summary in = Summarise(OffsetRectangle(-22, 5));
  EXPECT_EQ(in.lines, 4);
  EXPECT_EQ(in.arcs, 0);
  EXPECT_NEAR(in.lineLength, 2 * (90 + 40), 1e-6);
  EXPECT_NEAR(in.xMin, -45, 1e-6);
  EXPECT_NEAR(in.xMax, 45, 1e-6);
  EXPECT_NEAR(in.yMin, -20, 1e-6);
  EXPECT_NEAR(in.yMax, 20, 1e-6);
  EXPECT_EQ(UndoGroups(), groups + 1);
  EXPECT_EQ(w->session().step, 1);  // restarted

  for (std::int32_t i : Live()) d().State(i).Set(EntityState::kErased, true);
  const Summary out = Summarise(OffsetRectangle(-28, 5));
  EXPECT_EQ(out.lines, 4);
  EXPECT_NEAR(out.lineLength, 2 * (100 + 50), 1e-6);
  EXPECT_NEAR(out.yMin, -30, 1e-6);
  ASSERT_EQ(out.arcs, 4);
  for (const ArcGeometry& a : out.arcList) {
    EXPECT_NEAR(a.r, 5, 1e-9);
    EXPECT_NEAR(std::fabs(a.cx), 50, 1e-9);
    EXPECT_NEAR(std::fabs(a.cy), 25, 1e-9);
    EXPECT_NEAR(a.end - a.start, kHalfPi, 1e-9);
  }
}

// The amount's range: 100 is taken, 100.5 refused (the step waits), a negative amount counts
// as its magnitude, 0 appends nothing and says nothing.
TEST_F(ContourOffset, TheAmountIsCheckedAndRemembered) {
  struct Case {
    double amount;
    bool refused;
    int appended;
    double radius;
  };
  const Case cases[] = {{100, false, 8, 100}, {-5, false, 8, 5}, {0, false, 0, 0}, {100.5, true, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.amount);
    for (std::int32_t i : Live()) d().State(i).Set(EntityState::kErased, true);
    ui.messages.clear();
    const std::int32_t groups = UndoGroups();
    const std::vector<std::int32_t> added = OffsetRectangle(-28, c.amount);
    EXPECT_EQ(static_cast<int>(added.size()), c.appended);
    EXPECT_EQ(UndoGroups(), groups + (c.appended > 0 ? 1 : 0));
    if (c.refused) {
      EXPECT_EQ(Messages(), std::vector<std::string>{"オフセット量が範囲外です"});
      EXPECT_EQ(w->session().step, 5);
      EXPECT_EQ(w->prompt(), "オフセット量を入力して下さい");
      continue;
    }
    EXPECT_TRUE(Messages().empty());
    if (c.appended > 0) {
      EXPECT_EQ(ContourOffsetAmount(*w), std::fabs(c.amount));
    }
    for (const ArcGeometry& a : Summarise(added).arcList) EXPECT_NEAR(a.r, c.radius, 1e-9);
  }
}

// A counter-clockwise corner arc smaller than the offset turns inside out in a later pass;
// the inner offset then has a sharp corner there.
TEST_F(ContourOffset, AnArcSmallerThanTheOffsetCollapsesToACorner) {
  Line(-50, -25, 47, -25);
  Arc(47, -22, 3, -kHalfPi, 0);
  Line(50, -22, 50, 25);
  Line(50, 25, -50, 25);
  Line(-50, 25, -50, -25);
  const Summary s = Summarise(OffsetPicked({0, -22}, 5));
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(s.arcs, 0);
  EXPECT_EQ(s.lines, 4);
  EXPECT_NEAR(s.xMax, 45, 1e-6);
  EXPECT_NEAR(s.yMin, -20, 1e-6);
  EXPECT_NEAR(s.lineLength, 2 * (90 + 40), 1e-6);
}

// A tab narrower than twice the offset vanishes from the inner offset: the loops its walls
// make are cut out. What stays at the tab's foot is the offset of its two corners: arcs of
// radius 5 about (±1, 25) that meet above x = 0, at 25 − √24.
TEST_F(ContourOffset, LoopsOfANarrowTabAreCutOut) {
  Line(-50, -25, 50, -25);
  Line(50, -25, 50, 25);
  Line(50, 25, 1, 25);
  Line(1, 25, 1, 35);
  Line(1, 35, -1, 35);
  Line(-1, 35, -1, 25);
  Line(-1, 25, -50, 25);
  Line(-50, 25, -50, -25);
  const Summary s = Summarise(OffsetPicked({0, -22}, 5));
  EXPECT_TRUE(Messages().empty());
  EXPECT_NEAR(s.yMax, 20, 1e-6);
  EXPECT_NEAR(s.xMin, -45, 1e-6);
  EXPECT_NEAR(s.lineLength, 90 + 40 + 40 + 2 * 44, 1e-6);
  ASSERT_EQ(s.arcs, 2);
  for (const ArcGeometry& a : s.arcList) {
    EXPECT_NEAR(a.r, 5, 1e-9);
    EXPECT_NEAR(std::fabs(a.cx), 1, 1e-9);
    EXPECT_NEAR(a.cy, 25, 1e-9);
    const double inner = a.cx > 0 ? a.start : a.end;
    EXPECT_NEAR(a.cx + 5 * std::cos(inner), 0, 1e-9);
    EXPECT_NEAR(a.cy + 5 * std::sin(inner), 25 - std::sqrt(24.0), 1e-9);
  }
}

TEST_F(ContourOffset, RefusedContoursAppendNothing) {
  struct Case {
    const char* name;
    std::vector<std::array<double, 4>> lines;
    Point2 click;
    const char* message;
  };
  const Case cases[] = {
      {"crossing itself", {{0, 0, 40, 30}, {40, 30, 40, 0}, {40, 0, 0, 30}, {0, 30, 0, 0}}, {-2, 15}, "輪郭が交差しています"},
      {"open", {{0, 0, 40, 0}, {40, 0, 40, 30}}, {20, 2}, "輪郭が切れています"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (std::int32_t i : Live()) d().State(i).Set(EntityState::kErased, true);
    ui.messages.clear();
    for (const auto& l : c.lines) Line(l[0], l[1], l[2], l[3]);
    const std::int32_t before = d().Count();
    const std::int32_t groups = UndoGroups();
    Start(kContourOffset);
    Click(c.click.x, c.click.y);
    if (w->session().step == 5) Type(5);
    EXPECT_EQ(Messages(), std::vector<std::string>{c.message});
    EXPECT_EQ(d().Count(), before);
    EXPECT_EQ(UndoGroups(), groups);
    EXPECT_EQ(w->session().step, 1);
  }
}

TEST_F(ContourOffset, EscDuringABranchChoiceRestarts) {
  Line(0, 0, 20, 0);
  Line(20, 0, 20, 10);
  Line(20, 0, 20, -10);
  Start(kContourOffset);
  Click(10, 1);
  ASSERT_EQ(Tracing().state, kTraceChoosing);
  Key(InputKey::Escape);
  EXPECT_EQ(w->session().step, 1);
  EXPECT_EQ(w->prompt(), "輪郭オフセット要素を選択して下さい");
}

ContourList Square(double x0, double y0, double side) {
  ContourList l;
  l.Append(LineSegment({x0, y0}, {x0 + side, y0}));
  l.Append(LineSegment({x0 + side, y0}, {x0 + side, y0 + side}));
  l.Append(LineSegment({x0 + side, y0 + side}, {x0, y0 + side}));
  l.Append(LineSegment({x0, y0 + side}, {x0, y0}));
  return l;
}

// The ray reaches past the contour's top whatever its height: a point at the foot of a
// contour 5000 tall is inside it.
TEST(ContourListOperations, PointInContourCountsCrossingsOfARayThatLeavesIt) {
  struct Case {
    const char* name;
    ContourList list;
    Point2 p;
    bool inside;
  };
  ContourList tall;
  tall.Append(LineSegment({0, 0}, {10, 0}));
  tall.Append(LineSegment({10, 0}, {10, 5000}));
  tall.Append(LineSegment({10, 5000}, {0, 5000}));
  tall.Append(LineSegment({0, 5000}, {0, 0}));
  ContourList disc;
  disc.Append(ArcSegment(kSegmentCcwArc, {0, 0}, 10, 0, kPi));
  disc.Append(ArcSegment(kSegmentCcwArc, {0, 0}, 10, kPi, kTwoPi));
  const Case cases[] = {
      {"inside a square", Square(0, 0, 10), {3, 4}, true},
      {"beside a square", Square(0, 0, 10), {13, 4}, false},
      {"far below a square", Square(0, 5000, 10), {3, 0}, false},
      {"at the foot of a tall contour", tall, {5, 1}, true},
      {"inside a disc", disc, {2, -3}, true},
      {"outside a disc", disc, {12, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PointInContourList(c.list, c.p.x, c.p.y), c.inside);
  }
}

TEST(ContourListOperations, ReverseTwiceRestoresTheList) {
  ContourList l = Square(0, 0, 10);
  l.Append(ArcSegment(kSegmentCwArc, {5, 5}, 2, 0.5, 2));
  ContourList r = l;
  ReverseContourList(r);
  EXPECT_EQ(r[0].kind, kSegmentCcwArc);
  EXPECT_EQ(TravelStart(r[1]), (Point2{0, 0}));
  ReverseContourList(r);
  for (int i = 0; i < l.Count(); ++i) EXPECT_EQ(r[i], l[i]);
}

// Re-started at a point of its first line, the list grows by one and ends where it starts.
TEST(ContourListOperations, SetStartSplitsTheFirstSegmentThere) {
  ContourList l = Square(0, 0, 10);
  ASSERT_TRUE(SetContourListStart(l, 4, 0.5));
  ASSERT_EQ(l.Count(), 5);
  EXPECT_EQ(ContourListStartPoint(l), (Point2{4, 0}));
  EXPECT_EQ(TravelEnd(l[4]), (Point2{4, 0}));
  EXPECT_EQ(TravelStart(l[4]), (Point2{0, 0}));

  ContourList arcs;
  arcs.Append(ArcSegment(kSegmentCwArc, {0, 0}, 10, 0, kPi));
  ASSERT_TRUE(SetContourListStart(arcs, 0, 20));
  EXPECT_NEAR(ContourListStartPoint(arcs).x, 0, 1e-9);
  EXPECT_NEAR(ContourListStartPoint(arcs).y, 10, 1e-9);
  EXPECT_NEAR(TravelEnd(arcs[1]).y, 10, 1e-9);
}

// An arc split where its span runs on past a whole turn (angle2 above 2π) keeps both its pieces
// within the arc: the split angle is the point's direction taken into the span, down by 2π or
// up by 2π. Split at its angle as seen, a point seen below angle1 would give one piece a span of
// more than a whole turn and the other a negative one.
TEST(ContourListOperations, SetStartKeepsBothPiecesOfAnArcWithinItsSpan) {
  struct Case {
    const char* name;
    double from, to;  // the arc's angles
    double at;        // the direction of the point
  };
  const Case cases[] = {
      {"span past 2π, point beyond 0", 3, 3 + 5.2, 0.6},
      {"span past 2π, point before 2π", 3, 3 + 5.2, 5.5},
      {"negative first angle, point above the second", -2, 1, 5.0},
      {"within one turn", 0.5, 3, 2},
  };
  for (const Case& c : cases) {
    for (const int kind : {kSegmentCwArc, kSegmentCcwArc}) {
      SCOPED_TRACE(std::string(c.name) + (kind == kSegmentCwArc ? ", clockwise" : ", counter-clockwise"));
      ContourList l;
      l.Append(ArcSegment(kind, {0, 0}, 10, c.from, c.to));
      ASSERT_TRUE(SetContourListStart(l, 20 * std::cos(c.at), 20 * std::sin(c.at)));
      ASSERT_EQ(l.Count(), 2);
      // The pieces share the point, and their turns add up to the arc's.
      const Point2 p{10 * std::cos(c.at), 10 * std::sin(c.at)};
      EXPECT_NEAR(Distance(ContourListStartPoint(l), p), 0, 1e-9);
      EXPECT_NEAR(Distance(TravelEnd(l[1]), p), 0, 1e-9);
      for (const int i : {0, 1}) {
        EXPECT_GT(l[i].v[4] - l[i].v[3], 0);
        EXPECT_LT(l[i].v[4] - l[i].v[3], c.to - c.from);
      }
      EXPECT_NEAR((l[0].v[4] - l[0].v[3]) + (l[1].v[4] - l[1].v[3]), c.to - c.from, 1e-9);
    }
  }
}

// The crossing tests take one of the two points where a line meets an arc's circle, by the
// arc's travel: here only the point left of x = 0 lies on the line.
TEST(ContourListOperations, LoopEndsAreFoundByTheArcsTravel) {
  struct Case {
    const char* name;
    bool arcFirst;
    int kind;
    int loopEnd;
  };
  const Case cases[] = {
      {"clockwise arc, then the line", true, kSegmentCwArc, 0},
      {"counter-clockwise arc, then the line", true, kSegmentCcwArc, 2},
      {"the line, then a clockwise arc", false, kSegmentCwArc, 2},
      {"the line, then a counter-clockwise arc", false, kSegmentCcwArc, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ContourSegment arc = ArcSegment(c.kind, {0, 0}, 10, 0, kPi);
    const ContourSegment line = LineSegment({-20, 5}, {0, 5});
    ContourList l;
    l.Append(c.arcFirst ? arc : line);
    l.Append(LineSegment({50, 50}, {60, 50}));
    l.Append(c.arcFirst ? line : arc);
    EXPECT_EQ(FindContourLoopEnd(l, 0), c.loopEnd);
  }
}

// Degenerate segments are dropped wherever they stand, and the walk steps back so that the
// new neighbours are joined at their crossing.
TEST(ContourListOperations, JoinsDropDegenerateSegmentsAndJoinTheirNeighbours) {
  struct Case {
    const char* name;
    std::array<std::array<double, 4>, 3> lines;
    Point2 join;  // where the two that stay meet
  };
  const Case cases[] = {
      {"degenerate in the middle", {{{0, 0, 10, 0}, {10, 0, 10, 0.00001}, {10.5, -5, 10.5, 10}}}, {10.5, 0}},
      {"degenerate first", {{{0, 0.00001, 0, 0}, {0, 0, 10, 0}, {10, -1, 10, 10}}}, {10, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ContourList l;
    for (const auto& v : c.lines) l.Append(LineSegment({v[0], v[1]}, {v[2], v[3]}));
    ASSERT_TRUE(ConnectOffsetSegments(l));
    ASSERT_EQ(l.Count(), 2);
    EXPECT_EQ(TravelEnd(l[0]), c.join);
    EXPECT_EQ(TravelStart(l[1]), c.join);
  }
}

// Every pass moves a circle made of two half arcs by its step: the arcs' radius changes by
// the whole distance, to the left of the travel.
TEST(ContourListOperations, OffsetChangesTheRadiusOfArcsByTheDistance) {
  struct Case {
    int kind;
    double d;
    double radius;
  };
  const Case cases[] = {{kSegmentCcwArc, 5, 15}, {kSegmentCwArc, 5, 25}, {kSegmentCcwArc, 10.5, 9.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.d);
    ContourList l;
    l.Append(ArcSegment(c.kind, {0, 0}, 20, 0, kPi));
    l.Append(ArcSegment(c.kind, {0, 0}, 20, kPi, kTwoPi));
    ASSERT_TRUE(OffsetContourList(l, c.d));
    ASSERT_EQ(l.Count(), 2);
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(l[i].kind, c.kind);
      EXPECT_NEAR(l[i].Radius(), c.radius, 1e-9);
    }
  }
}

}  // namespace contour_offset_test
}  // namespace orvel
