// Loop intersection records, ray hits, interior points, ordered link pairs and loop end joins on
// small shapes whose answers follow from the geometry.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "KernelTest.h"
#include "LoopTestSupport.h"
#include "geomkernel/curves/CurveConstruct.h"
#include "geomkernel/loops/LinkGraph.h"
#include "geomkernel/loops/LinkPairs.h"
#include "geomkernel/loops/LoopEdits.h"
#include "geomkernel/loops/LoopIntersections.h"
#include "geomkernel/loops/LoopQueries.h"

namespace orvel::test {
namespace loop_intersections_test {

class LoopIntersections : public KernelLeakTest {};

/// The edge of the loop that starts at p.
GeoEdge* EdgeStartingAt(const GeoLoop* loop, GeoPoint p) {
  for (GeoListNode* n = ListFirst(loop->edges); n; n = ListNext(n)) {
    GeoPoint s;
    if (EdgeStartPoint(NodeEdge(n), &s) && std::fabs(s.x - p.x) < 1e-9 && std::fabs(s.y - p.y) < 1e-9)
      return NodeEdge(n);
  }
  return nullptr;
}

IntersectionRef* RefAt(const GeoListNode* n) { return static_cast<IntersectionRef*>(ListData(n)); }

/// A hit record on the x axis at ray parameter t (the point at 10 t, as for a ray of length 10).
void AddHit(GeoList* list, double t, int type = 1) {
  CurveIntersection* x = NewIntersectionRecord();
  x->t1 = t;
  x->j1 = 1;
  x->t2 = 0.5;
  x->j2 = 1;
  x->type = type;
  x->pt = GeoPoint{10 * t, 0};
  ListAppend(list, NewIntersectionRef(nullptr, nullptr, x));
}

TEST_F(LoopIntersections, RayFromInsideSquareHitsRightSideOnceInToleranceFactorUnits) {
  const RegionPtr r(PolyRegion(Square(0, 0, 1)));
  GeoLoop* sq = NodeLoop(ListFirst(r->loops));
  const CurvePtr ray(NewLineCurveAtAngle(GeoPoint{0.5, 0.5}, 0));
  GeoList* hits = ListNew();
  EXPECT_EQ(CurveRegionIntersections(ray.get(), r.get(), true, false, hits), 1);
  ASSERT_EQ(ListCount(hits), 1);
  EXPECT_NEAR(RefAt(ListFirst(hits))->x->t1, 0.5 / GetToleranceFactor(), 1e-12);
  EXPECT_EQ(RefAt(ListFirst(hits))->edgeB, EdgeStartingAt(sq, {1, 0}));
  ListFreeWith(hits, FreeIntersectionRef);

  GeoPoint p;
  EdgeRef ref{};
  ASSERT_TRUE(RayHitOfRegion(r.get(), GeoPoint{0.5, 0.5}, 0, &p, &ref));
  ExpectNear(p, 1, 0.5);
  EXPECT_EQ(ref.edge, EdgeStartingAt(sq, {1, 0}));
  ASSERT_TRUE(RayHitOfLoop(sq, GeoPoint{0.5, 0.5}, kPi / 2, &p, &ref));
  ExpectNear(p, 0.5, 1);
  EXPECT_FALSE(RayHitOfLoop(sq, GeoPoint{5, 5}, 0, &p, &ref));  // nothing ahead
}

TEST_F(LoopIntersections, RayThroughCornerBelongsToEdgeStartingThere) {
  const LoopPtr sq(PolyLoop(Square(0, 0, 1)));
  OrientLoop(sq.get(), true);
  const CurvePtr ray(NewLineCurveAtAngle(GeoPoint{0.5, 0.5}, kPi / 4));
  GeoList* hits = ListNew();
  EXPECT_EQ(CurveLoopIntersections(ray.get(), sq.get(), true, false, true, hits), 1);
  ASSERT_EQ(ListCount(hits), 1);
  EXPECT_EQ(RefAt(ListFirst(hits))->edgeB, EdgeStartingAt(sq.get(), {1, 1}));
  ListFreeWith(hits, FreeIntersectionRef);
}

TEST_F(LoopIntersections, CurveAlongEdgeGivesStretchEndsAhead) {
  const LoopPtr sq(PolyLoop(Square(0, 0, 1)));
  OrientLoop(sq.get(), true);
  GeoEdge* bottom = EdgeStartingAt(sq.get(), {0, 0});
  struct Case {
    GeoPoint from, to;
    bool atStart;
    int expected;
  } cases[] = {
      {{-1, 0}, {3, 0}, false, 2},  // both ends of the edge lie ahead
      {{0.5, 0}, {3, 0}, false, 1}, // the edge's start lies behind the curve's start
      {{0, 0}, {3, 0}, false, 1},   // the start at the curve's own start needs atStart
      {{0, 0}, {3, 0}, true, 2},
  };
  for (const auto& c : cases) {
    const CurvePtr k(NewLineCurve(c.from, c.to));
    GeoList* out = ListNew();
    EXPECT_EQ(CurveEdgeIntersections(k.get(), bottom, false, c.atStart, true, out), c.expected)
        << c.from.x << " atStart " << c.atStart;
    for (GeoListNode* n = ListFirst(out); n; n = ListNext(n)) {
      EXPECT_EQ(RefAt(n)->x->type, -2);
      EXPECT_EQ(RefAt(n)->edgeA, nullptr);
      EXPECT_EQ(RefAt(n)->edgeB, bottom);
    }
    ListFreeWith(out, FreeIntersectionRef);
  }
}

TEST_F(LoopIntersections, NearestRayHitBySide) {
  const double res = GeoResolution;
  struct Case {
    std::vector<std::pair<double, int>> hits;  // t1, type
    int side;
    bool found;
    double t;
  } cases[] = {
      {{{-0.5, 1}, {-0.1, 1}, {0.7, 1}, {0.2, 1}}, 1, true, 0.2},
      {{{-0.5, 1}, {-0.1, 1}, {0.7, 1}, {0.2, 1}}, 0, true, -0.5},
      {{{0.5 * res, 1}, {0.3, 1}}, 1, true, 0.5 * res},  // at the origin: passes ahead
      {{{0.5 * res, 1}, {0.3, 1}}, 0, true, 0.5 * res},  // and behind
      {{{0.5 * res, -2}, {0.3, 1}}, 1, true, 0.3},       // but not as a stretch end
      {{{0.5 * res, -2}}, 0, false, 0},
      {{}, 1, false, 0},
  };
  for (const auto& c : cases) {
    GeoList* list = ListNew();
    for (auto [t, type] : c.hits) AddHit(list, t, type);
    GeoPoint p{99, 99};
    EdgeRef ref{};
    EXPECT_EQ(NearestRayHit(list, c.side, &p, &ref), c.found);
    if (c.found) {
      EXPECT_NEAR(p.x, 10 * c.t, 1e-12);
    } else {
      EXPECT_EQ(p.x, 99);  // untouched
    }
    ListFreeWith(list, FreeIntersectionRef);
  }
}

TEST_F(LoopIntersections, LongestInsideSpanKeepsCollectionOrder) {
  struct Case {
    std::vector<double> ts;
    double x;  // middle of the chosen span (hits lie at 10 t on the x axis, origin at 0)
  } cases[] = {
      {{0.1, 0.3, 0.9}, 6},  // span 0.3..0.9 beats origin..0.1
      {{0.5, 0.6}, 2.5},     // the second hit has no partner
      {{0.4, 0.1, 0.2}, 2},  // unsorted: origin..0.4 (0.4) beats 0.1..0.2
  };
  for (const auto& c : cases) {
    GeoList* list = ListNew();
    for (double t : c.ts) AddHit(list, t);
    GeoPoint p{0, 0};
    EXPECT_TRUE(LongestInsideSpan(list, &p));
    EXPECT_NEAR(p.x, c.x, 1e-12);
    ListFreeWith(list, FreeIntersectionRef);
  }
  const ListPtr empty(ListNew());
  GeoPoint p{1, 1};
  EXPECT_FALSE(LongestInsideSpan(empty.get(), &p));
}

// An interior point lies inside the region; the ray from the outer loop here meets the outer loop
// first in collection order but the island first along the ray, so the spans must be taken in
// ray order or the point lands in the island.
TEST_F(LoopIntersections, InteriorPointsLieInside) {
  const RegionPtr r(PolyRegion(Square(0, 0, 10), {Square(1, 1, 8.5)}));
  GeoPoint p;
  ASSERT_TRUE(RegionInteriorPoint(r.get(), &p));
  EXPECT_EQ(ClassifyPointInRegion(r.get(), p), kPointInside);

  const LoopPtr ell(PolyLoop({{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 4}, {0, 4}}));
  OrientLoop(ell.get(), true);
  ASSERT_TRUE(LoopInteriorPoint(ell.get(), &p));
  EXPECT_EQ(ClassifyPointInLoop(ell.get(), p), kPointInside);

  // A region whose only loop is one open line: no ray from it meets the region.
  GeoLoop* line = PolyLoopOpen({{0, 0}, {1, 0}});
  const RegionPtr flat(RegionFromLoop(line));
  EXPECT_FALSE(RegionInteriorPoint(flat.get(), &p));
}

TEST_F(LoopIntersections, PairAndSelfIntersections) {
  const LoopPtr a(PolyLoop(Square(0, 0, 2)));
  const LoopPtr b(PolyLoop(Square(1, 1, 2)));
  GeoList* out = ListNew();
  EXPECT_EQ(LoopPairIntersections(a.get(), b.get(), out), 2);
  for (GeoListNode* n = ListFirst(out); n; n = ListNext(n)) {
    EXPECT_EQ(RefAt(n)->edgeA->owner, a.get());
    EXPECT_EQ(RefAt(n)->edgeB->owner, b.get());
  }
  ListFreeWith(out, FreeIntersectionRef);

  out = ListNew();
  EXPECT_EQ(LoopSelfIntersections(a.get(), out), 0);  // joints are no crossings
  const LoopPtr bow(PolyLoop({{0, 0}, {2, 2}, {2, 0}, {0, 2}}));
  EXPECT_EQ(LoopSelfIntersections(bow.get(), out), 1);
  ASSERT_EQ(ListCount(out), 1);
  ExpectNear(RefAt(ListFirst(out))->x->pt, 1, 1);
  ListFreeWith(out, FreeIntersectionRef);

  // The edge form names the edge as edge B on every record.
  GeoEdge* cut = NewEdge(nullptr, NewLineCurve({-1, 1}, {3, 1}), 1);
  out = ListNew();
  EXPECT_EQ(LoopEdgeIntersections(a.get(), cut, out), 2);
  for (GeoListNode* n = ListFirst(out); n; n = ListNext(n)) EXPECT_EQ(RefAt(n)->edgeB, cut);
  SwapIntersectionRef(RefAt(ListFirst(out)));
  EXPECT_EQ(RefAt(ListFirst(out))->edgeA, cut);
  ListFreeWith(out, FreeIntersectionRef);
  FreeEdge(cut);
}

TEST_F(LoopIntersections, RayAndCircleHitsAlongLoop) {
  const LoopPtr sq(PolyLoop(Square(0, 0, 1)));
  OrientLoop(sq.get(), true);
  GeoPoint ahead, behind;
  EdgeRef ra{}, rb{};
  ASSERT_TRUE(RayHitsOfLoop(sq.get(), GeoPoint{0.25, 0.5}, 0, &ahead, &ra, &behind, &rb));
  ExpectNear(ahead, 1, 0.5);
  ExpectNear(behind, 0, 0.5);
  EXPECT_EQ(ra.edge, EdgeStartingAt(sq.get(), {1, 0}));
  EXPECT_EQ(rb.edge, EdgeStartingAt(sq.get(), {0, 1}));
  const ListPtr loops(ListNew());
  ListAppend(loops.get(), sq.get());
  EXPECT_TRUE(RayHitsOfLoopList(loops.get(), GeoPoint{0.25, 0.5}, 0, &ahead, &ra, &behind, &rb));
  EXPECT_FALSE(RayHitsOfLoopList(loops.get(), GeoPoint{5, 0.5}, 0, &ahead, &ra, &behind, &rb));

  const LoopPtr path(PolyLoopOpen({{0, 0}, {5, 0}, {10, 0}}));
  GeoPoint last, first;
  EdgeRef rl{}, rf{};
  ASSERT_TRUE(CircleHitsOfLoop(path.get(), GeoPoint{5, 0}, 2, &last, &rl, &first, &rf));
  ExpectNear(first, 3, 0);
  ExpectNear(last, 7, 0);
  EXPECT_EQ(rf.edge, LoopFirstEdge(path.get()));
  EXPECT_EQ(rl.edge, LoopLastEdge(path.get()));
  EXPECT_FALSE(CircleHitsOfLoop(path.get(), GeoPoint{5, 10}, 2, &last, &rl, &first, &rf));
}

TEST_F(LoopIntersections, TieRuleOrdersLinksAtOnePlace) {
  struct Case {
    int oldFlags, newFlags;
    bool tie;
    bool newFirst;
  } cases[] = {
      {LinkBeforeInside, LinkBeforeOutside, false, true},
      {LinkBeforeInside, LinkBeforeOutside, true, true},
      {LinkBeforeOutside, LinkBeforeInside, false, false},
      {LinkBeforeInside, LinkUnclassified, false, true},
      {LinkBeforeInside, LinkUnclassified, true, false},
      {LinkUnclassified, LinkUnclassified, false, false},
  };
  for (const auto& c : cases) {
    const LoopPtr a(PolyLoop(Square(0, 0, 2)));
    const LoopPtr b(PolyLoop(Square(1, 1, 2)));
    GeoEdge* ea = LoopFirstEdge(a.get());
    GeoEdge* eb = LoopFirstEdge(b.get());
    CurveParam half{0.5, 1};
    GeoLink* old = NewOrderedLinkPair(ea, half, c.oldFlags, nullptr, eb, half, 0, nullptr, c.tie, false);
    GeoLink* fresh = NewOrderedLinkPair(ea, half, c.newFlags, nullptr, eb, half, 0, nullptr, c.tie, false);
    ASSERT_NE(old, nullptr);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->twin->twin, fresh);
    EXPECT_EQ(NodeLink(ListFirst(a->links)) == fresh, c.newFirst) << c.oldFlags << "/" << c.newFlags;
  }
}

TEST_F(LoopIntersections, OrderedLinksFollowTheLoopAndWrapWhenClosed) {
  const LoopPtr closed(PolyLoop(Square(0, 0, 2)));
  const LoopPtr open(PolyLoopOpen({{0, 0}, {2, 0}, {2, 2}}));
  GeoEdge* c1 = LoopFirstEdge(closed.get());
  GeoEdge* c2 = NextEdge(c1);
  GeoEdge* o1 = LoopFirstEdge(open.get());
  GeoEdge* o2 = LoopLastEdge(open.get());
  GeoLink* late = NewOrderedLinkPair(c2, {0.5, 1}, 1, nullptr, o2, {0.5, 1}, 1, nullptr, false, false);
  GeoLink* early = NewOrderedLinkPair(c1, {0.25, 1}, 1, nullptr, o1, {0.25, 1}, 1, nullptr, false, false);
  ASSERT_NE(late, nullptr);
  ASSERT_NE(early, nullptr);
  EXPECT_EQ(NodeLink(ListFirst(closed->links)), early);  // loop order, not arrival order
  ExpectNear(early->point, 0.5, 0);
  EXPECT_EQ(NextLink(late), early);           // closed.get(): wraps
  EXPECT_EQ(NextLink(late->twin), nullptr);   // open.get(): ends
  EXPECT_EQ(PrevLink(early->twin), nullptr);
  // With the end flag the first link goes to the front and its twin to the back.
  GeoPoint q{7, 7};
  GeoLink* ends = NewOrderedLinkPair(c2, {0.9, 1}, 1, &q, o1, {0.1, 1}, 1, nullptr, false, true);
  EXPECT_EQ(NodeLink(ListFirst(closed->links)), ends);
  EXPECT_EQ(NodeLink(ListLast(open->links)), ends->twin);
  ExpectNear(ends->point, 7, 7);
  RemoveLinkPair(ends);
  EXPECT_EQ(ListCount(closed->links), 2);
  EXPECT_EQ(ListCount(open->links), 2);
}

TEST_F(LoopIntersections, JoinLoopEnds) {
  {  // Crossing end edges are cut back to the crossing.
    const LoopPtr a(PolyLoopOpen({{0, 0}, {2, 0}}));
    const LoopPtr b(PolyLoopOpen({{1, -1}, {1, 1}}));
    EXPECT_TRUE(JoinLoopEnds(a.get(), b.get(), false));
    GeoPoint e, s;
    LoopEndPoint(a.get(), &e);
    LoopStartPoint(b.get(), &s);
    ExpectNear(e, 1, 0);
    ExpectNear(s, 1, 0);
  }
  {  // Parallel ends that never meet are bridged by a line.
    const LoopPtr a(PolyLoopOpen({{0, 0}, {1, 0}}));
    const LoopPtr b(PolyLoopOpen({{2, 1}, {3, 1}}));
    EXPECT_TRUE(JoinLoopEnds(a.get(), b.get(), false));
    EXPECT_EQ(ListCount(a->edges), 2);
    GeoPoint e;
    LoopEndPoint(a.get(), &e);
    ExpectNear(e, 2, 1);
  }
  {  // A right turn with the flag joins nothing; the answer says whether the ends meet.
    const LoopPtr a(PolyLoopOpen({{0, 0}, {1, 0}}));
    const LoopPtr b(PolyLoopOpen({{1, 0}, {1, -1}}));
    const LoopPtr c(PolyLoopOpen({{1.5, 0}, {1.5, -1}}));
    EXPECT_TRUE(JoinLoopEnds(a.get(), b.get(), true));
    EXPECT_FALSE(JoinLoopEnds(a.get(), c.get(), true));
    EXPECT_EQ(ListCount(a->edges), 1);
    GeoPoint e;
    LoopEndPoint(a.get(), &e);
    ExpectNear(e, 1, 0);
  }
}

}  // namespace loop_intersections_test
}  // namespace orvel::test
