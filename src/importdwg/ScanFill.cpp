// Span filling of polygon sets.
#include "importdwg/ScanFill.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvel {

namespace {
// The coordinate after V, saturating at the largest integer.
int Next(int V) { return V < std::numeric_limits<int>::max() ? V + 1 : V; }

struct Crossing {
  double x;
  int dir;
};
}  // namespace

void ScanPolygons(PolygonSpan Rings, FillRule Rule, const CanvasRect& Bounds,
                  const std::function<void(int, int, int)>& Span) {
  const std::optional<CanvasRect> box = PolygonBounds(Rings);
  if (!box) return;
  const int y0 = std::max(box->top, Bounds.top), y1 = std::min(box->bottom, Bounds.bottom);
  if (y0 >= y1) return;
  // Edges by their first row; each row only looks at the edges that span it.
  struct Edge {
    double x0, y0, y1, slope;
    int dir;
  };
  std::vector<Edge> edges;
  for (const auto& ring : Rings) {
    const std::size_t n = ring.size();
    for (std::size_t i = 0; n > 1 && i < n; ++i) {
      const CanvasPoint& p = ring[i];
      const CanvasPoint& q = ring[(i + 1) % n];
      if (p.y == q.y) continue;
      const CanvasPoint& lo = p.y < q.y ? p : q;
      const CanvasPoint& hi = p.y < q.y ? q : p;
      edges.push_back({double(lo.x), double(lo.y), double(hi.y),
                       double(hi.x - lo.x) / double(hi.y - lo.y), q.y > p.y ? 1 : -1});
    }
  }
  std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.y0 < b.y0; });
  std::vector<const Edge*> active;
  std::vector<Crossing> xs;
  std::size_t next = 0;
  for (int y = y0; y < y1; ++y) {
    const double sy = y + 0.5;
    while (next < edges.size() && edges[next].y0 <= sy) active.push_back(&edges[next++]);
    active.erase(std::remove_if(active.begin(), active.end(), [sy](const Edge* e) { return e->y1 <= sy; }),
                 active.end());
    xs.clear();
    for (const Edge* e : active)
      if (sy >= e->y0) xs.push_back({e->x0 + (sy - e->y0) * e->slope, e->dir});
    std::sort(xs.begin(), xs.end(), [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
    int winding = 0;
    for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
      winding += Rule == FillRule::EvenOdd ? 1 : xs[i].dir;
      const bool inside = Rule == FillRule::EvenOdd ? (winding & 1) != 0 : winding != 0;
      if (!inside) continue;
      int a = int(std::ceil(xs[i].x - 0.5)), b = int(std::ceil(xs[i + 1].x - 0.5));
      a = std::max(a, Bounds.left);
      b = std::min(b, Bounds.right);
      if (a < b) Span(y, a, b);
    }
  }
}

void FillPolygons(Canvas& C, PolygonSpan Rings, FillRule Rule, ColorRef Color,
                  const CanvasRect& Bounds) {
  ScanPolygons(Rings, Rule, Bounds,
               [&](int y, int x0, int x1) { C.FillRect({x0, y, x1, y + 1}, Color); });
}

std::optional<CanvasRect> PolygonBounds(PolygonSpan Rings) {
  bool any = false;
  CanvasRect r;
  for (const auto& ring : Rings)
    for (const CanvasPoint& p : ring) {
      if (!any) {
        r = {p.x, p.y, Next(p.x), Next(p.y)};
        any = true;
      }
      r.left = std::min(r.left, p.x);
      r.top = std::min(r.top, p.y);
      r.right = std::max(r.right, Next(p.x));
      r.bottom = std::max(r.bottom, Next(p.y));
    }
  if (!any) return std::nullopt;
  return r;
}

}  // namespace orvel
