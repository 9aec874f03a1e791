// The text of NC numbers and the tool-path journal's record layout.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "cam/NcNumber.h"
#include "cam/ToolPathJournal.h"
#include "platform/ByteOrder.h"

namespace orvel {
namespace nc_number_test {

// One row of the table below: a value, the two format settings, and the exact text they must give.
struct NumberCase {
  bool decimalPoint;
  // With a decimal point this caps the decimals, and trailing zeros go until one decimal is left;
  // 0 gives three decimals, so 1.23456 becomes 1.235. Without a point the text counts thousandths
  // whatever the setting, which only rounds first: 1.236 at 2 digits is 1.24, written 1240.
  int digits;
  double value;
  const char* text;
};

TEST(NcNumber, FormatsDecimalAndIntegerForms) {
  // The small negative values check that the sign follows the rounded result: -0.0004 rounds to a
  // plain 0, while -0.0006 rounds to -0.001 and keeps its minus.
  const NumberCase cases[] = {
      {true, 3, 1.5, "1.5"},       {true, 3, 2, "2.0"},          {true, 3, -0.25, "-0.25"},
      {true, 3, 0, "0.0"},         {true, 3, 10, "10.0"},        {true, 3, 0.1, "0.1"},
      {true, 2, 1.2345, "1.23"},   {true, 4, 1.23456, "1.2346"}, {true, 0, 1.23456, "1.235"},
      {true, 3, -0.0001, "0.0"},   {false, 3, 1.5, "1500"},      {false, 3, -1.2345, "-1235"},
      {false, 3, 0, "0"},          {false, 2, 1.236, "1240"},    {false, 4, 1.23456, "1235"},
      {false, 3, -0.0004, "0"},    {true, 2, -0.004, "0.0"},     {true, 4, -6e-16, "0.0"},
      {true, 3, -0.0006, "-0.001"},
  };
  for (const NumberCase& c : cases)
    EXPECT_EQ(FormatNcCoordinate({c.decimalPoint, c.digits}, c.value), c.text)
        << c.value << " point " << c.decimalPoint << " digits " << c.digits;
}

TEST(NcNumber, ArcRadiusIsNegativeOnlyBeyondHalfATurn) {
  const double pi = std::numbers::pi;
  // Exactly half a turn still counts as the short arc, so the radius stays positive.
  EXPECT_EQ(SignedArcRadius(5, 0, pi), 5);
  EXPECT_EQ(SignedArcRadius(5, 0, 1.5 * pi), -5);
  // Swapping the two angles changes nothing: only the size of the sweep decides the sign.
  EXPECT_EQ(SignedArcRadius(5, 1.5 * pi, 0), -5);
}

// With R words an arc within 0.35 rad of half a turn, either way, is written as its two halves
// in travel order, and every other arc, or any arc with I and J words, as itself.
TEST(NcNumber, ArcsNearAHalfTurnAreWrittenAsTwoHalvesInTravelOrderWithRWordsOnly) {
  using Spans = std::vector<std::pair<double, double>>;
  const double pi = std::numbers::pi;
  // The middle of the arc from -2 to -2 + pi + 0.34, about -0.26. The spans are compared as exact
  // doubles, so the form of this sum matters.
  const double m = (-2 + (-2 + pi + 0.34)) / 2;
  struct Case {
    const char* name;
    // Each span runs from the lower to the higher angle even when clockwise; cw only reverses the
    // order of the halves.
    double lo, hi;
    bool cw, rWords;
    Spans spans;
  } cases[] = {
      {"half a turn", 1, 1 + pi, false, true, {{1, 1 + pi / 2}, {1 + pi / 2, 1 + pi}}},
      {"half a turn, clockwise", 1, 1 + pi, true, true, {{1 + pi / 2, 1 + pi}, {1, 1 + pi / 2}}},
      {"within the margin below",
       0,
       pi - 0.34,
       false,
       true,
       {{0, (pi - 0.34) / 2}, {(pi - 0.34) / 2, pi - 0.34}}},
      {"within the margin above", -2, -2 + pi + 0.34, true, true, {{m, -2 + pi + 0.34}, {-2, m}}},
      {"beyond the margin below", 0, pi - 0.36, false, true, {{0, pi - 0.36}}},
      {"beyond the margin above", 0, pi + 0.36, true, true, {{0, pi + 0.36}}},
      {"a quarter", 0, pi / 2, false, true, {{0, pi / 2}}},
      {"half a turn with I and J", 1, 1 + pi, false, false, {{1, 1 + pi}}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(WrittenArcSpans(c.lo, c.hi, c.cw, c.rWords), c.spans) << c.name;
  // The sweep is signed, and a whole turn is too far from half a turn to be split.
  EXPECT_TRUE(RWordArcInHalves(-pi));
  EXPECT_FALSE(RWordArcInHalves(2 * pi));
}

TEST(ToolPathRecord, HasTheJournalsByteLayout) {
  ToolPathRecord r;
  r.kind = kPathCcwArc;
  r.pen = kExitPen;
  // 513 is 2 * 256 + 1, so its two bytes differ and a swapped byte order would read as 258.
  r.operation = 513;
  r.v = {1.5, -2, 3, 0.25, 6.5};
  std::array<std::uint8_t, ToolPathRecord::kBytes> bytes{};
  r.Encode(bytes);
  EXPECT_EQ(bytes[0], kPathCcwArc);
  EXPECT_EQ(LoadI32(&bytes[4]), kExitPen);
  EXPECT_EQ(bytes[8] | (bytes[9] << 8), 513);
  // The five doubles start at byte 12, right after the operation's four-byte slot, and end at byte
  // 52.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(LoadF64(&bytes[12 + 8 * i]), r.v[static_cast<std::size_t>(i)]) << i;
  EXPECT_EQ(ToolPathRecord::Decode(bytes), r);
}

}  // namespace nc_number_test
}  // namespace orvel
