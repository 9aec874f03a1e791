// Reading by path opens only regular files: a FIFO (which would block in open() until a writer
// came), a device (which may never end) and a folder are refused before they are opened; a
// missing file is told apart; a file over the limit is refused whole.
#include "platform/FileBytes.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/AtomicSave.h"

namespace orvel {
namespace file_bytes_test {

namespace fs = std::filesystem;

TEST(FileBytes, OnlyRegularFilesAreReadAndTheLimitHolds) {
  std::string pattern = (fs::temp_directory_path() / "orvel-read-XXXXXX").string();
  const fs::path dir = ::mkdtemp(pattern.data());
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  fs::create_directories(dir / "folder");
  fs::create_symlink("/dev/zero", dir / "zero");
  ASSERT_TRUE(WriteFileAtomically(dir / "file", "0123456789"));
  fs::create_symlink("file", dir / "link");
  struct Case {
    const char* name;
    std::size_t limit;
    FileReadResult::Status status;
    const char* bytes;
  };
  const Case cases[] = {
      {"file", 10, FileReadResult::Status::Ok, "0123456789"},
      {"link", 10, FileReadResult::Status::Ok, "0123456789"},
      {"file", 9, FileReadResult::Status::TooLarge, ""},
      {"missing", 10, FileReadResult::Status::Missing, ""},
      {"fifo", 10, FileReadResult::Status::Error, ""},
      {"folder", 10, FileReadResult::Status::Error, ""},
      {"zero", 10, FileReadResult::Status::Error, ""},
  };
  for (const Case& c : cases) {
    const FileReadResult r = ReadFileBytes((dir / c.name).string(), c.limit);
    EXPECT_EQ(r.status, c.status) << c.name;
    EXPECT_EQ(r.bytes, c.bytes) << c.name;
    EXPECT_EQ(r.error.empty(), c.status == FileReadResult::Status::Ok) << c.name << ": " << r.error;
  }
  fs::remove_all(dir);
}

}  // namespace file_bytes_test
}  // namespace orvel
