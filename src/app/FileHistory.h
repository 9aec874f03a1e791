// The file history of the File menu: ten drawing paths, most recent first, "" for an empty
// slot. Opening or saving a drawing moves its full path to the top; the oldest entry drops out
// when a new path comes in. Paths are compared exactly (case matters), as the menu shows them.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace orvel {

inline constexpr int kFileHistorySize = 10;

struct HistoryMenuItem {
  int index = 0;        // slot 0-9, also the menu item History<index>
  std::string caption;  // "&<index> " + path
};

class FileHistory {
 public:
  /// Fills the ten slots from a reader of slot i (the settings key "File_<i>").
  void Load(const std::function<std::string(int slot)>& readSlot);
  /// Hands every slot, empty ones included, to a writer.
  void Save(const std::function<void(int slot, const std::string& path)>& writeSlot) const;

  /// Moves path (made absolute against the current folder, case unchanged) to the top.
  /// An empty path changes nothing. Returns the path as stored.
  std::string Add(const std::string& path);

  const std::string& Entry(int slot) const { return entries_.at(static_cast<size_t>(slot)); }
  const std::array<std::string, kFileHistorySize>& Entries() const { return entries_; }

  /// The visible menu items: one per non-empty slot, in slot order.
  std::vector<HistoryMenuItem> MenuItems() const;

 private:
  std::array<std::string, kFileHistorySize> entries_{};
};

/// The full form of a path as the history stores it: absolute, "." and ".." resolved
/// lexically, letter case and symbolic links left alone.
std::string FullHistoryPath(const std::string& path);

}  // namespace orvel
