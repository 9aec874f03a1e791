// What every command's step functions share, whichever folder owns the command: declaring a
// step (prompt, pick mask, input flags), the point rule (where a typed pair, a right click, an
// intersection click or a picked entity puts the point), drawing a changed entity again and
// restarting the command. They sit beside the command framework so that the drawing, the
// annotation and the CAM commands and the view operations take a point by one rule.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "document/ChildForm.h"
#include "document/CommandFramework.h"
#include "document/PlaneGeometry.h"

namespace orvel {

/// A step's prompt, PickMask and InputFlags.
void DeclareStep(TChildForm& w, std::string_view prompt, std::int32_t pickMask,
                 std::int32_t inputFlags);
/// Step 0 of a command without a default value: the declarations, and a default a previous
/// command left shown is withdrawn (Space would hand it to this command as typed input).
void DeclareFirstStep(TChildForm& w, std::string_view prompt, std::int32_t pickMask,
                      std::int32_t inputFlags);

/// The command goes on at step, declared as DeclareFirstStep declares it.
void DeclareStepAt(TChildForm& w, std::string_view prompt, std::int32_t pickMask, std::int32_t inputFlags,
                   std::int32_t step);

/// Events that carry a point: typed pair (0), right click (1), entity click (2), intersection
/// click (3).
bool IsPointEvent(const CommandEvent& event);
/// The point rule: the event's point for events 0, 1 and 3; for event 2 the picked entity's
/// point (nearer end of a line or arc, with Shift its midpoint or centre; else centre or
/// position).
Point2 TakenPoint(TChildForm& w, const CommandEvent& event);
/// The point rule for a point step: TakenPoint for a point event; any other event beeps and
/// gives nothing (the step stays).
std::optional<Point2> TakePoint(TChildForm& w, const CommandEvent& event);

/// Draws entity i again in its own pen and records whether it appeared (its drawn bit), as
/// after an in-place change of its geometry.
void RedrawChanged(TChildForm& w, std::int32_t i);
/// The command begins again at step 0.
void RestartCommand(TChildForm& w);

}  // namespace orvel
