// The Canvas over a QPainter.
#include "output/qt/PainterCanvas.h"

#include <QFontMetrics>
#include <QPolygon>
#include <cmath>
#include <vector>
#include "platform/AngleTurns.h"

#include "platform/Encoding.h"

namespace orvel {

namespace {

QColor ToQColor(ColorRef c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }

QFont ToQFont(const CanvasFont& f) {
  QFont font(QString::fromStdString(f.face));
  font.setPixelSize(std::max(1, f.heightPx));
  font.setBold(f.bold);
  font.setItalic(f.italic);
  return font;
}

Qt::PenStyle ToQtStyle(PenStyle s) {
  switch (s) {
    case PenStyle::Solid: return Qt::SolidLine;
    case PenStyle::Dash: return Qt::DashLine;
    case PenStyle::Dot: return Qt::DotLine;
    case PenStyle::DashDot: return Qt::DashDotLine;
    case PenStyle::DashDotDot: return Qt::DashDotDotLine;
    case PenStyle::Clear: return Qt::NoPen;
  }
  return Qt::SolidLine;
}

/// The angle in degrees, counter-clockwise on the device, of a point seen from a centre.
double DeviceAngle(double cx, double cy, int x, int y) {
  return std::atan2(-(y - cy), x - cx) * 180 / M_PI;
}

}  // namespace

PainterCanvas::PainterCanvas(QPainter& painter, int width, int height)
    : p_(painter), width_(width), height_(height) {
  p_.setBrush(Qt::NoBrush);
}

void PainterCanvas::UsePen() {
  if (penApplied_ && applied_ == pen_) return;
  QPen pen(ToQColor(pen_.color), std::max(1, pen_.width), ToQtStyle(pen_.style), Qt::RoundCap, Qt::RoundJoin);
  p_.setPen(pen);
  applied_ = pen_;
  penApplied_ = true;
}

void PainterCanvas::SetPenMode(PenMode mode) {
  mode_ = mode;
  switch (mode) {
    case PenMode::Copy: p_.setCompositionMode(QPainter::CompositionMode_SourceOver); break;
    case PenMode::Xor: p_.setCompositionMode(QPainter::RasterOp_SourceXorDestination); break;
    case PenMode::NotXor: p_.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination); break;
  }
}

void PainterCanvas::SetBrush(ColorRef color, BrushStyle style) {
  if (style == BrushStyle::Clear) p_.setBrush(Qt::NoBrush);
  else p_.setBrush(ToQColor(color));
}

void PainterCanvas::LineTo(int x, int y) {
  UsePen();
  p_.drawLine(pos_.x, pos_.y, x, y);
  pos_ = {x, y};
}

void PainterCanvas::Polyline(std::span<const CanvasPoint> points) {
  UsePen();
  QPolygon poly;
  for (const CanvasPoint& q : points) poly << QPoint(q.x, q.y);
  p_.drawPolyline(poly);
}

void PainterCanvas::Polygon(std::span<const CanvasPoint> points) {
  UsePen();
  QPolygon poly;
  for (const CanvasPoint& q : points) poly << QPoint(q.x, q.y);
  p_.drawPolygon(poly);
}

void PainterCanvas::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  UsePen();
  const double cx = (x1 + x2) / 2.0, cy = (y1 + y2) / 2.0;
  const double a = DeviceAngle(cx, cy, x3, y3), b = DeviceAngle(cx, cy, x4, y4);
  double span = b - a;
  span = WithTurns(span, TurnsUpPast(span, 0, 360), 360);  // equal rays: the whole ellipse
  p_.drawArc(QRectF(x1, y1, x2 - x1, y2 - y1), static_cast<int>(std::lround(a * 16)),
             static_cast<int>(std::lround(span * 16)));
}

void PainterCanvas::Ellipse(int x1, int y1, int x2, int y2) {
  UsePen();
  p_.drawEllipse(QRect(x1, y1, x2 - x1, y2 - y1));
}

void PainterCanvas::FillRect(const CanvasRect& r, ColorRef color) {
  p_.fillRect(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top), ToQColor(color));
}

void PainterCanvas::SetPixel(int x, int y, ColorRef color) { p_.fillRect(QRect(x, y, 1, 1), ToQColor(color)); }

void PainterCanvas::TextOut(int x, int y, const std::string& cp932Text) {
  if (cp932Text.empty()) return;
  const QFont font = ToQFont(font_);
  p_.save();
  p_.setFont(font);
  p_.setPen(ToQColor(font_.color));
  p_.translate(x, y);
  // Escapement is counter-clockwise on the device; Qt turns clockwise for positive angles.
  if (font_.escapementTenths != 0) p_.rotate(-font_.escapementTenths / 10.0);
  p_.drawText(0, QFontMetrics(font, p_.device()).ascent(), QString::fromStdString(Cp932ToUtf8(cp932Text)));
  p_.restore();
  penApplied_ = false;
}

CanvasPoint PainterCanvas::TextExtent(const std::string& cp932Text) const {
  const QFontMetrics m(ToQFont(font_), p_.device());
  return {m.horizontalAdvance(QString::fromStdString(Cp932ToUtf8(cp932Text))), m.height()};
}

void PainterCanvas::SetClipRect(const std::optional<CanvasRect>& r) {
  if (r) p_.setClipRect(QRect(r->left, r->top, r->right - r->left, r->bottom - r->top));
  else p_.setClipping(false);
}

}  // namespace orvel
