// StepQuestion: a question a command step put to the main window in a dialog that the main
// window answers later, when the user closes the dialog. The step asked and returned (the
// main window's answer was DialogAnswer::Later); the answer reaches it as its event kEventYes
// (OK) or kEventNo (cancelled), and only while the window lives and its command still waits
// at the step that asked, for this question: a window closed meanwhile, a command started anew
// or a newer question gets nothing from an old answer.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "document/MainWindowLink.h"
#include "platform/Ui.h"

namespace orvel {

class TChildForm;
struct CommandEvent;

/// The answer an event brings to a step that waits for one (kEventYes OK, kEventNo Cancel);
/// nullopt for any other event.
std::optional<DialogAnswer> AnswerIn(const CommandEvent& event);

/// The answer a kEventYes or kEventNo event brings to a step that put a Question (AskStep):
/// the button in value, the text typed or the path chosen in text.
QuestionAnswer AnswerOf(const CommandEvent& event);

/// Puts question to the user for window's current step. A Ui without windows answers at once:
/// the answer is returned and the step goes on with it. Else nullopt: the step returns, and the
/// answer reaches it as its event (kEventYes when accepted, else kEventNo; AnswerOf reads it),
/// only while it still waits for this question.
std::optional<QuestionAnswer> AskStep(TChildForm& window, const Question& question);

/// Puts question to the user for window's transparent operation, which waits at its current
/// step (subModeStep) for the answer: returned when the Ui answered at once, else nullopt, and
/// the answer reaches the operation later as its event (kEventYes when accepted, else kEventNo;
/// AnswerOf reads it), only while the window lives and the same operation still waits at that
/// step for this question.
std::optional<QuestionAnswer> AskSubMode(TChildForm& window, const Question& question);

/// Questions a step puts one after the other before it acts (a file name, then whether to
/// overwrite it, then the numbers the program asks for): next gives the question that follows
/// the answers so far, or nullopt when there is none left (also when an answer ends the run of
/// questions early); done then runs with every answer. Between questions the window's step is
/// answeringStep, where the step hands each event to ContinueQuestionTurns.
using NextQuestion = std::function<std::optional<Question>(const std::vector<QuestionAnswer>&)>;
using QuestionsDone = std::function<void(TChildForm&, const std::vector<QuestionAnswer>&)>;
void BeginQuestionTurns(TChildForm& window, std::int32_t answeringStep, NextQuestion next, QuestionsDone done);
/// The next of a single question.
NextQuestion SingleQuestion(Question question);

/// The event a step at its answeringStep got: an answer goes on with the turns; any other event
/// is refused with a beep (the question is still open).
void ContinueQuestionTurns(TChildForm& window, const CommandEvent& event);

class StepQuestion {
 public:
  /// The question window's current step puts now.
  explicit StepQuestion(TChildForm& window);

  /// Whether the window lives and its step still waits for this answer.
  bool Waiting() const;
  /// The asking window; use it only while Waiting.
  TChildForm& Window() const { return *window_; }
  /// Hands the waiting step its answer: kEventYes when ok, else kEventNo; nothing when the
  /// step waits no longer.
  void Answer(bool ok) const;
  /// Hands the waiting step the answer to its Question.
  void Answer(const QuestionAnswer& answer) const;

 private:
  TChildForm* window_;
  std::weak_ptr<const void> life_;
  std::int32_t commandCode_;
  std::int32_t step_;
  std::uint32_t number_;
};

/// The question window's transparent operation puts now, at its current step (a dialog it
/// opens): answered once, as the operation's event (kEventYes when accepted, else kEventNo;
/// AnswerOf reads it), only while the window lives and the same operation still waits at that
/// step for this question.
class SubModeQuestion {
 public:
  explicit SubModeQuestion(TChildForm& window);

  bool Waiting() const;
  /// The asking window; use it only while Waiting.
  TChildForm& Window() const { return *window_; }
  void Answer(const QuestionAnswer& answer) const;
  /// Ok when ok, else Cancel.
  void Answer(bool ok) const;

 private:
  TChildForm* window_;
  std::weak_ptr<const void> life_;
  std::int32_t code_;
  std::int32_t step_;
  std::uint32_t number_;
};

}  // namespace orvel
