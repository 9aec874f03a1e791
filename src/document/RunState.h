// The program-wide run-time records the drawing layer reads and writes: RunState (limits,
// text and dimension values, the current command and its step, the transparent operation,
// the last input) and CurrentAttributes (line type, pen and width of new entities). The
// main window gives them their start values; commands and drawing windows share them.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

#include "document/PlaneGeometry.h"

namespace orvel {

/// The idle command.
inline constexpr std::int32_t kIdleCommand = 0xFFFF;
/// Pages of the command codes; page << 8 | item.
enum CommandPage : int {
  kPagePoint = 0, kPageLine, kPageCircle, kPageSymbol, kPageDim, kPageText, kPageEdit,
  kPageMove, kPageCalc, kPageCut, kPageMill,
};
constexpr std::int32_t MakeCommandCode(int page, int item) { return (page << 8) | item; }

struct RunState {
  // Limits and values derived from the settings at start.
  std::int32_t maxEntities = 320000;
  std::int32_t maxStrings = 95999;
  double scale = 1.0;
  double grid = 1.0;
  std::int32_t dimPrecision = 0;
  double textSize = 3.2;
  double slantFactor = 0;
  std::uint8_t slantSwitch = 0;
  std::string messageCaption = "オルベル システム メッセージ";
  double falseScale = 1.0;

  // Command fields.
  std::int32_t commandCode = 0;
  std::int32_t step = 0;
  /// Shared with the plot sender thread: 1 plotting, 2 stop requested, 0 idle.
  std::atomic<std::int32_t> plotState{0};
  /// Last command of Point, Line, Circle, Symbol, Text, Dim, Edit, Move, Calc.
  std::array<std::int32_t, 9> lastPageCode{0x000, 0x100, 0x200, 0x300, 0x400, 0x500, 0x600, 0x700, 0x800};
  std::int32_t subModeCode = 0;
  std::int32_t subModeStep = 0;
  Point2 cursorPoint;
  double typedValue = 0;
  /// Text confirmed in the value-input dialog or the full path chosen in a file dialog.
  std::string inputTextBuffer;
};

/// Attributes given to new entities: line type 0-6, pen 0-15 or -1 (automatic by kind),
/// width 0 thin, 1 thick.
struct CurrentAttributes {
  int lineType = 0;
  int pen = -1;
  int width = 0;
};

RunState& TheRunState();
CurrentAttributes& TheCurrentAttributes();

/// The string limit of a Memory setting: Memory × 0.3 as the extended-precision product
/// truncates it, one less than three tenths for multiples of 10 (1000 → 299, 1001 → 300,
/// 320000 → 95999).
std::int32_t StringLimitForMemory(std::int32_t memory);

}  // namespace orvel
