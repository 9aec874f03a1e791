// Face lookup through fontconfig, faces opened with FreeType and cached by name and style.
#include "importtext/FontFaces.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <map>
#include <string>
#include <tuple>

#include "importtext/ImportCaches.h"

namespace orvel {

namespace {

// FreeType, fontconfig and the opened faces, released when the program ends. The
// configuration is fontconfig's current one, the one the desktop toolkit loads as the program
// starts: a configuration of our own would read the same files again at the first import.
// A face is opened once per font file: every name fontconfig gives the same file (each missing
// name gets the same substitute) shares it, so a drawing naming thousands of missing faces
// costs one face, not one each.
struct FontState {
  FT_Library library = nullptr;
  FcConfig* config = nullptr;
  std::map<std::tuple<std::string, bool, bool>, FT_Face> faces;   // by name and style
  std::map<std::pair<std::string, int>, FT_Face> opened;          // by file and index
  FontState() {
    if (FT_Init_FreeType(&library) != 0) library = nullptr;
    if (FcInit()) config = FcConfigGetCurrent();
  }
  ~FontState() {
    for (auto& [key, face] : opened)
      if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

FontState& State() {
  AwaitImportCaches();
  static FontState state;
  return state;
}

std::string MatchFile(std::string_view name, bool bold, bool italic, int& index) {
  FcPattern* pattern = FcPatternCreate();
  const std::string family(name);
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfig* config = State().config;
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = config ? FcFontMatch(config, pattern, &result) : nullptr;
  std::string file;
  index = 0;
  if (match) {
    FcChar8* f = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &f) == FcResultMatch)
      file = reinterpret_cast<const char*>(f);
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return file;
}

}  // namespace

FcConfig* ImportFontConfig() { return State().config; }

FT_FaceRec_* FindFontFace(std::string_view Name, bool Bold, bool Italic) {
  auto& cache = State().faces;
  const auto key = std::make_tuple(std::string(Name), Bold, Italic);
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  int index = 0;
  const std::string file = MatchFile(Name, Bold, Italic, index);
  auto [at, added] = State().opened.try_emplace({file, index}, nullptr);
  FT_Face& face = at->second;
  FT_Library library = State().library;
  if (added && !file.empty() && library) {
    if (FT_New_Face(library, file.c_str(), index, &face) != 0) face = nullptr;
    if (face && !FT_IS_SCALABLE(face)) {
      FT_Done_Face(face);
      face = nullptr;
    }
  }
  cache.emplace(key, face);
  return face;
}

FontFaceMetrics GetFaceMetrics(FT_FaceRec_* Face) {
  FontFaceMetrics m;
  if (!Face) return m;
  m.UnitsPerEm = Face->units_per_EM;
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(Face, FT_SFNT_OS2));
  if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
    m.WinAscent = os2->usWinAscent;
    m.WinDescent = os2->usWinDescent;
    m.AvgCharWidth = os2->xAvgCharWidth;
    for (int i = 0; i < 10; ++i) m.Panose[i] = os2->panose[i];
  } else {
    m.WinAscent = Face->ascender;
    m.WinDescent = -Face->descender;
  }
  if (m.WinAscent + m.WinDescent <= 0) {
    m.WinAscent = m.UnitsPerEm;
    m.WinDescent = 0;
  }
  if (m.AvgCharWidth <= 0) m.AvgCharWidth = m.UnitsPerEm / 2;
  return m;
}

}  // namespace orvel
