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
using SpanSink = std::function<void(int, int, int)>;

/// Collects rings and fills them; its storage is kept from one set to the next, so that a
/// renderer filling many small sets (the glyphs of texts) does not allocate for each.
class PolygonScanner {
 public:
  /// Adds a closed ring (the last point joins the first).
  void AddRing(std::span<const CanvasPoint> Ring);
  /// Calls Span(y, x0, x1) for every run [x0, x1) of pixels inside the rings added since the
  /// last Clear on row y, limited to Bounds (exclusive right and bottom).
  void Scan(FillRule Rule, const CanvasRect& Bounds, const SpanSink& Span);
  /// Fills the rings with Color within Bounds, a span at a time.
  void Fill(Canvas& C, FillRule Rule, ColorRef Color, const CanvasRect& Bounds);
  /// Forgets the rings.
  void Clear();

 private:
  struct Edge {
    double x0, y0, y1, slope;
    int dir;
  };
  void SortEdges();
  struct Crossing {
    double x;
    int dir;
  };
  std::vector<Edge> edges_;
  std::vector<Edge> sorted_;
  std::vector<std::size_t> firstOfRow_;
  std::vector<const Edge*> active_;
  std::vector<Crossing> crossings_;
  bool any_ = false;
  CanvasRect box_;  // of the points added, exclusive right and bottom
};

/// Calls Span(y, x0, x1) for every run [x0, x1) of pixels inside the set on row y, limited to
/// Bounds (exclusive right and bottom).
void ScanPolygons(PolygonSpan Rings, FillRule Rule, const CanvasRect& Bounds, const SpanSink& Span);
/// Fills the set with Color within Bounds.
void FillPolygons(Canvas& C, PolygonSpan Rings, FillRule Rule, ColorRef Color,
                  const CanvasRect& Bounds);
/// The bounding box of the set's points (exclusive right and bottom); nullopt when empty.
std::optional<CanvasRect> PolygonBounds(PolygonSpan Rings);

}  // namespace orvel
