// Centre lines of outline-font glyphs for the codes the stroke source lacks: the glyph is
// rasterised with FreeType, thinned to a one-pixel skeleton (Zhang-Suen), short spurs are
// pruned and the skeleton is traced into long polylines that follow the strokes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "GlyphPoints.h"

namespace orvel::strokefont {

class OutlineSkeleton {
 public:
  OutlineSkeleton();
  ~OutlineSkeleton();
  /// Opens the font file; false with a message when FreeType cannot.
  bool Open(const std::string& path, std::string& error);
  /// Centre lines of the glyph of a Unicode code point in em units (x right from the pen
  /// origin, y up from the baseline); empty when the font has no glyph for it.
  std::vector<GlyphPolyline> CentreLines(char32_t codePoint);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace orvel::strokefont
