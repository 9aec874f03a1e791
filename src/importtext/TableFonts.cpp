// Installed fonts through fontconfig, TrueType name tables read with bounds checks.
#include "importtext/TableFonts.h"

#include <fontconfig/fontconfig.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "importtext/CodePages.h"
#include "importtext/FontFaces.h"
#include "importtext/ImportCaches.h"
#include "importtext/ModelText.h"

namespace orvel {

namespace {

// Turns the fonts that fontconfig reports into a lookup between font file names and font names,
// and resolves a few folder codes. A static list is filled on first use and shared by the process;
// a TzkTableFonts object copies it into two parallel vectors, and both lookups trigger that copy
// themselves, so no call order is needed. For .ttf files the name comes from the file's own name
// table, which is parsed with a length check on each read. Failures come back as an empty string
// or false rather than as exceptions from the parsing.
struct FontEntry {
  std::string name, file;
};

// Every installed font file with its name, listed once.
const std::vector<FontEntry>& InstalledFonts() {
  AwaitImportCaches();
  static const std::vector<FontEntry> fonts = [] {
    std::vector<FontEntry> list;
    FcConfig* config = ImportFontConfig();
    // The list is static, so an empty result here lasts for the rest of the process.
    if (!config) return list;
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* set = FcObjectSetBuild(FC_FILE, FC_FULLNAME, FC_FAMILY, nullptr);
    FcFontSet* fontSet = FcFontList(config, pattern, set);
    for (int i = 0; fontSet && i < fontSet->nfont; ++i) {
      FcChar8* file = nullptr;
      if (FcPatternGetString(fontSet->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
      // The string belongs to the pattern, so it is copied before the font set is destroyed below.
      const std::string path = reinterpret_cast<const char*>(file);
      FcChar8* name = nullptr;
      // Without a full name the family is used; if that is missing too, name stays null and the
      // file name stands in.
      if (FcPatternGetString(fontSet->fonts[i], FC_FULLNAME, 0, &name) != FcResultMatch)
        FcPatternGetString(fontSet->fonts[i], FC_FAMILY, 0, &name);
      FontEntry e;
      e.file = std::filesystem::path(path).filename().string();
      e.name = name ? reinterpret_cast<const char*>(name) : e.file;
      // Other extensions such as .otf keep the fontconfig name, without the " (TrueType)" suffix.
      if (SameText(std::filesystem::path(path).extension().string(), ".ttf")) {
        const std::string full = ReadTrueTypeFullName(path);
        if (!full.empty()) e.name = full + " (TrueType)";
      }
      list.push_back(std::move(e));
    }
    if (fontSet) FcFontSetDestroy(fontSet);
    FcObjectSetDestroy(set);
    FcPatternDestroy(pattern);
    return list;
  }();
  return fonts;
}

// TrueType numbers are big-endian. The casts come before the shifts because a byte of 128 or more
// shifted by 24 would not fit a signed int.
std::uint32_t Be32(const unsigned char* p) {
  return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
         p[3];
}
std::uint16_t Be16(const unsigned char* p) { return std::uint16_t((p[0] << 8) | p[1]); }

// True only when all n bytes were read. A short read leaves the stream in a failed state that
// would block later seeks, so the state is cleared first.
bool ReadAt(std::ifstream& f, std::uint64_t at, unsigned char* buf, std::size_t n) {
  f.clear();
  f.seekg(std::streamoff(at));
  f.read(reinterpret_cast<char*>(buf), std::streamsize(n));
  return f.gcount() == std::streamsize(n);
}

}  // namespace

void TzkTableFonts::Build() {
  if (built_) return;
  // Set before filling, so an empty font list is not copied again on each lookup.
  built_ = true;
  for (const FontEntry& e : InstalledFonts()) {
    Names.push_back(e.name);
    Files.push_back(e.file);
  }
}

// Compares bare file names, so a FileName with a folder finds nothing; if two folders hold the
// same file name, the first one listed wins.
std::string TzkTableFonts::GetFontName(std::string_view FileName) {
  Build();
  for (std::size_t i = 0; i < Files.size(); ++i)
    if (SameText(Files[i], FileName)) return Names[i];
  return {};
}

// The whole listed name must match: "Arial" does not find "Arial (TrueType)".
std::string TzkTableFonts::GetFontFileName(std::string_view Name) {
  Build();
  for (std::size_t i = 0; i < Names.size(); ++i)
    if (SameText(Names[i], Name)) return Files[i];
  return {};
}

// Takes the smallest position of the three words, whatever their order. "Arial Bold Italic
// (TrueType)" has them at 5, 10 and 17, so "Arial" remains.
std::string ClearStyleInFontName(std::string_view Name) {
  std::size_t cut = Name.size();
  for (std::string_view word : {" Bold", " Italic", " ("}) {
    const std::size_t at = Name.find(word);
    if (at != std::string_view::npos && at < cut) cut = at;
  }
  return std::string(Name.substr(0, cut));
}

std::string ReadTrueTypeFullName(const std::string& Path) {
  std::ifstream f(Path, std::ios::binary);
  if (!f) return {};
  unsigned char head[12];
  if (!ReadAt(f, 0, head, 12)) return {};
  // Only version 1.0 passes; files starting with "OTTO" or "ttcf" are turned away here.
  if (Be16(head) != 1 || Be16(head + 2) != 0) return {};
  const int tables = Be16(head + 4);
  std::uint32_t nameOffset = 0;
  bool found = false;
  for (int i = 0; i < tables; ++i) {
    unsigned char rec[16];
    // Table records of 16 bytes follow the 12-byte header, so record 3 starts at 60. Each holds
    // its tag at 0 and the table's file offset at 8.
    if (!ReadAt(f, 12 + 16ull * i, rec, 16)) return {};
    if (SameText(std::string_view(reinterpret_cast<char*>(rec), 4), "name")) {
      nameOffset = Be32(rec + 8);
      found = true;
      break;
    }
  }
  if (!found) return {};
  unsigned char nh[6];
  if (!ReadAt(f, nameOffset, nh, 6) || Be16(nh) != 0) return {};
  const int count = Be16(nh + 2);
  const std::uint32_t storage = Be16(nh + 4);
  struct Rec {
    int platform, encoding, language, length, offset;
  };
  bool have = false;
  Rec chosen{};
  for (int i = 0; i < count; ++i) {
    unsigned char r[12];
    if (!ReadAt(f, nameOffset + 6 + 12ull * i, r, 12)) return {};
    const Rec rec{Be16(r), Be16(r + 2), Be16(r + 4), Be16(r + 8), Be16(r + 10)};
    // Name ID 4 is the full font name; empty strings are passed over.
    if (Be16(r + 6) != 4 || rec.length == 0) continue;
    // The first usable record is kept until a preferred language turns up: with languages 0x407,
    // 0x409, 0x40C the second is chosen.
    if (!have || (rec.language == 0x409 && chosen.language != 0x409) ||
        (rec.language == 0 && chosen.language != 0)) {
      chosen = rec;
      have = true;
    }
  }
  if (!have) return {};
  std::string bytes(std::size_t(chosen.length), '\0');
  // The sum is made in 64 bits so large offsets cannot wrap; a string running past the end of the
  // file fails the read.
  if (!ReadAt(f, std::uint64_t(nameOffset) + storage + std::uint32_t(chosen.offset),
              reinterpret_cast<unsigned char*>(bytes.data()), bytes.size()))
    return {};
  // These strings are big-endian UTF-16: bytes 00 41 give "A". An odd last byte is dropped.
  if ((chosen.platform == 0 || chosen.platform == 3) &&
      (chosen.encoding == 0 || chosen.encoding == 1)) {
    std::u16string wide;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
      wide.push_back(char16_t((static_cast<unsigned char>(bytes[i]) << 8) |
                              static_cast<unsigned char>(bytes[i + 1])));
    return WideToAnsi(wide);
  }
  if ((chosen.platform == 1 || chosen.platform == 2) && chosen.encoding == 0) return bytes;
  return {};
}

// Path is written only on success, so a caller's earlier value survives a false return.
bool GetSpecialFolderPath(int Folder, std::string& Path) {
  const char* home = std::getenv("HOME");
  const std::string h = home ? home : "";
  auto xdg = [&](const char* var, const char* fallback) {
    const char* v = std::getenv(var);
    // A variable that is set but empty counts as unset.
    return (v && *v) ? std::string(v) : h + fallback;
  };
  std::string p;
  switch (Folder) {
    case 0: case 16: p = h + "/Desktop"; break;
    case 5: p = h; break;
    case 20: {
      p = xdg("XDG_DATA_HOME", "/.local/share") + "/fonts";
      if (!DirectoryExists(p)) p = "/usr/share/fonts";
      break;
    }
    case 21: p = h + "/Templates"; break;
    case 26: p = xdg("XDG_CONFIG_HOME", "/.config"); break;
    case 32: p = xdg("XDG_CACHE_HOME", "/.cache"); break;
    default: return false;
  }
  if (p.empty() || !DirectoryExists(p)) return false;
  if (p.back() != '/') p += '/';
  Path = p;
  return true;
}

bool DirectoryExists(const std::string& Path) {
  std::error_code ec;
  // The error_code overload keeps an unreadable path from throwing; it counts as absent.
  return !Path.empty() && std::filesystem::is_directory(Path, ec);
}

// Matches case-sensitively against the first family name of each font and stops at the first
// scalable hit. A font without the scalable property counts as not scalable.
bool IsSystemNotRasterFont(std::string_view Name) {
  FcConfig* config = ImportFontConfig();
  if (!config) return false;
  FcPattern* pattern = FcPatternCreate();
  FcObjectSet* set = FcObjectSetBuild(FC_FAMILY, FC_SCALABLE, nullptr);
  FcFontSet* fontSet = FcFontList(config, pattern, set);
  bool result = false;
  for (int i = 0; fontSet && i < fontSet->nfont && !result; ++i) {
    FcChar8* family = nullptr;
    FcBool scalable = FcFalse;
    if (FcPatternGetString(fontSet->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch) continue;
    FcPatternGetBool(fontSet->fonts[i], FC_SCALABLE, 0, &scalable);
    if (std::string_view(reinterpret_cast<const char*>(family)).find(Name) !=
            std::string_view::npos &&
        scalable)
      result = true;
  }
  if (fontSet) FcFontSetDestroy(fontSet);
  FcObjectSetDestroy(set);
  FcPatternDestroy(pattern);
  return result;
}

}  // namespace orvel
