// The questions and answers of one CAM writing. A writing that needs answers in the middle of
// it (a compensation number, a '?' line of a code block, the program number) runs first on a
// job whose answers are learning: every question it asks is noted and none is answered, so
// that the questions can be put to the user before anything is written. It then runs on the
// program's job whose answers are answering: the user's answers are taken in the order the
// writing asks them. The writers ask their job whether it is learning (CutJob::Learning): a
// learning writing writes, records and draws nothing.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/Ui.h"

namespace orvel {

class CamAnswers {
 public:
  /// Answers that note every question and answer none.
  static CamAnswers Learning();
  /// Answers that give given in turn (UTF-8; nullopt where the user cancelled), then nothing.
  static CamAnswers Answering(std::vector<std::optional<std::string>> given);

  bool IsLearning() const { return learning_; }
  /// The answer to the next question, a text query with caption and prompt: nullopt while
  /// learning (the question is noted then), where the user cancelled, and past the answers given.
  std::optional<std::string> Take(const std::string& caption, const std::string& prompt);
  /// The questions noted while learning, in the order they were asked.
  const std::vector<Question>& Questions() const { return asked_; }

 private:
  bool learning_ = false;
  std::vector<Question> asked_;
  std::vector<std::optional<std::string>> given_;
  std::size_t next_ = 0;
};

}  // namespace orvel
