// Pocket regions: the side marks the builders leave on the edges.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "PocketTestSupport.h"
#include "geomkernel/curves/CurveConstruct.h"
#include "geomkernel/loops/LoopEdits.h"
#include "geomkernel/loops/LoopQueries.h"
#include "geomkernel/numerics/GeoTolerance.h"
#include "geomkernel/pocketing/PocketRegions.h"

namespace orvel::test {
namespace pocket_region_marks_test {

class PocketRegionMarksTest : public MillingResolutionTest {};

GeoList* PolylineCurves(const Polygon& p, bool closed) {
  GeoList* c = ListNew();
  const size_t n = p.size();
  for (size_t i = 0; i + 1 < n + (closed ? 1 : 0); ++i) ListAppend(c, NewLineCurve(p[i], p[(i + 1) % n]));
  return c;
}

std::vector<uint32_t> EdgeFlags(const GeoRegion* r) {
  std::vector<uint32_t> f;
  for (GeoListNode* l = ListFirst(r->loops); l; l = ListNext(l))
    for (GeoListNode* e = ListFirst(NodeLoop(l)->edges); e; e = ListNext(e)) f.push_back(NodeEdge(e)->flags);
  return f;
}

// Mark mode 1 or 2 leaves that mark on every edge; mode 0 leaves the edges unmarked. Without
// islands the regions are the chained ones.
TEST_F(PocketRegionMarksTest, MarkModesMarkEveryEdge) {
  const CurveListPtr square(PolylineCurves(Rect(0, 0, 10, 10), true));
  const struct {
    int mode;
    uint32_t flags;
  } rows[] = {{0, 0}, {1, SideMark1}, {2, SideMark2}};
  for (const auto& r : rows) {
    const RegionListPtr out(ListNew());
    ASSERT_EQ(BuildRegionsWithMark(square.get(), nullptr, 0, 1e-4, r.mode, out.get()), 1) << r.mode;
    ASSERT_EQ(ListCount(out.get()), 1);
    EXPECT_NEAR(RegionArea(NodeRegion(ListFirst(out.get()))), 100, 1e-9);
    EXPECT_EQ(EdgeFlags(NodeRegion(ListFirst(out.get()))), std::vector<uint32_t>(4, r.flags)) << r.mode;
  }
}

}  // namespace pocket_region_marks_test
}  // namespace orvel::test
