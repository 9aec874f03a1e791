// ScriptedUi: the headless Ui for tests and tools. It records every beep, notice, message
// question and status text, and answers questions from queues the test fills beforehand. A
// notice, and a message question with the OK button alone, need no answer; any other message
// question, every file dialog and every text query takes the next queued answer of its kind. A
// question nobody answered, or an answer the box cannot give, throws std::logic_error naming the
// text, so the test fails where the surprise happened.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/Ui.h"

namespace orvel {

struct ShownMessage {
  std::string text;
  std::string caption;
  MsgIcon icon = MsgIcon::None;
  MsgButtons buttons = MsgButtons::Ok;
  friend bool operator==(const ShownMessage&, const ShownMessage&) = default;
};

struct ShownFileDialog {
  bool save = false;
  FileDialogRequest request;
};

class ScriptedUi final : public Ui {
 public:
  /// The next message question with a choice (Ask) gets this answer.
  void QueueAnswer(MsgResult answer) { answers_.push_back(answer); }
  /// The next file dialog returns this path (nullopt: the user cancelled); a save dialog asked
  /// for its filter reports filterIndex, or the one it offered when filterIndex is 0.
  void QueueFile(std::optional<std::string> path, int filterIndex = 0) {
    files_.push_back({std::move(path), filterIndex});
  }
  /// The next text query returns this text (nullopt: the user cancelled).
  void QueueText(std::optional<std::string> text) { texts_.push_back(std::move(text)); }
  /// Answers queued but never asked for.
  std::size_t PendingAnswers() const { return answers_.size() + files_.size() + texts_.size(); }

  int Beeps() const { return beeps_; }
  /// The notices (buttons Ok) and message questions shown, in order.
  const std::vector<ShownMessage>& Messages() const { return messages_; }
  /// Every status text set, in order, as "panel:text".
  const std::vector<std::string>& StatusHistory() const { return statusHistory_; }
  /// The picture last set for a panel (0 when none was).
  int StatusImage(int panel) const;
  const std::vector<ShownFileDialog>& FileDialogs() const { return fileDialogs_; }
  bool Busy() const { return busy_; }
  void Clear();

  void Beep() override { ++beeps_; }
  void Notice(const std::string& text, const std::string& caption, MsgIcon icon) override;
  void SetStatusText(int panel, const std::string& text) override;
  std::string StatusText(int panel) const override;
  void SetStatusImage(int panel, int image) override;
  std::optional<std::string> OpenFileDialog(const FileDialogRequest& request) override;
  std::optional<std::string> SaveFileDialog(const FileDialogRequest& request) override;
  std::optional<FileChoice> SaveFileDialogWithFilter(const FileDialogRequest& request) override;
  void SetBusyCursor(bool busy) override { busy_ = busy; }
  /// The prompts of the text queries asked so far.
  const std::vector<std::string>& Queries() const { return queries_; }

 protected:
  /// Text questions take the next queued text; the others are answered as Ui answers them.
  void Put(const Question& question, AnswerHandler then) override;
  /// Records the question and answers with the next queued answer (OK alone needs none).
  MsgResult MessageAnswer(const Question& question) override;

 private:
  struct FileAnswerEntry {
    std::optional<std::string> path;
    int filterIndex = 0;
  };
  FileAnswerEntry FileAnswer(bool save, const FileDialogRequest& request);

  std::deque<MsgResult> answers_;
  std::deque<FileAnswerEntry> files_;
  std::deque<std::optional<std::string>> texts_;
  std::vector<std::string> queries_;
  int beeps_ = 0;
  std::vector<ShownMessage> messages_;
  std::vector<std::string> statusHistory_;
  std::vector<std::string> panels_;
  std::vector<int> images_;
  std::vector<ShownFileDialog> fileDialogs_;
  bool busy_ = false;
};

/// Whether a box with these buttons can answer with result.
bool ButtonsOffer(MsgButtons buttons, MsgResult result);

}  // namespace orvel
