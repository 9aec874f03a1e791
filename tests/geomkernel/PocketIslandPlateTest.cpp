// Plates around many mixed islands (IslandPlate.h), shrunk by the tool radius and cleared as the
// MILL pocket command clears them (tool radius 2, step 1.5, link levels 1, no clean-up): every
// point the tool centre may reach must come within the tool radius of a cutting move, and no
// move may come nearer a wall than the tool radius. The plates run in CI are a few; all of them
// (ORVEL_POCKET_PLATE_SIZES="150,200,450,460,512,600,700,800,1024", zigzag along x and at the
// MILL angle each) are for a run by hand, as are other plates (ORVEL_POCKET_PLATE_SEED).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "IslandPlate.h"
#include "PocketGougeCheck.h"
#include "PocketTestSupport.h"
#include "../support/SanitizedSlice.h"
#include "geomkernel/pocketing/PocketContour.h"
#include "geomkernel/pocketing/ZigzagPasses.h"

namespace orvel::test {
namespace pocket_island_plate_test {

constexpr double kRadius = 2;
constexpr double kStep = 1.5;
constexpr uint32_t kSeed = 1;
// Grid spacing of the coverage samples (mm).
constexpr double kSampleSpacing = 0.5;

struct Plate {
  uint32_t seed;
  int islands;
};

// The plates run in CI; the plate of seed 17 has a level whose offset at the step, and at 0.999
// of it, loses the level while islands still wait inside it.
std::vector<Plate> Plates() {
  std::vector<Plate> plates;
  const char* seedText = std::getenv("ORVEL_POCKET_PLATE_SEED");
  const uint32_t seed =
      seedText ? static_cast<uint32_t>(std::strtoul(seedText, nullptr, 10)) : kSeed;
  if (const char* text = std::getenv("ORVEL_POCKET_PLATE_SIZES")) {
    std::stringstream in(text);
    for (std::string item; std::getline(in, item, ',');)
      if (std::atoi(item.c_str()) > 0) plates.push_back({seed, std::atoi(item.c_str())});
  }
  if (plates.empty())
    plates = SweepSlice<std::vector<Plate>>({{seed, 150}, {seed, 200}, {seed, 460}, {17, 200}},
                                            {{seed, 150}, {17, 200}});
  return plates;
}

using Pocketing = int (*)(GeoList*, PocketOptions*, Toolpath*);

// The plate with n islands pocketed at the hatch angle (radians; zigzag only): covered and clear.
void ExpectPlatePocketed(const Plate& plate, Pocketing pocketing, const char* how, double angle = 0) {
  const ResolutionGuard milling(1e-6);
  const int n = plate.islands;
  const std::string label = std::string(how) + " plate of " + std::to_string(n) +
                            " islands, seed " + std::to_string(plate.seed);
  const CurveListPtr curves = IslandPlateCurves(n, plate.seed);
  const RegionListPtr pocket = IslandPlatePocket(curves.get());
  ASSERT_TRUE(pocket) << label;
  ASSERT_EQ(ListCount(pocket.get()), 1) << label;
  ASSERT_EQ(ListCount(NodeRegion(ListFirst(pocket.get()))->loops), n + 1)
      << label << ": the islands apart";
  // The pocket is shrunk in place (marks, repaired joins): the checks get a copy as drawn.
  const RegionListPtr drawn = IslandPlatePocket(curves.get());
  const RegionListPtr centre = IslandPlateToolCentre(pocket.get(), kRadius);
  ASSERT_TRUE(centre) << label;
  const PocketOptionsPtr o(MillingOptions(kStep, kRadius, angle));
  const ToolpathPtr t(NewToolpath());
  ASSERT_EQ(pocketing(centre.get(), o.get(), t.get()), 1) << label;
  const CoverageReport c = CheckCoverage(drawn.get(), t.get(), kRadius, kSampleSpacing);
  const ClearanceReport g = CheckClearance(drawn.get(), t.get(), kRadius);
  std::printf("[plate] %s: %d loops; coverage %s; clearance %s\n", label.c_str(),
              CountKind(t.get(), ToolpathLoop), c.Describe().c_str(), g.Describe().c_str());
  EXPECT_GT(c.sampled, 0) << label;
  EXPECT_EQ(c.uncovered, 0) << label << ": " << c.Describe();
  EXPECT_GT(g.moves, 0) << label;
  EXPECT_EQ(g.startingOutside, 0) << label << ": " << g.Describe();
  EXPECT_EQ(g.tooNear, 0) << label << ": " << g.Describe();
}

// A contour-parallel pocket must clear the plate or fail: the boundary loop alone (or a part of
// the levels) was reported as success when a point on an island's arc, beside the arc's lowest
// point, was taken for a point inside the level and the level's branch was quietly ended.
TEST(PocketIslandPlate, ContourParallelClearsEveryPlateItReportsDone) {
  for (const Plate& p : Plates())
    ExpectPlatePocketed(p, PocketContourParallel, "contour-parallel");
}

// The hatch angle of the MILL zigzag pocket command, just off the x axis.
constexpr double kMillAngle = 0.012345 * std::numbers::pi / 180;

// A zigzag pocket must clear the plate or fail: a cell between two cuts closer than a step got
// its hatch lines on the cuts, where they are dropped, so no pass crossed it, and a cut between
// two cells already swept was run by neither; the slivers were left (up to 2.46 mm from any
// pass on the plate of 700 islands along x, 2.31 mm on that of 150 at the MILL angle) and the
// pocket reported done. The small plates leave such a sliver too, farther than a step from the
// passes (seed 29) or beyond the tool's reach (seed 32, along x).
TEST(PocketIslandPlate, ZigzagClearsEveryPlateAlongXAndAtTheMillAngle) {
  struct Case {
    Plate plate;
    double angle;
  };
  std::vector<Case> cases;
  if (std::getenv("ORVEL_POCKET_PLATE_SIZES") || std::getenv("ORVEL_POCKET_PLATE_SEED")) {
    for (const Plate& p : Plates())
      for (double a : {0.0, kMillAngle}) cases.push_back({p, a});
  } else {
    // Under the sanitizers the small plates that once left slivers, and one of 150 islands.
    cases = SweepSlice<std::vector<Case>>(
        {{{29, 4}, 0}, {{32, 9}, 0}, {{kSeed, 150}, 0}, {{kSeed, 200}, 0}, {{kSeed, 700}, 0},
         {{kSeed, 1024}, 0}, {{29, 4}, kMillAngle}, {{kSeed, 150}, kMillAngle},
         {{kSeed, 512}, kMillAngle}},
        {{{29, 4}, 0}, {{32, 9}, 0}, {{29, 4}, kMillAngle}, {{kSeed, 150}, kMillAngle}});
  }
  for (const Case& c : cases)
    ExpectPlatePocketed(c.plate, PocketZigzag, c.angle == 0 ? "zigzag along x" : "zigzag at the MILL angle",
                        c.angle);
}

}  // namespace pocket_island_plate_test
}  // namespace orvel::test
