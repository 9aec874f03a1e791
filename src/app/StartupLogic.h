// What the main window's first showing derives from the settings: the string limit, the slant
// factor, the fixed entries of the pen colour table, the quick texts, the script button slots
// and the layout values. Plain functions over values already read, so they are checked without
// a settings file or a window.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "document/Drawing.h"
#include "document/RenderSettings.h"
#include "document/RunState.h"
#include "platform/Canvas.h"
#include "platform/Settings.h"

namespace orvel {

inline constexpr int kPenColorCount = 36;

/// tan of the slant angle in degrees: the x shift per unit of height of slanted text.
double SlantFactorForAngle(double degrees);

/// Caption of the dimension-precision button: 0 "1/1", 1 "1/10", 2 "1/100", 3 "1/1000";
/// nullopt for another value (the caption stays).
std::optional<std::string> DimPrecisionCaption(int dimExp);

/// The fixed pens: entries 0-15 (drawing pens) and 30-35; the others are left alone.
void FillFixedPenColors(std::span<ColorRef, kPenColorCount> table);

/// The nine screen colours of the settings into entries 16 and 20-27, in this order:
/// temp, screen, grid, title, trap, hit, xor, back page, seek.
struct ScreenColors {
  ColorRef temp = 0, screen = 0, grid = 0, title = 0, trap = 0, hit = 0, xorColor = 0,
           backPage = 0, seek = 0;
};
void ApplyScreenColors(std::span<ColorRef, kPenColorCount> table, const ScreenColors& colors);

/// Most quick texts or script slots taken from a count in the settings file: a damaged count
/// of millions would otherwise fill memory with "DUMMY" texts or empty slots at start.
inline constexpr int kMaxSettingsListCount = 10000;

/// The quick texts for a QuickTextCount: 0 gives the two built-in hints, a negative count an
/// empty list, n > 0 the texts QuickText0..n-1 with a missing one giving "DUMMY" (at most
/// kMaxSettingsListCount). Texts are as stored (CP932).
std::vector<std::string> BuildQuickTexts(
    int count, const std::function<std::optional<std::string>(int index)>& readText);

/// The two built-in quick texts in UTF-8 (for the list they are converted to CP932).
extern const char* const kBuiltinQuickTexts[2];

/// One script button of the Script page's selector.
struct ScriptButton {
  int slot = 0;            // the tag
  int imageIndex = 0;      // slot + 1
  std::string hint;        // file name without its folder
  std::string path;        // the value: the script's full path
  std::string picturePath; // the ".bmp" beside the script, or "" for the blank picture
};

struct ScriptSlots {
  std::vector<std::string> scriptList;  // one line per slot, for the settings dialog
  std::vector<ScriptButton> buttons;    // slots whose file exists
};

/// The script slots for a ScriptCount (at most kMaxSettingsListCount): slot i reads Script<i>;
/// an empty slot 0-5 takes its default script, if any, under programFolder + "Script/". fileExists
/// decides which get a button.
ScriptSlots BuildScriptSlots(int count,
                             const std::function<std::string(int index)>& readPath,
                             const std::string& programFolder,
                             const std::function<bool(const std::string&)>& fileExists);

/// File names of the default scripts of slots 0-5, UTF-8 ("" for a slot without one).
extern const char* const kDefaultScriptNames[6];

/// The start values the first showing gives RunState (limits from Memory, scale, grid,
/// dimension precision, text size, slant, the command fields), CurrentAttributes (line type
/// solid, automatic pen; the width is left as it is) and the Dim page's centring switch.
void ApplyRunStateStartValues(const SettingsRecord& settings, RunState& run,
                              CurrentAttributes& attributes);

/// What the screen takes from the settings (the settings application): the fixed pens, the
/// nine screen colours, the dimension sizes, text-box switch and folders. The slant factor is
/// not among them: TextSlantAngl takes effect at the next start, so the first showing sets it
/// once (from RunState's start value).
void ApplySettingsToRender(const SettingsRecord& settings, RenderSettings& render);

/// The settings a new drawing window's drawing reads: automatic pens and paper size.
DrawingSettings DrawingSettingsOf(const SettingsRecord& settings);

/// Width of the quick-tool panel: 10-500 accepted, otherwise 330.
int ToolPanelWidthFromSetting(int width);
inline constexpr int kDefaultToolPanelWidth = 330;

/// Width of the script selector for a Script page width: width - 135, at least 300.
int ScriptSelectorWidth(int pageWidth);

}  // namespace orvel
