// A DXF file read from disk becomes the picture's source byte for byte: the read fills a buffer
// of the file's size (not cleared first), and the source is exactly what the file held, for a
// small file, for one large enough to have the heap made ready, for one whose fresh heap is
// backed on another thread while it is read, and for an empty one.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "importdwg/DxfImage.h"
#include "importmodel/DxfLayout.h"

namespace orvel {
namespace dxf_file_source_test {

namespace fs = std::filesystem;

// A drawing of N lines (odd coordinates give an odd size), then bytes after its end.
std::string LinesDrawing(int N) {
  std::string s = "0\r\nSECTION\r\n2\r\nENTITIES\r\n";
  for (int i = 0; i < N; ++i)
    s += "0\r\nLINE\r\n8\r\n0\r\n10\r\n" + std::to_string(i) + ".5\r\n20\r\n0\r\n11\r\n1\r\n21\r\n" +
         std::to_string(i % 7) + "\r\n";
  return s + "0\r\nENDSEC\r\n0\r\nEOF\r\nafter the end\x01";
}

TEST(DxfFileSource, TheSourceIsTheFileByteForByte) {
  const fs::path folder =
      fs::temp_directory_path() / ("orvel_dxf_file_source_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  struct Case {
    const char* name;
    int lines;
  };
  // 2000 lines make a file of over 64 KB, read after the heap was made ready; 40000 lines one
  // of about 2 MB, whose fresh heap is backed beside the read.
  for (const Case c : {Case{"small", 3}, Case{"large", 2000}, Case{"larger", 40000}}) {
    SCOPED_TRACE(c.name);
    const std::string bytes = LinesDrawing(c.lines);
    const fs::path path = folder / (std::string(c.name) + ".dxf");
    std::ofstream(path, std::ios::binary) << bytes;
    TzkDXFImage image;
    ASSERT_TRUE(image.LoadFromFile(path.string()));
    // Compared whole, not printed: a long text's difference is too large to show.
    const std::string source = image.SaveToStream();
    EXPECT_EQ(source.size(), bytes.size());
    EXPECT_TRUE(source == bytes);
    EXPECT_EQ(image.GetConverter()->GetLayout(0)->GetCount(), c.lines);
  }
  const fs::path empty = folder / "empty.dxf";
  std::ofstream(empty, std::ios::binary).flush();
  TzkDXFImage image;
  EXPECT_TRUE(image.LoadFromFile(empty.string()));
  EXPECT_EQ(image.SaveToStream(), "");
  fs::remove_all(folder);
}

}  // namespace dxf_file_source_test
}  // namespace orvel
