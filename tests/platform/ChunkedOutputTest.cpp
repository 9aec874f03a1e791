// A writer's output reaches the file block by block: a full block is handed on at the next
// boundary (the temporary file grows while the writer still works), rewinding drops only what
// came after the mark, and the file ends as the whole text, neither lost nor doubled.
#include "platform/ChunkedOutput.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/FileBytes.h"

namespace orvel {
namespace chunked_output_test {

namespace fs = std::filesystem;

TEST(ChunkedOutput, FullPiecesReachTheFileAtBoundariesAndTheFileIsTheWholeText) {
  std::string pattern = (fs::temp_directory_path() / "orvel-chunks-XXXXXX").string();
  const fs::path dir = ::mkdtemp(pattern.data());
  const fs::path path = dir / "OUT.TXT";
  AtomicFileWriter file;
  ASSERT_TRUE(file.Open(path));
  std::string expected;
  std::uintmax_t largestWhileWriting = 0;
  {
    ChunkedOutput out(file);
    for (int record = 0; record < 40000; ++record) {
      const std::size_t mark = out.Mark();
      const std::string line = "record " + std::to_string(record) + "\r\n";
      out.Append(line);
      if (record % 7 == 3) {
        out.Append("dropped");
        out.Rewind(mark + line.size());
      }
      expected += line;
      char* p = out.Space(2);
      p[0] = '#', p[1] = '\n';
      out.Advance(p + 2);
      expected += "#\n";
      out.Boundary();
      largestWhileWriting = std::max(largestWhileWriting, fs::file_size(file.TempPath()));
    }
    EXPECT_GT(largestWhileWriting, expected.size() / 2);
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(out.Finish());
  }
  ASSERT_TRUE(file.Commit());
  EXPECT_EQ(ReadFileBytes(path.string(), 1u << 26).bytes, expected);
  fs::remove_all(dir);
}

TEST(ChunkedOutput, WithoutAFileEverythingIsKept) {
  ChunkedOutput out;
  std::string expected;
  for (int i = 0; i < 100000; ++i) {
    out.Append("x" + std::to_string(i));
    expected += "x" + std::to_string(i);
    out.Boundary();
  }
  EXPECT_TRUE(out.Finish());
  EXPECT_EQ(out.Take(), expected);
}

// Parts made elsewhere land in order among the writer's own bytes, small ones and those of a
// block or more alike, into a file or kept whole.
TEST(ChunkedOutput, PartsMadeElsewhereLandInOrder) {
  std::string pattern = (fs::temp_directory_path() / "orvel-chunks-XXXXXX").string();
  const fs::path dir = ::mkdtemp(pattern.data());
  const fs::path path = dir / "OUT.TXT";
  AtomicFileWriter file;
  ASSERT_TRUE(file.Open(path));
  ChunkedOutput toFile(file), kept(std::string(16, '\0'));
  std::string expected;
  const std::size_t sizes[] = {3, ChunkedOutput::kBlockBytes, 0, 10, 2 * ChunkedOutput::kBlockBytes + 5,
                               ChunkedOutput::kBlockBytes - 1};
  for (std::size_t k = 0; k < std::size(sizes); ++k) {
    const std::string own = "own " + std::to_string(k) + "\n";
    std::string part(sizes[k], '\0');
    for (std::size_t j = 0; j < part.size(); ++j) part[j] = static_cast<char>('a' + (j * 7 + k) % 26);
    for (ChunkedOutput* out : {&toFile, &kept}) {
      out->Append(own);
      out->AppendParts(part);
    }
    expected += own + part;
  }
  EXPECT_TRUE(toFile.Finish());
  ASSERT_TRUE(file.Commit());
  EXPECT_TRUE(ReadFileBytes(path.string(), 1u << 26).bytes == expected);
  EXPECT_TRUE(kept.Take() == expected);
  fs::remove_all(dir);
}

}  // namespace chunked_output_test
}  // namespace orvel
