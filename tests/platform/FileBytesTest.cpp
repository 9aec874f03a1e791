// The atomic save's treatment of what it replaces: a new file's permissions follow the umask, an
// existing file keeps its own, and a symbolic link stays a link to the file that gets the bytes.
#include "platform/FileBytes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace orvel {
namespace {

namespace fs = std::filesystem;

class FileBytesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("orvel-filebytes-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  static mode_t ModeOf(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0);
    return st.st_mode & 07777;
  }
  fs::path dir_;
};

TEST_F(FileBytesTest, NewFileFollowsTheUmaskAndAnOldFileKeepsItsMode) {
  struct Case {
    mode_t umask;
    mode_t want;
  };
  for (const Case c : {Case{077, 0600}, Case{022, 0644}, Case{002, 0664}}) {
    const fs::path p = dir_ / ("new-" + std::to_string(c.umask));
    const mode_t old = ::umask(c.umask);
    const bool ok = WriteFileAtomically(p.string(), "abc");
    ::umask(old);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ModeOf(p), c.want) << "umask " << std::oct << c.umask;
  }
  const fs::path kept = dir_ / "kept";
  ASSERT_TRUE(WriteFileAtomically(kept.string(), "one"));
  ASSERT_EQ(::chmod(kept.c_str(), 0640), 0);
  ASSERT_TRUE(WriteFileAtomically(kept.string(), "two"));
  EXPECT_EQ(ModeOf(kept), 0640u);
  EXPECT_EQ(ReadFileBytes(kept.string(), 100).bytes, "two");
}

TEST_F(FileBytesTest, SymbolicLinkIsWrittenThrough) {
  fs::create_directories(dir_ / "real");
  const fs::path target = dir_ / "real" / "ORVEL.INI";
  const fs::path link = dir_ / "ORVEL.INI";
  ASSERT_TRUE(WriteFileAtomically(target.string(), "old"));
  fs::create_symlink(target, link);
  ASSERT_TRUE(WriteFileAtomically(link.string(), "new"));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(ReadFileBytes(target.string(), 100).bytes, "new");
  EXPECT_EQ(ReadFileBytes(link.string(), 100).bytes, "new");
  // The temporary file went beside the target and is gone.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "real"), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace orvel
