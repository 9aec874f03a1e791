// An asker's life and the watches its questions hold.
#include "platform/AskerLife.h"

namespace orvel {

/// One life of an asker; a Renew or End drops it, and the watches on it expire.
struct AskerWatch::Token {
  std::optional<AskerWatch> within;
};

AskerWatch::AskerWatch(const AskerLife& life) : token_(life.token_) {}

bool AskerWatch::Holds() const {
  const std::shared_ptr<const Token> token = token_.lock();
  return token && (!token->within || token->within->Holds());
}

AskerLife::AskerLife() { Renew(); }

AskerLife::AskerLife(AskerWatch within) : within_(std::move(within)) { Renew(); }

AskerLife::AskerLife(const AskerLife& other) : within_(other.within_) { Renew(); }

void AskerLife::Renew() { token_ = std::make_shared<const AskerWatch::Token>(AskerWatch::Token{within_}); }

}  // namespace orvel
