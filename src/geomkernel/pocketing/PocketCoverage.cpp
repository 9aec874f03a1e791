// The coverage check of contour-parallel pocketing (see PocketCoverage.h).
#include "geomkernel/pocketing/PocketCoverage.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geomkernel/curves/GeoCurve.h"
#include "geomkernel/loops/HatchCrossing.h"
#include "geomkernel/loops/LoopQueries.h"
#include "geomkernel/loops/RegionRayIndex.h"
#include "geomkernel/numerics/BoxTree.h"
#include "geomkernel/numerics/GeoTolerance.h"

namespace orvel {

namespace {

// One cutting move: a straight move from a to b (a point when a is b), or an arc from a to b
// through m about c, of radius r (a whole circle when `full`).
struct Move {
  GeoPoint a, b;
  bool arc, full;
  GeoPoint c, m;
  double r;
};

double SegmentDistance2(const GeoPoint& a, const GeoPoint& b, const GeoPoint& p) {
  const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
  const double f =
      len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0;
  const double ex = a.x + f * dx - p.x, ey = a.y + f * dy - p.y;
  return ex * ex + ey * ey;
}

double Distance2(const GeoPoint& a, const GeoPoint& b) {
  return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
}

// The squared distance from p to the move. The chord through a and b parts the circle in two:
// the arc is the part on m's side, so the foot of p on the circle lies on the arc when it lies
// on that side, and otherwise an end is nearest.
double MoveDistance2(const Move& m, const GeoPoint& p) {
  if (!m.arc) return SegmentDistance2(m.a, m.b, p);
  const double dx = p.x - m.c.x, dy = p.y - m.c.y, len = std::hypot(dx, dy);
  if (len > 0) {
    const GeoPoint q{m.c.x + m.r * dx / len, m.c.y + m.r * dy / len};
    const double ux = m.b.x - m.a.x, uy = m.b.y - m.a.y;
    const double sq = ux * (q.y - m.a.y) - uy * (q.x - m.a.x),
                 sm = ux * (m.m.y - m.a.y) - uy * (m.m.x - m.a.x);
    if (m.full || (sq >= 0) == (sm >= 0)) return (len - m.r) * (len - m.r);
  }
  return std::min(Distance2(m.a, p), Distance2(m.b, p));
}

class CuttingMoves {
 public:
  explicit CuttingMoves(const Toolpath* path) {
    std::vector<GeoBox> boxes;
    size_t count = 0;
    for (GeoListNode* n = ListFirst(path ? path->elements : nullptr); n; n = ListNext(n))
      count += NodeElement(n)->kind == ToolpathLoop
                   ? ListCount(static_cast<const GeoLoop*>(NodeElement(n)->data)->edges)
                   : 1;
    moves_.reserve(count);
    boxes.reserve(count);
    for (GeoListNode* n = ListFirst(path ? path->elements : nullptr); n; n = ListNext(n)) {
      const ToolpathElement* e = NodeElement(n);
      if (e->kind == ToolpathLoop) {
        for (GeoListNode* k = ListFirst(static_cast<const GeoLoop*>(e->data)->edges); k;
             k = ListNext(k))
          AddCurve(NodeEdge(k)->curve, &boxes);
      } else if (e->kind == ToolpathFeed) {
        const auto* d = static_cast<const ToolpathPairData*>(e->data);
        AddSegment(d->hasA ? d->a : d->b, d->b, &boxes);
      } else if (e->kind == ToolpathPlunge || e->kind == ToolpathEntry) {
        const auto* d = static_cast<const ToolpathPointData*>(e->data);
        if (d->hasPoint) AddSegment(d->point, d->point, &boxes);
      }
    }
    tree_ = BoxTree(boxes);
  }

  /// Whether every curve of the path could be measured (lines and arcs).
  bool complete() const { return complete_; }

  /// Whether some move passes within r of p.
  bool Within(const GeoPoint& p, double r) const {
    bool found = false;
    const double r2 = r * r;
    tree_.Query(GeoBox{p.x - r, p.y - r, p.x + r, p.y + r}, [&](int i) {
      found = found || MoveDistance2(moves_[static_cast<size_t>(i)], p) <= r2;
    });
    return found;
  }

 private:
  void AddSegment(const GeoPoint& a, const GeoPoint& b, std::vector<GeoBox>* boxes) {
    moves_.push_back({a, b, false, false, {0, 0}, {0, 0}, 0});
    boxes->push_back(
        GeoBox{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)});
  }

  void AddCurve(const GeoCurve* c, std::vector<GeoBox>* boxes) {
    Move m{{0, 0}, {0, 0}, false, false, {0, 0}, {0, 0}, 0};
    double bulge = 0;
    if (!c || !CurveSpan(c, &m.a, &m.b, &bulge)) {
      complete_ = false;
      return;
    }
    const double ux = m.b.x - m.a.x, uy = m.b.y - m.a.y;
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
    } else {
      // Ends that meet: a whole circle, or an arc too short to tell from its ends.
      double start = 0, sweep = 0;
      int direction = 0;
      if (GetArcData(c, &m.c, &m.r, &start, &sweep, &direction) && direction != 0 && sweep > kPi) {
        m.arc = m.full = true;
      }
    }
    moves_.push_back(m);
    boxes->push_back(c->box);
  }

  static constexpr double kPi = 3.141592653589793;
  std::vector<Move> moves_;
  BoxTree tree_;
  bool complete_ = true;
};

// A crossing of a row with the region's boundary: where, and whether it lies inside its edge
// (then the boundary crosses the row there, and the row goes in or out).
struct Crossing {
  double x;
  bool interior;
  bool operator<(const Crossing& o) const { return x < o.x; }
};

// The crossings of the region's edges with each row (row k at y0 + k h), sorted; false when a
// crossing cannot be recorded or an edge is no line or arc.
bool RowCrossings(const GeoRegion* region, double x0, double y0, double h, int rows,
                  std::vector<std::vector<Crossing>>* out) {
  std::vector<GeoList*> lists(static_cast<size_t>(rows), nullptr);
  bool ok = true;
  for (GeoList*& l : lists) ok = ok && (l = ListNew()) != nullptr;
  for (GeoListNode* l = ListFirst(region->loops); l && ok; l = ListNext(l))
    for (GeoListNode* e = ListFirst(NodeLoop(l)->edges); e && ok; e = ListNext(e)) {
      const GeoCurve* c = NodeEdge(e)->curve;
      ok = c && CurveHatchCrossings(c, GeoPoint{x0, y0}, h, 1, 0, nullptr, lists.data(), rows) >= 0;
    }
  out->assign(static_cast<size_t>(rows), {});
  for (size_t k = 0; k < lists.size(); ++k) {
    for (GeoListNode* n = ListFirst(lists[k]); n; n = ListNext(n)) {
      const auto* h = static_cast<const HatchCrossing*>(ListData(n));
      (*out)[k].push_back({h->x, h->interior != 0});
    }
    std::sort((*out)[k].begin(), (*out)[k].end());
    ListFreeWith(lists[k], FreeHatchCrossing);
  }
  return ok;
}

bool CoversRegion(const GeoRegion* region, const CuttingMoves& moves, double spacing,
                  double reach) {
  const GeoLoop* outer = static_cast<const GeoLoop*>(ListFirstData(region->loops));
  if (!outer) return true;
  const GeoBox box = outer->box;
  const double w = box.xmax - box.xmin, hgt = box.ymax - box.ymin;
  if (!(w >= 0) || !(hgt >= 0) || !std::isfinite(w) || !std::isfinite(hgt)) return false;
  const double h = std::max(spacing, std::sqrt(w * hgt / kCoverageSamples));
  if (!(h > 0)) return true;
  // Rows and columns centred in the box, so that a thin region still gets its middle row.
  const int rows = std::max(1, static_cast<int>(std::floor(hgt / h + 0.5)));
  const int columns = std::max(1, static_cast<int>(std::floor(w / h + 0.5)));
  const double y0 = box.ymin + (hgt - (rows - 1) * h) / 2,
               x0 = box.xmin + (w - (columns - 1) * h) / 2;
  std::vector<std::vector<Crossing>> crossings;
  if (!RowCrossings(region, box.xmin, y0, h, rows, &crossings)) return false;
  const RegionRayIndex index(region);
  for (int k = 0; k < rows; ++k) {
    const std::vector<Crossing>& xs = crossings[static_cast<size_t>(k)];
    const double y = y0 + k * h;
    bool inside = false;  // left of the first crossing
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
      const double a = xs[i].x, b = xs[i + 1].x;
      if (b - a <= GeoTolerance) continue;
      // A lone crossing inside its edge turns the row in or out; anywhere else (at a joint,
      // where two crossings meet, at a touch) the stretch is asked on its own.
      const bool lone = xs[i].interior && (i == 0 || a - xs[i - 1].x > GeoTolerance);
      inside = lone ? !inside : index.Classify(GeoPoint{(a + b) / 2, y}) == kPointInside;
      if (!inside) continue;
      for (double j = std::ceil((a - x0) / h); x0 + j * h < b; ++j) {
        const GeoPoint p{x0 + j * h, y};
        if (p.x > a && !moves.Within(p, reach)) return false;
      }
    }
  }
  return true;
}

}  // namespace

bool PathCoversRegions(const GeoList* regions, const Toolpath* path, double spacing, double reach) {
  const CuttingMoves moves(path);
  // A move of another kind of curve cannot be measured here: the check cannot vouch for it.
  if (!moves.complete()) return false;
  for (GeoListNode* n = ListFirst(regions); n; n = ListNext(n))
    if (!CoversRegion(NodeRegion(n), moves, spacing, reach)) return false;
  return true;
}

}  // namespace orvel
