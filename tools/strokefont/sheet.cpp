// sheet: renders glyphs of the built-in stroke font to a PNG so anyone can look at the font,
// and with --stats reports how much of the everyday character set has a glyph.
//
//   sheet [--out sheet.png] [--cell PIXELS] [--columns N] [--all | --codes 889F-8940,8260,...] [--stats]
//
// Without --all or --codes the sheet shows the acceptance set: ASCII (drawn, as text is, with
// the full-width glyphs), the dimension symbols, Greek, hiragana, katakana and the first 200
// level-1 kanji. Rendering uses Qt's QImage and QPainter (offscreen, no display needed).
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPen>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "annotation/StrokeFont.h"

using namespace orvel;

namespace {

// main may change this before it calls Render, and it has to stay at least 1 because Render
// divides by it.
int kColumns = 32;  // glyphs per row, --columns

// Walks the inclusive span and keeps only codes whose low byte can be a Shift-JIS second byte, so
// 0x7F and anything outside 0x40 to 0xFC drop out. Range(0x889F, 0x8940) gives 94 codes up to
// 0x88FC, then 0x8940, 95 in all. The high byte is not checked, and a reversed span gives an empty
// list.
std::vector<unsigned> Range(unsigned first, unsigned last) {
  std::vector<unsigned> codes;
  for (unsigned c = first; c <= last; ++c) {
    const unsigned t = c & 0xFF;
    if ((t >= 0x40 && t <= 0x7E) || (t >= 0x80 && t <= 0xFC)) codes.push_back(c);
  }
  return codes;
}

std::vector<unsigned> Level1Kanji() { return Range(0x889F, 0x9872); }
std::vector<unsigned> Hiragana() { return Range(0x829F, 0x82F1); }
std::vector<unsigned> Katakana() { return Range(0x8340, 0x8396); }
// Capitals and small letters are 24 codes each with a gap between them, so one span would pull in
// codes that are not Greek.
std::vector<unsigned> Greek() {
  auto codes = Range(0x839F, 0x83B6);  // capitals
  const auto small = Range(0x83BF, 0x83D6);
  codes.insert(codes.end(), small.begin(), small.end());
  return codes;
}
std::vector<unsigned> Ascii() {
  std::vector<unsigned> codes;
  for (unsigned char b = 0x21; b <= 0x7E; ++b) codes.push_back(ToFullWidthChar(b));
  return codes;
}

// φ ° ± Ｒ Ｃ × ～ and the other signs dimensions are written with (′ ″ ∠ ⌒ ⊥ √ △).
const std::vector<unsigned> kDimensionSymbols = {0x83D3, 0x818B, 0x817D, 0x8271, 0x8262, 0x817E,
                                                 0x8160, 0x818C, 0x818D, 0x81DA, 0x81DC, 0x81DB,
                                                 0x81E3, 0x81A2};

void Append(std::vector<unsigned>& to, const std::vector<unsigned>& from) {
  to.insert(to.end(), from.begin(), from.end());
}

// Items are hexadecimal, each a single code or an inclusive span: "889F-8940,8260" gives 95 + 1 =
// 96 codes. Text that is not hexadecimal parses as 0, which Range drops, so such an item adds
// nothing.
std::vector<unsigned> ParseCodes(const std::string& list) {
  std::vector<unsigned> codes;
  std::size_t pos = 0;
  while (pos < list.size()) {
    std::size_t end = list.find(',', pos);
    if (end == std::string::npos) end = list.size();
    const std::string item = list.substr(pos, end - pos);
    const std::size_t dash = item.find('-');
    const unsigned a = static_cast<unsigned>(std::strtoul(item.substr(0, dash).c_str(), nullptr, 16));
    const unsigned b = dash == std::string::npos
                           ? a
                           : static_cast<unsigned>(std::strtoul(item.substr(dash + 1).c_str(), nullptr, 16));
    Append(codes, Range(a, b));
    pos = end + 1;
  }
  return codes;
}

// High byte first, the order two-byte characters have in Shift-JIS text: 0x8260 becomes the bytes
// 82 60.
std::string CodeBytes(unsigned code) {
  return std::string{static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
}

// A glyph that exists but is blank counts as missing.
bool HasGlyph(unsigned code) {
  const auto g = StrokeFont::BuiltIn().Glyph(code);
  return g && !g->IsBlank();
}

// The first total runs over five sets together: 2965 + 83 + 86 + 94 + 48 = 3276 codes. The second
// ignores those sets and probes the whole two-byte code space.
void PrintStats() {
  int have = 0, all = 0;
  for (const auto& set : {Level1Kanji(), Hiragana(), Katakana(), Ascii(), Greek()}) {
    for (const unsigned c : set) {
      ++all;
      if (HasGlyph(c)) ++have;
    }
  }
  std::printf("coverage level1 %d/%d\n", have, all);
  int tableHave = 0;
  for (unsigned lead = 0x81; lead <= 0xEA; ++lead) {
    // Bytes 0xA1 to 0xDF are single-byte half-width katakana in Shift-JIS, so they never start a
    // two-byte code.
    if (lead > 0x9F && lead < 0xE0) continue;
    for (unsigned t = 0x40; t <= 0xFC; ++t) {
      if (t != 0x7F && HasGlyph(lead << 8 | t)) ++tableHave;
    }
  }
  std::printf("glyphs in table %d\n", tableHave);
}

bool Render(const std::vector<unsigned>& codes, int cell, const std::string& path) {
  // Rounds up so a partly filled last row still gets space: 200 codes in 32 columns need 231 / 32
  // = 7 rows. With no codes there are 0 rows, the image is null and save returns false.
  const int rows = static_cast<int>((codes.size() + kColumns - 1) / kColumns);
  const int margin = cell / 8;
  QImage image(kColumns * cell, rows * cell, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(225, 225, 235), 1));
  for (int r = 0; r <= rows; ++r) p.drawLine(0, r * cell, kColumns * cell, r * cell);
  for (int c = 0; c <= kColumns; ++c) p.drawLine(c * cell, 0, c * cell, rows * cell);
  // The stroke width grows with the cell, about 1.33 at 48 pixels, and stays at 1 for cells of 36
  // or less.
  p.setPen(QPen(Qt::black, std::max(1.0, cell / 36.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  StrokeTextStyle style;
  style.height = cell - 2 * margin;
  for (std::size_t i = 0; i < codes.size(); ++i) {
    const int col = static_cast<int>(i % kColumns);
    const int row = static_cast<int>(i / kColumns);
    // Drawing coordinates have y up; the image has y down.
    const double x0 = col * cell + margin;
    // The baseline sits one margin above the cell's bottom edge. With a 48 pixel cell the margin
    // is 6, so row 0 has its baseline at 42 and a point 36 units up lands at 6.
    const double base = (row + 1) * cell - margin;
    // Each code is laid out as its own one-character text at the origin, then shifted into its
    // cell.
    for (const auto& s : StrokeTextSegments(StrokeFont::BuiltIn(), CodeBytes(codes[i]), 0, 0, style)) {
      p.drawLine(QPointF(x0 + s.x1, base - s.y1), QPointF(x0 + s.x2, base - s.y2));
    }
  }
  // Painting has to be finished before the image is saved.
  p.end();
  return image.save(QString::fromStdString(path), "PNG");
}

}  // namespace

int main(int argc, char** argv) {
  // This must come before QGuiApplication is constructed, since that is when Qt picks its platform
  // plugin. A value already set by the user is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  std::string out = "sheet.png";
  int cell = 48;
  bool stats = false, all = false;
  std::string codeList;
  // An option that lacks its value falls through to the usage message. Numbers go through atoi,
  // which gives 0 for plain text, so the lower limits of 8 and 1 also catch that; a cell of 8
  // still leaves a margin of 1.
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--stats") stats = true;
    else if (a == "--all") all = true;
    else if (a == "--out" && i + 1 < argc) out = argv[++i];
    else if (a == "--cell" && i + 1 < argc) cell = std::max(8, std::atoi(argv[++i]));
    else if (a == "--codes" && i + 1 < argc) codeList = argv[++i];
    else if (a == "--columns" && i + 1 < argc) kColumns = std::max(1, std::atoi(argv[++i]));
    else {
      std::cerr << "usage: sheet [--out sheet.png] [--cell PIXELS] [--columns N] [--all | --codes 889F-8940,...] [--stats]\n";
      return 2;
    }
  }
  if (stats) PrintStats();
  std::vector<unsigned> codes;
  // --all takes precedence when --codes is given too.
  if (all) {
    // Two spans, because lead bytes 0xA0 to 0xDF between them do not start two-byte characters.
    Append(codes, Range(0x8140, 0x9FFC));
    Append(codes, Range(0xE040, 0xEA9E));
  } else if (!codeList.empty()) {
    codes = ParseCodes(codeList);
  } else {
    Append(codes, Ascii());
    Append(codes, kDimensionSymbols);
    Append(codes, Greek());
    Append(codes, Hiragana());
    Append(codes, Katakana());
    const auto kanji = Level1Kanji();
    // Level1Kanji yields 2965 codes, so taking 200 stays within the list.
    codes.insert(codes.end(), kanji.begin(), kanji.begin() + 200);
  }
  // --stats on its own prints the figures and writes no image; adding --all, --codes or a
  // different output name renders the sheet as well.
  if (stats && codeList.empty() && !all && out == "sheet.png") return 0;
  if (!Render(codes, cell, out)) {
    std::cerr << "cannot write " << out << "\n";
    return 1;
  }
  std::cout << "wrote " << out << " (" << codes.size() << " glyphs)\n";
  return 0;
}
