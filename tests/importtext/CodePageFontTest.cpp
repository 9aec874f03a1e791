// The code-page, font-table and extended-font services of imported drawings.
#include <gtest/gtest.h>

#include <filesystem>

#include <fontconfig/fontconfig.h>
#include <iconv.h>

#include "../support/MissingTool.h"
#include "importtext/CodePages.h"
#include "importtext/ExtFont.h"
#include "importtext/FontFaces.h"
#include "importtext/TableFonts.h"
#include "importtext/TextGlyphs.h"

namespace orvel {
namespace code_page_font_test {

TEST(CodePages, NamesOfDrawingCodePages) {
  struct Case {
    const char* name;
    int page;
  } cases[] = {{"ANSI_1252", 1252}, {"ansi_1251", 1251}, {"DOS932", 932},  {"ISO8859-1", 28591},
               {"ISO8859-15", 28605}, {"ANSI_x", 0},     {"UTF8", 0},      {"ISO8859", 0},
               {"iso646-2", 646}};
  for (const Case& c : cases) EXPECT_EQ(GetDWGCodePageByName(c.name), c.page) << c.name;
}

TEST(CodePages, BuiltInTablesCoverTheSingleByteWindowsPages) {
  EXPECT_TRUE(StrToUnicode(932, "abc").empty());
  EXPECT_EQ(StrToUnicode(1252, "\x81"), std::u16string(1, u'\0'));
  EXPECT_EQ(StrToUnicode(1252, "\x80" "A"), u"\u20ACA");
  EXPECT_EQ(StrToUnicode(1251, "\xC0"), u"\u0410");
  EXPECT_EQ(StrToUnicode(874, "\xA1"), u"\u0E01");
  EXPECT_EQ(StrToUnicode(1257, "\xC0").size(), 1u);
}

TEST(CodePages, MultiByteTextRoundTripsThroughTheSystemCodePage) {
  const std::u16string w = MultiByteToWide(932, "\x83\x41" "B");  // "アB"
  EXPECT_EQ(w, u"\u30A2B");
  EXPECT_EQ(WideToAnsi(w), "\x83\x41" "B");
  EXPECT_EQ(WideToAnsi(u"\u00E9"), "?");  // no form in code page 932
  EXPECT_EQ(MultiByteToWide(0, "\x83\x41"), u"\u30A2");
}

// What iconv itself makes of the bytes in the code page, as UTF-16 code units.
std::u16string IconvToWide(int CodePage, const std::string& Bytes) {
  iconv_t cd = iconv_open("UTF-16LE", ("CP" + std::to_string(CodePage)).c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return u"(no converter)";
  std::string out(Bytes.size() * 4, '\0');
  char* src = const_cast<char*>(Bytes.data());
  char* dst = out.data();
  std::size_t srcLeft = Bytes.size(), dstLeft = out.size();
  const bool ok = iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<std::size_t>(-1);
  iconv_close(cd);
  if (!ok) return u"(not converted)";
  std::u16string w;
  for (std::size_t i = 0; i + 1 < out.size() - dstLeft; i += 2)
    w.push_back(char16_t(static_cast<unsigned char>(out[i]) |
                         (static_cast<unsigned char>(out[i + 1]) << 8)));
  return w;
}

// The system code page's bytes for wide text, as iconv itself makes them.
std::string IconvFromWide(std::u16string_view Text) {
  iconv_t cd = iconv_open(("CP" + std::to_string(kSystemCodePage)).c_str(), "UTF-16LE");
  if (cd == reinterpret_cast<iconv_t>(-1)) return "(no converter)";
  std::string in;
  for (const char16_t c : Text) {
    in.push_back(char(c & 0xFF));
    in.push_back(char(c >> 8));
  }
  std::string out(Text.size() * 2, '\0');
  char* src = in.data();
  char* dst = out.data();
  std::size_t srcLeft = in.size(), dstLeft = out.size();
  const bool ok = iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<std::size_t>(-1);
  iconv_close(cd);
  if (!ok) return "(not converted)";
  out.resize(out.size() - dstLeft);
  return out;
}

TEST(CodePages, PlainAsciiTextConvertsAsTheCodePageItselfDoes) {
  std::string ascii;
  for (int b = 0; b < 0x80; ++b) ascii.push_back(char(b));
  for (const int cp : kAsciiIdentityCodePages) {
    EXPECT_EQ(MultiByteToWide(cp, ascii), IconvToWide(cp, ascii)) << cp;
    EXPECT_EQ(MultiByteToWide(cp, ascii), std::u16string(ascii.begin(), ascii.end())) << cp;
  }
  const std::u16string wideAscii(ascii.begin(), ascii.end());
  EXPECT_EQ(WideToAnsi(wideAscii), IconvFromWide(wideAscii));
  EXPECT_EQ(WideToAnsi(wideAscii), ascii);
  for (const std::u16string_view above : {u"A\u00A5", u"x\u00F7", u"A\u30A2"})
    EXPECT_EQ(WideToAnsi(above), IconvFromWide(above));
  // One byte above ASCII takes the whole text through the conversion.
  EXPECT_EQ(MultiByteToWide(1252, "A\x80"), u"A\u20AC");
  EXPECT_EQ(MultiByteToWide(932, "\\\x83\x41~"), IconvToWide(932, "\\\x83\x41~"));
  EXPECT_TRUE(MultiByteToWide(99999, "abc").empty());  // no such code page
}

// Vietnamese (1258) holds a letter back in case a combining mark follows it: the last letter of
// a text and the letter before a byte that does not convert are not lost or moved.
TEST(CodePages, ALetterHeldForACombiningMarkIsKept) {
  EXPECT_EQ(MultiByteToWide(1258, "Vi\xEAt"), u"Vi\u00EAt");
  EXPECT_EQ(MultiByteToWide(1258, "a\xEC"), u"\u00E1");  // a and a combining acute: one letter
  EXPECT_EQ(MultiByteToWide(1258, "ab\x81" "c"), u"ab?c");  // 0x81 has no character
  EXPECT_EQ(MultiByteToWide(932, "A\x83"), u"A?");        // a lead byte at the end
}

TEST(FontTable, StyleWordsAreCutFromFontNames) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"Arial Bold Italic (TrueType)", "Arial"},
               {"Arial (TrueType)", "Arial"},
               {"Arial", "Arial"},
               {"Arial bold (TrueType)", "Arial bold"},
               {"Arial Italic", "Arial"}};
  for (const Case& c : cases) EXPECT_EQ(ClearStyleInFontName(c.in), c.out) << c.in;
}

TEST(FontTable, TrueTypeFilesAreListedUnderTheirFullName) {
  const std::string file = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";
  if (!std::filesystem::exists(file))
    ORVEL_SKIP_OR_FAIL(file + " is missing (package fonts-ipafont-gothic)");
  EXPECT_EQ(ReadTrueTypeFullName(file), "IPAGothic");
  TzkTableFonts table;
  EXPECT_EQ(table.GetFontName("IPAG.TTF"), "IPAGothic (TrueType)");
  EXPECT_EQ(table.GetFontName("no-such-font.ttf"), "");
  EXPECT_EQ(ReadTrueTypeFullName("/etc/hostname"), "");  // not a font
}

// The desktop toolkit loads fontconfig's current configuration as the program starts; the
// imported drawings' faces come from that one, so the first import does not load it again.
TEST(FontTable, FacesAreFoundInTheProgramsOneFontConfiguration) {
  ASSERT_TRUE(FcInit());
  FcConfig* current = FcConfigGetCurrent();
  ASSERT_NE(current, nullptr);
  EXPECT_EQ(ImportFontConfig(), current);
}

TEST(ExtFont, EscapementOrientationNameAndStyle) {
  TmvExtFont f;
  f.SetEscapement(4500);
  EXPECT_EQ(f.GetEscapement(), 900);
  EXPECT_EQ(f.GetOrient(), 900);  // moved along: it was equal
  EXPECT_FALSE(f.IsOrientStored());
  f.SetOrient(100);
  f.SetEscapement(-900);
  EXPECT_EQ(f.GetEscapement(), -900);
  EXPECT_EQ(f.GetOrient(), 100);
  EXPECT_EQ(f.GetLogFont().lfEscapement, 2700);
  f.SetName("An exceedingly long font name here");
  EXPECT_EQ(f.GetName(), std::string("An exceedingly long font name here").substr(0, 22));
  EXPECT_EQ(f.GetEscapement(), -900);  // the values after the name stay
  f.SetStyle(fmUpward);
  f.SetStyle(fmUpward | fmDownward);
  EXPECT_EQ(f.GetStyle(), fmDownward);
  TmvExtFont g;
  g.SetStyle(fmUpward | fmDownward);
  EXPECT_EQ(g.GetStyle(), 0);
  g.SetWidth(5);
  g.SetStyle(fmCondensed);
  EXPECT_EQ(g.GetLogFont().lfWidth, 5);
  EXPECT_EQ(RoundToPowerOf2(65536), 65536u);
  EXPECT_EQ(RoundToPowerOf2(65537), 131072u);
  EXPECT_EQ(RoundToPowerOf2(0), 1u);
}

TEST(Glyphs, FlatteningAndTheSharedCache) {
  TzkGlyph g;
  g.MoveTo({0, 0});
  g.CurveTo({5, 0}, {10, 0});  // control point on the chord: one midpoint
  ASSERT_EQ(g.Contours.size(), 1u);
  EXPECT_EQ(g.Contours[0].size(), 3u);
  EXPECT_EQ(g.Contours[0][1].X, 5);

  TzkContainerOfTextGlyphs cache;
  TmvExtFont font;
  font.SetName("Arial");
  cache.AddTextGlyphsByFont(font);
  EXPECT_EQ(cache.IndexOf("Arial", 0), 0);
  // A name of any case opens the same face, and shares its cell.
  EXPECT_EQ(cache.IndexOf("arial", 0), 0);
  EXPECT_EQ(cache.IndexOf("Arial", fmBold), -1);
  EXPECT_EQ(cache.GetTextGlyph(5), nullptr);
  cache.Reference();
  cache.Release();
  EXPECT_EQ(cache.GetCount(), 0);
  cache.Release();
  EXPECT_EQ(cache.GetCount(), 0);
}

// Names no installed font has all get fontconfig's substitute: they share its one face and
// one glyph cell, so a drawing naming thousands of missing faces holds one of each; installed
// faces keep faces and cells of their own.
TEST(Glyphs, MissingFaceNamesShareOneFaceAndOneGlyphCell) {
  FT_FaceRec_* fallback = FindFontFace("NoSuchFace-0", false, false);
  if (!fallback) ORVEL_SKIP_OR_FAIL("no outline font is installed");
  TzkContainerOfTextGlyphs cache;
  TmvExtFont font;
  font.SetName("NoSuchFace-0");
  TzkTextGlyph* first = cache.AddTextGlyphsByFont(font);
  const struct {
    const char* name;
    bool shared;
  } cases[] = {{"NoSuchFace-1", true}, {"Missing Face Name", true}, {"NOSUCHFACE-0", true},
               {"IPAGothic", false}, {"DejaVu Sans Mono", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    font.SetName(c.name);
    FT_FaceRec_* face = FindFontFace(c.name, false, false);
    if (!c.shared && face == fallback) ORVEL_SKIP_OR_FAIL(std::string(c.name) + " is not installed");
    EXPECT_EQ(face == fallback, c.shared);
    EXPECT_EQ(cache.AddTextGlyphsByFont(font) == first, c.shared);
    EXPECT_EQ(cache.IndexOf(c.name, 0) == 0, c.shared);
  }
  for (int i = 0; i < 200; ++i) {
    font.SetName("Absent" + std::to_string(i));
    ASSERT_EQ(cache.AddTextGlyphsByFont(font), first) << i;
  }
  EXPECT_EQ(cache.GetCount(), 3);
}

TEST(Glyphs, AStringOfSpacesHasWidthButNoHeight) {
  TzkTextGlyph set;
  TmvExtFont font;
  set.Loaded("   ", font);
  const TFRect box = set.GetBox("   ", TFMatrix{});
  if (set.GetGlyph(' ', false)->Right == 0) ORVEL_SKIP_OR_FAIL("no outline font is installed");
  EXPECT_NEAR(box.Right - box.Left, 3 * set.GetGlyph(' ', false)->Right, 1e-3);
  EXPECT_EQ(box.Top, box.Bottom);
  EXPECT_GT(set.Koef, 0);
}

// A glyph's run index holds every point of its runs, and stops being used once the contours
// no longer fit it.
TEST(Glyphs, RunIndexCoversItsPointsAndGoesStaleWithThem) {
  TzkGlyph g;
  g.MoveTo({0, 0});
  g.CurveTo({500, 1200}, {1000, 0});
  g.CurveTo({1400, -900}, {300, -400});
  g.MoveTo({2000, 0});
  g.LineTo({2100, 50});
  g.AddFirstPoint();
  g.CalcBox();
  ASSERT_TRUE(g.RunsMatch());
  ASSERT_GT(g.Contours[0].size(), kGlyphRunLength * kGlyphRunLength);
  auto holds = [](const TzkPointRun& r, float x, float y) {
    return r.MinX <= x && x <= r.MaxX && r.MinY <= y && y <= r.MaxY;
  };
  for (std::size_t k = 0; k < g.Contours.size(); ++k) {
    const auto& c = g.Contours[k];
    for (std::size_t i = 0; i < c.size(); ++i) {
      std::size_t run = i;
      for (const auto& level : g.Runs[k].Levels) {
        run /= kGlyphRunLength;
        EXPECT_TRUE(holds(level[run], c[i].X, c[i].Y)) << k << " " << i;
      }
    }
  }
  g.Contours[0].push_back({5000, 5000});
  EXPECT_FALSE(g.RunsMatch());
  // Each contour is asked on its own: only the one changed has stale runs.
  EXPECT_FALSE(g.ContourRunsMatch(0));
  EXPECT_TRUE(g.ContourRunsMatch(1));
  g.Runs[1].Levels[1].push_back({});
  EXPECT_FALSE(g.ContourRunsMatch(1));
  g.ClearPoints();
  EXPECT_TRUE(g.Runs.empty());
}

}  // namespace code_page_font_test
}  // namespace orvel
