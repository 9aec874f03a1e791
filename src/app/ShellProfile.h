// The main window's own keys of the settings file: the file history ([History] File_0..9),
// the visibility of five toolbars and the quick-tool panel width ([CONFIG]), the quick texts
// ([TEXT]) and the script slots ([SCRIPT]). Read at creation and first showing, the first
// three written back when the main window is destroyed.
#pragma once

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
