// The dispatch-table entries of the Dim page.
#include "annotation/DimPageCommands.h"

#include "annotation/AngleDimensions.h"
#include "annotation/AutoDimensions.h"
#include "annotation/DimensionEditCommands.h"
#include "annotation/LinearDimensions.h"
#include "annotation/ProgressiveDimensions.h"
#include "annotation/RadiusDimensions.h"
#include "document/CommandFramework.h"

namespace orvel {

void RegisterDimPageCommands() {
  BindCommandSteps({
      ORVEL_STEP(HorizontalDimensionCommand), ORVEL_STEP(VerticalDimensionCommand),
      ORVEL_STEP(DistanceDimensionCommand), ORVEL_STEP(ChamferDimensionCommand),
      ORVEL_STEP(RadiusDimensionCommand), ORVEL_STEP(InsideRadiusCommand),
      ORVEL_STEP(ShortenRadiusLeaderCommand), ORVEL_STEP(DiameterDimensionCommand),
      ORVEL_STEP(AngleDimensionCommand), ORVEL_STEP(CoordinateDimensionCommand),
      ORVEL_STEP(ProgressiveDimensionCommand), ORVEL_STEP(AutoDimensionCommand),
      ORVEL_STEP(MoveDimensionValueCommand), ORVEL_STEP(AlignDimensionsCommand),
      ORVEL_STEP(EditDimensionCommand), ORVEL_STEP(ArcLengthDimensionCommand),
  });
}

}  // namespace orvel
