// File history: ten slots, most recent first, exact comparison.
#include "app/FileHistory.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace orvel {

std::string FullHistoryPath(const std::string& path) {
  if (path.empty()) return path;
  std::error_code ec;
  std::filesystem::path full = std::filesystem::absolute(std::filesystem::path(path), ec);
  if (ec) return path;
  return full.lexically_normal().string();
}

void FileHistory::Load(const std::function<std::string(int slot)>& readSlot) {
  for (int i = 0; i < kFileHistorySize; ++i) entries_[static_cast<size_t>(i)] = readSlot(i);
}

void FileHistory::Save(const std::function<void(int slot, const std::string& path)>& writeSlot) const {
  for (int i = 0; i < kFileHistorySize; ++i) writeSlot(i, entries_[static_cast<size_t>(i)]);
}

std::string FileHistory::Add(const std::string& path) {
  if (path.empty()) return path;
  std::string full = FullHistoryPath(path);
  auto found = std::find(entries_.begin(), entries_.end(), full);
  // Found: the entries above it move down one; not found: the last one drops out.
  auto last = found == entries_.end() ? entries_.end() - 1 : found;
  std::rotate(entries_.begin(), last, last + 1);
  entries_.front() = full;
  return full;
}

std::vector<HistoryMenuItem> FileHistory::MenuItems() const {
  std::vector<HistoryMenuItem> items;
  for (int i = 0; i < kFileHistorySize; ++i) {
    const std::string& path = entries_[static_cast<size_t>(i)];
    if (path.empty()) continue;
    items.push_back({i, "&" + std::to_string(i) + " " + path});
  }
  return items;
}

}  // namespace orvel
