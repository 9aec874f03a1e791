// The element clipboard: the bytes of WORK/WORP.QM4 against hand-made images, and cut, copy
// and paste run as the transparent operations they are, with their undo groups and refusals.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "WindowFixture.h"
#include "document/CommandFramework.h"
#include "document/ElementClipboard.h"
#include "document/UndoJournal.h"
#include "platform/ByteOrder.h"
#include "platform/ProgramFolder.h"

namespace orvel {
namespace element_clipboard_test {

class ElementClipboardTest : public test::WindowTest {
 public:
  void SetUp() override {
    test::WindowTest::SetUp();
    SetProgramFolder(folder.string() + "/");
    RegisterClipboardOperations();
  }
  void TearDown() override {
    SetProgramFolder("");
    test::WindowTest::TearDown();
  }
  std::filesystem::path File() const { return folder / "WORK" / "WORP.QM4"; }
  std::vector<std::uint8_t> FileBytes() const {
    std::ifstream in(File(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  void WriteFile(const std::vector<std::uint8_t>& b) {
    std::ofstream out(File(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  }
  /// Runs a clipboard operation to its end with a typed point.
  void Run(std::int32_t subMode, Point2 p) {
    EnterSubMode(*window, subMode);
    RunSubMode(*window, CommandEvent{kEventTyped, p});
    EXPECT_EQ(window->session().subModeCode, kSubModeNone);
  }
  void Trap(std::int32_t i) { drawing().State(i).Set(EntityState::kTrapped, true); }
  std::int32_t Groups() const { return TheUndoLog().undoGroups; }
  std::vector<std::string> Texts() const {
    std::vector<std::string> t;
    for (const auto& m : ui.messages) t.push_back(m.text);
    return t;
  }
};

TEST_F(ElementClipboardTest, ACopiedLineIsStoredRelativeToTheBaseAndPastedAtThePoint) {
  const std::int32_t line = drawing().AddLine(true, 110, 20, 130, 20);
  Trap(line);
  const std::int32_t groups = Groups();
  Run(kSubModeCopy, {100, 0});
  EXPECT_EQ(Groups(), groups);  // a copy changes nothing

  std::vector<std::uint8_t> want(drawing().Header(line).bytes.begin(), drawing().Header(line).bytes.end());
  want.resize(4 + 32);
  const double stored[] = {10, 20, 30, 20};
  for (int k = 0; k < 4; ++k) StoreF64(&want[4 + 8 * k], stored[k]);
  EXPECT_EQ(FileBytes(), want);

  Run(kSubModePaste, {0, 50});
  ASSERT_EQ(drawing().Count(), 2);
  const LineGeometry l = GetLine(drawing().Geometry(1));
  EXPECT_EQ(l.x1, 10);
  EXPECT_EQ(l.y1, 70);
  EXPECT_EQ(l.x2, 30);
  EXPECT_EQ(l.y2, 70);
  EXPECT_FALSE(drawing().State(1).Has(EntityState::kTrapped));
  EXPECT_EQ(Groups(), groups + 1);
  UndoLastGroup(*window);
  EXPECT_TRUE(drawing().State(1).Erased());
}

// Two drawing windows share the clipboard file: a copy in one pastes into the other.
TEST_F(ElementClipboardTest, ACopyInOneWindowPastesIntoAnother) {
  const std::int32_t circle = drawing().AddCircle(true, 5, 5, 2);
  Trap(circle);
  Run(kSubModeCopy, {5, 5});
  test::HeadlessWindow other(limits, drawingSettings, WindowSettings{256, folder}, renderSettings);
  ASSERT_TRUE(other.Create());
  TChildForm& second = other.form;
  second.drawing().InitPage(2);
  EnterSubMode(second, kSubModePaste);
  second.session().cursorPoint = {40, 30};
  RunSubMode(second, kEventTyped);
  ASSERT_EQ(second.drawing().Count(), 1);
  EXPECT_EQ(second.drawing().Header(0).Page(), 2);
  const ArcGeometry c = GetArc(second.drawing().Geometry(0));
  EXPECT_EQ(c.cx, 40);
  EXPECT_EQ(c.cy, 30);
  EXPECT_EQ(c.r, 2);
  EXPECT_EQ(drawing().Count(), 1);
}

TEST_F(ElementClipboardTest, ACutErasesInOneUndoStepAndAChainComesBackWhole) {
  const std::int32_t first = drawing().Count();
  for (int r = 0; r < 3; ++r) {
    EntityHeader h;
    h.SetType(kEntityCurve);
    h.SetChainCount(4);
    h.SetContinues(r < 2);
    EntityGeometry g;
    for (int k = 0; k < 4; ++k) SetCurvePoint(g, k, {0.5f + r * 4 + k, 1.25f * k});
    drawing().Header(first + r) = h;
    drawing().Geometry(first + r) = g;
    drawing().State(first + r) = EntityState{};
    drawing().SetCount(first + r + 1);
  }
  Trap(first);
  const std::int32_t groups = Groups();
  Run(kSubModeCut, {0, 0});
  for (int r = 0; r < 3; ++r) EXPECT_TRUE(drawing().State(first + r).Erased());
  EXPECT_EQ(Groups(), groups + 1);
  EXPECT_EQ(FileBytes().size(), 3u * (4 + 64));

  Run(kSubModePaste, {0, 0});
  ASSERT_EQ(drawing().Count(), 6);
  EXPECT_EQ(drawing().ChainEnd(3), 5);
  for (int r = 0; r < 3; ++r)
    EXPECT_EQ(drawing().Geometry(3 + r).bytes, drawing().Geometry(first + r).bytes) << r;
  UndoLastGroup(*window);  // the paste
  UndoLastGroup(*window);  // the cut
  for (int r = 0; r < 3; ++r) EXPECT_FALSE(drawing().State(first + r).Erased());
}

// A dimension without deviation texts stores only its value text; the paste gives it a text
// of its own.
TEST_F(ElementClipboardTest, ADimensionTakesOnlyItsTextsAlong) {
  EntityGeometry g;
  for (int k = 0; k < 6; ++k) g.SetF(k, static_cast<float>(k + 1));
  g.SetI(10, drawing().AddPoolString("25"));
  g.SetI(11, -1);
  g.SetI(12, -1);
  const std::int32_t dim = drawing().AddDimension(kEntityLinearDim, true, g);
  Trap(dim);
  Run(kSubModeCopy, {1, 1});
  const std::vector<std::uint8_t> b = FileBytes();
  ASSERT_EQ(b.size(), 4u + 52 + 1 + 3);
  EXPECT_EQ(b[56], 3);  // "25" and its NUL
  EXPECT_EQ(std::string(b.begin() + 57, b.begin() + 59), "25");
  Run(kSubModePaste, {0, 0});
  const EntityGeometry& pasted = drawing().Geometry(drawing().Count() - 1);
  EXPECT_NE(pasted.I(10), g.I(10));
  EXPECT_EQ(drawing().GetPoolString(pasted.I(10)), "25");
  EXPECT_EQ(pasted.I(11), -1);
  EXPECT_FLOAT_EQ(pasted.F(0), 0);  // 1 - 1 + 0
}

TEST_F(ElementClipboardTest, WithoutTrappedElementsTheUserChoosesTheWholePage) {
  drawing().AddLine(true, 0, 0, 10, 0);
  const std::int32_t other = drawing().AddLine(true, 0, 5, 10, 5);
  drawing().Header(other).SetPage(3);
  WriteFile({1, 2, 3});
  ui.answers.push_back(MsgResult::No);
  Run(kSubModeCopy, {0, 0});
  EXPECT_EQ(FileBytes(), (std::vector<std::uint8_t>{1, 2, 3}));
  ui.answers.push_back(MsgResult::Yes);
  Run(kSubModeCopy, {0, 0});
  EXPECT_EQ(FileBytes().size(), 4u + 32);  // the current page's line only
}

// The whole-page question waits in the window while the cut stays open: nothing is written or
// erased before the answer, other input is refused, and the answer does what the box's did;
// an answer that comes after the operation was left changes nothing.
TEST_F(ElementClipboardTest, TheWholePageQuestionIsAnsweredLaterAsTheOperationsEvent) {
  const std::int32_t line = drawing().AddLine(true, 0, 0, 10, 0);
  WriteFile({1, 2, 3});
  ui.answerLater = true;
  EnterSubMode(*window, kSubModeCut);
  RunSubMode(*window, CommandEvent{kEventTyped, {0, 0}});
  ASSERT_EQ(ui.pending.size(), 1u);
  EXPECT_EQ(ui.pending.front().first.text, "トラップ要素が見つかりません\n すべて切り取りますか");
  EXPECT_EQ(ui.pending.front().first.buttons, MsgButtons::YesNo);
  EXPECT_EQ(window->session().subModeCode, kSubModeCut);
  EXPECT_EQ(FileBytes(), (std::vector<std::uint8_t>{1, 2, 3}));
  const int beeps = ui.beeps;
  RunSubMode(*window, CommandEvent{kEventTyped, {5, 5}});  // refused: the question is open
  EXPECT_EQ(ui.beeps, beeps + 1);
  EXPECT_FALSE(drawing().State(line).Erased());

  ui.AnswerPending(MsgResult::Yes);
  EXPECT_EQ(window->session().subModeCode, kSubModeNone);
  EXPECT_EQ(FileBytes().size(), 4u + 32);
  EXPECT_TRUE(drawing().State(line).Erased());
  EXPECT_EQ(Groups(), 1);

  // Asked again, then the operation is left before the answer: the late Yes does nothing.
  drawing().AddLine(true, 0, 5, 10, 5);
  WriteFile({1, 2, 3});
  EnterSubMode(*window, kSubModeCopy);
  RunSubMode(*window, CommandEvent{kEventTyped, {0, 0}});
  ASSERT_EQ(ui.pending.size(), 1u);
  LeaveSubMode(*window);
  ui.AnswerPending(MsgResult::Yes);
  EXPECT_EQ(FileBytes(), (std::vector<std::uint8_t>{1, 2, 3}));

  // A No that comes later leaves the file and ends the operation, as the box's No did.
  EnterSubMode(*window, kSubModeCopy);
  RunSubMode(*window, CommandEvent{kEventTyped, {0, 0}});
  ui.AnswerPending(MsgResult::No);
  EXPECT_EQ(window->session().subModeCode, kSubModeNone);
  EXPECT_EQ(FileBytes(), (std::vector<std::uint8_t>{1, 2, 3}));
}

// Pasting adds nothing and no undo group for an empty, missing or damaged file; a damaged
// or foreign file is refused whole rather than pasted in part.
TEST_F(ElementClipboardTest, EmptyMissingOrDamagedFilesPasteNothing) {
  std::vector<std::uint8_t> line(4 + 32, 0);
  line[0] = kEntityLine;
  struct Case {
    const char* name;
    bool present;
    std::vector<std::uint8_t> bytes;
    const char* message;  // nullptr: none
  };
  std::vector<std::uint8_t> cut = line;
  cut.resize(20);
  std::vector<std::uint8_t> badText(4 + 20, 0);
  badText[0] = kEntityNote;
  badText.push_back(0xC8);  // a length byte no writer gives
  std::vector<std::uint8_t> twoThenCut = line;
  twoThenCut.insert(twoThenCut.end(), cut.begin(), cut.end());
  const Case cases[] = {
      {"an empty file", true, {}, nullptr},
      {"no file", false, {}, "保管要素が有りません"},
      {"a record cut short", true, cut, kClipboardDamagedText},
      {"a whole record then a cut one", true, twoThenCut, kClipboardDamagedText},
      {"a text length out of range", true, badText, kClipboardDamagedText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(File());
    if (c.present) WriteFile(c.bytes);
    ui.messages.clear();
    const std::int32_t count = drawing().Count(), groups = Groups();
    Run(kSubModePaste, {0, 0});
    EXPECT_EQ(drawing().Count(), count);
    EXPECT_EQ(Groups(), groups);
    if (c.message == nullptr) EXPECT_TRUE(Texts().empty());
    else EXPECT_EQ(Texts(), std::vector<std::string>{c.message});
  }
}

TEST_F(ElementClipboardTest, APasteStopsAtTheEntityLimitWithAClosedChain) {
  std::vector<ClipboardRecord> records(3);
  for (int r = 0; r < 3; ++r) {
    records[r].header.SetType(kEntityHatching);
    records[r].header.SetChainCount(1);
    records[r].header.SetContinues(r < 2);
  }
  while (drawing().Count() < drawing().Limits().entityLimit - 2) drawing().AddPoint(false, 0, 0);
  const std::int32_t groups = Groups();
  EXPECT_EQ(PasteRecords(*window, records, {0, 0}), 2);
  EXPECT_EQ(Texts(), std::vector<std::string>{"図面要素数が設定より多過ぎるので\n読み込みを途中で打切ります"});
  EXPECT_FALSE(drawing().Header(drawing().Count() - 1).Continues());
  EXPECT_EQ(Groups(), groups + 1);
}

}  // namespace element_clipboard_test
}  // namespace orvel
