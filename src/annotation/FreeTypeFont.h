// The font service of outline text on this platform: fontconfig finds the file of an installed
// font family and style, FreeType reads its glyphs at a pixel size (the em) and decomposes
// their outlines into the polygons of OutlineText.h — straight lines, quadratic pieces
// (TrueType) and cubic pieces (CFF) — with the black box's top left as the glyph origin and
// the advance, in pixels of that size.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "annotation/OutlineText.h"

struct FT_Outline_;

namespace orvel {

/// An installed font file and the face within it.
struct FontFile {
  std::string path;
  int faceIndex = 0;
  std::string family;  // the matched font's family name: the one asked for where the font has it, else its first
};

/// The file fontconfig matches for a family and a style name ("Regular", "Bold" ..., empty for
/// any): the nearest installed font, which may be of another family (then its family is not the
/// one asked for, in any of the font's languages); nullopt when fontconfig has no font at all.
std::optional<FontFile> FindFontFile(const std::string& family, const std::string& style);

/// The polygons of a FreeType outline in its own units (26.6 fixed point made real).
std::vector<OutlinePolygon> DecomposeOutline(const FT_Outline_& outline);

class FreeTypeGlyphSource final : public OutlineGlyphSource {
 public:
  /// Opens a face of a font file at an em of pixelSize; null, with the reason in *error, when
  /// the file is not a font FreeType can read.
  static std::unique_ptr<FreeTypeGlyphSource> Open(const FontFile& file, double pixelSize,
                                                   std::string* error = nullptr);
  ~FreeTypeGlyphSource() override;
  FreeTypeGlyphSource(const FreeTypeGlyphSource&) = delete;
  FreeTypeGlyphSource& operator=(const FreeTypeGlyphSource&) = delete;

  /// The glyph of a character; nothing when the font has none for it or its outline cannot
  /// be loaded (a bitmap-only glyph).
  std::optional<GlyphOutline> Glyph(char32_t c) override;

 private:
  struct Impl;
  explicit FreeTypeGlyphSource(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace orvel
