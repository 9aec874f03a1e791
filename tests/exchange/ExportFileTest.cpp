// Writing an exchange file: the question before an existing file is replaced, its No, and a
// file that cannot be created, which is reported and leaves the old file as it was. Run for
// every writer, since each goes this one road.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "ExchangeFixture.h"
#include "exchange/BmiFile.h"
#include "exchange/DxfWriter.h"
#include "exchange/ExportFile.h"

namespace orvel::test {
namespace export_file_test {

class ExportFileTest : public ExchangeTest {
 protected:
  struct Writer {
    const char* name;
    std::function<ExportOutcome(const std::string&)> write;
    std::function<std::string()> encode;
  };
  std::vector<Writer> Writers() {
    return {
        {"BMI V1.21", [this](const std::string& p) { return WriteBmiV1(drawing, 0, p, nullptr); },
         [this] { return EncodeBmiV1(drawing, 0, nullptr); }},
        {"BMI V4.0", [this](const std::string& p) { return WriteBmiV4(drawing, 0, p); },
         [this] { return EncodeBmiV4(drawing, 0); }},
        {"DXF", [this](const std::string& p) { return WriteDxfFile(drawing, {}, {}, p); },
         [this] { return EncodeDxf(drawing, {}, {}); }},
    };
  }
  void SetUp() override {
    ExchangeTest::SetUp();
    Line(0, 0, 10, 10);
  }
};

TEST_F(ExportFileTest, AnExistingFileIsReplacedOnlyAfterYes) {
  for (const Writer& w : Writers()) {
    SCOPED_TRACE(w.name);
    ui.Clear();
    const std::string path = Path("OUT.TXT");
    std::ofstream(path, std::ios::binary) << "old";
    ui.QueueAnswer(MsgResult::No);
    EXPECT_EQ(w.write(path), ExportOutcome::Declined);
    EXPECT_EQ(ReadText(path), "old");
    ui.QueueAnswer(MsgResult::Yes);
    EXPECT_EQ(w.write(path), ExportOutcome::Written);
    EXPECT_EQ(ReadText(path), w.encode());
    ASSERT_EQ(ui.Messages().size(), 2u);
    EXPECT_EQ(ui.Messages()[0].text, kExportOverwriteText);
    EXPECT_EQ(ui.Messages()[0].icon, MsgIcon::Question);
    EXPECT_EQ(ui.Messages()[0].buttons, MsgButtons::YesNo);
    // A new file needs no question.
    std::filesystem::remove(path);
    EXPECT_EQ(w.write(path), ExportOutcome::Written);
    EXPECT_EQ(ui.Messages().size(), 2u);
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
      EXPECT_EQ(w.write(Path(name)), ExportOutcome::Failed);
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
    EXPECT_EQ(w.write(path), ExportOutcome::Failed);
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_EQ(ui.Messages()[0].text, std::string(kExportFailedText) + "\n" + path + ": " + std::strerror(EACCES));
    EXPECT_EQ(ui.Messages()[0].icon, MsgIcon::Warning);
  }
  bool worked = false;
  ui.Clear();
  EXPECT_EQ(ExportFile(path, [&](ChunkedOutput&) { worked = true; }), ExportOutcome::Failed);
  EXPECT_FALSE(worked);
  EXPECT_EQ(ReadText(path), "old");
  EXPECT_EQ(std::filesystem::status(path).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                std::filesystem::perms::others_read);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
}

}  // namespace export_file_test
}  // namespace orvel::test
