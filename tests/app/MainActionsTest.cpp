// The main window's actions: attribute buttons, value buttons with their ranges and captions,
// show switches, undo enabling, the view tools and the information boxes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "PagesFixture.h"
#include "app/MainActions.h"

namespace orvel::pagestest {
namespace main_actions_test {

class MainActionsTest : public PagesTest {
 protected:
  // Counts the recorded calls whose whole text equals the given name; a name that is only part of
  // a recorded call does not count.
  int Count(const char* call) { return static_cast<int>(std::count(ctx.calls.begin(), ctx.calls.end(), call)); }
  MainActions actions{ctx};
};

TEST_F(MainActionsTest, AttributeButtonsSetTheCurrentAttributes) {
  // The index is the button's place in the table, not the line type: the button at index 5 sets
  // line type 6.
  actions.SetLineType(kLineTypeButtons[5].lineType);
  actions.SetLineWidth(1);
  actions.SetPen(12);
  EXPECT_EQ(TheCurrentAttributes().lineType, 6);  // construction line
  EXPECT_EQ(TheCurrentAttributes().width, 1);
  EXPECT_EQ(TheCurrentAttributes().pen, 12);
  actions.SetPen(kAutoPen);
  // The automatic pen is stored as -1, outside the numbers of real pens such as 12.
  EXPECT_EQ(TheCurrentAttributes().pen, -1);
}

// Both ends of the range, 0.01 and 100, are accepted. The caption is the number followed by "/1",
// and it is red for every accepted scale here except 1.
TEST_F(MainActionsTest, FalseScaleCaptionAndRange) {
  struct Case { const char* text; bool accepted; const char* caption; bool red; };
  const Case cases[] = {
      {"2", true, "2/1", true},      {"1", true, "1/1", false}, {"1.5", true, "1.5/1", true},
      {"0.01", true, "0.01/1", true}, {"100", true, "100/1", true},
      {"0.001", false, "", false},   {"101", false, "", false}, {"abc", false, "", false},
  };
  int beeps = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ValueButtonCaption caption;
    EXPECT_EQ(actions.SetOutScale(c.text, caption), c.accepted);
    if (c.accepted) {
      EXPECT_EQ(caption.text, c.caption);
      EXPECT_EQ(caption.red, c.red);
    } else {
      // The expected count grows only on a refused text, so a beep wrongly given for an accepted
      // one shows up at the next refusal.
      EXPECT_EQ(ui.Beeps(), ++beeps);
    }
  }
  // The refused texts after "100" left the stored scale alone, so this check depends on the order
  // of the cases.
  EXPECT_DOUBLE_EQ(TheRunState().falseScale, 100);
  EXPECT_EQ(FalseScaleRequest(1.5).text, "1.5");
  EXPECT_EQ(FalseScaleRequest(1.0).minText, "0.01");
}

TEST_F(MainActionsTest, TextSizeCaptionAndRange) {
  std::string caption;
  EXPECT_TRUE(actions.SetTextSize("6.4", caption));
  EXPECT_EQ(caption, "6.4");
  EXPECT_TRUE(actions.SetTextSize("2000", caption));
  // The caption shows one decimal even for a whole number, and 2000 itself is still in range while
  // 2000.5 is not.
  EXPECT_EQ(caption, "2000.0");
  EXPECT_FALSE(actions.SetTextSize("2000.5", caption));
  EXPECT_FALSE(actions.SetTextSize("0.05", caption));
  EXPECT_EQ(ui.Beeps(), 2);
  EXPECT_DOUBLE_EQ(TheRunState().textSize, 2000);
  EXPECT_EQ(TextSizeRequest(3.2).list.size(), 8u);
}

// The dialog's text is read by its leading number, as every lenient number of the program is
// (LeadingDouble): what follows the number is ignored, no number at all reads 0 and beeps.
TEST_F(MainActionsTest, ValueButtonsReadTheLeadingNumber) {
  // Text that does not start with a number, such as "mm6.4", reads as 0; that lies below the
  // smallest size, so it is refused like any other value out of range.
  struct Case { const char* text; bool accepted; const char* caption; };
  const Case cases[] = {{" 12.8", true, "12.8"}, {"6.4mm", true, "6.4"}, {"+4.8", true, "4.8"},
                        {"mm6.4", false, ""},    {"", false, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string caption;
    EXPECT_EQ(actions.SetTextSize(c.text, caption), c.accepted);
    if (c.accepted) {
      EXPECT_EQ(caption, c.caption);
    }
  }
  EXPECT_EQ(ui.Beeps(), 2);
}

TEST_F(MainActionsTest, DecimalPlaces) {
  // The index counts from zero and is the number of decimals, while the menu's access key counts
  // from one: item 2 reads "&3 1/100".
  actions.Exp1Click(2);
  EXPECT_EQ(TheRunState().dimPrecision, 2);
  EXPECT_STREQ(kDimPrecisionItems[2], "&3 1/100");
}

TEST_F(MainActionsTest, ShowSwitchesFlipAndRedraw) {
  OpenWindow();
  // The click returns the new state, so false means the dimensions were shown before and are now
  // hidden; the notes must not change with them.
  EXPECT_FALSE(actions.ShowSwitchClick(ShowSwitch::Dimensions, render));
  EXPECT_FALSE(render.dimensionsShown);
  EXPECT_TRUE(render.notesShown);
  EXPECT_EQ(ShowSwitchPicture(ShowSwitch::Dimensions, false), 1);
  EXPECT_EQ(ShowSwitchPicture(ShowSwitch::Notes, true), 2);
  EXPECT_TRUE(actions.ShowSwitchClick(ShowSwitch::Dimensions, render));
  // One redraw for each of the two clicks.
  EXPECT_EQ(Count("Redraw"), 2);
}

TEST_F(MainActionsTest, UndoDisabledWhileAScriptRuns) {
  TChildForm& w = OpenWindow();
  ASSERT_GE(w.drawing().AddLine(false, 0, 0, 10, 0), 0);
  ASSERT_TRUE(LogUndo(w, 0, 0));
  // The undo group is closed before the checks, so the added line forms one complete step to undo.
  CloseUndoGroup(w);
  ASSERT_NE(TheUndoLog().undoGroups, 0);
  EXPECT_TRUE(actions.AcUndoEnabled());
  TheRunFlags().scriptRunning = true;
  EXPECT_FALSE(actions.AcUndoEnabled());
  EXPECT_FALSE(actions.ClipboardEnabled());
  TheRunFlags().scriptRunning = false;
  // The script flag is cleared first, so CAM mode alone has to disable undo here.
  TheRunFlags().camMode = 1;
  EXPECT_FALSE(actions.AcUndoEnabled());
  TheRunFlags().camMode = 0;
  EXPECT_FALSE(actions.AcRedoEnabled());
  actions.AcUndoExecute();
  // Undoing the added line marks element 0 as erased and keeps its record, and redo becomes
  // available from then on.
  EXPECT_TRUE(w.drawing().State(0).Erased());
  EXPECT_TRUE(actions.AcRedoEnabled());
}

TEST_F(MainActionsTest, ViewToolsBeepWithoutWindowOrDuringAnOperation) {
  actions.AllZoomExecute();
  actions.ViewUndoExecute();
  actions.StartViewOperation(kSubModeViewCentre);
  actions.ViewButtonDown(2, true);
  actions.ClipboardExecute(kSubModeCopy);
  // One beep for each of the five commands above, none of which has a window to work on.
  EXPECT_EQ(ui.Beeps(), 5);
  TChildForm& w = OpenWindow();
  // Registers a function for the zoom window mode that leaves the mode running, so the commands
  // below meet an operation in progress.
  ScopedSubModeFunction zoom{kSubModeZoomWindow, &StayingSubMode};
  actions.StartViewOperation(kSubModeZoomWindow);
  EXPECT_EQ(w.session().subModeCode, kSubModeZoomWindow);
  actions.AllZoomExecute();
  EXPECT_EQ(ui.Beeps(), 6);
  actions.ClipboardExecute(kSubModeCopy);  // nothing while an operation runs
  EXPECT_EQ(w.session().subModeCode, kSubModeZoomWindow);
  LeaveSubMode(w);
  actions.AllZoomExecute();
  // Exactly one, which shows that the two refused calls before it never reached the view.
  EXPECT_EQ(Count("ZoomExtents"), 1);
  // The button pressed with true stores the view under number 2, and the click after it recalls
  // that number. The press made without a window recorded nothing, so each count is one.
  actions.ViewButtonDown(2, true);
  actions.ViewMoveClick(2);
  EXPECT_EQ(Count("Store2"), 1);
  EXPECT_EQ(Count("Recall2"), 1);
}

TEST_F(MainActionsTest, LocalPositionStartsOrSwitchesOff) {
  TChildForm& w = OpenWindow();
  // Static because the function registered below captures nothing and can reach only a variable of
  // static storage; it is reset by hand since it outlives a single run of the test.
  static int started = 0;
  started = 0;
  ScopedSubModeFunction origin{kSubModeLocalOrigin,
                               [](TChildForm&, const CommandEvent&) { ++started; }};
  actions.LocalPosBtnClick();
  EXPECT_EQ(started, 1);
  EXPECT_EQ(w.session().subModeCode, kSubModeLocalOrigin);
  LeaveSubMode(w);
  // With a local origin already active, the button starts no operation: it switches the origin
  // off, sets its coordinates back to zero and updates the mark and the tool.
  w.drawing().Origin() = {true, 5, 6};
  actions.LocalPosBtnClick();
  EXPECT_FALSE(w.drawing().Origin().active);
  EXPECT_EQ(w.drawing().Origin().x, 0);
  EXPECT_EQ(Count("OriginMark"), 1);
  EXPECT_EQ(Count("OriginTool0"), 1);
}

TEST_F(MainActionsTest, InformationBoxes) {
  const std::string none = RunStateText(nullptr);
  // Searching backwards from position 0 can match only at the start, so this checks the beginning
  // of the text.
  EXPECT_EQ(none.rfind("稼動状況\n\nGetMemory : ", 0), 0u);
  EXPECT_NE(none.find("UseMemory : Non Active Window\n"), std::string::npos);
  EXPECT_NE(none.find("UseStrings : Non Active Window\n"), std::string::npos);
  TChildForm& w = OpenWindow();
  w.drawing().AddPoint(false, 1, 1);
  EXPECT_NE(RunStateText(&w).find("UseMemory : 1\n"), std::string::npos);

  SystemFacts f;
  f.computerName = "host";
  f.majorVersion = 6;
  // Sizes are divided by 1,000,000 and cut off, not rounded: 8,500,000,000 bytes print as 8500,
  // and 999,999 bytes print as 0.
  f.totalMemory = 8'500'000'000ULL;
  f.availableMemory = 999'999;
  f.memoryLoad = 42;
  const std::string info = SystemInfoText(f);
  EXPECT_NE(info.find("コンピューター名 : host\nOS : 不明\nメジャーバージョン : 6\n"), std::string::npos);
  EXPECT_NE(info.find("物理メモリ(総) : 8500MByte\n物理メモリ(残) : 0MByte\n"), std::string::npos);
  EXPECT_TRUE(info.ends_with("\nメモリ使用度 : 42 %"));
}

// The Help menu's files open with the desktop's viewer; a missing file or a viewer that cannot
// start is reported, and nothing is started for a missing file.
TEST_F(MainActionsTest, HelpFilesOpenWithTheDesktopViewer) {
  const std::filesystem::path folder =
      std::filesystem::path(::testing::TempDir()) / "orvel_mainactions_help";
  // Clears what an earlier run may have left if a fatal check ended it before the removal at the
  // end.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::string present = (folder / kWhatsNewFileName).string();
  // The unnamed stream is destroyed at the end of the statement, so the file is written and closed
  // before it is opened below.
  std::ofstream(present) << "news";
  const std::string missing = (folder / kHelpFileName).string();

  std::vector<std::vector<std::string>> started;
  StartResult answer{true, 42, ""};
  // Captures the answer by reference, so assigning a new one later changes what the next start
  // reports.
  const ProgramStarter start = [&](const std::vector<std::string>& argv) {
    started.push_back(argv);
    return answer;
  };
  EXPECT_TRUE(OpenWithDesktop(present, start));
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0], (std::vector<std::string>{"xdg-open", present}));
  EXPECT_TRUE(ui.Messages().empty());

  EXPECT_FALSE(OpenWithDesktop(missing, start));
  // Still one start: the missing file is noticed before the viewer is tried.
  EXPECT_EQ(started.size(), 1u);
  ASSERT_EQ(ui.Messages().size(), 1u);
  EXPECT_EQ(ui.Messages()[0].text, missing + "\nファイルが見つかりません。");
  EXPECT_EQ(ui.Messages()[0].icon, MsgIcon::Warning);

  // The file exists this time, so the failure comes from the start itself, and its error text
  // becomes the second line of the message.
  answer = {false, -1, "No such file or directory"};
  EXPECT_FALSE(OpenWithDesktop(present, start));
  ASSERT_EQ(ui.Messages().size(), 2u);
  EXPECT_EQ(ui.Messages()[1].text, "xdg-open を起動できません。\nNo such file or directory");
  std::filesystem::remove_all(folder);
}

}  // namespace main_actions_test
}  // namespace orvel::pagestest
