// The Move page's commands on a headless window: trapping (window, contour, toggle, release,
// delete), the transforms of the trapped set in place and as copies, the copies from other
// pages, the trap line type and pen, and the scripts' walk over the trapped elements.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "EditingFixture.h"
#include "commands/ElementTransform.h"
#include "commands/MovePageCommands.h"
#include "commands/TransformCommands.h"
#include "commands/TrapCommands.h"
#include "document/DocumentTolerance.h"
#include "document/UndoJournal.h"

namespace orvel {
namespace move_page_test {

constexpr std::int32_t kTrapWindow = 0x700, kTrapContour = 0x701, kChangeTrap = 0x702,
                       kReleaseTrap = 0x703, kDeleteTrapped = 0x704, kTranslate = 0x705,
                       kMoveByPoints = 0x706, kRotate = 0x707, kMirror = 0x708, kScale = 0x709,
                       kCopyFromPage = 0x70C, kContourCopy = 0x70D;

class MovePage : public test::EditingCommandTest {
 public:
  void TearDown() override {
    CopyMode() = false;
    TheCurrentAttributes() = CurrentAttributes{};
    test::EditingCommandTest::TearDown();
  }
  bool Trapped(std::int32_t i) { return d().State(i).Has(EntityState::kTrapped); }
  void TrapAll() {
    Start(kTrapWindow);
    Event(kEventTyped, -60, -40);
    Event(kEventTyped, 60, 40);
  }
  void Answer(bool yes) { DispatchCommandEvent(*w, yes ? kEventYes : kEventNo); }
  /// A note at (x, y) with its text, 3.5 high.
  std::int32_t Note(double x, double y, const std::string& text = "A") {
    EntityGeometry g;
    g.SetF(0, static_cast<float>(x));
    g.SetF(1, static_cast<float>(y));
    g.SetF(3, 3.5f);
    g.SetI(4, d().AddPoolString(text));
    return d().AddText(kEntityNote, true, g);
  }
  /// A linear dimension between (x1, y) and (x2, y), its texts in words 10-12.
  std::int32_t Dimension(double x1, double x2, double y) {
    EntityGeometry g;
    const float f[] = {static_cast<float>(x1), static_cast<float>(y), static_cast<float>(x2),
                       static_cast<float>(y), static_cast<float>((x1 + x2) / 2), static_cast<float>(y + 5)};
    for (int k = 0; k < 6; ++k) g.SetF(k, f[k]);
    g.SetI(10, d().AddPoolString("10"));
    g.SetI(11, -1);
    g.SetI(12, -1);
    return d().AddDimension(kEntityLinearDim, true, g);
  }
  /// A chain of `records` records of kind (curve or hatching), 4 points or segments each,
  /// near (x0, 0); its first index.
  std::int32_t Chain(int kind, int records, double x0) {
    const std::int32_t first = d().Count();
    for (int r = 0; r < records; ++r) {
      const std::int32_t i = first + r;
      EntityHeader h;
      h.SetType(kind);
      h.SetPage(d().CurrentPage());
      h.SetChainCount(4);
      h.SetContinues(r + 1 < records);
      d().Header(i) = h;
      d().Geometry(i) = EntityGeometry{};
      for (int k = 0; k < 4; ++k) {
        const float x = static_cast<float>(x0 + r * 4 + k);
        if (kind == kEntityCurve) SetCurvePoint(d().Geometry(i), k, {x, static_cast<float>(k % 2)});
        else SetHatchSegment(d().Geometry(i), k, {x, 0, x, 1});
      }
      d().State(i) = EntityState{};
      d().State(i).Set(EntityState::kDrawn, true);
      d().SetCount(i + 1);
    }
    return first;
  }
  bool SameGeometry(std::int32_t a, const EntityGeometry& g) {
    return std::memcmp(d().Geometry(a).bytes.data(), g.bytes.data(), g.bytes.size()) == 0;
  }
};

// A window traps by kind: a line it only crosses, an ellipse or note by its point, a circle by
// its sample points; never another page's or an erased element.
TEST_F(MovePage, TheWindowTrapsElementsByTheirKindsRule) {
  struct Case {
    const char* name;
    std::function<std::int32_t(MovePage&)> make;
    Point2 a, b;
    bool trapped;
  };
  const Case cases[] = {
      {"a line crossed, both ends outside", [](MovePage& t) { return t.Line(-20, 0, 20, 0); }, {-1, -1}, {1, 1}, true},
      {"a circle around the window", [](MovePage& t) { return t.Circle(0, 0, 20); }, {-2, -2}, {2, 2}, false},
      {"a circle through the window", [](MovePage& t) { return t.Circle(0, 0, 20); }, {19, -1}, {21, 1}, true},
      {"an ellipse around its centre",
       [](MovePage& t) { return t.d().AddEllipse(true, {0, 0, 0, 20, 10, 0, kTwoPi}); }, {-1, -1}, {1, 1}, true},
      {"an ellipse by its outline only",
       [](MovePage& t) { return t.d().AddEllipse(true, {0, 0, 0, 20, 10, 0, kTwoPi}); }, {19, -1}, {21, 1}, false},
      {"a note by its first point", [](MovePage& t) { return t.Note(5, 5); }, {4, 4}, {6, 6}, true},
      {"a dimension away from its first point", [](MovePage& t) { return t.Dimension(0, 20, 0); }, {19, -1}, {21, 1}, false},
      {"a line of another page",
       [](MovePage& t) {
         const std::int32_t i = t.Line(-20, 0, 20, 0);
         t.d().Header(i).SetPage(2);
         return i;
       }, {-1, -1}, {1, 1}, false},
      {"an erased line",
       [](MovePage& t) {
         const std::int32_t i = t.Line(-20, 0, 20, 0);
         t.d().State(i).Set(EntityState::kErased, true);
         return i;
       }, {-1, -1}, {1, 1}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    d().SetCount(0);
    const std::int32_t i = c.make(*this);
    ui.beeps = 0;
    ui.messages.clear();
    Start(kTrapWindow);
    EXPECT_EQ(w->prompt(), "トラップ範囲１を入力して下さい");
    Event(kEventTyped, c.a.x, c.a.y);
    EXPECT_EQ(w->prompt(), "トラップ範囲２を入力して下さい");
    Event(kEventTyped, c.b.x, c.b.y);
    EXPECT_EQ(Trapped(i), c.trapped);
    EXPECT_EQ(ui.beeps, c.trapped ? 0 : 1);  // a window that traps nothing beeps
    EXPECT_EQ(w->prompt(), "トラップ範囲１を入力して下さい");
  }
}

TEST_F(MovePage, ToggleReleaseAndDeleteActOnTheCurrentPageOnly) {
  const std::int32_t a = Line(0, 0, 10, 0), b = Line(0, 5, 10, 5), other = Line(0, 9, 10, 9);
  Start(kChangeTrap);
  Pick(a, 5, 0);
  Pick(b, 5, 5);
  Pick(b, 5, 5);  // a second pick releases
  EXPECT_TRUE(Trapped(a));
  EXPECT_FALSE(Trapped(b));
  d().State(other).Set(EntityState::kTrapped, true);
  d().Header(other).SetPage(3);

  Start(kReleaseTrap);
  Answer(false);
  EXPECT_TRUE(Trapped(a));
  Start(kReleaseTrap);
  Answer(true);
  EXPECT_FALSE(Trapped(a));
  EXPECT_TRUE(Trapped(other));

  // Nothing trapped on this page: nothing to delete, no undo group.
  const std::int32_t groups = UndoGroups();
  Start(kDeleteTrapped);
  Answer(true);
  ASSERT_FALSE(Messages().empty());
  EXPECT_EQ(Messages().back(), "トラップ対象要素が検索出来ません");
  EXPECT_EQ(UndoGroups(), groups);
  EXPECT_FALSE(d().State(other).Erased());
}

// Deleting a trapped curve erases every record of its chain in one undo step.
TEST_F(MovePage, DeletingATrappedCurveErasesItsWholeChainAndUndoes) {
  const std::int32_t curve = Chain(kEntityCurve, 3, 0);
  d().State(curve).Set(EntityState::kTrapped, true);
  const std::int32_t groups = UndoGroups();
  Start(kDeleteTrapped);
  Answer(true);
  for (std::int32_t r = curve; r < curve + 3; ++r) EXPECT_TRUE(d().State(r).Erased()) << r;
  EXPECT_EQ(UndoGroups(), groups + 1);
  UndoLastGroup(*w);
  for (std::int32_t r = curve; r < curve + 3; ++r) EXPECT_FALSE(d().State(r).Erased()) << r;
}

TEST_F(MovePage, AContourTraceTrapsEveryElementOfIt) {
  const std::int32_t first = Rectangle(-20, -10, 20, 10);
  const std::int32_t outside = Line(30, 0, 40, 0);
  Start(kTrapContour);
  EXPECT_EQ(w->prompt(), "輪郭トラップ開始要素を選択して下さい");
  Click(0, -10);
  for (std::int32_t i = first; i < first + 4; ++i) EXPECT_TRUE(Trapped(i)) << i;
  EXPECT_FALSE(Trapped(outside));
  EXPECT_EQ(w->prompt(), "輪郭トラップ開始要素を選択して下さい");
}

// The per-kind geometry of the transforms, against values worked out by hand.
TEST(ElementTransformGeometry, KindsTurnMirrorAndScaleAsTheirValuesSay) {
  struct Case {
    const char* name;
    int kind;
    std::vector<double> before;
    ElementTransform t;
    std::vector<double> after;
  };
  const Case cases[] = {
      {"an arc turned 90° about its centre adds π/2 to both angles", kEntityArc, {5, 0, 2, 0, kPi / 2},
       ElementTransform::Rotation({5, 0}, kPi / 2), {5, 0, 2, kPi / 2, kPi}},
      {"an arc turned about the origin moves its centre", kEntityArc, {5, 0, 2, 0, 1},
       ElementTransform::Rotation({0, 0}, kPi / 2), {0, 5, 2, kPi / 2, kPi / 2 + 1}},
      {"a symbol turned adds the angle", kEntitySymbol, {1, 0, 0.5, 2},
       ElementTransform::Rotation({0, 0}, kPi), {-1, 0, 0.5 + kPi, 2}},
      {"an arc mirrored about a vertical line through its centre keeps centre and span", kEntityArc,
       {0, 0, 3, 0.25, 1.25}, ElementTransform::Mirroring({0, -5}, {0, 5}), {0, 0, 3, kPi - 0.25 - 1, kPi - 0.25}},
      {"a symbol at 0 mirrored about a horizontal axis points at π", kEntitySymbol, {2, 1, 0, 1},
       ElementTransform::Mirroring({0, 0}, {10, 0}), {2, -1, kPi, 1}},
      {"a symbol at 0 mirrored about a vertical axis keeps 0", kEntitySymbol, {2, 1, 0, 1},
       ElementTransform::Mirroring({0, -1}, {0, 1}), {-2, 1, 0, 1}},
      {"a line mirrored about y = x swaps its coordinates", kEntityLine, {1, 2, 3, 5},
       ElementTransform::Mirroring({0, 0}, {1, 1}), {2, 1, 5, 3}},
      {"a circle scaled by 2 about its centre doubles its radius", kEntityCircle, {4, 4, 3},
       ElementTransform::Scaling({4, 4}, 2), {4, 4, 6}},
      {"an ellipse scaled scales both radii", kEntityEllipse, {1, 1, 0.3, 4, 2, 0, kTwoPi},
       ElementTransform::Scaling({0, 0}, 0.5), {0.5, 0.5, 0.3, 2, 1, 0, kTwoPi}},
      {"a symbol scaled scales its scale", kEntitySymbol, {1, 1, 0, 2},
       ElementTransform::Scaling({0, 0}, 3), {3, 3, 0, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EntityHeader h;
    h.SetType(c.kind);
    EntityGeometry g;
    for (std::size_t k = 0; k < c.before.size(); ++k) g.SetD(static_cast<int>(k), c.before[k]);
    c.t.ApplyTo(h, g);
    for (std::size_t k = 0; k < c.after.size(); ++k) EXPECT_NEAR(g.D(static_cast<int>(k)), c.after[k], 1e-9) << k;
  }
}

// A partial ellipse whose parameters lie far past a turn (a damaged drawing) is mirrored at
// once: its new parameters were brought up to zero one turn at a time, which never ended.
TEST(ElementTransformGeometry, AnEllipseFarPastATurnIsMirroredAtOnce) {
  struct Case {
    double start, end;
    bool exact;  // whether the parameters can be told in a turn at all
  };
  for (const Case& c : {Case{1e6, 1e6 + 1, true}, Case{1e20, 1e20, false}, Case{-1e20, -1e20, false}}) {
    SCOPED_TRACE(c.start);
    EntityHeader h;
    h.SetType(kEntityEllipse);
    EntityGeometry g;
    for (int k = 0; k < 7; ++k) g.SetD(k, std::vector<double>{0, 0, 0, 4, 2, c.start, c.end}[k]);
    ElementTransform::Mirroring({0, -1}, {0, 1}).ApplyTo(h, g);
    EXPECT_TRUE(std::isfinite(g.D(5)) && std::isfinite(g.D(6)));
    if (c.exact) {
      // -end - π brought into the first turn, and the same span.
      EXPECT_GE(g.D(5), 0);
      EXPECT_LT(g.D(5), kTwoPi);
      EXPECT_NEAR(std::remainder(g.D(5) - (-(c.end) - kPi), kTwoPi), 0, 1e-6);
      EXPECT_NEAR(g.D(6) - g.D(5), 1, 1e-6);
    }
  }
}

TEST(ElementTransformGeometry, AnnotationsMoveByTheirPointsAndANoteScalesItsHeight) {
  EntityHeader h;
  h.SetType(kEntityNote);
  EntityGeometry g;
  g.SetF(0, 1);
  g.SetF(1, 2);
  g.SetF(2, 0.5f);  // angle
  g.SetF(3, 3);     // height
  g.SetI(4, 7);
  EntityGeometry moved = g;
  ElementTransform::Translation({10, 20}).ApplyTo(h, moved);
  EXPECT_FLOAT_EQ(moved.F(0), 11);
  EXPECT_FLOAT_EQ(moved.F(1), 22);
  EXPECT_FLOAT_EQ(moved.F(2), 0.5f);
  EXPECT_FLOAT_EQ(moved.F(3), 3);
  EXPECT_EQ(moved.I(4), 7);
  EntityGeometry scaled = g;
  ElementTransform::Scaling({0, 0}, 2).ApplyTo(h, scaled);
  EXPECT_FLOAT_EQ(scaled.F(0), 2);
  EXPECT_FLOAT_EQ(scaled.F(3), 6);
  h.SetType(kEntityLinearDim);
  EntityGeometry dim = g;
  ElementTransform::Rotation({0, 0}, 1).ApplyTo(h, dim);  // dimensions are not turned
  EXPECT_EQ(dim.bytes, g.bytes);
}

// Turning every kind by a and back, or mirroring it twice about the same line, gives the
// drawing back; notes and dimensions are never turned or mirrored (a note keeps reading left to
// right), and each run is one undo step.
TEST_F(MovePage, TurningAndMirroringEveryKindTwiceGivesItBack) {
  d().AddPoint(true, 1, 1);
  Line(-10, -5, 12, 7);
  Circle(3, 4, 5);
  Arc(-4, 2, 6, 0.5, 2.5);
  d().AddSymbol("MARK", true, 7, -3, 0.3, 1.5);
  d().AddEllipse(true, {2, -2, 0.4, 8, 3, 1, 4});
  Chain(kEntityCurve, 2, -15);
  Chain(kEntityHatching, 2, 5);
  const std::int32_t note = Note(4, 9, "ABC");
  const std::int32_t dim = Dimension(-8, 8, -12);
  const std::int32_t axis = Line(-30, -25, 25, 30);
  std::vector<EntityGeometry> before;
  for (std::int32_t i = 0; i < d().Count(); ++i) before.push_back(d().Geometry(i));
  TrapAll();
  d().State(axis).Set(EntityState::kTrapped, false);

  auto expectBack = [&](const char* what) {
    SCOPED_TRACE(what);
    for (std::int32_t i = 0; i < d().Count(); ++i) {
      const bool shape = d().Header(i).Type() <= kEntityEllipse;
      for (int k = 0; k < 8; ++k) {
        const double got = shape ? d().Geometry(i).D(k) : d().Geometry(i).F(2 * k);
        const double want = shape ? before[i].D(k) : before[i].F(2 * k);
        if (std::isnan(want)) EXPECT_TRUE(std::isnan(got)) << "entity " << i << " value " << k;  // a text word
        else EXPECT_NEAR(got, want, 1e-4) << "entity " << i << " value " << k;
      }
    }
  };
  const std::int32_t groups = UndoGroups();
  Start(kRotate);
  Event(kEventTyped, 3, -2);
  Number(37);
  EXPECT_FALSE(SameGeometry(1, before[1]));
  EXPECT_TRUE(SameGeometry(note, before[note]));
  EXPECT_TRUE(SameGeometry(dim, before[dim]));
  Event(kEventTyped, 3, -2);
  Number(-37);
  expectBack("rotated and back");
  EXPECT_EQ(UndoGroups(), groups + 2);

  Start(kMirror);
  Pick(axis, 0, 5);
  EXPECT_FALSE(SameGeometry(1, before[1]));
  EXPECT_TRUE(SameGeometry(note, before[note]));
  Pick(axis, 0, 5);
  expectBack("mirrored twice");
  EXPECT_EQ(UndoGroups(), groups + 4);
  for (int k = 0; k < 4; ++k) UndoLastGroup(*w);
  expectBack("every run undone");
}

// Three copies one vector apart: only the third is trapped, the source is released, and each
// copy's texts are its own pool entries.
TEST_F(MovePage, CopiesAreStepsApartOwnTheirTextsAndOnlyTheLastIsTrapped) {
  const std::int32_t line = Line(0, 0, 10, 0);
  const std::int32_t dim = Dimension(0, 10, -5);
  TrapAll();
  CopyMode() = true;
  const std::int32_t groups = UndoGroups();
  Start(kTranslate);
  Event(kEventTyped, 0, 20);
  EXPECT_EQ(w->prompt(), "移動回数を入力して下さい。");
  Number(3);
  ASSERT_EQ(d().Count(), 8);
  EXPECT_FALSE(Trapped(line));
  EXPECT_FALSE(Trapped(dim));
  for (int k = 1; k <= 3; ++k) {
    const std::int32_t copy = 2 * k, dimCopy = 2 * k + 1;
    EXPECT_NEAR(GetLine(d().Geometry(copy)).y1, 20.0 * k, 1e-9);
    EXPECT_FLOAT_EQ(d().Geometry(dimCopy).F(1), static_cast<float>(-5 + 20 * k));
    EXPECT_EQ(Trapped(copy), k == 3);
    EXPECT_EQ(Trapped(dimCopy), k == 3);
    const std::int32_t text = d().Geometry(dimCopy).I(10);
    EXPECT_NE(text, d().Geometry(dim).I(10));
    EXPECT_EQ(d().GetPoolString(text), "10");
    EXPECT_EQ(d().Geometry(dimCopy).I(11), -1);
  }
  EXPECT_EQ(UndoGroups(), groups + 1);
}

TEST_F(MovePage, ACopiedChainIsAppendedWholeEachTime) {
  const std::int32_t curve = Chain(kEntityCurve, 3, 0);
  TrapAll();
  CopyMode() = true;
  Start(kRotate);
  Event(kEventTyped, 0, 0);
  Number(90);
  Number(2);
  ASSERT_EQ(d().Count(), 9);
  for (std::int32_t first : {3, 6}) {
    EXPECT_EQ(d().ChainEnd(first), first + 2);
    EXPECT_EQ(d().Header(first).Type(), kEntityCurve);
  }
  EXPECT_EQ(d().ChainEnd(curve), 2);  // the source chain ends where it did
  // The second copy is turned 180°: its points are the source's negated.
  EXPECT_NEAR(GetCurvePoint(d().Geometry(7), 1).x, -GetCurvePoint(d().Geometry(1), 1).x, 1e-5);
  EXPECT_TRUE(Trapped(6));
  EXPECT_FALSE(Trapped(3));
}

// Copies that would reach the entity limit change nothing at all: no record, no journal, the
// source still trapped.
TEST_F(MovePage, CopiesPastTheEntityLimitAreRefusedWhole) {
  const std::int32_t line = Line(0, 0, 10, 0);
  TrapAll();
  for (std::int32_t i = d().Count(); i < d().Limits().entityLimit - 10; ++i) d().AddLine(false, 100, i, 110, i);
  const std::int32_t count = d().Count(), groups = UndoGroups();
  CopyMode() = true;
  Start(kTranslate);
  Event(kEventTyped, 1, 0);
  Number(10);
  ASSERT_FALSE(Messages().empty());
  EXPECT_EQ(Messages().back(), "総要素量を超過します。");
  EXPECT_EQ(d().Count(), count);
  EXPECT_EQ(UndoGroups(), groups);
  EXPECT_TRUE(Trapped(line));
  Start(kTranslate);
  Event(kEventTyped, 1, 0);
  Number(9);  // one below the limit fits
  EXPECT_EQ(d().Count(), count + 9);
}

// What a command takes off the screen leaves the window as a full redraw paints it: the paper
// border, the title frame and the other elements under an element moved, turned or deleted are
// drawn again there. Trapping a part across the dashed paper border, moving it and releasing
// the trap left the border erased where the part had been, until the next zoom.
TEST_F(MovePage, TheWindowShowsWhatAFullRedrawShowsAfterTrappedElementsMove) {
  struct Case {
    const char* name;
    std::function<void(MovePage&)> play;
  } cases[] = {
      {"moved", [](MovePage& t) { t.Start(kTranslate), t.Event(kEventTyped, 25, 15); }},
      {"turned", [](MovePage& t) { t.Start(kRotate), t.Event(kEventTyped, 0, 0), t.Number(30); }},
      {"deleted", [](MovePage& t) { t.Start(kDeleteTrapped), t.Answer(true); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    d().Reset();
    d().InitPage(0);
    // A part over both paper border lines near the origin, a line that stays (untrapped) under
    // it, and a note among it.
    for (const auto& [x1, y1, x2, y2] : {std::array{-12.0, -8.0, 14.0, -8.0}, std::array{14.0, -8.0, 14.0, 9.0},
                                         std::array{14.0, 9.0, -12.0, 9.0}, std::array{-12.0, 9.0, -12.0, -8.0}})
      Line(x1, y1, x2, y2);
    d().AddCircle(false, 0, 20, 6);
    Note(2, 2, "AB");
    w->Redraw(true);
    TrapAll();
    const std::int32_t under = Line(-30, 5, 40, 5);  // drawn after the trap: not trapped
    w->Redraw(true);
    c.play(*this);
    Start(kReleaseTrap);
    Answer(true);
    const RgbImage shown = headless->canvas.Image();
    w->Redraw(true);
    EXPECT_TRUE(shown == headless->canvas.Image());
    EXPECT_FALSE(Trapped(under));
  }
}

TEST_F(MovePage, InputsOutOfRangeAreAskedAgain) {
  Line(0, 0, 10, 0);
  TrapAll();
  struct Case {
    const char* name;
    std::int32_t command;
    std::function<void(MovePage&)> play;
    const char* message;
    const char* prompt;
  };
  const Case cases[] = {
      {"an angle of a full turn", kRotate, [](MovePage& t) { t.Event(kEventTyped, 0, 0); t.Number(-360); },
       "回転角度が異常です。", "回転角度を入力して下さい。"},
      {"a factor of 1", kScale, [](MovePage& t) { t.Event(kEventTyped, 0, 0); t.Number(1); },
       "倍率が異常です。", "倍率を入力して下さい。"},
      {"a factor above 100", kScale, [](MovePage& t) { t.Event(kEventTyped, 0, 0); t.Number(-100.5); },
       "倍率が異常です。", "倍率を入力して下さい。"},
      {"a vector too small", kTranslate, [](MovePage& t) { t.Event(kEventTyped, 0.00004, -0.00004); },
       "移動量が少なすぎます。", "平行移動量を入力して下さい。"},
      {"two equal points", kMoveByPoints, [](MovePage& t) { t.Event(kEventTyped, 1, 1); t.Event(kEventTyped, 1, 1); },
       "移動量が少なすぎます。", "移動元基準座標を入力して下さい。"},
  };
  const std::vector<EntityGeometry> before{d().Geometry(0)};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui.beeps = 0;
    ui.messages.clear();
    Start(c.command);
    c.play(*this);
    ASSERT_FALSE(Messages().empty());
    EXPECT_EQ(Messages().back(), c.message);
    EXPECT_EQ(w->prompt(), c.prompt);
    EXPECT_TRUE(SameGeometry(0, before[0]));
  }
  // A factor of -2 scales by 2.
  Start(kScale);
  Event(kEventTyped, 0, 0);
  Number(-2);
  EXPECT_NEAR(GetLine(d().Geometry(0)).x2, 20, 1e-9);
}

TEST_F(MovePage, NothingTrappedOfTheCommandsKindsIsSaid) {
  Note(1, 1);
  TrapAll();
  Start(kRotate);  // a note is not turned
  Event(kEventTyped, 0, 0);
  Number(10);
  ASSERT_FALSE(Messages().empty());
  EXPECT_EQ(Messages().back(), "トラップ要素がありません。");
}

TEST_F(MovePage, MoveByPointsMovesByTheirDifference) {
  const std::int32_t line = Line(0, 0, 10, 0);
  TrapAll();
  Start(kMoveByPoints);
  Event(kEventTyped, 1, 1);
  Event(kEventTyped, 4, -1);
  EXPECT_NEAR(GetLine(d().Geometry(line)).x1, 3, 1e-9);
  EXPECT_NEAR(GetLine(d().Geometry(line)).y2, -2, 1e-9);
  EXPECT_TRUE(Trapped(line));
}

TEST_F(MovePage, CopiesFromAnotherPageLandOnTheCurrentPage) {
  d().SetPageUsed(2, true);
  const std::int32_t note = Note(4, 5, "N");
  const std::int32_t hatch = Chain(kEntityHatching, 3, 0);
  const std::int32_t here = Line(0, 0, 10, 0);
  d().Header(note).SetPage(2);
  for (std::int32_t r = hatch; r < hatch + 3; ++r) d().Header(r).SetPage(2);

  Start(kCopyFromPage);
  EXPECT_EQ(w->prompt(), "コピー要素を選択して下さい。");
  Pick(here, 5, 0);
  ASSERT_FALSE(Messages().empty());
  EXPECT_EQ(Messages().back(), "実行ページの要素です。");
  const std::int32_t count = d().Count(), groups = UndoGroups();
  EXPECT_EQ(count, 5);

  Pick(note, 4, 5);
  ASSERT_EQ(d().Count(), count + 1);
  const std::int32_t copy = count;
  EXPECT_EQ(d().Header(copy).Page(), d().CurrentPage());
  EXPECT_FLOAT_EQ(d().Geometry(copy).F(0), 4);
  EXPECT_NE(d().Geometry(copy).I(4), d().Geometry(note).I(4));
  EXPECT_EQ(d().GetPoolString(d().Geometry(copy).I(4)), "N");
  EXPECT_EQ(UndoGroups(), groups + 1);

  Start(kCopyFromPage);
  Pick(hatch, 1, 0);
  ASSERT_EQ(d().Count(), count + 4);
  EXPECT_EQ(d().ChainEnd(count + 1), count + 3);
  for (std::int32_t r = count + 1; r <= count + 3; ++r) EXPECT_EQ(d().Header(r).Page(), d().CurrentPage());
  EXPECT_EQ(UndoGroups(), groups + 2);
  UndoLastGroup(*w);
  for (std::int32_t r = count + 1; r <= count + 3; ++r) EXPECT_TRUE(d().State(r).Erased());
}

TEST_F(MovePage, AContourOfAnotherPageIsCopiedWhole) {
  const std::int32_t first = Rectangle(-20, -10, 20, 10);
  for (std::int32_t i = first; i < first + 4; ++i) d().Header(i).SetPage(1);
  d().SetPageUsed(1, true);
  d().SetPageShown(1, true);
  w->Redraw(true);
  Start(kContourCopy);
  Click(0, -10);
  ASSERT_EQ(d().Count(), 8);
  for (std::int32_t i = 4; i < 8; ++i) EXPECT_EQ(d().Header(i).Page(), d().CurrentPage());
  // The same contour on the current page is refused.
  Start(kContourCopy);
  for (std::int32_t i = first; i < first + 4; ++i) d().State(i).Set(EntityState::kErased, true);
  Click(0, -10);
  ASSERT_FALSE(Messages().empty());
  EXPECT_EQ(Messages().back(), "実行ページの要素です。");
  EXPECT_EQ(d().Count(), 8);
}

TEST_F(MovePage, TrapLineTypeAndPenChangeTheTrappedSetInOneUndoStep) {
  const std::int32_t line = Line(0, 0, 10, 0);
  const std::int32_t curve = Chain(kEntityCurve, 2, 0);
  const std::int32_t note = Note(1, 1);
  const std::int32_t free = Line(0, 5, 10, 5);
  TrapAll();
  Start(kChangeTrap);
  Pick(free, 5, 5);  // released again
  const std::int32_t groups = UndoGroups();
  TheCurrentAttributes().lineType = kLineConstruction;
  SetTrapLineType(*w);
  EXPECT_EQ(d().Header(line).LineType(), kLineConstruction);
  EXPECT_NE(d().Header(curve).LineType(), kLineConstruction);  // curves keep theirs
  EXPECT_NE(d().Header(note).LineType(), kLineConstruction);
  EXPECT_NE(d().Header(free).LineType(), kLineConstruction);
  EXPECT_EQ(UndoGroups(), groups + 1);
  EXPECT_TRUE(Trapped(line));

  TheCurrentAttributes().pen = 6;
  SetTrapPen(*w);
  EXPECT_EQ(d().Header(line).Pen(), 6);
  EXPECT_EQ(d().Header(note).Pen(), 6);
  EXPECT_NE(d().Header(free).Pen(), 6);
  EXPECT_EQ(UndoGroups(), groups + 2);
  UndoLastGroup(*w);
  EXPECT_NE(d().Header(note).Pen(), 6);
  EXPECT_EQ(d().Header(line).LineType(), kLineConstruction);
}

// The automatic pen would write pen 15 into every trapped element; it is refused instead.
TEST_F(MovePage, TheAutomaticPenIsNotWrittenIntoTrappedElements) {
  const std::int32_t line = Line(0, 0, 10, 0);
  TrapAll();
  const int pen = d().Header(line).Pen();
  const std::int32_t groups = UndoGroups();
  TheCurrentAttributes().pen = -1;
  SetTrapPen(*w);
  ASSERT_FALSE(Messages().empty());
  EXPECT_EQ(Messages().back(), "ペン番号を設定してください。");
  EXPECT_EQ(d().Header(line).Pen(), pen);
  EXPECT_EQ(UndoGroups(), groups);
}

TEST_F(MovePage, ScriptsWalkTheTrappedShapesOfTheCurrentPage) {
  const std::int32_t a = Line(0, 0, 10, 0);
  Note(1, 1);
  const std::int32_t b = Circle(0, 0, 3);
  const std::int32_t other = Line(0, 5, 10, 5);
  const std::int32_t c = Line(0, 8, 10, 8);
  TrapAll();
  d().Header(other).SetPage(4);
  std::vector<std::int32_t> found;
  for (std::int32_t i = FindTrapFirst(d()); i != -1; i = FindTrapNext(d(), i)) found.push_back(i);
  EXPECT_EQ(found, (std::vector<std::int32_t>{a, b, c}));
  EXPECT_EQ(FindTrapNext(d(), c), -1);
  d().State(a).Set(EntityState::kTrapped, false);
  EXPECT_EQ(FindTrapFirst(d()), b);
}

}  // namespace move_page_test
}  // namespace orvel
