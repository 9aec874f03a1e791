// Rounding, joining, simplification, encoding and layout of generated glyphs.
#include "GlyphPoints.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace orvel::strokefont {

namespace {

struct GridXY {
  int x = 0;
  int y = 0;
  friend bool operator==(const GridXY&, const GridXY&) = default;
};
using GridLine = std::vector<GridXY>;

double DistanceToSegment(const GlyphXY& p, const GlyphXY& a, const GlyphXY& b) {
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

void DouglasPeucker(const GlyphPolyline& in, std::size_t first, std::size_t last, double tol,
                    std::vector<bool>& keep) {
  if (last <= first + 1) return;
  double worst = -1.0;
  std::size_t at = first;
  for (std::size_t i = first + 1; i < last; ++i) {
    const double d = DistanceToSegment(in[i], in[first], in[last]);
    if (d > worst) {
      worst = d;
      at = i;
    }
  }
  if (worst > tol) {
    keep[at] = true;
    DouglasPeucker(in, first, at, tol, keep);
    DouglasPeucker(in, at, last, tol, keep);
  }
}

GlyphPolyline Simplify(const GlyphPolyline& in, double tol) {
  if (tol <= 0.0 || in.size() < 3) return in;
  std::vector<bool> keep(in.size(), false);
  keep.front() = keep.back() = true;
  DouglasPeucker(in, 0, in.size() - 1, tol, keep);
  GlyphPolyline out;
  for (std::size_t i = 0; i < in.size(); ++i) {
    if (keep[i]) out.push_back(in[i]);
  }
  return out;
}

int ToGrid(double v) {
  return std::clamp(static_cast<int>(std::lround(v)), 0, kStrokeGlyphMaxCoord);
}

GridLine Round(const GlyphPolyline& in) {
  GridLine out;
  for (const auto& p : in) {
    const GridXY g{ToGrid(p.x), ToGrid(p.y)};
    if (out.empty() || !(out.back() == g)) out.push_back(g);
  }
  return out;
}

std::vector<StrokePoint> Join(const std::vector<GridLine>& lines) {
  std::vector<StrokePoint> points;
  for (GridLine line : lines) {
    if (line.size() < 2) continue;
    if (!points.empty()) {
      const GridXY end{points.back().x, points.back().y};
      if (line.back() == end && !(line.front() == end)) std::reverse(line.begin(), line.end());
    }
    const bool continues = !points.empty() && points.back().x == line.front().x &&
                           points.back().y == line.front().y;
    if (!continues) points.push_back({line.front().x, line.front().y, true, false});
    for (std::size_t i = 1; i < line.size(); ++i) points.push_back({line[i].x, line[i].y, false, false});
  }
  return points;
}

}  // namespace

std::vector<StrokePoint> BuildGlyphPoints(const std::vector<GlyphPolyline>& lines, double minTolerance,
                                          int maxPoints) {
  double tol = minTolerance;
  for (int round = 0; round < 200; ++round) {
    std::vector<GridLine> grid;
    for (const auto& l : lines) grid.push_back(Round(Simplify(l, tol)));
    auto points = Join(grid);
    if (static_cast<int>(points.size()) <= maxPoints) return points;
    tol = tol <= 0.0 ? 0.5 : tol + 0.5;
  }
  // Still too many points: keep whole strokes while they fit, so the limit always holds.
  std::vector<GridLine> grid;
  for (const auto& l : lines) grid.push_back(Round(Simplify(l, tol)));
  std::vector<GridLine> kept;
  for (const auto& g : grid) {
    kept.push_back(g);
    if (static_cast<int>(Join(kept).size()) > maxPoints) kept.pop_back();
  }
  return Join(kept);
}

std::vector<std::uint8_t> EncodeGlyph(const std::vector<StrokePoint>& points) {
  if (points.empty()) return {0x80, 0x80};
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const bool last = i + 1 == points.size();
    bytes.push_back(static_cast<std::uint8_t>((points[i].x & 0x7F) | (last ? 0x80 : 0)));
    bytes.push_back(static_cast<std::uint8_t>((points[i].y & 0x7F) | (points[i].penUp ? 0x80 : 0)));
  }
  return bytes;
}

std::optional<GlyphLayout> LayOutGlyphs(const std::vector<std::vector<std::uint8_t>>& glyphs,
                                        const std::map<std::size_t, std::uint32_t>& givenPins) {
  // The blank glyph always opens the data: the entries of codes without a glyph hold 0.
  std::map<std::size_t, std::uint32_t> pins = givenPins;
  if (pins.try_emplace(0, 0).first->second != 0) return std::nullopt;
  GlyphLayout out;
  out.offsets.assign(glyphs.size(), 0);
  std::vector<std::size_t> waiting;
  auto place = [&](std::size_t g) {
    out.offsets[g] = static_cast<std::uint32_t>(out.data.size());
    out.data.insert(out.data.end(), glyphs[g].begin(), glyphs[g].end());
  };
  // Places the waiting glyphs that end at or before limit, in their order.
  auto placeWaiting = [&](std::size_t limit) {
    std::erase_if(waiting, [&](std::size_t w) {
      if (out.data.size() + glyphs[w].size() > limit) return false;
      place(w);
      return true;
    });
  };
  for (std::size_t g = 0; g < glyphs.size(); ++g) {
    if (const auto pin = pins.find(g); pin != pins.end()) {
      const std::size_t offset = pin->second;
      if (offset % 2 != 0 || out.data.size() > offset) return std::nullopt;
      placeWaiting(offset);
      while (out.data.size() < offset) out.data.insert(out.data.end(), {0x80, 0x80});
      if (out.data.size() != offset) return std::nullopt;
      place(g);
      continue;
    }
    const auto next = pins.upper_bound(g);
    if (next == pins.end()) {
      placeWaiting(SIZE_MAX);
      place(g);
    } else if (out.data.size() + glyphs[g].size() <= next->second) {
      place(g);
    } else {
      waiting.push_back(g);
    }
  }
  placeWaiting(SIZE_MAX);
  return out;
}

}  // namespace orvel::strokefont
