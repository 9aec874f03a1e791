// The objects of a PDF file written one after another as they are made, each numbered when it
// is reserved and placed when it is written, and the cross-reference table and trailer that
// find them at the end. The file is written in the classic form of the PDF reference (PDF
// 1.3): header, objects, a table of ten-digit offsets with two-byte line ends, trailer.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orvel {

class PdfFileWriter {
 public:
  /// Writes the file's header through write, which takes every byte of the file in order.
  explicit PdfFileWriter(std::function<void(std::string_view)> write);

  /// A number for an object written later (from 1 on).
  int Reserve();
  /// Writes the object reserved as number with its value (a dictionary, an array ...). A number
  /// never reserved is refused: nothing is written and Finish reports the file broken.
  void Object(int number, std::string_view value);
  /// Writes a stream object: its dictionary is /Length and entries (each with its slash and a
  /// space before it), then data. A number never reserved is refused as by Object.
  void Stream(int number, std::string_view entries, std::string_view data);
  /// Writes the table and the trailer, root being the catalog's number; false when an object
  /// reserved was not written, a number never reserved was refused or is the root, or the file
  /// outgrew the table's ten-digit offsets.
  bool Finish(int root);

  /// Bytes written so far.
  std::uint64_t Written() const { return written_; }

 private:
  void Write(std::string_view bytes);
  bool Reserved(int number) const;
  /// Places object number here and writes its head; false, writing nothing, for a number
  /// never reserved.
  bool Begin(int number);

  std::function<void(std::string_view)> write_;
  std::uint64_t written_ = 0;
  std::vector<std::uint64_t> offsets_;  // of object n at n - 1; kNotWritten until written
  bool refused_ = false;                // an object was given a number never reserved
};

/// A name as a PDF name's characters (without the slash): bytes outside ! to ~, '#' and the
/// delimiters written as #XX.
std::string PdfName(std::string_view name);

}  // namespace orvel
