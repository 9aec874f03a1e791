// Program folder creation and filling from the shipped data.
#include "app/ProgramFolderSetup.h"

#include <filesystem>
#include <system_error>

#include "platform/AtomicSave.h"
#include "platform/ProgramFolder.h"

namespace orvel {
namespace fs = std::filesystem;

FolderSetupResult SetUpProgramFolder(const std::string& programFolder,
                                     const std::string& shippedData) {
  FolderSetupResult result;
  std::error_code ec;
  const fs::path target(programFolder);
  fs::create_directories(target, ec);
  result.folderReady = fs::is_directory(target, ec);
  if (!result.folderReady) {
    result.failures.push_back(programFolder);
    return result;
  }
  if (shippedData.empty() || !fs::is_directory(shippedData, ec)) return result;

  const fs::path source(shippedData);
  fs::recursive_directory_iterator it(source, fs::directory_options::skip_permission_denied, ec);
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const fs::path relative = it->path().lexically_relative(source);
    // A folder the program folder holds in another letter case takes the shipped one's files.
    const fs::path destination = PathNoCase(target.string(), relative.generic_string());
    std::error_code entryError;
    if (it->is_directory(entryError)) {
      fs::create_directories(destination, entryError);
    } else if (relative.filename().string().starts_with(".")) {
      continue;  // folder keepers of the source tree are not part of the data
    } else if (!fs::exists(destination, entryError)) {
      fs::create_directories(destination.parent_path(), entryError);
      fs::copy_file(it->path(), destination, fs::copy_options::skip_existing, entryError);
      if (!entryError) result.copied.push_back(relative.string());
    }
    if (entryError) result.failures.push_back(destination.string());
  }
  return result;
}

std::string FindShippedData(const std::string& executableFolder) {
  std::error_code ec;
  const fs::path exe(executableFolder);
  for (const fs::path& candidate : {exe / "data", exe / ".." / "share" / "orvel" / "data"})
    if (fs::is_directory(candidate, ec)) return candidate.lexically_normal().string();
  return "";
}

bool EnsureWorkFolder(const std::string& programFolder) {
  std::error_code ec;
  const fs::path work = fs::path(programFolder) / "WORK";
  fs::create_directories(work, ec);
  return fs::is_directory(work, ec);
}

std::vector<std::string> CreateMissingFolders(const std::vector<std::string>& folders) {
  std::vector<std::string> failed;
  for (const std::string& folder : folders) {
    const fs::path path = fs::path(folder).lexically_normal();
    std::error_code ec;
    if (folder.empty() || !path.is_absolute() || fs::is_directory(path, ec)) continue;
    const fs::path parent = (path.has_filename() ? path : path.parent_path()).parent_path();
    if (!fs::is_directory(parent, ec)) continue;
    fs::create_directory(path, ec);
    if (!fs::is_directory(path, ec)) failed.push_back(folder);
  }
  return failed;
}

std::vector<std::string> SaveFolders(const std::string& programFolder,
                                     const std::vector<std::string>& settingsFolders,
                                     const std::vector<std::string>& files) {
  std::vector<std::string> folders;
  auto add = [&folders](std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (folder.empty()) return;
    for (const std::string& known : folders)
      if (known == folder) return;
    folders.push_back(std::move(folder));
  };
  add(programFolder);
  add(PathNoCase(programFolder, "WORK"));
  add(PathNoCase(programFolder, kDrawFolder));
  add(PathNoCase(programFolder, kBackupFolder));
  for (const std::string& folder : settingsFolders) add(folder);
  for (const std::string& file : files)
    if (!file.empty()) add(std::filesystem::path(file).parent_path().string());
  return folders;
}

void RemoveDeadSaveTempsIn(const std::vector<std::string>& folders) {
  for (const std::string& folder : folders) RemoveDeadSaveTemps(folder);
}

}  // namespace orvel
