// strokefont_generate: writes src/annotation/StrokeFontData.cpp, the glyph index and stroke data
// of the built-in stroke font. Run by hand when the glyph sources change, never at build time:
//
//   strokefont_generate --shx kst32b.shx --licence LICENSE_KST32B_v2.txt
//                       [--ttf ipag.ttf] --out src/annotation/StrokeFontData.cpp
//
// Sources, in order of precedence: the glyphs the program has always drawn byte for byte and at
// their offsets in the stroke data (、 。 １ Ａ 亜), the KST32B single-stroke font (read from its unifont SHX file), and for the codes
// KST32B lacks the centre lines of an outline font's glyphs (FreeType, thinned). Codes without a
// character, the box-drawing characters and codes no source covers get the blank glyph.
#include <iconv.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "GlyphPoints.h"
#include "OutlineSkeleton.h"
#include "ShxUnifont.h"
#include "annotation/StrokeFont.h"

using namespace orvel;
using namespace orvel::strokefont;

namespace {

// KST32B draws full-width characters on a 30 x 32 grid above the baseline with an advance of 32.
// Three glyph units per grid step, 3 units from the left and the baseline 6 units up makes its
// Ａ, １ and 亜 sit where the program's own glyphs sit (least squares over their corner points).
constexpr double kShxScale = 3.0;
constexpr double kShxLeft = 3.0;
constexpr double kShxBaseline = 6.0;

// Box-drawing characters stay blank, as the program has always shown them.
constexpr unsigned kBoxDrawingFirst = 0x849F;
constexpr unsigned kBoxDrawingLast = 0x84BE;

// Skeleton noise is smoothed away with this Douglas-Peucker tolerance (glyph units).
constexpr double kSkeletonTolerance = 1.2;

// Where CP932 maps a JIS X 0208 position to a compatibility character, the font may hold the
// glyph under the JIS mapping's code point instead; a few signs borrow a look-alike.
const std::map<char32_t, char32_t> kAlternateCodePoints = {
    {0xFF3C, 0x005C}, {0xFF5E, 0x301C}, {0x2225, 0x2016}, {0xFF0D, 0x2212},
    {0xFFE0, 0x00A2}, {0xFFE1, 0x00A3}, {0xFFE2, 0x00AC},
    {0x2211, 0x03A3},  // n-ary summation: no font has it, the capital sigma reads the same
};

struct GivenGlyph {
  unsigned code;
  std::uint32_t offset;  // where the glyph has always started in the stroke data
  std::vector<StrokePoint> points;
};

// The glyphs the program has always drawn, point for point and at their offsets.
std::vector<GivenGlyph> GivenGlyphs() {
  auto u = [](int x, int y) { return StrokePoint{x, y, true, false}; };
  auto d = [](int x, int y) { return StrokePoint{x, y, false, false}; };
  return {
      {0x8141, 2, {u(5, 24), d(24, 6)}},
      {0x8142, 6, {u(6, 12), d(6, 24), d(12, 32), d(24, 32), d(30, 24), d(30, 12), d(24, 6), d(12, 6), d(6, 12)}},
      {0x8250, 2186, {u(30, 82), d(43, 94), d(43, 13), u(31, 13), d(56, 13)}},
      {0x8260, 2462, {u(5, 17), d(43, 94), d(81, 17), u(18, 43), d(68, 43)}},
      {0x889F, 14788, {u(3, 92), d(86, 92), u(10, 39), d(10, 66), d(79, 66), d(79, 40), d(79, 39), d(10, 39),
                       u(56, 11), d(56, 92), d(32, 92), d(32, 11), d(1, 11), d(88, 11)}},
  };
}

std::optional<std::vector<std::uint8_t>> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The Unicode code point of a double-byte CP932 code, or nothing when it has no character.
std::optional<char32_t> Cp932CodePoint(iconv_t cd, unsigned code) {
  char in[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
  char out[8];
  char* ip = in;
  char* op = out;
  std::size_t il = 2, ol = sizeof out;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &ip, &il, &op, &ol) == static_cast<std::size_t>(-1) || il != 0 || ol != 4) return std::nullopt;
  const auto* b = reinterpret_cast<const unsigned char*>(out);
  return static_cast<char32_t>(b[0] | (b[1] << 8) | (b[2] << 16) | (b[3] << 24));
}

std::string Cp932TextToUtf8(const std::vector<std::uint8_t>& bytes) {
  iconv_t cd = iconv_open("UTF-8", "CP932");
  std::string out(bytes.size() * 3 + 16, '\0');
  char* ip = const_cast<char*>(reinterpret_cast<const char*>(bytes.data()));
  char* op = out.data();
  std::size_t il = bytes.size(), ol = out.size();
  while (il > 0) {
    if (iconv(cd, &ip, &il, &op, &ol) == static_cast<std::size_t>(-1)) {
      ++ip;  // an unconvertible byte is dropped from the comment, nothing else depends on it
      --il;
    }
  }
  iconv_close(cd);
  out.resize(out.size() - ol);
  return out;
}

bool IsTrailByte(unsigned t) { return (t >= 0x40 && t <= 0x7E) || (t >= 0x80 && t <= 0xFC); }

// The Shift-JIS code of index entry i (the inverse of the lookup's lowering).
unsigned CodeOfEntry(int i) {
  const unsigned lowered = kStrokeFontFirstCode + static_cast<unsigned>(i);
  return lowered <= kStrokeFontLowerAbove ? lowered : lowered + kStrokeFontLowering;
}

std::vector<GlyphPolyline> ShxGlyph(const ShxUnifont& font, unsigned shape) {
  std::vector<GlyphPolyline> lines;
  for (const auto& pl : RenderShxShape(font, shape)) {
    GlyphPolyline g;
    for (const auto& p : pl) g.push_back({kShxLeft + kShxScale * p.x, kShxBaseline + kShxScale * p.y});
    lines.push_back(std::move(g));
  }
  return lines;
}

struct Box {
  double l = 1e9, b = 1e9, r = -1e9, t = -1e9;
  void Add(const std::vector<GlyphPolyline>& lines) {
    for (const auto& pl : lines)
      for (const auto& p : pl) {
        l = std::min(l, p.x); r = std::max(r, p.x);
        b = std::min(b, p.y); t = std::max(t, p.y);
      }
  }
  bool Valid() const { return r > l && t > b; }
};

// Linear map from the outline font's em units to glyph units, fitted so that its kanji cover
// the same box as KST32B's on average.
struct EmMap {
  double sx = 96, ox = 0, sy = 96, oy = 0;
  GlyphXY operator()(const GlyphXY& p) const { return {ox + sx * p.x, oy + sy * p.y}; }
};

EmMap CalibrateEm(const ShxUnifont& shx, OutlineSkeleton& outline, iconv_t cd) {
  double n = 0;
  double kl = 0, kr = 0, kb = 0, kt = 0, el = 0, er = 0, eb = 0, et = 0;
  for (unsigned code = 0x889F; code < 0x8C00 && n < 400; ++code) {
    const auto cp = Cp932CodePoint(cd, code);
    if (!cp || !shx.shapes.count(*cp)) continue;
    Box k, e;
    k.Add(ShxGlyph(shx, *cp));
    e.Add(outline.CentreLines(*cp));
    if (!k.Valid() || !e.Valid()) continue;
    kl += k.l; kr += k.r; kb += k.b; kt += k.t;
    el += e.l; er += e.r; eb += e.b; et += e.t;
    ++n;
  }
  EmMap m;
  if (n == 0) return m;
  m.sx = (kr - kl) / (er - el);
  m.ox = (kl - m.sx * el) / n;
  m.sy = (kt - kb) / (et - eb);
  m.oy = (kb - m.sy * eb) / n;
  return m;
}

std::string HexCode(unsigned code) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%04X", code);
  return buf;
}

// Stroke bytes as a compact string literal: printable characters as they are, the rest as
// three-digit octal escapes (which can never run into a following digit).
void WriteDataLiteral(std::ostream& out, const std::vector<std::uint8_t>& data) {
  std::string line;
  for (const std::uint8_t b : data) {
    if (b >= 0x20 && b <= 0x7E && b != '"' && b != '\\' && b != '?') {
      line.push_back(static_cast<char>(b));
    } else {
      char esc[5];
      std::snprintf(esc, sizeof esc, "\\%03o", b);
      line += esc;
    }
    if (line.size() >= 110) {
      out << "    \"" << line << "\"\n";
      line.clear();
    }
  }
  if (!line.empty()) out << "    \"" << line << "\"\n";
}

}  // namespace

int main(int argc, char** argv) {
  std::string shxPath, licencePath, ttfPath, outPath;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--shx") shxPath = argv[i + 1];
    else if (a == "--licence") licencePath = argv[i + 1];
    else if (a == "--ttf") ttfPath = argv[i + 1];
    else if (a == "--out") outPath = argv[i + 1];
  }
  if (shxPath.empty() || licencePath.empty() || outPath.empty()) {
    std::cerr << "usage: strokefont_generate --shx FILE.shx --licence LICENCE.txt [--ttf FONT.ttf] --out FILE.cpp\n";
    return 2;
  }
  const auto shxBytes = ReadFile(shxPath);
  const auto licenceBytes = ReadFile(licencePath);
  if (!shxBytes || !licenceBytes) {
    std::cerr << "cannot read " << (shxBytes ? licencePath : shxPath) << "\n";
    return 1;
  }
  ShxUnifont shx;
  std::string error;
  if (!ReadShxUnifont(*shxBytes, shx, error)) {
    std::cerr << shxPath << ": " << error << "\n";
    return 1;
  }
  if (shx.encoding != 0) {
    std::cerr << shxPath << ": shape numbers are not Unicode\n";
    return 1;
  }
  OutlineSkeleton outline;
  const bool haveOutline = !ttfPath.empty() && outline.Open(ttfPath, error);
  if (!ttfPath.empty() && !haveOutline) {
    std::cerr << error << "\n";
    return 1;
  }
  iconv_t cd = iconv_open("UTF-32LE", "CP932");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    std::cerr << "iconv has no CP932\n";
    return 1;
  }
  const EmMap emMap = haveOutline ? CalibrateEm(shx, outline, cd) : EmMap{};

  std::map<unsigned, GivenGlyph> given;
  for (auto& g : GivenGlyphs()) given[g.code] = g;

  // Glyph bytes are stored once; equal glyphs share an offset. Glyph 0 is the blank glyph, at
  // offset 0; the given glyphs keep their offsets.
  std::vector<std::vector<std::uint8_t>> glyphs = {EncodeGlyph({})};
  std::map<std::vector<std::uint8_t>, std::size_t> stored{{glyphs[0], 0}};
  std::map<std::size_t, std::uint32_t> pins;
  std::vector<std::size_t> glyphOfEntry(kStrokeFontIndexSize, 0);
  int fromGiven = 0, fromShx = 0, fromOutline = 0, simplified = 0;
  std::vector<unsigned> blank, outlined;

  for (int i = 0; i < kStrokeFontIndexSize; ++i) {
    const unsigned code = CodeOfEntry(i);
    std::vector<StrokePoint> points;
    if (given.count(code)) {
      points = given[code].points;
      ++fromGiven;
    } else {
      if (!IsTrailByte(code & 0xFF) || (code >= kBoxDrawingFirst && code <= kBoxDrawingLast)) continue;
      const auto cp = Cp932CodePoint(cd, code);
      if (!cp || *cp == 0x3000) continue;  // no character, or the full-width space
      char32_t shape = *cp;
      if (!shx.shapes.count(shape) && kAlternateCodePoints.count(shape)) shape = kAlternateCodePoints.at(shape);
      if (shx.shapes.count(shape)) {
        const auto lines = ShxGlyph(shx, shape);
        points = BuildGlyphPoints(lines, 0.0);
        const auto exact = BuildGlyphPoints(lines, 0.0, 100000);
        if (exact.size() != points.size()) ++simplified;
        ++fromShx;
      } else if (haveOutline) {
        auto lines = outline.CentreLines(*cp);
        for (auto& l : lines)
          for (auto& p : l) p = emMap(p);
        points = BuildGlyphPoints(lines, kSkeletonTolerance);
        if (!points.empty()) {
          ++fromOutline;
          outlined.push_back(code);
        }
      }
      if (points.empty()) {
        blank.push_back(code);
        continue;
      }
    }
    const auto bytes = EncodeGlyph(points);
    const auto [it, added] = stored.try_emplace(bytes, glyphs.size());
    if (added) glyphs.push_back(bytes);
    glyphOfEntry[i] = it->second;
    if (given.count(code)) pins[it->second] = given[code].offset;
  }
  iconv_close(cd);
  const auto layout = LayOutGlyphs(glyphs, pins);
  if (!layout) {
    std::cerr << "the given glyphs cannot keep their offsets\n";
    return 1;
  }
  const std::vector<std::uint8_t>& data = layout->data;
  std::vector<std::uint32_t> index(kStrokeFontIndexSize, 0);
  for (int i = 0; i < kStrokeFontIndexSize; ++i) index[i] = layout->offsets[glyphOfEntry[i]];
  std::size_t glyphBytes = 0;
  for (const auto& g : glyphs) glyphBytes += g.size();
  const std::size_t fillerPoints = (data.size() - glyphBytes) / 2;

  std::ofstream out(outPath, std::ios::binary);
  if (!out) {
    std::cerr << "cannot write " << outPath << "\n";
    return 1;
  }
  out << "// The glyph index and stroke data of the built-in stroke font. GENERATED by\n"
         "// tools/strokefont/generate.cpp (strokefont_generate); do not edit by hand.\n//\n"
         "// " << kStrokeFontIndexSize << " index entries, " << stored.size() << " distinct glyphs, "
      << data.size() / 2 << " points (" << data.size() << " bytes; " << fillerPoints
      << " blank filler points keep the given glyphs at their offsets).\n"
         "// Sources: " << fromGiven << " glyphs the program has always drawn; " << fromShx
      << " glyphs from KST32B";
  if (simplified) out << " (" << simplified << " simplified to the point limit)";
  out << "; " << fromOutline << " centre lines of IPAGothic glyphs (FreeType, thinned)";
  out << ".\n//\n"
         "// Most glyphs are derived from KST32B version 2.0, a single-stroke Japanese font:\n"
         "//   COPYRIGHT (C) 2004 by Saka.N (Saka.N.06@b3.mnx.ne.jp)\n"
         "//   FREEWARE (free to copy,change...; NO RESPONSIBILITY)\n"
         "// Its licence text follows as it is distributed (LICENSE_KST32B_v2.txt, converted to UTF-8):\n//\n";
  std::istringstream licence(Cp932TextToUtf8(*licenceBytes));
  for (std::string line; std::getline(licence, line);) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    out << "//   " << line << "\n";
  }
  out << "//\n";
  if (!outlined.empty()) {
    out << "// The codes KST32B lacks were traced from the centre lines of IPAGothic (ipag.ttf, IPA Font\n"
           "// License Agreement v1.0, https://moji.or.jp/ipafont/):\n";
    for (std::size_t i = 0; i < outlined.size(); i += 16) {
      out << "//  ";
      for (std::size_t j = i; j < std::min(outlined.size(), i + 16); ++j) out << " " << HexCode(outlined[j]);
      out << "\n";
    }
  }
  if (!blank.empty()) {
    out << "// Characters no source covers, left blank:\n";
    for (std::size_t i = 0; i < blank.size(); i += 16) {
      out << "//  ";
      for (std::size_t j = i; j < std::min(blank.size(), i + 16); ++j) out << " " << HexCode(blank[j]);
      out << "\n";
    }
  }
  out << "\n#include \"annotation/StrokeFontData.h\"\n\nnamespace orvel {\n\n"
         "const std::uint32_t kStrokeFontIndex[kStrokeFontIndexSize] = {\n";
  for (int i = 0; i < kStrokeFontIndexSize; i += 12) {
    out << "   ";
    for (int j = i; j < std::min(kStrokeFontIndexSize, i + 12); ++j) out << " " << index[j] << ",";
    out << "\n";
  }
  out << "};\n\n// One extra byte: the literal's terminating NUL, not part of the data.\n"
         "const std::uint8_t kStrokeFontData[" << data.size() + 1 << "] =\n";
  WriteDataLiteral(out, data);
  out << "    ;\n\nconst std::size_t kStrokeFontDataSize = " << data.size() << ";\n\n}  // namespace orvel\n";
  std::cout << "glyphs: given " << fromGiven << ", KST32B " << fromShx << ", outline " << fromOutline
            << ", blank " << blank.size() << "; distinct " << stored.size() << ", points " << data.size() / 2
            << "\n";
  return 0;
}
