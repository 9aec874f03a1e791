// Contour-parallel pocketing: growing the offset tree level by level (iteratively), attaching
// the start point, settling where each loop starts, and emitting loops and links.
#include "geomkernel/pocketing/PocketContour.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "geomkernel/curves/CurveConstruct.h"
#include "geomkernel/curves/CurveIntersect.h"
#include "geomkernel/curves/CurveIntersection.h"
#include "geomkernel/loops/LoopEdits.h"
#include "geomkernel/loops/LoopMeasures.h"
#include "geomkernel/loops/LoopPositions.h"
#include "geomkernel/loops/LoopQueries.h"
#include "geomkernel/loops/RegionRayIndex.h"
#include "geomkernel/numerics/BoxTree.h"
#include "geomkernel/numerics/GeoAlloc.h"
#include "geomkernel/numerics/GeoTolerance.h"
#include "geomkernel/offsets/RegionBoolean.h"
#include "geomkernel/offsets/RegionOffset.h"
#include "geomkernel/pocketing/PocketCoverage.h"
#include "geomkernel/pocketing/PocketSupport.h"

namespace orvel {

namespace {

// Fallback offsets after a corner that needs clean-up: the tool radius, shrunk by this factor
// while it yields nothing, and given up at kFallbackFloor x R.
constexpr double kFallbackShrink = 0.9;
constexpr double kFallbackFloor = 0.5;
// Spare levels beyond the depth the region's size allows, before a branch counts as runaway.
constexpr int kSpareLevels = 16;
// Step factors of the retries after an offset that failed, or lost an island or a level.
constexpr double kNudgedSteps[] = {0.999, 0.99, 0.98};
// Tolerances beyond the step within which an island joins the levels near it.
constexpr double kWakeSlack = 100;

using NodeStack = std::vector<OffsetTreeNode*>;

GeoLoop* OuterLoop(const GeoRegion* r) { return static_cast<GeoLoop*>(ListFirstData(r->loops)); }
GeoLoop* FirstNodeLoop(const OffsetTreeNode* n) { return static_cast<GeoLoop*>(ListFirstData(n->loops)); }
GeoLoop* LastLoop(const OffsetTreeNode* n) { return static_cast<GeoLoop*>(ListLastData(n->loops)); }
OffsetTreeNode* NodeOf(const GeoListNode* n) { return static_cast<OffsetTreeNode*>(ListData(n)); }
OffsetTreeNode* FirstChild(const OffsetTreeNode* n) {
  return static_cast<OffsetTreeNode*>(ListFirstData(n->children));
}

// Within distance d of each other, give or take the tolerance.
bool Within(const GeoPoint& a, const GeoPoint& b, double d) { return PointDistance2(a, b) <= d + GeoTolerance; }

GeoLoop* DetachedCopy(const GeoLoop* loop) {
  GeoLoop* c = CopyLoop(loop, nullptr, nullptr);
  if (c) c->parent = nullptr;
  return c;
}

// The regions of the inward offset of the region's outer loop (islands kept), open results
// dropped; null when the offset failed.
GeoList* OffsetInward(GeoRegion* g, double d) {
  GeoList* res = OffsetOuterLoop(g, -d, nullptr, nullptr);
  if (!res) return nullptr;
  for (GeoListNode* n = ListFirst(res); n;) {
    GeoListNode* next = ListNext(n);
    GeoLoop* outer = OuterLoop(NodeRegion(n));
    if (!outer || !outer->closed) {
      FreeRegion(NodeRegion(n));
      ListRemoveNode(res, n);
    }
    n = next;
  }
  return res;
}

bool UnitEnd(const GeoEdge* e, GeoPoint* t) {
  GeoPoint v;
  return EdgeEndTangent(e, &v) && NormaliseVector(v, t);
}
bool UnitStart(const GeoEdge* e, GeoPoint* t) {
  GeoPoint v;
  return EdgeStartTangent(e, &v) && NormaliseVector(v, t);
}

// A left-turning corner of a level that the next level's tool cannot reach: the edge ending
// there, the corner point and the unit tangents before and after it.
struct CleanupCorner {
  GeoEdge* edge;
  GeoPoint p, t1, t2;
};

// The corners of the loop that need clean-up (all of them, or the first one with firstOnly).
std::vector<CleanupCorner> CleanupCorners(const GeoLoop* loop, double s, double R, bool firstOnly) {
  std::vector<CleanupCorner> out;
  for (GeoListNode* n = ListFirst(loop->edges); n; n = ListNext(n)) {
    GeoListNode* m = ListNextCyclic(n, loop->edges);
    GeoPoint t1, t2, p;
    if (!UnitEnd(NodeEdge(n), &t1) || !UnitStart(NodeEdge(m), &t2) || !EdgeEndPoint(NodeEdge(n), &p)) continue;
    const double cross = CrossProduct(t1, t2), dot = DotProduct(t1, t2);
    if (cross <= -GeoResolution) continue;
    if (std::fabs(cross) < GeoResolution && dot > 0) continue;
    if (s / (std::sqrt(std::max(0.0, (dot + 1) / 2)) + 1) > R) {
      out.push_back({NodeEdge(n), p, t1, t2});
      if (firstOnly) break;
    }
  }
  return out;
}

bool CornerNeedsCleanup(const GeoLoop* loop, double s, double R) {
  return !CleanupCorners(loop, s, R, true).empty();
}

// The crossing nearest to p of the line through p along dir with the edges from a to b.
bool NearestLineCrossing(const GeoLoop* loop, GeoListNode* a, GeoListNode* b, const GeoPoint& p,
                         const GeoPoint& dir, GeoPoint* out) {
  GeoPoint u;
  if (!NormaliseVector(dir, &u)) return false;
  const double reach = BoxWidth(loop->box) + BoxHeight(loop->box) + 1;
  GeoCurve* line = NewLineCurve(GeoPoint{p.x - reach * u.x, p.y - reach * u.y},
                                GeoPoint{p.x + reach * u.x, p.y + reach * u.y});
  GeoList* hits = line ? ListNew() : nullptr;
  bool found = false;
  double best = 0;
  for (GeoListNode* n = a; n && hits; n = ListNextCyclic(n, loop->edges)) {
    if (NodeEdge(n)->curve) IntersectCurves(line, NodeEdge(n)->curve, hits);
    for (GeoListNode* h = ListFirst(hits); h; h = ListNext(h)) {
      const GeoPoint q = static_cast<CurveIntersection*>(ListData(h))->pt;
      if (!found || PointDistance2(q, p) < best) {
        found = true;
        best = PointDistance2(q, p);
        *out = q;
      }
    }
    ListFreeWith(hits, FreeIntersection);
    hits = ListNew();
    if (n == b) break;
  }
  ListFree(hits);
  FreeCurve(line);
  return found;
}

// The excursion check: every corner of the new level that needs clean-up gets a gap point on
// the reference loop offset inward by R, where the tool reaches into the corner and comes back
// (the corner's edge gets TurnGap). False, with the loop's transitions possibly half set, when
// any corner has no such point; the caller then discards the level.
bool SetCornerExcursions(GeoLoop* loop, GeoLoop* reference, double s, double R) {
  GeoList* off = OffsetLoop(reference, -R, nullptr, nullptr);
  bool ok = off && ListCount(off) == 1;
  GeoLoop* o = ok ? NodeLoop(ListFirst(off)) : nullptr;
  for (const CleanupCorner& c : ok ? CleanupCorners(loop, s, R, false) : std::vector<CleanupCorner>{}) {
    const double k = s - R;
    const GeoPoint a{c.p.x + k * c.t1.y, c.p.y - k * c.t1.x};
    const GeoPoint b{c.p.x + k * c.t2.y, c.p.y - k * c.t2.x};
    EdgeRef ra{}, rb{};
    GeoPoint na, nb, gap;
    if (!NearestPointOnLoop(o, a, true, &ra, &na) || !PointsCoincide(na, a) ||
        !NearestPointOnLoop(o, b, true, &rb, &nb) || !PointsCoincide(nb, b)) {
      ok = false;
      break;
    }
    GeoListNode* na_ = ListFind(o->edges, ra.edge);
    GeoListNode* nb_ = ListFind(o->edges, rb.edge);
    if (!na_ || !nb_) {
      ok = false;
      break;
    }
    if (ListNextCyclic(na_, o->edges) == nb_) {
      ok = EdgeEndPoint(ra.edge, &gap);
    } else {
      ok = NearestLineCrossing(o, na_, nb_, c.p, GeoPoint{c.t1.x - c.t2.x, c.t1.y - c.t2.y}, &gap);
    }
    if (!ok) break;
    c.edge->transition = TurnGap;
    c.edge->gapPoint = gap;
  }
  FreeLoopList(off);
  return ok;
}

// Island boundaries of g that the tool of the new level does not reach, into node's clean-ups.
void BuildCleanups(const GeoRegion* g, const GeoList* newRegions, double R, int32_t C,
                   OffsetTreeNode* node) {
  GeoList* grown = OffsetRegionList(newRegions, R, nullptr, nullptr);
  if (!grown) return;
  if (!node->cleanups) node->cleanups = ListNew();
  for (GeoListNode* l = ListSecond(g->loops); l && node->cleanups; l = ListNext(l)) {
    GeoList* pieces = ClipLoopByRegion(NodeLoop(l), grown, nullptr);
    if (!pieces) continue;
    if (C & 2) {
      for (GeoListNode* p = ListFirst(pieces); p; p = ListNext(p))
        ClipLoopByLoop(NodeLoop(p), OuterLoop(g), node->cleanups);
      FreeLoopList(pieces);
    } else {
      ListConcat(node->cleanups, pieces);
      ListFree(pieces);
    }
  }
  FreeRegionList(grown);
}

// Areas between the branches of a split that no branch reaches become single-loop children.
// False when a difference could not be made: the clean-ups would be wrong, not just fewer.
bool BuildSplitCleanups(GeoRegion* g, const GeoList* newRegions, double R, int32_t C,
                        OffsetTreeNode* node) {
  GeoList* grown = OffsetRegionList(newRegions, R, nullptr, nullptr);
  GeoList* inner = grown ? OffsetInward(g, R) : nullptr;
  bool ok = grown && inner;
  for (GeoListNode* n = ListFirst(inner); n && ok; n = ListNext(n)) {
    GeoList* pieces = SubtractRegions(NodeRegion(n), grown, nullptr);
    ok = pieces != nullptr;
    for (GeoListNode* p = ListFirst(pieces); p; p = ListNext(p)) {
      OffsetTreeNode* child = NewOffsetTreeNode();
      GeoLoop* loop = child ? DetachedCopy(OuterLoop(NodeRegion(p))) : nullptr;
      if (loop && OffsetTreeAddLoop(child, loop) && OffsetTreeAddChild(node, child)) continue;
      FreeLoop(loop);
      FreeOffsetTree(child);
    }
    FreeRegionList(pieces);
  }
  FreeRegionList(inner);
  FreeRegionList(grown);
  if (ok) BuildCleanups(g, newRegions, R, C, node);
  return ok;
}

// The islands a level was offset among, for the question whether it swallowed one: their sample
// points (LoopMidPoint, the middle of an island's first edge) in a box tree. A level is asked
// only about the samples inside its box (a point outside every edge's box is not inside the
// region), passes over a sample that is the middle of one of its own edges and that edge's ray
// test finds on it (such a point lies on its boundary: an island the level still holds, or whose
// side it took over), and asks the rest through a ray index of its edges.
class IslandSamples {
 public:
  explicit IslandSamples(const GeoRegion* g) {
    std::vector<GeoBox> boxes;
    for (GeoListNode* l = ListSecond(g->loops); l; l = ListNext(l)) {
      GeoPoint p;
      if (!LoopMidPoint(NodeLoop(l), &p, nullptr)) continue;
      samples_.push_back(p);
      boxes.push_back(GeoBox{p.x, p.y, p.x, p.y});
    }
    tree_ = BoxTree(boxes);
  }

  /// Whether the sample of some island lies inside the level (ClassifyPointInRegion 0).
  bool AnyInside(const GeoRegion* level) const {
    bool edges = false, trusted = true;
    GeoBox box{0, 0, 0, 0};
    for (GeoListNode* l = ListFirst(level->loops); l; l = ListNext(l))
      for (GeoListNode* e = ListFirst(NodeLoop(l)->edges); e; e = ListNext(e)) {
        const GeoCurve* c = NodeEdge(e)->curve;
        trusted = trusted && c && BoxTree::Trusted(c->box);
        if (!c) continue;
        if (edges) BoxAddBox(&box, c->box);
        else box = c->box;
        edges = true;
      }
    if (!edges) return false;
    // An edge without a box to trust: every sample is asked.
    const double m = GeoTolerance;
    const GeoBox reach = trusted ? GeoBox{box.xmin - m, box.ymin - m, box.xmax + m, box.ymax + m}
                                 : GeoBox{-INFINITY, -INFINITY, INFINITY, INFINITY};
    std::vector<int> near;
    tree_.Collect(reach, &near);
    if (near.empty()) return false;
    const std::vector<Middle> middles = EdgeMiddles(level);
    std::optional<RegionRayIndex> rays;
    for (int i : near) {
      const GeoPoint& p = samples_[static_cast<size_t>(i)];
      auto at = std::lower_bound(middles.begin(), middles.end(), Middle{p, nullptr});
      if (at != middles.end() && at->point.x == p.x && at->point.y == p.y &&
          EdgeRayCrossings(at->edge, p, true) == kRayOnCurve)
        continue;
      if (!rays) rays.emplace(level);
      if (rays->Classify(p) == kPointInside) return true;
    }
    return false;
  }

 private:
  struct Middle {
    GeoPoint point;
    const GeoEdge* edge;
    bool operator<(const Middle& o) const {
      return point.x < o.point.x || (point.x == o.point.x && point.y < o.point.y);
    }
  };

  static std::vector<Middle> EdgeMiddles(const GeoRegion* level) {
    std::vector<Middle> middles;
    for (GeoListNode* l = ListFirst(level->loops); l; l = ListNext(l))
      for (GeoListNode* e = ListFirst(NodeLoop(l)->edges); e; e = ListNext(e)) {
        GeoPoint p;
        if (EdgeMidPoint(NodeEdge(e), &p)) middles.push_back({p, NodeEdge(e)});
      }
    std::sort(middles.begin(), middles.end());
    return middles;
  }

  std::vector<GeoPoint> samples_;
  BoxTree tree_;
};

bool LevelIsSound(const GeoRegion* level, double levelArea, double gArea, const IslandSamples& islands) {
  if (levelArea > gArea + GeoTolerance) return false;
  return !islands.AnyInside(level);
}

// gArea is RegionArea(g), worked out here when not a number; islands are g's, made here when
// not yet made; areas receives each level's area.
bool LevelsAreSound(const GeoList* levels, const GeoRegion* g, double* gArea,
                    std::optional<IslandSamples>* islands, std::vector<double>* areas) {
  if (std::isnan(*gArea)) *gArea = RegionArea(g);
  if (!*islands) islands->emplace(g);
  areas->clear();
  for (GeoListNode* k = ListFirst(levels); k; k = ListNext(k)) {
    areas->push_back(RegionArea(NodeRegion(k)));
    if (!LevelIsSound(NodeRegion(k), areas->back(), *gArea, **islands)) return false;
  }
  return true;
}

bool BoxInBox(const GeoBox& inner, const GeoBox& outer) {
  const double m = GeoTolerance;
  return inner.xmin >= outer.xmin - m && inner.ymin >= outer.ymin - m &&
         inner.xmax <= outer.xmax + m && inner.ymax <= outer.ymax + m;
}

// The islands of the region that no level has come near yet, held apart from the levels. An
// offset of a level's outer loop by the step leaves every island farther than that from the loop
// as it was, inside the new level; yet a level that held every island would be copied, combined
// and asked about all of them, and the levels of a pocket with many islands would cost the
// number of islands times the number of levels. So each island waits here until a level's outer
// loop comes within reach of it (the boxes of the loop's edges near the island's box), and then
// joins that level. Each island belongs to one branch of the tree; a split hands each island to
// the branch whose new level holds it.
class DormantIslands {
 public:
  /// Takes every island out of the region's loops; they belong to branch 0.
  explicit DormantIslands(GeoRegion* region) {
    std::vector<GeoBox> boxes;
    while (GeoListNode* l = ListSecond(region->loops)) {
      GeoLoop* island = NodeLoop(l);
      ListRemoveNode(region->loops, l);
      loops_.push_back(island);
      boxes.push_back(island->box);
    }
    branch_.assign(loops_.size(), 0);
    held_.push_back(static_cast<int>(loops_.size()));
    tree_ = BoxTree(boxes);
  }
  ~DormantIslands() {
    for (GeoLoop* l : loops_) FreeLoop(l);
  }
  DormantIslands(const DormantIslands&) = delete;
  DormantIslands& operator=(const DormantIslands&) = delete;

  /// Islands the branch still holds.
  int Held(int branch) const { return held_[static_cast<size_t>(branch)]; }

  /// Moves into g's loops every island of the branch that may lie within reach of g's outer
  /// loop; true when any moved.
  bool Wake(GeoRegion* g, int branch, double reach) {
    if (Held(branch) == 0) return false;
    bool woke = false;
    auto wake = [&](int i) {
      GeoLoop*& island = loops_[static_cast<size_t>(i)];
      if (!island || branch_[static_cast<size_t>(i)] != branch || !ListAppend(g->loops, island))
        return;
      island->owner = g;
      island = nullptr;
      --held_[static_cast<size_t>(branch)];
      woke = true;
    };
    for (GeoListNode* e = ListFirst(OuterLoop(g)->edges); e; e = ListNext(e)) {
      const GeoCurve* c = NodeEdge(e)->curve;
      // An edge without a box to trust may lie anywhere.
      const GeoBox b =
          c && BoxTree::Trusted(c->box) ? c->box : GeoBox{-INFINITY, -INFINITY, INFINITY, INFINITY};
      tree_.Query(GeoBox{b.xmin - reach, b.ymin - reach, b.xmax + reach, b.ymax + reach}, wake);
    }
    return woke;
  }

  /// After a split of the branch into the regions: each region but the largest takes, as a new
  /// branch, the islands of the branch inside its outer loop (asked only about those in its
  /// box); the largest keeps the branch. branches receives each region's branch. False when an
  /// island left to the largest lies outside its box: no region holds it.
  bool Split(int branch, const GeoList* regions, std::vector<int>* branches) {
    branches->assign(static_cast<size_t>(ListCount(regions)), branch);
    size_t largest = 0, k = 0;
    double most = -1;
    for (GeoListNode* n = ListFirst(regions); n; n = ListNext(n), ++k) {
      const GeoBox& b = OuterLoop(NodeRegion(n))->box;
      if (BoxWidth(b) * BoxHeight(b) > most) {
        most = BoxWidth(b) * BoxHeight(b);
        largest = k;
      }
    }
    k = 0;
    for (GeoListNode* n = ListFirst(regions); n; n = ListNext(n), ++k) {
      if (k == largest || Held(branch) == 0) continue;
      const GeoLoop* outer = OuterLoop(NodeRegion(n));
      const int mine = static_cast<int>(held_.size());
      held_.push_back(0);
      (*branches)[k] = mine;
      std::optional<RegionRayIndex> inside;
      tree_.Query(outer->box, [&](int i) {
        GeoPoint p;
        if (!loops_[static_cast<size_t>(i)] || branch_[static_cast<size_t>(i)] != branch ||
            !LoopStartPoint(loops_[static_cast<size_t>(i)], &p))
          return;
        if (!inside) inside.emplace(outer);
        if (inside->ClassifyOriented(p, true) != kPointInside) return;
        branch_[static_cast<size_t>(i)] = mine;
        --held_[static_cast<size_t>(branch)];
        ++held_.back();
      });
    }
    if (Held(branch) == 0) return true;
    GeoListNode* kept = ListFirst(regions);
    for (size_t j = 0; j < largest; ++j) kept = ListNext(kept);
    const GeoBox& keep = OuterLoop(NodeRegion(kept))->box;
    for (size_t i = 0; i < loops_.size(); ++i)
      if (loops_[i] && branch_[i] == branch && !BoxInBox(loops_[i]->box, keep)) return false;
    return true;
  }

 private:
  std::vector<GeoLoop*> loops_;  // null once the island has joined a level
  std::vector<int> branch_;
  std::vector<int> held_;  // by branch: islands still here
  BoxTree tree_;
};

// An upper bound (give or take the tolerance) of the area within d of the loop on its inner
// side: d for every unit of its length, and d^2 / 2 more for every radian it turns clockwise
// (where the inner side opens out). A region every point of which lies within d of its outer
// loop, as one that vanishes at the offset by d, has no more area than that.
double InnerBandArea(const GeoLoop* loop, double d) {
  double length = 0, clockwise = 0;
  for (GeoListNode* n = ListFirst(loop->edges); n; n = ListNext(n)) {
    const GeoEdge* e = NodeEdge(n);
    if (!e->curve) continue;
    length += CurveLength(e->curve);
    GeoPoint c, t1, t2;
    double r = 0, start = 0, sweep = 0;
    int direction = 0;
    if (GetArcData(e->curve, &c, &r, &start, &sweep, &direction) &&
        direction * (e->sense < 0 ? -1 : 1) < 0)
      clockwise += sweep;
    if (UnitEnd(e, &t1) && UnitStart(NodeEdge(ListNextCyclic(n, loop->edges)), &t2)) {
      const double turn = std::atan2(CrossProduct(t1, t2), DotProduct(t1, t2));
      if (turn < 0) clockwise -= turn;
    }
  }
  return d * length + d * d / 2 * clockwise + kCoverageSlack * GeoTolerance * length;
}

struct GrowWork {
  GeoRegion* g;
  OffsetTreeNode* node;
  double area;  // RegionArea(g) once known (from the test of the level g was), else not a number
  int depth;    // levels between the region and g
  int branch;   // of the dormant islands
};

// Grows every level of the region into the node, iteratively (a work list instead of
// recursion, so that a thousand levels cannot exhaust the stack). Takes the region.
bool GrowLevels(GeoRegion* region, OffsetTreeNode* root, double s, double R, int32_t C) {
  GeoBox box = OuterLoop(region)->box;
  // Each level lies a step inside the one before, so no branch goes deeper than this; the
  // branches together may hold many more levels (one chain per pocket between islands).
  const double depthCap = (BoxWidth(box) + BoxHeight(box)) / s + kSpareLevels;
  // No offset below moves the outer loop farther than the step.
  const double reach = s + kWakeSlack * GeoTolerance;
  DormantIslands dormant(region);
  std::vector<GrowWork> work{{region, root, std::numeric_limits<double>::quiet_NaN(), 0, 0}};
  std::vector<double> areas;  // of the levels of the last soundness test
  std::vector<int> branches;  // of the levels of a split
  bool ok = true;
  while (!work.empty()) {
    GrowWork w = work.back();
    work.pop_back();
    if (ok && dormant.Wake(w.g, w.branch, reach)) w.area = std::numeric_limits<double>::quiet_NaN();
    std::optional<IslandSamples> islands;
    // Every level that cannot be computed fails the whole tree: a branch that ended there would
    // leave its part of the pocket uncut without a word. A branch that is still shrinking
    // deeper than the region's size allows has run away.
    if (!ok || w.depth + 1 >= depthCap) {
      ok = false;
      FreeRegion(w.g);
      continue;
    }
    GeoList* res = OffsetInward(w.g, s);
    // With clean-up, the corners of a single new level that the tool cannot reach get
    // excursions (on the tree's copy of the loop, below); when they cannot be placed the level
    // steps by the tool radius instead, which reaches the corner without one.
    bool excursions = false;
    if (C != 0 && ListCount(res) == 1 &&
        CornerNeedsCleanup(OuterLoop(NodeRegion(ListFirst(res))), s, R)) {
      GeoLoop* probe = DetachedCopy(OuterLoop(NodeRegion(ListFirst(res))));
      excursions = probe && SetCornerExcursions(probe, OuterLoop(w.g), s, R);
      FreeLoop(probe);
    }
    if (C != 0 && ListCount(res) == 1 && !excursions &&
        CornerNeedsCleanup(OuterLoop(NodeRegion(ListFirst(res))), s, R)) {
      FreeRegionList(res);
      res = nullptr;
      for (double d = R; d > kFallbackFloor * R; d *= kFallbackShrink) {
        res = OffsetInward(w.g, d);
        if (!res) {
          ok = false;
          break;
        }
        if (ListCount(res) > 0) break;
        FreeRegionList(res);
        res = nullptr;
      }
      // No region at any of the shorter distances: the level is complete, unless the branch
      // still holds an island farther than that from its outer loop.
      if (!res) {
        ok = ok && dormant.Held(w.branch) == 0;
        FreeRegion(w.g);
        continue;
      }
    }
    // The new levels must lie inside g and keep its islands; and what they leave of g lies
    // within d of g's outer loop: no more area than the loop's inner band holds, and nothing at
    // all when an island still waits far from the loop.
    auto plausible = [&](GeoList* levels, double d) {
      if (ListCount(levels) == 0 && dormant.Held(w.branch) > 0) return false;
      if (!LevelsAreSound(levels, w.g, &w.area, &islands, &areas)) return false;
      double left = w.area;
      for (double a : areas) left -= a;
      return left <= InnerBandArea(OuterLoop(w.g), d);
    };
    if (!res || !plausible(res, s)) {
      // Offsets that run exactly along an island, or that cannot close or lose a level, trip on
      // the step: a slightly smaller one usually clears it; otherwise the tree cannot be built.
      FreeRegionList(res);
      res = nullptr;
      for (const double f : kNudgedSteps) {
        res = OffsetInward(w.g, s * f);
        if (res && plausible(res, s * f)) break;
        FreeRegionList(res);
        res = nullptr;
      }
      if (!res) {
        ok = false;
        FreeRegion(w.g);
        continue;
      }
    }
    const int n = ListCount(res);
    if (n > 1 && !dormant.Split(w.branch, res, &branches)) {
      ok = false;
      FreeRegionList(res);
      FreeRegion(w.g);
      continue;
    }
    if (n == 0) {
      const int islands = ListCount(w.g->loops) - 1;
      for (GeoListNode* l = ListSecond(w.g->loops); l; l = ListNext(l)) {
        GeoLoop* c = DetachedCopy(NodeLoop(l));
        if (!c) {
          ok = false;
          break;
        }
        if (islands == 1) {
          ok = OffsetTreeAddLoop(w.node, c);
        } else {
          // Island children keep no parent link: they are reached by ordinary link moves.
          OffsetTreeNode* child = NewOffsetTreeNode();
          if (!w.node->children) w.node->children = ListNew();
          ok = child && w.node->children && OffsetTreeAddLoop(child, c) &&
               ListAppend(w.node->children, child);
          if (!ok) FreeOffsetTree(child);
        }
        if (!ok) {
          FreeLoop(c);
          break;
        }
      }
    } else if (n == 1) {
      GeoRegion* r = NodeRegion(ListFirst(res));
      if (C != 0 && ListCount(w.g->loops) > 1) BuildCleanups(w.g, res, R, C, w.node);
      GeoLoop* c = DetachedCopy(OuterLoop(r));
      if (c && excursions) SetCornerExcursions(c, OuterLoop(w.g), s, R);
      ok = c && OffsetTreeAddLoop(w.node, c);
      if (!ok) FreeLoop(c);
      ListRemoveFirst(res);
      work.push_back({r, w.node, areas[0], w.depth + 1, w.branch});
    } else {
      if (C != 0 && !BuildSplitCleanups(w.g, res, R, C, w.node)) ok = false;
      for (size_t k = 0; ListCount(res) > 0; ++k) {
        GeoRegion* r = NodeRegion(ListFirst(res));
        ListRemoveFirst(res);
        OffsetTreeNode* child = NewOffsetTreeNode();
        GeoLoop* c = child ? DetachedCopy(OuterLoop(r)) : nullptr;
        if (c && OffsetTreeAddLoop(child, c) && OffsetTreeAddChild(w.node, child)) {
          work.push_back({r, child, areas[k], w.depth + 1, branches[k]});
          continue;
        }
        FreeLoop(c);
        FreeOffsetTree(child);
        FreeRegion(r);
        ok = false;
      }
    }
    FreeRegionList(res);
    FreeRegion(w.g);
  }
  return ok;
}

// The nodes depth first, each before its children and the children in list order.
void CollectNodes(OffsetTreeNode* root, NodeStack* out) {
  NodeStack stack{root};
  while (!stack.empty()) {
    OffsetTreeNode* n = stack.back();
    stack.pop_back();
    out->push_back(n);
    const size_t at = stack.size();
    for (GeoListNode* c = ListFirst(n->children); c; c = ListNext(c)) stack.push_back(NodeOf(c));
    std::reverse(stack.begin() + static_cast<long>(at), stack.end());
  }
}

OffsetTreeNode* FindLoopNode(OffsetTreeNode* root, const GeoLoop* loop) {
  NodeStack all;
  CollectNodes(root, &all);
  for (OffsetTreeNode* n : all)
    if (ListFind(n->loops, loop)) return n;
  return nullptr;
}

OffsetTreeNode* FirstChildLeaf(OffsetTreeNode* n) {
  while (FirstChild(n)) n = FirstChild(n);
  return n;
}

bool IsIslandNode(const OffsetTreeNode* n) {
  GeoLoop* f = FirstNodeLoop(n);
  return f && LoopOrientation(f) == kLoopCw;
}

// The node whose loops hold the start point, or null when it lies outside the tree.
OffsetTreeNode* FindStartNode(OffsetTreeNode* root, const GeoPoint& p) {
  if (!FirstNodeLoop(root)) return nullptr;
  int c = ClassifyPointInLoop(FirstNodeLoop(root), p);
  if (c == kPointOutside) return nullptr;
  OffsetTreeNode* cur = root;
  while (c != kPointOnBoundary) {
    OffsetTreeNode* next = nullptr;
    for (GeoListNode* k = ListFirst(cur->children); k && !next; k = ListNext(k)) {
      OffsetTreeNode* child = NodeOf(k);
      if (!FirstNodeLoop(child) || IsIslandNode(child)) continue;
      int cc = ClassifyPointInLoop(FirstNodeLoop(child), p);
      if (cc != kPointOutside) {
        next = child;
        c = cc;
      }
    }
    if (!next) break;
    cur = next;
  }
  return cur;
}

// Moves the loops from the node's k-th on, with its children and clean-ups, to a new child.
bool SplitNodeAt(OffsetTreeNode* node, GeoListNode* from) {
  OffsetTreeNode* child = NewOffsetTreeNode();
  GeoList* loops = child ? ListNew() : nullptr;
  if (!loops) {
    GeoFree(child);
    return false;
  }
  while (from) {
    GeoListNode* next = ListNext(from);
    ListAppend(loops, ListData(from));
    ListRemoveNode(node->loops, from);
    from = next;
  }
  child->loops = loops;
  child->children = node->children;
  child->cleanups = node->cleanups;
  node->children = nullptr;
  node->cleanups = nullptr;
  ReparentOffsetTreeNode(child);
  if (!OffsetTreeAddChild(node, child)) return false;
  return true;
}

// Attaches the start point: the innermost loop around it becomes the root's entry loop.
void AttachStartPoint(OffsetTreeNode* root, const GeoPoint& p, double s) {
  OffsetTreeNode* node = FindStartNode(root, p);
  if (!node) return;
  GeoListNode* l = ListFirst(node->loops);
  for (; l; l = ListNext(l)) {
    const int c = ClassifyPointInLoop(NodeLoop(l), p);
    if (c == kPointOutside) break;
    // On a level whose inner neighbour lies beyond a step from the point, cutting starts on
    // the level outside it instead.
    if (c == kPointOnBoundary && ListPrev(l) && ListNext(l)) {
      GeoPoint near;
      if (!NearestPointOnLoop(NodeLoop(ListNext(l)), p, true, nullptr, &near) || !Within(near, p, s)) break;
    }
  }
  if (l && l != ListFirst(node->loops)) SplitNodeAt(node, l);
  root->entryLoop = LastLoop(node);
}

bool StartPoint(const GeoLoop* loop, GeoPoint* p) { return LoopStartPoint(loop, p); }

// Loop flag used only while the starts are being settled.
constexpr uint32_t kLoopSettled = 0x20;
// Sampling rounds when an innermost loop without open sides looks for a start near its source.
constexpr int kStartSampleRounds = 9;

GeoPoint LoopStart(const GeoLoop* loop) {
  GeoPoint p{0, 0};
  StartPoint(loop, &p);
  return p;
}

CurveParam EdgeParamAtFraction(const GeoEdge* e, double f) {
  CurveParam p = EdgeStartParam(e);
  p.t += f * (EdgeEndParam(e).t - p.t);
  FixEdgeParam(e, &p);
  return p;
}

// A point of an open side qualifies as a start when it lies inside its edge or where the
// boundary runs on without a corner.
bool SmoothPlace(const GeoLoop* loop, const EdgeRef& r) {
  const bool atStart = std::fabs(r.pos.t - EdgeStartParam(r.edge).t) <= GeoResolution;
  const bool atEnd = std::fabs(r.pos.t - EdgeEndParam(r.edge).t) <= GeoResolution;
  if (!atStart && !atEnd) return true;
  GeoListNode* n = ListFind(loop->edges, r.edge);
  if (!n) return false;
  GeoListNode* m = atEnd ? ListNextCyclic(n, loop->edges) : n;
  GeoListNode* k = atEnd ? n : ListPrevCyclic(n, loop->edges);
  GeoPoint t1, t2;
  return m && k && UnitEnd(NodeEdge(k), &t1) && UnitStart(NodeEdge(m), &t2) && PointsCoincide(t1, t2);
}

// Where an innermost loop starts, seen from the point q.
void ChooseInnermostStart(GeoLoop* loop, const GeoPoint& q, bool f, double s) {
  EdgeRef near{};
  GeoPoint np{0, 0};
  bool qualifies = false;
  if (f && NearestPointOnFlaggedEdges(loop, q, SideMark2, true, &near, &np)) {
    qualifies = SmoothPlace(loop, near);
    if (qualifies && Within(np, q, s)) {
      StartLoopAt(loop, &near);
      return;
    }
  }
  GeoEdge* side = nullptr;
  GeoPoint sideMid{0, 0};
  for (GeoListNode* n = ListFirst(loop->edges); n; n = ListNext(n)) {
    GeoPoint m;
    if (!(NodeEdge(n)->flags & SideMark2) || !EdgeMidPoint(NodeEdge(n), &m)) continue;
    if (!side || !f || PointDistance2(m, q) < PointDistance2(sideMid, q)) {
      side = NodeEdge(n);
      sideMid = m;
    }
  }
  if (side) {
    if (qualifies && PointDistance2(np, q) < PointDistance2(sideMid, q)) {
      StartLoopAt(loop, &near);
    } else {
      StartLoopAtEdgeMiddle(loop, side, nullptr);
    }
    return;
  }
  if (!loop->parent) return;
  for (int n = 1; n <= kStartSampleRounds; ++n) {
    for (GeoListNode* e = ListFirst(loop->edges); e; e = ListNext(e)) {
      GeoEdge* edge = NodeEdge(e);
      const double range = std::fabs(EdgeEndParam(edge).t - EdgeStartParam(edge).t);
      for (int k = 1; range * (1 - double(k) / (n + 1)) > GeoResolution; ++k) {
        EdgeRef r{edge, EdgeParamAtFraction(edge, double(k) / (n + 1))};
        GeoPoint p, o;
        if (EdgePointAt(edge, r.pos, &p) && NearestPointOnLoop(loop->parent, p, true, nullptr, &o) &&
            Within(p, o, s)) {
          StartLoopAt(loop, &r);
          return;
        }
      }
    }
  }
}

// Moves the loops of the node from the given one on, with its children and clean-up paths, to a
// new child entered at the connection point. Null when memory runs out (nothing moved then).
OffsetTreeNode* SplitNodeFrom(OffsetTreeNode* node, GeoListNode* from, const GeoPoint& connection) {
  if (!from) return nullptr;
  if (!SplitNodeAt(node, from)) return nullptr;
  OffsetTreeNode* child = static_cast<OffsetTreeNode*>(ListLastData(node->children));
  child->connection = connection;
  return child;
}

// Moves the node's children and clean-up paths (it has no loops below the current one) to a new
// child without loops, entered at the connection point.
void MoveBelowIntoChild(OffsetTreeNode* n, const GeoPoint& connection) {
  OffsetTreeNode* keep = NewOffsetTreeNode();
  if (!keep) return;
  keep->children = n->children;
  keep->cleanups = n->cleanups;
  n->children = nullptr;
  n->cleanups = nullptr;
  ReparentOffsetTreeNode(keep);
  keep->connection = connection;
  if (OffsetTreeAddChild(n, keep)) return;
  n->children = keep->children;
  n->cleanups = keep->cleanups;
  ReparentOffsetTreeNode(n);
  GeoFree(keep);
}

// Joins two loops that lie too far apart at their starts: both restart where they come within
// the step of each other. False when they never do.
bool JoinAtCloseApproach(GeoLoop* inner, GeoLoop* outer, double s, GeoPoint* at) {
  GeoPoint pa, pb;
  EdgeRef ra{}, rb{};
  if (!FindCloseApproach(inner, outer, s, true, &pa, &pb, &ra, &rb)) return false;
  StartLoopAt(inner, &ra);
  StartLoopAt(outer, &rb);
  *at = pb;
  return true;
}

// Chains the loops of a node outward from its innermost one, seen from q.
void ChainNodeLoops(OffsetTreeNode* n, const GeoPoint& q, bool f, double s, LoopNearestPoints* near) {
  GeoLoop* inner = LastLoop(n);
  if (!inner || (inner->flags & kLoopSettled)) return;
  ChooseInnermostStart(inner, q, f, s);
  inner->flags |= kLoopSettled;
  for (GeoListNode* l = ListPrev(ListLast(n->loops)); l; l = ListPrev(l)) {
    GeoLoop* cur = NodeLoop(l);
    GeoLoop* in = NodeLoop(ListNext(l));
    const GeoPoint qi = LoopStart(in);
    StartLoopAtNearestPoint(cur, qi, true, nullptr);
    if (!Within(LoopStart(cur), qi, s)) {
      // Too far for a feed across: what lies inside the inner neighbour becomes a child entered
      // at that neighbour's start, and the two loops meet where they come close.
      if (GeoListNode* deeper = ListNext(ListNext(l))) SplitNodeFrom(n, deeper, qi);
      else if (n->children || n->cleanups) MoveBelowIntoChild(n, qi);
      GeoPoint at;
      JoinAtCloseApproach(in, cur, s, &at);
    }
    cur->flags |= kLoopSettled;
  }
  GeoLoop* first = FirstNodeLoop(n);
  if (!n->parent || !first || !first->parent) return;
  GeoPoint o;
  const GeoPoint q0 = LoopStart(first);
  if (!near->Nearest(first->parent, q0, true, nullptr, &o)) return;
  n->connection = o;
  if (Within(o, q0, s)) return;
  if (GeoListNode* rest = ListSecond(n->loops)) SplitNodeFrom(n, rest, q0);
  else if (n->children || n->cleanups) MoveBelowIntoChild(n, q0);
  GeoPoint at;
  if (JoinAtCloseApproach(first, first->parent, s, &at)) n->connection = at;
}

OffsetTreeNode* LastChildLeaf(OffsetTreeNode* n) {
  while (ListLastData(n->children)) n = static_cast<OffsetTreeNode*>(ListLastData(n->children));
  return n;
}

void WriteChildOrder(GeoList* children, const std::vector<OffsetTreeNode*>& kids) {
  GeoListNode* c = ListFirst(children);
  for (OffsetTreeNode* k : kids) {
    c->data = k;
    c = ListNext(c);
  }
}

// Orders a node's children and chains its own loops: the children nearest to the start of its
// innermost loop first, the node's loops chained from the first child's way in, then each next
// child the one whose connection lies nearest to the previous one's (the second to that of the
// leaf where the first child's branch ends: its last children, emitted last).
void OrderChildrenAndChain(OffsetTreeNode* n, double s, LoopNearestPoints* near) {
  std::vector<OffsetTreeNode*> kids;
  for (GeoListNode* c = ListFirst(n->children); c; c = ListNext(c)) kids.push_back(NodeOf(c));
  if (kids.empty()) return;
  GeoPoint ref = LastLoop(n) ? LoopStart(LastLoop(n)) : n->connection;
  std::stable_sort(kids.begin(), kids.end(), [&](const OffsetTreeNode* a, const OffsetTreeNode* b) {
    return PointDistance2(a->connection, ref) < PointDistance2(b->connection, ref);
  });
  // Chaining may move the children, list and all, to a new child of the node.
  GeoList* children = n->children;
  WriteChildOrder(children, kids);
  ChainNodeLoops(n, kids[0]->connection, true, s, near);
  GeoPoint prev = LastChildLeaf(kids[0])->connection;
  for (size_t i = 1; i < kids.size(); ++i) {
    size_t best = i;
    for (size_t j = i + 1; j < kids.size(); ++j)
      if (PointDistance2(kids[j]->connection, prev) < PointDistance2(kids[best]->connection, prev)) best = j;
    std::rotate(kids.begin() + static_cast<long>(i), kids.begin() + static_cast<long>(best),
                kids.begin() + static_cast<long>(best) + 1);
    prev = kids[i]->connection;
  }
  WriteChildOrder(children, kids);
}

// Orders and chains the tree depth first (children before their parent), iteratively.
void OrderAndChain(OffsetTreeNode* root, const GeoPoint& q, bool f, double s) {
  struct Frame {
    OffsetTreeNode* node;
    std::vector<OffsetTreeNode*> kids;
    size_t next;
    bool flag;
  };
  std::vector<Frame> stack;
  bool result = f;
  // Many nodes ask the long loop of the level they were split from where it comes nearest.
  LoopNearestPoints near;
  stack.push_back({root, {}, 0, f});
  for (GeoListNode* c = ListFirst(root->children); c; c = ListNext(c)) stack.back().kids.push_back(NodeOf(c));
  while (!stack.empty()) {
    Frame& fr = stack.back();
    if (fr.kids.empty()) {
      ChainNodeLoops(fr.node, q, fr.flag, s, &near);
      result = false;
      stack.pop_back();
      continue;
    }
    if (fr.next < fr.kids.size()) {
      OffsetTreeNode* child = fr.kids[fr.next];
      const bool flag = fr.next == 0 ? fr.flag : result;
      ++fr.next;
      stack.push_back({child, {}, 0, flag});
      for (GeoListNode* c = ListFirst(child->children); c; c = ListNext(c)) stack.back().kids.push_back(NodeOf(c));
      continue;
    }
    OrderChildrenAndChain(fr.node, s, &near);
    result = true;
    stack.pop_back();
  }
}

// Among the candidates of g (its point nearest to o and every edge's middle), the first whose
// nearest point on h lies within the step, else the one nearest to q; o becomes that point on h.
bool BetterConnection(const GeoLoop* g, const GeoLoop* h, const GeoPoint& q, double s, GeoPoint* o) {
  std::vector<GeoPoint> cands;
  GeoPoint c;
  if (NearestPointOnLoop(g, *o, true, nullptr, &c)) cands.push_back(c);
  for (GeoListNode* e = ListFirst(g->edges); e; e = ListNext(e))
    if (EdgeMidPoint(NodeEdge(e), &c)) cands.push_back(c);
  bool found = false;
  double best = 0;
  for (const GeoPoint& p : cands) {
    GeoPoint onH;
    if (!NearestPointOnLoop(h, p, true, nullptr, &onH) || !Within(p, onH, s)) continue;
    if (!found || PointDistance2(p, q) < best) {
      found = true;
      best = PointDistance2(p, q);
      *o = onH;
      if (p.x == cands[0].x && p.y == cands[0].y) break;
    }
  }
  return found;
}

// Without a link flag or start point, a loop whose start lies too far from the loop outside it
// may instead be restarted where it comes close to that loop (o), taking every loop inside it
// along (down the node and its first children): each starts at its point nearest the start of
// the loop outside it, so every level-to-level step stays within s. Nothing moves unless every
// step qualifies; false then. A child node entered on the way gets the start of its parent's
// last loop as connection point.
bool LineUpInnerStarts(OffsetTreeNode* node, GeoListNode* at, const GeoPoint& o, double s) {
  struct Step {
    GeoLoop* loop;
    OffsetTreeNode* entered;  // the node whose first loop this is, when the chain enters it
  };
  std::vector<Step> chain;
  for (GeoListNode* l = at; l; l = ListNext(l)) chain.push_back({NodeLoop(l), nullptr});
  for (OffsetTreeNode* n = FirstChild(node); n; n = FirstChild(n))
    for (GeoListNode* l = ListFirst(n->loops); l; l = ListNext(l))
      chain.push_back({NodeLoop(l), l == ListFirst(n->loops) ? n : nullptr});
  std::vector<GeoPoint> starts;
  GeoPoint prev = o;
  for (const Step& k : chain) {
    GeoPoint p;
    if (!NearestPointOnLoop(k.loop, prev, true, nullptr, &p) || !Within(p, prev, s)) return false;
    starts.push_back(p);
    prev = p;
  }
  for (size_t i = 0; i < chain.size(); ++i) {
    StartLoopAtNearestPoint(chain[i].loop, starts[i], true, nullptr);
    if (chain[i].entered && i > 0) chain[i].entered->connection = LoopStart(chain[i - 1].loop);
  }
  return true;
}

// Settles the starts from the entry loop outward to the root's first loop, then orders and
// chains every node.
void LinkLevels(OffsetTreeNode* root, const GeoPoint* p, bool linkFlag, double s) {
  GeoLoop* g = root->entryLoop;
  if (g) {
    const bool atP = p && StartLoopAtNearestPoint(g, *p, true, nullptr);
    if (!atP && !IsClosingJointSmooth(g)) {
      if (GeoEdge* open = FirstEdgeWithFlags(g, SideMark2)) StartLoopAtEdgeMiddle(g, p ? nullptr : open, p);
    }
  } else {
    NodeStack all;
    CollectNodes(root, &all);
    for (OffsetTreeNode* n : all) {
      GeoLoop* last = n->children ? nullptr : LastLoop(n);
      GeoEdge* open = last ? FirstEdgeWithFlags(last, SideMark2) : nullptr;
      if (!open) continue;
      StartLoopAtEdgeMiddle(last, open, nullptr);
      g = last;
      for (OffsetTreeNode* c = n; c->parent; c = c->parent) {
        GeoListNode* at = ListFind(c->parent->children, c);
        if (at && at != ListFirst(c->parent->children) &&
            ListInsertBefore(c->parent->children, ListFirst(c->parent->children), c))
          ListRemoveNode(c->parent->children, at);
      }
      break;
    }
  }
  GeoPoint ref{0, 0};
  if (g) {
    g->flags |= kLoopSettled;
    OffsetTreeNode* node = FindLoopNode(root, g);
    GeoListNode* at = node ? ListFind(node->loops, g) : nullptr;
    while (node && at) {
      g = NodeLoop(at);
      GeoLoop* h = nullptr;
      OffsetTreeNode* hNode = node;
      if (ListPrev(at)) {
        h = NodeLoop(ListPrev(at));
      } else if (node->parent) {
        hNode = node->parent;
        h = LastLoop(hNode);
      }
      if (!h) break;
      h->flags |= kLoopSettled;
      const GeoPoint q = LoopStart(g);
      GeoPoint o;
      if (!NearestPointOnLoop(h, q, true, nullptr, &o)) break;
      if (!Within(o, q, s)) {
        if (linkFlag || p) BetterConnection(g, h, q, s, &o);
        else LineUpInnerStarts(node, at, o, s);
        if (hNode == node) {
          // g leaves the node: a child entered at o, the loops inside g a grandchild entered
          // where g starts (q, or where the line-up moved it).
          const GeoPoint gStart = LoopStart(g);
          OffsetTreeNode* child = SplitNodeFrom(node, at, o);
          if (child && ListSecond(child->loops)) SplitNodeFrom(child, ListSecond(child->loops), gStart);
          if (child) node = child;
          if (!linkFlag && !p) StartLoopAtNearestPoint(g, o, true, nullptr);
        }
      }
      StartLoopAtNearestPoint(h, o, true, nullptr);
      if (node != hNode || FirstNodeLoop(node) == g) node->connection = o;
      node = hNode;
      at = ListFind(node->loops, h);
    }
    ref = LoopStart(FirstNodeLoop(root));
  }
  OrderAndChain(root, ref, g != nullptr, s);
}

// A linking move that is cut straight only where it stays inside the region.
void GuardedLink(const GeoPoint& target, const GeoPoint* dir, double s, bool side,
                 const RegionRayIndex* region, Toolpath* t) {
  GeoPoint e;
  bool lift = false;
  if (region && ToolpathEndPoint(t, &e)) {
    const double d = PointDistance2(e, target);
    GeoPoint u;
    if (d <= GeoTolerance) return;
    if (d <= s + GeoTolerance || !dir || !NormaliseVector(*dir, &u)) {
      lift = !SegmentInsideRegion(*region, e, target);
    } else {
      const double c = side ? s : -s;
      GeoPoint q{target.x + c * u.y, target.y - c * u.x};
      lift = !SegmentInsideRegion(*region, q, target);
    }
  }
  AppendLinkMove(target, dir, s, side, lift, t);
}

void EmitLoop(GeoLoop* loop, double s, double L, bool side, const RegionRayIndex* region, Toolpath* t) {
  GeoPoint p, tan;
  if (LoopStartPointTangent(loop, &p, &tan)) GuardedLink(p, &tan, s, side, region, t);
  AppendLoopSplitAtGaps(t, 0, s, L, loop);
  loop->flags |= kLoopEmitted;
}

// Steps 1 and 2 of emitting a node: the way in and the node's own loops.
void EmitNodeLoops(OffsetTreeNode* n, double s, double L, const RegionRayIndex* region, Toolpath* t) {
  GeoLoop* first = FirstNodeLoop(n);
  if (n->parent && first && !(first->flags & kLoopEmitted))
    AppendLinkMove(n->connection, nullptr, s, false, true, t);
  for (GeoListNode* l = ListFirst(n->loops); l; l = ListNext(l)) {
    if (NodeLoop(l)->flags & kLoopEmitted) break;
    EmitLoop(NodeLoop(l), s, L, false, region, t);
  }
}

// Clean-up paths, nearest first, each entered from the nearest point of the node's loops.
void EmitCleanups(OffsetTreeNode* n, double L, const RegionRayIndex* region, Toolpath* t) {
  std::vector<GeoLoop*> left;
  for (GeoListNode* c = ListFirst(n->cleanups); c; c = ListNext(c)) left.push_back(NodeLoop(c));
  while (!left.empty()) {
    GeoPoint e{0, 0};
    ToolpathEndPoint(t, &e);
    size_t best = 0;
    double bestD = -1;
    for (size_t i = 0; i < left.size(); ++i) {
      GeoPoint s;
      double d = StartPoint(left[i], &s) ? PointDistance2(s, e) : 0;
      if (bestD < 0 || d < bestD) {
        bestD = d;
        best = i;
      }
    }
    GeoLoop* c = left[best];
    left.erase(left.begin() + static_cast<long>(best));
    GeoPoint s, near = {0, 0};
    if (!StartPoint(c, &s)) continue;
    EdgeRef ref{};
    const bool found = NearestLoop(n->loops, s, true, &ref, &near) != nullptr;
    if (!region || (found && PointDistance2(near, s) <= L && SegmentInsideRegion(*region, near, s))) {
      AppendLoopFromNearest(n->loops, c, L, t);
    } else {
      GeoLoop* copy = CopyLoop(c, nullptr, nullptr);
      if (copy && !AppendLoopToToolpath(copy, nullptr, nullptr, t)) FreeLoop(copy);
    }
  }
}

void ClearLoopFlags(OffsetTreeNode* root, uint32_t mask) {
  NodeStack all;
  CollectNodes(root, &all);
  for (OffsetTreeNode* n : all)
    for (GeoListNode* l = ListFirst(n->loops); l; l = ListNext(l)) NodeLoop(l)->flags &= ~mask;
}

// The loop whose start is the plunge point without a start point: the entry loop when the root
// holds it, else the innermost loop of the first-child leaf below the entry loop's node; the
// root's boundary without an entry loop.
GeoLoop* EntryPlungeLoop(OffsetTreeNode* root) {
  if (!root->entryLoop) return FirstNodeLoop(root);
  OffsetTreeNode* n = FindLoopNode(root, root->entryLoop);
  if (!n || n == root || !n->children) return root->entryLoop;
  GeoLoop* leafLoop = LastLoop(FirstChildLeaf(n));
  return leafLoop ? leafLoop : root->entryLoop;
}

struct EmitFrame {
  OffsetTreeNode* node;
  std::vector<OffsetTreeNode*> pending;
  bool started;
};

}  // namespace

OffsetTreeNode* BuildOffsetTree(const GeoRegion* region, double step, double toolRadius,
                                const GeoPoint* start, bool linkLevels, int32_t cleanupBits) {
  // A step at or below the tolerance would grow levels without end.
  if (!region || !(step > GeoTolerance) || !OuterLoop(region)) return nullptr;
  GeoRegion* copy = CopyRegion(region);
  OffsetTreeNode* root = copy ? NewOffsetTreeNode() : nullptr;
  GeoLoop* first = root ? DetachedCopy(OuterLoop(copy)) : nullptr;
  if (!first || !OffsetTreeAddLoop(root, first)) {
    FreeLoop(first);
    FreeOffsetTree(root);
    FreeRegion(copy);
    return nullptr;
  }
  if (!GrowLevels(copy, root, step, toolRadius, cleanupBits)) {
    FreeOffsetTree(root);
    return nullptr;
  }
  if (start) AttachStartPoint(root, *start, step);
  ClearLoopFlags(root, ~0u);
  LinkLevels(root, start, linkLevels, step);
  ClearLoopFlags(root, kLoopSettled);
  return root;
}

int EmitOffsetTree(OffsetTreeNode* root, const PocketOptions* options, Toolpath* t,
                   const GeoRegion* region) {
  if (!root || !options || !t) return 0;
  const double s = options->stepOver;
  const double L = (options->cleanupBits & 1) ? options->toolRadius : s;
  // The links ask the region whether they stay inside it, once per loop: through a ray index of its edges.
  std::optional<RegionRayIndex> index;
  if (region) index.emplace(region);
  const RegionRayIndex* inside = region ? &*index : nullptr;
  // Entry chain: from the entry loop outward, each loop reversed.
  if (root->entryLoop) {
    OffsetTreeNode* n = FindLoopNode(root, root->entryLoop);
    GeoListNode* at = n ? ListFind(n->loops, root->entryLoop) : nullptr;
    while (n) {
      for (GeoListNode* l = at; l; l = ListPrev(l)) {
        GeoLoop* loop = NodeLoop(l);
        ReverseLoop(loop);
        EmitLoop(loop, s, L, true, inside, t);
      }
      n = n->parent;
      at = n ? ListLast(n->loops) : nullptr;
    }
  }
  std::vector<EmitFrame> stack;
  stack.push_back({root, {}, false});
  while (!stack.empty()) {
    EmitFrame& f = stack.back();
    if (!f.started) {
      f.started = true;
      EmitNodeLoops(f.node, s, L, inside, t);
      for (GeoListNode* c = ListFirst(f.node->children); c; c = ListNext(c)) f.pending.push_back(NodeOf(c));
      continue;
    }
    if (!f.pending.empty()) {
      // Children go in their settled order; before clean-up paths, the one whose way in lies
      // nearest to the tool goes next.
      GeoPoint e{0, 0};
      ToolpathEndPoint(t, &e);
      size_t best = 0;
      for (size_t i = 1; f.node->cleanups && i < f.pending.size(); ++i)
        if (PointDistance2(f.pending[i]->connection, e) < PointDistance2(f.pending[best]->connection, e))
          best = i;
      OffsetTreeNode* child = f.pending[best];
      f.pending.erase(f.pending.begin() + static_cast<long>(best));
      stack.push_back({child, {}, false});
      continue;
    }
    OffsetTreeNode* done = f.node;
    stack.pop_back();
    if (done->cleanups) EmitCleanups(done, L, inside, t);
  }
  return 1;
}

int PocketContourParallel(GeoList* regions, PocketOptions* o, Toolpath* t) {
  if (!regions || ListCount(regions) == 0) return -5;
  if (!o || !t) return 0;
  bool startFlag = o->hasStartPoint != 0;
  bool linkFlag = o->linkLevels != 0;
  int result = 0;
  for (GeoListNode* rn = ListFirst(regions); rn; rn = ListNext(rn)) {
    GeoRegion* region = NodeRegion(rn);
    if (startFlag) {
      int c = ClassifyPointInRegion(region, o->startPoint);
      if (c != kPointInside && c != kPointOnBoundary) {
        startFlag = false;
        linkFlag = true;
      }
    }
    OffsetTreeNode* root =
        BuildOffsetTree(region, o->stepOver, o->toolRadius, o->hasStartPoint ? &o->startPoint : nullptr,
                        linkFlag, o->cleanupBits);
    if (!root) {
      // A region without its tree fails the pocket, whatever the regions after it give: the
      // path would leave it uncut.
      result = 0;
      break;
    }
    if (!root->entryLoop && (linkFlag || startFlag)) root->entryLoop = LastLoop(FirstChildLeaf(root));
    ClearLoopFlags(root, ~0u);
    if (startFlag) {
      AddToolpathPlunge(t, 0, &o->startPoint);
    } else {
      GeoPoint p{0, 0}, e;
      StartPoint(EntryPlungeLoop(root), &p);
      if (ToolpathEndPoint(t, &e)) {
        AddToolpathRetract(t, 0, &e);
        AddToolpathRapid(t, 0, &e, &p);
      }
      AddToolpathPlunge(t, 0, &p);
    }
    result = EmitOffsetTree(root, o, t, region);
    FreeOffsetTree(root);
    if (result <= 0) break;
  }
  // Levels a step apart leave cusps and corners once the step passes the tool radius: they get
  // clean-up moves; a pocket left uncut, or a path that leaves the regions, is a failure.
  if (result > 0 && !SettlePocketPath(regions, o, t)) result = 0;
  if (result > 0) FinishToolpath(t);
  o->hasStartPoint = startFlag ? 1 : 0;
  o->linkLevels = linkFlag ? 1 : 0;
  return result;
}

double CornerStepLimit(const GeoRegion* region, double distance, GeoEdge** edge) {
  const double a = RegionMinTurnAngle(region, edge);
  return distance * (1 + std::sin(a / 2));
}

}  // namespace orvel
