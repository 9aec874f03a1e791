// The converter: colour words, colour and layer resolution through expanded block
// references, header variables, lookups, the draw order, curve resolution, iteration matrices,
// and a Clear that leaves nothing pointing at freed objects.
#include <gtest/gtest.h>

#include "DxfTestSupport.h"
#include "importmodel/DxfBlock.h"
#include "importmodel/DxfCurves.h"
#include "importmodel/DxfDimension.h"
#include "importmodel/DxfLayout.h"
#include "importmodel/DxfObjects.h"
#include "importmodel/DxfReader.h"
#include "importmodel/Extrusion.h"

namespace orvel {
namespace converter_test {

using test::Dxf;
using test::FirstEntity;
using test::LoadDxf;

constexpr std::int32_t kRed = 0x0000FF, kGreen = 0x00FF00;

TEST(IntToColor, SentinelsAndPalette) {
  struct Case {
    int n;
    std::int32_t word;
  } cases[] = {{7, kColorDefault}, {256, kColorByLayer}, {300, kColorByLayer},
               {0, kColorByBlock}, {-3, -3},             {1, kRed},
               {3, kGreen}};
  for (const Case& c : cases) EXPECT_EQ(TzkDXFConverter::IntToColor(c.n), c.word) << c.n;
}

// Records what iteration hands out with the colour and layer each is drawn with.
struct Seen {
  TzkDXFEntity* entity;
  std::int32_t colour;
  std::string layer;
  TFMatrix matrix;
};
struct Recorder {
  TzkCADIterate iter;
  std::vector<Seen> seen;
  static void Proc(void* data, TzkDXFEntity* e) {
    auto* r = static_cast<Recorder*>(data);
    TzkDXFLayer* layer = EntLayer(e, r->iter.Insert);
    r->seen.push_back({e, EntColor(e, r->iter.Insert), layer ? layer->Name : "", r->iter.Matrix});
  }
};

std::string BlockDrawing(const char* lineColour, const char* insertColour,
                         const char* insertLayer = "L") {
  return Dxf()
      .Section("TABLES").G(0, "TABLE").G(2, "LAYER")
      .G(0, "LAYER").G(2, "0").G(62, "5").G(70, "0")
      .G(0, "LAYER").G(2, "L").G(62, "3").G(70, "0")
      .G(0, "ENDTAB").EndSection()
      .Section("BLOCKS").G(0, "BLOCK").G(8, "0").G(2, "B").G(70, "0").G(10, 1.0).G(20, 1.0)
      .G(30, 0.0)
      .G(0, "LINE").G(8, "0").G(62, lineColour).G(10, 2.0).G(20, 1.0).G(11, 3.0).G(21, 1.0)
      .G(0, "ENDBLK").EndSection()
      .Section("ENTITIES").G(0, "INSERT").G(8, insertLayer).G(62, insertColour).G(2, "B")
      .G(10, 10.0)
      .G(20, 0.0).G(41, 2.0).G(42, 2.0).G(50, 90.0)
      .EndSection().Eof().Text();
}

TEST(Iterate, ExpandedBlockEntitiesArriveInBlockCoordinatesWithTheComposedMatrix) {
  auto image = LoadDxf(BlockDrawing("0", "1"));
  TzkDXFConverter& c = *image->GetConverter();
  c.ExpandInserts = true;
  Recorder r;
  c.Iterate(Recorder::Proc, &r, r.iter);
  ASSERT_EQ(r.seen.size(), 1u);
  auto* line = dynamic_cast<TzkDXFLine*>(r.seen[0].entity);
  ASSERT_NE(line, nullptr);
  const TFPoint p = PtXMat(line->Point, r.seen[0].matrix);  // (2,1,0) of the block
  EXPECT_NEAR(p.X, 10, 1e-9);
  EXPECT_NEAR(p.Y, 2, 1e-9);
  EXPECT_EQ(r.seen[0].colour, kRed);  // by block, in a red reference
  EXPECT_EQ(r.seen[0].layer, "L");    // layer "0" takes the reference's layer
  // The record is restored after the expansion.
  EXPECT_EQ(r.iter.Insert, nullptr);
  EXPECT_FALSE(IsRotated(r.iter.Matrix));

  c.ExpandInserts = false;
  Recorder plain;
  c.Iterate(Recorder::Proc, &plain, plain.iter);
  ASSERT_EQ(plain.seen.size(), 1u);
  EXPECT_NE(dynamic_cast<TzkDXFInsert*>(plain.seen[0].entity), nullptr);
}

TEST(EntColor, ByLayerOnLayerZeroTakesTheReferencesLayerColour) {
  struct Case {
    const char* insertLayer;
    std::int32_t colour;
  } cases[] = {{"L", kGreen}, {"0", 0xFF0000}};  // the outermost reference's layer colour
  for (const Case& k : cases) {
    auto image = LoadDxf(BlockDrawing("256", "256", k.insertLayer));
    TzkDXFConverter& c = *image->GetConverter();
    c.ExpandInserts = true;
    Recorder r;
    c.Iterate(Recorder::Proc, &r, r.iter);
    ASSERT_EQ(r.seen.size(), 1u);
    EXPECT_EQ(r.seen[0].colour, k.colour) << k.insertLayer;
  }
}

TEST(HeadVar, ValuesAreTakenFromTheHeaderOnly) {
  auto image = LoadDxf(Dxf().Section("HEADER").G(9, "$LTSCALE").G(40, 2.5).G(9, "$PDMODE")
                           .G(70, "-3").EndSection()
                           .Section("ENTITIES").G(0, "TEXT").G(8, "0").G(1, "$TILEMODE")
                           .G(70, "0").G(10, 0.0).G(20, 0.0).G(40, 1.0)
                           .EndSection().Eof().Text());
  TzkDXFConverter& c = *image->GetConverter();
  EXPECT_EQ(c.HeadVar("$LTSCALE", 40), "2.5");
  EXPECT_DOUBLE_EQ(c.GetLScale(), 2.5);
  EXPECT_EQ(c.GetPointDisplayMode(), 3);
  EXPECT_EQ(c.HeadVar("$TILEMODE", 70), "");  // it occurs only after the header
  EXPECT_EQ(c.HeadVar("$MISSING", 70), "");
}

TEST(Lookups, LayerNamesIgnoreCaseAndStylesAreMadeOnDemand) {
  TzkDXFConverter c;
  TzkDXFLayer* a = c.LayerByName("Walls");
  EXPECT_EQ(c.LayerByName("WALLS"), a);
  EXPECT_EQ(c.GetCount(csLayers), 1);
  TzkDXFStyle* standard = c.StyleByName("");
  ASSERT_NE(standard, nullptr);
  EXPECT_EQ(standard->Name, "STANDARD");
  EXPECT_EQ(c.StyleByName("standard"), standard);
  EXPECT_THROW(c.SetSection(csEntities, c.Layers), std::bad_cast);
}

// A name asked again gives the layer that has it now: not the one that had it before it was
// renamed, nor one of a cleared drawing.
TEST(Lookups, ALayerAskedAgainIsTheOneNamedSoNow) {
  TzkDXFConverter c;
  TzkDXFLayer* walls = c.LayerByName("Walls");
  ASSERT_EQ(c.LayerByName("Walls"), walls);
  walls->Name = "Doors";
  TzkDXFLayer* again = c.LayerByName("Walls");
  EXPECT_NE(again, walls);
  EXPECT_EQ(again->Name, "Walls");
  EXPECT_EQ(c.LayerByName("doors"), walls);
  EXPECT_EQ(c.LayerByName("WALLS"), again);
  c.Clear();
  EXPECT_EQ(c.GetCount(csLayers), 0);
  EXPECT_EQ(c.LayerByName("Walls")->Name, "Walls");
  EXPECT_EQ(c.GetCount(csLayers), 1);
}

// Blocks are found by their exact name, the first of a name where several share it, as they
// join the section and after blocks leave it or the drawing is cleared. (The lookup is one
// step however many blocks the drawing holds; it once went through all of them.)
// Block names are compared as DXF and DWG compare them (both readers look blocks up here):
// without regard to the case of ASCII letters, the block of exactly the name first where a file
// holds both; double-byte characters stay themselves (full-width "ＡＢ" is not "AB", and
// Shift-JIS second bytes that are letters are not folded).
TEST(Lookups, BlocksAreFoundByNameAsTheSectionChanges) {
  TzkDXFConverter c;
  auto block = [&](const std::string& name) {
    auto* b = new TzkDXFBlock;
    b->Name = name;
    c.Blocks->AddEntity(b);
    return b;
  };
  EXPECT_EQ(c.BlockByName("A"), nullptr);
  TzkDXFBlock* a = block("A");
  TzkDXFBlock* first = block("Twice");
  block("Twice");
  EXPECT_EQ(c.BlockByName("A"), a);
  EXPECT_EQ(c.BlockByName("a"), a);
  EXPECT_EQ(c.BlockByName("Twice"), first);
  EXPECT_EQ(c.BlockByName("TWICE"), first);
  TzkDXFBlock* upper = block("TWICE");
  EXPECT_EQ(c.BlockByName("TWICE"), upper);
  EXPECT_EQ(c.BlockByName("twice"), first);
  TzkDXFBlock* wide = block("\x82\x60\x82\x61");  // ＡＢ
  TzkDXFBlock* katakana = block("\x83\x61");        // ヂ
  EXPECT_EQ(c.BlockByName("AB"), nullptr);
  EXPECT_EQ(c.BlockByName("\x82\x60\x82\x61"), wide);
  EXPECT_EQ(c.BlockByName("\x83\x41"), nullptr);  // ア
  EXPECT_EQ(c.BlockByName("\x83\x61"), katakana);
  TzkDXFBlock* utf8 = block("\xE3\x83\x89" "ab");  // ドab in UTF-8
  EXPECT_EQ(c.BlockByName("\xE3\x83\x89" "AB"), utf8);
  TzkDXFBlock* later = block("Later");  // joins after the lookups above
  EXPECT_EQ(c.BlockByName("Later"), later);
  ASSERT_TRUE(c.DeleteBlock(first, true));
  TzkDXFBlock* second = c.BlockByName("Twice");
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  // One taken out and another put in its place leave the count as it was.
  ASSERT_TRUE(c.DeleteBlock(a, true));
  TzkDXFBlock* other = block("Other");
  EXPECT_EQ(c.BlockByName("Other"), other);
  EXPECT_EQ(c.BlockByName("A"), nullptr);
  c.Clear();
  EXPECT_EQ(c.BlockByName("Later"), nullptr);
  EXPECT_EQ(c.BlockByName("Other"), nullptr);
  TzkDXFBlock* fresh = block("Later");
  EXPECT_EQ(c.BlockByName("Later"), fresh);
}

// Line types, styles, block records and blocks (by upper-case name) are found as their tables
// say, the first or the last of a name or handle, while the tables grow and after a Clear. (A
// lookup is one step however large the table; each once went through all of it.)
TEST(Lookups, TablesAreFoundByNameAndHandleAsTheyGrow) {
  Dxf d;
  d.Section("TABLES").G(0, "TABLE").G(2, "LTYPE");
  for (const char* name : {"Dash", "DASH", "dot"})
    d.G(0, "LTYPE").G(2, name).G(70, "0").G(49, 1.0).G(49, -1.0);
  d.G(0, "ENDTAB").G(0, "TABLE").G(2, "STYLE");
  for (const char* name : {"Mono", "MONO", "Sans"}) d.G(0, "STYLE").G(2, name).G(70, "0");
  d.G(0, "ENDTAB").G(0, "TABLE").G(2, "BLOCK_RECORD");
  for (const auto& [handle, name] :
       {std::pair{"1A", "*Paper_Space"}, {"1B", "*Paper_Space0"}, {"1A", "Twice"}})
    d.G(0, "BLOCK_RECORD").G(5, handle).G(2, name);
  d.G(0, "ENDTAB").EndSection().Section("BLOCKS");
  for (const char* name : {"Part", "PART", "part"})
    d.G(0, "BLOCK").G(8, "0").G(2, name).G(70, "0").G(10, 0.0).G(20, 0.0).G(0, "ENDBLK");
  d.EndSection()
      .Section("ENTITIES")
      .G(0, "LINE")
      .G(8, "0")
      .G(6, "dash")
      .G(11, 1.0)
      .EndSection()
      .Eof();
  auto image = LoadDxf(d.Text());
  TzkDXFConverter& c = *image->GetConverter();
  ASSERT_EQ(c.GetCount(csLTypes), 3);
  ASSERT_EQ(c.GetCount(csStyles), 3);
  ASSERT_EQ(c.GetCount(csBlocks), 3);
  const struct {
    const char* name;
    TzkDXFEntity* found;
    TzkDXFEntity* want;
  } cases[] = {
      {"the first line type of a name, any case", c.LTypeByName("dASH"), c.GetLType(0)},
      {"a line type of its own name", c.LTypeByName("DOT"), c.GetLType(2)},
      {"a line type of no name in the table", c.LTypeByName("Dashdot"), nullptr},
      {"the last style of a name, any case", c.StyleByName("mono"), c.GetStyle(1)},
      {"a style of its own name", c.StyleByName("sans"), c.GetStyle(2)},
      {"the first block of an upper-case name", c.BlockByUpperName("pArT"), c.GetBlock(0)},
      {"a block of no name in the section", c.BlockByUpperName("Parts"), nullptr},
  };
  for (const auto& k : cases) EXPECT_EQ(k.found, k.want) << k.name;
  EXPECT_EQ(FirstEntity<TzkDXFLine>(c)->Lines, &static_cast<TzkDXFLineType*>(c.GetLType(0))->Lines)
      << "the line type a line names";
  EXPECT_EQ(c.BlockRecordNameByHandle(0x1A), "*PAPER_SPACE");  // the first of the handle
  EXPECT_EQ(c.BlockRecordNameByHandle(0x1B), "*PAPER_SPACE0");
  EXPECT_EQ(c.BlockRecordNameByHandle(0x1C), "");
  // A style asked for by a name the table lacks joins it, and is then found as any other.
  TzkDXFStyle* made = c.StyleByName("Serif");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->Name, "SERIF");
  EXPECT_EQ(c.GetCount(csStyles), 4);
  EXPECT_EQ(c.StyleByName("serif"), made);
  EXPECT_EQ(c.StyleByName("MONO"), c.GetStyle(1));
  // A line type that joins after the lookups above is found too.
  auto* late = new TzkDXFLineType;
  late->Name = "Late";
  ASSERT_TRUE(c.LTypes->AddEntity(late));
  EXPECT_EQ(c.LTypeByName("LATE"), late);
  c.Clear();
  EXPECT_EQ(c.LTypeByName("dash"), nullptr);
  EXPECT_EQ(c.BlockRecordNameByHandle(0x1A), "");
  EXPECT_EQ(c.BlockByUpperName("PART"), nullptr);
}

// A DIMASSOC ties the dimension of its first handle to the entity of its second, each the
// first entity of that handle; a first handle that names no dimension ties nothing. (Each
// lookup once went through every entity.)
TEST(Lookups, ADimAssocTiesItsDimensionToTheEntityOfItsHandle) {
  Dxf d;
  d.Section("ENTITIES");
  d.G(0, "LINE").G(5, "A").G(8, "0").G(11, 1.0);
  d.G(0, "DIMENSION").G(5, "B").G(8, "0").G(70, "0").G(13, 0.0).G(14, 1.0);
  d.G(0, "LINE").G(5, "C").G(8, "0").G(11, 2.0);
  d.G(0, "DIMENSION").G(5, "D").G(8, "0").G(70, "0").G(13, 0.0).G(14, 2.0);
  d.G(0, "LINE").G(5, "C").G(8, "0").G(11, 3.0);  // a second entity of handle C
  d.G(0, "DIMENSION").G(5, "E").G(8, "0").G(70, "0").G(13, 0.0).G(14, 3.0);
  d.EndSection().Section("OBJECTS");
  for (const auto& [dim, object] : {std::pair{"B", "C"}, {"A", "C"}, {"D", "99"}, {"E", "A"}})
    d.G(0, "DIMASSOC").G(330, dim).G(331, object);
  d.EndSection().Eof();
  auto image = LoadDxf(d.Text());
  TzkDXFConverter& c = *image->GetConverter();
  ASSERT_EQ(c.GetCount(csEntities), 6);
  auto dimension = [&](int i) { return dynamic_cast<TzkDXFDimension*>(c.GetEntity(i)); };
  ASSERT_NE(dimension(1), nullptr);
  ASSERT_NE(dimension(3), nullptr);
  ASSERT_NE(dimension(5), nullptr);
  EXPECT_EQ(dimension(1)->Associated, c.GetEntity(2));  // the first of handle C
  EXPECT_EQ(dimension(3)->Associated, nullptr);         // no entity of handle 99
  EXPECT_EQ(dimension(5)->Associated, c.GetEntity(0));
}

TEST(Resolution, CirclesFollowTheConvertersNumberOfParts) {
  auto image = LoadDxf(Dxf().Section("ENTITIES").G(0, "CIRCLE").G(8, "0").G(10, 0.0).G(20, 0.0)
                           .G(40, 2.0).EndSection().Eof().Text());
  TzkDXFConverter& c = *image->GetConverter();
  auto* circle = FirstEntity<TzkDXFCircle>(c);
  ASSERT_NE(circle, nullptr);
  EXPECT_EQ(circle->FlatPoints().size(), 48u);
  c.SetNumberOfPartsInCircle(12);
  EXPECT_EQ(circle->FlatPoints().size(), 13u);
  c.SetNumberOfPartsInCircle(0);
  EXPECT_EQ(c.NumberOfPartsInCircle, 47);
  EXPECT_EQ(circle->FlatPoints().size(), 48u);
}

std::string SortedDrawing(const char* e1, const char* e2, const char* e3,
                          std::vector<std::pair<const char*, const char*>> table) {
  Dxf d;
  d.Section("ENTITIES");
  for (const char* h : {e1, e2, e3})
    d.G(0, "POINT").G(5, h).G(8, "0").G(10, 0.0).G(20, 0.0);
  d.EndSection().Section("OBJECTS").G(0, "SORTENTSTABLE").G(5, "FF");
  for (auto [entity, sort] : table) d.G(331, entity).G(5, sort);
  return d.EndSection().Eof().Text();
}

std::vector<std::int32_t> Handles(TzkDXFConverter& c) {
  std::vector<std::int32_t> h;
  for (TzkDXFEntity* e : c.Entities->Children) h.push_back(e->GetHandle());
  return h;
}

TEST(SortEntities, SortTableMovesEntitiesToTheirSortHandles) {
  auto image = LoadDxf(SortedDrawing("10", "11", "12", {{"12", "9"}}));
  EXPECT_EQ(Handles(*image->GetConverter()), (std::vector<std::int32_t>{0x12, 0x10, 0x11}));
  // Two entities sharing a handle (a damaged file) both stay in the drawing.
  auto twice = LoadDxf(SortedDrawing("10", "10", "12", {{"12", "9"}}));
  EXPECT_EQ(twice->GetConverter()->Entities->Children.size(), 3u);
}

TEST(SortEntities, HandlesFarApartAreRewrittenBySortHandle) {
  auto image = LoadDxf(SortedDrawing("1", "600000", "2", {{"2", "700000"}}));
  EXPECT_EQ(Handles(*image->GetConverter()), (std::vector<std::int32_t>{1, 0x600000, 0x700000}));
}

TEST(DoScale2D, ScalesAndAngleOfAMirroringMatrix) {
  TzkCADIterate iter;
  iter.Matrix = MatXMat(StdMat({-2, 3, 1}, cnstFPointZero), MatFromExtr({0, 0, 1}, 30));
  DoScale2D(iter);
  EXPECT_NEAR(iter.XScale, -2, 1e-6);
  EXPECT_NEAR(iter.YScale, 3, 1e-6);
  EXPECT_NEAR(iter.Angle, -150, 1e-4);
}

// An image definition is listed once however often it is loaded, in the order first loaded;
// after Clear the list starts anew (a definition listed before is listed again).
TEST(ImageDefs, EachDefinitionIsListedOnceInTheOrderFirstLoaded) {
  auto image = LoadDxf(Dxf().Section("OBJECTS").G(0, "IMAGEDEF").G(5, "A1").G(0, "IMAGEDEF")
                           .G(5, "A2").EndSection().Eof().Text());
  TzkDXFConverter& c = *image->GetConverter();
  ASSERT_EQ(c.ImageDefCount(), 2);
  TzkDXFImageDef* first = c.GetImageDef(0);
  TzkDXFImageDef* second = c.GetImageDef(1);
  TzkDXFImageDef extra;
  for (TzkDXFImageDef* def : {second, &extra, first, &extra}) def->Loaded(&c);
  ASSERT_EQ(c.ImageDefCount(), 3);
  EXPECT_EQ(c.GetImageDef(0), first);
  EXPECT_EQ(c.GetImageDef(1), second);
  EXPECT_EQ(c.GetImageDef(2), &extra);
  c.Clear();
  EXPECT_EQ(c.ImageDefCount(), 0);
  extra.Loaded(&c);
  ASSERT_EQ(c.ImageDefCount(), 1);
  EXPECT_EQ(c.GetImageDef(0), &extra);
}

// An image finds the definition a scan of the list finds: the first of its handle, whether the
// definition was loaded or put into the list directly after a lookup, and after Clear only what
// was listed since; an index kept past Clear or missing direct entries would give another.
TEST(ImageDefs, AnImageFindsTheFirstDefinitionOfItsHandle) {
  auto image = LoadDxf(Dxf().Section("OBJECTS").G(0, "IMAGEDEF").G(5, "A1").G(0, "IMAGEDEF")
                           .G(5, "A2").G(0, "IMAGEDEF").G(5, "A1").EndSection().Eof().Text());
  TzkDXFConverter& c = *image->GetConverter();
  auto scan = [&](std::int32_t handle) -> TzkDXFImageDef* {
    for (TzkDXFImageDef* def : c.ImageDefs)
      if (def->GetHandle() == handle) return def;
    return nullptr;
  };
  const std::int32_t handles[] = {0xA1, 0xA2, 0xA3, 0xA4, -1};
  auto checkAll = [&](const char* when) {
    for (std::int32_t h : handles) EXPECT_EQ(c.FindImageDef(h), scan(h)) << when << " " << h;
  };
  ASSERT_EQ(c.ImageDefCount(), 3);
  checkAll("loaded");
  EXPECT_EQ(c.FindImageDef(0xA1), c.GetImageDef(0));
  TzkDXFImageDef direct, again, loaded;
  direct.SetHandle(0xA3);
  again.SetHandle(0xA2);
  loaded.SetHandle(0xA4);
  c.ImageDefs.push_back(&direct);
  c.ImageDefs.push_back(&again);
  loaded.Loaded(&c);
  checkAll("added");
  EXPECT_EQ(c.FindImageDef(0xA3), &direct);
  EXPECT_EQ(c.FindImageDef(0xA4), &loaded);
  // As many definitions listed after Clear as before the last lookup.
  c.Clear();
  for (TzkDXFImageDef* def : {&loaded, &again, &direct, &loaded, &again, &direct}) def->Loaded(&c);
  c.ImageDefs.insert(c.ImageDefs.end(), {&again, &again, &again});
  ASSERT_EQ(c.ImageDefCount(), 6);
  checkAll("after Clear");
  EXPECT_EQ(c.FindImageDef(0xA1), nullptr);
  EXPECT_EQ(c.FindImageDef(0xA4), &loaded);
}

TEST(Clear, LeavesNoPointerToWhatItFreed) {
  auto image = LoadDxf(SortedDrawing("10", "11", "12", {{"12", "9"}}));
  TzkDXFConverter& c = *image->GetConverter();
  ASSERT_NE(c.Layers, nullptr);
  ASSERT_NE(c.SortTable, nullptr);
  c.Clear();
  EXPECT_EQ(c.Layers, nullptr);
  EXPECT_EQ(c.LTypes, nullptr);
  EXPECT_EQ(c.Styles, nullptr);
  EXPECT_EQ(c.SortTable, nullptr);
  EXPECT_TRUE(c.ImageDefs.empty());
  EXPECT_EQ(c.GetCount(csEntities), 0);
  EXPECT_EQ(c.GetCount(csBlocks), 0);
  ASSERT_EQ(c.GetLayoutsCount(), 2);
  EXPECT_EQ(c.GetLayout(0)->Block, nullptr);
  // The converter reads again after it was cleared.
  c.SetSourceStream(BlockDrawing("0", "1"));
  TdxfReader(&c).Load();
  EXPECT_EQ(c.GetCount(csEntities), 1);
  EXPECT_NE(c.LayerByName("L"), nullptr);
}

TEST(Loading, AStopRequestEndsTheReadAndKeepsWhatWasRead) {
  Dxf d;
  d.Section("ENTITIES");
  for (int i = 0; i < 50; ++i) d.G(0, "POINT").G(8, "0").G(10, double(i)).G(20, 0.0);
  const std::string text = d.EndSection().Eof().Text();
  TzkDXFConverter c;
  int objects = 0;
  c.OnProgress = [&](TzkDXFConverter* conv) {
    if (++objects == 10) conv->StopLoading();
  };
  c.SetSourceStream(text);
  TdxfReader(&c).Load();
  EXPECT_GT(c.GetCount(csEntities), 0);
  EXPECT_LT(c.GetCount(csEntities), 50);
  EXPECT_FALSE(c.Loading);
}

}  // namespace converter_test
}  // namespace orvel
