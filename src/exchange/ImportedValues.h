// Values the import roads store in a drawing. Coordinates and lengths of lines, circles, arcs
// and ellipses are doubles, those of notes and dimensions 32-bit floats: a value that is no
// finite number, or too large for the word it goes into, would be stored as infinity (a note
// 1e300 high), which no view, writer or command can place. Such an element is left out and
// counted, and the import says once how many it left.
#pragma once

#include <cfloat>
#include <cmath>
#include <initializer_list>
#include <string_view>

#include "document/Drawing.h"

namespace orvel {

/// Whether every value is a finite number (a double word).
inline bool FiniteValues(std::initializer_list<double> values) {
  for (const double v : values)
    if (!std::isfinite(v)) return false;
  return true;
}

/// Whether every value is finite and within a 32-bit float's range (a float word).
inline bool FloatValues(std::initializer_list<double> values) {
  for (const double v : values)
    if (!std::isfinite(v) || std::fabs(v) > FLT_MAX) return false;
  return true;
}

/// Said after an import that left out elements whose values the drawing cannot hold (%d: how
/// many).
inline constexpr const char* kRefusedValuesFormat =
    "扱える範囲を超える値を持つ要素 %d 個は読み込みませんでした。";

/// Said after an import that left out elements of a DXF file whose group code lines are no
/// numbers (%d: how many).
inline constexpr const char* kMalformedElementsFormat =
    "グループコードが正しくない要素 %d 個は読み込みませんでした。";

/// Whether the drawing's text pool takes the text of an element: an empty text needs no
/// string; one with content needs a free string, since a full pool would store the element
/// without it (an empty note where the file had a text). An element refused here is counted
/// and said once at the end of the import (kTextsLeftFormat), not beeped at one by one.
inline bool PoolTakesText(const Drawing& drawing, std::string_view text) {
  return text.empty() || drawing.PoolCount() < drawing.Limits().stringLimit - 1;
}

/// The string index of an element's text: -1 for an empty text without asking the pool (a full
/// pool beeps even for one), else the pool's (PoolTakesText tells beforehand whether it fits).
inline std::int32_t AddElementText(Drawing& drawing, std::string_view text) {
  return text.empty() ? -1 : drawing.AddPoolString(text);
}

/// Said after an import that left out elements with a text because the drawing's strings were
/// at their limit (%d: how many).
inline constexpr const char* kTextsLeftFormat =
    "データ量が設定値を超えたため、文字を持つ要素 %d 個は読み込みませんでした。";

}  // namespace orvel
