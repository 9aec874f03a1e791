// Glyph contours mapped to device rings: the quick routes (runs taken whole where they land on
// one pixel, two or four points mapped at once) write exactly the ring that mapping each point
// on its own writes, for tiny and large texts, turned, mirrored and slanted ones, and points
// that fall on pixel halves.
#include "importdwg/GlyphRings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace orvel {
namespace glyph_rings_test {

// A glyph of dense quadratic curves and straight stretches in glyph units (as the 5472-unit
// outlines are), and one of whole-unit points that land on pixel halves at whole scales.
std::vector<TzkGlyph> Glyphs(std::mt19937& random) {
  std::vector<TzkGlyph> glyphs(2);
  std::uniform_real_distribution<float> at(-200, 5200);
  TzkGlyph& curved = glyphs[0];
  for (int contour = 0; contour < 4; ++contour) {
    curved.MoveTo({at(random), at(random)});
    for (int k = 0; k < 12; ++k) {
      if (k % 3 == 2) curved.LineTo({at(random), at(random)});
      else curved.CurveTo({at(random), at(random)}, {at(random), at(random)});
    }
  }
  curved.AddFirstPoint();
  TzkGlyph& whole = glyphs[1];
  std::uniform_int_distribution<int> unit(-40, 40);
  whole.MoveTo({0, 0});
  for (int k = 0; k < 3000; ++k) whole.LineTo({float(unit(random)), float(unit(random))});
  whole.AddFirstPoint();
  for (TzkGlyph& g : glyphs) g.CalcBox();
  return glyphs;
}

TEST(GlyphRings, EveryRouteWritesTheRingOfMappingEachPoint) {
  std::mt19937 random(11);
  const std::vector<TzkGlyph> glyphs = Glyphs(random);
  std::uniform_real_distribution<double> turn(0, 2 * M_PI), offset(-3000, 3000), slant(-0.4, 0.4);
  // Pixels per glyph unit, from texts a pixel high to texts far larger than the screen.
  const double scales[] = {0.0002, 0.0009, 0.003, 0.02, 0.5, 1, 3};
  std::size_t rings = 0, shortcuts = 0;
  for (double scale : scales) {
    for (int trial = 0; trial < 12; ++trial) {
      SCOPED_TRACE(std::to_string(scale) + " " + std::to_string(trial));
      const double a = trial < 2 ? 0 : turn(random), k = trial % 3 == 0 ? 0 : slant(random);
      const double sx = scale * (trial % 4 == 1 ? -1 : 1), sy = -scale * (0.6 + 0.1 * (trial % 5));
      TFMatrix M{};
      M.M[0][0] = sx * std::cos(a);
      M.M[0][1] = sy * std::sin(a);
      M.M[1][0] = -sx * std::sin(a) + k * sx;
      M.M[1][1] = sy * std::cos(a);
      M.M[2][2] = 1;
      // Whole and half pixels as well as any offset; far off the int range once.
      M.M[3][0] = trial == 5 ? 3e9 : trial % 2 ? std::round(offset(random)) + 0.5 : offset(random);
      M.M[3][1] = trial % 3 ? std::round(offset(random)) : offset(random);
      const float pen = trial % 2 ? 0.0f : float(std::round(offset(random)) * 7);
      GlyphRingMapper quickest(M), two(M, GlyphMapRoute::TwoAtATime), one(M, GlyphMapRoute::OneByOne);
      for (const TzkGlyph& g : glyphs) {
        ASSERT_TRUE(g.RunsMatch());
        for (std::size_t c = 0; c < g.Contours.size(); ++c) {
          std::vector<CanvasPoint> expected, quick, paired;
          const std::size_t n = one.Map(g.Contours[c], &g.Runs[c], pen, expected);
          expected.resize(n);
          quick.resize(quickest.Map(g.Contours[c], &g.Runs[c], pen, quick));
          paired.resize(two.Map(g.Contours[c], &g.Runs[c], pen, paired));
          EXPECT_EQ(quick, expected) << "contour " << c;
          EXPECT_EQ(paired, expected) << "contour " << c;
          ++rings;
          shortcuts += n < g.Contours[c].size();
        }
      }
    }
  }
  // The tiny scales must have let many points share pixels, or the shortcuts went untried.
  EXPECT_GT(shortcuts, rings / 3);
}

}  // namespace glyph_rings_test
}  // namespace orvel
