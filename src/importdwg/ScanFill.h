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
#include <utility>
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
  /// A buffer for a ring of up to N points after the rings added, for a caller that makes the ring
  /// in place instead of copying it in; valid until the scanner is used otherwise.
  CanvasPoint* RingBuffer(std::size_t N);
  /// Adds the ring of Count points made in the buffer RingBuffer gave, as AddRing adds a ring.
  void AddBufferedRing(std::size_t Count);
  /// Adds rings made one after the other in the buffer RingBuffer gave: Count points in all, the
  /// ring k ending at Ends[k] points from the buffer's start (rising, the last at Count).
  void AddBufferedRings(std::size_t Count, std::span<const std::size_t> Ends);
  /// Calls Run(y, x0, x1) for every longest run [x0, x1) of pixels inside the rings on row y,
  /// limited to Bounds: the pixels of Scan, with spans that touch on a row joined; rows from
  /// the top, each from the left. A small set (a text's glyphs) is scanned through a grid of
  /// its pixels, each holding the sum of the crossings in it, instead of sorting crossings.
  template <class Sink>
  void ScanRuns(FillRule Rule, const CanvasRect& Bounds, Sink&& Run);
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
  /// The edges of the rings added, for the scan by bands.
  void MakeEdges();
  /// When the set is small enough for a grid of its pixels within Bounds: fills the grid
  /// (gridRect_) with each pixel's sum of crossing directions (or count, for even-odd) and
  /// returns true.
  bool FillGrid(FillRule Rule, const CanvasRect& Bounds);
  /// Adds the crossings of an edge more than a row high to the grid.
  void TallEdgeToGrid(CanvasPoint P, CanvasPoint Q, bool EvenOdd);
  std::vector<CanvasPoint> points_;       // the rings added, one after the other, then spare capacity
  std::size_t count_ = 0;                 // the points of the rings added
  std::vector<std::size_t> ringEnds_;     // where each ring ends in points_
  std::vector<std::int16_t> grid_;        // rows of gridStride_ cells
  std::vector<int> runEdges_;             // where runs start and end on a row of the grid
  std::vector<std::pair<CanvasPoint, CanvasPoint>> tallEdges_;  // edges more than a row high
  CanvasRect gridRect_;
  std::size_t gridStride_ = 0;
  std::vector<Edge> edges_;
  std::vector<Edge> sorted_;
  std::vector<std::size_t> firstOfRow_;
  std::vector<long> rowCount_;            // crossings per row from the first row scanned
  std::vector<std::size_t> bandRow_;      // the first crossing of each row of the band
  std::vector<const Edge*> active_;
  std::size_t next_ = 0;                  // the first edge not yet active
  int firstRow_ = 0;                      // the first row scanned
  std::vector<std::uint64_t> crossings_;  // CrossingKey of the band's rows, row by row
  /// The box of the points added, exclusive right and bottom.
  CanvasRect Box() const;
  /// Widens the box of the points added by the N points from P (N > 0).
  void JoinBox(const CanvasPoint* P, std::size_t N);
  bool any_ = false;
  CanvasPoint low_, high_;  // the least and greatest coordinates of the points added
};

// The pixel column of a crossing at x (the first whose centre is at or right of it) and its
// direction, as one key that sorts by column. Crossings lie between the ends of their edge, in
// the int range; anything else (an edge whose ends overflowed) is held at the key's limits.
inline std::uint64_t CrossingKey(double X, int Dir) {
  constexpr double kLimit = double(1LL << 39);
  if (!(X > -kLimit)) X = -kLimit;
  if (!(X < kLimit)) X = kLimit;
  // std::ceil without the library call: the value is whole-number exact within the limits.
  const double v = X - 0.5;
  long long column = static_cast<long long>(v);
  column += static_cast<double>(column) < v;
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

template <class Sink>
void PolygonScanner::ScanRuns(FillRule Rule, const CanvasRect& Bounds, Sink&& Run) {
  if (FillGrid(Rule, Bounds)) {
    const int width = gridRect_.right - gridRect_.left, left = gridRect_.left;
    const std::size_t stride = gridStride_;
    const bool evenOdd = Rule == FillRule::EvenOdd;
    runEdges_.resize(stride + 1);
    int* edges = runEdges_.data();
    for (int y = gridRect_.top; y < gridRect_.bottom; ++y) {
      std::int16_t* row = grid_.data() + std::size_t(y - gridRect_.top) * stride;
      // The sum of the row's cells up to a pixel is the winding after the crossings left of or
      // in it: only cells with crossings change it, and where being inside changes, a run
      // starts or ends. The cells read are cleared for the next set.
      int winding = 0, n = 0;
      bool inside = false;
      auto cell = [&](std::size_t k) {
        winding += row[k];
        row[k] = 0;
        const bool now = evenOdd ? (winding & 1) != 0 : winding != 0;
        edges[n] = int(k);
        n += now != inside;
        inside = now;
      };
      for (std::size_t c = 0; c < stride; c += 8) {
        unsigned crossed = 0;
        for (unsigned k = 0; k < 8; ++k) crossed |= unsigned(row[c + k] != 0) << k;
        for (; crossed != 0; crossed &= crossed - 1) cell(c + std::size_t(__builtin_ctz(crossed)));
      }
      if (inside) edges[n++] = width;
      for (int i = 0; i + 1 < n; i += 2) Run(y, left + edges[i], left + edges[i + 1]);
    }
    if (!grid_.empty()) grid_[stride * std::size_t(gridRect_.bottom - gridRect_.top)] = 0;
    return;
  }
  int runY = 0, runFrom = 0, runTo = 0;
  bool open = false;
  ScanWith(Rule, Bounds, [&](int y, int x0, int x1) {
    if (open && y == runY && x0 == runTo) {
      runTo = x1;
      return;
    }
    if (open) Run(runY, runFrom, runTo);
    runY = y;
    runFrom = x0;
    runTo = x1;
    open = true;
  });
  if (open) Run(runY, runFrom, runTo);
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
