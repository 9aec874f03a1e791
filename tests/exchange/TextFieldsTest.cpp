// The text-file building blocks of the exchange formats: the two BMI number fields (rounding,
// the shifted point, saturation instead of overflow), the scanf-style field conversions, and
// the line splitting over a span and over a file read in blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "ExchangeFixture.h"
#include "exchange/BmiNumbers.h"
#include "exchange/FormattedInput.h"
#include "exchange/TextLineReader.h"

namespace orvel::test {
namespace text_fields_test {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(BmiNumbers, SingleFieldsAreTwelveColumnsWithTheDigitsBehindThePoint) {
  const std::pair<double, const char*> cases[] = {
      {25.4, " .254000E+02"},   {0.0, " .000000E+00"},    {-1.5, "-.150000E+01"},
      {0.5, " .500000E-00"},    {0.1, " .100000E-00"},    {1.0, " .100000E+01"},
      {1.5e-15, " .150000E-14"}, {-0.0, "-.000000E+00"},  {123456.7, " .123457E+06"},
      {99999.96, " .100000E+06"}, {0.012, " .120000E-01"}, {9.99999e98, " .999999E+99"},
      {1e-100, " .100000E-99"},
      // Exponents of 100 and more do not fit: the largest or smallest value the field holds.
      {1e99, " .999999E+99"},   {1e100, " .999999E+99"},  {-1e100, "-.999999E+99"},
      {1e-101, " .000000E+00"}, {-1e-300, "-.000000E+00"}, {kInf, " .999999E+99"},
      {-kInf, "-.999999E+99"},  {kNaN, " .000000E+00"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(FormatBmiReal(value), text) << value;
}

TEST(BmiNumbers, DoubleFieldsHaveFifteenDecimalsAndThreeExponentDigits) {
  const std::pair<double, const char*> cases[] = {
      {25.4, "+2.540000000000000E+001"},   {0.0, "+0.000000000000000E+000"},
      {-1.5, "-1.500000000000000E+000"},   {0.5, "+5.000000000000000E-001"},
      {-0.001, "-1.000000000000000E-003"}, {1.5e-15, "+1.500000000000000E-015"},
      {-0.0, "-0.000000000000000E+000"},   {1e99, "+1.000000000000000E+099"},
      {1e-99, "+1.000000000000000E-099"},  {0.1, "+1.000000000000000E-001"},
      {1e100, "+9.999999999999999E+099"},  {-1e300, "-9.999999999999999E+099"},
      {1e-100, "+0.000000000000000E+000"}, {-kInf, "-9.999999999999999E+099"},
      {kNaN, "+0.000000000000000E+000"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(FormatBmiDouble(value), text) << value;
}

TEST(BmiNumbers, LineTypeCharactersGoBothWays) {
  const std::pair<int, char> cases[] = {{0, '0'}, {1, '3'}, {2, '4'}, {3, '5'}, {4, '6'}, {5, '0'}, {6, '0'}};
  for (const auto& [lineType, c] : cases) EXPECT_EQ(BmiLineTypeChar(lineType), c) << lineType;
  const std::pair<char, int> back[] = {{'3', 1}, {'6', 4}, {'0', 0}, {'2', 0}, {'7', 0}, {' ', 0}, {'\0', 0}};
  for (const auto& [c, lineType] : back) EXPECT_EQ(BmiLineTypeFromChar(c), lineType) << c;
}

TEST(FormattedInput, ConversionsFollowTheScanfRules) {
  // Each case reads a sequence from a column: 'r' a real of width 12, 'R' of width 23, 'f' a
  // float of width 12, 'i' an integer of width 4, 'c' the literal ','. The result lists the
  // values converted; conversion stops at the first failure.
  struct Case {
    std::string line;
    std::size_t column;
    const char* ops;
    std::vector<double> want;
  };
  const Case cases[] = {
      {" .254000E+02-.150000E+01", 0, "rr", {25.4, -1.5}},
      {"PONT .100000E+01 .200000E+01", 4, "rr", {1, 2}},
      {"123456789012345", 0, "rr", {123456789012, 345}},  // the width ends a field
      {"      1.5", 0, "r", {1.5}},                       // blanks skipped do not count
      {"1.5E", 0, "r", {1.5}},                            // an exponent needs digits
      {"1.5Ex", 0, "rr", {1.5}},
      {"  12  7", 0, "ii", {12, 7}},
      {"   1234", 0, "i", {1234}},
      {"12345", 0, "ii", {1234, 5}},
      {"010 0x1F -7", 0, "iii", {8, 31, -7}},
      {"+1.0E+000,+2.5E-001", 0, "RcR", {1.0, 0.25}},
      {"+1.0E+000 ,+2.5E-001", 0, "RcR", {1.0}},           // the comma must follow at once
      {"abc 1.0", 0, "rr", {}},
      {".1E+999 2", 0, "rr", {}},                         // out of range: no number
      {".4E+39", 0, "f", {}},                             // beyond a float
      {".4E+39", 0, "r", {4e38}},
      {"1.0", 5, "r", {}},                                // past the end of the line
      {std::string("1.0\0 2.0", 8), 0, "rr", {1.0}},      // a NUL ends the line
      {"-.5", 0, "f", {-0.5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line + " / " + c.ops);
    FormattedInput in(c.line, c.column);
    std::vector<double> got;
    for (const char* op = c.ops; *op; ++op) {
      std::optional<double> v;
      switch (*op) {
        case 'r': v = in.Real(12); break;
        case 'R': v = in.Real(23); break;
        case 'f': if (auto f = in.Float(12)) v = *f; break;
        case 'i': if (auto i = in.Int(4)) v = *i; break;
        case 'c': if (in.Literal(',')) continue; break;
      }
      if (!v) break;
      got.push_back(*v);
    }
    ASSERT_EQ(got.size(), c.want.size());
    for (std::size_t k = 0; k < got.size(); ++k) EXPECT_DOUBLE_EQ(got[k], c.want[k]);
  }
}

TEST(FormattedInput, UnlimitedIntegersSaturate) {
  FormattedInput in("99999999999 -99999999999", 0);
  EXPECT_EQ(in.Int(0), std::numeric_limits<int>::max());
  EXPECT_EQ(in.Int(0), std::numeric_limits<int>::min());
  EXPECT_FALSE(in.Int(0).has_value());
  EXPECT_TRUE(in.Failed());
}

std::vector<std::string> SpanLines(const std::string& text, std::size_t maxChars) {
  TextLineReader reader(Bytes(text), maxChars);
  std::vector<std::string> lines;
  std::string line;
  while (reader.Next(line)) lines.push_back(line);
  return lines;
}

TEST(TextLineReader, LinesEndAtLfOrCrLfAndLongOnesComeInPieces) {
  struct Case {
    std::string text;
    std::size_t maxChars;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"a\r\nb\n", 10, {"a", "b"}},
      {"a\nb", 10, {"a", "b"}},
      {"", 10, {}},
      {"\n", 10, {""}},
      {"\r\n\r\n", 10, {"", ""}},
      {"abcdef\n", 4, {"abcd", "ef"}},
      {"abcd\n", 4, {"abcd"}},
      {"abcd\r\nx", 4, {"abcd", "x"}},
      {"ab\rc\n", 10, {"ab\rc"}},
      {"abcdefghij", 4, {"abcd", "efgh", "ij"}},
      {std::string("a\0b\n", 4), 10, {std::string("a\0b", 3)}},
  };
  for (const Case& c : cases) EXPECT_EQ(SpanLines(c.text, c.maxChars), c.want) << c.text;
}

TEST_F(ExchangeTest, AFileReadInBlocksGivesTheLinesOfTheSameBytesHeldWhole) {
  // Lines of every length up to 300 with CR LF, so that block ends fall everywhere: inside a
  // line, between CR and LF, and on a line end.
  std::string text;
  for (int n = 0; text.size() < 200000; n = (n + 7) % 301) text += std::string(static_cast<std::size_t>(n), 'x') + "\r\n";
  text += "last";
  const std::string path = Path("lines.txt");
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
  f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  TextLineReader reader(f, 255);
  std::vector<std::string> lines;
  std::string line;
  while (reader.Next(line)) lines.push_back(line);
  std::fclose(f);
  EXPECT_EQ(lines, SpanLines(text, 255));
  EXPECT_EQ(lines.back(), "last");
}

}  // namespace text_fields_test
}  // namespace orvel::test
