// The process confirmation dialog: R point and hole bottom from the process, the tool, the typed
// depth and the run's Z reference and thickness; the steps it shows; the unregistered-name
// warning; T, H and M written back on OK (and refused when they do not fit).
#include "cam/ProcessInfoRules.h"

#include <gtest/gtest.h>

#include "CamFixture.h"
#include "platform/Encoding.h"

namespace orvel {
namespace process_info_test {

using camtest::PostTest;
using ProcessInfoTest = PostTest;

TEST(ProcessInfoZ, HoleBottomAndRPoint) {
  struct Case {
    const char* name;
    double zLevel, thickness, depth, factor, tip;
    bool tipFlag;
    double bottom;
  };
  const Case cases[] = {
      {"blind hole", 0, 30, 10, 1, 3, false, -14},
      {"through the work", 0, 30, 40, 1, 3, false, -34},
      {"below a lowered reference", -10, 30, 5, 0, 3, false, -18},
      {"absolute depth", -10, 30, 5, -2, 3, false, -12},
      {"absolute depth limited by the typed depth", -10, 30, 5, -8, 3, false, -15},
      {"absolute depth through the work", -28, 30, 5, -4, 3, false, -33},
      {"tip not considered", -10, 30, 7, 5, 3, true, -7},
  };
  for (const Case& c : cases) {
    CamRunState run;
    run.ZLevel = c.zLevel;
    run.WorkThickness = c.thickness;
    run.MachiningDepth = c.depth;
    EXPECT_DOUBLE_EQ(HoleBottomZ(run, c.factor, c.tip, c.tipFlag), c.bottom) << c.name;
  }

  struct RCase {
    double zLevel, rapid, r;
  };
  const RCase rCases[] = {{0, 3, 3}, {-10, 3, -7}, {-40, 3, -30}, {-30, 0, -30}};
  for (const RCase& c : rCases) {
    CamRunState run;
    run.ZLevel = c.zLevel;
    run.WorkThickness = 30;
    EXPECT_DOUBLE_EQ(RPointZ(run, c.rapid), c.r) << c.zLevel << " " << c.rapid;
  }
}

class ProcessInfoShown : public PostTest {
 protected:
  void SetUp() override {
    PostTest::SetUp();
    MillPostFile& post = TheMillPost();
    ToolRecord& drill = post.tools[2];
    drill.ToolType = 1;
    drill.diameter = 10;
    drill.T = 3;
    drill.H = 13;
    drill.M = 8;
    drill.tipLength = 3;
    drill.effectiveLength = 20;
    ProcessRecord& p = post.processes[5];
    std::strcpy(p.name.data(), "DR10");
    p.toolNumber = {3, 0, 3, 0, 0};
    p.rapidZ = {3, 0, 2, 0, 0};
    p.depthFactor = {1, 0, 1, 0, 0};
    run.ZLevel = 0;
    run.WorkThickness = 30;
  }
  CamRunState run;
};

TEST_F(ProcessInfoShown, StepsWithToolsShowTheirCodesAndLevels) {
  run.MachiningDepth = 10;
  ProcessInfoEditor editor(TheMillPost(), run);
  EXPECT_EQ(editor.ShowProcInfo("DR10"), 5);
  EXPECT_EQ(editor.form.depth, "10");
  const ProcessInfoStep& first = editor.form.steps[0];
  EXPECT_TRUE(first.enabled);
  EXPECT_EQ(first.caption, " DRIL-10 ");
  EXPECT_EQ(first.t, "3");
  EXPECT_EQ(first.h, "13");
  EXPECT_EQ(first.m, "8");
  EXPECT_EQ(first.r, "3");
  EXPECT_EQ(first.z, "-14");
  EXPECT_FALSE(first.zBeyondTool);
  EXPECT_FALSE(editor.form.steps[1].enabled) << "tool 0: a greyed step";
  EXPECT_EQ(editor.form.steps[1].caption, "");
  EXPECT_TRUE(editor.form.steps[2].enabled) << "later steps with tools are shown";
  EXPECT_EQ(editor.form.steps[2].r, "2");

  run.MachiningDepth = 40;  // -34 lies deeper than the drill's 20
  editor.ShowProcInfo("DR10");
  EXPECT_EQ(editor.form.steps[0].z, "-34");
  EXPECT_TRUE(editor.form.steps[0].zBeyondTool);
}

// A process stored with a lower-case name is found by the upper-cased name the hole commands
// look up (the record keeps its bytes); the second byte of a double-byte character is never
// upper-cased, so テ (0x83 0x65) stays apart from ウ (0x83 0x45).
TEST_F(ProcessInfoShown, NamesMatchInEitherCaseAndAnUnregisteredOneIsWarnedAbout) {
  ProcessInfoEditor editor(TheMillPost(), run);
  std::strcpy(TheMillPost().processes[7].name.data(), "m6");
  EXPECT_EQ(editor.ShowProcInfo("M6"), 7);
  EXPECT_EQ(FindProcess(TheMillPost(), "m6"), 7);
  EXPECT_EQ(SlotText(TheMillPost().processes[7].name), "m6");
  SetSlotText(TheMillPost().processes[8].name, Utf8ToCp932("テm8"));
  EXPECT_EQ(FindProcess(TheMillPost(), Utf8ToCp932("テM8")), 8);
  EXPECT_TRUE(MessageTexts().empty());
  EXPECT_EQ(FindProcess(TheMillPost(), Utf8ToCp932("ウM8")), -1);
  EXPECT_EQ(MessageTexts().back(), "行程名「ウM8」は未登録です");
  EXPECT_EQ(editor.ShowProcInfo(Utf8ToCp932("穴")), -1);
  EXPECT_EQ(MessageTexts().back(), "行程名「穴」は未登録です");
  EXPECT_FALSE(editor.form.steps[0].enabled);
}

TEST_F(ProcessInfoShown, AToolNumberOutsideTheTableIsAStepWithoutATool) {
  TheMillPost().processes[5].toolNumber[1] = 300;  // as a damaged post may hold
  TheMillPost().processes[5].toolNumber[3] = -4;
  ProcessInfoEditor editor(TheMillPost(), run);
  editor.ShowProcInfo("DR10");
  EXPECT_FALSE(editor.form.steps[1].enabled);
  EXPECT_FALSE(editor.form.steps[3].enabled);
  EXPECT_TRUE(editor.OkBtnClick());
}

TEST_F(ProcessInfoShown, OkWritesTheCodesBackOrRefusesThemWhole) {
  ProcessInfoEditor editor(TheMillPost(), run);
  editor.ShowProcInfo("DR10");
  editor.form.steps[2].t = "40000";
  editor.form.steps[0].h = "21";
  EXPECT_FALSE(editor.OkBtnClick());
  EXPECT_EQ(TheMillPost().tools[2].H, 13) << "nothing written";
  ASSERT_EQ(ui.Messages().size(), 1u);

  editor.form.steps[2].t = "4";
  editor.form.steps[2].h = "14";
  editor.form.steps[0].m = "x";
  EXPECT_TRUE(editor.OkBtnClick());
  const ToolRecord& tool = TheMillPost().tools[2];
  EXPECT_EQ(tool.T, 4) << "the last step of a tool wins";
  EXPECT_EQ(tool.H, 14);
  EXPECT_EQ(tool.M, 8);
}

}  // namespace process_info_test
}  // namespace orvel
