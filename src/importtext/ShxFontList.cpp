// SHX font recognition, index reading and the per-drawing font list. Every count and offset
// read from a font file is checked against the file's size.
#include "importtext/ShxFontList.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>

#include "importtext/ModelText.h"
#include "importtext/TableFonts.h"
#include "platform/FileBytes.h"

namespace orvel {

namespace {

constexpr std::size_t kMaxShxFileBytes = 64u << 20;
constexpr std::size_t kMaxNameChars = 129;

// Reads low byte first and gives 0 when either byte lies past the end, so the parsers can read
// header fields without checking the length; a count cut off by the end of the file becomes 0.
std::uint16_t U16(std::span<const std::uint8_t> b, std::size_t at) {
  return at + 2 <= b.size() ? std::uint16_t(b[at] | (b[at + 1] << 8)) : 0;
}
std::uint32_t U32(std::span<const std::uint8_t> b, std::size_t at) {
  return at + 4 <= b.size() ? std::uint32_t(U16(b, at)) | (std::uint32_t(U16(b, at + 2)) << 16)
                            : 0;
}
bool StartsWith(std::span<const std::uint8_t> b, std::string_view sig) {
  return b.size() >= sig.size() && std::memcmp(b.data(), sig.data(), sig.size()) == 0;
}

// The name of a definition: the bytes before its NUL (at most 129); the position after it.
std::string DefinitionName(std::span<const std::uint8_t> def, std::size_t& after) {
  std::size_t n = 0;
  while (n < def.size() && n < kMaxNameChars && def[n] != 0) ++n;
  // Without a NUL within the limit, this still steps one byte on, possibly past the definition;
  // ByteAt then gives 0 for the fields that follow.
  after = n + 1;
  return std::string(reinterpret_cast<const char*>(def.data()), n);
}

std::uint8_t ByteAt(std::span<const std::uint8_t> b, std::size_t at) {
  return at < b.size() ? b[at] : 0;
}


}  // namespace

// A failed read returns before anything is changed. The shape offsets kept by Parse are positions
// in the file, which is what lets a later read fetch single shapes.
bool TzkSHXFont::Load() {
  FileReadResult r = ReadFileBytes(Name, kMaxShxFileBytes);
  if (r.status != FileReadResult::Status::Ok) return false;
  // Only the index stays; shapes are read from the file when first drawn.
  source_.clear();
  return Parse({reinterpret_cast<const std::uint8_t*>(r.bytes.data()), r.bytes.size()});
}

bool TzkSHXFont::LoadFromBytes(std::span<const std::uint8_t> Bytes) {
  // The font keeps its own copy because the offsets in Shapes refer to these bytes, and the
  // caller's span need not outlive the call.
  source_.assign(Bytes.begin(), Bytes.end());
  return Parse(source_);
}

// The signature alone picks the layout and decides success: the parsers report nothing back, so a
// file that ends right after its signature still counts as loaded. An unknown signature leaves
// Kind and Loaded as they were.
bool TzkSHXFont::Parse(std::span<const std::uint8_t> Bytes) {
  if (StartsWith(Bytes, "AutoCAD-86 shapes 1.1") || StartsWith(Bytes, "AutoCAD-86 shapes 1.0")) {
    Kind = tkNormSHX;
    ParseNormSHX(Bytes);
  } else if (StartsWith(Bytes, "AutoCAD-86 bigfont 1.0")) {
    Kind = tkBigSHX;
    ParseBigSHX(Bytes);
  } else if (StartsWith(Bytes, "AutoCAD-86 unifont 1.0")) {
    Kind = tkUnicodeSHX;
    ParseUnicodeSHX(Bytes);
  } else {
    return false;
  }
  Loaded = true;
  return true;
}

void TzkSHXFont::PrepareShapes(int Count, bool UseTable) {
  Shapes.assign(std::size_t(Count), TzkSHXRecord{});
  // Codes that get no entry later must read as kNoShape, otherwise FindSymbol would return some
  // unrelated shape.
  if (UseTable) CodeTable.fill(kNoShape);
}

void TzkSHXFont::ParseNormSHX(std::span<const std::uint8_t> b) {
  int n = U16(b, 28);
  // An index longer than the file is cut to the entries present.
  const int fits = b.size() > 30 ? int((b.size() - 30) / 4) : 0;
  n = std::min(n, fits);
  NumChars = std::uint16_t(n);
  PrepareShapes(n, true);
  // This format stores no offsets: definitions follow the index back to back, so each offset is
  // the sum of the sizes before it. With 3 entries the first definition is at 42; sizes 10 and 20
  // put the next two at 52 and 72.
  std::uint32_t offset = 30 + 4u * std::uint32_t(n);
  for (int k = 0; k < n; ++k) {
    TzkSHXRecord& r = Shapes[std::size_t(k)];
    r.Code = U16(b, 30 + 4 * std::size_t(k));
    r.Size = U16(b, 32 + 4 * std::size_t(k));
    // The table holds positions in Shapes as single bytes, with kNoShape reserved. Shapes
    // therefore stays in file order here, unlike in the other two formats, and must be searched
    // through the table. Of entries with the same code, the last one wins.
    if (r.Code >= 1 && r.Code <= 255 && k < kNoShape) CodeTable[r.Code] = std::uint8_t(k);
    r.Offset = offset;
    offset += r.Size;
  }
  // The entry with code 0 describes the font instead of drawing a shape. Only the first is used,
  // and its size is clipped to the bytes present.
  for (TzkSHXRecord& r : Shapes) {
    if (r.Code != 0) continue;
    if (r.Offset >= b.size()) break;
    const auto def = b.subspan(r.Offset, std::min<std::size_t>(r.Size, b.size() - r.Offset));
    std::size_t after = 0;
    r.Name = DefinitionName(def, after);
    Above = ByteAt(def, after);
    Below = ByteAt(def, after + 1);
    Modes = ByteAt(def, after + 2);
    break;
  }
}

void TzkSHXFont::ParseBigSHX(std::span<const std::uint8_t> b) {
  Extended = false;
  const int ranges = U16(b, 29);
  std::size_t pos = 31;
  EscapeRanges.clear();
  // Ranges beyond kMaxEscapeRanges are not stored but still stepped over, since pos has to end up
  // at the start of the index.
  for (int i = 0; i < ranges && pos + 4 <= b.size(); ++i, pos += 4)
    if (i < kMaxEscapeRanges) EscapeRanges.emplace_back(U16(b, pos), U16(b, pos + 2));
  Shapes.clear();
  // The index length is not taken from a count but from the first entry's offset. With one range
  // the index starts at 35; a first offset of 59 then means (59 - 35) / 8 = 3 entries.
  std::uint32_t firstOffset = 0;
  bool first = true;
  // The index ends where the first definition begins (and always at the end of the file).
  while (pos + 8 <= b.size() && (first || pos < firstOffset)) {
    TzkSHXRecord r;
    r.Code = U16(b, pos);
    r.Size = U16(b, pos + 2);
    r.Offset = U32(b, pos + 4);
    pos += 8;
    if (first) {
      firstOffset = r.Offset;
      first = false;
      if (r.Offset < b.size()) {
        const auto def = b.subspan(r.Offset, std::min<std::size_t>(r.Size, b.size() - r.Offset));
        std::size_t after = 0;
        r.Name = DefinitionName(def, after);
        // The size tells the two descriptions apart: name, NUL and five more bytes is the extended
        // one. A 4-character name with size 10 has its height at byte 5, modes at 7 and width at
        // 8.
        if (r.Size == r.Name.size() + 6) {
          Extended = true;
          ExtHeight = ByteAt(def, after);
          Modes = ByteAt(def, after + 2);
          ExtWidth = ByteAt(def, after + 3);
        } else {
          Above = ByteAt(def, after);
          Below = ByteAt(def, after + 1);
          Modes = ByteAt(def, after + 2);
        }
      }
    } else if (r.Code == 0) {
      continue;  // an empty slot
    }
    Shapes.push_back(std::move(r));
  }
  NumChars = std::uint16_t(std::min<std::size_t>(Shapes.size(), 0xFFFF));
  // FindSymbol's binary search needs ascending codes.
  std::stable_sort(Shapes.begin(), Shapes.end(),
                   [](const TzkSHXRecord& a, const TzkSHXRecord& c) { return a.Code < c.Code; });
}

// There is no separate index here: each code and size stand directly before their definition, so
// the records are found by walking from one to the next.
void TzkSHXFont::ParseUnicodeSHX(std::span<const std::uint8_t> b) {
  const int n = U16(b, 25);
  Shapes.clear();
  TzkSHXRecord info;
  info.Code = U16(b, 27);
  info.Size = U16(b, 29);
  info.Offset = 31;
  if (b.size() > 31) {
    const auto def = b.subspan(31, std::min<std::size_t>(info.Size, b.size() - 31));
    std::size_t after = 0;
    info.Name = DefinitionName(def, after);
    Above = ByteAt(def, after);
    Below = ByteAt(def, after + 1);
    Modes = ByteAt(def, after + 2);
  }
  Shapes.push_back(std::move(info));
  std::size_t pos = 31 + std::size_t(U16(b, 29));
  // Counting starts at 1 because the description record is one of the n. If its size is 20, the
  // next header is at 51 and that definition at 55; a size of 12 there leads to the header at 67.
  for (int k = 1; k < n && pos + 4 <= b.size(); ++k) {
    TzkSHXRecord r;
    r.Code = U16(b, pos);
    r.Size = U16(b, pos + 2);
    r.Offset = std::uint32_t(pos + 4);
    pos += 4 + r.Size;
    Shapes.push_back(std::move(r));
  }
  NumChars = std::uint16_t(Shapes.size());
  std::stable_sort(Shapes.begin(), Shapes.end(),
                   [](const TzkSHXRecord& a, const TzkSHXRecord& c) { return a.Code < c.Code; });
}

// Returns a position in Shapes, or -1. Code 0 is refused because it marks the font's description.
// UseTable must be true for tkNormSHX, whose parser alone fills the table, and false for the
// sorted formats.
int TzkSHXFont::FindSymbol(std::uint16_t Code, bool UseTable) const {
  if (Code == 0) return -1;
  if (UseTable) {
    if (Code > 255) return -1;
    const std::uint8_t k = CodeTable[Code];
    return k == kNoShape || k >= Shapes.size() ? -1 : k;
  }
  int lo = 0, hi = int(Shapes.size()) - 1;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    if (Shapes[std::size_t(mid)].Code == Code) return mid;
    if (Shapes[std::size_t(mid)].Code < Code) lo = mid + 1;
    else hi = mid - 1;
  }
  return -1;
}

bool TzkSHXFont::BigFontInRange(std::uint8_t B) const {
  // Only the low bytes of the bounds count, both ends included: the pair 0x0081, 0x009F accepts
  // 0x81 to 0x9F.
  for (const auto& r : EscapeRanges)
    if ((r.first & 0xFF) <= B && B <= (r.second & 0xFF)) return true;
  return false;
}

TzkSHXFontList::TzkSHXFontList(std::string_view Path, std::string_view DefaultFontName) {
  std::size_t from = 0;
  while (from <= Path.size()) {
    std::size_t semi = Path.find(';', from);
    if (semi == std::string_view::npos) semi = Path.size();
    std::string part(Path.substr(from, semi - from));
    while (!part.empty() && std::isspace(static_cast<unsigned char>(part.back()))) part.pop_back();
    std::size_t b = 0;
    while (b < part.size() && std::isspace(static_cast<unsigned char>(part[b]))) ++b;
    part = part.substr(b);
    if (!part.empty() && DirectoryExists(part)) {
      // The slash is added before looking for duplicates, so "/fonts;/fonts/" gives one folder.
      // The order of the path is kept, as the first folder holding a file wins.
      if (part.back() != '/') part += '/';
      if (std::find(SearchPath.begin(), SearchPath.end(), part) == SearchPath.end())
        SearchPath.push_back(part);
    }
    from = semi + 1;
  }
  DefaultFont = UpperCase(DefaultFontName);
  // Needs the finished SearchPath. The name is searched as given, without the ".SHX" that AddStyle
  // appends.
  DefaultFontPath = FindInSearchPath(DefaultFontName);
}

std::string TzkSHXFontList::FindInSearchPath(std::string_view FileName) const {
  if (FileName.empty()) return {};
  for (const std::string& folder : SearchPath) {
    std::string p = FindRegularFileNoCase(folder, std::string(FileName));
    if (!p.empty()) return p;
  }
  return {};
}

namespace {
// A list's entry by its upper-case name: those are equal exactly where SameText finds the
// names equal.
constexpr auto kUpperName = [](const auto& Entry) { return UpperCase(Entry.first); };
}  // namespace

int TzkSHXFontList::FindFont(std::string_view Name) {
  return fontIndex_.Find(Fonts, UpperCase(Name), kUpperName);
}

int TzkSHXFontList::FindStyle(std::string_view Name) {
  return styleIndex_.Find(Styles, UpperCase(Name), kUpperName);
}

// Fonts are shared by Key, not by path: "txt" and "TXT" are one entry, "txt" and "txt.shx" are
// two. For a known Key the new Path is ignored and nothing is read again.
int TzkSHXFontList::RegisterFont(std::string_view Key, const std::string& Path) {
  if (const int found = FindFont(Key); found >= 0) return found;
  auto font = std::make_unique<TzkSHXFont>(Path);
  font->Load();  // a font that does not load stays registered, not loaded
  Fonts.emplace_back(std::string(Key), std::move(font));
  return int(Fonts.size()) - 1;
}

void TzkSHXFontList::AddStyle(std::string_view StyleName, std::string_view FontFile,
                              std::string_view BigFontFile, bool Vertical, bool UpsideDown,
                              bool Backward, double ObliqueAngle, double WidthFactor) {
  auto style = std::make_unique<TzkTextStyle>();
  style->Name = UpperCase(StyleName);
  style->Vertical = Vertical;
  style->UpsideDown = UpsideDown;
  style->Backward = Backward;
  style->ObliqueAngle = ObliqueAngle;
  style->WidthFactor = WidthFactor;
  auto fileWithExtension = [](std::string_view f) {
    std::string s(f);
    // "txt" becomes "txt.SHX", while "txt.shx" stays as it is. This affects the search only; the
    // font is registered under the name the style gave.
    if (std::filesystem::path(s).extension().empty()) s += ".SHX";
    return s;
  };
  std::string path = FindInSearchPath(fileWithExtension(FontFile));
  // A font that is not found is replaced by the default one, yet keeps its own entry. The path
  // stays empty if the default was not found either.
  style->FontPath = path.empty() ? DefaultFontPath : path;
  style->FontIndex = RegisterFont(FontFile, style->FontPath);
  if (!BigFontFile.empty()) {
    path = FindInSearchPath(fileWithExtension(BigFontFile));
    style->BigFontPath = path.empty() ? DefaultFontPath : path;
    style->BigFontIndex = RegisterFont(BigFontFile, style->BigFontPath);
  }
  Styles.emplace_back(std::string(StyleName), std::move(style));
}

}  // namespace orvel
