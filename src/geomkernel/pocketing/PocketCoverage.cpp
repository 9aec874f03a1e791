// The coverage check of contour-parallel pocketing (see PocketCoverage.h).
#include "geomkernel/pocketing/PocketCoverage.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geomkernel/curves/CurveQueries.h"
#include "geomkernel/loops/HatchCrossing.h"
#include "geomkernel/loops/LoopQueries.h"
#include "geomkernel/loops/RegionRayIndex.h"
#include "geomkernel/numerics/BoxTree.h"
#include "geomkernel/numerics/GeoTolerance.h"

namespace orvel {

namespace {

// One cutting move: a loop edge's curve, or a straight move from a to b (a point when a is b).
struct Move {
  const GeoCurve* curve;
  GeoPoint a, b;
};

double SegmentDistance(const GeoPoint& a, const GeoPoint& b, const GeoPoint& p) {
  const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
  const double f = len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0;
  return std::hypot(a.x + f * dx - p.x, a.y + f * dy - p.y);
}

double CurveDistance(const GeoCurve* c, const GeoPoint& p) {
  GeoPoint q;
  double d = INFINITY;
  if (CurveStartPoint(c, &q)) d = std::min(d, PointDistance2(q, p));
  if (CurveEndPoint(c, &q)) d = std::min(d, PointDistance2(q, p));
  if (ProjectPointOnCurve(c, p, nullptr, &q)) d = std::min(d, PointDistance2(q, p));
  return d;
}

class CuttingMoves {
 public:
  explicit CuttingMoves(const Toolpath* path) {
    std::vector<GeoBox> boxes;
    for (GeoListNode* n = ListFirst(path ? path->elements : nullptr); n; n = ListNext(n)) {
      const ToolpathElement* e = NodeElement(n);
      if (e->kind == ToolpathLoop) {
        for (GeoListNode* k = ListFirst(static_cast<const GeoLoop*>(e->data)->edges); k; k = ListNext(k)) {
          const GeoCurve* c = NodeEdge(k)->curve;
          if (!c) continue;
          moves_.push_back({c, {0, 0}, {0, 0}});
          boxes.push_back(c->box);
        }
      } else if (e->kind == ToolpathFeed) {
        const auto* d = static_cast<const ToolpathPairData*>(e->data);
        Add(d->hasA ? d->a : d->b, d->b, &boxes);
      } else if (e->kind == ToolpathPlunge || e->kind == ToolpathEntry) {
        const auto* d = static_cast<const ToolpathPointData*>(e->data);
        if (d->hasPoint) Add(d->point, d->point, &boxes);
      }
    }
    tree_ = BoxTree(boxes);
  }

  /// Whether some move passes within r of p.
  bool Within(const GeoPoint& p, double r) const {
    bool found = false;
    tree_.Query(GeoBox{p.x - r, p.y - r, p.x + r, p.y + r}, [&](int i) {
      if (found) return;
      const Move& m = moves_[static_cast<size_t>(i)];
      found = (m.curve ? CurveDistance(m.curve, p) : SegmentDistance(m.a, m.b, p)) <= r;
    });
    return found;
  }

 private:
  void Add(const GeoPoint& a, const GeoPoint& b, std::vector<GeoBox>* boxes) {
    moves_.push_back({nullptr, a, b});
    boxes->push_back(GeoBox{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)});
  }

  std::vector<Move> moves_;
  BoxTree tree_;
};

// The x of every crossing of the region's edges with each row (row k at y0 + k h), sorted; false
// when a crossing cannot be recorded.
bool RowCrossings(const GeoRegion* region, double x0, double y0, double h, int rows,
                  std::vector<std::vector<double>>* out) {
  std::vector<GeoList*> lists(static_cast<size_t>(rows), nullptr);
  bool ok = true;
  for (GeoList*& l : lists) ok = ok && (l = ListNew()) != nullptr;
  for (GeoListNode* l = ListFirst(region->loops); l && ok; l = ListNext(l))
    for (GeoListNode* e = ListFirst(NodeLoop(l)->edges); e && ok; e = ListNext(e)) {
      const GeoCurve* c = NodeEdge(e)->curve;
      // A curve of another kind cannot be crossed here: the check cannot vouch for the region.
      ok = c && CurveHatchCrossings(c, GeoPoint{x0, y0}, h, 1, 0, nullptr, lists.data(), rows) >= 0;
    }
  out->assign(static_cast<size_t>(rows), {});
  for (size_t k = 0; k < lists.size(); ++k) {
    for (GeoListNode* n = ListFirst(lists[k]); n; n = ListNext(n))
      (*out)[k].push_back(static_cast<const HatchCrossing*>(ListData(n))->x);
    std::sort((*out)[k].begin(), (*out)[k].end());
    ListFreeWith(lists[k], FreeHatchCrossing);
  }
  return ok;
}

bool CoversRegion(const GeoRegion* region, const CuttingMoves& moves, double spacing, double reach) {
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
  const double y0 = box.ymin + (hgt - (rows - 1) * h) / 2, x0 = box.xmin + (w - (columns - 1) * h) / 2;
  std::vector<std::vector<double>> crossings;
  if (!RowCrossings(region, box.xmin, y0, h, rows, &crossings)) return false;
  const RegionRayIndex inside(region);
  for (int k = 0; k < rows; ++k) {
    const std::vector<double>& xs = crossings[static_cast<size_t>(k)];
    const double y = y0 + k * h;
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
      const double a = xs[i], b = xs[i + 1];
      // Each stretch is asked on its own: a crossing counted twice (at a joint) or not at all
      // (at a touch) cannot turn the stretches after it inside out.
      if (b - a <= GeoTolerance || inside.Classify(GeoPoint{(a + b) / 2, y}) != kPointInside) continue;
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
  for (GeoListNode* n = ListFirst(regions); n; n = ListNext(n))
    if (!CoversRegion(NodeRegion(n), moves, spacing, reach)) return false;
  return true;
}

}  // namespace orvel
