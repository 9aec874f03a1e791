// Filling sets of polygons on a Canvas by horizontal spans: what the renderer of imported
// drawings needs for regions and polygon sets (holes by the even-odd rule, glyph outlines by
// the non-zero rule) on a canvas that fills one polygon at a time. A pixel is filled when its
// centre lies inside, as Windows fills polygons.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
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
  /// last Clear on row y, limited to Bounds (exclusive right and bottom): rows from the top,
  /// each from the left.
  void Scan(FillRule Rule, const CanvasRect& Bounds, const SpanSink& Span) {
    ScanWith(Rule, Bounds, Span);
  }
  /// Scan with any callable, called directly.
  template <class Sink>
  void ScanWith(FillRule Rule, const CanvasRect& Bounds, Sink&& Span);
  /// Fills the rings with Color within Bounds, a span at a time.
  void Fill(Canvas& C, FillRule Rule, ColorRef Color, const CanvasRect& Bounds);
  /// Forgets the rings.
  void Clear();

 private:
  struct Edge {
    double x0, y0, y1, slope;
    int dir;
  };
  // Rows are scanned a band at a time: the crossings of every edge with each row of the band
  // are put in the row's place, each row's sorted by pixel column.
  bool PrepareRows(const CanvasRect& Bounds, int& Y0, int& Y1);
  /// Fills the crossings of the band that starts at row Y (ending at Y1 at the latest) and
  /// returns the row after its last.
  int FillBand(int Y, int Y1);
  void SortEdges();
  std::vector<Edge> edges_;
  std::vector<Edge> sorted_;
  std::vector<std::size_t> firstOfRow_;
  std::vector<long> rowCount_;            // crossings per row from the first row scanned
  std::vector<std::size_t> bandRow_;      // the first crossing of each row of the band
  std::vector<const Edge*> active_;
  std::size_t next_ = 0;                  // the first edge not yet active
  int firstRow_ = 0;                      // the first row scanned
  std::vector<std::uint64_t> crossings_;  // CrossingKey of the band's rows, row by row
  bool any_ = false;
  CanvasRect box_;  // of the points added, exclusive right and bottom
};

// The pixel column of a crossing at x (the first whose centre is at or right of it) and its
// direction, as one key that sorts by column. Crossings lie between the ends of their edge, in
// the int range; anything else (an edge whose ends overflowed) is held at the key's limits.
inline std::uint64_t CrossingKey(double X, int Dir) {
  constexpr double kLimit = double(1LL << 39);
  if (!(X > -kLimit)) X = -kLimit;
  if (!(X < kLimit)) X = kLimit;
  const long long column = static_cast<long long>(std::ceil(X - 0.5));
  return (static_cast<std::uint64_t>(column + (1LL << 40)) << 1) | (Dir > 0 ? 1u : 0u);
}
inline int KeyColumn(std::uint64_t Key) { return int(static_cast<long long>(Key >> 1) - (1LL << 40)); }
inline int KeyDir(std::uint64_t Key) { return (Key & 1) ? 1 : -1; }

template <class Sink>
void PolygonScanner::ScanWith(FillRule Rule, const CanvasRect& Bounds, Sink&& Span) {
  int y = 0, y1 = 0;
  if (!PrepareRows(Bounds, y, y1)) return;
  while (y < y1) {
    const int band = y;
    const int end = FillBand(y, y1);
    std::size_t at = 0;
    for (; y < end; ++y) {
      const std::size_t from = at;
      at = bandRow_[std::size_t(y - band) + 1];
      // Crossings in one column bound empty spans, so their order among themselves does not
      // matter; between columns the winding is that after all crossings left of a pixel.
      int winding = 0;
      for (std::size_t i = from; i + 1 < at; ++i) {
        winding += Rule == FillRule::EvenOdd ? 1 : KeyDir(crossings_[i]);
        const bool inside = Rule == FillRule::EvenOdd ? (winding & 1) != 0 : winding != 0;
        if (!inside) continue;
        const int a = std::max(KeyColumn(crossings_[i]), Bounds.left);
        const int b = std::min(KeyColumn(crossings_[i + 1]), Bounds.right);
        if (a < b) Span(y, a, b);
      }
    }
  }
}

/// Calls Span(y, x0, x1) for every run [x0, x1) of pixels inside the set on row y, limited to
/// Bounds (exclusive right and bottom).
void ScanPolygons(PolygonSpan Rings, FillRule Rule, const CanvasRect& Bounds, const SpanSink& Span);
/// Fills the set with Color within Bounds.
void FillPolygons(Canvas& C, PolygonSpan Rings, FillRule Rule, ColorRef Color,
                  const CanvasRect& Bounds);
/// The bounding box of the set's points (exclusive right and bottom); nullopt when empty.
std::optional<CanvasRect> PolygonBounds(PolygonSpan Rings);

}  // namespace orvel
