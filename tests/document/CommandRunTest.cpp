// Tests of a command run's lifetime in a window's session: what a run keeps between its steps
// goes when a command starts (a restart, another command), what the window's commands remember
// stays for the next run, and a step that restarts its own command still holds the record of
// the run it ended until it returns, while the new run has a record of its own.
#include <gtest/gtest.h>

#include "WindowFixture.h"
#include "document/CommandFramework.h"

namespace orvel {
namespace command_run_test {

using test::WindowTest;

constexpr std::int32_t kProbeCommand = 0x100;

// What a run keeps: its first point and the events it took.
struct ProbeRun {
  Point2 first;
  int events = 0;
};
// What the command remembers from run to run: the last value typed and the runs begun.
struct ProbeMemory {
  double lastValue = 0;
  int runs = 0;
};

// Step 0 counts a run; a typed pair is the run's first point and its value is remembered; a
// right click restarts the command and then still writes into the record of its own run.
void ProbeStep(TChildForm& w, const CommandEvent& event) {
  CommandSession& s = w.session();
  ProbeRun& run = s.StepState<ProbeRun>();
  ProbeMemory& memory = s.Remembered<ProbeMemory>();
  ++run.events;
  if (s.step == 0) {
    ++memory.runs;
    s.step = 1;
  } else if (event == kEventTyped) {
    run.first = event.point;
    memory.lastValue = event.value;
  } else if (event == kEventRightClick) {
    StartCommand(w, -1);
    run.events += 100;
  }
}

class CommandRunTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    ASSERT_TRUE(probe.Placed());
  }
  ScopedStepFunction probe{kProbeCommand, &ProbeStep};
  ProbeRun& run() { return window->session().StepState<ProbeRun>(); }
  ProbeMemory& memory() { return window->session().Remembered<ProbeMemory>(); }
  void Typed(Point2 p, double value) { DispatchCommandEvent(*window, CommandEvent{kEventTyped, p, value}); }
};

// A restart must not leave the run's first point for the next run: each run begins empty
// while the value typed last is still there to be offered.
TEST_F(CommandRunTest, ARestartDropsTheRunsRecordAndKeepsTheRememberedValue) {
  StartCommand(*window, kProbeCommand);
  Typed({3, 4}, 25);
  EXPECT_EQ(run().first, (Point2{3, 4}));
  EXPECT_EQ(run().events, 2);

  StartCommand(*window, -1);
  EXPECT_EQ(run().first, (Point2{0, 0}));
  EXPECT_EQ(run().events, 1);  // step 0 of the new run only
  EXPECT_EQ(memory().lastValue, 25);
  EXPECT_EQ(memory().runs, 2);
}

TEST_F(CommandRunTest, AnotherCommandEndsTheRunAndTheRememberedValueWaitsForTheNext) {
  StartCommand(*window, kProbeCommand);
  Typed({1, 2}, 7.5);
  StartCommand(*window, kIdleCommand);
  EXPECT_EQ(run().events, 0);
  EXPECT_EQ(memory().lastValue, 7.5);

  StartCommand(*window, kProbeCommand);
  EXPECT_EQ(run().events, 1);
  EXPECT_EQ(run().first, (Point2{0, 0}));
  EXPECT_EQ(memory().runs, 2);
}

// The step that restarts writes into its own, ended run's record after the restart: the new
// run's record must not see it.
TEST_F(CommandRunTest, AStepThatRestartsKeepsItsRecordAndTheNewRunGetsItsOwn) {
  StartCommand(*window, kProbeCommand);
  Typed({5, 6}, 1);
  DispatchCommandEvent(*window, CommandEvent{kEventRightClick, {0, 0}});
  EXPECT_EQ(window->session().step, 1);
  EXPECT_EQ(run().events, 1);
  EXPECT_EQ(run().first, (Point2{0, 0}));
  EXPECT_EQ(memory().runs, 2);
}

// Each window runs its own command: a value remembered in one is not offered in another.
TEST_F(CommandRunTest, RememberedValuesBelongToTheirWindow) {
  StartCommand(*window, kProbeCommand);
  Typed({0, 0}, 12);
  test::HeadlessWindow other;
  EXPECT_EQ(other.form.session().Remembered<ProbeMemory>().lastValue, 0);
  EXPECT_EQ(memory().lastValue, 12);
}

}  // namespace command_run_test
}  // namespace orvel
