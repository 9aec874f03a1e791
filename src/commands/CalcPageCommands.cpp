// Registration of the Calc page's step functions.
#include "commands/CalcPageCommands.h"

#include "commands/ElementInfoCommand.h"
#include "commands/MeasureCommands.h"
#include "document/CommandFramework.h"

namespace orvel {

void RegisterCalcPageCommands() {
  BindCommandSteps({
      ORVEL_STEP(ElementInfoCommand), ORVEL_STEP(DistanceCommand), ORVEL_STEP(PerimeterCommand),
      ORVEL_STEP(AreaCommand), ORVEL_STEP(CentroidCommand), ORVEL_STEP(DeleteDuplicatesCommand),
  });
}

}  // namespace orvel
