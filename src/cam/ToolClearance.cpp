// Whether the tool keeps off the whole contour.
#include "cam/ToolClearance.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "document/DocumentTolerance.h"

namespace orvel {
// The helpers have a namespace of their own: the build may join this file with others.
namespace tool_clearance {
namespace {

/// Points this near (mm) are one: a piece between them is left out.
constexpr double kSamePoint = 1e-9;

Point2 Minus(Point2 a, Point2 b) { return {a.x - b.x, a.y - b.y}; }
Point2 Plus(Point2 p, Point2 v, double k) { return {p.x + k * v.x, p.y + k * v.y}; }
double Dot(Point2 a, Point2 b) { return a.x * b.x + a.y * b.y; }
double Cross(Point2 a, Point2 b) { return a.x * b.y - a.y * b.x; }
Point2 Unit(Point2 v) {
  const double d = std::hypot(v.x, v.y);
  return d > 0 ? Point2{v.x / d, v.y / d} : Point2{0, 0};
}
Point2 Polar(double angle) { return {std::cos(angle), std::sin(angle)}; }
double AngleOf(Point2 c, Point2 p) { return std::atan2(p.y - c.y, p.x - c.x); }

Point2 TangentAt(const CompElement& e, Point2 p) {
  if (!e.arc) return Unit(Minus(e.b, e.a));
  const Point2 radial = Unit(Minus(p, e.centre));
  return e.ccw ? Point2{-radial.y, radial.x} : Point2{radial.y, -radial.x};
}
bool ToolInside(const CompElement& e, bool toolLeft) { return e.arc && e.ccw == toolLeft; }

/// The point of e's offset by r at the fraction u of e from its travel start.
Point2 OffsetAt(const CompElement& e, double u, double r, bool toolLeft) {
  if (!e.arc) {
    const Point2 p = Plus(e.a, Minus(e.b, e.a), u), t = TangentAt(e, e.a);
    return Plus(p, toolLeft ? Point2{-t.y, t.x} : Point2{t.y, -t.x}, r);
  }
  const double angle = AngleOf(e.centre, e.a) + (e.ccw ? 1 : -1) * u * e.sweep;
  return Plus(e.centre, Polar(angle), ToolInside(e, toolLeft) ? e.radius - r : e.radius + r);
}

/// e's offset from fraction u0 to u1.
CompElement OffsetPiece(const CompElement& e, double u0, double u1, double r, bool toolLeft) {
  CompElement piece = e;
  piece.a = OffsetAt(e, u0, r, toolLeft);
  piece.b = OffsetAt(e, u1, r, toolLeft);
  if (e.arc) {
    piece.radius = ToolInside(e, toolLeft) ? e.radius - r : e.radius + r;
    piece.sweep = (u1 - u0) * e.sweep;
  }
  return piece;
}

CompElement LinePiece(Point2 a, Point2 b) { return CompElement{false, a, b, {}, 0, false, 0}; }

/// The counter-clockwise start angle of an arc.
double SpanStart(const CompElement& e) { return AngleOf(e.centre, e.ccw ? e.a : e.b); }
bool InSpan(const CompElement& e, double angle) {
  if (e.sweep >= kTwoPi - 1e-12) return true;
  double d = std::fmod(angle - SpanStart(e), kTwoPi);
  if (d < 0) d += kTwoPi;
  return d <= e.sweep + 1e-12;
}

double PointDistance(const CompElement& e, Point2 p) {
  if (!e.arc) return PointSegmentDistance(e.a, e.b, p);
  const double d = Distance(p, e.centre);
  if (d < kSamePoint) return e.radius;
  if (InSpan(e, AngleOf(e.centre, p))) return std::fabs(d - e.radius);
  return std::min(Distance(p, e.a), Distance(p, e.b));
}

bool SegmentsCross(const CompElement& e, const CompElement& f) {
  const Point2 u = Minus(e.b, e.a), v = Minus(f.b, f.a);
  const double d1 = Cross(u, Minus(f.a, e.a)), d2 = Cross(u, Minus(f.b, e.a));
  const double d3 = Cross(v, Minus(e.a, f.a)), d4 = Cross(v, Minus(e.b, f.a));
  return ((d1 > 0) != (d2 > 0) || d1 == 0 || d2 == 0) && ((d3 > 0) != (d4 > 0) || d3 == 0 || d4 == 0) &&
         !(d1 == 0 && d2 == 0);  // collinear pieces are judged by their ends
}

/// Whether the line e crosses the arc f.
bool LineCrossesArc(const CompElement& e, const CompElement& f) {
  const Point2 d = Minus(e.b, e.a), w = Minus(e.a, f.centre);
  const double a = Dot(d, d);
  if (a == 0) return false;
  const double b = Dot(d, w), c = Dot(w, w) - f.radius * f.radius, disc = b * b - a * c;
  if (disc < 0) return false;
  const double root = std::sqrt(disc);
  for (const double t : {(-b - root) / a, (-b + root) / a})
    if (t >= 0 && t <= 1 && InSpan(f, AngleOf(f.centre, Plus(e.a, d, t)))) return true;
  return false;
}

bool ArcsCross(const CompElement& e, const CompElement& f) {
  const double d = Distance(e.centre, f.centre);
  if (d < kSamePoint || d > e.radius + f.radius || d < std::fabs(e.radius - f.radius)) return false;
  const double along = (d * d + e.radius * e.radius - f.radius * f.radius) / (2 * d);
  const double h = std::sqrt(std::max(0.0, e.radius * e.radius - along * along));
  const Point2 u = Unit(Minus(f.centre, e.centre)), mid = Plus(e.centre, u, along), n{-u.y, u.x};
  for (const double k : {h, -h}) {
    const Point2 p = Plus(mid, n, k);
    if (InSpan(e, AngleOf(e.centre, p)) && InSpan(f, AngleOf(f.centre, p))) return true;
  }
  return false;
}

/// A box round an element.
struct Box {
  double x0, y0, x1, y1;
};
Box BoxOf(const CompElement& e) {
  Box box{std::min(e.a.x, e.b.x), std::min(e.a.y, e.b.y), std::max(e.a.x, e.b.x), std::max(e.a.y, e.b.y)};
  if (!e.arc) return box;
  for (int q = 0; q < 4; ++q) {
    const double angle = q * std::numbers::pi / 2;
    if (!InSpan(e, angle)) continue;
    const Point2 p = Plus(e.centre, Polar(angle), e.radius);
    box = {std::min(box.x0, p.x), std::min(box.y0, p.y), std::max(box.x1, p.x), std::max(box.y1, p.y)};
  }
  return box;
}

/// The wall's elements in a grid of square cells, each cell listing the elements whose box
/// meets it.
class WallGrid {
 public:
  explicit WallGrid(std::span<const CompElement> wall) : boxes_(wall.size()) {
    for (std::size_t i = 0; i < wall.size(); ++i) {
      boxes_[i] = BoxOf(wall[i]);
      all_ = i == 0 ? boxes_[i]
                    : Box{std::min(all_.x0, boxes_[i].x0), std::min(all_.y0, boxes_[i].y0),
                          std::max(all_.x1, boxes_[i].x1), std::max(all_.y1, boxes_[i].y1)};
    }
    // About as many cells as elements.
    const double w = all_.x1 - all_.x0, h = all_.y1 - all_.y0;
    cell_ = std::max({std::sqrt(std::max(w * h, 1e-12) / static_cast<double>(std::max<std::size_t>(wall.size(), 1))),
                      std::max(w, h) / 1024, 1e-6});
    columns_ = static_cast<int>(w / cell_) + 1;
    rows_ = static_cast<int>(h / cell_) + 1;
    cells_.resize(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_));
    for (std::size_t i = 0; i < wall.size(); ++i)
      Visit(boxes_[i], [&](std::vector<std::size_t>& cell) { cell.push_back(i); });
    seen_.assign(wall.size(), 0);
  }

  /// Calls f with every element whose box lies within reach of box, each once.
  template <typename F>
  void Near(const Box& box, double reach, F&& f) {
    ++stamp_;
    const Box grown{box.x0 - reach, box.y0 - reach, box.x1 + reach, box.y1 + reach};
    Visit(grown, [&](std::vector<std::size_t>& cell) {
      for (const std::size_t i : cell) {
        if (seen_[i] == stamp_) continue;
        seen_[i] = stamp_;
        const Box& b = boxes_[i];
        if (b.x0 <= grown.x1 && b.x1 >= grown.x0 && b.y0 <= grown.y1 && b.y1 >= grown.y0) f(i);
      }
    });
  }

 private:
  template <typename F>
  void Visit(const Box& box, F&& f) {
    if (box.x1 < all_.x0 || box.x0 > all_.x1 || box.y1 < all_.y0 || box.y0 > all_.y1) return;
    const auto column = [&](double x) { return std::clamp(static_cast<int>((x - all_.x0) / cell_), 0, columns_ - 1); };
    const auto row = [&](double y) { return std::clamp(static_cast<int>((y - all_.y0) / cell_), 0, rows_ - 1); };
    for (int j = row(box.y0); j <= row(box.y1); ++j)
      for (int i = column(box.x0); i <= column(box.x1); ++i)
        f(cells_[static_cast<std::size_t>(j) * static_cast<std::size_t>(columns_) + static_cast<std::size_t>(i)]);
  }

  std::vector<Box> boxes_;
  Box all_{0, 0, 0, 0};
  double cell_ = 1;
  int columns_ = 1, rows_ = 1;
  std::vector<std::vector<std::size_t>> cells_;
  std::vector<unsigned> seen_;
  unsigned stamp_ = 0;
};

}  // namespace
}  // namespace tool_clearance

std::optional<std::vector<ToolPiece>> CompensatedToolPath(std::span<const CompElement> elements, bool closed,
                                                          double r, bool toolLeft, double tangentTurn) {
  using namespace tool_clearance;
  const CompFollow follow = FollowCompensated(elements, closed, r, toolLeft, tangentTurn);
  if (follow.unfollowed) return std::nullopt;
  const std::size_t n = elements.size();
  std::vector<ToolPiece> path;
  // How the join before each element turns: a near-tangent one is entered from the last offset's
  // end, a convex one gets the arc round its corner (after the element before).
  std::vector<bool> tangentBefore(n, false);
  std::vector<std::optional<CompElement>> cornerAfter(n);
  for (std::size_t i = 0; i + (closed ? 0 : 1) < n && n > 1; ++i) {
    const std::size_t j = (i + 1) % n;
    const CompElement &e = elements[i], &f = elements[j];
    const Point2 t1 = TangentAt(e, e.b), t2 = TangentAt(f, f.a);
    const double turn = std::atan2(Cross(t1, t2), Dot(t1, t2));
    const bool towardsTool = toolLeft ? turn > 0 : turn < 0;
    if (std::fabs(turn) < tangentTurn) {
      tangentBefore[j] = true;
    } else if (!towardsTool) {
      const Point2 from = OffsetAt(e, follow.touched[i].second, r, toolLeft),
                   to = OffsetAt(f, follow.touched[j].first, r, toolLeft);
      CompElement corner{true, from, to, e.b, r, turn > 0, std::fabs(turn)};
      cornerAfter[i] = corner;
    }
  }
  const auto tangentAfter = [&](std::size_t i) -> std::optional<std::size_t> {
    const std::size_t j = (i + 1) % n;
    if (tangentBefore[j] && (closed || i + 1 < n)) return j;
    return std::nullopt;
  };
  for (std::size_t i = 0; i < n; ++i) {
    const CompElement& e = elements[i];
    const auto [u0, u1] = follow.touched[i];
    if (tangentBefore[i]) {
      const std::size_t before = (i + n - 1) % n;
      const Point2 from = OffsetAt(elements[before], follow.touched[before].second, r, toolLeft);
      if (!e.arc) {
        path.push_back({LinePiece(from, OffsetAt(e, u1, r, toolLeft)), i, before, tangentAfter(i)});
      } else {
        // The control's arc starts off its radius and reaches it by its end: the offset
        // widened to start there, its start judged where it is.
        CompElement piece = OffsetPiece(e, u0, u1, r, toolLeft);
        const double shift = std::remainder(AngleOf(e.centre, from) - AngleOf(e.centre, piece.a), kTwoPi);
        piece.sweep = std::clamp(piece.sweep - (e.ccw ? shift : -shift), 0.0, kTwoPi);
        piece.a = from;
        path.push_back({piece, i, before, tangentAfter(i)});
      }
    } else {
      path.push_back({OffsetPiece(e, u0, u1, r, toolLeft), i, std::nullopt, tangentAfter(i)});
    }
    if (cornerAfter[i] && Distance(cornerAfter[i]->a, cornerAfter[i]->b) > kSamePoint)
      path.push_back({*cornerAfter[i], i, std::nullopt, std::nullopt});
  }
  return path;
}

std::optional<std::vector<ToolPiece>> ClosedOffsetToolPath(std::span<const CompElement> wall, double r,
                                                            bool toolLeft, double tangentTurn) {
  std::vector<std::size_t> kept(wall.size());
  for (std::size_t i = 0; i < kept.size(); ++i) kept[i] = i;
  while (kept.size() >= 2) {
    std::vector<CompElement> elements;
    for (const std::size_t i : kept) elements.push_back(wall[i]);
    const CompFollow follow = FollowCompensated(elements, true, r, toolLeft, tangentTurn);
    if (follow.unfollowed) {
      kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(*follow.unfollowed));
      continue;
    }
    std::optional<std::vector<ToolPiece>> path = CompensatedToolPath(elements, true, r, toolLeft, tangentTurn);
    if (!path) return std::nullopt;
    for (ToolPiece& piece : *path) {
      piece.element = kept[piece.element];
      if (piece.tangentFrom) piece.tangentFrom = kept[*piece.tangentFrom];
      if (piece.tangentTo) piece.tangentTo = kept[*piece.tangentTo];
    }
    return path;
  }
  return std::nullopt;
}

double ElementDistance(const CompElement& e, const CompElement& f) {
  using namespace tool_clearance;
  if (!e.arc && !f.arc && SegmentsCross(e, f)) return 0;
  if (!e.arc && f.arc && LineCrossesArc(e, f)) return 0;
  if (e.arc && !f.arc && LineCrossesArc(f, e)) return 0;
  if (e.arc && f.arc && ArcsCross(e, f)) return 0;
  double best = std::min({PointDistance(f, e.a), PointDistance(f, e.b), PointDistance(e, f.a), PointDistance(e, f.b)});
  // Where the two are nearest inside both, the line joining them is square to both.
  const auto lineArc = [&](const CompElement& line, const CompElement& arc) {
    const Point2 t = Unit(Minus(line.b, line.a)), n{-t.y, t.x};
    for (const double k : {1.0, -1.0}) {
      const Point2 p = Plus(arc.centre, n, k * arc.radius);
      if (InSpan(arc, AngleOf(arc.centre, p))) best = std::min(best, PointDistance(line, p));
    }
  };
  if (!e.arc && f.arc) lineArc(e, f);
  if (e.arc && !f.arc) lineArc(f, e);
  if (e.arc && f.arc && Distance(e.centre, f.centre) > kSamePoint) {
    const Point2 u = Unit(Minus(f.centre, e.centre));
    for (const double k : {1.0, -1.0}) {
      const Point2 p = Plus(e.centre, u, k * e.radius), q = Plus(f.centre, u, k * f.radius);
      if (InSpan(e, AngleOf(e.centre, p))) best = std::min(best, PointDistance(f, p));
      if (InSpan(f, AngleOf(f.centre, q))) best = std::min(best, PointDistance(e, q));
    }
  }
  return best;
}

std::optional<std::size_t> FirstInterference(std::span<const ToolPiece> path, std::span<const CompElement> wall,
                                             std::size_t wallFirst, bool closedWall, double r) {
  using namespace tool_clearance;
  if (wall.empty()) return std::nullopt;
  const std::size_t n = wall.size();
  // A closed wall starts and ends inside one element: its last and first are the two parts of it.
  const auto same = [&](std::size_t i, std::size_t j) {
    return i == j || (closedWall && n > 1 && ((i == 0 && j == n - 1) || (i == n - 1 && j == 0)));
  };
  // Whether the wall's elements i and j meet, directly or across a short element.
  const auto step = [&](std::size_t i, int by) -> std::optional<std::size_t> {
    if (!closedWall && ((by < 0 && i == 0) || (by > 0 && i + 1 == n))) return std::nullopt;
    return (i + (by > 0 ? 1 : n - 1)) % n;
  };
  const auto joined = [&](std::size_t i, std::size_t j) {
    if (same(i, j)) return true;
    for (const int by : {-1, 1}) {
      const std::optional<std::size_t> next = step(i, by);
      if (!next) continue;
      if (same(*next, j)) return true;
      const CompElement& e = wall[*next];
      const double length = e.arc ? e.sweep * e.radius : Distance(e.a, e.b);
      const std::optional<std::size_t> after = step(*next, by);
      if (length < kShortElement && after && same(*after, j)) return true;
    }
    return false;
  };
  WallGrid grid(wall);
  for (std::size_t k = 0; k < path.size(); ++k) {
    const ToolPiece& piece = path[k];
    const bool follows = piece.ofWall && piece.element >= wallFirst && piece.element < wallFirst + n;
    bool hit = false;
    grid.Near(BoxOf(piece.path), r, [&](std::size_t i) {
      if (hit) return;
      // A path of its own (no element's offset) is judged on its rounded words alone.
      double margin = piece.ofWall ? kToolClearanceMargin : kJoinedElementMargin;
      if (follows && joined(piece.element - wallFirst, i)) margin = kJoinedElementMargin;
      const auto at = [&](std::size_t e) { return e >= wallFirst && e < wallFirst + n && same(e - wallFirst, i); };
      for (const std::optional<std::size_t>& t : {piece.tangentFrom, piece.tangentTo})
        if (piece.ofWall && t && (at(piece.element) || at(*t))) margin = kTangentJoinDepth;
      hit = ElementDistance(piece.path, wall[i]) < r - margin;
    });
    if (hit) return k;
  }
  return std::nullopt;
}

std::vector<ToolPiece> PlainToolPath(std::span<const CompElement> elements) {
  std::vector<ToolPiece> path;
  for (std::size_t i = 0; i < elements.size(); ++i) path.push_back({elements[i], i, std::nullopt, std::nullopt, false});
  return path;
}

}  // namespace orvel
