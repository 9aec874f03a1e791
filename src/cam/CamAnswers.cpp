// The questions and answers of one CAM writing.
#include "cam/CamAnswers.h"

#include <utility>

namespace orvel {

CamAnswers CamAnswers::Learning() {
  CamAnswers answers;
  answers.learning_ = true;
  return answers;
}

CamAnswers CamAnswers::Answering(std::vector<std::optional<std::string>> given) {
  CamAnswers answers;
  answers.given_ = std::move(given);
  return answers;
}

std::optional<std::string> CamAnswers::Take(const std::string& caption, const std::string& prompt) {
  if (learning_) {
    Question q;
    q.kind = QuestionKind::Text;
    q.caption = caption;
    q.text = prompt;
    asked_.push_back(std::move(q));
    return std::nullopt;
  }
  // Answers are matched by position alone; caption and prompt are ignored here, so the writing
  // must ask in the same order as while learning.
  if (next_ >= given_.size()) return std::nullopt;
  // A cancelled entry uses up its place too: {"5", nullopt, "7"} gives "5", nullopt, "7".
  return given_[next_++];
}

}  // namespace orvel
