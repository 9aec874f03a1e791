// FigureSizes: the sizes of dimension and note figures in drawing millimetres, the DIM sizes of
// the settings times a page's dimension scale. The screen's render context holds them for its
// current page; each output makes them for the page it writes.
#pragma once

#include "document/RenderSettings.h"

namespace orvel {

/// Paper height of dimension value texts, millimetres.
inline constexpr double kDimTextHeight = 3.2;

struct FigureSizes {
  double arrowWidth = 2.5;   // arrowhead length
  double arrowHeight = 0.5;  // half the arrowhead's width
  double dimOutLen = 5.0;
  double dimOverLen = 3.0;
  double dimSpace = 1.0;
  double dimTextShift = 1.0;
  double dimTextPitch = kDimTextHeight;  // advance of one character of a value text
  double ds = 1.0;                       // the dimension scale

  friend bool operator==(const FigureSizes&, const FigureSizes&) = default;
};

/// The sizes for dimension scale ds from the render settings' DIM sizes.
FigureSizes MakeFigureSizes(const RenderSettings& settings, double ds);
/// The sizes for dimension scale ds from the program-wide settings.
FigureSizes FigureSizesFromSettings(double ds);

}  // namespace orvel
