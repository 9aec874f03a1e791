// Selection (trap) of elements for the commands that act on a set: trap by a window, trap a
// traced contour, toggle single elements, release and delete the trapped elements of the
// current page (Move page 0x700-0x704), and the iteration over trapped elements that scripts
// use. An element is trapped when its EntityState trap bit is set (for a curve or hatching on
// its first record); trapped elements are drawn in the trap colour. The bit is never saved.
#pragma once

#include <cstdint>

namespace orvel {

class TChildForm;
struct CommandEvent;
class Drawing;

void TrapWindow(TChildForm& window, const CommandEvent& event);            // 0x700
void TrapContour(TChildForm& window, const CommandEvent& event);           // 0x701
void ChangeTrapCommand(TChildForm& window, const CommandEvent& event);     // 0x702
void ReleaseTrapCommand(TChildForm& window, const CommandEvent& event);    // 0x703
void DeleteTrappedCommand(TChildForm& window, const CommandEvent& event);  // 0x704

/// The steps of a command that acts on a traced contour: step 0 the prompt and the pick mask,
/// step 1 the start element picked and the trace run, step 2 the traced contour handed to
/// onTraced (Esc during a branch choice restarts without it); each run restarts the command.
void ContourCommandSteps(TChildForm& window, const CommandEvent& event, const char* prompt,
                         std::int32_t pickMask, void (*onTraced)(TChildForm&));

/// Whether entity i is a live trapped element of the drawing's current page.
bool IsTrappedOnCurrentPage(const Drawing& d, std::int32_t i);

/// The scripts' walk over the selection (FindTrapFirst, FindTrapNext): the live trapped
/// points, lines, circles and arcs of the drawing's current page, in index order. The caller
/// keeps the index last returned (the script run's own position). FindTrapFirst gives the
/// lowest such index, FindTrapNext the lowest one above `last`; both give -1 when there is
/// none, and the caller then keeps its position.
std::int32_t FindTrapFirst(const Drawing& d);
std::int32_t FindTrapNext(const Drawing& d, std::int32_t last);

}  // namespace orvel
