// The MILL start dialog (posts listed and loaded on choice, materials, work thickness) and the
// tool-condition dialog (edits by mode, the yellow end Z, the checks against the tool's
// diameter, the codes written back).
#include <gtest/gtest.h>

#include <cmath>

#include "CamFixture.h"
#include "cam/MillInfoRules.h"
#include "cam/MillOpenRules.h"
#include "cam/MillPostEditor.h"
#include "platform/NumberFormat.h"

namespace orvel {
namespace mill_start_test {

using camtest::PostTest;
using MillOpenTest = PostTest;

// Saves a post through the editor with these material names.
void SavePost(const std::string& path, std::array<std::string, 5> materials) {
  // The fatal ASSERT at the end leaves only this helper, not the calling test, and it needs a
  // helper that returns void. After a failed save the caller still runs on without its post.
  MillPostEditor editor;
  editor.SetDefaultPost(path);
  editor.form.materials = materials;
  ASSERT_TRUE(editor.SaveEndBtnClick());
}

TEST_F(MillOpenTest, ShowingListsThePostsAndLoadsTheDefaultOne) {
  SavePost(PostPath("B.MIL"), {"S45C", "AL", "", "", ""});
  SavePost(PostPath("a.mil"), {"X", "Y", "Z", "V", "W"});
  // Neither a file with another extension nor a directory named like a post may show up in the
  // list expected below.
  camtest::WriteBytes(postDir / "NOTES.TXT", {1});
  std::filesystem::create_directories(postDir / "DIR.MIL");
  // Empties the shared post, so that the S45C read from its header further down has to come from
  // the dialog's own load.
  TheMillPost() = MillPostFile{};
  Settings.MillPostDef = "C:\\ORVEL\\POST\\b.mil";  // found without regard to case

  CamRunState& run = TheCamRunState();
  MillOpenEditor dialog(run);
  dialog.FormShow();
  // B.MIL stands before a.mil, as capitals sort before small letters by character code; ignoring
  // case would reverse the two.
  EXPECT_EQ(dialog.form.posts, (std::vector<std::string>{"B.MIL", "a.mil"}));
  // The combo text keeps the setting's spelling without its folder, while the run state holds the
  // name in capitals, as a.mil becoming A.MIL shows below.
  EXPECT_EQ(dialog.form.postText, "b.mil");
  EXPECT_EQ(run.PostFileName, "B.MIL");
  EXPECT_EQ(dialog.form.materials, (std::array<std::string, 5>{"S45C", "AL", "", "", ""}));
  EXPECT_EQ(SlotText(TheMillPost().header.materials[0]), "S45C") << "choosing loads the post";
  EXPECT_EQ(dialog.form.material, 0);
  EXPECT_EQ(dialog.form.thickness, "");
  EXPECT_EQ(ui.Beeps(), 0);

  dialog.form.postText = "a.mil";
  dialog.MillPostComboChange();
  EXPECT_EQ(run.PostFileName, "A.MIL");
  EXPECT_EQ(dialog.form.materials[2], "Z");

  dialog.form.postText = "NONE.MIL";
  dialog.MillPostComboChange();
  // The names of the post loaded before must not linger when the new choice cannot be opened.
  EXPECT_EQ(dialog.form.materials, (std::array<std::string, 5>{}));
  EXPECT_EQ(ui.Beeps(), 1);
  EXPECT_TRUE(ui.Messages().empty()) << "a missing post only beeps";
}

TEST_F(MillOpenTest, OkWantsANamedMaterialAndAThicknessInRange) {
  SavePost(PostPath("P.MIL"), {"S45C", "AL", "", "", ""});
  CamRunState& run = TheCamRunState();
  MillOpenEditor dialog(run);
  dialog.form.postText = "P.MIL";
  dialog.MillPostComboChange();

  // The thickness of 20 is in range, so the refusal comes from the material alone, and it is told
  // by a beep without a message.
  dialog.form.material = 2;  // an empty name
  dialog.form.thickness = "20";
  EXPECT_FALSE(dialog.OKBtnClick());
  EXPECT_EQ(ui.Beeps(), 1);
  EXPECT_TRUE(ui.Messages().empty());

  struct Case {
    const char* text;
    bool accepted;
  };
  // Both ends of the range are accepted: 0.1 and 1000 pass, 0.09 and 1000.5 do not. Text without a
  // number and an empty edit get the same range message.
  const Case cases[] = {{"0.1", true}, {"1000", true}, {"30", true},   {"0.09", false},
                        {"1000.5", false}, {"abc", false}, {"", false}, {"-5", false}};
  dialog.form.material = 1;
  for (const Case& c : cases) {
    ui.Clear();
    // A value no accepted case can give, so a refused OK that still wrote the thickness would be
    // noticed.
    run.WorkThickness = -1;
    dialog.form.thickness = c.text;
    EXPECT_EQ(dialog.OKBtnClick(), c.accepted) << c.text;
    if (c.accepted) {
      EXPECT_EQ(run.WorkThickness, LeadingDouble(c.text)) << c.text;
      EXPECT_TRUE(ui.Messages().empty());
    } else {
      EXPECT_EQ(MessageTexts(), std::vector<std::string>{"ワークの厚みが範囲外です。"}) << c.text;
      EXPECT_EQ(run.WorkThickness, -1) << c.text;
    }
  }
  EXPECT_EQ(run.ConditionIndex, 1);
}

TEST_F(MillOpenTest, OkWithAMissingPostSaysSoAndBeeps) {
  MillOpenEditor dialog(TheCamRunState());
  dialog.form.postText = "GONE.MIL";
  dialog.MillPostComboChange();
  // Drops the beep already made by choosing the missing post, so the two counted below belong to
  // OK alone.
  ui.Clear();
  dialog.form.thickness = "10";
  EXPECT_FALSE(dialog.OKBtnClick());
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"ファイルが開けません。"});
  EXPECT_EQ(ui.Beeps(), 2) << "the warning's beep and the empty material's";
}

// Prepares tool 30 of the shared post and a run state of its own for the condition dialog. The
// numbers are picked so that each expected text can be traced to its source: the allowance 0.5 to
// the header, the steps 6 and 4 to the tool.
class MillInfoTest : public PostTest {
 protected:
  void SetUp() override {
    PostTest::SetUp();
    MillPostFile& post = TheMillPost();
    post.header.ApHight = 5;
    post.header.StndThick = 0.5;
    ToolRecord& mill = post.tools[30];
    mill.ToolType = 9;
    // The limits tested on OK follow from this 10: an allowance up to 5, an XY step up to 10 and a
    // Z step up to 20.
    mill.diameter = 10;
    mill.effectiveLength = 50;
    mill.T = 31;
    mill.H = 31;
    mill.D = 51;
    mill.xyStep = 6;
    mill.zStep = 4;
    // The level shifts both heights offered: rapid Z is 5 - 2 = 3, and a depth of 10 ends at -2 -
    // 10 = -12.
    run.ZLevel = -2;
  }
  CamRunState run;
};

TEST_F(MillInfoTest, EachModeOffersItsEdits) {
  struct Case {
    int mode;
    const char *rapid, *thick, *xy, *z, *endZ;
  };
  // An empty text stands for an edit the mode does not use; the loop expects such an edit to be
  // disabled as well as blank.
  const Case cases[] = {
      {kMillInfoContour, "3", "0.5", "", "", "-12"},
      {kMillInfoLine, "3", "", "", "", "-12"},
      {kMillInfoLineSteps, "3", "", "", "4", "-12"},
      {kMillInfoPocket, "3", "0.5", "6", "4", "-12"},
  };
  MillInfoEditor dialog(TheMillPost(), run);
  for (const Case& c : cases) {
    dialog.ShowMillInfo(30, 10, c.mode);
    const MillInfoForm& f = dialog.form;
    EXPECT_EQ(f.caption, " EMF-10 ");
    EXPECT_EQ(f.d, "51");
    EXPECT_EQ(f.rapidZ.text, c.rapid) << c.mode;
    EXPECT_EQ(f.thick.text, c.thick) << c.mode;
    EXPECT_EQ(f.thick.enabled, *c.thick != '\0') << c.mode;
    EXPECT_EQ(f.xyStep.text, c.xy) << c.mode;
    EXPECT_EQ(f.xyStep.enabled, *c.xy != '\0') << c.mode;
    EXPECT_EQ(f.zStep.text, c.z) << c.mode;
    EXPECT_EQ(f.zStep.enabled, *c.z != '\0') << c.mode;
    EXPECT_EQ(f.endZ.text, c.endZ) << c.mode;
    EXPECT_FALSE(f.endZBeyondTool);
  }
  // A depth of 60 from level -2 ends at -62. The length is compared with the end Z itself, not
  // with the depth below the level: -50.5 further down is only 48.5 below -2, yet counts as beyond
  // 50.
  dialog.ShowMillInfo(30, 60, kMillInfoContour);
  EXPECT_TRUE(dialog.form.endZBeyondTool) << "deeper than the effective length 50";
  dialog.form.endZ.text = "-45";
  dialog.EditEndZChange();
  EXPECT_FALSE(dialog.form.endZBeyondTool);
  dialog.form.endZ.text = "-50.5";
  dialog.EditEndZChange();
  EXPECT_TRUE(dialog.form.endZBeyondTool);
}

TEST_F(MillInfoTest, OkChecksTheValuesAgainstTheDiameter) {
  struct Case {
    const char *thick, *rapid, *endZ, *xy, *z;
    const char* message;  // nullptr: accepted
  };
  // The first row puts the values on their upper limits, which are still accepted, with the end Z
  // equal to the rapid Z. An end Z of 6 above a rapid Z of 5 is refused. The sign is dropped for
  // the XY step but not for the allowance, where -0.1 fails.
  const Case cases[] = {
      {"5", "5", "5", "10", "20", nullptr},
      {"5.01", "5", "0", "6", "4", "仕上げ代の値がおかしい（最大で工具半径まで）"},
      {"-0.1", "5", "0", "6", "4", "仕上げ代の値がおかしい（最大で工具半径まで）"},
      {"0.5", "5", "6", "6", "4", "Ｚ終了位置がおかしい"},
      {"0.5", "5", "0", "10.5", "4", "ＸＹステップ量がおかしい（最大で工具径まで）"},
      {"0.5", "5", "0", "0.001", "4", "ＸＹステップ量がおかしい（最大で工具径まで）"},
      {"0.5", "5", "0", "-3", "4", nullptr},  // taken as 3
      {"0.5", "5", "0", "6", "20.1", "Ｚステップ量がおかしい（最大で工具径×２まで）"},
      {"9", "5", "6", "20", "50", "仕上げ代の値がおかしい（最大で工具半径まで）"},  // the first failure only
  };
  for (const Case& c : cases) {
    MillInfoEditor dialog(TheMillPost(), run);
    // Pocket mode enables the allowance and both steps, so each of the checks can be reached.
    dialog.ShowMillInfo(30, 10, kMillInfoPocket);
    dialog.form.thick.text = c.thick;
    dialog.form.rapidZ.text = c.rapid;
    dialog.form.endZ.text = c.endZ;
    dialog.form.xyStep.text = c.xy;
    dialog.form.zStep.text = c.z;
    ui.Clear();
    EXPECT_EQ(dialog.OkBtnClick(), c.message == nullptr) << c.thick << " " << c.xy;
    if (c.message) EXPECT_EQ(MessageTexts(), std::vector<std::string>{c.message});
    else EXPECT_EQ(dialog.MillInfoXYStep, std::fabs(LeadingDouble(c.xy)));
  }
  // A disabled edit is not checked: a line operation has no allowance to check.
  MillInfoEditor line(TheMillPost(), run);
  line.ShowMillInfo(30, 10, kMillInfoLine);
  EXPECT_TRUE(line.OkBtnClick());
  // The header's allowance of 0.5 must not slip through from a mode whose edit is disabled.
  EXPECT_EQ(line.MillInfoFinishAllowance, 0.0);
}

TEST_F(MillInfoTest, OkHandsBackTheValuesAndWritesTheCodes) {
  MillInfoEditor dialog(TheMillPost(), run);
  // Cleared so that the 10 expected later can only have been set by the accepted OK.
  run.ConfirmedToolDiameter = 0;
  dialog.ShowMillInfo(30, 8, kMillInfoPocket);
  dialog.form.t = "7";
  dialog.form.d = "40000";
  EXPECT_FALSE(dialog.OkBtnClick()) << "a code that does not fit is refused";
  // The new T of 7 was acceptable by itself, but the refused D keeps it from being written too.
  EXPECT_EQ(TheMillPost().tools[30].T, 31);
  // The same dialog goes on after the refusal, with the 7 typed for T still in its form.
  dialog.form.d = "17";
  dialog.form.rapidZ.text = "4.5";
  ASSERT_TRUE(dialog.OkBtnClick());
  EXPECT_EQ(run.ConfirmedToolDiameter, 10);
  EXPECT_EQ(dialog.MillInfoToolIndex, 30);
  EXPECT_EQ(dialog.MillInfoRapidZ, 4.5);
  // Level -2 less the depth of 8 passed to ShowMillInfo.
  EXPECT_EQ(dialog.MillInfoEndZ, -10);
  EXPECT_EQ(dialog.MillInfoFinishAllowance, 0.5);
  EXPECT_EQ(dialog.MillInfoZStep, 4);
  EXPECT_EQ(TheMillPost().tools[30].T, 7);
  EXPECT_EQ(TheMillPost().tools[30].D, 17);
  // H was not edited, so writing the codes back leaves it as it was.
  EXPECT_EQ(TheMillPost().tools[30].H, 31);
}

}  // namespace mill_start_test
}  // namespace orvel
