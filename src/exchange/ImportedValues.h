// Values the import roads store in a drawing. Coordinates and lengths of lines, circles, arcs
// and ellipses are doubles, those of notes and dimensions 32-bit floats: a value that is no
// finite number, or too large for the word it goes into, would be stored as infinity (a note
// 1e300 high), which no view, writer or command can place. Such an element is left out and
// counted, and the import says once how many it left.
#pragma once

#include <cfloat>
#include <cmath>
#include <initializer_list>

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

}  // namespace orvel
