// The state every entity and annotation renderer draws with: the painter (canvas, view,
// pens), the annotation sizes of the current page's dimension scale, the stroke font and the
// symbol-file cache. One context serves one drawing window's drawing at a time.
#pragma once

#include "document/FigureSizes.h"
#include "document/RenderSettings.h"
#include "document/StrokeGlyphSource.h"
#include "document/ViewPainter.h"

namespace orvel {

class SymbolSource;

struct RenderContext {
  explicit RenderContext(ViewPainter& p) : painter(p) {}
  ViewPainter& painter;
  FigureSizes sizes;
  const StrokeGlyphSource* glyphs = nullptr;
  SymbolSource* symbols = nullptr;

  /// Renews the sizes for a dimension scale (SetAnnotationSizes).
  void SetAnnotationSizes(double dimensionScale) {
    sizes = MakeFigureSizes(painter.settings(), dimensionScale);
  }
};

}  // namespace orvel
