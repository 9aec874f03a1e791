// The DWG reader on hand-made files: version detection, the file head, object-map sections,
// the header-variables sentinel, handle resolution between objects, damaged files; and on
// the real files of the shared test data, compared with their DXF twins.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "../support/MissingTool.h"
#include "../../tools/dxfcorpus/DwgCensus.h"
#include "DwgTestFile.h"
#include "importdwg/DwgImage.h"
#include "importdwg/DwgReader.h"
#include "importmodel/DxfBlock.h"
#include "importmodel/DxfConverter.h"
#include "importmodel/DxfTables.h"

namespace orvel {
namespace dwg_reader_test {

using test::BitWriter;
using test::DwgFile;

std::unique_ptr<TzkDWGImage> Load(const std::vector<std::uint8_t>& bytes) {
  auto image = std::make_unique<TzkDWGImage>();
  image->LoadFromBytes(bytes);
  return image;
}

TEST(DwgVersion, IdsMapToReleasesOrAreRefusedWithTheirMessage) {
  struct V {
    const char* id;
    int version;  // -1 old, -2 new
  };
  const V cases[] = {{"AC1003", acR09},  {"AC1004", acR09},  {"AC1006", acR10},  {"AC1009", acR12},
                     {"AC1012", acR13},  {"AC1013", acR13},  {"AC1014", acR14},  {"AC1015", acR2000},
                     {"AC1018", acR2004}, {"AC1005", -1},     {"AC1008", -1},     {"AC10X5", -1},
                     {"ZZ1015", -1},     {"AC2.10", -1},     {"AC1011", -2},     {"AC1021", -2},
                     {"AC1024", -2}};
  for (const V& v : cases) {
    if (v.version >= 0) {
      EXPECT_EQ(DWGVersion(v.id), v.version) << v.id;
      continue;
    }
    try {
      DWGVersion(v.id);
      ADD_FAILURE() << v.id << " was accepted";
    } catch (const EdwgError& e) {
      const std::string head = v.version == -1 ? sUnsupportedOldDWGVer : sUnsupportedNewDWGVer;
      EXPECT_EQ(e.what(), head + " \"" + v.id + "\"");
    }
  }
}

// A damaged version field puts no raw bytes into the message: bytes outside printable ASCII
// (and the backslash) are shown escaped, whatever reads the file.
TEST(DwgVersion, ADamagedIdIsShownEscapedInItsMessage) {
  const struct {
    std::string bytes;
    std::string shown;
  } cases[] = {
      {std::string("AC\xEF\xBF\xBD", 6), "Unsupported old DWG version ID: \"AC\\xEF\\xBF\\xBD\\x00\""},
      {std::string("\x00\x00\x00\x00\x00\x00", 6), "Unsupported old DWG version ID: \"\\x00\\x00\\x00\\x00\\x00\\x00\""},
      {"AC\\\"\x7F" "9", "Unsupported old DWG version ID: \"AC\\\\\"\\x7F9\""},
      {"AC2.10", "Unsupported old DWG version ID: \"AC2.10\""},
  };
  for (const auto& c : cases) {
    try {
      Load(std::vector<std::uint8_t>(c.bytes.begin(), c.bytes.end()));
      ADD_FAILURE() << c.shown << " was accepted";
    } catch (const EdwgError& e) {
      EXPECT_EQ(e.what(), c.shown);
    }
  }
}

TEST(DwgCodePage, FileNumbersMapToWindowsCodePages) {
  const std::pair<int, int> cases[] = {{30, 1252}, {38, 932}, {29, 1251}, {41, 950},
                                       {0, 0},     {62, 0},   {31, 0}};
  for (const auto& [number, windows] : cases) {
    EXPECT_EQ(DwgCodePageToWindows(number), windows) << number;
    const auto image = Load(DwgFile().CodePage(number).Build());
    EXPECT_EQ(image->GetConverter()->CodePage, windows) << number;
  }
}

TEST(DwgImage, AnEmptyStreamGivesAnEmptyPicture) {
  const auto image = Load({});
  EXPECT_EQ(image->GetConverter()->GetCount(csEntities), 0);
  EXPECT_EQ(image->BM(), nullptr);
}

TEST(DwgImage, APasswordProtectedR2004FileIsRefused) {
  std::vector<std::uint8_t> f = DwgFile().Version("AC1018").Build();
  f[21] = f[22] = f[23] = 0;
  f[24] = 1;
  try {
    Load(f);
    ADD_FAILURE() << "accepted";
  } catch (const EdwgError& e) {
    EXPECT_EQ(e.what(), sEncryptedByPassword);
  }
}

// A layer and a line on it, in one or two object-map sections.
std::vector<std::uint8_t> LayerAndLine(bool twoSections, std::uint32_t layerOfLine = 0x10) {
  DwgFile f;
  f.Object(0x10, test::Layer(0x10, "WALL", 0x10, 3));
  if (twoSections) f.NextMapSection();
  f.Object(0x20, test::Line(0x20, layerOfLine, 1, 2, 5, 7, 1, 9));
  return f.Build();
}

TEST(DwgObjects, ALineOnALayerReadsItsGeometryLayerColourAndWeight) {
  for (bool two : {false, true}) {
    const auto image = Load(LayerAndLine(two));
    TzkDXFConverter& c = *image->GetConverter();
    ASSERT_EQ(c.GetCount(csEntities), 1) << "two sections: " << two;
    auto* line = dynamic_cast<TzkDXFLine*>(c.GetEntity(0));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->Point.X, 1);
    EXPECT_EQ(line->Point.Y, 2);
    EXPECT_EQ(line->Point1.X, 5);
    EXPECT_EQ(line->Point1.Y, 7);
    EXPECT_EQ(line->Handle, 0x20);
    ASSERT_NE(line->Layer, nullptr);
    EXPECT_EQ(line->Layer->Name, "WALL");
    EXPECT_EQ(line->Layer->Pen.Color, TzkDXFConverter::IntToColor(3));
    EXPECT_FALSE(line->Layer->Plotting == false);
    EXPECT_EQ(line->Pen.Color, TzkDXFConverter::IntToColor(1));
    EXPECT_FLOAT_EQ(line->LineWeight, zkDXFLineWeights[9] / 100.0f);
    EXPECT_EQ(c.GetCount(csLayers), 1);
  }
}

TEST(DwgObjects, ALayerThatIsOffGetsANegatedColourAndTheOffBitCleared) {
  DwgFile f;
  f.Object(0x10, test::Layer(0x10, "OFF", 0x12, 5));
  const auto image = Load(f.Build());
  auto* layer = dynamic_cast<TzkDXFLayer*>(image->GetConverter()->GetLayer(0));
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->Flags, 0x10);
  EXPECT_TRUE(layer->Plotting);
  EXPECT_FALSE(layer->GetVisible());  // the derivation of a negative colour
  EXPECT_EQ(layer->Pen.Color, TzkDXFConverter::IntToColor(5));
}

TEST(DwgObjects, AMissingLayerHandleGivesNoLayerAndUnreadTypesDoNotStopThePass) {
  DwgFile f;
  f.Object(0x10, test::ObjectStart(42, 0x10));  // a dictionary
  f.Object(0x11, test::ObjectStart(5, 0x11));   // a block end
  f.Object(0x20, test::Line(0x20, 0x99, 0, 0, 1, 1));
  const auto image = Load(f.Build());
  TzkDXFConverter& c = *image->GetConverter();
  ASSERT_EQ(c.GetCount(csEntities), 1);
  // The reader gives no layer; the line's derivation puts it on layer "0".
  TzkDXFLayer* layer = static_cast<TzkDXFLine*>(c.GetEntity(0))->Layer;
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->Name, "0");
}

TEST(DwgObjects, AStopRequestBeforeLoadingReadsNoObject) {
  TzkDWGImage image;
  static_cast<TzkDWGConverter*>(image.GetConverter())->StopLoading();
  image.LoadFromBytes(LayerAndLine(false));
  EXPECT_EQ(image.GetConverter()->GetCount(csEntities), 0);
  EXPECT_EQ(image.GetConverter()->GetCount(csLayers), 0);
}

// A MINSERT gives its reference the grid it places copies on: column and row counts and
// their spacings (a grid read and dropped loses the copies), and the object after it reads
// as ever.
TEST(DwgObjects, AMInsertKeepsItsGrid) {
  BitWriter m = test::ObjectStart(8, 0x20);
  m.B(0).BB(2).BL(0).B(1).BS(256).BD(1.0).BB(0).BB(0).BS(0).RC(0);  // model space, no links
  m.BD(10).BD(20).BD(0).BB(3).BD(0.5).BD(0).BD(0).BD(1).B(0);  // point, scale 1, turn, extrusion
  m.BS(5).BS(3).BD(7.5).BD(4);                                  // columns, rows, spacings
  m.H(3, 0).H(5, 0x10).H(5, 0x99);  // dictionary, layer, block (missing)
  DwgFile f;
  f.Object(0x10, test::Layer(0x10, "GRID", 0, 3));
  f.Object(0x20, m);
  f.Object(0x30, test::Line(0x30, 0x10, 1, 2, 5, 7));
  const auto image = Load(f.Build());
  TzkDXFConverter& c = *image->GetConverter();
  ASSERT_EQ(c.GetCount(csEntities), 2);
  auto* i = dynamic_cast<TzkDXFInsert*>(c.GetEntity(0));
  ASSERT_NE(i, nullptr);
  EXPECT_EQ(i->Point.Y, 20);
  EXPECT_EQ(i->ColumnCount, 5);
  EXPECT_EQ(i->RowCount, 3);
  EXPECT_EQ(i->ColumnSpacing, 7.5);
  EXPECT_EQ(i->RowSpacing, 4);
  EXPECT_NEAR(i->Angle, 0.5 * 180 / 3.14159265358979323846, 1e-9);
  auto* line = dynamic_cast<TzkDXFLine*>(c.GetEntity(1));
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->Point1.Y, 7);
}

TEST(DwgReader, FindHandleGivesTheInsertionPlaceOfAMissingHandle) {
  TzkDWGConverter c;
  const std::vector<std::uint8_t> empty = DwgFile().Build();
  TdwgReader r(&c, empty);
  std::size_t index = 99;
  EXPECT_EQ(r.FindHandle(5, index), nullptr);
  EXPECT_EQ(index, 0u);
  const std::vector<std::uint8_t> two = LayerAndLine(true);
  TdwgReader r2(&c, two);
  r2.ReadHeader();
  ASSERT_EQ(r2.ObjectMap().size(), 2u);
  EXPECT_NE(r2.FindHandle(0x20, index), nullptr);
  EXPECT_EQ(index, 1u);
  EXPECT_EQ(r2.FindHandle(0x30, index), nullptr);
  EXPECT_EQ(index, 2u);
  EXPECT_EQ(r2.FindHandle(0x15, index), nullptr);
  EXPECT_EQ(index, 1u);
}

TEST(DwgReader, AHeaderSectionWithAWrongSentinelLeavesTheDefaults) {
  std::vector<std::uint8_t> header(200, 0);
  const std::vector<std::uint8_t> file = DwgFile().HeaderSection(header).Build();
  TzkDWGConverter c;
  TdwgReader r(&c, file);
  r.ReadHeader();
  EXPECT_EQ(r.ArrowSize, 0);
  EXPECT_EQ(c.LScale, 0);
  EXPECT_EQ(c.PointDisplayMode, -1);
  EXPECT_EQ(c.DefaultLayoutIndex, -1);
}

// Damaged files: every prefix of a small file, and every single flipped byte, either loads or
// ends with the reader's error; nothing is read outside the bytes.
TEST(DwgReader, TruncatedAndCorruptedFilesEndWithTheReadersError) {
  const std::vector<std::uint8_t> whole = LayerAndLine(true);
  auto attempt = [](const std::vector<std::uint8_t>& bytes) {
    TzkDWGImage image;
    try {
      image.LoadFromBytes(bytes);
    } catch (const EdwgError&) {
    }
    EXPECT_FALSE(image.GetConverter()->Loading);
  };
  for (std::size_t n = 0; n < whole.size(); ++n)
    attempt(std::vector<std::uint8_t>(whole.begin(), whole.begin() + std::ptrdiff_t(n)));
  for (std::size_t i = 6; i < whole.size(); ++i) {
    std::vector<std::uint8_t> bad = whole;
    bad[i] ^= 0xFF;
    attempt(bad);
  }
}

// ---- Real files ----------------------------------------------------------------------------

std::string TestData(const char* name) {
  const char* dir = std::getenv("ORVEL_TESTDATA");
  return dir ? std::string(dir) + "/" + name : std::string();
}

#define REQUIRE_TESTDATA()                                                          \
  do {                                                                              \
    const char* dir = std::getenv("ORVEL_TESTDATA");                                \
    if (!dir || !std::filesystem::is_directory(dir))                                \
      ORVEL_SKIP_OR_FAIL("ORVEL_TESTDATA (the shared test data folder) is not set or missing"); \
  } while (0)

// Kinds both readers give model objects (the DXF reader leaves TRACE out).
const std::vector<std::string> kReadKinds = {
    "3DFACE", "3DSOLID", "ARC",   "ATTDEF",   "CIRCLE", "DIMENSION", "ELLIPSE", "HATCH", "INSERT",
    "LEADER", "LINE",    "LWPOLYLINE", "MTEXT", "POINT", "POLYLINE",  "REGION",  "SOLID", "SPLINE",
    "TEXT",   "VIEWPORT"};

struct DxfTwin {
  std::map<std::string, int> counts;
  TFRect extents;
};

DxfTwin ReadDxfTwin(const std::string& path) {
  TzkDXFImage dxf;
  EXPECT_TRUE(dxf.LoadFromFile(path)) << path;
  DxfTwin twin;
  for (TzkDXFEntity* e : dxf.GetConverter()->Entities->Children)
    if (e->GetPaperSpace() == 0 && e->GetSrcStart()) {
      const std::string name = e->EntName();
      ++twin.counts[name.substr(0, name.find(' '))];
    }
  twin.extents = dxf.GetExtents();
  return twin;
}

void ExpectSameBox(const TFRect& a, const TFRect& b, const std::string& what) {
  const double tolerance = 1e-6 * std::max({1.0, std::fabs(b.Left), std::fabs(b.Right),
                                            std::fabs(b.Top), std::fabs(b.Bottom)});
  EXPECT_NEAR(a.Left, b.Left, tolerance) << what;
  EXPECT_NEAR(a.Right, b.Right, tolerance) << what;
  EXPECT_NEAR(a.Top, b.Top, tolerance) << what;
  EXPECT_NEAR(a.Bottom, b.Bottom, tolerance) << what;
}

TEST(DwgRealFiles, DrawingsWithADxfTwinGiveTheSameEntitiesAndExtents) {
  REQUIRE_TESTDATA();
  struct Twin {
    const char* name;
    int insertsOnlyInTheTwin;  // objects the twin writes as block references
    bool sameExtents;          // false where the DXF reader leaves an outer entity out
  };
  // The R14 twin holds its table and multileader as references of their blocks; the TRACE at
  // the left edge of entities-2d is read from the DWG only.
  for (const Twin& t :
       {Twin{"ldwg_2000_entities-2d", 0, false}, Twin{"ldwg_example_r14", 2, true}}) {
    TzkDWGImage dwg;
    ASSERT_TRUE(dwg.LoadFromFile(TestData(t.name) + std::string(".dwg"))) << t.name;
    auto ours = CountDwgModelSpace(*dwg.GetConverter());
    ours["INSERT"] += t.insertsOnlyInTheTwin;
    const DxfTwin twin = ReadDxfTwin(TestData(t.name) + std::string(".dxf"));
    int compared = 0;
    for (const std::string& kind : kReadKinds) {
      const auto a = ours.find(kind);
      const auto b = twin.counts.find(kind);
      EXPECT_EQ(a == ours.end() ? 0 : a->second, b == twin.counts.end() ? 0 : b->second)
          << t.name << " " << kind;
      compared += b == twin.counts.end() ? 0 : b->second;
    }
    EXPECT_GT(compared, 10) << t.name;
    if (t.sameExtents) ExpectSameBox(dwg.GetExtents(), twin.extents, t.name);
  }
}

TEST(DwgRealFiles, TheSameDrawingInR13R14AndR2000GivesTheSameEntitiesAndExtents) {
  REQUIRE_TESTDATA();
  std::vector<std::map<std::string, int>> counts;
  std::vector<TFRect> boxes;
  for (const char* name : {"ldwg_example_r13.dwg", "ldwg_example_r14.dwg", "ldwg_example_2000.dwg"}) {
    TzkDWGImage dwg;
    ASSERT_TRUE(dwg.LoadFromFile(TestData(name))) << name;
    auto c = CountDwgModelSpace(*dwg.GetConverter());
    // R13 has no light-weight polylines, hatches, tables or multileaders: the same shapes are
    // POLYLINEs and block references there.
    c["POLYLINE"] += c["LWPOLYLINE"];
    c.erase("LWPOLYLINE");
    c.erase("INSERT");
    c.erase("HATCH");
    counts.push_back(c);
    boxes.push_back(dwg.GetExtents());
  }
  for (std::size_t i = 1; i < counts.size(); ++i) {
    EXPECT_EQ(counts[i], counts[0]) << i;
    ExpectSameBox(boxes[i], boxes[0], std::to_string(i));
  }
  EXPECT_GT(counts[0]["LINE"], 0);
}

TEST(DwgRealFiles, APreviewLoadGivesTheBitmapAndNoModel) {
  REQUIRE_TESTDATA();
  TzkDWGImage image;
  ASSERT_TRUE(image.LoadPreviewFromFile(TestData("acs_sample_AC1015.dwg")));
  ASSERT_NE(image.BM(), nullptr);
  EXPECT_GT(image.BM()->GetWidth(), 0);
  EXPECT_GT(image.BM()->GetHeight(), 0);
  EXPECT_EQ(image.GetConverter()->GetCount(csEntities), 0);
  EXPECT_FALSE(image.DWGPreview);
  TzkDWGImage refused;
  EXPECT_THROW(refused.LoadPreviewFromFile(TestData("ldwg_2007_Line.dwg")), EdwgError);
  EXPECT_FALSE(refused.DWGPreview);
  TzkDWGImage r12;  // the R9-R12 reader reads no preview: the whole drawing loads
  ASSERT_TRUE(r12.LoadPreviewFromFile(TestData("mjs9_ARC2.DWG")));
  EXPECT_EQ(r12.BM(), nullptr);
  EXPECT_EQ(r12.GetConverter()->GetCount(csEntities), 1);
}

TEST(DwgRealFiles, ReleasesOutsideTheReadRangeAreRefusedWithTheirMessage) {
  REQUIRE_TESTDATA();
  const std::pair<const char*, std::string> cases[] = {
      {"ldwg_2007_Line.dwg", sUnsupportedNewDWGVer + " \"AC1021\""},
      {"ldwg_2010_Line.dwg", sUnsupportedNewDWGVer + " \"AC1024\""},
      {"ldwg_r2.10_entities.dwg", sUnsupportedOldDWGVer + " \"AC2.10\""}};
  for (const auto& [name, message] : cases) {
    TzkDWGImage dwg;
    try {
      dwg.LoadFromFile(TestData(name));
      ADD_FAILURE() << name << " was accepted";
    } catch (const EdwgError& e) {
      EXPECT_EQ(e.what(), message);
    }
    EXPECT_EQ(dwg.GetConverter()->GetCount(csEntities), 0);
  }
}

TEST(DwgRealFiles, EveryR13ToR2000FileLoadsWithTablesAndEntities) {
  REQUIRE_TESTDATA();
  for (const char* name : {"ldwg_example_r13.dwg", "ldwg_example_r14.dwg", "ldwg_example_2000.dwg",
                           "ldwg_2000_entities-2d.dwg", "acs_sample_AC1014.dwg",
                           "acs_sample_AC1015.dwg"}) {
    TzkDWGImage dwg;
    ASSERT_NO_THROW(ASSERT_TRUE(dwg.LoadFromFile(TestData(name)))) << name;
    TzkDXFConverter& c = *dwg.GetConverter();
    EXPECT_GT(c.GetCount(csEntities), 0) << name;
    EXPECT_GT(c.GetCount(csLayers), 0) << name;
    EXPECT_GT(c.GetCount(csBlocks), 0) << name;
    EXPECT_NE(c.LTypeByName("CONTINUOUS"), nullptr) << name;
    EXPECT_GT(c.LScale, 0) << name;
    EXPECT_FALSE(IsBadRect(dwg.GetExtents())) << name;
  }
}

std::vector<std::uint8_t> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What a load of some bytes gave: refused with the reader's error, or the objects it made and
// whether it found the file damaged.
struct LoadOutcome {
  bool refused = false;
  bool damaged = false;
  long objects = 0;
};

LoadOutcome LoadOf(const std::vector<std::uint8_t>& bytes) {
  LoadOutcome o;
  TzkDWGImage image;
  try {
    image.LoadFromBytes(bytes);
  } catch (const EdwgError&) {
    o.refused = true;
    return o;
  }
  const TzkDXFConverter& c = *image.GetConverter();
  o.damaged = c.Damage.Any();
  o.objects = c.GetCount(csEntities) + c.GetCount(csLayers) + c.GetCount(csBlocks);
  for (int i = 0; i < c.GetCount(csBlocks); ++i)
    o.objects += static_cast<TzkDXFBlock*>(c.Blocks->Children[std::size_t(i)])->Children.size();
  return o;
}

// A damaged file is never taken in part without a word: every cut of a real file of each
// release, and every flipped byte of a spread over it, either is refused, or is found damaged,
// or gives every object the whole file gives. The whole files are found whole.
TEST(DwgRealFiles, CutAndFlippedCopiesAreRefusedOrFoundDamagedNeverPartlyTakenInSilence) {
  REQUIRE_TESTDATA();
  for (const char* name : {"ldwg_r9_entities.dwg", "ldwg_r10_entities.dwg",
                           "ldwg_r11_entities-2d.dwg", "mjs6_DIM1.DWG", "mjs9_INSERT2.DWG",
                           "ldwg_example_r13.dwg", "ldwg_example_r14.dwg",
                           "ldwg_2000_entities-2d.dwg", "acs_sample_AC1015.dwg",
                           "ldwg_example_2004.dwg"}) {
    SCOPED_TRACE(name);
    const std::vector<std::uint8_t> whole = FileBytes(TestData(name));
    ASSERT_GT(whole.size(), 1000u);
    const LoadOutcome all = LoadOf(whole);
    ASSERT_FALSE(all.refused);
    EXPECT_FALSE(all.damaged);
    ASSERT_GT(all.objects, 0);
    auto expectSaid = [&](const std::vector<std::uint8_t>& bytes, const std::string& what) {
      const LoadOutcome o = LoadOf(bytes);
      EXPECT_TRUE(o.refused || o.damaged || o.objects == all.objects)
          << what << ": " << o.objects << " of " << all.objects << " objects in silence";
    };
    for (int k = 1; k < 16; ++k) {
      const std::size_t cut = whole.size() * std::size_t(k) / 16;
      expectSaid({whole.begin(), whole.begin() + std::ptrdiff_t(cut)}, "cut at " + std::to_string(cut));
    }
    constexpr int kFlips = 40;
    for (int k = 0; k < kFlips; ++k) {
      std::vector<std::uint8_t> bad = whole;
      const std::size_t at = 6 + (whole.size() - 6) * std::size_t(k) / kFlips + std::size_t(k % 7);
      bad[at] ^= 0x5A;
      expectSaid(bad, "flipped at " + std::to_string(at));
    }
  }
}

// A raised count of section locators makes the bytes after the real ones read as locators,
// thousands of them naming random sections: each section is read once, from its own
// locator, the file gives all it holds and the count is found not to match.
TEST(DwgRealFiles, ARaisedSectionLocatorCountReadsEachSectionOnceAndIsFoundWrong) {
  REQUIRE_TESTDATA();
  for (const char* name : {"ldwg_example_r13.dwg", "ldwg_example_r14.dwg",
                           "ldwg_2000_entities-2d.dwg"}) {
    const std::vector<std::uint8_t> whole = FileBytes(TestData(name));
    ASSERT_GT(whole.size(), 0x100u);
    const LoadOutcome all = LoadOf(whole);
    ASSERT_FALSE(all.refused) << name;
    const std::uint32_t most = std::uint32_t((whole.size() - 25) / 9);
    for (const std::uint32_t count : {whole[0x15] + 0x100u, whole[0x15] + 0x800u, most}) {
      SCOPED_TRACE(std::string(name) + ", " + std::to_string(count) + " locators");
      std::vector<std::uint8_t> raised = whole;
      for (int i = 0; i < 4; ++i) raised[0x15 + i] = std::uint8_t(count >> (8 * i));
      const LoadOutcome o = LoadOf(raised);
      EXPECT_FALSE(o.refused);
      EXPECT_TRUE(o.damaged);
      EXPECT_EQ(o.objects, all.objects);
    }
  }
}

}  // namespace dwg_reader_test
}  // namespace orvel
