// QImageCanvas: the program's Canvas on a QImage (the drawing windows' off-screen pictures).
// Lines, arcs, ellipses, polygons, fills and pixels go through the shared rasteriser straight
// into the image's 32-bit scanlines, so they follow the Windows pixel rules exactly and match the
// headless canvas pixel for pixel. Text goes through QPainter without antialiasing, with
// RasterOp_SourceXorDestination / RasterOp_NotSourceXorDestination for the XOR pen modes.
#pragma once

#include <QImage>

#include "platform/Canvas.h"
#include "platform/PixelRaster.h"

namespace orvel {

class QImageCanvas final : public Canvas {
 public:
  /// Paints on image (not owned; it must outlive the canvas). An image that is not 32-bit RGB
  /// is converted to QImage::Format_RGB32 in place.
  explicit QImageCanvas(QImage* image);

  int Width() const override { return image_->width(); }
  int Height() const override { return image_->height(); }

  void SetPenColor(ColorRef color) override { state_.penColor = color; }
  void SetPenWidth(int width) override { state_.penWidth = width; }
  void SetPenStyle(PenStyle style) override { state_.penStyle = style; }
  void SetPenMode(PenMode mode) override { state_.penMode = mode; }
  ColorRef PenColor() const override { return state_.penColor; }
  int PenWidth() const override { return state_.penWidth; }
  PenStyle GetPenStyle() const override { return state_.penStyle; }
  PenMode GetPenMode() const override { return state_.penMode; }

  void SetBrush(ColorRef color, BrushStyle style) override;

  void MoveTo(int x, int y) override { state_.penPos = {x, y}; }
  void LineTo(int x, int y) override;
  CanvasPoint PenPos() const override { return state_.penPos; }

  void Polyline(std::span<const CanvasPoint> points) override;
  void Polygon(std::span<const CanvasPoint> points) override;
  void Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) override;
  void Ellipse(int x1, int y1, int x2, int y2) override;
  void FillRect(const CanvasRect& rect, ColorRef color) override;
  void FillRects(std::span<const CanvasRect> rects, ColorRef color) override;
  void SetPixel(int x, int y, ColorRef color) override;

  void SetFont(const CanvasFont& font) override { font_ = font; }
  CanvasFont Font() const override { return font_; }
  void TextOut(int x, int y, const std::string& cp932Text) override;
  CanvasPoint TextExtent(const std::string& cp932Text) const override;

  void SetClipRect(const std::optional<CanvasRect>& rect) override { state_.clip = rect; }

 private:
  PixelBuffer Buffer();

  QImage* image_;
  RasterState state_;
  CanvasFont font_;
};

}  // namespace orvel
