// The kernel's search indexes must answer exactly what the plain walks they replace answer: the
// position index of long lists after every kind of change, the edge box tree's nearest-first
// search and nearest-point search (ties, masks, loops of arcs, dense loops), the ray index's
// classification of loops and regions, the loop pairs and link order of IntersectLoopList, the
// orientation-given point classification used while nesting loops, the nearest points of loops
// that change between questions, the box tree's overlap search and the nesting of many loops.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "LoopTestSupport.h"
#include "geomkernel/curves/CurveConstruct.h"
#include "geomkernel/loops/EdgeBoxTree.h"
#include "geomkernel/loops/LinkGraph.h"
#include "geomkernel/loops/LoopChaining.h"
#include "geomkernel/loops/LoopEdits.h"
#include "geomkernel/loops/LoopMeasures.h"
#include "geomkernel/loops/LoopQueries.h"
#include "geomkernel/loops/LoopRepairs.h"
#include "geomkernel/loops/RegionRayIndex.h"
#include "geomkernel/numerics/BoxTree.h"
#include "geomkernel/offsets/RegionOffset.h"

namespace orvel::test {
namespace kernel_index_test {

class KernelIndex : public KernelLeakTest {};

// ---- Position index of lists ----------------------------------------------------------------

constexpr int kLongList = 100;  // well above the length from which lists get an index

int WalkIndex(const GeoList* list, const void* data) {
  int i = 0;
  for (GeoListNode* n = ListFirst(list); n; n = ListNext(n), ++i)
    if (ListData(n) == data) return i;
  return -1;
}

GeoListNode* WalkNode(const GeoList* list, const void* data) {
  for (GeoListNode* n = ListFirst(list); n; n = ListNext(n))
    if (ListData(n) == data) return n;
  return nullptr;
}

// Searches every value often enough for the list to be indexed, then checks every answer.
void ExpectIndexAgrees(const GeoList* list, std::vector<int>& values, const std::string& what) {
  for (int round = 0; round < 6; ++round)
    for (int& v : values) ListFind(list, &v);
  for (int& v : values) {
    EXPECT_EQ(ListIndexOf(list, &v), WalkIndex(list, &v)) << what << " value " << v;
    EXPECT_EQ(ListFind(list, &v), WalkNode(list, &v)) << what << " value " << v;
  }
  int absent = -1;
  EXPECT_EQ(ListIndexOf(list, &absent), -1) << what;
  EXPECT_EQ(ListFind(list, &absent), nullptr) << what;
}

TEST_F(KernelIndex, ListPositionIndexFollowsEveryChange) {
  std::vector<int> values(kLongList + 10);
  for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<int>(i);
  auto greaterOrEqual = [](void* a, void* b) { return *static_cast<int*>(a) >= *static_cast<int*>(b); };
  struct Change {
    const char* name;
    std::function<void(GeoList*, std::vector<int>&)> apply;
  };
  const Change changes[] = {
      {"append", [](GeoList* l, std::vector<int>& v) { ListAppend(l, &v[kLongList]); }},
      {"insert in the middle", [](GeoList* l, std::vector<int>& v) { ListInsertAfter(l, WalkNode(l, &v[40]), &v[kLongList + 1]); }},
      {"insert at the front", [](GeoList* l, std::vector<int>& v) { ListInsertAfter(l, nullptr, &v[kLongList + 2]); }},
      {"remove a node", [](GeoList* l, std::vector<int>& v) { ListRemoveNode(l, WalkNode(l, &v[10])); }},
      {"remove by value", [](GeoList* l, std::vector<int>& v) { ListRemove(l, &v[0]); }},
      {"remove a range", [](GeoList* l, std::vector<int>& v) { ListRemoveRange(l, WalkNode(l, &v[20]), WalkNode(l, &v[30])); }},
      {"move a range out", [](GeoList* l, std::vector<int>& v) {
         ListFree(ListMoveRange(l, WalkNode(l, &v[50]), WalkNode(l, &v[60]), nullptr));
       }},
      {"swap data by hand", [](GeoList* l, std::vector<int>& v) { ListSwapData(WalkNode(l, &v[3]), WalkNode(l, &v[90])); }},
      {"reverse", [](GeoList* l, std::vector<int>&) { ListReverse(l); }},
      {"rotate", [](GeoList* l, std::vector<int>& v) { ListRotateTo(l, WalkNode(l, &v[33])); }},
      {"move to front", [](GeoList* l, std::vector<int>& v) { ListMoveToFront(l, WalkNode(l, &v[77])); }},
      {"move to back", [](GeoList* l, std::vector<int>& v) { ListMoveToBack(l, WalkNode(l, &v[5])); }},
      {"sort", [greaterOrEqual](GeoList* l, std::vector<int>&) { ListSort(l, greaterOrEqual); }},
      {"concatenate", [](GeoList* l, std::vector<int>& v) {
         const ListPtr other(ListNew());
         ListAppend(other.get(), &v[kLongList + 3]);
         ListAppend(other.get(), &v[2]);  // a second copy: the first one still counts
         ListConcat(l, other.get());
       }},
      {"clear and refill", [](GeoList* l, std::vector<int>& v) {
         ListClear(l);
         for (int i = kLongList - 1; i >= 0; --i) ListAppend(l, &v[i]);
       }},
  };
  for (const Change& c : changes) {
    const ListPtr l(ListNew());
    for (int i = 0; i < kLongList; ++i) ListAppend(l.get(), &values[i]);
    ExpectIndexAgrees(l.get(), values, std::string("before ") + c.name);
    c.apply(l.get(), values);
    ExpectIndexAgrees(l.get(), values, std::string("after ") + c.name);
  }
}

TEST_F(KernelIndex, ListPositionIndexKeepsTheFirstOfRepeatedElements) {
  std::vector<int> values(kLongList);
  const ListPtr l(ListNew());
  for (int i = 0; i < kLongList; ++i) ListAppend(l.get(), &values[i % 10]);
  for (int round = 0; round < 6; ++round) ListFind(l.get(), &values[7]);
  EXPECT_EQ(ListIndexOf(l.get(), &values[7]), 7);
  EXPECT_EQ(ListFind(l.get(), &values[7]), WalkNode(l.get(), &values[7]));
}

TEST_F(KernelIndex, ANewListNeverSeesTheIndexOfAFreedOne) {
  std::vector<int> values(2 * kLongList);
  for (int pass = 0; pass < 2; ++pass) {
    // Freed and made again, a header often comes back at the same address.
    const ListPtr l(ListNew());
    for (int i = 0; i < kLongList; ++i) ListAppend(l.get(), &values[pass * kLongList + (kLongList - 1 - i)]);
    for (int round = 0; round < 6; ++round)
      for (int i = 0; i < kLongList; ++i) ListFind(l.get(), &values[pass * kLongList + i]);
    for (int i = 0; i < kLongList; ++i) {
      EXPECT_EQ(ListIndexOf(l.get(), &values[pass * kLongList + i]), kLongList - 1 - i);
      EXPECT_EQ(ListIndexOf(l.get(), &values[(1 - pass) * kLongList + i]), -1);
    }
  }
}

// ---- Edge box tree --------------------------------------------------------------------------

std::vector<GeoPoint> StarPoints(int points, double r, double inner, double phase) {
  std::vector<GeoPoint> pts;
  for (int i = 0; i < 2 * points; ++i) {
    double rr = i % 2 ? inner : r, a = phase + M_PI * i / points;
    pts.push_back({rr * std::cos(a), rr * std::sin(a)});
  }
  return pts;
}

std::vector<GeoPoint> NgonPoints(int n, double r) {
  std::vector<GeoPoint> pts;
  for (int i = 0; i < n; ++i) pts.push_back({r * std::cos(2 * M_PI * i / n), r * std::sin(2 * M_PI * i / n)});
  return pts;
}

// The outward offset of a star: lines joined by arcs.
GeoLoop* RoundedStarLoop(int points, double d) {
  std::vector<GeoPoint> pts = StarPoints(points, 50, 35, 0.1);
  const RegionPtr star(PolyRegion(pts));
  const RegionListPtr out(OffsetRegion(star.get(), d, nullptr, nullptr));
  GeoLoop* loop = nullptr;
  if (ListCount(out.get()) == 1) {
    GeoRegion* r = NodeRegion(ListFirst(out.get()));
    loop = NodeLoop(ListFirst(r->loops));
    ListRemoveFirst(r->loops);
  }
  return loop;
}

double DistanceToBox(const GeoBox& b, const GeoPoint& p) {
  double dx = std::max({b.xmin - p.x, 0.0, p.x - b.xmax});
  double dy = std::max({b.ymin - p.y, 0.0, p.y - b.ymax});
  return std::hypot(dx, dy);
}

bool Contains(const GeoBox& outer, const GeoBox& inner) {
  return outer.xmin <= inner.xmin && outer.ymin <= inner.ymin && outer.xmax >= inner.xmax &&
         outer.ymax >= inner.ymax;
}

TEST_F(KernelIndex, NearestFirstFindsTheLeastDistanceOfAllEdges) {
  // Loops through scattered points (edges of scattered sizes, crossing one another), one edge
  // whose box is not a number (never passed over), and points inside, between and far outside
  // them; each edge offers the centre of its box.
  std::mt19937 rng(17);
  std::uniform_real_distribution<double> pos(-50, 50);
  for (int count : {3, 7, 300}) {
    std::vector<GeoPoint> pts;
    for (int i = 0; i < count; ++i) pts.push_back({pos(rng), pos(rng)});
    const LoopPtr loop(PolyLoop(pts));
    const EdgeBoxTree clean(loop.get());
    NodeEdge(ListFirst(loop->edges))->curve->box.xmin = NAN;
    const EdgeBoxTree tree(loop.get());
    GeoPoint p{};
    for (const EdgeBoxTree* t : {&clean, &tree}) {
      auto distance = [&](int k) {
        const GeoBox& b = t->box(t->leaves() + k);
        return std::isinf(b.xmin) ? 1e6 : PointDistance2(GeoPoint{(b.xmin + b.xmax) / 2, (b.ymin + b.ymax) / 2}, p);
      };
      for (int q = 0; q < 100; ++q) {
        p = GeoPoint{2 * pos(rng), 2 * pos(rng)};
        double want = std::numeric_limits<double>::infinity();
        for (int k = 0; k < t->size(); ++k) want = std::min(want, distance(k));
        EXPECT_EQ(t->NearestFirst(p, distance), want) << count << " edges, query " << q;
      }
    }
  }
}

TEST_F(KernelIndex, EdgeBoxTreeHoldsTheLoopInOrderUnderMergedBoxes) {
  std::vector<GeoPoint> pts = StarPoints(70, 50, 35, 0.1);
  const LoopPtr loop(PolyLoop(pts));
  const LoopPtr round(RoundedStarLoop(70, 0.5));
  ASSERT_NE(round.get(), nullptr);
  for (GeoLoop* l : {loop.get(), round.get()}) {
    EdgeBoxTree tree(l);
    ASSERT_EQ(tree.size(), ListCount(l->edges));
    ASSERT_GE(tree.leaves(), tree.size());
    int i = 0;
    for (GeoListNode* n = ListFirst(l->edges); n; n = ListNext(n), ++i) {
      EXPECT_EQ(tree.edge(i), NodeEdge(n));
      EXPECT_TRUE(Contains(tree.box(tree.leaves() + i), NodeEdge(n)->curve->box));
    }
    for (int k = 1; k < tree.leaves(); ++k) {
      EXPECT_TRUE(Contains(tree.box(k), tree.box(2 * k))) << "node " << k;
      EXPECT_TRUE(Contains(tree.box(k), tree.box(2 * k + 1))) << "node " << k;
    }
    // The walk goes in loop.get() order and never passes over an edge whose box is within the bound.
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> coord(-60, 60), radius(0, 20);
    for (int q = 0; q < 50; ++q) {
      GeoPoint p{coord(rng), coord(rng)};
      double r = radius(rng);
      std::vector<int> visited;
      tree.VisitInOrder(p, 0, [&] { return r; }, [&](int k) {
        visited.push_back(k);
        return false;
      });
      EXPECT_TRUE(std::is_sorted(visited.begin(), visited.end()));
      for (int k = 0; k < tree.size(); ++k) {
        if (DistanceToBox(tree.edge(k)->curve->box, p) <= r) {
          EXPECT_TRUE(std::binary_search(visited.begin(), visited.end(), k)) << "edge " << k;
        }
      }
    }
  }
}

TEST_F(KernelIndex, EdgeBoxTreeNeverPassesOverAnEdgeWithoutATrustworthyBox) {
  std::vector<GeoPoint> pts = NgonPoints(80, 10);
  const LoopPtr loop(PolyLoop(pts));
  GeoEdge* odd = NodeEdge(ListFind(loop->edges, ListData(ListFirst(loop->edges))));
  for (int i = 0; i < 40; ++i) odd = NextEdge(odd);
  odd->curve->box.xmin = NAN;
  EdgeBoxTree tree(loop.get());
  bool seen = false;
  tree.VisitInOrder(GeoPoint{1000, 1000}, 0, [] { return 1.0; }, [&](int k) {
    seen |= tree.edge(k) == odd;
    return false;
  });
  EXPECT_TRUE(seen);
}

struct NearestAnswer {
  bool found;
  GeoEdge* edge;
  CurveParam pos;
  GeoPoint point;
};

// Runs one of the two searches: on the loop (the plain walk) or on its tree.
template <typename Where>
NearestAnswer Nearest(const Where& where, const GeoPoint& p, uint32_t mask, bool withEnds) {
  NearestAnswer a{};
  EdgeRef r{nullptr, {0, 0}};
  a.found = NearestPointOnFlaggedEdges(where, p, mask, withEnds, &r, &a.point);
  a.edge = r.edge;
  a.pos = r.pos;
  return a;
}

NearestAnswer PlainNearest(const GeoLoop* loop, const GeoPoint& p, uint32_t mask, bool withEnds) {
  return Nearest(loop, p, mask, withEnds);
}

NearestAnswer TreeNearest(const EdgeBoxTree& tree, const GeoPoint& p, uint32_t mask, bool withEnds) {
  return Nearest(tree, p, mask, withEnds);
}

void ExpectSameAnswer(const NearestAnswer& want, const NearestAnswer& got, const std::string& what) {
  EXPECT_EQ(got.found, want.found) << what;
  EXPECT_EQ(got.edge, want.edge) << what;
  EXPECT_EQ(std::memcmp(&got.pos.t, &want.pos.t, sizeof(double)), 0) << what;
  EXPECT_EQ(got.pos.j, want.pos.j) << what;
  EXPECT_EQ(std::memcmp(&got.point, &want.point, sizeof(GeoPoint)), 0) << what;
}

TEST_F(KernelIndex, TreeNearestPointIsThePlainWalksAnswer) {
  // The centre of a regular polygon ties with every edge and every vertex, which is where the
  // order of the walk decides; vertices and the points right between two edges tie as well.
  std::vector<GeoPoint> ngon = NgonPoints(256, 100);
  std::vector<GeoPoint> star = StarPoints(128, 100, 80, 0);
  GeoLoop* loops[] = {PolyLoop(ngon), PolyLoop(star), nullptr};
  loops[2] = RoundedStarLoop(100, 0.3);
  ASSERT_NE(loops[2], nullptr);
  int flagged = 0;
  for (GeoListNode* n = ListFirst(loops[2]->edges); n; n = ListNext(n))
    if (++flagged % 3 == 0) NodeEdge(n)->flags |= 0x10000;
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> wide(-150, 150), near(-1, 1);
  for (GeoLoop* loop : loops) {
    EdgeBoxTree tree(loop);
    std::vector<GeoPoint> probes = {{0, 0}, {1e-13, -1e-13}, {300, 0}, {0, -1000}};
    for (GeoListNode* n = ListFirst(loop->edges); n; n = ListNext(n)) {
      GeoPoint s, m;
      EdgeStartPoint(NodeEdge(n), &s);
      EdgeMidPoint(NodeEdge(n), &m);
      probes.push_back(s);
      probes.push_back({s.x + near(rng), s.y + near(rng)});
      probes.push_back({m.x * 0.99, m.y * 0.99});
      probes.push_back({m.x * 1.01 + near(rng) * 1e-3, m.y * 1.01});
    }
    for (int i = 0; i < 200; ++i) probes.push_back({wide(rng), wide(rng)});
    for (const GeoPoint& p : probes)
      for (uint32_t mask : {0u, 0x10000u})
        for (bool withEnds : {true, false}) {
          std::string what = "at " + std::to_string(p.x) + ", " + std::to_string(p.y) + " mask " +
                             std::to_string(mask) + " ends " + std::to_string(withEnds);
          ExpectSameAnswer(PlainNearest(loop, p, mask, withEnds), TreeNearest(tree, p, mask, withEnds), what);
        }
  }
  for (GeoLoop* l : loops) FreeLoop(l);
}

// A path of lines: far-away filler, then the given segments, then more filler.
GeoLoop* PathWithSegments(const std::vector<std::pair<GeoPoint, GeoPoint>>& middle) {
  GeoLoop* l = NewLoop(nullptr, nullptr);
  auto filler = [&](double y) {
    for (int i = 0; i < 40; ++i)
      AddEdgeForCurve(l, NewLineCurve({100.0 + i, y}, {101.0 + i, y}), 1, TurnUnknown, true);
  };
  filler(100);
  for (const auto& [a, b] : middle) AddEdgeForCurve(l, NewLineCurve(a, b), 1, TurnUnknown, true);
  filler(-100);
  return l;
}

TEST_F(KernelIndex, TreeNearestPointKeepsTheTieRule) {
  // From the origin, the end (1, 0) of the first segment lies at 1, leaving it at an angle; the
  // second segment passes 5e-12 farther, square on. Within the tie band the square-on one
  // wins, but only a walk that still looks at boxes up to the tolerance beyond the best sees it.
  // At the small scale the margin the box tests keep for rounding is narrower than the band.
  const GeoPoint origin{0, 0};
  for (double s : {1.0, 1e-3}) {
    const double y = -(s + 5e-12);
    const std::pair<GeoPoint, GeoPoint> slanted{{2 * s, 0}, {s, 0}}, square{{-3 * s, y}, {3 * s, y}};
    for (bool squareFirst : {false, true}) {
      const LoopPtr l(squareFirst ? PathWithSegments({square, slanted}) : PathWithSegments({slanted, square}));
      EdgeBoxTree tree(l.get());
      NearestAnswer want = PlainNearest(l.get(), origin, 0, true);
      EXPECT_EQ(want.point.y, y) << "the square-on segment wins the tie";
      ExpectSameAnswer(want, TreeNearest(tree, origin, 0, true),
                       std::string(squareFirst ? "square first" : "slanted first") + " at " + std::to_string(s));
    }
  }
}

// r = 100 + amp sin(50 t) at n vertices (amp 0: an n-gon).
std::vector<GeoPoint> WavePoints(int n, double amp) {
  std::vector<GeoPoint> pts;
  for (int i = 0; i < n; ++i) {
    const double t = 2 * M_PI * i / n, r = 100 + amp * std::sin(50 * t);
    pts.push_back({r * std::cos(t), r * std::sin(t)});
  }
  return pts;
}

TEST_F(KernelIndex, TreeNearestPointOnDenseLoopsIsThePlainWalksAnswer) {
  // Where an offset's trimming asks: about the offset distance inside and outside a dense n-gon
  // and a wave whose crests are tighter than the distance (near their centres of curvature many
  // edges come within the tie band), at the kernel's own resolution and at milling's.
  for (double resolution : {0.0, 1e-6}) {
    const ResolutionGuard guard;
    if (resolution > 0) SetResolution(resolution);
    for (double amp : {0.0, 5.0}) {
      const LoopPtr loop(PolyLoop(WavePoints(4000, amp)));
      EdgeBoxTree tree(loop.get());
      std::mt19937 rng(23);
      std::uniform_real_distribution<double> angle(0, 2 * M_PI), radius(97, 107);
      for (int i = 0; i < 400; ++i) {
        const double a = angle(rng), r = radius(rng);
        const GeoPoint p{r * std::cos(a), r * std::sin(a)};
        ExpectSameAnswer(PlainNearest(loop.get(), p, 0, true), TreeNearest(tree, p, 0, true),
                         "amp " + std::to_string(amp) + " probe " + std::to_string(i));
      }
    }
  }
}

// ---- Point classification through the ray index -----------------------------------------------

// Points worth classifying near a loop or region: random ones, its vertices, its edges' middles,
// points level with a vertex (the ray runs through it) and points just off an edge.
std::vector<GeoPoint> ClassifyProbes(const GeoRegion* r, std::mt19937* rng) {
  std::vector<GeoPoint> probes;
  std::uniform_real_distribution<double> coord(-120, 120), shift(-1, 1);
  for (int i = 0; i < 300; ++i) probes.push_back({coord(*rng), coord(*rng)});
  for (GeoListNode* l = ListFirst(r->loops); l; l = ListNext(l))
    for (GeoListNode* n = ListFirst(NodeLoop(l)->edges); n; n = ListNext(n)) {
      GeoPoint s, m;
      EdgeStartPoint(NodeEdge(n), &s);
      EdgeMidPoint(NodeEdge(n), &m);
      probes.push_back(s);
      probes.push_back(m);
      probes.push_back({s.x - 3 + shift(*rng), s.y});
      probes.push_back({m.x + 1e-9, m.y - 1e-9});
    }
  return probes;
}

TEST_F(KernelIndex, RayIndexClassifiesArcsAndIslandsAsTheRayRoutines) {
  // A rounded star (lines and arcs) with polygonal and round islands.
  const LoopPtr star(RoundedStarLoop(40, 0.5));
  ASSERT_NE(star.get(), nullptr);
  const RegionPtr region(PolyRegion(WavePoints(300, 3), {Square(-30, -30, 12), Square(30, 5, 20), StarPoints(9, 15, 6, 0.3)}));
  const RegionPtr round(CircleRegion(GeoPoint{40, -40}, 15));
  GeoLoop* hole = NodeLoop(ListFirst(round->loops));
  ListRemoveFirst(round->loops);
  OrientLoop(hole, false);
  hole->owner = region.get();
  ListAppend(region->loops, hole);
  GeoRegion* starRegion = RegionFromLoop(CopyLoop(star.get(), nullptr, nullptr));
  const RegionPtr starOwner(starRegion);
  std::mt19937 rng(31);
  for (const GeoRegion* r : {static_cast<const GeoRegion*>(region.get()), static_cast<const GeoRegion*>(starRegion)}) {
    const RegionRayIndex regionIndex(r);
    std::vector<GeoPoint> probes = ClassifyProbes(r, &rng);
    for (const GeoPoint& p : probes) {
      const std::string at = std::to_string(p.x) + ", " + std::to_string(p.y);
      EXPECT_EQ(regionIndex.Classify(p), ClassifyPointInRegion(r, p)) << at;
      for (GeoListNode* l = ListFirst(r->loops); l; l = ListNext(l)) {
        const GeoLoop* loop = NodeLoop(l);
        const RegionRayIndex loopIndex(loop);
        const bool ccw = LoopOrientation(loop) == kLoopCcw;
        EXPECT_EQ(loopIndex.ClassifyOriented(p, ccw), ClassifyPointInLoop(loop, p)) << at;
      }
    }
  }
}

// ---- Nearest points of changing loops ----------------------------------------------------------

TEST_F(KernelIndex, LoopNearestPointsFollowTheLoopAsItChanges) {
  // A long loop asked again and again, its start moved between the questions (which splits an
  // edge and turns the list round), and a short one: each answer is NearestPointOnLoop's.
  const LoopPtr loop(PolyLoop(WavePoints(500, 4)));
  const LoopPtr small(PolyLoop(Square(0, 0, 5)));
  LoopNearestPoints near;
  std::mt19937 rng(41);
  std::uniform_real_distribution<double> angle(0, 2 * M_PI), radius(90, 110);
  for (int i = 0; i < 60; ++i) {
    const double a = angle(rng), r = radius(rng);
    const GeoPoint p{r * std::cos(a), r * std::sin(a)};
    for (GeoLoop* l : {loop.get(), small.get()}) {
      NearestAnswer want{}, got{};
      EdgeRef wr{nullptr, {0, 0}}, gr{nullptr, {0, 0}};
      want.found = NearestPointOnLoop(l, p, true, &wr, &want.point);
      got.found = near.Nearest(l, p, true, &gr, &got.point);
      want.edge = wr.edge, want.pos = wr.pos, got.edge = gr.edge, got.pos = gr.pos;
      ExpectSameAnswer(want, got, "question " + std::to_string(i));
    }
    if (i % 7 == 3) {
      EdgeRef at{nullptr, {0, 0}};
      ASSERT_TRUE(NearestPointOnLoop(loop.get(), p, false, &at, nullptr));
      ASSERT_TRUE(StartLoopAt(loop.get(), &at));
    }
  }
}

// ---- Loop pairs of IntersectLoopList ---------------------------------------------------------

// IntersectLoopList as the plain double walk over every pair.
void PlainIntersectLoopList(GeoList* loops, bool includeSelf, bool closedRing) {
  for (GeoListNode* p = ListFirst(loops); p; p = ListNext(p))
    for (GeoListNode* q = includeSelf ? p : ListNext(p); q; q = ListNext(q))
      IntersectLoops(NodeLoop(p), NodeLoop(q), LoopListJointFlags(loops, p, q, closedRing), false);
}

int LoopIndex(const GeoList* loops, const GeoLoop* l) { return ListIndexOf(loops, l); }

// Every link of every loop, in order: its place, flags and where its twin lies.
std::vector<std::string> LinkDump(const GeoList* loops) {
  std::vector<std::string> out;
  for (GeoListNode* n = ListFirst(loops); n; n = ListNext(n)) {
    const GeoLoop* l = NodeLoop(n);
    for (GeoListNode* k = ListFirst(l->links); k; k = ListNext(k)) {
      const GeoLink* L = NodeLink(k);
      char buf[200];
      std::snprintf(buf, sizeof buf, "%d %d %a %a %a %x %d %d", LoopIndex(loops, l),
                    ListIndexOf(l->edges, L->edge), L->param.t, L->point.x, L->point.y, L->flags,
                    L->twin ? LoopIndex(loops, L->twin->edge->owner) : -1,
                    L->twin ? ListIndexOf(L->twin->edge->owner->edges, L->twin->edge) : -1);
      out.push_back(buf);
    }
  }
  return out;
}

TEST_F(KernelIndex, LoopPairSweepMakesTheSameLinksAsEveryPair) {
  // Squares in a row, each overlapping its neighbours, plus stars scattered over them; then the
  // same with a long wavy loop running through all of them, which many pairs share (its edges
  // searched through a tree, its links placed by their edges' places).
  for (bool withLong : {false, true})
    for (bool includeSelf : {false, true}) {
      std::mt19937 rng(3);
      std::uniform_real_distribution<double> pos(0, 40);
      GeoList* a = ListNew();
      GeoList* b = ListNew();
      if (withLong) {
        std::vector<GeoPoint> wave;
        for (int i = 0; i <= 400; ++i) wave.push_back({-2 + 48.0 * i / 400, 1.5 + 2 * std::sin(i * 0.3)});
        wave.push_back({46, -6});
        wave.push_back({-2, -6});
        ListAppend(a, PolyLoop(wave));
        ListAppend(b, PolyLoop(wave));
      }
      for (int i = 0; i < 30; ++i) {
        std::vector<GeoPoint> pts = i % 3 ? Square(i * 1.5, std::fmod(i * 0.7, 3.0), 2.2)
                                          : StarPoints(5, 2, 0.8, pos(rng));
        if (i % 3 == 0)
          for (GeoPoint& q : pts) q = {q.x + pos(rng), q.y + 1};
        ListAppend(a, PolyLoop(pts));
        ListAppend(b, PolyLoop(pts));
      }
      IntersectLoopList(a, includeSelf, true);
      PlainIntersectLoopList(b, includeSelf, true);
      std::vector<std::string> got = LinkDump(a), want = LinkDump(b);
      EXPECT_GT(want.size(), withLong ? 200u : 30u);
      EXPECT_EQ(got, want) << (withLong ? "with" : "without") << " the long loop";
      for (GeoList* list : {a, b}) {
        for (GeoListNode* n = ListFirst(list); n; n = ListNext(n)) FreeLoopLinks(NodeLoop(n));
        FreeLoopList(list);
      }
    }
}

// ---- Classification with a known orientation ------------------------------------------------

TEST_F(KernelIndex, ClassificationWithKnownOrientationMatchesTheFullOne) {
  std::vector<GeoPoint> star = StarPoints(7, 10, 4, 0.2);
  const LoopPtr ccw(PolyLoop(star));
  const LoopPtr cw(PolyLoop(std::vector<GeoPoint>(star.rbegin(), star.rend())));
  std::mt19937 rng(8);
  std::uniform_real_distribution<double> coord(-12, 12);
  for (GeoLoop* l : {ccw.get(), cw.get()}) {
    bool isCcw = LoopOrientation(l) == kLoopCcw;
    for (int i = 0; i < 200; ++i) {
      GeoPoint p{coord(rng), coord(rng)};
      EXPECT_EQ(ClassifyPointInOrientedLoop(l, p, isCcw), ClassifyPointInLoop(l, p));
    }
    GeoPoint v;
    EdgeStartPoint(LoopFirstEdge(l), &v);
    EXPECT_EQ(ClassifyPointInOrientedLoop(l, v, isCcw), kPointOnBoundary);
  }
}

// ---- Box tree ---------------------------------------------------------------------------------

// What Query must visit: every box meeting the query, closed on every side, and every box the
// tree could not place when it was given (`untrusted`).
std::vector<int> MeetingBoxes(const std::vector<GeoBox>& boxes, const std::vector<bool>& untrusted,
                              const GeoBox& q) {
  std::vector<int> out;
  for (int i = 0; i < static_cast<int>(boxes.size()); ++i) {
    const GeoBox& b = boxes[static_cast<size_t>(i)];
    if (untrusted[static_cast<size_t>(i)] ||
        (b.xmin <= q.xmax && q.xmin <= b.xmax && b.ymin <= q.ymax && q.ymin <= b.ymax))
      out.push_back(i);
  }
  return out;
}

TEST_F(KernelIndex, BoxTreeFindsEveryBoxTheQueryMeets) {
  std::mt19937 rng(4);
  std::uniform_real_distribution<double> at(-100, 100), size(0, 15);
  std::vector<GeoBox> boxes;
  for (int i = 0; i < 500; ++i) {
    const double x = at(rng), y = at(rng);
    // Points, slivers and boxes; a few that cannot be placed (not a number, infinite, inverted).
    const double w = i % 7 == 0 ? 0 : size(rng), h = i % 11 == 0 ? 0 : size(rng);
    boxes.push_back(i % 97 == 5   ? GeoBox{NAN, y, x, y}
                    : i % 89 == 3 ? GeoBox{x, y, INFINITY, y + h}
                    : i % 83 == 1 ? GeoBox{x + 1, y, x, y + h}
                                  : GeoBox{x, y, x + w, y + h});
  }
  // Boxes repeated exactly, and boxes meeting the queries only at an edge or corner.
  boxes.push_back(boxes[10]);
  boxes.push_back(GeoBox{10, 10, 20, 20});
  BoxTree tree(boxes);
  std::vector<bool> untrusted;
  for (const GeoBox& b : boxes) untrusted.push_back(!BoxTree::Trusted(b));
  std::vector<GeoBox> queries{
      {20, 20, 30, 30}, {-5, 20, 10, 25}, {-INFINITY, 0, INFINITY, 0}, {5, -1e300, INFINITY, 7}};
  for (int i = 0; i < 200; ++i) {
    const double x = at(rng), y = at(rng);
    queries.push_back(GeoBox{x, y, x + size(rng), y + size(rng)});
  }
  std::vector<int> got;
  for (int round = 0; round < 2; ++round) {
    for (const GeoBox& q : queries) {
      tree.Collect(q, &got);
      EXPECT_EQ(got, MeetingBoxes(boxes, untrusted, q));
    }
    // Boxes that move keep being found where they now are; one no longer placeable is found by
    // every query from then on.
    for (int i = 0; i < 500; i += 3) {
      const double x = at(rng), y = at(rng);
      boxes[static_cast<size_t>(i)] =
          i % 45 == 0 ? GeoBox{x, NAN, x, y} : GeoBox{x, y, x + size(rng), y + 1};
      tree.Update(i, boxes[static_cast<size_t>(i)]);
      if (!BoxTree::Trusted(boxes[static_cast<size_t>(i)]))
        untrusted[static_cast<size_t>(i)] = true;
    }
  }
}

// ---- Ray index ----------------------------------------------------------------------------------

// A comb: teeth of horizontal and vertical sides, so that rays run along sides and through
// corners; with a square island and a circle island.
GeoRegion* CombRegion() {
  std::vector<GeoPoint> outer{{0, 0}, {60, 0}};
  for (int i = 0; i < 15; ++i) {
    const double x = 60 - 4 * i;
    const double top = 20.0 + i % 3;
    outer.push_back({x, top});
    outer.push_back({x - 2, top});
    outer.push_back({x - 2, 10});
    outer.push_back({x - 4, 10});
  }
  GeoRegion* r = PolyRegion(outer, {Square(5, 2, 3)});
  GeoLoop* circle = CircleLoop(GeoPoint{30, 5}, 2);
  OrientLoop(circle, false);
  circle->owner = r;
  ListAppend(r->loops, circle);
  return r;
}

// Checks the index of the region, and of each of its loops (both ways round), against the plain
// routines at every point; the number of points on the boundary.
int ExpectIndexClassifiesAsPlain(const GeoRegion* r, const std::vector<GeoPoint>& points) {
  const RegionRayIndex region(r);
  int onBoundary = 0;
  for (const GeoPoint& p : points) {
    const int c = ClassifyPointInRegion(r, p);
    onBoundary += c == kPointOnBoundary;
    EXPECT_EQ(region.Classify(p), c) << p.x << " " << p.y << " at resolution " << GetResolution();
  }
  for (GeoListNode* l = ListFirst(r->loops); l; l = ListNext(l)) {
    const RegionRayIndex loop(NodeLoop(l));
    for (const GeoPoint& p : points)
      for (bool ccw : {true, false})
        EXPECT_EQ(loop.ClassifyOriented(p, ccw), ClassifyPointInOrientedLoop(NodeLoop(l), p, ccw))
            << p.x << " " << p.y << " at resolution " << GetResolution();
  }
  return onBoundary;
}

TEST_F(KernelIndex, RayIndexClassifiesAsTheRayRoutines) {
  const RegionPtr comb(CombRegion());
  std::vector<GeoPoint> points;
  std::mt19937 rng(12);
  std::uniform_real_distribution<double> x(-5, 65), y(-3, 25);
  for (int i = 0; i < 300; ++i) points.push_back({x(rng), y(rng)});
  // Corners, middles of sides, points level with corners and on the circle.
  for (GeoListNode* l = ListFirst(comb->loops); l; l = ListNext(l)) {
    for (GeoListNode* n = ListFirst(NodeLoop(l)->edges); n; n = ListNext(n)) {
      GeoPoint s, m;
      EdgeStartPoint(NodeEdge(n), &s);
      EdgeMidPoint(NodeEdge(n), &m);
      points.insert(points.end(), {s, m, {s.x - 0.5, s.y}, {m.x - 1.5, m.y}});
    }
  }
  for (double f : {1.0, 0.01}) {
    // Also at the finer resolution the Booleans classify at.
    ResolutionGuard guard(GetResolution() * f);
    EXPECT_GT(ExpectIndexClassifiesAsPlain(comb.get(), points), 100);
  }
}

// A plate whose outer loop has a corner at y 55 right of everything: the first ray from any point
// level with it is ambiguous, and the further rays decide. They pass a square island and a circle
// island at a fraction of the tolerance, or touch the circle.
GeoRegion* LevelCornerPlate() {
  std::vector<std::vector<GeoPoint>> islands{Square(60, 50, 10)};
  for (int i = 0; i < 30; ++i) islands.push_back(Square(3 + 3 * i, 85, 1));
  GeoRegion* r = PolyRegion({{0, 0}, {100, 0}, {100, 55}, {110, 55}, {110, 100}, {0, 100}}, islands);
  GeoLoop* circle = CircleLoop(GeoPoint{40, 55}, 5);
  OrientLoop(circle, false);
  circle->owner = r;
  ListAppend(r->loops, circle);
  return r;
}

TEST_F(KernelIndex, RayIndexFallbackRaysSeeEdgesWithinTheTolerance) {
  const RegionPtr plate(LevelCornerPlate());
  for (double f : {1.0, 1e6}) {
    // Also at the resolution pockets are computed at.
    ResolutionGuard guard(GetResolution() * f);
    std::vector<GeoPoint> points;
    for (double x : {35.0, 45.0, 60.0, 70.0})
      for (double k : {-3.0, -1.5, -0.9, -0.5, -0.25, 0.0, 0.25, 0.5, 0.9, 1.5, 3.0})
        for (double dy : {0.0, 5.0}) points.push_back({x + k * GeoTolerance, 55 + dy});
    // The further rays are asked.
    int undecided = 0;
    for (const GeoPoint& p : points) undecided += RegionRayCrossings(plate.get(), p, true) < 0;
    EXPECT_GT(undecided, 40);
    EXPECT_GT(ExpectIndexClassifiesAsPlain(plate.get(), points), 20);
  }
}

// ---- Nesting ------------------------------------------------------------------------------------

// NestLoops as it is defined: keys sorted by a bubble sort, and at every step each waiting
// loop's start classified against every other waiting loop. Gives the regions as the positions
// of their loops in `loops`, whose loops it turns as NestLoops turns them.
std::vector<std::vector<int>> NestByDefinition(const std::vector<GeoLoop*>& loops) {
  struct Key {
    double x, area;
    GeoLoop* loop;
    bool ccw;
    int id;
  };
  std::vector<Key> keys;
  for (int i = 0; i < static_cast<int>(loops.size()); ++i) {
    GeoLoop* l = loops[static_cast<size_t>(i)];
    if (UpdateLoopClosed(l))
      keys.push_back({LoopRightmostPoint(l, nullptr), LoopSignedArea(l), l,
                      LoopOrientation(l) == kLoopCcw, i});
  }
  auto inOrder = [](const Key& a, const Key& b) {
    if (std::fabs(a.x - b.x) > GeoTolerance) return a.x > b.x;
    if (std::fabs(std::fabs(a.area) - std::fabs(b.area)) > GeoTolerance) return a.area > b.area;
    return a.ccw || !b.ccw;
  };
  for (size_t pass = 0; pass + 1 < keys.size(); ++pass)
    for (size_t i = 0; i + 1 < keys.size(); ++i)
      if (!inOrder(keys[i], keys[i + 1])) std::swap(keys[i], keys[i + 1]);
  std::vector<std::vector<int>> regions;
  while (!keys.empty()) {
    GeoLoop* O = keys[0].loop;
    regions.push_back({keys[0].id});
    keys.erase(keys.begin());
    OrientLoop(O, true);
    std::vector<bool> immediate(keys.size(), true);
    for (size_t a = 0; a < keys.size(); ++a) {
      GeoPoint s;
      if (!LoopStartPoint(keys[a].loop, &s)) continue;
      for (size_t b = 0; b < keys.size(); ++b) {
        if (b == a) continue;
        const int c = ClassifyPointInOrientedLoop(keys[b].loop, s, keys[b].ccw);
        if ((keys[b].ccw && c == kPointInside) || (!keys[b].ccw && c == kPointOutside))
          immediate[a] = false;
      }
    }
    const bool oCcw = LoopOrientation(O) == kLoopCcw;
    std::vector<Key> waiting;
    for (size_t a = 0; a < keys.size(); ++a) {
      GeoPoint s;
      const int c = immediate[a] && keys[a].x >= O->box.xmin && LoopStartPoint(keys[a].loop, &s)
                        ? ClassifyPointInOrientedLoop(O, s, oCcw)
                        : kPointOutside;
      if (c == kPointInside || c == kPointOnBoundary) {
        OrientLoop(keys[a].loop, false);
        regions.back().push_back(keys[a].id);
      } else {
        waiting.push_back(keys[a]);
      }
    }
    keys = waiting;
  }
  return regions;
}

TEST_F(KernelIndex, NestingManyLoopsKeepsTheDefinedNesting) {
  // Rings of squares and circles inside one another, turned either way, some touching (a start
  // on another loop), some repeated exactly, some level with others (ties of the ordering).
  std::mt19937 rng(31);
  std::uniform_real_distribution<double> unit(0, 1);
  std::vector<LoopPtr> mine, theirs;
  auto add = [&](GeoLoop* l) {
    if (unit(rng) < 0.5) ReverseLoop(l);
    mine.emplace_back(CopyLoop(l, nullptr, nullptr));
    theirs.emplace_back(l);
  };
  for (int g = 0; g < 24; ++g) {
    const double cx = 30 * (g % 8), cy = 30 * (g / 8), outer = 8 + 4 * unit(rng);
    for (double r = outer; r > 1; r -= 1 + 2 * unit(rng)) {
      if (unit(rng) < 0.5)
        add(PolyLoop(Square(cx - r, cy - r, 2 * r)));
      else
        add(CircleLoop(GeoPoint{cx, cy}, r));
    }
    // A square whose start lies on the outer square's side, and a repeated one.
    if (g % 3 == 0)
      add(PolyLoop(
          {{cx - outer, cy - 1}, {cx - 3, cy - 1}, {cx - 3, cy + 1}, {cx - outer, cy + 1}}));
    if (g % 4 == 1) add(PolyLoop(Square(cx + outer + 2, cy, 3)));
    if (g % 4 == 1) add(PolyLoop(Square(cx + outer + 2, cy, 3)));
  }
  std::vector<GeoLoop*> reference;
  LoopListPtr list(ListNew());
  for (size_t i = 0; i < mine.size(); ++i) {
    reference.push_back(theirs[i].get());
    ListAppend(list.get(), mine[i].release());
  }
  std::vector<GeoLoop*> byId;
  for (GeoListNode* n = ListFirst(list.get()); n; n = ListNext(n)) byId.push_back(NodeLoop(n));
  const std::vector<std::vector<int>> want = NestByDefinition(reference);
  const RegionListPtr regions(NestLoops(list.get(), nullptr));
  EXPECT_EQ(ListCount(list.get()), 0);
  std::vector<std::vector<int>> got;
  for (GeoListNode* r = ListFirst(regions.get()); r; r = ListNext(r)) {
    got.emplace_back();
    for (GeoListNode* l = ListFirst(NodeRegion(r)->loops); l; l = ListNext(l)) {
      const int id =
          static_cast<int>(std::find(byId.begin(), byId.end(), NodeLoop(l)) - byId.begin());
      got.back().push_back(id);
      EXPECT_EQ(LoopOrientation(NodeLoop(l)), LoopOrientation(reference[static_cast<size_t>(id)]));
    }
  }
  EXPECT_GT(want.size(), 50u);
  EXPECT_EQ(got, want);
}

}  // namespace kernel_index_test
}  // namespace orvel::test
