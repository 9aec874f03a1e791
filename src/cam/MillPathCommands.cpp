// Registration of the MILL page's milling commands.
#include "cam/MillPathCommands.h"

#include "cam/MillContour.h"
#include "cam/MillLine.h"
#include "cam/MillPocket.h"
#include "cam/MillWriterCore.h"
#include "document/CommandFramework.h"

namespace orvel {

void RegisterMillPathCommands() {
  RegisterStepFunction(kContourMill, &ContourMillCommand);
  RegisterStepFunction(kCompContourMill, &CompContourMillCommand);
  RegisterStepFunction(kCompOpenContourMill, &CompOpenContourMillCommand);
  RegisterStepFunction(kLineMill, &LineMillCommand);
  RegisterStepFunction(kSpiralPocket, &PocketCommand);
  RegisterStepFunction(kZigzagPocket, &PocketCommand);
  RegisterStepFunction(kMouseMill, &MouseMillCommand);
}

}  // namespace orvel
