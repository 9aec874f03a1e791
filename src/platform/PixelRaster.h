// PixelRaster: the one rasteriser behind both canvases. It turns the canvas calls into pixels
// with the rules the drawing code was written against on Windows: LineTo by Bresenham without
// its end pixel, one-pixel dashed pen styles, two-pixel pens, ellipses and Windows arcs inside
// a bounding box whose right and bottom edges are exclusive, and the Copy/Xor/NotXor pen modes.
// It paints into any 32-bit 0xAARRGGBB buffer (the headless image, or a QImage's own scanlines),
// so the Qt build and the headless build put exactly the same pixels on screen.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "platform/Canvas.h"

namespace orvel {

/// A view of a 32-bit pixel buffer, 0xAARRGGBB per pixel (the layout of QImage::Format_RGB32),
/// rows strideBytes apart. The alpha byte is always written as 0xFF.
struct PixelBuffer {
  std::uint8_t* bits = nullptr;
  int width = 0;
  int height = 0;
  int strideBytes = 0;
};

/// ColorRef (0x00BBGGRR) → 0xFFRRGGBB.
constexpr std::uint32_t ColorRefToArgb(ColorRef c) {
  return 0xFF000000u | (static_cast<std::uint32_t>(RedOf(c)) << 16) |
         (static_cast<std::uint32_t>(GreenOf(c)) << 8) | static_cast<std::uint32_t>(BlueOf(c));
}
/// 0x??RRGGBB → ColorRef (0x00BBGGRR).
constexpr ColorRef ArgbToColorRef(std::uint32_t argb) {
  return MakeColorRef(static_cast<int>((argb >> 16) & 0xFF), static_cast<int>((argb >> 8) & 0xFF),
                      static_cast<int>(argb & 0xFF));
}

/// Pen state and clip as the rasteriser needs them; the canvases own one each.
struct RasterState {
  ColorRef penColor = kColorBlack;
  int penWidth = 1;
  PenStyle penStyle = PenStyle::Solid;
  PenMode penMode = PenMode::Copy;
  ColorRef brushColor = kColorWhite;
  BrushStyle brushStyle = BrushStyle::Solid;
  CanvasPoint penPos;
  std::optional<CanvasRect> clip;
};

class PixelRaster {
 public:
  /// Draws the segment from state.penPos to (x, y) and moves the pen there.
  static void LineTo(const PixelBuffer& buf, RasterState& state, int x, int y);
  static void Polyline(const PixelBuffer& buf, const RasterState& state,
                       std::span<const CanvasPoint> points);
  static void Polygon(const PixelBuffer& buf, const RasterState& state,
                      std::span<const CanvasPoint> points);
  static void Arc(const PixelBuffer& buf, const RasterState& state, int x1, int y1, int x2, int y2,
                  int x3, int y3, int x4, int y4);
  static void Ellipse(const PixelBuffer& buf, const RasterState& state, int x1, int y1, int x2,
                      int y2);
  static void FillRect(const PixelBuffer& buf, const RasterState& state, const CanvasRect& rect,
                       ColorRef color);
  /// FillRect of every rectangle with one clip.
  static void FillRects(const PixelBuffer& buf, const RasterState& state,
                        std::span<const CanvasRect> rects, ColorRef color);
  static void SetPixel(const PixelBuffer& buf, const RasterState& state, int x, int y,
                       ColorRef color);
};

}  // namespace orvel
