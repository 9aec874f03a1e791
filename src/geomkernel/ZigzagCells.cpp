// Zigzag cells: the reflex turning points of a region and the cutting of the region into
// horizontal bands at their heights. Within a band no boundary reverses its vertical direction,
// so each piece of the region in it is met by every horizontal line in at most one interval.
#include "geomkernel/ZigzagCells.h"

#include <algorithm>
#include <cmath>

#include "geomkernel/CurveQueries.h"
#include "geomkernel/GeoAlloc.h"
#include "geomkernel/GeoTolerance.h"
#include "geomkernel/LoopEdits.h"
#include "geomkernel/LoopRepairs.h"
#include "geomkernel/RegionBoolean.h"

namespace orvel {

namespace {

// Margin of the bands beyond the region's box, so that no band edge touches the boundary there.
constexpr double kBandMargin = 1.0;
constexpr int kAxisY = 1;
// Bands stop this many tolerances short of a cut: a band edge through the turning point itself
// would touch the boundary at one point, which the Booleans do not split reliably.
constexpr double kCutClearance = 100;

bool Passes(const GeoEdge* e, uint32_t filter) { return filter == 0 || (e->flags & filter) != 0; }

bool UnitTangentAt(const GeoEdge* e, bool atEnd, GeoPoint* out) {
  GeoPoint v;
  bool ok = atEnd ? EdgeEndTangent(e, &v) : EdgeStartTangent(e, &v);
  return ok && NormaliseVector(v, out);
}

void CollectLoopHeights(const GeoLoop* loop, uint32_t filter, int vertexMode, std::vector<double>* ys) {
  for (GeoListNode* n = ListFirst(loop->edges); n; n = ListNext(n)) {
    GeoEdge* e = NodeEdge(n);
    if (!Passes(e, filter)) continue;
    // Extremes inside arcs: a minimum travelled leftward or a maximum travelled rightward.
    GeoList* ext = ListNew();
    if (ext && e->curve && CurveAxisExtremes(e->curve, kAxisY, ext) > 0) {
      for (GeoListNode* x = ListFirst(ext); x; x = ListNext(x)) {
        auto* a = static_cast<AxisExtreme*>(ListData(x));
        if (a->param.t - e->curve->start.t <= GeoResolution || e->curve->end.t - a->param.t <= GeoResolution)
          continue;
        GeoPoint tan;
        if (!EdgeTangentAt(e, a->param, &tan)) continue;
        if ((a->sign < 0 && tan.x < 0) || (a->sign > 0 && tan.x > 0)) ys->push_back(a->value);
      }
    }
    ListFreeWith(ext, FreeAxisExtreme);
    // Vertices: the vertical direction reverses (or stops) and the boundary does not turn left.
    GeoListNode* m = ListNext(n);
    if (!m) {
      if (!loop->closed) continue;
      m = ListFirst(loop->edges);
    }
    GeoEdge* f = NodeEdge(m);
    if (!Passes(f, filter)) continue;
    GeoPoint tin, tout;
    if (!UnitTangentAt(e, true, &tin) || !UnitTangentAt(f, false, &tout)) continue;
    if ((tin.y < -GeoResolution && tout.y < -GeoResolution) || (tin.y > GeoResolution && tout.y > GeoResolution))
      continue;
    if (CrossProduct(tin, tout) > GeoResolution) continue;
    if (vertexMode == 0 && std::fabs(tin.y) <= GeoTolerance && std::fabs(tout.y) <= GeoTolerance) continue;
    GeoPoint p;
    if (EdgeEndPoint(e, &p)) ys->push_back(p.y);
  }
}

// Splits a loop that touches itself at a vertex (a pinch point, where a band edge touches the
// boundary at one point) into simple loops, appended to out. Takes the loop.
void SplitAtPinchPoints(GeoLoop* loop, GeoList* out) {
  std::vector<GeoLoop*> work{loop};
  while (!work.empty()) {
    GeoLoop* l = work.back();
    work.pop_back();
    GeoListNode* cutA = nullptr;
    GeoListNode* cutB = nullptr;
    for (GeoListNode* a = ListFirst(l->edges); a && !cutA; a = ListNext(a)) {
      GeoPoint pa;
      if (!EdgeEndPoint(NodeEdge(a), &pa)) continue;
      for (GeoListNode* b = ListNext(a); b && ListNext(b); b = ListNext(b)) {
        GeoPoint pb;
        if (b != ListNext(a) && EdgeEndPoint(NodeEdge(b), &pb) && PointsCoincide(pa, pb)) {
          cutA = a;
          cutB = b;
          break;
        }
      }
    }
    if (!cutA) {
      if (!ListAppend(out, l)) FreeLoop(l);
      continue;
    }
    // The edges after cutA up to cutB close on their own.
    GeoList* inner = ListNew();
    if (!inner) {
      ListAppend(out, l);
      continue;
    }
    GeoListNode* n = ListNext(cutA);
    while (n) {
      GeoListNode* next = ListNext(n);
      ListAppend(inner, ListData(n));
      ListRemoveNode(l->edges, n);
      if (n == cutB) break;
      n = next;
    }
    GeoLoop* piece = NewLoop(nullptr, inner);
    UpdateLoopClosed(l);
    UpdateLoopBox(l);
    work.push_back(l);
    if (piece) work.push_back(piece);
  }
}

}  // namespace

std::vector<double> ReflexTurningHeights(const GeoRegion* region, uint32_t filter, int vertexMode) {
  std::vector<double> ys;
  if (!region) return ys;
  for (GeoListNode* l = ListFirst(region->loops); l; l = ListNext(l))
    CollectLoopHeights(NodeLoop(l), filter, vertexMode, &ys);
  std::sort(ys.begin(), ys.end());
  std::vector<double> unique;
  for (double y : ys)
    if (unique.empty() || y - unique.back() > GeoTolerance) unique.push_back(y);
  return unique;
}

GeoList* DecomposeIntoCells(GeoRegion* region, uint32_t filter1, uint32_t filter2, int vertexMode,
                            GeoList* result) {
  if (!result) result = ListNew();
  if (!result || !region || ListCount(region->loops) == 0) return nullptr;
  const GeoLoop* outer = NodeLoop(ListFirst(region->loops));
  std::vector<double> ys = ReflexTurningHeights(region, filter1 | filter2, vertexMode);
  // Turning points on the region's own top or bottom need no cut.
  const GeoBox box = outer->box;
  std::vector<double> cuts;
  for (double y : ys)
    if (y > box.ymin + GeoTolerance && y < box.ymax - GeoTolerance) cuts.push_back(y);
  if (cuts.empty()) {
    GeoLoop* c = CopyLoop(outer, nullptr, nullptr);
    if (!c || !ListAppend(result, c)) {
      FreeLoop(c);
      return nullptr;
    }
    return result;
  }
  std::vector<double> bands{box.ymin - kBandMargin};
  bands.insert(bands.end(), cuts.begin(), cuts.end());
  bands.push_back(box.ymax + kBandMargin);
  const double width = box.xmax - box.xmin + 2 * kBandMargin;
  const double clearance = kCutClearance * GeoTolerance;
  for (size_t i = 0; i + 1 < bands.size(); ++i) {
    const double lo = bands[i] + (i > 0 ? clearance : 0);
    const double hi = bands[i + 1] - (i + 2 < bands.size() ? clearance : 0);
    if (hi - lo <= GeoTolerance) continue;
    GeoPoint origin{box.xmin - kBandMargin, lo};
    GeoRegion* band = RectangleRegion(&origin, width, hi - lo, 0);
    GeoRegion* copy = CopyRegion(region);
    GeoList* pieces = (band && copy) ? IntersectRegions(copy, band, nullptr) : nullptr;
    FreeRegion(band);
    FreeRegion(copy);
    if (!pieces) return nullptr;
    for (GeoListNode* p = ListFirst(pieces); p; p = ListNext(p)) {
      GeoRegion* piece = NodeRegion(p);
      GeoLoop* cell = static_cast<GeoLoop*>(ListFirstData(piece->loops));
      if (!cell) continue;
      ListRemoveFirst(piece->loops);
      cell->owner = nullptr;
      for (GeoListNode* n = ListFirst(cell->edges); n; n = ListNext(n)) {
        GeoEdge* e = NodeEdge(n);
        GeoPoint a, b;
        if (!EdgeStartPoint(e, &a) || !EdgeEndPoint(e, &b)) continue;
        const bool onLow = i > 0 && std::fabs(a.y - lo) <= GeoTolerance && std::fabs(b.y - lo) <= GeoTolerance;
        const bool onHigh = i + 2 < bands.size() && std::fabs(a.y - hi) <= GeoTolerance &&
                            std::fabs(b.y - hi) <= GeoTolerance;
        if (onLow && b.x > a.x) e->flags |= kCellCutBelow;
        if (onHigh && b.x < a.x) e->flags |= kCellCutAbove;
      }
      GeoList* simple = ListNew();
      if (!simple) {
        FreeLoop(cell);
        continue;
      }
      SplitAtPinchPoints(cell, simple);
      ListConcat(result, simple);
      ListFree(simple);
    }
    FreeRegionList(pieces);
  }
  return result;
}

}  // namespace orvel
