// The sample posts shipped in data/POST/: each is exactly what the sample maker writes with the
// dialogs' rules (so the files follow the rules when these change), loads as a whole post with
// the new-post defaults, and holds tools and processes a MILL run can use as they stand.
#include <gtest/gtest.h>

#include "CamFixture.h"
#include "SamplePosts.h"
#include "cam/CutPostEditor.h"
#include "cam/MillInfoRules.h"
#include "cam/MillPostEditor.h"
#include "cam/ProcessInfoRules.h"

namespace orvel {
namespace sample_post_test {

using camtest::PostTest;
using SamplePostTest = PostTest;

// Points into the source tree, so the tests read the very files that are shipped.
const std::filesystem::path kShipped = std::filesystem::path(ORVEL_SOURCE_DIR) / "data" / "POST";

TEST_F(SamplePostTest, TheShippedMillPostIsWhatTheMakerWrites) {
  const camtest::Bytes shipped = camtest::ReadBytes(kShipped / kSampleMillPostName);
  // The size is asserted first because the header copy below takes a fixed number of bytes from
  // the file and would run past the end of a shorter one.
  ASSERT_EQ(shipped.size(), kMillPostFileBytes) << "data/POST/" << kSampleMillPostName;
  EXPECT_EQ(shipped, EncodeMillPost(SampleMillPost()))
      << "run make_sample_posts data/POST after changing the post rules";

  TheMillPost() = MillPostFile{};
  ASSERT_EQ(MillPostEditor::LoadPostFile((kShipped / kSampleMillPostName).string()), kPostLoaded);
  MillPostHeader defaults;
  MillPostForm form = DefaultMillPostForm(false);
  // The one intended difference from a new post. The rest of the expected header comes from the
  // dialog's defaults through its own store step, so a changed default shows up as a mismatch
  // here.
  form.code[3] = {kSampleToolEndCode};
  StoreMillPostForm(form, defaults);
  MillPostFile expected;
  expected.header = defaults;
  // Only the header bytes are compared, because the expected post has no tools or processes while
  // the sample does.
  const camtest::Bytes headerBytes(shipped.begin(), shipped.begin() + kMillPostHeaderBytes);
  const camtest::Bytes defaultBytes = EncodeMillPost(expected);
  EXPECT_EQ(headerBytes, camtest::Bytes(defaultBytes.begin(), defaultBytes.begin() + kMillPostHeaderBytes))
      << "the header is a new post's but for the tool-end code";
}

TEST_F(SamplePostTest, EveryProcessRunsOnRegisteredToolsInADrillableOrder) {
  const MillPostFile post = SampleMillPost();
  // A depth of 12 in work 50 thick keeps the holes blind, so the depth factors and tip lengths
  // decide which step goes deeper.
  CamRunState run;
  run.WorkThickness = 50;
  run.MachiningDepth = 12;
  int named = 0;
  for (const ProcessRecord& p : post.processes) {
    const std::string name = SlotText(p.name);
    if (name.empty()) continue;
    ++named;
    // The first step has nothing to be compared with; this value is not read before step 2 has
    // replaced it.
    double previous = 0;
    // Steps end at the first tool number 0, the same rule the process list follows.
    for (int k = 0; k < kProcessSteps && p.toolNumber[k] != 0; ++k) {
      // Zero has already ended the loop, so this stops a negative number before it is used as an
      // index.
      ASSERT_GE(p.toolNumber[k], 1) << name;
      const ToolRecord& tool = post.tools[p.toolNumber[k] - 1];
      EXPECT_TRUE(tool.Registered()) << name << " step " << k + 1;
      EXPECT_NE(tool.shallowG, 0) << name << ": a cycle for every step";
      const double bottom = HoleBottomZ(run, p.depthFactor[k], tool.tipLength, p.tipFlag[k] != 0);
      const double r = RPointZ(run, p.rapidZ[k]);
      EXPECT_GT(r, 0) << name << ": the R point is above the work";
      // Type 2 is a tap. Z falls with depth, so a greater value is shallower: after a drill ending
      // at -16, a tap may end at -14 but not at -17.
      if (k > 0 && tool.ToolType == 2) {
        EXPECT_GT(bottom, previous) << name << ": the tap stops short of its drill's bottom";
      } else if (k > 0) {
        EXPECT_LT(bottom, previous) << name << ": the drill goes deeper than the spot";
      }
      // Each step is held against the one just before it, not against the deepest so far.
      previous = bottom;
    }
  }
  // Without this the test would pass on a sample holding no named process at all.
  EXPECT_GT(named, 0);
}

TEST_F(SamplePostTest, EveryEndMillPassesTheToolConditionChecksWithItsOwnSteps) {
  TheMillPost() = SampleMillPost();
  CamRunState run;
  int mills = 0;
  for (int i = 0; i < kToolCount; ++i) {
    if (TheMillPost().tools[i].ToolType != 9) continue;
    ++mills;
    // A new dialog for each tool, so nothing shown for one end mill carries over to the next.
    MillInfoEditor dialog(TheMillPost(), run);
    // OK is pressed with nothing edited, so the result rests on the values stored with the tool.
    // The index counts from 0, unlike the tool numbers in processes.
    dialog.ShowMillInfo(i, TheMillPost().tools[i].diameter, kMillInfoPocket);
    EXPECT_TRUE(dialog.OkBtnClick()) << i + 1;
  }
  EXPECT_GT(mills, 0);
  // Catches a message that was shown even though OK succeeded.
  EXPECT_TRUE(ui.Messages().empty());
}

TEST_F(SamplePostTest, TheShippedCutPostIsANewPostWithOneNamedCondition) {
  const camtest::Bytes shipped = camtest::ReadBytes(kShipped / kSampleCutPostName);
  ASSERT_EQ(shipped.size(), kCutPostFileBytes) << "data/POST/" << kSampleCutPostName;
  const CutPostRecord sample = SampleCutPost();
  EXPECT_EQ(shipped, EncodeCutPost(sample)) << "run make_sample_posts data/POST after changing the post rules";

  // Clearing and then storing leaves a new post's content in TheCutPost(), the yardstick for the
  // comparison below.
  CutPostEditor fresh;
  fresh.ClearPost("NEW.CUT");
  fresh.StorePost();
  CutPostRecord expected = sample;
  // The sample's three deliberate differences are overwritten with the new post's values; whatever
  // still differs after that is an error.
  expected.conditionNames[0] = TheCutPost().conditionNames[0];
  expected.blocks[0][0] = TheCutPost().blocks[0][0];
  expected.blocks[6][0] = TheCutPost().blocks[6][0];
  EXPECT_EQ(EncodeCutPost(expected), EncodeCutPost(TheCutPost()))
      << "all but condition 1's name and blocks A and G as a new post saves them";

  // The start dialog is given a bare file name, so the file is first put in the test's post
  // folder.
  std::filesystem::copy_file(kShipped / kSampleCutPostName, postDir / kSampleCutPostName);
  CutOpenEditor start(TheCamRunState());
  start.form.postText = kSampleCutPostName;
  // Setting the text alone loads nothing; the change handler has to run before the condition names
  // can be checked.
  start.CutPostComboChange();
  EXPECT_EQ(start.form.conditions[0], "SS400");
  EXPECT_TRUE(start.OKBtnClick());
}

}  // namespace sample_post_test
}  // namespace orvel
