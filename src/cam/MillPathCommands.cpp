// Registration of the MILL page's milling commands.
#include "cam/MillPathCommands.h"

#include "cam/MillContour.h"
#include "cam/MillLine.h"
#include "cam/MillPocket.h"
#include "cam/MillWriterCore.h"
#include "document/CommandFramework.h"

namespace orvel {

void RegisterMillPathCommands() {
  RegisterStepFunction(kMillContour, &ContourMillCommand);
  RegisterStepFunction(kMillCompContour, &CompContourMillCommand);
  RegisterStepFunction(kMillCompOpenContour, &CompOpenContourMillCommand);
  RegisterStepFunction(kMillLine, &LineMillCommand);
  RegisterStepFunction(kMillPocketSpiral, &PocketCommand);
  RegisterStepFunction(kMillPocketZigzag, &PocketCommand);
  RegisterStepFunction(kMillMouse, &MouseMillCommand);
}

}  // namespace orvel
