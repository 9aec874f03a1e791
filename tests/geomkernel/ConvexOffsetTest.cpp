// The raw offset of a convex loop offset outwards crosses itself nowhere, so the offset trimming
// passes over its search for crossings: the loops it traces must be those that the search and
// the link cleaning give, edge for edge and bit for bit. The convexity test itself takes only
// loops that turn left all the way round once.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "KernelTest.h"
#include "geomkernel/loops/LinkClassify.h"
#include "geomkernel/loops/LinkGraph.h"
#include "geomkernel/loops/LoopChaining.h"
#include "geomkernel/loops/LoopEdits.h"
#include "geomkernel/loops/LoopQueries.h"
#include "geomkernel/loops/LoopRepairs.h"
#include "geomkernel/loops/LoopTracing.h"
#include "geomkernel/offsets/RawOffset.h"

namespace orvel {
namespace convex_offset_test {

using ConvexOffset = KernelTest;

// The raw offset pieces of a loop by d > 0, as OffsetLoop makes them.
GeoList* RawPieces(GeoLoop* S, double d) {
  ConnectLoopEdges(S, GeoMergeFactor * GeoTolerance);
  GeoList* edges = CopyEdgesForOffset(S, d, nullptr, nullptr);
  GeoList* runOverrides = nullptr;
  GeoList* runs = SplitIntoOffsetRuns(S, edges, d, nullptr, &runOverrides);
  GeoList* pieces = RawOffsetLoop(runs, d, nullptr, runOverrides);
  for (GeoListNode* n = ListFirst(runs); n; n = ListNext(n))
    if (!ListFind(pieces, NodeLoop(n))) FreeLoop(NodeLoop(n));
  ListFree(runs);
  return pieces;
}

// Every field of every traced edge that an offset hands on.
void ExpectSameLoops(const GeoList* a, const GeoList* b) {
  ASSERT_EQ(ListCount(a), ListCount(b));
  for (GeoListNode *m = ListFirst(a), *n = ListFirst(b); m; m = ListNext(m), n = ListNext(n)) {
    const GeoLoop* p = NodeLoop(m);
    const GeoLoop* q = NodeLoop(n);
    EXPECT_EQ(p->closed, q->closed);
    ASSERT_EQ(ListCount(p->edges), ListCount(q->edges));
    for (GeoListNode *e = ListFirst(p->edges), *f = ListFirst(q->edges); e; e = ListNext(e), f = ListNext(f)) {
      const GeoEdge* x = NodeEdge(e);
      const GeoEdge* y = NodeEdge(f);
      EXPECT_EQ(x->sense, y->sense);
      EXPECT_EQ(x->flags, y->flags);
      EXPECT_EQ(x->transition, y->transition);
      const GeoCurve* c = x->curve;
      const GeoCurve* d = y->curve;
      ASSERT_EQ(c->kind, d->kind);
      EXPECT_EQ(c->start.t, d->start.t);
      EXPECT_EQ(c->start.j, d->start.j);
      EXPECT_EQ(c->end.t, d->end.t);
      EXPECT_EQ(c->end.j, d->end.j);
      if (c->kind == kCurveLine) {
        EXPECT_EQ(std::memcmp(c->geometry, d->geometry, sizeof(GeoLine)), 0);
      } else if (c->kind == kCurveArc) {
        EXPECT_EQ(std::memcmp(c->geometry, d->geometry, sizeof(BulgeArc)), 0);
      }
    }
  }
}

std::vector<GeoPoint> ConvexPolygon(std::mt19937& random, int n) {
  std::uniform_real_distribution<double> wobble(0, 2 * kPi / n), size(1, 200);
  const double r = size(random);
  std::vector<GeoPoint> pts;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * kPi * i / n + (n > 3 ? 0.5 * wobble(random) : 0);
    pts.push_back({r * std::cos(a), r * 0.6 * std::sin(a)});
  }
  return pts;
}

TEST_F(ConvexOffset, TracedLoopsAreThoseOfSearchingForCrossings) {
  std::mt19937 random(3);
  std::uniform_real_distribution<double> distance(0.001, 40);
  int skipped = 0, cases = 0;
  for (int n : {3, 4, 7, 64, 256, 1024}) {
    for (int trial = 0; trial < 4; ++trial, ++cases) {
      SCOPED_TRACE(std::to_string(n) + " " + std::to_string(trial));
      const std::vector<GeoPoint> pts = ConvexPolygon(random, n);
      const double d = trial == 0 ? 1 : distance(random);
      LoopPtr loop(PolygonLoop(pts.data(), n));
      ASSERT_TRUE(loop);
      if (LoopOrientation(loop.get()) == kLoopCw) ReverseLoop(loop.get());
      LoopListPtr searched(RawPieces(loop.get(), d)), trimmed(RawPieces(loop.get(), d));
      ASSERT_EQ(ListCount(trimmed.get()), 1);
      skipped += IsConvexLoop(NodeLoop(ListFirst(trimmed.get())));
      IntersectLoopList(searched.get(), true, loop->closed);
      TrimLinkedOffsetPieces(loop.get(), d, nullptr, searched.get());
      TrimRawOffsetLinks(loop.get(), d, nullptr, trimmed.get());
      LoopListPtr a(TraceLinkedLoops(searched.get(), nullptr)), b(TraceLinkedLoops(trimmed.get(), nullptr));
      ExpectSameLoops(a.get(), b.get());
    }
  }
  // Nearly every case must have gone the short way, or the comparison proved nothing.
  EXPECT_GE(skipped, cases - 2);
}

TEST_F(ConvexOffset, OnlyLoopsTurningLeftOnceRoundAreConvex) {
  const GeoPoint square[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  const GeoPoint notch[] = {{0, 0}, {10, 0}, {10, 10}, {5, 4}, {0, 10}};
  const GeoPoint bow[] = {{0, 0}, {10, 10}, {10, 0}, {0, 10}};
  struct Case {
    const char* name;
    const GeoPoint* pts;
    int n;
    bool reversed, convex;
  };
  const Case cases[] = {{"counter-clockwise square", square, 4, false, true},
                        {"clockwise square", square, 4, true, false},
                        {"square with a notch", notch, 5, false, false},
                        {"bow tie", bow, 4, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoopPtr loop(PolygonLoop(c.pts, c.n));
    ASSERT_TRUE(loop);
    if (c.reversed) ReverseLoop(loop.get());
    EXPECT_EQ(IsConvexLoop(loop.get()), c.convex);
  }
  EXPECT_FALSE(IsConvexLoop(nullptr));
}

}  // namespace convex_offset_test
}  // namespace orvel
