// AskerLife: whether whoever put a question is still there to take its answer. An asker (a
// drawing window, an editor, a dialog's showing, a script's open question) holds an AskerLife
// while it can take an answer; a question holds an AskerWatch on it, and its answer reaches
// the asker only while that watch holds (Ui::Ask). The user may close an editor or a window,
// show a form again or end the program before answering: the answer then reaches nobody.
#pragma once

#include <memory>
#include <optional>

namespace orvel {

class AskerLife;

/// What a question (or anything that must find its asker again) holds of the asker's life.
class AskerWatch {
 public:
  /// Watches nobody: never holds.
  AskerWatch() = default;
  /// Watches life as it is now: a later Renew or End of it, or its going, ends the watch.
  /// Not explicit: an asker passes its life where a question asks for its watch.
  AskerWatch(const AskerLife& life);

  /// Whether the life watched still holds, and every life it lives inside.
  bool Holds() const;

 private:
  struct Token;
  friend class AskerLife;
  std::weak_ptr<const Token> token_;
};

class AskerLife {
 public:
  /// A life of its own.
  AskerLife();
  /// A life inside within: it holds only while within holds too (an editor of a window).
  explicit AskerLife(AskerWatch within);
  /// A copy is another asker's life: new, inside the same life as the original.
  AskerLife(const AskerLife& other);
  /// Assigning leaves this asker's life as it is: it is still the one that asked.
  AskerLife& operator=(const AskerLife&) { return *this; }

  /// A new life: every answer still to come to what was asked before reaches nobody.
  void Renew();
  /// The asker goes: no answer reaches it any more, to what it asked before or asks after.
  void End() { token_.reset(); }

 private:
  friend class AskerWatch;
  std::optional<AskerWatch> within_;
  std::shared_ptr<const AskerWatch::Token> token_;
};

}  // namespace orvel
