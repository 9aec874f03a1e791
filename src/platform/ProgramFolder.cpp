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

namespace {

// The parts of a relative path, empty ones (doubled slashes) left out.
std::vector<std::string> PathParts(const std::string& relative) {
  std::vector<std::string> parts;
  std::size_t pos = 0;
  while (pos <= relative.size()) {
    std::size_t slash = relative.find('/', pos);
    if (slash == std::string::npos) slash = relative.size();
    if (slash > pos) parts.push_back(relative.substr(pos, slash - pos));
    pos = slash + 1;
  }
  return parts;
}

// The names in folder that are part without regard to ASCII case: part itself first when it
// exists, then the others in name order.
std::vector<std::string> Candidates(const std::string& folder, const std::string& part) {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::vector<std::string> names;
  for (fs::directory_iterator it(folder.empty() ? "." : folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name != part && SameNoCase(name, part)) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  if (fs::exists(WithSlash(folder) + part, ec)) names.insert(names.begin(), part);
  return names;
}

// Matches parts[from..] below folder: the first whole match (trying every candidate of a part,
// so that "DRAW/BackUp" finds "Draw/BackUp" beside an empty "DRAW"); nullopt when none.
std::optional<std::string> MatchAll(const std::string& folder, const std::vector<std::string>& parts, std::size_t from) {
  if (from == parts.size()) return folder;
  for (const std::string& name : Candidates(folder, parts[from]))
    if (auto found = MatchAll(WithSlash(folder) + name, parts, from + 1)) return found;
  return std::nullopt;
}

}  // namespace

std::optional<std::string> FindFileNoCase(const std::string& folder, const std::string& relative) {
  std::error_code ec;
  const std::string exact = WithSlash(folder) + relative;
  if (std::filesystem::exists(exact, ec)) return exact;
  return MatchAll(folder, PathParts(relative), 0);
}

std::string PathNoCase(const std::string& folder, const std::string& relative) {
  if (auto found = FindFileNoCase(folder, relative)) return *found;
  // The longest leading part that exists, in its own letter case, and the rest as written.
  const std::vector<std::string> parts = PathParts(relative);
  std::string path = folder;
  std::size_t matched = 0;
  for (; matched < parts.size(); ++matched) {
    const std::vector<std::string> names = Candidates(path, parts[matched]);
    if (names.empty()) break;
    path = WithSlash(path) + names.front();
  }
  for (std::size_t i = matched; i < parts.size(); ++i) path = WithSlash(path) + parts[i];
  return path;
}

std::string ProgramFile(const std::string& relative) {
  if (auto found = FindFileNoCase(ProgramFolder(), relative)) return *found;
  return ProgramFolder() + relative;
}

}  // namespace orvel
