// Registration of the Move page's step functions.
#include "commands/MovePageCommands.h"

#include "commands/ContourOffsetCommand.h"
#include "commands/TransformCommands.h"
#include "commands/TrapCommands.h"
#include "document/CommandFramework.h"

namespace orvel {

// The entries stand in the order of the command numbers from 0x700: OffsetCommand, the eleventh,
// is 0x70A. SetTrapLineType and SetTrapPen take no event and are not step functions, so they have
// no entry here.
void RegisterMovePageCommands() {
  BindCommandSteps({
      ORVEL_STEP(TrapWindow), ORVEL_STEP(TrapContour), ORVEL_STEP(ChangeTrapCommand),
      ORVEL_STEP(ReleaseTrapCommand), ORVEL_STEP(DeleteTrappedCommand),
      ORVEL_STEP(TranslateCommand), ORVEL_STEP(MoveByPointsCommand), ORVEL_STEP(RotateCommand),
      ORVEL_STEP(MirrorCommand), ORVEL_STEP(ScaleCommand), ORVEL_STEP(OffsetCommand),
      ORVEL_STEP(ContourOffsetCommand), ORVEL_STEP(CopyFromPageCommand),
      ORVEL_STEP(ContourCopyFromPageCommand),
  });
}

}  // namespace orvel
