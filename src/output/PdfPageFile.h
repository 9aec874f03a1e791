// A one-page PDF file as libharu saves it, read by the PDF format alone, and the layout of the
// file that holds it with the page's content made here: libharu's page calls format every number
// through a general routine and compress on one core, so the content is made and compressed in
// blocks here. Each block is a content stream of its own, written as soon as it is compressed,
// right after the file's header; libharu's objects follow, the page naming those streams as its
// content, then the cross-reference table of the whole. Only a file with a classic
// cross-reference table (as libharu writes it) is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvel {

/// Parts of a file to write one after another, and the text made for them.
struct PdfFileParts {
  std::vector<std::string_view> parts;
  std::deque<std::string> made;
};

class PdfContentLayout {
 public:
  /// Reads base, a whole PDF as libharu saves it, whose first page names a font.
  explicit PdfContentLayout(std::string_view base);

  /// Why base could not be read; empty when it was.
  const std::string& Error() const { return error_; }
  /// The name the first page's resources give their first font (without the slash).
  const std::string& FontName() const { return fontName_; }

  /// The file's first bytes: base's header.
  std::string_view Head() const { return base_.substr(0, headEnd_); }
  /// The opening of content stream k (from 0) of size bytes; its bytes and kStreamEnd follow.
  std::string StreamStart(std::size_t k, std::size_t size) const;
  static constexpr std::string_view kStreamEnd = "\nendstream\nendobj\n";
  /// The rest of the file once the content streams were written, stream k from starts[k], the
  /// rest from tailAt: base's objects, its first page's content being those streams, and the
  /// cross-reference table and trailer of the whole.
  PdfFileParts Tail(std::span<const std::uint64_t> starts, std::uint64_t tailAt) const;

 private:
  std::string_view base_;
  std::string error_;
  std::string fontName_;
  std::size_t headEnd_ = 0;     // where base's first object starts
  std::size_t contentsBegin_ = 0, contentsEnd_ = 0;  // the page's /Contents value
  std::size_t tableAt_ = 0, trailerAt_ = 0;
  std::size_t sizeBegin_ = 0, sizeEnd_ = 0;  // the trailer's /Size value
  std::size_t startBegin_ = 0, startEnd_ = 0;  // the number after startxref
  std::vector<std::string> entries_;  // base's table entries for objects 0.. (offset, generation, kind)
  std::vector<std::uint64_t> offsets_;
};

}  // namespace orvel
