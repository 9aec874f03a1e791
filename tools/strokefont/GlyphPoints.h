// Turning polylines in glyph units into a stored glyph: rounding to the 0..127 grid, joining
// strokes that continue one another (no pen-up between them), simplifying only as far as the
// 70-point limit needs, encoding the 2-byte points, and laying the encoded glyphs out in the
// stroke data. Shared by every source of the generator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "annotation/StrokeFont.h"

namespace orvel::strokefont {

struct GlyphXY {
  double x = 0.0;
  double y = 0.0;
};
using GlyphPolyline = std::vector<GlyphXY>;

/// The glyph's points (first one pen-up). minTolerance > 0 simplifies every stroke with that
/// Douglas-Peucker tolerance (glyph units); the tolerance grows until the glyph has at most
/// maxPoints points. Empty when nothing is left to draw.
std::vector<StrokePoint> BuildGlyphPoints(const std::vector<GlyphPolyline>& lines, double minTolerance,
                                          int maxPoints = kStrokeGlyphMaxPoints);

/// The stored bytes of the points, the last point marked; the blank glyph for no points.
std::vector<std::uint8_t> EncodeGlyph(const std::vector<StrokePoint>& points);

/// The stroke data and the offset of every glyph in it.
struct GlyphLayout {
  std::vector<std::uint8_t> data;
  std::vector<std::uint32_t> offsets;  // per glyph of the input
};

/// Lays distinct encoded glyphs out one after another in their order (glyphs[0] the blank glyph,
/// at offset 0), except that a glyph in pins (glyph number → offset) starts exactly at its
/// offset: a glyph that would run into the next pinned one waits for the first gap it fits or
/// for the end, and a gap left over is filled with blank glyphs. Nothing when a pin cannot be
/// met (odd, or already covered by the glyphs before it).
std::optional<GlyphLayout> LayOutGlyphs(const std::vector<std::vector<std::uint8_t>>& glyphs,
                                        const std::map<std::size_t, std::uint32_t>& pins);

}  // namespace orvel::strokefont
