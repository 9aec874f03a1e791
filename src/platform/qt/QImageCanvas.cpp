// The Qt canvas: shared rasteriser for geometry, QPainter for text.
#include "platform/qt/QImageCanvas.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include "platform/Encoding.h"

namespace orvel {
namespace {

QFont ToQFont(const CanvasFont& f) {
  QFont font(QString::fromStdString(f.face));
  // QFont refuses a pixel size of zero or less, so such a height becomes 1.
  font.setPixelSize(std::max(1, f.heightPx));
  font.setBold(f.bold);
  font.setItalic(f.italic);
  // XOR text must be drawable twice to erase it: no partial pixels.
  font.setStyleStrategy(QFont::NoAntialias);
  return font;
}

// The three-value QColor is fully opaque, so text in Copy mode replaces the pixels under it
// instead of blending.
QColor ToQColor(ColorRef c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }

}  // namespace

// image must not be null. The conversion assigns to the caller's own QImage, so the rasteriser can
// count on four bytes a pixel.
QImageCanvas::QImageCanvas(QImage* image) : image_(image) {
  const auto f = image_->format();
  if (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32 &&
      f != QImage::Format_ARGB32_Premultiplied)
    *image_ = image_->convertToFormat(QImage::Format_RGB32);
}

// Made anew for each drawing call and not to be kept: bits() detaches an image that shares its
// pixels with a copy, which moves them to a new address.
PixelBuffer QImageCanvas::Buffer() {
  return PixelBuffer{image_->bits(), image_->width(), image_->height(),
                     static_cast<int>(image_->bytesPerLine())};
}

void QImageCanvas::SetBrush(ColorRef color, BrushStyle style) {
  state_.brushColor = color;
  state_.brushStyle = style;
}

void QImageCanvas::LineTo(int x, int y) { PixelRaster::LineTo(Buffer(), state_, x, y); }

void QImageCanvas::Polyline(std::span<const CanvasPoint> points) {
  PixelRaster::Polyline(Buffer(), state_, points);
}

void QImageCanvas::Polygon(std::span<const CanvasPoint> points) {
  PixelRaster::Polygon(Buffer(), state_, points);
}

void QImageCanvas::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  PixelRaster::Arc(Buffer(), state_, x1, y1, x2, y2, x3, y3, x4, y4);
}

void QImageCanvas::Ellipse(int x1, int y1, int x2, int y2) {
  PixelRaster::Ellipse(Buffer(), state_, x1, y1, x2, y2);
}

// The right and bottom edges are exclusive: on a 640 x 480 image, (0, 0, 640, 480) covers
// everything, while a right edge of 639 leaves the last column out.
void QImageCanvas::FillRect(const CanvasRect& rect, ColorRef color) {
  // The whole picture (a redraw's background) is filled by Qt, whose fill stores many pixels a
  // step; the rasteriser's fill stores one. The pixels are the same.
  const bool wholeImage = rect.left <= 0 && rect.top <= 0 && rect.right >= Width() &&
                          rect.bottom >= Height();
  // QImage::fill knows no clip, so a clip that cuts off even one column must send the fill to the
  // rasteriser.
  const bool clipHoldsImage = !state_.clip || (state_.clip->left <= 0 && state_.clip->top <= 0 &&
                                               state_.clip->right >= Width() &&
                                               state_.clip->bottom >= Height());
  if (wholeImage && clipHoldsImage) {
    image_->fill(ColorRefToArgb(color));
    return;
  }
  PixelRaster::FillRect(Buffer(), state_, rect, color);
}

void QImageCanvas::FillRects(std::span<const CanvasRect> rects, ColorRef color) {
  PixelRaster::FillRects(Buffer(), state_, rects, color);
}

void QImageCanvas::SetPixel(int x, int y, ColorRef color) {
  PixelRaster::SetPixel(Buffer(), state_, x, y, color);
}

void QImageCanvas::TextOut(int x, int y, const std::string& cp932Text) {
  if (cp932Text.empty()) return;
  QPainter p(image_);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setRenderHint(QPainter::TextAntialiasing, false);
  // Both XOR modes undo themselves: d ^ s ^ s is d again, and so is ~(~(d ^ s) ^ s).
  switch (state_.penMode) {
    case PenMode::Copy: p.setCompositionMode(QPainter::CompositionMode_SourceOver); break;
    case PenMode::Xor: p.setCompositionMode(QPainter::RasterOp_SourceXorDestination); break;
    case PenMode::NotXor: p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination); break;
  }
  // Set before the translation and rotation below, so the clip stays in image coordinates; set
  // after them, it would move and turn with the text.
  if (state_.clip)
    p.setClipRect(QRect(state_.clip->left, state_.clip->top, state_.clip->right - state_.clip->left,
                        state_.clip->bottom - state_.clip->top));
  const QFont font = ToQFont(font_);
  p.setFont(font);
  p.setPen(ToQColor(font_.color));
  // Moving the origin first makes the text turn about (x, y) rather than about the image's corner.
  p.translate(x, y);
  // Escapement is counter-clockwise on screen; Qt rotates clockwise for positive angles.
  if (font_.escapementTenths != 0) p.rotate(-font_.escapementTenths / 10.0);
  // drawText places the baseline, so the ascent brings the top of unrotated text to y.
  p.drawText(0, QFontMetrics(font).ascent(), QString::fromStdString(Cp932ToUtf8(cp932Text)));
}

// Measures along the text's own direction, leaving escapement out. Empty text has width 0 but
// still the font's height.
CanvasPoint QImageCanvas::TextExtent(const std::string& cp932Text) const {
  const QFontMetrics m(ToQFont(font_));
  return {m.horizontalAdvance(QString::fromStdString(Cp932ToUtf8(cp932Text))), m.height()};
}

}  // namespace orvel
