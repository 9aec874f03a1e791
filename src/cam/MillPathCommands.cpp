// Registration of the MILL page's milling commands.
#include "cam/MillPathCommands.h"

#include "cam/CamRun.h"
#include "cam/MillContour.h"
#include "cam/MillLine.h"
#include "cam/MillPocket.h"
#include "cam/MillWriterCore.h"
#include "document/CommandFramework.h"

namespace orvel {

void RegisterMillPathCommands() {
  BindCommandSteps({
      ORVEL_CAM_STEP(ContourMillCommand), ORVEL_CAM_STEP(CompContourMillCommand),
      ORVEL_CAM_STEP(CompOpenContourMillCommand), ORVEL_CAM_STEP(LineMillCommand),
      ORVEL_CAM_STEP(PocketCommand), ORVEL_CAM_STEP(MouseMillCommand),
  });
}

}  // namespace orvel
