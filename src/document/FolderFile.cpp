// Resolving and reading files named by a drawing inside a program folder.
#include "document/FolderFile.h"

#include <algorithm>
#include <system_error>

#include "platform/Encoding.h"
#include "platform/FileBytes.h"
#include "platform/ProgramFolder.h"

namespace orvel {

namespace fs = std::filesystem;

namespace {

// A file larger than this is no symbol or title frame; refusing it bounds memory.
constexpr std::uintmax_t kMaxFolderFileBytes = 64u * 1024u * 1024u;

}  // namespace

std::optional<fs::path> ResolveFolderFile(const std::string& folderUtf8,
                                          std::string_view sjisName) {
  if (sjisName.empty()) return std::nullopt;
  std::string name = Cp932ToUtf8(sjisName);
  // Backslashes are Windows separators; after conversion no trail byte can look like one.
  std::replace(name.begin(), name.end(), '\\', '/');
  if (name.empty() || name.front() == '/' || (name.size() > 1 && name[1] == ':'))
    return std::nullopt;
  std::vector<std::string> parts;
  std::size_t begin = 0;
  while (begin <= name.size()) {
    const std::size_t end = std::min(name.find('/', begin), name.size());
    std::string part = name.substr(begin, end - begin);
    if (part == "..") return std::nullopt;
    if (!part.empty() && part != ".") parts.push_back(std::move(part));
    begin = end + 1;
  }
  if (parts.empty()) return std::nullopt;

  std::string relative;
  for (const std::string& part : parts) relative += (relative.empty() ? "" : "/") + part;
  std::string folder = folderUtf8;
  if (!folder.empty() && folder.back() != '/') folder += '/';
  if (auto found = FindFileNoCase(folder, relative)) return fs::path(*found);
  return fs::path(folder + relative);
}

std::optional<fs::path> ResolveFolderFileWithExtension(const std::string& folderUtf8, std::string_view sjisName,
                                                       std::string_view extension) {
  std::optional<fs::path> path = ResolveFolderFile(folderUtf8, sjisName);
  if (!path || extension.empty()) return path;
  std::error_code ec;
  if (fs::is_regular_file(*path, ec)) return path;
  // The last part of the name, after its last separator (a trail byte is never taken for one
  // once the name is UTF-8).
  std::string name = Cp932ToUtf8(sjisName);
  const std::size_t separator = name.find_last_of("/\\");
  const std::string last = separator == std::string::npos ? name : name.substr(separator + 1);
  if (last.find('.') != std::string::npos) return path;
  std::optional<fs::path> extended =
      ResolveFolderFile(folderUtf8, std::string(sjisName) + std::string(extension));
  return extended && fs::is_regular_file(*extended, ec) ? extended : path;
}

std::shared_ptr<const FolderFileCache::Bytes> FolderFileCache::Read(const fs::path& path) {
  std::error_code ec;
  const auto status = fs::status(path, ec);
  if (ec || !fs::is_regular_file(status)) {
    entries_.erase(path);
    return nullptr;
  }
  const auto mtime = fs::last_write_time(path, ec);
  const auto size = fs::file_size(path, ec);
  if (ec || size > kMaxFolderFileBytes) return nullptr;
  auto it = entries_.find(path);
  if (it != entries_.end() && it->second.mtime == mtime && it->second.size == size)
    return it->second.bytes;

  const FileReadResult read = ReadFileBytes(path.string(), kMaxFolderFileBytes);
  if (read.status != FileReadResult::Status::Ok) return nullptr;
  auto bytes = std::make_shared<Bytes>(read.bytes.begin(), read.bytes.end());
  entries_[path] = Entry{mtime, size, bytes};
  return bytes;
}

}  // namespace orvel
