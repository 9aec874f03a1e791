// Questions a step puts to the main window that are answered later, when the dialog closes:
// the answer reaches the step that asked as event 5 (OK) or 6, once, and only while it still
// waits for it.
#include <gtest/gtest.h>

#include <optional>

#include "HeadlessWindow.h"
#include "document/StepQuestion.h"

namespace orvel {
namespace step_question_test {

using test::HeadlessWindow;
using test::RecordingCommand;

struct StepQuestionTest : ::testing::Test {
  StepQuestionTest() {
    window.emplace();
    window->form.session().commandCode = RecordingCommand::kCode;
    EXPECT_TRUE(window->Create());  // the recording command waits at step 1
  }
  TChildForm& form() { return window->form; }

  RecordingCommand command;
  std::optional<HeadlessWindow> window;
};

TEST_F(StepQuestionTest, TheAnswerReachesTheWaitingStepOnce) {
  const StepQuestion ok(form());
  EXPECT_TRUE(ok.Waiting());
  ok.Answer(true);
  ok.Answer(true);
  EXPECT_EQ(command.events, std::vector<int>{kEventYes});
  const StepQuestion cancelled(form());
  cancelled.Answer(false);
  EXPECT_EQ(command.events, (std::vector<int>{kEventYes, kEventNo}));
}

// An answer that comes after the step moved on (another step, a command started anew, a newer
// question) or after the window closed is dropped: it must not answer a question it was never
// asked.
TEST_F(StepQuestionTest, AnAnswerAfterTheStepMovedOnIsDropped) {
  const StepQuestion movedOn(form());
  form().session().step = 2;
  EXPECT_FALSE(movedOn.Waiting());
  movedOn.Answer(true);
  const StepQuestion restarted(form());
  StartCommand(form(), -1);  // back at step 1 after step 0
  EXPECT_EQ(form().session().step, 1);
  restarted.Answer(true);
  const StepQuestion older(form());
  const StepQuestion newer(form());
  older.Answer(true);
  EXPECT_TRUE(command.events.empty());
  newer.Answer(false);
  EXPECT_EQ(command.events, std::vector<int>{kEventNo});
  const StepQuestion closed(form());
  window.reset();
  EXPECT_FALSE(closed.Waiting());
  closed.Answer(true);
  EXPECT_EQ(command.events, std::vector<int>{kEventNo});
}

TEST(AnswerIn, OnlyYesAndNoAreAnswers) {
  EXPECT_EQ(AnswerIn({kEventYes}), DialogAnswer::Ok);
  EXPECT_EQ(AnswerIn({kEventNo}), DialogAnswer::Cancel);
  EXPECT_EQ(AnswerIn({kEventTyped}), std::nullopt);
  EXPECT_EQ(AnswerIn({kEventRightClick}), std::nullopt);
}

}  // namespace step_question_test
}  // namespace orvel
