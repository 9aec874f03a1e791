// Glyph lookup, Shift-JIS reading and fixed-pitch stroking of the built-in stroke font.
#include "annotation/StrokeFont.h"

#include <cmath>

#include "annotation/StrokeFontData.h"

namespace orvel {

namespace {

// Full-width forms of 0x20..0x7E (the signs follow the JIS X 0208 choices the program makes:
// " ’’, ' ’, - −, \ ￥, ` ‘, ~ ￣, | ｜).
constexpr unsigned short kFullWidthAscii[0x7F - 0x20] = {
    0x8140, 0x8149, 0x8168, 0x8194, 0x8190, 0x8193, 0x8195, 0x8166,
    0x8169, 0x816A, 0x8196, 0x817B, 0x8143, 0x817C, 0x8144, 0x815E,
    0x824F, 0x8250, 0x8251, 0x8252, 0x8253, 0x8254, 0x8255, 0x8256,
    0x8257, 0x8258, 0x8146, 0x8147, 0x8183, 0x8181, 0x8184, 0x8148,
    0x8197, 0x8260, 0x8261, 0x8262, 0x8263, 0x8264, 0x8265, 0x8266,
    0x8267, 0x8268, 0x8269, 0x826A, 0x826B, 0x826C, 0x826D, 0x826E,
    0x826F, 0x8270, 0x8271, 0x8272, 0x8273, 0x8274, 0x8275, 0x8276,
    0x8277, 0x8278, 0x8279, 0x816D, 0x818F, 0x816E, 0x814F, 0x8151,
    0x8165, 0x8281, 0x8282, 0x8283, 0x8284, 0x8285, 0x8286, 0x8287,
    0x8288, 0x8289, 0x828A, 0x828B, 0x828C, 0x828D, 0x828E, 0x828F,
    0x8290, 0x8291, 0x8292, 0x8293, 0x8294, 0x8295, 0x8296, 0x8297,
    0x8298, 0x8299, 0x829A, 0x816F, 0x8162, 0x8170, 0x8150,
};

// Full-width forms of the half-width katakana and signs 0xA1..0xDF.
constexpr unsigned short kFullWidthKana[0xE0 - 0xA1] = {
    0x8142, 0x8175, 0x8176, 0x8141, 0x8145, 0x8392, 0x8340, 0x8342,
    0x8344, 0x8346, 0x8348, 0x8383, 0x8385, 0x8387, 0x8362, 0x815B,
    0x8341, 0x8343, 0x8345, 0x8347, 0x8349, 0x834A, 0x834C, 0x834E,
    0x8350, 0x8352, 0x8354, 0x8356, 0x8358, 0x835A, 0x835C, 0x835E,
    0x8360, 0x8363, 0x8365, 0x8367, 0x8369, 0x836A, 0x836B, 0x836C,
    0x836D, 0x836E, 0x8371, 0x8374, 0x8377, 0x837A, 0x837D, 0x837E,
    0x8380, 0x8381, 0x8382, 0x8384, 0x8386, 0x8388, 0x8389, 0x838A,
    0x838B, 0x838C, 0x838D, 0x838F, 0x8393, 0x814A, 0x814B,
};

constexpr unsigned kFullWidthSpace = 0x8140;


}  // namespace

bool StrokeGlyph::IsBlank() const {
  for (int i = 0; i < PointCount(); ++i) {
    if (!Point(i).penUp) return false;
  }
  return true;
}

const StrokeFont& StrokeFont::BuiltIn() {
  // Two spans over the constant tables: nothing is parsed or copied.
  static const StrokeFont font{std::span<const std::uint32_t>(kStrokeFontIndex, kStrokeFontIndexSize),
                               std::span<const std::uint8_t>(kStrokeFontData, kStrokeFontDataSize)};
  return font;
}

int StrokeFont::IndexOf(unsigned code) const {
  if (code > kStrokeFontLowerAbove) code -= kStrokeFontLowering;
  const long i = static_cast<long>(code) - static_cast<long>(kStrokeFontFirstCode);
  if (i < 0 || i >= static_cast<long>(index_.size())) return -1;
  return static_cast<int>(i);
}

std::optional<StrokeGlyph> StrokeFont::Glyph(unsigned code) const {
  const int i = IndexOf(code);
  if (i < 0) return std::nullopt;
  const std::size_t offset = index_[static_cast<std::size_t>(i)];
  if (offset >= data_.size()) return std::nullopt;
  // Walk to the last point, never past the point limit or the end of the data.
  std::size_t end = offset;
  for (int n = 0; n < kStrokeGlyphMaxPoints && end + 2 <= data_.size(); ++n) {
    const bool last = (data_[end] & 0x80) != 0;
    end += 2;
    if (last) break;
  }
  if (end == offset) return std::nullopt;
  return StrokeGlyph(data_.subspan(offset, end - offset));
}

unsigned ToFullWidthChar(unsigned char b) {
  if (b >= 0x20 && b <= 0x7E) return kFullWidthAscii[b - 0x20];
  if (b == 0xA0) return kFullWidthSpace;
  if (b >= 0xA1 && b <= 0xDF) return kFullWidthKana[b - 0xA1];
  return b;
}

std::optional<unsigned> NextTextCode(std::string_view text, std::size_t& pos) {
  if (pos >= text.size() || text[pos] == '\0') return std::nullopt;
  const auto b = static_cast<unsigned char>(text[pos]);
  if (IsTextLeadByte(b)) {
    // A lead byte without its trail byte ends the text instead of reading past it.
    if (pos + 1 >= text.size() || text[pos + 1] == '\0') {
      pos = text.size();
      return std::nullopt;
    }
    const auto t = static_cast<unsigned char>(text[pos + 1]);
    pos += 2;
    return (static_cast<unsigned>(b) << 8) | t;
  }
  pos += 1;
  return ToFullWidthChar(b);
}

bool IsDrawableDoubleByteCode(unsigned code) {
  const unsigned trail = code & 0xFF;
  if (trail < 0x40 || trail == 0x7F || trail > 0xFC) return false;
  return (code >= 0x8140 && code <= 0x9872) || (code >= 0x989F && code <= 0x9FFC) ||
         (code >= 0xE040 && code <= 0xEA9E);
}

void StrokeTextVertices(const StrokeFont& font, std::string_view text, double x, double y,
                        const StrokeTextStyle& style,
                        const std::function<void(const StrokeVertex&)>& visit) {
  const double k = style.height / kStrokeGlyphCell;
  const double c = std::cos(style.angle);
  const double s = std::sin(style.angle);
  std::size_t pos = 0;
  while (const auto code = NextTextCode(text, pos)) {
    const bool drawable = !style.drawableCodesOnly || IsDrawableDoubleByteCode(*code);
    if (const auto glyph = drawable ? font.Glyph(*code) : std::nullopt) {
      for (int i = 0; i < glyph->PointCount(); ++i) {
        const StrokePoint p = glyph->Point(i);
        double gx = p.x;
        const double gy = p.y;
        if (style.slanted) gx += gy * style.slantFactor;
        visit(StrokeVertex{x + k * (gx * c - gy * s), y + k * (gx * s + gy * c), p.penUp});
      }
    }
    x += style.height * c;
    y += style.height * s;
  }
}

std::vector<StrokeSegment> StrokeTextSegments(const StrokeFont& font, std::string_view text,
                                              double x, double y, const StrokeTextStyle& style) {
  std::vector<StrokeSegment> segments;
  // A glyph never opens with a pen-down point in the built-in font; were one to, it draws from
  // where the pen is: the start point, or the previous character's last point.
  StrokeVertex previous{x, y, true};
  StrokeTextVertices(font, text, x, y, style, [&](const StrokeVertex& v) {
    if (!v.penUp) segments.push_back({previous.x, previous.y, v.x, v.y});
    previous = v;
  });
  return segments;
}

int StrokeTextCharCount(std::string_view text) {
  int count = 0;
  std::size_t pos = 0;
  while (NextTextCode(text, pos)) ++count;
  return count;
}

double StrokeTextLength(std::string_view text, double height) {
  return StrokeTextCharCount(text) * height;
}

}  // namespace orvel
