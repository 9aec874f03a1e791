// The Move page's commands (0x700-0x70D) in the dispatch table: the trap commands
// (TrapCommands.h), the transforms (TransformCommands.h), the element offset, the contour
// offset (ContourOffsetCommand.h), the copies from other pages; and the two buttons that give
// the trapped elements the current line type or pen at once.
#pragma once

namespace orvel {

class TChildForm;
struct CommandEvent;

/// Remembered offset distance of OffsetCommand in the window (mm), 10 in a new window.
double& ElementOffsetAmount(TChildForm& window);

void OffsetCommand(TChildForm& window, const CommandEvent& event);               // 0x70A
void CopyFromPageCommand(TChildForm& window, const CommandEvent& event);         // 0x70C
void ContourCopyFromPageCommand(TChildForm& window, const CommandEvent& event);  // 0x70D

/// TrapLineType ("一括線種変更"): the trapped shapes of the current page take the current line
/// type and width (curves and hatchings keep theirs when it is the construction type); one
/// undo group; the current command restarts.
void SetTrapLineType(TChildForm& window);
/// TrapLineColor ("一括色変更"): the trapped elements of the current page take the current
/// pen; one undo group; the current command restarts. With the automatic pen current nothing
/// changes and "ペン番号を設定してください。" is shown.
void SetTrapPen(TChildForm& window);

/// Binds the fourteen step functions to their catalogue rows.
void RegisterMovePageCommands();

}  // namespace orvel
