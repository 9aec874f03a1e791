// Layouts, paper-space viewports and external references: the model layout, viewport scale
// and switches, layers frozen in one viewport, and the files a drawing may open.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "DxfTestSupport.h"
#include "importmodel/DxfBlock.h"
#include "importmodel/DxfLayout.h"
#include "importmodel/DxfXref.h"

namespace orvel {
namespace layout_xref_test {

using test::Dxf;
using test::FirstEntity;
using test::LoadDxf;
namespace fs = std::filesystem;

TEST(Layouts, ADrawingWithOnlyModelSpace) {
  auto image = LoadDxf(Dxf().Section("ENTITIES").G(0, "POINT").G(8, "0").G(10, 1.0).G(20, 2.0)
                           .EndSection().Eof().Text());
  TzkDXFConverter& c = *image->GetConverter();
  TzkDXFLayout* model = c.GetLayout(0);
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->Kind, 1);
  EXPECT_EQ(model->PaperSpace, 0);
  EXPECT_EQ(model->GetCount(), 1);
  EXPECT_EQ(c.GetLayout(7), nullptr);
}

std::string ViewportDrawing(const char* statusFlags, double viewHeight) {
  return Dxf()
      .Section("TABLES").G(0, "TABLE").G(2, "LAYER").G(0, "LAYER").G(5, "A1").G(2, "F")
      .G(62, "1").G(70, "0").G(0, "ENDTAB").EndSection()
      .Section("ENTITIES")
      .G(0, "LINE").G(8, "F").G(10, 0.0).G(20, 0.0).G(11, 1.0).G(21, 0.0)
      .G(0, "VIEWPORT").G(5, "20").G(8, "0").G(67, "1").G(10, 50.0).G(20, 50.0).G(40, 20.0)
      .G(41, 10.0).G(12, 0.0).G(22, 0.0).G(45, viewHeight).G(68, "2").G(69, "2")
      .G(90, statusFlags).G(341, "A1")
      .EndSection().Eof().Text();
}

struct Seen {
  TzkCADIterate iter;
  std::vector<std::pair<TzkDXFEntity*, bool>> entities;  // entity, visible when handed on
  static void Proc(void* d, TzkDXFEntity* e) {
    static_cast<Seen*>(d)->entities.emplace_back(e, e->GetVisible());
  }
};

TEST(Viewports, ScaleSwitchAndFrozenLayers) {
  auto image = LoadDxf(ViewportDrawing("0", 0));
  TzkDXFConverter& c = *image->GetConverter();
  auto* vp = FirstEntity<TzkDXFViewport>(c);
  ASSERT_NE(vp, nullptr);
  EXPECT_EQ(vp->ViewScale.X, 1);  // a view height of 0 draws at scale 1
  EXPECT_EQ(vp->PaperBox.Left, 40);
  EXPECT_EQ(vp->PaperBox.Top, 55);
  c.CurrentSpace = 1;
  Seen seen;
  c.Iterate(Seen::Proc, &seen, seen.iter);
  ASSERT_EQ(seen.entities.size(), 2u);  // the viewport, then model space through it
  EXPECT_EQ(seen.entities[0].first, vp);
  EXPECT_FALSE(seen.entities[1].second);  // its layer is frozen in this viewport
  EXPECT_TRUE(c.LayerByName("F")->GetVisible());
  EXPECT_FALSE(c.LayerByName("F")->FrozenInViewport);  // only while the viewport iterates
  EXPECT_FALSE(c.Clipping);
  EXPECT_EQ(vp->GetBoundary(&c), nullptr);
  vp->BoundaryHandle = 0x777;  // no entity has it
  EXPECT_EQ(vp->GetBoundary(&c), nullptr);

  auto off = LoadDxf(ViewportDrawing("131072", 5));  // 0x20000: switched off
  TzkDXFConverter& o = *off->GetConverter();
  auto* offVp = FirstEntity<TzkDXFViewport>(o);
  EXPECT_EQ(offVp->ViewScale.X, 2);
  o.CurrentSpace = 1;
  Seen none;
  o.Iterate(Seen::Proc, &none, none.iter);
  EXPECT_TRUE(none.entities.empty());
}

class Folder : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("orvel_xref_" + std::to_string(::getpid()));
    fs::create_directories(root_ / "drawings" / "sub");
  }
  void TearDown() override { fs::remove_all(root_); }
  void Write(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }
  static std::string LineDrawing(double x) {
    return Dxf().Section("ENTITIES").G(0, "LINE").G(8, "0").G(10, x).G(20, 0.0).G(11, x + 1)
        .G(21, 0.0).EndSection().Eof().Text();
  }
  static std::string Referencing(const char* path) {
    return Dxf().Section("BLOCKS").G(0, "BLOCK").G(8, "0").G(2, "X").G(70, "4").G(1, path)
        .G(10, 0.0).G(20, 0.0).G(0, "ENDBLK").EndSection()
        .Section("ENTITIES").G(0, "INSERT").G(8, "0").G(2, "X").G(10, 100.0).G(20, 0.0)
        .EndSection().Eof().Text();
  }
  // The lines the drawing hands out with its references expanded, as X of their start.
  static std::vector<double> Lines(const std::string& file) {
    TzkDXFImage image;
    EXPECT_TRUE(image.LoadFromFile(file));
    TzkDXFConverter& c = *image.GetConverter();
    c.ExpandInserts = true;
    struct Xs {
      TzkCADIterate iter;
      std::vector<double> x;
      static void Proc(void* d, TzkDXFEntity* e) {
        auto* s = static_cast<Xs*>(d);
        if (auto* l = dynamic_cast<TzkDXFLine*>(e)) s->x.push_back(PtXMat(l->Point, s->iter.Matrix).X);
      }
    } xs;
    c.Iterate(Xs::Proc, &xs, xs.iter);
    return xs.x;
  }
  fs::path root_;
};

TEST_F(Folder, ExternalDrawingsAreFoundInTheDrawingsFolderOnly) {
  const fs::path main = root_ / "drawings" / "main.dxf";
  Write(root_ / "drawings" / "sub" / "part.dxf", LineDrawing(1));
  Write(root_ / "drawings" / "Other.DXF", LineDrawing(2));
  Write(root_ / "outside.dxf", LineDrawing(3));
  struct Case {
    std::string written;
    std::vector<double> lines;
  } cases[] = {
      {"sub\\part.dxf", {101}},                                   // relative, Windows separator
      {"SUB\\Part.DXF", {101}},                                   // relative, any case
      {"sub", {}},                                                // a folder is no drawing
      {"C:\\cad\\other.dxf", {102}},                              // the bare name, any case
      {"../outside.dxf", {}},                                     // never above the folder
      {(root_ / "outside.dxf").string(), {}},                     // nor an absolute path elsewhere
      {"missing.dxf", {}},
  };
  for (const Case& k : cases) {
    Write(main, Referencing(k.written.c_str()));
    EXPECT_EQ(Lines(main.string()), k.lines) << k.written;
  }
}

TEST_F(Folder, AReferenceToItselfIsNotFollowed) {
  const fs::path a = root_ / "drawings" / "a.dxf", b = root_ / "drawings" / "b.dxf";
  Write(a, Referencing("b.dxf"));
  Write(b, Referencing("a.dxf"));
  TzkDXFImage image;
  ASSERT_TRUE(image.LoadFromFile(a.string()));
  TzkDXFBlock* x = image.GetConverter()->BlockByName("X");
  ASSERT_NE(x, nullptr);
  ASSERT_NE(x->Xref, nullptr);  // a holds b
  TzkDXFConverter* inner = x->Xref->Image->GetConverter();
  TzkDXFBlock* back = inner->BlockByName("X");
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Xref, nullptr);  // b's reference back to a stops there
}

// Drawing k of a chain names drawing k + 1 in Width block definitions and inserts each; every
// drawing holds one line.
void WriteNestedReferences(const fs::path& folder, int levels, int width) {
  for (int k = 0; k < levels; ++k) {
    Dxf d;
    d.Section("BLOCKS");
    const std::string next = "level" + std::to_string(k + 1) + ".dxf";
    if (k + 1 < levels)
      for (int j = 0; j < width; ++j)
        d.G(0, "BLOCK").G(8, "0").G(2, "R" + std::to_string(j)).G(70, "4").G(1, next).G(10, 0.0)
            .G(20, 0.0).G(0, "ENDBLK");
    d.EndSection().Section("ENTITIES");
    d.G(0, "LINE").G(8, "0").G(10, double(k)).G(20, 0.0).G(11, k + 1.0).G(21, 0.0);
    if (k + 1 < levels)
      for (int j = 0; j < width; ++j)
        d.G(0, "INSERT").G(8, "0").G(2, "R" + std::to_string(j)).G(10, 0.0).G(20, 0.0);
    std::ofstream(folder / ("level" + std::to_string(k) + ".dxf")) << d.EndSection().Eof().Text();
  }
}

// Every external drawing is read once however many references name it, and its expansions
// multiply no further than the references do.
TEST_F(Folder, EachExternalDrawingIsReadOnce) {
  const int levels = 7, width = 8;
  WriteNestedReferences(root_ / "drawings", levels, width);
  TzkDXFImage image;
  ASSERT_TRUE(image.LoadFromFile((root_ / "drawings" / "level0.dxf").string()));
  TzkDXFConverter& c = *image.GetConverter();
  EXPECT_EQ(c.XrefImages.size(), std::size_t(levels - 1));
  EXPECT_FALSE(c.CapacityExceeded);
  // Each reference of one drawing to the next holds the same picture.
  TzkDXFBlock* first = c.BlockByName("R0");
  TzkDXFBlock* last = c.BlockByName("R" + std::to_string(width - 1));
  ASSERT_TRUE(first && last && first->Xref && last->Xref);
  EXPECT_EQ(first->Xref->Image, last->Xref->Image);
  // The lines handed out: one per drawing per way to reach it, 1 + 8 + ... + 8^6.
  c.ExpandInserts = true;
  struct Count {
    TzkCADIterate iter;
    long lines = 0;
    static void Proc(void* d, TzkDXFEntity* e) {
      static_cast<Count*>(d)->lines += dynamic_cast<TzkDXFLine*>(e) != nullptr;
    }
  } count;
  c.Iterate(Count::Proc, &count, count.iter);
  long expected = 0;
  for (long k = 0, n = 1; k < levels; ++k, n *= width) expected += n;
  EXPECT_EQ(count.lines, expected);
}

// The external drawings of one read hold at most the budget of records together: a reference
// that would pass it is refused and says so; what was read stays.
TEST_F(Folder, ExternalDrawingsStopAtTheirBudgetOfRecords) {
  WriteNestedReferences(root_ / "drawings", 4, 2);
  struct Case {
    long budget;
    std::size_t images;
    bool cut;
  } cases[] = {{kMaxImportRecords, 3, false}, {1, 1, true}, {0, 0, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.budget);
    TzkDXFImage image;
    image.GetConverter()->RecordBudget = k.budget;
    ASSERT_TRUE(image.LoadFromFile((root_ / "drawings" / "level0.dxf").string()));
    TzkDXFConverter& c = *image.GetConverter();
    std::size_t loaded = 0;
    for (const auto& [path, picture] : c.XrefImages) loaded += picture != nullptr;
    EXPECT_EQ(loaded, k.images);
    EXPECT_EQ(c.CapacityExceeded, k.cut);
    EXPECT_GT(c.GetCount(csEntities), 0);  // the drawing itself is whole
  }
}

TEST(Xref, ADrawingReadFromMemoryOpensNoFile) {
  TzkDXFConverter c;
  TzkDXFXref x;
  x.Converter = &c;
  EXPECT_FALSE(x.AddCADImage("/etc/passwd"));
  EXPECT_EQ(ResolveDrawingPath("", "a.dxf"), "");
}

}  // namespace layout_xref_test
}  // namespace orvel
