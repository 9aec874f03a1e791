// Metafile export of imported-drawing pictures: the file written, the size limits and the
// decimal scale of the scaled export.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "importdwg/DxfImage.h"
#include "output/ImageMetafile.h"

namespace orvel {
namespace image_metafile_test {

namespace fs = std::filesystem;

// Feeds small DXF texts, built in memory, to the picture loader and checks what the
// ExportToMetafile overloads make of them. Pair writes one DXF group, the code and its value on
// separate lines, and LineDrawing joins such groups into a single diagonal line, so that the
// picture's extents are exactly W by H and the expected page sizes follow by arithmetic.
std::string Pair(int code, const std::string& v) { return std::to_string(code) + "\n" + v + "\n"; }

// A drawing holding one line from (0, 0) to (W, H).
std::unique_ptr<TzkDXFImage> LineDrawing(double W, double H) {
  const std::string text = Pair(0, "SECTION") + Pair(2, "ENTITIES") + Pair(0, "LINE") + Pair(8, "0") +
                           Pair(10, "0") + Pair(20, "0") + Pair(11, std::to_string(W)) +
                           Pair(21, std::to_string(H)) + Pair(0, "ENDSEC") + Pair(0, "EOF");
  auto image = std::make_unique<TzkDXFImage>();
  image->LoadFromBytes(std::span<const char>(text.data(), text.size()));
  return image;
}

TEST(ImageMetafile, FileIsAnEnhancedMetafileOfTheDrawing) {
  auto image = LineDrawing(100, 50);
  // The process id in the name keeps test runs going on at the same time from overwriting each
  // other's file.
  const fs::path file = fs::temp_directory_path() / ("orvel_image_" + std::to_string(::getpid()) + ".emf");
  ASSERT_TRUE(ExportToMetafile(*image, file.string(), 10000, 5000));
  std::FILE* in = std::fopen(file.c_str(), "rb");
  ASSERT_NE(in, nullptr);
  // 44 bytes reach just past the signature, which an enhanced metafile header holds at offset 40.
  unsigned char head[44] = {};
  ASSERT_EQ(std::fread(head, 1, sizeof head, in), sizeof head);
  std::fclose(in);
  fs::remove(file);
  EXPECT_EQ(head[0], 1);  // the header record
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(head + 40), 4), " EMF");
}

TEST(ImageMetafile, SizesAreLimited) {
  auto image = LineDrawing(100, 50);
  // A size past the limit is cut to it, not refused: both calls must give the same page.
  const auto huge = ExportToMetafile(*image, 10000000);
  const auto largest = ExportToMetafile(*image, kMaxMetafileSize);
  EXPECT_EQ(huge->Width(), largest->Width());
  EXPECT_EQ(huge->Height(), largest->Height());
  EXPECT_FALSE(huge->Empty());
  EXPECT_TRUE(image->IsShowBackground);
  // The larger side follows the picture's proportions.
  const auto small = ExportToMetafile(*image, 2000);
  // The page measures a tenth of the size asked for: 2000 gives 200, and the 2:1 drawing makes the
  // height 100.
  EXPECT_EQ(small->Width(), 200);
  EXPECT_EQ(small->Height(), 100);
}

TEST(ImageMetafile, ScaledExportUsesADecimalScale) {
  struct Case {
    double w;
    double scale;
  };
  // The scale is drawing units per page unit: 1000 at 0.1 gives a page 10000 wide, 40000 at 10
  // gives 4000.
  const Case cases[] = {{1000, 0.1}, {100, 0.01}, {20000, 1}, {40000, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.w);
    auto image = LineDrawing(c.w, c.w / 2);
    // Starting at -1 shows that the export really sets x, whose expected value is 0.
    int x = -1, y = -1;
    double scale = 0;
    const auto page = ExportToMetafile(*image, x, y, scale);
    EXPECT_DOUBLE_EQ(scale, c.scale);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, int(std::lround(c.w / 2 / c.scale)));
    EXPECT_EQ(page->Width(), int(std::lround(c.w / c.scale)));
    EXPECT_FALSE(image->IsWithoutBorder);  // settings come back
    EXPECT_FALSE(image->ExportingMetafile);
  }
}

}  // namespace image_metafile_test
}  // namespace orvel
