// ChildIndex: the positions of a table's children by a key (a name, a handle), so that the
// converter's lookups by name cost what a hash lookup does and not the table's size: a drawing
// may hold as many line types, styles, block records or blocks as it holds entities naming
// them. A table only grows while a file is read, and its objects are named before they join
// it, so the index takes in the children added since it last looked; anything else that
// changes the table (a child taken out or replaced) is caught where the child found no longer
// holds its key, and the index is then made afresh.
#pragma once

#include <cstddef>
#include <optional>
#include <unordered_map>
#include <vector>

#include "importmodel/DxfEntity.h"

namespace orvel {

/// Which child of a key a lookup gives when several share it.
enum class TChildOfKey { First, Last };

template <class Key, class Hash = std::hash<Key>>
class TChildIndex {
 public:
  /// The child of Group whose key (KeyOf(child): a std::optional<Key>, empty for a child that
  /// has none) equals key, the first or the last of them in the group's order; nullptr when
  /// none or without a group.
  template <class KeyOf>
  TzkDXFEntity* Find(const TzkDXFGroup* Group, const Key& key, KeyOf&& KeyOfChild,
                     TChildOfKey Which) {
    if (!Group) return nullptr;
    const std::vector<TzkDXFEntity*>& children = Group->Children;
    if (group_ != Group || count_ > children.size()) {
      Forget();
      group_ = Group;
    }
    for (; count_ < children.size(); ++count_)
      if (const std::optional<Key> k = KeyOfChild(children[count_])) {
        if (Which == TChildOfKey::Last)
          at_[*k] = count_;
        else
          at_.try_emplace(*k, count_);
      }
    const auto found = at_.find(key);
    if (found == at_.end()) return nullptr;
    TzkDXFEntity* child = children[found->second];
    if (const std::optional<Key> k = KeyOfChild(child); k && *k == key) return child;
    // The table changed under the index: looked up the long way, indexed afresh next time.
    Forget();
    TzkDXFEntity* result = nullptr;
    for (TzkDXFEntity* e : children)
      if (const std::optional<Key> k = KeyOfChild(e); k && *k == key) {
        result = e;
        if (Which == TChildOfKey::First) break;
      }
    return result;
  }
  /// Drops everything indexed (the table it describes is gone or replaced).
  void Forget() {
    at_.clear();
    group_ = nullptr;
    count_ = 0;
  }

 private:
  std::unordered_map<Key, std::size_t, Hash> at_;
  const TzkDXFGroup* group_ = nullptr;
  std::size_t count_ = 0;  // the children indexed: the first count_ of group_
};

}  // namespace orvel
