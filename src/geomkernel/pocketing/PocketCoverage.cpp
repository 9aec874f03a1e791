// The coverage and clearance checks of pocketing and the clean-up moves (see PocketCoverage.h).
#include "geomkernel/pocketing/PocketCoverage.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "geomkernel/curves/CurveConstruct.h"
#include "geomkernel/curves/GeoCurve.h"
#include "geomkernel/loops/LoopQueries.h"
#include "geomkernel/loops/RegionRayIndex.h"
#include "geomkernel/numerics/BoxTree.h"
#include "geomkernel/numerics/GeoTolerance.h"
#include "geomkernel/pocketing/PocketSupport.h"

namespace orvel {

namespace {

constexpr double kPi = 3.141592653589793;
// Rounds of clean-up moves before a pocket that is still not covered fails.
constexpr int kCleanupRounds = 4;
// Uncovered cells one round of clean-up takes on at most.
constexpr size_t kCleanupCells = 1 << 20;
// Half the diagonal of a square of side 1, rounded up.
constexpr double kHalfDiagonal = 0.70711;
// Longest step of the clearance walk, and the shortest (where a move runs along an edge): a
// piece of a move between two points inside the regions can leave them by half of it at most.
constexpr double kClearanceReach = 5;
constexpr double kClearanceStep = 0.02;
constexpr double kClearanceNear = 0.1;
// How far from a boundary a cutting move may run and still count as running along it (mm).
constexpr double kBoundarySlack = 0.001;
// How far a clean-up pass along a wall may cut a short arc as its chord (mm).
constexpr double kChordSlack = 1e-4;

// One cutting move: a straight move from a to b (a point when a is b), or an arc from a to b
// through m about c, of radius r, turning `sweep` from a (a whole circle when `full`).
struct Move {
  GeoPoint a, b;
  bool arc, full;
  GeoPoint c, m;
  double r, sweep;
};

double Distance2(const GeoPoint& a, const GeoPoint& b) {
  return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
}

// The squared distance from p to the move, and its nearest point of the move. The chord through
// a and b parts the circle in two: the arc is the part on m's side, so the foot of p on the
// circle lies on the arc when it lies on that side, and otherwise an end is nearest.
double MoveNearest(const Move& m, const GeoPoint& p, GeoPoint* nearest) {
  if (!m.arc) {
    const double dx = m.b.x - m.a.x, dy = m.b.y - m.a.y, len2 = dx * dx + dy * dy;
    const double f =
        len2 > 0 ? std::clamp(((p.x - m.a.x) * dx + (p.y - m.a.y) * dy) / len2, 0.0, 1.0) : 0;
    *nearest = GeoPoint{m.a.x + f * dx, m.a.y + f * dy};
    return Distance2(*nearest, p);
  }
  const double dx = p.x - m.c.x, dy = p.y - m.c.y, len = std::hypot(dx, dy);
  if (len > 0) {
    const GeoPoint q{m.c.x + m.r * dx / len, m.c.y + m.r * dy / len};
    const double ux = m.b.x - m.a.x, uy = m.b.y - m.a.y;
    const double sq = ux * (q.y - m.a.y) - uy * (q.x - m.a.x),
                 sm = ux * (m.m.y - m.a.y) - uy * (m.m.x - m.a.x);
    if (m.full || (sq >= 0) == (sm >= 0)) {
      *nearest = q;
      return (len - m.r) * (len - m.r);
    }
  }
  *nearest = Distance2(m.a, p) <= Distance2(m.b, p) ? m.a : m.b;
  return Distance2(*nearest, p);
}

double MoveLength(const Move& m) {
  return m.arc ? std::fabs(m.sweep) * m.r : std::sqrt(Distance2(m.a, m.b));
}

// The point a share f (0 to 1) of the way along the move.
GeoPoint MovePoint(const Move& m, double f) {
  if (!m.arc) return GeoPoint{m.a.x + f * (m.b.x - m.a.x), m.a.y + f * (m.b.y - m.a.y)};
  const double t = std::atan2(m.a.y - m.c.y, m.a.x - m.c.x) + f * m.sweep;
  return GeoPoint{m.c.x + m.r * std::cos(t), m.c.y + m.r * std::sin(t)};
}

// The travel of a line or arc curve from its start to its end; false for another kind.
bool MoveOfCurve(const GeoCurve* c, Move* out) {
  Move m{{0, 0}, {0, 0}, false, false, {0, 0}, {0, 0}, 0, 0};
  double bulge = 0;
  if (!c || !CurveSpan(c, &m.a, &m.b, &bulge)) return false;
  const double ux = m.b.x - m.a.x, uy = m.b.y - m.a.y;
  auto angle = [&](const GeoPoint& p) { return std::atan2(p.y - m.c.y, p.x - m.c.x); };
  if (c->kind != kCurveArc) {
    // A line: the segment.
  } else if (Distance2(m.a, m.b) > GeoTolerance * GeoTolerance && std::isfinite(bulge) &&
             std::fabs(bulge) > GeoResolution) {
    // From the chord and the bulge: the arc's middle lies bulge x half the chord to the right
    // of the chord's middle, the centre (1 - bulge^2) / (4 bulge) of the chord to its left.
    const GeoPoint mid{(m.a.x + m.b.x) / 2, (m.a.y + m.b.y) / 2};
    const double k = (1 - bulge * bulge) / (4 * bulge);
    m.arc = true;
    m.m = GeoPoint{mid.x + bulge / 2 * uy, mid.y - bulge / 2 * ux};
    m.c = GeoPoint{mid.x - k * uy, mid.y + k * ux};
    m.r = std::hypot(ux, uy) * (1 + bulge * bulge) / (4 * std::fabs(bulge));
    // The turn from a to b that passes m.
    auto ccw = [](double t) { return t < 0 ? t + 2 * kPi : t; };
    const double a = angle(m.a), tb = ccw(std::remainder(angle(m.b) - a, 2 * kPi)),
                 tm = ccw(std::remainder(angle(m.m) - a, 2 * kPi));
    m.sweep = tm <= tb ? tb : tb - 2 * kPi;
  } else {
    // Ends that meet: a whole circle, or an arc too short to tell from its ends.
    double start = 0, sweep = 0;
    int direction = 0;
    if (GetArcData(c, &m.c, &m.r, &start, &sweep, &direction) && direction != 0 && sweep > kPi) {
      m.arc = m.full = true;
      m.sweep = direction > 0 ? 2 * kPi : -2 * kPi;
    }
  }
  *out = m;
  return true;
}

// Where the tool stands as the program follows the path: at the point of a plunge or an entry,
// above the end of a rapid (the next cut starts there), at the end of a feed.
struct ToolPlace {
  GeoPoint at{0, 0};
  bool placed = false;

  void Set(const GeoPoint& p) {
    at = p;
    placed = true;
  }
  void Follow(const ToolpathElement* e) {
    if (e->kind == ToolpathPlunge || e->kind == ToolpathEntry) {
      const auto* d = static_cast<const ToolpathPointData*>(e->data);
      if (d->hasPoint) Set(d->point);
    } else if (e->kind == ToolpathRapid || e->kind == ToolpathFeed) {
      const auto* d = static_cast<const ToolpathPairData*>(e->data);
      at = d->b;
      placed = d->hasB != 0;
    }
  }
};

// Lines and arcs (cutting moves, or the edges of regions) in a box tree, for the distance from a
// point to the nearest of them.
class MoveSet {
 public:
  /// The cutting moves of the path as the tool makes them: loop edges, feeds, plunge and entry
  /// points, and a straight move wherever a cut starts away from where the last one ended (the
  /// tool goes there straight, at depth).
  static MoveSet OfPath(const Toolpath* path) {
    MoveSet s;
    ToolPlace tool;
    for (GeoListNode* n = ListFirst(path ? path->elements : nullptr); n; n = ListNext(n)) {
      const ToolpathElement* e = NodeElement(n);
      if (e->kind == ToolpathLoop) {
        for (GeoListNode* k = ListFirst(static_cast<const GeoLoop*>(e->data)->edges); k;
             k = ListNext(k)) {
          GeoPoint a, b;
          if (EdgeStartPoint(NodeEdge(k), &a)) {
            if (tool.placed && !PointsCoincide(tool.at, a)) s.AddSegment(tool.at, a);
            tool.Set(a);
          }
          s.AddCurve(NodeEdge(k)->curve);
          if (EdgeEndPoint(NodeEdge(k), &b)) tool.Set(b);
        }
        continue;
      }
      if (e->kind == ToolpathFeed) {
        const auto* d = static_cast<const ToolpathPairData*>(e->data);
        s.AddSegment(tool.placed ? tool.at : (d->hasA ? d->a : d->b), d->b);
      } else if (e->kind == ToolpathPlunge || e->kind == ToolpathEntry) {
        const auto* d = static_cast<const ToolpathPointData*>(e->data);
        if (d->hasPoint) s.AddSegment(d->point, d->point);
      }
      tool.Follow(e);
    }
    s.tree_ = BoxTree(s.boxes_);
    return s;
  }

  /// The edges of every loop of the regions (of the one region when `region` is given).
  static MoveSet OfRegions(const GeoList* regions, const GeoRegion* region = nullptr) {
    MoveSet s;
    for (GeoListNode* r = ListFirst(regions); r || region; r = r ? ListNext(r) : nullptr) {
      const GeoRegion* g = region ? region : NodeRegion(r);
      for (GeoListNode* l = ListFirst(g->loops); l; l = ListNext(l))
        for (GeoListNode* e = ListFirst(NodeLoop(l)->edges); e; e = ListNext(e))
          s.AddCurve(NodeEdge(e)->curve);
      if (region) break;
    }
    s.tree_ = BoxTree(s.boxes_);
    return s;
  }

  /// Whether every curve could be measured (lines and arcs).
  bool complete() const { return complete_; }
  const std::vector<Move>& moves() const { return moves_; }

  /// The distance from p to the nearest move within `bound`; above `bound` when none is (then
  /// the nearest point is not set).
  double Nearest(const GeoPoint& p, double bound, GeoPoint* nearest = nullptr) const {
    double best2 = (2 * bound + 1) * (2 * bound + 1);
    tree_.Query(GeoBox{p.x - bound, p.y - bound, p.x + bound, p.y + bound}, [&](int i) {
      GeoPoint q;
      const double d2 = MoveNearest(moves_[static_cast<size_t>(i)], p, &q);
      if (d2 < best2) {
        best2 = d2;
        if (nearest) *nearest = q;
      }
    });
    return std::sqrt(best2);
  }

  /// Adds a straight move (a point when a is b); the tree is not updated.
  void AddSegment(const GeoPoint& a, const GeoPoint& b) {
    moves_.push_back({a, b, false, false, {0, 0}, {0, 0}, 0, 0});
    boxes_.push_back(
        GeoBox{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)});
  }

 private:
  void AddCurve(const GeoCurve* c) {
    Move m;
    if (!MoveOfCurve(c, &m)) {
      complete_ = false;
      return;
    }
    moves_.push_back(m);
    boxes_.push_back(c->box);
  }

  std::vector<Move> moves_;
  std::vector<GeoBox> boxes_;
  BoxTree tree_;
  bool complete_ = true;
};

// Where points lie in the regions of a list: through a ray index per region.
class RegionSet {
 public:
  explicit RegionSet(const GeoList* regions) {
    for (GeoListNode* n = ListFirst(regions); n; n = ListNext(n))
      if (const GeoLoop* outer = static_cast<const GeoLoop*>(ListFirstData(NodeRegion(n)->loops))) {
        boxes_.push_back(outer->box);
        indexes_.push_back(std::make_unique<RegionRayIndex>(NodeRegion(n)));
      }
  }
  /// The index of the region p lies inside (or on), or null.
  const RegionRayIndex* Holding(const GeoPoint& p, bool onBoundary = true) const {
    for (size_t i = 0; i < indexes_.size(); ++i) {
      const GeoBox& b = boxes_[i];
      if (p.x < b.xmin - GeoTolerance || p.x > b.xmax + GeoTolerance ||
          p.y < b.ymin - GeoTolerance || p.y > b.ymax + GeoTolerance)
        continue;
      const int c = indexes_[i]->Classify(p);
      if (c == kPointInside || (onBoundary && c == kPointOnBoundary)) return indexes_[i].get();
    }
    return nullptr;
  }

 private:
  std::vector<GeoBox> boxes_;
  std::vector<std::unique_ptr<RegionRayIndex>> indexes_;
};

struct Cell {
  double x, y, side;
};

// The finest cell for a reach.
double FinestCell(double reach) {
  return std::min(kCoverageFinestCell, reach / 16);
}

// The uncovered cells of one region and of the band around it (see PocketCoverage.h); false
// when its edges cannot be measured.
bool UncoveredInRegion(const GeoRegion* region, const MoveSet& moves, double spacing, double reach,
                       double band, size_t limit, std::vector<UncoveredCell>* out) {
  const GeoLoop* outer = static_cast<const GeoLoop*>(ListFirstData(region->loops));
  if (!outer) return true;
  GeoBox box = outer->box;
  box.xmin -= band;
  box.ymin -= band;
  box.xmax += band;
  box.ymax += band;
  const double w = box.xmax - box.xmin, hgt = box.ymax - box.ymin;
  if (!(w >= 0) || !(hgt >= 0) || !std::isfinite(w) || !std::isfinite(hgt)) return false;
  const double h = std::max(std::min(spacing, reach), std::sqrt(w * hgt / kCoverageSamples));
  if (!(h > 0)) return true;
  const MoveSet edges = MoveSet::OfRegions(nullptr, region);
  if (!edges.complete()) return false;
  const RegionRayIndex index(region);
  const double finest = FinestCell(reach);
  const int columns = std::max(1, static_cast<int>(std::ceil(w / h)));
  const int rows = std::max(1, static_cast<int>(std::ceil(hgt / h)));
  std::vector<Cell> stack;
  for (int j = 0; j < rows; ++j)
    for (int i = 0; i < columns; ++i)
      stack.push_back({box.xmin + (i + 0.5) * h, box.ymin + (j + 0.5) * h, h});
  while (!stack.empty()) {
    const Cell c = stack.back();
    stack.pop_back();
    const GeoPoint p{c.x, c.y};
    const double half = c.side * kHalfDiagonal;
    const double dm = moves.Nearest(p, reach + half);
    if (dm <= reach - half) continue;
    // Where the cell lies: inside the region, in the band, or out of both; whole or in part.
    // The region is asked only where the distance to its edges cannot tell.
    const double de = edges.Nearest(p, band + half);
    const bool inBand = de <= band - half;
    const bool inside =
        !inBand && (c.side <= finest || de > half) &&
        index.Classify(p) == kPointInside;
    if (c.side <= finest) {
      if ((inside || de <= band) && dm > reach) out->push_back({p, c.side});
    } else if (!inBand && !inside && de > band + half) {
      continue;  // out of both
    } else if ((inBand || (inside && de > half)) && dm > reach + half) {
      out->push_back({p, c.side});  // asked and unreached throughout
    } else {
      const double q = c.side / 4;
      for (const GeoPoint d : {GeoPoint{-q, -q}, GeoPoint{q, -q}, GeoPoint{-q, q}, GeoPoint{q, q}})
        stack.push_back({c.x + d.x, c.y + d.y, c.side / 2});
      continue;
    }
    if (out->size() >= limit) return true;
  }
  return true;
}

}  // namespace

bool FindUncoveredCells(const GeoList* regions, const Toolpath* path, double spacing, double reach,
                        double band, size_t limit, std::vector<UncoveredCell>* out) {
  const MoveSet moves = MoveSet::OfPath(path);
  // A move of another kind of curve cannot be measured here: the check cannot vouch for it.
  if (!moves.complete()) return false;
  for (GeoListNode* n = ListFirst(regions); n && out->size() < limit; n = ListNext(n))
    if (!UncoveredInRegion(NodeRegion(n), moves, spacing, reach, band, limit, out)) return false;
  return true;
}

bool PathCoversRegions(const GeoList* regions, const Toolpath* path, double spacing, double reach) {
  std::vector<UncoveredCell> cells;
  return FindUncoveredCells(regions, path, spacing, reach, 0, 1, &cells) && cells.empty();
}

namespace {

// Uncovered cells in square buckets, for the one nearest the tool.
class CellBuckets {
 public:
  CellBuckets(const std::vector<UncoveredCell>& cells, double size) : cells_(cells), size_(size) {
    x0_ = y0_ = 0;
    double x1 = 0, y1 = 0;
    for (size_t i = 0; i < cells.size(); ++i) {
      const GeoPoint& p = cells[i].centre;
      x0_ = i ? std::min(x0_, p.x) : p.x;
      y0_ = i ? std::min(y0_, p.y) : p.y;
      x1 = i ? std::max(x1, p.x) : p.x;
      y1 = i ? std::max(y1, p.y) : p.y;
    }
    nx_ = static_cast<int>(std::min(4096.0, std::floor((x1 - x0_) / size_))) + 1;
    ny_ = static_cast<int>(std::min(4096.0, std::floor((y1 - y0_) / size_))) + 1;
    buckets_.resize(static_cast<size_t>(nx_) * static_cast<size_t>(ny_));
    for (size_t i = 0; i < cells.size(); ++i)
      buckets_[Bucket(Column(cells[i].centre.x), Row(cells[i].centre.y))].push_back(i);
    left_ = cells.size();
  }

  size_t left() const { return left_; }

  /// The cell left nearest p.
  size_t NearestTo(const GeoPoint& p) const {
    const int i0 = Column(p.x), j0 = Row(p.y);
    size_t best = cells_.size();
    double best2 = 0;
    for (int k = 0; k <= std::max(nx_, ny_); ++k) {
      if (best < cells_.size() && (k - 1) * size_ > 0 &&
          ((k - 1) * size_) * ((k - 1) * size_) > best2)
        break;
      for (int j = j0 - k; j <= j0 + k; ++j)
        for (int i = i0 - k; i <= i0 + k; ++i) {
          if (std::max(std::abs(i - i0), std::abs(j - j0)) != k || i < 0 || j < 0 || i >= nx_ ||
              j >= ny_)
            continue;
          for (size_t c : buckets_[Bucket(i, j)]) {
            const double d2 = Distance2(cells_[c].centre, p);
            if (best == cells_.size() || d2 < best2) {
              best = c;
              best2 = d2;
            }
          }
        }
    }
    return best;
  }

  /// Takes out the cell and every cell within `reach` of the move (whole).
  void TakeReached(size_t cell, const Move& move, double reach) {
    Take(cell);
    const int i0 = Column(std::min(move.a.x, move.b.x) - reach),
              i1 = Column(std::max(move.a.x, move.b.x) + reach);
    const int j0 = Row(std::min(move.a.y, move.b.y) - reach),
              j1 = Row(std::max(move.a.y, move.b.y) + reach);
    for (int j = j0; j <= j1; ++j)
      for (int i = i0; i <= i1; ++i) {
        std::vector<size_t> keep;
        for (size_t c : buckets_[Bucket(i, j)]) {
          GeoPoint q;
          const double d = std::sqrt(MoveNearest(move, cells_[c].centre, &q));
          if (d + cells_[c].side * kHalfDiagonal <= reach) {
            --left_;
          } else {
            keep.push_back(c);
          }
        }
        buckets_[Bucket(i, j)].swap(keep);
      }
  }

 private:
  void Take(size_t cell) {
    std::vector<size_t>& b =
        buckets_[Bucket(Column(cells_[cell].centre.x), Row(cells_[cell].centre.y))];
    const auto at = std::find(b.begin(), b.end(), cell);
    if (at == b.end()) return;
    b.erase(at);
    --left_;
  }
  int Column(double x) const {
    return std::clamp(static_cast<int>(std::floor((x - x0_) / size_)), 0, nx_ - 1);
  }
  int Row(double y) const {
    return std::clamp(static_cast<int>(std::floor((y - y0_) / size_)), 0, ny_ - 1);
  }
  size_t Bucket(int i, int j) const {
    return static_cast<size_t>(j) * static_cast<size_t>(nx_) + static_cast<size_t>(i);
  }

  const std::vector<UncoveredCell>& cells_;
  double size_, x0_, y0_;
  int nx_ = 1, ny_ = 1;
  std::vector<std::vector<size_t>> buckets_;
  size_t left_ = 0;
};

// Whether the move stays inside a region (within kClearanceSlack): walked in steps no longer than
// the distance to the nearest edge, since every point nearer p than that lies inside with it.
// The last point a walk of moves found inside, for the next move that starts there.
struct InsideMemo {
  GeoPoint at{0, 0};
  bool inside = false;
};

bool MoveStaysIn(const Move& m, const MoveSet& edges, const RegionSet& inside,
                 InsideMemo* memo = nullptr) {
  const double length = MoveLength(m);
  // Whether the last point is known to lie inside: every point within its clearance does too.
  bool known = memo && memo->inside && PointsCoincide(memo->at, m.a);
  for (double s = 0;;) {
    const GeoPoint p = MovePoint(m, length > 0 ? std::min(s, length) / length : 0);
    // Most of a path runs along an edge or near one: a small search first.
    double d = edges.Nearest(p, kClearanceNear);
    if (d > kClearanceNear) d = edges.Nearest(p, kClearanceReach);
    if (d > kClearanceSlack && !known) {
      if (!inside.Holding(p)) return false;
      known = true;
    }
    if (s >= length) {
      if (memo) *memo = InsideMemo{p, known};
      return true;
    }
    const double step = std::clamp(d, kClearanceStep, kClearanceReach);
    known = known && step <= d;
    s += step;
  }
}

Move Straight(const GeoPoint& a, const GeoPoint& b) {
  return Move{a, b, false, false, {0, 0}, {0, 0}, 0, 0};
}

// Brings the tool, cutting, to v inside the region: straight from where it is when that is short
// and stays inside; else down where the path has cut already near v (no stock under the tool)
// and across; else down at v itself. The start of the straight cut.
GeoPoint CutTowards(const GeoPoint& v, const RegionRayIndex& region, const MoveSet& cut,
                    double reach, Toolpath* t) {
  GeoPoint e, q;
  const bool down = ToolpathEndPoint(t, &e) != 0;
  if (down && Distance2(e, v) <= 4 * reach * reach && SegmentInsideRegion(region, e, v)) {
    if (!PointsCoincide(e, v)) AddToolpathFeed(t, 0, &e, &v);
    return e;
  }
  const bool across =
      cut.Nearest(v, 4 * reach, &q) <= 4 * reach && SegmentInsideRegion(region, q, v);
  const GeoPoint from = across ? q : v;
  if (down) AddToolpathRetract(t, 0, &e);
  AddToolpathRapid(t, 0, down ? &e : nullptr, &from);
  AddToolpathPlunge(t, 0, &from);
  if (across && !PointsCoincide(q, v)) AddToolpathFeed(t, 0, &q, &v);
  return from;
}

// A stretch of a boundary edge in its travel: shares f0 to f1 of the way along it.
struct EdgePiece {
  Move move;  // the edge's curve, start to end
  bool forward;
  double f0, f1;
};

GeoPoint PiecePoint(const EdgePiece& p, double f) {
  return MovePoint(p.move, p.forward ? f : 1 - f);
}

// The stretch as a curve of its own, in travel order; null when it has no length. An arc whose
// chord keeps within kChordSlack of it is its chord: a program cannot place the centre of so
// short an arc from the rounded ends and its radius.
GeoCurve* PieceCurve(const EdgePiece& p) {
  const GeoPoint a = PiecePoint(p, p.f0), b = PiecePoint(p, p.f1);
  const double sweep = (p.f1 - p.f0) * p.move.sweep * (p.forward ? 1 : -1);
  if (!p.move.arc || p.move.r * (1 - std::cos(sweep / 2)) <= kChordSlack)
    return PointsCoincide(a, b) ? nullptr : NewLineCurve(a, b);
  return NewArcCurve(p.move.c, p.move.r, std::atan2(a.y - p.move.c.y, a.x - p.move.c.x), sweep, 1);
}

// Whether the second stretch starts where the first ends.
bool Meet(const EdgePiece& first, const EdgePiece& second) {
  return Distance2(PiecePoint(first, first.f1), PiecePoint(second, second.f0)) <=
         kBoundarySlack * kBoundarySlack;
}

// The stretches of one loop's edges no cutting move runs along, chained where they meet.
std::vector<std::vector<EdgePiece>> UncutStretches(const GeoLoop* loop, const MoveSet& cut,
                                                   double step, double reach) {
  // Samples of a cut piece a stretch runs on over.
  const int bridge = static_cast<int>(std::ceil(reach / step));
  std::vector<std::vector<EdgePiece>> chains;
  bool runsOn = false;  // the last stretch reached the end of its edge
  bool firstFromStart = false;
  for (GeoListNode* n = ListFirst(loop->edges); n; n = ListNext(n)) {
    const GeoEdge* e = NodeEdge(n);
    Move m;
    if (!MoveOfCurve(e->curve, &m)) {
      runsOn = false;
      continue;
    }
    const bool forward = e->sense >= 0;
    const int samples = std::max(1, static_cast<int>(std::ceil(MoveLength(m) / step)));
    bool reachedEnd = false;
    for (int i = 0, first = -1, last = -1; i <= samples; ++i) {
      const double f = static_cast<double>(i) / samples;
      if (cut.Nearest(MovePoint(m, forward ? f : 1 - f), kBoundarySlack) > kBoundarySlack) {
        if (first < 0) first = i;
        last = i;
      }
      // A stretch runs on over a short piece already cut (where a pass ends on the wall): the
      // tool goes on along the wall rather than lifting to the next stretch.
      if (first < 0 || (i < samples && i - last <= bridge)) continue;
      // One sample either side, where the path runs along the edge still.
      const EdgePiece piece{m, forward, std::max(0, first - 1) / static_cast<double>(samples),
                            std::min(samples, last + 1) / static_cast<double>(samples)};
      const bool fromStart = first == 0;
      if (fromStart && runsOn && !chains.empty() && Meet(chains.back().back(), piece)) {
        chains.back().push_back(piece);
      } else {
        if (chains.empty()) firstFromStart = fromStart && n == ListFirst(loop->edges);
        chains.push_back({piece});
      }
      reachedEnd = last == samples;
      runsOn = false;
      first = -1;
    }
    runsOn = reachedEnd;
  }
  // Around the joint of a closed loop's last and first edges, the last chain runs on into the
  // first.
  if (loop->closed && chains.size() > 1 && runsOn && firstFromStart &&
      Meet(chains.back().back(), chains.front().front())) {
    chains.back().insert(chains.back().end(), chains.front().begin(), chains.front().end());
    chains.erase(chains.begin());
  }
  return chains;
}

// Stretches of the regions' boundaries no cutting move runs along leave the stock beside the wall
// there (a corner between passes, a strip no pass came down to): each is cut as a chain of
// pieces of the boundary's edges.
void AddBoundaryPasses(const GeoList* regions, const RegionSet& inside, double reach, Toolpath* t) {
  const MoveSet cut = MoveSet::OfPath(t);
  for (GeoListNode* r = ListFirst(regions); r; r = ListNext(r))
    for (GeoListNode* l = ListFirst(NodeRegion(r)->loops); l; l = ListNext(l))
      for (const std::vector<EdgePiece>& chain :
           UncutStretches(NodeLoop(l), cut, FinestCell(reach), reach)) {
        GeoLoop* loop = NewLoop(nullptr, ListNew());
        if (!loop) return;
        for (const EdgePiece& p : chain)
          if (GeoCurve* c = PieceCurve(p))
            if (!AddEdgeForCurve(loop, c, 1, TurnUnknown, true)) FreeCurve(c);
        UpdateLoopClosed(loop);
        GeoPoint start;
        const RegionRayIndex* region =
            LoopStartPoint(loop, &start) ? inside.Holding(start) : nullptr;
        if (!region) {
          FreeLoop(loop);
          continue;
        }
        CutTowards(start, *region, cut, reach, t);
        if (!AddToolpathLoop(t, 0, loop)) FreeLoop(loop);
      }
}

// One round of clean-up: a cutting move to every uncovered cell, nearest to the tool first.
void AddCleanupMoves(const RegionSet& regions, const MoveSet& edges,
                     const std::vector<UncoveredCell>& cells, double reach, Toolpath* t) {
  // Points already cut, where the tool may go down without meeting stock.
  const MoveSet cut = MoveSet::OfPath(t);
  CellBuckets left(cells, reach);
  GeoPoint e{0, 0};
  ToolpathEndPoint(t, &e);
  while (left.left() > 0) {
    const size_t c = left.NearestTo(e);
    if (c >= cells.size()) break;
    // A cell in the band is reached from the region's nearest point.
    GeoPoint v = cells[c].centre;
    const RegionRayIndex* region = regions.Holding(v);
    if (!region && edges.Nearest(cells[c].centre, 2 * reach, &v) <= 2 * reach)
      region = regions.Holding(v);
    if (!region) {
      // No place for the tool: the cell stays uncovered and the pocket fails.
      left.TakeReached(c, Move{v, v, false, false, {0, 0}, {0, 0}, 0, 0}, 0);
      continue;
    }
    const GeoPoint from = CutTowards(v, *region, cut, reach, t);
    left.TakeReached(c, Move{from, v, false, false, {0, 0}, {0, 0}, 0, 0}, reach);
    e = v;
  }
}

}  // namespace

bool ClearUncoveredCells(const GeoList* regions, double toolRadius, Toolpath* t) {
  if (!t) return false;
  const double reach = toolRadius + kCoverageSlack * GeoTolerance;
  // The passes along the walls (below) clear the band beside them; the cells ask its inner half
  // only, where a wall no pass runs along shows: its outer edge, where a pass along the wall
  // reaches exactly, would be split down to the finest cells all along every wall.
  const double band = toolRadius / 2;
  const RegionSet inside(regions);
  const MoveSet edges = MoveSet::OfRegions(regions);
  AddBoundaryPasses(regions, inside, toolRadius, t);
  for (int round = 0;; ++round) {
    std::vector<UncoveredCell> cells;
    if (!FindUncoveredCells(regions, t, reach, reach, band, kCleanupCells, &cells)) return false;
    if (cells.empty()) return true;
    if (round == kCleanupRounds) return false;
    AddCleanupMoves(inside, edges, cells, toolRadius, t);
  }
}

namespace {

// Takes the moves that leave the regions out of the path (a pass run on across the point where
// two islands touch, a join across an island): the tool lifts before such a move and goes down
// where the next one starts, and the clean-up clears what it would have cut. The walk follows the
// tool as OfPath does. False when a curve cannot be measured.
bool LiftOverStrayMoves(const GeoList* regions, Toolpath* t) {
  const MoveSet edges = MoveSet::OfRegions(regions);
  if (!edges.complete()) return false;
  const RegionSet inside(regions);
  GeoList* out = ListNew();
  if (!out) return false;
  bool ok = true;
  auto append = [&](ToolpathElement* e) { ok = (e && ListAppend(out, e)) && ok; };
  ToolPlace tool;
  InsideMemo memo;
  // Leaves the work where the tool is and comes down at p.
  auto lift = [&](const GeoPoint& p) {
    append(NewToolpathRetract(&tool.at));
    append(NewToolpathRapid(&tool.at, &p));
    append(NewToolpathPlunge(&p));
    tool.Set(p);
  };
  while (ListCount(t->elements) > 0) {
    ToolpathElement* e = NodeElement(ListFirst(t->elements));
    ListRemoveFirst(t->elements);
    if (e->kind == ToolpathLoop) {
      auto* loop = static_cast<GeoLoop*>(e->data);
      GeoList* kept = ListNew();
      auto flush = [&] {
        if (kept && ListCount(kept) > 0) {
          GeoLoop* piece = NewLoop(nullptr, kept);
          append(piece ? NewToolpathLoop(piece) : nullptr);
          kept = ListNew();
        }
      };
      while (ListCount(loop->edges) > 0) {
        GeoEdge* edge = NodeEdge(ListFirst(loop->edges));
        ListRemoveFirst(loop->edges);
        GeoPoint a, b;
        Move m;
        if (!kept || !EdgeStartPoint(edge, &a) || !EdgeEndPoint(edge, &b) ||
            !MoveOfCurve(edge->curve, &m)) {
          ok = false;
          FreeEdge(edge);
          continue;
        }
        if (tool.placed && !PointsCoincide(tool.at, a) &&
            !MoveStaysIn(Straight(tool.at, a), edges, inside, &memo)) {
          flush();
          lift(a);
        }
        if (MoveStaysIn(m, edges, inside, &memo)) {
          ListAppend(kept, edge);
          tool.Set(b);
        } else {
          flush();
          FreeEdge(edge);
          tool.Set(a);
          lift(b);
        }
      }
      flush();
      ListFree(kept);
      FreeToolpathElement(e);
      continue;
    }
    if (e->kind == ToolpathFeed) {
      const auto* d = static_cast<const ToolpathPairData*>(e->data);
      const GeoPoint b = d->b;
      if (!tool.placed) tool.Set(d->hasA ? d->a : d->b);
      if (!MoveStaysIn(Straight(tool.at, b), edges, inside, &memo)) {
        lift(b);
        FreeToolpathElement(e);
        continue;
      }
    }
    tool.Follow(e);
    append(e);
  }
  ListFree(t->elements);
  t->elements = out;
  return ok;
}

}  // namespace

bool SettlePocketPath(const GeoList* regions, const PocketOptions* o, Toolpath* t) {
  if (!LiftOverStrayMoves(regions, t)) return false;
  // Without a tool radius the path can only be asked to come within a step of every point.
  const bool covered =
      o->toolRadius > 0
          ? ClearUncoveredCells(regions, o->toolRadius, t)
          : PathCoversRegions(regions, t, o->stepOver, o->stepOver + kCoverageSlack * GeoTolerance);
  return covered && PathStaysInRegions(regions, t);
}

bool PathStaysInRegions(const GeoList* regions, const Toolpath* path) {
  const MoveSet moves = MoveSet::OfPath(path), edges = MoveSet::OfRegions(regions);
  if (!moves.complete() || !edges.complete()) return false;
  const RegionSet inside(regions);
  InsideMemo memo;
  for (const Move& m : moves.moves())
    if (!MoveStaysIn(m, edges, inside, &memo)) return false;
  return true;
}

}  // namespace orvel
