// Hatches and ACIS bodies of DWG files: binary ACIS data converted to SAT text, solid and
// patterned hatches of real files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "../support/MissingTool.h"
#include "DwgTestFile.h"
#include "importdwg/DwgImage.h"
#include "importdwg/DwgObjects.h"
#include "importmodel/DxfAcis.h"
#include "importmodel/DxfConverter.h"
#include "importmodel/DxfHatch.h"

namespace orvel {
namespace dwg_hatch_acis_test {

std::string Le32(std::int32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[std::size_t(i)] = char(std::uint32_t(v) >> (8 * i));
  return s;
}

std::string F64(double d) {
  std::uint64_t u;
  std::memcpy(&u, &d, 8);
  std::string s(8, '\0');
  for (int i = 0; i < 8; ++i) s[std::size_t(i)] = char(u >> (8 * i));
  return s;
}

TEST(DwgAcis, BinaryAcisConvertsToSatText) {
  struct Case {
    const char* name;
    std::string sab;
    std::string sat;
  };
  const std::string S = "\x7F";
  const Case cases[] = {
      {"integer", "\x04" + Le32(-7), S + "-7"},
      {"double", "\x06" + F64(2.5), S + "2.5"},
      {"string", std::string("\x07\x03") + "abc", S + "3" + S + "abc"},
      {"pointer", "\x0C" + Le32(12), S + "$12"},
      {"entity and sub-type names", std::string("\x0D\x04") + "body" + "\x0E\x03" + "ref",
       "bodyref-"},
      {"braces and end", "\x0F\x10\x11", S + "{" + S + "}" + S + "#"},
      {"position", "\x13" + F64(1) + F64(-2) + F64(0.5), S + "1" + S + "-2" + S + "0.5"},
      {"intcurve full, then open, periodic",
       std::string("\x0E\x08") + "intcurve" + "\x15" + '\0' + "\x15" + '\0' + "\x15\x02",
       "intcurve-" + S + "full" + S + "open" + S + "periodic"},
      {"a cut value ends the text", "\x04\x01\x02", ""},
      {"unknown tags add nothing", "\x63\x11", S + "#"},
  };
  for (const Case& c : cases) EXPECT_EQ(SabToSat(c.sab), c.sat) << c.name;
}

TEST(DwgHatch, RealHatchesKeepTheirBoundariesAndPatterns) {
  const char* dir = std::getenv("ORVEL_TESTDATA");
  if (!dir || !std::filesystem::is_directory(dir))
    ORVEL_SKIP_OR_FAIL("ORVEL_TESTDATA (the shared test data folder) is not set or missing");
  const std::string d = dir;
  TzkDWGImage gradient;
  ASSERT_TRUE(gradient.LoadFromFile(d + "/ldwg_2004_HatchG.dwg"));
  int solids = 0;
  for (TzkDXFEntity* e : gradient.GetConverter()->Entities->Children)
    if (auto* p = dynamic_cast<TzkCADCurvePolygon*>(e)) {
      ++solids;
      EXPECT_EQ(dynamic_cast<TzkCADHatch*>(e), nullptr);  // a solid fill is a curve polygon
      ASSERT_FALSE(p->BoundaryData.empty());
      EXPECT_FALSE(p->BoundaryData[0]->Edges.empty());
    }
  EXPECT_GT(solids, 0);
  TzkDWGImage patterned;
  ASSERT_TRUE(patterned.LoadFromFile(d + "/ldwg_example_2000.dwg"));
  int hatches = 0, bodies = 0;
  for (TzkDXFEntity* e : patterned.GetConverter()->Entities->Children) {
    if (auto* h = dynamic_cast<TzkCADHatch*>(e)) {
      ++hatches;
      EXPECT_FALSE(h->PatternName.empty());
      EXPECT_FALSE(h->BoundaryData.empty());
    }
    if (auto* a = dynamic_cast<TzkDXFACISEntity*>(e)) {
      ++bodies;
      EXPECT_FALSE(a->Data.empty());
    }
  }
  EXPECT_EQ(hatches, 1);
  EXPECT_EQ(bodies, 3);
}

// A solid hatch whose data ends after its fill flag: the read ends with the format's error,
// and the hatch object the reader replaced by a curve polygon is kept by the model, which frees
// it with the rest; it was once left to nobody (a leak in every such file).
TEST(DwgHatch, ADamagedSolidHatchLeavesItsReplacedObjectToTheModel) {
  test::BitWriter w = test::ObjectStart(78, 0x30);
  w.B(0).BB(2).BL(0).B(1).BS(256).BD(1.0).BB(0).BB(0).BS(0).RC(0);  // the entity's common data
  w.BD(0.0).BD(0.0).BD(0.0).BD(1.0).T("SOLID").B(1);  // elevation, extrusion, name, solid fill
  const std::vector<std::uint8_t> file = test::DwgFile().Object(0x30, w).Build();
  TzkDWGImage image;
  EXPECT_THROW(image.LoadFromBytes(file), EdwgError);
  const TzkDXFConverter& c = *image.GetConverter();
  int hatches = 0;
  for (const auto& kept : c.Kept) hatches += dynamic_cast<const TzkCADHatch*>(kept.get()) != nullptr;
  EXPECT_EQ(hatches, 1);
}

}  // namespace dwg_hatch_acis_test
}  // namespace orvel
