// Golden images: a drawing holding every entity kind on two pages, with a symbol file and a
// title frame, rendered by the headless rasteriser with the built-in stroke font and compared
// pixel for pixel with the committed pictures. The same drawing is kept as a drawing file for
// looking at it in the program. scripts/refresh-goldens.sh rewrites the pictures and files on
// purpose (ORVEL_REFRESH_GOLDENS=1); without it a missing golden fails the test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>

#include "RenderTestSupport.h"
#include "annotation/StrokeFontGlyphs.h"
#include "annotation/SymbolFile.h"
#include "document/DrawingFile.h"
#include "document/TitleFrameFile.h"
#include "platform/Encoding.h"
#include "platform/AtomicSave.h"
#include "platform/FileBytes.h"
#include "document/DocumentTolerance.h"

namespace orvel::test {
namespace render_golden_test {

namespace fs = std::filesystem;
// Render looks up symbols and title frames in this folder, and a refresh run writes them here
// beside the golden pictures, so the names stored in the drawing must match the file names used
// below.
const fs::path kDir = fs::path(ORVEL_FIXTURES) / "render";

// Just the exact value "1" counts; "0", "true" or an empty value leave the run comparing. The null
// test must come first, because building a std::string from a null pointer is undefined.
bool Refreshing() {
  const char* v = std::getenv("ORVEL_REFRESH_GOLDENS");
  return v && std::string(v) == "1";
}

// Builds the contents of MARK.QMS in memory: the magic, one zero byte, then four encoded records.
// The golden pictures depend on this geometry, so a change here needs a refresh run.
std::vector<std::uint8_t> SymbolBytes() {
  // Reserved first: growing a vector built from the magic trips a false GCC 12 overflow warning.
  std::vector<std::uint8_t> out;
  out.reserve(512);
  out.insert(out.end(), kSymbolMagic.begin(), kSymbolMagic.end());
  out.push_back(0);
  SymbolPrimitive line;
  line.kind = 1, line.v[0] = -3, line.v[1] = 0, line.v[2] = 3, line.v[3] = 0;
  // The copy keeps the kind and width of the horizontal stroke; line type and end points are
  // replaced, giving a vertical stroke that crosses it at the origin.
  SymbolPrimitive up = line;
  up.lineType = 1, up.v[0] = 0, up.v[1] = -3, up.v[2] = 0, up.v[3] = 3;
  SymbolPrimitive circle;
  // Radius 2 and an end angle of a full turn. The centre and start angle keep the defaults of
  // SymbolPrimitive, as does the centre of the quarter arc of radius 4 below.
  circle.kind = 2, circle.v[2] = 2, circle.v[4] = 2 * kPi;
  SymbolPrimitive arc;
  arc.kind = 3, arc.width = 1, arc.v[2] = 4, arc.v[3] = 0, arc.v[4] = kPi / 2;
  for (const auto& r : {line, up, circle, arc}) {
    const auto rec = EncodeSymbolRecord(r);
    out.insert(out.end(), rec.begin(), rec.end());
  }
  return out;
}

/// A title frame: the border of A4 landscape inside a 10 mm margin, a title box and a note.
std::vector<std::uint8_t> TitleBytes() {
  // The frame is drawn as an ordinary drawing and page 0 is then encoded. Allocate is checked with
  // EXPECT because ASSERT returns without a value, which a function returning a vector cannot do.
  Drawing d(DrawingLimits::FromMemory(100));
  EXPECT_TRUE(d.Allocate());
  d.Reset();
  // A4 landscape is 297 by 210 mm, so a 10 mm margin puts the border at 10 to 287 across and 10 to
  // 200 up.
  d.AddLine(false, 10, 10, 287, 10);
  d.AddLine(false, 287, 10, 287, 200);
  d.AddLine(false, 287, 200, 10, 200);
  d.AddLine(false, 10, 200, 10, 10);
  // Two lines are enough for the 100 by 20 mm title box: its right and bottom sides are the border
  // itself.
  d.AddLine(false, 187, 10, 187, 30);
  d.AddLine(false, 187, 30, 287, 30);
  d.AddArc(false, 277, 20, 5, 0, kPi);
  EntityGeometry note;
  // Float and integer words share one index range. Words 0 and 1 place the text, word 3 is its
  // height and word 4 holds the index of the pooled string; word 2 keeps its default.
  note.SetF(0, 190), note.SetF(1, 15), note.SetF(3, 5), note.SetI(4, d.AddPoolString("ORVEL"));
  d.AddText(kEntityNote, false, note);
  return EncodeTitleFrame(d, 0);
}

// Fills the float words from 0 upward without gaps, so the position in the list is the word index.
// Words after the list keep their defaults until a caller stores string indices there.
EntityGeometry Words(std::initializer_list<float> floats) {
  EntityGeometry g;
  int i = 0;
  for (float f : floats) g.SetF(i++, f);
  return g;
}

/// Every kind: page 0 the main drawing, page 1 a second page with a few more.
void BuildEveryKindDrawing(Drawing& d) {
  PageRecord& p0 = d.Page(0);
  p0.paper = kPaperA4, p0.orientation = kLandscape;
  // The page holds a pool index, not the text. The name must equal that of the frame file written
  // by a refresh run.
  p0.titleFrameName = d.AddPoolString("FRAME.WK4");
  d.AddPoint(false, 30, 180);
  d.AddLine(false, 30, 170, 80, 170);
  const int dashed = d.AddLine(false, 30, 165, 80, 165);
  d.Header(dashed).SetLineType(kLineDashDot);
  d.Header(dashed).SetThick(true);
  const int thick = d.AddCircle(false, 110, 160, 12);
  d.Header(thick).SetThick(true);
  d.AddArc(false, 150, 160, 12, -0.5, 2.5);
  d.AddSymbol("MARK.QMS", false, 180, 160, 0.3, 1.5);
  // No file of this name is written by the refresh run, so the picture also covers a symbol whose
  // file cannot be found.
  d.AddSymbol("MISSING.QMS", false, 210, 160, 0, 1);
  EllipseGeometry e{240, 160, 0.4, 18, 8, 0, 2 * kPi};
  d.AddEllipse(false, e);
  // A curve of 10 points over two records and a hatching of 6 segments over two records.
  for (int r = 0; r < 2; ++r) {
    EntityGeometry g;
    const int n = r == 0 ? 8 : 2;
    for (int k = 0; k < n; ++k) {
      // The running point number over both records: r = 1, k = 1 gives i = 9, hence x = 30 + 54 =
      // 84 and y = 138. Even points lie at y = 130, which makes a zigzag.
      const int i = r * 8 + k;
      // A record holds up to 8 points because x values take words 0 to 7 and y values start at
      // word 8.
      g.SetF(k, 30.f + 6.f * i), g.SetF(8 + k, 130.f + ((i % 2) ? 8.f : 0.f));
    }
    const int at = d.AddText(kEntityNote, false, g);
    // The record is appended as a note and then turned into a curve through its header. Continues
    // is set on the first record alone; the last record of a chain must leave it clear to end the
    // chain.
    d.Header(at).SetType(kEntityCurve), d.Header(at).SetChainCount(n), d.Header(at).SetContinues(r == 0);
  }
  for (int r = 0; r < 2; ++r) {
    EntityGeometry g;
    const int n = r == 0 ? 4 : 2;
    for (int k = 0; k < n; ++k) {
      // Four segments fit in a record, as each needs four words: start x, start y, end x and end
      // y, kept in groups of four. The six segments start at x = 100, 105, up to 125, and each
      // leans 10 mm to the right.
      const float x = 100.f + 5.f * (r * 4 + k);
      g.SetF(k, x), g.SetF(4 + k, 120.f), g.SetF(8 + k, x + 10.f), g.SetF(12 + k, 140.f);
    }
    const int at = d.AddText(kEntityNote, false, g);
    d.Header(at).SetType(kEntityHatching), d.Header(at).SetChainCount(n), d.Header(at).SetContinues(r == 0);
  }
  // Each pair names a word and its text. A null text stores -1, meaning no string, since 0 could
  // be a pool index. Texts are converted to CP932 before pooling, which matters for signs such as
  // φ and °. The geometry is taken by value, so the caller's words stay unchanged.
  auto dim = [&](int kind, EntityGeometry g, std::initializer_list<std::pair<int, const char*>> texts) {
    for (auto [w, t] : texts) g.SetI(w, t ? d.AddPoolString(Utf8ToCp932(t)) : -1);
    return d.AddDimension(kind, false, g);
  };
  dim(kEntityLinearDim, Words({50, 100, 30, 90, 80, 90, 0, 1}), {{10, "50"}, {11, "+0.1"}, {12, "-0.1"}});
  // The last two floats form a unit vector at 45 degrees: 0.7071 squared twice adds up to about 1.
  dim(kEntityChamferDim, Words({110, 105, 100, 85, 110, 95, 0.7071f, 0.7071f}), {{10, "C10"}, {11, nullptr}, {12, nullptr}});
  const int radius = dim(kEntityRadiusDim, Words({150, 105, 140, 85, 12, 0}), {{8, "R12"}, {9, nullptr}, {10, nullptr}});
  const int inside = dim(kEntityRadiusDim, Words({175, 90, 185, 85, 10, 0}), {{8, "R10"}, {9, nullptr}, {10, nullptr}});
  // The same kind as the radius dimension before it, but with the inside flag, so that both forms
  // appear in the picture.
  d.Header(inside).SetInsideRadius(true);
  (void)radius;
  dim(kEntityDiameterDim, Words({215, 100, 215, 85, 10, 0}), {{8, "φ20"}, {9, "+0"}, {10, "-0.05"}});
  dim(kEntityAngleDim, Words({260, 100, 245, 80, 0.2f, 1.2f, 10, 10}), {{10, "60°"}, {11, nullptr}, {12, nullptr}});
  dim(kEntityCoordinateDim, Words({40, 60, 30, 50}), {{4, "X30"}, {5, "Y50"}});
  const int autoDim = dim(kEntityAutoDim, Words({80, 60, 70, 45, 75, 60, 12.8f}), {{9, "25.5"}, {10, nullptr}, {11, nullptr}});
  d.Header(autoDim).SetLineType(0);
  dim(kEntityProgressiveXDim, Words({120, 55, 120, 40, 0, 0, 20}), {{9, "20"}, {10, nullptr}, {11, nullptr}});
  dim(kEntityProgressiveYDim, Words({140, 40, 130, 40, 0, 0, 15}), {{9, "15"}, {10, nullptr}, {11, nullptr}});
  // A negative word means the kind has no string, as with the arrows; their floats can then fill
  // words that hold a string index in other kinds.
  auto note = [&](int kind, EntityGeometry g, int word, const char* t) {
    if (word >= 0) g.SetI(word, t ? d.AddPoolString(Utf8ToCp932(t)) : -1);
    return d.AddText(kind, false, g);
  };
  note(kEntityNote, Words({170, 60, 0.2f, 5}), 4, "Note 注記");
  note(kEntityLeaderNote, Words({200, 40, 185, 30}), 4, "LEADER");
  note(kEntityArrow, Words({240, 40, 230, 25}), -1, nullptr);
  note(kEntityArrowOneBend, Words({260, 40, 250, 25, 255, 35}), -1, nullptr);
  note(kEntityArrowTwoBends, Words({280, 40, 270, 20, 275, 25, 280, 30}), -1, nullptr);
  EntityGeometry balloon = Words({250, 60, 235, 50, 6});
  // The lambda fills one string word, here 5, so the second one is marked as absent beforehand.
  balloon.SetI(6, -1);
  note(kEntityBalloon, balloon, 5, "12");
  const int trapped = d.AddLine(false, 30, 30, 80, 30);
  // This is state of the entity and not part of its header or geometry, which is why the test of
  // the drawing file clears it before comparing.
  d.State(trapped).Set(EntityState::kTrapped, true);

  // Page 1 becomes the current page here, so the entities added from now on belong to it until
  // page 0 is selected again at the end.
  d.InitPage(1);
  d.Page(1).paper = kPaperA3, d.Page(1).orientation = kLandscape, d.Page(1).dimensionScale = 2;
  d.Page(1).pageName = d.AddPoolString("P2");
  d.AddLine(false, 0, 0, 300, 200);
  d.AddCircle(false, 150, 100, 60);
  note(kEntityNote, Words({60, 150, 0, 4}), 4, "PAGE 2");
  dim(kEntityLinearDim, Words({150, 220, 0, 200, 300, 200, 0, 1}), {{10, "300"}, {11, nullptr}, {12, nullptr}});
  d.SetCurrentPage(0);
}

// Draws one page in a new 480 by 320 window, replacing the fixture's own drawing and bar font. The
// font and the symbol folder are set on both the view and its context, as each holds its own
// pointer.
RgbImage Render(Drawing& d, int page) {
  RenderFixture f(480, 320);
  StrokeFontGlyphs glyphs;
  SymbolFolder symbols(kDir.string());
  TitleFrameFolder titles(kDir.string(), &ParseValidTitleFrame);
  f.view.glyphs = &glyphs;
  f.ctx().glyphs = &glyphs;
  f.ctx().symbols = &symbols;
  f.view.symbols = &symbols;
  f.view.titles = &titles;
  f.view.AttachDrawing(d);
  // The page must be chosen before the zoom, because ZoomExtents fits the paper of the current
  // page. Page 0 is selected again afterwards, so each call starts from the same state.
  d.SetCurrentPage(page);
  ZoomExtents(f.view, d);
  RedrawDrawing(f.view, d, true);
  d.SetCurrentPage(0);
  return f.canvas.Image();
}

void WriteBytes(const fs::path& p, const std::vector<std::uint8_t>& b) {
  // ASSERT leaves this helper alone: a failed write marks the test as failed, but the calling test
  // runs on.
  ASSERT_TRUE(WriteFileAtomically(p, b));
}

TEST(RenderGolden, EveryKindOnTwoPagesMatchesTheCommittedPictures) {
  if (Refreshing()) {
    fs::create_directories(kDir);
    // Both files must be on disk before the first Render, which reads them from the same folder.
    WriteBytes(kDir / "MARK.QMS", SymbolBytes());
    WriteBytes(kDir / "FRAME.WK4", TitleBytes());
  }
  Drawing d(DrawingLimits::FromMemory(1000));
  ASSERT_TRUE(d.Allocate());
  d.Reset();
  BuildEveryKindDrawing(d);
  if (Refreshing()) WriteBytes(kDir / "every-kind.DG4", EncodeDrawing(d));
  for (int page : {0, 1}) {
    const RgbImage image = Render(d, page);
    const fs::path golden = kDir / ("golden_page" + std::to_string(page) + ".ppm");
    if (Refreshing()) {
      // A refresh run writes the picture and skips the comparison, so it says nothing about
      // whether the picture changed.
      ASSERT_TRUE(image.WritePpm(golden.string()));
      continue;
    }
    // The limit is 16 MiB; a 480 by 320 picture at three bytes a pixel needs 460,800 bytes and a
    // short header.
    const FileReadResult want = ReadFileBytes(golden.string(), 16u << 20);
    ASSERT_EQ(want.status, FileReadResult::Status::Ok) << "missing golden " << golden;
    // The whole encoded file is compared, header included, so a different picture size fails as
    // well.
    const bool same = want.bytes == image.ToPpm();
    if (!same) image.WritePpm((fs::path(testing::TempDir()) / golden.filename()).string());
    EXPECT_TRUE(same) << "page " << page << " differs from " << golden << "; the new picture is in "
                      << testing::TempDir();
  }
}

TEST(RenderGolden, TheDrawingFileShowsTheSameAsTheDrawingItWasWrittenFrom) {
  // Needs the file in every mode. In a refresh run it is written by the test above, which
  // GoogleTest runs first in its default order.
  const FileReadResult file = ReadFileBytes((kDir / "every-kind.DG4").string(), 16u << 20);
  ASSERT_EQ(file.status, FileReadResult::Status::Ok);
  Drawing built(DrawingLimits::FromMemory(1000));
  ASSERT_TRUE(built.Allocate());
  built.Reset();
  BuildEveryKindDrawing(built);
  // The file keeps no selection: the trapped line reads back untrapped.
  for (int i = 0; i < built.Count(); ++i) built.State(i).SetFlags(0);
  Drawing read(DrawingLimits::FromMemory(1000));
  ASSERT_TRUE(read.Allocate());
  read.Reset();
  const std::vector<std::uint8_t> bytes(file.bytes.begin(), file.bytes.end());
  DecodeDrawing(read, bytes);
  // The build makes 33 records, counting each part of the curve and the hatching. The check stops
  // the test before two nearly empty pictures could agree.
  ASSERT_GT(read.Count(), 30);
  // Which pages show is the window's state, not the file's.
  for (int p : {0, 1}) read.SetPageShown(p, built.PageShown(p));
  for (int page : {0, 1}) {
    const RgbImage a = Render(read, page), b = Render(built, page);
    int diff = 0, fx = -1, fy = -1;
    // Counts all differing pixels but keeps the position of the first one in row order, because
    // diff is still 0 just then. Both pictures come from windows of one size, so a's bounds serve
    // for b.
    for (int y = 0; y < a.Height(); ++y)
      for (int x = 0; x < a.Width(); ++x)
        if (a.Pixel(x, y) != b.Pixel(x, y) && diff++ == 0) fx = x, fy = y;
    EXPECT_EQ(diff, 0) << "page " << page << ", first at " << fx << "," << fy;
  }
  // Compares the text behind the index instead of the index itself, so the test does not depend on
  // the order of strings in the pool.
  EXPECT_EQ(read.GetPoolString(read.Page(0).titleFrameName), "FRAME.WK4");
  EXPECT_EQ(read.GetPoolString(read.Page(1).pageName), "P2");
  EXPECT_EQ(read.Count(), built.Count());
}

}  // namespace render_golden_test
}  // namespace orvel::test
