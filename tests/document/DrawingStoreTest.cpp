// Tests of the drawing store: record byte layouts, the string limit, the text pool, pages and
// the append operations with their capacity and geometry refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "HeadlessWindow.h"
#include "RecordingUi.h"
#include "document/Drawing.h"
#include "document/RunState.h"

namespace orvel {
namespace drawing_store_test {

using test::RecordingUi;

// Restores the program-wide attributes each test may change.
class DrawingStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TheCurrentAttributes() = CurrentAttributes{};
    TheRunState().slantSwitch = 0;
  }
  void TearDown() override { SetUp(); }

  Drawing MakeDrawing(std::int32_t entityLimit, std::int32_t stringLimit = 299) {
    return Drawing({entityLimit, stringLimit}, settings);
  }
  DrawingSettings settings{5, 3, 7, 9, 3};
  RecordingUi ui;
};

TEST(StringLimit, MatchesTheDocumentedValues) {
  EXPECT_EQ(StringLimitForMemory(1000), 299);
  EXPECT_EQ(StringLimitForMemory(1001), 300);
  EXPECT_EQ(StringLimitForMemory(320000), 95999);
  EXPECT_EQ(StringLimitForMemory(100000000), 29999999);
}

TEST(StringLimit, AgreesWithTheExtendedPrecisionProductOverTheSettingRange) {
  // The x87 long double is the 64-bit-significand product the limit is defined by.
  static_assert(sizeof(long double) > sizeof(double), "needs extended precision");
  auto reference = [](std::int32_t m) {
    return static_cast<std::int32_t>(static_cast<long double>(m) * 0.3);
  };
  for (std::int32_t m = 1000; m <= 200000; ++m) ASSERT_EQ(StringLimitForMemory(m), reference(m)) << m;
  for (std::int32_t m : {99999990, 99999999, 100000000, 12345670, 33333333})
    EXPECT_EQ(StringLimitForMemory(m), reference(m)) << m;
}

TEST(EntityRecords, HeaderBitsSitWhereTheFileHasThem) {
  EntityHeader h;
  h.SetType(kEntityCurve);
  h.SetPage(200);
  h.SetLineType(3);
  h.SetPen(13);
  h.SetSlanted(true);
  h.SetChainCount(8);
  h.SetContinues(true);
  h.SetThick(true);
  EXPECT_EQ(h.bytes, (std::array<std::uint8_t, 4>{6, 200, 0x80 | (13 << 3) | 3, 0x80 | 0x10 | 8}));
  EXPECT_EQ(h.Pen(), 13);
  EXPECT_EQ(h.LineType(), 3);
  EXPECT_TRUE(h.Continues());
  h.SetPen(0x1F);  // only the low four bits are kept
  EXPECT_EQ(h.Pen(), 15);
  EXPECT_EQ(h.LineType(), 3);
}

TEST(EntityRecords, GeometryFieldsAreLittleEndianAtTheirOffsets) {
  EntityGeometry g;
  SetLine(g, {1.0, -2.0, 0.5, 0});
  // 1.0 = 0x3FF0000000000000, -2.0 = 0xC000000000000000, 0.5 = 0x3FE0000000000000.
  const std::uint8_t expected[32] = {0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0xC0,
                                     0, 0, 0, 0, 0, 0, 0xE0, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(0, std::memcmp(g.bytes.data(), expected, 32));

  EntityGeometry s;
  SetSymbol(s, {0, 0, 0, 1.0, -1});
  EXPECT_EQ(s.bytes[32], 0xFF);
  EXPECT_EQ(s.bytes[35], 0xFF);
  EntityGeometry w;
  w.SetF(1, 1.0f);    // 0x3F800000
  w.SetDW(8, 2.0);    // words 8-9
  w.SetI(10, 258);
  EXPECT_EQ(w.bytes[7], 0x3F);
  EXPECT_EQ(w.bytes[6], 0x80);
  EXPECT_EQ(w.bytes[39], 0x40);
  EXPECT_EQ(w.bytes[40], 2);
  EXPECT_EQ(w.bytes[41], 1);
}

TEST(EntityRecords, KindLayoutTable) {
  struct Case { int kind; int bytes; std::vector<int> words; };
  const Case cases[] = {
      {0, 16, {}}, {1, 32, {}}, {2, 40, {}}, {3, 40, {}}, {4, 36, {8}}, {5, 56, {}},
      {6, 64, {}}, {7, 64, {}}, {16, 52, {10, 11, 12}}, {17, 52, {10, 11, 12}},
      {18, 44, {8, 9, 10}}, {19, 44, {8, 9, 10}}, {20, 52, {10, 11, 12}}, {21, 24, {4, 5}},
      {22, 48, {9, 10, 11}}, {23, 48, {9, 10, 11}}, {24, 48, {9, 10, 11}}, {32, 20, {4}},
      {33, 20, {4}}, {34, 32, {}}, {35, 32, {}}, {36, 32, {}}, {37, 28, {5, 6}}};
  for (const Case& c : cases) {
    KindLayout k = LayoutOfKind(c.kind);
    EXPECT_TRUE(k.known) << c.kind;
    EXPECT_EQ(k.storedBytes, c.bytes) << c.kind;
    EXPECT_EQ(std::vector<int>(k.StringWords().begin(), k.StringWords().end()), c.words) << c.kind;
  }
  for (int kind : {8, 15, 25, 31, 38, 254}) EXPECT_FALSE(LayoutOfKind(kind).known) << kind;
}

TEST(DrawingRecordsBytes, PageRecordLayout) {
  PageRecord r;
  r.paper = 2;
  r.orientation = 0;
  r.titleBaseX = 1.0;
  r.dimensionScale = 0.5;
  r.titleFrameName = 7;
  r.pageName = -1;
  std::array<std::uint8_t, 44> b{};
  r.Encode(b);
  EXPECT_EQ(b[0], 2);
  EXPECT_EQ(b[1], 0);
  EXPECT_EQ(b[11], 0x3F);  // base x at 4..11
  EXPECT_EQ(b[10], 0xF0);
  EXPECT_EQ(b[27], 0x3F);  // drawing scale 1.0 at 20..27
  EXPECT_EQ(b[35], 0x3F);  // dimension scale 0.5 at 28..35
  EXPECT_EQ(b[34], 0xE0);
  EXPECT_EQ(b[36], 7);
  EXPECT_EQ(b[40], 0xFF);
  EXPECT_EQ(PageRecord::Decode(b), r);
}

TEST(DrawingRecordsBytes, DrawingInfoFieldsAndCutTexts) {
  DrawingInfo d;
  d.SetTitle(std::string(62, 'a') + "\x88\x9f");  // 64 bytes: the double-byte char does not fit
  EXPECT_EQ(d.title, std::string(62, 'a'));
  d.SetAuthor("me");
  d.created = 1.0;
  d.formatNumber = 6;
  std::array<std::uint8_t, 1024> b{};
  d.Encode(b);
  EXPECT_EQ(b[63], 0);
  EXPECT_EQ(b[64], 'm');
  EXPECT_EQ(b[103], 0x3F);  // created at 96..103
  EXPECT_EQ(b[1020], 6);    // format number at 1020 (file offset 1150)
  EXPECT_EQ(DrawingInfo::Decode(b), d);
}

TEST_F(DrawingStoreTest, AtTheLimitEveryAppendReportsCapacityAndReturnsMinusOne) {
  Drawing d = MakeDrawing(2);
  ASSERT_TRUE(d.Allocate());
  ASSERT_EQ(d.AddLine(false, 0, 0, 1, 0), 0);
  ASSERT_EQ(d.AddLine(false, 0, 0, 2, 0), 1);
  ASSERT_TRUE(ui.messages.empty());
  EXPECT_EQ(d.AddLine(false, 0, 0, 3, 0), -1);
  EXPECT_EQ(d.AddLine(false, 0, 0, 0, 0), -1);  // the limit test comes before the geometry
  EXPECT_EQ(d.AddPoint(false, 0, 0), -1);
  EXPECT_EQ(d.AddSymbol("S.SYM", false, 0, 0, 0, 1), -1);
  EXPECT_EQ(d.AddText(kEntityNote, false, EntityGeometry{}), -1);
  EXPECT_EQ(d.Count(), 2);
  EXPECT_EQ(d.PoolCount(), 0);  // the refused symbol added no string
  ASSERT_EQ(ui.messages.size(), 5u);
  for (const auto& m : ui.messages) {
    EXPECT_EQ(m.text, "データ量が設定値を超えました");
    // The program's caption, not the raw key "_SystemMessage" the box showed.
    EXPECT_EQ(m.caption, "オルベル システム メッセージ");
    EXPECT_EQ(m.icon, MsgIcon::Warning);
  }
  EXPECT_EQ(ui.beeps, 5);
}

// An operation that adds entities one by one says once that the drawing is full: an NC program
// read back past the limit showed the message once for every move (80,000 boxes, each asking
// for OK), until the program had to be killed.
TEST_F(DrawingStoreTest, InsideOneOperationTheCapacityMessageIsShownOnce) {
  Drawing d = MakeDrawing(1);
  ASSERT_TRUE(d.Allocate());
  ASSERT_EQ(d.AddLine(false, 0, 0, 1, 0), 0);
  {
    CapacityReportOnce once;
    EXPECT_FALSE(once.Reported());
    for (int i = 0; i < 100; ++i) EXPECT_EQ(d.AddLine(false, 0, 0, 2, 0), -1);
    EXPECT_TRUE(once.Reported());
    {
      CapacityReportOnce inner;  // a nested scope belongs to the outer one
      EXPECT_TRUE(inner.Reported());
      EXPECT_EQ(d.AddPoint(false, 0, 0), -1);
    }
  }
  EXPECT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.beeps, 1);
  // The next operation says it again, once.
  {
    CapacityReportOnce once;
    EXPECT_FALSE(once.Reported());
    EXPECT_EQ(d.AddLine(false, 0, 0, 2, 0), -1);
    EXPECT_EQ(d.AddLine(false, 0, 0, 2, 0), -1);
  }
  EXPECT_EQ(ui.messages.size(), 2u);
  EXPECT_EQ(d.AddLine(false, 0, 0, 2, 0), -1);  // outside any operation: every time
  EXPECT_EQ(ui.messages.size(), 3u);
}

TEST_F(DrawingStoreTest, DegenerateGeometryIsRefusedSilently) {
  Drawing d = MakeDrawing(100);
  ASSERT_TRUE(d.Allocate());
  EXPECT_EQ(d.AddLine(false, 0, 0, 0.00011, 0), 0);
  EXPECT_EQ(d.AddLine(false, 0, 0, 0.00009, 0), -1);
  EXPECT_EQ(d.AddCircle(false, 0, 0, 0.00009), -1);
  EXPECT_EQ(d.AddCircle(false, 0, 0, 0.0001), 1);
  EXPECT_EQ(d.AddLine(false, 0, 0, NAN, 0), -1);
  struct ArcCase { double start, end; bool accepted; };
  for (ArcCase c : {ArcCase{3.0, 2.0, false}, ArcCase{-1.0, 1.0, true}, ArcCase{0, 7.0, false},
                    ArcCase{1.0, 1.0, false}, ArcCase{0, 6.283185307179586, true}}) {
    std::int32_t before = d.Count();
    std::int32_t i = d.AddArc(false, 0, 0, 1, c.start, c.end);
    EXPECT_EQ(i != -1, c.accepted) << c.start << " " << c.end;
    if (i != -1) {
      EXPECT_EQ(i, before);
      EXPECT_EQ(GetArc(d.Geometry(i)).start, c.start);
      EXPECT_EQ(GetArc(d.Geometry(i)).end, c.end);
    }
  }
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(ui.beeps, 0);
}

TEST_F(DrawingStoreTest, HeadersTakeAttributesAndAutomaticPensByKind) {
  Drawing d = MakeDrawing(100);
  ASSERT_TRUE(d.Allocate());
  d.InitPage(4);
  TheCurrentAttributes() = {kLineDashDot, -1, 1};
  TheRunState().slantSwitch = 1;
  std::int32_t point = d.AddPoint(false, 1, 2);
  std::int32_t line = d.AddLine(false, 0, 0, 1, 1);
  std::int32_t symbol = d.AddSymbol("", false, 0, 0, 0, 1);
  std::int32_t dim = d.AddDimension(kEntityLinearDim, false, EntityGeometry{});
  std::int32_t note = d.AddText(kEntityNote, false, EntityGeometry{});
  EXPECT_EQ(d.Header(point).Pen(), 5);
  EXPECT_FALSE(d.Header(point).Thick());
  EXPECT_FALSE(d.Header(point).Slanted());
  EXPECT_EQ(d.Header(line).Pen(), 5);
  EXPECT_EQ(d.Header(line).LineType(), kLineDashDot);
  EXPECT_TRUE(d.Header(line).Thick());
  EXPECT_EQ(d.Header(line).Page(), 4);
  EXPECT_EQ(d.Header(symbol).Pen(), 9);
  EXPECT_EQ(GetSymbol(d.Geometry(symbol)).name, -1);
  EXPECT_EQ(d.Header(dim).Pen(), 3);
  EXPECT_EQ(d.Header(dim).LineType(), 0);
  EXPECT_FALSE(d.Header(dim).Thick());
  EXPECT_TRUE(d.Header(dim).Slanted());
  EXPECT_EQ(d.Header(note).Pen(), 7);
  TheCurrentAttributes().pen = 0x12;  // reduced to the low four bits
  EXPECT_EQ(d.Header(d.AddLine(false, 0, 0, 1, 1)).Pen(), 2);
}

// Appended with the draw flag, an entity is drawn on its window; the drawn bit says whether
// any of it appeared there.
TEST_F(DrawingStoreTest, DrawnBitRecordsWhetherTheEntityAppeared) {
  test::HeadlessWindow w({100, 299}, settings, {}, test::DistinctPenColours());
  ASSERT_TRUE(w.Create());
  Drawing& d = w.form.drawing();
  std::int32_t a = d.AddLine(true, 0, 0, 10, 0);
  std::int32_t b = d.AddLine(true, 5000, 5000, 5010, 5000);  // far outside the window
  std::int32_t c = d.AddLine(false, 0, 5, 10, 5);
  std::int32_t odd = d.AddText(40, true, EntityGeometry{});  // not a note kind: not drawn
  EXPECT_EQ(d.State(a).Flags(), EntityState::kDrawn);
  EXPECT_EQ(d.State(b).Flags(), 0);
  EXPECT_EQ(d.State(c).Flags(), 0);
  EXPECT_EQ(d.Header(odd).Type(), 40);
  EXPECT_EQ(w.PenAt(5, 0), d.Header(a).Pen());
  EXPECT_EQ(w.PenAt(5, 5), kPenScreen);
  // A drawing of no window draws nothing and marks nothing drawn.
  Drawing bare = MakeDrawing(100);
  ASSERT_TRUE(bare.Allocate());
  EXPECT_EQ(bare.State(bare.AddLine(true, 0, 0, 10, 0)).Flags(), 0);
}

TEST_F(DrawingStoreTest, TextPoolRules) {
  Drawing d = MakeDrawing(100, 4);  // holds at most 3 strings
  ASSERT_TRUE(d.Allocate());
  EXPECT_EQ(d.AddPoolString(""), -1);
  EXPECT_EQ(ui.beeps, 0);
  EXPECT_EQ(d.AddPoolString("a"), 0);
  EXPECT_EQ(d.AddPoolString("b"), 1);
  EXPECT_EQ(d.AddPoolString("c"), 2);
  EXPECT_EQ(d.AddPoolString("d"), -1);
  EXPECT_EQ(ui.beeps, 1);
  EXPECT_EQ(d.GetPoolString(-1), "");
  EXPECT_EQ(d.GetPoolString(3), "");
  EXPECT_EQ(d.GetPoolString(1), "b");
  // A full pool still appends the symbol, without a name.
  std::int32_t s = d.AddSymbol("X.SYM", false, 0, 0, 0, 1);
  EXPECT_NE(s, -1);
  EXPECT_EQ(GetSymbol(d.Geometry(s)).name, -1);
}

TEST_F(DrawingStoreTest, PoolStringsAreCutToWhatTheFileHoldsOnACharacterBoundary) {
  Drawing d = MakeDrawing(100);
  ASSERT_TRUE(d.Allocate());
  const std::string kanji = "\x8a\xbf";  // one double-byte character
  std::string text = std::string(125, 'x') + kanji;  // 127 bytes
  EXPECT_EQ(d.GetPoolString(d.AddPoolString(text)), std::string(125, 'x'));
  std::string fits = std::string(124, 'x') + kanji;  // 126 bytes
  EXPECT_EQ(d.GetPoolString(d.AddPoolString(fits)), fits);
  // A trail byte of 0x5C (backslash) stays with its lead byte.
  EXPECT_EQ(d.GetPoolString(d.AddPoolString(std::string("\x95\x5c") + "z")), "\x95\x5cz");
  EXPECT_EQ(d.GetPoolString(d.AddPoolString(std::string("ab\0cd", 5))), "ab");
}

TEST_F(DrawingStoreTest, InitPageTakesThePaperSetting) {
  Drawing d = MakeDrawing(10);
  struct Case { int setting; int paper; int orientation; };
  for (Case c : {Case{5, kPaperA4, kPortrait}, Case{2, kPaperA2, kLandscape}, Case{0, kPaperA0, kLandscape},
                 Case{4, kPaperA4, kLandscape}}) {
    d.Settings().paperSize = c.setting;
    d.Page(9).drawingScale = 3;
    d.Page(9).pageName = 4;
    d.InitPage(9);
    EXPECT_EQ(d.Page(9).paper, c.paper);
    EXPECT_EQ(d.Page(9).orientation, c.orientation);
    EXPECT_EQ(d.Page(9).drawingScale, 1.0);
    EXPECT_EQ(d.Page(9).pageName, -1);
    EXPECT_TRUE(d.PageUsed(9));
    EXPECT_TRUE(d.PageShown(9));
    EXPECT_EQ(d.CurrentPage(), 9);
  }
}

TEST_F(DrawingStoreTest, ResetGivesTheNewWindowState) {
  Drawing d = MakeDrawing(10);
  ASSERT_TRUE(d.Allocate());
  d.AddLine(false, 0, 0, 1, 1);
  d.AddPoolString("a");
  d.InitPage(3);
  d.Views()[2].zoom = 4;
  d.Reset();
  EXPECT_EQ(d.Count(), 0);
  EXPECT_EQ(d.PoolCount(), 0);
  EXPECT_EQ(d.CurrentPage(), 0);
  EXPECT_TRUE(d.PageUsed(0));
  EXPECT_FALSE(d.PageUsed(3));
  EXPECT_EQ(d.Page(3).paper, kPaperA4);
  EXPECT_EQ(d.Page(3).orientation, kPortrait);
  EXPECT_EQ(d.Views()[2].zoom, 1.0);
  EXPECT_EQ(d.HoleArea().minX, -50000);
}

TEST_F(DrawingStoreTest, ChainEndFollowsContinuationBitsWithinTheCount) {
  Drawing d = MakeDrawing(10);
  ASSERT_TRUE(d.Allocate());
  for (int i = 0; i < 3; ++i) {
    d.Header(i).SetType(kEntityCurve);
    d.Header(i).SetContinues(i < 2);
  }
  d.Header(3).SetType(kEntityHatching);
  d.Header(3).SetContinues(true);  // a broken chain must stop at the count
  d.SetCount(4);
  EXPECT_EQ(d.ChainEnd(0), 2);
  EXPECT_EQ(d.ChainEnd(1), 2);
  EXPECT_EQ(d.ChainEnd(3), 3);
}

}  // namespace drawing_store_test
}  // namespace orvel
