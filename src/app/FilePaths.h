// The two questions the main window's file commands ask of a path: is it a file that exists,
// and which folder holds it (remembered as the next dialog's starting folder).
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

namespace orvel {

inline bool FileExists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

inline std::string FolderOf(const std::string& path) {
  return std::filesystem::path(path).parent_path().string();
}

}  // namespace orvel
