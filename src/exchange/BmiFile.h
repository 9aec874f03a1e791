// The BMI exchange files: "BMI V1.21" (*.BMI), fixed-column records with 12-column single
// precision numbers, and "BMI V4.0" (*.BMW), keyword records with blank-led attribute lines and
// 23-character double precision numbers. The writers take one page of a drawing; the readers
// append to the current page of a drawing through its append operations, with the line types
// the file gives and the CurrentAttributes pen. Both read the file as untrusted text: every
// field is converted or refused, lines are bounded, a damaged record is skipped and the rest of
// the file is read. Lines are written with CR LF and read with LF or CR LF.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "exchange/ExportFile.h"

namespace orvel {

class Drawing;
class SymbolSource;

/// Message when the file to read cannot be opened.
inline constexpr const char* kBmiCannotOpenText = "ＢＭＩファイルオープンできません";
/// Message when the V1.21 reader meets a double-precision file (error icon).
inline constexpr const char* kBmiDoubleFormatText = "倍精度フォーマットです\n読込みを中止します。";
/// Message when the V4.0 reader gets a file without the double-precision marker (error icon).
inline constexpr const char* kBmiSingleFormatText = "単精度フォーマットです\n読込みを中止します。";
/// The marker line of a double-precision file.
inline constexpr const char* kBmiDoubleMarker = "BMI DOUBLE DATA FORMAT";

/// How reading a BMI file went.
struct BmiReadResult {
  bool opened = false;        // false: the file could not be opened (reported), nothing read
  bool wrongDialect = false;  // stopped at the other dialect's marker (reported)
  bool limitReached = false;  // stopped at the entity limit (reported)
  std::int32_t added = 0;     // entities appended (a curve's records counted one by one)
};

/// The "BMI V1.21" file of the live entities of page (symbols expanded from their files through
/// symbols, which may be null: no symbol is then written).
std::string EncodeBmiV1(const Drawing& drawing, int page, SymbolSource* symbols);
/// The "BMI V4.0" file of the live points, lines, circles, arcs and linear dimensions of page.
std::string EncodeBmiV4(const Drawing& drawing, int page);

/// Writes the file through ExportFile (refusing a file the user may not write, replacing an
/// existing one only with Replace, reporting a failed write); asks nothing.
ExportOutcome WriteBmiV1(const Drawing& drawing, int page, const std::string& path, ExistingFile existing,
                         SymbolSource* symbols);
ExportOutcome WriteBmiV4(const Drawing& drawing, int page, const std::string& path, ExistingFile existing);

/// Reads file bytes into the drawing's current page. The CurrentAttributes line type is
/// restored at the end; the caller fits the view and refreshes the page list.
BmiReadResult DecodeBmiV1(Drawing& drawing, std::span<const std::uint8_t> bytes);
BmiReadResult DecodeBmiV4(Drawing& drawing, std::span<const std::uint8_t> bytes);
/// The same from a file; "ＢＭＩファイルオープンできません" when it cannot be opened.
BmiReadResult ReadBmiV1(Drawing& drawing, const std::string& path);
BmiReadResult ReadBmiV4(Drawing& drawing, const std::string& path);

}  // namespace orvel
