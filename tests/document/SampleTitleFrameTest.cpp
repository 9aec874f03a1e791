// The title frames shipped in data/TITLE are exactly what the sample maker writes, and nothing
// else is shipped there; each reads back as a title-frame file whose records all lie on its
// sheet, inside the plotters' 5 mm margin, and a page finds each by the name a user types,
// without the extension.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "SampleTitleFrames.h"
#include "WindowFixture.h"
#include "document/TitleFrameFile.h"

namespace orvel {
namespace sample_title_frame_test {

const std::filesystem::path kShipped = std::filesystem::path(ORVEL_SOURCE_DIR) / "data" / "TITLE";

TEST(SampleTitleFrames, TheShippedFilesAreWhatTheMakerWritesAndLieOnTheirSheets) {
  std::vector<std::string> made, found;
  for (const SampleTitleFrame& f : SampleTitleFrames()) made.emplace_back(f.fileName);
  for (const auto& entry : std::filesystem::directory_iterator(kShipped)) found.push_back(entry.path().filename().string());
  std::sort(made.begin(), made.end());
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, made) << "run make_sample_titles data/TITLE after changing the frames";
  TitleFrameFolder shipped(kShipped.string());
  for (const SampleTitleFrame& f : SampleTitleFrames()) {
    SCOPED_TRACE(f.fileName);
    const std::vector<std::uint8_t> bytes = test::ReadBytes(kShipped / f.fileName);
    ASSERT_FALSE(bytes.empty()) << "data/TITLE/" << f.fileName << " is missing";
    EXPECT_EQ(bytes, f.bytes) << "run make_sample_titles data/TITLE after changing the frames";
    const TitleFrameContent c = ParseTitleFrame(bytes);
    ASSERT_TRUE(c.valid);
    EXPECT_FALSE(c.truncated);
    int lines = 0, labels = 0;
    for (const TitleFrameRecord& r : c.records) {
      if (r.Kind() == 1) {
        ++lines;
        for (int k = 0; k < 4; k += 2) {
          EXPECT_GE(r.d[k], kSampleFrameEdgeGap);
          EXPECT_LE(r.d[k], f.width - kSampleFrameEdgeGap);
          EXPECT_GE(r.d[k + 1], kSampleFrameEdgeGap);
          EXPECT_LE(r.d[k + 1], f.height - kSampleFrameEdgeGap);
        }
      } else if (r.Kind() == 32) {
        ++labels;
        EXPECT_FALSE(r.text.empty());
        EXPECT_GT(r.note[0], 0);  // in the title block, along the foot of the sheet
        EXPECT_LT(r.note[0], f.width);
        EXPECT_GT(r.note[1], 0);
        EXPECT_LT(r.note[1], f.height / 4);
      } else {
        ADD_FAILURE() << "record of kind " << r.Kind();
      }
    }
    EXPECT_GE(lines, 4 + 4);  // the border and the centring marks at least
    EXPECT_EQ(labels, 6);
    const std::string name(f.fileName);
    const auto found = shipped.Load(name.substr(0, name.find('.')));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->records.size(), c.records.size());
  }
}

}  // namespace sample_title_frame_test
}  // namespace orvel
