// The tables of the command pages; each page's command buttons are its catalogue rows.
#include "app/CommandPages.h"

#include <array>

namespace orvel {
namespace {

// Holds the fixed tables behind the pager, the page switches, the quick tools and the keyboard
// actions, with the lookups over them. Pages and quick tools are addressed by position, so their
// row order has to follow the page numbers and tool indices; switches and key actions carry an id
// in each row. Command buttons have no table here: a code is looked up in the command catalogue
// and its place among its page's rows is its button index. Script, CUT and MILL have empty rows
// because they hold no catalogue commands.
constexpr std::array<CommandPageInfo, kPagerPageCount> kPages{{
    {"Point", "Point", CommandsOnPage(kPointPage)},
    {"Line", "Line", CommandsOnPage(kLinePage)},
    {"Circle", "Circle", CommandsOnPage(kCirclePage)},
    {"Symbol", "Symbol", CommandsOnPage(kSymbolPage)},
    {"Dim", "Dim", CommandsOnPage(kDimPage)},
    {"Text", "Text", CommandsOnPage(kTextPage)},
    {"Edit", "Edit", CommandsOnPage(kEditPage)},
    {"Move", "Move", CommandsOnPage(kMovePage)},
    {"Calc", "Calc", CommandsOnPage(kCalcPage)},
    {"Script", "Script", {}},
    {"Cut", "CUT", {}},
    {"Mill", "MILL", {}},
}};

constexpr PageSwitchInfo kSwitches[] = {
    {PageSwitch::DimSetCenter, "DimSetCenterBtn", kDimPage, "寸法センター配置"},
    {PageSwitch::ExpButton, "ExpButton", kDimPage, "小数点以下桁数"},
    {PageSwitch::SetOutScale, "SetOutScale", kDimPage, "偽尺"},
    {PageSwitch::TextSlant, "TextSlantBtn", kTextPage, "文字スラント"},
    {PageSwitch::SetTextSize, "SetTextSize", kTextPage, "文字サイズ"},
    {PageSwitch::CopyOn, "CopyOn", kMovePage, "コピー有り"},
    {PageSwitch::CopyOff, "CopyOff", kMovePage, "コピー無し"},
    {PageSwitch::TrapLineType, "TrapLineType", kMovePage, "一括線種変更"},
    {PageSwitch::TrapLineColor, "TrapLineColor", kMovePage, "一括色変更"},
};

// The position is the index ToolSelectorSelect receives, so 印刷 is tool 5 and a row put in the
// middle renumbers those after it. Too many rows fail to compile, but too few would leave empty
// entries at the end, so kQuickToolCount has to change with the table.
constexpr QuickToolInfo kQuickTools[kQuickToolCount] = {
    {"新規", "FileNewItem"},
    {"開く", "FileOpenItem"},
    {"上書き保存 (Ctrl+S)", "FileSaveItem"},
    {"名前を付けて保存", "FileSaveAsItem"},
    {"図面情報", nullptr},
    {"印刷 (F6)", "PrintItem"},
    {"プロッター出力", nullptr},
    {"環境設定 (Ctrl+O)", "AcConfig"},
    {"ページ管理 (F5)", nullptr},
    {"ローカル座標", nullptr},
    {"画面中心移動 (Tab)", nullptr},
    {"範囲拡大 (Shift+Tab)", nullptr},
    {"全体表示 (F2)", nullptr},
    {"前画面 (F3)", nullptr},
    {"次画面 (F4)", nullptr},
    {"元に戻す (Ctrl+Z)", "AcUndo"},
    {"やり直し (Ctrl+A)", "AcRedo"},
    {"切り取り (Ctrl+X)", "AcCut"},
    {"コピー (Ctrl+C)", "AcCopy"},
    {"貼り付け (Ctrl+V)", "AcPaste"},
    {"DXF読み込み", "DxfIn"},
    {"DXF書き出し", "DxfOut"},
    {"DWG読み込み", "DwgIn"},
};

// The last column is yieldsToEditor: true turns the key off while an editor has the focus. The
// codes are looked up by catalogue name, so they follow the catalogue if its numbers change.
constexpr KeyActionInfo kKeyActions[] = {
    {KeyAction::Delete, "AcDelete", CommandCode("Delete"), true},
    {KeyAction::Offset, "AcOffset", CommandCode("Offset"), true},
    {KeyAction::Modify, "AcModyfy", CommandCode("Trim"), false},
    {KeyAction::Line2P, "AcLine2P", CommandCode("TwoPointLine"), true},
    {KeyAction::Symbol, "AcSymbol", CommandCode("PlaceSymbol"), true},
    {KeyAction::LineType, "AcLineType", CommandCode("ChangeLineType"), false},
};

}  // namespace

std::span<const CommandPageInfo> CommandPages() { return kPages; }

const CommandPageInfo* CommandPageAt(int page) {
  // Accepts all pager pages, including the three without command buttons; CommandButtonOf below
  // stops at the command pages.
  if (page < 0 || page >= kPagerPageCount) return nullptr;
  return &kPages[static_cast<std::size_t>(page)];
}

// Null both for a code the catalogue does not know and for a row that lies outside the command
// pages.
const CommandRow* CommandButtonOf(std::int32_t code) {
  const CommandRow* row = FindCommand(code);
  if (row == nullptr || row->page < 0 || row->page >= kCommandPageCount) return nullptr;
  return row;
}

int CommandButtonIndex(std::int32_t code) {
  const CommandRow* row = CommandButtonOf(code);
  // The distance from the page's first row is the button index: 0x308, the ninth command of the
  // Symbol page, gives 8. This needs FindCommand and CommandsOnPage to point into the same array,
  // and the buttons to stand in catalogue order.
  return row == nullptr ? -1 : static_cast<int>(row - CommandsOnPage(row->page).data());
}

std::span<const PageSwitchInfo> PageSwitches() { return kSwitches; }
std::span<const QuickToolInfo> QuickTools() { return kQuickTools; }
std::span<const KeyActionInfo> KeyActions() { return kKeyActions; }

const KeyActionInfo& KeyActionOf(KeyAction id) {
  for (const KeyActionInfo& a : kKeyActions)
    if (a.id == id) return a;
  // An id without a row gets the first one, Delete, since a reference has to be returned.
  return kKeyActions[0];
}

}  // namespace orvel
