// The plotter definition reader: key lines cut and converted, the three blocks copied with
// their own conversions, the quirks a hand-written file relies on, and damaged files refused.
#include <gtest/gtest.h>

#include <string>

#include "output/PlotterDefinition.h"

namespace orvel {
namespace plotter_definition_test {

PlotterDefinition Parse(const std::string& text) {
  return ParsePlotterDefinition({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

const std::string kEtxS(1, kEtx);
const std::string kEscS(1, kEsc);

struct KeyCase {
  const char* name;
  std::string file;
  int family;
  int lineType;
  std::string expected;
};

class LineTypeKeys : public testing::TestWithParam<KeyCase> {};

TEST_P(LineTypeKeys, StoreTheValueAsTheWriterSendsIt) {
  const KeyCase& c = GetParam();
  EXPECT_EQ(Parse(c.file).LineTypeString(c.family, c.lineType), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Definition, LineTypeKeys,
    testing::Values(
        KeyCase{"plain", "#LLT0=LT;\n", kLineFamily, 0, "LT;\n"},
        KeyCase{"circle_family", "#CLT3=LT4,2;\n", kCircleFamily, 3, "LT4,2;\n"},
        KeyCase{"symbol_family", "#SLT4=L4$\n", kSymbolFamily, 4, "L4" + kEtxS + "\n"},
        KeyCase{"comment_after_double_blank", "#LLT1=LT2,3;  dashed lines\n", kLineFamily, 1, "LT2,3;\n"},
        // 50 characters: only the first 36 stay, and a line feed takes the 37th place.
        KeyCase{"cut_after_36", "#LLT2=" + std::string(44, 'X') + "\n", kLineFamily, 2,
                std::string(30, 'X') + "\n"},
        KeyCase{"dollar_is_etx", "#LLT3=L3$\n", kLineFamily, 3, "L3" + kEtxS + "\n"},
        KeyCase{"crlf_file", "#LLT4=LT6;\r\n", kLineFamily, 4, "LT6;\n"},
        KeyCase{"missing_key", "#LLT0=LT;\n", kCircleFamily, 0, kMissingLineTypeString},
        KeyCase{"last_line_without_feed", "#CLT1=LT1;", kCircleFamily, 1, "LT1;"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Definition, CommandWordSetsTheLanguageOnlyWhenKnown) {
  EXPECT_EQ(Parse("#COMMAND=HP-GL\n").language, kHpGl);
  EXPECT_EQ(Parse("#COMMAND=GP-GL\n").language, kGpGl);
  EXPECT_EQ(Parse("#COMMAND=IP-M\n").language, kIpM);
  EXPECT_FALSE(Parse("#COMMAND=DMPL\n").language.has_value());
  EXPECT_FALSE(Parse("#LLT0=LT;\n").language.has_value());
}

TEST(Definition, UnitIsOneOfTheTwoKnownValues) {
  EXPECT_EQ(Parse("#GDU=0.025\n").gdu, 0.025);
  EXPECT_EQ(Parse("#GDU=0.1\n").gdu, 0.1);
  EXPECT_EQ(Parse("#GDU=0.125\n").gdu, 0.1);
  EXPECT_FALSE(Parse("#GDU=0.05\n").gdu.has_value());
}

TEST(Definition, InitAndExitBlocksAreConvertedPaperBlocksCopiedAsRead) {
  const PlotterDefinition d = Parse(
      "#COMMAND=HP-GL\n"
      "#INIT\n"
      "[.N;19:$  escape sequence\n"
      "\n"
      "IN;\n"
      "#A3\n"
      "[A3$\n"
      "#EXIT\n"
      "PU;[$\n"
      "#LLT0=ignored here\n"
      "X\n");
  EXPECT_EQ(d.initBlock, kEscS + ".N;19:" + kEtxS + "\n" + "IN;\n");
  EXPECT_EQ(d.paperBlocks[3], "[A3$\n");
  // The exit block runs to the end of the file, "#" lines included; one-character lines drop.
  EXPECT_EQ(d.exitBlock, "PU;" + kEscS + kEtxS + "\n" + "#LLT0=ignored here\n" + "X\n");
}

TEST(Definition, PaperHeaderIsMatchedOnThreeCharacters) {
  const PlotterDefinition d = Parse("#A4R\nrotated\n#A4\nplain\n#A1\n");
  EXPECT_EQ(d.paperBlocks[4], "rotated\n");
  EXPECT_EQ(d.paperBlocks[1], "");
  EXPECT_EQ(d.paperBlocks[0], "");
}

TEST(Definition, LongLinesAreReadInPiecesOf255) {
  const std::string longLine(300, 'A');
  const PlotterDefinition d = Parse("#INIT\n" + longLine + "\n");
  EXPECT_EQ(d.initBlock, longLine + "\n");  // two pieces, both copied
  const PlotterDefinition e = Parse("#INIT\n" + std::string(255, 'B') + "#A0\n#A0\nx1\n");
  // The piece after 255 characters starts with "#" and so ends the block and is a header.
  EXPECT_EQ(e.initBlock, std::string(255, 'B'));
  EXPECT_EQ(e.paperBlocks[0], "");
}

TEST(Definition, BinaryOrOversizedFileIsDamaged) {
  EXPECT_TRUE(Parse(std::string("#COMMAND=HP-GL\n\0\x01", 17)).damaged);
  EXPECT_TRUE(Parse(std::string(kMaxDefinitionBytes + 1, '#')).damaged);
  EXPECT_FALSE(Parse("#COMMAND=HP-GL\n").damaged);
}

}  // namespace plotter_definition_test
}  // namespace orvel
