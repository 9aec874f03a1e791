// A Ui for the drawing tests: records beeps, notices, message questions and status texts, and
// answers questions and file dialogs from queues the test fills (an unexpected one fails the
// test). Installed for the life of the object.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Ui.h"

namespace orvel::test {

struct ShownMessage {
  std::string text;
  std::string caption;
  MsgIcon icon;
  MsgButtons buttons;
};

class RecordingUi final : public Ui {
 public:
  bool answerLater = false;
  std::deque<std::pair<Question, AnswerHandler>> pending;
  RecordingUi() { InstallUi(this); }
  ~RecordingUi() override { InstallUi(nullptr); }

  void Beep() override { ++beeps; }
  void Notice(const std::string& text, const std::string& caption, MsgIcon icon) override {
    messages.push_back({text, caption, icon, MsgButtons::Ok});
  }
  /// A message question is recorded with the notices and takes the front of answers (OK alone
  /// needs none); none queued fails the test.
  MsgResult MessageAnswer(const Question& q) override {
    messages.push_back({q.text, q.caption, q.icon, q.buttons});
    if (q.buttons == MsgButtons::Ok) return MsgResult::Ok;
    if (answers.empty()) {
      ADD_FAILURE() << "unexpected question: " << q.text;
      return MsgResult::Cancel;
    }
    MsgResult r = answers.front();
    answers.pop_front();
    return r;
  }
  void SetStatusText(int panel, const std::string& text) override {
    if (panel >= 0 && panel < static_cast<int>(panels.size())) panels[panel] = text;
    ++statusWrites;
  }
  void SetStatusImage(int panel, int image) override {
    if (panel >= 0 && panel < static_cast<int>(images.size())) images[panel] = image;
  }
  std::string StatusText(int panel) const override {
    return panel >= 0 && panel < static_cast<int>(panels.size()) ? panels[panel] : std::string();
  }
  /// File dialogs answer from fileAnswers (nullopt: cancelled); none queued fails the test.
  std::optional<std::string> OpenFileDialog(const FileDialogRequest& request) override {
    return FileAnswer(request, "open");
  }
  std::optional<std::string> SaveFileDialog(const FileDialogRequest& request) override {
    return FileAnswer(request, "save");
  }
  void SetBusyCursor(bool) override {}
  /// With answerLater the questions wait in pending, as the program's in-window questions wait
  /// for the user, until AnswerPending answers the first; else they are answered at once from
  /// the queues.
  void Put(const Question& question, AnswerHandler then) override {
    if (answerLater) {
      pending.push_back({question, std::move(then)});
      return;
    }
    if (question.kind == QuestionKind::Text) {
      QuestionAnswer a;
      if (std::optional<std::string> text = TextAnswer(question.text)) {
        a.result = MsgResult::Ok;
        a.text = std::move(*text);
      }
      if (then) then(a);
      return;
    }
    Ui::Put(question, std::move(then));
  }
  /// Answers a text question with the front of texts (nullopt: Cancel); unexpected when none
  /// is queued.
  std::optional<std::string> TextAnswer(const std::string& prompt) {
    queries.push_back(prompt);
    if (texts.empty()) {
      ADD_FAILURE() << "unexpected text query: " << prompt;
      return std::nullopt;
    }
    auto text = texts.front();
    texts.pop_front();
    return text;
  }
  void AnswerPending(MsgResult result, const std::string& text = {}) {
    ASSERT_FALSE(pending.empty()) << "no question waits";
    auto [question, then] = std::move(pending.front());
    pending.pop_front();
    QuestionAnswer a;
    a.result = result;
    a.text = text;
    then(a);
  }

  std::optional<std::string> FileAnswer(const FileDialogRequest& request, const char* kind) {
    fileRequests.push_back(request);
    if (fileAnswers.empty()) {
      ADD_FAILURE() << "unexpected " << kind << " dialog";
      return std::nullopt;
    }
    std::optional<std::string> r = fileAnswers.front();
    fileAnswers.pop_front();
    return r;
  }

  /// Texts of all boxes shown so far.
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const auto& m : messages) out.push_back(m.text);
    return out;
  }

  int beeps = 0;
  int statusWrites = 0;
  std::deque<std::optional<std::string>> fileAnswers;
  std::vector<FileDialogRequest> fileRequests;
  std::vector<ShownMessage> messages;
  std::deque<MsgResult> answers;
  std::deque<std::optional<std::string>> texts;
  std::vector<std::string> queries;
  std::array<std::string, 16> panels;
  std::array<int, 16> images{};
};

}  // namespace orvel::test
