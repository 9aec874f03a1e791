// Real DXF files nobody here wrote, read by the model and by ezdxf: every file reads without
// a crash, and the entity counts per kind in model space agree for the kinds the model reads
// (the shared test data and the parts library of LibreCAD, some 1300 files).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "../support/MissingTool.h"
#include "CorpusCheck.h"

namespace orvel {
namespace corpus_test {

constexpr const char* kLibreCadLibrary = "/usr/share/librecad/library";

void CheckFolder(const std::string& folder, std::size_t minimumFiles) {
  const std::vector<std::string> files = DxfFilesBelow(folder);
  ASSERT_GE(files.size(), minimumFiles) << folder;
  std::string why;
  const auto ezdxf = ReadWithEzdxf(files, &why);
  if (ezdxf.empty()) ORVEL_SKIP_OR_FAIL("no comparison: " + why);
  int compared = 0;
  for (const std::string& f : files) {
    const ReadOutcome ours = ReadWithModel(f);
    const auto it = ezdxf.find(f);
    if (it == ezdxf.end() || !it->second.ok) continue;  // files ezdxf refuses
    ++compared;
    EXPECT_TRUE(ours.opened) << f;
    EXPECT_EQ(ours.error, "") << f;
    const std::vector<std::string> diffs = CompareCounts(ours.counts, it->second.counts);
    EXPECT_TRUE(diffs.empty()) << f << ": " << ::testing::PrintToString(diffs);
  }
  EXPECT_GE(compared, int(minimumFiles) * 9 / 10);
}

TEST(Corpus, SharedTestDataMatchesEzdxf) {
  const char* dir = std::getenv("ORVEL_TESTDATA");
  if (!dir || !std::filesystem::is_directory(dir))
    ORVEL_SKIP_OR_FAIL("ORVEL_TESTDATA (the shared test data folder) is not set or missing");
  CheckFolder(dir, 10);
}

TEST(Corpus, LibreCadPartsLibraryMatchesEzdxf) {
  if (!std::filesystem::is_directory(kLibreCadLibrary))
    ORVEL_SKIP_OR_FAIL(std::string(kLibreCadLibrary) + " is missing (package librecad-data)");
  CheckFolder(kLibreCadLibrary, 1000);
}

}  // namespace corpus_test
}  // namespace orvel
