// The value types and helpers every part of the imported-drawing model shares: the colour
// palette, locale-free number reading, text codes, the arbitrary-axis rule, boxes, matrices
// and line intersection.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <random>
#include <string>

#include "importmodel/DxfTables.h"
#include "importmodel/Extrusion.h"
#include "importtext/ImportGeometry.h"
#include "importtext/ModelText.h"

namespace orvel {
namespace geometry_test {

std::uint32_t Rgb(int r, int g, int b) { return std::uint32_t(r | (g << 8) | (b << 16)); }

TEST(AciPalette, FollowsThePaletteRuleAndItsFixedEntries) {
  struct Case {
    int index, r, g, b;
  } cases[] = {{0, 0, 0, 0},       {1, 255, 0, 0},     {7, 255, 255, 255}, {8, 128, 128, 128},
               {9, 192, 192, 192}, {10, 255, 0, 0},    {11, 255, 127, 127}, {20, 255, 63, 0},
               {21, 255, 159, 127}, {46, 127, 95, 0},  {170, 0, 0, 255},   {171, 127, 127, 255},
               {250, 51, 51, 51},  {255, 255, 255, 255}};
  for (const Case& c : cases)
    EXPECT_EQ(arrDXFtoRGBColors[std::size_t(c.index)], Rgb(c.r, c.g, c.b)) << "ACI " << c.index;
}

TEST(ModelText, ConvToFloatDefReadsTheLeadingNumberWithAPoint) {
  struct Case {
    const char* text;
    double expected;
  } cases[] = {{"1,5", 1},     {"12.5mm", 12.5}, {"1.5E3", 1500}, {"abc", -7}, {"", -7},
               {"-0.25", -0.25}, {"+3", 3},      {" 4.5", 4.5},   {"1e", 1},   {".5", 0.5},
               {"0", 0},       {"1e999", -7}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(ConvToFloatDef(c.text, -7), c.expected) << c.text;
}

// What a plain decimal reads as: the library's correctly rounded reading of the whole text.
bool LibraryPlainDecimal(std::string_view s, double& v) {
  if (s.empty() || !(std::isdigit(static_cast<unsigned char>(s[0])) || s[0] == '-' || s[0] == '.'))
    return false;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
  return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(v);
}

// Bit for bit the library's double, for texts at the edges of the short reading (signs, lone
// points, 2^53 and past it, many decimals) and random decimals of every length.
TEST(ModelText, PlainDecimalsReadAsTheLibraryReadsThem) {
  std::vector<std::string> texts = {"0",  "-0", "0.", ".5", "-.5", ".", "-", "", "+1", "1e5", " 1",
                                    "1 ", "9007199254740992", "9007199254740993", "9007199254740995",
                                    "18014398509481986", "18014398509481990", "9999999999999999999",
                                    ".9516237000573218308", ".4990625016349084231",  // just past a half
                                    "900719925474099.3", "0.1", "0.30000000000000004",
                                    "1234567890123456789", "12345678901234567890",
                                    "0.0000000000000000000123", "-nan", "-inf", "1.5.2"};
  std::mt19937_64 random(53);
  for (int i = 0; i < 50000; ++i) {
    std::string t = random() % 3 == 0 ? "-" : "";
    const int whole = int(random() % 10), fraction = int(random() % 20);
    for (int k = 0; k < whole; ++k) t += char('0' + random() % 10);
    if (random() % 4 != 0) t += '.';
    for (int k = 0; k < fraction; ++k) t += char('0' + random() % 10);
    texts.push_back(t);
  }
  for (const std::string& t : texts) {
    double ours = -7, theirs = -7;
    const bool read = ReadPlainDecimal(t, ours);
    ASSERT_EQ(read, LibraryPlainDecimal(t, theirs)) << t;
    if (read) {
      ASSERT_EQ(std::bit_cast<std::uint64_t>(ours), std::bit_cast<std::uint64_t>(theirs)) << t;
    }
  }
}

TEST(ModelText, FindNoCaseFromAPosition) {
  struct Case {
    std::string_view text, sub;
    std::size_t from, expected;
  } cases[] = {{"ab\\u+0041", "\\U+", 0, 2},   {"ab\\u+0041", "\\U+", 3, std::string_view::npos},
               {"\\x\\U+", "\\U+", 0, 2},     {"ab\\U", "\\U+", 0, std::string_view::npos},
               {"x%%d", "%%", 0, 1},            {"%%", "%%", 1, std::string_view::npos},
               {"aBcAbC", "abc", 1, 3},         {"abc", "abc", 9, std::string_view::npos},
               {"a", "ab", 0, std::string_view::npos}, {"xyz", "", 0, std::string_view::npos}};
  for (const Case& c : cases) EXPECT_EQ(FindNoCase(c.text, c.sub, c.from), c.expected) << c.text << " " << c.sub;
}

TEST(ModelText, HexHandlesAndIndexLookups) {
  EXPECT_EQ(StringHexToIntDef("1F", -1), 0x1F);
  EXPECT_EQ(StringHexToIntDef("FFFFFFFF", 0), -1);
  EXPECT_EQ(StringHexToIntDef("123456789", -1), -1);  // more than 32 bits
  EXPECT_EQ(StringHexToIntDef("1G", -1), -1);
  const std::string_view names[] = {"LINE", "ARC"};
  EXPECT_EQ(StrIndex("ARC", names, 1), 1);
  EXPECT_EQ(StrIndex("arc", names, 1), 2);  // exact comparison
}

TEST(ModelText, ReplaceTextCodesInOrder) {
  struct Case {
    const char* in;
    std::string out;
  } cases[] = {{"%%uA%%uB", "\x01" "A\x02" "B"},
               {"%%U1%%u2%%U3", "\x01" "1\x02" "2\x01" "3"},
               {"10%%D", "10\xB0"},
               {"%%p0.1", "\xB1" "0.1"},
               {"%%c10", "\\U+2205" "10"},
               {"%%oX%%O", "\x03X\x04"},
               {"n", "\\U+2205"},
               {"N", "N"}};
  for (const Case& c : cases) EXPECT_EQ(ReplaceTextCodes(c.in), c.out) << c.in;
}

TEST(ModelText, ReadSourceLineTakesCrLfAndCrLfAsOneLineEnd) {
  for (const char* text : {"a\nb\n", "a\rb\r", "a\r\nb\r\n", "a\nb"}) {
    const std::string s = text;
    const char* cursor = s.data();
    const char* end = s.data() + s.size();
    EXPECT_EQ(ReadSourceLine(cursor, end), "a");
    EXPECT_EQ(ReadSourceLine(cursor, end), "b");
    EXPECT_EQ(ReadSourceLine(cursor, end), "");
    EXPECT_EQ(cursor, end);
  }
}

// Lines of every length up to past two blocks of sixteen bytes, with each kind of line end,
// and a line cut by the end of the text before its line end.
TEST(ModelText, ReadSourceLineFindsTheLineEndAtAnyDistance) {
  for (const char* ending : {"\n", "\r", "\r\n"})
    for (std::size_t n = 0; n <= 40; ++n) {
      SCOPED_TRACE(n);
      std::string line;
      for (std::size_t i = 0; i < n; ++i) line += char('a' + i % 26);
      const std::string s = line + ending + "next" + ending;
      const char* cursor = s.data();
      const char* end = s.data() + s.size();
      EXPECT_EQ(ReadSourceLine(cursor, end), line);
      EXPECT_EQ(ReadSourceLine(cursor, end), "next");
      EXPECT_EQ(cursor, end);
      const char* cut = s.data();
      EXPECT_EQ(ReadSourceLine(cut, s.data() + n / 2), line.substr(0, n / 2));
      EXPECT_EQ(cut, s.data() + n / 2);
    }
}

TEST(ModelText, StrToIntDefReadsAWholeDecimal) {
  struct Case {
    const char* text;
    std::int32_t expected;
  } cases[] = {{"0", 0},           {"10", 10},          {"-5", -5},        {"+7", 7},
               {"007", 7},         {"-0", 0},           {"999999999", 999999999},
               {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1},
               {"2147483648", -9}, {"12a", -9},         {"-", -9},         {"", -9},
               {"+-3", -3},        {" 1", -9},          {"1 ", -9},        {"1234567890123", -9}};
  for (const Case& c : cases) EXPECT_EQ(StrToIntDef(c.text, -9), c.expected) << c.text;
}

TEST(Extrusion, ArbitraryAxesOfTheZAxisAndItsReverse) {
  TFPoint ax, ay, az;
  DoNewAutoCADAxes({0, 0, 1}, ax, ay, az);
  EXPECT_NEAR(ax.X, 1, 1e-12);
  EXPECT_NEAR(ay.Y, 1, 1e-12);
  DoNewAutoCADAxes({0, 0, -1}, ax, ay, az);
  EXPECT_NEAR(ax.X, -1, 1e-12);
  EXPECT_NEAR(ay.Y, 1, 1e-12);
  // Into the system and back again.
  TFPoint p{3, -2, 5};
  const TFPoint n = Ort({1, 2, 3});
  DoPreExtrusion(p, n);
  DoExtrusion(p, n);
  EXPECT_NEAR(p.X, 3, 1e-9);
  EXPECT_NEAR(p.Y, -2, 1e-9);
  EXPECT_NEAR(p.Z, 5, 1e-9);
}

TEST(Boxes, EmptyBoxGrowsToItsPointAndIgnoresEmptyUnions) {
  TFRect r = BadRect();
  EXPECT_TRUE(IsBadRect(r));
  ExpandFRect(r, {2, 3, 4});
  EXPECT_FALSE(IsBadRect(r));
  EXPECT_EQ(r.Left, 2);
  EXPECT_EQ(r.Right, 2);
  EXPECT_EQ(r.Top, 3);
  EXPECT_EQ(r.Bottom, 3);
  const TFRect before = r;
  UnionFRect(r, BadRect());
  EXPECT_EQ(r.Left, before.Left);
  EXPECT_EQ(r.Top, before.Top);
}

TEST(Matrices, CompositionMapsByTheFirstMatrixFirst) {
  // Block base (1,1,0), insertion at (10,0,0), scale 2, rotation 90°.
  TFMatrix m = StdMat(cnstFPointSingle, {-1, -1, 0});
  m = MatXMat(m, StdMat({2, 2, 1}, cnstFPointZero));
  m = MatXMat(m, MatFromExtr({0, 0, 1}, 90));
  m = MatXMat(m, StdMat(cnstFPointSingle, {10, 0, 0}));
  const TFPoint p = PtXMat({2, 1, 0}, m);
  EXPECT_NEAR(p.X, 10, 1e-12);
  EXPECT_NEAR(p.Y, 2, 1e-12);
  EXPECT_TRUE(IsRotated(m));
  EXPECT_FALSE(IsRotated(StdMat({2, 3, 1}, {5, 5, 0})));
}

// Products and mapped points are each entry's sum in its written order, bit for bit.
TEST(Matrices, ProductsAndPointsAreTheSumsInTheirOrder) {
  std::mt19937_64 random(59);
  std::uniform_real_distribution<double> entry(-1e3, 1e3);
  auto same = [](double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); };
  for (int m = 0; m < 2000; ++m) {
    TFMatrix a, b;
    for (TFMatrix* t : {&a, &b})
      for (auto& row : t->M)
        for (double& v : row) v = m % 7 == 0 ? -0.0 : entry(random) / std::exp2(double(random() % 60));
    const TFMatrix r = MatXMat(a, b);
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 3; ++j)
        ASSERT_TRUE(same(r.M[i][j], a.M[i][0] * b.M[0][j] + a.M[i][1] * b.M[1][j] + a.M[i][2] * b.M[2][j] +
                                        (i == 3 ? b.M[3][j] : 0.0)))
            << m << " " << i << " " << j;
    const TFPoint p{a.M[0][0], a.M[1][1], a.M[2][2]}, q = PtXMat(p, b);
    const double mapped[] = {q.X, q.Y, q.Z};
    for (int j = 0; j < 3; ++j)
      ASSERT_TRUE(same(mapped[j], p.X * b.M[0][j] + p.Y * b.M[1][j] + p.Z * b.M[2][j] + b.M[3][j])) << m << " " << j;
  }
}

// A mapped box is the box of its eight mapped corners, bit for bit, flat or not (a height of
// -0 beside one of +0 is not flat).
TEST(Matrices, MappedBoxesAreTheBoxesOfTheirEightCorners) {
  const TFRect boxes[] = {{-1, 2, 0, 3, -4, 0},    {0.5, 7, 5, 2.5, 1, 5},
                          {1, 1, -0.0, 2, 0, 0.0}, {-3, 3, 1, 3, -3, 4}};
  std::mt19937_64 random(58);
  std::uniform_real_distribution<double> entry(-3, 3);
  for (int m = 0; m < 200; ++m) {
    TFMatrix matrix;
    for (auto& row : matrix.M)
      for (double& v : row) v = entry(random);
    for (const TFRect& box : boxes) {
      TFRect expected = cnstBadRect;
      for (double x : {box.Left, box.Right})
        for (double y : {box.Top, box.Bottom})
          for (double z : {box.Z1, box.Z2}) ExpandFRect(expected, PtXMat({x, y, z}, matrix));
      TFRect mapped = box;
      TransRectCorners(mapped, matrix);
      const double ours[] = {mapped.Left, mapped.Top, mapped.Z1, mapped.Right, mapped.Bottom, mapped.Z2};
      const double theirs[] = {expected.Left, expected.Top, expected.Z1, expected.Right, expected.Bottom, expected.Z2};
      for (int k = 0; k < 6; ++k)
        ASSERT_EQ(std::bit_cast<std::uint64_t>(ours[k]), std::bit_cast<std::uint64_t>(theirs[k])) << m << " " << k;
    }
  }
}

TEST(Planar, IntersectionOfParallelAndCoincidentLines) {
  TIntersectionMode mode;
  GetIntersectingPoint({{1, 0, 0}, {1, 5, 0}}, {{1, 2, 0}, {1, 9, 0}}, mode);
  EXPECT_EQ(mode, imLine);
  GetIntersectingPoint({{1, 0, 0}, {1, 5, 0}}, {{2, 2, 0}, {2, 9, 0}}, mode);
  EXPECT_EQ(mode, imNone);
  const TFPoint p = GetIntersectingPoint({{0, 0, 0}, {2, 2, 0}}, {{0, 2, 0}, {2, 0, 0}}, mode);
  EXPECT_EQ(mode, imPoint);
  EXPECT_NEAR(p.X, 1, 1e-12);
  EXPECT_NEAR(p.Y, 1, 1e-12);
}

TEST(Planar, ClassifyPointAgainstASegment) {
  const TFPoint a{0, 0, 0}, b{2, 0, 0};
  struct Case {
    TFPoint p;
    int expected;
  } cases[] = {{{1, 1, 0}, 0}, {{1, -1, 0}, 1}, {{3, 0, 0}, 2}, {{-1, 0, 0}, 3},
               {{1, 0, 0}, 4}, {{0, 0, 0}, 5},  {{2, 0, 0}, 6}};
  for (const Case& c : cases) EXPECT_EQ(ClassifyPoint(c.p, a, b), c.expected) << c.p.X << "," << c.p.Y;
}

TEST(Numbers, BSwapTurnsADxfTrueColourIntoAWindowsColour) {
  EXPECT_EQ(BSwap(0x00123456u << 8), 0x00563412u);
  EXPECT_DOUBLE_EQ(Proportional(0, 5, 7, false), 7);
  EXPECT_DOUBLE_EQ(Proportional(2, 4, 8, true), 16);
  EXPECT_DOUBLE_EQ(RoundHalfEven(2.5), 2);
  EXPECT_DOUBLE_EQ(RoundHalfEven(3.5), 4);
}

}  // namespace geometry_test
}  // namespace orvel
