// What drawing on screen takes from the program-wide settings and main-window switches: the
// 36-entry pen colour table, the dimension sizes, the slant factor, the text-box switch, the
// symbol and title-frame folders and the show switches of dimensions, notes and back-page
// colours. The main window fills one of these from its settings; tests build one directly.
#pragma once

#include <array>
#include <string>

#include "platform/Canvas.h"

namespace orvel {

inline constexpr int kPenCount = 36;

/// Pen numbers with a fixed role in the colour table.
enum PenIndex : int {
  kPenTemp = 16,
  kPenScreen = 20,
  kPenGrid = 21,
  kPenTitle = 22,
  kPenTrap = 23,
  kPenHit = 24,
  kPenXor = 25,
  kPenBackPage = 26,
  kPenSeek = 27,
  kPenToolSlot = 30,
  kPenToolPath = 33,
};

struct RenderSettings {
  std::array<ColorRef, kPenCount> penColors{};
  // Dimension sizes in paper millimetres (before the page's dimension scale).
  double arrowWidth = 2.5;    // arrowhead length
  double arrowHeight = 0.5;   // arrowhead half width
  double dimOutLen = 5.0;     // dimension-line overshoot
  double dimOverLen = 3.0;    // extension-line overshoot
  double dimSpace = 1.0;      // extension-line gap
  double dimTextShift = 1.0;  // text lift
  /// tan of the slant angle of slanted texts.
  double slantFactor = 0.052407779283041196;  // tan 3°
  /// Tiny texts (3 px or less) drawn as their box.
  bool textBoxDisp = false;
  std::string symbolFolder;  // UTF-8 path
  std::string titleFolder;   // UTF-8 path
  bool dimensionsShown = true;      // 寸法線(&D) checked
  bool notesShown = true;           // 注記(&T) checked
  bool backPageOwnColors = false;   // 裏ページのカラー表示 down
};

/// The colour table as the program starts with its default settings.
std::array<ColorRef, kPenCount> DefaultPenColors();
/// Settings with the default colours and sizes and empty folders.
RenderSettings DefaultRenderSettings();

}  // namespace orvel
