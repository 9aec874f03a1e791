// Growing a chain from a long list of curves looks only at the curves whose ends lie near the
// chain's ends; it must pick, curve for curve and end for end, what measuring every curve in
// list order picks: the first of the nearest, also where many curves are equally near, where
// ends coincide, and where no curve is near at all. Chaining a list into many loops keeps one
// such index for all of them, and must grow every loop as measuring every curve grows it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "KernelTest.h"
#include "geomkernel/curves/CurveConstruct.h"
#include "geomkernel/curves/CurveOps.h"
#include "geomkernel/loops/LoopChaining.h"
#include "geomkernel/loops/LoopRepairs.h"

namespace orvel {
namespace chain_index_test {

using ChainIndex = KernelTest;

// The chain GrowChain would grow, by measuring every curve each time (its definition).
void GrowByMeasuringEvery(GeoLoop* loop, GeoList* curves, double gap) {
  GeoPoint S{0, 0}, E{0, 0};
  GeoCurve* c = static_cast<GeoCurve*>(ListFirstData(curves));
  if (!c || !AttachCurveToChain(loop, c, &S, &E, nullptr, nullptr, -1, gap)) return;
  ListRemove(curves, c);
  while (PointDistance2(S, E) > gap && ListCount(curves) > 0) {
    GeoPoint cs, ce;
    double d;
    int code;
    GeoListNode* n = NearestCurveToChain(curves, S, E, &cs, &ce, &d, &code);
    if (!n || d > gap) return;
    if (!AttachCurveToChain(loop, NodeCurve(n), &S, &E, &cs, &ce, code, gap)) return;
    ListRemoveNode(curves, n);
  }
}

struct Segment {
  GeoPoint a, b;
};

GeoList* Curves(const std::vector<Segment>& segments) {
  GeoList* curves = ListNew();
  for (const Segment& s : segments) ListAppend(curves, NewLineCurve(s.a, s.b));
  return curves;
}

// The curves of the loop's edges as their end points and senses, in chain order.
std::vector<double> Trace(const GeoLoop* loop) {
  std::vector<double> out;
  for (GeoListNode* n = ListFirst(loop->edges); n; n = ListNext(n)) {
    GeoPoint s, e;
    CurveStartPoint(NodeEdge(n)->curve, &s);
    CurveEndPoint(NodeEdge(n)->curve, &e);
    out.insert(out.end(), {s.x, s.y, e.x, e.y, double(NodeEdge(n)->sense)});
  }
  return out;
}

TEST_F(ChainIndex, GrowsTheChainThatMeasuringEveryCurveGrows) {
  std::mt19937 random(17);
  std::uniform_real_distribution<double> at(-50, 50);
  std::uniform_int_distribution<int> grid(0, 6);
  struct Case {
    const char* name;
    std::vector<Segment> segments;
    double gap;
  };
  std::vector<Case> cases;
  {
    // A polygon's sides shuffled, some turned round: each next side meets the chain.
    std::vector<Segment> sides;
    const int n = 300;
    for (int i = 0; i < n; ++i) {
      const double a0 = 2 * kPi * i / n, a1 = 2 * kPi * (i + 1) / n;
      Segment s{{70 * std::cos(a0), 40 * std::sin(a0)}, {70 * std::cos(a1), 40 * std::sin(a1)}};
      if (i % 3 == 0) std::swap(s.a, s.b);
      sides.push_back(s);
    }
    std::shuffle(sides.begin() + 1, sides.end(), random);
    cases.push_back({"shuffled polygon sides", sides, 1e-9});
  }
  {
    // Segments between grid points: many curves equally near, coinciding ends and doubles.
    std::vector<Segment> segs;
    for (int i = 0; i < 200; ++i) segs.push_back({{double(grid(random)), double(grid(random))},
                                                  {double(grid(random)), double(grid(random))}});
    cases.push_back({"grid segments", segs, 1.5});
  }
  {
    // Scattered segments: the nearest is seldom near.
    std::vector<Segment> segs;
    for (int i = 0; i < 200; ++i) segs.push_back({{at(random), at(random)}, {at(random), at(random)}});
    cases.push_back({"scattered segments, wide gap", segs, 8});
    cases.push_back({"scattered segments, no gap", segs, 0});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CurveListPtr indexed(Curves(c.segments)), measured(Curves(c.segments));
    LoopPtr a(NewLoop(nullptr, nullptr)), b(NewLoop(nullptr, nullptr));
    GrowChain(a.get(), indexed.get(), nullptr, c.gap);
    GrowByMeasuringEvery(b.get(), measured.get(), c.gap);
    // With no gap allowed the scattered segments join nothing.
    if (c.gap > 0) {
      EXPECT_GT(ListCount(a->edges), 1);
    }
    EXPECT_EQ(ListCount(indexed.get()), ListCount(measured.get()));
    EXPECT_TRUE(Trace(a.get()) == Trace(b.get()));
  }
}

TEST_F(ChainIndex, ChainsManyLoopsAsMeasuringEveryCurveDoes) {
  // The sides of many small polygons, shuffled and some turned round, with polygons that share
  // corners (ends where several curves meet), full circles, and a few open chains.
  std::mt19937 random(5);
  std::uniform_real_distribution<double> unit(0, 1);
  std::vector<Segment> segments;
  for (int g = 0; g < 60; ++g) {
    const GeoPoint c{10.0 * (g % 10), 10.0 * (g / 10)};
    const int sides = 3 + g % 4;
    const double r = g % 5 == 0 ? 5 : 3 + unit(random);  // radius 5: corners on the neighbours'
    for (int i = 0; i < sides; ++i) {
      if (g % 7 == 3 && i == 0) continue;  // an open chain
      const double a0 = 2 * kPi * i / sides, a1 = 2 * kPi * (i + 1) / sides;
      Segment s{{c.x + r * std::cos(a0), c.y + r * std::sin(a0)},
                {c.x + r * std::cos(a1), c.y + r * std::sin(a1)}};
      if (unit(random) < 0.3) std::swap(s.a, s.b);
      segments.push_back(s);
    }
  }
  std::shuffle(segments.begin(), segments.end(), random);
  for (double gap : {1e-9, 0.3}) {
    SCOPED_TRACE(gap);
    CurveListPtr indexed(Curves(segments)), measured(Curves(segments));
    for (int k = 0; k < 5; ++k) {
      ListAppend(indexed.get(), NewCircleCurve(GeoPoint{5.0 + 20 * k, 5}, 1));
      ListAppend(measured.get(), NewCircleCurve(GeoPoint{5.0 + 20 * k, 5}, 1));
    }
    const LoopListPtr loops(ChainCurvesIntoLoops(nullptr, indexed.get(), nullptr, false, gap));
    // The same chaining, each loop grown by measuring every curve left.
    NormaliseCurveList(measured.get());
    std::vector<LoopPtr> closed, open;
    while (ListCount(measured.get()) > 0) {
      LoopPtr l(NewLoop(nullptr, nullptr));
      GrowByMeasuringEvery(l.get(), measured.get(), gap);
      ConnectLoopEdges(l.get(), gap);
      (l->closed ? closed : open).push_back(std::move(l));
    }
    std::vector<const GeoLoop*> want;
    for (const auto* group : {&closed, &open})
      for (const LoopPtr& l : *group) want.push_back(l.get());
    ASSERT_EQ(ListCount(loops.get()), static_cast<int>(want.size()));
    EXPECT_GT(closed.size(), 50u);
    int i = 0;
    for (GeoListNode* n = ListFirst(loops.get()); n; n = ListNext(n), ++i)
      EXPECT_TRUE(Trace(NodeLoop(n)) == Trace(want[static_cast<size_t>(i)])) << "loop " << i;
  }
}

}  // namespace chain_index_test
}  // namespace orvel
