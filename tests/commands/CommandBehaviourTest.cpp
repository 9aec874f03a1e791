// The drawing commands on a headless window where an event script cannot reach: refused and
// abandoned commands leave no trace, the entity limit, the local origin, pages, what is drawn
// on screen (highlights, labels, the line being moved) and the three-element search.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "CommandTest.h"
#include "document/EntityRender.h"

namespace orvel {
namespace command_behaviour_test {

using test::CommandTest;

// One event of a scripted sequence.
struct Step {
  enum Kind { Code, PairAt, Value, PickAt, Key } kind;
  double a = 0, b = 0;
  std::int32_t entity = -1;
  CommandEventKind event = kEventTyped;
};
Step Cmd(std::int32_t code) { return {Step::Code, 0, 0, code}; }
Step At(double x, double y, CommandEventKind event = kEventTyped) { return {Step::PairAt, x, y, -1, event}; }
Step Val(double v) { return {Step::Value, v}; }
Step PickOf(std::int32_t i, double x, double y) { return {Step::PickAt, x, y, i}; }
Step KeyEvent(CommandEventKind e) { return {Step::Key, 0, 0, -1, e}; }

class Commands : public CommandTest {
 protected:
  void Play(const std::vector<Step>& steps) {
    for (const Step& s : steps) {
      switch (s.kind) {
        case Step::Code: Start(s.entity); break;
        case Step::PairAt: Pair(s.a, s.b, s.event); break;
        case Step::Value: Number(s.a); break;
        case Step::PickAt: Pick(s.entity, s.a, s.b); break;
        case Step::Key: Event(s.event); break;
      }
    }
  }
};

// A refused value or an abandoned command leaves the drawing and the journal as they were:
// no half-made entity, no empty undo group.
TEST_F(Commands, RefusedOrAbandonedCommandsLeaveNoTrace) {
  // Entities 0-3: two crossing lines, a parallel line, a circle; 4: an ellipse.
  Line(0, 0, 40, 0);
  Line(0, -20, 0, 20);
  Line(0, 10, 40, 10);
  d().AddCircle(true, 80, 0, 10);
  d().AddEllipse(true, {80, 50, 0, 20, 10, 0, 6.283185307179586});
  const std::int32_t count = d().Count();
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"two-point line onto its start", {Cmd(0x100), At(1, 1), At(1.00005, 1)}},
      {"rectangle abandoned", {Cmd(0x102), At(1, 1)}},
      {"centre-line length refused", {Cmd(0x103), Val(0.5), Val(20000)}},
      {"circle centre lines, factor refused", {Cmd(0x104), Val(11)}},
      {"move end abandoned", {Cmd(0x10D), PickOf(0, 30, 0)}},
      {"move end onto the fixed end", {Cmd(0x10D), PickOf(0, 30, 0), At(0, 0)}},
      {"relative angle refused", {Cmd(0x106), PickOf(0, 5, 0), Val(91)}},
      {"middle line of parallels", {Cmd(0x10A), PickOf(0, 5, 0), PickOf(2, 5, 10)}},
      {"curve of two points", {Cmd(0x10B), At(0, 0), At(5, 5), KeyEvent(kEventEnd)}},
      {"tangent line inside a circle", {Cmd(0x109), PickOf(3, 90, 0), At(82, 0, kEventIntersection)}},
      {"circle below 0.01", {Cmd(0x200), At(0, 0), Val(0.005)}},
      {"tangent circle of parallels", {Cmd(0x201), PickOf(0, 5, 0), PickOf(2, 5, 10), Val(5)}},
      {"tangent circle markers abandoned", {Cmd(0x201), PickOf(0, 5, 0), PickOf(1, 0, 5), Val(5)}},
      {"three parallel lines", {Cmd(0x202), PickOf(0, 5, 0), PickOf(2, 5, 10), PickOf(0, 9, 0)}},
      {"three-point circle, collinear", {Cmd(0x203), At(0, 0), At(1, 0), At(2, 0)}},
      {"two-point arc, radius below half the chord", {Cmd(0x204), At(0, 0), At(10, 0), Val(4.9)}},
      {"ellipse diameter refused", {Cmd(0x206), At(0, 0), Val(0.01)}},
      {"ellipse angle refused", {Cmd(0x207), PickOf(4, 80, 50), Val(180)}},
      {"ellipse divisions refused", {Cmd(0x208), PickOf(4, 80, 50), Val(9)}},
      {"circle to arc, no span", {Cmd(0x20A), PickOf(3, 90, 0), Val(0), Val(0)}},
      {"intersection of parallels", {Cmd(0x002), PickOf(0, 5, 0), PickOf(2, 5, 10)}},
      {"division count refused", {Cmd(0x004), PickOf(0, 5, 0), Val(101)}},
      {"relative point, zero offset", {Cmd(0x001), PickOf(0, 1, 0), At(0, 0)}},
      {"points kept on no", {Cmd(0x005), KeyEvent(kEventNo)}},
  };
  for (const Case& c : cases) {
    Play(c.steps);
    Start(0x100);  // the user moves on to another command
    EXPECT_EQ(d().Count(), count) << c.name;
    EXPECT_EQ(TheUndoLog().undoGroups, 0) << c.name;
    EXPECT_EQ(TheUndoLog().undoCount, 0) << c.name;
    for (std::int32_t i = 0; i < count; ++i) EXPECT_FALSE(d().State(i).Erased()) << c.name;
    EXPECT_EQ(GetLine(d().Geometry(0)).x2, 40.0) << c.name;
  }
}

// Converting an ellipse needs a slot for every line: without them the ellipse stays, nothing
// is logged and the count step waits for a smaller count.
TEST_F(Commands, EllipseToLinesWithoutRoomKeepsTheEllipse) {
  while (d().Count() < Limit() - 11) Line(0, 0, 1, 1);
  const std::int32_t ellipse = d().AddEllipse(true, {0, 0, 0, 20, 10, 0, 6.283185307179586});
  Start(0x208);
  Pick(ellipse, 0, 0);
  Number(12);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, kCapacityExceededText);
  EXPECT_FALSE(d().State(ellipse).Erased());
  EXPECT_EQ(d().Count(), ellipse + 1);
  EXPECT_EQ(UndoGroups(), 0);
  EXPECT_EQ(w->prompt(), "分割数を入力して下さい。");
  Number(10);
  EXPECT_TRUE(d().State(ellipse).Erased());
  EXPECT_EQ(d().Count(), ellipse + 11);
  EXPECT_EQ(UndoGroups(), 2);
}

// A command that appends many entities in one operation says once that the drawing is full:
// dividing a circle into 100 points with room for 5 showed the capacity message 95 times.
TEST_F(Commands, DivisionPointsPastTheLimitSayItOnceAndKeepWhatFits) {
  const std::int32_t circle = d().AddCircle(true, 0, 0, 10);
  while (d().Count() < Limit() - 5) Line(0, 0, 1, 1);
  Start(0x004);
  Pick(circle, 10, 0);
  Number(100);
  EXPECT_EQ(d().Count(), Limit());
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, kCapacityExceededText);
  EXPECT_EQ(ui.beeps, 1);
  EXPECT_EQ(UndoGroups(), 1);  // the five points that fitted, as one step
}

TEST_F(Commands, ACurveAtTheLimitIsNotWrittenAndKeepsItsPoints) {
  while (d().Count() < Limit() - 1) Line(0, 0, 1, 1);
  Start(0x10B);
  for (int i = 0; i < 9; ++i) Pair(i, i % 2);
  Event(kEventEnd);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, kCapacityExceededText);
  EXPECT_EQ(d().Count(), Limit() - 1);
  EXPECT_EQ(UndoGroups(), 0);
  EXPECT_EQ(w->pointInputList().Count(), 9);
  EXPECT_EQ(w->prompt(), "曲線座標[10]を入力して下さい。");
  // One point less fits into the one free slot.
  Event(kEventBackspace);
  Event(kEventEnd);
  EXPECT_EQ(d().Count(), Limit());
  EXPECT_EQ(d().Header(Limit() - 1).ChainCount(), 8);
  EXPECT_EQ(UndoGroups(), 1);
}

TEST_F(Commands, CurveToLinesStopsAtTheLimitKeepingTheCurve) {
  while (d().Count() < Limit() - 6) Line(0, 0, 1, 1);
  Start(0x10B);
  Pair(0, 0);
  Pair(10, 10);
  Pair(20, 0);
  Event(kEventEnd);
  const std::int32_t curve = d().Count() - 1;
  const std::int32_t groups = UndoGroups();
  Start(0x10C);
  Pick(curve, 10, 10);
  Number(10);
  EXPECT_EQ(d().Count(), Limit());
  EXPECT_FALSE(d().State(curve).Erased());
  EXPECT_EQ(UndoGroups(), groups + 1);
  EXPECT_EQ(GetLine(d().Geometry(curve + 1)).x1, 0);
}

// A relative offset typed while a local origin is active is the pair as typed.
TEST_F(Commands, ARelativeOffsetIgnoresTheLocalOrigin) {
  const std::int32_t line = Line(0, 0, 20, 0);
  d().Origin() = {true, 100, 50};
  Start(0x001);
  Pick(line, 19, 0);
  // The value input hands over the pair with the origin added.
  Pair(105, 47);
  const PointGeometry p = GetPoint(d().Geometry(d().Count() - 1));
  EXPECT_EQ(p.x, 25);
  EXPECT_EQ(p.y, -3);
}

TEST_F(Commands, DeletingAllPointsTouchesOnlyTheCurrentPage) {
  d().AddPoint(true, 0, 0);
  d().AddPoint(true, 5, 0);
  d().InitPage(1);
  const std::int32_t other = d().AddPoint(true, 10, 0);
  d().SetCurrentPage(0);
  Start(0x005);
  Event(kEventYes);
  EXPECT_TRUE(d().State(0).Erased());
  EXPECT_TRUE(d().State(1).Erased());
  EXPECT_FALSE(d().State(other).Erased());
  EXPECT_EQ(headless->PenAt(5, 0), kPenScreen);
  UndoLastGroup(*w);
  EXPECT_FALSE(d().State(0).Erased());
  EXPECT_FALSE(d().State(1).Erased());
}

TEST_F(Commands, HighlightedPointsShowInTheSelectionColourUntilTheRedraw) {
  d().AddPoint(true, 0, 0);
  EXPECT_EQ(headless->PenAt(0, 0), 5);
  Start(0x006);
  Event(kEventYes);
  EXPECT_EQ(headless->PenAt(0, 0), kPenTrap);
  EXPECT_EQ(UndoGroups(), 0);
  w->Redraw(true);
  EXPECT_EQ(headless->PenAt(0, 0), 5);
}

int TextOuts(const RecordingCanvas& c, const std::string& text) {
  return static_cast<int>(std::count_if(c.Calls().begin(), c.Calls().end(), [&](const std::string& s) {
    return s.rfind("TextOut(", 0) == 0 && s.size() > text.size() &&
           s.compare(s.size() - text.size() - 2, text.size() + 2, "," + text + ")") == 0;
  }));
}

// The curve's points are numbered as they come; Backspace erases the last number; a full
// redraw numbers the listed points again, and starting another command empties the list.
TEST_F(Commands, CurvePointLabelsFollowThePointInputList) {
  Start(0x10B);
  Pair(0, 0);
  Pair(10, 5);
  Pair(20, 0);
  EXPECT_EQ(TextOuts(headless->canvas, "3"), 1);
  Event(kEventBackspace);
  EXPECT_EQ(TextOuts(headless->canvas, "3"), 2);  // drawn again in the screen colour
  EXPECT_EQ(w->pointInputList().Count(), 2);
  headless->offscreen.ClearCalls();
  w->Redraw(false);
  EXPECT_EQ(TextOuts(headless->offscreen, "1"), 1);
  EXPECT_EQ(TextOuts(headless->offscreen, "2"), 1);
  EXPECT_EQ(TextOuts(headless->offscreen, "3"), 0);
  Start(0x100);
  EXPECT_TRUE(w->pointInputList().Empty());
}

// The line whose end is being moved is off the screen until the move; when the command starts
// again before, the line comes back unchanged, also after a refused pick of the new end.
TEST_F(Commands, AnInterruptedEndMoveShowsTheLineAgain) {
  const std::int32_t line = Line(0, 0, 40, 0);
  const std::int32_t other = Line(0, 20, 40, 20);
  EXPECT_EQ(headless->PenAt(20, 0), 5);
  Start(0x10D);
  Pick(line, 35, 0);
  EXPECT_EQ(headless->PenAt(20, 0), kPenScreen);
  // The other line's end lies on the fixed end: refused.
  d().AddLine(true, 0, 0, 10, 20);
  Pick(d().Count() - 1, 1, 2);
  EXPECT_EQ(ui.beeps, 1);
  Start(0x100);
  EXPECT_EQ(headless->PenAt(20, 0), 5);
  EXPECT_EQ(GetLine(d().Geometry(line)).x2, 40);
  EXPECT_EQ(headless->PenAt(20, 20), 5);
  EXPECT_EQ(other, 1);
}

// The Newton search returns circles that touch all three elements, each once, and never the
// circle of an element itself.
TEST_F(Commands, TheThreeElementSearchFindsOnlyTouchingCircles) {
  struct Case {
    const char* name;
    std::vector<std::int32_t> (*make)(Drawing&);
    int atLeast;
  };
  const Case cases[] = {
      {"three circles",
       [](Drawing& d) {
         return std::vector<std::int32_t>{d.AddCircle(true, 0, 0, 1), d.AddCircle(true, 4, 0, 1),
                                          d.AddCircle(true, 2, 3, 1)};
       },
       2},
      {"a circle between two lines",
       [](Drawing& d) {
         return std::vector<std::int32_t>{d.AddCircle(true, 0, 0, 5), d.AddLine(true, -40, 5, 40, 5),
                                          d.AddLine(true, -40, -5, 40, -5)};
       },
       2},
      {"a point, a line and a circle",
       [](Drawing& d) {
         return std::vector<std::int32_t>{d.AddPoint(true, 0, 8), d.AddLine(true, -40, 0, 40, 0),
                                          d.AddCircle(true, 15, 5, 3)};
       },
       1},
  };
  for (const Case& c : cases) {
    const std::vector<std::int32_t> e = c.make(d());
    Start(0x202);
    for (std::int32_t i : e) Pick(i, 0, 0);
    const Picker& p = w->picker();
    ASSERT_GE(p.TempMarkerCount(), c.atLeast) << c.name;
    for (int k = 0; k < p.TempMarkerCount(); ++k) {
      const TempMarker& m = p.TempMarkerAt(k);
      const Point2 centre{m.v[0], m.v[1]};
      const double r = m.v[2];
      EXPECT_GT(r, 0) << c.name;
      for (std::int32_t i : e) {
        const int kind = d().Header(i).Type();
        if (kind == kEntityLine) {
          const LineGeometry l = GetLine(d().Geometry(i));
          EXPECT_NEAR(std::fabs(DistanceToLine({l.x1, l.y1}, {l.x2, l.y2}, centre)), r, 1e-3) << c.name;
        } else {
          const double own = kind == kEntityPoint ? 0 : GetArc(d().Geometry(i)).r;
          const Point2 q = kind == kEntityPoint ? Point2{GetPoint(d().Geometry(i)).x, GetPoint(d().Geometry(i)).y}
                                                : Point2{GetArc(d().Geometry(i)).cx, GetArc(d().Geometry(i)).cy};
          const double dist = Distance(centre, q);
          EXPECT_LT(std::min(std::fabs(dist - (r + own)), std::fabs(dist - std::fabs(r - own))), 1e-3)
              << c.name;
          EXPECT_FALSE(std::fabs(dist) < 0.005 && std::fabs(r - own) < 0.005) << c.name << ": itself";
        }
      }
      for (int j = 0; j < k; ++j) {
        const TempMarker& o = p.TempMarkerAt(j);
        EXPECT_FALSE(std::fabs(o.v[0] - m.v[0]) < 0.005 && std::fabs(o.v[1] - m.v[1]) < 0.005 &&
                     std::fabs(o.v[2] - m.v[2]) < 0.005)
            << c.name << ": twice";
      }
    }
    Start(0x100);
    for (std::int32_t i : e) d().State(i).Set(EntityState::kErased, true);
  }
}

}  // namespace command_behaviour_test
}  // namespace orvel
