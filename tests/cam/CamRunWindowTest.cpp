// A CAM run belongs to the drawing window that began it: in a second window every way into the
// run — a machining or end button, a CUT or MILL command started there directly, the undo, a
// start — is refused with a message naming the run's window, and the run, its work file and its
// program are as if the second window had not been touched. When every run was program-wide, a
// MILL run begun in one window took holes picked in another into its program. Also: the run's
// files are on disk after each step, and a work file or journal the disk refuses is reported
// once while the program still comes out whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "../support/MissingTool.h"
#include "MillRunFixture.h"
#include "cam/MillAssembly.h"

namespace orvel::test {
namespace cam_run_window_test {

class CamRunWindowTest : public MillRunTest {
 protected:
  void SetUp() override {
    MillRunTest::SetUp();
    SetUpDrill();
    w->caption = "/drawings/FIRST.DG4";
    second = std::make_unique<HeadlessWindow>(limits, drawingSettings, WindowSettings{256, folder}, renderSettings);
    ASSERT_TRUE(second->Create());
    second->form.SetMainWindow(&mill);
    second->form.caption = "/drawings/SECOND.DG4";
  }
  void TearDown() override {
    second.reset();
    MillRunTest::TearDown();
  }
  TChildForm& B() { return second->form; }
  static void Event(TChildForm& f, CommandEventKind kind, Point2 p = {}, const std::string& text = {}, double value = 0) {
    DispatchCommandEvent(f, CommandEvent{kind, p, value, text, f.pickedEntity});
  }
  /// The hole-pick command in f up to its pick: process DR5, depth 10, confirmed.
  static void ReadyToPick(TChildForm& f) {
    StartCommand(f, kHoleByPick);
    Event(f, kEventTyped, {}, "DR5");
    Event(f, kEventTyped, {}, "", 10);
  }
  static void PickHole(TChildForm& f, std::int32_t circle, Point2 at) {
    f.pickedEntity = circle;
    Event(f, kEventEntityPicked, at);
  }
  std::string Refusal() const { return std::string(kCamOtherWindowText) + "\n" + w->caption; }
  std::size_t Refusals() const {
    return static_cast<std::size_t>(std::count_if(ui.messages.begin(), ui.messages.end(),
                                                  [&](const auto& m) { return m.text == Refusal(); }));
  }
  static bool Has(const std::vector<std::string>& lines, const std::string& part) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
  }

  std::unique_ptr<HeadlessWindow> second;
};

TEST_F(CamRunWindowTest, AMillRunsButtonsAndCommandsAreRefusedInAnotherWindow) {
  const std::int32_t a = Circle(10, 0, 2.5);
  const std::int32_t b = B().drawing().AddCircle(true, 70, 30, 2.5);
  StartRun();
  ReadyToPick(*w);
  PickHole(*w, a, {10, 2.5});
  ASSERT_EQ(TheCamRunState().OperationCount, 1);
  const std::vector<std::string> work = TheNcWorkFile().Lines();
  const CamRunState before = TheCamRunState();
  const std::int32_t bCommand = B().session().commandCode;

  // The MILL page's buttons with the second window active.
  EXPECT_FALSE(PressMillButton(B(), kHoleByPick));
  EXPECT_EQ(ui.messages.back().text, Refusal());
  EXPECT_EQ(B().session().commandCode, bCommand) << "the second window's command goes on";
  EXPECT_FALSE(PressMillButton(B(), kMillEnd));
  ui.answers.push_back(MsgResult::Yes);  // would take the operation back
  UndoMillOperation(B());
  EXPECT_EQ(ui.answers.size(), 1u) << "no question asked";
  EXPECT_EQ(Refusals(), 3u);

  // The commands themselves, started in the second window by any other way.
  ReadyToPick(B());
  PickHole(B(), b, {70, 32.5});
  EXPECT_EQ(B().session().commandCode, kIdleCommand);
  StartCommand(B(), kMillStart);
  Event(B(), kEventTyped, {50, 50});
  StartCommand(B(), kMillEnd);
  EXPECT_EQ(Refusals(), 6u);

  const CamRunState& run = TheCamRunState();
  EXPECT_EQ(run.CamMode, kCamMill);
  EXPECT_EQ(run.OperationCount, before.OperationCount);
  EXPECT_EQ(run.OperationActive, before.OperationActive);
  EXPECT_EQ(run.PreviousCommand, before.PreviousCommand);
  EXPECT_DOUBLE_EQ(run.OriginX, before.OriginX);
  EXPECT_DOUBLE_EQ(run.CurrentX, before.CurrentX);
  EXPECT_EQ(TheNcWorkFile().Lines(), work);
  EXPECT_FALSE(B().drawing().Origin().active);
  EXPECT_EQ(mill.modes, (std::vector<int>{kCamMill}));

  // Back in the first window the run goes on and ends with the first drawing's hole alone.
  const std::vector<std::string> program = EndRun();
  EXPECT_TRUE(Has(program, "X10.0Y0.0"));
  EXPECT_FALSE(Has(program, "X70.0"));
  EXPECT_EQ(run.CamMode, kCamNone);

  // With the run ended, the second window may begin one of its own, which the first may not
  // go into.
  StartCommand(B(), kMillStart);
  Event(B(), kEventTyped, {0, 0});
  ASSERT_EQ(run.CamMode, kCamMill);
  EXPECT_FALSE(PressMillButton(*w, kHoleByPick));
  EXPECT_EQ(ui.messages.back().text, std::string(kCamOtherWindowText) + "\n" + B().caption);
}

TEST_F(CamRunWindowTest, ACutRunsCommandsAreRefusedInAnotherWindow) {
  const std::int32_t b = B().drawing().AddCircle(true, 70, 30, 5);
  StartCommand(*w, kCutStart);
  Event(*w, kEventTyped, {0, 0});
  ASSERT_EQ(TheCamRunState().CamMode, kCamCut);
  const std::vector<std::string> work = TheNcWorkFile().Lines();

  EXPECT_FALSE(PressCutButton(B(), kCutSingleElement));
  EXPECT_EQ(ui.messages.back().text, Refusal());
  StartCommand(B(), kCutClosedContour);
  B().pickedEntity = b;
  Event(B(), kEventEntityPicked, {70, 35});
  Event(B(), kEventTyped, {70, 30});
  UndoCutOperation(B());
  EXPECT_EQ(Refusals(), 3u);
  EXPECT_EQ(TheCamRunState().OperationCount, 0);
  EXPECT_EQ(TheNcWorkFile().Lines(), work);
  EXPECT_TRUE(PressCutButton(*w, kCutSingleElement));
  EXPECT_EQ(w->session().commandCode, kCutSingleElement);
}

// The take-back question is asked for the run's window: answered after that window closed
// (another window in its place), it reaches nobody: nothing is taken back and nothing is said.
// The same answer to a window still there takes the operation back (CutRunTest).
TEST_F(CamRunWindowTest, AnUndoAnsweredAfterItsWindowClosedReachesNobody) {
  const std::int32_t a = B().drawing().AddLine(true, 0, 0, 10, 0);
  const std::int32_t b = B().drawing().AddLine(true, 20, 0, 30, 0);
  StartCommand(B(), kCutStart);
  Event(B(), kEventTyped, {0, 0});
  ASSERT_EQ(TheCamRunState().CamMode, kCamCut);
  StartCommand(B(), kCutSingleElement);
  PickHole(B(), a, {1, 0});
  PickHole(B(), b, {21, 0});
  ASSERT_EQ(TheCamRunState().OperationCount, 2);
  RecordingUi later;
  later.answerLater = true;
  UndoCutOperation(B());
  ASSERT_EQ(later.pending.size(), 1u);
  second.reset();
  second = std::make_unique<HeadlessWindow>(limits, drawingSettings, WindowSettings{256, folder}, renderSettings);
  ASSERT_TRUE(second->Create());
  later.AnswerPending(MsgResult::Yes);
  EXPECT_EQ(TheCamRunState().OperationActive[1], 1);
  EXPECT_TRUE(later.messages.empty());
}

// The work file and the journal are written through buffers: after each step of a run's
// command they are on disk whole (what a look at WORK/NCDATA.OUT during the run finds).
TEST_F(CamRunWindowTest, TheRunsFilesAreOnDiskAfterEveryStep) {
  const std::int32_t a = Circle(10, 0, 2.5);
  Circle(30, 0, 2.5);
  StartRun();
  ReadyToPick(*w);
  PickHole(*w, a, {10, 2.5});
  std::string lines;
  for (const std::string& line : TheNcWorkFile().Lines()) lines += line + "\r\n";
  const std::vector<std::uint8_t> onDisk = ReadBytes(folder / "WORK" / "NCDATA.OUT");
  EXPECT_EQ(std::string(onDisk.begin(), onDisk.end()), lines);
  EXPECT_TRUE(Has(TheNcWorkFile().Lines(), "$X30.0Y0.0"));
  EXPECT_EQ(std::filesystem::file_size(folder / "WORK" / "CTPT.DAT"),
            static_cast<std::uintmax_t>(TheCamRunState().ToolPathRecordCount) * ToolPathRecord::kBytes);
}

// A disk that refuses the work file and the journal (/dev/full) is reported once for each, at
// the step whose writes it refused; the lines stay whole in memory, so the saved program holds
// every hole.
TEST_F(CamRunWindowTest, AFullDiskIsReportedOnceAndTheProgramStaysWhole) {
  if (!std::filesystem::exists("/dev/full")) ORVEL_SKIP_OR_FAIL("no /dev/full");
  const std::filesystem::path work = folder / "WORK";
  std::filesystem::create_symlink("/dev/full", work / "NCDATA.OUT");
  std::filesystem::create_symlink("/dev/full", work / "CTPT.DAT");
  const std::int32_t a = Circle(10, 0, 2.5);
  Circle(30, 0, 2.5);
  StartRun();
  ASSERT_EQ(TheCamRunState().CamMode, kCamMill);
  const std::size_t shown = ui.messages.size();
  ReadyToPick(*w);
  PickHole(*w, a, {10, 2.5});
  ASSERT_EQ(ui.messages.size(), shown + 2);
  const std::string full = ": " + std::string(std::strerror(ENOSPC));
  EXPECT_EQ(ui.messages[shown].text, std::string(kWorkFileWriteText) + "\n" + (work / "NCDATA.OUT").string() + full);
  EXPECT_EQ(ui.messages[shown + 1].text, std::string(kJournalWriteText) + "\n" + (work / "CTPT.DAT").string() + full);
  ReadyToPick(*w);
  PickHole(*w, a, {10, 2.5});
  EXPECT_EQ(ui.messages.size(), shown + 2) << "reported once a run";
  EXPECT_EQ(TheCamRunState().OperationCount, 2);
  std::size_t records = 0;
  TheToolPathJournal().ForEach([&](const ToolPathRecord&) { ++records; });
  EXPECT_EQ(records, static_cast<std::size_t>(TheCamRunState().ToolPathRecordCount));
  const std::vector<std::string> program = EndRun();
  EXPECT_EQ(std::count_if(program.begin(), program.end(), [](const std::string& l) { return l == "X30.0Y0.0"; }), 2);
  EXPECT_EQ(TheCamRunState().CamMode, kCamNone);
}

}  // namespace cam_run_window_test
}  // namespace orvel::test
