// The viewer panel's shapes and texts in drawing units: points, lines, boxes, circles, arcs,
// ellipses, filled quadrilaterals and polygons, smooth curves and texts, each converted to
// pixels with DispPos and drawn through the clipped pixel primitives.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "exchange/CadPanelPaint.h"
#include "document/DocumentTolerance.h"
#include "exchange/CadPanelPaintMath.h"

namespace orvel {

namespace {

/// Parameter step of ellipse polylines (5°).
constexpr double kPanelEllipseStep = 0.0872664626;
/// Bézier pieces per curve segment, and the share of the chord its control points lie off.
constexpr int kCurvePieces = 20;
constexpr double kCurveTension = 0.3;
/// The font's ascent as a share of its cell height: the canvas writes from the cell's top,
/// the panel's texts stand on their baseline.
constexpr double kAscentShare = 0.88;
CanvasPoint Corner(double x, double y) { return {PanelPixel(x), PanelPixel(y)}; }

}  // namespace

double PanelPixels(const TCADPanel& p, double length) {
  return length * p.Scale / kPanelUnitsPerPixel;
}

void PanelPainter::DispPoint(double x, double y) {
  double px, py;
  p_.DispPos(x, y, px, py);
  DrawPoint(px, py);
}

void PanelPainter::DispLine(double x1, double y1, double x2, double y2) {
  double ax, ay, bx, by;
  p_.DispPos(x1, y1, ax, ay);
  p_.DispPos(x2, y2, bx, by);
  DrawLine(ax, ay, bx, by);
}

void PanelPainter::DispBox(double x1, double y1, double x2, double y2) {
  double ax, ay, bx, by;
  p_.DispPos(x1, y1, ax, ay);
  p_.DispPos(x2, y2, bx, by);
  if (ax == bx || ay == by) {
    DrawLine(ax, ay, bx, by);
    return;
  }
  DrawLine(ax, ay, bx, ay);
  DrawLine(bx, ay, bx, by);
  DrawLine(bx, by, ax, by);
  DrawLine(ax, by, ax, ay);
}

void PanelPainter::DispCircle(double cx, double cy, double r) {
  double px, py;
  p_.DispPos(cx, cy, px, py);
  DrawCircle(px, py, PanelPixels(p_, r));
}

void PanelPainter::DispArc(double cx, double cy, double r, double start, double end) {
  double px, py;
  p_.DispPos(cx, cy, px, py);
  DrawArc(px, py, PanelPixels(p_, r), start, end);
}

void PanelPainter::DispElps(double cx, double cy, double angle, double rx, double ry,
                            double start, double end) {
  if (!std::isfinite(start) || !std::isfinite(end)) return;
  const double ca = std::cos(angle), sa = std::sin(angle);
  auto point = [&](bool first, double t) {
    double x = rx * std::cos(t), y = ry * std::sin(t);
    if (angle != 0) {
      const double xr = x * ca - y * sa;
      y = x * sa + y * ca;
      x = xr;
    }
    double px, py;
    p_.DispPos(cx + x, cy + y, px, py);
    DrawPoly(first, px, py);
  };
  point(true, start);
  // Two turns at most, so that a damaged record cannot keep the loop going.
  const double last = std::min(end, start + 2 * kTwoPi);
  for (double t = start; t < last;) {
    t = std::min(t + kPanelEllipseStep, last);
    point(false, t);
  }
}

void PanelPainter::DispSolid(double x1, double y1, double x2, double y2, double x3, double y3,
                             double x4, double y4) {
  const double xs[4] = {x1, x2, x3, x4}, ys[4] = {y1, y2, y3, y4};
  CanvasPoint corners[4];
  int shared = 0xF;
  for (int k = 0; k < 4; ++k) {
    double px, py;
    p_.DispPos(xs[k], ys[k], px, py);
    shared &= Bit4(px, py);
    corners[k] = Corner(px, py);
  }
  if (shared) return;
  c_.Polygon(corners);
}

void PanelPainter::DispHatch(int record) {
  const TArrayDPoint& points = p_.PointList(p_.Record(record).List);
  std::vector<CanvasPoint> corners;
  corners.reserve(points.size());
  bool anyInside = false;
  for (const TDPoint& q : points) {
    double px, py;
    p_.DispPos(q.x, q.y, px, py);
    anyInside = anyInside || Bit4(px, py) == 0;
    corners.push_back(Corner(px, py));
  }
  if (anyInside) c_.Polygon(corners);
}

void PanelPainter::DispSpline(int record, bool closed) {
  const TArrayDPoint& pts = p_.PointList(p_.Record(record).List);
  const int n = static_cast<int>(pts.size());
  if (n == 0 || (!closed && n < 2)) return;
  // The working sequence: open curves double their end points, closed ones wrap round
  // (Q[k] = P[(k − 2) mod n]), which also serves closed curves of one or two points.
  auto q = [&](int k) -> const TDPoint& {
    if (!closed) return pts[static_cast<std::size_t>(std::clamp(k - 1, 0, n - 1))];
    return pts[static_cast<std::size_t>(((k - 2) % n + n) % n)];
  };
  const int segments = closed ? n : n - 1;
  const int first = closed ? 2 : 1;
  for (int s = 0; s < segments; ++s) {
    const int i = first + s;
    const TDPoint& a = q(i);
    const TDPoint& b = q(i + 1);
    const TDPoint& before = q(i - 1);
    const TDPoint& after = q(i + 2);
    const double len = kCurveTension * PointDistance(a.x, a.y, b.x, b.y);
    // The tangent at a point follows the chord of its neighbours; a zero chord gives no
    // direction, and the control point stays on the point.
    TDPoint c1 = a, c2 = b;
    const double chord1 = PointDistance(before.x, before.y, b.x, b.y);
    if (chord1 > 0) {
      c1.x += len * (b.x - before.x) / chord1;
      c1.y += len * (b.y - before.y) / chord1;
    }
    const double chord2 = PointDistance(after.x, after.y, a.x, a.y);
    if (chord2 > 0) {
      c2.x += len * (a.x - after.x) / chord2;
      c2.y += len * (a.y - after.y) / chord2;
    }
    double px, py;
    p_.DispPos(a.x, a.y, px, py);
    DrawPoly(true, px, py);
    for (int k = 1; k <= kCurvePieces; ++k) {
      const double t = static_cast<double>(k) / kCurvePieces, u = 1 - t;
      const double x = u * u * u * a.x + 3 * t * u * u * c1.x + 3 * t * t * u * c2.x +
                       t * t * t * b.x;
      const double y = u * u * u * a.y + 3 * t * u * u * c1.y + 3 * t * t * u * c2.y +
                       t * t * t * b.y;
      p_.DispPos(x, y, px, py);
      DrawPoly(false, px, py);
    }
  }
}

void PanelPainter::DispText(double x, double y, double angle, double height,
                            const std::string& text) {
  if (text.empty() || !std::isfinite(angle) || !std::isfinite(height)) return;
  double px, py;
  p_.DispPos(x, y, px, py);
  const double h = PanelPixels(p_, height);
  const double w = static_cast<double>(text.size()) * h / 2;
  const double cs = std::cos(angle), sn = std::sin(angle);
  const double ux = px + h * std::cos(angle + kHalfPi), uy = py - h * std::sin(angle + kHalfPi);
  const double ex = ux + w * cs, ey = uy - w * sn;
  const double nx = px + w * cs, ny = py - w * sn;
  if (Bit4(px, py) & Bit4(ux, uy) & Bit4(ex, ey) & Bit4(nx, ny)) return;
  const double hp = RoundHalfAway(h);
  if (hp >= kPanelMinTextPx && hp <= kPanelMaxTextPx) {
    double a = angle < 0 ? angle + kTwoPi : angle;
    a = std::clamp(a, -kTwoPi * 100, kTwoPi * 100);
    CanvasFont font = c_.Font();
    font.face = kPanelFontFace;
    font.heightPx = static_cast<int>(hp);
    font.escapementTenths = static_cast<int>(RoundHalfAway(a * 180 / std::numbers::pi * 10));
    font.bold = false;
    font.italic = false;
    c_.SetFont(font);
    // The canvas writes from the cell's top-left: go up by the ascent across the direction.
    const double e = font.escapementTenths / 10.0 * std::numbers::pi / 180;
    const double ascent = kAscentShare * hp;
    c_.TextOut(PanelPixel(px - ascent * std::sin(e)), PanelPixel(py - ascent * std::cos(e)),
               text);
    return;
  }
  c_.SetPenStyle(PenStyle::DashDotDot);
  DrawLine(px, py, ux, uy);
  DrawLine(ux, uy, ex, ey);
  DrawLine(ex, ey, nx, ny);
  DrawLine(nx, ny, px, py);
  DrawLine(px, py, ex, ey);
  DrawLine(ux, uy, nx, ny);
}

}  // namespace orvel
