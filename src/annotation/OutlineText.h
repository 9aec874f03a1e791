// Outline text: a line of text in an outline font turned into line entities that trace the
// outlines of its glyphs, so that the text can be drawn, cut or milled as geometry. A glyph
// comes from a font service as closed polygons of straight and quadratic pieces (cubic ones
// too, for CFF fonts) in font units of the chosen size, with its origin (the top left of its
// black box, relative to the character origin) and its advance; one font unit becomes one
// millimetre. FreeTypeFont.h is the service of the program; tests hand in their own glyphs.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "annotation/StrokeFont.h"

namespace orvel {

class TChildForm;

/// Line segments of each quadratic piece (t = 0.2, 0.4 .. 1.0).
inline constexpr int kQuadraticSegments = 5;
/// Line segments of each cubic piece.
inline constexpr int kCubicSegments = 10;

struct OutlinePoint {
  double x = 0;
  double y = 0;
  friend bool operator==(const OutlinePoint&, const OutlinePoint&) = default;
};

/// One record of a polygon: straight lines to each point; a quadratic B-spline whose last
/// point is on the curve and whose others are control points (the on-curve point between two
/// controls is their midpoint); or cubic pieces of two controls and an end point each.
struct OutlineCurve {
  enum class Kind { Line, QSpline, Cubic };
  Kind kind = Kind::Line;
  std::vector<OutlinePoint> points;
};

struct OutlinePolygon {
  OutlinePoint start;
  std::vector<OutlineCurve> curves;
};

struct GlyphOutline {
  OutlinePoint origin;   // the black box's top left from the character origin
  OutlinePoint advance;  // to the next character's origin
  std::vector<OutlinePolygon> polygons;
};

/// The font service: a character's glyph, or nothing when its outline is not available.
class OutlineGlyphSource {
 public:
  virtual ~OutlineGlyphSource() = default;
  virtual std::optional<GlyphOutline> Glyph(char32_t c) = 0;
};

/// The line segments of a glyph's polygons moved by offset, in order: each polygon from its
/// start through its records, closed by a line back to its start unless it ends there.
std::vector<StrokeSegment> GlyphSegments(const GlyphOutline& glyph, OutlinePoint offset);

/// The characters of a UTF-8 text; a damaged sequence reads as U+FFFD.
std::u32string DecodeUtf8(std::string_view utf8);

/// What a conversion did.
struct OutlineTextResult {
  bool complete = false;          // every character was converted
  std::size_t converted = 0;      // characters converted
  std::optional<char32_t> failed;  // the character whose outline was not available
  std::int32_t lines = 0;         // lines appended
};

/// Appends the outline lines of text to window w, drawn at once and not journalled: the whole
/// text is moved by the origin of its first glyph, each glyph then by the advances before it.
/// Stops at the first character without an outline (the lines before it stay), and at the
/// drawing's limit with one capacity message (then neither complete nor failed).
OutlineTextResult AppendOutlineText(TChildForm& w, std::u32string_view text,
                                    OutlineGlyphSource& font);

/// The outline-text dialog's OK: an empty text beeps; otherwise a new window from newWindow
/// (null: refused, nothing more happens) gets page 0 initialised and the text; a character
/// without an outline beeps and is named in a warning. True when the whole text was converted
/// (the dialog then closes).
bool ConvertOutlineText(std::string_view utf8, OutlineGlyphSource& font,
                        const std::function<TChildForm*()>& newWindow);

}  // namespace orvel
