// The DXF import fuzzer keeps one window for its life and renews it for each input, and reads
// the rescue road's input from memory. Both are only sound when an import cannot tell them
// from a window made afresh and a file read from disk: a renewed window must hold nothing of
// the import before it, in anything an import reads or leaves (entities and their slots,
// strings, pages, drawing records, limits, attributes, the layer table), and the bytes must
// import as the same file does.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <span>
#include <unistd.h>
#include <string>

#include "../fuzz/FuzzView.h"
#include "document/RunState.h"
#include "exchange/ModelImport.h"
#include "exchange/PageLayerNames.h"
#include "platform/headless/ScriptedUi.h"

namespace orvel {
namespace renewed_window_test {

// Lines on two layers, a note and a block reference: pages, strings, entities and notes.
const std::string kRichDxf =
    "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nB1\n10\n0\n20\n0\n0\nCIRCLE\n8\nL2\n10\n1\n20\n1\n40\n0.5\n"
    "0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
    "0\nLINE\n8\nL1\n10\n0\n20\n0\n11\n5\n21\n5\n"
    "0\nLINE\n8\nL2\n10\n1\n20\n0\n11\n6\n21\n5\n"
    "0\nTEXT\n8\nL3\n10\n2\n20\n3\n40\n2.5\n1\nNOTE\n"
    "0\nINSERT\n8\nL1\n2\nB1\n10\n10\n20\n10\n"
    "0\nENDSEC\n0\nEOF\n";

/// Everything of the window's drawing an import reads or leaves behind, compared field by field
/// (the slots past the count too: an import writes into them).
void ExpectSameDrawing(TChildForm& a, TChildForm& b) {
  Drawing& x = a.drawing();
  Drawing& y = b.drawing();
  ASSERT_TRUE(x.Allocated());
  ASSERT_TRUE(y.Allocated());
  EXPECT_EQ(x.Limits().entityLimit, y.Limits().entityLimit);
  EXPECT_EQ(x.Limits().stringLimit, y.Limits().stringLimit);
  EXPECT_EQ(x.Settings().paperSize, y.Settings().paperSize);
  EXPECT_EQ(x.Settings().autoPenLine, y.Settings().autoPenLine);
  EXPECT_EQ(x.Count(), y.Count());
  ASSERT_EQ(x.SlotCount(), y.SlotCount());
  const Drawing& cx = x;
  const Drawing& cy = y;
  for (std::int32_t i = 0; i < x.SlotCount(); ++i) {
    EXPECT_EQ(std::memcmp(&cx.Header(i), &cy.Header(i), sizeof(EntityHeader)), 0) << "slot " << i;
    EXPECT_EQ(std::memcmp(&cx.Geometry(i), &cy.Geometry(i), sizeof(EntityGeometry)), 0) << "slot " << i;
    EXPECT_EQ(std::memcmp(&cx.State(i), &cy.State(i), sizeof(EntityState)), 0) << "slot " << i;
  }
  ASSERT_EQ(x.PoolCount(), y.PoolCount());
  for (std::int32_t i = 0; i < x.PoolCount(); ++i) EXPECT_EQ(x.GetPoolString(i), y.GetPoolString(i));
  EXPECT_EQ(x.CurrentPage(), y.CurrentPage());
  for (int p = 0; p < 256; ++p) {
    EXPECT_TRUE(x.Page(p) == y.Page(p)) << "page " << p;
    EXPECT_EQ(x.PageUsed(p), y.PageUsed(p)) << "page " << p;
    EXPECT_EQ(x.PageShown(p), y.PageShown(p)) << "page " << p;
  }
  EXPECT_TRUE(x.Info() == y.Info());
  EXPECT_TRUE(x.Views() == y.Views());
  EXPECT_EQ(x.Origin().active, y.Origin().active);
  EXPECT_EQ(x.Origin().x, y.Origin().x);
  EXPECT_EQ(x.HoleArea().minX, y.HoleArea().minX);
  EXPECT_EQ(x.HoleArea().maxY, y.HoleArea().maxY);
  EXPECT_TRUE(a.render().penColors == b.render().penColors);
}

class RenewedWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallUi(&ui);
    TheCurrentAttributes() = CurrentAttributes{};
    folder = std::filesystem::temp_directory_path() /
             ("orvel_renewed_window_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
  }
  void TearDown() override {
    InstallUi(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  std::string FromMemory(fuzz::FuzzWindow& w, const std::string& dxf, bool expand) {
    return ImportDxfBytesWithDrawingModel(w.form, std::span(dxf.data(), dxf.size()), Path(),
                                          folder.string(), expand);
  }
  std::string FromFile(fuzz::FuzzWindow& w, const std::string& dxf, bool expand) {
    std::ofstream(Path(), std::ios::binary | std::ios::trunc) << dxf;
    return ImportWithDrawingModel(w.form, Path(), expand);
  }
  std::string Path() const { return (folder / "in.dxf").string(); }

  ScriptedUi ui;
  std::filesystem::path folder;
};

TEST_F(RenewedWindowTest, ARenewedWindowHoldsNothingOfTheImportBefore) {
  auto used = std::make_unique<fuzz::FuzzWindow>();
  ASSERT_TRUE(used->Renew());
  ASSERT_EQ(FromMemory(*used, kRichDxf, true), "");
  ASSERT_GT(used->form.drawing().Count(), 0);
  ASSERT_GT(used->form.drawing().PoolCount(), 0);
  // What other work leaves in a window's drawing records goes with the renewal too.
  used->form.drawing().Origin() = {true, 3, 4};
  used->form.drawing().HoleArea().minX = 1;
  used->form.drawing().Info().SetTitle("kept?");
  ASSERT_TRUE(used->Renew());

  auto fresh = std::make_unique<fuzz::FuzzWindow>();
  ASSERT_TRUE(fresh->Renew());
  ExpectSameDrawing(used->form, fresh->form);
  EXPECT_EQ(TheImportLayerTable().count, 3);  // the import's own, which the next one starts anew

  // The next import cannot tell them apart, with or without layers as pages.
  for (const bool expand : {true, false}) {
    SCOPED_TRACE(expand);
    ASSERT_TRUE(used->Renew());
    ASSERT_TRUE(fresh->Renew());
    EXPECT_EQ(FromMemory(*used, kRichDxf, expand), FromMemory(*fresh, kRichDxf, expand));
    ExpectSameDrawing(used->form, fresh->form);
    EXPECT_EQ(TheCurrentAttributes().lineType, CurrentAttributes{}.lineType);
    EXPECT_EQ(TheCurrentAttributes().pen, CurrentAttributes{}.pen);
  }
}

TEST_F(RenewedWindowTest, BytesInMemoryImportAsTheSameFileDoes) {
  struct Case {
    const char* what;
    std::string dxf;
    bool expand;
  };
  const Case cases[] = {
      {"layers as pages", kRichDxf, true},
      {"one page", kRichDxf, false},
      {"nothing to import", "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n", false},
      {"a damaged file", "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\nx\n", false},
      {"no DXF at all", std::string("\x01\x02garbage\n", 10), true},
      {"an external drawing that is missing",
       "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nX\n70\n4\n1\nother.dxf\n0\nENDBLK\n0\nENDSEC\n"
       "0\nSECTION\n2\nENTITIES\n0\nINSERT\n2\nX\n10\n0\n20\n0\n0\nLINE\n10\n0\n20\n0\n11\n1\n21\n1\n"
       "0\nENDSEC\n0\nEOF\n",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fuzz::FuzzWindow memory, file;
    ASSERT_TRUE(memory.Renew());
    ASSERT_TRUE(file.Renew());
    ui.Clear();
    const std::string fromMemory = FromMemory(memory, c.dxf, c.expand);
    const auto saidFromMemory = ui.Messages();
    ui.Clear();
    EXPECT_EQ(fromMemory, FromFile(file, c.dxf, c.expand));
    EXPECT_EQ(saidFromMemory, ui.Messages());
    ExpectSameDrawing(memory.form, file.form);
  }
}

}  // namespace renewed_window_test
}  // namespace orvel
