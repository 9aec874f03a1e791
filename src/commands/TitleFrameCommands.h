// The title-frame commands of the Edit page: moving the current page's title-frame base point
// (0x60E "図枠移動") and saving the current page's elements as a title-frame file (0x60F
// "図枠保存", a .WK4 in the TitleFolder setting's folder, written through the atomic save).
#pragma once

namespace orvel {

class TChildForm;
struct CommandEvent;

void PlaceTitleFrameCommand(TChildForm& window, const CommandEvent& event);  // 0x60E
void SaveTitleFrameCommand(TChildForm& window, const CommandEvent& event);   // 0x60F

}  // namespace orvel
