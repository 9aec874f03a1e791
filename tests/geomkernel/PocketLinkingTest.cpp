// Where the loops of a contour-parallel tree start: after linking, every loop starts within a
// step of the loop outside it (the tool feeds across) or its node was split so that the way in
// is a link move; an innermost loop without open sides starts within a step of its source.
#include <gtest/gtest.h>

#include <vector>

#include "PocketTestSupport.h"
#include "geomkernel/GeoTolerance.h"
#include "geomkernel/LoopQueries.h"
#include "geomkernel/PocketContour.h"

namespace orvel::test {
namespace {

GeoPoint StartOf(const GeoLoop* loop) {
  GeoPoint p{0, 0};
  LoopStartPoint(loop, &p);
  return p;
}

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

class PocketLinking : public ::testing::TestWithParam<LinkCase> {
 protected:
  void SetUp() override { SetResolution(1e-6); }
};

TEST_P(PocketLinking, LoopsOfANodeStartWithinAStepOfEachOther) {
  const LinkCase& c = GetParam();
  GeoList* pocket = PocketOf(c.outer);
  GeoList* centre = ToolCentreRegions(pocket, c.radius);
  ASSERT_GT(ListCount(centre), 0);
  OffsetTreeNode* root = BuildOffsetTree(NodeRegion(ListFirst(centre)), c.step, c.radius, nullptr,
                                         c.linkLevels, 0);
  ASSERT_NE(root, nullptr);
  std::vector<OffsetTreeNode*> all;
  Nodes(root, &all);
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
  FreeOffsetTree(root);
  FreeRegionList(centre);
  FreeRegionList(pocket);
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

}  // namespace
}  // namespace orvel::test
