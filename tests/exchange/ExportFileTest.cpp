// Writing an exchange file: the question before an existing file is replaced, asked before the
// writing, its No, and a file that cannot be created, which is reported and leaves the old
// file as it was. Run for every writer, since each goes this one road.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <vector>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "ExchangeFixture.h"
#include "exchange/BmiFile.h"
#include "exchange/DxfWriter.h"
#include "exchange/ExportFile.h"
#include "document/RunState.h"

namespace orvel::test {
namespace export_file_test {

class ExportFileTest : public ExchangeTest {
 protected:
  struct Writer {
    const char* name;
    std::function<ExportOutcome(const std::string&, ExistingFile)> write;
    std::function<std::string()> encode;
  };
  std::vector<Writer> Writers() {
    return {
        {"BMI V1.21", [this](const std::string& p, ExistingFile e) { return WriteBmiV1(drawing, 0, p, e, nullptr); },
         [this] { return EncodeBmiV1(drawing, 0, nullptr); }},
        {"BMI V4.0", [this](const std::string& p, ExistingFile e) { return WriteBmiV4(drawing, 0, p, e); },
         [this] { return EncodeBmiV4(drawing, 0); }},
        {"DXF", [this](const std::string& p, ExistingFile e) { return WriteDxfFile(drawing, {}, {}, p, e); },
         [this] { return EncodeDxf(drawing, {}, {}); }},
    };
  }
  void SetUp() override {
    ExchangeTest::SetUp();
    Line(0, 0, 10, 10);
  }
  AskerLife asker;  // the exporting window
};

// The writers ask nothing: the question comes before the writing starts. An existing file is
// replaced only when the caller says so; one that came after the caller found none is kept.
TEST_F(ExportFileTest, AnExistingFileIsReplacedOnlyWhenTheCallerSaysSo) {
  for (const Writer& w : Writers()) {
    SCOPED_TRACE(w.name);
    ui.Clear();
    const std::string path = Path("OUT.TXT");
    std::ofstream(path, std::ios::binary) << "old";
    EXPECT_EQ(w.write(path, ExistingFile::Keep), ExportOutcome::Declined);
    EXPECT_EQ(ReadText(path), "old");
    EXPECT_EQ(w.write(path, ExistingFile::Replace), ExportOutcome::Written);
    EXPECT_EQ(ReadText(path), w.encode());
    std::filesystem::remove(path);
    EXPECT_EQ(w.write(path, ExistingFile::Keep), ExportOutcome::Written);
    EXPECT_EQ(ReadText(path), w.encode());
    EXPECT_TRUE(ui.Messages().empty());
    std::filesystem::remove(path);
  }
}

// The question before the writing: none for a new file (written as Keep), "上書きしますか！"
// for an existing one, Yes writing as Replace and No not at all.
TEST_F(ExportFileTest, AskBeforeExportAsksOnlyForAnExistingFileAndWritesWithTheAnswer) {
  const struct {
    const char* name;
    bool exists;
    std::optional<MsgResult> answer;  // nullopt: nothing is asked
    std::optional<ExistingFile> written;  // nullopt: write never runs
  } cases[] = {
      {"a new file", false, std::nullopt, ExistingFile::Keep},
      {"an existing file, Yes", true, MsgResult::Yes, ExistingFile::Replace},
      {"an existing file, No", true, MsgResult::No, std::nullopt},
  };
  const std::string path = Path("OUT.TXT");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui.Clear();
    std::filesystem::remove(path);
    if (c.exists) std::ofstream(path, std::ios::binary) << "old";
    EXPECT_EQ(ExportOverwriteQuestion(path).has_value(), c.exists);
    if (c.answer) ui.QueueAnswer(*c.answer);
    std::vector<ExistingFile> calls;
    AskBeforeExport(path, asker, [&](ExistingFile e) { calls.push_back(e); });
    EXPECT_EQ(calls, c.written ? std::vector<ExistingFile>{*c.written} : std::vector<ExistingFile>{});
    if (!c.answer) {
      EXPECT_TRUE(ui.Messages().empty());
      continue;
    }
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_EQ(ui.Messages()[0].text, kExportOverwriteText);
    EXPECT_EQ(ui.Messages()[0].caption, TheRunState().messageCaption);
    EXPECT_EQ(ui.Messages()[0].icon, MsgIcon::Question);
    EXPECT_EQ(ui.Messages()[0].buttons, MsgButtons::YesNo);
  }
}

TEST_F(ExportFileTest, AFileThatCannotBeWrittenIsReportedAndNothingIsChanged) {
  // A folder that does not exist, and a folder in the file's place: both refused at once,
  // before the question whether to replace.
  std::filesystem::create_directories(Path("DIR.TXT/inside"));
  for (const Writer& w : Writers()) {
    for (const char* name : {"MISSING/OUT.TXT", "DIR.TXT"}) {
      SCOPED_TRACE(std::string(w.name) + " " + name);
      ui.Clear();
      EXPECT_EQ(w.write(Path(name), ExistingFile::Replace), ExportOutcome::Failed);
      ASSERT_EQ(ui.Messages().size(), 1u);
      EXPECT_TRUE(ui.Messages().back().text.starts_with(kExportFailedText)) << ui.Messages().back().text;
      EXPECT_EQ(ui.Messages().back().icon, MsgIcon::Warning);
      EXPECT_FALSE(ui.Busy());
    }
  }
  EXPECT_FALSE(std::filesystem::exists(Path("MISSING")));
  EXPECT_TRUE(std::filesystem::exists(Path("DIR.TXT/inside")));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);  // no temporary left
}

// A file the user may not write (mode 0444) is refused as cp refuses it: the reason is shown,
// nothing is asked or written, and the file keeps its bytes and mode, even for root.
TEST_F(ExportFileTest, AReadOnlyFileIsRefusedBeforeAnyQuestionOrWork) {
  const std::string path = Path("READONLY.TXT");
  std::ofstream(path, std::ios::binary) << "old";
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  for (const Writer& w : Writers()) {
    SCOPED_TRACE(w.name);
    ui.Clear();
    EXPECT_EQ(w.write(path, ExistingFile::Replace), ExportOutcome::Failed);
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_EQ(ui.Messages()[0].text, std::string(kExportFailedText) + "\n" + path + ": " + std::strerror(EACCES));
    EXPECT_EQ(ui.Messages()[0].icon, MsgIcon::Warning);
  }
  bool worked = false;
  ui.Clear();
  EXPECT_EQ(ExportFile(path, ExistingFile::Replace, [&](ChunkedOutput&) { worked = true; }), ExportOutcome::Failed);
  EXPECT_FALSE(worked);
  // Refused before the overwrite question too, said once.
  ui.Clear();
  AskBeforeExport(path, asker, [&](ExistingFile) { worked = true; });
  EXPECT_FALSE(worked);
  ASSERT_EQ(ui.Messages().size(), 1u);
  EXPECT_EQ(ui.Messages()[0].icon, MsgIcon::Warning);
  EXPECT_EQ(ReadText(path), "old");
  EXPECT_EQ(std::filesystem::status(path).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                std::filesystem::perms::others_read);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
}

}  // namespace export_file_test
}  // namespace orvel::test
