// The SHX shape interpreter (byte codes, arcs, scale, stack, subshapes, damaged definitions)
// and SHX text strokes and measures, on hand-made fonts and on the real fonts of the test data.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "../support/MissingTool.h"
#include "importtext/ShxFontList.h"
#include "importtext/ShxText.h"
#include "document/DocumentTolerance.h"

namespace orvel {
namespace shx_shape_test {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

void U16(Bytes& b, int v) {
  b.push_back(std::uint8_t(v));
  b.push_back(std::uint8_t(v >> 8));
}

struct Shape {
  int code;
  Bytes code_bytes;  // byte code after the name
};

// A shape font ("AutoCAD-86 shapes 1.0") with Above 6, Below 2 and the given shapes.
Bytes ShapeFont(const std::vector<Shape>& shapes, int above = 6) {
  const std::string sig = "AutoCAD-86 shapes 1.0\r\n\x1a";
  Bytes b(sig.begin(), sig.end());
  U16(b, 0);
  U16(b, 255);
  U16(b, int(shapes.size()) + 1);
  std::vector<Bytes> defs;
  defs.push_back({'T', 0, std::uint8_t(above), 2, 0});
  for (const Shape& s : shapes) {
    Bytes d{'S', 0};
    d.insert(d.end(), s.code_bytes.begin(), s.code_bytes.end());
    defs.push_back(d);
  }
  U16(b, 0);
  U16(b, int(defs[0].size()));
  for (std::size_t i = 0; i < shapes.size(); ++i) {
    U16(b, shapes[i].code);
    U16(b, int(defs[i + 1].size()));
  }
  for (const Bytes& d : defs) b.insert(b.end(), d.begin(), d.end());
  return b;
}

TzkSHXFont LoadedFont(const std::vector<Shape>& shapes) {
  TzkSHXFont f("memory");
  EXPECT_TRUE(f.LoadFromBytes(ShapeFont(shapes)));
  return f;
}

struct V {
  double x, y, bulge;
  int pen;
};

void ExpectVertices(const TzkSHXVertexList& got, const std::vector<V>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(got[i].X, want[i].x, 1e-9);
    EXPECT_NEAR(got[i].Y, want[i].y, 1e-9);
    EXPECT_NEAR(got[i].Bulge, want[i].bulge, 1e-9);
    EXPECT_EQ(got[i].PenDown, want[i].pen);
  }
}

struct ByteCase {
  const char* name;
  Bytes code;
  bool vertical;
  double startX, startY;  // pen before the shape
  std::vector<V> want;
  double endX, endY;
};

TEST(ShxShape, ByteCodesGiveTheirVertices) {
  const double c45 = std::cos(kPi / 4), t16 = std::tan(kPi / 16);
  const std::vector<ByteCase> cases = {
      {"pen down, vector up 3, pen up, vector left 2", {1, 0x34, 2, 0x28, 0}, false, 0, 0,
       {{0, 0, 0, 0}, {0, 3, 0, 1}, {-2, 3, 0, 0}}, -2, 3},
      {"divide by 2 halves a vector", {3, 2, 0x40, 0}, false, 0, 0, {{0, 0, 0, 0}, {2, 0, 0, 1}}, 2, 0},
      {"divide by 0 keeps the scale", {3, 0, 0x40, 0}, false, 0, 0, {{0, 0, 0, 0}, {4, 0, 0, 1}}, 4, 0},
      {"octant arc counter-clockwise", {10, 1, 0x11, 0}, false, c45, c45,
       {{c45, c45, 0, 0}, {0, 1, t16, 1}}, 0, 1},
      {"octant arc clockwise", {10, 1, 0x91, 0}, false, c45, c45,
       {{c45, c45, 0, 0}, {1, 0, -t16, 1}}, 1, 0},
      {"full circle returns to its start", {10, 2, 0x00, 0}, false, 0, 0,
       {{0, 0, 0, 0}, {-4, 0, -1, 1}, {0, 0, -1, 1}}, 0, 0},
      {"code 14 skips a move in horizontal text", {14, 8, 3, 4, 0}, false, 0, 0, {{0, 0, 0, 0}}, 0, 0},
      {"code 14 moves in vertical text", {14, 8, 3, 4, 0}, true, 0, 0,
       {{0, 0, 0, 0}, {3, 4, 0, 1}}, 3, 4},
      {"code 14 skips a whole bulge list", {14, 13, 1, 1, 0, 0, 0}, false, 0, 0, {{0, 0, 0, 0}}, 0, 0},
      {"fractional arc ending on an octant boundary", {11, 0, 0, 0, 1, 0x01, 0}, false, 1, 0,
       {{1, 0, 0, 0}, {c45, c45, std::tan(kPi / 16), 1}}, c45, c45},
      {"push, move, pop", {5, 0x20, 6, 0}, false, 0, 0,
       {{0, 0, 0, 0}, {2, 0, 0, 1}, {0, 0, 0, 0}}, 0, 0},
      {"bulge segment", {12, 4, 0, 127, 0}, false, 0, 0, {{0, 0, 0, 0}, {4, 0, 1, 1}}, 4, 0},
  };
  for (const ByteCase& c : cases) {
    SCOPED_TRACE(c.name);
    TzkSHXFont f = LoadedFont({{65, c.code}});
    TzkSHXVertexList list;
    double x = c.startX, y = c.startY, s = 1;
    ASSERT_TRUE(f.ProcessSymb(65, x, y, s, c.vertical, false, list));
    ExpectVertices(list, c.want);
    EXPECT_NEAR(x, c.endX, 1e-9);
    EXPECT_NEAR(y, c.endY, 1e-9);
  }
}

TEST(ShxShape, CachedStrokesArePlacedAtThePenWithTheScale) {
  TzkSHXFont f = LoadedFont({{65, {1, 0x34, 2, 0x28, 0}}});
  TzkSHXVertexList first, second;
  double x = 0, y = 0, s = 1;
  ASSERT_TRUE(f.ProcessSymb(65, x, y, s, false, false, first));
  x = 10, y = 1, s = 2;
  ASSERT_TRUE(f.ProcessSymb(65, x, y, s, false, false, second));
  ExpectVertices(second, {{10, 1, 0, 0}, {10, 7, 0, 1}, {6, 7, 0, 0}});
  EXPECT_DOUBLE_EQ(x, 6);
  EXPECT_DOUBLE_EQ(y, 7);
  // The definition bytes are not kept once the strokes are cached.
  EXPECT_TRUE(f.Shapes[std::size_t(f.FindSymbol(65, true))].Data.empty());
}

TEST(ShxShape, ExtentCoversDrawnStrokesAndArcsOnly) {
  TzkSHXFont f = LoadedFont({{65, {2, 0x44, 0}}, {66, {10, 1, 0x04, 0}}, {67, {1, 0x34, 0}}});
  TzkSHXVertexList l;
  double x = 0, y = 0, s = 1;
  ASSERT_TRUE(f.ProcessSymb(65, x, y, s, false, false, l));
  const TzkSHXShapeBuild& up = f.Shapes[std::size_t(f.FindSymbol(65, true))].Build(false);
  EXPECT_EQ(std::vector<double>({up.Left, up.Right, up.Bottom, up.Top}),
            std::vector<double>({0, 0, 0, 0}));
  x = y = 0;
  ASSERT_TRUE(f.ProcessSymb(66, x, y, s, false, false, l));  // half circle, centre (-1, 0)
  const TzkSHXShapeBuild& arc = f.Shapes[std::size_t(f.FindSymbol(66, true))].Build(false);
  EXPECT_NEAR(arc.Top, 1, 0.06);
  EXPECT_NEAR(arc.Left, -2, 1e-9);
  EXPECT_NEAR(arc.Right, 0, 1e-9);
}

// A shape keeps its end point and extent per orientation: code 14 moves only in vertical text,
// so a shape placed horizontally, vertically and horizontally again advances as horizontal
// text each time it is horizontal, whichever orientation was built first.
TEST(ShxShape, EachOrientationKeepsItsOwnEndAndExtent) {
  // 2 right drawn; vertical text also draws 3 right and 4 up.
  const Bytes code = {1, 0x20, 14, 8, 3, 4, 0};
  const struct {
    bool vertical;
    double endX, endY, right, top;
  } steps[] = {{false, 2, 0, 2, 0}, {true, 5, 4, 5, 4}, {false, 2, 0, 2, 0}, {true, 5, 4, 5, 4}};
  for (const bool verticalFirst : {false, true}) {
    SCOPED_TRACE(verticalFirst ? "vertical first" : "horizontal first");
    TzkSHXFont f = LoadedFont({{65, code}});
    for (std::size_t i = 0; i < std::size(steps); ++i) {
      const auto& st = steps[verticalFirst ? (i + 1) % std::size(steps) : i];
      SCOPED_TRACE(st.vertical ? "vertical" : "horizontal");
      TzkSHXVertexList l;
      double x = 0, y = 0, s = 1;
      ASSERT_TRUE(f.ProcessSymb(65, x, y, s, st.vertical, false, l));
      EXPECT_EQ(x, st.endX);
      EXPECT_EQ(y, st.endY);
      const TzkSHXShapeBuild& b = f.Shapes[std::size_t(f.FindSymbol(65, true))].Build(st.vertical);
      EXPECT_EQ(b.Right, st.right);
      EXPECT_EQ(b.Top, st.top);
    }
  }
}

// A damaged or hostile definition ends cleanly: bounded nesting, a bounded stack and operands
// cut off by the end of the definition.
TEST(ShxShape, DamagedDefinitionsEndCleanly) {
  struct Case {
    const char* name;
    std::vector<Shape> shapes;
    bool ok;
  };
  const std::vector<Case> cases = {
      {"shape calling itself", {{65, {1, 7, 65, 0}}}, false},
      {"two shapes calling each other", {{65, {7, 66, 0}}, {66, {7, 65, 0}}}, false},
      {"missing subshape", {{65, {7, 90, 0}}}, false},
      {"five pushes and six pops", {{65, {5, 5, 5, 5, 5, 6, 6, 6, 6, 6, 6, 0x10, 0}}}, true},
      {"vector list cut short", {{65, {9, 1}}}, true},
      {"arc cut short", {{65, {11, 1, 2}}}, true},
      {"scale cut short", {{65, {4}}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TzkSHXFont f = LoadedFont(c.shapes);
    TzkSHXVertexList l;
    double x = 0, y = 0, s = 1;
    EXPECT_EQ(f.ProcessSymb(65, x, y, s, false, false, l), c.ok);
    if (!c.ok) {
      EXPECT_TRUE(l.empty());
    }
  }
}

TEST(ShxShape, SubshapeAdvancesThePen) {
  TzkSHXFont f = LoadedFont({{65, {0x20, 0}}, {66, {7, 65, 7, 65, 0}}});
  TzkSHXVertexList l;
  double x = 0, y = 0, s = 1;
  ASSERT_TRUE(f.ProcessSymb(66, x, y, s, false, false, l));
  EXPECT_DOUBLE_EQ(x, 4);
  EXPECT_EQ(f.FindSymbol(0, true), -1);  // the information shape is never a character
}

TEST(ShxShape, UnderlineAndScaledPlacement) {
  TzkSHXFont f = LoadedFont({{65, {2, 0xA0, 0}}});
  TzkSHXVertexList l;
  double ex = 0, ey = 0;
  ASSERT_TRUE(f.GetSymbol(65, 0, 0, false, false, true, false, l, ex, ey));
  ASSERT_EQ(l.size(), 4u);
  EXPECT_DOUBLE_EQ(l[2].X, -1.5);
  EXPECT_DOUBLE_EQ(l[2].Y, -1.2);
  EXPECT_EQ(l[2].PenDown, 0);
  EXPECT_DOUBLE_EQ(l[3].X, 8.5);
  EXPECT_EQ(l[3].PenDown, 1);
  TzkSHXVertexList scaled;
  ASSERT_TRUE(f.GetScaledSymbol(65, 1, 1, 0.5, false, false, false, false, scaled, ex, ey));
  EXPECT_DOUBLE_EQ(ex, 6);
  EXPECT_DOUBLE_EQ(ey, 1);
  double keep = 99;
  EXPECT_FALSE(f.GetScaledSymbol(90, 1, 1, 0.5, false, false, false, false, scaled, keep, keep));
  EXPECT_EQ(keep, 99);
}

// A font list holding one hand-made font file as style "S".
class ShxTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("orvel_shx_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    // A: ink 1..3, advance 4. Space: advance 3, no ink. ?: advance 2.
    const Bytes font = ShapeFont({{'A', {2, 0x10, 1, 0x20, 2, 0x10, 0}},
                                  {' ', {2, 0x30, 0}},
                                  {'?', {1, 0x20, 0}},
                                  {'B', {1, 0x24, 0}}});
    std::FILE* out = std::fopen((dir_ / "T.SHX").c_str(), "wb");
    std::fwrite(font.data(), 1, font.size(), out);
    std::fclose(out);
    list_ = std::make_unique<TzkSHXFontList>(dir_.string(), "t.shx");
    list_->AddStyle("S", "t", "", false, false, false, 0, 1);
  }
  void TearDown() override { fs::remove_all(dir_); }
  TzkSHXTextBox Box(std::string_view text) {
    TzkSHXTextBox b;
    EXPECT_TRUE(GetSHXTextBox(*list_, "s", text, {}, false, b));
    return b;
  }
  fs::path dir_;
  std::unique_ptr<TzkSHXFontList> list_;
};

TEST_F(ShxTextTest, MeasuresFollowAdvancesAndSpaces) {
  struct Case {
    const char* text;
    double width, left, right;
  };
  const std::vector<Case> cases = {
      {"A", 4, 1, 0},         // one character: its advance, right stays 0
      {"AA", 7, 1, 7},        // advance of the first, ink end of the last
      {" A", 6, 0, 6},        // a leading space counts from 0
      {"A ", 7, 1, 7},        // a trailing space adds its full advance
      {"A A", 10, 1, 10},     // an inner space adds its advance
      {"AZ", 6, 1, 6},        // Z is missing: "?" stands in
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const TzkSHXTextBox b = Box(c.text);
    EXPECT_DOUBLE_EQ(b.Width, c.width);
    EXPECT_DOUBLE_EQ(b.Left, c.left);
    EXPECT_DOUBLE_EQ(b.Right, c.right);
    EXPECT_DOUBLE_EQ(b.Above, 6);
  }
  const TzkSHXTextBox under = Box("\x01" "A");
  EXPECT_DOUBLE_EQ(under.Bottom, -1.2);
}

TEST_F(ShxTextTest, ControlCharactersUnderlineOnlyBetweenThem) {
  TzkSHXVertexList l;
  TzkSHXTextMeasures m;
  ASSERT_TRUE(GetSHXText(*list_, "S", "\x01" "A\x02" "B", {}, l, m));
  int underlines = 0;
  for (const TzkSHXVertex& v : l)
    if (v.PenDown && std::fabs(v.Y + 1.2) < 1e-9) ++underlines;
  EXPECT_EQ(underlines, 1);
  EXPECT_DOUBLE_EQ(m.Right, 4);  // B has no advance
  EXPECT_DOUBLE_EQ(m.Bottom, -2);
  EXPECT_DOUBLE_EQ(m.Top, 6);
}

TEST_F(ShxTextTest, UnknownStyleOrFontLeavesTheOutputsAlone) {
  TzkSHXVertexList l;
  TzkSHXTextMeasures m;
  m.Right = 42;
  EXPECT_FALSE(GetSHXText(*list_, "NOSUCH", "A", {}, l, m));
  EXPECT_TRUE(l.empty());
  EXPECT_EQ(m.Right, 42);
  // A font found nowhere uses the default font and is registered under the requested name.
  ASSERT_TRUE(DrawSHXText(*list_, "missing.shx", "A", {}, false, false, l, m));
  EXPECT_FALSE(l.empty());
  bool registered = false;
  for (const auto& [key, font] : list_->Fonts) registered = registered || key == "MISSING.SHX";
  EXPECT_TRUE(registered);
  EXPECT_FALSE(IsUnicodeSHX(*list_, "t"));
}

const char* TestData() { return std::getenv("ORVEL_TESTDATA"); }

TEST(ShxRealFonts, EveryFontLoadsAndStrokes) {
  if (!TestData()) ORVEL_SKIP_OR_FAIL("ORVEL_TESTDATA (the shared test data folder) is not set");
  struct Case {
    const char* file;
    std::u16string text;
    bool unicode;
  };
  const std::vector<Case> cases = {
      {"ezdxf_iso3098.shx", u"Orvel 123", true},
      {"ezdxf_kst32b.shx", u"図面あア", true},
  };
  TzkSHXFontList list(TestData(), "ezdxf_iso3098.shx");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TzkSHXVertexList l;
    TzkSHXTextMeasures m;
    ASSERT_TRUE(DrawSHXText(list, c.file, {}, c.text, false, false, l, m));
    int drawn = 0;
    for (const TzkSHXVertex& v : l) drawn += v.PenDown;
    EXPECT_GT(drawn, int(c.text.size()) * 2);
    EXPECT_GT(m.Right, 0);
    EXPECT_EQ(IsUnicodeSHX(list, c.file), c.unicode);
    TzkSHXTextBox box;
    ASSERT_TRUE(DrawSHXTextBox(list, c.file, {}, c.text, false, box));
    EXPECT_GT(box.Width, 0);
    EXPECT_GT(box.Height, 0);
  }
  // The shape files hold shapes, not letters: each shape of them strokes.
  for (const char* file : {"acs_test_shape.shx", "ezdxf_ltypeshp.shx"}) {
    SCOPED_TRACE(file);
    TzkSHXFont f((fs::path(TestData()) / file).string());
    ASSERT_TRUE(f.Load());
    int stroked = 0;
    for (const TzkSHXRecord& r : std::vector<TzkSHXRecord>(f.Shapes)) {
      TzkSHXVertexList l;
      double x = 0, y = 0, s = 1;
      if (r.Code != 0 && f.ProcessSymb(r.Code, x, y, s, false, false, l)) ++stroked;
    }
    EXPECT_EQ(stroked, int(f.NumChars) - 1);
  }
}

// In the real fonts the end points differ per orientation for many shapes; each shape ends
// where it would in a fresh font whichever orientation the font built before, and a text's box
// is the same after the same text was drawn vertically.
TEST(ShxRealFonts, EndPointsAreKeptPerOrientation) {
  if (!TestData()) ORVEL_SKIP_OR_FAIL("ORVEL_TESTDATA (the shared test data folder) is not set");
  struct End {
    bool ok;
    double x, y;
    bool operator==(const End&) const = default;
  };
  const auto place = [](TzkSHXFont& f, std::uint16_t code, bool vertical) {
    TzkSHXVertexList l;
    double x = 0, y = 0, s = 1;
    const bool ok = f.ProcessSymb(code, x, y, s, vertical, false, l);
    return End{ok, ok ? x : 0, ok ? y : 0};
  };
  for (const char* file : {"ezdxf_iso3098.shx", "ezdxf_kst32b.shx", "ezdxf_ltypeshp.shx",
                           "acs_test_shape.shx"}) {
    SCOPED_TRACE(file);
    const std::string path = (fs::path(TestData()) / file).string();
    TzkSHXFont horizontalFirst(path), verticalFirst(path);
    ASSERT_TRUE(horizontalFirst.Load());
    ASSERT_TRUE(verticalFirst.Load());
    int differ = 0, placed = 0;
    // kst32b holds thousands of shapes: every 37th keeps the test quick.
    const std::size_t step = horizontalFirst.Shapes.size() > 1000 ? 37 : 1;
    for (std::size_t i = 0; i < horizontalFirst.Shapes.size(); i += step) {
      const std::uint16_t code = horizontalFirst.Shapes[i].Code;
      if (code == 0) continue;
      const End h1 = place(horizontalFirst, code, false), v1 = place(horizontalFirst, code, true);
      const End h2 = place(horizontalFirst, code, false);
      const End v2 = place(verticalFirst, code, true), h3 = place(verticalFirst, code, false);
      EXPECT_EQ(h2, h1) << "shape " << code;
      EXPECT_EQ(h3, h1) << "shape " << code;
      EXPECT_EQ(v2, v1) << "shape " << code;
      placed += h1.ok;
      differ += h1.ok && v1.ok && !(h1 == v1);
    }
    // The one shape of acs_test_shape.shx stands where a font keeps its information shape.
    EXPECT_EQ(placed > 0, horizontalFirst.NumChars > 1);
    if (std::string(file) == "ezdxf_iso3098.shx" || std::string(file) == "ezdxf_kst32b.shx") {
      EXPECT_GT(differ, placed / 2) << "the font's shapes end alike in both orientations";
    }
  }
  // A horizontal text drawn and measured after the same text was drawn vertically.
  TzkSHXFontList fresh(TestData(), "ezdxf_iso3098.shx"), used(TestData(), "ezdxf_iso3098.shx");
  const char* font = "ezdxf_iso3098.shx";
  TzkSHXVertexList vl;
  TzkSHXTextMeasures vm;
  ASSERT_TRUE(DrawSHXText(used, font, {}, u"Orvel 123", true, false, vl, vm));
  const auto horizontal = [&](TzkSHXFontList& list) {
    TzkSHXVertexList l;
    TzkSHXTextMeasures m;
    TzkSHXTextBox b;
    EXPECT_TRUE(DrawSHXText(list, font, {}, u"Orvel 123", false, false, l, m));
    EXPECT_TRUE(DrawSHXTextBox(list, font, {}, u"Orvel 123", false, b));
    return std::vector<double>{l.empty() ? 0 : l.back().X, m.Right, m.Top,
                               b.Left,  b.Right, b.Bottom, b.Top, b.Width};
  };
  EXPECT_EQ(horizontal(used), horizontal(fresh));
}

}  // namespace shx_shape_test
}  // namespace orvel
