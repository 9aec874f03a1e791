// The Symbol page's entries in the dispatch table.
#include "annotation/SymbolPageCommands.h"

#include "annotation/SymbolRegistration.h"
#include "document/CommandFramework.h"

namespace orvel {

void RegisterSymbolPageCommands() {
  BindCommandSteps({
      ORVEL_STEP(PlaceSymbolCommand), ORVEL_STEP(MoveSymbolCommand),
      ORVEL_STEP(ScaleSymbolCommand), ORVEL_STEP(RotateSymbolCommand),
      ORVEL_STEP(FlipSymbolCommand), ORVEL_STEP(QuoteSymbolPositionCommand),
      ORVEL_STEP(ReplaceSymbolCommand), ORVEL_STEP(ExplodeSymbolCommand),
      ORVEL_STEP(RegisterSymbolCommand),
  });
}

}  // namespace orvel
