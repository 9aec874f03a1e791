// FirstPositionIndex: the first position of each key in a list that code anywhere may append to,
// kept in step with the list as lookups come, so that looking up every item of a file costs no
// scan of the list each. Entries appended since the last lookup are taken in first, whoever
// appended them; a list found shorter than what was indexed is indexed anew (a list emptied and
// refilled to its old length before the next lookup must be told through Clear). Keys are kept
// ordered, so that keys a file chose cannot make a lookup slower than a logarithm of the count.
#pragma once

#include <cstddef>
#include <map>

namespace orvel {

template <class Key>
class FirstPositionIndex {
 public:
  /// The position in List of the first entry whose KeyOf(entry) equals K, -1 when none.
  template <class List, class KeyOf>
  int Find(const List& L, const Key& K, const KeyOf& keyOf) {
    if (indexed_ > L.size()) Clear();
    for (; indexed_ < L.size(); ++indexed_) positions_.try_emplace(keyOf(L[indexed_]), int(indexed_));
    const auto found = positions_.find(K);
    return found == positions_.end() ? -1 : found->second;
  }

  /// Forgets every position: for a list emptied.
  void Clear() {
    positions_.clear();
    indexed_ = 0;
  }

 private:
  std::map<Key, int> positions_;
  std::size_t indexed_ = 0;
};

}  // namespace orvel
