// The Text page's editing commands on a headless window: which words each changes, what each
// refuses, the journal that undoes every change (texts included), and the drag of a leader
// point or an annotation.
#include <cmath>
#include <vector>

#include "AnnotationFixture.h"
#include "document/ViewTransform.h"

namespace orvel {
namespace note_edit_commands_test {

using test::AnnotationTest;

class NoteEditCommandsTest : public AnnotationTest {
 protected:
  // One annotation of each kind through the commands themselves: 0 note, 1 leader note,
  // 2 arrow with one bend, 3 balloon, 4 a note of page 1 (the current page is 0 again).
  void SetUp() override {
    AnnotationTest::SetUp();
    Start(0x500);
    Point(10, 10);
    Text("NOTE");
    Start(0x502);
    Point(20, 20);
    Point(30, 30);
    Text("LEADER");
    Start(0x504);
    Point(40, 40);
    Point(50, 40);
    Point(60, 50);
    Start(0x506);
    Point(70, 70);
    Point(80, 80);
    Number(10);
    Text("B");
    drawing().InitPage(1);
    Start(0x500);
    Point(90, 90);
    Text("OTHER");
    drawing().SetCurrentPage(0);
    ASSERT_EQ(drawing().Count(), 5);
    groupsBefore = UndoGroups();
    ui.messages.clear();
  }
  int groupsBefore = 0;
};

TEST_F(NoteEditCommandsTest, EachPickCommandRefusesKindsItDoesNotChange) {
  struct Case {
    std::int32_t code;
    std::vector<double> numbers;  // typed before the pick step
    std::int32_t refused;
    const char* message;
  };
  const std::vector<Case> cases = {
      {0x507, {}, 0, "バルーンのみ対象です。"},
      {0x508, {}, 0, "矢印ではありません。"},
      {0x509, {}, 2, "対象外の注記です。"},
      {0x50A, {}, 1, "文字サイズ変更できるのは注記のみです。"},
      {0x50B, {30}, 3, "角度変更できるのは注記のみです。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    Start(c.code);
    for (double v : c.numbers) Number(v);
    EXPECT_EQ(window->pickMask(), kPickNotes | kPickCurrentPageOnly);
    const int step = session().step;
    const EntityGeometry before = drawing().Geometry(c.refused);
    Pick(c.refused);
    EXPECT_EQ(LastMessage(), c.message);
    EXPECT_EQ(session().step, step);
    EXPECT_EQ(drawing().Geometry(c.refused), before);
    EXPECT_EQ(UndoGroups(), groupsBefore);
  }
}

TEST_F(NoteEditCommandsTest, BalloonDiameterChangesTheRadiusAndUndoes) {
  Start(0x507);
  Pick(3);
  EXPECT_TRUE(window->defaultSet);
  EXPECT_EQ(window->defaultValue(), 10);
  Number(300.01);
  EXPECT_EQ(LastMessage(), kBalloonDiameterRangeText);
  Number(24);
  EXPECT_EQ(W(3, 4), 12.0f);
  EXPECT_EQ(UndoGroups(), groupsBefore + 1);
  EXPECT_EQ(session().step, 1);
  UndoLastGroup(*window);
  EXPECT_EQ(W(3, 4), 5.0f);
}

TEST_F(NoteEditCommandsTest, TheAngleChangeRefuses360EitherWayAndStaysForMorePicks) {
  struct Case {
    double degrees;
    bool accepted;
  };
  for (const Case& c : {Case{360, false}, Case{-360, false}, Case{359.9, true}, Case{-45, true}}) {
    SCOPED_TRACE(c.degrees);
    ui.messages.clear();
    Start(0x50B);
    Number(c.degrees);
    if (!c.accepted) {
      EXPECT_EQ(LastMessage(), "設定角度が範囲外です。");
      EXPECT_EQ(session().step, 1);
      continue;
    }
    Pick(0);
    EXPECT_EQ(W(0, 2), static_cast<float>(c.degrees * kPi / 180));
    EXPECT_EQ(session().step, 2);
  }
  // A refused angle is remembered as well.
  Start(0x50B);
  Number(400);
  Start(0x50B);
  EXPECT_EQ(window->defaultValue(), 400);
}

TEST_F(NoteEditCommandsTest, SizeChangeTakesTheCurrentTextSizePickByPick) {
  rs().textSize = 7;
  Start(0x50A);
  Pick(0);
  Pick(4);
  EXPECT_EQ(W(0, 3), 7.0f);
  EXPECT_EQ(W(4, 3), 7.0f);
  EXPECT_EQ(session().step, 1);
  EXPECT_EQ(UndoGroups(), groupsBefore + 2);
}

// Changing a text must be undoable: the new text is a new string and the journal keeps the
// old index (replacing the string in place left undo with nothing to bring back).
TEST_F(NoteEditCommandsTest, TextChangeShowsTheOldTextAndUndoesToIt) {
  Start(0x509);
  headless->link.valueAnswers = {test::ScriptedLink::ValueAnswer::Ok};
  headless->link.typedText = "NEW";
  Pick(1);
  ASSERT_EQ(headless->link.valueTexts.size(), 1u);
  EXPECT_EQ(headless->link.valueTexts[0], "LEADER");
  EXPECT_EQ(PoolText(1, 4), "NEW");
  EXPECT_EQ(session().step, 1);
  UndoLastGroup(*window);
  EXPECT_EQ(PoolText(1, 4), "LEADER");
  RedoLastGroup(*window);
  EXPECT_EQ(PoolText(1, 4), "NEW");
}

// The new text is the one its event brings, also from a value input answered later, after
// other input (the step read the window's last typed text instead of its event's).
TEST_F(NoteEditCommandsTest, TextChangeTakesTheTextOfItsEvent) {
  Start(0x509);
  headless->link.valueAnswers = {test::ScriptedLink::ValueAnswer::Later};
  Pick(1);
  ASSERT_EQ(session().step, 2);
  window->input().MouseMove({}, 5, 5, false);
  QuestionAnswer typed;
  typed.result = MsgResult::Ok;
  typed.text = "NEW";
  headless->link.CloseValueInput(typed);
  EXPECT_EQ(PoolText(1, 4), "NEW");
  EXPECT_EQ(session().step, 1);
}

TEST_F(NoteEditCommandsTest, TextChangeChecksTheNewText) {
  struct Case {
    const char* name;
    std::int32_t entity;
    std::string text;
    const char* message;  // nullptr: changed
  };
  const std::vector<Case> cases = {
      {"empty", 0, "", kInvalidTextText},
      {"note over the limit", 0, std::string(kMaxNoteTextBytes + 1, 'A'), kNoteTooLongText},
      {"balloon of 10 bytes", 3, "\x82\x60\x82\x61\x82\x62\x82\x63\x82\x64", nullptr},
      {"balloon of 11 bytes", 3, "\x82\x60\x82\x61\x82\x62\x82\x63\x82\x64X", kBalloonEditTooLongText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui.messages.clear();
    const int word = c.entity == 3 ? 5 : 4;
    const std::string old = PoolText(c.entity, word);
    Start(0x509);
    headless->link.valueAnswers = {test::ScriptedLink::ValueAnswer::Ok};
    headless->link.typedText = c.text;
    Pick(c.entity);
    if (c.message) {
      EXPECT_EQ(LastMessage(), c.message);
      EXPECT_EQ(PoolText(c.entity, word), old);
      EXPECT_EQ(session().step, 1);
    } else {
      EXPECT_EQ(PoolText(c.entity, word), c.text);
    }
  }
  // Cancelling the dialog changes nothing.
  const int groups = UndoGroups();
  Start(0x509);
  headless->link.valueAnswers = {test::ScriptedLink::ValueAnswer::Cancel};
  Pick(0);
  EXPECT_EQ(PoolText(0, 4), "NOTE");
  EXPECT_EQ(UndoGroups(), groups);
}

TEST_F(NoteEditCommandsTest, TheArrowMoveRefusesTheFirstBendButTakesTheEndPoint) {
  window->transform().zoom = 1.0;
  Start(0x508);
  Pick(2, 51, 41);
  EXPECT_EQ(window->highlightedEntity, 2);
  EXPECT_EQ(window->rubberBand().kind(), kRubberArrow);
  // The pointer is put on the leader point.
  const ScreenPoint leader = WorldToScreen(window->transform(), 40, 40);
  ASSERT_TRUE(headless->screen.pointer);
  EXPECT_EQ(headless->screen.pointer->first, TruncPixel(leader.x));
  EXPECT_EQ(headless->screen.pointer->second, TruncPixel(leader.y));
  const int beeps = ui.beeps;
  Point(50, 40);  // the bend
  EXPECT_EQ(ui.beeps, beeps + 1);
  EXPECT_EQ(session().step, 2);
  Point(60, 50);  // the end point
  EXPECT_EQ(W(2, 2), 60.0f);
  EXPECT_EQ(W(2, 3), 50.0f);
  EXPECT_EQ(window->highlightedEntity, -1);
  EXPECT_EQ(window->rubberBand().kind(), kRubberNone);
  EXPECT_EQ(UndoGroups(), groupsBefore + 1);
  UndoLastGroup(*window);
  EXPECT_EQ(W(2, 2), 40.0f);
}

TEST_F(NoteEditCommandsTest, RelocatingALeaderNoteMovesItsTextAndKeepsItsLeaderPoint) {
  Start(0x50C);
  Pick(1, 30, 30);
  EXPECT_EQ(window->highlightedEntity, 1);
  EXPECT_EQ(window->rubberBand().kind(), kRubberNote);
  RightClick(100, 5);
  EXPECT_EQ(W(1, 0), 100.0f);
  EXPECT_EQ(W(1, 1), 5.0f);
  EXPECT_EQ(W(1, 2), 20.0f);
  EXPECT_EQ(W(1, 3), 20.0f);
  EXPECT_EQ(session().step, 1);
}

TEST_F(NoteEditCommandsTest, AllSizesChangeOnlyTheNotesOfTheCurrentPageInOneGroup) {
  // One more note of page 0, scrolled far out of view.
  Start(0x500);
  Point(90000, 90000);
  Text("FAR");
  const int groups = UndoGroups();
  rs().textSize = 9;
  Start(0x50D);
  Event(kEventNo);
  EXPECT_EQ(W(0, 3), 3.5f);
  EXPECT_EQ(UndoGroups(), groups);
  Start(0x50D);
  Event(kEventYes);
  EXPECT_EQ(W(0, 3), 9.0f);
  EXPECT_EQ(W(5, 3), 9.0f);
  EXPECT_EQ(W(4, 3), 3.5f);  // page 1
  EXPECT_EQ(W(1, 0), 30.0f);  // the leader note is left alone
  EXPECT_EQ(UndoGroups(), groups + 1);
  UndoLastGroup(*window);
  EXPECT_EQ(W(0, 3), 3.5f);
  EXPECT_EQ(W(5, 3), 3.5f);
}

}  // namespace note_edit_commands_test
}  // namespace orvel
