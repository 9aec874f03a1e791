// Glyph contours mapped to device rings: the quick routes (runs taken whole where they land on
// one pixel, four points of a fill mapped at once) write exactly the ring that mapping each point
// on its own writes, for tiny and large texts, turned, mirrored and slanted ones, and points
// that fall on pixel halves; the rings mapped for a fill, which stand for runs along one pixel
// column or row by their ends, fill exactly the pixels of those rings, and a text's glyphs
// mapped for a fill in one call are those rings.
#include "importdwg/GlyphRings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "importdwg/ScanFill.h"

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
  // Long upright and level stretches joined by dense curves, with a hole: the strokes of
  // kanji and the stems of letters.
  TzkGlyph& stroked = glyphs.emplace_back();
  stroked.MoveTo({400, 300});
  stroked.LineTo({4600, 300});
  stroked.CurveTo({5100, 300}, {5100, 800});
  stroked.LineTo({5100, 4700});
  stroked.CurveTo({5100, 5200}, {4600, 5200});
  stroked.LineTo({400, 5200});
  stroked.CurveTo({-100, 5200}, {-100, 4700});
  stroked.LineTo({-100, 800});
  stroked.CurveTo({-100, 300}, {400, 300});
  stroked.AddFirstPoint();
  stroked.MoveTo({1200, 1500});
  stroked.CurveTo({1200, 3900}, {2500, 3900});
  stroked.CurveTo({3800, 3900}, {3800, 1500});
  stroked.LineTo({1200, 1500});
  stroked.AddFirstPoint();
  for (TzkGlyph& g : glyphs) g.CalcBox();
  return glyphs;
}

// A text matrix of the given scale (pixels per glyph unit), turned, mirrored, slanted or upright
// by trial, with whole and half pixel offsets as well as any; far off the int range once.
TFMatrix Matrix(std::mt19937& random, double scale, int trial) {
  std::uniform_real_distribution<double> turn(0, 2 * M_PI), offset(-3000, 3000), slant(-0.4, 0.4);
  const double a = trial < 2 ? 0 : turn(random), k = trial % 3 == 0 ? 0 : slant(random);
  const double sx = scale * (trial % 4 == 1 ? -1 : 1), sy = -scale * (0.6 + 0.1 * (trial % 5));
  TFMatrix M{};
  M.M[0][0] = sx * std::cos(a);
  M.M[0][1] = sy * std::sin(a);
  M.M[1][0] = -sx * std::sin(a) + k * sx;
  M.M[1][1] = sy * std::cos(a);
  M.M[2][2] = 1;
  M.M[3][0] = trial == 5 ? 3e9 : trial % 2 ? std::round(offset(random)) + 0.5 : offset(random);
  M.M[3][1] = trial % 3 ? std::round(offset(random)) : offset(random);
  return M;
}

TEST(GlyphRings, EveryRouteWritesTheRingOfMappingEachPoint) {
  std::mt19937 random(11);
  const std::vector<TzkGlyph> glyphs = Glyphs(random);
  std::uniform_real_distribution<double> offset(-3000, 3000);
  // Pixels per glyph unit, from texts a pixel high to texts far larger than the screen.
  const double scales[] = {0.0002, 0.0009, 0.003, 0.02, 0.5, 1, 3};
  std::size_t rings = 0, shortcuts = 0;
  for (double scale : scales) {
    for (int trial = 0; trial < 12; ++trial) {
      SCOPED_TRACE(std::to_string(scale) + " " + std::to_string(trial));
      const TFMatrix M = Matrix(random, scale, trial);
      const float pen = trial % 2 ? 0.0f : float(std::round(offset(random)) * 7);
      GlyphRingMapper quickest(M), plain(M, GlyphMapRoute::Plain), one(M, GlyphMapRoute::OneByOne);
      for (const TzkGlyph& g : glyphs) {
        ASSERT_TRUE(g.RunsMatch());
        for (std::size_t c = 0; c < g.Contours.size(); ++c) {
          std::vector<CanvasPoint> expected, quick, plainRing;
          const std::size_t n = one.Map(g.Contours[c], &g.Runs[c], pen, expected);
          expected.resize(n);
          quick.resize(quickest.Map(g.Contours[c], &g.Runs[c], pen, quick));
          plainRing.resize(plain.Map(g.Contours[c], &g.Runs[c], pen, plainRing));
          EXPECT_EQ(quick, expected) << "contour " << c;
          EXPECT_EQ(plainRing, expected) << "contour " << c;
          ++rings;
          shortcuts += n < g.Contours[c].size();
        }
      }
    }
  }
  // The tiny scales must have let many points share pixels, or the shortcuts went untried.
  EXPECT_GT(shortcuts, rings / 3);
}

// A matrix that scales by Scale (mirrored when negative), slants by Slant and moves by the
// offsets.
TFMatrix Placed(double Scale, double Slant, double OffsetX, double OffsetY) {
  TFMatrix M{};
  M.M[0][0] = Scale;
  M.M[1][0] = Slant;
  M.M[1][1] = -std::fabs(Scale);
  M.M[2][2] = 1;
  M.M[3][0] = OffsetX;
  M.M[3][1] = OffsetY;
  return M;
}

// Contours of every count from none to a few groups of four (the groups and tails of each
// route), whose points land on pixel halves or between, repeat a pixel across the groups'
// bounds, lie at negative places, near the limit of the packed conversion and past it: every
// route writes the ring of mapping each point on its own.
TEST(GlyphRings, ContoursOfEveryShortCountMapAlikeOnEveryRoute) {
  const TFMatrix matrices[] = {Placed(1, 0, 0.5, 0.5),      Placed(-1, 0, -0.5, 7.5),
                               Placed(0.5, 0.25, -3.25, 2), Placed(1, 0, 1073741000.5, -1073741000.5),
                               Placed(1, 0, 1073743000.5, 3), Placed(0.01, 0, 0.5, 0.5)};
  std::mt19937 random(74);
  std::uniform_int_distribution<int> unit(-40, 40);
  std::size_t mapped = 0;
  for (std::size_t n = 0; n <= 19; ++n) {
    // Whole units (halves under the matrices' half offsets), each point twice in a row (pixels
    // repeated across the groups of four), and half units.
    for (int pattern = 0; pattern < 3; ++pattern) {
      std::vector<TzkPoint2D> contour;
      for (std::size_t k = 0; k < n; ++k) {
        if (pattern == 1 && k % 2 == 1) contour.push_back(contour.back());
        else if (pattern == 2) contour.push_back({float(unit(random)) + 0.5f, float(unit(random)) - 0.5f});
        else contour.push_back({float(unit(random)), float(unit(random))});
      }
      TzkGlyph glyph;
      glyph.Contours.push_back(contour);
      glyph.CalcBox();
      for (std::size_t m = 0; m < std::size(matrices); ++m) {
        for (const float pen : {0.0f, -11.0f}) {
          SCOPED_TRACE("points " + std::to_string(n) + ", pattern " + std::to_string(pattern) + ", matrix " +
                       std::to_string(m) + ", pen " + std::to_string(pen));
          GlyphRingMapper quickest(matrices[m]), plain(matrices[m], GlyphMapRoute::Plain),
              one(matrices[m], GlyphMapRoute::OneByOne);
          std::vector<CanvasPoint> expected, quick, plainRing;
          expected.resize(one.Map(contour, &glyph.Runs[0], pen, expected));
          quick.resize(quickest.Map(contour, &glyph.Runs[0], pen, quick));
          plainRing.resize(plain.Map(contour, &glyph.Runs[0], pen, plainRing));
          EXPECT_EQ(quick, expected);
          EXPECT_EQ(plainRing, expected);
          mapped += expected.size();
        }
      }
    }
  }
  EXPECT_GT(mapped, 1000u);
}

struct FilledRun {
  int y, x0, x1;
  bool operator==(const FilledRun&) const = default;
};

// The runs the scanner fills for a glyph's rings, as the renderer adds them (rings of fewer
// than three pixels left out).
std::vector<FilledRun> Fill(PolygonScanner& scanner, const std::vector<std::vector<CanvasPoint>>& rings,
                      FillRule rule, const CanvasRect& bounds) {
  scanner.Clear();
  for (const auto& ring : rings)
    if (ring.size() >= 3) scanner.AddRing(ring);
  std::vector<FilledRun> runs;
  scanner.ScanRuns(rule, bounds, [&](int y, int x0, int x1) { runs.push_back({y, x0, x1}); });
  return runs;
}

// A text's glyphs mapped for a fill in one call, each glyph at its pen position: the rings
// MapForFill writes for each contour (with its runs where they match), those of three points
// or more one after the other, with where each ends.
void ExpectGlyphsRoute(GlyphRingMapper& mapper, const std::vector<TzkGlyph>& glyphs, float pen) {
  std::vector<const TzkGlyph*> text;
  std::vector<float> pens;
  std::vector<CanvasPoint> expected;
  std::vector<std::size_t> expectedEnds = {5};  // what the ends are appended to is kept
  std::size_t points = 0;
  for (const TzkGlyph& g : glyphs) {
    text.push_back(&g);
    pens.push_back(pen);
    const bool indexed = g.Runs.size() == g.Contours.size();
    for (std::size_t c = 0; c < g.Contours.size(); ++c) {
      std::vector<CanvasPoint> ring;
      ring.resize(mapper.MapForFill(g.Contours[c], indexed && g.ContourRunsMatch(c) ? &g.Runs[c] : nullptr, pen, ring));
      points += g.Contours[c].size();
      if (ring.size() < 3) continue;
      expected.insert(expected.end(), ring.begin(), ring.end());
      expectedEnds.push_back(expected.size());
    }
    pen += 1000.5f;
  }
  std::vector<CanvasPoint> buffer(points + kGlyphBufferPadding);
  std::vector<std::size_t> ends = {5};
  buffer.resize(mapper.MapGlyphsForFill(text, pens, buffer.data(), ends));
  EXPECT_EQ(buffer, expected);
  EXPECT_EQ(ends, expectedEnds);
}

TEST(GlyphRings, RingsMappedForAFillFillThePixelsOfEveryPoint) {
  std::mt19937 random(23);
  std::vector<TzkGlyph> glyphs = Glyphs(random);
  // A glyph whose first contour took points after its runs were taken: that contour is mapped
  // without them.
  glyphs.push_back(glyphs[0]);
  glyphs.back().Contours[0].push_back(glyphs.back().Contours[0][3]);
  // Texts from a few pixels to a hundred high; bounds that hold them and ones that cut them.
  const double scales[] = {0.0002, 0.0009, 0.0013, 0.003, 0.02};
  const CanvasRect bounds[] = {{-4000, -4000, 4000, 4000}, {-3, -2000, 2, 2000}};
  PolygonScanner scanner;
  std::size_t exactPoints = 0, fillPoints = 0, filled = 0;
  for (double scale : scales) {
    for (int trial = 0; trial < 12; ++trial) {
      SCOPED_TRACE(std::to_string(scale) + " " + std::to_string(trial));
      const TFMatrix M = Matrix(random, scale, trial);
      const float pen = trial % 2 ? 0.0f : float(std::round(M.M[3][1]) * 3);
      GlyphRingMapper one(M, GlyphMapRoute::OneByOne), quickest(M);
      ExpectGlyphsRoute(quickest, glyphs, pen);
      ExpectGlyphsRoute(one, glyphs, pen);
      for (const TzkGlyph& g : glyphs) {
        std::vector<std::vector<CanvasPoint>> exact, forFill;
        for (std::size_t c = 0; c < g.Contours.size(); ++c) {
          std::vector<CanvasPoint> ring;
          const TzkContourRuns* runs = g.ContourRunsMatch(c) ? &g.Runs[c] : nullptr;
          ring.resize(one.Map(g.Contours[c], runs, pen, ring));
          exactPoints += ring.size();
          exact.push_back(ring);
          ring.resize(quickest.MapForFill(g.Contours[c], runs, pen, ring));
          EXPECT_LE(ring.size(), exact.back().size()) << "contour " << c;
          fillPoints += ring.size();
          forFill.push_back(ring);
        }
        for (FillRule rule : {FillRule::NonZero, FillRule::EvenOdd}) {
          for (const CanvasRect& view : bounds) {
            const std::vector<FilledRun> expected = Fill(scanner, exact, rule, view);
            EXPECT_EQ(Fill(scanner, forFill, rule, view), expected);
            filled += !expected.empty();
          }
        }
      }
    }
  }
  EXPECT_GT(filled, std::size_t(100));
  // Where runs can be taken by their ends, they must have been, or the route went untried.
  if (__builtin_cpu_supports("avx2")) {
    EXPECT_LT(fillPoints, exactPoints * 3 / 4);
  }
}

}  // namespace glyph_rings_test
}  // namespace orvel
