// The editor pane's commands on a plain text control: the questions before text is dropped,
// open and save of Shift-JIS files, save as by filter, find with its scrolling rule, replace
// with and without confirmation, the what's-new text and the question at the program's end.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "FakeShell.h"
#include "../document/RecordingUi.h"
#include "app/EditorPane.h"
#include "platform/Encoding.h"

namespace orvel {
namespace editor_pane_test {

using testing::ReadAll;
using testing::TempFolder;
using testing::Texts;
using testing::UiInstall;

/// A text control holding its text as a string; rows are lines; dialogs answer from queues.
class PlainView : public EditorPaneView {
 public:
  std::u16string text;
  std::size_t selStart = 0, selLength = 0;
  bool modified = false;
  int topRow = 0;
  int visibleRows = 20;
  std::string fileName;
  int rollOuts = 0;
  struct SearchAnswer {
    bool ok;
    std::u16string what, with;
    SearchOptions options;
  };
  std::deque<SearchAnswer> searchAnswers;
  std::deque<ReplaceAnswer> confirmAnswers;
  std::vector<std::string> questions;
  std::vector<std::pair<std::u16string, std::string>> printed;
  static constexpr int kMaxReplacements = 1000;
  int replacements = 0;

  std::u16string Text() const override { return text; }
  void SetText(std::u16string_view t) override {
    text = t;
    selStart = selLength = 0;
    topRow = 0;
  }
  std::size_t SelStart() const override { return selStart; }
  std::size_t SelLength() const override { return selLength; }
  void Select(std::size_t start, std::size_t length) override {
    selStart = start;
    selLength = length;
  }
  void ReplaceSelection(std::u16string_view t) override {
    // A replace that never ends fails the test instead of hanging it.
    if (++replacements > kMaxReplacements) throw std::logic_error("replacing without end");
    text.replace(selStart, selLength, t);
    selStart += t.size();
    selLength = 0;
    modified = true;
  }
  void SetCaret(std::size_t position) override {
    selStart = position;
    selLength = 0;
  }
  bool Modified() const override { return modified; }
  void SetModified(bool m) override { modified = m; }
  int RowOf(std::size_t position) const override {
    return static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(position), u'\n'));
  }
  int TopRow() const override { return topRow; }
  void SetTopRow(int row) override { topRow = row; }
  int VisibleRows() const override { return visibleRows; }
  void ShowFileName(const std::string& name) override { fileName = name; }
  void RollOut() override { ++rollOuts; }
  // The forms and the confirmation answer from the queues at once, or with answerLater when
  // AnswerHeld answers them, as the user answers the program's in-window dialogs.
  bool answerLater = false;
  std::deque<std::function<void()>> held;
  void AnswerHeld() {
    if (held.empty()) throw std::logic_error("no dialog waits");
    const std::function<void()> answer = std::move(held.front());
    held.pop_front();
    answer();
  }
  void SearchDialog(const std::u16string& what, SearchOptions options, SearchEdited then) override {
    shownForms.push_back({true, what, u"", options});
    Answer([this, then] {
      const SearchAnswer a = Next();
      if (a.ok) then(a.what, a.options);
    });
  }
  void ReplaceDialog(const std::u16string& what, const std::u16string& with, SearchOptions options,
                     ReplaceEdited then) override {
    shownForms.push_back({true, what, with, options});
    Answer([this, then] {
      const SearchAnswer a = Next();
      if (a.ok) then(a.what, a.with, a.options);
    });
  }
  void ConfirmReplace(const std::string& question, std::function<void(ReplaceAnswer)> then) override {
    questions.push_back(question);
    Answer([this, question, then] {
      if (confirmAnswers.empty()) throw std::logic_error("unanswered confirmation: " + question);
      const ReplaceAnswer a = confirmAnswers.front();
      confirmAnswers.pop_front();
      then(a);
    });
  }
  /// What each form showed when it opened.
  std::vector<SearchAnswer> shownForms;
  void Print(const std::u16string& t, const std::string& title) override { printed.emplace_back(t, title); }

 private:
  void Answer(std::function<void()> answer) {
    if (answerLater) held.push_back(std::move(answer));
    else answer();
  }
  SearchAnswer Next() {
    if (searchAnswers.empty()) throw std::logic_error("unanswered search form");
    const SearchAnswer a = searchAnswers.front();
    searchAnswers.pop_front();
    return a;
  }
};

class EditorPaneTest : public ::testing::Test {
 protected:
  EditorPaneTest() { EditorSearchOptions() = 0; }
  ~EditorPaneTest() override { EditorSearchOptions() = 0; }

  /// A modified text in the control, as if typed.
  void Type(std::u16string t) {
    view.text = std::move(t);
    view.modified = true;
  }

  ScriptedUi ui;
  UiInstall install{ui};
  TempFolder folder;
  PlainView view;
  EditorPane pane{view, "オルベル６Pro"};
};

TEST_F(EditorPaneTest, NewAsksBeforeDroppingAModifiedText) {
  struct Case {
    MsgResult answer;
    bool emptied;
  } cases[] = {{MsgResult::No, false}, {MsgResult::Cancel, false}, {MsgResult::Yes, true}};
  for (const Case& c : cases) {
    Type(u"G01 X10");
    ui.QueueAnswer(c.answer);
    pane.EditFileNewClick();
    EXPECT_EQ(view.text.empty(), c.emptied);
    EXPECT_EQ(view.fileName, c.emptied ? "noname.txt" : "");
    EXPECT_EQ(ui.Messages().back().text, " 初期化しますか？");
    EXPECT_EQ(ui.Messages().back().caption, "オルベル６Pro");
  }
  // An unmodified text goes without a question.
  pane.EditFileNewClick();
  EXPECT_EQ(ui.Messages().size(), 3u);
}

// A file with trail bytes 0x5C, a katakana and a byte of no character is opened and saved
// back byte for byte; the name follows the file and the text counts as unmodified.
TEST_F(EditorPaneTest, OpenAndSaveKeepEveryByteOfAShiftJisFile) {
  const std::string bytes = "O1000(\x83\x5C\x95\x5C)\r\nG01 X10\xA0\r\n\xB1\r\n";
  const std::string path = folder.Write("PROG.NC", bytes);
  ui.QueueFile(path);
  pane.EditFileOpenClick();
  EXPECT_EQ(view.fileName, path);
  EXPECT_FALSE(view.modified);
  EXPECT_EQ(view.text.substr(0, 9), u"O1000(ソ表)");
  EXPECT_EQ(ui.FileDialogs().back().request.filter, kTextFileFilter);
  EXPECT_EQ(ui.FileDialogs().back().request.preview, FilePreview::Text);
  std::filesystem::remove(path);
  view.modified = true;
  pane.EditFileSaveClick();
  EXPECT_EQ(ReadAll(path), bytes);
  EXPECT_FALSE(view.modified);
}

TEST_F(EditorPaneTest, OpenOfAModifiedTextAsksAndAFailedLoadChangesNothing) {
  Type(u"unsaved");
  ui.QueueAnswer(MsgResult::Cancel);
  pane.EditFileOpenClick();
  EXPECT_EQ(ui.Beeps(), 1);
  EXPECT_EQ(ui.Messages().back().text, " 変更されていますが閉じますか？");
  EXPECT_EQ(ui.Messages().back().caption, " Korvitan System Message");
  EXPECT_TRUE(ui.FileDialogs().empty());

  ui.QueueAnswer(MsgResult::Ok);
  const std::string missing = folder.Path() + "/NONE.NC";
  ui.QueueFile(missing);
  pane.EditFileOpenClick();
  EXPECT_EQ(Texts(ui).back(), missing + "\nファイルが見つかりません。");
  EXPECT_EQ(view.text, u"unsaved");
  EXPECT_TRUE(view.modified);
  EXPECT_EQ(view.fileName, "");
}

TEST_F(EditorPaneTest, SaveWithoutAFileNameBeepsAndAFailedSaveKeepsTheModifiedFlag) {
  Type(u"G00");
  pane.EditFileSaveClick();
  EXPECT_EQ(ui.Beeps(), 1);
  EXPECT_TRUE(view.modified);
  // A folder where the file should be: the write fails and is reported.
  const std::string blocked = folder.Path() + "/DIR.txt";
  std::filesystem::create_directories(blocked);
  ui.QueueFile(blocked, 3);
  pane.EditFileSaveAsClick();
  EXPECT_EQ(ui.Messages().size(), 1u);
  EXPECT_EQ(ui.Messages().back().icon, MsgIcon::Error);
  EXPECT_TRUE(view.modified);
  EXPECT_EQ(view.fileName, "");
}

TEST_F(EditorPaneTest, SaveAsTakesTheExtensionOfTheChosenFilter) {
  struct Case {
    const char* chosen;
    int filter;
    const char* written;
  } cases[] = {
      {"PROG.NC", 1, "PROG.txt"},
      {"PROG.txt", 2, "PROG.nc"},
      {"PROG", 3, "PROG"},
      {"PROG", 1, "PROG.txt"},
      {"v1.2/PROG", 2, "v1.2/PROG.nc"},
  };
  for (const Case& c : cases) {
    std::filesystem::create_directories(folder.Path() + "/v1.2");
    Type(u"M30");
    ui.QueueFile(folder.Path() + "/" + c.chosen, c.filter);
    pane.EditFileSaveAsClick();
    const std::string written = folder.Path() + "/" + c.written;
    EXPECT_EQ(ReadAll(written), "M30\r\n") << c.chosen;
    EXPECT_EQ(view.fileName, written);
    EXPECT_FALSE(view.modified);
    std::filesystem::remove(written);
  }
  EXPECT_FALSE(ui.FileDialogs().back().request.confirmOverwrite);
  EXPECT_EQ(ui.FileDialogs().back().request.preview, FilePreview::Text);
}

TEST_F(EditorPaneTest, SaveAsOverAnExistingFileAsksFirst) {
  const std::string path = folder.Write("PROG.txt", "OLD\r\n");
  Type(u"NEW");
  ui.QueueFile(folder.Path() + "/PROG.NC", 1);
  ui.QueueAnswer(MsgResult::No);
  pane.EditFileSaveAsClick();
  EXPECT_EQ(Texts(ui).back(), path + "\n上書きしますか");
  EXPECT_EQ(ReadAll(path), "OLD\r\n");
  EXPECT_TRUE(view.modified);
  ui.QueueFile(folder.Path() + "/PROG.NC", 1);
  ui.QueueAnswer(MsgResult::Yes);
  pane.EditFileSaveAsClick();
  EXPECT_EQ(ReadAll(path), "NEW\r\n");
}

// The bounds are remainders: with v rows a hit scrolls when its distance from the top row is
// above (4v mod 5) or below (v mod 5); the top row then goes to v mod 3 rows above the hit.
TEST_F(EditorPaneTest, FindSelectsTheHitAndScrollsByTheRemainderRule) {
  std::u16string text;
  for (int i = 0; i < 60; ++i) text += (i == 30 ? u"X99\n" : u"G01\n");
  struct Case {
    int rows, top, expectedTop;
  } cases[] = {
      {20, 30, 30},  // the hit on the top row stays
      {20, 25, 28},  // 5 rows down: 2 rows under the top
      {20, 40, 28},  // above the window
      {7, 27, 27},   // 3 rows down, not above 4 * 7 mod 5 = 3
      {7, 26, 29},   // 4 rows down
      {7, 28, 28},   // 2 rows down, not below 7 mod 5 = 2
      {7, 30, 29},   // on the top row: below 2
  };
  for (const Case& c : cases) {
    view.text = text;
    view.selStart = view.selLength = 0;
    view.visibleRows = c.rows;
    view.topRow = c.top;
    pane.findText = u"x99";
    EditorSearchOptions() = kSearchDown;
    ASSERT_TRUE(pane.FindInEditor());
    EXPECT_EQ(view.selStart, 120u);
    EXPECT_EQ(view.selLength, 3u);
    EXPECT_EQ(view.topRow, c.expectedTop) << c.rows << " rows, top " << c.top;
  }
  const std::size_t selected = view.selStart;
  EXPECT_FALSE(pane.FindInEditor());  // nothing after the last hit
  EXPECT_EQ(ui.Beeps(), 1);
  EXPECT_EQ(view.selStart, selected);
}

TEST_F(EditorPaneTest, FindNextSearchesDownwardAndNeedsASearchText) {
  view.text = u"A1 A2 A3";
  pane.EditFindNextClick();
  EXPECT_EQ(ui.Beeps(), 0);
  EXPECT_EQ(EditorSearchOptions(), 0u);
  view.searchAnswers.push_back({true, u"A", u"", 0});
  pane.EditFindClick();  // upward from the start: nothing
  EXPECT_EQ(ui.Beeps(), 1);
  pane.EditFindNextClick();
  pane.EditFindNextClick();
  EXPECT_EQ(view.selStart, 3u);
  EXPECT_TRUE(EditorSearchOptions() & kSearchDown);
}

TEST_F(EditorPaneTest, ReplaceFollowsTheConfirmationAndReplaceAll) {
  struct Case {
    const char* name;
    SearchOptions options;
    std::vector<ReplaceAnswer> answers;
    std::u16string result;
  } cases[] = {
      {"one replacement without confirmation", kSearchDown, {}, u"G01 G00 G01 G01"},
      {"No at the first hit replaces nothing", kSearchDown | kSearchReplaceConfirm | kSearchReplaceAll,
       {ReplaceAnswer::No}, u"G01 G01 G01 G01"},
      {"Cancel ends too", kSearchDown | kSearchReplaceConfirm, {ReplaceAnswer::Cancel}, u"G01 G01 G01 G01"},
      {"Yes once without replace-all", kSearchDown | kSearchReplaceConfirm, {ReplaceAnswer::Yes},
       u"G01 G00 G01 G01"},
      {"All replaces the rest without asking", kSearchDown | kSearchReplaceConfirm | kSearchReplaceAll,
       {ReplaceAnswer::Yes, ReplaceAnswer::All}, u"G01 G00 G00 G00"},
      {"replace-all backward", kSearchReplaceAll, {}, u"G00 G00 G01 G01"},
  };
  for (const Case& c : cases) {
    view.text = u"G01 G01 G01 G01";
    view.selStart = c.options & kSearchDown ? 0 : 8;
    view.selLength = c.options & kSearchDown ? 3 : 0;
    view.confirmAnswers.assign(c.answers.begin(), c.answers.end());
    view.searchAnswers.push_back({true, u"G01", u"G00", c.options});
    pane.EditReplaceClick();
    EXPECT_EQ(view.text, c.result) << c.name;
    EXPECT_TRUE(view.confirmAnswers.empty()) << c.name;
  }
  EXPECT_EQ(view.questions.front(), "G01  を\nG00 に 置き換えますか？");
  EXPECT_TRUE(EditorSearchOptions() & kSearchReplaceAll);
}

// Replacing backward with a replacement that holds the search text went on for ever: the new
// text was found again before the caret. Each original hit is replaced once.
TEST_F(EditorPaneTest, ReplaceAllBackwardReplacesEachHitOnce) {
  view.text = u"a-a-a";
  view.selStart = view.text.size();
  view.searchAnswers.push_back({true, u"a", u"[a]", kSearchReplaceAll});
  pane.EditReplaceClick();
  EXPECT_EQ(view.text, u"[a]-[a]-[a]");
  view.searchAnswers.push_back({false, u"", u"", 0});
  pane.EditReplaceClick();  // cancelled form: nothing happens
  EXPECT_EQ(view.text, u"[a]-[a]-[a]");
}

// The search and replace forms and each confirmation wait in the main window: nothing is
// searched or replaced before their answers, which then go on where the answer leaves off.
TEST_F(EditorPaneTest, FindAndReplaceGoOnFromAnswersGivenLater) {
  view.answerLater = true;
  view.text = u"G01 G01 G01";
  pane.findText = u"X";
  pane.EditFindClick();
  ASSERT_EQ(view.held.size(), 1u);
  EXPECT_EQ(view.shownForms.back().what, u"X");
  EXPECT_EQ(pane.findText, u"X");
  view.searchAnswers.push_back({true, u"G01", u"", kSearchDown});
  view.AnswerHeld();
  EXPECT_EQ(pane.findText, u"G01");
  EXPECT_EQ(view.selStart, 0u);
  EXPECT_EQ(view.selLength, 3u);
  EXPECT_EQ(EditorSearchOptions(), kSearchDown);

  // Replace with confirmation: Yes, then All replaces the rest.
  pane.EditReplaceClick();
  ASSERT_EQ(view.held.size(), 1u);
  EXPECT_EQ(view.shownForms.back().options, kSearchDown);
  view.searchAnswers.push_back({true, u"G01", u"G00", kSearchDown | kSearchReplaceConfirm | kSearchReplaceAll});
  view.AnswerHeld();
  ASSERT_EQ(view.held.size(), 1u);
  EXPECT_EQ(view.questions.back(), "G01  を\nG00 に 置き換えますか？");
  EXPECT_EQ(view.text, u"G01 G01 G01");
  EXPECT_EQ(view.selStart, 4u);  // the hit after the selection waits for its answer
  view.confirmAnswers = {ReplaceAnswer::Yes, ReplaceAnswer::All};
  view.AnswerHeld();
  EXPECT_EQ(view.text, u"G01 G00 G01");
  ASSERT_EQ(view.held.size(), 1u);
  EXPECT_EQ(view.selStart, 8u);
  view.AnswerHeld();
  EXPECT_EQ(view.text, u"G01 G00 G00");
  EXPECT_TRUE(view.held.empty());
  EXPECT_EQ(EditorSearchOptions(), kSearchDown | kSearchReplaceAll);

  // A cancelled form changes nothing, a No ends the replacing.
  view.text = u"G01 G01";
  view.selStart = view.selLength = 0;
  pane.EditReplaceClick();
  view.searchAnswers.push_back({false, u"", u"", 0});
  view.AnswerHeld();
  EXPECT_TRUE(view.held.empty());
  EXPECT_EQ(pane.findText, u"G01");
  EXPECT_EQ(pane.replaceText, u"G00");
  pane.EditReplaceClick();
  view.searchAnswers.push_back({true, u"G01", u"G02", kSearchDown | kSearchReplaceConfirm | kSearchReplaceAll});
  view.AnswerHeld();
  view.confirmAnswers = {ReplaceAnswer::No};
  view.AnswerHeld();
  EXPECT_TRUE(view.held.empty());
  EXPECT_EQ(view.text, u"G01 G01");
}

TEST_F(EditorPaneTest, PrintHandsTheTextAndTheFileNameOver) {
  const std::string path = folder.Write("A.NC", "M30\r\n");
  ui.QueueFile(path);
  pane.EditFileOpenClick();
  pane.EditPrintClick();
  ASSERT_EQ(view.printed.size(), 1u);
  EXPECT_EQ(view.printed[0].first, u"M30");
  EXPECT_EQ(view.printed[0].second, path);
}

TEST_F(EditorPaneTest, WhatsNewLoadsTheTextAndAsksBeforeDroppingUnsavedText) {
  const std::string path = folder.Write("Orvel6.txt", "\x8D\xC5\x90\x56\r\n");  // 最新
  Type(u"unsaved");
  ui.QueueAnswer(MsgResult::Cancel);
  pane.WhatsNewItemClick(path);
  EXPECT_EQ(view.text, u"unsaved");
  EXPECT_EQ(view.rollOuts, 0);
  ui.QueueAnswer(MsgResult::Ok);
  pane.WhatsNewItemClick(path);
  EXPECT_EQ(view.text, u"最新");
  EXPECT_EQ(view.fileName, path);
  EXPECT_FALSE(view.modified);
  EXPECT_EQ(view.rollOuts, 1);
}

TEST_F(EditorPaneTest, LinesFromOtherPartsReplaceTheTextAndCountAsAChange) {
  pane.ShowLines({"\x83\x79\x81\x5B\x83\x57", "", "001"});  // ページ
  EXPECT_EQ(view.text, u"ページ\n\n001");
  EXPECT_TRUE(view.modified);
  EXPECT_EQ(view.rollOuts, 1);
}

// Unsaved editor text was dropped silently when the program ended.
TEST_F(EditorPaneTest, ClosingTheProgramAsksAboutAModifiedText) {
  EXPECT_EQ(pane.CloseQuery(), std::optional<bool>(true));
  EXPECT_TRUE(ui.Messages().empty());
  Type(u"G01");
  ui.QueueAnswer(MsgResult::Cancel);
  EXPECT_EQ(pane.CloseQuery(), std::optional<bool>(false));
  ui.QueueAnswer(MsgResult::Ok);
  EXPECT_EQ(pane.CloseQuery(), std::optional<bool>(true));
}

// The open and save-as questions wait in the main window: the text stays as it is and no file
// is read or written before the last answer, which then does what it did at once.
TEST_F(EditorPaneTest, OpenAndSaveAsActOnlyWhenTheirQuestionsAreAnswered) {
  test::RecordingUi later;
  later.answerLater = true;
  const std::string source = folder.Write("PROG.NC", "G00");
  Type(u"unsaved");
  pane.EditFileOpenClick();
  ASSERT_EQ(later.pending.size(), 1u);
  EXPECT_EQ(later.pending.front().first.text, " 変更されていますが閉じますか？");
  EXPECT_EQ(later.pending.front().first.buttons, MsgButtons::OkCancel);
  later.AnswerPending(MsgResult::Ok);
  ASSERT_EQ(later.pending.size(), 1u);
  EXPECT_EQ(later.pending.front().first.kind, QuestionKind::OpenFile);
  EXPECT_EQ(view.text, u"unsaved");
  later.AnswerPending(MsgResult::Ok, source);
  EXPECT_EQ(view.text, u"G00");
  EXPECT_EQ(view.fileName, source);

  const std::string target = folder.Write("OUT.txt", "OLD\r\n");
  Type(u"NEW");
  pane.EditFileSaveAsClick();
  ASSERT_EQ(later.pending.size(), 1u);
  EXPECT_EQ(later.pending.front().first.kind, QuestionKind::SaveFile);
  later.AnswerPending(MsgResult::Ok, folder.Path() + "/OUT.NC");
  ASSERT_EQ(later.pending.size(), 1u);
  EXPECT_EQ(later.pending.front().first.text, target + "\n上書きしますか");
  EXPECT_EQ(ReadAll(target), "OLD\r\n");
  later.AnswerPending(MsgResult::Yes);
  EXPECT_EQ(ReadAll(target), "NEW");
  EXPECT_EQ(view.fileName, target);
  EXPECT_FALSE(view.modified);
  EXPECT_TRUE(later.pending.empty());
}

// An answer that comes after the pane went reaches nobody: no open, no new text, no save, no
// close; the same answers reach a pane still there. Without its life the pane's questions would
// answer into a pane that is gone.
TEST_F(EditorPaneTest, AnAnswerAfterThePaneWentReachesNobody) {
  test::RecordingUi later;
  later.answerLater = true;
  const std::string source = folder.Write("PROG.NC", "G00");
  const std::string target = folder.Path() + "/NEW.txt";
  bool closing = false;
  struct Case {
    const char* name;
    std::function<void(EditorPane&)> ask;
    MsgResult answer;
    std::string path;
    std::function<bool()> acted;
  };
  const Case cases[] = {
      {"開く", [](EditorPane& p) { p.EditFileOpenClick(); }, MsgResult::Ok, source,
       [&] { return view.text == u"G00"; }},
      {"新規", [&](EditorPane& p) { Type(u"unsaved"); p.EditFileNewClick(); }, MsgResult::Yes, "",
       [&] { return view.text.empty(); }},
      {"名前を付けて保存", [&](EditorPane& p) { Type(u"NEW"); p.EditFileSaveAsClick(); }, MsgResult::Ok, target,
       [&] { return std::filesystem::exists(target); }},
      {"終了", [&](EditorPane& p) { Type(u"unsaved"); p.CloseQuery([&closing](bool yes) { closing = yes; }); },
       MsgResult::Ok, "", [&] { return closing; }},
  };
  for (const Case& c : cases) {
    for (const bool gone : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (gone ? ", the pane gone" : ""));
      view.text.clear();
      view.modified = false;
      closing = false;
      std::filesystem::remove(target);
      std::optional<EditorPane> asker(std::in_place, view, "オルベル６Pro");
      c.ask(*asker);
      ASSERT_EQ(later.pending.size(), 1u);
      if (gone) asker.reset();
      later.AnswerPending(c.answer, c.path);
      EXPECT_TRUE(later.pending.empty());
      EXPECT_EQ(c.acted(), !gone);
    }
  }
}

}  // namespace editor_pane_test
}  // namespace orvel
