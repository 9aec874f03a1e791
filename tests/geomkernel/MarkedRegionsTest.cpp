// Regions from two marked curve lists: chaining by nearest ends, closing by the gap, the side
// marks on the edges, the start at a mark change and the curves handed back.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "KernelTest.h"
#include "LoopTestSupport.h"
#include "geomkernel/curves/CurveConstruct.h"
#include "geomkernel/loops/LoopQueries.h"
#include "geomkernel/loops/MarkedRegions.h"

namespace orvel::test {
namespace marked_regions_test {

// Feeds line segments and circles, held in up to two lists with a side mark each, to the region
// builder and checks the loops that come out. Curves leave the input lists to become marked edges,
// edges are chained by their nearest ends, and closed loops are nested into regions, while curves
// that close no loop are found in their list again. The last test runs conversion, nearest-end
// search and chaining separately, in that order, on one shared pool. Since the fixture compares
// live counters, a test must also free whatever a call hands over to it.
class MarkedRegions : public KernelLeakTest {};

using Seg = std::pair<GeoPoint, GeoPoint>;

// The caller owns both the list and its curves. Nodes keep the order of the segments, which the
// tests that pick edges by index rely on.
GeoList* Lines(const std::vector<Seg>& segs) {
  GeoList* l = ListNew();
  for (const auto& [a, b] : segs) ListAppend(l, NewLineCurve(a, b));
  return l;
}

// Checks nothing, so the list must hold a region with at least one loop. The loop still belongs to
// the regions and must not be freed or used after them.
GeoLoop* OnlyLoop(const GeoList* regions) {
  return NodeLoop(ListFirst(NodeRegion(ListFirst(regions))->loops));
}

TEST_F(MarkedRegions, ShuffledSquareBecomesOneCounterClockwiseLoop) {
  std::vector<Seg> sides = {{{0, 0}, {2, 0}}, {{2, 0}, {2, 2}}, {{2, 2}, {0, 2}}, {{0, 2}, {0, 0}}};
  // The fixed seed makes a failing trial repeatable. Shuffles and swaps build up, as each trial
  // starts from the order the last one left.
  std::mt19937 rng(7);
  for (int trial = 0; trial < 8; ++trial) {
    std::shuffle(sides.begin(), sides.end(), rng);
    // Swapping ends at random makes neighbouring sides run against each other, so the chaining has
    // to reverse some of them.
    for (auto& s : sides)
      if (rng() & 1) std::swap(s.first, s.second);
    const CurveListPtr c1(Lines(sides));
    const ListPtr c2(ListNew());
    const RegionListPtr regions(MarkedRegionsFromLists(c1.get(), SideMark1, c2.get(), SideMark2, 1e-6, nullptr));
    ASSERT_EQ(ListCount(regions.get()), 1);
    GeoLoop* loop = OnlyLoop(regions.get());
    EXPECT_TRUE(loop->closed);
    EXPECT_EQ(ListCount(loop->edges), 4);
    // The sign matters as much as the size: a clockwise 2 by 2 square would give -4.
    EXPECT_NEAR(LoopSignedArea(loop), 4, 1e-9);
    for (GeoListNode* n = ListFirst(loop->edges); n; n = ListNext(n))
      EXPECT_EQ(NodeEdge(n)->flags & 3, SideMark1);
    // An empty list shows that all four curves were taken over by the edges.
    EXPECT_EQ(ListCount(c1.get()), 0);
  }
}

TEST_F(MarkedRegions, LoopStartsWhereTheMarkChanges) {
  const ListPtr c1(Lines({{{0, 2}, {0, 0}}, {{0, 0}, {2, 0}}, {{2, 0}, {2, 2}}}));
  const ListPtr c2(Lines({{{2, 2}, {0, 2}}}));
  const RegionListPtr regions(MarkedRegionsFromLists(c1.get(), SideMark1, c2.get(), SideMark2, 1e-6, nullptr));
  ASSERT_EQ(ListCount(regions.get()), 1);
  GeoLoop* loop = OnlyLoop(regions.get());
  GeoEdge* first = LoopFirstEdge(loop);
  GeoEdge* last = LoopLastEdge(loop);
  // Started between the left and bottom sides, the loop would have SideMark1 on both its first and
  // last edge, and the AND would not be zero.
  EXPECT_EQ(first->flags & last->flags, 0u);  // a run begins at the first edge
  int marked2 = 0;
  for (GeoListNode* n = ListFirst(loop->edges); n; n = ListNext(n)) {
    GeoEdge* e = NodeEdge(n);
    if (e->flags & SideMark2) {
      ++marked2;
      GeoPoint mid;
      EdgeMidPoint(e, &mid);
      ExpectNear(mid, 1, 2);  // the top side
    }
  }
  EXPECT_EQ(marked2, 1);

  GeoLoop* plain = nullptr;
  GeoLoop* open = nullptr;
  // The three sides from the first list go to one piece and the top side to the other. Both are
  // new loops that the caller frees, and the source loop must stay usable, as it is split again
  // below.
  SplitLoopByMark(loop, &plain, &open);
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(ListCount(plain->edges), 3);
  EXPECT_EQ(ListCount(open->edges), 1);
  EXPECT_EQ(plain->flags, 1u);
  EXPECT_EQ(open->flags, 2u);
  EXPECT_EQ(plain->parent, loop);
  FreeLoop(plain);
  FreeLoop(open);
  GeoLoop* only = nullptr;
  SplitLoopByMark(loop, nullptr, &only);  // only the output asked for
  ASSERT_NE(only, nullptr);
  FreeLoop(only);

}

TEST_F(MarkedRegions, GapDecidesWhetherTheChainCloses) {
  // The left side stops 0.1 short of the bottom-left corner.
  std::vector<Seg> sides = {{{0, 0}, {2, 0}}, {{2, 0}, {2, 2}}, {{2, 2}, {0, 2}}, {{0, 2}, {0, 0.1}}};
  // The hole is 0.1 wide: a gap of 0.5 bridges it and gives one region, while 0.01 does not, so no
  // region forms and all four lines come back.
  struct Case {
    double gap;
    int regions;
    int returned;
  } cases[] = {{0.5, 1, 0}, {0.01, 0, 4}};
  for (const auto& c : cases) {
    const CurveListPtr c1(Lines(sides));
    const ListPtr c2(ListNew());
    const RegionListPtr regions(MarkedRegionsFromLists(c1.get(), SideMark1, c2.get(), SideMark2, c.gap, nullptr));
    EXPECT_EQ(ListCount(regions.get()), c.regions) << c.gap;
    EXPECT_EQ(ListCount(c1.get()), c.returned);
    EXPECT_EQ(ListCount(c2.get()), 0);
    if (c.regions) {
      GeoLoop* loop = OnlyLoop(regions.get());
      EXPECT_TRUE(loop->closed);
      // Closing along the left side keeps the full area of 4. Pulling the corner up to (0, 0.1)
      // instead would cut off a triangle of 0.1 and give 3.9.
      EXPECT_NEAR(LoopSignedArea(loop), 4, 1e-9);
    }
  }
}

TEST_F(MarkedRegions, CirclesAndNesting) {
  GeoList* c1 = ListNew();
  ListAppend(c1, NewCircleCurve(GeoPoint{0, 0}, 1));
  // A null second list is accepted and counts as having no curves.
  GeoList* regions = MarkedRegionsFromLists(c1, SideMark1, nullptr, SideMark2, 1e-6, nullptr);
  ASSERT_EQ(ListCount(regions), 1);
  EXPECT_EQ(ListCount(OnlyLoop(regions)->edges), 2);  // split into half circles
  EXPECT_NEAR(RegionArea(NodeRegion(ListFirst(regions))), kPi, 1e-9);
  FreeRegionList(regions);
  ListFree(c1);

  // A square inside a square (the inner one clockwise on input) and a stray line far away.
  c1 = Lines({{{0, 0}, {10, 0}}, {{10, 0}, {10, 10}}, {{10, 10}, {0, 10}}, {{0, 10}, {0, 0}},
              {{40, 40}, {41, 41}}});
  const ListPtr c2(Lines({{{4, 4}, {4, 6}}, {{4, 6}, {6, 6}}, {{6, 6}, {6, 4}}, {{6, 4}, {4, 4}}}));
  regions = MarkedRegionsFromLists(c1, SideMark1, c2.get(), SideMark2, 1e-6, nullptr);
  ASSERT_EQ(ListCount(regions), 1);
  GeoRegion* r = NodeRegion(ListFirst(regions));
  ASSERT_EQ(ListCount(r->loops), 2);
  EXPECT_EQ(LoopOrientation(NodeLoop(ListFirst(r->loops))), kLoopCcw);
  // The inner square becomes a hole, so it must run clockwise, against the outer loop.
  EXPECT_EQ(LoopOrientation(NodeLoop(ListLast(r->loops))), kLoopCw);
  EXPECT_EQ(NodeEdge(ListFirst(NodeLoop(ListLast(r->loops))->edges))->flags & 3, SideMark2);
  // The outer square has 100 and the hole takes away 4.
  EXPECT_NEAR(RegionArea(r), 96, 1e-9);
  EXPECT_EQ(ListCount(c1), 1);  // the stray line came back
  FreeRegionList(regions);
  // Here the list still owns the stray line, so the curve has to be freed with it; a plain
  // ListFree did for the emptied list above.
  ListFreeWith(c1, FreeCurve);
}

// The second square is given clockwise, yet both loops must come out counter-clockwise, since
// without nesting neither is a hole.
TEST_F(MarkedRegions, LoopsWithoutNesting) {
  const ListPtr c1(Lines({{{0, 0}, {1, 0}}, {{1, 0}, {1, 1}}, {{1, 1}, {0, 1}}, {{0, 1}, {0, 0}}}));
  const ListPtr c2(Lines({{{5, 0}, {5, 1}}, {{5, 1}, {6, 1}}, {{6, 1}, {6, 0}}, {{6, 0}, {5, 0}}}));
  const LoopListPtr loops(ListNew());
  EXPECT_EQ(MarkedLoopsFromLists(c1.get(), SideMark1, c2.get(), SideMark2, 1e-6, loops.get()), loops.get());
  ASSERT_EQ(ListCount(loops.get()), 2);
  for (GeoListNode* n = ListFirst(loops.get()); n; n = ListNext(n))
    EXPECT_EQ(LoopOrientation(NodeLoop(n)), kLoopCcw);
}

TEST_F(MarkedRegions, ChainingPrimitives) {
  const ListPtr curves(Lines({{{0, 0}, {1, 0}}, {{3, 0}, {2, 0}}, {{1, 0}, {2, 0}}}));
  const ListPtr pool(CurvesToMarkedEdges(curves.get(), SideMark1, nullptr));
  ASSERT_EQ(ListCount(pool.get()), 3);
  EXPECT_EQ(ListCount(curves.get()), 0);
  EXPECT_EQ(NodeEdge(ListFirst(pool.get()))->flags, SideMark1);
  struct Query {
    GeoPoint S, E;
    int edge;  // index in the pool.get()
    // 10 means the chain's end E meets the edge's start, and 1 means the chain's start S meets the
    // edge's end.
    int code;
    double dist;
  } queries[] = {
      {{-1, 0}, {3.2, 0}, 1, 10, 0.2},   // the chain's end meets (3,0)-(2,0) at its start
      {{1.05, 0}, {9, 9}, 0, 1, 0.05},  // a tie with the third edge: the first edge wins
  };
  for (const auto& q : queries) {
    GeoPoint es, ee;
    // Neither preset is an expected answer, so an output left unwritten fails the checks.
    int code = -1;
    double dist = -1;
    GeoListNode* n = NearestEdgeEnd(pool.get(), q.S, q.E, &es, &ee, &code, &dist);
    // Indices count from the head of the pool, so this holds only while the search leaves the pool
    // unchanged.
    GeoListNode* want = ListFirst(pool.get());
    for (int i = 0; i < q.edge; ++i) want = ListNext(want);
    EXPECT_EQ(n, want);
    EXPECT_EQ(code, q.code);
    EXPECT_NEAR(dist, q.dist, 1e-12);
  }

  const LoopPtr loop(NewLoop(nullptr, ListNew()));
  // The edges run 0 to 1, 3 to 2 and 1 to 2 along x, so a chain from 0 to 3 needs the second one
  // reversed and placed last.
  ASSERT_TRUE(ChainNearestEdges(loop.get(), pool.get()));
  EXPECT_EQ(ListCount(pool.get()), 0);
  EXPECT_EQ(ListCount(loop->edges), 3);
  GeoPoint s, e;
  LoopStartPoint(loop.get(), &s);
  LoopEndPoint(loop.get(), &e);
  ExpectNear(s, 0, 0);
  ExpectNear(e, 3, 0);  // the reversed edge runs along
  EXPECT_FALSE(ChainNearestEdges(loop.get(), pool.get()));  // a loop.get() with edges is not grown
  GeoEdge* extra = NewEdge(nullptr, NewLineCurve({5, 5}, {6, 6}), 1);
  GeoPoint S = s, E = e;
  EXPECT_EQ(AttachEdge(loop.get(), extra, &S, &E, nullptr, nullptr, 7), nullptr);
  // The refused edge was not taken into the loop, so it is still the test's to free.
  FreeEdge(extra);
}

}  // namespace marked_regions_test
}  // namespace orvel::test
