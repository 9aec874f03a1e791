// Glyph lookup, Shift-JIS reading and fixed-pitch stroking of the built-in stroke font.
#include "annotation/StrokeFont.h"

#include <cmath>

#include "annotation/StrokeFontData.h"
#include "platform/SjisWidth.h"

namespace orvel {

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

std::optional<unsigned> NextTextCode(std::string_view text, std::size_t& pos) {
  const std::optional<unsigned> c = NextSjisChar(text, pos);
  if (c && *c < 0x100) return ToFullWidthChar(static_cast<std::uint8_t>(*c));
  return c;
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
