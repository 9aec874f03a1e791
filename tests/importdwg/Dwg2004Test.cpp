// The R2004 container: the section decompressor's opcodes, its refusal of references before
// the output and of truncated sources, the header mask, and real R2004 files read as their
// R2000 twins.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../support/MissingTool.h"
#include "../../tools/dxfcorpus/DwgCensus.h"
#include "importdwg/Dwg2004.h"
#include "importdwg/DwgImage.h"

namespace orvel {
namespace dwg2004_test {

std::string Decompress(const std::vector<std::uint8_t>& source, std::size_t length,
                       std::string out = {}) {
  DecompressSection(out, source, length);
  return out;
}

TEST(Dwg2004, LiteralRunsAndTheirExtension) {
  // 0x00 0x00 0x05: 18 + 255 + 5 = 278 literals.
  std::vector<std::uint8_t> source = {0x00, 0x00, 0x05};
  for (int i = 0; i < 278; ++i) source.push_back(std::uint8_t(i));
  const std::string out = Decompress(source, 278);
  ASSERT_EQ(out.size(), 278u);
  EXPECT_EQ(std::uint8_t(out[277]), std::uint8_t(277));
  // 0x03: 6 literals.
  EXPECT_EQ(Decompress({0x03, 'a', 'b', 'c', 'd', 'e', 'f'}, 6), "abcdef");
}

TEST(Dwg2004, BackReferencesCopyFromTheOutputThenTakeTheirLiterals) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> source;
    std::size_t length;
    std::string expected;
  };
  const std::string fourteen = "ABCDEFGHIJKLMN";
  std::vector<std::uint8_t> head = {0x0B};  // 14 literals
  for (char c : fourteen) head.push_back(std::uint8_t(c));
  std::vector<std::uint8_t> far = head;
  far.insert(far.end(), {0x45, 0x03, 'z'});  // 3 bytes from 14 back, then 1 literal
  std::vector<std::uint8_t> repeat = {0x01, 'x', 'y', 'q', 'r'};
  // 0x28: length 10, w = (0 << 2) | 0: distance 1, no literals.
  repeat.insert(repeat.end(), {0x28, 0x00, 0x00});
  const Case cases[] = {
      {"0x45 0x03", far, 18, fourteen + "ABC" + "z"},
      {"distance 1 repeats the last byte", repeat, 14, "xyqr" + std::string(10, 'r')},
      {"a copy is cut to the room left", repeat, 8, "xyqr" + std::string(4, 'r')},
  };
  for (const Case& c : cases) EXPECT_EQ(Decompress(c.source, c.length), c.expected) << c.name;
}

TEST(Dwg2004, DamagedStreamsRaiseTheReadersError) {
  const std::vector<std::vector<std::uint8_t>> damaged = {
      {0x01, 'a', 'b', 'c', 0x45, 0x03},  // reaches 14 bytes back after 4
      {0x28, 0x00, 0x00},                 // a reference before any output
      {0x05, 'a', 'b'},                   // 8 literals announced, 2 there
      {0x00, 0x00},                       // an extension cut off
      {0x01, 'a', 'b', 'c', 'd', 0x21},   // the distance bytes cut off
  };
  for (std::size_t i = 0; i < damaged.size(); ++i)
    EXPECT_THROW(Decompress(damaged[i], 100), EdwgError) << "stream " << i;
  // A reference never reaches into what an earlier section appended.
  EXPECT_THROW(Decompress({0x28, 0x00, 0x00}, 10, "earlier"), EdwgError);
}

TEST(Dwg2004, TheHeaderMaskIsItsOwnInverse) {
  std::uint8_t block[128] = {};
  DwgMaskHeader(block, sizeof block);
  // The first bytes of the sequence: seed 1 × 0x343FD + 0x269EC3 = 0x29E2C0, bits 16-23 = 0x29.
  EXPECT_EQ(block[0], 0x29);
  DwgMaskHeader(block, sizeof block);
  for (std::uint8_t b : block) EXPECT_EQ(b, 0);
  EXPECT_THROW(Unpack2004(std::vector<std::uint8_t>(200, 0)), EdwgError);
}

TEST(Dwg2004, RealR2004FilesGiveTheEntitiesOfTheirR2000Twins) {
  const char* dir = std::getenv("ORVEL_TESTDATA");
  if (!dir || !std::filesystem::is_directory(dir))
    ORVEL_SKIP_OR_FAIL("ORVEL_TESTDATA (the shared test data folder) is not set or missing");
  const std::string d = dir;
  TzkDWGImage r2004, r2000;
  ASSERT_TRUE(r2004.LoadFromFile(d + "/ldwg_example_2004.dwg"));
  ASSERT_TRUE(r2000.LoadFromFile(d + "/ldwg_example_2000.dwg"));
  EXPECT_EQ(CountDwgModelSpace(*r2004.GetConverter()), CountDwgModelSpace(*r2000.GetConverter()));
  const TFRect a = r2004.GetExtents(), b = r2000.GetExtents();
  EXPECT_NEAR(a.Left, b.Left, 1e-6 * std::fabs(b.Left));
  EXPECT_NEAR(a.Right, b.Right, 1e-6 * std::fabs(b.Right));
  TzkDWGImage other;
  ASSERT_TRUE(other.LoadFromFile(d + "/acs_sample_AC1018.dwg"));
  EXPECT_GT(other.GetConverter()->GetCount(csEntities), 50);
  TzkDWGImage hatch;
  ASSERT_TRUE(hatch.LoadFromFile(d + "/ldwg_2004_HatchG.dwg"));
  EXPECT_GT(hatch.GetConverter()->GetCount(csLayers), 0);
}

}  // namespace dwg2004_test
}  // namespace orvel
