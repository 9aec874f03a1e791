// The contour search: direction by the clicked side (and reversed in a right-turn CAM run),
// closing, open ends and gaps, branch choice by click and by Esc, the limits of the list and
// of the candidate table, what never joins a chain, leader notes on traced lines, a trace that
// follows the drawing out of the view, and the 52-byte segment record.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <utility>

#include "ContourFixture.h"

namespace orvel {
namespace contour_trace_test {

using test::ContourWindowTest;

class ContourSearch : public ContourWindowTest {};

Point2 Start(const ContourSegment& s) { return TravelStart(s); }

void ExpectNear(Point2 p, Point2 q) {
  EXPECT_NEAR(p.x, q.x, 1e-9);
  EXPECT_NEAR(p.y, q.y, 1e-9);
}

// A rectangle picked on its bottom edge: a click inside runs it counter-clockwise, below it
// clockwise; a CUT or MILL run with the right-turn switch reverses both.
TEST_F(ContourSearch, ClickedSideAndTurnSwitchFixTheDirection) {
  struct Case {
    const char* name;
    double clickY;
    int camMode;
    bool turnLeft;
    bool counterClockwise;
  };
  const Case cases[] = {
      {"inside", 10, 0, true, true},         {"below", -10, 0, true, false},
      {"on the line", 0, 0, true, true},     {"inside, right turn", 10, 1, false, false},
      {"below, right turn", -10, 2, false, true}, {"right turn outside a run", 10, 0, false, true},
      {"left turn in a run", 10, 1, true, true},
  };
  const std::int32_t bottom = Rectangle(0, 0, 60, 30);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    link.camMode = c.camMode;
    link.turnLeft = c.turnLeft;
    ASSERT_EQ(Trace(bottom, 30, c.clickY), 1);
    EXPECT_EQ(Tracing().state, kTraceIdle);
    EXPECT_EQ(Tracing().result, kTraceClosed);
    ASSERT_EQ(List().Count(), 4);
    const std::array<Point2, 4> ccw{{{0, 0}, {60, 0}, {60, 30}, {0, 30}}};
    const std::array<Point2, 4> cw{{{60, 0}, {0, 0}, {0, 30}, {60, 30}}};
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(List()[i].kind, kSegmentLine);
      ExpectNear(Start(List()[i]), c.counterClockwise ? ccw[i] : cw[i]);
    }
    EXPECT_EQ(List()[0].entity, bottom);
  }
}

TEST_F(ContourSearch, AnArcRunsCounterClockwiseFromInsideAndClockwiseFromOutside) {
  struct Case {
    const char* name;
    double clickX;
    bool turnLeft;
    int kind;
  };
  const Case cases[] = {
      {"inside", 3, true, kSegmentCcwArc},
      {"outside", 20, true, kSegmentCwArc},
      {"inside, right turn", 3, false, kSegmentCwArc},
      {"outside, right turn", 20, false, kSegmentCcwArc},
  };
  const std::int32_t arc = Arc(0, 0, 10, 0, kHalfPi);
  link.camMode = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    link.turnLeft = c.turnLeft;
    ASSERT_EQ(Trace(arc, c.clickX, 3), 1);
    ASSERT_EQ(List().Count(), 1);
    EXPECT_EQ(List()[0].kind, c.kind);
    // The arc keeps its own geometry; only the kind tells the travel.
    EXPECT_EQ(List()[0].v, (std::array<double, 5>{0, 0, 10, 0, kHalfPi}));
    EXPECT_EQ(Tracing().result, kTraceOpen);
  }
}

TEST_F(ContourSearch, RefusedPicksLeaveTheListAsItWas) {
  const std::int32_t line = Line(0, 0, 10, 0);
  ASSERT_EQ(Trace(line, 5, 1), 1);
  const ContourSegment before = List()[0];
  const std::int32_t circle = Circle(40, 0, 5);
  const std::int32_t arc = Arc(0, 30, 10, 0, kPi);
  EXPECT_EQ(SeekContour(*w, circle, 40, 2, false), -1);
  EXPECT_TRUE(ui.messages.empty());
  // A click on the arc's circumference cannot tell the side.
  EXPECT_EQ(SeekContour(*w, arc, 10.00004, 30, false), 0);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, kClickOnArcText);
  EXPECT_EQ(ui.beeps, 1);
  ASSERT_EQ(List().Count(), 1);
  EXPECT_EQ(List()[0], before);
  EXPECT_EQ(d().State(arc).ContourMark(), 0);
}

// Two ends connect when |dx| + |dy| lies below 0.0001; from 0.0001 to 0.0005 the element is
// taken but not appended; from 0.0005 on it is not found. The last cases straddle a cell of
// the end index (0.001 wide) in x and in y.
TEST_F(ContourSearch, GapsEndTheChainOpen) {
  struct Case {
    const char* name;
    Point2 end;   // where the first line, from (0, 0), ends
    Point2 from;  // where the second line starts
    int segments;
  };
  const Case cases[] = {
      {"touching", {10, 0}, {10, 0}, 2},
      {"0.00009 apart", {10, 0}, {10.00005, 0.00004}, 2},
      {"0.0003 apart", {10, 0}, {10.0002, 0.0001}, 1},
      {"0.0006 apart", {10, 0}, {10.0006, 0}, 1},
      {"across a cell in x", {9.99998, 0}, {10.00002, 0}, 2},
      {"across a cell in y", {10, 0.00002}, {10, -0.00002}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::int32_t first = Line(0, 0, c.end.x, c.end.y);
    const std::int32_t second = Line(c.from.x, c.from.y, 10, 20);
    ASSERT_EQ(Trace(first, 5, 5), 1);
    EXPECT_EQ(Tracing().result, kTraceOpen);
    EXPECT_EQ(List().Count(), c.segments);
    d().State(first).Set(EntityState::kErased, true);
    d().State(second).Set(EntityState::kErased, true);
  }
}

// The chain closes as soon as its end comes back to the start, whatever continues there.
TEST_F(ContourSearch, CoincidentStartClosesEvenWithFurtherElements) {
  const std::int32_t first = Line(0, 0, 20, 0);
  Line(20, 0, 10, 15);
  Line(10, 15, 0.00005, 0.00005);
  Line(0, 0, -20, -5);  // continues from the start point
  ASSERT_EQ(Trace(first, 10, 3), 1);
  EXPECT_EQ(Tracing().result, kTraceClosed);
  EXPECT_EQ(List().Count(), 3);
}

// A tail running into a loop: both loop ends are offered at the junction; going round the
// chosen way, the walk finds the other taken and ends open instead of going round again.
TEST_F(ContourSearch, AChainRunningIntoALoopEnds) {
  const std::int32_t tail = Line(-20, 0, 0, 0);
  Line(0, 0, 10, 10);
  Line(10, 10, 20, 0);
  Line(20, 0, 0, 0);
  ASSERT_EQ(Trace(tail, -10, 1), 1);
  ASSERT_EQ(Tracing().state, kTraceChoosing);
  w->session().cursorPoint = {5, 6};
  EXPECT_TRUE(PickContourDirection(*w));
  EXPECT_EQ(Tracing().state, kTraceIdle);
  EXPECT_EQ(Tracing().result, kTraceOpen);
  EXPECT_EQ(List().Count(), 3);
}

TEST_F(ContourSearch, ElementsThatCannotJoinAreLeftOut) {
  const std::int32_t first = Line(0, 0, 10, 0);
  const std::int32_t erased = Line(10, 0, 10, -10);
  d().State(erased).Set(EntityState::kErased, true);
  Circle(20, 0, 10);
  EllipseGeometry e{15, 0, 0, 5, 3, 0, kTwoPi};
  d().AddEllipse(true, e);
  Line(300, 0, 400, 0);  // outside the view, starting nowhere near
  ASSERT_EQ(Trace(first, 5, 1), 1);
  EXPECT_EQ(Tracing().result, kTraceOpen);
  EXPECT_EQ(List().Count(), 1);
}

TEST_F(ContourSearch, AChainStartedOnAnotherPageFollowsThatPage) {
  d().InitPage(3);
  const std::int32_t a = Line(0, 0, 10, 0);
  const std::int32_t b = Line(10, 0, 10, 10);
  d().SetCurrentPage(0);
  Line(10, 0, 20, 0);  // page 0, at the same end
  w->Redraw(false);
  ASSERT_TRUE(d().State(b).Has(EntityState::kDrawn));
  ASSERT_EQ(Trace(a, 5, 1), 1);
  ASSERT_EQ(List().Count(), 2);
  EXPECT_EQ(List()[1].entity, b);
}

// The trace follows the drawing, not the view: a closed rectangle reaching out of the window,
// or with a side appended and not drawn yet, traces closed at any zoom, and a leader note on a
// side out of the view is its reference all the same. It took only what the last draw showed,
// so that a rectangle 80 mm tall was open at zoom 1 and closed at zoom 0.8. Notes hidden by
// the notes switch still take no part.
TEST_F(ContourSearch, AContourTracesTheDrawingWhateverTheViewShows) {
  const std::int32_t first = Rectangle(0, 0, 50, 400);
  d().AddLine(false, 0, 400, -20, 420);  // a spur appended without drawing: a branch to choose
  EntityGeometry note;
  note.SetF(0, 80);
  note.SetF(1, 380);
  note.SetF(2, 50);  // leader point on the right side, high above the view
  note.SetF(3, 390);
  note.SetI(4, -1);
  const std::int32_t leader = d().AddText(kEntityLeaderNote, true, note);
  for (const double zoom : {1.0, 0.8}) {
    SCOPED_TRACE(zoom);
    ASSERT_TRUE(SetZoom(w->transform(), zoom));
    w->Redraw(false);
    ASSERT_FALSE(d().State(first + 2).Has(EntityState::kDrawn)) << "the top side lies out of the view";
    headless->render.notesShown = true;
    ASSERT_EQ(SeekContour(*w, first, 25, 1, true), 1);
    RunContourTrace(*w);
    // The spur and the left side meet the top side's end: the choice is offered.
    ASSERT_EQ(Tracing().state, kTraceChoosing);
    w->session().cursorPoint = {0, 200};
    ASSERT_TRUE(PickContourDirection(*w));
    EXPECT_EQ(Tracing().result, kTraceClosed);
    ASSERT_EQ(List().Count(), 4);
    EXPECT_EQ(List()[1].reference, leader);
    // With the notes switched off the note is no reference.
    headless->render.notesShown = false;
    ASSERT_EQ(SeekContour(*w, first, 25, 1, true), 1);
    RunContourTrace(*w);
    w->session().cursorPoint = {0, 200};
    ASSERT_TRUE(PickContourDirection(*w));
    ASSERT_EQ(List().Count(), 4);
    EXPECT_EQ(List()[1].reference, -1);
  }
}

// A T-junction offers both continuations in the hit colour with the prompt; the click nearer
// one of them appends it, and the other is not offered again.
TEST_F(ContourSearch, BranchChoiceTakesTheNearerAndDropsTheOther) {
  w->transform().zoom = 2.0;
  const std::int32_t stem = Line(0, 0, 20, 0);
  const std::int32_t up = Line(20, 0, 20, 15);
  const std::int32_t down = Line(20, 0, 20, -15);
  Line(20, 15, 0, 0);  // closes the upper branch back to the start
  w->Redraw(false);
  ASSERT_EQ(Trace(stem, 10, 2), 1);
  EXPECT_EQ(Tracing().state, kTraceChoosing);
  EXPECT_EQ(w->prompt(), kChooseBranchPrompt);
  EXPECT_EQ(d().State(up).ContourMark(), 2);
  EXPECT_EQ(headless->PenAt(20, 7), kPenHit);
  EXPECT_EQ(headless->PenAt(10, 0), kPenSeek);

  Click(21, 10);
  EXPECT_EQ(Tracing().state, kTraceIdle);
  EXPECT_EQ(Tracing().result, kTraceClosed);
  ASSERT_EQ(List().Count(), 3);
  EXPECT_EQ(List()[1].entity, up);
  for (int i = 0; i < List().Count(); ++i) EXPECT_NE(List()[i].entity, down);
  // The branch not taken is drawn in its own pen again and every mark is cleared.
  EXPECT_EQ(headless->PenAt(20, -7), d().Header(down).Pen());
  for (std::int32_t i = 0; i < d().Count(); ++i) EXPECT_EQ(d().State(i).ContourMark(), 0);
}

TEST_F(ContourSearch, EqualDistancesChooseTheLowerIndexAndOnlyEightAreOffered) {
  const std::int32_t stem = Line(0, 0, 10, 0);
  std::vector<std::int32_t> spokes;
  for (int k = 0; k < 9; ++k) {
    const double a = kPi * (0.1 + 0.1 * k);
    spokes.push_back(Line(10, 0, 10 + 8 * std::cos(a), 8 * std::sin(a)));
  }
  ASSERT_EQ(Trace(stem, 5, 1), 1);
  ASSERT_EQ(Tracing().branchCount, kMaxBranchCandidates);
  EXPECT_EQ(d().State(spokes[7]).ContourMark(), 2);
  EXPECT_EQ(d().State(spokes[8]).ContourMark(), 0);
  // The choosing click at the common end lies at distance 0 from all of them.
  w->session().cursorPoint = {10, 0};
  EXPECT_TRUE(PickContourDirection(*w));
  ASSERT_GE(List().Count(), 2);
  EXPECT_EQ(List()[1].entity, spokes[0]);
  // The ninth spoke was never taken: it is offered from the end of the first.
  EXPECT_EQ(Tracing().result, kTraceOpen);
}

struct RecordedEvents {
  static std::vector<int>& Events() {
    static std::vector<int> events;
    return events;
  }
  static void Step(TChildForm& w, const CommandEvent& event) {
    if (w.session().step == 0) {
      SetPickMask(w, kPickLines | kPickArcs);
      w.session().step = 1;
      return;
    }
    Events().push_back(event.kind);
  }
};

// Esc during the choice gives event 10 to the command, clears the marks and keeps the result
// and the list of the last trace.
TEST_F(ContourSearch, EscDuringTheChoiceAbandonsTheTrace) {
  constexpr std::int32_t kCode = 0x70D;
  ScopedStepFunction step{kCode, &RecordedEvents::Step};
  ASSERT_TRUE(step.Placed());
  RecordedEvents::Events().clear();
  StartCommand(*w, kCode);
  const std::int32_t stem = Line(0, 0, 10, 0);
  Line(10, 0, 10, 10);
  Line(10, 0, 10, -10);
  w->contourTrace().result = kTraceClosed;
  ASSERT_EQ(Trace(stem, 5, 1), 1);
  ASSERT_EQ(Tracing().state, kTraceChoosing);
  Key(InputKey::Escape);
  EXPECT_EQ(RecordedEvents::Events(), std::vector<int>{kEventTraceAbandoned});
  EXPECT_EQ(Tracing().state, kTraceIdle);
  EXPECT_EQ(Tracing().result, kTraceClosed);
  EXPECT_EQ(List().Count(), 1);
  for (std::int32_t i = 0; i < d().Count(); ++i) EXPECT_EQ(d().State(i).ContourMark(), 0);
  // A command start ends a pending trace too.
  ASSERT_EQ(Trace(stem, 5, 1), 1);
  StartCommand(*w, kCode);
  EXPECT_EQ(Tracing().state, kTraceIdle);
}

TEST_F(ContourSearch, LeaderNotesOnTracedLinesAreItsReferences) {
  const std::int32_t first = Line(0, 0, 30, 0);
  const std::int32_t second = Line(30, 0, 30, 30);
  Arc(30, 40, 10, -kHalfPi, 0);  // from (30, 30) on
  EntityGeometry note;
  note.SetF(0, 50);
  note.SetF(1, 20);
  note.SetF(2, 30.005f);  // leader point 0.005 beside the second line
  note.SetF(3, 15);
  note.SetI(4, -1);
  const std::int32_t leader = d().AddText(kEntityLeaderNote, true, note);
  EntityGeometry onFirst = note;
  onFirst.SetF(2, 10);
  onFirst.SetF(3, 0);
  d().AddText(kEntityLeaderNote, true, onFirst);
  ASSERT_TRUE(d().State(leader).Has(EntityState::kDrawn));
  ASSERT_EQ(SeekContour(*w, first, 15, 5, true), 1);
  RunContourTrace(*w);
  ASSERT_EQ(List().Count(), 3);
  EXPECT_EQ(List()[0].reference, -1);  // the first segment is never looked up
  EXPECT_EQ(List()[1].entity, second);
  EXPECT_EQ(List()[1].reference, leader);
  EXPECT_EQ(List()[2].reference, -1);
  // Without the flag nothing is looked up.
  ASSERT_EQ(Trace(first, 15, 5), 1);
  EXPECT_EQ(List()[1].reference, -1);
}

// A chain of 10000 elements stops at 9999 segments with the message and result 0.
TEST_F(ContourSearch, TheListStopsAtItsLimit) {
  std::int32_t first = -1;
  for (int i = 0; i < 10001; ++i) {
    const double x = i * 0.01;
    const std::int32_t n = Line(x, (i % 2) * 0.01, x + 0.01, ((i + 1) % 2) * 0.01);
    if (i == 0) first = n;
  }
  ASSERT_EQ(Trace(first, 0.0, 0.01), 1);  // left of the first line
  EXPECT_EQ(Tracing().result, kTraceAtLimit);
  EXPECT_EQ(List().Count(), kMaxTracedSegments);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, kTooManySegmentsText);
}

TEST_F(ContourSearch, TheCandidateTableHasALimit) {
  const std::int32_t first = Line(0, 0, 10, 0);
  for (int i = 0; i < kMaxContourCandidates - 1; ++i) d().AddLine(false, 0, 1 + i * 0.001, 5, 1);
  for (std::int32_t i = 0; i < d().Count(); ++i) d().State(i).Set(EntityState::kDrawn, true);
  EXPECT_EQ(SeekContour(*w, first, 5, 1, false), 1);  // 19999 candidates
  d().State(d().AddLine(false, 0, -1, 5, -2)).Set(EntityState::kDrawn, true);
  EXPECT_EQ(SeekContour(*w, first, 5, 1, false), 0);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, kTooManyCandidatesText);
  EXPECT_EQ(d().State(first).ContourMark(), 0);
}

// The record NC machining writes: kind, three zero bytes, entity, reference, five doubles.
TEST(ContourSegmentRecord, EncodesToTheFiftyTwoByteLayout) {
  ContourSegment s = ArcSegment(kSegmentCwArc, {1.5, -2}, 10, 0.25, 3, 0x01020304);
  s.reference = -1;
  std::array<std::uint8_t, ContourSegment::kBytes> bytes{};
  s.Encode(bytes);
  const std::array<std::uint8_t, 12> head{2, 0, 0, 0, 4, 3, 2, 1, 0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_TRUE(std::equal(head.begin(), head.end(), bytes.begin()));
  // 1.5 = 0x3FF8000000000000, little-endian at 12; 3.0 = 0x4008000000000000 at 44.
  const std::array<std::uint8_t, 8> onePointFive{0, 0, 0, 0, 0, 0, 0xF8, 0x3F};
  const std::array<std::uint8_t, 8> three{0, 0, 0, 0, 0, 0, 0x08, 0x40};
  EXPECT_TRUE(std::equal(onePointFive.begin(), onePointFive.end(), bytes.begin() + 12));
  EXPECT_TRUE(std::equal(three.begin(), three.end(), bytes.begin() + 44));
  EXPECT_EQ(ContourSegment::Decode(bytes), s);
}

// A list's slots hold the unused segment until they are written, whether the list has made its
// room yet or not (it makes it at the first write, so that a window that never traces keeps
// none): a slot read or a count set before any write sees what it always saw.
TEST(ContourListSlots, UnwrittenSlotsReadAsUnusedBeforeAndAfterTheFirstWrite) {
  const ContourList fresh;
  EXPECT_EQ(fresh.Count(), 0);
  EXPECT_TRUE(fresh.Segments().empty());
  EXPECT_EQ(fresh[kContourListCapacity - 1], ContourSegment{});
  ContourList list;
  list.SetCount(3);
  EXPECT_EQ(list.Count(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(std::as_const(list)[i], ContourSegment{});
  ASSERT_EQ(list.Segments().size(), 3u);
  EXPECT_EQ(list.Segments()[2], ContourSegment{});
  list.SetCount(0);
  ASSERT_TRUE(list.Append(LineSegment({0, 0}, {1, 0}, 7)));
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(list[0].entity, 7);
  EXPECT_EQ(std::as_const(list)[1], ContourSegment{});
  list[5].entity = 9;  // a slot past the count, written as the work-file readers write them
  EXPECT_EQ(std::as_const(list)[5].entity, 9);
}

}  // namespace contour_trace_test
}  // namespace orvel
