// SHX font files (their kinds, indexes and the font list of a drawing) and the
// device-independent bitmap (rows, rotation, sharing, raster operations, BMP files).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../support/MissingTool.h"
#include "importtext/ModelText.h"
#include "importtext/ShxFontList.h"
#include "importtext/ZkBitmap.h"

namespace orvel {
namespace shx_bitmap_test {

namespace fs = std::filesystem;

std::vector<std::uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }
void U16(std::vector<std::uint8_t>& b, int v) {
  b.push_back(std::uint8_t(v));
  b.push_back(std::uint8_t(v >> 8));
}
void U32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  U16(b, int(v & 0xFFFF));
  U16(b, int(v >> 16));
}

// A shape font with the information shape and shapes 65 and 66.
std::vector<std::uint8_t> ShapeFont() {
  auto b = Bytes("AutoCAD-86 shapes 1.0\r\n\x1a");
  U16(b, 0);
  U16(b, 66);
  U16(b, 3);
  const std::string info = std::string("TEST") + '\0' + "\x0A\x02\x00";
  const std::string a = std::string("A") + '\0' + "\x01\x00";
  const std::string c = std::string("B") + '\0' + "\x02\x00";
  for (auto [code, def] : {std::pair{0, &info}, std::pair{65, &a}, std::pair{66, &c}}) {
    U16(b, code);
    U16(b, int(def->size()));
  }
  for (const std::string* def : {&info, &a, &c}) b.insert(b.end(), def->begin(), def->end());
  return b;
}

// A big font whose first index entry's definition starts right after the index: one entry,
// or two entries plus an empty slot when Slots is set.
std::vector<std::uint8_t> BigFont(bool slots) {
  auto b = Bytes("AutoCAD-86 bigfont 1.0\r\n\x1a");
  const int entries = slots ? 3 : 1;
  U16(b, 0);  // not read
  U16(b, entries);
  U16(b, 1);     // one escape range
  U16(b, 0x81);
  U16(b, 0x9F);
  const std::uint32_t indexEnd = std::uint32_t(b.size() + 8 * entries);
  const std::string info = std::string("BIG") + '\0' + "\x08\x02\x00";
  U16(b, 0);
  U16(b, int(info.size()));
  U32(b, indexEnd);
  if (slots) {
    U16(b, 0);  // an empty slot
    U16(b, 0);
    U32(b, 0);
    U16(b, 0x8140);
    U16(b, 2);
    U32(b, indexEnd + std::uint32_t(info.size()));
  }
  b.insert(b.end(), info.begin(), info.end());
  b.push_back(0);
  b.push_back(0);
  return b;
}

TEST(ShxFont, ShapeFontIndexAndCodeTable) {
  TzkSHXFont f("mem");
  ASSERT_TRUE(f.LoadFromBytes(ShapeFont()));
  EXPECT_EQ(f.Kind, tkNormSHX);
  EXPECT_EQ(f.GetNumChars(), 3);
  EXPECT_EQ(f.GetAbove(), 10);
  EXPECT_EQ(f.GetBelow(), 2);
  EXPECT_EQ(f.FindSymbol(0, true), -1);
  EXPECT_EQ(f.FindSymbol(65, true), 1);
  EXPECT_EQ(f.FindSymbol(66, true), 2);
  EXPECT_EQ(f.FindSymbol(67, true), -1);
  EXPECT_EQ(f.Shapes[2].Offset, f.Shapes[1].Offset + f.Shapes[1].Size);
  auto v11 = ShapeFont();
  v11[20] = '1';  // "AutoCAD-86 shapes 1.1"
  TzkSHXFont f11("mem");
  ASSERT_TRUE(f11.LoadFromBytes(v11));
  EXPECT_EQ(f11.Kind, tkNormSHX);
  TzkSHXFont none("mem");
  EXPECT_FALSE(none.LoadFromBytes(Bytes("not a font at all")));
  auto cut = ShapeFont();
  cut.resize(34);  // the index longer than the file
  TzkSHXFont truncated("mem");
  EXPECT_TRUE(truncated.LoadFromBytes(cut));
  EXPECT_EQ(truncated.GetNumChars(), 1);
}

TEST(ShxFont, BigFontIndexEndsAtTheFirstDefinition) {
  TzkSHXFont one("mem");
  ASSERT_TRUE(one.LoadFromBytes(BigFont(false)));
  EXPECT_EQ(one.Kind, tkBigSHX);
  EXPECT_EQ(one.GetNumChars(), 1);
  EXPECT_EQ(one.GetAbove(), 8);
  TzkSHXFont slots("mem");
  ASSERT_TRUE(slots.LoadFromBytes(BigFont(true)));
  EXPECT_EQ(slots.GetNumChars(), 2);  // the empty slot is not a shape
  EXPECT_GE(slots.FindSymbol(0x8140, false), 0);
  EXPECT_EQ(slots.FindSymbol(0, false), -1);
  EXPECT_TRUE(slots.BigFontInRange(0x81));
  EXPECT_FALSE(slots.BigFontInRange(0xA0));
}

TEST(ShxFont, RealFontFilesOfEachKind) {
  const char* dir = std::getenv("ORVEL_TESTDATA");
  if (!dir) ORVEL_SKIP_OR_FAIL("ORVEL_TESTDATA (the shared test data folder) is not set");
  struct Case {
    const char* file;
    TzkSHXKinds kind;
  } cases[] = {{"acs_test_shape.shx", tkNormSHX},
               {"ezdxf_ltypeshp.shx", tkNormSHX},
               {"ezdxf_iso3098.shx", tkUnicodeSHX},
               {"ezdxf_kst32b.shx", tkUnicodeSHX}};
  for (const Case& c : cases) {
    TzkSHXFont f(std::string(dir) + "/" + c.file);
    ASSERT_TRUE(f.Load()) << c.file;
    EXPECT_EQ(f.Kind, c.kind) << c.file;
    EXPECT_GT(f.GetNumChars(), 0) << c.file;
    EXPECT_EQ(f.FindSymbol(0, c.kind == tkNormSHX), -1) << c.file;
  }
  TzkSHXFont uni(std::string(dir) + "/ezdxf_iso3098.shx");
  ASSERT_TRUE(uni.Load());
  EXPECT_GE(uni.FindSymbol('A', false), 0);
}

TEST(ShxFontList, SearchPathStylesAndFontsRegisteredOnce) {
  const fs::path dir = fs::temp_directory_path() / ("orvel_shx_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  {
    const auto font = ShapeFont();
    std::ofstream(dir / "Simplex.shx", std::ios::binary)
        .write(reinterpret_cast<const char*>(font.data()), std::streamsize(font.size()));
  }
  const std::string d = dir.string();
  TzkSHXFontList list("/no/such/folder;" + d + ";" + d + "/;", "simplex.shx");
  ASSERT_EQ(list.SearchPath.size(), 1u);
  EXPECT_EQ(list.SearchPath[0], d + "/");
  EXPECT_EQ(list.DefaultFont, "SIMPLEX.SHX");
  EXPECT_EQ(list.DefaultFontPath, (dir / "Simplex.shx").string());
  list.AddStyle("Standard", "simplex", "", false, false, false, 0, 1);
  list.AddStyle("Other", "SIMPLEX", "", false, false, false, 0, 1);
  list.AddStyle("Third", "simplex.shx", "", false, false, false, 0, 1);
  ASSERT_EQ(list.Styles.size(), 3u);
  EXPECT_EQ(list.Styles[0].second->Name, "STANDARD");
  EXPECT_EQ(list.Fonts.size(), 2u);  // "simplex" and "simplex.shx" are different keys
  EXPECT_TRUE(list.Fonts[0].second->GetLoaded());
  EXPECT_EQ(list.Styles[1].second->FontIndex, 0);
  list.AddStyle("Missing", "nowhere.shx", "", false, false, false, 0, 1);
  EXPECT_EQ(list.Styles.back().second->FontPath, list.DefaultFontPath);
  fs::remove_all(dir);
}

// A style's font is the first font of its name in the list, the name compared in any letter
// case, whether a style or the texts' drawing (which lists fonts of its own) put it there; a
// name met for the first time appends its font.
TEST(FontList, AStyleTakesTheFirstListedFontOfItsNameInAnyCase) {
  TzkSHXFontList list("", "");
  auto style = [&](const char* font, const char* big) {
    list.AddStyle("S", font, big, false, false, false, 0, 1);
    const TzkTextStyle& s = *list.Styles.back().second;
    return std::pair(s.FontIndex, s.BigFontIndex);
  };
  EXPECT_EQ(style("a.shx", ""), std::pair(0, -1));
  EXPECT_EQ(style("b.shx", "big.shx"), std::pair(1, 2));
  // As the texts' drawing lists them: by path, by upper-case file name, a name twice.
  list.Fonts.emplace_back("C.SHX", std::make_unique<TzkSHXFont>(""));
  list.Fonts.emplace_back("c.shx", std::make_unique<TzkSHXFont>(""));
  const struct {
    const char *font, *big;
    std::pair<int, int> indices;
  } cases[] = {{"A.SHX", "c.SHX", {0, 3}},
               {"d.shx", "B.shx", {5, 1}},
               {"D.SHX", "BIG.shx", {5, 2}},
               {"c.shx", "e", {3, 6}},
               {"E", "a.shx", {6, 0}}};
  for (const auto& c : cases) EXPECT_EQ(style(c.font, c.big), c.indices) << c.font << " " << c.big;
  std::vector<std::string> names;
  for (const auto& [name, font] : list.Fonts) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"a.shx", "b.shx", "big.shx", "C.SHX", "c.shx", "d.shx", "e"}));
}

// Looking a font or a style up by name gives the entry a scan of the list gives: the first one
// whose name matches in any ASCII letter case, including entries appended to the lists directly
// after a lookup; an index that kept a later duplicate or missed appended entries would differ.
TEST(FontList, FontAndStyleLookupsGiveTheFirstEntryAScanFinds) {
  TzkSHXFontList list("", "");
  auto scan = [](const auto& entries, std::string_view name) {
    for (std::size_t i = 0; i < entries.size(); ++i)
      if (SameText(entries[i].first, name)) return int(i);
    return -1;
  };
  auto addFont = [&](const char* name) {
    list.Fonts.emplace_back(name, std::make_unique<TzkSHXFont>(""));
  };
  auto addStyle = [&](const char* name) {
    list.Styles.emplace_back(name, std::make_unique<TzkTextStyle>());
  };
  const char* names[] = {"a.shx", "A.SHX", "b", "B", "\x82" "a", "\x82" "A", "c.shx", "none", ""};
  auto checkAll = [&](const char* when) {
    for (const char* n : names) {
      EXPECT_EQ(list.FindFont(n), scan(list.Fonts, n)) << when << " font " << n;
      EXPECT_EQ(list.FindStyle(n), scan(list.Styles, n)) << when << " style " << n;
    }
  };
  list.AddStyle("b", "a.shx", "", false, false, false, 0, 1);
  list.AddStyle("B", "A.SHX", "B", false, false, false, 0, 1);
  addFont("\x82" "A");
  addStyle("\x82" "a");
  checkAll("listed");
  // Entries appended after a lookup, one of a name already there and one new.
  addFont("b");
  addFont("c.shx");
  addStyle("B");
  addStyle("C.SHX");
  checkAll("appended");
  EXPECT_EQ(list.FindFont("C.shx"), int(list.Fonts.size()) - 1);
  EXPECT_EQ(list.FindStyle("c.shx"), int(list.Styles.size()) - 1);
  // A list emptied and filled again is indexed anew.
  list.Styles.clear();
  addStyle("c.shx");
  checkAll("refilled");
  EXPECT_EQ(list.FindStyle("C.SHX"), 0);
}

TEST(Bitmap, RowSizeAndQuarterTurns) {
  TzkBitmap b;
  b.PixelFormat = pf24bit;
  b.Width = 3;
  b.Height = 2;
  b.Update();
  EXPECT_EQ(b.RowSize(), 12);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) b.GetScanLine(y)[3 * x] = std::uint8_t(10 * y + x);
  TzkBitmap turned;
  turned.Assign(b);
  turned.Rotate(90);
  EXPECT_EQ(turned.GetWidth(), 2);
  EXPECT_EQ(turned.GetHeight(), 3);
  EXPECT_EQ(turned.RowSize(), 8);
  // The top row holds the old right column from top to bottom.
  EXPECT_EQ(turned.GetScanLine(0)[0], 2);
  EXPECT_EQ(turned.GetScanLine(0)[3], 12);
  EXPECT_EQ(b.GetScanLine(0)[3], 1);  // the source is untouched
  TzkBitmap same;
  same.Assign(b);
  same.Rotate(45);
  same.Rotate(360);
  EXPECT_EQ(same.GetWidth(), 3);
  TzkBitmap minus, plus;
  minus.Assign(b);
  plus.Assign(b);
  minus.Rotate(-90);
  plus.Rotate(270);
  EXPECT_EQ(minus.Image->Bits, plus.Image->Bits);
}

TEST(Bitmap, OneBitRowsReverseOnAHalfTurn) {
  TzkBitmap b;
  b.PixelFormat = pf1bit;
  b.Width = 9;
  b.Height = 1;
  b.Update();
  b.GetScanLine(0)[1] = 0x80;  // the ninth pixel
  b.Rotate(180);
  EXPECT_EQ(b.GetScanLine(0)[0], 0x80);
  EXPECT_EQ(b.GetScanLine(0)[1], 0);
}

TEST(Bitmap, SharingEndsWhenOneCopyChangesSize) {
  TzkBitmap a, b;
  a.PixelFormat = pf8bit;
  a.Width = a.Height = 4;
  a.Update();
  b.Assign(a);
  EXPECT_EQ(a.Image, b.Image);
  b.SetWidth(5);
  EXPECT_NE(a.Image, b.Image);
  EXPECT_EQ(a.GetWidth(), 4);
}

TEST(Bitmap, RasterOperationCodes) {
  TzkBitmap b;
  b.SetROP(0x66);
  EXPECT_EQ(b.ROP, 0x00660046u);
  EXPECT_EQ(b.GetROP(), 0x66);
  b.SetROP(0xCC);
  EXPECT_EQ(b.ROP, kSrcCopy);
  EXPECT_THROW(b.LoadFromClipboardFormat(), std::runtime_error);
}

TEST(Bitmap, BmpFilesRoundTripAndBottomUpFilesReadTopDown) {
  // A hand-made 2 × 2, 24-bit, bottom-up BMP.
  std::vector<std::uint8_t> f = Bytes("BM");
  U32(f, 54 + 16);
  U32(f, 0);
  U32(f, 54);
  U32(f, 40);
  U32(f, 2);
  U32(f, 2);
  U16(f, 1);
  U16(f, 24);
  for (int i = 0; i < 6; ++i) U32(f, 0);
  const std::uint8_t bottom[8] = {1, 1, 1, 2, 2, 2, 0, 0}, top[8] = {3, 3, 3, 4, 4, 4, 0, 0};
  f.insert(f.end(), bottom, bottom + 8);
  f.insert(f.end(), top, top + 8);
  TzkBitmap b;
  ASSERT_TRUE(b.LoadFromStream(f));
  EXPECT_EQ(b.PixelFormat, pf24bit);
  EXPECT_EQ(b.GetScanLine(0)[0], 3);  // rows are top-down
  const std::vector<std::uint8_t> saved = b.SaveToStream();
  ASSERT_EQ(saved.size(), 54u + 16u);
  EXPECT_EQ(std::int32_t(saved[22] | saved[23] << 8 | saved[24] << 16 | saved[25] << 24), -2);
  TzkBitmap again;
  ASSERT_TRUE(again.LoadFromStream(saved));
  EXPECT_EQ(again.Image->Bits, b.Image->Bits);
  f.resize(60);  // rows missing
  TzkBitmap damaged;
  EXPECT_FALSE(damaged.LoadFromStream(f));
  EXPECT_TRUE(damaged.GetEmpty());
}

}  // namespace shx_bitmap_test
}  // namespace orvel
