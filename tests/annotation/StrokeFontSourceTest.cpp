// The generator's own parts: the unifont SHX reader and shape interpreter (hand-made bytes and
// the real KST32B file), and the building of stored glyphs from polylines (joining, the point
// limit, the last-point mark).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../support/MissingTool.h"
#include "GlyphPoints.h"
#include "ShxUnifont.h"

namespace orvel::strokefont {
namespace stroke_font_source_test {

void U16(std::vector<std::uint8_t>& b, unsigned v) {
  b.push_back(static_cast<std::uint8_t>(v & 0xFF));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}

// A unifont file with the given shapes (number → shape bytes, the empty name added here).
std::vector<std::uint8_t> MakeUnifont(const std::vector<std::pair<unsigned, std::vector<std::uint8_t>>>& shapes) {
  const std::string magic = "AutoCAD-86 unifont 1.0\r\n\x1a";
  std::vector<std::uint8_t> b(magic.begin(), magic.end());
  const unsigned count = static_cast<unsigned>(shapes.size()) + 1;
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(count >> (8 * i)));
  const std::vector<std::uint8_t> def = {'t', 0, 10, 2, 0, 0, 0, 0};  // name, above, below, modes, encoding, embed, end
  U16(b, static_cast<unsigned>(def.size()));
  b.insert(b.end(), def.begin(), def.end());
  for (const auto& [number, bytes] : shapes) {
    U16(b, number);
    U16(b, static_cast<unsigned>(bytes.size()) + 1);
    b.push_back(0);
    b.insert(b.end(), bytes.begin(), bytes.end());
  }
  return b;
}

std::uint8_t S(int v) { return static_cast<std::uint8_t>(static_cast<std::int8_t>(v)); }

// Ａ as KST32B draws it: a vertical-only move, two strokes, the advance.
const std::vector<std::uint8_t> kShapeA = {0x02, 0x0E, 0x08, S(-16), S(-32), 0x08, 1, 2, 0x01,
                                           0x09, 13, 27, 13, S(-27), 0, 0, 0x02, 0x08, S(-21), 10,
                                           0x01, 0x08, 16, 0, 0x02, 0x08, 10, S(-12), 0x00};

TEST(ShxUnifont, ReadsHeaderAndShapes) {
  ShxUnifont font;
  std::string error;
  ASSERT_TRUE(ReadShxUnifont(MakeUnifont({{0x41, kShapeA}}), font, error)) << error;
  EXPECT_EQ(font.name, "t");
  EXPECT_EQ(font.above, 10);
  EXPECT_EQ(font.below, 2);
  EXPECT_EQ(font.encoding, 0);
  ASSERT_EQ(font.shapes.size(), 1u);
  EXPECT_EQ(font.shapes.at(0x41), kShapeA);
}

TEST(ShxUnifont, DamagedFilesAreRefused) {
  const auto good = MakeUnifont({{0x41, kShapeA}});
  struct Case { const char* name; std::vector<std::uint8_t> bytes; };
  std::vector<std::uint8_t> wrongMagic = good;
  wrongMagic[11] = 'X';
  const Case cases[] = {
      {"empty", {}},
      {"wrong magic", wrongMagic},
      {"header cut", std::vector<std::uint8_t>(good.begin(), good.begin() + 27)},
      {"shape cut", std::vector<std::uint8_t>(good.begin(), good.end() - 3)},
  };
  for (const auto& c : cases) {
    ShxUnifont font;
    std::string error;
    EXPECT_FALSE(ReadShxUnifont(c.bytes, font, error)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
  }
}

std::vector<ShapePolyline> Render(const std::vector<std::pair<unsigned, std::vector<std::uint8_t>>>& shapes,
                                  unsigned number) {
  ShxUnifont font;
  std::string error;
  EXPECT_TRUE(ReadShxUnifont(MakeUnifont(shapes), font, error)) << error;
  return RenderShxShape(font, number);
}

void ExpectPolyline(const ShapePolyline& got, const std::vector<ShapeXY>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, 1e-9) << i;
    EXPECT_NEAR(got[i].y, want[i].y, 1e-9) << i;
  }
}

TEST(ShxUnifont, DisplacementsPenAndVerticalOnlyCommands) {
  const auto lines = Render({{0x41, kShapeA}}, 0x41);
  ASSERT_EQ(lines.size(), 2u);
  ExpectPolyline(lines[0], {{1, 2}, {14, 29}, {27, 2}});
  ExpectPolyline(lines[1], {{6, 12}, {22, 12}});
}

TEST(ShxUnifont, VectorsScaleSubshapesAndPushPop) {
  // Up 3 (0x34), then scaled by 2 down-left 1 (0x1A), push, pen up, move right 5, pop, then the
  // subshape 0x42 drawn from there (scale back to 1), then a last stroke left 1.
  const std::vector<std::uint8_t> shape = {0x34, 0x04, 2, 0x1A, 0x05, 0x02, 0x50, 0x06, 0x01,
                                           0x03, 2, 0x07, 0x00, 0x42, 0x18, 0x00};
  const std::vector<std::uint8_t> sub = {0x02, 0x14, 0x01, 0x10, 0x00};  // up 1, then right 1
  const auto lines = Render({{0x41, shape}, {0x42, sub}}, 0x41);
  ASSERT_EQ(lines.size(), 2u);
  ExpectPolyline(lines[0], {{0, 0}, {0, 3}, {-2, 1}});
  // The pen stays down after the subshape, so the last stroke continues its line.
  ExpectPolyline(lines[1], {{-2, 2}, {-1, 2}, {-2, 2}});
}

TEST(ShxUnifont, OctantAndBulgeArcs) {
  // Octant arc radius 4 from octant 0 over two octants counter-clockwise: centre (-4, 0).
  auto lines = Render({{0x41, {0x0A, 4, 0x02, 0x00}}}, 0x41);
  ASSERT_EQ(lines.size(), 1u);
  for (const auto& p : lines[0]) EXPECT_NEAR(std::hypot(p.x + 4, p.y), 4.0, 1e-9);
  EXPECT_NEAR(lines[0].back().x, -4.0, 1e-9);
  EXPECT_NEAR(lines[0].back().y, 4.0, 1e-9);

  // Half circle from (0,0) to (4,0), counter-clockwise: it passes below, through (2,-2).
  lines = Render({{0x41, {0x0C, 4, 0, 127, 0x00}}}, 0x41);
  ASSERT_EQ(lines.size(), 1u);
  double lowest = 0;
  for (const auto& p : lines[0]) {
    EXPECT_NEAR(std::hypot(p.x - 2, p.y), 2.0, 1e-9);
    lowest = std::min(lowest, p.y);
  }
  EXPECT_NEAR(lowest, -2.0, 1e-9);
  EXPECT_NEAR(lines[0].back().x, 4.0, 1e-9);
}

TEST(ShxUnifont, SelfReferenceAndMissingEndAreBounded) {
  EXPECT_TRUE(Render({{0x41, {0x14, 0x07, 0x00, 0x41, 0x00}}}, 0x41).size() <= 16u);
  EXPECT_TRUE(Render({{0x41, {0x14, 0x14}}}, 0x41).empty());  // no end byte: damaged
  EXPECT_TRUE(Render({{0x41, {0x14, 0x00}}}, 0x42).empty());  // no such shape
}

TEST(ShxUnifont, RealKst32bFile) {
  const char* dir = std::getenv("ORVEL_TESTDATA");
  if (!dir) ORVEL_SKIP_OR_FAIL("ORVEL_TESTDATA not set");
  std::ifstream in(std::string(dir) + "/ezdxf_kst32b.shx", std::ios::binary);
  if (!in) ORVEL_SKIP_OR_FAIL("ezdxf_kst32b.shx missing in " + std::string(dir));
  const std::vector<std::uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
  ShxUnifont font;
  std::string error;
  ASSERT_TRUE(ReadShxUnifont(bytes, font, error)) << error;
  EXPECT_EQ(font.name, "kst32b");
  EXPECT_EQ(font.above, 32);
  EXPECT_EQ(font.shapes.size(), 6721u);
  const auto a = RenderShxShape(font, 0xFF21);  // Ａ
  ASSERT_EQ(a.size(), 2u);
  ExpectPolyline(a[0], {{1, 2}, {14, 29}, {27, 2}});
  ExpectPolyline(a[1], {{6, 12}, {22, 12}});
  EXPECT_FALSE(RenderShxShape(font, 0x4E9C).empty());  // 亜
}

TEST(GlyphPoints, JoinsContinuingStrokesAndMarksTheLastPoint) {
  const std::vector<GlyphPolyline> lines = {{{0, 0}, {10, 0}}, {{10, 0}, {10, 10}}, {{0, 20}, {5, 20}},
                                            {{9, 30}, {5, 20.2}}};
  const auto pts = BuildGlyphPoints(lines, 0.0);
  const std::vector<StrokePoint> want = {{0, 0, true, false},   {10, 0, false, false}, {10, 10, false, false},
                                         {0, 20, true, false},  {5, 20, false, false}, {9, 30, false, false}};
  EXPECT_EQ(pts, want);  // the last stroke is turned round to continue the one before
  const auto bytes = EncodeGlyph(pts);
  ASSERT_EQ(bytes.size(), 12u);
  EXPECT_EQ(bytes[0], 0x00);
  EXPECT_EQ(bytes[1], 0x80);
  EXPECT_EQ(bytes[10], 0x89);  // x 9, last
  EXPECT_EQ(bytes[11], 30);
  EXPECT_EQ(EncodeGlyph({}), (std::vector<std::uint8_t>{0x80, 0x80}));
}

TEST(GlyphPoints, SimplifiesOnlyToTheLimit) {
  // A wavy stroke of 200 points must come down to at most 70, a short one stays exact.
  GlyphPolyline wave;
  for (int i = 0; i < 200; ++i) wave.push_back({i * 0.45, 50 + 20 * std::sin(i * 0.2)});
  const auto pts = BuildGlyphPoints({wave}, 0.0);
  EXPECT_LE(pts.size(), static_cast<std::size_t>(kStrokeGlyphMaxPoints));
  EXPECT_GT(pts.size(), 10u);
  EXPECT_TRUE(pts.front().penUp);
  const auto exact = BuildGlyphPoints({{{0, 0}, {1, 1}, {2, 0}}}, 0.0);
  EXPECT_EQ(exact.size(), 3u);
}

TEST(GlyphLayout, PinnedGlyphsStartAtTheirOffsets) {
  using Bytes = std::vector<std::uint8_t>;
  const Bytes blank = {0x80, 0x80};
  const Bytes two = {0x00, 0x80, 0x81, 0x01};                          // 4 bytes
  const Bytes three = {0x00, 0x80, 0x01, 0x01, 0x82, 0x02};            // 6 bytes
  const Bytes four = {0x00, 0x80, 0x01, 0x01, 0x02, 0x02, 0x83, 0x03};  // 8 bytes
  // Glyph 3 must start at 12: glyph 1 fits before it, glyph 2 does not and fills the gap before
  // glyph 4 (pinned at 22) instead; the rest follows in order.
  const std::vector<Bytes> glyphs = {blank, four, three, two, two, three};
  const auto layout = LayOutGlyphs(glyphs, {{3, 12}, {4, 22}});
  ASSERT_TRUE(layout);
  const std::vector<std::uint32_t> want = {0, 2, 16, 12, 22, 26};
  EXPECT_EQ(layout->offsets, want);
  for (std::size_t g = 0; g < glyphs.size(); ++g) {
    EXPECT_TRUE(std::equal(glyphs[g].begin(), glyphs[g].end(), layout->data.begin() + want[g])) << g;
  }
  // The gap between glyph 1 and glyph 3 is blank glyphs, never a stray stroke.
  EXPECT_EQ(Bytes(layout->data.begin() + 10, layout->data.begin() + 12), blank);
  EXPECT_EQ(layout->data.size(), 32u);

  // A pin that earlier glyphs already cover, or an odd offset, cannot be met.
  EXPECT_FALSE(LayOutGlyphs(glyphs, {{1, 0}}));
  EXPECT_FALSE(LayOutGlyphs(glyphs, {{3, 13}}));
  EXPECT_FALSE(LayOutGlyphs(glyphs, {{3, 12}, {4, 14}}));
  EXPECT_FALSE(LayOutGlyphs(glyphs, {{0, 2}}));  // the blank glyph opens the data
}

}  // namespace stroke_font_source_test
}  // namespace orvel::strokefont
