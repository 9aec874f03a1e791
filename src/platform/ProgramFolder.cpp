// Program folder resolution and case-insensitive lookup of the program's own files.
#include "platform/ProgramFolder.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace orvel {
namespace {

std::string WithSlash(std::string s) {
  if (!s.empty() && s.back() != '/') s += '/';
  return s;
}

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

bool SameNoCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

std::string& Folder() {
  static std::string folder;
  return folder;
}

}  // namespace

ProgramFolderSources CurrentProgramFolderSources() {
  ProgramFolderSources s;
  s.orvelHome = Env("ORVEL_HOME");
  s.xdgDataHome = Env("XDG_DATA_HOME");
  s.home = Env("HOME");
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) s.executableFolder = exe.parent_path().string();
  return s;
}

std::string ResolveProgramFolder(const ProgramFolderSources& s) {
  if (!s.orvelHome.empty()) return WithSlash(s.orvelHome);
  if (!s.executableFolder.empty()) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(WithSlash(s.executableFolder) + kIniFileName, ec))
      return WithSlash(s.executableFolder);
  }
  // XDG: a relative $XDG_DATA_HOME is invalid and must be ignored.
  if (!s.xdgDataHome.empty() && s.xdgDataHome.front() == '/')
    return WithSlash(s.xdgDataHome) + "orvel/";
  if (!s.home.empty()) return WithSlash(s.home) + ".local/share/orvel/";
  return WithSlash(s.executableFolder.empty() ? std::string(".") : s.executableFolder);
}

const std::string& ProgramFolder() { return Folder(); }

void SetProgramFolder(const std::string& folder) { Folder() = WithSlash(folder); }

std::string IniFilePath() { return ProgramFolder() + kIniFileName; }

std::optional<std::string> FindFileNoCase(const std::string& folder, const std::string& relative) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const std::string exact = WithSlash(folder) + relative;
  if (fs::exists(exact, ec)) return exact;
  std::string current = folder.empty() ? std::string(".") : folder;
  std::string result = WithSlash(folder);
  std::size_t pos = 0;
  while (pos <= relative.size()) {
    std::size_t slash = relative.find('/', pos);
    if (slash == std::string::npos) slash = relative.size();
    const std::string part = relative.substr(pos, slash - pos);
    pos = slash + 1;
    if (part.empty()) continue;
    std::string found;
    if (fs::exists(WithSlash(current) + part, ec)) {
      found = part;
    } else {
      std::vector<std::string> matches;
      for (fs::directory_iterator it(current, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (SameNoCase(name, part)) matches.push_back(name);
      }
      if (matches.empty()) return std::nullopt;
      found = *std::min_element(matches.begin(), matches.end());
    }
    current = WithSlash(current) + found;
    result += found;
    if (pos <= relative.size()) result += '/';
  }
  return result;
}

std::string ProgramFile(const std::string& relative) {
  if (auto found = FindFileNoCase(ProgramFolder(), relative)) return *found;
  return ProgramFolder() + relative;
}

}  // namespace orvel
