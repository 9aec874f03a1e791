// Outline glyphs through FreeType, font files through fontconfig.
#include "annotation/FreeTypeFont.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

namespace orvel {
namespace {

/// FreeType's 26.6 fixed point as a real.
double FromF26Dot6(FT_Pos v) { return static_cast<double>(v) / 64.0; }
OutlinePoint FtPointOf(const FT_Vector* v) { return {FromF26Dot6(v->x), FromF26Dot6(v->y)}; }

// Collects the decomposition: a move starts a polygon, consecutive lines share a record, and
// each quadratic or cubic piece is a record of its own.
struct Collector {
  std::vector<OutlinePolygon> polygons;

  OutlineCurve& Record(OutlineCurve::Kind kind) {
    std::vector<OutlineCurve>& curves = polygons.back().curves;
    if (kind != OutlineCurve::Kind::Line || curves.empty() || curves.back().kind != kind)
      curves.push_back({kind, {}});
    return curves.back();
  }
  static Collector& Of(void* user) { return *static_cast<Collector*>(user); }
  static int MoveTo(const FT_Vector* to, void* user) {
    Of(user).polygons.push_back({FtPointOf(to), {}});
    return 0;
  }
  static int LineTo(const FT_Vector* to, void* user) {
    Collector& c = Of(user);
    if (c.polygons.empty()) return 1;
    c.Record(OutlineCurve::Kind::Line).points.push_back(FtPointOf(to));
    return 0;
  }
  static int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
    Collector& c = Of(user);
    if (c.polygons.empty()) return 1;
    c.Record(OutlineCurve::Kind::QSpline).points = {FtPointOf(control), FtPointOf(to)};
    return 0;
  }
  static int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    Collector& c = Of(user);
    if (c.polygons.empty()) return 1;
    c.Record(OutlineCurve::Kind::Cubic).points = {FtPointOf(c1), FtPointOf(c2), FtPointOf(to)};
    return 0;
  }
};

}  // namespace

std::optional<FontFile> FindFontFile(const std::string& family, const std::string& style) {
  if (!FcInit()) return std::nullopt;
  FcPattern* pattern = FcPatternCreate();
  if (pattern == nullptr) return std::nullopt;
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  if (!style.empty())
    FcPatternAddString(pattern, FC_STYLE, reinterpret_cast<const FcChar8*>(style.c_str()));
  FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (match == nullptr) return std::nullopt;
  std::optional<FontFile> out;
  FcChar8* file = nullptr;
  int index = 0;
  if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file != nullptr) {
    if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
    out = FontFile{reinterpret_cast<const char*>(file), index, {}};
    // A face has a family name per language, listed in the locale's order (IPAGothic is
    // "IPAゴシック" first under a Japanese one): the name asked for is reported where the face has it.
    FcChar8* name = nullptr;
    for (int k = 0; FcPatternGetString(match, FC_FAMILY, k, &name) == FcResultMatch; ++k) {
      if (name == nullptr) continue;
      const char* text = reinterpret_cast<const char*>(name);
      if (k == 0) out->family = text;
      if (FcStrCmpIgnoreCase(name, reinterpret_cast<const FcChar8*>(family.c_str())) == 0) {
        out->family = text;
        break;
      }
    }
  }
  FcPatternDestroy(match);
  return out;
}

std::vector<OutlinePolygon> DecomposeOutline(const FT_Outline_& outline) {
  static const FT_Outline_Funcs kFuncs = {&Collector::MoveTo, &Collector::LineTo,
                                          &Collector::ConicTo, &Collector::CubicTo, 0, 0};
  Collector c;
  if (FT_Outline_Decompose(const_cast<FT_Outline*>(&outline), &kFuncs, &c) != 0) return {};
  return std::move(c.polygons);
}

struct FreeTypeGlyphSource::Impl {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  ~Impl() {
    if (face != nullptr) FT_Done_Face(face);
    if (library != nullptr) FT_Done_FreeType(library);
  }
};

FreeTypeGlyphSource::FreeTypeGlyphSource(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
FreeTypeGlyphSource::~FreeTypeGlyphSource() = default;

std::unique_ptr<FreeTypeGlyphSource> FreeTypeGlyphSource::Open(const FontFile& file, double pixelSize,
                                                               std::string* error) {
  auto fail = [error](const std::string& why) {
    if (error != nullptr) *error = why;
    return nullptr;
  };
  auto impl = std::make_unique<Impl>();
  if (FT_Init_FreeType(&impl->library) != 0) return fail("FreeType could not start");
  if (FT_New_Face(impl->library, file.path.c_str(), file.faceIndex, &impl->face) != 0)
    return fail("not a font FreeType can read: " + file.path);
  if (!FT_IS_SCALABLE(impl->face)) return fail("not an outline font: " + file.path);
  // The em of the chosen size in 26.6 fixed point, at 72 dots per inch: one unit a pixel.
  const FT_F26Dot6 em = static_cast<FT_F26Dot6>(pixelSize * 64.0 + 0.5);
  if (FT_Set_Char_Size(impl->face, 0, em, 72, 72) != 0)
    return fail("the font cannot be scaled to that size: " + file.path);
  return std::unique_ptr<FreeTypeGlyphSource>(new FreeTypeGlyphSource(std::move(impl)));
}

std::optional<GlyphOutline> FreeTypeGlyphSource::Glyph(char32_t c) {
  FT_Face face = impl_->face;
  const FT_UInt index = FT_Get_Char_Index(face, c);
  if (index == 0) return std::nullopt;  // the font has no glyph for it
  if (FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) != 0) return std::nullopt;
  const FT_GlyphSlot slot = face->glyph;
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return std::nullopt;
  GlyphOutline g;
  g.origin = {FromF26Dot6(slot->metrics.horiBearingX), FromF26Dot6(slot->metrics.horiBearingY)};
  g.advance = {FromF26Dot6(slot->advance.x), FromF26Dot6(slot->advance.y)};
  g.polygons = DecomposeOutline(slot->outline);
  return g;
}

}  // namespace orvel
