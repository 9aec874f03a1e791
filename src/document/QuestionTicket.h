// QuestionTicket: the one way an answer given later reaches the command step or the
// transparent operation that asked. A window has at most one pending question, in its command
// session (PendingQuestion); putting one withdraws the one before, and so do a command's start
// and entering a transparent operation. The ticket is the asker's claim on that question: an
// answer reaches the asker, as its event kEventAnswer (AnswerOf reads it), only while the
// window's life holds (the one guard of every question, platform/AskerLife.h), the question
// is still the pending one and the asker still waits at the step that asked; then the question is no longer pending, so a second answer finds nobody. A
// kEventYes or kEventNo is a key or a click at a yes/no prompt, never an answer.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "document/CommandSession.h"
#include "platform/Ui.h"

namespace orvel {

class TChildForm;
struct CommandEvent;

/// The answer a kEventAnswer brings (the button, the text typed or the path chosen, the
/// filter, the numbers a program dialog confirmed); nullopt for any other event.
std::optional<QuestionAnswer> AnswerOf(const CommandEvent& event);
/// A dialog's OK or Cancel as a question's answer.
QuestionAnswer AnswerOk(bool ok);
/// The question of one of the program's dialogs that needs nothing more than its kind.
Question DialogQuestion(QuestionKind kind);

class QuestionTicket {
 public:
  /// Puts the window's pending question for asker (the command's current step or the
  /// transparent operation's) in place of any pending one.
  QuestionTicket(TChildForm& window, QuestionAsker asker);

  /// Whether the window lives, this is still its pending question and the asker still waits
  /// at the step that asked.
  bool Waiting() const;
  /// The asking window; use it only while Waiting.
  TChildForm& Window() const { return *window_; }
  /// While Waiting: the question is no longer pending and the window is returned, for an
  /// answer that goes elsewhere than to the asker's event (or none, answered at once);
  /// else nullptr.
  TChildForm* Take() const;
  /// While Waiting: the question is no longer pending and the asker gets answer as its event
  /// kEventAnswer (through DispatchCommandEvent or RunSubMode); else nothing.
  void Answer(const QuestionAnswer& answer) const;

 private:
  TChildForm* window_;
  AskerWatch life_;  // the window's
  PendingQuestion question_;
};

/// Where an answer given later goes instead of the asker's event kEventAnswer: the window's
/// typed input, which makes it the event the value input's or the symbol dialog's answer is.
using AnswerTaker = std::function<void(TChildForm&, const QuestionAnswer&)>;

/// Puts question to the user for asker in window (the command's current step or the
/// transparent operation's), through the window's main window (MainWindowLink::Ask). A main
/// window without the dialog, or a Ui without windows, answers at once: the answer is returned
/// and the asker goes on with it. Else nullopt: the asker returns, and the answer reaches it as
/// its event kEventAnswer (or taker gets it) while its ticket holds (QuestionTicket).
std::optional<QuestionAnswer> AskFor(TChildForm& window, QuestionAsker asker, const Question& question,
                                     AnswerTaker taker = {});
/// AskFor the window's command step.
inline std::optional<QuestionAnswer> AskStep(TChildForm& window, const Question& question) {
  return AskFor(window, QuestionAsker::CommandStep, question);
}
/// AskFor the window's transparent operation.
inline std::optional<QuestionAnswer> AskSubMode(TChildForm& window, const Question& question) {
  return AskFor(window, QuestionAsker::SubMode, question);
}

/// A transparent operation that lasts while one of the program's dialogs is open: at its first
/// step asks the dialog of kind; after that any event but the answer beeps (the dialog is still
/// open). The answer to act on, given at once or as this event; nullopt while the dialog is open.
std::optional<QuestionAnswer> DialogOperationAnswer(TChildForm& window, const CommandEvent& event, QuestionKind kind);

/// Questions a step learns only as it runs and puts one after the other before it acts (the
/// numbers a CAM writing asks for): each is the window's pending question in its turn, at the
/// window's step answeringStep, where the step hands each event to ContinueQuestionTurns; done
/// then runs with every answer, in the questions' order.
using QuestionsDone = std::function<void(TChildForm&, const std::vector<QuestionAnswer>&)>;
void BeginQuestionTurns(TChildForm& window, std::int32_t answeringStep, std::vector<Question> questions,
                        QuestionsDone done);

/// The event a step at its answeringStep got: an answer goes on with the turns; any other event
/// is refused with a beep (the question is still open).
void ContinueQuestionTurns(TChildForm& window, const CommandEvent& event);

}  // namespace orvel
