// Start values that the main window's first showing derives from the settings.
#include "app/StartupLogic.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>

#include "app/CommandPageLogic.h"
#include "platform/Encoding.h"

namespace orvel {

const char* const kBuiltinQuickTexts[2] = {
    "頻度の高い注記をここに登録しておくと、楽らくです。",
    "入力時入力ボックスの下矢印を押すと、選択できます。",
};

// The scripts the program ships, in their slots. The slots of the Windows program's 長穴,
// 扇形, 輪郭線種変更 and 属性変更 are left empty, as those scripts do not ship: a default path
// to a missing file only showed a line in the settings dialog that no button follows.
const char* const kDefaultScriptNames[6] = {
    "", "隅Ｒ四角.pas", "正多角.pas", "穴一覧.pas", "", "",
};

double SlantFactorForAngle(double degrees) { return std::tan(degrees * std::numbers::pi / 180.0); }

std::optional<std::string> DimPrecisionCaption(int dimExp) {
  switch (dimExp) {
    case 0: return "1/1";
    case 1: return "1/10";
    case 2: return "1/100";
    case 3: return "1/1000";
    default: return std::nullopt;
  }
}

void FillFixedPenColors(std::span<ColorRef, kPenColorCount> table) {
  static constexpr ColorRef kDrawingPens[16] = {
      0x000000, 0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF, 0xFFFF00, 0xFFFFFF,
      0x8000C0, 0x4080C0, 0x0080FF, 0x80C080, 0xFF8000, 0xFF4080, 0xC0C0C0, 0x808080};
  for (int i = 0; i < 16; ++i) table[static_cast<size_t>(i)] = kDrawingPens[i];
  table[30] = 0xFF00FF;  // tool-path overlay
  table[31] = 0x0000FF;  // fixed red
  table[32] = 0;
  table[33] = 0xFF00FF;  // tool-path overlay and tool-slot rubber band
  table[34] = 0x00FFFF;  // fixed yellow
  table[35] = 0x008000;  // fixed green
}

void ApplyScreenColors(std::span<ColorRef, kPenColorCount> table, const ScreenColors& c) {
  table[16] = c.temp;
  table[20] = c.screen;
  table[21] = c.grid;
  table[22] = c.title;
  table[23] = c.trap;
  table[24] = c.hit;
  table[25] = c.xorColor;
  table[26] = c.backPage;
  table[27] = c.seek;
}

std::vector<std::string> BuildQuickTexts(
    int count, const std::function<std::optional<std::string>(int index)>& readText) {
  std::vector<std::string> texts;
  if (count == 0) {
    for (const char* text : kBuiltinQuickTexts) texts.push_back(Utf8ToCp932(text));
    return texts;
  }
  for (int i = 0; i < std::min(count, kMaxSettingsListCount); ++i)
    texts.push_back(readText(i).value_or("DUMMY"));
  return texts;
}

ScriptSlots BuildScriptSlots(int count, const std::function<std::string(int index)>& readPath,
                             const std::string& programFolder,
                             const std::function<bool(const std::string&)>& fileExists) {
  ScriptSlots slots;
  for (int i = 0; i < std::min(count, kMaxSettingsListCount); ++i) {
    std::string path = readPath(i);
    if (path.empty() && i < 6 && *kDefaultScriptNames[i] != '\0')
      path = programFolder + "Script/" + kDefaultScriptNames[i];
    slots.scriptList.push_back(path);
    if (path.empty() || !fileExists(path)) continue;
    const std::filesystem::path file(path);
    ScriptButton button;
    button.slot = i;
    button.imageIndex = i + 1;
    button.hint = file.filename().string();
    button.path = path;
    std::string picture = std::filesystem::path(file).replace_extension(".bmp").string();
    if (fileExists(picture)) button.picturePath = picture;
    slots.buttons.push_back(std::move(button));
  }
  return slots;
}

void ApplyRunStateStartValues(const SettingsRecord& s, RunState& run, CurrentAttributes& attributes) {
  run.maxEntities = s.Memory;
  run.maxStrings = StringLimitForMemory(s.Memory);
  run.scale = s.Scale;
  run.grid = s.Grid;
  run.dimPrecision = s.DimExp;
  run.textSize = s.TextSize;
  run.slantFactor = SlantFactorForAngle(s.TextSlantAngl);
  run.slantSwitch = s.TextSlantSwitch ? 1 : 0;
  run.falseScale = 1.0;
  run.plotState = 0;
  attributes.lineType = 0;
  attributes.pen = -1;
  // The Dim page's centring switch starts as the settings say; the button shows this state.
  ThePageSwitchState().dimSetCenter = s.DimSetCenter;
}

void ApplySettingsToRender(const SettingsRecord& s, RenderSettings& render) {
  FillFixedPenColors(render.penColors);
  ApplyScreenColors(render.penColors, {s.TempColor, s.ScreenColor, s.GridColor, s.TitleColor, s.TrapColor,
                                       s.HitColor, s.XorColor, s.BackPageColor, s.SeekColor});
  render.arrowWidth = s.ArrowWidth;
  render.arrowHeight = s.ArrowHeight;
  render.dimOutLen = s.DimOutLen;
  render.dimOverLen = s.DimOverLen;
  render.dimSpace = s.DimSpace;
  render.dimTextShift = s.DimTextShift;
  render.textBoxDisp = s.TextBoxDisp;
  render.symbolFolder = s.SymbolFolder;
  render.titleFolder = s.TitleFolder;
}

DrawingSettings DrawingSettingsOf(const SettingsRecord& s) {
  return {s.AutoPenLine, s.AutoPenDim, s.AutoPenText, s.AutoPenSymbol, s.PaperSize};
}

int ToolPanelWidthFromSetting(int width) {
  return width >= 10 && width <= 500 ? width : kDefaultToolPanelWidth;
}

int ScriptSelectorWidth(int pageWidth) { return std::max(pageWidth - 135, 300); }

}  // namespace orvel
