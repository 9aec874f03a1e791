// EditorLife: what an editor's rules hold while they live, so that the answer to a question they
// asked does not reach rules that are gone: the user may close an editor, or the program end,
// before the question is answered.
#pragma once

#include <memory>

namespace orvel {

class EditorLife {
 public:
  EditorLife() = default;
  // A copy belongs to other rules: it lives and dies with them, not with the original's.
  EditorLife(const EditorLife&) {}
  EditorLife& operator=(const EditorLife&) { return *this; }

  /// Expires when the rules that hold this go.
  std::weak_ptr<const bool> Watch() const { return token_; }

 private:
  std::shared_ptr<const bool> token_ = std::make_shared<const bool>(true);
};

}  // namespace orvel
