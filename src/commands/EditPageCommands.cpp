// Registration of the Edit page's step functions.
#include "commands/EditPageCommands.h"

#include "commands/TitleFrameCommands.h"
#include "document/CommandFramework.h"

namespace orvel {

void RegisterEditPageCommands() {
  BindCommandSteps({
      ORVEL_STEP(TrimCommand), ORVEL_STEP(ContinuousTrimCommand), ORVEL_STEP(CutCommand),
      ORVEL_STEP(CornerCommand), ORVEL_STEP(ChamferCommand), ORVEL_STEP(FilletCommand),
      ORVEL_STEP(ChangePenByReferenceCommand), ORVEL_STEP(DeleteCommand),
      ORVEL_STEP(DeleteWindowCommand), ORVEL_STEP(HatchCommand), ORVEL_STEP(SlantTextCommand),
      ORVEL_STEP(ChangeLineTypeCommand), ORVEL_STEP(ChangePenCommand),
      ORVEL_STEP(ChangePenByLineTypeCommand), ORVEL_STEP(PlaceTitleFrameCommand),
      ORVEL_STEP(SaveTitleFrameCommand),
  });
}

}  // namespace orvel
