// The state every entity and annotation renderer draws with: the painter (canvas, view,
// pens), the annotation sizes of the current page's dimension scale, the stroke font and the
// symbol-file cache. One context serves one drawing window's drawing at a time.
#pragma once

#include <cstdint>
#include <span>

#include "document/RenderSettings.h"
#include "document/ViewPainter.h"

namespace orvel {

class SymbolSource;

/// The annotation sizes of Part-wide use: settings × the page's dimension scale s.
struct AnnotationSizes {
  double arrowLength = 2.5;
  double arrowHalfWidth = 0.5;
  double dimOvershoot = 5.0;
  double extOvershoot = 3.0;
  double extGap = 1.0;
  double textLift = 1.0;
  double textHeight = 3.2;
  double scale = 1.0;  // s
};

/// Paper height of dimension value texts, millimetres.
inline constexpr double kDimTextHeight = 3.2;

AnnotationSizes MakeAnnotationSizes(const RenderSettings& settings, double dimensionScale);

/// The built-in stroke font as the text renderer reads it.
class StrokeGlyphSource {
 public:
  virtual ~StrokeGlyphSource() = default;
  /// The 2-byte stroke points of a Shift-JIS code (lead byte high), or an empty span when the
  /// code is no JIS level 0-2 character or has no strokes.
  virtual std::span<const std::uint8_t> Glyph(std::uint16_t code) const = 0;
};

struct RenderContext {
  explicit RenderContext(ViewPainter& p) : painter(p) {}
  ViewPainter& painter;
  AnnotationSizes sizes;
  const StrokeGlyphSource* glyphs = nullptr;
  SymbolSource* symbols = nullptr;

  /// Renews the sizes for a dimension scale (SetAnnotationSizes).
  void SetAnnotationSizes(double dimensionScale) {
    sizes = MakeAnnotationSizes(painter.settings(), dimensionScale);
  }
};

}  // namespace orvel
