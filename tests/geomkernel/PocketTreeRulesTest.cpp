// Contour-parallel pocketing, the rules that decide where cutting begins: which level a start
// point enters, which leaf an open side picks, where the tool plunges without a start point,
// and the order of the loops cut from a start point.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "PocketGougeCheck.h"
#include "PocketTestSupport.h"
#include "geomkernel/loops/LoopQueries.h"
#include "geomkernel/offsets/RegionOffset.h"
#include "geomkernel/pocketing/PocketContour.h"

namespace orvel::test {
namespace pocket_tree_rules_test {

using PocketTreeRules = MillingResolutionTest;

GeoLoop* LoopAt(const OffsetTreeNode* n, int k) {
  GeoListNode* l = ListFirst(n->loops);
  while (l && k-- > 0) l = ListNext(l);
  return l ? NodeLoop(l) : nullptr;
}

OffsetTreeNode* ChildOf(const OffsetTreeNode* n) { return static_cast<OffsetTreeNode*>(ListFirstData(n->children)); }

Polygon Dumbbell(double dx) {
  Polygon p{{0, 0}, {40, 0}, {40, 18}, {60, 18}, {60, 0}, {100, 0},
            {100, 40}, {60, 40}, {60, 22}, {40, 22}, {40, 40}, {0, 40}};
  for (GeoPoint& q : p) q.x += dx;
  return p;
}

// Levels of a 10 x 5 rectangle at step 1: the boundary, (1,1)-(9,4) and (2,2)-(8,3). A start
// point on the middle level enters there unless the inner level lies beyond a step from it (at
// a corner, sqrt 2 away): then cutting begins on the boundary and the middle level goes, with
// the one inside it, to a child.
TEST_F(PocketTreeRules, StartPointOnALevelEntersWhereTheNextLevelIsWithinAStep) {
  struct {
    GeoPoint p;
    int rootLoops;   // loops left in the root
    int entryLevel;  // the root's loop where cutting begins
  } cases[] = {
      {{1, 1}, 1, 0},    // on the middle level's corner
      {{5, 1}, 2, 1},    // on the middle level's side, one step from the inner level
      {{1.5, 1.5}, 2, 1},  // between the middle and the inner level
  };
  const RegionListPtr r(PocketOf(Rect(0, 0, 10, 5)));
  for (const auto& c : cases) {
    const OffsetTreePtr root(BuildOffsetTree(NodeRegion(ListFirst(r.get())), 1, 0.5, &c.p, false, 0));
    ASSERT_NE(root.get(), nullptr);
    EXPECT_EQ(ListCount(root->loops), c.rootLoops) << c.p.x << "," << c.p.y;
    EXPECT_EQ(root->entryLoop, LoopAt(root.get(), c.entryLevel)) << c.p.x << "," << c.p.y;
    int below = 0;
    for (OffsetTreeNode* n = ChildOf(root.get()); n; n = ChildOf(n)) below += ListCount(n->loops);
    EXPECT_EQ(ListCount(root->loops) + below, 3) << c.p.x << "," << c.p.y;
  }
}

// The link flag alone chooses no entry loop in the tree: without a start point or an open side
// the driver takes the innermost loop of the first-child leaf after linking.
TEST_F(PocketTreeRules, LinkFlagAloneLeavesTheEntryToTheDriver) {
  const RegionListPtr r(PocketOf(Rect(0, 0, 10, 5)));
  const OffsetTreePtr root(BuildOffsetTree(NodeRegion(ListFirst(r.get())), 1, 0.5, nullptr, true, 0));
  ASSERT_NE(root.get(), nullptr);
  EXPECT_EQ(root->entryLoop, nullptr);
  EXPECT_EQ(ListCount(root->loops), 3);
  // Through the driver cutting still begins on the innermost level.
  const PocketOptionsPtr o(MillingOptions(1, 0.5));
  const ToolpathPtr t(NewToolpath());
  ASSERT_EQ(PocketContourParallel(r.get(), o.get(), t.get()), 1);
  auto* d = static_cast<ToolpathPointData*>(NodeElement(ListFirst(t->elements))->data);
  EXPECT_EQ(NodeElement(ListFirst(t->elements))->kind, ToolpathPlunge);
  EXPECT_GE(d->point.x, 2 - 1e-9);
  EXPECT_LE(d->point.x, 8 + 1e-9);
  EXPECT_GE(d->point.y, 2 - 1e-9);
  EXPECT_LE(d->point.y, 3 + 1e-9);
  ExpectNoGouge(r.get(), t.get(), 0, "link flag alone");
}

// With open sides everywhere and neither start point nor link flag, the loop the starts are
// settled from is the innermost loop of the first leaf met depth first: the branch of the first
// region the offset yields where the dumbbell's waist closes. The walk outward from it settles
// the boundary's start on that branch's side.
TEST_F(PocketTreeRules, OpenSidesPickTheFirstLeafDepthFirst) {
  const RegionListPtr r(PocketOf(Dumbbell(0)));
  GeoRegion* region = NodeRegion(ListFirst(r.get()));
  // The first branch, grown the same way the tree grows: level by level at step 1.5.
  const RegionListPtr level1(OffsetOuterLoop(region, -1.5, nullptr, nullptr));
  const RegionListPtr level2(ListCount(level1.get()) == 1 ? OffsetOuterLoop(NodeRegion(ListFirst(level1.get())), -1.5, nullptr, nullptr) : nullptr);
  ASSERT_EQ(ListCount(level2.get()), 2);
  const GeoBox firstBranch = NodeLoop(ListFirst(NodeRegion(ListFirst(level2.get()))->loops))->box;
  for (GeoListNode* e = ListFirst(NodeLoop(ListFirst(region->loops))->edges); e; e = ListNext(e))
    NodeEdge(e)->flags |= SideMark2;
  const OffsetTreePtr root(BuildOffsetTree(region, 1.5, 1, nullptr, false, 0));
  ASSERT_NE(root.get(), nullptr);
  GeoPoint start{0, 0};
  EXPECT_TRUE(LoopStartPoint(LoopAt(root.get(), 0), &start));
  EXPECT_GE(start.x, firstBranch.xmin) << start.x;
  EXPECT_LE(start.x, firstBranch.xmax) << start.x;
}

// A start point in the second of two regions is dropped by the first (it lies outside it) but
// still attached in the second, where it lies on a bell's outer levels. The entry loop is then
// inside the tree, with levels below it: the tool plunges at the innermost loop of the leaf
// below, not at the start point.
TEST_F(PocketTreeRules, WithoutStartFlagTheToolPlungesAtTheLeafBelowTheEntryLoop) {
  const RegionListPtr regions(PocketOf(Rect(0, -50, 10, -40)));
  GeoList* second = PocketOf(Dumbbell(30));
  ListConcat(regions.get(), second);
  ListFree(second);
  const PocketOptionsPtr o(MillingOptions(1.5, 1));
  SetPocketStartPoint(o.get(), GeoPoint{95, 20});
  const ToolpathPtr t(NewToolpath());
  ASSERT_EQ(PocketContourParallel(regions.get(), o.get(), t.get()), 1);
  EXPECT_EQ(GetPocketStartPoint(o.get(), nullptr), 0);
  std::vector<GeoPoint> plunges;
  for (GeoListNode* e = ListFirst(t->elements); e; e = ListNext(e))
    if (NodeElement(e)->kind == ToolpathPlunge)
      plunges.push_back(static_cast<ToolpathPointData*>(NodeElement(e)->data)->point);
  ASSERT_EQ(plunges.size(), 2u);
  // The right bell (90..130 x 0..40) ends in a loop about its centre (110, 20).
  EXPECT_LT(std::fabs(plunges[1].x - 110), 2) << plunges[1].x;
  EXPECT_LT(std::fabs(plunges[1].y - 20), 2) << plunges[1].y;
  ExpectNoGouge(regions.get(), t.get(), 0, "start point in the second region");
}

bool IsClockwise(const GeoLoop* loop) { return LoopOrientation(loop) == kLoopCw; }

// With a start point inside, the loop around it is cut first and reversed, then each loop
// outside it, reversed, out to the boundary; only then the levels inside the start loop, in
// their own direction.
TEST_F(PocketTreeRules, StartPointCutsItsLoopThenOutwardThenTheRest) {
  const RegionListPtr r(PocketOf(Rect(0, 0, 30, 20)));
  const PocketOptionsPtr o(MillingOptions(2, 1));
  const GeoPoint p{6.5, 10};
  SetPocketStartPoint(o.get(), p);
  const ToolpathPtr t(NewToolpath());
  ASSERT_EQ(PocketContourParallel(r.get(), o.get(), t.get()), 1);
  std::vector<const GeoLoop*> loops;
  for (GeoListNode* e = ListFirst(t->elements); e; e = ListNext(e))
    if (NodeElement(e)->kind == ToolpathLoop) loops.push_back(static_cast<const GeoLoop*>(NodeElement(e)->data));
  // Levels at 0, 2, 4, 6 (the first one with P outside is at 8): four reversed loops first.
  ASSERT_EQ(loops.size(), 5u);
  const double xmin[] = {6, 4, 2, 0};
  for (int k = 0; k < 4; ++k) {
    EXPECT_TRUE(IsClockwise(loops[k])) << k;
    EXPECT_NEAR(loops[k]->box.xmin, xmin[k], 1e-6) << k;
  }
  for (size_t k = 4; k < loops.size(); ++k) {
    EXPECT_FALSE(IsClockwise(loops[k])) << k;
    EXPECT_GT(loops[k]->box.xmin, 6 + 1e-6) << k;
  }
  ExpectNoGouge(r.get(), t.get(), 0, "start point order");
}


void CollectTree(OffsetTreeNode* n, std::vector<OffsetTreeNode*>* out) {
  out->push_back(n);
  for (GeoListNode* c = ListFirst(n->children); c; c = ListNext(c))
    CollectTree(static_cast<OffsetTreeNode*>(ListData(c)), out);
}

// Levels that run along islands lie more than a step apart in places, so chaining splits nodes
// there: the loops inside go to a child entered where the inner neighbour started, next to
// the child's first loop, so that every node below the root is entered within a step of where
// its first loop starts.
TEST_F(PocketTreeRules, ChainSplitsEnterEachChildBesideItsFirstLoop) {
  std::vector<Polygon> islands;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) islands.push_back(Rect(20 + 45 * i, 15 + 27.5 * j, 35 + 45 * i, 27.5 + 27.5 * j));
  const RegionListPtr pocket(PocketOf(Rect(0, 0, 150, 100), islands));
  const RegionListPtr centre(ToolCentreRegions(pocket.get(), 2.5));
  ASSERT_EQ(ListCount(centre.get()), 1);
  const OffsetTreePtr root(BuildOffsetTree(NodeRegion(ListFirst(centre.get())), 1, 2.5, nullptr, false, 0));
  ASSERT_NE(root.get(), nullptr);
  std::vector<OffsetTreeNode*> all;
  CollectTree(root.get(), &all);
  int entered = 0;
  for (OffsetTreeNode* n : all) {
    GeoLoop* first = static_cast<GeoLoop*>(ListFirstData(n->loops));
    if (!n->parent || !first) continue;
    GeoPoint s{0, 0};
    ASSERT_TRUE(LoopStartPoint(first, &s));
    EXPECT_LE(PointDistance2(s, n->connection), 1 + 1e-6) << n->connection.x << "," << n->connection.y;
    ++entered;
  }
  EXPECT_GT(entered, 0);
}


OffsetTreeNode* Leaf(OffsetTreeNode* n, bool last) {
  while (n->children)
    n = static_cast<OffsetTreeNode*>(last ? ListLastData(n->children) : ListFirstData(n->children));
  return n;
}

// Three branches split off at once: a vertical dumbbell on the left (it splits again later) and
// two squares on the right, up and down, all joined by narrow necks. After the first branch is
// cut the tool stands in the leaf where that branch ends (its last children); the next branch
// is the one whose way in lies nearest to that leaf's.
TEST_F(PocketTreeRules, NextBranchIsTheNearestToWhereTheFirstBranchEnds) {
  const Polygon shape{{0, 0}, {20, 0}, {20, 20}, {15, 20}, {15, 28.5}, {38.5, 28.5}, {38.5, 20},
                      {40, 20}, {40, 0}, {60, 0}, {60, 20}, {41.5, 20}, {41.5, 40}, {60, 40},
                      {60, 60}, {40, 60}, {40, 40}, {38.5, 40}, {38.5, 31.5}, {15, 31.5},
                      {15, 40}, {20, 40}, {20, 60}, {0, 60}, {0, 40}, {5, 40}, {5, 20}, {0, 20}};
  const RegionListPtr r(PocketOf(shape));
  const OffsetTreePtr root(BuildOffsetTree(NodeRegion(ListFirst(r.get())), 2, 1, nullptr, false, 0));
  ASSERT_NE(root.get(), nullptr);
  std::vector<OffsetTreeNode*> kids;
  for (GeoListNode* c = ListFirst(root->children); c; c = ListNext(c)) kids.push_back(static_cast<OffsetTreeNode*>(ListData(c)));
  ASSERT_EQ(kids.size(), 3u);
  ASSERT_GE(ListCount(kids[0]->children), 2);
  auto nearestTo = [&](const GeoPoint& p) {
    return PointDistance2(kids[1]->connection, p) <= PointDistance2(kids[2]->connection, p) ? kids[1] : kids[2];
  };
  const OffsetTreeNode* afterLast = nearestTo(Leaf(kids[0], true)->connection);
  // The shape is laid out so that the branch's two ends point at different neighbours.
  EXPECT_NE(afterLast, nearestTo(Leaf(kids[0], false)->connection));
  EXPECT_EQ(kids[1], afterLast);
  const PocketOptionsPtr o(MillingOptions(2, 1));
  const ToolpathPtr t(NewToolpath());
  EXPECT_EQ(PocketContourParallel(r.get(), o.get(), t.get()), 1);
  ExpectNoGouge(r.get(), t.get(), 0, "three branches");
}

// distance x (1 + sin(a / 2)) for the smallest turn a between consecutive edges: a quarter
// turn at a rectangle's corners, a third of a half turn at a hexagon's, two thirds at a
// triangle's; the edge reported ends at such a corner.
TEST_F(PocketTreeRules, CornerStepLimitFollowsTheSharpestTurn) {
  const double h = std::sqrt(3.0) / 2;
  struct {
    const char* name;
    Polygon shape;
    double factor;
  } cases[] = {
      {"rectangle", Rect(0, 0, 10, 5), 1 + std::sqrt(0.5)},
      {"hexagon", {{1, 0}, {0.5, h}, {-0.5, h}, {-1, 0}, {-0.5, -h}, {0.5, -h}}, 1.5},
      {"triangle", {{0, 0}, {1, 0}, {0.5, h}}, 1 + h},
  };
  for (const auto& c : cases) {
    const RegionListPtr r(PocketOf(c.shape));
    GeoEdge* edge = nullptr;
    EXPECT_NEAR(CornerStepLimit(NodeRegion(ListFirst(r.get())), 2, &edge), 2 * c.factor, 1e-9) << c.name;
    EXPECT_NE(ListFind(NodeLoop(ListFirst(NodeRegion(ListFirst(r.get()))->loops))->edges, edge), nullptr) << c.name;
    EXPECT_NEAR(CornerStepLimit(NodeRegion(ListFirst(r.get())), 2, nullptr), 2 * c.factor, 1e-9) << c.name;
  }
}

}  // namespace pocket_tree_rules_test
}  // namespace orvel::test
