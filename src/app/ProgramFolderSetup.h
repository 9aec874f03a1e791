// First start: the program folder is created and filled from the data the program ships
// (data/ beside the executable), never overwriting a file the user already has. Also makes
// sure the WORK folder exists, which the journals need, and at every start clears away the
// temporary files that saves killed in an earlier run left in the folders it saves into.
#pragma once

#include <string>
#include <vector>

namespace orvel {

struct FolderSetupResult {
  bool folderReady = false;          // the program folder exists (or was created)
  std::vector<std::string> copied;   // files copied, relative to the program folder
  std::vector<std::string> failures; // paths that could not be created or copied
};

/// Creates programFolder when missing and copies every file below shippedData into it with
/// the same relative path, skipping files that exist already and dot-files (folder keepers).
/// A missing shippedData folder copies nothing.
FolderSetupResult SetUpProgramFolder(const std::string& programFolder,
                                     const std::string& shippedData);

/// The shipped data folder for an executable folder: "<exe>/data", else "<exe>/../share/orvel/data"
/// when that exists; "" when neither does.
std::string FindShippedData(const std::string& executableFolder);

/// Creates programFolder + "WORK" when missing; false when it cannot be created.
bool EnsureWorkFolder(const std::string& programFolder);

/// Makes each of the folders that is missing (the settings' folders of drawings, DXF, BMI,
/// symbols, title frames and NC programs), so that a fresh program folder has the folders its
/// settings point at; only an absolute path whose parent folder exists is made (a setting from
/// another system or on a drive not mounted is left alone). The folders that could not be made.
std::vector<std::string> CreateMissingFolders(const std::vector<std::string>& folders);

/// Said once at start when folders of the settings could not be made (the folders follow, one
/// to a line).
inline constexpr const char* kFoldersNotMadeText = "設定されているフォルダを作成できませんでした。";

/// The folders the program saves into, as far as it knows them at start, each once: the
/// program folder, its WORK, drawing and backup folders, the folders of the given settings
/// (drawings, DXF, BMI, symbols, title frames, NC programs) and those of the given files (the
/// file history). Empty names are left out.
std::vector<std::string> SaveFolders(const std::string& programFolder,
                                     const std::vector<std::string>& settingsFolders,
                                     const std::vector<std::string>& files);

/// Removes from each folder the temporary files of saves whose process no longer runs
/// (RemoveDeadSaveTemps of the atomic save).
void RemoveDeadSaveTempsIn(const std::vector<std::string>& folders);

}  // namespace orvel
