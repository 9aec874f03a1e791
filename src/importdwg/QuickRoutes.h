// The renderer's inner walks over many points, each on its own so that tests hold it to the
// plain walk it stands for: through the pictures alone a broken one can go unseen, since an
// extent or a box that comes out too large draws the same pixels. The extent of points also
// has a route four points at a time where the processor has AVX2 (ProcessorHasAvx2: without
// it a new view of drawings of dense polylines takes about 1.5 times as long), beside its plain
// twin, which gives the same for every input. The glyph mapping's routes are chosen through
// GlyphMapRoute instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "importtext/ImportGeometry.h"
#include "platform/Canvas.h"

namespace orvel {

/// Widens Lo and Hi, the extent of a point or more, by the points [First, End). min(q, lo) is
/// q < lo ? q : lo, so a NaN among the points is passed over, while one that Lo or Hi hold
/// stays; the result is that of one walk from First to End, a zero's sign aside (which no
/// mapping of it shows).
void WidenPointsExtent(const TFPoint* First, const TFPoint* End, TFPoint& Lo, TFPoint& Hi);

/// Widens Low and High, the box of a point or more, by the N points from P.
void WidenRingBox(const CanvasPoint* P, std::size_t N, CanvasPoint& Low, CanvasPoint& High);

/// A grid of pixel cells over rect, rows of stride cells from cells, that rings add their
/// crossings to; the cell at spare (past the rows) takes what falls outside, and holds no
/// count that means anything.
struct CrossingGrid {
  std::int16_t* cells;
  CanvasRect rect;
  std::size_t stride;
  std::size_t spare;
};

/// An edge more than a row high, from its first point to its second.
using TallEdge = std::pair<CanvasPoint, CanvasPoint>;

/// Adds the edges of the rings to the grid: ring k of the points from P ends at Ends[k]
/// (rising), its last point joined to its first. An edge one row high crosses its row's centre
/// at the middle of its ends exactly, whose pixel column is their half sum rounded down: it
/// adds one (even-odd) or its direction (non-zero, down is +1) to that cell, counted from the
/// grid's first column when it lies left of the grid. A level edge, and one right of the grid
/// or on no row of it, goes to the spare cell; one more than a row high is appended to Tall.
/// A ring of fewer than two points adds nothing that counts. Points lie well inside the int
/// range (their differences and sums fit).
template <bool kEvenOdd>
void AddRingEdges(const CanvasPoint* P, const std::size_t* Ends, std::size_t Rings, const CrossingGrid& G,
                  std::vector<TallEdge>& Tall);

#if defined(__x86_64__) && defined(__GNUC__)
/// WidenPointsExtent four points at a time, for a processor with AVX2.
__attribute__((target("avx2"))) void WidenPointsExtentFourAtATime(const TFPoint* First, const TFPoint* End, TFPoint& Lo, TFPoint& Hi);
#endif

}  // namespace orvel
