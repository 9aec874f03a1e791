// The script window's file rules: saving the unnamed script asks for a name, a cancelled or
// refused Save As writes nothing and keeps the caption, opening over a modified text asks,
// files are CP932 with CR LF, and error offsets map to editor positions.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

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
  ASSERT_TRUE(rules.Save(b));
  ASSERT_EQ(ui.FileDialogs().size(), 1u);
  EXPECT_TRUE(ui.FileDialogs()[0].save);
  EXPECT_EQ(ui.FileDialogs()[0].request.initialFolder, folder.string());
  EXPECT_EQ(ui.FileDialogs()[0].request.preview, FilePreview::Text);
  EXPECT_EQ(Read(path), Utf8ToCp932("begin\r\n  Writeln('線');\r\nend."));
  EXPECT_EQ(rules.Caption(), path);
  EXPECT_FALSE(b.modified);
  b.text = "x";
  ASSERT_TRUE(rules.Save(b));  // named now: no dialog
  EXPECT_EQ(ui.FileDialogs().size(), 1u);
  EXPECT_EQ(Read(path), "x");
}

TEST_F(ScriptFileRulesTest, ACancelledOrRefusedSaveAsWritesNothing) {
  ScriptFileRules rules(folder.string());
  Buffer b;
  b.text = "new";
  b.modified = true;
  ui.QueueFile(std::nullopt);
  EXPECT_FALSE(rules.SaveAs(b));
  EXPECT_EQ(rules.Caption(), kUnnamedScript);
  std::string path = (folder / "old.pas").string();
  std::ofstream(path) << "old";
  ui.QueueFile(path);
  ui.QueueAnswer(MsgResult::Cancel);
  EXPECT_FALSE(rules.SaveAs(b));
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
  EXPECT_FALSE(rules.Open(b));
  EXPECT_EQ(ui.Messages().back().text, std::string(kUnnamedScript) + " 変更されていますが閉じますか？");
  ui.QueueAnswer(MsgResult::Ok);
  ui.QueueFile(path);
  EXPECT_TRUE(rules.Open(b));
  EXPECT_EQ(ui.FileDialogs().back().request.preview, FilePreview::Text);
  EXPECT_EQ(b.text, "begin\nend.");
  EXPECT_FALSE(b.modified);
  EXPECT_EQ(rules.Caption(), path);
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
