// The command pages of the main window's band: the twelve pages, the command buttons of the
// nine drawing pages (the command catalogue's rows of each page, with their CommandCode and
// hint), the page buttons that are switches, the twenty-three quick tools and the keyboard
// actions that jump to a command. Plain tables: the Qt pager builds its buttons from them and
// the page logic maps a button to its code.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "document/CommandCatalogue.h"

namespace orvel {

struct CommandPageInfo {
  const char* control;  // "Point" .. "Mill"
  const char* caption;  // "Point" .. "Calc", "Script", "CUT", "MILL"
  /// The catalogue rows of the page's command buttons; empty for Script, CUT and MILL (the
  /// CAM pages build their run buttons from their catalogue rows themselves).
  std::span<const CommandRow> buttons;
};

/// The twelve pages in tab order.
std::span<const CommandPageInfo> CommandPages();
/// The page of a pager index, or nullptr outside 0-11.
const CommandPageInfo* CommandPageAt(int page);
/// The command-page button of a code (page << 8 | item), or nullptr when none of the nine
/// drawing pages has it.
const CommandRow* CommandButtonOf(std::int32_t code);
/// The button index of a code on its page, or -1.
int CommandButtonIndex(std::int32_t code);

/// Page buttons that are switches rather than commands.
enum class PageSwitch {
  DimSetCenter, TextSlant, CopyOn, CopyOff, TrapLineType, TrapLineColor,
  SetOutScale, ExpButton, SetTextSize,
};
struct PageSwitchInfo {
  PageSwitch id;
  const char* name;
  int page;
  const char* hint;
};
std::span<const PageSwitchInfo> PageSwitches();

/// The quick tools of ToolSelector, by index 0-22.
enum QuickTool : int {
  kToolNew = 0, kToolOpen, kToolOverwrite, kToolSaveAs, kToolSpec, kToolPrint, kToolPlot,
  kToolConfig, kToolPage, kToolLocalPos, kToolWinMove, kToolBoxZoom, kToolAllZoom,
  kToolViewUndo, kToolViewRedo, kToolUndo, kToolRedo, kToolCut, kToolCopy, kToolPaste,
  kToolDxfIn, kToolDxfOut, kToolDwgIn,
};
inline constexpr int kQuickToolCount = 23;
struct QuickToolInfo {
  const char* hint;
  /// The menu item (or key action) of the command it runs, whose enabling the button shows;
  /// none for the tools that only act on a drawing window and are on while one is open.
  const char* item;
};
std::span<const QuickToolInfo> QuickTools();
/// The view tools 10-14 still run during a script or a CAM run.
constexpr bool IsViewTool(int index) { return index >= kToolWinMove && index <= kToolViewRedo; }

/// Keyboard actions that show a page and press one of its buttons.
enum class KeyAction { Delete, Offset, Modify, Line2P, Symbol, LineType };
struct KeyActionInfo {
  KeyAction id;
  const char* name;      // "AcDelete" ...
  std::int32_t code;     // the command it starts
  /// Enabled only while the editor pane does not have the keyboard focus (the key would
  /// otherwise be taken from the text being typed there).
  bool yieldsToEditor;
};
std::span<const KeyActionInfo> KeyActions();
const KeyActionInfo& KeyActionOf(KeyAction id);

}  // namespace orvel
