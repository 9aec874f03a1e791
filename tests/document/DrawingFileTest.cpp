// Tests of the .DG4 drawing file against hand-made byte images: sizes and layout of what is
// written, the reader's fix-ups and refusals, the entity-limit cut, damaged files, the safe
// replacement of the file on save, a round trip of every entity kind, and the same reading of
// a file streamed through a small window as of the bytes held whole.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "../support/FileSizeLimit.h"

#include <atomic>
#include <chrono>
#include <thread>

#include <cmath>
#include <cerrno>
#include <cstring>
#include <functional>

#include "ChunkSource.h"
#include "WindowFixture.h"
#include "document/DocumentTolerance.h"
#include "document/DrawingFile.h"
#include "platform/AtomicSave.h"
#include "platform/FileBytes.h"
#include "platform/ByteOrder.h"
#include "platform/Warning.h"

namespace orvel {
namespace drawing_file_test {

using test::HeadlessWindow;

using test::ChunkSource;
using test::ReadBytes;
using test::WindowTest;

// Builds a drawing file image field by field, independently of the writer.
struct FileImage {
  std::vector<std::uint8_t> b;
  explicit FileImage(std::int32_t format = 6, const char* magic = "QMDRAW V4") {
    Raw(magic, 9);
    U8(0);
    for (int v = 0; v < 5; ++v) { F64(0); F64(0); F64(1.0); }
    std::vector<std::uint8_t> info(1024, 0);
    std::memcpy(&info[1020], &format, 4);
    b.insert(b.end(), info.begin(), info.end());
  }
  void Raw(const void* p, std::size_t n) {
    auto c = static_cast<const std::uint8_t*>(p);
    b.insert(b.end(), c, c + n);
  }
  void U8(std::uint8_t v) { b.push_back(v); }
  void I32(std::int32_t v) { Raw(&v, 4); }  // the test host is little-endian
  void F32(float v) { Raw(&v, 4); }
  void F64(double v) { Raw(&v, 8); }
  void Header(int kind, int page, int lineType, int pen, int byte3 = 0) {
    U8(kind); U8(page); U8(static_cast<std::uint8_t>(lineType | (pen << 3))); U8(byte3);
  }
  void Page(int page, int paper, int orientation, std::int32_t frame = -1, std::int32_t name = -1) {
    Header(0xFF, page, 0, 0);
    U8(paper); U8(orientation); U8(0); U8(0);
    F64(0); F64(0); F64(1.0); F64(1.0);
    I32(frame); I32(name);
  }
  void String(const std::string& s) {
    U8(static_cast<std::uint8_t>(s.size() + 1));
    Raw(s.data(), s.size());
    U8(0);
  }
  void Line(double x1, double y1, double x2, double y2, int lineType = 0, int pen = 0, int page = 0) {
    Header(1, page, lineType, pen);
    F64(x1); F64(y1); F64(x2); F64(y2);
  }
};

class DrawingFileTest : public WindowTest {};

TEST_F(DrawingFileTest, OneLineOnPageZeroIs1238BytesLaidOutAsTheFormatSays) {
  drawing().AddLine(false, 1, 2, 3, 4);
  std::vector<std::uint8_t> bytes = EncodeDrawing(drawing());
  ASSERT_EQ(bytes.size(), 1238u);
  FileImage expected;
  expected.Page(0, 4, 1);                   // the new window's page 0: A4 portrait
  expected.Line(1, 2, 3, 4, 0, 5);          // automatic line pen 5
  EXPECT_EQ(bytes, expected.b);
  EXPECT_EQ(bytes[1150], 6);  // the format number
}

TEST_F(DrawingFileTest, ANoteWithAbcAdds29BytesWithLengthByte4) {
  drawing().AddLine(false, 1, 2, 3, 4);
  const std::size_t before = EncodeDrawing(drawing()).size();
  EntityGeometry g;
  g.SetF(0, 1.5f);
  g.SetI(4, drawing().AddPoolString("abc"));
  drawing().AddText(kEntityNote, false, g);
  std::vector<std::uint8_t> bytes = EncodeDrawing(drawing());
  ASSERT_EQ(bytes.size(), before + 29);
  EXPECT_EQ(bytes[before], kEntityNote);
  EXPECT_EQ(bytes[before + 24], 4);
  EXPECT_EQ(std::string(bytes.begin() + before + 25, bytes.end()), std::string("abc\0", 4));
}

TEST_F(DrawingFileTest, ErasedEntitiesAreNotWrittenAndTheRestAreRenumbered) {
  drawing().AddLine(false, 0, 0, 1, 0);
  drawing().AddLine(false, 0, 0, 2, 0);
  drawing().AddLine(false, 0, 0, 3, 0);
  drawing().State(1).Set(EntityState::kErased, true);
  std::vector<std::uint8_t> bytes = EncodeDrawing(drawing());
  EXPECT_EQ(bytes.size(), 1154u + 48 + 2 * 36);
  HeadlessWindow otherWindow({1000, 299}, drawingSettings);
  TChildForm& other = otherWindow.form;
  ASSERT_TRUE(other.FormCreate());
  ASSERT_EQ(DecodeDrawing(other.drawing(), bytes), DrawingReadStatus::Ok);
  ASSERT_EQ(other.drawing().Count(), 2);
  EXPECT_EQ(GetLine(other.drawing().Geometry(1)).x2, 3);
  EXPECT_EQ(other.drawing().State(1).Flags(), EntityState::kDrawn);
}

TEST_F(DrawingFileTest, OldFormatFileGetsItsPensAndThickLinesConverted) {
  for (std::int32_t format : {0, 6}) {
    FileImage f(format);
    f.Page(0, 3, 0);
    f.Line(0, 0, 1, 1, kLineOldThick, 0);
    f.Header(kEntityPoint, 0, 0, 0);
    f.F64(1); f.F64(1);
    f.Header(kEntitySymbol, 0, 0, 0);
    for (int i = 0; i < 4; ++i) f.F64(1);
    f.I32(-1);
    f.Header(kEntityNote, 0, 0, 0);
    for (int i = 0; i < 4; ++i) f.F32(1);
    f.I32(-1);
    f.Header(kEntityLinearDim, 0, 0, 2);  // pen 2 is kept either way
    for (int i = 0; i < 13; ++i) f.I32(-1);
    ASSERT_EQ(DecodeDrawing(drawing(), f.b), DrawingReadStatus::Ok) << format;
    ASSERT_EQ(drawing().Count(), 5);
    const EntityHeader& line = drawing().Header(0);
    if (format == 0) {
      EXPECT_EQ(line.LineType(), kLineSolid);
      EXPECT_TRUE(line.Thick());
      EXPECT_EQ(line.Pen(), drawingSettings.autoPenLine);
      EXPECT_EQ(drawing().Header(1).Pen(), drawingSettings.autoPenLine);
      EXPECT_EQ(drawing().Header(2).Pen(), drawingSettings.autoPenSymbol);
      EXPECT_EQ(drawing().Header(3).Pen(), drawingSettings.autoPenText);
    } else {
      EXPECT_EQ(line.LineType(), kLineOldThick);
      EXPECT_FALSE(line.Thick());
      EXPECT_EQ(line.Pen(), 0);
      EXPECT_EQ(drawing().Header(3).Pen(), 0);
    }
    EXPECT_EQ(drawing().Header(4).Pen(), 2);
  }
}

TEST_F(DrawingFileTest, WrongMagicLeavesAnEmptyWindow) {
  drawing().AddLine(false, 0, 0, 1, 0);
  FileImage f(6, "QMDRAW V3");
  f.Page(0, 3, 0);
  f.Line(0, 0, 1, 1);
  EXPECT_EQ(DecodeDrawing(drawing(), f.b), DrawingReadStatus::WrongFormat);
  EXPECT_EQ(drawing().Count(), 0);
  EXPECT_EQ(ui.Texts(), std::vector<std::string>{"ファイル形式が違います"});
  EXPECT_EQ(ui.messages[0].caption, kSystemMessageCaption);
  for (std::size_t n : {0, 5, 9}) {  // too short to hold the magic
    EXPECT_EQ(DecodeDrawing(drawing(), std::span(f.b).first(n)), DrawingReadStatus::WrongFormat);
  }
}

// Only a file that holds more entities than the drawing takes is cut and said so: one that
// fills the drawing exactly was reported cut ("…読み込みを途中で打切ります") though nothing was
// lost, and the page records after its last entity were not read.
TEST_F(DrawingFileTest, TheLimitCutIsReportedOnlyWhenTheFileHoldsMoreEntitiesThanTheLimit) {
  for (int entities : {3, 4, 2}) {
    HeadlessWindow smallWindow({3, 299}, drawingSettings);
  TChildForm& small = smallWindow.form;
    ASSERT_TRUE(small.FormCreate());
    FileImage f;
    f.Page(0, 3, 0);
    for (int i = 0; i < entities; ++i) f.Line(0, 0, i + 1, 0);
    f.Page(7, 1, 1);  // a page record after the entities
    ui.messages.clear();
    DrawingReadStatus s = DecodeDrawing(small.drawing(), f.b);
    EXPECT_EQ(small.drawing().Count(), std::min(entities, 3));
    EXPECT_EQ(small.drawing().PageUsed(7), entities <= 3) << entities;
    if (entities > 3) {
      EXPECT_EQ(s, DrawingReadStatus::LimitReached);
      EXPECT_EQ(ui.Texts(), std::vector<std::string>{"図面要素数が設定より多過ぎるので\n読み込みを途中で打切ります"});
    } else {
      EXPECT_EQ(s, DrawingReadStatus::Ok);
      EXPECT_TRUE(ui.messages.empty());
    }
  }
}

TEST_F(DrawingFileTest, HeaderBit7IsKeptOnlyUpToKind16) {
  FileImage f;
  f.Page(0, 3, 0);
  f.Header(kEntityLinearDim, 0, 0, 1, 0x80);
  for (int i = 0; i < 13; ++i) f.I32(-1);
  f.Header(kEntityChamferDim, 0, 0, 1, 0x80);
  for (int i = 0; i < 13; ++i) f.I32(-1);
  f.Header(kEntityNote, 0, 0, 1, 0x80);
  for (int i = 0; i < 5; ++i) f.I32(-1);
  f.Line(0, 0, 1, 0);
  f.b[f.b.size() - 33] = 0x80;  // the line is thick
  ASSERT_EQ(DecodeDrawing(drawing(), f.b), DrawingReadStatus::Ok);
  EXPECT_TRUE(drawing().Header(0).Thick());
  EXPECT_FALSE(drawing().Header(1).Thick());
  EXPECT_FALSE(drawing().Header(2).Thick());
  EXPECT_TRUE(drawing().Header(3).Thick());
}

TEST_F(DrawingFileTest, PagesStringsArcsAndUnknownKinds) {
  FileImage f;
  f.Page(0, 2, 0, 7, -1);
  f.String("FRAME.WK4");
  f.Page(5, 1, 1, -1, 3);
  f.String("\x83\x79\x81\x5b\x83\x57");  // ページ, with a 0x5C-free trail
  f.Page(9, 0, 0);                         // used but empty
  f.Header(kEntityArc, 5, 0, 1);
  f.F64(0); f.F64(0); f.F64(2); f.F64(5.0); f.F64(1.0);
  f.Header(9, 0, 0, 1);  // a kind without a table entry: header only
  f.Line(0, 0, 1, 0);
  ASSERT_EQ(DecodeDrawing(drawing(), f.b), DrawingReadStatus::Ok);
  EXPECT_EQ(ui.beeps, 1);
  EXPECT_EQ(drawing().GetPoolString(drawing().Page(0).titleFrameName), "FRAME.WK4");
  EXPECT_EQ(drawing().Page(0).paper, 2);
  EXPECT_EQ(drawing().GetPoolString(drawing().Page(5).pageName), "\x83\x79\x81\x5b\x83\x57");
  EXPECT_TRUE(drawing().PageUsed(9));
  EXPECT_FALSE(drawing().PageShown(9));
  EXPECT_TRUE(drawing().PageShown(0));
  EXPECT_FALSE(drawing().PageUsed(1));
  EXPECT_EQ(drawing().Page(1).paper, kPaperA3);
  ASSERT_EQ(drawing().Count(), 3);
  ArcGeometry arc = GetArc(drawing().Geometry(0));
  EXPECT_DOUBLE_EQ(arc.start, 5.0 - kTwoPi);
  EXPECT_EQ(arc.end, 1.0);
  EXPECT_EQ(drawing().Header(1).Type(), 9);
  EXPECT_EQ(drawing().Geometry(1), EntityGeometry{});
  EXPECT_EQ(drawing().Header(2).Type(), kEntityLine);
}

TEST_F(DrawingFileTest, DamagedFilesKeepWhatIsWholeAndSaySo) {
  FileImage f;
  f.Page(0, 3, 0);
  f.Line(0, 0, 1, 0);
  f.Header(kEntityNote, 0, 0, 1);
  for (int i = 0; i < 4; ++i) f.F32(1);
  f.I32(0);
  f.String("abc");
  const std::size_t whole = f.b.size();
  struct Case { std::size_t cut; int entities; };
  // Cut inside the views, inside the page record, inside the note's geometry, inside its string,
  // and a stray byte after the last record.
  for (Case c : {Case{200, 0}, Case{1170, 0}, Case{whole - 10, 1}, Case{whole - 2, 1}}) {
    ui.messages.clear();
    EXPECT_EQ(DecodeDrawing(drawing(), std::span(f.b).first(c.cut)), DrawingReadStatus::Damaged) << c.cut;
    EXPECT_EQ(drawing().Count(), c.entities) << c.cut;
    EXPECT_EQ(drawing().PoolCount(), 0) << c.cut;
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{kDamagedDrawingText}) << c.cut;
  }
  f.U8(1);
  EXPECT_EQ(DecodeDrawing(drawing(), f.b), DrawingReadStatus::Damaged);
  EXPECT_EQ(drawing().Count(), 2);
  // A length byte above 127 cannot have been written.
  FileImage bad;
  bad.Page(0, 3, 0, 0, -1);
  bad.U8(200);
  bad.b.resize(bad.b.size() + 200, 'x');
  EXPECT_EQ(DecodeDrawing(drawing(), bad.b), DrawingReadStatus::Damaged);
}

TEST_F(DrawingFileTest, EveryKindAndSeveralPagesRoundTripToTheSameBytes) {
  Drawing& d = drawing();
  d.Page(0).titleFrameName = d.AddPoolString("A3.WK4");
  d.InitPage(3);
  d.Page(3).pageName = d.AddPoolString("SECOND");
  d.Page(3).drawingScale = 0.5;
  d.InitPage(200);
  d.Info().SetTitle("title");
  d.Info().created = 45000.25;
  d.Views()[4] = {10, -20, 2.5};
  d.SetCurrentPage(3);
  TheCurrentAttributes() = {kLineDashed, 12, 1};
  d.AddPoint(false, 1, 2);
  d.AddLine(false, 1, 2, 3, 4);
  d.AddCircle(false, 1, 1, 5);
  d.AddArc(false, 1, 1, 5, -1, 2);
  d.AddSymbol("BOLT.SYM", false, 3, 4, 0.5, 2);
  d.AddEllipse(false, {0, 0, 0.3, 5, 3, 0, kTwoPi});
  for (int kind : {6, 7}) {  // a two-record chain of each
    for (int rec = 0; rec < 2; ++rec) {
      std::int32_t i = d.Count();
      d.Header(i).SetType(kind);
      d.Header(i).SetPage(3);
      d.Header(i).SetChainCount(rec == 0 ? 8 : 2);
      d.Header(i).SetContinues(rec == 0);
      for (int w = 0; w < 16; ++w) d.Geometry(i).SetF(w, static_cast<float>(w + rec));
      d.SetCount(i + 1);
    }
  }
  TheCurrentAttributes().pen = -1;
  TheRunState().slantSwitch = 1;
  for (int kind = 16; kind <= 24; ++kind) {
    EntityGeometry g;
    for (int w = 0; w < 16; ++w) g.SetI(w, -1);
    g.SetF(0, 1.25f);
    KindLayout k = LayoutOfKind(kind);
    g.SetI(k.stringWords[0], d.AddPoolString("12.5"));
    if (k.stringSlotCount == 3) g.SetI(k.stringWords[2], d.AddPoolString("-0.1"));
    d.AddDimension(kind, false, g);
  }
  for (int kind = 32; kind <= 37; ++kind) {
    EntityGeometry g;
    g.SetF(3, 3.5f);
    KindLayout k = LayoutOfKind(kind);
    for (int s = 0; s < k.stringSlotCount; ++s) g.SetI(k.stringWords[s], d.AddPoolString("\x93\xfa\x96\x7b"));
    d.AddText(kind, false, g);
  }
  const std::vector<std::uint8_t> first = EncodeDrawing(d);
  const std::filesystem::path path = folder / "round.dg4";
  ASSERT_TRUE(SaveDrawing(*window, path));
  EXPECT_EQ(ReadBytes(path), first);

  HeadlessWindow otherWindow({1000, 299}, drawingSettings);
  TChildForm& other = otherWindow.form;
  ASSERT_TRUE(other.FormCreate());
  ASSERT_EQ(LoadDrawing(other, path, true), LoadResult::Whole);
  EXPECT_EQ(other.caption, path.string());
  EXPECT_EQ(other.drawing().Count(), d.Count());
  EXPECT_EQ(other.drawing().PoolCount(), d.PoolCount());
  EXPECT_EQ(EncodeDrawing(other.drawing()), first);
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(DrawingFileTest, AFailedSaveReportsAndLeavesTheOldFile) {
  drawing().AddLine(false, 0, 0, 1, 0);
  const std::filesystem::path path = folder / "keep.dg4";
  ASSERT_TRUE(SaveDrawing(*window, path));
  const std::vector<std::uint8_t> old = ReadBytes(path);
  drawing().AddLine(false, 0, 0, 2, 0);
  // A folder in the way of the rename, and a folder that does not exist.
  std::filesystem::create_directories(folder / "blocked.dg4" / "x");
  EXPECT_FALSE(SaveDrawing(*window, folder / "blocked.dg4"));
  EXPECT_FALSE(SaveDrawing(*window, folder / "missing" / "a.dg4"));
  // A save cut off part way (the disk full, here a file size limit) keeps the old file too.
  {
    const file_size_limit::FileSizeLimit limit(100);
    ASSERT_TRUE(limit.Set());
    EXPECT_FALSE(SaveDrawing(*window, path));
  }
  // Each says why, as the exports do: it said only "保存に失敗しました！".
  const std::vector<std::string> texts = ui.Texts();
  ASSERT_EQ(texts.size(), 3u);
  const std::string why[] = {(folder / "blocked.dg4").string() + ": ",
                             (folder / "missing" / "a.dg4").string() + ": ",
                             path.string() + ": " + std::strerror(EFBIG)};
  for (std::size_t i = 0; i < texts.size(); ++i)
    EXPECT_EQ(texts[i].rfind("保存に失敗しました！\n" + why[i], 0), 0u) << texts[i];
  EXPECT_EQ(ReadBytes(path), old);
  int files = 0;
  for (auto& e : std::filesystem::directory_iterator(folder)) files += e.is_regular_file();
  EXPECT_EQ(files, 1);  // no temporary file left behind
  ASSERT_TRUE(SaveDrawing(*window, path));
  EXPECT_EQ(ReadBytes(path).size(), old.size() + 36);
}

// The file commands tell a whole file from a damaged or cut one (they do not claim the path
// of a damaged drawing) and from a refused one (no caption, no window content): LoadDrawing's
// result must say which, not only whether something was read.
TEST_F(DrawingFileTest, LoadTellsWholeCutShortAndRefusedFilesApart) {
  FileImage whole;
  whole.Page(0, 3, 0);
  whole.Line(0, 0, 1, 0);
  whole.Line(0, 0, 2, 0);
  std::vector<std::uint8_t> damaged = whole.b;
  damaged.resize(damaged.size() - 5);
  const FileImage foreign(6, "QMDRAW V3");
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::int32_t limit;
    LoadResult result;
    int entities;
  };
  const Case cases[] = {
      {"whole.dg4", whole.b, 1000, LoadResult::Whole, 2},
      {"damaged.dg4", damaged, 1000, LoadResult::CutShort, 1},
      {"limit.dg4", whole.b, 1, LoadResult::CutShort, 1},
      {"exactly the limit.dg4", whole.b, 2, LoadResult::Whole, 2},
      {"foreign.dg4", foreign.b, 1000, LoadResult::Refused, 0},
  };
  for (const Case& c : cases) {
    HeadlessWindow targetWindow({c.limit, 299}, drawingSettings);
  TChildForm& target = targetWindow.form;
    ASSERT_TRUE(target.FormCreate());
    const std::filesystem::path path = folder / c.name;
    ASSERT_TRUE(WriteFileAtomically(path, c.bytes));
    EXPECT_EQ(LoadDrawing(target, path, true), c.result) << c.name;
    EXPECT_EQ(target.drawing().Count(), c.entities) << c.name;
    EXPECT_EQ(target.caption, c.result == LoadResult::Refused ? "UNTITLE1" : path.string()) << c.name;
  }
}

// The pack reads its own file back in place of the window's drawing: only a file that reads
// whole may replace it, every other file leaves the window's drawing as it was, with the
// failure's one message.
TEST_F(DrawingFileTest, AReplacingLoadTakesOnlyAWholeFile) {
  FileImage whole;
  whole.Page(0, 3, 0);
  whole.Page(4, 1, 1);
  whole.Line(0, 0, 1, 0);
  whole.Line(0, 0, 2, 0, 0, 1, 4);
  std::vector<std::uint8_t> damaged = whole.b;
  damaged.resize(damaged.size() - 5);
  const FileImage foreign(6, "QMDRAW V3");
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;  // empty: no file
    std::int32_t limit;
    bool replaced;
    const char* message;  // the one message, nullptr for none
  };
  const Case cases[] = {
      {"whole.dg4", whole.b, 1000, true, nullptr},
      {"damaged.dg4", damaged, 1000, false, kDamagedDrawingText},
      {"limit.dg4", whole.b, 1, false, kTooManyEntitiesText},
      {"foreign.dg4", foreign.b, 1000, false, kWrongFormatText},
      {"missing.dg4", {}, 1000, false, " が開けません"},
  };
  for (const Case& c : cases) {
    HeadlessWindow targetWindow({c.limit, 299}, drawingSettings);
    TChildForm& target = targetWindow.form;
    ASSERT_TRUE(target.FormCreate());
    Drawing& d = target.drawing();
    d.AddLine(false, 5, 5, 9, 9);
    d.Page(9).orientation = kLandscape;
    d.Origin() = {true, 3, 4};
    const std::vector<std::uint8_t> before = EncodeDrawing(d);
    const std::filesystem::path path = folder / c.name;
    if (!c.bytes.empty()) {
      ASSERT_TRUE(WriteFileAtomically(path, std::span<const std::uint8_t>(c.bytes)).ok);
    }
    ui.messages.clear();
    const int pageLists = targetWindow.link.pageLists;
    EXPECT_EQ(LoadDrawingReplacing(target, path), c.replaced) << c.name;
    if (c.replaced) {
      EXPECT_EQ(EncodeDrawing(d), whole.b) << c.name;
      EXPECT_EQ(d.Count(), 2) << c.name;
      EXPECT_TRUE(d.PageUsed(4)) << c.name;
      EXPECT_EQ(targetWindow.link.pageLists, pageLists + 1) << c.name;
    } else {
      EXPECT_EQ(EncodeDrawing(d), before) << c.name;
      EXPECT_EQ(targetWindow.link.pageLists, pageLists) << c.name;
    }
    // What the file does not hold stays the window's.
    EXPECT_EQ(d.Page(9).orientation, kLandscape) << c.name;
    EXPECT_TRUE(d.Origin().active) << c.name;
    EXPECT_DOUBLE_EQ(d.Origin().y, 4) << c.name;
    EXPECT_EQ(target.caption, "UNTITLE1") << c.name;
    if (c.message == nullptr) {
      EXPECT_TRUE(ui.messages.empty()) << c.name;
    } else {
      ASSERT_EQ(ui.messages.size(), 1u) << c.name;
      EXPECT_NE(ui.messages[0].text.find(c.message), std::string::npos) << c.name;
    }
  }
}

// A FIFO, a device or a folder named as a drawing (by the command line, a hand-over, a drop)
// is refused before it is opened: opening a FIFO would block until some writer came.
TEST_F(DrawingFileTest, AFileThatCannotBeOpenedLeavesTheWindowAsItWas) {
  drawing().AddLine(false, 0, 0, 1, 0);
  ASSERT_EQ(::mkfifo((folder / "fifo.dg4").c_str(), 0600), 0);
  std::filesystem::create_directories(folder / "folder.dg4");
  std::filesystem::create_symlink("/dev/zero", folder / "zero.dg4");
  // Should the FIFO be opened after all, a writer comes and goes so that the test ends (and
  // fails on what the empty read did to the window) instead of hanging.
  std::atomic<bool> done = false;
  std::thread writer([&] {
    while (!done) {
      const int fd = ::open((folder / "fifo.dg4").c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) ::close(fd);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  for (const char* name : {"nothing.dg4", "fifo.dg4", "folder.dg4", "zero.dg4"}) {
    ui.messages.clear();
    const std::filesystem::path path = folder / name;
    EXPECT_EQ(LoadDrawing(*window, path, true), LoadResult::Refused) << name;
    EXPECT_EQ(drawing().Count(), 1) << name;
    EXPECT_EQ(window->caption, "UNTITLE1") << name;
    // With the reason in the program's words.
    const std::string why = name == std::string("nothing.dg4") ? kFileMissingText : kNotRegularFileText;
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{path.string() + " が開けません\n" + why});
  }
  done = true;
  writer.join();
}

// The save goes through a symbolic link to the file it names and leaves the link; a new file
// gets what the umask allows, not a fixed mode.
TEST_F(DrawingFileTest, SavingThroughALinkWritesItsTargetAndANewFileFollowsTheUmask) {
  drawing().AddLine(false, 0, 0, 1, 0);
  std::filesystem::create_directories(folder / "real");
  std::filesystem::create_symlink("real/T.DG4", folder / "T.DG4");
  const mode_t mask = ::umask(077);
  const bool saved = SaveDrawing(*window, folder / "T.DG4");
  ::umask(mask);
  ASSERT_TRUE(saved);
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "T.DG4"));
  EXPECT_EQ(ReadBytes(folder / "real" / "T.DG4"), EncodeDrawing(drawing()));
  EXPECT_EQ(std::filesystem::status(folder / "real" / "T.DG4").permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

// The file's bytes come through a window far smaller than the file when it is loaded: every
// record and string cut at any place by the refills must read as from the whole image.
TEST_F(DrawingFileTest, AStreamReadsAsTheWholeImageWhateverTheWindowAndChunks) {
  FileImage f;
  f.Page(0, 2, 0, 7, -1);
  f.String("FRAME.WK4");
  f.Page(5, 1, 1, -1, 3);
  f.String("\x83\x79\x81\x5b\x83\x57");
  f.Line(0, 0, 1, 0, 0, 1, 5);
  f.Header(kEntityNote, 0, 0, 1);
  for (int i = 0; i < 4; ++i) f.F32(1);
  f.I32(0);
  f.String("abc");
  f.Line(0, 0, 2, 0);
  const std::size_t whole = f.b.size();
  HeadlessWindow referenceWindow({1000, 299}, drawingSettings);
  TChildForm& reference = referenceWindow.form;
  ASSERT_TRUE(reference.FormCreate());
  // Cuts inside the header, a page's string, the note's string, and none.
  for (std::size_t cut : {std::size_t{700}, std::size_t{1170 + 36 + 4}, whole - 40, whole - 37, whole}) {
    const std::span<const std::uint8_t> bytes = std::span(f.b).first(cut);
    const DrawingReadStatus expected = DecodeDrawing(reference.drawing(), bytes);
    const std::vector<std::uint8_t> expectedImage = EncodeDrawing(reference.drawing());
    for (std::size_t window : {1, 5, 300}) {
      for (std::size_t chunk : {1, 7, 4096}) {
        ChunkSource source{{bytes.begin(), bytes.end()}, chunk};
        ByteReader r(std::ref(source), window);
        ui.messages.clear();
        EXPECT_EQ(DecodeDrawing(drawing(), r), expected) << cut << "/" << window << "/" << chunk;
        EXPECT_EQ(EncodeDrawing(drawing()), expectedImage) << cut << "/" << window << "/" << chunk;
        EXPECT_EQ(ui.messages.size(), expected == DrawingReadStatus::Ok ? 0u : 1u) << cut;
      }
    }
  }
}

// A disk that fails between two records must not pass for the end of the file: the drawing
// keeps what was read and says it is damaged.
TEST_F(DrawingFileTest, AStreamThatFailsBetweenRecordsIsDamaged) {
  FileImage f;
  f.Page(0, 3, 0);
  f.Line(0, 0, 1, 0);
  const std::size_t firstLineEnd = f.b.size();
  f.Line(0, 0, 2, 0);
  for (std::size_t failAt : {firstLineEnd, f.b.size() - 3}) {
    ChunkSource source{f.b, 64, failAt};
    ByteReader r(std::ref(source), 16);
    ui.messages.clear();
    EXPECT_EQ(DecodeDrawing(drawing(), r), DrawingReadStatus::Damaged) << failAt;
    EXPECT_EQ(drawing().Count(), 1) << failAt;
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{kDamagedDrawingText}) << failAt;
  }
}

TEST_F(DrawingFileTest, AFileLargerThanTheLoadWindowLoadsWhole) {
  HeadlessWindow bigWindow({70000, 40000}, drawingSettings);
  TChildForm& big = bigWindow.form;
  ASSERT_TRUE(big.FormCreate());
  Drawing& d = big.drawing();
  // Notes of differing string lengths, so records and strings fall across the window's ends.
  for (int i = 0; d.Count() < 60000; ++i) {
    EntityGeometry g;
    g.SetF(0, static_cast<float>(i));
    g.SetF(3, 2.5f);
    g.SetI(4, d.AddPoolString(std::string(1 + i % 40, static_cast<char>('A' + i % 26))));
    d.AddText(kEntityNote, false, g);
    d.AddLine(false, i, 0, i, 1);
  }
  const std::filesystem::path path = folder / "big.dg4";
  ASSERT_TRUE(SaveDrawing(big, path));
  const std::vector<std::uint8_t> bytes = ReadBytes(path);
  ASSERT_GT(bytes.size(), 2u << 20);
  HeadlessWindow otherWindow({70000, 40000}, drawingSettings);
  TChildForm& other = otherWindow.form;
  ASSERT_TRUE(other.FormCreate());
  ASSERT_EQ(LoadDrawing(other, path, true), LoadResult::Whole);
  EXPECT_EQ(other.drawing().Count(), 60000);
  EXPECT_EQ(other.drawing().PoolCount(), 30000);
  EXPECT_EQ(EncodeDrawing(other.drawing()), bytes);
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(DrawingFileTest, AFolderCannotBeOpenedAndLeavesTheWindowAsItWas) {
  drawing().AddLine(false, 0, 0, 1, 0);
  const std::filesystem::path path = folder / "folder.dg4";
  std::filesystem::create_directories(path);
  EXPECT_EQ(LoadDrawing(*window, path, true), LoadResult::Refused);
  EXPECT_EQ(drawing().Count(), 1);
  EXPECT_EQ(window->caption, "UNTITLE1");
  EXPECT_EQ(ui.Texts(), std::vector<std::string>{path.string() + " が開けません\n" + kNotRegularFileText});
}

}  // namespace drawing_file_test
}  // namespace orvel
