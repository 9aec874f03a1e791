// Turning polylines in glyph units into a stored glyph: rounding to the 0..127 grid, joining
// strokes that continue one another (no pen-up between them), simplifying only as far as the
// 70-point limit needs, and encoding the 2-byte points. Shared by every source of the generator.
#pragma once

#include <cstdint>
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

}  // namespace orvel::strokefont
