// Title-frame files as a page names them: found with or without the ".WK4" that 図枠保存 gives
// them, in any letter case, and listed for the page grid's drop-down.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "WindowFixture.h"
#include "document/TitleFrameFile.h"
#include "platform/Encoding.h"

namespace orvel::test {
namespace title_frame_folder_test {

namespace fs = std::filesystem;

class TitleFrameFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("orvel_titles_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "SUB");
    fs::create_directories(dir / "folder.wk4");  // a folder, not a frame
    frame = ReadBytes(fs::path(ORVEL_FIXTURES) / "render" / "FRAME.WK4");
    ASSERT_FALSE(frame.empty());
  }
  void TearDown() override { fs::remove_all(dir); }
  void Write(const fs::path& name, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(dir / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  fs::path dir;
  std::vector<std::uint8_t> frame;
};

// A page naming its frame without the extension ("A3waku" for A3waku.WK4) gets that frame: the
// name was stored and no frame drawn on screen, print or PDF. A name with an extension of its
// own, or one that names a file as it stands, is taken as written.
TEST_F(TitleFrameFolderTest, NamesWithoutTheExtensionFindTheirFrame) {
  Write("A3waku.WK4", frame);
  Write("lower.wk4", frame);
  Write("SUB/INNER.WK4", frame);
  Write("plain", {'x'});  // no title frame, found as named
  Write("plain.WK4", frame);
  Write(fs::path("図枠.WK4"), frame);
  TitleFrameFolder titles(dir.string());
  struct Case {
    const char* name;
    bool drawn;
  } cases[] = {
      {"A3waku", true},      {"A3waku.WK4", true}, {"a3WAKU", true},  {"lower", true},
      {"LOWER", true},       {"SUB\\INNER", true}, {"sub/inner", true}, {"plain", false},
      {"A3waku.OLD", false}, {"missing", false},   {"", false},         {"..\\A3waku", false},
  };
  for (const Case& c : cases) {
    const auto loaded = titles.Load(c.name);
    EXPECT_EQ(loaded != nullptr, c.drawn) << c.name;
    if (loaded) EXPECT_FALSE(loaded->records.empty()) << c.name;
  }
  EXPECT_NE(titles.Load(Utf8ToCp932("図枠")), nullptr);
}

// The drop-down lists the folder's regular files whose extension is .wk4 in any letter case,
// in name order, as a page stores them; an unreadable folder lists none.
TEST_F(TitleFrameFolderTest, TheGridListsTheFramesOfTheFolder) {
  for (const char* name : {"B.WK4", "a.wk4", "c.Wk4", "notes.txt", "WK4", ".wk4x", "d.wk4.bak"}) Write(name, frame);
  Write(fs::path("図枠.WK4"), frame);
  EXPECT_EQ(TitleFrameFileNames(dir.string()),
            (std::vector<std::string>{"B.WK4", "a.wk4", "c.Wk4", Utf8ToCp932("図枠.WK4")}));
  EXPECT_TRUE(TitleFrameFileNames((dir / "missing").string()).empty());
  EXPECT_TRUE(TitleFrameFileNames("").empty());
}

}  // namespace title_frame_folder_test
}  // namespace orvel::test
