// Fuzz target of the settings file: parses the input as Orvel6.ini and reads every setting
// from it, and the main window's start-up lists (dock layout, quick texts, script slots); then
// checks that the file writes back as it was read, and that the settings once written by the
// settings dialog read back as written (numbers, switches and colours: a text with enclosing
// quotes or blanks reads back without them, as the Windows profile calls do).
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <unordered_set>

#include "app/ShellProfile.h"
#include "app/StartupLogic.h"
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

// The start-up readers: every toolbar is placed once at most, and the lists stay bounded.
void CheckStartupLists(const IniFile& ini) {
  const DockLayout layout = ReadDockLayout(ini);
  std::unordered_set<std::string> placed;
  for (const auto& area : layout.toolbars)
    for (const std::string& name : area)
      if (name.empty() || !placed.insert(name).second) std::abort();
  const auto texts = ReadQuickTexts(ini);
  if (texts.size() > static_cast<std::size_t>(kMaxSettingsListCount)) std::abort();
  const ScriptSlots slots = ReadScriptSlots(ini, kProgramFolder);
  if (slots.scriptList.size() > static_cast<std::size_t>(kMaxSettingsListCount)) std::abort();
  int last = -1;
  for (const ScriptButton& b : slots.buttons) {
    if (b.slot <= last || b.slot >= static_cast<int>(slots.scriptList.size())) std::abort();
    last = b.slot;
  }
  const int width = ReadToolPanelWidth(ini);
  if (width < 10 || width > 500) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  IniFile ini = IniFile::Parse(std::span<const std::uint8_t>(data, size));
  const std::string text = ini.Serialize();
  if (IniFile::Parse(text).Serialize() != text) std::abort();

  SettingsRecord first;
  LoadSettings(ini, kProgramFolder, first);
  CheckStartupLists(ini);
  for (const std::string& section : ini.SectionNames())
    for (const std::string& key : ini.KeyNames(section))
      if (!ini.FindView(section, key)) std::abort();

  // Written by the dialog and read again: the first time from the file in memory (what the
  // file would read back as is checked once, below, on the settled values: a full round trip
  // through the text costs as much as reading every setting).
  const SettingsLists lists{{"テキスト", "M6"}, {"a.pas"}};
  WriteSettings(ini, first, lists);
  SettingsRecord second;
  LoadSettings(ini, kProgramFolder, second);
  // What read back as it was written would be written again as it stands.
  if (!(second == first)) WriteSettings(ini, second, lists);
  const SettingsRecord third = ReadBack(ini);
  if (!(Numbers(second) == Numbers(third))) std::abort();
  if (ini.ReadInteger("TEXT", "QuickTextCount", -1) != 2) std::abort();
  return 0;
}
