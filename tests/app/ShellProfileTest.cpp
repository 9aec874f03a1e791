// The main window's keys of the settings file: defaults, ranges and the write-back.
#include "app/ShellProfile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/Encoding.h"

namespace orvel {
namespace shell_profile_test {

TEST(ShellProfile, EmptyFileGivesEmptyHistoryAndDefaultToolbars) {
  const IniFile ini = IniFile::Parse(std::string_view(""));
  FileHistory history;
  ToolbarVisibility toolbars{false, false, false, true, true};
  ReadHistoryAndToolbars(ini, history, toolbars);
  EXPECT_TRUE(history.MenuItems().empty());
  EXPECT_EQ(toolbars, ToolbarVisibility{});  // pen style, width, colour shown; others hidden
  EXPECT_EQ(ReadToolPanelWidth(ini), 330);
  const auto quick = ReadQuickTexts(ini);
  ASSERT_EQ(quick.size(), 2u);
  EXPECT_EQ(Cp932ToUtf8(quick[0]), "頻度の高い注記をここに登録しておくと、楽らくです。");
}

TEST(ShellProfile, StoredValuesAreRead) {
  const IniFile ini = IniFile::Parse(std::string_view(
      "[history]\r\nfile_0=/a/x.DG4\r\nFile_3=/a/y.DG4\r\n"
      "[CONFIG]\r\nColorToolBar=0\r\nShowToolBar=1\r\nToolPanelWidth=600\r\n"
      "[TEXT]\r\nQuickTextCount=3\r\nQuickText0=A\r\nQuickText2=C\r\n"
      "[SCRIPT]\r\nScriptCount=0\r\n"));
  FileHistory history;
  ToolbarVisibility toolbars;
  ReadHistoryAndToolbars(ini, history, toolbars);
  EXPECT_EQ(history.Entry(0), "/a/x.DG4");
  EXPECT_EQ(history.Entry(3), "/a/y.DG4");
  EXPECT_FALSE(toolbars.color);
  EXPECT_TRUE(toolbars.show);
  EXPECT_TRUE(toolbars.penStyle);
  EXPECT_EQ(ReadToolPanelWidth(ini), 330);  // 600 is out of range
  EXPECT_EQ(ReadQuickTexts(ini), (std::vector<std::string>{"A", "DUMMY", "C"}));
  EXPECT_TRUE(ReadScriptSlots(ini, "/p/").scriptList.empty());
}

// The settings file holds the script paths in CP932, as the settings dialog writes them; the
// script beside them is found under its UTF-8 name and keeps its Japanese hint.
TEST(ShellProfile, ScriptPathsAreReadFromCp932) {
  const std::filesystem::path folder =
      std::filesystem::path(::testing::TempDir()) / "orvel_shellprofile_scripts";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::string script = (folder / "長穴.pas").string();
  std::ofstream(script) << "begin end.";
  IniFile ini;
  ini.WriteInteger("SCRIPT", "ScriptCount", 1);
  ini.WriteString("SCRIPT", "Script0", Utf8ToCp932(script));
  const ScriptSlots scriptSlots = ReadScriptSlots(ini, "/p/");
  ASSERT_EQ(scriptSlots.scriptList, std::vector<std::string>{script});
  ASSERT_EQ(scriptSlots.buttons.size(), 1u);
  EXPECT_EQ(scriptSlots.buttons[0].path, script);
  EXPECT_EQ(scriptSlots.buttons[0].hint, "長穴.pas");
  std::filesystem::remove_all(folder);
}

// History paths are stored in CP932 like the folder settings: a Japanese path written at exit
// reads back as the same path at the next start, and the file holds its CP932 bytes.
TEST(ShellProfile, HistoryPathsRoundTripThroughCp932) {
  const std::string japanese = "/home/u/図面/部品Ａ～.DG4";
  FileHistory history;
  history.Add("/home/u/plain.DG4");
  history.Add(japanese);
  IniFile ini;
  WriteShellState(ini, history, ToolbarVisibility{}, 330);
  EXPECT_EQ(ini.ReadString("History", "File_0", ""), Utf8ToCp932(japanese));
  EXPECT_NE(ini.ReadString("History", "File_0", ""), japanese);
  EXPECT_EQ(ini.ReadString("History", "File_1", ""), "/home/u/plain.DG4");

  const IniFile reread = IniFile::Parse(std::string_view(ini.Serialize()));
  FileHistory back;
  ToolbarVisibility toolbars;
  ReadHistoryAndToolbars(reread, back, toolbars);
  EXPECT_EQ(back.Entries(), history.Entries());
}

// A path with a character CP932 lacks would be stored as another path ('?' in its place); its
// slot is left empty rather than pointing at a file that is not the one opened.
TEST(ShellProfile, HistoryPathOutsideCp932IsNotWrittenMangled) {
  FileHistory history;
  history.Add("/home/u/café.DG4");
  IniFile ini;
  WriteShellState(ini, history, ToolbarVisibility{}, 330);
  EXPECT_TRUE(ini.HasKey("History", "File_0"));
  EXPECT_EQ(ini.ReadString("History", "File_0", "?"), "");
}

// The toolbar and side-panel places live in the four dock sections, spelled as the settings
// file has them; what was written reads back the same.
TEST(ShellProfile, DockLayoutRoundTripsThroughItsSections) {
  DockLayout layout;
  layout.toolbars[static_cast<std::size_t>(DockArea::Left)] = {"ColorToolBar", "PenStyleToolBar"};
  layout.toolbars[static_cast<std::size_t>(DockArea::Bottom)] = {"ShowToolBar"};
  layout.slidePanel = DockArea::Left;
  IniFile ini;
  WriteDockLayout(ini, layout);
  EXPECT_EQ(ini.ReadString("DockPanelLeft", "ToolBars", ""), "ColorToolBar,PenStyleToolBar");
  EXPECT_EQ(ini.ReadString("DockBottom", "ToolBars", "?"), "ShowToolBar");
  EXPECT_TRUE(ini.HasKey("DockPaneTop", "ToolBars"));
  EXPECT_TRUE(ini.HasKey("DockPaneRight", "ToolBars"));
  EXPECT_EQ(ReadDockLayout(IniFile::Parse(std::string_view(ini.Serialize()))), layout);
}

TEST(ShellProfile, DamagedDockLayoutIsReadSafely) {
  const IniFile ini = IniFile::Parse(std::string_view(
      "[DockPaneTop]\r\nToolBars=,ColorToolBar,,ColorToolBar\r\n"
      "[DockPaneRight]\r\nToolBars=ColorToolBar,Unknown\r\n[SlidePanel]\r\nArea=7\r\n"));
  const DockLayout layout = ReadDockLayout(ini);
  EXPECT_EQ(layout.toolbars[static_cast<std::size_t>(DockArea::Top)], std::vector<std::string>{"ColorToolBar"});
  EXPECT_EQ(layout.toolbars[static_cast<std::size_t>(DockArea::Right)], std::vector<std::string>{"Unknown"});
  EXPECT_TRUE(layout.toolbars[static_cast<std::size_t>(DockArea::Left)].empty());
  EXPECT_FALSE(layout.slidePanel.has_value());
  EXPECT_EQ(ReadDockLayout(IniFile::Parse(std::string_view(""))), DockLayout{});
}

TEST(ShellProfile, WriteBackKeepsOtherKeysAndWritesEmptySlots) {
  IniFile ini = IniFile::Parse(std::string_view("[CONFIG]\r\nMemory=1000\r\n[History]\r\nFile_9=/old\r\n"));
  FileHistory history;
  history.Add("/a/new.DG4");
  ToolbarVisibility toolbars;
  toolbars.quickView = true;
  WriteShellState(ini, history, toolbars, 250);
  EXPECT_EQ(ini.ReadString("History", "File_0", "?"), "/a/new.DG4");
  EXPECT_TRUE(ini.HasKey("History", "File_9"));
  EXPECT_EQ(ini.ReadString("History", "File_9", "?"), "");
  EXPECT_EQ(ini.ReadString("CONFIG", "QuickViewToolBar", ""), "1");
  EXPECT_EQ(ini.ReadString("CONFIG", "ShowToolBar", ""), "0");
  EXPECT_EQ(ini.ReadInteger("CONFIG", "ToolPanelWidth", 0), 250);
  EXPECT_EQ(ini.ReadInteger("CONFIG", "Memory", 0), 1000);
}

}  // namespace shell_profile_test
}  // namespace orvel
