// Questions of a step that the main window answers later.
#include "document/StepQuestion.h"

#include "document/ChildForm.h"
#include "document/CommandFramework.h"
#include "platform/Ui.h"

namespace orvel {

std::optional<DialogAnswer> AnswerIn(const CommandEvent& event) {
  if (event == kEventYes) return DialogAnswer::Ok;
  if (event == kEventNo) return DialogAnswer::Cancel;
  return std::nullopt;
}

StepQuestion::StepQuestion(TChildForm& window)
    : window_(&window),
      life_(window.Life()),
      commandCode_(window.session().commandCode),
      step_(window.session().step),
      number_(++window.session().questionsAsked) {}

bool StepQuestion::Waiting() const {
  if (life_.expired()) return false;
  const CommandSession& s = window_->session();
  return s.commandCode == commandCode_ && s.step == step_ && s.questionsAsked == number_;
}

namespace {

/// The event that hands a question's answer over: kEventYes when accepted, else kEventNo, the
/// button in value and the text typed or path chosen in text (what AnswerOf reads back).
void CarryAnswer(CommandEvent& event, const QuestionAnswer& answer) {
  event.kind = answer.Accepted() ? kEventYes : kEventNo;
  event.value = static_cast<double>(answer.result);
  event.text = answer.text;
  event.filterIndex = answer.filterIndex;
}

}  // namespace

void StepQuestion::Answer(const QuestionAnswer& answer) const {
  if (!Waiting()) return;
  ++window_->session().questionsAsked;
  CommandEvent event;
  CarryAnswer(event, answer);
  DispatchCommandEvent(*window_, event);
}

QuestionAnswer AnswerOf(const CommandEvent& event) {
  QuestionAnswer a;
  const auto result = static_cast<int>(event.value);
  a.result = result >= 1 && result <= 7 ? static_cast<MsgResult>(result)
             : event == kEventYes       ? MsgResult::Ok
                                        : MsgResult::Cancel;
  a.text = event.text;
  a.filterIndex = event.filterIndex;
  return a;
}

std::optional<QuestionAnswer> AskStep(TChildForm& window, const Question& question) {
  const StepQuestion asked(window);
  std::optional<QuestionAnswer> now = AskNowOrLater(question, [asked](const QuestionAnswer& a) { asked.Answer(a); });
  if (now) ++window.session().questionsAsked;  // this question is answered
  return now;
}

SubModeQuestion::SubModeQuestion(TChildForm& window)
    : window_(&window),
      life_(window.Life()),
      code_(window.session().subModeCode),
      step_(window.session().subModeStep),
      number_(++window.session().subModeQuestionsAsked) {}

bool SubModeQuestion::Waiting() const {
  if (life_.expired()) return false;
  const CommandSession& s = window_->session();
  return s.subModeCode == code_ && s.subModeStep == step_ && s.subModeQuestionsAsked == number_;
}

void SubModeQuestion::Answer(const QuestionAnswer& answer) const {
  if (!Waiting()) return;
  ++window_->session().subModeQuestionsAsked;  // answered once
  CommandEvent event = EventOf(*window_, answer.Accepted() ? kEventYes : kEventNo);
  CarryAnswer(event, answer);
  RunSubMode(*window_, event);
}

void SubModeQuestion::Answer(bool ok) const {
  QuestionAnswer a;
  a.result = ok ? MsgResult::Ok : MsgResult::Cancel;
  Answer(a);
}

std::optional<QuestionAnswer> AskSubMode(TChildForm& window, const Question& question) {
  const SubModeQuestion asked(window);
  std::optional<QuestionAnswer> now = AskNowOrLater(question, [asked](const QuestionAnswer& a) { asked.Answer(a); });
  if (now) ++window.session().subModeQuestionsAsked;  // this question is answered
  return now;
}

namespace {

/// The questions of a step's turns, kept in the run's step memory.
struct QuestionTurns {
  NextQuestion next;
  QuestionsDone done;
  std::vector<QuestionAnswer> answers;
};

/// Asks on until a question is answered later or none is left.
void AskTurns(TChildForm& w) {
  QuestionTurns& t = w.session().StepState<QuestionTurns>();
  for (;;) {
    std::optional<Question> q = t.next ? t.next(t.answers) : std::nullopt;
    if (!q) {
      // done may start a command, which ends this run and its step memory.
      const QuestionsDone done = std::move(t.done);
      const std::vector<QuestionAnswer> answers = std::move(t.answers);
      t = {};
      if (done) done(w, answers);
      return;
    }
    std::optional<QuestionAnswer> now = AskStep(w, *q);
    if (!now) return;
    t.answers.push_back(std::move(*now));
  }
}

}  // namespace

void BeginQuestionTurns(TChildForm& window, std::int32_t answeringStep, NextQuestion next, QuestionsDone done) {
  window.session().StepState<QuestionTurns>() = {std::move(next), std::move(done), {}};
  window.session().step = answeringStep;
  AskTurns(window);
}

NextQuestion SingleQuestion(Question question) {
  return [question = std::move(question)](const std::vector<QuestionAnswer>& answers) -> std::optional<Question> {
    if (answers.empty()) return question;
    return std::nullopt;
  };
}

void ContinueQuestionTurns(TChildForm& window, const CommandEvent& event) {
  if (!AnswerIn(event)) {
    TheUi().Beep();
    return;
  }
  window.session().StepState<QuestionTurns>().answers.push_back(AnswerOf(event));
  AskTurns(window);
}

void StepQuestion::Answer(bool ok) const {
  if (!Waiting()) return;
  // Answered once: a second answer to the same question finds it gone.
  ++window_->session().questionsAsked;
  DispatchCommandEvent(*window_, ok ? kEventYes : kEventNo);
}

}  // namespace orvel
