// The program-wide run-time records the drawing layer reads: RunState (the limits and the
// text, dimension and view values the settings give, the message caption, and the plot
// sender's state) and CurrentAttributes (line type, pen and width of new entities). The main
// window gives them their start values. The command a window runs, its step and its last
// input are the window's own (CommandSession.h).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "document/CommandSession.h"
#include "platform/AskerLife.h"

namespace orvel {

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

  /// Shared with the plot sender thread: 1 plotting, 2 stop requested, 0 idle.
  std::atomic<std::int32_t> plotState{0};
  /// The send under way as the asker of the question whether to stop it: renewed as each send
  /// starts (user-interface thread only).
  AskerLife plotSend;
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
