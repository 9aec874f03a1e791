// The MILL run on a headless window: the start takes the origin and opens the work file, the
// end assembles what the active operations wrote and ends the run, and a cancelled save or a
// refused start leaves everything as it was.
#include <gtest/gtest.h>

#include "MillRunFixture.h"
#include "cam/MillAssembly.h"

namespace orvel::test {
namespace mill_run_test {

/// An operation as a writer makes it: its lines in the MILL dialect, then its log entry.
void WriteOperation(const std::string& words, double x, double y) {
  const std::string key = MillSortKey(TheCamRunState().OperationCount, 0);
  TheNcWorkFile().WriteLine(key + "T001");
  TheNcWorkFile().WriteLine(key + "$" + words);
  ASSERT_TRUE(LogCamOperation(TheCamRunState(), x, y));
}

TEST_F(MillRunTest, StartTakesTheOriginAndTheEndSavesTheActiveOperations) {
  TheCamRunState().TurnLeft = false;
  StartRun(10, 20);
  const CamRunState& run = TheCamRunState();
  EXPECT_EQ(run.CamMode, kCamMill);
  EXPECT_EQ(mill.modes, (std::vector<int>{kCamMill}));
  EXPECT_TRUE(run.TurnLeft);
  EXPECT_TRUE(w->drawing().Origin().active);
  EXPECT_DOUBLE_EQ(w->drawing().Origin().x, 10);
  EXPECT_DOUBLE_EQ(run.CurrentY, 20);
  EXPECT_DOUBLE_EQ(w->drawing().HoleArea().minX, -kMillSearchLimit);
  EXPECT_EQ(w->session().commandCode, kHoleByCoordinates);
  ASSERT_TRUE(TheNcWorkFile().IsOpen());

  WriteOperation("G01X1.0", 1, 1);
  WriteOperation("G01X2.0", 2, 2);
  WriteOperation("G01X3.0", 3, 3);
  // The undo takes back the last operation and moves the tool back to the one before.
  ui.answers.push_back(MsgResult::Yes);
  UndoMillOperation(*w);
  EXPECT_DOUBLE_EQ(run.CurrentX, 2);
  TheMillPost().header.AtcMode = 2;
  SetSlotText(TheMillPost().header.endCode[0], "M30");
  const std::vector<std::string> program = EndRun("part.nc");
  EXPECT_EQ(program, (std::vector<std::string>{"(POST=TEST.MIL FILE=PART.NC)", "G01X1.0", "G01X2.0", "", "M30"}));
  EXPECT_EQ(run.CamMode, kCamNone);
  EXPECT_FALSE(w->drawing().Origin().active);
  EXPECT_EQ(w->session().commandCode, kIdleCommand);
  // The assembly files hold the kept lines, with and without their keys.
  EXPECT_EQ(ReadLines(folder / "WORK" / "NCDATA.$$2"),
            (std::vector<std::string>{"T001", "$G01X1.0", "T001", "$G01X2.0"}));
}

TEST_F(MillRunTest, TheEndAsksForTheProgramNumberAndWarnsOfOneTCodeForTwoTools) {
  StartRun();
  NcWorkFile& work = TheNcWorkFile();
  work.WriteLine(DrillSortKey(0, 0, 3) + "T003");
  work.WriteLine(DrillSortKey(0, 0, 3) + "$G81X1.0");
  ASSERT_TRUE(LogCamOperation(TheCamRunState(), 1, 0));
  work.WriteLine(MillSortKey(1, 2) + "T003");  // a milling tool with the drill's T code
  work.WriteLine(MillSortKey(1, 2) + "$G01X2.0");
  ASSERT_TRUE(LogCamOperation(TheCamRunState(), 2, 0));
  MillPostHeader& h = TheMillPost().header;
  h.ONo = 1;
  h.AtcMode = 2;
  SetSlotText(h.initCode[0], "%");
  ui.texts.push_back("1234");
  const std::vector<std::string> program = EndRun("warn.nc");
  EXPECT_EQ(ui.queries.back(), kONumberQuestion);
  ASSERT_GE(program.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(program.begin(), program.begin() + 4),
            (std::vector<std::string>{"%", "O1234", "(POST=TEST.MIL FILE=WARN.NC)", "(WARNING T3 THE SAME)"}));
  EXPECT_EQ(ui.messages.back().text, kToolCodeWarningText);
  EXPECT_EQ(TheCamRunState().CamMode, kCamNone);
}

// The end's questions answered later, each after a stray event: the file, the overwrite, then
// the program number as a question of its own; the program is written with that number, once,
// after the last answer.
TEST_F(MillRunTest, TheEndsQuestionsAnsweredLaterWriteTheNumberAfterTheFile) {
  StartRun();
  WriteOperation("G01X1.0", 1, 1);
  MillPostHeader& h = TheMillPost().header;
  h.ONo = 1;
  h.AtcMode = 2;
  SetSlotText(h.initCode[0], "%");
  std::ofstream(folder / "OLD.NC") << "old";
  ui.answerLater = true;
  StartCommand(*w, kMillEnd);
  const auto strayThenAnswer = [this](MsgResult result, const std::string& text = {}) {
    const int beeps = ui.beeps;
    Point(5, 5);
    EXPECT_EQ(ui.beeps, beeps + 1) << "the question is still open";
    ui.AnswerPending(result, text);
  };
  ASSERT_EQ(ui.pending.size(), 1u);
  EXPECT_EQ(ui.pending.front().first.kind, QuestionKind::SaveFile);
  strayThenAnswer(MsgResult::Ok, (folder / "old.nc").string());
  ASSERT_EQ(ui.pending.size(), 1u);
  EXPECT_EQ(ui.pending.front().first.text, (folder / "OLD.NC").string());
  strayThenAnswer(MsgResult::Ok);
  ASSERT_EQ(ui.pending.size(), 1u);
  EXPECT_EQ(ui.pending.front().first.text, kONumberQuestion);
  EXPECT_EQ(ReadLines(folder / "OLD.NC"), (std::vector<std::string>{"old"})) << "nothing written before the number";
  strayThenAnswer(MsgResult::Ok, "77");
  EXPECT_TRUE(ui.pending.empty());
  const std::vector<std::string> program = ReadLines(folder / "OLD.NC");
  ASSERT_GE(program.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(program.begin(), program.begin() + 3),
            (std::vector<std::string>{"%", "O77", "(POST=TEST.MIL FILE=OLD.NC)"}));
  EXPECT_EQ(TheCamRunState().CamMode, kCamNone);
}

TEST_F(MillRunTest, ACancelledSaveKeepsTheRunAndReturnsToThePreviousCommand) {
  StartRun();
  WriteOperation("G01X1.0", 1, 1);
  ui.fileAnswers.push_back(std::nullopt);
  ASSERT_TRUE(PressMillButton(*w, kMillEnd));
  EXPECT_EQ(TheCamRunState().CamMode, kCamMill);
  EXPECT_EQ(w->session().commandCode, kHoleByCoordinates);
  EXPECT_TRUE(TheNcWorkFile().IsOpen());
  EXPECT_EQ(TheNcWorkFile().Lines().size(), 2u);
  // A refused overwrite is the same.
  std::ofstream(folder / "OLD.NC") << "keep";
  ui.fileAnswers.push_back((folder / "OLD.NC").string());
  ui.answers.push_back(MsgResult::Cancel);
  StartCommand(*w, kMillEnd);
  EXPECT_EQ(TheCamRunState().CamMode, kCamMill);
  EXPECT_EQ(ReadLines(folder / "OLD.NC"), (std::vector<std::string>{"keep"}));
}

TEST_F(MillRunTest, ARefusedStartDialogLeavesNoRun) {
  mill.chosen = false;
  StartCommand(*w, kMillStart);
  EXPECT_EQ(TheCamRunState().CamMode, kCamNone);
  EXPECT_EQ(mill.modes, (std::vector<int>{kCamNone}));
  EXPECT_EQ(w->session().commandCode, kIdleCommand);
  EXPECT_FALSE(TheNcWorkFile().IsOpen());
}

// The start dialog shown inside the main window answers when it closes: cancelled, no run
// starts; OK asks for the machining origin, which starts the run.
TEST_F(MillRunTest, AStartDialogAnsweredLaterGoesOnWhenItCloses) {
  mill.later = true;
  StartCommand(*w, kMillStart);
  ASSERT_TRUE(mill.question);
  EXPECT_TRUE(mill.modes.empty());
  mill.Close(false);
  EXPECT_EQ(mill.modes, (std::vector<int>{kCamNone}));
  EXPECT_EQ(w->session().commandCode, kIdleCommand);
  StartCommand(*w, kMillStart);
  mill.Close(true);
  EXPECT_EQ(ui.panels[0], "加工原点を入力して下さい。");
  Point(0, 0);
  EXPECT_EQ(TheCamRunState().CamMode, kCamMill);
  EXPECT_EQ(w->session().commandCode, kHoleByCoordinates);
}

TEST_F(MillRunTest, AMissingWorkFolderIsReportedAndTheStartBeginsAgain) {
  std::filesystem::remove_all(folder / "WORK");
  mill.chosen = true;
  StartCommand(*w, kMillStart);
  mill.chosen = false;  // the start dialog shown again is cancelled
  Point(0, 0);
  EXPECT_EQ(ui.messages.back().text, kWorkFileFailedText);
  EXPECT_EQ(TheCamRunState().CamMode, kCamNone);
  EXPECT_FALSE(w->drawing().Origin().active);
  EXPECT_EQ(mill.startDialogs, 2);
}

TEST_F(MillRunTest, AProgramThatCannotBeWrittenKeepsTheRun) {
  StartRun();
  WriteOperation("G01X1.0", 1, 1);
  ui.fileAnswers.push_back((folder / "missing" / "part.nc").string());
  StartCommand(*w, kMillEnd);
  EXPECT_EQ(TheCamRunState().CamMode, kCamMill);
  EXPECT_TRUE(TheNcWorkFile().IsOpen());
  EXPECT_NE(ui.messages.back().text.find("ＮＣファイルが作成できません。"), std::string::npos);
}

TEST_F(MillRunTest, ButtonsAreRefusedWhilePointsArePending) {
  StartRun();
  // The mouse mill collects points as the hand holes do; its points are kept the same way.
  for (const std::int32_t running : {kHoleByCoordinates, kMouseMill}) {
    w->session().commandCode = running;
    w->pointInputList().Clear();
    w->pointInputList().Add({5, 5});
    ui.messages.clear();
    EXPECT_FALSE(PressMillButton(*w, kMillEnd));
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages.back().text, kPointsPendingText);
    EXPECT_EQ(w->session().commandCode, running);
    EXPECT_EQ(w->pointInputList().Count(), 1);
  }
  // Without points the button starts its command.
  w->pointInputList().Clear();
  ASSERT_TRUE(PressMillButton(*w, kHoleSearchArea));
  EXPECT_EQ(w->session().commandCode, kHoleSearchArea);
  EXPECT_EQ(TheCamRunState().PreviousCommand, kMouseMill);
}

}  // namespace mill_run_test
}  // namespace orvel::test
