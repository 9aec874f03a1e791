// Stroke-font world texts and screen-font labels.
#include "document/WorldText.h"

#include <cmath>

#include "platform/SjisWidth.h"

namespace orvel {

namespace {

// A text of this many pixels or less may be drawn as its box (TextBoxDisp).
constexpr double kTextBoxPixels = 3.0;
constexpr double kStrokeCellUnits = 100.0;
constexpr std::uint8_t kLastPointBit = 0x80;
constexpr std::uint8_t kPenUpBit = 0x80;
// The screen font of labels; IPAGothic stands for "ＭＳ ゴシック" on Linux.
constexpr const char* kScreenFontFace = "IPAGothic";

}  // namespace

int TextLengthChars(std::string_view s) {
  int n = 0;
  std::size_t pos = 0;
  while (NextSjisChar(s, pos)) ++n;
  return n;
}

bool DrawWorldText(RenderContext& ctx, bool slant, std::string_view text, double x, double y,
                   double angle, double height) {
  ViewPainter& p = ctx.painter;
  const ScreenPoint start = WorldToScreenExact(p.view(), x, y);
  const double k = p.view().Factor();
  const double a = height * ctx.sizes.ds * k;
  const double c = std::cos(angle), s = std::sin(angle);
  const int n = TextLengthChars(text);
  const int startCode = p.ScreenOutcode(start.x, start.y);
  // The box test (WorldTextTestBox in world terms).
  const double farX = start.x + n * a * c - a * s;
  const double farY = start.y - n * a * s - a * c;
  if ((startCode & p.ScreenOutcode(farX, farY)) != 0) return false;

  if (a <= kTextBoxPixels && p.settings().textBoxDisp) {
    const ScreenPoint tl{start.x - a * s, start.y - a * c};
    const ScreenPoint tr{tl.x + n * a * c, tl.y - n * a * s};
    const ScreenPoint br{start.x + n * a * c, start.y - n * a * s};
    p.DrawClippedSegment(start.x, start.y, tl.x, tl.y);
    p.DrawClippedSegment(tl.x, tl.y, tr.x, tr.y);
    p.DrawClippedSegment(tr.x, tr.y, br.x, br.y);
    p.DrawClippedSegment(br.x, br.y, start.x, start.y);
    return startCode == 0;
  }

  const double slantFactor = slant ? p.settings().slantFactor : 0.0;
  const double unit = a / kStrokeCellUnits;
  double ox = start.x, oy = start.y;
  // The pen starts at the text's start and stays where each glyph leaves it, as the stroke
  // font's own stroking has it (no glyph of the built-in font opens with a pen-down point).
  double prevX = start.x, prevY = start.y;
  std::size_t pos = 0;
  while (const std::optional<unsigned> ch = NextSjisChar(text, pos)) {
    std::uint16_t code = static_cast<std::uint16_t>(*ch);
    if (*ch < 0x100 && ctx.glyphs) code = ctx.glyphs->FullWidth(static_cast<std::uint8_t>(*ch));
    const std::span<const std::uint8_t> strokes =
        ctx.glyphs ? ctx.glyphs->Glyph(code) : std::span<const std::uint8_t>{};
    for (std::size_t j = 0; j + 1 < strokes.size(); j += 2) {
      const std::uint8_t b0 = strokes[j], b1 = strokes[j + 1];
      double px = b0 & 0x7F;
      const double py = b1 & 0x7F;
      px += py * slantFactor;
      const double qx = ox + unit * (px * c - py * s);
      const double qy = oy - unit * (px * s + py * c);
      if ((b1 & kPenUpBit) == 0)
        p.DrawClippedSegment(TruncPixel(prevX), TruncPixel(prevY), qx, qy);
      prevX = qx;
      prevY = qy;
      if (b0 & kLastPointBit) break;
    }
    ox += a * c;
    oy -= a * s;
  }
  return startCode == 0;
}

WorldBox WorldTextTestBox(std::string_view text, double x, double y, double angle,
                          double worldHeight) {
  const double c = std::cos(angle), s = std::sin(angle);
  const double n = TextLengthChars(text);
  WorldBox box;
  box.Add(x, y);
  box.Add(x + n * worldHeight * c - worldHeight * s, y + n * worldHeight * s + worldHeight * c);
  return box;
}

void DrawScreenText(ViewPainter& painter, double x, double y, std::string_view text,
                    int pixelHeight, int pen) {
  const ScreenPoint p = WorldToScreenExact(painter.view(), x, y);
  if (painter.ScreenOutcode(p.x, p.y) != 0) return;
  Canvas& canvas = painter.canvas();
  CanvasFont font;
  font.face = kScreenFontFace;
  font.heightPx = pixelHeight;
  font.color = painter.PenColorOf(pen);
  canvas.SetFont(font);
  canvas.SetBrush(painter.PenColorOf(kPenScreen), BrushStyle::Clear);
  // The text is written at (x, y - h) with bottom alignment, so its cell ends h above the point.
  canvas.TextOut(TruncPixel(p.x), TruncPixel(p.y) - 2 * pixelHeight, std::string(text));
  canvas.SetBrush(painter.PenColorOf(kPenScreen), BrushStyle::Solid);
}

}  // namespace orvel
