// Where the loops of a contour-parallel tree start: after linking, every loop starts within a
// step of the loop outside it (the tool feeds across) or its node was split so that the way in
// is a link move; an innermost loop without open sides starts within a step of its source.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "PocketGougeCheck.h"
#include "PocketTestSupport.h"
#include "geomkernel/loops/LoopQueries.h"
#include "geomkernel/numerics/GeoTolerance.h"
#include "geomkernel/offsets/RegionOffset.h"
#include "geomkernel/pocketing/PocketContour.h"

namespace orvel::test {
namespace pocket_linking_test {

GeoPoint StartOf(const GeoLoop* loop) {
  GeoPoint p{0, 0};
  LoopStartPoint(loop, &p);
  return p;
}

GeoLoop* FirstLoopOf(const OffsetTreeNode* n) { return static_cast<GeoLoop*>(ListFirstData(n->loops)); }

void Nodes(OffsetTreeNode* n, std::vector<OffsetTreeNode*>* out) {
  out->push_back(n);
  for (GeoListNode* c = ListFirst(n->children); c; c = ListNext(c))
    Nodes(static_cast<OffsetTreeNode*>(ListData(c)), out);
}

struct LinkCase {
  const char* name;
  Polygon outer;
  double radius, step;
  bool linkLevels;
};

class PocketLinking : public MillingResolutionTest, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(PocketLinking, LoopsOfANodeStartWithinAStepOfEachOther) {
  const LinkCase& c = GetParam();
  const RegionListPtr pocket(PocketOf(c.outer));
  const RegionListPtr centre(ToolCentreRegions(pocket.get(), c.radius));
  ASSERT_GT(ListCount(centre.get()), 0);
  const OffsetTreePtr root(BuildOffsetTree(NodeRegion(ListFirst(centre.get())), c.step, c.radius, nullptr,
                                         c.linkLevels, 0));
  ASSERT_NE(root.get(), nullptr);
  std::vector<OffsetTreeNode*> all;
  Nodes(root.get(), &all);
  int loops = 0;
  for (OffsetTreeNode* n : all) {
    for (GeoListNode* l = ListFirst(n->loops); l; l = ListNext(l), ++loops) {
      GeoLoop* loop = NodeLoop(l);
      EXPECT_EQ(loop->flags & 0x20, 0u) << "settled mark left behind";
      if (!ListNext(l)) continue;
      const GeoPoint in = StartOf(NodeLoop(ListNext(l)));
      EXPECT_LE(PointDistance2(StartOf(loop), in), c.step + GeoTolerance) << c.name;
    }
    GeoLoop* inner = static_cast<GeoLoop*>(ListLastData(n->loops));
    if (inner && inner->parent && !n->children) {
      GeoPoint o;
      ASSERT_TRUE(NearestPointOnLoop(inner->parent, StartOf(inner), true, nullptr, &o));
      EXPECT_LE(PointDistance2(o, StartOf(inner)), c.step + GeoTolerance) << c.name;
    }
  }
  EXPECT_GE(loops, 3);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, PocketLinking,
    ::testing::Values(
        LinkCase{"rectangle", Rect(0, 0, 10, 5), 0, 1, false},
        LinkCase{"rectangle linked", Rect(0, 0, 30, 20), 2, 1.5, true},
        LinkCase{"L shape", {{0, 0}, {50, 0}, {50, 15}, {15, 15}, {15, 45}, {0, 45}}, 2, 1.5, true},
        LinkCase{"dumbbell", {{0, 0}, {40, 0}, {40, 18}, {60, 18}, {60, 0}, {100, 0}, {100, 40}, {60, 40},
                              {60, 22}, {40, 22}, {40, 40}, {0, 40}}, 1.5, 1.5, false}),
    [](const ::testing::TestParamInfo<LinkCase>& i) { return std::string("Case") + std::to_string(i.index); });

// A 30 x 28 region whose wide island (x 1..29, y 13..27, its sides open) cuts every level down
// to a strip below it: the levels are 2..28 x 2..13, 4..26 x 4..11 and 6..24 x 6..9, cut from
// the innermost one, which starts in the middle of its open top side. The strip's top lies 13
// above the boundary, so the strip's start must move; with a step of 2 and neither link flag nor
// start point, the strip and the levels inside it line up below the middle, each starting at
// its point nearest the start of the level outside it. A small second island (x 13..17,
// y 3..5) bends the middle level around it, so that its nearest point lies 2.83 from the
// strip's new start: then nothing inside the strip moves.
struct LineUpCase {
  const char* name;
  std::vector<Polygon> islands;
  bool linedUp;
};

void PrintTo(const LineUpCase& c, std::ostream* os) { *os << c.name; }

class PocketLineUp : public MillingResolutionTest, public ::testing::WithParamInterface<LineUpCase> {};

// The loop of the tree whose box reaches up to y.
GeoLoop* LevelWithTop(OffsetTreeNode* root, double y) {
  std::vector<OffsetTreeNode*> all;
  Nodes(root, &all);
  for (OffsetTreeNode* n : all)
    for (GeoListNode* l = ListFirst(n->loops); l; l = ListNext(l))
      if (std::fabs(NodeLoop(l)->box.ymax - y) < 1e-6) return NodeLoop(l);
  return nullptr;
}

TEST_P(PocketLineUp, InnerStartsLineUpOnlyWhenEveryStepStaysShort) {
  const LineUpCase& c = GetParam();
  const double s = 2;
  const RegionListPtr pocket(PocketOf(Rect(0, 0, 30, 28), c.islands));
  GeoRegion* region = NodeRegion(ListFirst(pocket.get()));
  GeoLoop* wide = NodeLoop(ListSecond(region->loops));
  for (GeoListNode* e = ListFirst(wide->edges); e; e = ListNext(e)) NodeEdge(e)->flags |= SideMark2;
  const OffsetTreePtr root(BuildOffsetTree(region, s, 1, nullptr, false, 0));
  ASSERT_NE(root.get(), nullptr);
  GeoLoop* strip = LevelWithTop(root.get(), 13);
  GeoLoop* middle = LevelWithTop(root.get(), 11);
  GeoLoop* inner = LevelWithTop(root.get(), 9);
  ASSERT_TRUE(strip && middle && inner) << c.name;
  // The strip always restarts where it comes closest to the boundary's start (15, 0).
  EXPECT_NEAR(StartOf(FirstLoopOf(root.get())).x, 15, 1e-6) << c.name;
  EXPECT_NEAR(StartOf(FirstLoopOf(root.get())).y, 0, 1e-6) << c.name;
  EXPECT_NEAR(StartOf(strip).x, 15, 1e-6) << c.name;
  EXPECT_NEAR(StartOf(strip).y, 2, 1e-6) << c.name;
  if (c.linedUp) {
    GeoLoop* chain[] = {strip, middle, inner};
    for (int i = 1; i < 3; ++i) {
      GeoPoint nearest;
      ASSERT_TRUE(NearestPointOnLoop(chain[i], StartOf(chain[i - 1]), true, nullptr, &nearest));
      EXPECT_LE(PointDistance2(StartOf(chain[i]), nearest), 1e-6) << c.name << " level " << i;
      EXPECT_LE(PointDistance2(StartOf(chain[i]), StartOf(chain[i - 1])), s + GeoTolerance) << c.name;
    }
    EXPECT_NEAR(StartOf(inner).y, 6, 1e-6) << c.name;
  } else {
    // The inner levels keep the starts the walk outward gave them, on their tops.
    EXPECT_NEAR(StartOf(middle).y, 11, 1e-6) << c.name;
    EXPECT_NEAR(StartOf(inner).y, 9, 1e-6) << c.name;
    EXPECT_NEAR(StartOf(inner).x, 15, 1e-6) << c.name;
  }
  // Cut as a pocket.get() (the region taken as the tool-centre region of a tool of radius 1), the
  // path stays inside.
  const RegionListPtr outline(OffsetRegionList(pocket.get(), 1, nullptr, nullptr));
  const PocketOptionsPtr o(MillingOptions(s, 1));
  SetPocketLinkLevels(o.get(), 0);
  const ToolpathPtr t(NewToolpath());
  EXPECT_EQ(PocketContourParallel(pocket.get(), o.get(), t.get()), 1) << c.name;
  ExpectNoGouge(outline.get(), t.get(), 1, c.name);
}

INSTANTIATE_TEST_SUITE_P(
    Strips, PocketLineUp,
    ::testing::Values(LineUpCase{"every step short", {Rect(1, 13, 29, 27)}, true},
                      LineUpCase{"one step too long", {Rect(1, 13, 29, 27), Rect(13, 3, 17, 5)}, false}),
    [](const ::testing::TestParamInfo<LineUpCase>& i) { return std::string("Case") + std::to_string(i.index); });

}  // namespace pocket_linking_test
}  // namespace orvel::test
