// Program folder resolution order, case-insensitive lookup of program files, the tick count and
// starting programs without a shell.
#include "platform/ProgramFolder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/StartProgram.h"
#include "platform/TickCount.h"

namespace orvel {
namespace program_folder_test {

namespace fs = std::filesystem;

// Gives each test a folder of its own. The process id in its name keeps test runs at the same time
// apart, and the test's name keeps tests within one run apart.
class ScratchFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("orvel_pf_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids are reused, so a folder left by a run that died could otherwise bring in an old
    // Orvel6.ini and change what is resolved.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Dir() const { return dir_.string(); }
  fs::path dir_;
};

// One set of sources grows step by step, each addition outranking what won before, so the steps
// depend on their order.
TEST_F(ScratchFolder, ResolutionOrder) {
  ProgramFolderSources s;
  // Set from the start, yet it wins only once an Orvel6.ini lies in it.
  s.executableFolder = Dir();
  s.home = "/home/u";
  EXPECT_EQ(ResolveProgramFolder(s), "/home/u/.local/share/orvel/");
  s.xdgDataHome = "/xdg";
  EXPECT_EQ(ResolveProgramFolder(s), "/xdg/orvel/");
  s.xdgDataHome = "relative/xdg";  // not absolute: ignored
  EXPECT_EQ(ResolveProgramFolder(s), "/home/u/.local/share/orvel/");
  { std::ofstream(dir_ / "Orvel6.ini") << "[CONFIG]\r\n"; }
  EXPECT_EQ(ResolveProgramFolder(s), Dir() + "/");
  s.orvelHome = "/opt/orvel";
  EXPECT_EQ(ResolveProgramFolder(s), "/opt/orvel/");
}

TEST_F(ScratchFolder, ProgramFilesAreFoundWithoutRegardToCase) {
  fs::create_directories(dir_ / "Post");
  { std::ofstream(dir_ / "Post" / "Laser.cut") << "x"; }
  { std::ofstream(dir_ / "Orvel6.ini") << "x"; }
  SetProgramFolder(Dir());
  EXPECT_EQ(ProgramFolder(), Dir() + "/");
  EXPECT_EQ(IniFilePath(), Dir() + "/Orvel6.ini");
  EXPECT_EQ(ProgramFile("POST/LASER.CUT"), Dir() + "/Post/Laser.cut");
  EXPECT_EQ(ProgramFile("Post/Laser.cut"), Dir() + "/Post/Laser.cut");
  EXPECT_EQ(ProgramFile("post"), Dir() + "/Post");
  // Nothing matches: the path as written.
  EXPECT_EQ(ProgramFile("POST/MISSING.CUT"), Dir() + "/POST/MISSING.CUT");
  // Unlike ProgramFile, which falls back to the path as written, this lookup reports a miss.
  EXPECT_EQ(FindFileNoCase(Dir(), "POST/MISSING.CUT"), std::nullopt);
  // Where a new file goes: into the folder that exists, in its own letter case.
  EXPECT_EQ(PathNoCase(Dir(), "POST/MISSING.CUT"), Dir() + "/Post/MISSING.CUT");
  EXPECT_EQ(PathNoCase(Dir(), "post/Laser.CUT"), Dir() + "/Post/Laser.cut");
  EXPECT_EQ(PathNoCase(Dir(), "NEW/A.CUT"), Dir() + "/NEW/A.CUT");
  // The program folder is shared by the whole process and would otherwise still name this folder
  // after TearDown has removed it.
  SetProgramFolder("");
}

TEST(TickCount, AdvancesInMilliseconds) {
  const std::uint32_t start = TickCount();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // Unsigned subtraction stays right when the count wraps: from 0xFFFFFFF0 to 4 gives 20.
  const std::uint32_t elapsed = TickCount() - start;
  EXPECT_GE(elapsed, 19u);
  EXPECT_LT(elapsed, 5000u);
}

TEST_F(ScratchFolder, StartProgramPassesArgumentsWithoutAShell) {
  // A name full of shell syntax must arrive as one file name, never run as a command.
  const std::string target = Dir() + "/a b;touch pwned $(touch pwned2) 'q\"";
  const StartResult r = StartProgram({"touch", target});
  ASSERT_TRUE(r.started) << r.error;
  // A started program may not have done its work yet, so the file is awaited for up to 200 × 10
  // ms, two seconds.
  for (int i = 0; i < 200 && !fs::exists(target); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(fs::exists(target));
  // Relative names: a shell running the embedded commands in the test's working directory would
  // leave these files there.
  EXPECT_FALSE(fs::exists("pwned"));
  EXPECT_FALSE(fs::exists("pwned2"));
}

TEST(StartProgram, MissingProgramIsReported) {
  const StartResult r = StartProgram({"/nonexistent/orvel-no-such-tool", "x"});
  EXPECT_FALSE(r.started);
  EXPECT_NE(r.error.find("orvel-no-such-tool"), std::string::npos);
  // An empty list names no program and must come back as not started.
  EXPECT_FALSE(StartProgram({}).started);
}

}  // namespace program_folder_test
}  // namespace orvel
