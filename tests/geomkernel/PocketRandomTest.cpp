// Seeded random pockets with islands, cleared both ways: no path may cut outside its pocket.
#include <gtest/gtest.h>

#include <random>

#include "PocketGougeCheck.h"
#include "PocketTestSupport.h"
#include "geomkernel/numerics/GeoTolerance.h"
#include "geomkernel/pocketing/PocketContour.h"
#include "geomkernel/pocketing/ZigzagPasses.h"

namespace orvel::test {
namespace pocket_random_test {

// Draws pockets from one seeded generator, shrinks each by its own tool radius and clears it with
// contour-parallel passes when its index is even and with zigzag passes when it is odd. Shape,
// radius, step and angle all come from that generator, so adding, removing or reordering a draw
// changes the pockets after it.
constexpr int kRandomPockets = 100;

// A rectangle-ish outer polygon with up to three axis-parallel or slanted islands apart from
// each other and from the boundary.
void RandomPocket(std::mt19937* rng, Polygon* outer, std::vector<Polygon>* islands) {
  std::uniform_real_distribution<double> u(0, 1);
  const double w = 30 + 30 * u(*rng), h = 20 + 20 * u(*rng);
  const double dent = u(*rng) < 0.5 ? 0 : 3 + 4 * u(*rng);
  *outer = {{0, 0}, {w, 0}, {w, h}, {w * 0.6, h}, {w * 0.55, h - dent}, {w * 0.4, h - dent}, {w * 0.35, h}, {0, h}};
  islands->clear();
  const int n = static_cast<int>(u(*rng) * 4);
  // Each island has its own column of width w / n and a half-width of at most a quarter of that:
  // with w = 30 and n = 3, rx is at most 2.5 and neighbours stay 5 apart.
  for (int i = 0; i < n; ++i) {
    const double cx = w * (i + 0.5) / n, cy = h * (0.35 + 0.3 * u(*rng));
    const double rx = std::min(w / n * 0.25, 2 + 3 * u(*rng)), ry = 2 + 3 * u(*rng);
    const double tilt = u(*rng) * rx * 0.6;
    islands->push_back({{cx - rx, cy - ry}, {cx + rx, cy - ry + tilt}, {cx + rx, cy + ry}, {cx - rx, cy + ry - tilt}});
  }
}

TEST(PocketRandom, SeededPocketsWithIslandsNeverGouge) {
  const ResolutionGuard milling(1e-6);
  std::mt19937 rng(20240611);
  std::uniform_real_distribution<double> u(0, 1);
  for (int i = 0; i < kRandomPockets; ++i) {
    Polygon outer;
    std::vector<Polygon> islands;
    RandomPocket(&rng, &outer, &islands);
    const double R = 0.8 + 1.2 * u(rng);
    // The step is at most 1.6 R, so it stays below the tool's diameter.
    const double step = R * (0.8 + 0.8 * u(rng));
    const RegionListPtr pocket(PocketOf(outer, islands));
    const RegionListPtr centre(ToolCentreRegions(pocket.get(), R));
    const bool zigzag = (i % 2) == 1;
    const PocketOptionsPtr o(MillingOptions(step, R, zigzag ? u(rng) * 3.14159 : 0));
    const ToolpathPtr t(NewToolpath());
    const int r = zigzag ? PocketZigzag(centre.get(), o.get(), t.get())
                         : PocketContourParallel(centre.get(), o.get(), t.get());
    const std::string label = std::string(zigzag ? "random zigzag " : "random contour ") + std::to_string(i);
    EXPECT_EQ(r, 1) << label;
    // Checked against the pocket as drawn, not the shrunk one, since the whole tool must stay
    // inside.
    if (r == 1) ExpectNoGouge(pocket.get(), t.get(), R, label);
  }
}

}  // namespace pocket_random_test
}  // namespace orvel::test
