// The Text page's entries in the dispatch table.
#include "annotation/TextPageCommands.h"

#include "document/CommandFramework.h"

namespace orvel {

// Hands the step functions of the page's appending and editing commands to the command framework
// in one list. A step function newly declared for this page needs its own entry here to be bound
// with them.
void RegisterTextPageCommands() {
  BindCommandSteps({
      ORVEL_STEP(NoteCommand), ORVEL_STEP(AngledNoteCommand), ORVEL_STEP(LeaderNoteCommand),
      ORVEL_STEP(ArrowCommand), ORVEL_STEP(ArrowOneBendCommand), ORVEL_STEP(ArrowTwoBendsCommand),
      ORVEL_STEP(BalloonCommand), ORVEL_STEP(BalloonDiameterCommand), ORVEL_STEP(MoveArrowCommand),
      ORVEL_STEP(ChangeNoteTextCommand), ORVEL_STEP(ChangeNoteSizeCommand),
      ORVEL_STEP(ChangeNoteAngleCommand), ORVEL_STEP(RelocateNoteCommand),
      ORVEL_STEP(ChangeAllNoteSizesCommand),
  });
}

}  // namespace orvel
