// The page manager's rules and the page copy, move and delete on a headless window: which
// pages exist, which is current and shown, what happens to elements and strings, the
// questions and refusals, and that the undo journals are emptied whenever pages change.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string_view>

#include "WindowFixture.h"
#include "document/CommandFramework.h"
#include "document/PageManager.h"
#include "document/UndoJournal.h"
#include "platform/Encoding.h"

namespace orvel {
namespace page_manager_test {

class PageManagerTest : public test::WindowTest {
 public:
  void SetUp() override {
    test::WindowTest::SetUp();
    pm = std::make_unique<PageManager>(*window);
    pm->autoScalePage = false;
  }
  void TearDown() override {
    pm.reset();
    test::WindowTest::TearDown();
  }
  Drawing& d() { return drawing(); }
  void UsePages(std::initializer_list<int> pages) {
    for (int p : pages) d().InitPage(p);
  }
  std::int32_t LineOn(int page, double y = 0) {
    const std::int32_t i = d().AddLine(false, 0, y, 10, y);
    d().Header(i).SetPage(page);
    return i;
  }
  /// Something in the undo journal, as after a drawing command.
  void Journal() {
    LogUndo(*window, kUndoGroupAdded, LineOn(d().CurrentPage(), 99));
    CloseUndoGroup(*window);
    ASSERT_GT(TheUndoLog().undoGroups, 0);
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> t;
    for (const auto& m : ui.messages) t.push_back(m.text);
    return t;
  }
  std::unique_ptr<PageManager> pm;
};

TEST_F(PageManagerTest, TheDimensionScaleIsTheTruncatedReciprocal) {
  const struct {
    const char* scale;
    const char* dim;
  } cases[] = {{"3", "0.33333"}, {"0.5", "2"}, {"3.0", "0.33333"}, {"7", "0.14285"}, {"abc", "1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scale);
    EXPECT_EQ(pm->DimScaleFor(c.scale).value_or("refused"), c.dim);
    EXPECT_TRUE(pm->updateEnabled);
  }
  EXPECT_FALSE(pm->DimScaleFor("20000").has_value());
  EXPECT_EQ(Texts(), std::vector<std::string>{"入力されている図面倍率の値が範囲外です。"});
}

TEST_F(PageManagerTest, UpdateStoresTheRowAndReadsUnknownTextsAsTheDefaults) {
  std::array<std::string, kPageColumns> row{"", "", "部品図", "2", "junk", "B5", "たて", "FRAME.WK4"};
  pm->Update(row);
  const PageRecord& r = d().Page(0);
  EXPECT_EQ(r.paper, kPaperA3);
  EXPECT_EQ(r.orientation, kPortrait);
  EXPECT_EQ(r.drawingScale, 2);
  EXPECT_EQ(r.dimensionScale, 1);
  EXPECT_EQ(pm->Cell(0, kColumnName), "部品図");
  EXPECT_EQ(pm->Cell(0, kColumnFrame), "FRAME.WK4");
  const std::int32_t pool = d().PoolCount();
  row[kColumnName] = "組図";
  row[kColumnPaper] = "A1";
  row[kColumnOrientation] = Utf8ToCp932("横");  // the grid's texts are CP932
  row[kColumnScale] = "20000";  // out of range: 1 with a beep
  pm->Update(row);
  EXPECT_EQ(d().PoolCount(), pool);  // the name changed in place
  EXPECT_EQ(pm->Cell(0, kColumnName), "組図");
  EXPECT_EQ(pm->Cell(0, kColumnPaper), "A1");
  EXPECT_EQ(pm->Cell(0, kColumnOrientation), Utf8ToCp932("横"));
  EXPECT_EQ(pm->Cell(0, kColumnScale), "1");
  EXPECT_EQ(ui.beeps, 1);
}

TEST_F(PageManagerTest, SettingsCopiedToAllPagesGiveEachItsOwnFrameName) {
  const std::int32_t pool = d().PoolCount();
  ui.answers.push_back(MsgResult::Yes);
  pm->SpecAllCopy();  // no frame name: no strings
  EXPECT_EQ(d().PoolCount(), pool);
  d().Page(0).titleFrameName = d().AddPoolString("A3.WK4");
  d().Page(0).drawingScale = 0.5;
  ui.answers.push_back(MsgResult::Yes);
  pm->SpecAllCopy();
  EXPECT_EQ(d().PoolCount(), pool + 1 + 255);
  EXPECT_EQ(d().Page(200).drawingScale, 0.5);
  EXPECT_NE(d().Page(200).titleFrameName, d().Page(0).titleFrameName);
  ui.answers.push_back(MsgResult::No);
  d().Page(0).drawingScale = 2;
  pm->SpecAllCopy();
  EXPECT_EQ(d().Page(7).drawingScale, 0.5);
}

TEST_F(PageManagerTest, SwitchingHidesTheOldPageUnlessKeptAndEmptiesTheJournals) {
  UsePages({3, 7});
  d().SetCurrentPage(3);
  d().SetPageShown(3, true);
  for (bool keep : {false, true}) {
    SCOPED_TRACE(keep);
    d().SetCurrentPage(3);
    d().SetPageShown(3, true);
    Journal();
    pm->viewCheck = keep;
    pm->ClickCell(7, kColumnName);
    EXPECT_EQ(d().CurrentPage(), 7);
    EXPECT_EQ(d().PageShown(3), keep);
    EXPECT_EQ(TheUndoLog().undoGroups, 0);
    EXPECT_TRUE(pm->pagesChanged);
  }
  // A free page is created after the question; cancelled, nothing changes.
  ui.answers.push_back(MsgResult::Cancel);
  pm->ClickCell(9, kColumnName);
  EXPECT_FALSE(d().PageUsed(9));
  ui.answers.push_back(MsgResult::Ok);
  pm->viewCheck = false;
  pm->ClickCell(9, kColumnName);
  EXPECT_TRUE(d().PageUsed(9));
  EXPECT_EQ(d().CurrentPage(), 9);
  EXPECT_TRUE(d().PageShown(9));
  EXPECT_FALSE(d().PageShown(7));
  // The visibility column of a free page only beeps.
  pm->ClickCell(12, kColumnShown);
  EXPECT_EQ(ui.beeps, 1);
}

TEST_F(PageManagerTest, DeletingAPageMakesTheNextUsedPageBelowCurrent) {
  UsePages({2, 5});
  const std::int32_t on5 = LineOn(5);
  d().SetCurrentPage(5);
  Journal();
  ui.answers.push_back(MsgResult::Ok);
  pm->DeletePage();
  EXPECT_EQ(ui.messages.back().text, "ページ ［ 5 ］ 本当に削除しますか。");
  EXPECT_EQ(d().CurrentPage(), 2);
  EXPECT_FALSE(d().PageUsed(5));
  EXPECT_TRUE(d().State(on5).Erased());
  EXPECT_EQ(TheUndoLog().undoGroups, 0);
  ui.answers.push_back(MsgResult::Ok);
  pm->DeletePage();
  EXPECT_EQ(d().CurrentPage(), 0);
  pm->DeletePage();
  EXPECT_EQ(Texts().back(), "ページ０（主図）は移動できません");
}

TEST_F(PageManagerTest, MovingAPageTakesItsLiveElementsAlong) {
  UsePages({4});
  d().Page(4).drawingScale = 5;
  const std::int32_t live = LineOn(4), erased = LineOn(4, 2);
  d().State(erased).Set(EntityState::kErased, true);
  d().State(live).Set(EntityState::kTrapped, true);
  d().SetCurrentPage(4);
  d().SetPageShown(0, true);
  Journal();
  pm->MovePageTo("9");
  EXPECT_FALSE(d().PageUsed(4));
  EXPECT_EQ(d().CurrentPage(), 9);
  EXPECT_TRUE(d().PageShown(9));
  EXPECT_FALSE(d().PageShown(0));
  EXPECT_EQ(d().Header(live).Page(), 9);
  EXPECT_EQ(d().Header(erased).Page(), 4);
  EXPECT_FALSE(d().State(live).Has(EntityState::kTrapped));
  EXPECT_EQ(d().Page(9).drawingScale, 5);
  EXPECT_EQ(TheUndoLog().undoGroups, 0);
  pm->MovePageTo("0009x");  // now used
  EXPECT_EQ(Texts().back(), "このページはすでに作成されているか範囲外です");
}

// Copying page 2 onto page 0 first erases page 0, then page 0 holds copies with their own
// texts and page 2's settings; page 2 stays, hidden.
TEST_F(PageManagerTest, CopyingOntoPageZeroReplacesItsElements) {
  UsePages({2});
  const std::int32_t old0 = LineOn(0);
  EntityGeometry g;
  g.SetI(4, d().AddPoolString("N"));
  const std::int32_t note = d().AddText(kEntityNote, false, g);
  d().Header(note).SetPage(2);
  d().Page(2).pageName = d().AddPoolString("二");
  d().SetCurrentPage(2);
  Journal();  // adds a line on page 2
  const std::int32_t count = d().Count();
  ui.answers.push_back(MsgResult::Ok);
  pm->CopyPageTo("letters");  // no digits: page 0, after the question
  EXPECT_EQ(ui.messages.back().text, "ページ０のデータは消去されますが良いですか？");
  EXPECT_TRUE(d().State(old0).Erased());
  EXPECT_EQ(d().Count(), count + 2);
  const std::int32_t copy = count;
  EXPECT_EQ(d().Header(copy).Page(), 0);
  EXPECT_NE(d().Geometry(copy).I(4), d().Geometry(note).I(4));
  EXPECT_EQ(d().GetPoolString(d().Geometry(copy).I(4)), "N");
  EXPECT_EQ(pm->Cell(0, kColumnName), "二");
  EXPECT_NE(d().Page(0).pageName, d().Page(2).pageName);
  EXPECT_TRUE(d().PageUsed(2));
  EXPECT_FALSE(d().PageShown(2));
  EXPECT_EQ(d().CurrentPage(), 0);
  EXPECT_EQ(TheUndoLog().undoGroups, 0);
}

TEST_F(PageManagerTest, ACopyThatWouldReachTheEntityLimitChangesNothing) {
  UsePages({1});
  d().SetCurrentPage(1);
  while (d().Count() < d().Limits().entityLimit / 2) LineOn(1, d().Count());
  const std::int32_t count = d().Count();
  pm->CopyPageTo("3");
  EXPECT_EQ(Texts().back(), "総要素量を超過します");
  EXPECT_EQ(d().Count(), count);
  EXPECT_FALSE(d().PageUsed(3));
  EXPECT_EQ(d().CurrentPage(), 1);
}

TEST_F(PageManagerTest, DraggingMovesOrCopiesAndRefusesUsedPages) {
  UsePages({3, 4});
  const std::int32_t line = LineOn(3);
  d().SetCurrentPage(3);
  EXPECT_FALSE(pm->CanDrag(0, false));
  EXPECT_TRUE(pm->CanDrag(3, false));
  pm->Drop(3, 4, false);  // used: a beep
  EXPECT_EQ(ui.beeps, 1);
  EXPECT_EQ(d().CurrentPage(), 3);
  pm->Drop(3, 6, true);
  EXPECT_TRUE(d().PageUsed(3));
  EXPECT_EQ(d().CurrentPage(), 6);
  EXPECT_EQ(d().Header(d().Count() - 1).Page(), 6);
  d().SetCurrentPage(3);
  pm->Drop(3, 8, false);
  EXPECT_FALSE(d().PageUsed(3));
  EXPECT_EQ(d().Header(line).Page(), 8);
}

TEST_F(PageManagerTest, TheReportListsUsedPagesWithARuleEveryTenth) {
  for (int p = 1; p <= 10; ++p) d().InitPage(p);
  d().Page(1).paper = kPaperA3;
  d().Page(1).orientation = kPortrait;
  d().Page(2).paper = kPaperA4;
  d().Page(2).orientation = kLandscape;
  d().Page(2).pageName = d().AddPoolString(std::string(126, 'x'));
  const std::vector<std::string> lines = pm->Report("TEST.DG4");
  ASSERT_EQ(lines.size(), 8u + 11 + 1);
  EXPECT_EQ(lines[0], Utf8ToCp932("オルベルページレポート TEST.DG4"));
  EXPECT_EQ(lines[7], std::string(96, '-'));
  EXPECT_EQ(lines[9].substr(0, 9), "001  A3R ");
  EXPECT_EQ(lines[10].substr(0, 9), "002  A4  ");
  EXPECT_NE(lines[10].find(std::string(126, 'x')), std::string::npos);
  EXPECT_EQ(lines[18], std::string(96, '-'));  // after the tenth used page
}

// Every question of the page manager is answered later, in the main window: nothing it guards
// happens before the answer, the answer's OK or Yes then does what the box's did and a No or
// Cancel nothing, the dialog hears of it (answered) after either, and an answer that comes
// after the manager has gone does nothing.
TEST_F(PageManagerTest, EachQuestionsLaterAnswerDoesWhatTheBoxsAnswerDid) {
  struct Site {
    const char* name;
    std::function<void()> setUp;
    std::function<void()> ask;
    const char* text;
    MsgResult yes;
    std::function<bool()> done;  // whether the guarded change happened
  };
  std::int32_t onZero = -1;
  const Site sites[] = {
      {"a free page made", [] {}, [&] { pm->ClickCell(9, kColumnName); }, "新規ページを作成しますか？", MsgResult::Ok,
       [&] { return d().PageUsed(9) && d().CurrentPage() == 9; }},
      {"settings copied to all", [&] { d().Page(0).drawingScale = 0.5; }, [&] { pm->SpecAllCopy(); },
       "現ページの設定を他のページ全てに反映させますか？", MsgResult::Yes, [&] { return d().Page(200).drawingScale == 0.5; }},
      {"copied onto page 0", [&] { UsePages({2}); onZero = LineOn(0); d().SetCurrentPage(2); },
       [&] { pm->CopyPageTo("0"); }, "ページ０のデータは消去されますが良いですか？", MsgResult::Ok,
       [&] { return d().State(onZero).Erased() && d().CurrentPage() == 0; }},
      {"moved onto page 0", [&] { UsePages({2}); onZero = LineOn(0); d().SetCurrentPage(2); },
       [&] { pm->MovePageTo("0"); }, "ページ０のデータは消去されますが良いですか？", MsgResult::Ok,
       [&] { return d().State(onZero).Erased() && !d().PageUsed(2); }},
      {"dropped onto page 0", [&] { UsePages({2}); onZero = LineOn(0); d().SetCurrentPage(2); },
       [&] { pm->Drop(2, 0, false); }, "ページ０のデータは消去されますが良いですか？", MsgResult::Ok,
       [&] { return d().State(onZero).Erased() && !d().PageUsed(2); }},
      {"deleted", [&] { UsePages({2}); d().SetCurrentPage(2); }, [&] { pm->DeletePage(); },
       "ページ ［ 2 ］ 本当に削除しますか。", MsgResult::Ok, [&] { return !d().PageUsed(2); }},
  };
  ui.answerLater = true;
  for (const Site& site : sites) {
    for (const char* how : {"yes", "no", "manager gone"}) {
      SCOPED_TRACE(std::string(site.name) + ", " + how);
      const std::string_view h = how;
      d().Reset();
      pm = std::make_unique<PageManager>(*window);
      pm->autoScalePage = false;
      int answered = 0;
      pm->answered = [&answered] { ++answered; };
      site.setUp();
      site.ask();
      ASSERT_EQ(ui.pending.size(), 1u);
      EXPECT_EQ(ui.pending.front().first.text, site.text);
      EXPECT_FALSE(site.done());
      pm->ShowAll();  // other work in the dialog meanwhile
      if (h == "manager gone") pm.reset();
      ui.AnswerPending(h == "no" ? MsgResult::Cancel : site.yes);
      EXPECT_EQ(site.done(), h == "yes");
      EXPECT_EQ(answered, h == "manager gone" ? 0 : 1);
    }
  }
  pm = std::make_unique<PageManager>(*window);
}

// Transparent operation 1 lasts while the page manager is open: other input beeps, and its
// closing ends the operation and starts the idle command; without a dialog it only beeps.
TEST_F(PageManagerTest, TheOperationLastsUntilTheDialogCloses) {
  // The main window's page manager, open until the test closes it.
  struct PageManagerLink : test::ScriptedLink {
    std::optional<QuestionAnswer> Put(TChildForm& form, const Question& q, AnswerHandler then) override {
      if (q.kind != QuestionKind::PageManager) return ScriptedLink::Put(form, q, std::move(then));
      closed = std::move(then);
      return std::nullopt;
    }
    AnswerHandler closed;
  } link;
  window->SetMainWindow(&link);
  RegisterPageManager();
  EnterSubMode(*window, kSubModePageManager);
  ASSERT_TRUE(link.closed);
  EXPECT_EQ(window->session().subModeCode, kSubModePageManager);
  RunSubMode(*window, CommandEvent{kEventTyped, {1, 1}});
  EXPECT_EQ(ui.beeps, 1);
  EXPECT_EQ(window->session().subModeCode, kSubModePageManager);
  link.closed(AnswerOk(true));
  EXPECT_EQ(window->session().subModeCode, kSubModeNone);
  link.closed(AnswerOk(true));  // once only
  EXPECT_EQ(ui.beeps, 1);
  window->SetMainWindow(&headless->link);
  EnterSubMode(*window, kSubModePageManager);
  EXPECT_EQ(ui.beeps, 2);
  EXPECT_EQ(window->session().subModeCode, kSubModeNone);
}

TEST(PageNumberText, IsReadLikeAnIntegerPrefix) {
  const struct {
    const char* text;
    int page;
  } cases[] = {{"12", 12}, {"  7abc", 7}, {"-3", -3}, {"+4", 4}, {"abc", 0}, {"", 0}};
  for (const auto& c : cases) EXPECT_EQ(ParsePageNumber(c.text), c.page) << c.text;
  EXPECT_GT(ParsePageNumber("99999999999999999999"), 255);  // out of range, not wrapped
}

}  // namespace page_manager_test
}  // namespace orvel
