// The window's one pending question: its answer reaches the command step or the transparent
// operation that asked as its event kEventAnswer, once, and only while the question is still
// the pending one and the asker still waits at the step that asked; a key typed meanwhile is
// never taken for the answer.
#include <gtest/gtest.h>

#include <iterator>
#include <optional>
#include <vector>

#include "HeadlessWindow.h"
#include "document/QuestionTicket.h"
#include "document/WindowInput.h"

namespace orvel {
namespace question_ticket_test {

using test::HeadlessWindow;
using test::RecordingCommand;

struct QuestionTicketTest : ::testing::Test {
  QuestionTicketTest() {
    window.emplace();
    window->form.session().commandCode = RecordingCommand::kCode;
    EXPECT_TRUE(window->Create());  // the recording command waits at step 1
  }
  TChildForm& form() { return window->form; }
  QuestionTicket StepAsks() { return QuestionTicket(form(), QuestionAsker::CommandStep); }

  RecordingCommand command;
  std::optional<HeadlessWindow> window;
};

QuestionAnswer Answered(MsgResult result, std::string text = {}) {
  QuestionAnswer a;
  a.result = result;
  a.text = std::move(text);
  return a;
}

TEST_F(QuestionTicketTest, TheAnswerReachesTheWaitingStepOnceWithWhatItCarries) {
  const QuestionTicket asked = StepAsks();
  EXPECT_TRUE(asked.Waiting());
  asked.Answer(Answered(MsgResult::Ok, "NAME.NC"));
  asked.Answer(Answered(MsgResult::Cancel));
  EXPECT_FALSE(asked.Waiting());
  EXPECT_FALSE(form().session().Pending());
  ASSERT_EQ(command.events, std::vector<int>{kEventAnswer});
  CommandEvent event{kEventAnswer};
  event.value = command.typed[0];
  event.text = command.texts[0];
  const std::optional<QuestionAnswer> a = AnswerOf(event);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->result, MsgResult::Ok);
  EXPECT_EQ(a->text, "NAME.NC");
}

// An answer to a question that was withdrawn meanwhile (the step moved on, the command started
// anew, another question was put, a transparent operation was entered, the window closed)
// must not answer a question nobody is asking any more.
TEST_F(QuestionTicketTest, AnAnswerToAWithdrawnQuestionReachesNobody) {
  const QuestionTicket movedOn = StepAsks();
  form().session().step = 2;
  EXPECT_FALSE(movedOn.Waiting());
  movedOn.Answer(AnswerOk(true));
  form().session().step = 1;
  const QuestionTicket restarted = StepAsks();
  StartCommand(form(), -1);  // back at step 1 after step 0
  EXPECT_EQ(form().session().step, 1);
  restarted.Answer(AnswerOk(true));
  const QuestionTicket older = StepAsks();
  const QuestionTicket newer = StepAsks();
  older.Answer(AnswerOk(true));
  EXPECT_TRUE(command.events.empty());
  newer.Answer(AnswerOk(false));
  EXPECT_EQ(command.typed, std::vector<double>{static_cast<double>(MsgResult::Cancel)});
  {
    const QuestionTicket beforeOperation = StepAsks();
    const ScopedSubModeFunction operation(kSubModeViewCentre, [](TChildForm&, const CommandEvent&) {});
    EnterSubMode(form(), kSubModeViewCentre);
    LeaveSubMode(form());
    EXPECT_EQ(form().session().step, 1);
    EXPECT_FALSE(beforeOperation.Waiting());
    beforeOperation.Answer(AnswerOk(true));
  }
  const QuestionTicket closed = StepAsks();
  window.reset();
  EXPECT_FALSE(closed.Waiting());
  closed.Answer(AnswerOk(true));
  EXPECT_EQ(command.events, std::vector<int>{kEventAnswer});
}

/// A transparent operation that records its events and waits at step 1.
struct RecordingOperation {
  static std::vector<CommandEvent>& Events() {
    static std::vector<CommandEvent> events;
    return events;
  }
  static void Run(TChildForm& w, const CommandEvent& event) {
    if (w.session().subModeStep == 0) {
      w.session().subModeStep = 1;
      return;
    }
    Events().push_back(event);
  }
};

// A transparent operation's question is answered to the operation, not to the command under
// it, and only while the same operation waits: left and entered again, it asked nothing.
TEST_F(QuestionTicketTest, AnOperationsAnswerReachesTheOperationWhileItWaits) {
  RecordingOperation::Events().clear();
  const ScopedSubModeFunction operation(kSubModeViewCentre, &RecordingOperation::Run);
  EnterSubMode(form(), kSubModeViewCentre);
  const QuestionTicket asked(form(), QuestionAsker::SubMode);
  asked.Answer(Answered(MsgResult::Yes));
  ASSERT_EQ(RecordingOperation::Events().size(), 1u);
  EXPECT_EQ(AnswerOf(RecordingOperation::Events()[0])->result, MsgResult::Yes);
  EXPECT_TRUE(command.events.empty());
  const QuestionTicket reentered(form(), QuestionAsker::SubMode);
  LeaveSubMode(form());
  EnterSubMode(form(), kSubModeViewCentre);
  EXPECT_FALSE(reentered.Waiting());
  reentered.Answer(AnswerOk(true));
  EXPECT_EQ(RecordingOperation::Events().size(), 1u);
  LeaveSubMode(form());
}

/// A Ui with windows: it keeps each question's handler for the test to answer later.
struct LaterUi final : Ui {
  void Beep() override { ++beeps; }
  void Notice(const std::string&, const std::string&, MsgIcon) override {}
  void SetStatusText(int, const std::string&) override {}
  std::string StatusText(int) const override { return {}; }
  void SetBusyCursor(bool) override {}
  void Put(const Question&, AnswerHandler then) override { held.push_back(std::move(then)); }
  int beeps = 0;
  std::vector<AnswerHandler> held;
};
/// Installs a Ui for the scope's life.
struct ScopedUi {
  explicit ScopedUi(Ui& ui) : before(TheUi()) { InstallUi(&ui); }
  ~ScopedUi() { InstallUi(&before); }
  Ui& before;
};

/// A command asking at its yes/no prompt: yes puts a question, whose answers it records.
struct AskingCommand {
  static constexpr std::int32_t kCode = 0x101;
  static constexpr std::int32_t kAnsweringStep = 2;
  static std::vector<QuestionAnswer>& Answers() {
    static std::vector<QuestionAnswer> answers;
    return answers;
  }
  static void Step(TChildForm& w, const CommandEvent& event) {
    CommandSession& s = w.session();
    if (s.step == 0) {
      SetInputFlags(w, kInputYesNo);
      s.step = 1;
      return;
    }
    if (s.step == kAnsweringStep) {
      if (const std::optional<QuestionAnswer> answer = AnswerOf(event)) Answers().push_back(*answer);
      else TheUi().Beep();
      return;
    }
    if (event != kEventYes) return;
    s.step = kAnsweringStep;
    if (const std::optional<QuestionAnswer> now = AskStep(w, MessageQuestion("?", "", MsgIcon::Question, MsgButtons::OkCancel)))
      Answers().push_back(*now);
  }
};

// The Y key is the yes of a yes/no prompt: typed while the prompt's question is open, it is a
// key the step refuses, and the question stays open for the answer the user gives.
TEST_F(QuestionTicketTest, AYKeyTypedWhileAQuestionIsOpenIsNotItsAnswer) {
  LaterUi ui;
  const ScopedUi installed(ui);
  AskingCommand::Answers().clear();
  const ScopedStepFunction step(AskingCommand::kCode, &AskingCommand::Step);
  ASSERT_TRUE(step.Placed());
  StartCommand(form(), AskingCommand::kCode);
  form().input().KeyPress('Y');
  ASSERT_EQ(ui.held.size(), 1u);
  form().input().KeyPress('Y');
  EXPECT_TRUE(AskingCommand::Answers().empty());
  EXPECT_EQ(ui.beeps, 1);
  ui.held[0](Answered(MsgResult::Cancel));
  ASSERT_EQ(AskingCommand::Answers().size(), 1u);
  EXPECT_EQ(AskingCommand::Answers()[0].result, MsgResult::Cancel);
}

/// A main window that shows the program's dialogs: it keeps each dialog question with its
/// handler for the test to answer as the user closes the dialog.
struct DialogLink : test::ScriptedLink {
  std::optional<QuestionAnswer> Put(TChildForm& form, const Question& q, AnswerHandler then) override {
    if (!IsProgramDialog(q.kind)) return ScriptedLink::Put(form, q, std::move(then));
    asked.push_back(q);
    held.push_back(std::move(then));
    return std::nullopt;
  }
  std::vector<Question> asked;
  std::vector<AnswerHandler> held;
};

// A step asks one of the program's dialogs as it asks any question: the main window shows it
// and its answer, with what the dialog confirmed, reaches the step as kEventAnswer through the
// step's ticket alone; an answer given after the step moved on, or after the window closed,
// reaches nobody. A main window without the dialog cancels it at once.
TEST_F(QuestionTicketTest, AProgramDialogsAnswerReachesTheAskingStepThroughItsTicket) {
  std::optional<QuestionAnswer> now = AskStep(form(), DialogQuestion(QuestionKind::CutPost));
  ASSERT_TRUE(now) << "the headless main window has no start dialog";
  EXPECT_FALSE(now->Accepted());
  EXPECT_FALSE(form().session().Pending());
  DialogLink link;
  form().SetMainWindow(&link);
  Question info = DialogQuestion(QuestionKind::MillInfo);
  info.tool = 4;
  info.depth = 10;
  EXPECT_FALSE(AskStep(form(), info));
  ASSERT_EQ(link.asked.size(), 1u);
  EXPECT_EQ(link.asked[0].kind, QuestionKind::MillInfo);
  EXPECT_EQ(link.asked[0].tool, 4);
  EXPECT_EQ(link.asked[0].depth, 10);
  EXPECT_TRUE(command.events.empty()) << "nothing before the dialog closes";
  QuestionAnswer confirmed = AnswerOk(true);
  confirmed.values = {3, 0.5, -10, 5, 2.5};
  link.held[0](confirmed);
  ASSERT_EQ(command.events, std::vector<int>{kEventAnswer});
  link.held[0](AnswerOk(false));  // answered already: nobody waits
  EXPECT_EQ(command.events.size(), 1u);
  // The step moved on before the dialog closed.
  EXPECT_FALSE(AskStep(form(), DialogQuestion(QuestionKind::DimensionEdit)));
  form().session().step = 2;
  link.held[1](AnswerOk(true));
  EXPECT_EQ(command.events.size(), 1u);
  // The window closed before the dialog did.
  form().session().step = 1;
  EXPECT_FALSE(AskStep(form(), DialogQuestion(QuestionKind::ProcessInfo)));
  const AnswerHandler closedWindowsDialog = link.held[2];
  window.reset();
  closedWindowsDialog(AnswerOk(true));
  EXPECT_EQ(command.events.size(), 1u);
  ASSERT_EQ(command.answers.size(), 1u);
  EXPECT_TRUE(command.answers[0].Accepted());
  EXPECT_EQ(command.answers[0].values, confirmed.values);
}

// The main window hands on a program dialog's answer to whoever asked for the window, with a
// ticket or without one (the print command's preview), only while the window lives: a dialog
// that closes after its window did reaches nobody.
TEST_F(QuestionTicketTest, AProgramDialogsAnswerReachesNobodyAfterTheAskingWindowClosed) {
  DialogLink link;
  form().SetMainWindow(&link);
  const QuestionKind kinds[] = {QuestionKind::PrintPreview, QuestionKind::PageManager, QuestionKind::Grid,
                                QuestionKind::ValueInput, QuestionKind::DimensionEdit};
  std::vector<QuestionKind> reached;
  for (const QuestionKind kind : kinds) {
    const auto then = [&reached, kind](const QuestionAnswer&) { reached.push_back(kind); };
    EXPECT_FALSE(form().link().Ask(form(), DialogQuestion(kind), then));
    link.held.back()(AnswerOk(true));
    EXPECT_FALSE(form().link().Ask(form(), DialogQuestion(kind), then));
  }
  EXPECT_EQ(reached, std::vector<QuestionKind>(std::begin(kinds), std::end(kinds)))
      << "an answer while the window lives reaches its asker";
  window.reset();
  ASSERT_EQ(link.held.size(), 2 * std::size(kinds));
  for (std::size_t i = 1; i < link.held.size(); i += 2) link.held[i](AnswerOk(true));
  EXPECT_EQ(reached.size(), std::size(kinds)) << "an answer after the window closed reaches nobody";
}

TEST(AnswerOf, OnlyAnAnswerEventIsAnAnswer) {
  EXPECT_EQ(AnswerOf({kEventAnswer})->result, MsgResult::Cancel);
  for (const CommandEventKind kind : {kEventYes, kEventNo, kEventTyped, kEventRightClick})
    EXPECT_FALSE(AnswerOf({kind})) << kind;
  CommandEvent ok{kEventAnswer};
  ok.value = static_cast<double>(MsgResult::Yes);
  ok.values = {1.5, -2};
  const std::optional<QuestionAnswer> a = AnswerOf(ok);
  ASSERT_TRUE(a);
  EXPECT_TRUE(a->Accepted());
  EXPECT_EQ(a->values, (std::vector<double>{1.5, -2}));
}

}  // namespace question_ticket_test
}  // namespace orvel
