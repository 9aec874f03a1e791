// The title-frame commands: the base point placed, and a page saved as a .WK4 whose bytes are
// the title-frame file's and which the reader loads back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "EditingFixture.h"
#include "document/TitleFrameFile.h"
#include "platform/Encoding.h"
#include "platform/Settings.h"

namespace orvel {
namespace title_frame_test {

constexpr std::int32_t kPlaceFrame = 0x60E, kSaveFrame = 0x60F;

class TitleFrameCommands : public test::EditingCommandTest {
 public:
  void SetUp() override {
    test::EditingCommandTest::SetUp();
    titles = folder / "TITLE";
    std::filesystem::create_directories(titles);
    Settings.TitleFolder = titles.string();
  }
  void TypeName(const std::string& utf8) {
    DispatchCommandEvent(*w, TypedEvent(*w, kEventTyped, 0, Utf8ToCp932(utf8)));
  }
  std::vector<std::uint8_t> Bytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  std::filesystem::path titles;
};

TEST_F(TitleFrameCommands, APageSavesAsTheFileFormatAndLoadsBack) {
  Line(0, 0, 100, 0);
  Line(0, 0, 0, 50);
  Circle(10, 10, 5);
  EntityGeometry note;
  note.SetF(0, 20);
  note.SetF(1, 30);
  note.SetF(3, 3.5f);
  note.SetI(4, d().AddPoolString("A"));
  d().AddText(kEntityNote, true, note);
  EntityGeometry dim;
  dim.SetI(10, -1);
  dim.SetI(11, -1);
  dim.SetI(12, -1);
  d().AddDimension(kEntityLinearDim, true, dim);
  const std::int32_t other = Line(5, 5, 6, 6);
  d().Header(other).SetPage(2);
  const std::int32_t erased = Line(7, 7, 8, 8);
  d().State(erased).Set(EntityState::kErased, true);

  Start(kSaveFrame);
  EXPECT_EQ(w->prompt(), "保存図枠名を入力して下さい。");
  TypeName("frame");
  const std::vector<std::uint8_t> b = Bytes(titles / "frame.WK4");
  ASSERT_EQ(b.size(), 11u + 36 + 36 + 44 + 24 + 3 + 4);
  EXPECT_EQ(std::string(b.begin(), b.begin() + 10), "QMTITLE V4");
  EXPECT_EQ(b[10], 0);
  EXPECT_EQ(b[11], kEntityLine);
  EXPECT_EQ(b[11 + 72], kEntityCircle);
  EXPECT_EQ(b[11 + 72 + 44], kEntityNote);
  const std::size_t text = 11 + 72 + 44 + 24;
  EXPECT_EQ(std::vector<std::uint8_t>(b.begin() + text, b.begin() + text + 3), (std::vector<std::uint8_t>{2, 'A', 0}));
  EXPECT_EQ(b[text + 3], kEntityLinearDim);

  const TitleFrameContent back = ParseTitleFrame(b);
  ASSERT_TRUE(back.valid);
  EXPECT_FALSE(back.truncated);
  ASSERT_GE(back.records.size(), 4u);
  EXPECT_EQ(back.records[0].d[2], 100);
  EXPECT_EQ(back.records[2].d[2], 5);
  EXPECT_EQ(back.records[3].text, "A");
  EXPECT_EQ(w->prompt(), "保存図枠名を入力して下さい。");  // a further name saves another copy
}

TEST_F(TitleFrameCommands, AnExistingFrameIsReplacedOnlyAfterTheQuestion) {
  Line(0, 0, 10, 0);
  const std::vector<std::uint8_t> old{'o', 'l', 'd'};
  std::ofstream(titles / "frame.WK4", std::ios::binary).write("old", 3);
  Start(kSaveFrame);
  ui.answers.push_back(MsgResult::Cancel);
  TypeName("frame");
  ASSERT_FALSE(ui.messages.empty());
  EXPECT_EQ(ui.messages.back().caption, "図枠更新しますか！");
  EXPECT_EQ(Bytes(titles / "frame.WK4"), old);
  ui.answers.push_back(MsgResult::Ok);
  TypeName("frame");
  EXPECT_EQ(Bytes(titles / "frame.WK4").size(), 11u + 36);
}

// The overwrite question waits in the window at the save step: the file stays as it was and
// other input is refused until the answer, and the answer does what the box's did (Cancel keeps
// the file, OK replaces it); either way the step takes a further name after it.
TEST_F(TitleFrameCommands, TheOverwriteQuestionIsAnsweredLaterAsTheStepsEvent) {
  Line(0, 0, 10, 0);
  const std::vector<std::uint8_t> old{'o', 'l', 'd'};
  std::ofstream(titles / "frame.WK4", std::ios::binary).write("old", 3);
  Start(kSaveFrame);
  ui.answerLater = true;
  TypeName("frame");
  ASSERT_EQ(ui.pending.size(), 1u);
  EXPECT_EQ(ui.pending.front().first.caption, "図枠更新しますか！");
  EXPECT_EQ(ui.pending.front().first.buttons, MsgButtons::OkCancel);
  EXPECT_EQ(Bytes(titles / "frame.WK4"), old);
  const int beeps = ui.beeps;
  TypeName("other");  // refused while the question is open
  EXPECT_EQ(ui.beeps, beeps + 1);
  EXPECT_FALSE(std::filesystem::exists(titles / "other.WK4"));

  ui.AnswerPending(MsgResult::Cancel);
  EXPECT_EQ(Bytes(titles / "frame.WK4"), old);
  TypeName("frame");
  ui.AnswerPending(MsgResult::Ok);
  EXPECT_EQ(Bytes(titles / "frame.WK4").size(), 11u + 36);
  EXPECT_EQ(w->session().commandCode, kSaveFrame);
  EXPECT_EQ(w->session().step, 1);
}

// A failed frame save says where and why, and a frame is never written outside the folder the
// title-frame setting names: the warning was a bare "保存失敗", and an empty setting wrote the
// frame at the root of the file system, a name with a "/" into another folder.
TEST_F(TitleFrameCommands, AFailedSaveSaysWhereAndWhyAndNothingLeavesTheTitleFolder) {
  Line(0, 0, 10, 0);
  const std::string rootFile = "/orvel-title-frame-test-" + std::to_string(::getpid());
  struct Case {
    const char* what;
    std::string folder, name, message;
    std::filesystem::path notWritten;
  } cases[] = {
      {"a missing folder", (titles / "missing").string(), "frame",
       "保存失敗\n" + (titles / "missing" / "frame.WK4").string(), titles / "missing" / "frame.WK4"},
      {"an empty setting", "", rootFile.substr(1), "保存失敗\n図枠 フォルダが設定されていません。",
       rootFile + ".WK4"},
      {"a name with a folder", titles.string(), "../frame",
       "保存失敗\n../frame\n図枠名にフォルダは指定できません。", folder / "frame.WK4"},
  };
  Start(kSaveFrame);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Settings.TitleFolder = c.folder;
    ui.messages.clear();
    TypeName(c.name);
    EXPECT_FALSE(std::filesystem::exists(c.notWritten));
    std::filesystem::remove(c.notWritten);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_TRUE(ui.messages.back().text.starts_with(c.message)) << ui.messages.back().text;
    EXPECT_EQ(w->prompt(), "保存図枠名を入力して下さい。");
  }
  // The missing folder's warning goes on with the system's reason.
  Settings.TitleFolder = (titles / "missing").string();
  TypeName("frame");
  EXPECT_NE(ui.messages.back().text.find("No such file or directory"), std::string::npos)
      << ui.messages.back().text;
}

TEST_F(TitleFrameCommands, PlacingMovesTheCurrentPagesBasePoint) {
  Start(kPlaceFrame);
  EXPECT_EQ(w->prompt(), "図枠配置基準座標を入力して下さい。");
  Event(kEventTyped, 100, 50);
  EXPECT_EQ(d().Page(0).titleBaseX, 100);
  EXPECT_EQ(d().Page(0).titleBaseY, 50);
  EXPECT_TRUE(w->modified);
  EXPECT_EQ(w->prompt(), "図枠配置基準座標を入力して下さい。");
}

}  // namespace title_frame_test
}  // namespace orvel
