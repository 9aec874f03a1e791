// The Text page's appending commands on a headless window: which input lands in which word of
// the appended record, the refused angles, diameters and texts, the leader point snapped onto
// picked entities, and the limits of the drawing.
#include <cmath>
#include <functional>
#include <vector>

#include "AnnotationFixture.h"

namespace orvel {
namespace note_commands_test {

using test::AnnotationTest;

class NoteCommandsTest : public AnnotationTest {};

// Each command's event script, then the words its record must hold (-1 in `text` words: a
// text slot checked through the pool).
struct AppendCase {
  const char* name;
  std::int32_t code;
  std::function<void(NoteCommandsTest&)> events;
  int kind;
  std::vector<float> words;  // words 0.. as floats
  int textWord;              // -1: none
};

TEST_F(NoteCommandsTest, EachCommandWritesItsInputsIntoItsWords) {
  const float r = 150.0f;
  const std::vector<AppendCase> cases = {
      {"note", 0x500, [](NoteCommandsTest& t) { t.Point(10, 20); t.Text("AB"); },
       kEntityNote, {10, 20, 0, 3.5f}, 4},
      {"leader note", 0x502, [](NoteCommandsTest& t) { t.Point(1, 2); t.Point(3, 4); t.Text("AB"); },
       kEntityLeaderNote, {3, 4, 1, 2}, 4},
      {"arrow", 0x503, [](NoteCommandsTest& t) { t.Point(1, 2); t.RightClick(7, 8); },
       kEntityArrow, {7, 8, 1, 2}, -1},
      {"arrow, one bend", 0x504,
       [](NoteCommandsTest& t) { t.Point(1, 2); t.Point(3, 4); t.Point(7, 8); },
       kEntityArrowOneBend, {7, 8, 1, 2, 3, 4}, -1},
      // The end point goes into words 0-1 although it is given last.
      {"arrow, two bends", 0x505,
       [](NoteCommandsTest& t) { t.Point(1, 2); t.Point(3, 4); t.Point(5, 6); t.Point(7, 8); },
       kEntityArrowTwoBends, {7, 8, 1, 2, 3, 4, 5, 6}, -1},
      {"balloon", 0x506,
       [](NoteCommandsTest& t) { t.Point(1, 2); t.Point(5, 6); t.Number(300); t.Text("AB"); },
       kEntityBalloon, {5, 6, 1, 2, r}, 5},
  };
  for (const AppendCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::int32_t first = drawing().Count();
    const int groups = UndoGroups();
    Start(c.code);
    c.events(*this);
    ASSERT_EQ(drawing().Count(), first + 1);
    const EntityHeader& h = drawing().Header(first);
    EXPECT_EQ(h.Type(), c.kind);
    EXPECT_EQ(h.Pen(), drawingSettings.autoPenText);
    for (std::size_t w = 0; w < c.words.size(); ++w) EXPECT_EQ(W(first, static_cast<int>(w)), c.words[w]) << w;
    for (int w = static_cast<int>(c.words.size()); w < 16; ++w) {
      if (w == c.textWord) EXPECT_EQ(PoolText(first, w), "AB");
      else if (c.kind == kEntityBalloon && w == 6) EXPECT_EQ(I(first, w), -1);
      else EXPECT_EQ(I(first, w), 0) << w;
    }
    EXPECT_EQ(UndoGroups(), groups + 1);
    EXPECT_EQ(session().step, 1);  // restarted
    EXPECT_TRUE(ui.messages.empty());
  }
}

TEST_F(NoteCommandsTest, TheSlantSwitchMarksNewNotes) {
  rs().slantSwitch = 1;
  Start(0x500);
  Point(0, 0);
  Text("A");
  ASSERT_EQ(drawing().Count(), 1);
  EXPECT_TRUE(drawing().Header(0).Slanted());
}

TEST_F(NoteCommandsTest, AngledNotesKeepTheirAngleWithinPlusMinus360) {
  struct Case {
    double typed;
    bool accepted;
  };
  for (const Case& c : {Case{-360, true}, Case{360, true}, Case{360.1, false}, Case{-400, false}}) {
    SCOPED_TRACE(c.typed);
    ui.messages.clear();
    Start(0x501);
    Number(c.typed);
    if (!c.accepted) {
      EXPECT_EQ(LastMessage(), kNoteAngleRangeText);
      EXPECT_EQ(session().step, 1);
      continue;
    }
    const std::int32_t first = drawing().Count();
    Point(10, 10);
    Text("A");
    Point(20, 10);  // the next note at the same angle
    Text("B");
    ASSERT_EQ(drawing().Count(), first + 2);
    EXPECT_EQ(W(first, 2), static_cast<float>(c.typed * kPi / 180));
    EXPECT_EQ(W(first + 1, 2), W(first, 2));
    EXPECT_EQ(session().step, 2);  // back at the point step
  }
  // The last accepted angle is offered the next time.
  Start(0x501);
  EXPECT_TRUE(window->defaultSet);
  EXPECT_NEAR(window->defaultValue(), 360, 1e-9);
}

TEST_F(NoteCommandsTest, TextsAreCheckedBeforeAnythingIsAppended) {
  const std::string limit(kMaxNoteTextBytes, 'A');
  const std::string kanji = [] {
    std::string s;
    for (std::size_t i = 0; i < kMaxNoteTextBytes / 2; ++i) s += "\x88\x9F";  // 亜
    return s;
  }();
  struct Case {
    const char* name;
    std::int32_t code;
    std::string text;
    const char* message;  // nullptr: accepted
  };
  const std::vector<Case> cases = {
      {"empty note", 0x500, "", kInvalidTextText},
      {"note at the limit", 0x500, limit, nullptr},
      {"double-byte note at the limit", 0x500, kanji, nullptr},
      {"note one byte over", 0x500, limit + "A", kNoteTooLongText},
      {"balloon at the limit", 0x506, limit, nullptr},
      {"balloon one byte over", 0x506, limit + "A", kBalloonTooLongText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui.messages.clear();
    const std::int32_t first = drawing().Count();
    Start(c.code);
    Point(1, 1);
    if (c.code == 0x506) {
      Point(5, 5);
      Number(10);
    }
    const int step = session().step;
    Text(c.text);
    if (c.message) {
      EXPECT_EQ(LastMessage(), c.message);
      EXPECT_EQ(drawing().Count(), first);
      EXPECT_EQ(session().step, step);
    } else {
      ASSERT_EQ(drawing().Count(), first + 1);
      EXPECT_EQ(PoolText(first, c.code == 0x506 ? 5 : 4), c.text);
    }
  }
}

TEST_F(NoteCommandsTest, QuotingCopiesTheTextOfNotesAndLeaderNotesOnly) {
  Start(0x502);
  Point(0, 0);
  Point(5, 5);
  Text("QUOTED");
  Start(0x506);
  Point(20, 20);
  Point(30, 30);
  Number(10);
  Text("B1");
  ASSERT_EQ(drawing().Count(), 2);

  Start(0x500);
  Point(50, 50);
  Pick(1);  // the balloon
  EXPECT_EQ(LastMessage(), kQuoteNotesOnlyText);
  EXPECT_EQ(drawing().Count(), 2);
  Pick(0);  // the leader note
  ASSERT_EQ(drawing().Count(), 3);
  EXPECT_EQ(PoolText(2, 4), "QUOTED");
  // A balloon's text step takes no pick at all; a right click there beeps.
  Start(0x506);
  Point(0, 0);
  Point(1, 1);
  Number(10);
  const int beeps = ui.beeps;
  RightClick(3, 3);
  Pick(0);
  EXPECT_EQ(ui.beeps, beeps + 2);
  EXPECT_EQ(session().step, 4);
}

TEST_F(NoteCommandsTest, BalloonDiametersOutsideTheRangeAreRefusedAndTheLastIsOffered) {
  struct Case {
    double diameter;
    bool accepted;
  };
  for (const Case& c : {Case{300, true}, Case{300.01, false}, Case{0.04, false},
                        Case{kMinBalloonDiameter, true}}) {
    SCOPED_TRACE(c.diameter);
    ui.messages.clear();
    Start(0x506);
    Point(0, 0);
    Point(10, 0);
    const double offered = window->defaultValue();
    Number(c.diameter);
    if (c.accepted) {
      EXPECT_EQ(session().step, 4);
      EXPECT_EQ(RememberedNoteValuesOf(*window).balloonDiameter, c.diameter);
    } else {
      EXPECT_EQ(LastMessage(), kBalloonDiameterRangeText);
      EXPECT_EQ(session().step, 3);
      EXPECT_EQ(RememberedNoteValuesOf(*window).balloonDiameter, offered);
    }
  }
  Start(0x506);
  Point(0, 0);
  Point(10, 0);
  EXPECT_EQ(window->defaultValue(), kMinBalloonDiameter);
}

TEST_F(NoteCommandsTest, LeaderPointsSnapOntoPickedLinesAndCircles) {
  const std::int32_t line = drawing().AddLine(false, 0, 0, 10, 10);
  const std::int32_t circle = drawing().AddCircle(false, 50, 50, 5);
  const std::int32_t arc = drawing().AddArc(false, 100, 0, 10, 0, kHalfPi);
  struct Case {
    std::int32_t entity;
    Point2 click;
    Point2 expected;
  };
  // The foot on the line's infinite line; the full circle's point towards the click, also
  // outside an arc's span.
  for (const Case& c : {Case{line, {10, 0}, {5, 5}}, Case{line, {20, 0}, {10, 10}},
                        Case{circle, {50, 80}, {50, 55}}, Case{arc, {100, -30}, {100, -10}}}) {
    const std::int32_t first = drawing().Count();
    Start(0x503);
    Pick(c.entity, c.click.x, c.click.y);
    Point(200, 200);
    ASSERT_EQ(drawing().Count(), first + 1);
    EXPECT_NEAR(W(first, 2), c.expected.x, 1e-5);
    EXPECT_NEAR(W(first, 3), c.expected.y, 1e-5);
  }
  // The end point of the same command takes the picked entity's own point: the line's nearer end.
  Start(0x503);
  Point(0, 100);
  Pick(line, 9, 9);
  EXPECT_EQ(W(drawing().Count() - 1, 0), 10.0f);
}

TEST_F(NoteCommandsTest, AtTheEntityLimitNothingIsAppendedAndTheCommandRestarts) {
  drawing().SetCount(drawing().Limits().entityLimit);
  const int groups = UndoGroups();
  Start(0x500);
  Point(0, 0);
  Text("A");
  EXPECT_EQ(drawing().Count(), drawing().Limits().entityLimit);
  EXPECT_EQ(LastMessage(), kCapacityExceededText);
  EXPECT_EQ(UndoGroups(), groups);
  EXPECT_EQ(session().step, 1);
}

// A note must never be stored without its text: a full text pool refuses the note rather than
// append it with the text index -1.
TEST_F(NoteCommandsTest, AFullTextPoolRefusesTheNoteInsteadOfStoringItWithoutText) {
  while (drawing().PoolCount() < drawing().Limits().stringLimit - 1) drawing().AddPoolString("x");
  Start(0x500);
  Point(0, 0);
  Text("A");
  EXPECT_EQ(drawing().Count(), 0);
  EXPECT_EQ(LastMessage(), kCapacityExceededText);
}

// The whole click path: a left click on a circle picks it through the window's input logic
// and the leader point lands on the circle.
TEST_F(NoteCommandsTest, AClickOnACircleGivesTheLeaderPointOnIt) {
  window->transform().zoom = 1.0;
  const std::int32_t circle = drawing().AddCircle(false, 40, 40, 10);
  window->Redraw(false);
  Start(0x502);
  const ScreenPoint p = WorldToScreen(window->transform(), 40, 51);
  window->input().MouseMove({}, TruncPixel(p.x), TruncPixel(p.y), false);
  window->input().MouseDown(MouseButton::Left, {}, TruncPixel(p.x), TruncPixel(p.y));
  EXPECT_EQ(window->pickedEntity, circle);
  ASSERT_EQ(session().step, 2);
  EXPECT_NEAR(noteUnit().leaderPoint.x, 40, 0.5);
  EXPECT_NEAR(noteUnit().leaderPoint.y, 50, 1e-3);
}

}  // namespace note_commands_test
}  // namespace orvel
