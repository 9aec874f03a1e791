// Delete, range delete, hatching and the attribute changes on a headless window: what a window
// selects, whole chains deleted and brought back in one undo, hatch segments in chained
// records, the hatching's refusals that leave drawing and journal alone, and the line type,
// pen and slant changes with their undo groups.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

#include "EditingFixture.h"
#include "commands/Hatching.h"
#include "commands/SelectionWindow.h"

namespace orvel {
namespace edit_delete_hatch_test {

constexpr std::int32_t kPenByReference = 0x606, kDelete = 0x607, kDeleteWindow = 0x608;
constexpr std::int32_t kHatch = 0x609, kSlant = 0x60A, kLineType = 0x60B, kPen = 0x60C;
constexpr std::int32_t kPenByLineType = 0x60D;

// The hatching rule as written, without the sweep: every marked boundary is intersected with
// every hatch line.
HatchOutcome PlainHatching(const Drawing& d, double angle, double pitch, std::vector<HatchSegment>& out,
                           HatchLimits limits) {
  out.clear();
  const double t = DegToRad(angle);
  const Point2 dir{std::cos(t), std::sin(t)}, n{pitch * std::cos(t + kHalfPi), pitch * std::sin(t + kHalfPi)};
  const Point2 far{99999 * std::cos(t - kHalfPi), 99999 * std::sin(t - kHalfPi)};
  std::vector<std::int32_t> marked;
  for (std::int32_t i = 0; i < d.Count(); ++i)
    if (d.State(i).Has(EntityState::kTempMark)) marked.push_back(i);
  Point2 s;
  double best = 9999900.0;
  for (std::int32_t i : marked) {
    const EntityGeometry& g = d.Geometry(i);
    std::vector<Point2> offers;
    if (d.Header(i).Type() == kEntityLine) {
      offers = {{g.D(0), g.D(1)}, {g.D(2), g.D(3)}};
    } else {
      const double end = d.Header(i).Type() == kEntityCircle ? kTwoPi : g.D(4);
      const double start = d.Header(i).Type() == kEntityCircle ? 0 : g.D(3);
      for (double a = start; a < end; a += 0.087) offers.push_back({g.D(0) + g.D(2) * std::cos(a), g.D(1) + g.D(2) * std::sin(a)});
    }
    for (Point2 p : offers)
      if (Distance(p, far) < best) {
        best = Distance(p, far);
        s = p;
      }
  }
  s = {s.x + n.x, s.y + n.y};
  for (;;) {
    const Point2 e1{s.x + 99999 * dir.x, s.y + 99999 * dir.y}, e2{s.x - 99999 * dir.x, s.y - 99999 * dir.y};
    std::vector<Point2> x;
    for (std::int32_t i : marked) {
      const EntityGeometry& g = d.Geometry(i);
      if (d.Header(i).Type() == kEntityLine) {
        const auto p = LineLineIntersection(e1, e2, {g.D(0), g.D(1)}, {g.D(2), g.D(3)});
        if (p && IsFootOnSegment({g.D(0), g.D(1)}, {g.D(2), g.D(3)}, *p)) x.push_back(*p);
      } else {
        const Intersections c = LineCircleIntersection(e1, e2, {g.D(0), g.D(1)}, g.D(2));
        for (int k = 0; k < c.count; ++k) {
          const Point2 p = k == 0 ? c.first : c.second;
          if (d.Header(i).Type() == kEntityCircle || IsInArcSpanClosed({g.D(0), g.D(1)}, g.D(3), g.D(4), p))
            x.push_back(p);
        }
      }
      if (static_cast<int>(x.size()) > limits.maxCrossings) return HatchOutcome::TooManyCrossings;
    }
    for (std::size_t p = 0; p + 1 < x.size(); ++p)
      for (std::size_t i = 0; i + 1 < x.size() - p; ++i)
        if (Distance(x[i], e1) > Distance(x[i + 1], e1)) std::swap(x[i], x[i + 1]);
    bool retry = x.size() % 2 == 1;
    for (std::size_t i = 0; i + 1 < x.size(); ++i) retry = retry || Distance(x[i], x[i + 1]) < 0.00005;
    if (retry) {
      s = {s.x + 0.01 * n.x, s.y + 0.01 * n.y};
      continue;
    }
    for (std::size_t k = 0; k + 1 < x.size(); k += 2)
      out.push_back({static_cast<float>(x[k].x), static_cast<float>(x[k].y), static_cast<float>(x[k + 1].x),
                     static_cast<float>(x[k + 1].y)});
    if (static_cast<int>(out.size()) > limits.maxSegments) return HatchOutcome::TooManySegments;
    if (x.empty()) return HatchOutcome::Done;
    s = {s.x + n.x, s.y + n.y};
  }
}

class EditMore : public test::EditingCommandTest {
 public:
  /// A curve of three records (8 + 8 + 4 points) from x0 on, drawn; its first index.
  std::int32_t Curve(double x0) {
    Drawing& dd = d();
    const std::int32_t first = dd.Count();
    const int counts[] = {8, 8, 4};
    for (int r = 0; r < 3; ++r) {
      const std::int32_t i = first + r;
      EntityHeader h;
      h.SetType(kEntityCurve);
      h.SetPage(dd.CurrentPage());
      h.SetChainCount(counts[r]);
      h.SetContinues(r < 2);
      dd.Header(i) = h;
      dd.Geometry(i) = EntityGeometry{};
      for (int k = 0; k < counts[r]; ++k)
        SetCurvePoint(dd.Geometry(i), k, {static_cast<float>(x0 + r * 8 + k), static_cast<float>(k % 2)});
      dd.State(i) = EntityState{};
      dd.State(i).Set(EntityState::kDrawn, true);
      dd.SetCount(i + 1);
    }
    return first;
  }
  std::int32_t Note(double x, double y) {
    EntityGeometry g;
    g.SetF(0, static_cast<float>(x));
    g.SetF(1, static_cast<float>(y));
    g.SetF(3, 3.5f);
    g.SetI(4, -1);
    return d().AddText(kEntityNote, true, g);
  }
  void Window(Point2 a, Point2 b) {
    Start(kDeleteWindow);
    Event(kEventTyped, a.x, a.y);
    Event(kEventTyped, b.x, b.y);
  }
  void Answer(bool yes) { DispatchCommandEvent(*w, yes ? kEventYes : kEventNo); }
  /// The hatching command to its end: boundaries picked (each followed by "more?"), then the
  /// angle and the pitch.
  void Hatch(std::vector<std::pair<std::int32_t, Point2>> picks, double angle, double pitch) {
    Start(kHatch);
    for (std::size_t i = 0; i < picks.size(); ++i) {
      Pick(picks[i].first, picks[i].second.x, picks[i].second.y);
      Answer(i + 1 < picks.size());
    }
    Number(angle);
    Number(pitch);
  }
};

TEST_F(EditMore, DeletingAChainIsOneUndo) {
  const std::int32_t curve = Curve(0);
  const std::int32_t line = Line(0, 20, 10, 20);
  Start(kDelete);
  Pick(curve, 3, 1);
  for (std::int32_t r = curve; r < curve + 3; ++r) EXPECT_TRUE(d().State(r).Erased());
  EXPECT_FALSE(d().State(line).Erased());
  EXPECT_EQ(UndoGroups(), 1);
  EXPECT_EQ(w->session().step, 1);
  UndoLastGroup(*w);
  for (std::int32_t r = curve; r < curve + 3; ++r) EXPECT_FALSE(d().State(r).Erased());
}

// The window from (0, 0) to (20, 10): what it selects by kind.
TEST_F(EditMore, RangeDeleteSelectsWhatLiesInOrCrossesTheWindow) {
  struct Case {
    const char* name;
    std::function<std::int32_t(EditMore&)> element;
    bool deleted;
  };
  const Case cases[] = {
      {"a line crossing it, both ends outside", [](EditMore& t) { return t.Line(-5, 5, 25, 5); }, true},
      {"a circle enclosing it", [](EditMore& t) { return t.Circle(10, 5, 40); }, false},
      {"a circle through it", [](EditMore& t) { return t.Circle(10, -5, 6); }, true},
      {"a point inside", [](EditMore& t) { return t.d().AddPoint(true, 20, 10); }, true},
      {"a note by its first point", [](EditMore& t) { return t.Note(15, 5); }, true},
      {"a note starting outside", [](EditMore& t) { return t.Note(-15, 5); }, false},
      {"a curve with a point inside", [](EditMore& t) { return t.Curve(-3); }, true},
      {"an element not drawn",
       [](EditMore& t) { return t.d().AddLine(false, 5, 5, 15, 5); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (std::int32_t i : Live()) d().State(i).Set(EntityState::kErased, true);
    const std::int32_t e = c.element(*this);
    const std::int32_t witness = d().AddPoint(true, 10, 5);  // so that something is selected
    Window({20, 10}, {0, 0});
    ASSERT_EQ(w->session().step, 3);
    Answer(true);
    EXPECT_EQ(d().State(e).Erased(), c.deleted);
    EXPECT_TRUE(d().State(witness).Erased());
  }
}

TEST_F(EditMore, RangeDeleteIsOneGroupAndNoDeletesNothing) {
  const std::int32_t a = Line(1, 1, 5, 5);
  const std::int32_t b = Circle(10, 5, 3);
  d().InitPage(2);
  const std::int32_t other = Line(1, 2, 5, 2);  // another page
  d().SetCurrentPage(0);
  Window({0, 0}, {20, 10});
  EXPECT_EQ(w->prompt(), "指定要素削除してよいですか ｙ/ｎ");
  Answer(false);
  EXPECT_FALSE(d().State(a).Erased());
  EXPECT_EQ(UndoGroups(), 0);
  Window({0, 0}, {20, 10});
  Answer(true);
  EXPECT_TRUE(d().State(a).Erased());
  EXPECT_TRUE(d().State(b).Erased());
  EXPECT_FALSE(d().State(other).Erased());
  EXPECT_EQ(UndoGroups(), 1);
  UndoLastGroup(*w);
  EXPECT_FALSE(d().State(a).Erased());
  EXPECT_FALSE(d().State(b).Erased());
  // An empty window beeps and starts again; coinciding corners keep the second step.
  Window({50, 50}, {60, 60});
  EXPECT_EQ(ui.beeps, 1);
  EXPECT_EQ(w->session().step, 1);
  Window({50, 50}, {50.00005, 50});
  EXPECT_EQ(w->session().step, 2);
}

// A 10 wide strip from y = 0 to 5.5 hatched horizontally at pitch 1: lines at y = 1 .. 5, five
// segments in two records, four and one; one undo removes the whole hatching.
TEST_F(EditMore, HatchSegmentsFillChainedRecords) {
  const std::int32_t bottom = Rectangle(0, 0, 10, 5.5);
  const std::int32_t first = d().Count();
  Hatch({{bottom, {5, 1}}}, 0, 1);
  ASSERT_EQ(d().Count(), first + 2);
  const EntityHeader& h1 = d().Header(first);
  const EntityHeader& h2 = d().Header(first + 1);
  EXPECT_EQ(h1.Type(), kEntityHatching);
  EXPECT_EQ(h1.ChainCount(), 4);
  EXPECT_TRUE(h1.Continues());
  EXPECT_EQ(h2.ChainCount(), 1);
  EXPECT_FALSE(h2.Continues());
  for (int k = 0; k < 5; ++k) {
    const FloatSegment s = GetHatchSegment(d().Geometry(first + k / 4), k % 4);
    EXPECT_FLOAT_EQ(s.y1, static_cast<float>(k + 1));
    EXPECT_FLOAT_EQ(std::fabs(s.x2 - s.x1), 10.0f);
  }
  EXPECT_EQ(UndoGroups(), 1);
  UndoLastGroup(*w);
  EXPECT_TRUE(d().State(first).Erased());
  EXPECT_TRUE(d().State(first + 1).Erased());
}

// A rectangle with a circle inside it: no segment runs through the circle.
TEST_F(EditMore, IslandsStayEmpty) {
  const std::int32_t bottom = Rectangle(0, 0, 40, 30);
  const std::int32_t island = Circle(20, 15, 8);
  const std::int32_t first = d().Count();
  Hatch({{bottom, {20, 1}}, {island, {20, 23}}}, 45, 2);
  ASSERT_GT(d().Count(), first);
  int segments = 0;
  for (std::int32_t r = first; r < d().Count(); ++r)
    for (int k = 0; k < d().Header(r).ChainCount(); ++k) {
      const FloatSegment s = GetHatchSegment(d().Geometry(r), k);
      ++segments;
      for (double t = 0.01; t < 1; t += 0.01) {
        const double x = s.x1 + t * (s.x2 - s.x1), y = s.y1 + t * (s.y2 - s.y1);
        EXPECT_GT(std::hypot(x - 20, y - 15), 8 - 1e-3);
        EXPECT_TRUE(x > -1e-3 && x < 40 + 1e-3 && y > -1e-3 && y < 30 + 1e-3);
      }
    }
  EXPECT_GT(segments, 10);
}

TEST_F(EditMore, HatchAnglesAndPitchesAreChecked) {
  struct Case {
    double angle, pitch;
    const char* message;
    double pitchTaken;
  };
  const Case cases[] = {
      {90, 1, nullptr, 1}, {-90, 1, nullptr, 1}, {90.5, 1, "角度が範囲外です。", 0},
      {0, -5, nullptr, 5}, {0, 0.05, "ピッチが範囲外です(0.1～100.0)", 0}, {0, 100.5, "ピッチが範囲外です(0.1～100.0)", 0},
  };
  const std::int32_t bottom = Rectangle(0, 0, 30, 30);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.angle << " " << c.pitch);
    ui.messages.clear();
    Hatch({{bottom, {15, 1}}}, c.angle, c.pitch);
    EXPECT_EQ(Messages(), c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
    if (c.message) continue;
    // The pitch taken is offered as the next hatching's default.
    Start(kHatch);
    Pick(bottom, 15, 1);
    Answer(false);
    Number(c.angle);
    EXPECT_DOUBLE_EQ(w->defaultValue(), c.pitchTaken);
  }
}

// 16 circles in a row: the first hatch line crosses them 32 times. The hatching is refused and
// neither the drawing nor the journal changes.
TEST_F(EditMore, TooManyCrossingsAppendNothing) {
  std::vector<std::pair<std::int32_t, Point2>> picks;
  for (int i = 0; i < 16; ++i) picks.push_back({Circle(-90.0 + 12 * i, 0, 5), {-90.0 + 12 * i, 5}});
  const std::int32_t count = d().Count();
  Hatch(picks, 0, 1);
  EXPECT_EQ(Messages(), std::vector<std::string>{"交差要素超過"});
  EXPECT_EQ(d().Count(), count);
  EXPECT_EQ(UndoGroups(), 0);
  picks.pop_back();
  ui.messages.clear();
  Hatch(picks, 0, 1);
  EXPECT_TRUE(Messages().empty());
  EXPECT_GT(d().Count(), count);
}

TEST_F(EditMore, OpenBoundariesAndNarrowRegions) {
  const std::int32_t open = Line(0, 0, 10, 0);
  Line(10, 0, 10, 10);
  Start(kHatch);
  Pick(open, 5, 1);
  EXPECT_EQ(Messages(), std::vector<std::string>{"輪郭が切れています。"});
  EXPECT_EQ(w->session().step, 1);
  // A strip narrower than the pitch gets no segment and nothing is appended.
  const std::int32_t narrow = Rectangle(30, 0, 60, 0.5);
  const std::int32_t count = d().Count();
  Hatch({{narrow, {45, 0.2}}}, 0, 1);
  EXPECT_EQ(d().Count(), count);
  EXPECT_EQ(UndoGroups(), 0);
}

TEST_F(EditMore, HatchingWithTheConstructionLineTypeTurnsItDotted) {
  const std::int32_t bottom = Rectangle(0, 0, 10, 10);
  TheCurrentAttributes().lineType = kLineConstruction;
  const std::int32_t first = d().Count();
  Hatch({{bottom, {5, 1}}}, 45, 2);
  EXPECT_EQ(Messages(), std::vector<std::string>{"線種が作図線になっているので点線に変更します。"});
  EXPECT_EQ(TheCurrentAttributes().lineType, kLineDotted);
  ASSERT_GT(d().Count(), first);
  EXPECT_EQ(d().Header(first).LineType(), kLineDotted);
}

// An arrow-shaped region with its notch vertex on the third line (y = 3): that line moves on
// by a hundredth of the pitch.
TEST_F(EditMore, AVertexOnALineMovesItOn) {
  const std::int32_t first = Line(0, 0, 10, 0);
  Line(10, 0, 10, 6.5);
  Line(10, 6.5, 5, 3);
  Line(5, 3, 0, 6.5);
  Line(0, 6.5, 0, 0);
  const std::int32_t hatching = d().Count();
  Hatch({{first, {5, 1}}}, 0, 1);
  ASSERT_GT(d().Count(), hatching);
  const FloatSegment third = GetHatchSegment(d().Geometry(hatching), 2);
  EXPECT_FLOAT_EQ(third.y1, 3.01f);
  EXPECT_FLOAT_EQ(third.y2, 3.01f);
}

// The generator against the plain rule (every marked boundary intersected with every line),
// on seeded random regions: rectangles with islands (circles, circles of two arcs, squares),
// hatched at random angles.
TEST(HatchGeneration, MatchesIntersectingEveryBoundary) {
  test::RecordingUi ui;
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> pos(-40, 40), size(2, 6), angle(-90, 90);
  for (int round = 0; round < 20; ++round) {
    Drawing d(DrawingLimits{200, 59});
    ASSERT_TRUE(d.Allocate());
    d.Reset();
    auto mark = [&](std::int32_t i) { d.State(i).Set(EntityState::kTempMark, true); };
    const double w = 100, h = 80;
    mark(d.AddLine(false, -w / 2, -h / 2, w / 2, -h / 2));
    mark(d.AddLine(false, w / 2, -h / 2, w / 2, h / 2));
    mark(d.AddLine(false, w / 2, h / 2, -w / 2, h / 2));
    mark(d.AddLine(false, -w / 2, h / 2, -w / 2, -h / 2));
    for (int k = 0; k < 6; ++k) {
      const double x = pos(rng), y = pos(rng) * 0.8, r = size(rng);
      if (k % 3 == 0) {
        mark(d.AddCircle(false, x, y, r));
      } else if (k % 3 == 1) {
        // A circle of two half arcs split at a random angle.
        const double split = DegToRad(angle(rng));
        mark(d.AddArc(false, x, y, r, split, split + kPi));
        mark(d.AddArc(false, x, y, r, split + kPi, split + kTwoPi));
      } else {
        mark(d.AddLine(false, x, y, x + r, y));
        mark(d.AddLine(false, x + r, y, x + r, y + r));
        mark(d.AddLine(false, x + r, y + r, x, y + r));
        mark(d.AddLine(false, x, y + r, x, y));
      }
    }
    const double a = angle(rng);
    std::vector<HatchSegment> got, want;
    const HatchLimits wide{1000, 100000};
    const HatchOutcome outcome = GenerateHatching(d, a, 1.5, got, wide);
    ASSERT_EQ(outcome, PlainHatching(d, a, 1.5, want, wide)) << round;
    ASSERT_EQ(got.size(), want.size()) << round;
    EXPECT_GT(got.size(), 40u);
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].x1, want[i].x1);
      EXPECT_EQ(got[i].y2, want[i].y2);
    }
  }
}

// The generator alone: a circle hatched at 45° lies inside it, one pitch in from the
// outermost point.
TEST(HatchGeneration, ACircleIsFilledInsideItsBoundary) {
  test::RecordingUi ui;
  Drawing d(DrawingLimits{100, 29});
  ASSERT_TRUE(d.Allocate());
  d.Reset();
  const std::int32_t c = d.AddCircle(false, 0, 0, 50);
  d.State(c).Set(EntityState::kTempMark, true);
  std::vector<HatchSegment> segments;
  ASSERT_EQ(GenerateHatching(d, 45, 10, segments), HatchOutcome::Done);
  ASSERT_GE(segments.size(), 9u);
  for (const HatchSegment& s : segments) {
    EXPECT_NEAR(std::hypot(s.x1, s.y1), 50, 1e-3);
    EXPECT_NEAR(std::hypot(s.x2, s.y2), 50, 1e-3);
    // Every line runs at 45°.
    EXPECT_NEAR(std::fabs(s.x2 - s.x1), std::fabs(s.y2 - s.y1), 1e-3);
  }
}

// An arc that a damaged file stored with angles far past a turn is walked a turn at most:
// hatching it and choosing it with a window end at once (each walk along it stepped for ever,
// a step being lost in the rounding of such an angle).
TEST(HatchGeneration, AnArcFarPastATurnIsWalkedATurnAtMost) {
  test::RecordingUi ui;
  Drawing d(DrawingLimits{100, 29});
  ASSERT_TRUE(d.Allocate());
  d.Reset();
  // As a drawing file read without a check of its angles holds it.
  const std::int32_t arc = d.AddArc(false, 0, 0, 50, 0, kPi);
  ASSERT_GE(arc, 0);
  d.Geometry(arc).SetD(4, 1e20);
  d.State(arc).Set(EntityState::kTempMark, true);
  std::vector<HatchSegment> segments;
  GenerateHatching(d, 45, 10, segments);
  for (const HatchSegment& s : segments) {
    EXPECT_LE(std::hypot(s.x1, s.y1), 50 + 1e-3);
    EXPECT_LE(std::hypot(s.x2, s.y2), 50 + 1e-3);
  }
  EXPECT_TRUE(ElementInWindow(d, arc, arc, SelectionWindow::FromCorners({-55, -5}, {-45, 5})));
  EXPECT_FALSE(ElementInWindow(d, arc, arc, SelectionWindow::FromCorners({100, 100}, {110, 110})));
}

TEST_F(EditMore, SlantTwiceIsTwoGroupsAndTheNoteAsItWas) {
  const std::int32_t note = Note(10, 10);
  EntityGeometry arrow;
  const std::int32_t leader = d().AddText(kEntityArrow, true, arrow);
  Start(kSlant);
  Pick(note, 10, 10);
  EXPECT_TRUE(d().Header(note).Slanted());
  Pick(note, 10, 10);
  EXPECT_FALSE(d().Header(note).Slanted());
  EXPECT_EQ(UndoGroups(), 2);
  EXPECT_EQ(w->session().step, 1);
  Pick(leader, 0, 0);
  EXPECT_EQ(Messages(), std::vector<std::string>{"矢印にはスラントする文字がありません。"});
  EXPECT_EQ(UndoGroups(), 2);
}

TEST_F(EditMore, LineTypeChangesReachEveryRecordOfAChain) {
  const std::int32_t curve = Curve(0);
  TheCurrentAttributes() = {kLineDashed, 3, 1};
  Start(kLineType);
  Pick(curve, 3, 1);
  for (std::int32_t r = curve; r < curve + 3; ++r) {
    EXPECT_EQ(d().Header(r).LineType(), kLineDashed);
    EXPECT_TRUE(d().Header(r).Thick());
  }
  EXPECT_EQ(UndoGroups(), 1);
  // The construction line type is refused for curves: nothing changes, nothing is logged.
  TheCurrentAttributes().lineType = kLineConstruction;
  Start(kLineType);
  Pick(curve, 3, 1);
  EXPECT_EQ(Messages(), std::vector<std::string>{"曲線とハッチングは作図線への変更は出来ません。"});
  EXPECT_EQ(d().Header(curve + 2).LineType(), kLineDashed);
  EXPECT_EQ(UndoGroups(), 1);
}

TEST_F(EditMore, PensChangeByElementLineTypeAndPen) {
  TheCurrentAttributes() = {kLineSolid, 2, 0};
  const std::int32_t a = Line(0, 0, 10, 0);      // solid, pen 2
  TheCurrentAttributes() = {kLineDashed, 2, 0};
  const std::int32_t dashed = Line(0, 5, 10, 5);  // dashed, pen 2
  TheCurrentAttributes() = {kLineSolid, 2, 0};
  const std::int32_t note = Note(20, 20);         // pen 2
  d().InitPage(1);
  const std::int32_t other = Line(0, 0, 10, 0);   // solid, pen 2, another page
  d().SetCurrentPage(0);

  // The automatic pen is refused.
  TheCurrentAttributes().pen = -1;
  Start(kPen);
  Pick(a, 5, 0);
  EXPECT_EQ(Messages(), std::vector<std::string>{"ペン番号を設定してください。"});
  EXPECT_EQ(UndoGroups(), 0);

  TheCurrentAttributes().pen = 7;
  Start(kPenByLineType);
  Pick(a, 5, 0);  // solid: the solid shape elements of this page only
  EXPECT_EQ(d().Header(a).Pen(), 7);
  EXPECT_EQ(d().Header(dashed).Pen(), 2);
  EXPECT_EQ(d().Header(note).Pen(), 2);
  EXPECT_EQ(d().Header(other).Pen(), 2);
  EXPECT_EQ(UndoGroups(), 1);

  TheCurrentAttributes().pen = 9;
  Start(kPenByReference);
  Pick(dashed, 5, 5);  // pen 2: the dashed line and the note
  EXPECT_EQ(d().Header(dashed).Pen(), 9);
  EXPECT_EQ(d().Header(note).Pen(), 9);
  EXPECT_EQ(d().Header(a).Pen(), 7);
  EXPECT_EQ(UndoGroups(), 2);
  UndoLastGroup(*w);  // one undo reverts both
  EXPECT_EQ(d().Header(dashed).Pen(), 2);
  EXPECT_EQ(d().Header(note).Pen(), 2);

  // A reference that already has the current pen changes nothing and logs nothing.
  TheCurrentAttributes().pen = 7;
  Start(kPenByReference);
  Pick(a, 5, 0);
  EXPECT_EQ(UndoGroups(), 1);
}

}  // namespace edit_delete_hatch_test
}  // namespace orvel
