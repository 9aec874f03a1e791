// The scripted, recording Ui of the headless build.
#include "platform/headless/ScriptedUi.h"

#include <stdexcept>

namespace orvel {

// Decides validity by button set alone. For example, YesNo accepts Yes and No but refuses Cancel,
// so a script cannot cancel a box that has no such button.
bool ButtonsOffer(MsgButtons buttons, MsgResult r) {
  switch (buttons) {
    case MsgButtons::Ok: return r == MsgResult::Ok;
    case MsgButtons::OkCancel: return r == MsgResult::Ok || r == MsgResult::Cancel;
    case MsgButtons::YesNo: return r == MsgResult::Yes || r == MsgResult::No;
    case MsgButtons::YesNoCancel:
      return r == MsgResult::Yes || r == MsgResult::No || r == MsgResult::Cancel;
    case MsgButtons::RetryCancel: return r == MsgResult::Retry || r == MsgResult::Cancel;
    case MsgButtons::AbortRetryIgnore:
      return r == MsgResult::Abort || r == MsgResult::Retry || r == MsgResult::Ignore;
  }
  // Reached only for a value outside the cases above; no answer fits it.
  return false;
}

void ScriptedUi::Clear() {
  answers_.clear();
  files_.clear();
  beeps_ = 0;
  messages_.clear();
  statusHistory_.clear();
  panels_.clear();
  fileDialogs_.clear();
  texts_.clear();
  queries_.clear();
  busy_ = false;
}

// Recorded with the Ok button set, the same form a one-button question leaves in the message list.
void ScriptedUi::Notice(const std::string& text, const std::string& caption, MsgIcon icon) {
  messages_.push_back({text, caption, icon, MsgButtons::Ok});
}

// The question is recorded before any check, so it stays in the message list even when this
// throws.
MsgResult ScriptedUi::MessageAnswer(const Question& q) {
  messages_.push_back({q.text, q.caption, q.icon, q.buttons});
  // Returns before the queue is touched, so an answer queued for a later question stays there.
  if (q.buttons == MsgButtons::Ok) return MsgResult::Ok;
  if (answers_.empty()) throw std::logic_error("unanswered question: " + q.text);
  const MsgResult answer = answers_.front();
  // Removed before the check below, so a refused answer is used up and the next question sees the
  // one after it.
  answers_.pop_front();
  if (!ButtonsOffer(q.buttons, answer))
    throw std::logic_error("queued answer " + std::to_string(static_cast<int>(answer)) +
                           " is not a button of: " + q.text);
  return answer;
}

// A negative panel is ignored and leaves no history entry.
void ScriptedUi::SetStatusText(int panel, const std::string& text) {
  if (panel < 0) return;
  // Grows on demand: setting panel 2 first makes three entries, with 0 and 1 empty. The negative
  // check must come first, as the cast would turn -1 into a huge index.
  if (static_cast<std::size_t>(panel) >= panels_.size()) panels_.resize(panel + 1);
  panels_[panel] = text;
  statusHistory_.push_back(std::to_string(panel) + ":" + text);
}

// A panel beyond those set so far reads as empty, just like one created as a gap.
std::string ScriptedUi::StatusText(int panel) const {
  if (panel < 0 || static_cast<std::size_t>(panel) >= panels_.size()) return {};
  return panels_[panel];
}

// Gaps are filled with 0, the value StatusImage also gives for an unknown panel. Pictures add
// nothing to the status history.
void ScriptedUi::SetStatusImage(int panel, int image) {
  if (panel < 0) return;
  if (static_cast<std::size_t>(panel) >= images_.size()) images_.resize(panel + 1);
  images_[panel] = image;
}

int ScriptedUi::StatusImage(int panel) const {
  if (panel < 0 || static_cast<std::size_t>(panel) >= images_.size()) return 0;
  return images_[panel];
}

// Open and save dialogs share one queue, so answers must be queued in the order the dialogs
// appear. The request is recorded first, even if no answer is left.
ScriptedUi::FileAnswerEntry ScriptedUi::FileAnswer(bool save, const FileDialogRequest& request) {
  fileDialogs_.push_back({save, request});
  if (files_.empty())
    throw std::logic_error(std::string("unanswered ") + (save ? "save" : "open") +
                           " file dialog: " + request.title);
  auto answer = files_.front();
  files_.pop_front();
  return answer;
}

std::optional<std::string> ScriptedUi::OpenFileDialog(const FileDialogRequest& request) {
  return FileAnswer(false, request).path;
}

std::optional<std::string> ScriptedUi::SaveFileDialog(const FileDialogRequest& request) {
  return FileAnswer(true, request).path;
}

std::optional<FileChoice> ScriptedUi::SaveFileDialogWithFilter(const FileDialogRequest& request) {
  FileAnswerEntry answer = FileAnswer(true, request);
  if (!answer.path) return std::nullopt;
  // A queued index of 0 means the script chose no filter: with 0 queued and 2 in the request, 2 is
  // reported.
  return FileChoice{*answer.path, answer.filterIndex != 0 ? answer.filterIndex : request.filterIndex};
}

void ScriptedUi::Put(const Question& question, AnswerHandler then) {
  if (question.kind != QuestionKind::Text) {
    Ui::Put(question, std::move(then));
    return;
  }
  queries_.push_back(question.text);
  if (texts_.empty()) throw std::logic_error("unanswered text query: " + question.text);
  std::optional<std::string> text = std::move(texts_.front());
  // Removed before the handler runs, so a handler that asks another text query gets the next text.
  texts_.pop_front();
  QuestionAnswer a;
  // An empty optional is a cancel, and the answer keeps its default values; an empty string still
  // counts as Ok.
  if (text) {
    a.result = MsgResult::Ok;
    a.text = std::move(*text);
  }
  // Runs before Put returns; the handler may be empty.
  if (then) then(a);
}

}  // namespace orvel
