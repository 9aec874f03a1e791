// NameIndex: where each name of a list stands, found in constant time, with names matched the
// way the settings file matches section and key names (ASCII letters without regard to case,
// Shift-JIS double-byte characters byte for byte), or exactly. The index keeps only hashes and
// positions, not the names: the caller's list holds them, and a function gives the name at a
// position. A start-up list of a million keys is looked up without scanning it per key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/Encoding.h"

namespace orvel {

class NameIndex {
 public:
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);
  enum class Match { NoCase, Exact };

  NameIndex() = default;
  explicit NameIndex(Match match) : exact_(match == Match::Exact) {}

  /// Whether two names match (ASCII case ignored outside double-byte characters).
  static bool SameNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // Names are mostly looked up as they were written: one comparison of the bytes settles it.
    if (a == b) return true;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (IsSjisLeadByte(static_cast<unsigned char>(a[i]))) {
        if (a[i] != b[i] || (i + 1 < a.size() && a[i + 1] != b[i + 1])) return false;
        ++i;
        continue;
      }
      if (Lower(a[i]) != Lower(b[i])) return false;
    }
    return true;
  }

  /// The position of the first name added that matches name, or npos.
  template <class NameAt>
  std::size_t Find(std::string_view name, const NameAt& nameAt) const {
    if (slots_.empty()) return npos;
    const std::uint64_t hash = Hash(name);
    for (std::size_t i = hash & Mask();; i = (i + 1) & Mask()) {
      const Slot& s = slots_[i];
      if (s.position == npos) return npos;
      if (s.hash == hash && Same(nameAt(s.position), name)) return s.position;
    }
  }

  /// Adds position for name unless a matching name is there already (the first one stays).
  template <class NameAt>
  void Add(std::string_view name, std::size_t position, const NameAt& nameAt) {
    if (2 * (used_ + 1) > slots_.size()) Grow();
    const std::uint64_t hash = Hash(name);
    for (std::size_t i = hash & Mask();; i = (i + 1) & Mask()) {
      Slot& s = slots_[i];
      if (s.position == npos) {
        s = {hash, position};
        ++used_;
        return;
      }
      if (s.hash == hash && Same(nameAt(s.position), name)) return;
    }
  }

 private:
  struct Slot {
    std::uint64_t hash = 0;
    std::size_t position = npos;
  };
  static constexpr std::size_t kFirstSize = 16;

  static char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

  bool Same(std::string_view a, std::string_view b) const { return exact_ ? a == b : SameNoCase(a, b); }

  // FNV-1a over the name as Same compares it.
  std::uint64_t Hash(std::string_view name) const {
    std::uint64_t h = 14695981039346656037ull;
    auto mix = [&h](char c) { h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull; };
    if (exact_) {
      for (char c : name) mix(c);
      return h;
    }
    for (std::size_t i = 0; i < name.size(); ++i) {
      if (IsSjisLeadByte(static_cast<unsigned char>(name[i])) && i + 1 < name.size()) {
        mix(name[i]);
        mix(name[++i]);
        continue;
      }
      mix(Lower(name[i]));
    }
    return h;
  }

  std::size_t Mask() const { return slots_.size() - 1; }

  void Grow() {
    std::vector<Slot> old;
    old.swap(slots_);
    slots_.assign(old.empty() ? kFirstSize : 2 * old.size(), Slot{});
    for (const Slot& s : old) {
      if (s.position == npos) continue;
      std::size_t i = s.hash & Mask();
      while (slots_[i].position != npos) i = (i + 1) & Mask();
      slots_[i] = s;
    }
  }

  std::vector<Slot> slots_;  // a power of two of them, at most half in use
  std::size_t used_ = 0;
  bool exact_ = false;
};

}  // namespace orvel
