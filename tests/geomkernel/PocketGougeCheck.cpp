// Clipper-based sweep of toolpaths for the no-gouging check (see PocketGougeCheck.h).
#include "PocketGougeCheck.h"

#include <gtest/gtest.h>

#include <clipper.hpp>
#include <cmath>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "geomkernel/curves/GeoCurve.h"

namespace orvel::test {

namespace pocket_gouge_check {

using ClipperLib::cInt;
using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;

// Clipper works on integers: one unit is 1e-7 mm.
constexpr double kScale = 1e7;
// Chord error of the polygonised curves, well inside the check's slack.
constexpr double kChordError = 1e-5;

IntPoint ToInt(const GeoPoint& p) {
  return IntPoint(static_cast<cInt>(std::llround(p.x * kScale)),
                  static_cast<cInt>(std::llround(p.y * kScale)));
}

void AppendPoint(Path* path, const GeoPoint& p) {
  IntPoint q = ToInt(p);
  if (path->empty() || path->back() != q) path->push_back(q);
}

// The edge's points in travel order (the first point left out when `skipFirst`), arcs as chords
// within the chord error.
void AppendEdge(Path* path, const GeoEdge* e, bool skipFirst, double chordError = kChordError) {
  const GeoCurve* c = e->curve;
  if (!c) return;
  int n = 2;
  if (c->kind == kCurveArc) {
    double r = ArcCurveRadius(c);
    double sweep = std::fabs(ArcCurveSweep(c));
    if (r > 0) {
      double step = 2 * std::acos(std::max(-1.0, 1 - chordError / r));
      n = std::max(2, static_cast<int>(std::ceil(sweep / step)) + 1);
    }
  } else if (c->kind != kCurveLine) {
    n = 64;
  }
  for (int i = skipFirst ? 1 : 0; i < n; ++i) {
    double f = static_cast<double>(i) / (n - 1);
    if (e->sense < 0) f = 1 - f;
    CurveParam p{c->start.t + f * (c->end.t - c->start.t), 0};
    GeoPoint pt;
    if (CurveEvalPoint(c, p, &pt)) AppendPoint(path, pt);
  }
}

Path LoopPath(const GeoLoop* loop, double chordError = kChordError) {
  Path path;
  bool first = true;
  for (GeoListNode* n = ListFirst(loop->edges); n; n = ListNext(n)) {
    AppendEdge(&path, NodeEdge(n), !first, chordError);
    first = false;
  }
  return path;
}

Paths PocketPolygons(const GeoList* regions, double chordError = kChordError) {
  Paths out;
  for (GeoListNode* r = ListFirst(regions); r; r = ListNext(r))
    for (GeoListNode* l = ListFirst(NodeRegion(r)->loops); l; l = ListNext(l))
      out.push_back(LoopPath(NodeLoop(l), chordError));
  // Union with the non-zero rule fixes orientation quirks; outer loops are ccw, islands cw.
  ClipperLib::Clipper c;
  c.AddPaths(out, ClipperLib::ptSubject, true);
  Paths solution;
  c.Execute(ClipperLib::ctUnion, solution, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  return solution;
}

// Arc tolerance of the swept discs: their polygons lie inside the true discs by at most this.
constexpr double kSweepArcError = 1e-5;
// The uncut share is only reported, so its sweep may be coarse.
constexpr double kReportArcError = 2e-3;
constexpr double kReportSpacing = 0.2;
// Points per piece of a move in the sweep check.
constexpr size_t kSweepChunk = 16;

Paths Offset(const Paths& in, double delta, ClipperLib::EndType end, double arcError = kChordError) {
  ClipperLib::ClipperOffset off;
  off.ArcTolerance = arcError * kScale;
  off.AddPaths(in, ClipperLib::jtRound, end);
  Paths out;
  off.Execute(out, delta * kScale);
  return out;
}

double AreaOf(const Paths& p) {
  double a = 0;
  for (const Path& q : p) a += ClipperLib::Area(q);
  return a / (kScale * kScale);
}

Paths Clip(const Paths& subject, const Paths& clip, ClipperLib::ClipType type) {
  ClipperLib::Clipper c;
  c.AddPaths(subject, ClipperLib::ptSubject, true);
  c.AddPaths(clip, ClipperLib::ptClip, true);
  Paths out;
  c.Execute(type, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  return out;
}

double PathLength(const Path& p) {
  double len = 0;
  for (size_t i = 1; i < p.size(); ++i)
    len += std::hypot(double(p[i].X - p[i - 1].X), double(p[i].Y - p[i - 1].Y));
  return len / kScale;
}

// Slack of the coverage check in mm: the boundary distance a sampled point must keep beyond the
// tool radius, and the reach a move may miss it by; and the chord error of its moves, well
// inside the slack.
constexpr double kCoverageSlack = 1e-3;
constexpr double kCoverageChordError = 1e-4;
// The stock beside a wall a sweep with the wall band leaves unasked: a strip this wide along the
// edge of what the tool can reach (mm).
constexpr double kWallBandSlack = 0.005;
// The reported worst distance of an uncovered point is searched no farther than this many radii.
constexpr double kWorstReach = 8;

// Line pieces (each no longer than a cell) in a uniform grid of cells over a box, for the
// distance from a point to the nearest piece.
class PieceGrid {
 public:
  PieceGrid(double x0, double y0, double x1, double y1, double cell)
      : x0_(x0),
        y0_(y0),
        cell_(cell),
        nx_(std::max(1, static_cast<int>(std::ceil((x1 - x0) / cell)) + 1)),
        ny_(std::max(1, static_cast<int>(std::ceil((y1 - y0) / cell)) + 1)),
        cells_(static_cast<size_t>(nx_) * static_cast<size_t>(ny_)) {}

  void Add(const Path& path, bool closed) {
    for (size_t i = 0; i < path.size(); ++i) {
      if (!closed && i + 1 == path.size() && path.size() > 1) break;
      const IntPoint& a = path[i];
      const IntPoint& b = path[(i + 1) % path.size()];
      AddLine(a.X / kScale, a.Y / kScale, b.X / kScale, b.Y / kScale);
    }
  }

  /// Whether some piece lies within `reach`.
  bool Any(double x, double y, double reach) const {
    const int i0 = Column(x - reach), i1 = Column(x + reach), j0 = Row(y - reach),
              j1 = Row(y + reach);
    for (int j = j0; j <= j1; ++j)
      for (int i = i0; i <= i1; ++i)
        for (int k : cells_[Index(i, j)])
          if (Distance2(pieces_[static_cast<size_t>(k)], x, y) <= reach * reach) return true;
    return false;
  }

  /// The least distance from the segment a-b to a piece, searched within `reach`; above
  /// `reach` when none is that near.
  double NearestToSegment(double ax, double ay, double bx, double by, double reach) const {
    double best = (reach * 2 + 1) * (reach * 2 + 1);
    const int i0 = Column(std::min(ax, bx) - reach), i1 = Column(std::max(ax, bx) + reach);
    const int j0 = Row(std::min(ay, by) - reach), j1 = Row(std::max(ay, by) + reach);
    const Piece s{ax, ay, bx, by};
    for (int j = j0; j <= j1; ++j)
      for (int i = i0; i <= i1; ++i)
        for (int k : cells_[Index(i, j)])
          best = std::min(best, Between2(pieces_[static_cast<size_t>(k)], s));
    return std::sqrt(best);
  }

  /// The distance to the nearest piece, searched within `reach`; above `reach` when none is.
  double Nearest(double x, double y, double reach) const {
    double best = (reach * 2 + 1) * (reach * 2 + 1);
    const int i0 = Column(x - reach), i1 = Column(x + reach), j0 = Row(y - reach),
              j1 = Row(y + reach);
    for (int j = j0; j <= j1; ++j)
      for (int i = i0; i <= i1; ++i)
        for (int k : cells_[Index(i, j)])
          best = std::min(best, Distance2(pieces_[static_cast<size_t>(k)], x, y));
    return std::sqrt(best);
  }

 private:
  struct Piece {
    double ax, ay, bx, by;
  };

  void AddLine(double ax, double ay, double bx, double by) {
    const int n = std::max(1, static_cast<int>(std::ceil(std::hypot(bx - ax, by - ay) / cell_)));
    for (int k = 0; k < n; ++k) {
      const double f0 = static_cast<double>(k) / n, f1 = static_cast<double>(k + 1) / n;
      const Piece p{ax + f0 * (bx - ax), ay + f0 * (by - ay), ax + f1 * (bx - ax),
                    ay + f1 * (by - ay)};
      const int index = static_cast<int>(pieces_.size());
      pieces_.push_back(p);
      for (int j = Row(std::min(p.ay, p.by)); j <= Row(std::max(p.ay, p.by)); ++j)
        for (int i = Column(std::min(p.ax, p.bx)); i <= Column(std::max(p.ax, p.bx)); ++i)
          cells_[Index(i, j)].push_back(index);
    }
  }

  // The squared distance between two pieces: 0 where they cross, else that of an end to the
  // other.
  static double Between2(const Piece& p, const Piece& q) {
    auto side = [](const Piece& s, double x, double y) {
      return (s.bx - s.ax) * (y - s.ay) - (s.by - s.ay) * (x - s.ax);
    };
    const double a = side(p, q.ax, q.ay), b = side(p, q.bx, q.by), c = side(q, p.ax, p.ay),
                 d = side(q, p.bx, p.by);
    if (((a < 0 && b > 0) || (a > 0 && b < 0)) && ((c < 0 && d > 0) || (c > 0 && d < 0))) return 0;
    return std::min({Distance2(p, q.ax, q.ay), Distance2(p, q.bx, q.by), Distance2(q, p.ax, p.ay),
                     Distance2(q, p.bx, p.by)});
  }

  static double Distance2(const Piece& p, double x, double y) {
    const double dx = p.bx - p.ax, dy = p.by - p.ay, len2 = dx * dx + dy * dy;
    double f = len2 > 0 ? ((x - p.ax) * dx + (y - p.ay) * dy) / len2 : 0;
    f = std::clamp(f, 0.0, 1.0);
    const double ex = p.ax + f * dx - x, ey = p.ay + f * dy - y;
    return ex * ex + ey * ey;
  }

  int Column(double x) const {
    return std::clamp(static_cast<int>(std::floor((x - x0_) / cell_)), 0, nx_ - 1);
  }
  int Row(double y) const {
    return std::clamp(static_cast<int>(std::floor((y - y0_) / cell_)), 0, ny_ - 1);
  }
  size_t Index(int i, int j) const {
    return static_cast<size_t>(j) * static_cast<size_t>(nx_) + static_cast<size_t>(i);
  }

  double x0_, y0_, cell_;
  int nx_, ny_;
  std::vector<std::vector<int>> cells_;
  std::vector<Piece> pieces_;
};

// The cutting moves as open centre lines; a plunge or entry is a one-point line.
Paths CuttingMoves(const Toolpath* path, double chordError = kChordError) {
  Paths moves;
  for (GeoListNode* n = ListFirst(path->elements); n; n = ListNext(n)) {
    const ToolpathElement* e = NodeElement(n);
    Path p;
    if (e->kind == ToolpathLoop) {
      p = LoopPath(static_cast<const GeoLoop*>(e->data), chordError);
    } else if (e->kind == ToolpathFeed) {
      auto* d = static_cast<const ToolpathPairData*>(e->data);
      if (d->hasA) AppendPoint(&p, d->a);
      AppendPoint(&p, d->b);
    } else if (e->kind == ToolpathPlunge || e->kind == ToolpathEntry) {
      auto* d = static_cast<const ToolpathPointData*>(e->data);
      if (d->hasPoint) AppendPoint(&p, d->point);
    }
    if (!p.empty()) moves.push_back(p);
  }
  return moves;
}

ClipperLib::IntRect BoundsOf(const Paths& paths) {
  ClipperLib::Clipper c;
  c.AddPaths(paths, ClipperLib::ptSubject, true);
  return c.GetBounds();
}

// The length of cutting centre line outside the pocket shrunk by the tool radius.
GougeReport WithCentreLine(GougeReport rep, const Paths& pocket, const Paths& moves,
                           double toolRadius) {
  Paths centre = Offset(pocket, -toolRadius + kGougeTolerance, ClipperLib::etClosedPolygon);
  ClipperLib::Clipper c;
  c.AddPaths(moves, ClipperLib::ptSubject, false);
  c.AddPaths(centre, ClipperLib::ptClip, true);
  ClipperLib::PolyTree tree;
  c.Execute(ClipperLib::ctDifference, tree, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  Paths outside;
  ClipperLib::OpenPathsFromPolyTree(tree, outside);
  for (const Path& p : outside) rep.centreOutside += PathLength(p);
  return rep;
}

}  // namespace pocket_gouge_check

std::string CoverageReport::Describe() const {
  char buf[256];
  std::snprintf(buf, sizeof buf,
                "sampled %d, uncovered %d, worst %.4f mm, first uncovered (%.4f, %.4f)", sampled,
                uncovered, worst, firstUncovered.x, firstUncovered.y);
  return buf;
}

CoverageReport CheckCoverage(const GeoList* pocketRegions, const Toolpath* path, double toolRadius,
                             double spacing, bool withWallBand) {
  using namespace pocket_gouge_check;
  CoverageReport rep;
  const Paths pocket = PocketPolygons(pocketRegions, kCoverageChordError);
  if (pocket.empty() || !(spacing > 0) || !(toolRadius > 0)) return rep;
  cInt xmin = pocket[0][0].X, xmax = xmin, ymin = pocket[0][0].Y, ymax = ymin;
  for (const Path& p : pocket)
    for (const IntPoint& q : p) {
      xmin = std::min(xmin, q.X);
      xmax = std::max(xmax, q.X);
      ymin = std::min(ymin, q.Y);
      ymax = std::max(ymax, q.Y);
    }
  const double x0 = xmin / kScale, x1 = xmax / kScale, y0 = ymin / kScale, y1 = ymax / kScale;
  const double cell = toolRadius;
  PieceGrid walls(x0, y0, x1, y1, cell), passes(x0, y0, x1, y1, cell), centre(x0, y0, x1, y1, cell);
  for (const Path& p : pocket) walls.Add(p, true);
  // The boundary of where the tool centre may go: a point near a wall is asked about when it
  // lies within the tool radius of it (less the slack of a gouge).
  if (withWallBand)
    for (const Path& p :
         Offset(pocket, -toolRadius, ClipperLib::etClosedPolygon, kCoverageChordError))
      centre.Add(p, true);
  for (const Path& m : CuttingMoves(path, kCoverageChordError)) passes.Add(m, false);
  // Rows of the grid: the pocket's crossings of each row (the union has no overlaps, so inside
  // is between the first and second crossing, the third and fourth ...).
  const int rows = static_cast<int>(std::floor((y1 - y0) / spacing));
  std::vector<std::vector<double>> crossings(static_cast<size_t>(std::max(rows, 0)));
  for (const Path& p : pocket)
    for (size_t i = 0; i < p.size(); ++i) {
      const double ax = p[i].X / kScale, ay = p[i].Y / kScale;
      const double bx = p[(i + 1) % p.size()].X / kScale, by = p[(i + 1) % p.size()].Y / kScale;
      if (ay == by) continue;
      const double lo = std::min(ay, by), hi = std::max(ay, by);
      for (int j = std::max(0, static_cast<int>(std::ceil((lo - y0) / spacing - 0.5))); j < rows;
           ++j) {
        const double y = y0 + (j + 0.5) * spacing;
        if (y >= hi) break;
        if (y < lo) continue;
        crossings[static_cast<size_t>(j)].push_back(ax + (y - ay) * (bx - ax) / (by - ay));
      }
    }
  const double keep = toolRadius + kCoverageSlack, reach = toolRadius + kCoverageSlack;
  for (int j = 0; j < rows; ++j) {
    std::vector<double>& xs = crossings[static_cast<size_t>(j)];
    std::sort(xs.begin(), xs.end());
    const double y = y0 + (j + 0.5) * spacing;
    for (size_t k = 0; k + 1 < xs.size(); k += 2) {
      for (double x = x0 + (std::ceil((xs[k] - x0) / spacing - 0.5) + 0.5) * spacing; x < xs[k + 1];
           x += spacing) {
        if (walls.Any(x, y, keep) &&
            !(withWallBand && centre.Any(x, y, toolRadius - kWallBandSlack)))
          continue;
        ++rep.sampled;
        if (passes.Any(x, y, reach)) continue;
        if (rep.uncovered++ == 0) rep.firstUncovered = {x, y};
        rep.worst = std::max(rep.worst, std::min(passes.Nearest(x, y, kWorstReach * toolRadius),
                                                 kWorstReach * toolRadius));
      }
    }
  }
  return rep;
}

std::string ClearanceReport::Describe() const {
  char buf[160];
  std::snprintf(buf, sizeof buf,
                "moves %d, %d starting outside, least clearance %.5f mm, %d pieces too near", moves,
                startingOutside, leastClearance, tooNear);
  return buf;
}

ClearanceReport CheckClearance(const GeoList* pocketRegions, const Toolpath* path,
                               double toolRadius) {
  using namespace pocket_gouge_check;
  ClearanceReport rep;
  const Paths pocket = PocketPolygons(pocketRegions, kCoverageChordError);
  const Paths moves = CuttingMoves(path, kCoverageChordError);
  if (pocket.empty()) return rep;
  const ClipperLib::IntRect all = BoundsOf(pocket);
  const double reach = toolRadius;
  PieceGrid walls(all.left / kScale, all.top / kScale, all.right / kScale, all.bottom / kScale,
                  toolRadius);
  std::vector<ClipperLib::IntRect> boxes;
  for (const Path& p : pocket) {
    walls.Add(p, true);
    boxes.push_back(BoundsOf(Paths{p}));
  }
  rep.leastClearance = reach;
  for (const Path& m : moves) {
    ++rep.moves;
    // Inside the union's paths an odd number of times (the outline, not an island).
    int around = 0;
    for (size_t k = 0; k < pocket.size(); ++k) {
      const ClipperLib::IntRect& b = boxes[k];
      if (m[0].X < b.left || m[0].X > b.right || m[0].Y < b.top || m[0].Y > b.bottom) continue;
      around += ClipperLib::PointInPolygon(m[0], pocket[k]) != 0;
    }
    rep.startingOutside += around % 2 == 0;
    for (size_t i = 0; i < m.size(); ++i) {
      const IntPoint& a = m[i];
      const IntPoint& b = m[std::min(i + 1, m.size() - 1)];
      const double d =
          walls.NearestToSegment(a.X / kScale, a.Y / kScale, b.X / kScale, b.Y / kScale, reach);
      rep.leastClearance = std::min(rep.leastClearance, d);
      rep.tooNear += d < toolRadius - kCoverageSlack;
      if (i + 2 >= m.size()) break;
    }
  }
  return rep;
}

std::string GougeReport::Describe() const {
  char buf[256];
  std::snprintf(buf, sizeof buf,
                "moves %d, length %.3f mm, outside %.3g mm^2, centre outside %.3g mm, uncut %.2f%%",
                cuttingMoves, pathLength, outsideArea, centreOutside, uncutShare * 100);
  return buf;
}

GougeReport CheckNoGouge(const GeoList* pocketRegions, const Toolpath* path, double toolRadius,
                         bool withUncutShare) {
  using namespace pocket_gouge_check;
  GougeReport rep;
  const Paths moves = CuttingMoves(path);
  for (const Path& p : moves) {
    ++rep.cuttingMoves;
    rep.pathLength += PathLength(p);
  }
  Paths pocket = PocketPolygons(pocketRegions);
  Paths pocketSlack = Offset(pocket, kGougeTolerance, ClipperLib::etClosedPolygon);
  // Each piece is clipped against the pocket's paths whose boxes meet its sweep's box: a closed
  // path winds around no point outside its box, so the others change nothing there, and a
  // pocket of a thousand islands is not walked for every piece.
  std::vector<ClipperLib::IntRect> boxes;
  for (const Path& p : pocketSlack) boxes.push_back(BoundsOf(Paths{p}));
  // Short pieces of each move, one at a time: the sweep of a long zigzag overlaps itself so
  // often that one offset of it (or a union of everything) would be far too slow.
  for (const Path& m : moves) {
    for (size_t i = 0; i < m.size(); i += kSweepChunk - 1) {
      Path piece(m.begin() + static_cast<long>(i),
                 m.begin() + static_cast<long>(std::min(m.size(), i + kSweepChunk)));
      Paths swept = Offset(Paths{piece}, toolRadius, ClipperLib::etOpenRound, kSweepArcError);
      const ClipperLib::IntRect near = BoundsOf(swept);
      Paths local;
      for (size_t k = 0; k < pocketSlack.size(); ++k)
        if (boxes[k].left <= near.right && near.left <= boxes[k].right &&
            boxes[k].top <= near.bottom && near.top <= boxes[k].bottom)
          local.push_back(pocketSlack[k]);
      rep.outsideArea += AreaOf(Clip(swept, local, ClipperLib::ctDifference));
      if (m.size() == 1) break;
    }
  }
  if (!withUncutShare) return WithCentreLine(rep, pocket, moves, toolRadius);
  // The uncut share is only reported: a thinned path is close enough.
  Paths thin;
  for (const Path& m : moves) {
    Path t;
    for (const IntPoint& q : m)
      if (t.empty() || std::hypot(double(q.X - t.back().X), double(q.Y - t.back().Y)) > kReportSpacing * kScale)
        t.push_back(q);
    if (t.back() != m.back()) t.push_back(m.back());
    thin.push_back(t);
  }
  Paths swept = Offset(thin, toolRadius, ClipperLib::etOpenRound, kReportArcError);
  double pocketArea = AreaOf(pocket);
  double uncut = AreaOf(Clip(pocket, swept, ClipperLib::ctDifference));
  rep.uncutShare = pocketArea > 0 ? uncut / pocketArea : 0;
  return WithCentreLine(rep, pocket, moves, toolRadius);
}

void ExpectNoGouge(const GeoList* pocketRegions, const Toolpath* path, double toolRadius,
                   const std::string& label, bool withUncutShare) {
  GougeReport rep = CheckNoGouge(pocketRegions, path, toolRadius, withUncutShare);
  std::printf("[gouge] %s: %s\n", label.c_str(), rep.Describe().c_str());
  EXPECT_GT(rep.cuttingMoves, 0) << label;
  // Polygonised sweeps and boundaries differ from the true ones by far less than this.
  EXPECT_LT(rep.outsideArea, 1e-6) << label << ": " << rep.Describe();
  EXPECT_LT(rep.centreOutside, 1e-6) << label << ": " << rep.Describe();
}

}  // namespace orvel::test
