// The Text page's commands, codes 0x500-0x50D: the seven that append notes, leader notes,
// leader arrows and balloons (NoteCommands.cpp) and the seven that edit them
// (NoteEditCommands.cpp), each a step function over its window's step number.
#pragma once

namespace orvel {

class TChildForm;
struct CommandEvent;

/// Enters the fourteen step functions into the dispatch table.
void RegisterTextPageCommands();

// Appending (0x500-0x506).
void NoteCommand(TChildForm& w, const CommandEvent& event);
void AngledNoteCommand(TChildForm& w, const CommandEvent& event);
void LeaderNoteCommand(TChildForm& w, const CommandEvent& event);
void ArrowCommand(TChildForm& w, const CommandEvent& event);
void ArrowOneBendCommand(TChildForm& w, const CommandEvent& event);
void ArrowTwoBendsCommand(TChildForm& w, const CommandEvent& event);
void BalloonCommand(TChildForm& w, const CommandEvent& event);

// Editing (0x507-0x50D).
void BalloonDiameterCommand(TChildForm& w, const CommandEvent& event);
void MoveArrowCommand(TChildForm& w, const CommandEvent& event);
void ChangeNoteTextCommand(TChildForm& w, const CommandEvent& event);
void ChangeNoteSizeCommand(TChildForm& w, const CommandEvent& event);
void ChangeNoteAngleCommand(TChildForm& w, const CommandEvent& event);
void RelocateNoteCommand(TChildForm& w, const CommandEvent& event);
void ChangeAllNoteSizesCommand(TChildForm& w, const CommandEvent& event);

}  // namespace orvel
