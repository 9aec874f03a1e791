// The texts' font: glyphs and metrics looked up with FreeType, the glyphs the page shows
// subset with HarfBuzz, and the font's objects written with their streams compressed by
// libdeflate.
#include "output/PdfTextFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H
#include <hb-subset.h>
#include <hb.h>
#include <libdeflate.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include <strings.h>

#include "platform/Encoding.h"

namespace orvel {

namespace {

// Owners of the libraries' objects.
struct FreeTypeFree {
  void operator()(FT_Library l) const { FT_Done_FreeType(l); }
  void operator()(FT_Face f) const { FT_Done_Face(f); }
};
using FreeTypeLibrary = std::unique_ptr<std::remove_pointer_t<FT_Library>, FreeTypeFree>;
using FreeTypeFace = std::unique_ptr<std::remove_pointer_t<FT_Face>, FreeTypeFree>;
struct HarfBuzzFree {
  void operator()(hb_blob_t* b) const { hb_blob_destroy(b); }
  void operator()(hb_face_t* f) const { hb_face_destroy(f); }
  void operator()(hb_subset_input_t* i) const { hb_subset_input_destroy(i); }
  void operator()(hb_subset_plan_t* p) const { hb_subset_plan_destroy(p); }
};
template <class T>
using HarfBuzzOwner = std::unique_ptr<T, HarfBuzzFree>;
struct DeflateFree {
  void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

/// Codes, and text in a PDF's glyph space, per 1000 of the em.
constexpr double kGlyphSpaceEm = 1000;
/// Width most codes have (full-width characters): the CIDFont's default, others listed.
constexpr long kDefaultWidth = 1000;
/// Entries per block of a CMap, the most a block may hold.
constexpr std::size_t kCMapBlock = 100;
/// A descriptor's flag: the font has glyphs outside the standard Latin character set.
constexpr int kSymbolicFlag = 4;
constexpr int kFixedPitchFlag = 1;
/// The dominant vertical stem's width that the descriptor must give: readers use it only to
/// pick a font in place of one that is not embedded, so a middle weight's is given.
constexpr int kStemV = 80;
/// Tables a PDF reader does not use for a CIDFontType2 written horizontally: it places every
/// glyph itself. Kept, the glyph substitution table would pull into the subset every glyph its
/// rules reach from the page's glyphs.
constexpr hb_tag_t kUnusedTables[] = {HB_TAG('G', 'S', 'U', 'B'), HB_TAG('G', 'P', 'O', 'S'),
                                      HB_TAG('G', 'D', 'E', 'F'), HB_TAG('B', 'A', 'S', 'E'),
                                      HB_TAG('J', 'S', 'T', 'F'), HB_TAG('v', 'h', 'e', 'a'),
                                      HB_TAG('v', 'm', 't', 'x'), HB_TAG('V', 'O', 'R', 'G')};

/// A code's character as UTF-16, or empty when the code is no CP932 character.
std::u16string CharacterOf(std::uint16_t code) {
  const char bytes[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
  std::u16string c = Utf8ToUtf16(Cp932ToUtf8(std::string_view(bytes, 2)));
  // One character, which CP932 never makes '?' from a double-byte code: the conversion's mark
  // of a code it could not read.
  const bool one = c.size() == 1 ? c[0] != u'?' && (c[0] < 0xD800 || c[0] > 0xDFFF)
                                 : c.size() == 2 && c[0] >= 0xD800 && c[0] <= 0xDBFF && c[1] >= 0xDC00 && c[1] <= 0xDFFF;
  return one ? c : std::u16string();
}

char32_t CodePoint(const std::u16string& c) {
  return c.size() == 2 ? 0x10000 + ((static_cast<char32_t>(c[0]) - 0xD800) << 10) + (c[1] - 0xDC00) : c[0];
}

std::string Hex4(unsigned v) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", v & 0xFFFF);
  return text;
}

/// A code's glyph in the font and in the subset, its width and its character.
struct CodeGlyph {
  std::uint16_t code = 0;
  FT_UInt glyph = 0;
  unsigned subsetGlyph = 0;
  long width = kDefaultWidth;
  std::u16string character;
};

/// Six capital letters naming the subset, from the codes it holds: the same page gives the
/// same file.
std::string SubsetTag(const std::vector<CodeGlyph>& glyphs) {
  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (const CodeGlyph& g : glyphs) {
    for (const unsigned byte : {unsigned{g.code} >> 8, unsigned{g.code} & 0xFF}) hash = (hash ^ byte) * 1099511628211ull;
  }
  std::string tag;
  for (int k = 0; k < 6; ++k, hash /= 26) tag += static_cast<char>('A' + hash % 26);
  return tag;
}

/// The glyphs' subset of the font file: a TrueType font of their glyphs (and glyph 0) alone;
/// each glyph's number in it is set. Empty when HarfBuzz could not make it.
std::string Subset(const FontFile& font, std::vector<CodeGlyph>& glyphs) {
  const HarfBuzzOwner<hb_blob_t> blob(hb_blob_create_from_file_or_fail(font.path.c_str()));
  if (!blob) return {};
  // fontconfig's index holds a named instance in its upper half; HarfBuzz takes the face's.
  const HarfBuzzOwner<hb_face_t> face(hb_face_create(blob.get(), static_cast<unsigned>(font.faceIndex) & 0xFFFF));
  const HarfBuzzOwner<hb_subset_input_t> input(hb_subset_input_create_or_fail());
  if (!input) return {};
  hb_set_t* keep = hb_subset_input_set(input.get(), HB_SUBSET_SETS_GLYPH_INDEX);
  for (const CodeGlyph& g : glyphs) hb_set_add(keep, g.glyph);
  hb_set_t* drop = hb_subset_input_set(input.get(), HB_SUBSET_SETS_DROP_TABLE_TAG);
  for (const hb_tag_t tag : kUnusedTables) hb_set_add(drop, tag);
  const HarfBuzzOwner<hb_subset_plan_t> plan(hb_subset_plan_create_or_fail(face.get(), input.get()));
  if (!plan) return {};
  const hb_map_t* renumbered = hb_subset_plan_old_to_new_glyph_mapping(plan.get());
  for (CodeGlyph& g : glyphs) {
    g.subsetGlyph = hb_map_get(renumbered, g.glyph);
    if (g.subsetGlyph == HB_MAP_VALUE_INVALID) return {};
  }
  const HarfBuzzOwner<hb_face_t> subset(hb_subset_plan_execute_or_fail(plan.get()));
  if (!subset) return {};
  const HarfBuzzOwner<hb_blob_t> bytes(hb_face_reference_blob(subset.get()));
  unsigned size = 0;
  const char* data = hb_blob_get_data(bytes.get(), &size);
  return data != nullptr ? std::string(data, size) : std::string();
}

/// data as a zlib stream, or empty when it could not be compressed.
std::string Deflated(std::string_view data) {
  const std::unique_ptr<libdeflate_compressor, DeflateFree> compressor(libdeflate_alloc_compressor(6));
  if (!compressor) return {};
  std::string out(libdeflate_zlib_compress_bound(compressor.get(), data.size()), '\0');
  out.resize(libdeflate_zlib_compress(compressor.get(), data.data(), data.size(), out.data(), out.size()));
  return out;
}

/// The /W entry: the widths other than the default, runs of codes in a row of one width as one
/// entry ("first last width"); empty when every code has the default.
std::string Widths(const std::vector<CodeGlyph>& glyphs) {
  std::string w;
  for (std::size_t k = 0; k < glyphs.size();) {
    std::size_t end = k + 1;
    while (end < glyphs.size() && glyphs[end].code == glyphs[end - 1].code + 1 && glyphs[end].width == glyphs[k].width)
      ++end;
    if (glyphs[k].width != kDefaultWidth)
      w += ' ' + std::to_string(glyphs[k].code) + ' ' + std::to_string(glyphs[end - 1].code) + ' ' +
           std::to_string(glyphs[k].width);
    k = end;
  }
  return w.empty() ? w : " /W [" + w + " ]";
}

/// Each code's glyph in the subset, two bytes big-endian per CID from 0 to the last code.
std::string CidToGidMap(const std::vector<CodeGlyph>& glyphs) {
  std::string map(2 * (std::size_t{glyphs.back().code} + 1), '\0');
  for (const CodeGlyph& g : glyphs) {
    map[2 * std::size_t{g.code}] = static_cast<char>(g.subsetGlyph >> 8);
    map[2 * std::size_t{g.code} + 1] = static_cast<char>(g.subsetGlyph & 0xFF);
  }
  return map;
}

/// The ToUnicode CMap: every code that is a character, to that character.
std::string ToUnicode(const std::vector<CodeGlyph>& glyphs) {
  std::vector<const CodeGlyph*> mapped;
  for (const CodeGlyph& g : glyphs)
    if (!g.character.empty()) mapped.push_back(&g);
  std::string cmap =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
  for (std::size_t k = 0; k < mapped.size(); k += kCMapBlock) {
    const std::size_t end = std::min(mapped.size(), k + kCMapBlock);
    cmap += std::to_string(end - k) + " beginbfchar\n";
    for (std::size_t i = k; i < end; ++i) {
      cmap += '<' + Hex4(mapped[i]->code) + "> <";
      for (const char16_t unit : mapped[i]->character) cmap += Hex4(unit);
      cmap += ">\n";
    }
    cmap += "endbfchar\n";
  }
  return cmap + "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
}

/// A face of a font file with the library it was opened in (the face goes first).
struct OpenFace {
  FreeTypeLibrary library;
  FreeTypeFace face;
};

/// The face of font, or nullopt with the reason in why.
std::optional<OpenFace> OpenFontFace(const FontFile& font, std::string& why) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) {
    why = "FreeType could not start";
    return std::nullopt;
  }
  OpenFace opened{FreeTypeLibrary(library), nullptr};
  FT_Face face = nullptr;
  if (FT_New_Face(library, font.path.c_str(), font.faceIndex, &face) != 0) {
    why = "not a font FreeType can read";
    return std::nullopt;
  }
  opened.face.reset(face);
  return opened;
}

}  // namespace

std::vector<std::uint16_t> PdfTextCodes::List() const {
  std::vector<std::uint16_t> codes;
  for (std::size_t k = 0; k < bits_.size(); ++k)
    for (std::uint64_t rest = bits_[k]; rest != 0; rest &= rest - 1)
      codes.push_back(static_cast<std::uint16_t>(64 * k + static_cast<unsigned>(__builtin_ctzll(rest))));
  return codes;
}

std::optional<FontFile> FindPdfTextFont() {
  std::optional<FontFile> found = FindFontFile(kPdfTextFontFamily, "");
  if (found && strcasecmp(found->family.c_str(), kPdfTextFontFamily) != 0) found.reset();
  return found;
}

std::vector<FontFile> FindPdfFallbackFonts() {
  std::vector<FontFile> fonts;
  for (const char* family : kPdfFallbackFontFamilies) {
    std::optional<FontFile> found = FindFontFile(family, "");
    if (found && strcasecmp(found->family.c_str(), family) == 0) fonts.push_back(std::move(*found));
  }
  return fonts;
}

/// The faces opened, the text font's first, and what each code was found in: 0 not yet looked
/// up, 1 + face, or kNone.
struct PdfGlyphFaces::Faces {
  static constexpr std::uint8_t kNone = 0xFF;
  FreeTypeLibrary library;
  std::vector<FreeTypeFace> faces;
  std::unique_ptr<std::uint8_t[]> known = std::make_unique<std::uint8_t[]>(65536);
  bool complete = false;
};

PdfGlyphFaces::PdfGlyphFaces(std::optional<FontFile> text, const std::vector<FontFile>& fallbacks)
    : text_(std::move(text)) {
  if (!text_) return;
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return;
  auto faces = std::make_unique<Faces>();
  faces->library.reset(library);
  auto open = [&](const FontFile& font) {
    FT_Face face = nullptr;
    if (FT_New_Face(library, font.path.c_str(), font.faceIndex, &face) != 0) return false;
    faces->faces.emplace_back(face);
    return true;
  };
  // A text font FreeType cannot read fails the page with its own reason when it is written.
  if (!open(*text_)) return;
  for (const FontFile& font : fallbacks)
    if (fallbacks_.size() < kMaxFallbacks && open(font)) fallbacks_.push_back(font);
  faces_ = std::move(faces);
}

PdfGlyphFaces::~PdfGlyphFaces() = default;

int PdfGlyphFaces::FaceOf(std::uint16_t code) const {
  if (!faces_) return 0;
  const std::uint8_t known = faces_->known[code];
  if (known == Faces::kNone) return kNoFace;
  if (known != 0) return known - 1;
  return LookUp(code);
}

void PdfGlyphFaces::LookUpAll() {
  if (!faces_ || faces_->complete) return;
  // Every code a full-width text can hold: a lead byte and any byte after it.
  for (unsigned lead = 0x80; lead <= 0xFF; ++lead) {
    if (!IsSjisLeadByte(static_cast<unsigned char>(lead))) continue;
    for (unsigned trail = 0; trail <= 0xFF; ++trail) FaceOf(static_cast<std::uint16_t>(lead << 8 | trail));
  }
  faces_->complete = true;
}

int PdfGlyphFaces::LookUp(std::uint16_t code) const {
  int found = kNoFace;
  // Only a code no full-width text holds is met here once the table is complete.
  if (!faces_->complete) {
    const std::u16string character = CharacterOf(code);
    if (!character.empty()) {
      const char32_t c = CodePoint(character);
      for (std::size_t k = 0; k < faces_->faces.size() && found == kNoFace; ++k)
        if (FT_Get_Char_Index(faces_->faces[k].get(), c) != 0) found = static_cast<int>(k);
    }
    faces_->known[code] = found == kNoFace ? Faces::kNone : static_cast<std::uint8_t>(found + 1);
  }
  return found;
}

std::optional<int> WritePdfTextFont(PdfFileWriter& file, const std::vector<std::uint16_t>& codes, const FontFile& font,
                                    std::string& error) {
  auto fail = [&](const std::string& why) {
    error = why + ": " + font.path;
    return std::nullopt;
  };
  if (codes.empty()) return fail("no text to write the font for");
  std::string why;
  const std::optional<OpenFace> opened = OpenFontFace(font, why);
  if (!opened) return fail(why);
  FT_Face face = opened->face.get();
  FT_ULong glyfSize = 0;
  // Only TrueType outlines go into a CIDFontType2.
  if (!FT_IS_SFNT(face) || face->units_per_EM == 0 ||
      FT_Load_Sfnt_Table(face, TTAG_glyf, 0, nullptr, &glyfSize) != 0)
    return fail("not a TrueType font");
  const double scale = kGlyphSpaceEm / face->units_per_EM;
  auto inGlyphSpace = [&](double units) { return std::lround(units * scale); };

  std::vector<CodeGlyph> glyphs;
  glyphs.reserve(codes.size());
  for (const std::uint16_t code : codes) {
    CodeGlyph& g = glyphs.emplace_back();
    g.code = code;
    g.character = CharacterOf(code);
    if (!g.character.empty()) g.glyph = FT_Get_Char_Index(face, CodePoint(g.character));
    FT_Fixed advance = 0;
    if (FT_Get_Advance(face, g.glyph, FT_LOAD_NO_SCALE, &advance) == 0) g.width = inGlyphSpace(advance);
  }
  const std::string subset = Subset(font, glyphs);
  if (subset.empty()) return fail("HarfBuzz could not subset the font");

  const char* psName = FT_Get_Postscript_Name(face);
  const std::string name = "/" + SubsetTag(glyphs) + "+" +
                           PdfName(psName != nullptr ? psName : font.family.empty() ? kPdfTextFontFamily : font.family);
  const std::string program = Deflated(subset), map = Deflated(CidToGidMap(glyphs)),
                    toUnicode = Deflated(ToUnicode(glyphs));
  if (program.empty() || map.empty() || toUnicode.empty()) return fail("the font could not be compressed");

  const int programAt = file.Reserve();
  file.Stream(programAt, " /Length1 " + std::to_string(subset.size()) + " /Filter /FlateDecode", program);
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  const auto* post = static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST));
  const long capHeight = os2 != nullptr && os2->version >= 2 && os2->sCapHeight > 0 ? os2->sCapHeight : face->ascender;
  const int flags = kSymbolicFlag | (FT_IS_FIXED_WIDTH(face) ? kFixedPitchFlag : 0);
  const int descriptorAt = file.Reserve();
  file.Object(descriptorAt,
              "<< /Type /FontDescriptor /FontName " + name + " /Flags " + std::to_string(flags) + " /FontBBox [ " +
                  std::to_string(inGlyphSpace(face->bbox.xMin)) + ' ' + std::to_string(inGlyphSpace(face->bbox.yMin)) +
                  ' ' + std::to_string(inGlyphSpace(face->bbox.xMax)) + ' ' +
                  std::to_string(inGlyphSpace(face->bbox.yMax)) + " ] /ItalicAngle " +
                  std::to_string(post != nullptr ? std::lround(post->italicAngle / 65536.0) : 0) + " /Ascent " +
                  std::to_string(inGlyphSpace(face->ascender)) + " /Descent " +
                  std::to_string(inGlyphSpace(face->descender)) + " /CapHeight " +
                  std::to_string(inGlyphSpace(capHeight)) + " /StemV " + std::to_string(kStemV) + " /FontFile2 " +
                  std::to_string(programAt) + " 0 R >>");
  const int mapAt = file.Reserve();
  file.Stream(mapAt, " /Filter /FlateDecode", map);
  const int cidFontAt = file.Reserve();
  file.Object(cidFontAt, "<< /Type /Font /Subtype /CIDFontType2 /BaseFont " + name +
                             " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>"
                             " /FontDescriptor " + std::to_string(descriptorAt) + " 0 R /DW " +
                             std::to_string(kDefaultWidth) + Widths(glyphs) + " /CIDToGIDMap " +
                             std::to_string(mapAt) + " 0 R >>");
  const int toUnicodeAt = file.Reserve();
  file.Stream(toUnicodeAt, " /Filter /FlateDecode", toUnicode);
  const int fontAt = file.Reserve();
  file.Object(fontAt, "<< /Type /Font /Subtype /Type0 /BaseFont " + name +
                          " /Encoding /Identity-H /DescendantFonts [ " + std::to_string(cidFontAt) +
                          " 0 R ] /ToUnicode " + std::to_string(toUnicodeAt) + " 0 R >>");
  return fontAt;
}

std::optional<int> WritePdfMissingGlyphFont(PdfFileWriter& file, const FontFile& font, std::string& error) {
  auto fail = [&](const std::string& why) {
    error = why + ": " + font.path;
    return std::nullopt;
  };
  std::string why;
  const std::optional<OpenFace> opened = OpenFontFace(font, why);
  if (!opened) return fail(why);
  FT_Face face = opened->face.get();
  if (face->units_per_EM == 0 || FT_Load_Glyph(face, 0, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0 ||
      face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
    return fail("the font's missing-glyph box cannot be read");
  // The outline as a PDF path in glyph space (a thousandth of the em).
  struct Path {
    double scale;
    std::string ops;
    FT_Vector at{};
    std::string Point(double x, double y) const {
      char text[64];
      std::snprintf(text, sizeof text, "%ld %ld ", std::lround(x * scale), std::lround(y * scale));
      return text;
    }
  } path{kGlyphSpaceEm / face->units_per_EM, {}, {}};
  FT_Outline_Funcs funcs{};
  funcs.move_to = [](const FT_Vector* to, void* user) {
    auto* p = static_cast<Path*>(user);
    if (!p->ops.empty()) p->ops += "h\n";
    p->ops += p->Point(to->x, to->y) + "m\n";
    p->at = *to;
    return 0;
  };
  funcs.line_to = [](const FT_Vector* to, void* user) {
    auto* p = static_cast<Path*>(user);
    p->ops += p->Point(to->x, to->y) + "l\n";
    p->at = *to;
    return 0;
  };
  funcs.conic_to = [](const FT_Vector* control, const FT_Vector* to, void* user) {
    // The quadratic segment as the cubic of the same curve: handles two thirds of the way from
    // each end to the control point.
    auto* p = static_cast<Path*>(user);
    const double cx = control->x, cy = control->y;
    p->ops += p->Point(p->at.x + 2.0 / 3 * (cx - p->at.x), p->at.y + 2.0 / 3 * (cy - p->at.y)) +
              p->Point(to->x + 2.0 / 3 * (cx - to->x), to->y + 2.0 / 3 * (cy - to->y)) + p->Point(to->x, to->y) + "c\n";
    p->at = *to;
    return 0;
  };
  funcs.cubic_to = [](const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    auto* p = static_cast<Path*>(user);
    p->ops += p->Point(c1->x, c1->y) + p->Point(c2->x, c2->y) + p->Point(to->x, to->y) + "c\n";
    p->at = *to;
    return 0;
  };
  FT_BBox box{};
  if (face->glyph->outline.n_contours > 0 && FT_Outline_Decompose(&face->glyph->outline, &funcs, &path) == 0) {
    path.ops += "h\nf\n";
    FT_Outline_Get_CBox(&face->glyph->outline, &box);
  } else {
    // A font whose glyph 0 is empty: a box of our own, the frame of a full-width character.
    path.ops = "100 -100 800 900 re\n150 -50 700 800 re\nf*\n";
    box = {static_cast<FT_Pos>(100 / path.scale), static_cast<FT_Pos>(-100 / path.scale),
           static_cast<FT_Pos>(900 / path.scale), static_cast<FT_Pos>(800 / path.scale)};
  }
  const std::string bbox = path.Point(box.xMin, box.yMin) + path.Point(box.xMax, box.yMax);
  // d1: the glyph is a shape painted in the text's colour, and has no advance of its own.
  const int procAt = file.Reserve();
  file.Stream(procAt, "", "0 0 " + bbox + "d1\n" + path.ops);
  const int toUnicodeAt = file.Reserve();
  file.Stream(toUnicodeAt, "",
              "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
              "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
              "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
              "1 begincodespacerange\n<00> <FF>\nendcodespacerange\n"
              "1 beginbfchar\n<01> <>\nendbfchar\n"
              "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n");
  const int fontAt = file.Reserve();
  file.Object(fontAt, "<< /Type /Font /Subtype /Type3 /FontBBox [ " + bbox +
                          "] /FontMatrix [ 0.001 0 0 0.001 0 0 ] /CharProcs << /box " + std::to_string(procAt) +
                          " 0 R >> /Encoding << /Type /Encoding /Differences [ 1 /box ] >>"
                          " /FirstChar 1 /LastChar 1 /Widths [ 0 ] /Resources << >> /ToUnicode " +
                          std::to_string(toUnicodeAt) + " 0 R >>");
  return fontAt;
}

}  // namespace orvel
