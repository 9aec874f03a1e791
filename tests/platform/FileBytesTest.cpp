// Reading by path opens only regular files: a FIFO (which would block in open() until a writer
// came), a device (which may never end) and a folder are refused before they are opened; a
// missing file is told apart; a file over the limit is refused whole.
#include "platform/FileBytes.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/AtomicSave.h"
#include "../support/BytesRead.h"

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
      {"fifo", 10, FileReadResult::Status::NotRegular, ""},
      {"folder", 10, FileReadResult::Status::NotRegular, ""},
      {"zero", 10, FileReadResult::Status::NotRegular, ""},
  };
  for (const Case& c : cases) {
    const FileReadResult r = ReadFileBytes((dir / c.name).string(), c.limit);
    EXPECT_EQ(r.status, c.status) << c.name;
    EXPECT_EQ(r.bytes, c.bytes) << c.name;
    EXPECT_EQ(r.error.empty(), c.status == FileReadResult::Status::Ok) << c.name << ": " << r.error;
    // The refusals the user may meet say why in the program's words.
    if (c.status == FileReadResult::Status::NotRegular)
      EXPECT_EQ(r.error, (dir / c.name).string() + ": " + kNotRegularFileText);
    if (c.status == FileReadResult::Status::TooLarge)
      EXPECT_EQ(r.error, (dir / c.name).string() + ": " + kFileTooLargeText + std::to_string(c.limit));
  }
  fs::remove_all(dir);
}

// A file over the limit is refused by its size before any of it is read: the ordinary DXF
// import read a file of more than a gigabyte whole before it said no.
TEST(FileBytes, AFileOverTheLimitIsRefusedWithoutReadingIt) {
  std::string pattern = (fs::temp_directory_path() / "orvel-read-XXXXXX").string();
  const fs::path dir = ::mkdtemp(pattern.data());
  const fs::path big = dir / "big";
  constexpr std::size_t kLimit = std::size_t{8} << 20;
  // Sparse: costs no disk, reads as zeros.
  { std::ofstream(big, std::ios::binary); }
  fs::resize_file(big, kLimit + 1);
  ASSERT_TRUE(bytes_read::Available()) << "no /proc/self/io to count with";
  const std::uint64_t before = bytes_read::BytesRead();
  const FileReadResult r = ReadFileBytes(big.string(), kLimit);
  const std::uint64_t read = bytes_read::BytesRead() - before;
  EXPECT_EQ(r.status, FileReadResult::Status::TooLarge);
  EXPECT_TRUE(r.bytes.empty());
  EXPECT_LT(read, std::uint64_t{65536}) << "bytes read before the refusal";
  RegularFileReader file(big.string());
  ASSERT_TRUE(file.IsOpen());
  EXPECT_EQ(file.Size(), kLimit + 1);
  fs::remove_all(dir);
}

}  // namespace file_bytes_test
}  // namespace orvel
