// Texts and annotations: the readable text angle, the tiny-text box, balloon text placement,
// title-frame notes that ignore the dimension scale, and the paper frame of a scaled page.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>

#include "RenderTestSupport.h"
#include "annotation/StrokeFont.h"
#include "annotation/StrokeFontGlyphs.h"
#include "document/AnnotationRender.h"
#include "document/WorldText.h"
#include "document/DocumentTolerance.h"

namespace orvel::test {
namespace render_text_test {


TEST(RenderText, ReadableTextAngleKeepsUpwardsAndTurnsDownwards) {
  struct Case { double dx, dy; double angle; bool kept; };
  const Case cases[] = {{0, 1, kPi / 2, true},    {0, -1, kPi / 2, false}, {1, 0, 0, true},
                        {-1, 0, 0, false},        {-1, -1e-9, 0, false},    {1, -1, 7 * kPi / 4, true}};
  for (const Case& c : cases) {
    const TextAngle t = ReadableTextAngle(0, 0, c.dx, c.dy);
    EXPECT_NEAR(t.angle, c.angle, 1e-8) << c.dx << "," << c.dy;
    EXPECT_EQ(t.kept, c.kept) << c.dx << "," << c.dy;
  }
}

TEST(RenderText, TinyTextIsABoxUpToThreePixelsWithTextBoxDisp) {
  for (double height : {3.0, 3.01}) {
    RenderFixture f;
    f.settings.textBoxDisp = true;
    f.view.view.zoom = 1.0 / kPixelsPerMm;  // 1 px per mm, so height mm = height px
    f.canvas.ClearCalls();
    EXPECT_TRUE(DrawWorldText(f.ctx(), false, "AB", 10, 10, 0, height));
    const auto lines = CallsNamed(f.canvas, "LineTo(");
    // The box is four sides; two characters of the bar font are two strokes.
    EXPECT_EQ(lines.size(), height <= 3.0 ? 4u : 2u) << height;
  }
}

TEST(RenderText, TextStopsAtALeadByteWithoutItsTrailByte) {
  // A lead byte at the end or before a NUL is no character: it neither draws nor counts, and
  // nothing after the NUL is read.
  struct Case { const char* name; std::string_view text; int chars; };
  const Case cases[] = {
      {"whole", std::string_view("AB\x82\x60", 4), 3},
      {"lead byte at the end", std::string_view("AB\x82", 3), 2},
      {"lead byte before a NUL", std::string_view("AB\x82\0CD", 6), 2},
      {"NUL after a character", std::string_view("AB\0CD", 5), 2},
  };
  for (const Case& c : cases) {
    RenderFixture f;
    f.view.view.zoom = 10.0 / kPixelsPerMm;
    f.canvas.ClearCalls();
    EXPECT_EQ(TextLengthChars(c.text), c.chars) << c.name;
    DrawWorldText(f.ctx(), false, c.text, 0, 0, 0, 2);
    // The bar font draws one stroke per character.
    EXPECT_EQ(CallsNamed(f.canvas, "LineTo(").size(), static_cast<std::size_t>(c.chars)) << c.name;
  }
}

TEST(RenderText, ScreenStrokesAreTheFontsStrokesInPixels) {
  // The screen draws the built-in font as the font itself strokes text (angle, slant, the
  // half-width forms, a code the screen refuses still advancing), to within pixel truncation.
  RenderFixture f;
  StrokeFontGlyphs glyphs;
  f.ctx().glyphs = &glyphs;
  f.view.view.zoom = 40.0 / kPixelsPerMm;  // 40 px per mm: the slant moves tops by 3 px
  f.ctx().SetAnnotationSizes(1.5);
  const std::string text = "\x82\x60\xB1" "1" "\x81\x7F" "\x88\x9F";
  const double x = -4.5, y = -2, angle = 0.3, height = 1;
  f.canvas.ClearCalls();
  DrawWorldText(f.ctx(), true, text, x, y, angle, height);

  StrokeTextStyle style;
  style.height = height * 1.5;
  style.angle = angle;
  style.slanted = true;
  style.slantFactor = f.settings.slantFactor;
  style.drawableCodesOnly = true;
  const auto want = StrokeTextSegments(StrokeFont::BuiltIn(), text, x, y, style);
  const auto lines = CallsNamed(f.canvas, "LineTo(");
  ASSERT_EQ(lines.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    int px = 0, py = 0;
    ASSERT_EQ(std::sscanf(lines[i].c_str(), "LineTo(%d,%d)", &px, &py), 2) << lines[i];
    const ScreenPoint end = WorldToScreenExact(f.view.view, want[i].x2, want[i].y2);
    EXPECT_NEAR(px, end.x, 1.0) << "stroke " << i;
    EXPECT_NEAR(py, end.y, 1.0) << "stroke " << i;
  }
}

// Every code: one pen-down point at (10, 10) glyph units.
class PenDownGlyphs final : public StrokeGlyphSource {
 public:
  std::span<const std::uint8_t> Glyph(std::uint16_t) const override { return kPoint; }
  std::uint16_t FullWidth(std::uint8_t b) const override { return static_cast<std::uint16_t>(0x8200 | b); }

 private:
  static constexpr std::uint8_t kPointBytes[2] = {0x8A, 0x0A};
  static constexpr std::span<const std::uint8_t> kPoint{kPointBytes, 2};
};

TEST(RenderText, AGlyphOpeningWithAPenDownPointDrawsFromWhereThePenIs) {
  RenderFixture f;
  PenDownGlyphs glyphs;
  f.ctx().glyphs = &glyphs;
  f.view.view.zoom = 10.0 / kPixelsPerMm;  // 10 px per mm, world (0, 0) at pixel (200, 150)
  f.canvas.ClearCalls();
  DrawWorldText(f.ctx(), false, "AB", 0, 0, 0, 10);
  // 100 px per character: from the start to (210, 140), then on to (310, 140).
  EXPECT_TRUE(HasStroke(f.canvas, "MoveTo(200,150)", "LineTo(210,140)"));
  EXPECT_TRUE(HasStroke(f.canvas, "MoveTo(210,140)", "LineTo(310,140)"));
}

TEST(RenderText, BalloonTextScalesWithTheBalloonOnly) {
  for (double dimScale : {1.0, 2.0}) {
    RenderFixture f;
    f.view.view.zoom = 10.0 / kPixelsPerMm;  // 10 px per mm, centre (200, 150)
    f.ctx().SetAnnotationSizes(dimScale);
    EntityGeometry g;
    g.SetF(0, 0), g.SetF(1, 0), g.SetF(2, 20), g.SetF(3, 0), g.SetF(4, 5);
    g.SetI(5, f.drawing.AddPoolString("ABCD"));
    g.SetI(6, -1);
    const int n = f.drawing.AddText(kEntityBalloon, false, g);
    f.canvas.ClearCalls();
    f.painter().SelectPen(kLineSolid, 0, 0);
    DrawAnnotation(f.ctx(), f.drawing, kEntityBalloon, f.drawing.Geometry(n).bytes.data(), false,
                   false, 0);
    // 4 characters in radius 5: 2 mm high from 4 mm left of the centre, 1 mm below it.
    EXPECT_TRUE(HasStroke(f.canvas, "MoveTo(160,160)", "LineTo(160,140)"))
        << "dimension scale " << dimScale;
  }
}

void WriteFile(const std::filesystem::path& p, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                            static_cast<std::streamsize>(bytes.size()));
}

TEST(RenderText, TitleFrameNoteHeightFollowsTheDrawingScaleOnly) {
  const auto dir = std::filesystem::path(testing::TempDir()) / "render_title";
  std::filesystem::create_directories(dir);
  // A note record: header kind 32, x 0, y 0, angle 0, height 5, slot 0, text "A".
  // Reserved first: growing a vector built from the magic trips a false GCC 12 overflow warning.
  std::vector<std::uint8_t> file;
  file.reserve(128);
  file.insert(file.end(), kTitleFrameMagic.begin(), kTitleFrameMagic.end());
  file.push_back(0);
  std::uint8_t rec[24] = {32, 0, 0, 0};
  StoreF32(rec + 4, 0), StoreF32(rec + 8, 0), StoreF32(rec + 12, 0), StoreF32(rec + 16, 5);
  StoreI32(rec + 20, 0);
  file.insert(file.end(), rec, rec + 24);
  file.insert(file.end(), {2, 'A', 0});
  WriteFile(dir / "FRAME.WK4", file);

  RenderFixture f;
  TitleFrameFolder titles(dir.string(), &ParseValidTitleFrame);
  f.view.titles = &titles;
  f.view.view.zoom = 10.0 / kPixelsPerMm;
  PageRecord& page = f.drawing.Page(0);
  page.drawingScale = 2.0;
  page.dimensionScale = 3.0;
  page.titleFrameName = f.drawing.AddPoolString("frame.wk4");  // found without regard to case
  f.ctx().SetAnnotationSizes(page.dimensionScale);
  f.canvas.ClearCalls();
  DrawTitleFrame(f.view, f.drawing, kPenTitle);
  EXPECT_TRUE(HasStroke(f.canvas, "MoveTo(200,150)", "LineTo(200,125)"))
      << "a 5 mm note at drawing scale 2 is 2.5 mm = 25 px high";
}

TEST(RenderText, PaperFrameOfA3LandscapeAtScale2) {
  RenderFixture f(1200, 900);
  f.view.view.zoom = 1.0 / kPixelsPerMm;
  f.view.view.panX = -600, f.view.view.panY = -450;  // world origin at the top-left pixel
  PageRecord& page = f.drawing.Page(0);
  page.paper = kPaperA3;
  page.orientation = kLandscape;
  page.drawingScale = 2.0;
  page.titleBaseX = 10, page.titleBaseY = -500;
  f.canvas.ClearCalls();
  DrawTitleFrame(f.view, f.drawing, kPenTitle);
  // 420 × 297 at scale 2 is 210 × 148.5 from the base point (10, -500) → pixels (10, 500).
  const auto moves = CallsNamed(f.canvas, "MoveTo(");
  ASSERT_GE(moves.size(), 4u);
  EXPECT_EQ(moves[0], "MoveTo(10,500)");
  EXPECT_EQ(moves[1], "MoveTo(220,500)");
  EXPECT_EQ(moves[2], "MoveTo(10,352)");  // top edge y -351.5 maps to 351.5, biased to 352
}

}  // namespace render_text_test
}  // namespace orvel::test
