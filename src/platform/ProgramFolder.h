// ProgramFolder: where the program keeps its settings file, journals and the folders it ships
// (POST, PLOTTER, SYMBOL, TITLE, Script ...), and the lookup of files in it. On Linux the folder
// is, in this order: $ORVEL_HOME; the executable's folder when it holds Orvel6.ini (a portable
// install); otherwise $XDG_DATA_HOME/orvel (default ~/.local/share/orvel). Names are not
// upper-cased as on Windows; instead files the program looks up in its own folders are found
// without regard to case when the exact name is missing.
#pragma once

#include <optional>
#include <string>

namespace orvel {

/// The settings file's name inside the program folder.
inline constexpr const char* kIniFileName = "Orvel6.ini";

/// What the folder is chosen from; empty texts count as unset.
struct ProgramFolderSources {
  std::string orvelHome;         // $ORVEL_HOME
  std::string executableFolder;  // folder of the running executable
  std::string xdgDataHome;       // $XDG_DATA_HOME
  std::string home;              // $HOME
};

/// The sources of the running process (environment and /proc/self/exe).
ProgramFolderSources CurrentProgramFolderSources();
/// The program folder for these sources, with one trailing '/'. Looks on disk only for
/// executableFolder/Orvel6.ini.
std::string ResolveProgramFolder(const ProgramFolderSources& sources);

/// The program-wide folder, with a trailing '/'; empty until SetProgramFolder.
const std::string& ProgramFolder();
/// Sets the program-wide folder, adding the trailing '/' when it is missing.
void SetProgramFolder(const std::string& folder);
/// ProgramFolder() + "Orvel6.ini".
std::string IniFilePath();

/// folder + relative when that exists; otherwise each component of relative is matched without
/// regard to ASCII case in its parent folder (the first match in name order wins); nullopt when
/// some component has no match. folder itself is taken as it stands.
std::optional<std::string> FindFileNoCase(const std::string& folder, const std::string& relative);
/// folder + relative with as many leading components as exist matched as FindFileNoCase does,
/// and the rest as written: where an existing file is, or where a new one goes without a
/// second folder of another letter case beside an existing one.
std::string PathNoCase(const std::string& folder, const std::string& relative);
/// The program file relative to ProgramFolder(), found as FindFileNoCase does; when nothing
/// matches, the path as written (so a caller's message names the file it expected).
std::string ProgramFile(const std::string& relative);

/// The program's drawing folder (the default drawing folder and where imported drawings are
/// named) and its backup folder, relative to the program folder. Every path the program
/// builds spells them so; an existing folder of another letter case (an install that made
/// "Draw") is found through PathNoCase, so one folder serves.
inline constexpr const char* kDrawFolder = "DRAW";
inline constexpr const char* kBackupFolder = "DRAW/BackUp";

}  // namespace orvel
