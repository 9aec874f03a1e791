// The Symbol page's placing and editing commands on a headless window with a symbol folder:
// names as typed, picked and chosen, the checks of the named file, the angle, scale and flip
// rules, quoting and replacing by name, and exploding into placed primitives.
#include <cmath>
#include <vector>

#include "SymbolFixture.h"
#include "annotation/SymbolNames.h"

namespace orvel {
namespace symbol_commands_test {

using test::SymbolTest;

class SymbolCommandsTest : public SymbolTest {
 public:
  void SetUp() override {
    SymbolTest::SetUp();
    WriteSymbol("BOLT.QMS", {Line(0, 0, 10, 0)});
  }
  /// Places the symbol typed as name at each point with the typed angle (degrees).
  void Place(const std::string& name, double degrees, std::initializer_list<Point2> at) {
    Start(0x300);
    Name(name);
    Number(degrees);
    for (Point2 p : at) Point(p.x, p.y);
  }
};

TEST(SymbolNames, TheSymbolFolderPrefixGoesAndLettersAreUpperCased) {
  struct Case {
    std::string path, name;
  };
  const Case cases[] = {
      {"C:\\DATA\\SYMBOL\\Parts\\bolt.qms", "PARTS\\BOLT.QMS"},
      {"/home/u/.local/share/orvel/SYMBOL/Parts/bolt.qms", "PARTS/BOLT.QMS"},
      {"C:\\DATA\\bolt.qms", "C:\\DATA\\BOLT.QMS"},  // outside a folder named SYMBOL: whole
      {"/x/symbol/a.qms", "A.QMS"},                   // the folder's case does not matter
      // A double-byte character keeps its trail byte, even one that reads as a letter.
      {"/x/SYMBOL/\x83\x61" "b.qms", "\x83\x61" "B.QMS"},
  };
  for (const Case& c : cases) EXPECT_EQ(StripSymbolFolderPrefix(c.path), c.name) << c.path;
  EXPECT_TRUE(SameSymbolName("A.QMS", "a.qms"));
  EXPECT_FALSE(SameSymbolName("\x83\x61.QMS", "\x83\x41.QMS"));
}

TEST_F(SymbolCommandsTest, PlacingTakesTheCheckedNameAndPlacesOneReferencePerPoint) {
  Place("bolt", 30, {{10, 10}, {20, 10}, {30, 10}});
  ASSERT_EQ(drawing().Count(), 3);
  for (std::int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(drawing().GetPoolString(Ref(i).name), "bolt.QMS");
    EXPECT_NEAR(Ref(i).angle, kPi / 6, 1e-12);
    EXPECT_EQ(Ref(i).scale, 1.0);
    EXPECT_EQ(drawing().Header(i).Pen(), drawingSettings.autoPenSymbol);
  }
  EXPECT_EQ(Ref(2).x, 30.0);
  EXPECT_EQ(UndoGroups(), 3);
  EXPECT_EQ(session().step, 3);
}

TEST_F(SymbolCommandsTest, NamesAreCheckedBeforeTheAngleIsAsked) {
  WriteSymbol("X.QMS", {Line(0, 0, 1, 1)});
  std::ofstream(symbols / "FOREIGN.QMS") << "QMSYMBOL V2";
  struct Case {
    std::string typed;
    const char* message;
  };
  // A typed name always gets .QMS appended, also when it ends in .QMS already.
  const Case cases[] = {
      {"X.QMS", "指定シンボルが見つかりません。"},
      {"FOREIGN", "シンボルのファイル形式が違います。"},
      {std::string(123, 'N'), "シンボルのパスが長すぎます。"},
      {"../SYMBOL/BOLT", "指定シンボルが見つかりません。"},  // never outside the folder
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ui.messages.clear();
    Start(0x300);
    Name(c.typed);
    EXPECT_EQ(LastMessage(), c.message);
    EXPECT_EQ(session().step, 1);
  }
  Name("X");
  EXPECT_EQ(session().step, 2);
}

TEST_F(SymbolCommandsTest, PlacementAnglesWithinPlusMinus360OrFromAPickedLine) {
  Start(0x300);
  Name("BOLT");
  Number(360.5);
  EXPECT_EQ(LastMessage(), "角度設定範囲は ±360.0度です。");
  EXPECT_EQ(session().step, 2);
  Number(360);
  Point(0, 0);
  EXPECT_NEAR(Ref(0).angle, kTwoPi, 1e-12);
  const std::int32_t line = drawing().AddLine(false, 5, 5, 5, 0);  // pointing down
  Start(0x300);
  Name("BOLT");
  EXPECT_NEAR(window->defaultValue(), 360, 1e-9);  // the last angle is offered
  Pick(line);
  Point(1, 1);
  EXPECT_NEAR(Ref(drawing().Count() - 1).angle, 3 * kHalfPi, 1e-12);
}

TEST_F(SymbolCommandsTest, APickedReferenceGivesItsNameAndAChosenFileItsPathInsideTheFolder) {
  Place("BOLT", 0, {{0, 0}});
  WriteSymbol("Parts/nut.qms", {Line(0, 0, 1, 0)});
  Start(0x300);
  Pick(0);
  EXPECT_EQ(session().step, 2);
  EXPECT_EQ(symbolUnit().name, "BOLT.QMS");
  Start(0x300);
  DispatchCommandEvent(*window, TypedEvent(*window, kEventFileChosen, 0, (symbols / "Parts" / "nut.qms").string()));
  EXPECT_EQ(symbolUnit().name, "PARTS/NUT.QMS");
  EXPECT_EQ(session().step, 2);  // found whatever the case of the file on disk
}

// The symbol-file question a key opens at a name step: the chosen file is the step's event as
// the dialog's was, whether the answer comes at once or later, after other events; Cancel, a
// path without a Shift-JIS form, or an answer after the command started anew gives nothing.
TEST_F(SymbolCommandsTest, TheSymbolFileQuestionGivesTheChosenFileAsTheStepsEventAtOnceOrLater) {
  // The main window puts its symbol dialog to the program's Ui, as the program's own does
  // without its dialogs.
  struct SymbolDialogLink : test::ScriptedLink {
    std::optional<QuestionAnswer> Put(TChildForm& form, const Question& q, AnswerHandler then) override {
      if (q.kind != QuestionKind::SymbolFile) return test::ScriptedLink::Put(form, q, std::move(then));
      return AskNowOrLater(FileQuestion(SymbolFileRequest(q.initialText), false), form.Life(), std::move(then));
    }
  } link;
  window->SetMainWindow(&link);
  const bool nonSymbolDialog = Settings.NonSymbolDialog;
  Settings.NonSymbolDialog = false;
  WriteSymbol("Parts/nut.qms", {Line(0, 0, 1, 0)});
  const std::string nut = (symbols / "Parts" / "nut.qms").string();
  const struct {
    const char* name;
    bool later;
    MsgResult button;
    std::string path;
    bool restartedMeanwhile;
    bool taken;
  } cases[] = {
      {"at once", false, MsgResult::Ok, nut, false, true},
      {"cancelled at once", false, MsgResult::Cancel, "", false, false},
      {"later", true, MsgResult::Ok, nut, false, true},
      {"cancelled later", true, MsgResult::Cancel, "", false, false},
      {"a path without Shift-JIS", true, MsgResult::Ok, (symbols / "\xF0\x9F\x98\x80.qms").string(), false, false},
      {"later, after the command started anew", true, MsgResult::Ok, nut, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui.messages.clear();
    ui.answerLater = c.later;
    if (!c.later) ui.fileAnswers.push_back(c.button == MsgResult::Ok ? std::optional(c.path) : std::nullopt);
    Start(0x300);
    symbolUnit().name.clear();
    window->input().KeyPress('n');
    if (c.later) {
      ASSERT_EQ(ui.pending.size(), 1u);
      const Question& q = ui.pending.front().first;
      EXPECT_EQ(q.kind, QuestionKind::OpenFile);
      EXPECT_EQ(q.file.filter, "オルベルシンボル形式(*.QMS)|*.QMS");
      EXPECT_EQ(q.file.fileName, "n");
      EXPECT_EQ(q.file.initialFolder, symbols.string());
      EXPECT_EQ(session().step, 1);  // nothing taken before the answer
      Event(kEventRightClick);  // other input meanwhile: refused, the question stays
      if (c.restartedMeanwhile) Start(0x300);
      ui.AnswerPending(c.button, c.path);
    } else {
      EXPECT_EQ(ui.fileRequests.back().fileName, "n");
    }
    EXPECT_EQ(session().step, c.taken ? 2 : 1);
    EXPECT_EQ(symbolUnit().name, c.taken ? "PARTS/NUT.QMS" : "");
  }
  Settings.NonSymbolDialog = nonSymbolDialog;
  window->SetMainWindow(&headless->link);
}

// A reference must never be stored without its name: a full text pool refuses the placement
// rather than append the reference with the name index -1.
TEST_F(SymbolCommandsTest, AFullTextPoolRefusesThePlacement) {
  Start(0x300);
  Name("BOLT");
  Number(0);
  while (drawing().PoolCount() < drawing().Limits().stringLimit - 1) drawing().AddPoolString("x");
  Point(0, 0);
  EXPECT_EQ(drawing().Count(), 0);
  EXPECT_EQ(LastMessage(), kCapacityExceededText);
}

TEST_F(SymbolCommandsTest, FlippingTurnsByHalfATurnAndSnapsToZero) {
  struct Case {
    double angle, flipped;
  };
  for (const Case& c : {Case{3.5, 3.5 + kPi - kTwoPi}, Case{kPi, 0.0}, Case{0.0, kPi},
                        Case{kPi + 0.00001, 0.0}, Case{kPi - 0.00001, kTwoPi - 0.00001}}) {
    EXPECT_NEAR(FlippedSymbolAngle(c.angle), c.flipped, 1e-12) << c.angle;
  }
  EXPECT_NEAR(FlippedSymbolAngle(3.5), 0.358407, 1e-6);
  Place("BOLT", 0, {{0, 0}});
  Start(0x304);
  Pick(0);
  Pick(0);
  EXPECT_EQ(Ref(0).angle, 0.0);
  EXPECT_EQ(UndoGroups(), 3);
  UndoLastGroup(*window);
  EXPECT_NEAR(Ref(0).angle, kPi, 1e-12);
}

TEST_F(SymbolCommandsTest, ScaleAndAngleChangesKeepTheirRangesAndRepeat) {
  Place("BOLT", 0, {{0, 0}, {10, 0}});
  struct Case {
    double scale;
    bool accepted;
  };
  for (const Case& c : {Case{0.009, false}, Case{100.5, false}, Case{0.01, true}, Case{100, true}}) {
    ui.messages.clear();
    Start(0x302);
    Number(c.scale);
    if (!c.accepted) {
      EXPECT_EQ(LastMessage(), "倍率設定範囲は 0.01～100 倍です。") << c.scale;
      continue;
    }
    Pick(0);
    Pick(1);
    EXPECT_EQ(Ref(0).scale, c.scale);
    EXPECT_EQ(Ref(1).scale, c.scale);
  }
  Start(0x303);
  Number(-90);
  Pick(1);
  EXPECT_NEAR(Ref(1).angle, -kHalfPi, 1e-12);
  Start(0x303);
  Number(400);
  EXPECT_EQ(LastMessage(), "角度設定範囲は ±360.0度です。");
}

TEST_F(SymbolCommandsTest, MovingTakesTheNewInsertionPointAndUndoes) {
  Place("BOLT", 0, {{5, 5}});
  Start(0x301);
  Pick(0, 5, 5);
  EXPECT_EQ(window->highlightedEntity, 0);
  EXPECT_EQ(window->rubberBand().kind(), kRubberSymbol);
  RightClick(40, 50);
  EXPECT_EQ(Ref(0).x, 40.0);
  EXPECT_EQ(Ref(0).y, 50.0);
  EXPECT_EQ(window->highlightedEntity, -1);
  EXPECT_EQ(session().step, 1);
  UndoLastGroup(*window);
  EXPECT_EQ(Ref(0).x, 5.0);
}

TEST_F(SymbolCommandsTest, ExplodingPlacesTheRecordsAndUndoesInTwoSteps) {
  WriteSymbol("LINE.QMS", {Line(0, 0, 10, 0, 2)});
  TheCurrentAttributes().pen = 6;
  Start(0x300);
  Name("LINE");
  Number(90);
  Point(100, 50);
  TheCurrentAttributes().pen = 9;
  Start(0x302);
  Number(2);
  Pick(0);
  const int groups = UndoGroups();
  Start(0x307);
  Pick(0);
  ASSERT_EQ(drawing().Count(), 2);
  EXPECT_TRUE(drawing().State(0).Erased());
  const LineGeometry l = GetLine(drawing().Geometry(1));
  EXPECT_NEAR(l.x1, 100, 1e-9);
  EXPECT_NEAR(l.y1, 50, 1e-9);
  EXPECT_NEAR(l.x2, 100, 1e-9);
  EXPECT_NEAR(l.y2, 70, 1e-9);
  EXPECT_EQ(drawing().Header(1).Pen(), 6);  // the reference's pen, not the record's
  EXPECT_EQ(drawing().Header(1).LineType(), 2);
  EXPECT_EQ(TheCurrentAttributes().pen, 9);  // restored
  EXPECT_EQ(UndoGroups(), groups + 2);
  UndoLastGroup(*window);
  EXPECT_TRUE(drawing().State(1).Erased());
  EXPECT_TRUE(drawing().State(0).Erased());
  UndoLastGroup(*window);
  EXPECT_FALSE(drawing().State(0).Erased());
}

TEST_F(SymbolCommandsTest, ExplodedArcsTurnWithTheReference) {
  WriteSymbol("ARC.QMS", {Arc(0, 0, 1, 0, kHalfPi)});
  struct Case {
    double degrees, start, end;
  };
  for (const Case& c : {Case{270, 3 * kHalfPi, kTwoPi}, Case{360, 0, kHalfPi}, Case{0, 0, kHalfPi}}) {
    SCOPED_TRACE(c.degrees);
    Place("ARC", c.degrees, {{0, 0}});
    const std::int32_t ref = drawing().Count() - 1;
    Start(0x307);
    Pick(ref);
    const ArcGeometry a = GetArc(drawing().Geometry(drawing().Count() - 1));
    EXPECT_NEAR(a.start, c.start, 1e-9);
    EXPECT_NEAR(a.end, c.end, 1e-9);
  }
}

// The whole file and the room for its records are checked before the reference goes: a
// refused explosion leaves the reference as it was.
TEST_F(SymbolCommandsTest, ARefusedExplosionLeavesTheReference) {
  Place("BOLT", 0, {{0, 0}});
  struct Case {
    const char* name;
    std::function<void()> spoil;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"no room", [this] { drawing().SetCount(drawing().Limits().entityLimit); }, kCapacityExceededText},
      {"file gone", [this] { std::filesystem::remove(symbols / "BOLT.QMS"); }, "指定シンボルがオープンできません。"},
      {"foreign file", [this] { std::ofstream(symbols / "BOLT.QMS") << "NOT A SYMBOL"; },
       "シンボルのファイル形式が違います。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::int32_t count = drawing().Count();
    c.spoil();
    const int groups = UndoGroups();
    Start(0x307);
    Pick(0);
    EXPECT_EQ(LastMessage(), c.message);
    EXPECT_FALSE(drawing().State(0).Erased());
    EXPECT_EQ(UndoGroups(), groups);
    EXPECT_EQ(session().step, 2);
    drawing().SetCount(count);
  }
}

TEST_F(SymbolCommandsTest, ReplacingFindsTheNameWhateverItsCase) {
  WriteSymbol("NUT.QMS", {Line(0, 0, 1, 0)});
  drawing().AddSymbol("bolt.qms", true, 0, 0, 0.5, 2);
  drawing().AddSymbol("BOLT.QMS", true, 10, 0, 0, 1);
  drawing().AddSymbol("OTHER.QMS", true, 20, 0, 0, 1);
  Start(0x306);
  Pick(1);
  Name("NUT");
  EXPECT_EQ(drawing().GetPoolString(Ref(0).name), "NUT.QMS");
  EXPECT_EQ(drawing().GetPoolString(Ref(1).name), "NUT.QMS");
  EXPECT_EQ(drawing().GetPoolString(Ref(2).name), "OTHER.QMS");
  EXPECT_EQ(Ref(0).angle, 0.5);  // the rest of the reference stays
  EXPECT_EQ(Ref(0).scale, 2.0);
  EXPECT_EQ(UndoGroups(), 1);
  UndoLastGroup(*window);
  EXPECT_EQ(drawing().GetPoolString(Ref(0).name), "bolt.qms");
  // A new name without its file is refused.
  Start(0x306);
  Pick(2);
  Name("MISSING");
  EXPECT_EQ(LastMessage(), "指定シンボルが検索できません。");
  EXPECT_EQ(session().step, 3);
}

TEST_F(SymbolCommandsTest, QuotingCopiesPositionsFromShownPagesOnly) {
  WriteSymbol("NUT.QMS", {Line(0, 0, 1, 0)});
  drawing().InitPage(1);
  drawing().AddSymbol("BOLT.QMS", true, 3, 4, 1.0, 3);
  drawing().AddSymbol("bolt.qms", true, 5, 6, 0, 1);
  drawing().InitPage(2);
  Start(0x305);
  Pick(0);
  Name("NUT");
  ASSERT_EQ(drawing().Count(), 4);
  for (std::int32_t i : {2, 3}) {
    EXPECT_EQ(drawing().Header(i).Page(), 2);
    EXPECT_EQ(drawing().GetPoolString(Ref(i).name), "NUT.QMS");
    EXPECT_EQ(Ref(i).angle, 0.0);
    EXPECT_EQ(Ref(i).scale, 1.0);
  }
  EXPECT_EQ(Ref(3).x, 5.0);
  EXPECT_EQ(UndoGroups(), 2);
  // A reference of the current page cannot be quoted; a hidden page gives nothing.
  Start(0x305);
  Pick(2);
  EXPECT_EQ(LastMessage(), "実行ページ以外の要素を選択して下さい。");
  drawing().SetPageShown(1, false);
  Start(0x305);
  Pick(0);
  Name("NUT");
  EXPECT_EQ(LastMessage(), "引用するシンボルが検索できません。");
  EXPECT_EQ(drawing().Count(), 4);
}

}  // namespace symbol_commands_test
}  // namespace orvel
