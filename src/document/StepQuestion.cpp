// Questions of a step that the main window answers later.
#include "document/StepQuestion.h"

#include "document/ChildForm.h"
#include "document/CommandFramework.h"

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

void StepQuestion::Answer(bool ok) const {
  if (!Waiting()) return;
  // Answered once: a second answer to the same question finds it gone.
  ++window_->session().questionsAsked;
  DispatchCommandEvent(*window_, ok ? kEventYes : kEventNo);
}

}  // namespace orvel
