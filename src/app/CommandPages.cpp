// The tables of the command pages; the order of each table is that of the codes.
#include "app/CommandPages.h"

#include <array>

namespace orvel {
namespace {

constexpr CommandButton kPointButtons[] = {
    {"Point1", 0x000, "点"},       {"Point2", 0x001, "相対点"}, {"Point3", 0x002, "交点"},
    {"Point4", 0x003, "定義点"},   {"Point5", 0x004, "分割点"}, {"Point6", 0x005, "点削除"},
    {"Point7", 0x006, "点強調表示"},
};
constexpr CommandButton kLineButtons[] = {
    {"Line1", 0x100, "２点線"},        {"Line2", 0x101, "水平垂直線"},
    {"Line3", 0x102, "四角形"},        {"Line4", 0x103, "中心線"},
    {"LineCirCenter", 0x104, "円中心線"}, {"Line5", 0x105, "角度線"},
    {"Line6", 0x106, "相対角度線"},    {"Line7", 0x107, "平行線"},
    {"Line8", 0x108, "直交線"},        {"Line9", 0x109, "接線"},
    {"Line10", 0x10A, "中線"},         {"Line11", 0x10B, "曲線"},
    {"Line12", 0x10C, "曲線分解"},     {"Line13", 0x10D, "端点移動"},
};
constexpr CommandButton kCircleButtons[] = {
    {"Circle1", 0x200, "円"},        {"Circle2", 0x201, "接円"},     {"Circle3", 0x202, "３要素接円"},
    {"Circle4", 0x203, "３点円"},    {"Circle5", 0x204, "２点円弧"}, {"Circle6", 0x205, "３点円弧"},
    {"Circle7", 0x206, "楕円"},      {"Circle8", 0x207, "楕円回転"}, {"Circle9", 0x208, "楕円分解"},
    {"Circle10", 0x209, "弧を円"},   {"Circle11", 0x20A, "円を弧"},
};
constexpr CommandButton kSymbolButtons[] = {
    {"Symbol1", 0x300, "配置"},     {"Symbol2", 0x301, "移動"},     {"Symbol3", 0x302, "倍率変更"},
    {"Symbol4", 0x303, "回転"},     {"Symbol5", 0x304, "反転"},     {"Symbol6", 0x305, "座標引用"},
    {"Symbol7", 0x306, "置き換え"}, {"Symbol8", 0x307, "分解"},     {"Symbol9", 0x308, "登録"},
};
constexpr CommandButton kDimButtons[] = {
    {"Dim1", 0x400, "水平"},   {"Dim2", 0x401, "垂直"},       {"Dim3", 0x402, "距離"},
    {"Dim4", 0x403, "面取"},   {"Dim5", 0x404, "半径"},       {"Dim6", 0x405, "内側半径"},
    {"Dim7", 0x406, "半径引出し線短縮"}, {"Dim8", 0x407, "直径"}, {"Dim9", 0x408, "角度"},
    {"Dim10", 0x409, "座標"},  {"Dim11", 0x40A, "基準"},      {"Dim12", 0x40B, "自動"},
    {"Dim13", 0x40C, "寸法値移動"}, {"Dim14", 0x40D, "寸法整列"}, {"Dim15", 0x40E, "寸法編集"},
    {"DimArcLengBtn", 0x40F, "弧長"},
};
constexpr CommandButton kTextButtons[] = {
    {"Text1", 0x500, "注記"},           {"Text2", 0x501, "角度注記"},
    {"Text3", 0x502, "引出し注記"},     {"Text4", 0x503, "矢"},
    {"Text5", 0x504, "2線矢"},          {"Text6", 0x505, "3線矢"},
    {"Text7", 0x506, "風船"},           {"Text8", 0x507, "風船径変更"},
    {"Text9", 0x508, "矢印移動"},       {"Text10", 0x509, "注記文字変更"},
    {"Text11", 0x50A, "注記サイズ変更"}, {"Text12", 0x50B, "注記角度変更"},
    {"Text13", 0x50C, "注記再配置"},    {"Text14", 0x50D, "注記サイズ全変更"},
};
constexpr CommandButton kEditButtons[] = {
    {"Edit1", 0x600, "線分調整(F11)"},  {"Edit2", 0x601, "連続線分調整"},
    {"Edit3", 0x602, "切断"},           {"Edit4", 0x603, "エッジ"},
    {"Edit5", 0x604, "面取り"},         {"Edit6", 0x605, "R取り"},
    {"Edit7", 0x606, "全ペン番号変更"}, {"Edit8", 0x607, "削除"},
    {"Edit9", 0x608, "範囲削除"},       {"Edit10", 0x609, "ハッチング"},
    {"Edit11", 0x60A, "文字スラント変更"}, {"Edit12", 0x60B, "線種変更(F12)"},
    {"Edit13", 0x60C, "ペン番号変更"},  {"Edit14", 0x60D, "線種別ペン番号変更"},
    {"Edit15", 0x60E, "図枠移動"},      {"Edit16", 0x60F, "図枠保存"},
};
constexpr CommandButton kMoveButtons[] = {
    {"Move1", 0x700, "トラップ"},         {"Move2", 0x701, "輪郭トラップ"},
    {"Move3", 0x702, "トラップ変更"},     {"Move4", 0x703, "トラップ解除"},
    {"Move5", 0x704, "トラップ要素削除"}, {"Move6", 0x705, "平行移動"},
    {"Move7", 0x706, "基準移動"},         {"Move8", 0x707, "回転移動"},
    {"Move9", 0x708, "ミラー移動"},       {"Move10", 0x709, "スケーリング"},
    {"Move11", 0x70A, "オフセット"},      {"Move12", 0x70B, "輪郭オフセット"},
    {"Move13", 0x70C, "他ページ要素コピー"}, {"Move14", 0x70D, "他ページ要素輪郭コピー"},
};
constexpr CommandButton kCalcButtons[] = {
    {"Calc1", 0x800, "要素解析"}, {"Calc2", 0x801, "距離測定"}, {"Calc3", 0x802, "周長測定"},
    {"Calc4", 0x803, "面積測定"}, {"Calc5", 0x804, "重心"},     {"Calc6", 0x805, "重複要素削除"},
};

constexpr std::array<CommandPageInfo, kPagerPageCount> kPages{{
    {"Point", "Point", kPointButtons},
    {"Line", "Line", kLineButtons},
    {"Circle", "Circle", kCircleButtons},
    {"Symbol", "Symbol", kSymbolButtons},
    {"Dim", "Dim", kDimButtons},
    {"Text", "Text", kTextButtons},
    {"Edit", "Edit", kEditButtons},
    {"Move", "Move", kMoveButtons},
    {"Calc", "Calc", kCalcButtons},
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

constexpr QuickToolInfo kQuickTools[kQuickToolCount] = {
    {"新規", "FileNewItemClick"},
    {"開く", "FileOpenItemClick"},
    {"上書き保存 (Ctrl+S)", "AcOverWriteExecute"},
    {"名前を付けて保存", "AcSaveAsExecute"},
    {"図面情報", "SpecBtnClick"},
    {"印刷 (F6)", "PrintBtnClick"},
    {"プロッター出力", "PlotBtnClick"},
    {"環境設定 (Ctrl+O)", "AcConfigExecute"},
    {"ページ管理 (F5)", "AcPageExecute"},
    {"ローカル座標", "LocalPosBtnClick"},
    {"画面中心移動 (Tab)", "WinMoveBtnClick"},
    {"範囲拡大 (Shift+Tab)", "BoxZoomBtnClick"},
    {"全体表示 (F2)", "AllZoomExecute"},
    {"前画面 (F3)", "ViewUndoExecute"},
    {"次画面 (F4)", "ViewRedoExecute"},
    {"元に戻す (Ctrl+Z)", "AcUndoExecute"},
    {"やり直し (Ctrl+A)", "AcRedoExecute"},
    {"切り取り (Ctrl+X)", "AcCutExecute"},
    {"コピー (Ctrl+C)", "AcCopyExecute"},
    {"貼り付け (Ctrl+V)", "AcPasteExecute"},
    {"DXF読み込み", "DxfInClick"},
    {"DXF書き出し", "DxfOutClick"},
    {"DWG読み込み", "DwgInClick"},
};

constexpr KeyActionInfo kKeyActions[] = {
    {KeyAction::Delete, "AcDelete", 0x607, true},
    {KeyAction::Offset, "AcOffset", 0x70A, true},
    {KeyAction::Modify, "AcModyfy", 0x600, false},
    {KeyAction::Line2P, "AcLine2P", 0x100, true},
    {KeyAction::Symbol, "AcSymbol", 0x300, true},
    {KeyAction::LineType, "AcLineType", 0x60B, false},
};

}  // namespace

std::span<const CommandPageInfo> CommandPages() { return kPages; }

const CommandPageInfo* CommandPageAt(int page) {
  if (page < 0 || page >= kPagerPageCount) return nullptr;
  return &kPages[static_cast<std::size_t>(page)];
}

int CommandButtonIndex(std::int32_t code) {
  const CommandPageInfo* page = CommandPageAt(code >> 8);
  if (page == nullptr || code < 0) return -1;
  for (std::size_t i = 0; i < page->buttons.size(); ++i)
    if (page->buttons[i].code == code) return static_cast<int>(i);
  return -1;
}

const CommandButton* CommandButtonOf(std::int32_t code) {
  const int index = CommandButtonIndex(code);
  return index < 0 ? nullptr : &kPages[static_cast<std::size_t>(code >> 8)].buttons[static_cast<std::size_t>(index)];
}

std::span<const PageSwitchInfo> PageSwitches() { return kSwitches; }
std::span<const QuickToolInfo> QuickTools() { return kQuickTools; }
std::span<const KeyActionInfo> KeyActions() { return kKeyActions; }

const KeyActionInfo& KeyActionOf(KeyAction id) {
  for (const KeyActionInfo& a : kKeyActions)
    if (a.id == id) return a;
  return kKeyActions[0];
}

}  // namespace orvel
