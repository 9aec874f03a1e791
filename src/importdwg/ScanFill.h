// Filling sets of polygons on a Canvas by horizontal spans: what the renderer of imported
// drawings needs for regions and polygon sets (holes by the even-odd rule, glyph outlines by
// the non-zero rule) on a canvas that fills one polygon at a time. A pixel is filled when its
// centre lies inside, as Windows fills polygons.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "platform/Canvas.h"

namespace orvel {

enum class FillRule { EvenOdd, NonZero };

using PolygonSet = std::vector<std::vector<CanvasPoint>>;
using PolygonSpan = std::span<const std::vector<CanvasPoint>>;

/// Calls Span(y, x0, x1) for every run [x0, x1) of pixels inside the set on row y, limited to
/// Bounds (exclusive right and bottom).
void ScanPolygons(PolygonSpan Rings, FillRule Rule, const CanvasRect& Bounds,
                  const std::function<void(int, int, int)>& Span);
/// Fills the set with Color within Bounds.
void FillPolygons(Canvas& C, PolygonSpan Rings, FillRule Rule, ColorRef Color,
                  const CanvasRect& Bounds);
/// The bounding box of the set's points (exclusive right and bottom); nullopt when empty.
std::optional<CanvasRect> PolygonBounds(PolygonSpan Rings);

}  // namespace orvel
