// The cut of a compensated contour judged against the wall drawn: the tool centre's path below
// the work's surface, as rs274 moved it, against the wall as a closed chain of lines and arcs
// with the part on one side. Two measures in millimetres: the stock the tool left on the wall
// beyond what a tool of its radius has to leave there (a pocket's sharp inside corners keep what
// no tool of that size reaches), and how deep the tool cut past the wall into the part. An open
// chain is judged as the wall of the part beside it, the chain continued straight beyond its
// ends along their tangents and closed far off round the part's side; only the chain itself is
// to be cut.
//
// The wall is a chain of chords of 0.05 mm, sampled at their ends, and the path one of chords
// of at most 0.05° or 0.0002 mm off its arcs. The centres a tool of radius r may take, whose boundary is the path an
// ideal tool follows, are the free side shrunk by r (the Clipper library's round offset of the
// wall).
#pragma once

#include <clipper.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "Rs274Check.h"
#include "document/PlaneGeometry.h"

namespace orvel::test {

/// One piece of a wall, in the wall's order: a line from a to b, or an arc about c from a to b
/// turning sweep radians (counter-clockwise when positive). Stock is measured on it when cut.
struct WallPiece {
  Point2 a, b;
  bool arc = false;
  Point2 c;
  double sweep = 0;
  bool cut = true;
};

/// A closed wall and the side its part lies on.
struct Wall {
  std::vector<WallPiece> pieces;
  bool partInside = true;  // a boss; false: a hole or pocket, the part around it

  static Wall Circle(Point2 c, double radius, bool partInside) {
    const Point2 p{c.x + radius, c.y};
    return {{{p, p, true, c, 2 * std::numbers::pi}}, partInside};
  }
  static Wall Rectangle(double x1, double y1, double x2, double y2, bool partInside) {
    const Point2 p[4] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
    Wall w{{}, partInside};
    for (int i = 0; i < 4; ++i) w.pieces.push_back({p[i], p[(i + 1) % 4], false, {}, 0});
    return w;
  }
  /// The part beside the open chain (its pieces in travel order, the part on the right of the
  /// travel when partRight): the chain continued straight along its end tangents out to the
  /// circle of radius reach about the middle of the chain's ends, and closed round that circle
  /// on the part's side, the part inside. The chain must lie well within that circle, and its
  /// continuations must not cross it or each other.
  static Wall OpenChain(std::vector<WallPiece> chain, bool partRight, double reach) {
    const auto tangent = [](const WallPiece& w, Point2 p) {
      if (!w.arc) {
        const double d = Distance(w.a, w.b);
        return Point2{(w.b.x - w.a.x) / d, (w.b.y - w.a.y) / d};
      }
      const double d = Distance(w.c, p), k = w.sweep > 0 ? 1 : -1;
      return Point2{-k * (p.y - w.c.y) / d, k * (p.x - w.c.x) / d};
    };
    const Point2 s = chain.front().a, e = chain.back().b;
    const Point2 ts = tangent(chain.front(), s), te = tangent(chain.back(), e);
    const Point2 m{(s.x + e.x) / 2, (s.y + e.y) / 2};
    // Where the line from p along u leaves the circle.
    const auto out = [&](Point2 p, Point2 u) {
      const double b = (p.x - m.x) * u.x + (p.y - m.y) * u.y;
      const double c = (p.x - m.x) * (p.x - m.x) + (p.y - m.y) * (p.y - m.y) - reach * reach;
      const double t = -b + std::sqrt(b * b - c);
      return Point2{p.x + t * u.x, p.y + t * u.y};
    };
    const Point2 before = out(s, {-ts.x, -ts.y}), after = out(e, te);
    Wall w{{}, true};
    w.pieces.push_back({before, s, false, {}, 0, false});
    w.pieces.insert(w.pieces.end(), chain.begin(), chain.end());
    w.pieces.push_back({e, after, false, {}, 0, false});
    // Round the circle the way the part's side of the end's continuation faces.
    const Point2 part = partRight ? Point2{te.y, -te.x} : Point2{-te.y, te.x};
    const bool ccw = (after.x - m.x) * part.y - (after.y - m.y) * part.x > 0;
    const double from = std::atan2(after.y - m.y, after.x - m.x), to = std::atan2(before.y - m.y, before.x - m.x);
    double sweep = std::fmod(ccw ? to - from : from - to, 2 * std::numbers::pi);
    if (sweep <= 0) sweep += 2 * std::numbers::pi;
    w.pieces.push_back({after, before, true, m, ccw ? sweep : -sweep, false});
    return w;
  }
  /// The pieces as a polygon: lines by their ends, arcs by chords that rise at most rise off
  /// them and are no longer than 0.5 mm (the last point left out: it is the first).
  std::vector<Point2> Outline(double rise) const {
    std::vector<Point2> out;
    for (const WallPiece& w : pieces) {
      if (!w.arc) {
        out.push_back(w.a);
        continue;
      }
      const double radius = Distance(w.c, w.a), a0 = std::atan2(w.a.y - w.c.y, w.a.x - w.c.x);
      const double turn = std::min(2 * std::acos(std::max(0.0, 1 - rise / radius)), 0.5 / radius);
      const int n = std::max(2, static_cast<int>(std::ceil(std::fabs(w.sweep) / turn)));
      for (int i = 0; i < n; ++i)
        out.push_back({w.c.x + radius * std::cos(a0 + w.sweep * i / n),
                       w.c.y + radius * std::sin(a0 + w.sweep * i / n)});
    }
    return out;
  }
  /// The pieces' points, every step along lines and arcs, the last left out (it is the first);
  /// with cut, whether each lies on a piece that is cut.
  std::vector<Point2> Points(double step, std::vector<bool>* cut = nullptr) const {
    std::vector<Point2> out;
    for (const WallPiece& w : pieces) {
      const std::size_t before = out.size();
      if (w.arc) {
        const double radius = Distance(w.c, w.a), a0 = std::atan2(w.a.y - w.c.y, w.a.x - w.c.x);
        const int n = std::max(2, static_cast<int>(std::ceil(std::fabs(w.sweep) * radius / step)));
        for (int i = 0; i < n; ++i)
          out.push_back({w.c.x + radius * std::cos(a0 + w.sweep * i / n), w.c.y + radius * std::sin(a0 + w.sweep * i / n)});
      } else {
        const int n = std::max(1, static_cast<int>(std::ceil(Distance(w.a, w.b) / step)));
        for (int i = 0; i < n; ++i) out.push_back({w.a.x + (w.b.x - w.a.x) * i / n, w.a.y + (w.b.y - w.a.y) * i / n});
      }
      if (cut) cut->insert(cut->end(), out.size() - before, w.cut);
    }
    return out;
  }
};

namespace wallcheck {

using Segment = std::pair<Point2, Point2>;

inline double SquaredSegmentDistance(const Segment& s, Point2 p) {
  const double dx = s.second.x - s.first.x, dy = s.second.y - s.first.y, len2 = dx * dx + dy * dy;
  const double u = len2 > 0 ? std::clamp(((p.x - s.first.x) * dx + (p.y - s.first.y) * dy) / len2, 0.0, 1.0) : 0;
  const double ex = p.x - s.first.x - u * dx, ey = p.y - s.first.y - u * dy;
  return ex * ex + ey * ey;
}

inline double Side(Point2 a, Point2 b, Point2 p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); }

/// The least squared distance between two segments (0 where they cross).
inline double SquaredSegmentsDistance(const Segment& s, const Segment& t) {
  const double d1 = Side(s.first, s.second, t.first), d2 = Side(s.first, s.second, t.second);
  const double d3 = Side(t.first, t.second, s.first), d4 = Side(t.first, t.second, s.second);
  if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return 0;
  return std::min({SquaredSegmentDistance(s, t.first), SquaredSegmentDistance(s, t.second),
                   SquaredSegmentDistance(t, s.first), SquaredSegmentDistance(t, s.second)});
}

/// Segments filed by the cells their boxes cover (1 mm unless told: about half the reach of
/// the questions asked suits), for nearest-distance questions.
class SegmentGrid {
 public:
  explicit SegmentGrid(std::vector<Segment> segments, double cell = 1) : segments_(std::move(segments)), cell_(cell) {
    if (segments_.empty()) return;
    minX_ = maxX_ = segments_[0].first.x;
    minY_ = maxY_ = segments_[0].first.y;
    for (const auto& [a, b] : segments_) {
      minX_ = std::min({minX_, a.x, b.x});
      maxX_ = std::max({maxX_, a.x, b.x});
      minY_ = std::min({minY_, a.y, b.y});
      maxY_ = std::max({maxY_, a.y, b.y});
    }
    columns_ = Column(maxX_) + 1;
    rows_ = Row(maxY_) + 1;
    cells_.resize(static_cast<std::size_t>(columns_ * rows_));
    bands_.resize(static_cast<std::size_t>(rows_));
    for (std::size_t i = 0; i < segments_.size(); ++i) {
      const auto& [a, b] = segments_[i];
      for (long y = Row(std::min(a.y, b.y)); y <= Row(std::max(a.y, b.y)); ++y) {
        bands_[static_cast<std::size_t>(y)].push_back(i);
        for (long x = Column(std::min(a.x, b.x)); x <= Column(std::max(a.x, b.x)); ++x)
          cells_[static_cast<std::size_t>(y * columns_ + x)].push_back(i);
      }
    }
  }
  /// The distance from p to the nearest segment, or reach when none lies nearer than that.
  double Nearest(Point2 p, double reach) const {
    return std::sqrt(Search(p.x - reach, p.x + reach, p.y - reach, p.y + reach, reach * reach,
                            [&](const Segment& s) { return SquaredSegmentDistance(s, p); }));
  }
  /// The same from a segment.
  double Nearest(const Segment& t, double reach) const {
    return std::sqrt(Search(std::min(t.first.x, t.second.x) - reach, std::max(t.first.x, t.second.x) + reach,
                            std::min(t.first.y, t.second.y) - reach, std::max(t.first.y, t.second.y) + reach,
                            reach * reach, [&](const Segment& s) { return SquaredSegmentsDistance(s, t); }));
  }
  /// Whether p lies inside the closed chains of the segments (crossings of a ray to +x).
  bool Inside(Point2 p) const {
    bool inside = false;
    if (segments_.empty() || p.y < minY_ || p.y > maxY_) return false;
    for (std::size_t i : bands_[static_cast<std::size_t>(Row(p.y))]) {
      const auto& [a, b] = segments_[i];
      if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y)) inside = !inside;
    }
    return inside;
  }

 private:
  template <typename Measure>
  double Search(double x0, double x1, double y0, double y1, double best, const Measure& measure) const {
    if (segments_.empty() || x1 < minX_ || x0 > maxX_ || y1 < minY_ || y0 > maxY_) return best;
    for (long y = Row(std::max(y0, minY_)); y <= Row(std::min(y1, maxY_)); ++y)
      for (long x = Column(std::max(x0, minX_)); x <= Column(std::min(x1, maxX_)); ++x)
        for (std::size_t i : cells_[static_cast<std::size_t>(y * columns_ + x)]) best = std::min(best, measure(segments_[i]));
    return best;
  }
  long Column(double x) const { return static_cast<long>(std::floor((x - minX_) / cell_)); }
  long Row(double y) const { return static_cast<long>(std::floor((y - minY_) / cell_)); }
  std::vector<Segment> segments_;
  double cell_;
  double minX_ = 0, maxX_ = 0, minY_ = 0, maxY_ = 0;
  long columns_ = 0, rows_ = 0;
  std::vector<std::vector<std::size_t>> cells_;
  std::vector<std::vector<std::size_t>> bands_;  // by the rows they cross, for Inside
};

inline std::vector<Segment> Closed(const std::vector<Point2>& points) {
  std::vector<Segment> out;
  for (std::size_t i = 0; i < points.size(); ++i) out.push_back({points[i], points[(i + 1) % points.size()]});
  return out;
}

/// The tool centre's path below the surface: lines, arcs as chords of at most 0.05°; moves
/// start at the program zero, as rs274's do.
inline std::vector<Segment> CentrePath(const std::vector<nccheck::Move>& moves) {
  std::vector<Segment> path;
  double x = 0, y = 0, z = 1e9;
  for (const nccheck::Move& m : moves) {
    if (z < 0 && m.z < 0) {
      Point2 from{x, y};
      if (m.kind >= 2) {
        const double r = std::hypot(x - m.cx, y - m.cy), a0 = std::atan2(y - m.cy, x - m.cx);
        const double sweep = nccheck::ArcSweep(x, y, m) * (m.kind == 3 ? 1 : -1);
        // The end as rs274 gives it; the radius there may differ by a hair from the start's.
        const double r1 = std::hypot(m.x - m.cx, m.y - m.cy);
        // Chords of at most 0.05° or rising 0.0002 mm off the arc, whichever are longer.
        const double rise = std::max(r, r1) > 0 ? 2 * std::acos(std::max(0.0, 1 - 0.0002 / std::max(r, r1))) : 1;
        const double chord = std::max(std::numbers::pi / 3600, rise);
        const int n = 1 + static_cast<int>(std::fabs(sweep) / chord);
        for (int i = 1; i < n; ++i) {
          const double t = static_cast<double>(i) / n, rr = r + (r1 - r) * t;
          const Point2 to{m.cx + rr * std::cos(a0 + sweep * t), m.cy + rr * std::sin(a0 + sweep * t)};
          path.push_back({from, to});
          from = to;
        }
      }
      path.push_back({from, {m.x, m.y}});
    }
    x = m.x;
    y = m.y;
    z = m.z;
  }
  return path;
}

/// The loops that bound the centres a tool of radius r may take on the wall's free side.
inline ClipperLib::Paths IdealLoops(const Wall& wall, const std::vector<Point2>& polygon, double r) {
  constexpr double kScale = 1e6;
  ClipperLib::Path path;
  for (const Point2& p : polygon)
    path.push_back({static_cast<ClipperLib::cInt>(std::llround(p.x * kScale)),
                    static_cast<ClipperLib::cInt>(std::llround(p.y * kScale))});
  ClipperLib::ClipperOffset offset;
  offset.ArcTolerance = 0.0002 * kScale;
  offset.AddPath(path, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
  ClipperLib::Paths out;
  // A positive delta grows a lone outline whichever way it runs: a boss's centres lie outside
  // it grown by r, a pocket's inside it shrunk.
  offset.Execute(out, (wall.partInside ? r : -r) * kScale);
  return out;
}

/// The boundary of the centres a tool of radius r may take on the wall's free side.
inline std::vector<Segment> IdealPath(const Wall& wall, const std::vector<Point2>& polygon, double r) {
  constexpr double kScale = 1e6;
  std::vector<Segment> segments;
  for (const ClipperLib::Path& p : IdealLoops(wall, polygon, r)) {
    std::vector<Point2> points;
    for (const ClipperLib::IntPoint& q : p) points.push_back({q.X / kScale, q.Y / kScale});
    const std::vector<Segment> s = Closed(points);
    segments.insert(segments.end(), s.begin(), s.end());
  }
  return segments;
}

}  // namespace wallcheck

/// How a cut met its wall (mm): the stock left beyond what a tool of its radius must leave,
/// and the depth cut past the wall into the part (0 when the tool stayed out of it).
struct WallCut {
  double stock = 0;
  double past = 0;
};

/// A wall made ready to judge the cuts of a tool of radius r along it: its points, the ideal
/// tool's centres, both filed for nearest-distance questions about a tool radius wide.
class WallJudge {
 public:
  WallJudge(const Wall& wall, double r)
      : wall_(wall), r_(r), polygon_(wall.Points(0.05, &measured_)), cell_(std::max(1.0, r / 2)),
        walls_(wallcheck::Closed(wall.Outline(0.0002)), cell_),
        ideal_(wallcheck::IdealPath(wall, wall.Outline(0.0002), r), cell_) {}

  /// The cut of the tool along the moves. Stock above 1 mm is given as 1; a path with nothing
  /// below the surface leaves the wall whole (stock 1).
  WallCut Judge(const std::vector<nccheck::Move>& moves) const {
    using namespace wallcheck;
    const std::vector<Segment> path = CentrePath(moves);
    const SegmentGrid cut(path, cell_);
    WallCut result;
    if (path.empty()) result.stock = 1;
    for (std::size_t i = 0; i < polygon_.size(); ++i) {
      if (!measured_[i]) continue;
      const Point2 p = polygon_[i];
      // How near an ideal tool's centre comes to p: a tool radius, more where it cannot reach.
      const double must = ideal_.Nearest(p, r_ + 5);
      if (must >= r_ + 5) continue;  // deep in a corner
      result.stock = std::max(result.stock, cut.Nearest(p, must + 1) - must);
    }
    for (const Segment& s : path) {
      // Off the wall a segment lies on one side of it, that of its middle.
      const double d = walls_.Nearest(s, r_ + 1);
      const Point2 middle{(s.first.x + s.second.x) / 2, (s.first.y + s.second.y) / 2};
      const bool inPart = d > 0 && walls_.Inside(middle) == wall_.partInside;
      result.past = std::max(result.past, inPart ? r_ + d : r_ - d);
    }
    return result;
  }
  /// The boundary of the centres an ideal tool may take.
  const wallcheck::SegmentGrid& Ideal() const { return ideal_; }
  const Wall& wall() const { return wall_; }

 private:
  Wall wall_;
  double r_;
  std::vector<bool> measured_;
  std::vector<Point2> polygon_;
  double cell_;
  wallcheck::SegmentGrid walls_, ideal_;
};

/// The cut of the tool of radius r along the moves against the wall (WallJudge::Judge).
inline WallCut JudgeWallCut(const std::vector<nccheck::Move>& moves, const Wall& wall, double r) {
  return WallJudge(wall, r).Judge(moves);
}

}  // namespace orvel::test
