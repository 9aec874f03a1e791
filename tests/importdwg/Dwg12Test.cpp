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
#include "importmodel/DxfConverter.h"
#include "importmodel/DxfPolyline.h"
#include "DwgTestFile.h"

namespace orvel {
namespace {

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
  const std::vector<std::uint8_t> file = test::Dwg12File().Record(16, 0, attrib).Build();
  TzkDWGImage image;
  image.LoadFromBytes(file);
  EXPECT_EQ(image.GetConverter()->GetCount(csEntities), 0);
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

}  // namespace
}  // namespace orvel
