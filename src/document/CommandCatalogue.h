// The command catalogue: one row a command, in code order. A row holds the command's
// CommandCode (page << 8 | item), the name of the step function the code calls, the pager
// page and control name of its button and the hint users see on it (also its caption), or,
// for a command no button starts, who starts it. The dispatch table, the command pages, the
// CUT and MILL pages and the replay tool all read this table; each subsystem binds its step
// functions to their rows by name (BindCommandSteps in CommandFramework.h). The table lives
// here, below every subsystem that owns steps, so that all of them reach it.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace orvel {

/// Pages of the pager in tab order; the first nine are the command pages 0-8 of the codes.
enum PagerPage : int {
  kPointPage = 0, kLinePage, kCirclePage, kSymbolPage, kDimPage, kTextPage, kEditPage,
  kMovePage, kCalcPage, kScriptPage, kCutPage, kMillPage,
};
inline constexpr int kPagerPageCount = 12;
inline constexpr int kCommandPageCount = 9;
/// The page of a command that no button starts.
inline constexpr int kNoPage = -1;

struct CommandRow {
  std::int32_t code = 0;
  /// The step function the code calls, as it is written in the code ("TwoPointLineCommand").
  const char* step = nullptr;
  /// The pager page of its button (PagerPage), or kNoPage.
  int page = kNoPage;
  /// The control name of its button ("Line1"), or nullptr for a command no button starts.
  const char* button = nullptr;
  /// The button's hint, which is also its caption (UTF-8).
  const char* hint = nullptr;
  /// The command's name where the step function's name does not give it (two codes share one
  /// step function); nullptr otherwise. See CommandName.
  const char* name = nullptr;
  /// For a command without a button: who starts it.
  const char* caller = nullptr;
};

/// Every command of the dispatch table (129 codes), in code order and grouped by page.
inline constexpr CommandRow kCommandCatalogue[] = {
    // Point page.
    {0x000, "PointCommand", kPointPage, "Point1", "点"},
    {0x001, "RelativePointCommand", kPointPage, "Point2", "相対点"},
    {0x002, "IntersectionPointCommand", kPointPage, "Point3", "交点"},
    {0x003, "DefinitionPointsCommand", kPointPage, "Point4", "定義点"},
    {0x004, "DivisionPointsCommand", kPointPage, "Point5", "分割点"},
    {0x005, "DeleteAllPointsCommand", kPointPage, "Point6", "点削除"},
    {0x006, "HighlightPointsCommand", kPointPage, "Point7", "点強調表示"},
    // Line page.
    {0x100, "TwoPointLineCommand", kLinePage, "Line1", "２点線"},
    {0x101, "OrthoLineCommand", kLinePage, "Line2", "水平垂直線"},
    {0x102, "RectangleCommand", kLinePage, "Line3", "四角形"},
    {0x103, "CenterLineCommand", kLinePage, "Line4", "中心線"},
    {0x104, "CircleCenterLineCommand", kLinePage, "LineCirCenter", "円中心線"},
    {0x105, "AngleLineCommand", kLinePage, "Line5", "角度線"},
    {0x106, "RelativeAngleLineCommand", kLinePage, "Line6", "相対角度線"},
    {0x107, "ParallelLineCommand", kLinePage, "Line7", "平行線"},
    {0x108, "PerpendicularLineCommand", kLinePage, "Line8", "直交線"},
    {0x109, "TangentLineCommand", kLinePage, "Line9", "接線"},
    {0x10A, "MiddleLineCommand", kLinePage, "Line10", "中線"},
    {0x10B, "CurveCommand", kLinePage, "Line11", "曲線"},
    {0x10C, "CurveToLinesCommand", kLinePage, "Line12", "曲線分解"},
    {0x10D, "MoveLineEndCommand", kLinePage, "Line13", "端点移動"},
    // Circle page.
    {0x200, "CircleCommand", kCirclePage, "Circle1", "円"},
    {0x201, "TangentCircleCommand", kCirclePage, "Circle2", "接円"},
    {0x202, "ThreeElementTangentCircleCommand", kCirclePage, "Circle3", "３要素接円"},
    {0x203, "ThreePointCircleCommand", kCirclePage, "Circle4", "３点円"},
    {0x204, "TwoPointArcCommand", kCirclePage, "Circle5", "２点円弧"},
    {0x205, "ThreePointArcCommand", kCirclePage, "Circle6", "３点円弧"},
    {0x206, "EllipseCommand", kCirclePage, "Circle7", "楕円"},
    {0x207, "EllipseAngleCommand", kCirclePage, "Circle8", "楕円回転"},
    {0x208, "EllipseToLinesCommand", kCirclePage, "Circle9", "楕円分解"},
    {0x209, "ArcToCircleCommand", kCirclePage, "Circle10", "弧を円"},
    {0x20A, "CircleToArcCommand", kCirclePage, "Circle11", "円を弧"},
    // Symbol page.
    {0x300, "PlaceSymbolCommand", kSymbolPage, "Symbol1", "配置"},
    {0x301, "MoveSymbolCommand", kSymbolPage, "Symbol2", "移動"},
    {0x302, "ScaleSymbolCommand", kSymbolPage, "Symbol3", "倍率変更"},
    {0x303, "RotateSymbolCommand", kSymbolPage, "Symbol4", "回転"},
    {0x304, "FlipSymbolCommand", kSymbolPage, "Symbol5", "反転"},
    {0x305, "QuoteSymbolPositionCommand", kSymbolPage, "Symbol6", "座標引用"},
    {0x306, "ReplaceSymbolCommand", kSymbolPage, "Symbol7", "置き換え"},
    {0x307, "ExplodeSymbolCommand", kSymbolPage, "Symbol8", "分解"},
    {0x308, "RegisterSymbolCommand", kSymbolPage, "Symbol9", "登録"},
    // Dim page.
    {0x400, "HorizontalDimensionCommand", kDimPage, "Dim1", "水平"},
    {0x401, "VerticalDimensionCommand", kDimPage, "Dim2", "垂直"},
    {0x402, "DistanceDimensionCommand", kDimPage, "Dim3", "距離"},
    {0x403, "ChamferDimensionCommand", kDimPage, "Dim4", "面取"},
    {0x404, "RadiusDimensionCommand", kDimPage, "Dim5", "半径"},
    {0x405, "InsideRadiusCommand", kDimPage, "Dim6", "内側半径"},
    {0x406, "ShortenRadiusLeaderCommand", kDimPage, "Dim7", "半径引出し線短縮"},
    {0x407, "DiameterDimensionCommand", kDimPage, "Dim8", "直径"},
    {0x408, "AngleDimensionCommand", kDimPage, "Dim9", "角度"},
    {0x409, "CoordinateDimensionCommand", kDimPage, "Dim10", "座標"},
    {0x40A, "ProgressiveDimensionCommand", kDimPage, "Dim11", "基準"},
    {0x40B, "AutoDimensionCommand", kDimPage, "Dim12", "自動"},
    {0x40C, "MoveDimensionValueCommand", kDimPage, "Dim13", "寸法値移動"},
    {0x40D, "AlignDimensionsCommand", kDimPage, "Dim14", "寸法整列"},
    {0x40E, "EditDimensionCommand", kDimPage, "Dim15", "寸法編集"},
    {0x40F, "ArcLengthDimensionCommand", kDimPage, "DimArcLengBtn", "弧長"},
    // Text page.
    {0x500, "NoteCommand", kTextPage, "Text1", "注記"},
    {0x501, "AngledNoteCommand", kTextPage, "Text2", "角度注記"},
    {0x502, "LeaderNoteCommand", kTextPage, "Text3", "引出し注記"},
    {0x503, "ArrowCommand", kTextPage, "Text4", "矢"},
    {0x504, "ArrowOneBendCommand", kTextPage, "Text5", "2線矢"},
    {0x505, "ArrowTwoBendsCommand", kTextPage, "Text6", "3線矢"},
    {0x506, "BalloonCommand", kTextPage, "Text7", "風船"},
    {0x507, "BalloonDiameterCommand", kTextPage, "Text8", "風船径変更"},
    {0x508, "MoveArrowCommand", kTextPage, "Text9", "矢印移動"},
    {0x509, "ChangeNoteTextCommand", kTextPage, "Text10", "注記文字変更"},
    {0x50A, "ChangeNoteSizeCommand", kTextPage, "Text11", "注記サイズ変更"},
    {0x50B, "ChangeNoteAngleCommand", kTextPage, "Text12", "注記角度変更"},
    {0x50C, "RelocateNoteCommand", kTextPage, "Text13", "注記再配置"},
    {0x50D, "ChangeAllNoteSizesCommand", kTextPage, "Text14", "注記サイズ全変更"},
    // Edit page.
    {0x600, "TrimCommand", kEditPage, "Edit1", "線分調整(F11)"},
    {0x601, "ContinuousTrimCommand", kEditPage, "Edit2", "連続線分調整"},
    {0x602, "CutCommand", kEditPage, "Edit3", "切断"},
    {0x603, "CornerCommand", kEditPage, "Edit4", "エッジ"},
    {0x604, "ChamferCommand", kEditPage, "Edit5", "面取り"},
    {0x605, "FilletCommand", kEditPage, "Edit6", "R取り"},
    {0x606, "ChangePenByReferenceCommand", kEditPage, "Edit7", "全ペン番号変更"},
    {0x607, "DeleteCommand", kEditPage, "Edit8", "削除"},
    {0x608, "DeleteWindowCommand", kEditPage, "Edit9", "範囲削除"},
    {0x609, "HatchCommand", kEditPage, "Edit10", "ハッチング"},
    {0x60A, "SlantTextCommand", kEditPage, "Edit11", "文字スラント変更"},
    {0x60B, "ChangeLineTypeCommand", kEditPage, "Edit12", "線種変更(F12)"},
    {0x60C, "ChangePenCommand", kEditPage, "Edit13", "ペン番号変更"},
    {0x60D, "ChangePenByLineTypeCommand", kEditPage, "Edit14", "線種別ペン番号変更"},
    {0x60E, "PlaceTitleFrameCommand", kEditPage, "Edit15", "図枠移動"},
    {0x60F, "SaveTitleFrameCommand", kEditPage, "Edit16", "図枠保存"},
    // Move page.
    {0x700, "TrapWindow", kMovePage, "Move1", "トラップ"},
    {0x701, "TrapContour", kMovePage, "Move2", "輪郭トラップ"},
    {0x702, "ChangeTrapCommand", kMovePage, "Move3", "トラップ変更"},
    {0x703, "ReleaseTrapCommand", kMovePage, "Move4", "トラップ解除"},
    {0x704, "DeleteTrappedCommand", kMovePage, "Move5", "トラップ要素削除"},
    {0x705, "TranslateCommand", kMovePage, "Move6", "平行移動"},
    {0x706, "MoveByPointsCommand", kMovePage, "Move7", "基準移動"},
    {0x707, "RotateCommand", kMovePage, "Move8", "回転移動"},
    {0x708, "MirrorCommand", kMovePage, "Move9", "ミラー移動"},
    {0x709, "ScaleCommand", kMovePage, "Move10", "スケーリング"},
    {0x70A, "OffsetCommand", kMovePage, "Move11", "オフセット"},
    {0x70B, "ContourOffsetCommand", kMovePage, "Move12", "輪郭オフセット"},
    {0x70C, "CopyFromPageCommand", kMovePage, "Move13", "他ページ要素コピー"},
    {0x70D, "ContourCopyFromPageCommand", kMovePage, "Move14", "他ページ要素輪郭コピー"},
    // Calc page.
    {0x800, "ElementInfoCommand", kCalcPage, "Calc1", "要素解析"},
    {0x801, "DistanceCommand", kCalcPage, "Calc2", "距離測定"},
    {0x802, "PerimeterCommand", kCalcPage, "Calc3", "周長測定"},
    {0x803, "AreaCommand", kCalcPage, "Calc4", "面積測定"},
    {0x804, "CentroidCommand", kCalcPage, "Calc5", "重心"},
    {0x805, "DeleteDuplicatesCommand", kCalcPage, "Calc6", "重複要素削除"},
    // CUT page.
    {0x900, "CutClosedContourCommand", kCutPage, "CutCloseBtn", "閉輪郭加工"},
    {0x901, "CutOpenContourCommand", kCutPage, "CutOpenBtn", "開輪郭加工"},
    {0x902, "CutSingleElementCommand", kCutPage, "CutSingleBtn", "単要素加工"},
    {0x903, "CutAutoHoleCommand", kCutPage, "CutHoleBtn", "穴加工"},
    {0x904, "CutCorelessCommand", kCutPage, "CutCoreBtn", "コアレス"},
    {0x905, "CutOptionCode1Command", kCutPage, "Op1Btn", "オプションコード１"},
    {0x906, "CutOptionCode2Command", kCutPage, "Op2Btn", "オプションコード２"},
    {0x907, "CutEndCommand", kCutPage, "CutExitBtn", "カット終了"},
    {0x90F, "CutStartCommand", kCutPage, "CutGoBtn", "カット実行"},
    // MILL page.
    {0xA00, "HoleByCoordinatesCommand", kMillPage, "HandHoleBtn", "穴加工"},
    {0xA01, "HoleByPickCommand", kMillPage, "AutoHoleBtn", "自動穴加工"},
    {0xA02, "HoleSearchAreaCommand", kMillPage, "AutoArearBtn", "自動穴範囲指定"},
    {0xA03, "ContourMillCommand", kMillPage, "ContBtn", "輪郭加工"},
    {0xA04, "CompContourMillCommand", kMillPage, "ContOfstBtn", "輪郭加工補正付"},
    {0xA05, "CompOpenContourMillCommand", kMillPage, "OpenContOfstBtn", "開輪郭加工補正付"},
    {0xA06, "LineMillCommand", kMillPage, "LineContBtn", "線加工"},
    {.code = 0xA07, .step = "PocketCommand", .page = kMillPage, .button = "PockBtn", .hint = "渦巻きポケット",
     .name = "SpiralPocket"},
    {.code = 0xA08, .step = "PocketCommand", .page = kMillPage, .button = "ZigzagBtn", .hint = "ジグザグポケット",
     .name = "ZigzagPocket"},
    {0xA09, "MouseMillCommand", kMillPage, "MouseMillBtn", "マウスミル"},
    {0xA0A, "MillEndCommand", kMillPage, "MillExitBtn", "ミル終了"},
    {0xA0F, "MillStartCommand", kMillPage, "MillGoBtn", "ミル実行"},
    // Without a page.
    {.code = 0xFFFF, .step = "IdleCommand", .caller =
         "a page change to Script, CUT or MILL, the post edit buttons, a CAM run start given up "
         "and the end of a CAM run"},
};

/// The command's own name: the row's name, else its step function's name without the ending
/// "Command" ("TwoPointLine", "TrapWindow"). Names are unique; replay scripts use them.
constexpr std::string_view CommandName(const CommandRow& row) {
  if (row.name != nullptr) return row.name;
  std::string_view step = row.step;
  constexpr std::string_view kEnding = "Command";
  if (step.ends_with(kEnding)) step.remove_suffix(kEnding.size());
  return step;
}

/// The row of a command name, or nullptr.
constexpr const CommandRow* FindCommand(std::string_view name) {
  for (const CommandRow& row : kCommandCatalogue)
    if (CommandName(row) == name) return &row;
  return nullptr;
}

/// The row of a code, or nullptr for a code the dispatch table lacks.
constexpr const CommandRow* FindCommand(std::int32_t code) {
  for (const CommandRow& row : kCommandCatalogue)
    if (row.code == code) return &row;
  return nullptr;
}

namespace catalogue_detail {
// Called only where a name has no row: not a constant expression, so CommandCode stops
// the build there.
inline std::int32_t NoCommandOfThisName() { return -1; }
}  // namespace catalogue_detail

/// The CommandCode of a command name, fixed when compiling: CommandCode("TwoPointLine") is
/// 0x100, and a name without a row does not compile.
consteval std::int32_t CommandCode(std::string_view name) {
  // No row pointer here: a sanitizing build cannot compare one when compiling.
  for (const CommandRow& row : kCommandCatalogue)
    if (CommandName(row) == name) return row.code;
  return catalogue_detail::NoCommandOfThisName();
}

/// The rows whose buttons are on a pager page, in code order (empty for the Script page; for
/// kNoPage the commands without a button).
constexpr std::span<const CommandRow> CommandsOnPage(int page) {
  const std::span<const CommandRow> all = kCommandCatalogue;
  std::size_t first = 0;
  while (first < all.size() && all[first].page != page) ++first;
  std::size_t end = first;
  while (end < all.size() && all[end].page == page) ++end;
  return all.subspan(first, end - first);
}

}  // namespace orvel
