// The Move page's contour offset (輪郭オフセット): the offset of a picked closed contour at a
// typed distance, appended on the clicked side as lines and arcs in one undo group.
#pragma once

namespace orvel {

class TChildForm;
struct CommandEvent;

/// 0x70B.
void ContourOffsetCommand(TChildForm& window, const CommandEvent& event);

/// The window's remembered distance (10.0 in a new window), offered as the default.
double& ContourOffsetAmount(TChildForm& window);

}  // namespace orvel
