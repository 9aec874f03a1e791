// The main window's own keys of the settings file: the file history ([History] File_0..9),
// the visibility of five toolbars and the quick-tool panel width ([CONFIG]), where the
// toolbars and the side panel are docked (the four dock sections and [SlidePanel]), the quick
// texts ([TEXT]) and the script slots ([SCRIPT]). Read at creation and first showing; all but
// the quick texts and scripts are written back when the main window is destroyed.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "app/FileHistory.h"
#include "app/StartupLogic.h"
#include "platform/IniFile.h"

namespace orvel {

/// Visibility of the toolbars named by the keys PenStyleToolBar, LineWidthToolBar,
/// ColorToolBar, QuickViewToolBar and ShowToolBar, in this order.
struct ToolbarVisibility {
  bool penStyle = true;
  bool lineWidth = true;
  bool color = true;
  bool quickView = false;
  bool show = false;
  friend bool operator==(const ToolbarVisibility&, const ToolbarVisibility&) = default;
};

/// The four dock areas of the main window, in the order their layouts are read and saved.
enum class DockArea { Left, Top, Right, Bottom };
inline constexpr int kDockAreaCount = 4;
/// The settings section of each dock area's layout (spelled as the settings file has them).
inline constexpr const char* kDockSections[kDockAreaCount] = {"DockPanelLeft", "DockPaneTop",
                                                              "DockPaneRight", "DockBottom"};

/// Where the movable toolbars and the side panel sit: per dock area the toolbar names in
/// their order there, and the side panel's area. A toolbar named nowhere keeps its place.
struct DockLayout {
  std::array<std::vector<std::string>, kDockAreaCount> toolbars;
  std::optional<DockArea> slidePanel;
  friend bool operator==(const DockLayout&, const DockLayout&) = default;
};

/// Reads the layout: key "ToolBars" (names separated by ',') of each dock section, and
/// [SlidePanel] Area (0-3). A name listed twice counts where it is first listed; an area out
/// of range is ignored.
DockLayout ReadDockLayout(const IniFile& ini);
void WriteDockLayout(IniFile& ini, const DockLayout& layout);

/// Reads the history slots (CP932 in the file, UTF-8 paths in memory) and the toolbar
/// visibility (main window creation).
void ReadHistoryAndToolbars(const IniFile& ini, FileHistory& history, ToolbarVisibility& toolbars);
/// The quick texts of [TEXT] (first showing).
std::vector<std::string> ReadQuickTexts(const IniFile& ini);
/// The script slots of [SCRIPT] (first showing), paths as UTF-8 file-system paths;
/// programFolder ends with "/".
ScriptSlots ReadScriptSlots(const IniFile& ini, const std::string& programFolder);
/// [CONFIG] ToolPanelWidth: default 330, 10-500 accepted, 330 otherwise.
int ReadToolPanelWidth(const IniFile& ini);

/// Writes the history (paths in CP932; empty slots, and paths CP932 cannot hold, as empty
/// values), the toolbar visibility and the panel width (main window destruction).
void WriteShellState(IniFile& ini, const FileHistory& history, const ToolbarVisibility& toolbars,
                     int toolPanelWidth);

}  // namespace orvel
