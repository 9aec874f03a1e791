// The script window's file rules: saving the unnamed script asks for a name, a cancelled or
// refused Save As writes nothing and keeps the caption, opening over a modified text asks,
// files are CP932 with CR LF, error offsets map to editor positions, and the questions answered
// later finish the step then, and only while the rules live.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "../document/RecordingUi.h"
#include "platform/Encoding.h"
#include "platform/headless/ScriptedUi.h"
#include "script/ScriptFileRules.h"

namespace orvel {
namespace script_file_rules_test {

namespace fs = std::filesystem;

struct Buffer : ScriptEditorBuffer {
  std::string TextUtf8() const override { return text; }
  void SetTextUtf8(const std::string& t) override { text = t; }
  bool Modified() const override { return modified; }
  void SetModified(bool m) override { modified = m; }
  std::string text;
  bool modified = false;
};

class ScriptFileRulesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallUi(&ui);
    folder = fs::temp_directory_path() / ("orvel_script_files_" + std::to_string(getpid()));
    fs::create_directories(folder);
  }
  void TearDown() override {
    InstallUi(nullptr);
    fs::remove_all(folder);
  }
  std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  /// What a file step reported: nullopt while it has not finished.
  template <class Step>
  static std::optional<bool> Done(Step step) {
    std::optional<bool> done;
    step([&done](bool ok) { done = ok; });
    return done;
  }
  ScriptedUi ui;
  fs::path folder;
};

TEST_F(ScriptFileRulesTest, SavingTheUnnamedScriptAsksForAName) {
  ScriptFileRules rules(folder.string());
  Buffer b;
  b.text = "begin\n  Writeln('線');\nend.";
  b.modified = true;
  std::string path = (folder / "a.pas").string();
  ui.QueueFile(path);
  ASSERT_EQ(Done([&](auto d) { rules.Save(b, d); }), true);
  ASSERT_EQ(ui.FileDialogs().size(), 1u);
  EXPECT_TRUE(ui.FileDialogs()[0].save);
  EXPECT_EQ(ui.FileDialogs()[0].request.initialFolder, folder.string());
  EXPECT_EQ(ui.FileDialogs()[0].request.preview, FilePreview::Text);
  EXPECT_EQ(Read(path), Utf8ToCp932("begin\r\n  Writeln('線');\r\nend."));
  EXPECT_EQ(rules.Caption(), path);
  EXPECT_FALSE(b.modified);
  b.text = "x";
  ASSERT_EQ(Done([&](auto d) { rules.Save(b, d); }), true);  // named now: no dialog
  EXPECT_EQ(ui.FileDialogs().size(), 1u);
  EXPECT_EQ(Read(path), "x");
}

TEST_F(ScriptFileRulesTest, ACancelledOrRefusedSaveAsWritesNothing) {
  ScriptFileRules rules(folder.string());
  Buffer b;
  b.text = "new";
  b.modified = true;
  ui.QueueFile(std::nullopt);
  EXPECT_EQ(Done([&](auto d) { rules.SaveAs(b, d); }), false);
  EXPECT_EQ(rules.Caption(), kUnnamedScript);
  std::string path = (folder / "old.pas").string();
  std::ofstream(path) << "old";
  ui.QueueFile(path);
  ui.QueueAnswer(MsgResult::Cancel);
  EXPECT_EQ(Done([&](auto d) { rules.SaveAs(b, d); }), false);
  EXPECT_EQ(Read(path), "old");
  EXPECT_EQ(ui.Messages().back().text, path + " 上書きしますか。");
  EXPECT_TRUE(b.modified);
}

TEST_F(ScriptFileRulesTest, OpeningOverAModifiedTextAsksAndLoadsOnOk) {
  std::string path = (folder / "s.pas").string();
  std::ofstream(path, std::ios::binary) << Utf8ToCp932("begin\r\nend.");
  ScriptFileRules rules(folder.string());
  Buffer b;
  b.modified = true;
  ui.QueueAnswer(MsgResult::Cancel);
  EXPECT_EQ(Done([&](auto d) { rules.Open(b, d); }), false);
  EXPECT_EQ(ui.Messages().back().text, std::string(kUnnamedScript) + " 変更されていますが閉じますか？");
  ui.QueueAnswer(MsgResult::Ok);
  ui.QueueFile(path);
  EXPECT_EQ(Done([&](auto d) { rules.Open(b, d); }), true);
  EXPECT_EQ(ui.FileDialogs().back().request.preview, FilePreview::Text);
  EXPECT_EQ(b.text, "begin\nend.");
  EXPECT_FALSE(b.modified);
  EXPECT_EQ(rules.Caption(), path);
}

// Each question of the file steps may be answered after other events: nothing is loaded or
// written before the last answer, and the answer then does what the box's answer did at once;
// an answer that comes after the rules (the script window) went touches nothing.
TEST_F(ScriptFileRulesTest, LaterAnswersFinishTheFileStepsThen) {
  const std::string existing = (folder / "old.pas").string();
  const std::string fresh = (folder / "new.pas").string();
  std::ofstream(existing, std::ios::binary) << Utf8ToCp932("begin\r\nend.");
  enum class Step { Open, SaveAs };
  struct Answer {
    MsgResult result;
    std::string text;
  };
  struct Case {
    const char* name;
    Step step;
    std::vector<Answer> answers;  // in the order the questions come
    bool done;
    const char* editorText;  // the editor's text afterwards
    const char* oldFile;     // old.pas's bytes afterwards
    bool freshWritten;
    std::string caption;
  };
  const std::string unnamed = kUnnamedScript;
  const char* old = "begin\r\nend.";
  const Case cases[] = {
      {"open: discarding refused", Step::Open, {{MsgResult::Cancel, ""}}, false, "edited", old, false, unnamed},
      {"open: file dialog cancelled", Step::Open, {{MsgResult::Ok, ""}, {MsgResult::Cancel, ""}}, false, "edited",
       old, false, unnamed},
      {"open: loaded", Step::Open, {{MsgResult::Ok, ""}, {MsgResult::Ok, existing}}, true, "begin\nend.", old, false,
       existing},
      {"save as: cancelled", Step::SaveAs, {{MsgResult::Cancel, ""}}, false, "edited", old, false, unnamed},
      {"save as: new file", Step::SaveAs, {{MsgResult::Ok, fresh}}, true, "edited", old, true, fresh},
      {"save as: replacing refused", Step::SaveAs, {{MsgResult::Ok, existing}, {MsgResult::Cancel, ""}}, false,
       "edited", old, false, unnamed},
      {"save as: replacing", Step::SaveAs, {{MsgResult::Ok, existing}, {MsgResult::Ok, ""}}, true, "edited", "edited",
       false, existing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(existing, std::ios::binary) << Utf8ToCp932("begin\r\nend.");
    fs::remove(fresh);
    test::RecordingUi later;
    later.answerLater = true;
    ScriptFileRules rules(folder.string());
    Buffer b;
    b.text = "edited";
    b.modified = true;
    std::optional<bool> done;
    if (c.step == Step::Open) rules.Open(b, [&done](bool ok) { done = ok; });
    else rules.SaveAs(b, [&done](bool ok) { done = ok; });
    for (const Answer& a : c.answers) {
      EXPECT_FALSE(done.has_value()) << "finished before its answer";
      EXPECT_EQ(b.text, "edited");
      ASSERT_EQ(later.pending.size(), 1u);
      later.AnswerPending(a.result, a.text);
    }
    EXPECT_TRUE(later.pending.empty());
    EXPECT_EQ(done, c.done);
    EXPECT_EQ(b.text, c.editorText);
    EXPECT_EQ(b.modified, !c.done);
    EXPECT_EQ(Read(existing), c.oldFile);
    EXPECT_EQ(fs::exists(fresh), c.freshWritten);
    EXPECT_EQ(rules.Caption(), c.caption);
  }
  // The script window went before the answer: nothing is asked further or written.
  test::RecordingUi later;
  later.answerLater = true;
  Buffer b;
  b.text = "edited";
  std::optional<bool> done;
  {
    ScriptFileRules rules(folder.string());
    rules.SaveAs(b, [&done](bool ok) { done = ok; });
  }
  later.AnswerPending(MsgResult::Ok, fresh);
  EXPECT_FALSE(done.has_value());
  EXPECT_FALSE(fs::exists(fresh));
  EXPECT_TRUE(later.pending.empty());
}

TEST_F(ScriptFileRulesTest, AMissingFileIsReportedAndTheEditorKeepsItsText) {
  ScriptFileRules rules(folder.string());
  Buffer b;
  b.text = "keep";
  EXPECT_FALSE(rules.Load(b, (folder / "none.pas").string()));
  EXPECT_EQ(b.text, "keep");
  EXPECT_EQ(ui.Messages().size(), 1u);
}

TEST_F(ScriptFileRulesTest, ErrorOffsetsMapToEditorPositions) {
  std::string editor = "begin\n  a := '線路';\n  b\nend.";
  std::string run = ScriptRunText(editor);
  std::size_t byte = run.find('b', 5);  // the 'b' of the third line
  // "begin\n" 6, "  a := '線路';\n" 13, then two blanks: every character one unit.
  EXPECT_EQ(EditorOffsetOfByte(run, byte), 6 + 13 + 2);
  EXPECT_EQ(EditorOffsetOfByte(run, 0), 0);
}

}  // namespace script_file_rules_test
}  // namespace orvel
