// The font of a PDF page's texts, embedded in the file so that the page reads the same on every
// machine. Texts keep their Shift-JIS bytes in the content: every text is made full-width, so
// each character is a two-byte code, and the font's encoding is Identity-H with each code as
// its CID. The descendant CIDFontType2 embeds the TrueType glyphs of those codes only (subset
// with HarfBuzz), a CIDToGIDMap takes each code to its glyph in the subset, and a ToUnicode
// map gives each code's character, so that text extraction reads the drawing's text.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "annotation/FreeTypeFont.h"
#include "output/PdfFileWriter.h"

namespace orvel {

/// The family the texts' font is found by: the program's Gothic, which stands for "ＭＳ ゴシック".
inline constexpr const char* kPdfTextFontFamily = "IPAGothic";

/// The two-byte codes a page's texts show.
class PdfTextCodes {
 public:
  /// Adds the codes of a full-width text: a lead byte and the byte after it, pair by pair.
  void Add(std::string_view text) {
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
      const unsigned code = static_cast<unsigned char>(text[i]) << 8 | static_cast<unsigned char>(text[i + 1]);
      bits_[code >> 6] |= std::uint64_t{1} << (code & 63);
    }
  }
  void Merge(const PdfTextCodes& other) {
    for (std::size_t k = 0; k < bits_.size(); ++k) bits_[k] |= other.bits_[k];
  }
  /// Every code added, ascending.
  std::vector<std::uint16_t> List() const;

 private:
  std::array<std::uint64_t, 65536 / 64> bits_{};
};

/// The font file fontconfig finds for kPdfTextFontFamily, or nullopt when none of that family is
/// installed: fontconfig's nearest font of another family lacks the Japanese glyphs.
std::optional<FontFile> FindPdfTextFont();

/// Why a page with texts is not made when FindPdfTextFont finds nothing.
inline constexpr const char* kPdfTextFontMissing =
    "no TrueType font IPAGothic for the texts (Debian package fonts-ipafont-gothic)";

/// Writes the font of codes (at least one) from font into file: the Type0 font, its
/// CIDFontType2 with descriptor, embedded subset, CIDToGIDMap and widths, and its ToUnicode
/// map. Returns the Type0 font's object number, or nullopt with the reason in error when font
/// is no TrueType font that can be read and subset. A code whose character the font lacks (or
/// that is no character) shows the font's glyph 0, .notdef.
std::optional<int> WritePdfTextFont(PdfFileWriter& file, const std::vector<std::uint16_t>& codes, const FontFile& font,
                                    std::string& error);

}  // namespace orvel
