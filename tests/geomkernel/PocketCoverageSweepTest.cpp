// Seeded plates with islands cleared both ways at step-overs from 0.3 to 1.0 of the tool
// diameter, as the MILL pocket command hands them over (link levels on, no clean-up), and judged
// by the test's own Clipper sampling, not by the kernel's: a pocket reported done must leave no
// uncut area above 0.01 mm^2 where the tool centre may go, nor beside a wall where the tool
// reaches (within its radius of where its centre may go), and no cutting move may come nearer
// than the tool radius less 0.01 mm to a wall or island. A pocket the kernel refuses is counted
// and printed. ORVEL_POCKET_SWEEP_SEED and ORVEL_POCKET_SWEEP_COUNT run other plates by hand.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

#include "IslandPlate.h"
#include "PocketGougeCheck.h"
#include "PocketTestSupport.h"
#include "geomkernel/pocketing/PocketContour.h"
#include "geomkernel/pocketing/ZigzagPasses.h"

namespace orvel::test {
namespace pocket_coverage_sweep_test {

constexpr uint32_t kSeed = 911;
constexpr int kPockets = 160;
// Uncut area a pocket reported done may leave (mm^2), and the gouge allowed (mm).
constexpr double kUncutArea = 0.01;
constexpr double kGouge = 0.01;

uint32_t EnvNumber(const char* name, uint32_t fallback) {
  const char* text = std::getenv(name);
  return text ? static_cast<uint32_t>(std::strtoul(text, nullptr, 10)) : fallback;
}

struct Island {
  GeoPoint c;
  double reach;  // radius of a circle holding it
  bool circle;
};

// A plate of w x h (with a notch in its top wall at random) around up to six islands: circles,
// slots and polygons at random, some within a tool diameter of a wall or of each other, some
// touching nothing by less than 0.05 mm, and pairs of circles that touch once grown by the tool
// radius.
CurveListPtr RandomPlate(island_plate::Numbers& u, double r, std::string* what,
                         int* touchingPairs) {
  using namespace island_plate;
  CurveListPtr curves(ListNew());
  const double w = u.In(12, 45), h = u.In(10, 35);
  std::vector<GeoPoint> outer{{0, 0}, {w, 0}, {w, h}};
  if (u.Below(3) == 0) {
    const double x0 = w * u.In(0.3, 0.5), x1 = x0 + w * u.In(0.1, 0.3), d = h * u.In(0.1, 0.4);
    for (GeoPoint p : {GeoPoint{x1, h}, GeoPoint{x1, h - d}, GeoPoint{x0, h - d}, GeoPoint{x0, h}})
      outer.push_back(p);
  }
  outer.push_back({0, h});
  for (size_t k = 0; k < outer.size(); ++k)
    Append(curves.get(), NewLineCurve(outer[k], outer[(k + 1) % outer.size()]));
  std::vector<Island> placed;
  const int n = u.Below(7);
  for (int i = 0; i < n; ++i) {
    const int kind = u.Below(3);
    const double size = u.In(0.8, 4);
    const double reach = kind == 1 ? size + 2 : size;
    // A gap to the wall or the nearest island of a few hundredths up to two tool diameters.
    const double gap = u.Below(4) == 0 ? u.In(0.05, 0.3) : u.In(0.3, 4 * r);
    GeoPoint c{u.In(reach + gap, w - reach - gap), u.In(reach + gap, h * 0.6 - reach - gap)};
    if (!(w > 2 * (reach + gap)) || !(h * 0.6 > 2 * (reach + gap))) continue;
    // Now and then a circle beside the last island, both circles, so that the two grown by the
    // tool radius touch at a point.
    const bool touching = kind == 0 && !placed.empty() && placed.back().circle && u.Below(2) == 0;
    if (touching) {
      const double a = u.In(0, 2 * std::numbers::pi), d = placed.back().reach + reach + 2 * r;
      c = GeoPoint{placed.back().c.x + d * std::cos(a), placed.back().c.y + d * std::sin(a)};
      if (c.x < reach + gap || c.x > w - reach - gap || c.y < reach + gap || c.y > h - reach - gap)
        continue;
    }
    bool apart = true;
    for (size_t k = 0; k < placed.size(); ++k)
      apart = apart && (std::hypot(c.x - placed[k].c.x, c.y - placed[k].c.y) >
                            reach + placed[k].reach + gap ||
                        (touching && k + 1 == placed.size()));
    if (!apart) continue;
    placed.push_back({c, reach, kind == 0});
    *touchingPairs += touching;
    const double turn = u.In(0, 2 * std::numbers::pi);
    if (kind == 0) {
      AddCircle(curves.get(), c, size);
    } else if (kind == 1) {
      AddSlot(curves.get(), c, 2 * u.In(0.2, 1), size * 0.5, turn);
    } else {
      AddPolygon(curves.get(), c, 3 + u.Below(5), size, turn);
    }
  }
  char text[96];
  std::snprintf(text, sizeof text, "plate %.3f x %.3f, %d islands, %d touching pairs", w, h,
                static_cast<int>(placed.size()), *touchingPairs);
  *what = text;
  return curves;
}

struct Tally {
  int pockets = 0, touching = 0, done = 0, refused = 0, uncut = 0, wallStock = 0, gouged = 0;
};

TEST(PocketCoverageSweep, SeededPlatesAreClearedWithoutGougeAtEveryStepOver) {
  const uint32_t seed = EnvNumber("ORVEL_POCKET_SWEEP_SEED", kSeed);
  const int count = static_cast<int>(EnvNumber("ORVEL_POCKET_SWEEP_COUNT", kPockets));
  std::printf("[sweep] seed %u, %d pockets\n", seed, count);
  const ResolutionGuard milling(1e-6);
  island_plate::Numbers u(seed);
  Tally tally[2];
  for (int i = 0; i < count; ++i) {
    const bool zigzag = i % 2 == 1;
    const double r = u.In(0.75, 4);
    const double step = 2 * r * u.In(0.3, 1.0);
    const double angle = u.Below(3) == 0 ? u.In(0, std::numbers::pi)
                                         : (u.Below(2) ? 0 : 0.012345 * std::numbers::pi / 180);
    std::string what;
    int touchingPairs = 0;
    const CurveListPtr curves = RandomPlate(u, r, &what, &touchingPairs);
    const RegionListPtr drawn = IslandPlatePocket(curves.get());
    const RegionListPtr pocket = IslandPlatePocket(curves.get());
    ASSERT_TRUE(drawn && pocket);
    const RegionListPtr centre = IslandPlateToolCentre(pocket.get(), r);
    if (!centre || ListCount(centre.get()) == 0) continue;
    char label[200];
    std::snprintf(label, sizeof label, "%s %d (%s, r %.4f, step %.4f, angle %.5f)",
                  zigzag ? "zigzag" : "contour", i, what.c_str(), r, step, angle);
    Tally& t = tally[zigzag];
    ++t.pockets;
    t.touching += touchingPairs > 0;
    const PocketOptionsPtr o(MillingOptions(step, r, angle));
    const ToolpathPtr path(NewToolpath());
    const int result = zigzag ? PocketZigzag(centre.get(), o.get(), path.get())
                              : PocketContourParallel(centre.get(), o.get(), path.get());
    if (result != 1) {
      ++t.refused;
      std::printf("[sweep] refused %s\n", label);
      continue;
    }
    ++t.done;
    const double spacing = std::min(0.05, r / 10);
    const CoverageReport c = CheckCoverage(drawn.get(), path.get(), r, spacing);
    const CoverageReport band = CheckCoverage(drawn.get(), path.get(), r, spacing, true);
    const ClearanceReport g = CheckClearance(drawn.get(), path.get(), r);
    const double uncutArea = c.uncovered * spacing * spacing,
                 bandArea = band.uncovered * spacing * spacing;
    const bool uncut = uncutArea > kUncutArea, wallStock = bandArea > kUncutArea,
               gouged = g.leastClearance < r - kGouge || g.startingOutside > 0;
    t.uncut += uncut;
    t.wallStock += wallStock;
    t.gouged += gouged;
    EXPECT_FALSE(uncut) << label << ": uncut " << uncutArea << " mm^2, " << c.Describe();
    EXPECT_FALSE(wallStock) << label << ": uncut with the wall band " << bandArea << " mm^2, "
                            << band.Describe();
    EXPECT_FALSE(gouged) << label << ": " << g.Describe();
  }
  for (int z = 0; z < 2; ++z)
    std::printf(
        "[sweep] %s: %d pockets (%d with islands touching once grown), %d done, %d refused, "
        "%d uncut, %d with stock by a wall, %d gouged\n",
        z ? "zigzag" : "contour-parallel", tally[z].pockets, tally[z].touching, tally[z].done,
        tally[z].refused, tally[z].uncut, tally[z].wallStock, tally[z].gouged);
  EXPECT_GT(tally[0].done + tally[1].done, 0);
}

}  // namespace pocket_coverage_sweep_test
}  // namespace orvel::test
