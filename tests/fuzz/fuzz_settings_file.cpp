// Fuzz target of the settings file: parses the input as Orvel6.ini and reads every setting
// from it; then checks that the file writes back as it was read, and that the settings once
// written by the settings dialog read back as written (numbers, switches and colours: a text
// with enclosing quotes or blanks reads back without them, as the Windows profile calls do).
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "platform/IniFile.h"
#include "platform/SettingsFile.h"

using namespace orvel;

namespace {

constexpr const char* kProgramFolder = "/home/user/.local/share/orvel/";

SettingsRecord ReadBack(const IniFile& ini) {
  SettingsRecord s;
  LoadSettings(IniFile::Parse(ini.Serialize()), kProgramFolder, s);
  return s;
}

// The record without its texts.
SettingsRecord Numbers(SettingsRecord s) {
  for (std::string* t : {&s.PlotterFile, &s.Font, &s.Dg4Folder, &s.DxfFolder, &s.BmiFolder,
                         &s.NcFolder, &s.SymbolFolder, &s.TitleFolder, &s.PlovenaFolder,
                         &s.CutPostDef, &s.MillPostDef, &s.NcViewTool})
    t->clear();
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  IniFile ini = IniFile::Parse(std::span<const std::uint8_t>(data, size));
  const std::string text = ini.Serialize();
  if (IniFile::Parse(text).Serialize() != text) std::abort();

  SettingsRecord first;
  LoadSettings(ini, kProgramFolder, first);
  for (const std::string& section : ini.SectionNames())
    for (const std::string& key : ini.KeyNames(section))
      if (!ini.Find(section, key)) std::abort();

  const SettingsLists lists{{"テキスト", "M6"}, {"a.pas"}};
  WriteSettings(ini, first, lists);
  const SettingsRecord second = ReadBack(ini);
  WriteSettings(ini, second, lists);
  const SettingsRecord third = ReadBack(ini);
  if (!(Numbers(second) == Numbers(third))) std::abort();
  if (ini.ReadInteger("TEXT", "QuickTextCount", -1) != 2) std::abort();
  return 0;
}
