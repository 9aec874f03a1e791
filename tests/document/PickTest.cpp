// Pick and snap: the aperture, which entities may be picked (drawn bit, erased bit, shown
// pages, the current-page bit, the kind bits), candidate cycling, the flash, the point taken
// from a picked entity, the Ctrl+click intersection and the in-place trims.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "document/DocumentTolerance.h"
#include "document/Picking.h"
#include "HeadlessWindow.h"
#include "RecordingUi.h"

namespace orvel {
namespace pick_test {

constexpr std::int32_t kShapes = 0x3F;

// A real window shows what pick draws: every pen has its own colour, so the pixels on an
// entity tell the pen it was last drawn in.
struct PickFixture : ::testing::Test {
  PickFixture() {
    TheRunState().scale = 1.0;
    TheRunState().grid = 1.0;
    EXPECT_TRUE(w.Create());
  }
  /// Appends through the store and marks the entity drawn, as a redraw would.
  std::int32_t Drawn(std::int32_t index) {
    d.State(index).Set(EntityState::kDrawn, true);
    return index;
  }
  std::int32_t Line(double x1, double y1, double x2, double y2) {
    return Drawn(d.AddLine(false, x1, y1, x2, y2));
  }
  std::int32_t Circle(double cx, double cy, double r) { return Drawn(d.AddCircle(false, cx, cy, r)); }
  std::int32_t Arc(double cx, double cy, double r, double s, double e) {
    return Drawn(d.AddArc(false, cx, cy, r, s, e));
  }
  int OwnPen(std::int32_t i) const { return d.Header(i).Pen(); }
  test::RecordingUi ui;
  test::HeadlessWindow w{DrawingLimits{1000, 299}, DrawingSettings{}, WindowSettings{},
                         test::DistinctPenColours()};
  Drawing& d = w.form.drawing();
  Picker& picker = w.form.picker();
};

using Pick = PickFixture;

// At zoom 1 the aperture is 16 × 0.28 = 4.48 mm.
TEST_F(Pick, ApertureDecidesWhatIsPicked) {
  const std::int32_t line = Line(0, 0, 100, 0);
  EXPECT_TRUE(picker.PickNearestEntity(50, 4.4, 1.0, kShapes));
  EXPECT_EQ(picker.pickedEntity, line);
  EXPECT_FALSE(picker.PickNearestEntity(50, 4.6, 1.0, kShapes));
  EXPECT_EQ(ui.beeps, 1);
  // At zoom 2 the aperture halves.
  EXPECT_FALSE(picker.PickNearestEntity(50, 3.0, 2.0, kShapes));
  EXPECT_TRUE(picker.PickNearestEntity(50, 2.0, 2.0, kShapes));
}

TEST_F(Pick, SinglePickFlashesInTheHighlightPenThenTheNormalPen) {
  const std::int32_t line = Line(0, 0, 100, 0);
  std::function<void()> pendingEnd;
  int delay = 0;
  picker.scheduleAfter = [&](int ms, std::function<void()> f) {
    delay = ms;
    pendingEnd = std::move(f);
  };
  ASSERT_TRUE(picker.PickNearestEntity(50, 1, 1.0, kShapes));
  EXPECT_EQ(delay, 350);
  EXPECT_EQ(w.PenAt(50, 0), kHighlightPen);
  pendingEnd();
  EXPECT_EQ(w.PenAt(50, 0), OwnPen(line));
  // An entity the command erased before the flash ended is not drawn again.
  ASSERT_TRUE(picker.PickNearestEntity(50, 1, 1.0, kShapes));
  d.State(line).Set(EntityState::kErased, true);
  const std::size_t calls = w.canvas.Calls().size();
  pendingEnd();
  EXPECT_EQ(w.canvas.Calls().size(), calls);
  EXPECT_EQ(w.PenAt(50, 0), kHighlightPen);
}

TEST(PickFilter, OnlyDrawnLiveEntitiesOfShownPagesArePicked) {
  using Change = std::function<void(Drawing&, Picker&, std::int32_t)>;
  struct Case {
    const char* name;
    Change change;
    std::int32_t mask;
    bool picked;
  };
  const Change none = [](Drawing&, Picker&, std::int32_t) {};
  const Change otherPage = [](Drawing& d, Picker&, std::int32_t i) {
    d.Header(i).SetPage(4);
    d.SetPageShown(4, true);
  };
  const std::vector<Case> cases = {
      {"plain", none, kShapes, true},
      {"not drawn",
       [](Drawing& d, Picker&, std::int32_t i) { d.State(i).Set(EntityState::kDrawn, false); },
       kShapes, false},
      {"erased",
       [](Drawing& d, Picker&, std::int32_t i) { d.State(i).Set(EntityState::kErased, true); },
       kShapes, false},
      {"hidden page",
       [](Drawing& d, Picker&, std::int32_t i) {
         d.Header(i).SetPage(3);
         d.SetPageShown(3, false);
       },
       kShapes, false},
      {"other shown page", otherPage, kShapes, true},
      {"other page, current page only", otherPage, kShapes | kPickCurrentPageOnly, false},
      {"highlighted", [](Drawing&, Picker& p, std::int32_t i) { p.highlightedEntity = i; },
       kShapes, false},
      {"line bit clear", none, kShapes & ~0x02, false},
  };
  for (const Case& c : cases) {
    test::RecordingUi ui;
    Drawing d{DrawingLimits{1000, 299}};
    ASSERT_TRUE(d.Allocate());
    Picker picker{d};
    const std::int32_t line = d.AddLine(false, 0, 0, 10, 0);
    d.State(line).Set(EntityState::kDrawn, true);
    c.change(d, picker, line);
    EXPECT_EQ(picker.PickNearestEntity(5, 1, 1.0, c.mask), c.picked) << c.name;
    EXPECT_EQ(ui.beeps, c.picked ? 0 : 1) << c.name;
  }
}

TEST_F(Pick, KindsArePickedByTheirOwnDistance) {
  const std::int32_t point = Drawn(d.AddPoint(false, 50, 50));
  const std::int32_t circle = Circle(0, 0, 10);
  const std::int32_t arc = Arc(100, 0, 10, 0, kHalfPi);  // quarter in the first quadrant
  EntityGeometry note;
  note.SetF(0, 200.0f);
  note.SetF(1, 200.0f);
  const std::int32_t text = Drawn(d.AddText(kEntityNote, false, note));
  EXPECT_TRUE(picker.PickNearestEntity(52, 52, 1.0, kShapes));
  EXPECT_EQ(picker.pickedEntity, point);
  EXPECT_FALSE(picker.PickNearestEntity(54.6, 50, 1.0, kShapes));  // outside the pick square
  EXPECT_TRUE(picker.PickNearestEntity(0, 13, 1.0, kShapes));    // 3 off the rim
  EXPECT_EQ(picker.pickedEntity, circle);
  EXPECT_TRUE(picker.PickNearestEntity(107.2, 7.2, 1.0, kShapes));
  EXPECT_EQ(picker.pickedEntity, arc);
  EXPECT_FALSE(picker.PickNearestEntity(93, 0, 1.0, kShapes));  // on the missing part's rim
  EXPECT_FALSE(picker.PickNearestEntity(201, 201, 1.0, kShapes));
  EXPECT_TRUE(picker.PickNearestEntity(201, 201, 1.0, kPickNotes));
  EXPECT_EQ(picker.pickedEntity, text);
}

TEST_F(Pick, CurveChainIsOneElementPickedByItsFirstRecord) {
  // Two records: points (0,0)..(7,0) and (8,0)..(9,0).
  for (int r = 0; r < 2; ++r) {
    EntityGeometry g;
    const int n = r == 0 ? 8 : 2;
    for (int k = 0; k < n; ++k) SetCurvePoint(g, k, {static_cast<float>(r * 8 + k) * 10, 0});
    d.SetCount(d.Count() + 1);
    const std::int32_t i = d.Count() - 1;
    d.Header(i).SetType(kEntityCurve);
    d.Header(i).SetChainCount(n);
    d.Header(i).SetContinues(r == 0);
    d.Geometry(i) = g;
    d.State(i).Set(EntityState::kDrawn, true);
  }
  ASSERT_TRUE(picker.PickNearestEntity(91, 1, 1.0, 0x40));
  EXPECT_EQ(picker.pickedEntity, 0);
  EXPECT_FALSE(picker.PickNearestEntity(91, 1, 1.0, kShapes));  // curve bit clear
}

// Two lines crossing under the cursor: the nearer is offered first, right clicks cycle and
// beep when they wrap, a left click takes the one shown.
TEST_F(Pick, SeveralCandidatesAreOfferedNearestFirstAndCycled) {
  const std::int32_t far = Line(-10, 1, 10, 1);   // 1 from the click
  const std::int32_t near = Line(0.5, -10, 0.5, 10);  // 0.5 from the click
  std::vector<CursorShape> cursors;
  picker.setCursor = [&](CursorShape s) { cursors.push_back(s); };
  EXPECT_FALSE(picker.PickNearestEntity(0, 0, 1.0, kShapes));
  ASSERT_TRUE(picker.CandidatesPending());
  EXPECT_EQ(ui.beeps, 0);
  EXPECT_EQ(picker.CurrentCandidate(), near);
  EXPECT_EQ(w.PenAt(0.5, 5), kHighlightPen);
  EXPECT_EQ(cursors, std::vector<CursorShape>{CursorShape::Help});
  picker.NextPickCandidate();
  EXPECT_EQ(picker.CurrentCandidate(), far);
  EXPECT_EQ(w.PenAt(0.5, 5), OwnPen(near));
  EXPECT_EQ(w.PenAt(5, 1), kHighlightPen);
  EXPECT_EQ(ui.beeps, 0);
  picker.NextPickCandidate();
  EXPECT_EQ(picker.CurrentCandidate(), near);
  EXPECT_EQ(ui.beeps, 1);
  picker.NextPickCandidate();
  picker.AcceptPickCandidate();
  EXPECT_FALSE(picker.CandidatesPending());
  EXPECT_EQ(picker.pickedEntity, far);
  EXPECT_EQ(w.PenAt(5, 1), OwnPen(far));
  EXPECT_EQ(cursors.back(), CursorShape::Default);
}

TEST_F(Pick, EqualDistancesKeepEntityOrderAndTrappedShowInTheTrapPen) {
  const std::int32_t a = Line(-10, 1, 10, 1);
  const std::int32_t b = Line(-10, -1, 10, -1);
  d.State(a).Set(EntityState::kTrapped, true);
  EXPECT_FALSE(picker.PickNearestEntity(0, 0, 1.0, kShapes));
  EXPECT_EQ(picker.CurrentCandidate(), a);
  picker.NextPickCandidate();
  EXPECT_EQ(w.PenAt(5, 1), kTrapPen);
  EXPECT_EQ(picker.CurrentCandidate(), b);
  picker.EndPickCandidates();
  EXPECT_EQ(picker.pickedEntity, b);
}

TEST_F(Pick, CandidateTableHoldsAtMost128) {
  for (int i = 0; i < 150; ++i) Line(-10, 0.001 * i, 10, 0.001 * i);
  EXPECT_FALSE(picker.PickNearestEntity(0, 0, 1.0, kShapes));
  EXPECT_EQ(picker.CandidateCount(), kMaxPickCandidates);
}

TEST_F(Pick, PointOnPickedEntityByKindAndShift) {
  const Point2 keep{-1, -1};
  struct Case {
    const char* name;
    std::int32_t index;
    Point2 cursor;
    bool shift;
    Point2 expected;
  };
  const std::int32_t line = Line(0, 0, 10, 0);
  const std::int32_t arc = Arc(0, 0, 10, 0, kHalfPi);
  const std::int32_t circle = Circle(5, 6, 2);
  const std::int32_t point = Drawn(d.AddPoint(false, 3, 4));
  EntityGeometry note;
  const std::int32_t text = Drawn(d.AddText(kEntityNote, false, note));
  for (const Case& c : {Case{"line near end", line, {9, 1}, false, {10, 0}},
                        Case{"line tie takes second", line, {5, 3}, false, {10, 0}},
                        Case{"line shift midpoint", line, {9, 1}, true, {5, 0}},
                        Case{"arc near start", arc, {10, 1}, false, {10, 0}},
                        Case{"arc near end", arc, {1, 10}, false, {0, 10}},
                        Case{"arc shift centre", arc, {1, 10}, true, {0, 0}},
                        Case{"circle", circle, {0, 0}, false, {5, 6}},
                        Case{"circle shift", circle, {0, 0}, true, {5, 6}},
                        Case{"point", point, {0, 0}, false, {3, 4}},
                        Case{"note keeps", text, {0, 0}, false, keep}}) {
    picker.pickedEntity = c.index;
    const Point2 p = picker.PointOnPickedEntity(keep, c.cursor, c.shift);
    EXPECT_NEAR(p.x, c.expected.x, 1e-9) << c.name;
    EXPECT_NEAR(p.y, c.expected.y, 1e-9) << c.name;
  }
}

TEST_F(Pick, CtrlClickOnTwoCrossingLinesGivesTheirIntersection) {
  Line(0, 0, 10, 10);
  Line(0, 10, 10, 0);
  auto p = picker.SnapToIntersection(5.5, 5.2, 1.0);
  ASSERT_TRUE(p);
  EXPECT_NEAR(p->x, 5.0, 1e-9);
  EXPECT_NEAR(p->y, 5.0, 1e-9);
  EXPECT_EQ(ui.beeps, 0);
}

TEST_F(Pick, SnapBeepsWithFewerThanTwoOrNoCrossingPair) {
  Line(0, 0, 10, 0);
  EXPECT_FALSE(picker.SnapToIntersection(5, 1, 1.0));
  EXPECT_EQ(ui.beeps, 1);
  Line(0, 2, 10, 2);  // parallel
  EXPECT_FALSE(picker.SnapToIntersection(5, 1, 1.0));
  EXPECT_EQ(ui.beeps, 2);
}

// The nearest element is intersected with the next ones in turn until a pair meets: the
// nearer parallel line does not stop the circle from being used.
TEST_F(Pick, SnapSkipsAParallelSecondToTheCircle) {
  Line(-20, 0, 20, 0);
  Line(-20, 1, 20, 1);
  Circle(0, 0, 2);  // rim at (2, 0)
  auto p = picker.SnapToIntersection(2.0, 0.2, 1.0);
  ASSERT_TRUE(p);
  EXPECT_NEAR(p->x, 2.0, 1e-9);
  EXPECT_NEAR(p->y, 0.0, 1e-9);
}

TEST_F(Pick, SnapTakesTheNearerOfTwoPointsAndArcsAsFullCircles) {
  Circle(0, 0, 5);
  Arc(8, 0, 5, kPi - 0.1, kPi + 0.1);  // only a sliver near (3, 0); the other circle crosses at (4, ±3)
  auto p = picker.SnapToIntersection(3.5, -2.5, 1.0);
  ASSERT_TRUE(p);
  EXPECT_NEAR(p->x, 4.0, 1e-9);
  EXPECT_NEAR(p->y, -3.0, 1e-9);
}

TEST_F(Pick, NinthTempMarkerIsIgnored) {
  for (int i = 0; i < 9; ++i) picker.AddTempMarker(TempMarkerKind::Line, i, 0, i, 1);
  EXPECT_EQ(picker.TempMarkerCount(), 8);
  EXPECT_EQ(picker.TempMarkerAt(7).v[0], 7.0);
  picker.ClearTempMarkers();
  EXPECT_EQ(picker.TempMarkerCount(), 0);
}

TEST_F(Pick, ClipOutcodeAgainstThePickWindow) {
  picker.PickNearestEntity(0, 0, 1.0, kShapes);  // sets the window ±4.48
  EXPECT_EQ(picker.ClipOutcode(0, 0), 0);
  EXPECT_EQ(picker.ClipOutcode(4.48, -4.48), 0);  // edges are inside
  EXPECT_EQ(picker.ClipOutcode(-5, 0), 1);
  EXPECT_EQ(picker.ClipOutcode(5, 0), 2);
  EXPECT_EQ(picker.ClipOutcode(5, -5), 2 | 4);
  EXPECT_EQ(picker.ClipOutcode(-5, 5), 1 | 8);
}

TEST_F(Pick, TrimLineInPlace) {
  struct Case {
    const char* name;
    Point2 n, p;
    LineGeometry expected;
  };
  for (const Case& c : {Case{"extend beyond b", {12, 0}, {0, 1}, {0, 0, 12, 0}},
                        Case{"extend whatever p", {12, 0}, {11, 5}, {0, 0, 12, 0}},
                        Case{"n at a keeps the line", {0, 0}, {3, 1}, {0, 0, 10, 0}},
                        Case{"tiny piece refused", {0.00001, 0}, {0, 1}, {0, 0, 10, 0}},
                        Case{"inside keeps p's part (a side)", {4, 0}, {1, 1}, {0, 0, 4, 0}},
                        Case{"inside keeps p's part (b side)", {4, 0}, {8, 1}, {4, 0, 10, 0}},
                        Case{"beyond a", {-3, 0}, {5, 1}, {-3, 0, 10, 0}}}) {
    // A window each: the screen shows only this case's line.
    test::HeadlessWindow win{DrawingLimits{1000, 299}, DrawingSettings{}, WindowSettings{},
                             test::DistinctPenColours()};
    ASSERT_TRUE(win.Create());
    Drawing& doc = win.form.drawing();
    const std::int32_t i = doc.AddLine(true, 0, 0, 10, 0);
    EXPECT_TRUE(win.form.picker().TrimLineInPlace(i, doc.Geometry(i), c.n, c.p)) << c.name;
    const LineGeometry l = GetLine(doc.Geometry(i));
    EXPECT_EQ(l.x1, c.expected.x1) << c.name;
    EXPECT_EQ(l.y1, c.expected.y1) << c.name;
    EXPECT_EQ(l.x2, c.expected.x2) << c.name;
    EXPECT_EQ(l.y2, c.expected.y2) << c.name;
    // The old line was erased in the screen colour, the new one drawn in its own pen.
    const double lo = std::min(c.expected.x1, c.expected.x2);
    const double hi = std::max(c.expected.x1, c.expected.x2);
    for (double x : {-2.0, 2.0, 7.0, 11.0}) {
      EXPECT_EQ(win.PenAt(x, 0), x > lo && x < hi ? doc.Header(i).Pen() : kPenScreen)
          << c.name << " at " << x;
    }
  }
}

TEST_F(Pick, TrimArcInPlaceTurnsCirclesIntoArcsAndWidensVanishingSpans) {
  const std::int32_t circle = Circle(0, 0, 10);
  // The new point at 90°, picked near 180°: the part from 90° on is kept.
  picker.TrimArcInPlace(circle, d.Geometry(circle), {0, 10}, {0, 0}, {-10, 0.5});
  EXPECT_EQ(d.Header(circle).Type(), kEntityArc);
  ArcGeometry a = GetArc(d.Geometry(circle));
  EXPECT_NEAR(a.start, kHalfPi, 1e-9);
  EXPECT_NEAR(a.end, kTwoPi, 1e-9);

  // N outside the span 0..90°: the end nearer the reference point R moves to N. R by the
  // start: the start moves round to 180° (stored as -180°).
  const std::int32_t arc = Arc(0, 0, 10, 0, kHalfPi);
  picker.TrimArcInPlace(arc, d.Geometry(arc), {-10, 0}, {10, 1}, {0, 10});
  a = GetArc(d.Geometry(arc));
  EXPECT_NEAR(a.start, -kPi, 1e-9);
  EXPECT_NEAR(a.end, kHalfPi, 1e-9);
  // R by the end: the end moves to 180°.
  const std::int32_t arc2 = Arc(0, 0, 10, 0, kHalfPi);
  picker.TrimArcInPlace(arc2, d.Geometry(arc2), {-10, 0}, {1, 10}, {0, 10});
  a = GetArc(d.Geometry(arc2));
  EXPECT_NEAR(a.start, 0.0, 1e-9);
  EXPECT_NEAR(a.end, kPi, 1e-9);

  // N on the start with R by the end: the end moves onto the start; the vanishing span is
  // widened to 0.01 degrees.
  const std::int32_t small = Arc(0, 0, 10, 0, kHalfPi);
  picker.TrimArcInPlace(small, d.Geometry(small), {10, 0}, {1, 10}, {0, 10});
  a = GetArc(d.Geometry(small));
  EXPECT_NEAR(a.start, 0.0, 1e-12);
  EXPECT_NEAR(a.end - a.start, DegToRad(0.01), 1e-12);
}

// A window without a toolkit ends the pick's flash at once, inside the pick: the window must
// still take the entity just picked, not the one picked before.
TEST(PickWindow, ConsecutivePicksWithoutATimerTakeTheNewEntity) {
  test::RecordingUi ui;
  test::HeadlessWindow win;
  win.form.SetScreen(nullptr);
  ASSERT_TRUE(win.Create());
  Drawing& doc = win.form.drawing();
  const std::int32_t first = doc.AddLine(true, 0, 0, 20, 0);
  const std::int32_t second = doc.AddLine(true, 0, 30, 20, 30);
  SetPickMask(win.form, kPickLines);
  ASSERT_TRUE(win.form.PickNearestEntity(10, 0));
  EXPECT_EQ(win.form.pickedEntity, first);
  ASSERT_TRUE(win.form.PickNearestEntity(10, 30));
  EXPECT_EQ(win.form.pickedEntity, second);
}

}  // namespace pick_test
}  // namespace orvel
