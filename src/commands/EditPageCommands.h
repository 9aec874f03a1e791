// The Edit page's commands (0x600-0x60F; the title-frame pair is in TitleFrameCommands.h): trim, continuous trim and cut; corner, chamfer and
// fillet; delete and range delete; hatching; and the attribute changes (text slant, line
// type, pen, pen by line type, pen by pen). Each is a step function of the command framework.
#pragma once

namespace orvel {

class TChildForm;
struct CommandEvent;

void TrimCommand(TChildForm& window, const CommandEvent& event);                  // 0x600
void ContinuousTrimCommand(TChildForm& window, const CommandEvent& event);        // 0x601
void CutCommand(TChildForm& window, const CommandEvent& event);                   // 0x602
void CornerCommand(TChildForm& window, const CommandEvent& event);                // 0x603
void ChamferCommand(TChildForm& window, const CommandEvent& event);               // 0x604
void FilletCommand(TChildForm& window, const CommandEvent& event);                // 0x605
void ChangePenByReferenceCommand(TChildForm& window, const CommandEvent& event);  // 0x606
void DeleteCommand(TChildForm& window, const CommandEvent& event);                // 0x607
void DeleteWindowCommand(TChildForm& window, const CommandEvent& event);          // 0x608
void HatchCommand(TChildForm& window, const CommandEvent& event);                 // 0x609
void SlantTextCommand(TChildForm& window, const CommandEvent& event);             // 0x60A
void ChangeLineTypeCommand(TChildForm& window, const CommandEvent& event);        // 0x60B
void ChangePenCommand(TChildForm& window, const CommandEvent& event);             // 0x60C
void ChangePenByLineTypeCommand(TChildForm& window, const CommandEvent& event);   // 0x60D

/// Registers the commands above.
void RegisterEditPageCommands();

}  // namespace orvel
