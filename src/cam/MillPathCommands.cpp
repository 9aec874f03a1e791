// Registration of the MILL page's milling commands.
#include "cam/MillPathCommands.h"

#include "cam/MillContour.h"
#include "cam/MillLine.h"
#include "cam/MillPocket.h"
#include "cam/MillWriterCore.h"
#include "document/CommandFramework.h"

namespace orvel {

void RegisterMillPathCommands() {
  BindCommandSteps({
      ORVEL_STEP(ContourMillCommand), ORVEL_STEP(CompContourMillCommand),
      ORVEL_STEP(CompOpenContourMillCommand), ORVEL_STEP(LineMillCommand),
      ORVEL_STEP(PocketCommand), ORVEL_STEP(MouseMillCommand),
  });
}

}  // namespace orvel
