// The built-in stroke font: the glyphs the program has always drawn (byte for byte), the
// lookup rules, text reading (half-width forms, a lead byte at the end), stroking with angle and
// slant, measuring, and the invariants of the whole generated table.
#include "annotation/StrokeFont.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "document/WorldText.h"
#include "platform/Encoding.h"

namespace orvel {
namespace stroke_font_test {

const StrokeFont& Font() { return StrokeFont::BuiltIn(); }

std::vector<StrokePoint> PointsOf(unsigned code) {
  std::vector<StrokePoint> pts;
  const auto g = Font().Glyph(code);
  if (!g) return pts;
  for (int i = 0; i < g->PointCount(); ++i) pts.push_back(g->Point(i));
  return pts;
}

StrokePoint U(int x, int y) { return {x, y, true, false}; }
StrokePoint D(int x, int y) { return {x, y, false, false}; }
std::vector<StrokePoint> Last(std::vector<StrokePoint> p) {
  p.back().last = true;
  return p;
}

std::string Sjis(unsigned code) { return {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)}; }

void ExpectSegmentsNear(const std::vector<StrokeSegment>& got, const std::vector<StrokeSegment>& want,
                        double tol) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x1, want[i].x1, tol) << "segment " << i;
    EXPECT_NEAR(got[i].y1, want[i].y1, tol) << "segment " << i;
    EXPECT_NEAR(got[i].x2, want[i].x2, tol) << "segment " << i;
    EXPECT_NEAR(got[i].y2, want[i].y2, tol) << "segment " << i;
  }
}

TEST(StrokeFont, GivenGlyphsAreStoredByteForByte) {
  // Blank glyph at offset 0, the full-width space on it, 、 right after it.
  ASSERT_GE(Font().Data().size(), 6u);
  EXPECT_EQ(Font().Data()[0], 0x80);
  EXPECT_EQ(Font().Data()[1], 0x80);
  EXPECT_EQ(Font().Index()[0], 0u);
  EXPECT_EQ(Font().Index()[1], 0u);
  EXPECT_EQ(Font().Index()[2], 2u);
  EXPECT_EQ(Font().Index()[3], 6u);
  // １, Ａ and 亜 sit at the offsets the program has always had them at.
  EXPECT_EQ(Font().Index()[273], 2186u);
  EXPECT_EQ(Font().Index()[289], 2462u);
  EXPECT_EQ(Font().Index()[1888], 14788u);

  const std::vector<std::uint8_t> comma = {0x05, 0x98, 0x98, 0x06};
  const auto g = Font().Glyph(0x8141);
  ASSERT_TRUE(g);
  EXPECT_EQ(std::vector<std::uint8_t>(g->Bytes().begin(), g->Bytes().end()), comma);

  const std::vector<std::uint8_t> a = {0x05, 0x91, 0x2B, 0x5E, 0x51, 0x11, 0x12, 0xAB, 0xC4, 0x2B};
  const auto ga = Font().Glyph(0x8260);
  ASSERT_TRUE(ga);
  EXPECT_EQ(std::vector<std::uint8_t>(ga->Bytes().begin(), ga->Bytes().end()), a);

  EXPECT_EQ(PointsOf(0x8142), Last({U(6, 12), D(6, 24), D(12, 32), D(24, 32), D(30, 24), D(30, 12),
                                    D(24, 6), D(12, 6), D(6, 12)}));
  EXPECT_EQ(PointsOf(0x8250), Last({U(30, 82), D(43, 94), D(43, 13), U(31, 13), D(56, 13)}));
  EXPECT_EQ(PointsOf(0x889F), Last({U(3, 92), D(86, 92), U(10, 39), D(10, 66), D(79, 66), D(79, 40),
                                    D(79, 39), D(10, 39), U(56, 11), D(56, 92), D(32, 92), D(32, 11),
                                    D(1, 11), D(88, 11)}));
  EXPECT_EQ(PointsOf(0x813F), Last({U(0, 0)}));
  EXPECT_EQ(PointsOf(0x8140), Last({U(0, 0)}));
}

TEST(StrokeFont, LookupLowersHighCodesAndRefusesCodesOutsideTheTable) {
  struct Case { unsigned code; int index; };
  const Case cases[] = {
      {0x813F, 0},       {0x8140, 1},       {0x889F, 1888},    {0x9FFC, 0x9FFC - 0x813F},
      {0xA000, 0xA000 - 0x813F},            {0xE040, 0xA040 - 0x813F},
      {0xEA9E, 10591},   {0xEA9F, -1},      {0x813E, -1},      {0x41, -1},
      {0xA001, -1},  // lowered to 0x6001: below the table
      {0xFFFF, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Font().IndexOf(c.code), c.index) << std::hex << c.code;
    EXPECT_EQ(Font().Glyph(c.code).has_value(), c.index >= 0) << std::hex << c.code;
  }
}

TEST(StrokeFont, FullWidthAAtHeightTen) {
  const std::vector<StrokeSegment> want = {{0.5, 1.7, 4.3, 9.4}, {4.3, 9.4, 8.1, 1.7}, {1.8, 4.3, 6.8, 4.3}};
  StrokeTextStyle style;
  style.height = 10;
  ExpectSegmentsNear(StrokeTextSegments(Font(), "\x82\x60", 0, 0, style), want, 1e-9);
  // The half-width letter reads as its full-width form.
  ExpectSegmentsNear(StrokeTextSegments(Font(), "A", 0, 0, style), want, 1e-9);
}

TEST(StrokeFont, HalfWidthKatakanaDrawsItsFullWidthForm) {
  StrokeTextStyle style;
  style.height = 7;
  const auto half = StrokeTextSegments(Font(), "\xB1\xDE", 3, 4, style);
  const auto full = StrokeTextSegments(Font(), "\x83\x41\x81\x4A", 3, 4, style);
  ASSERT_FALSE(full.empty());
  ExpectSegmentsNear(half, full, 1e-12);
}

TEST(StrokeFont, EachCharacterAdvancesOneHeightAlongTheAngle) {
  StrokeTextStyle style;
  style.height = 5;
  style.angle = std::numbers::pi / 2;
  const auto one = StrokeTextSegments(Font(), "\x82\x60", 0, 0, style);
  const auto two = StrokeTextSegments(Font(), "\x82\x60\x82\x60", 0, 0, style);
  ASSERT_EQ(two.size(), 2 * one.size());
  for (std::size_t i = 0; i < one.size(); ++i) {
    const auto& s = two[one.size() + i];
    EXPECT_NEAR(s.x1, one[i].x1, 1e-9);
    EXPECT_NEAR(s.y1, one[i].y1 + 5, 1e-9);
    EXPECT_NEAR(s.x2, one[i].x2, 1e-9);
    EXPECT_NEAR(s.y2, one[i].y2 + 5, 1e-9);
  }
  // At π/2 the glyph's x runs up: the top of Ａ (43, 94) lies at (-9.4, 4.3) × 0.5.
  EXPECT_NEAR(one[0].x2, -4.7, 1e-9);
  EXPECT_NEAR(one[0].y2, 2.15, 1e-9);
}

TEST(StrokeFont, CharactersWithoutStrokesStillAdvance) {
  StrokeTextStyle style;
  style.height = 10;
  const auto a = StrokeTextSegments(Font(), "A", 0, 0, style);
  struct Case { const char* name; std::string text; };
  const Case cases[] = {
      {"full-width space", "\x81\x40" "A"},
      {"half-width space", " A"},
      {"invalid trail byte", "\x81\x7F" "A"},
      {"control byte outside the table", "\x01" "A"},
  };
  for (const auto& c : cases) {
    const auto got = StrokeTextSegments(Font(), c.text, 0, 0, style);
    ASSERT_EQ(got.size(), a.size()) << c.name;
    for (std::size_t i = 0; i < a.size(); ++i) {
      EXPECT_NEAR(got[i].x1, a[i].x1 + 10, 1e-9) << c.name;
      EXPECT_NEAR(got[i].y1, a[i].y1, 1e-9) << c.name;
    }
    EXPECT_DOUBLE_EQ(StrokeTextLength(c.text, 10), 20.0) << c.name;
  }
}

TEST(StrokeFont, SlantMovesPointsRightByTheirHeight) {
  StrokeTextStyle style;
  style.height = 100;  // one glyph unit per millimetre
  style.slanted = true;
  style.slantFactor = std::tan(15.0 * std::numbers::pi / 180.0);
  const auto s = StrokeTextSegments(Font(), "\x82\x60", 0, 0, style);
  ASSERT_EQ(s.size(), 3u);
  EXPECT_NEAR(s[0].x2, 43 + 25.19, 0.005);
  EXPECT_NEAR(s[0].y2, 94, 1e-9);
  EXPECT_NEAR(s[0].x1, 5 + 17 * style.slantFactor, 1e-9);  // every point by its own height
}

TEST(StrokeFont, TextEndingInALeadByteStopsAtItsEnd) {
  // The byte after the view is a valid trail byte: reading must not reach it.
  const std::string buffer = "\x82\x60\x88\x9F";
  const std::string_view text(buffer.data(), 3);
  StrokeTextStyle style;
  style.height = 10;
  const auto got = StrokeTextSegments(Font(), text, 0, 0, style);
  EXPECT_EQ(got.size(), StrokeTextSegments(Font(), "\x82\x60", 0, 0, style).size());
  EXPECT_EQ(StrokeTextCharCount(text), 1);
  // A lead byte before a NUL ends the text the same way.
  EXPECT_EQ(StrokeTextCharCount(std::string_view("\x82\x60\x88\0\x9F", 5)), 1);
  std::size_t pos = 2;
  EXPECT_FALSE(NextTextCode(text, pos));
  EXPECT_EQ(pos, text.size());
}

TEST(StrokeFont, ScreenTextCountsCharactersAsTheFontReadsThem) {
  // The screen's text length sizes boxes and underlines; it must count what the font strokes.
  const std::string_view texts[] = {
      "", "A", "\x82\x60" "B", std::string_view("AB\x82", 3), std::string_view("AB\x82\0CD", 6),
      std::string_view("AB\0CD", 5), "\x83\x5C\\\xFD\x41", "\xB1\xDE\xA0",
  };
  for (const auto text : texts) EXPECT_EQ(TextLengthChars(text), StrokeTextCharCount(text)) << text;
}

TEST(StrokeFont, ReadingSplitsLeadAndTrailBytes) {
  // ソ has the trail byte 0x5C (a backslash when read alone).
  const std::string text = "\x83\x5C" "\\" "\xFD\x41" "b";
  std::vector<unsigned> codes;
  std::size_t pos = 0;
  while (const auto c = NextTextCode(text, pos)) codes.push_back(*c);
  EXPECT_EQ(codes, (std::vector<unsigned>{0x835C, 0x818F, 0xFD41, 0x8282}));
  EXPECT_EQ(StrokeTextCharCount(text), 4);
  EXPECT_DOUBLE_EQ(StrokeTextLength(text, 2.5), 10.0);
  EXPECT_EQ(StrokeTextCharCount(""), 0);
}

TEST(StrokeFont, FullWidthFormsOfAsciiFollowCp932) {
  const std::pair<unsigned char, unsigned> signs[] = {
      {' ', 0x8140}, {'"', 0x8168}, {'\'', 0x8166}, {'-', 0x817C}, {'\\', 0x818F},
      {'`', 0x8165}, {'~', 0x8150}, {'|', 0x8162},
  };
  for (const auto& [b, code] : signs) EXPECT_EQ(ToFullWidthChar(b), code) << b;
  for (unsigned char b = 0x21; b <= 0x7E; ++b) {
    if (b == '"' || b == '\'' || b == '-' || b == '\\' || b == '`' || b == '~' || b == '|') continue;
    // The full-width form U+FF01.. encoded by the system's CP932 conversion.
    const char32_t cp = 0xFF01 + (b - 0x21);
    const std::string utf8 = {static_cast<char>(0xE0 | (cp >> 12)), static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
                              static_cast<char>(0x80 | (cp & 0x3F))};
    const unsigned code = ToFullWidthChar(b);
    EXPECT_EQ(Utf8ToCp932(utf8), Sjis(code)) << b;
  }
}

TEST(StrokeFont, FullWidthFormsOfHalfWidthKana) {
  const std::pair<unsigned char, const char*> kana[] = {
      {0xA1, "。"}, {0xA2, "「"}, {0xA4, "、"}, {0xA5, "・"}, {0xA6, "ヲ"}, {0xA7, "ァ"},
      {0xAF, "ッ"}, {0xB0, "ー"}, {0xB1, "ア"}, {0xC2, "ツ"}, {0xCA, "ハ"}, {0xDD, "ン"},
      {0xDE, "゛"}, {0xDF, "゜"},
  };
  for (const auto& [b, utf8] : kana) EXPECT_EQ(Sjis(ToFullWidthChar(b)), Utf8ToCp932(utf8)) << int(b);
  EXPECT_EQ(ToFullWidthChar(0xA0), 0x8140u);
  for (const unsigned char b : {0x00, 0x0A, 0x1F, 0x7F, 0x80, 0xE0, 0xFF}) EXPECT_EQ(ToFullWidthChar(b), b);
}

TEST(StrokeFont, DrawableCodesForScreenAndPlotter) {
  struct Case { unsigned code; bool drawable; };
  const Case cases[] = {
      {0x8140, true},  {0x817E, true},  {0x817F, false}, {0x8180, true},  {0x81FC, true},
      {0x81FD, false}, {0x813F, false}, {0x9872, true},  {0x9873, false}, {0x989E, false},
      {0x989F, true},  {0x9FFC, true},  {0xE040, true},  {0xEA9E, true},  {0xEA9F, false},
      {0x8260, true},  {0x41, false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsDrawableDoubleByteCode(c.code), c.drawable) << std::hex << c.code;
}

// A hand-made font in which every code has the same one-stroke glyph, to tell the screen rule
// apart from the table's blanks.
struct TinyFont {
  std::vector<std::uint32_t> index = std::vector<std::uint32_t>(kStrokeFontIndexSize, 2);
  std::vector<std::uint8_t> data = {0x80, 0x80, 0x00, 0x80, 0x8A, 0x0A};  // blank; (0,0)U (10,10)D E
  StrokeFont Font() const { return StrokeFont(index, data); }
};

TEST(StrokeFont, ScreenSkipsInvalidCodesThatPrintingDraws) {
  const TinyFont tiny;
  StrokeTextStyle style;
  style.height = 10;
  EXPECT_EQ(StrokeTextSegments(tiny.Font(), "\x81\x7F", 0, 0, style).size(), 1u);
  style.drawableCodesOnly = true;
  EXPECT_TRUE(StrokeTextSegments(tiny.Font(), "\x81\x7F", 0, 0, style).empty());
  const auto after = StrokeTextSegments(tiny.Font(), "\x81\x7F\x81\x80", 0, 0, style);
  ASSERT_EQ(after.size(), 1u);
  EXPECT_DOUBLE_EQ(after[0].x1, 10.0);  // the refused code still advanced
  EXPECT_DOUBLE_EQ(after[0].x2, 11.0);
}

TEST(StrokeFont, AGlyphOpeningWithAPenDownPointDrawsFromWhereThePenIs) {
  // Every code: one pen-down point (10, 10). The pen starts at the text's start point.
  const std::vector<std::uint8_t> data = {0x80, 0x80, 0x8A, 0x0A};
  const std::vector<std::uint32_t> index(kStrokeFontIndexSize, 2);
  const StrokeFont font(index, data);
  StrokeTextStyle style;
  style.height = 10;
  ExpectSegmentsNear(StrokeTextSegments(font, "AB", 5, 5, style), {{5, 5, 6, 6}, {6, 6, 16, 6}}, 1e-12);
}

TEST(StrokeFont, DamagedTablesNeverReadOutOfBounds) {
  // Glyph without a last point runs to the end of the data; an offset past the data gives nothing;
  // a glyph longer than the point limit is cut at the limit.
  std::vector<std::uint8_t> data = {0x80, 0x80, 0x01, 0x81, 0x02, 0x02};
  std::vector<std::uint32_t> index(kStrokeFontIndexSize, 2);
  index[1] = 1000;
  const StrokeFont font(index, data);
  ASSERT_TRUE(font.Glyph(0x8141));
  EXPECT_EQ(font.Glyph(0x8141)->PointCount(), 2);
  EXPECT_FALSE(font.Glyph(0x8140));

  std::vector<std::uint8_t> longGlyph;
  for (int i = 0; i < 100; ++i) {
    longGlyph.push_back(static_cast<std::uint8_t>(i));
    longGlyph.push_back(i == 0 ? 0x80 : 0x00);
  }
  std::vector<std::uint32_t> zero(kStrokeFontIndexSize, 0);
  const StrokeFont longFont(zero, longGlyph);
  EXPECT_EQ(longFont.Glyph(0x8140)->PointCount(), kStrokeGlyphMaxPoints);
}

TEST(StrokeFont, WholeTableInvariants) {
  const auto index = Font().Index();
  const auto data = Font().Data();
  ASSERT_EQ(index.size(), static_cast<std::size_t>(kStrokeFontIndexSize));
  ASSERT_EQ(data.size() % 2, 0u);
  for (std::size_t i = 0; i < index.size(); ++i) {
    const std::size_t off = index[i];
    ASSERT_LT(off + 1, data.size()) << "entry " << i;
    ASSERT_EQ(off % 2, 0u) << "entry " << i;
    int n = 0;
    bool ended = false;
    for (std::size_t p = off; p + 1 < data.size() && !ended; p += 2, ++n) {
      const StrokePoint pt = DecodeStrokePoint(data[p], data[p + 1]);
      if (n == 0) {
        ASSERT_TRUE(pt.penUp) << "entry " << i << ": first point draws";
      }
      ASSERT_LE(pt.x, 95) << "entry " << i;  // glyphs keep clear of the next cell
      ASSERT_LE(pt.y, kStrokeGlyphCell) << "entry " << i;
      ended = pt.last;
    }
    ASSERT_TRUE(ended) << "entry " << i << ": no last point";
    ASSERT_LE(n, kStrokeGlyphMaxPoints) << "entry " << i;
  }
}

TEST(StrokeFont, EveryCharacterHasAGlyphAndEveryGapIsBlank) {
  // A code is a character when the CP932 conversion knows it; box drawings and the full-width
  // space are blank by design.
  int characters = 0;
  for (int i = 0; i < kStrokeFontIndexSize; ++i) {
    const unsigned lowered = kStrokeFontFirstCode + static_cast<unsigned>(i);
    const unsigned code = lowered <= kStrokeFontLowerAbove ? lowered : lowered + kStrokeFontLowering;
    const unsigned trail = code & 0xFF;
    const bool validTrail = (trail >= 0x40 && trail <= 0x7E) || (trail >= 0x80 && trail <= 0xFC);
    const bool character = validTrail && Cp932ToUtf8(Sjis(code)) != "?";
    const bool blankByDesign = code == 0x8140 || (code >= 0x849F && code <= 0x84BE);
    const auto g = Font().Glyph(code);
    ASSERT_TRUE(g) << std::hex << code;
    if (character && !blankByDesign) {
      ++characters;
      EXPECT_FALSE(g->IsBlank()) << "no glyph for " << std::hex << code;
    } else {
      EXPECT_EQ(Font().Index()[i], 0u) << "gap " << std::hex << code << " is not the blank glyph";
    }
  }
  EXPECT_GT(characters, 6800);  // JIS X 0208 within the table plus row 13
}

TEST(StrokeFont, LatinCapitalsSitOnTheSameLinesAsTheGivenA) {
  // Ａ (given) spans y 17..94; the other capitals come from another source and must sit alike.
  for (unsigned code = 0x8261; code <= 0x8279; ++code) {
    int lo = 1000, hi = -1000;
    for (const auto& p : PointsOf(code)) {
      lo = std::min(lo, p.y);
      hi = std::max(hi, p.y);
    }
    if (code != 0x8270) {  // Ｑ's tail goes below the line
      EXPECT_NEAR(lo, 17, 6) << std::hex << code;
    }
    EXPECT_NEAR(hi, 94, 6) << std::hex << code;
  }
}

}  // namespace stroke_font_test
}  // namespace orvel
