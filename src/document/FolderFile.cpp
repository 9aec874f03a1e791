// Resolving and reading files named by a drawing inside a program folder.
#include "document/FolderFile.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <system_error>

#include "platform/Encoding.h"

namespace orvel {

namespace fs = std::filesystem;

namespace {

// A file larger than this is no symbol or title frame; refusing it bounds memory.
constexpr std::uintmax_t kMaxFolderFileBytes = 64u * 1024u * 1024u;

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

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

  fs::path path = fs::path(folderUtf8);
  std::error_code ec;
  for (const std::string& part : parts) {
    fs::path next = path / part;
    if (!fs::exists(next, ec)) {
      for (const auto& entry : fs::directory_iterator(path, ec)) {
        if (SameIgnoringCase(entry.path().filename().string(), part)) {
          next = entry.path();
          break;
        }
      }
    }
    path = next;
  }
  return path;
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

  std::ifstream in(path, std::ios::binary);
  if (!in) return nullptr;
  auto bytes = std::make_shared<Bytes>(static_cast<std::size_t>(size));
  in.read(reinterpret_cast<char*>(bytes->data()), static_cast<std::streamsize>(size));
  bytes->resize(static_cast<std::size_t>(in.gcount()));
  entries_[path] = Entry{mtime, size, bytes};
  return bytes;
}

}  // namespace orvel
