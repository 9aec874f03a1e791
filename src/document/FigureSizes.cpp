// Dimension sizes for one dimension scale.
#include "document/FigureSizes.h"

#include "platform/Settings.h"

namespace orvel {

namespace {

FigureSizes Scaled(double arrowWidth, double arrowHeight, double dimOutLen, double dimOverLen,
                   double dimSpace, double dimTextShift, double ds) {
  return {arrowWidth * ds, arrowHeight * ds,  dimOutLen * ds,       dimOverLen * ds,
          dimSpace * ds,   dimTextShift * ds, kDimTextHeight * ds, ds};
}

}  // namespace

FigureSizes MakeFigureSizes(const RenderSettings& s, double ds) {
  return Scaled(s.arrowWidth, s.arrowHeight, s.dimOutLen, s.dimOverLen, s.dimSpace,
                s.dimTextShift, ds);
}

FigureSizes FigureSizesFromSettings(double ds) {
  return Scaled(Settings.ArrowWidth, Settings.ArrowHeight, Settings.DimOutLen, Settings.DimOverLen,
                Settings.DimSpace, Settings.DimTextShift, ds);
}

}  // namespace orvel
