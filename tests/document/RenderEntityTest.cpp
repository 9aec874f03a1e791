// Entity renderers and the files they read: the curve spline, the ellipse steps, symbols from
// their files (missing, rotated, scaled), kinds without a renderer, the title-frame bytes of a
// page, and damaged symbol and title-frame files.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>

#include "RenderTestSupport.h"
#include "annotation/SymbolFile.h"
#include "document/EntityRender.h"
#include "document/TitleFrameFile.h"
#include "document/DocumentTolerance.h"

namespace orvel::test {
namespace render_entity_test {


// The stream is a temporary, so it is flushed and closed when this statement ends and a parser can
// open the file on the next line. Binary mode keeps newline bytes unchanged. A failed write is not
// reported here; it shows up only in the test's expectations.
void WriteBytes(const std::filesystem::path& p, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                            static_cast<std::streamsize>(bytes.size()));
}

// Records follow the magic and one zero byte back to back, with no count stored, so a reader has
// to work out how many there are from the file length.
std::vector<std::uint8_t> SymbolFileBytes(const std::vector<SymbolPrimitive>& records) {
  std::vector<std::uint8_t> out(kSymbolMagic.begin(), kSymbolMagic.end());
  out.push_back(0);
  for (const auto& r : records) {
    const auto rec = EncodeSymbolRecord(r);
    out.insert(out.end(), rec.begin(), rec.end());
  }
  return out;
}

TEST(RenderEntity, CurveThroughThreeCollinearPointsIsStraight) {
  // The points lie on y = x / 2. Their two spans give 20 steps each, and the start point makes 41:
  // step i sits at x = i * 0.5, so the middle input point (10, 5) falls on i = 20.
  const float px[3] = {0, 10, 20}, py[3] = {0, 5, 10};
  float qx[41], qy[41];
  // The output arrays start uninitialised, so a wrong count must stop the test before the loop
  // reads them.
  ASSERT_EQ(CurvePolyline(px, py, 3, qx, qy), 41);
  for (int i = 0; i < 41; ++i) {
    EXPECT_NEAR(qy[i], qx[i] / 2, 1e-4) << i;
    EXPECT_NEAR(qx[i], i * 0.5, 1e-4) << i;
  }
}

TEST(RenderEntity, EllipseEndReplacesTheLastStep) {
  RenderFixture f;
  f.view.view.zoom = 10.0 / kPixelsPerMm;
  f.canvas.ClearCalls();
  // Centre (0, 0), half axes 10 and 5, from 0° to 12°. Steps of 5° would put the third point at
  // 10°, short of the end; that point moves to 12° instead of a fourth being added.
  const double e[7] = {0, 0, 0, 10, 5, 0, 12 * kPi / 180};
  EXPECT_TRUE(DrawEllipse(f.ctx(), e));
  // Points at 0°, 5° and 12°: a move and two lines before the centre mark.
  const auto calls = PathCalls(f.canvas);
  ASSERT_GE(calls.size(), 3u);
  // Expected pixels go through the fixture's own mapping and truncation, so the test pins the
  // angles and not the view's arithmetic. The result lacks the call name and opening bracket,
  // which the expectations put in front.
  const auto at = [&](double deg) {
    const ScreenPoint p = f.painter().Map(10 * std::cos(deg * kPi / 180), 5 * std::sin(deg * kPi / 180));
    return std::to_string(TruncPixel(p.x)) + "," + std::to_string(TruncPixel(p.y)) + ")";
  };
  EXPECT_EQ(calls[0], "MoveTo(" + at(0));
  EXPECT_EQ(calls[1], "LineTo(" + at(5));
  EXPECT_EQ(calls[2], "LineTo(" + at(12));
}

TEST(RenderEntity, EllipseCentreOffScreenDrawsButDoesNotCount) {
  RenderFixture f;
  f.view.view.zoom = 1.0 / kPixelsPerMm;
  f.canvas.ClearCalls();
  // At 1 px per mm the centre lands at 200 - 250 = -50 px, left of the canvas, while the right end
  // of the long axis, x = -250 + 300 = 50, lands at 250 px. Strokes are therefore visible although
  // the result is false.
  const double e[7] = {-250, 0, 0, 300, 100, 0, 2 * kPi};
  EXPECT_FALSE(DrawEllipse(f.ctx(), e));
  EXPECT_FALSE(CallsNamed(f.canvas, "LineTo(").empty());
}

TEST(RenderEntity, KindWithoutRendererDrawsNothing) {
  RenderFixture f;
  EntityGeometry g;
  // Storing and drawing are separate: the drawing accepts kind 40 and returns an index, and it is
  // the draw call that finds nothing to do for it.
  const int n = f.drawing.AddText(40, false, g);
  ASSERT_GE(n, 0);
  f.canvas.ClearCalls();
  EXPECT_FALSE(f.view.DrawEntity(n, kOwnPen));
  EXPECT_TRUE(PathCalls(f.canvas).empty());
}

TEST(RenderEntity, MissingOrForeignSymbolShowsItsName) {
  const auto dir = std::filesystem::path(testing::TempDir()) / "render_sym_missing";
  std::filesystem::create_directories(dir);
  // This is as long as a real header (11 magic bytes and a zero), so a reader that checked the
  // length alone would take it for a symbol without records and show no name.
  WriteBytes(dir / "FOREIGN.QMS", {'Q', 'M', 'S', 'Y', 'M', 'B', 'O', 'L', ' ', 'V', '2', 0});
  for (const char* name : {"NONE.QMS", "FOREIGN.QMS"}) {
    RenderFixture f;
    SymbolFolder symbols(dir.string());
    // The context holds a plain pointer to this local folder object, which has to stay alive for
    // as long as symbols are drawn through it.
    f.ctx().symbols = &symbols;
    f.view.view.zoom = 10.0 / kPixelsPerMm;
    f.canvas.ClearCalls();
    EXPECT_TRUE(DrawSymbol(f.ctx(), name, 5, 0, 0, 0, 1)) << name;
    // The name in the bar font: one 1 mm (10 px) stroke per character from the insertion point.
    EXPECT_TRUE(HasStroke(f.canvas, "MoveTo(200,150)", "LineTo(200,140)")) << name;
    // 1000 mm at 10 px per mm puts the name 10000 px right of the canvas centre.
    EXPECT_FALSE(DrawSymbol(f.ctx(), name, 5, 1000, 0, 0, 1)) << "off screen does not count";
  }
}

TEST(RenderEntity, SymbolArcsTurnWithTheReferenceAndScale) {
  const auto dir = std::filesystem::path(testing::TempDir()) / "render_sym_turn";
  std::filesystem::create_directories(dir);
  SymbolPrimitive arc;
  arc.kind = 3;
  // Centre x and y, radius, then start and end angle: a quarter circle from the right to the top.
  arc.v[0] = 0, arc.v[1] = 0, arc.v[2] = 5, arc.v[3] = 0, arc.v[4] = kPi / 2;
  SymbolPrimitive line;
  line.kind = 1;
  line.v[2] = 2;  // (0,0) → (2,0)
  WriteBytes(dir / "TURN.QMS", SymbolFileBytes({arc, line}));
  RenderFixture f;
  SymbolFolder symbols(dir.string());
  f.ctx().symbols = &symbols;
  f.view.view.zoom = 10.0 / kPixelsPerMm;  // r 5 mm = 50 px: one canvas arc
  f.canvas.ClearCalls();
  EXPECT_TRUE(DrawSymbol(f.ctx(), "TURN.QMS", 1, 0, 0, kPi / 2, 1));
  auto arcs = CallsNamed(f.canvas, "Arc(");
  ASSERT_EQ(arcs.size(), 1u);
  // From π/2 (top, (200,100)) to π (left, (150,150)); the box is biased half a pixel.
  EXPECT_EQ(IntsOf(arcs[0]), (std::vector<int>{150, 100, 251, 201, 200, 100, 150, 150}));
  EXPECT_TRUE(HasStroke(f.canvas, "MoveTo(200,150)", "LineTo(200,130)")) << "line turned up";

  // Without clearing, the arc of the first draw would still be recorded and the count of one below
  // would fail.
  f.canvas.ClearCalls();
  EXPECT_TRUE(DrawSymbol(f.ctx(), "TURN.QMS", 1, 0, 0, 0, 2));
  arcs = CallsNamed(f.canvas, "Arc(");
  ASSERT_EQ(arcs.size(), 1u);
  // Scale 2 makes the radius 10 mm = 100 px around (200,150), so the box runs from (100,50) to
  // (300,250) plus one pixel. Unturned, the arc starts at the right (300,150) and ends at the top
  // (200,50), as screen y grows downwards.
  EXPECT_EQ(IntsOf(arcs[0]), (std::vector<int>{100, 50, 301, 251, 300, 150, 200, 50}));
  EXPECT_TRUE(HasStroke(f.canvas, "MoveTo(200,150)", "LineTo(240,150)")) << "line doubled";
}

TEST(RenderEntity, SymbolFileReadsWholeRecordsAndSkipsUnknownKinds) {
  SymbolPrimitive line;
  line.kind = 1, line.lineType = 2, line.pen = 7, line.width = 1;
  line.v[0] = 1.5, line.v[1] = -2, line.v[2] = 3, line.v[3] = 4;
  SymbolPrimitive other = line;
  other.kind = 9;
  // Three records go in and one comes out: kind 9 yields no primitive, and the last record, one
  // byte short, is dropped without making the file invalid.
  auto bytes = SymbolFileBytes({line, other, line});
  bytes.resize(bytes.size() - 1);  // the last record ends early
  const SymbolFileResult r = ParseSymbolFile(bytes);
  ASSERT_TRUE(r.valid);
  ASSERT_EQ(r.primitives.size(), 1u);
  EXPECT_EQ(r.primitives[0].lineType, 2);
  EXPECT_EQ(r.primitives[0].pen, 7);
  EXPECT_EQ(r.primitives[0].width, 1);
  EXPECT_EQ(r.primitives[0].v[0], 1.5);
  EXPECT_EQ(bytes[12], 0x21) << "kind 1 | line type 2 << 4";
  EXPECT_EQ(bytes[13], 0x17) << "pen 7 | width 1 << 4";
  // Eleven bytes hold the magic but not the zero after it, which is not enough for a valid header.
  EXPECT_FALSE(ParseSymbolFile(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 11)).valid);
}

TEST(RenderEntity, TitleFrameBytesOfAPage) {
  RenderFixture f;
  Drawing& d = f.drawing;
  // The order of these additions matters: the records below are looked up by the literal indices 0
  // to 4. The three lines added last (construction, erased, on page 1) must leave no trace in the
  // bytes of page 0.
  ASSERT_GE(d.AddLine(false, 0, 0, 10, 0), 0);
  ASSERT_GE(d.AddLine(false, 0, 0, 0, 10), 0);
  ASSERT_GE(d.AddCircle(false, 5, 5, 2), 0);
  EntityGeometry note;
  note.SetF(0, 1), note.SetF(1, 2), note.SetF(2, 0), note.SetF(3, 3.5);
  note.SetI(4, d.AddPoolString("A"));
  ASSERT_GE(d.AddText(kEntityNote, false, note), 0);
  EntityGeometry dim;
  ASSERT_GE(d.AddDimension(kEntityLinearDim, false, dim), 0);
  const int construction = d.AddLine(false, 0, 0, 5, 5);
  d.Header(construction).SetLineType(kLineConstruction);
  const int erased = d.AddLine(false, 0, 0, 7, 7);
  d.State(erased).Set(EntityState::kErased, true);
  d.InitPage(1);
  ASSERT_GE(d.AddLine(false, 0, 0, 9, 9), 0);  // on page 1

  const std::vector<std::uint8_t> bytes = EncodeTitleFrame(d, 0);
  std::vector<std::uint8_t> expected = {'Q', 'M', 'T', 'I', 'T', 'L', 'E', ' ', 'V', '4', 0};
  // A record is the entity's 4-byte header followed by the leading payload bytes of its geometry:
  // four doubles for a line, five for a circle, five 4-byte words for a note, and nothing for a
  // dimension.
  auto record = [&](int i, std::size_t payload) {
    expected.insert(expected.end(), d.Header(i).bytes.begin(), d.Header(i).bytes.end());
    expected.insert(expected.end(), d.Geometry(i).bytes.begin(),
                    d.Geometry(i).bytes.begin() + static_cast<std::ptrdiff_t>(payload));
  };
  record(0, 32);
  record(1, 32);
  record(2, 40);
  record(3, 20);
  // The note's text follows its record directly, before the next entity: length 2, which counts
  // the NUL, then "A" and the NUL.
  expected.insert(expected.end(), {0x02, 0x41, 0x00});
  record(4, 0);
  EXPECT_EQ(bytes, expected);
  EXPECT_EQ(bytes.size(), 11u + 36 + 36 + 44 + 24 + 3 + 4);

  const TitleFrameContent back = ParseTitleFrame(bytes);
  ASSERT_TRUE(back.valid);
  EXPECT_FALSE(back.truncated);
  ASSERT_EQ(back.records.size(), 5u);
  EXPECT_EQ(back.records[3].text, "A");
  EXPECT_EQ(back.records[1].d[3], 10.0);
}

TEST(RenderEntity, DamagedTitleFramesKeepWhatWasWhole) {
  std::vector<std::uint8_t> file = {'Q', 'M', 'T', 'I', 'T', 'L', 'E', ' ', 'V', '4', 0};
  std::uint8_t line[36] = {1};
  // Offset 4 + 16 skips the header and two doubles, so the value comes back as d[2], which shows
  // below that the whole line survived the damage behind it.
  StoreF64(line + 4 + 16, 8.0);
  file.insert(file.end(), line, line + 36);
  std::uint8_t note[24] = {32};
  StoreI32(note + 20, 3);
  file.insert(file.end(), note, note + 24);
  struct Case { const char* name; std::vector<std::uint8_t> tail; std::size_t records; };
  // A note without its complete text is dropped, leaving the line alone. The length byte is read
  // as unsigned (255 is accepted in the next test), so 0x80 asks for 128 bytes where one is
  // present.
  const Case cases[] = {{"no length byte", {}, 1},
                        {"length past the end", {5, 'a'}, 1},
                        {"negative length", {0x80, 'a'}, 1},
                        {"whole", {2, 'a', 0}, 2}};
  for (const Case& c : cases) {
    auto bytes = file;
    bytes.insert(bytes.end(), c.tail.begin(), c.tail.end());
    const TitleFrameContent t = ParseTitleFrame(bytes);
    // Validity depends on the header, not on the records: a file cut in its last record is still
    // valid, while the changed magic byte at the end of this test makes it invalid despite its
    // whole line.
    EXPECT_TRUE(t.valid) << c.name;
    EXPECT_EQ(t.records.size(), c.records) << c.name;
    EXPECT_EQ(t.records[0].d[2], 8.0) << c.name;
  }
  file[3] = 'X';
  EXPECT_FALSE(ParseTitleFrame(file).valid);
}

// The length byte counts the text's NUL: a text that fills all 255 bytes without one keeps 254
// of them, whether it is a file of our own making or one a fuzzer kept.
TEST(RenderEntity, TitleFrameTextsStayWithinTheirLengthByte) {
  std::vector<std::uint8_t> file = {'Q', 'M', 'T', 'I', 'T', 'L', 'E', ' ', 'V', '4', 0};
  std::uint8_t note[24] = {32};
  file.insert(file.end(), note, note + 24);
  struct Case { const char* name; std::size_t length; std::uint8_t last; std::size_t text; };
  // The last byte is given up whatever it holds, so the text is one shorter than the length: 'a',
  // 'b' with length 2 reads as "a".
  const Case cases[] = {{"255 bytes without a NUL", 255, 'b', 254},
                        {"255 bytes ending in a NUL", 255, 0, 254},
                        {"2 bytes without a NUL", 2, 'b', 1}};
  for (const Case& c : cases) {
    auto bytes = file;
    bytes.push_back(static_cast<std::uint8_t>(c.length));
    bytes.insert(bytes.end(), c.length - 1, 'a');
    bytes.push_back(c.last);
    const TitleFrameContent t = ParseTitleFrame(bytes);
    ASSERT_EQ(t.records.size(), 1u) << c.name;
    EXPECT_FALSE(t.truncated) << c.name;
    EXPECT_EQ(t.records[0].text, std::string(c.text, 'a')) << c.name;
  }
  const std::filesystem::path kept = std::filesystem::path(ORVEL_FIXTURES) / "fuzz" / "title_frame";
  // An empty folder would let the loop below pass without checking a single file, so one known
  // file is required first.
  ASSERT_TRUE(std::filesystem::exists(kept / "crash-text-filling-its-length-byte.wk4"));
  for (const auto& entry : std::filesystem::directory_iterator(kept)) {
    std::ifstream in(entry.path(), std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    // The loop binds to a member of the temporary result, which keeps the whole result alive until
    // the loop ends. Going through a function that returns a reference would not extend it this
    // way in older C++ standards.
    for (const TitleFrameRecord& r : ParseTitleFrame(bytes).records)
      EXPECT_LE(r.text.size(), kTitleFrameMaxReadTextBytes) << entry.path();
  }
}

TEST(RenderEntity, StoredNamesCannotLeaveTheirFolder) {
  // Backslashes have to count as separators before the check: a\..\..\b then means a/../../b,
  // which ends one level above the folder.
  for (const char* name : {"../secret.QMS", "/etc/passwd", "a\\..\\..\\b", "C:\\X.QMS", ""})
    EXPECT_FALSE(ResolveFolderFile("/tmp/symbols", name).has_value()) << name;
  // The same conversion lets a name reach a subfolder. The test creates neither folder nor file,
  // so a resolved path does not prove that the file exists.
  EXPECT_EQ(ResolveFolderFile("/tmp/symbols", "SUB\\A.QMS")->string(), "/tmp/symbols/SUB/A.QMS");
}

}  // namespace render_entity_test
}  // namespace orvel::test

namespace orvel::test {
namespace render_entity_test {

// Every truncation and every single-byte change of the committed symbol and title-frame files
// parses without reading out of bounds and keeps at most the records that fit.
TEST(RenderEntity, DamagedFixtureFilesParseSafely) {
  const std::filesystem::path dir = std::filesystem::path(ORVEL_FIXTURES) / "render";
  for (const char* name : {"MARK.QMS", "FRAME.WK4"}) {
    std::ifstream in(dir / name, std::ios::binary);
    ASSERT_TRUE(in) << name;
    const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GT(file.size(), 12u) << name;
    // Both parsers get each buffer whatever its format, so each also meets the other's header. The
    // smallest title-frame record is a bare 4-byte header, hence size / 4; symbol records have one
    // fixed size.
    auto check = [&](const std::vector<std::uint8_t>& bytes) {
      const TitleFrameContent t = ParseTitleFrame(bytes);
      EXPECT_LE(t.records.size(), bytes.size() / 4);
      const SymbolFileResult s = ParseSymbolFile(bytes);
      EXPECT_LE(s.primitives.size(), bytes.size() / kSymbolRecordBytes);
    };
    // Lengths run from the empty file to the whole one. Each prefix is copied into its own vector,
    // so a read past the cut leaves the buffer instead of landing on the rest of the file.
    for (std::size_t n = 0; n <= file.size(); ++n)
      check(std::vector<std::uint8_t>(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n)));
    // Each byte in turn takes four values, including both sides of the sign bit; as a text length,
    // 0xFF asks for 255 bytes. The fresh copy keeps changes from adding up.
    for (std::size_t i = 0; i < file.size(); ++i)
      for (std::uint8_t v : {0x00, 0x7F, 0x80, 0xFF}) {
        auto bytes = file;
        bytes[i] = v;
        check(bytes);
      }
  }
}

}  // namespace render_entity_test
}  // namespace orvel::test
