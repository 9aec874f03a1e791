// The symbol file as the registration writes it, against hand-made bytes, and the registration
// command on a headless window: what its window collects, how notes become strokes, and what
// happens to the file when the user cancels, the path is too long or the file cannot be written.
#include <cmath>
#include <cstring>
#include <vector>

#include "SymbolFixture.h"
#include "annotation/SymbolRegistration.h"

namespace orvel {
namespace symbol_registration_test {

using test::SymbolTest;
using Bytes = std::vector<std::uint8_t>;

// "QMSYMBOL V1" and its NUL, then a circle record: kind 2 with line type 1, pen 5 thick, and
// the doubles 20, 30, 5, 0, 2π little-endian.
const Bytes kCircleFile = {
    'Q', 'M', 'S', 'Y', 'M', 'B', 'O', 'L', ' ', 'V', '1', 0x00,
    0x12, 0x15,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x34, 0x40,  // 20
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x3E, 0x40,  // 30
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x14, 0x40,  // 5
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // 0
    0x18, 0x2D, 0x44, 0x54, 0xFB, 0x21, 0x19, 0x40,  // 2π
};

Bytes ReadFile(const std::filesystem::path& p) { return test::ReadBytes(p); }

class SymbolRegistrationTest : public SymbolTest {
 public:
  /// Runs the registration with origin o and the window c1-c2; the save dialog answers path.
  void Register(Point2 o, Point2 c1, Point2 c2, std::optional<std::string> path) {
    ui.fileAnswers.push_back(std::move(path));
    Start(0x308);
    Point(o.x, o.y);
    Point(c1.x, c1.y);
    Point(c2.x, c2.y);
  }
  std::string Out(const char* name = "OUT.QMS") { return (symbols / name).string(); }
};

TEST_F(SymbolRegistrationTest, TheWriterEmitsTheHeaderAndOneRecordPerPrimitive) {
  SymbolPrimitive c;
  c.kind = 2;
  c.lineType = 1;
  c.pen = 5;
  c.width = 1;
  c.v[0] = 20, c.v[1] = 30, c.v[2] = 5, c.v[3] = 0, c.v[4] = kTwoPi;
  EXPECT_EQ(EncodeSymbolFile(std::vector<SymbolPrimitive>{c}), kCircleFile);
  const Bytes empty = EncodeSymbolFile({});
  EXPECT_EQ(empty, Bytes(kCircleFile.begin(), kCircleFile.begin() + kSymbolHeaderBytes));
  const SymbolFileResult back = ParseSymbolFile(kCircleFile);
  ASSERT_TRUE(back.valid);
  ASSERT_EQ(back.primitives.size(), 1u);
  EXPECT_EQ(EncodeSymbolRecord(back.primitives[0]),
            Bytes(kCircleFile.begin() + kSymbolHeaderBytes, kCircleFile.end()));
}

TEST_F(SymbolRegistrationTest, ACircleIsWrittenRelativeToTheOrigin) {
  TheCurrentAttributes() = {1, 5, 1};
  drawing().AddCircle(true, 30, 40, 5);
  Register({10, 10}, {0, 0}, {100, 100}, Out());
  EXPECT_EQ(ReadFile(Out()), kCircleFile);
  EXPECT_EQ(session().step, 1);  // restarted
  ASSERT_EQ(ui.fileRequests.size(), 1u);
  EXPECT_EQ(ui.fileRequests[0].initialFolder, symbols.string());
  EXPECT_EQ(ui.fileRequests[0].defaultExtension, "QMS");
}

// The note Ａ of height 3.5 at (10, 20) is written as the three strokes of its glyph; a
// character after it would start one height further on.
TEST_F(SymbolRegistrationTest, ANoteBecomesTheLineStrokesOfItsText) {
  Start(0x500);
  Point(10, 20);
  Text("\x82\x60");  // Ａ
  Register({0, 0}, {0, 0}, {50, 50}, Out());
  const SymbolFileResult r = ParseSymbolFile(ReadFile(Out()));
  ASSERT_TRUE(r.valid);
  const double expected[3][4] = {{10.175, 20.595, 11.505, 23.29},
                                 {11.505, 23.29, 12.835, 20.595},
                                 {10.63, 21.505, 12.38, 21.505}};
  ASSERT_EQ(r.primitives.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(r.primitives[i].kind, 1);
    EXPECT_EQ(r.primitives[i].pen, drawing().Header(0).Pen());
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(r.primitives[i].v[k], expected[i][k], 1e-9) << i << k;
    EXPECT_EQ(r.primitives[i].v[4], 0.0);
  }
}

TEST_F(SymbolRegistrationTest, TheWindowCollectsWhatTouchesItAndLeavesOtherKinds) {
  // The window is (0, 0)-(10, 10).
  struct Case {
    const char* name;
    std::function<std::int32_t(Drawing&)> add;
    bool collected;
  };
  const std::vector<Case> cases = {
      {"line crossing with both ends outside", [](Drawing& d) { return d.AddLine(true, -5, 5, 15, 5); }, true},
      {"line outside", [](Drawing& d) { return d.AddLine(true, 20, 20, 30, 20); }, false},
      {"circle through the window", [](Drawing& d) { return d.AddCircle(true, 0, 0, 5); }, true},
      {"circle enclosing the window", [](Drawing& d) { return d.AddCircle(true, 5, 5, 50); }, false},
      {"arc whose start lies inside", [](Drawing& d) { return d.AddArc(true, 0, 5, 5, 0, 0.01); }, true},
      // A damaged drawing's arc far past a turn, outside: sampled for one turn only (sampled
      // along its whole span, the samples go on for ever once a step is lost in the rounding).
      {"arc far past a turn outside", [](Drawing& d) {
         const std::int32_t i = d.AddArc(true, 50, 50, 5, 0, 1);
         d.Geometry(i).SetD(3, 1e20);
         d.Geometry(i).SetD(4, 2e20);
         return i;
       }, false},
      {"point inside", [](Drawing& d) { return d.AddPoint(true, 5, 5); }, false},
      {"symbol reference inside", [](Drawing& d) { return d.AddSymbol("A.QMS", true, 5, 5, 0, 1); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    drawing().SetCount(0);
    const std::int32_t i = c.add(drawing());
    ASSERT_GE(i, 0);
    EXPECT_EQ(CollectForRegistration(*window, {0, 0}, {10, 10}), c.collected ? 1 : 0);
    EXPECT_EQ(drawing().State(i).Has(EntityState::kTempMark), c.collected);
  }
  // A construction line is never written; a note inside is, whatever its line type.
  drawing().SetCount(0);
  TheCurrentAttributes().lineType = kLineConstruction;
  const std::int32_t construction = drawing().AddLine(true, 1, 1, 9, 9);
  Start(0x500);
  Point(5, 5);
  Text("A");
  drawing().Header(1).SetLineType(kLineConstruction);
  EXPECT_EQ(CollectForRegistration(*window, {0, 0}, {10, 10}), 1);
  EXPECT_FALSE(drawing().State(construction).Has(EntityState::kTempMark));
  EXPECT_TRUE(drawing().State(1).Has(EntityState::kTempMark));
}

TEST_F(SymbolRegistrationTest, EntitiesOfOtherPagesOrNotOnScreenAreNotCollected) {
  const std::int32_t hidden = drawing().AddLine(false, 1, 1, 9, 9);  // never drawn
  drawing().InitPage(1);
  drawing().AddLine(true, 1, 1, 9, 9);
  drawing().SetCurrentPage(0);
  EXPECT_EQ(CollectForRegistration(*window, {0, 0}, {10, 10}), 0);
  EXPECT_FALSE(drawing().State(hidden).Has(EntityState::kTempMark));
}

TEST_F(SymbolRegistrationTest, ARefusedRunWritesNothingAndStaysForAnotherCorner) {
  drawing().AddLine(true, 0, 0, 10, 0);
  // Nothing in the window: the warning, and the next corner is taken again.
  Start(0x308);
  Point(0, 0);
  Point(50, 50);
  Point(60, 60);
  EXPECT_EQ(LastMessage(), "指定範囲に対象要素がありません。");
  EXPECT_EQ(session().step, 3);
  // The second corner again, now around the line; the dialog is cancelled: a restart.
  ui.fileAnswers.push_back(std::nullopt);
  Point(-1, -1);
  EXPECT_EQ(session().step, 1);
  EXPECT_TRUE(std::filesystem::is_empty(symbols));
  // Corners closer than 0.0001 beep and stay.
  Start(0x308);
  Point(0, 0);
  Point(5, 5);
  const int beeps = ui.beeps;
  Point(5.00005, 5);
  EXPECT_EQ(ui.beeps, beeps + 1);
  EXPECT_EQ(session().step, 3);
  // A path of 128 bytes or more is refused.
  ui.fileAnswers.push_back((symbols / std::string(128, 'L')).string());
  Point(-1, -1);
  EXPECT_EQ(LastMessage(), "シンボルのパスが長すぎます。");
  EXPECT_EQ(session().step, 3);
  EXPECT_TRUE(std::filesystem::is_empty(symbols));
}

TEST_F(SymbolRegistrationTest, AnExistingFileIsReplacedOnlyAfterOk) {
  TheCurrentAttributes() = {1, 5, 1};
  drawing().AddCircle(true, 30, 40, 5);
  const Bytes old = {'o', 'l', 'd'};
  std::ofstream(Out(), std::ios::binary).write("old", 3);
  ui.answers.push_back(MsgResult::Cancel);
  Register({10, 10}, {0, 0}, {100, 100}, Out());
  EXPECT_EQ(ReadFile(Out()), old);
  EXPECT_EQ(session().step, 3);
  EXPECT_EQ(ui.messages.back().caption, "シンボル更新しますか！");
  ui.answers.push_back(MsgResult::Ok);
  ui.fileAnswers.push_back(Out());
  Point(100, 100);
  EXPECT_EQ(ReadFile(Out()), kCircleFile);
}

// The file and overwrite questions answer later, in the main window: nothing is written before
// the last answer, input meanwhile is refused with a beep, and the answers then do what the
// dialogs' answers did; answers after the command started anew write nothing.
TEST_F(SymbolRegistrationTest, TheFileAndOverwriteAnswersGivenLaterDoWhatTheDialogsDid) {
  TheCurrentAttributes() = {1, 5, 1};
  drawing().AddCircle(true, 30, 40, 5);
  ui.answerLater = true;
  const struct {
    const char* name;
    bool exists;
    MsgResult overwrite;  // the second answer, for an existing file
    bool restartedMeanwhile;
    bool written;
    std::int32_t step;  // afterwards
  } cases[] = {
      {"a new file", false, MsgResult::Ok, false, true, 1},
      {"an existing file, OK", true, MsgResult::Ok, false, true, 1},
      {"an existing file, Cancel", true, MsgResult::Cancel, false, false, 3},
      {"answered after the command started anew", true, MsgResult::Ok, true, false, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(Out());
    if (c.exists) std::ofstream(Out(), std::ios::binary).write("old", 3);
    const Bytes before = c.exists ? Bytes{'o', 'l', 'd'} : Bytes{};
    Start(0x308);
    Point(10, 10);
    Point(0, 0);
    Point(100, 100);
    ASSERT_EQ(ui.pending.size(), 1u);
    EXPECT_EQ(ui.pending.front().first.kind, QuestionKind::SaveFile);
    const int beeps = ui.beeps;
    Point(7, 7);  // refused: the question is open
    EXPECT_EQ(ui.beeps, beeps + 1);
    ui.AnswerPending(MsgResult::Ok, Out());
    if (c.exists) {
      ASSERT_EQ(ui.pending.size(), 1u);
      EXPECT_EQ(ui.pending.front().first.caption, "シンボル更新しますか！");
      EXPECT_EQ(ReadFile(Out()), before);
      if (c.restartedMeanwhile) Start(0x308);
      ui.AnswerPending(c.overwrite);
    }
    EXPECT_TRUE(ui.pending.empty());
    EXPECT_EQ(std::filesystem::exists(Out()) ? ReadFile(Out()) : Bytes{}, c.written ? kCircleFile : before);
    EXPECT_EQ(session().step, c.step);
  }
}

// A file that cannot be written is reported (the command must not end as if it had written it)
// and whatever stands under that name is left whole.
TEST_F(SymbolRegistrationTest, AFileThatCannotBeWrittenIsReportedAndTheOldOneKept) {
  drawing().AddCircle(true, 30, 40, 5);
  Register({10, 10}, {0, 0}, {100, 100}, (symbols / "NO" / "SUCH" / "DIR.QMS").string());
  EXPECT_NE(LastMessage().find("シンボルファイルを保存できません。"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(symbols / "NO"));
  EXPECT_EQ(session().step, 1);
  // A folder in the way of the file: the write fails after the question and keeps it whole.
  std::filesystem::create_directories(symbols / "OUT.QMS");
  std::ofstream(symbols / "OUT.QMS" / "inside", std::ios::binary).write("x", 1);
  ui.messages.clear();
  ui.answers.push_back(MsgResult::Ok);
  Register({10, 10}, {0, 0}, {100, 100}, Out());
  EXPECT_NE(LastMessage().find("シンボルファイルを保存できません。"), std::string::npos);
  EXPECT_EQ(ReadFile(symbols / "OUT.QMS" / "inside"), Bytes{'x'});
}

}  // namespace symbol_registration_test
}  // namespace orvel
