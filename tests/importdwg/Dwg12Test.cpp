// The DWG reader R9-R12 on a hand-made file (entity records, layer indices, a record too short
// to advance) and on the real R9, R10 and R11/12 files of the shared test data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "../support/MissingTool.h"
#include "../../tools/dxfcorpus/DwgCensus.h"
#include "importdwg/DwgImage.h"
#include "platform/FileBytes.h"
#include "importmodel/DxfConverter.h"
#include "importmodel/DxfBlock.h"
#include "importmodel/DxfCurves.h"
#include "importmodel/DxfDimension.h"
#include "importmodel/DxfMText.h"
#include "importmodel/DxfPolyline.h"
#include "importmodel/DxfText.h"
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

// An INSERT record whose options ask for a grid (a MINSERT) gives its reference the column and
// row counts and spacings, and reads the extrusion that follows them: with the grid passed
// over, its copies would be lost and the extrusion read from the grid's bytes.
TEST(Dwg12, AMInsertRecordKeepsItsGridAndTheExtrusionAfterIt) {
  using F = test::Dwg12File;
  // Options: rotation, columns, rows, column spacing, row spacing, extrusion.
  const std::uint16_t opts = 0x04 | 0x10 | 0x20 | 0x40 | 0x80 | 0x100;
  const double turn = std::acos(-1.0) / 6;
  F f;
  f.Block("GRID", 0, 0).Record(1, 0, 0, F::Doubles({0, 0, 0, 10, 0, 0})).EndBlock();
  f.Record(14, 0, opts,
           F::Cat({F::Word(0), F::Doubles({10, 20, turn}), F::Word(5), F::Word(3),
                F::Doubles({7.5, 4, 0, 0, -1})}));
  f.Record(1, 0, F::Doubles({1, 2, 0, 4, 6, 0}));
  TzkDWGImage image;
  image.LoadFromBytes(f.Build());
  TzkDXFConverter& c = *image.GetConverter();
  ASSERT_EQ(c.GetCount(csEntities), 2);
  auto* i = dynamic_cast<TzkDXFInsert*>(c.GetEntity(0));
  ASSERT_NE(i, nullptr);
  ASSERT_NE(i->Block, nullptr);
  EXPECT_EQ(i->Block->Name, "GRID");
  EXPECT_EQ(i->Point.Y, 20);  // its x is mirrored by the extrusion
  EXPECT_NEAR(i->Angle, 30, 1e-9);
  EXPECT_EQ(i->ColumnCount, 5);
  EXPECT_EQ(i->RowCount, 3);
  EXPECT_EQ(i->ColumnSpacing, 7.5);
  EXPECT_EQ(i->RowSpacing, 4);
  EXPECT_EQ(i->Extrusion.X, 0);
  EXPECT_EQ(i->Extrusion.Y, 0);
  EXPECT_EQ(i->Extrusion.Z, -1);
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
    ORVEL_SKIP_OR_FAIL("ORVEL_TESTDATA (the shared test data folder) is not set or missing");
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
  EXPECT_EQ(plain.at("LINE"), 1);  // the file's other LINE record is a deleted one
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
    ORVEL_SKIP_OR_FAIL("ORVEL_TESTDATA (the shared test data folder) is not set or missing");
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

/// A kind and its places, to three decimals: what a model entity of the kinds the R9-R12
/// reader gives objects holds, as ezdxf's dump below writes it.
std::string Placed(const char* kind, std::initializer_list<double> values) {
  std::string out = kind;
  char number[32];
  for (double v : values) {
    std::snprintf(number, sizeof number, " %.3f", std::fabs(v) < 0.0005 ? 0.0 : v);
    out += number;
  }
  return out;
}

/// The model-space entities of a converter as Placed lines, sorted.
std::vector<std::string> PlacedModelSpace(TzkDXFConverter& c) {
  std::vector<std::string> out;
  for (TzkDXFEntity* e : c.Entities->Children) {
    if (e->GetPaperSpace() != 0) continue;
    if (auto* t = dynamic_cast<TzkDXFText*>(e)) {
      out.push_back(Placed(dynamic_cast<TzkDXFAttdef*>(e) ? "ATTDEF" : "TEXT", {t->Point.X, t->Point.Y}));
    } else if (auto* i = dynamic_cast<TzkDXFInsert*>(e)) {
      if (dynamic_cast<TzkDXFDimension*>(e)) out.push_back("DIMENSION");
      else out.push_back(Placed("INSERT", {i->Point.X, i->Point.Y}));
    } else if (auto* a = dynamic_cast<TzkDXFArc*>(e)) {
      out.push_back(Placed("ARC", {a->Point.X, a->Point.Y, a->Radius, a->StartAngle, a->EndAngle}));
    } else if (auto* ci = dynamic_cast<TzkDXFCircle*>(e)) {
      out.push_back(Placed("CIRCLE", {ci->Point.X, ci->Point.Y, ci->Radius}));
    } else if (auto* p = dynamic_cast<TzkDXFPolyline*>(e)) {
      std::string line = "POLYLINE";
      for (const TzkDXFVertex* v : p->Vertexes) line += Placed("", {v->Point.X, v->Point.Y});
      out.push_back(line);
    } else if (auto* so = dynamic_cast<TzkDXFSolid*>(e)) {
      out.push_back(Placed("SOLID", {so->Point.X, so->Point.Y, so->Point1.X, so->Point1.Y, so->Point2.X,
                                     so->Point2.Y, so->Point3.X, so->Point3.Y}));
    } else if (auto* pt = dynamic_cast<TzkDXFPoint*>(e)) {
      out.push_back(Placed("POINT", {pt->Point.X, pt->Point.Y}));
    } else if (auto* l = dynamic_cast<TzkDXFLine*>(e)) {
      out.push_back(Placed("LINE", {l->Point.X, l->Point.Y, l->Point1.X, l->Point1.Y}));
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

/// ezdxf's model space of a DXF file as Placed lines of the same kinds, sorted; empty with a
/// reason when ezdxf is missing (a failure when the dump itself fails).
std::vector<std::string> EzdxfPlacedModelSpace(const std::string& dxf, std::string& why) {
  const std::filesystem::path script = std::filesystem::temp_directory_path() / "orvel_dwg12_twin.py";
  std::ofstream(script) << R"PY(
import sys
try:
    import ezdxf
except ImportError:
    print("NO-EZDXF"); sys.exit(0)
def f(v): return " %.3f" % (0.0 if abs(v) < 0.0005 else v)
def placed(kind, values): return kind + "".join(f(v) for v in values)
out = []
for e in ezdxf.readfile(sys.argv[1]).modelspace():
    t = e.dxftype()
    if t in ("TEXT", "ATTDEF", "INSERT", "POINT"):
        p = e.dxf.insert if t != "POINT" else e.dxf.location
        out.append(placed(t, (p[0], p[1])))
    elif t == "LINE": out.append(placed(t, (e.dxf.start[0], e.dxf.start[1], e.dxf.end[0], e.dxf.end[1])))
    elif t == "CIRCLE": out.append(placed(t, (e.dxf.center[0], e.dxf.center[1], e.dxf.radius)))
    elif t == "ARC": out.append(placed(t, (e.dxf.center[0], e.dxf.center[1], e.dxf.radius, e.dxf.start_angle, e.dxf.end_angle)))
    elif t == "SOLID": out.append(placed(t, [c for v in (e.dxf.vtx0, e.dxf.vtx1, e.dxf.vtx2, e.dxf.vtx3) for c in (v[0], v[1])]))
    elif t == "POLYLINE": out.append("POLYLINE" + "".join(placed("", (v.dxf.location[0], v.dxf.location[1])) for v in e.vertices))
    elif t == "DIMENSION": out.append(t)
for line in sorted(out): print(line)
)PY";
  const std::string command = "/usr/bin/python3 " + script.string() + " '" + dxf + "' 2>&1";
  std::vector<std::string> out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) {
    why = "python3 could not be started";
    return out;
  }
  char buffer[4096];
  std::string text;
  while (std::fgets(buffer, sizeof buffer, pipe)) text += buffer;
  const int status = pclose(pipe);
  std::filesystem::remove(script);
  if (text.rfind("NO-EZDXF", 0) == 0) {
    why = "python3-ezdxf is missing";
    return {};
  }
  if (status != 0) {
    ADD_FAILURE() << "the ezdxf dump failed: " << text;
    why = "the ezdxf dump failed";
    return {};
  }
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    out.push_back(text.substr(at, end - at));
    at = end == std::string::npos ? text.size() : end + 1;
  }
  return out;
}

// The R11 file of the shared test data reads, in model space, the entities of its DXF twin as
// ezdxf reads them, of every kind the reader gives objects, at their places; a deleted record
// (type with the top bit set) is no part of the drawing. The file's deleted LINE and ATTDEF
// were read as live ones.
TEST(Dwg12, TheR11FileReadsTheEntitiesOfItsDxfTwin) {
  const char* dir = std::getenv("ORVEL_TESTDATA");
  if (!dir || !std::filesystem::is_directory(dir))
    ORVEL_SKIP_OR_FAIL("ORVEL_TESTDATA (the shared test data folder) is not set or missing");
  std::string why;
  const std::vector<std::string> twin = EzdxfPlacedModelSpace(std::string(dir) + "/ldwg_r11_entities-2d.dxf", why);
  if (twin.empty()) ORVEL_SKIP_OR_FAIL(why);
  TzkDWGImage image;
  ASSERT_TRUE(image.LoadFromFile(std::string(dir) + "/ldwg_r11_entities-2d.dwg"));
  EXPECT_EQ(PlacedModelSpace(*image.GetConverter()), twin);
}

// The R9 and R10 files keep their second polyline in the extras section, reached by a JUMP
// record in the entity section and left by another: the walk goes where the jumps lead, so both
// polylines are read with their own three vertices each. The second one was missing and its
// vertices were added to the first.
TEST(Dwg12, JumpsLeadTheWalkIntoTheExtrasSectionAndBack) {
  const char* dir = std::getenv("ORVEL_TESTDATA");
  if (!dir || !std::filesystem::is_directory(dir))
    ORVEL_SKIP_OR_FAIL("ORVEL_TESTDATA (the shared test data folder) is not set or missing");
  for (const char* name : {"ldwg_r9_entities.dwg", "ldwg_r10_entities.dwg"}) {
    SCOPED_TRACE(name);
    TzkDWGImage image;
    ASSERT_TRUE(image.LoadFromFile(std::string(dir) + "/" + name));
    std::vector<std::string> polylines;
    for (const std::string& p : PlacedModelSpace(*image.GetConverter()))
      if (p.rfind("POLYLINE", 0) == 0) polylines.push_back(p);
    EXPECT_EQ(polylines, (std::vector<std::string>{"POLYLINE 5.000 7.000 6.000 8.000 7.000 7.000",
                                                   "POLYLINE 5.500 7.500 6.500 8.500 7.500 7.500"}));
  }
}

// A jump of a damaged file that leads nowhere, or back to where a jump led before, is passed
// over like a record the reader does not read: the walk ends, and keeps what follows.
TEST(Dwg12, JumpsLeadingNowhereOrRoundAreNotFollowedTwice) {
  using F = test::Dwg12File;
  const auto line = [](double x) { return F::Doubles({x, 0, 0, x, 10, 0}); };
  constexpr std::size_t kFirst = 84;  // the first record's offset
  const struct {
    const char* name;
    std::uint32_t address;
  } cases[] = {
      {"past the file", 0x00FFFFF0},
      {"the extras section, which is empty", 0x80000000},
      {"back to the first record", std::uint32_t(kFirst)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> f = F().Record(1, 0, line(1)).Record(18, 0, {}).Record(1, 0, line(2)).Build();
    const std::size_t jump = kFirst + 8 + 3 * 16;
    for (int i = 0; i < 4; ++i) f[jump + 4 + std::size_t(i)] = std::uint8_t(c.address >> (8 * i));
    TzkDWGImage image;
    image.LoadFromBytes(f);
    const auto counts = CountDwgModelSpace(*image.GetConverter());
    // Back to the first record, the first line is read twice before the jump is passed over.
    EXPECT_EQ(counts.at("LINE"), c.address == kFirst ? 3 : 2);
  }
}

// Records of kinds the reader does not read are passed over by their lengths wherever they
// stand: a file whose entity section starts with a paper-space VIEWPORT (with its extended
// data and viewport word) and holds JUMPs and deleted records reads every entity after them.
TEST(Dwg12, KindsNotReadArePassedOverByTheirLength) {
  using F = test::Dwg12File;
  std::vector<std::uint8_t> viewport{0x06};  // extras: extended data and a viewport word
  viewport.insert(viewport.end(), {4, 0, 'A', 'C', 'A', 'D'});
  const auto centre = F::Doubles({100, 50, 0, 200, 150});
  viewport.insert(viewport.end(), {1, 0});
  viewport.insert(viewport.end(), centre.begin(), centre.end());
  viewport.insert(viewport.end(), {1, 0});
  F file;
  file.Record(24, 0, viewport);
  std::vector<std::uint8_t> bytes;
  for (int i = 0; i < 300; ++i) file.Record(1, 0, F::Doubles({double(i), 0, 0, double(i), 10, 0}));
  file.Record(0x80 | 3, 0, F::Doubles({5, 5, 2}));  // deleted
  file.Record(3, 0, F::Doubles({5, 5, 2}));
  bytes = file.Build();
  bytes[84 + 1] = 0x40;  // the VIEWPORT lies in paper space
  TzkDWGImage image;
  image.LoadFromBytes(bytes);
  const std::map<std::string, int> counts = CountDwgModelSpace(*image.GetConverter());
  EXPECT_EQ(counts, (std::map<std::string, int>{{"CIRCLE", 1}, {"LINE", 300}}));
}

}  // namespace dwg12_test
}  // namespace orvel
