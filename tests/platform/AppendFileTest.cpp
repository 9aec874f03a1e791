// An append-only file written through its own buffer: lines wait in memory until a block has
// gathered or the caller flushes (the file does not grow line by line), reading back gives
// every byte appended whether written out or not, and a write the system refuses (/dev/full)
// keeps its bytes for the next flush and is reported once.
#include "platform/AppendFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "../support/MissingTool.h"

namespace orvel {
namespace append_file_test {

namespace fs = std::filesystem;

class AppendFileTest : public ::testing::Test {
 protected:
  AppendFileTest() {
    std::string pattern = (fs::temp_directory_path() / "orvel-append-XXXXXX").string();
    dir = ::mkdtemp(pattern.data());
    path = dir / "NCDATA.OUT";
  }
  ~AppendFileTest() override { fs::remove_all(dir); }
  std::string OnDisk() const {
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }
  static std::string ReadAll(const AppendFile& file) {
    std::string out(static_cast<std::size_t>(file.Size()), '\0');
    EXPECT_EQ(file.Read(0, out), static_cast<std::ptrdiff_t>(out.size()));
    return out;
  }

  fs::path dir;
  fs::path path;
};

TEST_F(AppendFileTest, LinesWaitForABlockOrAFlushAndReadBackWhole) {
  AppendFile file;
  ASSERT_TRUE(file.Create(path.string()));
  std::string all;
  for (int i = 0; i < 1000; ++i) {
    const std::string line = "000G01X" + std::to_string(i) + "\r\n";
    file.Append(line);
    all += line;
  }
  ASSERT_LT(all.size(), AppendFile::kBlockBytes);
  EXPECT_EQ(fs::file_size(path), 0u) << "nothing written line by line";
  EXPECT_EQ(ReadAll(file), all);
  EXPECT_TRUE(file.Flush());
  EXPECT_EQ(OnDisk(), all);
  // A gathered block goes out by itself.
  const std::string block(AppendFile::kBlockBytes, 'x');
  file.Append(block);
  all += block;
  EXPECT_EQ(OnDisk(), all);
  file.Append("tail");
  all += "tail";
  EXPECT_EQ(ReadAll(file), all);
  file.Close();
  EXPECT_EQ(OnDisk(), all) << "closing writes the rest";
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(file.TakeNewWriteError(), "");
}

TEST_F(AppendFileTest, ReadsSpanTheFileAndTheBuffer) {
  AppendFile file;
  ASSERT_TRUE(file.Create(path.string()));
  file.Append("0123456789");
  ASSERT_TRUE(file.Flush());
  file.Append("abcdef");
  std::string out(8, '\0');
  ASSERT_EQ(file.Read(6, out), 8);
  EXPECT_EQ(out, "6789abcd");
  ASSERT_EQ(file.Read(12, out), 4) << "less only at the end";
  EXPECT_EQ(out.substr(0, 4), "cdef");
  EXPECT_EQ(file.Read(16, out), 0);
  EXPECT_EQ(file.Read(40, out), 0);
  file.Close();
  EXPECT_EQ(file.Read(0, out), -1) << "a closed file reads nothing";
}

TEST_F(AppendFileTest, CreateEmptiesTheFileAndAMissingFolderIsRefused) {
  AppendFile file;
  ASSERT_TRUE(file.Create(path.string()));
  file.Append("old run");
  file.Close();
  ASSERT_TRUE(file.Create(path.string()));
  EXPECT_EQ(file.Size(), 0u);
  EXPECT_EQ(fs::file_size(path), 0u);
  const std::string missing = (dir / "NONE" / "NCDATA.OUT").string();
  EXPECT_FALSE(file.Create(missing));
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(file.CreateError(), missing + ": " + std::strerror(ENOENT));
}

TEST_F(AppendFileTest, ARefusedWriteKeepsItsBytesAndIsReportedOnce) {
  if (!fs::exists("/dev/full")) ORVEL_SKIP_OR_FAIL("no /dev/full");
  fs::create_symlink("/dev/full", path);
  AppendFile file;
  ASSERT_TRUE(file.Create(path.string()));
  file.Append("G00X1.0\r\n");
  EXPECT_FALSE(file.Flush());
  const std::string full = path.string() + ": " + std::strerror(ENOSPC);
  EXPECT_EQ(file.TakeNewWriteError(), full);
  EXPECT_EQ(file.TakeNewWriteError(), "") << "reported once";
  // The refused bytes stay, and so does all that follows, a block past the refusal included.
  const std::string block(AppendFile::kBlockBytes + 10, 'y');
  file.Append(block);
  EXPECT_FALSE(file.Flush());
  EXPECT_EQ(ReadAll(file), "G00X1.0\r\n" + block);
  EXPECT_EQ(file.TakeNewWriteError(), "");
  file.Close();
  // A new file forgets the refusals of the one before.
  fs::remove(path);
  ASSERT_TRUE(file.Create(path.string()));
  file.Append("G00X2.0\r\n");
  EXPECT_TRUE(file.Flush());
  EXPECT_EQ(file.TakeNewWriteError(), "");
  EXPECT_EQ(OnDisk(), "G00X2.0\r\n");
}

}  // namespace append_file_test
}  // namespace orvel
