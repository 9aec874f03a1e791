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

/// Fills out from ini; folder defaults are programFolder (with its trailing '/') + "DRAW" etc.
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
/// Loads path, writes the settings into it and saves it atomically. Refuses (false, reason in
/// *error) when the existing file cannot be read, so a file that could not be read is never
/// overwritten with a partial copy.
bool WriteSettingsFile(const std::string& path, const SettingsRecord& s,
                       const SettingsLists& lists, std::string* error = nullptr);

/// The 24 × 16 colour sample of the temporary-line button, row by row: fuchsia (the
/// transparent colour) with rows 7 and 8 in tempColor.
std::array<ColorRef, 24 * 16> TempLineSample(ColorRef tempColor);

}  // namespace orvel
