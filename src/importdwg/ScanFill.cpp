// Span filling of polygon sets.
#include "importdwg/ScanFill.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvel {

namespace {
// Crossings a band of rows gathers before it is scanned.
constexpr long kBandCrossings = 1L << 16;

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
  edges_.clear();
  any_ = false;
}

void PolygonScanner::AddRing(std::span<const CanvasPoint> Ring) {
  const std::size_t n = Ring.size();
  for (std::size_t i = 0; i < n; ++i) {
    const CanvasPoint& p = Ring[i];
    WidenRect(box_, any_, p);
    if (n < 2) continue;
    const CanvasPoint& q = Ring[i + 1 < n ? i + 1 : 0];
    if (p.y == q.y) continue;
    const CanvasPoint& lo = p.y < q.y ? p : q;
    const CanvasPoint& hi = p.y < q.y ? q : p;
    edges_.push_back({double(lo.x), double(lo.y), double(hi.y),
                      double(hi.x - lo.x) / double(hi.y - lo.y), q.y > p.y ? 1 : -1});
  }
}

void PolygonScanner::SortEdges() {
  // Edges start on whole rows within the box: counted into their rows when the box is not much
  // taller than there are edges, which is the case for the many small sets of glyphs.
  const long rows = long(box_.bottom) - long(box_.top);
  if (rows > 4 * long(edges_.size()) + 64) {
    std::sort(edges_.begin(), edges_.end(), [](const Edge& a, const Edge& b) { return a.y0 < b.y0; });
    return;
  }
  firstOfRow_.assign(std::size_t(rows) + 1, 0);
  for (const Edge& e : edges_) ++firstOfRow_[std::size_t(long(e.y0) - box_.top) + 1];
  for (std::size_t r = 1; r < firstOfRow_.size(); ++r) firstOfRow_[r] += firstOfRow_[r - 1];
  sorted_.resize(edges_.size());
  for (const Edge& e : edges_) sorted_[firstOfRow_[std::size_t(long(e.y0) - box_.top)]++] = e;
  edges_.swap(sorted_);
}

bool PolygonScanner::PrepareRows(const CanvasRect& Bounds, int& Y0, int& Y1) {
  if (!any_) return false;
  Y0 = std::max(box_.top, Bounds.top);
  Y1 = std::min(box_.bottom, Bounds.bottom);
  if (Y0 >= Y1) return false;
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
