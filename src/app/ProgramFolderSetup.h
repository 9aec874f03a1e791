// First start: the program folder is created and filled from the data the program ships
// (data/ beside the executable), never overwriting a file the user already has. Also makes
// sure the WORK folder exists, which the journals need.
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

}  // namespace orvel
