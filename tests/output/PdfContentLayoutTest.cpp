// The file around a page's content streams, from a one-page PDF as libharu writes it: the
// header first, the streams right after it, then the saved objects with the page's /Contents
// naming the streams, and a cross-reference table whose every offset finds its object; a file
// that cannot be read so is refused with a reason.
#include "output/PdfPageFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include <zlib.h>

#include "OutputTestSupport.h"

namespace orvel::test {
namespace pdf_content_layout_test {

// A one-page file in libharu's layout: catalog, pages, info, font, page, its content stream
// with its length in an object of its own, a table of CR LF entries.
std::string LibharuLikeFile(const std::string& fontKey = "/F1 4 0 R") {
  const std::vector<std::string> objects = {
      "<<\n/Type /Catalog\n/Pages 2 0 R\n>>",
      "<<\n/Type /Pages\n/Kids [ 5 0 R ]\n/Count 1\n>>",
      "<<\n/Producer (Haru \\(test\\) Library)\n>>",
      "<<\n/Type /Font\n/BaseFont /MS-Gothic\n/Subtype /Type0\n/Encoding /90ms-RKSJ-H\n>>",
      "<<\n/Type /Page\n/MediaBox [ 0 0 1190.55103 841.89001 ]\n/Contents 6 0 R\n/Resources <<\n"
      "/ProcSet [ /PDF /Text ]\n/Font <<\n" + fontKey + "\n>>\n>>\n/Parent 2 0 R\n>>",
      "<<\n/Length 7 0 R\n>>\nstream\r\n/F1 1 Tf\n\nendstream",
      "9",
  };
  std::string file = "%PDF-1.3\n%\xB7\xBE\xAD\xAA\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(file.size());
    file += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t table = file.size();
  file += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f\r\n";
  char line[32];
  for (const std::size_t offset : offsets) {
    std::snprintf(line, sizeof line, "%010zu 00000 n\r\n", offset);
    file += line;
  }
  file += "trailer\n<<\n/Root 1 0 R\n/Info 3 0 R\n/Size " + std::to_string(objects.size() + 1) + "\n>>\nstartxref\n" +
          std::to_string(table) + "\n%%EOF\n";
  return file;
}

std::string Deflated(const std::string& text) {
  uLongf size = compressBound(static_cast<uLong>(text.size()));
  std::string out(size, '\0');
  compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(text.data()), text.size());
  out.resize(size);
  return out;
}

// The whole file, written as the export writes it, with the given streams' data.
std::string Assembled(const PdfContentLayout& layout, const std::vector<std::string>& streams) {
  std::string file(layout.Head());
  std::vector<std::uint64_t> starts;
  for (std::size_t k = 0; k < streams.size(); ++k) {
    starts.push_back(file.size());
    file += layout.StreamStart(k, streams[k].size()) + streams[k] + std::string(PdfContentLayout::kStreamEnd);
  }
  for (const std::string_view part : layout.Tail(starts, file.size()).parts) file += part;
  return file;
}

TEST(PdfContentLayout, StreamsComeFirstAndEveryOffsetFindsItsObject) {
  const std::string base = LibharuLikeFile();
  const PdfContentLayout layout(base);
  ASSERT_EQ(layout.Error(), "");
  EXPECT_EQ(layout.FontName(), "F1");
  EXPECT_EQ(layout.Head(), "%PDF-1.3\n%\xB7\xBE\xAD\xAA\n");
  const std::vector<std::string> contents = {"0 0 m\n10 10 l\n", "20 0 l\nS\n", "BT\n/F1 12 Tf\n(A) Tj\nET\n"};
  std::vector<std::string> streams;
  for (const std::string& c : contents) streams.push_back(Deflated(c));
  const std::string file = Assembled(layout, streams);

  // The table: one section over the saved objects and the three streams, each offset at its object.
  const std::size_t start = file.rfind("startxref\n");
  ASSERT_NE(start, std::string::npos);
  const std::size_t table = std::stoul(file.substr(start + 10));
  ASSERT_EQ(file.compare(table, 12, "xref\n0 11\n00"), 0) << file.substr(table, 40);
  for (int n = 1; n <= 10; ++n) {
    const std::size_t offset = std::stoul(file.substr(table + 10 + 20 * static_cast<std::size_t>(n), 10));
    const std::string head = std::to_string(n) + " 0 obj\n";
    EXPECT_EQ(file.compare(offset, head.size(), head), 0) << n;
  }
  EXPECT_NE(file.find("/Contents [ 8 0 R 9 0 R 10 0 R ]"), std::string::npos);
  EXPECT_NE(file.find("/Size 11\n"), std::string::npos);
  // The first stream right after the header, each with its length and filter.
  EXPECT_EQ(file.compare(layout.Head().size(), 14, "8 0 obj\n<<\n/Le"), 0);
  for (std::size_t k = 0; k < streams.size(); ++k) {
    const std::string dict = "<<\n/Length " + std::to_string(streams[k].size()) + "\n/Filter /FlateDecode\n>>\nstream\r\n";
    const std::size_t at = file.find(dict + streams[k] + "\nendstream\nendobj\n");
    EXPECT_NE(at, std::string::npos) << k;
  }
  const std::string qpdf = FindProgram("qpdf");
  if (qpdf.empty()) return;
  const fs::path dir = fs::temp_directory_path() / ("orvel_layout_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  {
    std::FILE* out = std::fopen((dir / "page.pdf").c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(file.data(), 1, file.size(), out);
    std::fclose(out);
  }
  int status = -1;
  const std::string log = RunCommand(qpdf + " --check " + (dir / "page.pdf").string() + " 2>&1", &status);
  EXPECT_EQ(status, 0) << log;
  RunCommand(qpdf + " --qdf --coalesce-contents --object-streams=disable " + (dir / "page.pdf").string() + " " +
             (dir / "plain.pdf").string());
  EXPECT_NE(ReadAll(dir / "plain.pdf").find(contents[0] + contents[1] + contents[2]), std::string::npos);
  fs::remove_all(dir);
}

TEST(PdfContentLayout, FilesItCannotReadAreRefusedWithAReason) {
  const std::string good = LibharuLikeFile();
  const struct {
    const char* name;
    std::string file;
  } cases[] = {
      {"no table", good.substr(0, good.find("xref"))},
      {"table cut short", good.substr(0, good.find("trailer"))},
      {"no font on the page", LibharuLikeFile("")},
      {"a font that is no name", LibharuLikeFile("(F1) 4 0 R")},
      {"nothing", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const PdfContentLayout layout(c.file);
    EXPECT_NE(layout.Error(), "");
  }
}

}  // namespace pdf_content_layout_test
}  // namespace orvel::test
