// Writing a PDF file's objects and the table that finds them.
#include "output/PdfFileWriter.h"

#include <cstdio>
#include <limits>
#include <utility>

namespace orvel {

namespace {

// Marks a reserved object that has no offset yet; Finish accepts no offset above kLargestOffset,
// so the mark can't pass for a real one.
constexpr std::uint64_t kNotWritten = std::numeric_limits<std::uint64_t>::max();
/// The table's offsets have ten digits.
constexpr std::uint64_t kLargestOffset = 9999999999;
// The second line's bytes past 127 tell programs that look at the start that the file is
// binary, as the PDF reference recommends.
constexpr std::string_view kHeader = "%PDF-1.3\n%\xE2\xE3\xCF\xD3\n";

}  // namespace

PdfFileWriter::PdfFileWriter(std::function<void(std::string_view)> write) : write_(std::move(write)) {
  // Counted through Write like everything else, so the first object starts at offset 15, after the
  // header's 9 + 6 bytes.
  Write(kHeader);
}

int PdfFileWriter::Reserve() {
  offsets_.push_back(kNotWritten);
  return static_cast<int>(offsets_.size());
}

// Table offsets come from written_ alone, so bytes passed to write_ by another way would shift
// every later entry.
void PdfFileWriter::Write(std::string_view bytes) {
  write_(bytes);
  written_ += bytes.size();
}

bool PdfFileWriter::Reserved(int number) const {
  return number >= 1 && static_cast<std::size_t>(number) <= offsets_.size();
}

bool PdfFileWriter::Begin(int number) {
  if (!Reserved(number)) {
    refused_ = true;
    return false;
  }
  // Taken before the head is written, because the table must point at the first digit of "n 0
  // obj".
  offsets_[static_cast<std::size_t>(number) - 1] = written_;
  Write(std::to_string(number) + " 0 obj\n");
  return true;
}

void PdfFileWriter::Object(int number, std::string_view value) {
  if (!Begin(number)) return;
  Write(value);
  Write("\nendobj\n");
}

void PdfFileWriter::Stream(int number, std::string_view entries, std::string_view data) {
  if (!Begin(number)) return;
  // /Length counts data alone; the line end before endstream is not part of it.
  Write("<< /Length " + std::to_string(data.size()) + std::string(entries) + " >>\nstream\n");
  Write(data);
  Write("\nendstream\nendobj\n");
}

bool PdfFileWriter::Finish(int root) {
  const std::uint64_t tableAt = written_;
  // Entry 0 heads the list of free objects, hence one entry more than there are objects.
  std::string table = "xref\n0 " + std::to_string(offsets_.size() + 1) + "\n0000000000 65535 f\r\n";
  // Objects all lie before the table, so checking its offset covers theirs.
  bool whole = tableAt <= kLargestOffset && !refused_ && Reserved(root);
  char line[24];
  for (const std::uint64_t offset : offsets_) {
    whole = whole && offset != kNotWritten;
    // An entry takes exactly 20 bytes; the 20 digits of kNotWritten are cut to fit line, and whole
    // is already false then.
    std::snprintf(line, sizeof line, "%010llu 00000 n\r\n", static_cast<unsigned long long>(offset));
    table += line;
  }
  table += "trailer\n<< /Size " + std::to_string(offsets_.size() + 1) + " /Root " + std::to_string(root) +
           " 0 R >>\nstartxref\n" + std::to_string(tableAt) + "\n%%EOF\n";
  Write(table);
  return whole;
}

std::string PdfName(std::string_view name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : name) {
    // Unsigned, so that a byte past 127 gives valid kHex indexes: 0x83 becomes #83.
    const auto b = static_cast<unsigned char>(c);
    if (b < '!' || b > '~' || std::string_view("#()<>[]{}/%").find(c) != std::string_view::npos) {
      out += '#';
      out += kHex[b >> 4];
      out += kHex[b & 15];
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace orvel
