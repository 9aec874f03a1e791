// Outline text: glyph polygons into line segments (straight records, quadratic splines of one
// and of several control points, closing lines), the text laid out from its first glyph's
// origin by the advances, the refusals of the dialog's OK, and FreeType's outlines of a
// hand-made outline and of an installed font.
#include <cmath>
#include <map>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include "../support/MissingTool.h"
#include "AnnotationFixture.h"
#include "annotation/FreeTypeFont.h"
#include "annotation/OutlineText.h"

namespace orvel {
namespace outline_text_test {

using Kind = OutlineCurve::Kind;

OutlinePolygon Polygon(OutlinePoint start, std::vector<OutlineCurve> curves) {
  return {start, std::move(curves)};
}

GlyphOutline Square(double side, OutlinePoint origin = {}, OutlinePoint advance = {}) {
  GlyphOutline g;
  g.origin = origin;
  g.advance = advance;
  g.polygons = {Polygon({0, 0}, {{Kind::Line, {{side, 0}, {side, side}, {0, side}}}})};
  return g;
}

TEST(OutlineSegments, RecordsBecomeLinesAndPolygonsClose) {
  struct Case {
    const char* name;
    GlyphOutline glyph;
    std::size_t lines;
  };
  GlyphOutline closed = Square(10);
  closed.polygons[0].curves[0].points.push_back({0, 0});  // ends where it starts
  GlyphOutline oneControl;
  oneControl.polygons = {Polygon({0, 0}, {{Kind::Line, {{10, 0}}}, {Kind::QSpline, {{5, 10}, {0, 0}}}})};
  GlyphOutline twoControls;
  twoControls.polygons = {Polygon({0, 0}, {{Kind::QSpline, {{0, 10}, {10, 10}, {10, 0}}}})};
  GlyphOutline cubic;
  cubic.polygons = {Polygon({0, 0}, {{Kind::Cubic, {{0, 10}, {10, 10}, {10, 0}}}})};
  const std::vector<Case> cases = {
      {"square: three lines and the closing one", Square(10), 4},
      {"square ending at its start: no closing line", closed, 4},
      {"one control point: five lines after the straight one", oneControl, 1 + kQuadraticSegments},
      {"two control points: ten lines and the closing one", twoControls, 2 * kQuadraticSegments + 1},
      {"a cubic piece and the closing line", cubic, kCubicSegments + 1},
      {"no polygon at all", GlyphOutline{}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<StrokeSegment> s = GlyphSegments(c.glyph, {0, 0});
    ASSERT_EQ(s.size(), c.lines);
    // Every polygon is one closed chain.
    for (std::size_t i = 1; i < s.size(); ++i) {
      EXPECT_EQ(s[i].x1, s[i - 1].x2);
      EXPECT_EQ(s[i].y1, s[i - 1].y2);
    }
    if (!s.empty()) {
      EXPECT_EQ(s.back().x2, s.front().x1);
      EXPECT_EQ(s.back().y2, s.front().y1);
    }
  }
  // The points of a piece are (1 − t)² A + 2t(1 − t) B + t² E at t = 0.2 .. 1; two controls
  // meet at their midpoint.
  const std::vector<StrokeSegment> q = GlyphSegments(oneControl, {0, 0});
  EXPECT_NEAR(q[1].x2, 0.64 * 10 + 0.32 * 5, 1e-12);  // t = 0.2 from A (10, 0)
  EXPECT_NEAR(q[1].y2, 0.32 * 10, 1e-12);
  const std::vector<StrokeSegment> two = GlyphSegments(twoControls, {0, 0});
  EXPECT_EQ(two[kQuadraticSegments - 1].x2, 5.0);
  EXPECT_EQ(two[kQuadraticSegments - 1].y2, 10.0);
}

TEST(OutlineSegments, FractionsAndTheOffsetAreKept) {
  GlyphOutline g;
  g.polygons = {Polygon({10.5, 0.25}, {{Kind::Line, {{20.5, 0.25}, {20.5, 5}}}})};
  const std::vector<StrokeSegment> s = GlyphSegments(g, {100, 200});
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0].x1, 110.5);
  EXPECT_EQ(s[0].y1, 200.25);
}

// A font of hand-made glyphs: 'A' a square of 10 whose black box starts (4, 70) from its
// origin, ' ' nothing but an advance, anything else no outline.
class HandFont final : public OutlineGlyphSource {
 public:
  std::optional<GlyphOutline> Glyph(char32_t c) override {
    ++asked;
    if (c == U'A') return Square(10, {4, 70}, {12, 0});
    if (c == U' ') {
      GlyphOutline space;
      space.advance = {6, 0};
      return space;
    }
    return std::nullopt;
  }
  int asked = 0;
};

class OutlineTextTest : public test::AnnotationTest {};

TEST_F(OutlineTextTest, TheTextMovesByItsFirstOriginAndTheAdvances) {
  HandFont font;
  const OutlineTextResult r = AppendOutlineText(*window, U"A A", font);
  EXPECT_TRUE(r.complete);
  EXPECT_EQ(r.converted, 3u);
  ASSERT_EQ(r.lines, 8);
  ASSERT_EQ(drawing().Count(), 8);
  const LineGeometry first = GetLine(drawing().Geometry(0));
  EXPECT_EQ(first.x1, 4.0);
  EXPECT_EQ(first.y1, 70.0);
  const LineGeometry second = GetLine(drawing().Geometry(4));
  EXPECT_EQ(second.x1, 4.0 + 12 + 6);  // the space moved it by its advance too
  EXPECT_EQ(second.y1, 70.0);
  EXPECT_EQ(UndoGroups(), 0);  // the lines are not journalled
}

TEST_F(OutlineTextTest, AMissingOutlineStopsAfterTheLinesBeforeIt) {
  HandFont font;
  const OutlineTextResult r = AppendOutlineText(*window, U"AXA", font);
  EXPECT_FALSE(r.complete);
  ASSERT_TRUE(r.failed);
  EXPECT_EQ(*r.failed, U'X');
  EXPECT_EQ(drawing().Count(), 4);
  EXPECT_EQ(font.asked, 2);
}

// A text of more outline lines than the drawing holds stops at the limit with one message:
// each line refused past it showed the capacity message again.
TEST_F(OutlineTextTest, AnOutlinePastTheLimitStopsWithOneMessage) {
  HandFont font;
  while (drawing().Count() < drawing().Limits().entityLimit - 6) drawing().AddPoint(false, 0, 0);
  auto newWindow = [&]() -> TChildForm* { return window; };
  EXPECT_FALSE(ConvertOutlineText("AAAAAAAAAA", font, newWindow));
  EXPECT_EQ(drawing().Count(), drawing().Limits().entityLimit);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, kCapacityExceededText);
  EXPECT_EQ(ui.beeps, 1);
  EXPECT_LE(font.asked, 3);  // no glyph is fetched once the drawing is full
}

TEST_F(OutlineTextTest, TheDialogsOkRefusesAnEmptyTextAndNamesAFailedCharacter) {
  HandFont font;
  int windows = 0;
  auto newWindow = [&]() -> TChildForm* {
    ++windows;
    return window;
  };
  EXPECT_FALSE(ConvertOutlineText("", font, newWindow));
  EXPECT_EQ(windows, 0);
  EXPECT_EQ(ui.beeps, 1);
  EXPECT_FALSE(ConvertOutlineText("A", font, [] { return static_cast<TChildForm*>(nullptr); }));
  EXPECT_EQ(drawing().Count(), 0);
  drawing().SetCurrentPage(3);
  EXPECT_FALSE(ConvertOutlineText("A部A", font, newWindow));
  EXPECT_EQ(windows, 1);
  EXPECT_EQ(drawing().Count(), 4);
  EXPECT_EQ(drawing().CurrentPage(), 0);
  EXPECT_EQ(LastMessage(), "「部」のアウトラインを取得できません。");
  EXPECT_TRUE(ConvertOutlineText("AA", font, newWindow));
}

TEST(OutlineText, Utf8ReadsAsCharactersAndDamageAsReplacement) {
  EXPECT_EQ(DecodeUtf8("A部\xF0\x9F\x94\xA9"), std::u32string(U"A部\U0001F529"));
  EXPECT_EQ(DecodeUtf8("a\xE4\xBA"), std::u32string(U"a\uFFFD\uFFFD"));
}

// FreeType's decomposition of a contour on, off, off, on, on: the two controls are one
// quadratic record each, meeting at their midpoint, and the last point a line.
TEST(FreeTypeOutline, ConsecutiveControlsMeetAtTheirMidpoint) {
  FT_Vector points[] = {{0, 0}, {0, 640}, {640, 640}, {640, 0}, {320, -64}};
  char tags[] = {FT_CURVE_TAG_ON, FT_CURVE_TAG_CONIC, FT_CURVE_TAG_CONIC, FT_CURVE_TAG_ON, FT_CURVE_TAG_ON};
  short contours[] = {4};
  FT_Outline outline{};
  outline.n_contours = 1;
  outline.n_points = 5;
  outline.points = points;
  outline.tags = tags;
  outline.contours = contours;
  const std::vector<OutlinePolygon> polygons = DecomposeOutline(outline);
  ASSERT_EQ(polygons.size(), 1u);
  const OutlinePolygon& p = polygons[0];
  EXPECT_EQ(p.start, (OutlinePoint{0, 0}));
  ASSERT_GE(p.curves.size(), 3u);
  EXPECT_EQ(p.curves[0].kind, Kind::QSpline);
  EXPECT_EQ(p.curves[0].points.back(), (OutlinePoint{5, 10}));  // the midpoint, 26.6 made real
  EXPECT_EQ(p.curves[1].kind, Kind::QSpline);
  EXPECT_EQ(p.curves[1].points.back(), (OutlinePoint{10, 0}));
  EXPECT_EQ(p.curves[2].kind, Kind::Line);
  GlyphOutline g;
  g.polygons = polygons;
  EXPECT_EQ(GlyphSegments(g, {0, 0}).size(), 2u * kQuadraticSegments + 2);
}

// A real font: the outline of every glyph closes, and its extent is the glyph's own.
TEST(FreeTypeOutline, AnInstalledFontsGlyphsCloseWithinTheirBox) {
  const std::optional<FontFile> file = FindFontFile("IPAGothic", "");
  if (!file || file->family != "IPAGothic")
    ORVEL_SKIP_OR_FAIL("the IPA Gothic font (package fonts-ipafont-gothic) is not installed");
  std::string error;
  const auto font = FreeTypeGlyphSource::Open(*file, 96, &error);
  ASSERT_TRUE(font) << error;
  // The black square is one square: four lines.
  const std::optional<GlyphOutline> square = font->Glyph(U'■');
  ASSERT_TRUE(square);
  EXPECT_EQ(GlyphSegments(*square, {0, 0}).size(), 4u);
  for (char32_t c : {U'A', U'O', U'部', U'&'}) {
    const std::optional<GlyphOutline> g = font->Glyph(c);
    ASSERT_TRUE(g);
    const std::vector<StrokeSegment> s = GlyphSegments(*g, {0, 0});
    ASSERT_FALSE(s.empty());
    double top = -1e9, left = 1e9;
    std::map<std::pair<double, double>, int> ends;  // every point starts and ends a line
    for (const StrokeSegment& l : s) {
      top = std::max({top, l.y1, l.y2});
      left = std::min({left, l.x1, l.x2});
      ++ends[{l.x1, l.y1}];
      --ends[{l.x2, l.y2}];
    }
    for (const auto& [point, balance] : ends) EXPECT_EQ(balance, 0);
    // The origin is the black box's top left; flattened curves stay within it.
    EXPECT_LE(top, g->origin.y + 1e-9);
    EXPECT_GE(left, g->origin.x - 1e-9);
    EXPECT_GT(g->advance.x, 0);
  }
  EXPECT_FALSE(font->Glyph(U'\U0001F529'));  // no glyph in this font
}

}  // namespace outline_text_test
}  // namespace orvel
