// The MILL run: its start (post, material and work thickness in the start dialog, then the
// machining origin; the work file and the tool-path journal opened), the MILL page's buttons
// and their command codes, the undo of the last operation, and the end, which assembles the
// active operations' work-file lines into the NC program (MillAssembly.h) and saves it. The
// MILL writers append their lines to their MillJob's work file in the MILL dialect and each
// command logs its operation with LogCamOperation.
#pragma once

#include <cstdint>
#include <string>

#include "cam/CamRun.h"
#include "document/CommandCatalogue.h"

namespace orvel {

class TChildForm;
struct CommandEvent;
struct MillPostHeader;

/// Command codes of the MILL page, as the command catalogue names them.
enum MillCommandCode : int {
  kHoleByCoordinates = CommandCode("HoleByCoordinates"),
  kHoleByPick = CommandCode("HoleByPick"),
  kHoleSearchArea = CommandCode("HoleSearchArea"),
  kContourMill = CommandCode("ContourMill"),
  kCompContourMill = CommandCode("CompContourMill"),
  kCompOpenContourMill = CommandCode("CompOpenContourMill"),
  kLineMill = CommandCode("LineMill"),
  kSpiralPocket = CommandCode("SpiralPocket"),
  kZigzagPocket = CommandCode("ZigzagPocket"),
  kMouseMill = CommandCode("MouseMill"),
  kMillEnd = CommandCode("MillEnd"),
  kMillStart = CommandCode("MillStart"),
};

inline constexpr const char* kPointsPendingText =
    "現在座標の入力中です。\nいつたん「ＥＮＤ」キーを押して終わって下さい。";
/// The hole search window a MILL run starts with (mm, both axes).
inline constexpr double kMillSearchLimit = 100000;

/// Decimals of a MILL post's numbers: FloatRound 2-4, any other value as 3.
int MillOutputDigits(const MillPostHeader& header);

/// Step function of the MILL run start (0xA0F).
void MillStartCommand(TChildForm& w, const CommandEvent& event);
/// Step function of the MILL run end (0xA0A): the program saved and the run ended; a cancelled
/// save dialog, a refused overwrite or a program that cannot be written keep the run going
/// with the command that ran before.
void MillEndCommand(TChildForm& w, const CommandEvent& event);
/// The MILL page's "戻る": as for a CUT run.
void UndoMillOperation(TChildForm& w);

/// A MILL page machining or end button: refused (false) in a window the run does not belong to
/// (RefuseCamElsewhere), and with kPointsPendingText while the running hole or mouse-mill
/// command holds entered points; otherwise remembers the running
/// command (the end command returns to it when its save is cancelled) and starts code.
bool PressMillButton(TChildForm& w, std::int32_t code);

/// Registers the MILL page's step functions.
void RegisterMillCommands();

}  // namespace orvel
