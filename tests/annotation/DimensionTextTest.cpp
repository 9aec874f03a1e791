// The value texts of dimensions: rounding and decimals under the false scale, trimming, the
// tie-break between two candidate coordinates and the centring of a linear dimension's text.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "annotation/DimensionText.h"
#include "document/Drawing.h"
#include "document/PlaneGeometry.h"
#include "platform/Encoding.h"

namespace orvel {
namespace dimension_text_test {

struct FormatCase {
  const char* name;
  double value;
  int precision;
  double falseScale;
  bool trim;
  const char* text;
};

const FormatCase kFormatCases[] = {
    {"halfRoundsUp", 2.5, 0, 1, true, "3"},
    {"negativeHalfRoundsAwayFromZero", -2.5, 0, 1, true, "-3"},
    {"justBelowHalfRoundsDown", 2.4999, 0, 1, true, "2"},
    {"smallNegativeRoundsToPlainZero", -0.4, 0, 1, true, "0"},
    {"falseScaleTrimmed", 12.5, 2, 2, true, "25"},
    {"falseScaleUntrimmed", 12.5, 2, 2, false, "25.00"},
    {"trimKeepsSignificantDecimals", 12.5, 2, 1, true, "12.5"},
    {"allZerosLoseThePoint", 0.0004, 3, 1, true, "0"},
    {"integerTextKeepsItsZeros", 120, 0, 1, true, "120"},
    {"fourDecimals", 1.23456, 4, 1, false, "1.2346"},
    {"noBlanksBeforeShortNumbers", 5, 1, 1, false, "5.0"},
    // Beyond 2^31 the rounding must not wrap or become undefined.
    {"beyondThirtyTwoBits", 3000000000.4, 0, 1, true, "3000000000"},
    {"beyondThirtyTwoBitsNegative", -5000000000.5, 0, 1, true, "-5000000001"},
    {"falseScaleBeyondThirtyTwoBits", 2e9, 0, 100, true, "200000000000"},
};

class FormatTable : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatTable, GivesTheText) {
  const FormatCase& c = GetParam();
  EXPECT_EQ(FormatDimensionValue(c.value, c.trim, {c.precision, c.falseScale}), c.text);
}

INSTANTIATE_TEST_SUITE_P(DimensionText, FormatTable, ::testing::ValuesIn(kFormatCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Texts longer than a drawing ever needs are still whole numbers, never cut or overrun.
TEST(DimensionText, HugeMagnitudesFormatWholeAtEveryPrecision) {
  for (int precision = 0; precision <= 4; ++precision) {
    const std::string text = FormatDimensionValue(1e300, false, {precision, 1});
    ASSERT_GT(text.size(), 300u) << precision;
    EXPECT_EQ(text.substr(0, 2), "10") << precision;
    EXPECT_EQ(text.find(' '), std::string::npos);
    const std::size_t point = text.find('.');
    EXPECT_EQ(point == std::string::npos ? 0 : text.size() - point - 1,
              static_cast<std::size_t>(precision));
  }
}

TEST(DimensionText, NearerValueTakesTheFirstOnATie) {
  EXPECT_EQ(NearerValue(25, 15, 20), 25);  // tie: the centre + radius side
  EXPECT_EQ(NearerValue(25, 15, 18), 15);
  EXPECT_EQ(NearerValue(25, 15, 24), 25);
}

class CentreText : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(d.Allocate());
    d.Reset();
  }
  // A horizontal dimension record with the text point p and measured points a and b.
  EntityGeometry Record(Point2 p, Point2 a, Point2 b, const char* text) {
    EntityGeometry g;
    g.SetF(0, static_cast<float>(p.x)), g.SetF(1, static_cast<float>(p.y));
    g.SetF(2, static_cast<float>(a.x)), g.SetF(3, static_cast<float>(a.y));
    g.SetF(4, static_cast<float>(b.x)), g.SetF(5, static_cast<float>(b.y));
    g.SetF(6, 0), g.SetF(7, 1);
    g.SetI(10, d.AddPoolString(text));
    return g;
  }
  Drawing d{DrawingLimits::FromMemory(100)};
};

TEST_F(CentreText, StartsTheTextHalfItsWidthBeforeTheMidpointOfTheFeet) {
  // "25" is 2 characters, 6.4 mm wide at scale 1: it starts 3.2 mm before x = 20.
  EntityGeometry g = Record({50, 30}, {0, 0}, {40, 10}, "25");
  CentreDimensionText(g, d);
  EXPECT_FLOAT_EQ(g.F(0), 16.8f);
  EXPECT_FLOAT_EQ(g.F(1), 30.0f);
}

TEST_F(CentreText, FeetRunningRightToLeftStillReadLeftToRight) {
  EntityGeometry g = Record({-5, 30}, {40, 0}, {0, 0}, "25");
  CentreDimensionText(g, d);
  EXPECT_FLOAT_EQ(g.F(0), 16.8f);
  EXPECT_FLOAT_EQ(g.F(1), 30.0f);
}

TEST_F(CentreText, WidthFollowsThePageScaleAndCountsDoubleByteCharactersOnce) {
  d.Page(0).dimensionScale = 2;
  EntityGeometry g = Record({0, 30}, {0, 0}, {40, 0}, Utf8ToCp932("φ25").c_str());
  CentreDimensionText(g, d);
  EXPECT_NEAR(g.F(0), 20 - 3 * 3.2 * 2 * 0.5, 1e-4);
}

}  // namespace dimension_text_test
}  // namespace orvel
