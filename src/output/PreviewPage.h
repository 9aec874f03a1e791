// PreviewPage: one page of the print preview. The printer page renderer draws on it through
// the Canvas interface in page units of 0.1 mm (x to the right, y downwards from the paper's
// top-left corner); the page keeps the calls, so that the same page can be played back at any
// scale: on screen at the preview's zoom, on the printer at its resolution, into the clipboard
// image and into an enhanced metafile. As a device it has 254 units per inch, so the dashed
// pen's lengths in 1/100 inch come out true on paper.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Canvas.h"

namespace orvel {

/// Page units per inch of a preview page (0.1 mm units).
inline constexpr int kPreviewUnitsPerInch = 254;

class PreviewPage final : public Canvas {
 public:
  /// A blank page of the paper's size in page units.
  PreviewPage(int widthUnits, int heightUnits);

  int Width() const override { return width_; }
  int Height() const override { return height_; }

  void SetPenColor(ColorRef color) override;
  void SetPenWidth(int width) override;
  void SetPenStyle(PenStyle style) override;
  void SetPenMode(PenMode mode) override;
  ColorRef PenColor() const override { return penColor_; }
  int PenWidth() const override { return penWidth_; }
  PenStyle GetPenStyle() const override { return penStyle_; }
  PenMode GetPenMode() const override { return penMode_; }

  void SetBrush(ColorRef color, BrushStyle style) override;

  void MoveTo(int x, int y) override;
  void LineTo(int x, int y) override;
  CanvasPoint PenPos() const override { return penPos_; }

  void Polyline(std::span<const CanvasPoint> points) override;
  void Polygon(std::span<const CanvasPoint> points) override;
  void Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) override;
  void Ellipse(int x1, int y1, int x2, int y2) override;
  void FillRect(const CanvasRect& rect, ColorRef color) override;
  void SetPixel(int x, int y, ColorRef color) override;

  void SetFont(const CanvasFont& font) override;
  CanvasFont Font() const override { return font_; }
  void TextOut(int x, int y, const std::string& cp932Text) override;
  /// Without the device's fonts: half-width cells of the font height.
  CanvasPoint TextExtent(const std::string& cp932Text) const override;

  void SetClipRect(const std::optional<CanvasRect>& rect) override;

  /// Plays the recorded calls onto target with every coordinate and size multiplied by scale
  /// (target pixels per page unit) and rounded; pens and fonts are at least one pixel.
  void Play(Canvas& target, double scale) const;

  /// True when nothing has been drawn.
  bool Empty() const { return ops_.empty(); }

  /// How many elements the renderer left (part of) out for a point past the pen's range; an
  /// output made of the page says so.
  int skippedElements = 0;

 private:
  enum class Op : std::int32_t {
    PenColor, PenWidth, PenStyle, PenMode, Brush, MoveTo, LineTo, Polyline, Polygon, Arc,
    Ellipse, FillRect, Pixel, Font, Text, Clip, NoClip
  };
  void Put(Op op, std::initializer_list<std::int32_t> args);
  void PutPoints(Op op, std::span<const CanvasPoint> points);

  int width_;
  int height_;
  ColorRef penColor_ = kColorBlack;
  int penWidth_ = 1;
  PenStyle penStyle_ = PenStyle::Solid;
  PenMode penMode_ = PenMode::Copy;
  CanvasPoint penPos_;
  CanvasFont font_;
  // Calls as an opcode followed by its arguments; texts and fonts by index.
  std::vector<std::int32_t> ops_;
  std::vector<std::string> texts_;
  std::vector<CanvasFont> fonts_;
};

}  // namespace orvel
