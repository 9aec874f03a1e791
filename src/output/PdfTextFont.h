// The font of a PDF page's texts, embedded in the file so that the page reads the same on every
// machine. Texts keep their Shift-JIS bytes in the content: every text is made full-width, so
// each character is a two-byte code, and the font's encoding is Identity-H with each code as
// its CID. The descendant CIDFontType2 embeds the TrueType glyphs of those codes only (subset
// with HarfBuzz), a CIDToGIDMap takes each code to its glyph in the subset, and a ToUnicode
// map gives each code's character, so that text extraction reads the drawing's text.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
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

/// The families whose glyphs stand in, in this order, for characters the text font lacks (its
/// one CP932 character without a glyph, "∑" 0x8794, is in DejaVu Sans).
inline constexpr const char* kPdfFallbackFontFamilies[] = {"IPAMincho", "DejaVu Sans"};
/// The installed fonts of kPdfFallbackFontFamilies, in their order; a family not installed is
/// left out (fontconfig's nearest font of another family would be one of the others).
std::vector<FontFile> FindPdfFallbackFonts();

/// Which of a page's faces shows each two-byte code: the text font where it has the glyph,
/// else the first fallback that has it, else none (the code is then shown as the text font's
/// missing-glyph box). Each code is looked up in the fonts once, when first asked on the
/// thread that made the object; LookUpAll answers every code a text can hold at once, after
/// which the object only reads its table and may be shared with threads making content.
class PdfGlyphFaces {
 public:
  static constexpr int kNoFace = -1;
  /// Fallbacks past this many are not used.
  static constexpr std::size_t kMaxFallbacks = 7;
  /// The text font and the fallbacks; without a text font every code is the text font's (a
  /// page with texts then fails for want of it), and a fallback FreeType cannot read is passed by.
  PdfGlyphFaces(std::optional<FontFile> text, const std::vector<FontFile>& fallbacks);
  ~PdfGlyphFaces();
  PdfGlyphFaces(const PdfGlyphFaces&) = delete;
  PdfGlyphFaces& operator=(const PdfGlyphFaces&) = delete;

  /// 0 for the text font, k for the k-th font of Fallbacks() (from 1), or kNoFace.
  int FaceOf(std::uint16_t code) const;
  /// Looks up every code that has a Shift-JIS lead byte first (a few milliseconds).
  void LookUpAll();
  const std::optional<FontFile>& Text() const { return text_; }
  /// The fallbacks FreeType reads, in order: face k is Fallbacks()[k - 1].
  const std::vector<FontFile>& Fallbacks() const { return fallbacks_; }

 private:
  int LookUp(std::uint16_t code) const;
  struct Faces;
  std::optional<FontFile> text_;
  std::vector<FontFile> fallbacks_;
  std::unique_ptr<Faces> faces_;
};

/// Said once a PDF is made with characters no face has (%d: how many, each time it occurs):
/// each is shown as the text font's missing-glyph box.
inline constexpr const char* kPdfMissingGlyphsFormat =
    "書体に字形がない文字 %d 字は字形のない印（枠）で出力しました。";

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

/// Writes the missing-glyph box: a Type3 font of one glyph, code 1, the outline of font's
/// glyph 0 (.notdef) filled, one em to the em of the text it stands in, and no advance: the
/// text font's own code for the character follows it and moves on by that glyph's width
/// (PDF readers draw no glyph 0, so the box is a glyph of its own). Returns the font's object
/// number, or nullopt with the reason in error when font cannot be read.
std::optional<int> WritePdfMissingGlyphFont(PdfFileWriter& file, const FontFile& font, std::string& error);

}  // namespace orvel
