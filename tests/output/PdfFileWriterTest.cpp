// The PDF file writer: a file of objects written out of their numbers' order passes qpdf, and
// its table finds each object where it was written; a file whose table would name an object
// never written is reported, and so is an object number never reserved, which writes nothing;
// names keep their regular characters and escape the rest.
#include "output/PdfFileWriter.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>

#include "../support/MissingTool.h"
#include "OutputTestSupport.h"

namespace orvel::test {
namespace pdf_file_writer_test {

class PdfFileWriterTest : public OutputTest {};

TEST_F(PdfFileWriterTest, TableFindsEveryObjectWrittenOutOfOrder) {
  std::string bytes;
  PdfFileWriter file([&](std::string_view part) { bytes.append(part); });
  const int content = file.Reserve();
  file.Stream(content, "", "0 0 m 100 100 l S");
  const int pages = file.Reserve(), page = file.Reserve(), catalog = file.Reserve();
  file.Object(page, "<< /Type /Page /Parent " + std::to_string(pages) + " 0 R /MediaBox [ 0 0 200 200 ] /Contents " +
                        std::to_string(content) + " 0 R >>");
  file.Object(catalog, "<< /Type /Catalog /Pages " + std::to_string(pages) + " 0 R >>");
  file.Object(pages, "<< /Type /Pages /Kids [ " + std::to_string(page) + " 0 R ] /Count 1 >>");
  ASSERT_TRUE(file.Finish(catalog));
  EXPECT_EQ(file.Written(), bytes.size());
  // Each entry of the table is the offset of its object's "n 0 obj".
  const std::size_t table = bytes.find("\nxref\n0 5\n") + 10;
  for (int n = 1; n <= 4; ++n) {
    unsigned long long offset = 0;
    ASSERT_EQ(std::sscanf(bytes.c_str() + table + 20 * n, "%10llu 00000 n\r\n", &offset), 1);
    EXPECT_EQ(bytes.compare(offset, std::to_string(n).size() + 7, std::to_string(n) + " 0 obj\n"), 0) << n;
  }
  const std::string qpdf = FindProgram("qpdf");
  if (qpdf.empty()) ORVEL_SKIP_OR_FAIL("qpdf is not installed");
  WriteAll(dir / "objects.pdf", bytes);
  int status = -1;
  const std::string log = RunCommand(qpdf + " --check " + (dir / "objects.pdf").string() + " 2>&1", &status);
  EXPECT_EQ(status, 0) << log;
}

TEST_F(PdfFileWriterTest, ObjectReservedAndNeverWrittenIsReported) {
  std::string bytes;
  PdfFileWriter file([&](std::string_view part) { bytes.append(part); });
  const int catalog = file.Reserve();
  file.Reserve();
  file.Object(catalog, "<< /Type /Catalog >>");
  EXPECT_FALSE(file.Finish(catalog));
}

// An object or stream whose number was never reserved (0, below, or past the last) is refused:
// written, its offset would land outside the table and the file be finished as whole.
TEST_F(PdfFileWriterTest, NumberNeverReservedWritesNothingAndIsReported) {
  for (const int number : {0, -1, INT_MIN, 3, 4, INT_MAX}) {
    for (const bool stream : {false, true}) {
      std::string bytes;
      PdfFileWriter file([&](std::string_view part) { bytes.append(part); });
      const int catalog = file.Reserve(), pages = file.Reserve();
      file.Object(catalog, "<< /Type /Catalog /Pages " + std::to_string(pages) + " 0 R >>");
      file.Object(pages, "<< /Type /Pages /Kids [ ] /Count 0 >>");
      const std::string before = bytes;
      if (stream)
        file.Stream(number, "", "0 0 m 1 1 l S");
      else
        file.Object(number, "<< >>");
      EXPECT_EQ(bytes, before) << number << (stream ? " stream" : " object");
      EXPECT_FALSE(file.Finish(catalog)) << number << (stream ? " stream" : " object");
    }
  }
}

// The trailer's root must be an object of the file.
TEST_F(PdfFileWriterTest, RootNeverReservedIsReported) {
  for (const int root : {0, -1, 2}) {
    std::string bytes;
    PdfFileWriter file([&](std::string_view part) { bytes.append(part); });
    file.Object(file.Reserve(), "<< /Type /Catalog >>");
    EXPECT_FALSE(file.Finish(root)) << root;
  }
}

TEST_F(PdfFileWriterTest, NamesEscapeWhatIsNotARegularCharacter) {
  struct Case {
    const char* name;
    const char* written;
  } cases[] = {
      {"IPAGothic", "IPAGothic"},
      {"MS Gothic", "MS#20Gothic"},
      {"A#B(C)/D%", "A#23B#28C#29#2FD#25"},
      {"\xE3\x82\xB4\x7F", "#E3#82#B4#7F"},
  };
  for (const Case& c : cases) EXPECT_EQ(PdfName(c.name), c.written) << c.name;
}

}  // namespace pdf_file_writer_test
}  // namespace orvel::test
