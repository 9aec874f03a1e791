// Canvas: the drawing calls the program makes on a device context, in window pixels (y down).
// It stands where the Windows canvas stood: a pen (colour, width, style, mode), a brush, a
// current pen position for MoveTo/LineTo, arcs by bounding box and radial end points, text
// out with a font, and a clip rectangle. The Qt build paints on a QImage without
// antialiasing (XOR is pixel-exact there); the headless build records every call and can
// rasterise the same calls to an image for tests.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace orvel {

/// A colour as Windows stores it: 0x00BBGGRR.
using ColorRef = std::uint32_t;

constexpr ColorRef MakeColorRef(int r, int g, int b) {
  return static_cast<ColorRef>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int RedOf(ColorRef c) { return static_cast<int>(c & 0xFF); }
constexpr int GreenOf(ColorRef c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int BlueOf(ColorRef c) { return static_cast<int>((c >> 16) & 0xFF); }

constexpr ColorRef kColorBlack = 0x000000;
constexpr ColorRef kColorWhite = 0xFFFFFF;
constexpr ColorRef kColorRed = 0x0000FF;

/// Pen styles of the Windows canvas; the dashed ones apply to one-pixel pens only.
enum class PenStyle { Solid, Dash, Dot, DashDot, DashDotDot, Clear };

/// Pen modes: Copy paints the colour, Xor combines source and destination with XOR,
/// NotXor paints NOT(source XOR destination). Drawing twice in Xor or NotXor restores pixels.
enum class PenMode { Copy, Xor, NotXor };

enum class BrushStyle { Solid, Clear };

struct CanvasPoint {
  int x = 0;
  int y = 0;
  friend bool operator==(const CanvasPoint&, const CanvasPoint&) = default;
};

struct CanvasRect {
  int left = 0;
  int top = 0;
  int right = 0;   // exclusive, as a Windows RECT
  int bottom = 0;  // exclusive
  friend bool operator==(const CanvasRect&, const CanvasRect&) = default;
};

/// A font for TextOut: face name (UTF-8), cell height in pixels, escapement in tenths of a
/// degree counter-clockwise, colour.
struct CanvasFont {
  std::string face = "IPAGothic";
  int heightPx = 12;
  int escapementTenths = 0;
  ColorRef color = kColorBlack;
  bool bold = false;
  bool italic = false;
  friend bool operator==(const CanvasFont&, const CanvasFont&) = default;
};

class Canvas {
 public:
  virtual ~Canvas() = default;

  virtual int Width() const = 0;
  virtual int Height() const = 0;

  // Pen. Width 0 and 1 both give a one-pixel pen.
  virtual void SetPenColor(ColorRef color) = 0;
  virtual void SetPenWidth(int width) = 0;
  virtual void SetPenStyle(PenStyle style) = 0;
  virtual void SetPenMode(PenMode mode) = 0;
  virtual ColorRef PenColor() const = 0;
  virtual int PenWidth() const = 0;
  virtual PenStyle GetPenStyle() const = 0;
  virtual PenMode GetPenMode() const = 0;

  virtual void SetBrush(ColorRef color, BrushStyle style) = 0;

  /// Moves the pen position without drawing.
  virtual void MoveTo(int x, int y) = 0;
  /// Draws from the pen position to (x, y), excluding the end pixel as Windows does; the end
  /// becomes the pen position.
  virtual void LineTo(int x, int y) = 0;
  virtual CanvasPoint PenPos() const = 0;

  /// Connected segments through the points (the pen position is not used or changed).
  virtual void Polyline(std::span<const CanvasPoint> points) = 0;
  /// A closed polygon filled with the brush and outlined with the pen.
  virtual void Polygon(std::span<const CanvasPoint> points) = 0;
  /// Windows Arc: the ellipse in the box (x1,y1)-(x2,y2), drawn counter-clockwise (on screen)
  /// from the ray through (x3,y3) to the ray through (x4,y4); equal rays give a full ellipse.
  virtual void Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) = 0;
  /// Ellipse in the box, filled with the brush and outlined with the pen.
  virtual void Ellipse(int x1, int y1, int x2, int y2) = 0;
  /// Fills the rectangle with the colour, ignoring pen mode.
  virtual void FillRect(const CanvasRect& rect, ColorRef color) = 0;
  /// FillRect of every rectangle, in order; a canvas that paints pixels itself does them in one
  /// go (many small rectangles, such as the rows of a filled glyph).
  virtual void FillRects(std::span<const CanvasRect> rects, ColorRef color) {
    for (const CanvasRect& r : rects) FillRect(r, color);
  }
  virtual void SetPixel(int x, int y, ColorRef color) = 0;

  virtual void SetFont(const CanvasFont& font) = 0;
  virtual CanvasFont Font() const = 0;
  /// Writes Shift-JIS (CP932) text with its top-left corner at (x, y), transparent background.
  virtual void TextOut(int x, int y, const std::string& cp932Text) = 0;
  /// Width and height in pixels of the text in the current font.
  virtual CanvasPoint TextExtent(const std::string& cp932Text) const = 0;

  /// Restricts all drawing to the rectangle; nullopt removes the restriction.
  virtual void SetClipRect(const std::optional<CanvasRect>& rect) = 0;
};

}  // namespace orvel
