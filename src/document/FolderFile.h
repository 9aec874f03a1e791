// Files that a drawing names inside one of the program's folders (symbols, title frames):
// the name a drawing stores (Shift-JIS, possibly with Windows backslashes) is resolved below
// the folder, found case-insensitively when the exact name is missing, and read whole. Names
// that would leave the folder (absolute paths, "..") are refused: a drawing file is outside
// input and must not point the program at arbitrary files. A small cache keyed by path keeps
// the bytes while the file's modification time and size stay the same, so a changed file
// shows on the next redraw without rereading unchanged files for every reference.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvel {

/// The path of a stored file name below folder, or nullopt when the name is empty, absolute
/// or climbs out of the folder. A name whose exact spelling is missing is matched without
/// regard to case, component by component.
std::optional<std::filesystem::path> ResolveFolderFile(const std::string& folderUtf8,
                                                       std::string_view sjisName);

/// ResolveFolderFile, and when that names no file and the name's last part has no extension,
/// the name with extension (".WK4") added, found the same way; an empty extension adds none.
std::optional<std::filesystem::path> ResolveFolderFileWithExtension(const std::string& folderUtf8,
                                                                    std::string_view sjisName,
                                                                    std::string_view extension);

/// Whole-file reads remembered by modification time and size.
class FolderFileCache {
 public:
  using Bytes = std::vector<std::uint8_t>;
  /// The file's bytes, or null when it cannot be read.
  std::shared_ptr<const Bytes> Read(const std::filesystem::path& path);
  void Clear() { entries_.clear(); }

 private:
  struct Entry {
    std::filesystem::file_time_type mtime;
    std::uintmax_t size = 0;
    std::shared_ptr<const Bytes> bytes;
  };
  std::map<std::filesystem::path, Entry> entries_;
};

/// Files of one folder parsed into T and remembered with the bytes they came from; a parser
/// returns null for a file that is not of its kind.
template <class T>
class ParsedFolderFiles {
 public:
  using Parser = std::shared_ptr<const T> (*)(std::span<const std::uint8_t>);
  /// Files of a kind in a folder; a stored name without an extension that names no file is
  /// found with defaultExtension (".WK4") added, when one is given.
  ParsedFolderFiles(std::string folderUtf8, Parser parse, std::string_view defaultExtension = {})
      : folder_(std::move(folderUtf8)), parse_(parse), defaultExtension_(defaultExtension) {}
  void SetFolder(std::string folderUtf8) { folder_ = std::move(folderUtf8); }
  const std::string& folder() const { return folder_; }

  /// The parsed file of a stored Shift-JIS name, or null when missing or foreign.
  std::shared_ptr<const T> Load(std::string_view sjisName) {
    const auto path = ResolveFolderFileWithExtension(folder_, sjisName, defaultExtension_);
    if (!path) return nullptr;
    auto bytes = files_.Read(*path);
    if (!bytes) {
      parsed_.erase(*path);
      return nullptr;
    }
    Parsed& slot = parsed_[*path];
    if (slot.bytes != bytes) {
      slot.bytes = bytes;
      slot.value = parse_(*bytes);
    }
    return slot.value;
  }

 private:
  struct Parsed {
    std::shared_ptr<const FolderFileCache::Bytes> bytes;
    std::shared_ptr<const T> value;
  };
  std::string folder_;
  Parser parse_;
  std::string defaultExtension_;
  FolderFileCache files_;
  std::map<std::filesystem::path, Parsed> parsed_;
};

}  // namespace orvel
