// Toolpath records beyond the pocketing drivers' main roads: element start and end points,
// release with callbacks, and the linking appends (loops split at their gaps, loops entered from
// the nearest point of other loops).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "PocketTestSupport.h"
#include "geomkernel/curves/CurveConstruct.h"
#include "geomkernel/loops/LoopQueries.h"
#include "geomkernel/loops/LoopRepairs.h"
#include "geomkernel/numerics/GeoAlloc.h"
#include "geomkernel/numerics/GeoTolerance.h"

namespace orvel::test {
namespace pocket_toolpath_link_test {

GeoLoop* Square(double x, double y, double a) {
  GeoPoint o{x, y};
  return RectangleLoop(&o, a, a, 0);
}

GeoPoint StartOf(const GeoLoop* loop) {
  GeoPoint p{0, 0};
  LoopStartPoint(loop, &p);
  return p;
}

const ToolpathPairData* PairAt(const Toolpath* t, int index) {
  GeoListNode* n = ListFirst(t->elements);
  for (int i = 0; i < index && n; ++i) n = ListNext(n);
  return n ? static_cast<const ToolpathPairData*>(NodeElement(n)->data) : nullptr;
}

bool Near(const GeoPoint& p, double x, double y) { return std::fabs(p.x - x) < 1e-9 && std::fabs(p.y - y) < 1e-9; }

// A retract never counts as a position, wherever its point lies: the tool position is the end of
// the element before it.
TEST(ToolpathRecordsTest, TrailingRetractIsNoPosition) {
  const ToolpathPtr t(NewToolpath());
  const GeoPoint a{0, 0}, b{5, 1}, far{9, 9};
  AddToolpathRapid(t.get(), 0, &a, &b);
  AddToolpathRetract(t.get(), 0, &far);
  GeoPoint e{0, 0};
  ASSERT_EQ(ToolpathEndPoint(t.get(), &e), 1);
  EXPECT_TRUE(Near(e, 5, 1));
  // Element points: a pair without B ends at A; a retract has none.
  const GeoPoint only{2, 3};
  ToolpathElement* feed = NewToolpathFeed(&only, nullptr);
  EXPECT_EQ(ElementEndPoint(feed, &e), 1);
  EXPECT_TRUE(Near(e, 2, 3));
  ToolpathElement* retract = NewToolpathRetract(&only);
  EXPECT_EQ(ElementStartPoint(retract, &e), 0);
  EXPECT_EQ(ElementEndPoint(retract, &e), 0);
  FreeToolpathElement(feed);
  FreeToolpathElement(retract);
}

int freedTag = 0;
void CountFree(void* data) { freedTag += *static_cast<int*>(data); }

// The toolpath's user data is released through its callback.
TEST(ToolpathRecordsTest, FreeCallsTheCallbacks) {
  freedTag = 0;
  int ten = 10;
  // Freed by hand: the test is of the free routine itself.
  Toolpath* t = NewToolpath();
  t->userData = &ten;
  t->userFree = CountFree;
  FreeToolpath(t);
  EXPECT_EQ(freedTag, 10);
  FreeToolpath(nullptr);
  FreeToolpathElement(nullptr);
}

// With a start reference the loop is restarted there (its edge split) and the tool goes down at
// the given point. A loop that cannot be restarted (an open one) gives 0 and adds nothing; it
// has been marked emitted all the same, as that is the first step.
TEST(ToolpathLinkTest, AppendLoopAtAStartReference) {
  GeoLoop* loop = Square(0, 0, 10);
  GeoEdge* second = NodeEdge(ListNext(ListFirst(loop->edges)));
  const CurveParam a = EdgeStartParam(second), b = EdgeEndParam(second);
  const EdgeRef ref{second, CurveParam{(a.t + b.t) / 2, a.j}};
  GeoPoint p;
  ASSERT_TRUE(EdgePointAt(second, ref.pos, &p));
  Toolpath* t = NewToolpath();
  ASSERT_EQ(AppendLoopToToolpath(loop, &p, &ref, t), 1);
  EXPECT_EQ(Kinds(t), (std::vector<ToolpathKind>{ToolpathRapid, ToolpathPlunge, ToolpathLoop}));
  EXPECT_TRUE(Near(StartOf(loop), p.x, p.y));
  EXPECT_EQ(ListCount(loop->edges), 5);
  EXPECT_TRUE(Near(PairAt(t, 0)->b, p.x, p.y));
  EXPECT_EQ(PairAt(t, 0)->hasA, 0);
  FreeToolpath(t);

  const LoopPtr open(NewLoop(nullptr, nullptr));
  AddEdgeForCurve(open.get(), NewLineCurve(GeoPoint{0, 0}, GeoPoint{5, 0}), 1, 0, true);
  UpdateLoopClosed(open.get());
  const EdgeRef openRef{NodeEdge(ListFirst(open->edges)), CurveParam{0.5, 1}};
  t = NewToolpath();
  EXPECT_EQ(AppendLoopToToolpath(open.get(), nullptr, &openRef, t), 0);
  EXPECT_EQ(ToolpathElementCount(t), 0);
  EXPECT_TRUE(open->flags & kLoopEmitted);
  FreeToolpath(t);
}

// A loop carrying gaps is cut after each gap edge: the piece runs out to the gap point and a
// feed brings the tool back to the corner. Without a source loop, or with a step within the link
// distance, the copy goes in whole.
TEST(ToolpathLinkTest, LoopSplitAtItsGaps) {
  const LoopPtr source(Square(0, 0, 10));
  const LoopPtr loop(CopyLoop(source.get(), nullptr, nullptr));  // its parent is the source.get()
  GeoEdge* second = NodeEdge(ListNext(ListFirst(loop->edges)));
  second->transition = TurnGap;
  second->gapPoint = GeoPoint{10, 11};
  GeoPoint corner;
  ASSERT_TRUE(EdgeEndPoint(second, &corner));

  Toolpath* t = NewToolpath();
  EXPECT_EQ(AppendLoopSplitAtGaps(t, 0, 2, 1, loop.get()), nullptr);
  EXPECT_EQ(Kinds(t), (std::vector<ToolpathKind>{ToolpathLoop, ToolpathFeed, ToolpathLoop}));
  const GeoLoop* first = static_cast<const GeoLoop*>(NodeElement(ListFirst(t->elements))->data);
  EXPECT_EQ(ListCount(first->edges), 3) << "two edges and the run-out to the gap point";
  GeoPoint end;
  ASSERT_TRUE(LoopEndPoint(first, &end));
  EXPECT_TRUE(Near(end, 10, 11));
  const ToolpathPairData* back = PairAt(t, 1);
  EXPECT_TRUE(Near(back->a, 10, 11) && Near(back->b, corner.x, corner.y));
  EXPECT_EQ(ListCount(loop->edges), 4) << "the given loop.get() is copied, not taken";
  FreeToolpath(t);

  const struct {
    double step;
    bool withSource;
  } whole[] = {{1, true}, {2, false}};
  for (const auto& w : whole) {
    if (!w.withSource) loop->parent = nullptr;
    t = NewToolpath();
    EXPECT_NE(AppendLoopSplitAtGaps(t, 0, w.step, 1, loop.get()), nullptr);
    EXPECT_EQ(Kinds(t), (std::vector<ToolpathKind>{ToolpathLoop}));
    FreeToolpath(t);
  }
}

// Entering a loop from the nearest point of other loops: within the link distance the tool
// enters there and feeds across; farther away it enters on the loop's own first edge, extended
// backward by the link distance before its start.
TEST(ToolpathLinkTest, LoopEnteredFromTheNearestLoop) {
  struct Row {
    GeoPoint outerOrigin;
    double outerSize;
    GeoPoint entry;
  } rows[] = {
      {{1, -5}, 20, {1, 2}},    // the outer square's left side passes 1 from the start (2, 2)
      {{-3, -3}, 20, {0.5, 2}},  // 5 away: enter 1.5 before the start on the first edge's line
  };
  for (const Row& r : rows) {
    const LoopListPtr loops(ListNew());
    ListAppend(loops.get(), Square(r.outerOrigin.x, r.outerOrigin.y, r.outerSize));
    const LoopPtr inner(Square(2, 2, 10));
    ASSERT_TRUE(Near(StartOf(inner.get()), 2, 2));
    const ToolpathPtr t(NewToolpath());
    const GeoPoint e{50, 50};
    AddToolpathPlunge(t.get(), 0, &e);
    ASSERT_NE(AppendLoopFromNearest(loops.get(), inner.get(), 1.5, t.get()), nullptr);
    EXPECT_EQ(Kinds(t.get()), (std::vector<ToolpathKind>{ToolpathPlunge, ToolpathRetract, ToolpathRapid, ToolpathEntry,
                                                   ToolpathFeed, ToolpathLoop}));
    const ToolpathPairData* rapid = PairAt(t.get(), 2);
    EXPECT_TRUE(Near(rapid->a, 50, 50));
    EXPECT_TRUE(Near(rapid->b, r.entry.x, r.entry.y)) << rapid->b.x << "," << rapid->b.y;
    const ToolpathPairData* feed = PairAt(t.get(), 4);
    EXPECT_TRUE(Near(feed->a, r.entry.x, r.entry.y) && Near(feed->b, 2, 2));
    EXPECT_NE(NodeElement(ListLast(t->elements))->data, inner.get()) << "a copy of the loop is cut";
  }
}

// On an arc the way in follows the arc's circle backward from the start.
TEST(ToolpathLinkTest, LoopEnteredAlongItsFirstArc) {
  const LoopPtr half(NewLoop(nullptr, nullptr));
  AddEdgeForCurve(half.get(), NewArcCurveFromBulge(GeoPoint{10, 0}, GeoPoint{-10, 0}, 1.0), 1, 0, true);
  AddEdgeForCurve(half.get(), NewLineCurve(GeoPoint{-10, 0}, GeoPoint{10, 0}), 1, 0, true);
  const LoopListPtr loops(ListNew());
  ListAppend(loops.get(), Square(100, 100, 5));
  const ToolpathPtr t(NewToolpath());
  ASSERT_NE(AppendLoopFromNearest(loops.get(), half.get(), 1.5, t.get()), nullptr);
  const ToolpathPairData* rapid = PairAt(t.get(), 1);
  EXPECT_EQ(rapid->hasA, 0) << "a path without an end point travels from nowhere";
  EXPECT_TRUE(Near(rapid->b, 10 * std::cos(0.15), -10 * std::sin(0.15))) << rapid->b.x << "," << rapid->b.y;
}

}  // namespace pocket_toolpath_link_test
}  // namespace orvel::test
