// Pockets that were once left with stock, refused or cut through an island, each cleared both
// ways where it applies and judged by the test's own sampling (PocketGougeCheck): every point the
// tool centre may reach, and the stock beside the walls the tool reaches from there, lies within
// the tool radius of a cutting move, and no cutting move comes nearer than the tool radius less
// 0.01 mm to a wall or island.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <optional>
#include <string>

#include "IslandPlate.h"
#include "PocketGougeCheck.h"
#include "PocketTestSupport.h"
#include "geomkernel/pocketing/PocketContour.h"
#include "geomkernel/pocketing/ZigzagPasses.h"

namespace orvel::test {
namespace pocket_clearing_cases_test {

using island_plate::AddCircle;
using island_plate::Append;

// The hatch angle of the MILL zigzag pocket command, just off the x axis.
constexpr double kMillAngle = 0.012345 * std::numbers::pi / 180;
constexpr double kUncutArea = 0.01;
constexpr double kGouge = 0.01;

void AddRect(GeoList* curves, double x0, double y0, double x1, double y1) {
  const GeoPoint p[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  for (int k = 0; k < 4; ++k) Append(curves, NewLineCurve(p[k], p[(k + 1) % 4]));
}

struct Case {
  const char* name;
  std::function<void(GeoList*)> draw;
  double radius, allowance, step;
  bool zigzag;
  double angle;
  std::optional<GeoPoint> start;
  bool kernelDefaults;  // clean-up on, link levels off, as a new options record has them
};

std::vector<Case> Cases() {
  auto plateWithRoundIsland = [](GeoList* c) {
    AddRect(c, 0, 0, 60, 40);
    AddCircle(c, {30, 20}, 5);
  };
  auto plateWithIslandNearTheWall = [](GeoList* c) {
    AddRect(c, 0, 0, 120, 80);
    AddRect(c, 20, 3, 50, 40);
  };
  auto squareWithIslandNearACorner = [](GeoList* c) {
    AddRect(c, 0, 0, 11.2, 11.2);
    AddCircle(c, {4, 3.6}, 1.2);
  };
  auto gridOfIslands = [](int n) {
    return [n](GeoList* c) {
      AddRect(c, 0, 0, 7.2 * n, 7.2 * n);
      for (int i = 0; i < n * n; ++i) AddCircle(c, {3.6 + 7.2 * (i % n), 3.6 + 7.2 * (i / n)}, 1.2);
    };
  };
  // Islands of radius 1 whose centres lie 4 apart: grown by the tool radius 1 they touch.
  auto touchingIslands = [](GeoList* c) {
    AddRect(c, 0, 0, 20, 20);
    AddCircle(c, {10, 8}, 1);
    AddCircle(c, {10, 12}, 1);
  };
  return {
      // A step above the tool radius leaves cusps between the levels and corners inside them.
      {"step 3.68 with r 2, contour-parallel", plateWithRoundIsland, 2, 0, 3.68, false, 0,
       GeoPoint{5, 5}, false},
      {"step 3.68 with r 2, zigzag", plateWithRoundIsland, 2, 0, 3.68, true, kMillAngle,
       GeoPoint{5, 5}, false},
      {"step 4 with r 2, contour-parallel", plateWithRoundIsland, 2, 0, 4, false, 0, std::nullopt,
       false},
      // The passes beside an island 3 mm off the bottom wall stopped 4 mm above the bottom.
      {"island near the wall, zigzag", plateWithIslandNearTheWall, 4, 0.5, 5, true, kMillAngle,
       GeoPoint{60, 60}, false},
      {"island near the wall, contour-parallel", plateWithIslandNearTheWall, 4, 0.5, 5, false, 0,
       GeoPoint{60, 60}, false},
      // Regions the start point lies in none of (it lies on the grown island) were refused.
      {"11.2 square, R1.2 island, zigzag", squareWithIslandNearACorner, 1.5, 0, 1, true, kMillAngle,
       GeoPoint{5.6, 5.6}, false},
      {"11.2 square, R1.2 island, step 2.4, zigzag", squareWithIslandNearACorner, 1.5, 0, 2.4, true,
       kMillAngle, GeoPoint{5.6, 5.6}, false},
      {"9 R1.2 islands, start on one, zigzag", gridOfIslands(3), 1.5, 0, 1.2, true, kMillAngle,
       GeoPoint{10.8, 10.8}, false},
      {"100 R1.2 islands, start on one, zigzag", gridOfIslands(10), 1.5, 0, 2, true, kMillAngle,
       GeoPoint{32.4, 32.4}, false},
      // Two islands of the tool-centre region touching at a point, with the kernel's own options:
      // a pass ran through them.
      {"touching islands, kernel options, zigzag", touchingIslands, 1, 0, 1.6, true, 0,
       std::nullopt, true},
  };
}

TEST(PocketClearingCases, EachPocketIsClearedWithoutCuttingIntoAWall) {
  const ResolutionGuard milling(1e-6);
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    const CurveListPtr curves(ListNew());
    c.draw(curves.get());
    const RegionListPtr pocket = IslandPlatePocket(curves.get());
    // The walls the pocketing is to leave: the outline shrunk by the finishing allowance.
    RegionListPtr asked = IslandPlatePocket(curves.get());
    if (c.allowance > 0) asked = IslandPlateToolCentre(asked.get(), c.allowance);
    const RegionListPtr centre = IslandPlateToolCentre(pocket.get(), c.radius + c.allowance);
    ASSERT_TRUE(asked && centre);
    PocketOptionsPtr o(c.kernelDefaults ? NewPocketOptions()
                                        : MillingOptions(c.step, c.radius, c.angle));
    SetPocketStepOver(o.get(), c.step);
    SetPocketToolRadius(o.get(), c.radius);
    SetPocketAngle(o.get(), c.angle);
    if (c.kernelDefaults) SetPocketCleanup(o.get(), 1);
    if (c.start) SetPocketStartPoint(o.get(), *c.start);
    const ToolpathPtr t(NewToolpath());
    const int result = c.zigzag ? PocketZigzag(centre.get(), o.get(), t.get())
                                : PocketContourParallel(centre.get(), o.get(), t.get());
    EXPECT_EQ(result, 1);
    if (result != 1) continue;
    const double spacing = 0.05;
    const CoverageReport cover = CheckCoverage(asked.get(), t.get(), c.radius, spacing, true);
    const ClearanceReport clear = CheckClearance(asked.get(), t.get(), c.radius);
    std::printf("[case] %s: coverage %s; clearance %s\n", c.name, cover.Describe().c_str(),
                clear.Describe().c_str());
    EXPECT_GT(cover.sampled, 0);
    EXPECT_LE(cover.uncovered * spacing * spacing, kUncutArea) << cover.Describe();
    EXPECT_EQ(clear.startingOutside, 0) << clear.Describe();
    EXPECT_GE(clear.leastClearance, c.radius - kGouge) << clear.Describe();
  }
}

}  // namespace pocket_clearing_cases_test
}  // namespace orvel::test
