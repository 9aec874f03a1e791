// StepQuestion: a question a command step put to the main window in a dialog that the main
// window answers later, when the user closes the dialog. The step asked and returned (the
// main window's answer was DialogAnswer::Later); the answer reaches it as its event kEventYes
// (OK) or kEventNo (cancelled), and only while the window lives and its command still waits
// at the step that asked, for this question: a window closed meanwhile, a command started anew
// or a newer question gets nothing from an old answer.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "document/MainWindowLink.h"

namespace orvel {

class TChildForm;
struct CommandEvent;

/// The answer an event brings to a step that waits for one (kEventYes OK, kEventNo Cancel);
/// nullopt for any other event.
std::optional<DialogAnswer> AnswerIn(const CommandEvent& event);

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

 private:
  TChildForm* window_;
  std::weak_ptr<const void> life_;
  std::int32_t commandCode_;
  std::int32_t step_;
  std::uint32_t number_;
};

}  // namespace orvel
