// The DWG reader R9-R12 on a hand-made file (entity records, layer indices, a record too short
// to advance) and on the real R9, R10 and R11/12 files of the shared test data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "../../tools/dxfcorpus/DwgCensus.h"
#include "importdwg/DwgImage.h"
#include "platform/FileBytes.h"
#include "importmodel/DxfConverter.h"
#include "importmodel/DxfPolyline.h"
#include "DwgTestFile.h"

namespace orvel {
namespace dwg12_test {

TEST(Dwg12, LinesAreReadUntilARecordTooShortToAdvance) {
  // A 2D line (flag 0x04 clear means 3D points in R12: give x, y, z).
  const auto line = test::Dwg12File::Doubles({1, 2, 0, 4, 6, 0});
  const std::vector<std::uint8_t> file = test::Dwg12File()
                                             .Record(1, 7, line)  // layer 7: none such
                                             .Record(42, 0, {1, 2, 3})  // unknown type: passed over
                                             .Record(1, 0, line, 4)     // length 4: the read stops
                                             .Record(1, 0, line)
                                             .Build();
  TzkDWGImage image;
  image.LoadFromBytes(file);
  TzkDXFConverter& c = *image.GetConverter();
  ASSERT_EQ(c.GetCount(csEntities), 1);
  auto* l = dynamic_cast<TzkDXFLine*>(c.GetEntity(0));
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->Point.X, 1);
  EXPECT_EQ(l->Point1.Y, 6);
  ASSERT_NE(l->Layer, nullptr);
  EXPECT_EQ(l->Layer->Name, "0");  // no layer from the file; the model's default
}

TEST(Dwg12, AnAttributeWithoutAnInsertIsDropped) {
  std::vector<std::uint8_t> attrib = test::Dwg12File::Doubles({0, 0, 2.5});
  for (int s = 0; s < 2; ++s) attrib.insert(attrib.end(), {1, 0, 'A'});  // value, tag
  attrib.push_back(0);  // attribute flags
  const std::vector<std::uint8_t> file = test::Dwg12File()
                                             .Record(16, 0, attrib)
                                             .Record(1, 0, test::Dwg12File::Doubles({1, 2, 0, 4, 6, 0}))
                                             .Build();
  TzkDWGImage image;
  image.LoadFromBytes(file);
  ASSERT_EQ(image.GetConverter()->GetCount(csEntities), 1);
  EXPECT_NE(dynamic_cast<TzkDXFLine*>(image.GetConverter()->GetEntity(0)), nullptr);
}

// A file whose sections hold records of which not one could be read says so: a failure must
// never look like an empty drawing. A file without records is an empty drawing.
TEST(Dwg12, SectionsOfWhichNothingIsReadGiveAMessage) {
  std::vector<std::uint8_t> attrib = test::Dwg12File::Doubles({0, 0, 2.5});
  for (int s = 0; s < 2; ++s) attrib.insert(attrib.end(), {1, 0, 'A'});
  attrib.push_back(0);
  const struct {
    const char* name;
    test::Dwg12File file;
    bool message;
  } cases[] = {
      {"unknown types only", test::Dwg12File().Record(42, 0, {1, 2, 3}).Record(99, 0, {}), true},
      {"an attribute without an insert", test::Dwg12File().Record(16, 0, attrib), true},
      {"no records", test::Dwg12File(), false},
  };
  for (const auto& c : cases) {
    TzkDWGImage image;
    if (c.message) {
      try {
        image.LoadFromBytes(c.file.Build());
        ADD_FAILURE() << c.name << ": no message";
      } catch (const EdwgError& e) {
        EXPECT_STREQ(e.what(), sDwgNothingRead) << c.name;
      }
    } else {
      EXPECT_NO_THROW(image.LoadFromBytes(c.file.Build())) << c.name;
    }
    EXPECT_EQ(image.GetConverter()->GetCount(csEntities), 0) << c.name;
  }
}

// The section words of the file head carry flags in their top two bits (AutoCAD R11 writes a
// block-section size of 0x4000xxxx and an extras size of 0x8000xxxx): the reader masks them and
// reads the same drawing whatever flags are set, where it once read no entity at all.
TEST(Dwg12, FlagBitsOfTheSectionWordsAreMasked) {
  const char* dir = std::getenv("ORVEL_TESTDATA");
  if (!dir || !std::filesystem::is_directory(dir))
    GTEST_SKIP() << "ORVEL_TESTDATA (the shared test data folder) is not set or missing";
  const FileReadResult r = ReadFileBytes(std::string(dir) + "/ldwg_r11_entities-2d.dwg", 1 << 20);
  ASSERT_EQ(r.status, FileReadResult::Status::Ok);
  const std::vector<std::uint8_t> real(r.bytes.begin(), r.bytes.end());
  auto word = [](const std::vector<std::uint8_t>& f, std::size_t at) {
    return std::uint32_t(f[at]) | (std::uint32_t(f[at + 1]) << 8) |
           (std::uint32_t(f[at + 2]) << 16) | (std::uint32_t(f[at + 3]) << 24);
  };
  // The real file already flags its block size and extras size.
  ASSERT_EQ(word(real, 32) & 0xC0000000u, 0x40000000u);
  ASSERT_EQ(word(real, 40) & 0xC0000000u, 0x80000000u);
  auto read = [](const std::vector<std::uint8_t>& f) {
    TzkDWGImage image;
    image.LoadFromBytes(f);
    TzkDXFConverter& c = *image.GetConverter();
    std::map<std::string, int> counts = CountDwgModelSpace(c);
    counts["(blocks)"] = c.GetCount(csBlocks);
    return counts;
  };
  const std::map<std::string, int> plain = read(real);
  EXPECT_EQ(plain.at("LINE"), 2);
  EXPECT_EQ(plain.at("INSERT"), 2);
  EXPECT_EQ(plain.at("(blocks)"), 3);
  const struct {
    const char* name;
    std::size_t at;
    std::uint32_t flags;
  } cases[] = {
      {"entity start", 20, 0x40000000}, {"entity end", 24, 0x80000000},
      {"block start", 28, 0x40000000},  {"block size", 32, 0x80000000},
      {"extras start", 36, 0x80000000}, {"extras size", 40, 0x40000000},
  };
  std::vector<std::uint8_t> all = real;
  for (const auto& c : cases) {
    std::vector<std::uint8_t> f = real;
    for (auto* g : {&f, &all}) {
      const std::uint32_t v = word(*g, c.at) | c.flags;
      for (int i = 0; i < 4; ++i) (*g)[c.at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
    }
    EXPECT_EQ(read(f), plain) << c.name;
  }
  EXPECT_EQ(read(all), plain) << "every word flagged";
}

// A record holding a coordinate that is no number (a damaged file) is left out with what it
// holds; the records around it are read as ever.
TEST(Dwg12, RecordsWithNumbersThatAreNoneAreLeftOut) {
  const double nan = std::nan(""), inf = INFINITY;
  using F = test::Dwg12File;
  std::vector<std::uint8_t> circle = F::Doubles({0, 0, inf});
  const std::vector<std::uint8_t> file = F()
                                             .Record(1, 0, F::Doubles({1, 2, 0, nan, 6, 0}))
                                             .Record(1, 0, F::Doubles({1, 2, 0, 4, 6, 0}))
                                             .Record(3, 0, circle)
                                             .Record(1, 0, F::Doubles({1, 2, 0, 4, 6, inf}))
                                             .Record(19, 0, {})
                                             .Record(20, 0, F::Doubles({0, 0}))
                                             .Record(20, 0, F::Doubles({nan, 1}))
                                             .Record(20, 0, F::Doubles({5, 5}))
                                             .Record(17, 0, {})
                                             .Build();
  TzkDWGImage image;
  image.LoadFromBytes(file);
  TzkDXFConverter& c = *image.GetConverter();
  ASSERT_EQ(c.GetCount(csEntities), 2);
  auto* l = dynamic_cast<TzkDXFLine*>(c.GetEntity(0));
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->Point1.X, 4);
  auto* p = dynamic_cast<TzkDXFPolyline*>(c.GetEntity(1));
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->Vertexes.size(), 2u);
  EXPECT_EQ(p->Vertexes[1]->Point.X, 5);
  for (const TFPoint& q : p->FlatPoints()) EXPECT_TRUE(std::isfinite(q.X) && std::isfinite(q.Y));
}

TEST(Dwg12, RealR9ToR12FilesLoad) {
  const char* dir = std::getenv("ORVEL_TESTDATA");
  if (!dir || !std::filesystem::is_directory(dir))
    GTEST_SKIP() << "ORVEL_TESTDATA (the shared test data folder) is not set or missing";
  const std::string d = dir;
  std::vector<std::map<std::string, int>> counts;
  for (const char* name : {"ldwg_r9_entities.dwg", "ldwg_r10_entities.dwg"}) {
    TzkDWGImage image;
    ASSERT_NO_THROW(ASSERT_TRUE(image.LoadFromFile(d + "/" + name))) << name;
    counts.push_back(CountDwgModelSpace(*image.GetConverter()));
  }
  EXPECT_EQ(counts[0], counts[1]);  // the same entity list in both releases
  EXPECT_GT(counts[0]["LINE"], 0);
  for (const char* name : {"ldwg_r11_entities-2d.dwg", "mjs6_DIM1.DWG", "mjs9_ARC2.DWG",
                           "mjs9_INSERT2.DWG", "mjs9_PL1.DWG"}) {
    TzkDWGImage image;
    ASSERT_NO_THROW(ASSERT_TRUE(image.LoadFromFile(d + "/" + name))) << name;
    EXPECT_GT(image.GetConverter()->GetCount(csEntities), 0) << name;
  }
  TzkDWGImage arc;
  ASSERT_TRUE(arc.LoadFromFile(d + "/mjs9_ARC2.DWG"));
  EXPECT_EQ(CountDwgModelSpace(*arc.GetConverter()), (std::map<std::string, int>{{"ARC", 1}}));
}

}  // namespace dwg12_test
}  // namespace orvel
