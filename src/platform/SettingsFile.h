// The settings file's keys: LoadSettings fills the Settings record from Orvel6.ini with every
// key's default (key missing or unreadable), range and fallback (value outside the range), and
// WriteSettings writes the keys back the way the settings dialog's OK does, leaving every other
// section and key of the file as it was.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/Canvas.h"
#include "platform/IniFile.h"
#include "platform/Settings.h"

namespace orvel {

/// Shown (caption "警告", OK, no icon) when Memory is out of range; 320000 is then used.
inline constexpr const char* kMemoryErrorText = "要素数パラメータが異常です。";
inline constexpr const char* kMemoryErrorCaption = "警告";

/// Fills out from ini; folder defaults are programFolder (with its trailing '/') + "DRAW" etc.,
/// an existing folder of another letter case taking the place of the one written.
/// Reports an out-of-range Memory through TheUi(). Writes nothing back.
void LoadSettings(const IniFile& ini, const std::string& programFolder, SettingsRecord& out);
/// TOrvelForm::LoadSettings: reads IniFilePath() into the program-wide Settings. A missing or
/// unreadable file behaves as a file without keys.
void LoadSettings();

/// The two lists the settings dialog keeps in the file besides the record (UTF-8 lines).
struct SettingsLists {
  std::vector<std::string> quickTexts;  // "TEXT": QuickTextCount, QuickText0 ...
  std::vector<std::string> scripts;     // "SCRIPT": ScriptCount, Script0 ...
};

/// Writes every key LoadSettings reads, and the lists, in the dialog's order; keys this
/// program does not know, and list entries beyond the new counts, stay in the file.
void WriteSettings(IniFile& ini, const SettingsRecord& s, const SettingsLists& lists);
/// Shown once in a run whose settings file exists but could not be read whole.
inline constexpr const char* kSettingsNotSavedText =
    "設定ファイルを読み込めません。今回の設定は保存されません。";

/// The settings file as one run of the program uses it. Every write is preceded by a fresh
/// read, and the file is written only while every read of the run found it whole or missing:
/// a file that could not be read (unreadable, over the size limit, damaged) is never replaced
/// by the few keys the program knows. The first failed read says so once (ShowWarning).
class SettingsFileAccess {
 public:
  explicit SettingsFileAccess(std::string path) : path_(std::move(path)) {}
  const std::string& path() const { return path_; }

  /// The file's keys now; an empty IniFile when it is missing or could not be read.
  IniFile Read();
  /// Saves ini (the keys of a Read, changed) over the file; refused, with the reason, once
  /// the file could not be read in this run.
  AtomicSaveResult Write(const IniFile& ini);
  bool Writable() const { return writable_; }

 private:
  std::string path_;
  bool writable_ = true;
};

/// Reads the file at path, writes the settings into it and saves it (the settings dialog's OK).
/// Refused, with the reason, when the file exists but cannot be read whole: a file that could
/// not be read is never replaced by the few keys the program knows.
AtomicSaveResult WriteSettingsFile(const std::string& path, const SettingsRecord& s,
                                   const SettingsLists& lists);

/// The 24 × 16 colour sample of the temporary-line button, row by row: fuchsia (the
/// transparent colour) with rows 7 and 8 in tempColor.
std::array<ColorRef, 24 * 16> TempLineSample(ColorRef tempColor);

}  // namespace orvel
