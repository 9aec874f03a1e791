// Span filling of polygon sets.
#include "importdwg/ScanFill.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

#include "importdwg/QuickRoutes.h"

namespace orvel {

namespace {
// Crossings a band of rows gathers before it is scanned.
constexpr long kBandCrossings = 1L << 16;
// A set is scanned through a grid of its pixels when it has fewer points than this (its cells'
// sums then fit 16 bits), lies well inside the int range, and its grid is small: no more cells
// than this, nor more than so many per point (a large sparse set scans faster by bands).
constexpr long kGridMaxPoints = 1L << 15;
constexpr int kGridCoordinateLimit = 1 << 29;
constexpr std::size_t kGridMaxCells = std::size_t(1) << 18;
constexpr std::size_t kGridCellsPerPoint = 32;

// The coordinate after V, saturating at the largest integer.
int Next(int V) { return V < std::numeric_limits<int>::max() ? V + 1 : V; }

// Widens the box R (exclusive right and bottom) by the pixel P; Any tells whether R holds one.
void WidenRect(CanvasRect& R, bool& Any, const CanvasPoint& P) {
  if (!Any) {
    R = {P.x, P.y, Next(P.x), Next(P.y)};
    Any = true;
    return;
  }
  R.left = std::min(R.left, P.x);
  R.top = std::min(R.top, P.y);
  R.right = std::max(R.right, Next(P.x));
  R.bottom = std::max(R.bottom, Next(P.y));
}
}  // namespace

void PolygonScanner::Clear() {
  count_ = 0;
  ringEnds_.clear();
  any_ = false;
}

void WidenRingBox(const CanvasPoint* P, std::size_t N, CanvasPoint& Low, CanvasPoint& High) {
  for (const CanvasPoint& p : std::span(P, N)) {
    Low = {std::min(Low.x, p.x), std::min(Low.y, p.y)};
    High = {std::max(High.x, p.x), std::max(High.y, p.y)};
  }
}

template <bool kEvenOdd>
void AddRingEdges(const CanvasPoint* P, const std::size_t* Ends, std::size_t Rings, const CrossingGrid& G,
                  std::vector<TallEdge>& Tall) {
  std::int16_t* const grid = G.cells;
  const int top = G.rect.top, left = G.rect.left, width = G.rect.right - G.rect.left;
  const unsigned rows = unsigned(G.rect.bottom - G.rect.top);
  const std::size_t stride = G.stride, spare = G.spare;
  auto add = [&](CanvasPoint p, CanvasPoint q) {
    const int dy = q.y - p.y;
    if (unsigned(dy + 1) > 2u) {
      Tall.emplace_back(p, q);
      return;
    }
    const int row = std::min(p.y, q.y) - top;
    const int column = std::max((p.x + q.x) >> 1, left) - left;
    // Selected by masks, free of branches: which way an edge goes is not to be foretold.
    const bool inGrid = (dy != 0) & (column < width) & (unsigned(row) < rows);
    const std::size_t keep = std::size_t(0) - std::size_t(inGrid);
    const std::size_t at = ((std::size_t(row) * stride + std::size_t(column)) & keep) | (spare & ~keep);
    grid[at] = std::int16_t(grid[at] + (kEvenOdd ? 1 : dy));
  };
  std::size_t first = 0;
  for (const std::size_t end : std::span(Ends, Rings)) {
    if (end - first >= 2) {
      CanvasPoint p = P[first];
      for (std::size_t i = first + 1; i < end; ++i) {
        const CanvasPoint q = P[i];
        add(p, q);
        p = q;
      }
      add(p, P[first]);
    }
    first = end;
  }
}

template void AddRingEdges<true>(const CanvasPoint*, const std::size_t*, std::size_t, const CrossingGrid&,
                                 std::vector<TallEdge>&);
template void AddRingEdges<false>(const CanvasPoint*, const std::size_t*, std::size_t, const CrossingGrid&,
                                  std::vector<TallEdge>&);

void PolygonScanner::AddRing(std::span<const CanvasPoint> Ring) {
  if (Ring.empty()) return;
  std::copy(Ring.begin(), Ring.end(), RingBuffer(Ring.size()));
  AddBufferedRing(Ring.size());
}

CanvasPoint* PolygonScanner::RingBuffer(std::size_t N) {
  // The buffer keeps what it was given (nothing is cleared): a text's glyphs add many rings.
  const std::size_t need = count_ + N;
  if (points_.size() < need) points_.resize(std::max(need, 2 * points_.size()));
  return points_.data() + count_;
}

void PolygonScanner::AddBufferedRing(std::size_t Count) {
  if (Count == 0) return;
  const CanvasPoint* ring = points_.data() + count_;
  count_ += Count;
  ringEnds_.push_back(count_);
  JoinBox(ring, Count);
}

void PolygonScanner::AddBufferedRings(std::size_t Count, std::span<const std::size_t> Ends) {
  if (Count == 0) return;
  for (const std::size_t end : Ends) ringEnds_.push_back(count_ + end);
  // One box for all of them: a text's glyphs make many small rings.
  JoinBox(points_.data() + count_, Count);
  count_ += Count;
}

void PolygonScanner::JoinBox(const CanvasPoint* P, std::size_t N) {
  CanvasPoint low = P[0], high = P[0];
  WidenRingBox(P, N, low, high);
  // The corners are joined here and the box made of them when a scan asks: a text's glyphs
  // add many small rings.
  if (!any_) {
    low_ = low;
    high_ = high;
    any_ = true;
    return;
  }
  low_ = {std::min(low_.x, low.x), std::min(low_.y, low.y)};
  high_ = {std::max(high_.x, high.x), std::max(high_.y, high.y)};
}

CanvasRect PolygonScanner::Box() const { return {low_.x, low_.y, Next(high_.x), Next(high_.y)}; }

// Calls Edge(lo, hi, dir) for every edge of the rings that is not level, lo its upper end.
template <class F>
void ForEachEdge(const std::vector<CanvasPoint>& Points, const std::vector<std::size_t>& Ends, F&& Edge) {
  std::size_t first = 0;
  for (const std::size_t end : Ends) {
    const std::size_t n = end - first;
    if (n >= 2) {
      for (std::size_t i = first; i < end; ++i) {
        const CanvasPoint& p = Points[i];
        const CanvasPoint& q = Points[i + 1 < end ? i + 1 : first];
        if (p.y == q.y) continue;
        const bool down = p.y < q.y;
        Edge(down ? p : q, down ? q : p, down ? 1 : -1);
      }
    }
    first = end;
  }
}

void PolygonScanner::MakeEdges() {
  edges_.clear();
  ForEachEdge(points_, ringEnds_, [&](const CanvasPoint& lo, const CanvasPoint& hi, int dir) {
    edges_.push_back({double(lo.x), double(lo.y), double(hi.y),
                      double(hi.x - lo.x) / double(hi.y - lo.y), dir});
  });
}

bool PolygonScanner::FillGrid(FillRule Rule, const CanvasRect& Bounds) {
  if (!any_) return false;
  const CanvasRect box = Box();
  // The cells hold sums of at most one crossing per edge, well inside 16 bits; every point lies
  // in the box, so its differences stay in the int range.
  if (count_ >= std::size_t(kGridMaxPoints)) return false;
  if (box.left <= -kGridCoordinateLimit || box.top <= -kGridCoordinateLimit ||
      box.right >= kGridCoordinateLimit || box.bottom >= kGridCoordinateLimit)
    return false;
  const CanvasRect r{std::max(box.left, Bounds.left), std::max(box.top, Bounds.top),
                     std::min(box.right, Bounds.right), std::min(box.bottom, Bounds.bottom)};
  if (r.left >= r.right || r.top >= r.bottom) {
    gridRect_ = {0, 0, 0, 0};
    gridStride_ = 0;
    return true;
  }
  // Rows of whole groups of eight cells, which the scan reads at once.
  const std::size_t stride = (std::size_t(r.right - r.left) + 7) & ~std::size_t(7);
  const std::size_t cells = stride * std::size_t(r.bottom - r.top);
  if (cells > kGridMaxCells || cells > kGridCellsPerPoint * count_) return false;
  gridRect_ = r;
  gridStride_ = stride;
  // One cell more, which takes what falls outside the grid (level edges among them) so that
  // the common edges go without a branch. The cells are zero between scans (the scan clears
  // what it reads), so only newly grown capacity needs clearing.
  if (grid_.size() < cells + 1) grid_.resize(cells + 1, 0);
  const CrossingGrid grid{grid_.data(), r, stride, cells};
  const bool evenOdd = Rule == FillRule::EvenOdd;
  tallEdges_.clear();
  // The rule is a constant of each walk, which keeps its choice out of every edge.
  auto walk = [&](auto EvenOddRule) {
    constexpr bool kEvenOdd = decltype(EvenOddRule)::value;
    AddRingEdges<kEvenOdd>(points_.data(), ringEnds_.data(), ringEnds_.size(), grid, tallEdges_);
  };
  if (evenOdd) {
    walk(std::true_type{});
  } else {
    walk(std::false_type{});
  }
  for (const auto& [p, q] : tallEdges_) TallEdgeToGrid(p, q, evenOdd);
  return true;
}

void PolygonScanner::TallEdgeToGrid(CanvasPoint P, CanvasPoint Q, bool EvenOdd) {
  // The crossing of each row as the scan by bands works it out.
  const bool down = Q.y > P.y;
  const CanvasPoint& lo = down ? P : Q;
  const CanvasPoint& hi = down ? Q : P;
  const int dir = down ? 1 : -1;
  const long from = std::max(lo.y, gridRect_.top), to = std::min(hi.y, gridRect_.bottom);
  if (P.x == Q.x) {
    // An upright edge crosses every row in its own column.
    if (P.x >= gridRect_.right) return;
    std::int16_t* cell = grid_.data() + std::size_t(std::max(P.x, gridRect_.left) - gridRect_.left);
    const std::int16_t add = std::int16_t(EvenOdd ? 1 : dir);
    for (long y = from; y < to; ++y) {
      std::int16_t& c = cell[std::size_t(y - gridRect_.top) * gridStride_];
      c = std::int16_t(c + add);
    }
    return;
  }
  const double x0 = lo.x, y0 = lo.y, slope = double(hi.x - lo.x) / double(hi.y - lo.y);
  for (long y = from; y < to; ++y) {
    const double sy = double(y) + 0.5;
    const long long column = std::max<long long>(KeyColumn(CrossingKey(x0 + (sy - y0) * slope, dir)), gridRect_.left);
    if (column >= gridRect_.right) continue;
    std::int16_t& cell = grid_[std::size_t(y - gridRect_.top) * gridStride_ + std::size_t(column - gridRect_.left)];
    cell = std::int16_t(cell + (EvenOdd ? 1 : dir));
  }
}

void PolygonScanner::SortEdges() {
  // Edges start on whole rows within the box: counted into their rows when the box is not much
  // taller than there are edges, which is the case for the many small sets of glyphs.
  const CanvasRect box = Box();
  const long rows = long(box.bottom) - long(box.top);
  if (rows > 4 * long(edges_.size()) + 64) {
    std::sort(edges_.begin(), edges_.end(), [](const Edge& a, const Edge& b) { return a.y0 < b.y0; });
    return;
  }
  firstOfRow_.assign(std::size_t(rows) + 1, 0);
  for (const Edge& e : edges_) ++firstOfRow_[std::size_t(long(e.y0) - box.top) + 1];
  for (std::size_t r = 1; r < firstOfRow_.size(); ++r) firstOfRow_[r] += firstOfRow_[r - 1];
  sorted_.resize(edges_.size());
  for (const Edge& e : edges_) sorted_[firstOfRow_[std::size_t(long(e.y0) - box.top)]++] = e;
  edges_.swap(sorted_);
}

bool PolygonScanner::PrepareRows(const CanvasRect& Bounds, int& Y0, int& Y1) {
  if (!any_) return false;
  const CanvasRect box = Box();
  Y0 = std::max(box.top, Bounds.top);
  Y1 = std::min(box.bottom, Bounds.bottom);
  if (Y0 >= Y1) return false;
  MakeEdges();
  // Edges by their first row, so a band takes on the edges that reach it in one walk.
  SortEdges();
  // Each edge crosses the rows from its first to the one before its last (their centres lie
  // within it): counted through the row differences.
  const std::size_t rows = std::size_t(long(Y1) - Y0);
  rowCount_.assign(rows + 1, 0);
  for (const Edge& e : edges_) {
    const long from = std::max(long(e.y0), long(Y0)), to = std::min(long(e.y1), long(Y1));
    if (from >= to) continue;
    ++rowCount_[std::size_t(from - Y0)];
    --rowCount_[std::size_t(to - Y0)];
  }
  for (std::size_t r = 1; r < rows; ++r) rowCount_[r] += rowCount_[r - 1];
  firstRow_ = Y0;
  active_.clear();
  next_ = 0;
  return true;
}

int PolygonScanner::FillBand(int Y, int Y1) {
  // As many rows as keep the band's crossings few, at least one.
  long total = 0;
  int end = Y;
  while (end < Y1) {
    const long n = rowCount_[std::size_t(end - firstRow_)];
    if (end > Y && total + n > kBandCrossings) break;
    total += n;
    ++end;
  }
  // The edges that reach the band, less those that ended above it (an edge whose first row
  // lies above the rows scanned starts at the first of them).
  while (next_ < edges_.size() && edges_[next_].y0 < end) active_.push_back(&edges_[next_++]);
  active_.erase(std::remove_if(active_.begin(), active_.end(), [Y](const Edge* e) { return e->y1 <= Y; }),
                active_.end());
  const std::size_t rows = std::size_t(end - Y);
  bandRow_.assign(rows + 1, 0);
  for (std::size_t r = 0; r < rows; ++r)
    bandRow_[r + 1] = bandRow_[r] + std::size_t(rowCount_[std::size_t(Y - firstRow_) + r]);
  crossings_.resize(bandRow_[rows]);
  // Each row is filled from its first place on; the places are then moved back.
  for (const Edge* e : active_) {
    const long from = std::max(long(e->y0), long(Y)), to = std::min(long(e->y1), long(end));
    for (long y = from; y < to; ++y) {
      const double sy = double(y) + 0.5;
      crossings_[bandRow_[std::size_t(y - Y)]++] = CrossingKey(e->x0 + (sy - e->y0) * e->slope, e->dir);
    }
  }
  for (std::size_t r = rows; r > 0; --r) bandRow_[r] = bandRow_[r - 1];
  bandRow_[0] = 0;
  for (std::size_t r = 0; r < rows; ++r)
    std::sort(crossings_.begin() + std::ptrdiff_t(bandRow_[r]), crossings_.begin() + std::ptrdiff_t(bandRow_[r + 1]));
  return end;
}

void PolygonScanner::Fill(Canvas& C, FillRule Rule, ColorRef Color, const CanvasRect& Bounds) {
  Scan(Rule, Bounds, [&](int y, int x0, int x1) { C.FillRect({x0, y, x1, y + 1}, Color); });
}

void ScanPolygons(PolygonSpan Rings, FillRule Rule, const CanvasRect& Bounds, const SpanSink& Span) {
  PolygonScanner scanner;
  for (const auto& ring : Rings) scanner.AddRing(ring);
  scanner.Scan(Rule, Bounds, Span);
}

void FillPolygons(Canvas& C, PolygonSpan Rings, FillRule Rule, ColorRef Color,
                  const CanvasRect& Bounds) {
  PolygonScanner scanner;
  for (const auto& ring : Rings) scanner.AddRing(ring);
  scanner.Fill(C, Rule, Color, Bounds);
}

std::optional<CanvasRect> PolygonBounds(PolygonSpan Rings) {
  bool any = false;
  CanvasRect r;
  for (const auto& ring : Rings)
    for (const CanvasPoint& p : ring) WidenRect(r, any, p);
  if (!any) return std::nullopt;
  return r;
}

}  // namespace orvel
