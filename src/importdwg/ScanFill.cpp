// Span filling of polygon sets.
#include "importdwg/ScanFill.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvel {

namespace {
// The coordinate after V, saturating at the largest integer.
int Next(int V) { return V < std::numeric_limits<int>::max() ? V + 1 : V; }

// Widens the box R (exclusive right and bottom) by the pixel P; Any tells whether R holds one.
void Widen(CanvasRect& R, bool& Any, const CanvasPoint& P) {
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
    Widen(box_, any_, p);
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

void PolygonScanner::Scan(FillRule Rule, const CanvasRect& Bounds, const SpanSink& Span) {
  if (!any_) return;
  const int y0 = std::max(box_.top, Bounds.top), y1 = std::min(box_.bottom, Bounds.bottom);
  if (y0 >= y1) return;
  // Edges by their first row; each row only looks at the edges that span it. Crossings that
  // tie in x bound empty spans, so neither sort needs to be stable.
  SortEdges();
  active_.clear();
  std::size_t next = 0;
  for (int y = y0; y < y1; ++y) {
    const double sy = y + 0.5;
    while (next < edges_.size() && edges_[next].y0 <= sy) active_.push_back(&edges_[next++]);
    active_.erase(std::remove_if(active_.begin(), active_.end(), [sy](const Edge* e) { return e->y1 <= sy; }),
                  active_.end());
    if (active_.empty()) {
      if (next == edges_.size()) break;
      continue;
    }
    crossings_.clear();
    for (const Edge* e : active_) crossings_.push_back({e->x0 + (sy - e->y0) * e->slope, e->dir});
    std::sort(crossings_.begin(), crossings_.end(),
              [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
    int winding = 0;
    for (std::size_t i = 0; i + 1 < crossings_.size(); ++i) {
      winding += Rule == FillRule::EvenOdd ? 1 : crossings_[i].dir;
      const bool inside = Rule == FillRule::EvenOdd ? (winding & 1) != 0 : winding != 0;
      if (!inside) continue;
      int a = int(std::ceil(crossings_[i].x - 0.5)), b = int(std::ceil(crossings_[i + 1].x - 0.5));
      a = std::max(a, Bounds.left);
      b = std::min(b, Bounds.right);
      if (a < b) Span(y, a, b);
    }
  }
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
    for (const CanvasPoint& p : ring) Widen(r, any, p);
  if (!any) return std::nullopt;
  return r;
}

}  // namespace orvel
