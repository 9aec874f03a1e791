// The window's one pending question and the answers that reach its asker.
#include "document/QuestionTicket.h"

#include "document/ChildForm.h"
#include "document/CommandFramework.h"
#include "platform/Ui.h"

namespace orvel {

namespace {

/// The buttons a kEventAnswer may carry in its value.
constexpr int kFirstResult = static_cast<int>(MsgResult::Ok);
constexpr int kLastResult = static_cast<int>(MsgResult::No);

/// Whether the asker of question still waits at the step that asked.
bool AskerWaits(const CommandSession& s, const PendingQuestion& question) {
  if (question.asker == QuestionAsker::CommandStep) return s.commandCode == question.code && s.step == question.step;
  return s.subModeCode == question.code && s.subModeStep == question.step;
}

}  // namespace

std::optional<QuestionAnswer> AnswerOf(const CommandEvent& event) {
  if (event != kEventAnswer) return std::nullopt;
  QuestionAnswer a;
  const auto result = static_cast<int>(event.value);
  a.result = result >= kFirstResult && result <= kLastResult ? static_cast<MsgResult>(result) : MsgResult::Cancel;
  a.text = event.text;
  a.filterIndex = event.filterIndex;
  a.values = event.values;
  return a;
}

QuestionAnswer AnswerOk(bool ok) {
  QuestionAnswer a;
  a.result = ok ? MsgResult::Ok : MsgResult::Cancel;
  return a;
}

Question DialogQuestion(QuestionKind kind) {
  Question q;
  q.kind = kind;
  return q;
}

QuestionTicket::QuestionTicket(TChildForm& window, QuestionAsker asker)
    : window_(&window), life_(window.Life()), question_(window.session().PutQuestion(asker)) {}

bool QuestionTicket::Waiting() const {
  if (!life_.Holds()) return false;
  const CommandSession& s = window_->session();
  return s.Pending() == question_ && AskerWaits(s, question_);
}

TChildForm* QuestionTicket::Take() const {
  if (!Waiting()) return nullptr;
  window_->session().WithdrawQuestion();
  return window_;
}

void QuestionTicket::Answer(const QuestionAnswer& answer) const {
  TChildForm* w = Take();
  if (w == nullptr) return;
  CommandEvent event = EventOf(*w, kEventAnswer);
  event.value = static_cast<double>(answer.result);
  event.text = answer.text;
  event.filterIndex = answer.filterIndex;
  event.values = answer.values;
  if (question_.asker == QuestionAsker::CommandStep) DispatchCommandEvent(*w, event);
  else RunSubMode(*w, event);
}

std::optional<QuestionAnswer> DialogOperationAnswer(TChildForm& window, const CommandEvent& event, QuestionKind kind) {
  CommandSession& s = window.session();
  if (s.subModeStep == 0) {
    s.subModeStep = 1;
    return AskSubMode(window, DialogQuestion(kind));
  }
  std::optional<QuestionAnswer> answer = AnswerOf(event);
  if (!answer) TheUi().Beep();  // the dialog is still open
  return answer;
}

std::optional<QuestionAnswer> AskFor(TChildForm& window, QuestionAsker asker, const Question& question,
                                     AnswerTaker taker) {
  const QuestionTicket ticket(window, asker);
  std::optional<QuestionAnswer> now =
      window.link().Ask(window, question, [ticket, taker = std::move(taker)](const QuestionAnswer& a) {
        if (!taker) ticket.Answer(a);
        else if (TChildForm* w = ticket.Take()) taker(*w, a);
      });
  if (now) ticket.Take();  // answered already: nothing is pending
  return now;
}

namespace {

/// The questions of a step's turns, kept in the run's step memory.
struct QuestionTurns {
  std::vector<Question> questions;
  QuestionsDone done;
  std::vector<QuestionAnswer> answers;
};

/// Asks on until a question is answered later or none is left.
void AskTurns(TChildForm& w) {
  QuestionTurns& t = w.session().StepState<QuestionTurns>();
  for (;;) {
    if (t.answers.size() >= t.questions.size()) {
      // done may start a command, which ends this run and its step memory.
      const QuestionsDone done = std::move(t.done);
      const std::vector<QuestionAnswer> answers = std::move(t.answers);
      t = {};
      if (done) done(w, answers);
      return;
    }
    std::optional<QuestionAnswer> now = AskStep(w, t.questions[t.answers.size()]);
    if (!now) return;
    t.answers.push_back(std::move(*now));
  }
}

}  // namespace

void BeginQuestionTurns(TChildForm& window, std::int32_t answeringStep, std::vector<Question> questions,
                        QuestionsDone done) {
  window.session().StepState<QuestionTurns>() = {std::move(questions), std::move(done), {}};
  window.session().step = answeringStep;
  AskTurns(window);
}

void ContinueQuestionTurns(TChildForm& window, const CommandEvent& event) {
  std::optional<QuestionAnswer> answer = AnswerOf(event);
  if (!answer) {
    TheUi().Beep();
    return;
  }
  window.session().StepState<QuestionTurns>().answers.push_back(std::move(*answer));
  AskTurns(window);
}

}  // namespace orvel
