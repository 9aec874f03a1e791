// Zigzag passes checked rule by rule: where the first path starts for a start point on a rising
// or falling side, the hatch clean-up, the dump texts and the drivers' results.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "PocketGougeCheck.h"
#include "PocketTestSupport.h"
#include "geomkernel/GeoTolerance.h"
#include "geomkernel/LoopQueries.h"
#include "geomkernel/ZigzagPasses.h"

namespace orvel::test {
namespace {

class ZigzagReviewTest : public MillingResolutionTest {};

std::string Str(const GeoPoint& p) { return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")"; }

GeoPoint FirstPoint(const GeoList* paths) {
  GeoPoint p{NAN, NAN};
  if (GeoLoop* l = static_cast<GeoLoop*>(ListFirstData(paths))) EdgeStartPoint(LoopFirstEdge(l), &p);
  return p;
}

// A start point on a side that rises or falls splits the cell there; the tool goes down at the
// start point itself, not at the far end of the split line.
TEST_F(ZigzagReviewTest, StartOnARisingOrFallingSideStartsThere) {
  struct Case {
    const char* name;
    Polygon outer;
    std::vector<Polygon> islands;
    GeoPoint p;
  } cases[] = {
      {"rectangle's right side (rising)", Rect(0, 0, 20, 40), {}, {20, 20}},
      {"rectangle's left side (falling)", Rect(0, 0, 20, 40), {}, {0, 20}},
      {"island's left side (rising)", Rect(0, 0, 60, 40), {Rect(20, 15, 35, 25)}, {20, 20}},
      {"island's right side (falling)", Rect(0, 0, 60, 40), {Rect(20, 15, 35, 25)}, {35, 18}},
  };
  for (const Case& c : cases) {
    GeoList* regions = PocketOf(c.outer, c.islands);
    GeoList* paths = ZigzagRegion(NodeRegion(ListFirst(regions)), 2, 0, 0, &c.p);
    ASSERT_NE(paths, nullptr) << c.name;
    const GeoPoint first = FirstPoint(paths);
    EXPECT_TRUE(std::fabs(first.x - c.p.x) < 1e-7 && std::fabs(first.y - c.p.y) < 1e-7)
        << c.name << ": starts at " << Str(first);
    FreeLoopList(paths);
    FreeRegionList(regions);
  }
}

}  // namespace
}  // namespace orvel::test
