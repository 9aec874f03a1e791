// The viewer panel's painting: background, bevel, grid and the records in store order, and
// the pixel primitives everything else is built from (clipped lines and polylines, points,
// circles and arcs as polylines).
#include "exchange/CadPanelPaint.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "document/DocumentTolerance.h"
#include "exchange/CadPanelPaintMath.h"
#include "platform/RectOutcode.h"

namespace orvel {

namespace {

constexpr double kDegree = std::numbers::pi / 180;
/// The grid lines are this many drawing units apart at scale 1 (35.7 pixels at any scale).
constexpr double kGridUnits = 10.0;
/// A pixel coordinate handed to the canvas unclipped (a polyline's start, a polygon corner)
/// is held within this.
constexpr double kPixelLimit = 1 << 24;
/// Clipping alternates between the ends; each pass settles one outcode bit of one end.
constexpr int kMaxClipPasses = 16;
/// The bevel's light and dark edges (the system's highlight and shadow).
constexpr ColorRef kBevelLight = 0x00FFFFFF;
constexpr ColorRef kBevelShadow = 0x00A0A0A0;

}  // namespace

int PanelPixel(double v) {
  if (std::isnan(v)) return 0;
  return static_cast<int>(RoundHalfAway(std::clamp(v, -kPixelLimit, kPixelLimit)));
}

PenStyle PanelPenStyle(int lineType) {
  switch (lineType) {
    case 1: return PenStyle::Dash;
    case 2: return PenStyle::Dot;
    case 3: return PenStyle::DashDot;
    case 4: return PenStyle::DashDotDot;
    default: return PenStyle::Solid;
  }
}

double ArcStepAngle(double r) {
  if (r < 16) return 20 * kDegree;
  if (r < 100) return 10 * kDegree;
  if (r < 600) return 5 * kDegree;
  if (r < 1280) return 2 * kDegree;
  if (r < 6400) return 1 * kDegree;
  if (r < 12800) return 0.5 * kDegree;
  return 0.25 * kDegree;
}

// Pixel primitives -----------------------------------------------------------------------

int PanelPainter::Bit4(double x, double y) const {
  const double* r = p_.DrawRect();
  // The rectangle's top is its smaller y: passed as the outcode's "bottom" it gives 4 above.
  return RectOutcode(r[0], r[3], r[2], r[1], x, y);
}

bool PanelPainter::Clip(double& x1, double& y1, double& x2, double& y2) const {
  if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2))
    return false;
  const double* r = p_.DrawRect();
  for (int pass = 0; pass < kMaxClipPasses; ++pass) {
    const int c1 = Bit4(x1, y1), c2 = Bit4(x2, y2);
    if (c1 == 0 && c2 == 0) return true;
    if (c1 & c2) return false;
    // The ends take turns: exchange them and clip the second by its code.
    std::swap(x1, x2);
    std::swap(y1, y2);
    const int c = c1;
    if (c & 1) {
      y2 += (y1 - y2) * (r[0] - x2) / (x1 - x2);
      x2 = r[0];
    } else if (c & 2) {
      y2 += (y1 - y2) * (r[2] - x2) / (x1 - x2);
      x2 = r[2];
    } else if (c & 4) {
      x2 += (x1 - x2) * (r[1] - y2) / (y1 - y2);
      y2 = r[1];
    } else if (c & 8) {
      x2 += (x1 - x2) * (r[3] - y2) / (y1 - y2);
      y2 = r[3];
    }
  }
  return Bit4(x1, y1) == 0 && Bit4(x2, y2) == 0;
}

void PanelPainter::Segment(double x1, double y1, double x2, double y2) {
  c_.MoveTo(PanelPixel(x1), PanelPixel(y1));
  c_.LineTo(PanelPixel(x2), PanelPixel(y2));
}

void PanelPainter::DrawLine(double x1, double y1, double x2, double y2) {
  if (Clip(x1, y1, x2, y2)) Segment(x1, y1, x2, y2);
}

void PanelPainter::DrawPoly(bool first, double x, double y) {
  const double lx = lastX_, ly = lastY_;
  lastX_ = x;
  lastY_ = y;
  if (first) {
    c_.MoveTo(PanelPixel(x), PanelPixel(y));
    return;
  }
  const int c1 = Bit4(lx, ly), c2 = Bit4(x, y);
  if (c1 & c2) {
    c_.MoveTo(PanelPixel(x), PanelPixel(y));
  } else if (c1 == 0 && c2 == 0) {
    c_.LineTo(PanelPixel(x), PanelPixel(y));
  } else {
    // Clip a copy and draw it from the last point's side to the new point's side.
    double ax = lx, ay = ly, bx = x, by = y;
    if (!Clip(ax, ay, bx, by)) {
      c_.MoveTo(PanelPixel(x), PanelPixel(y));
      return;
    }
    const bool flipped = PointDistance(ax, ay, lx, ly) > PointDistance(bx, by, lx, ly);
    if (flipped) {
      std::swap(ax, bx);
      std::swap(ay, by);
    }
    Segment(ax, ay, bx, by);
  }
}

void PanelPainter::DrawPoint(double x, double y) {
  if (Bit4(x, y) != 0) return;
  const int px = PanelPixel(x), py = PanelPixel(y);
  c_.MoveTo(px - 1, py - 1);
  c_.LineTo(px + 1, py - 1);
  c_.LineTo(px + 1, py + 1);
  c_.LineTo(px - 1, py + 1);
  c_.LineTo(px - 1, py - 1);
}

namespace {

// The square of a circle lies wholly beside the rectangle (nothing of it can show).
bool SquareOutside(const double* r, double cx, double cy, double radius) {
  return cx + radius < r[0] || cx - radius > r[2] || cy + radius < r[1] || cy - radius > r[3];
}

}  // namespace

void PanelPainter::DrawCircle(double cx, double cy, double r) {
  if (!(r > 0) || SquareOutside(p_.DrawRect(), cx, cy, r)) return;
  const double step = ArcStepAngle(r);
  DrawPoly(true, cx + r, cy);
  for (int k = 1; k * step < kTwoPi; ++k)
    DrawPoly(false, cx + r * std::cos(k * step), cy - r * std::sin(k * step));
  DrawPoly(false, cx + r, cy);
}

void PanelPainter::DrawArc(double cx, double cy, double r, double start, double end) {
  if (!std::isfinite(r) || !std::isfinite(start) || !std::isfinite(end)) return;
  if (SquareOutside(p_.DrawRect(), cx, cy, r)) return;
  const double step = ArcStepAngle(r);
  DrawPoly(true, cx + r * std::cos(start), cy - r * std::sin(start));
  // An arc longer than two turns draws no more than two: the loop stays bounded.
  const double last = std::min(end, start + 2 * kTwoPi);
  for (int k = 0; start + k * step < last; ++k) {
    const double a = start + k * step;
    DrawPoly(false, cx + r * std::cos(a), cy - r * std::sin(a));
  }
  DrawPoly(false, cx + r * std::cos(end), cy - r * std::sin(end));
}

// Painting ------------------------------------------------------------------------------

void PanelPainter::DrawRecord(int i) {
  const TDrawBase& r = p_.Record(i);
  const TDPoint p1 = p_.GetPoint(r.P1), p2 = p_.GetPoint(r.P2);
  const TDPoint p3 = p_.GetPoint(r.P3), p4 = p_.GetPoint(r.P4);
  const ColorRef color = GetRGB(ResolvePanelColor(r.Color, p_.Color));
  switch (r.Kind) {
    case etPoint: DispPoint(p1.x, p1.y); break;
    case etLine: DispLine(p1, p2); break;
    case etCircle: DispCircle(p1.x, p1.y, r.Radius); break;
    case etArc: DispArc(p1.x, p1.y, r.Radius, r.StartAngle, r.EndAngle); break;
    case etElps:
      DispElps(p1.x, p1.y, r.Angle, r.RadiusX, r.RadiusY, r.StartAngle, r.EndAngle);
      break;
    case etSolid:
      c_.SetBrush(color, BrushStyle::Solid);
      DispSolid(p1.x, p1.y, p2.x, p2.y, p3.x, p3.y, p4.x, p4.y);
      c_.SetBrush(color, BrushStyle::Clear);
      break;
    case etHatch:
      c_.SetBrush(color, BrushStyle::Solid);
      DispHatch(i);
      c_.SetBrush(color, BrushStyle::Clear);
      break;
    case etSpln: DispSpline(i, r.Closed != 0); break;
    case etDim: DispDim(p1, p2, p3, r.Angle, r.Arrow1, r.Arrow2, r.Text, {}, {}); break;
    case etDimPie: DispDimPie(p1, p2, r.Radius, r.Arrow1, r.Arrow2, r.Text, {}, {}); break;
    case etDimR: DispDimR(p1, p2, r.Radius, r.Leader, r.Arrow1, r.Text); break;
    case etDimRin: DispDimRin(p1, p2, r.Radius, r.Arrow1, r.Text); break;
    case etDimAngl:
      DispDimAngl(p1, p2, r.StartAngle, r.EndAngle, r.Radius, r.Radius2, r.Arrow1, r.Arrow2,
                  r.Text, {}, {});
      break;
    case etDimCf: DispDimCf(p1, p2, p3, r.Arrow1, r.Text); break;
    case etText: {
      // A DXF text's justification is met with the width this painter gives the text.
      DxfTextPlacement t;
      p_.ReadTextPlacement(i, t);
      const PlacedText at = PlaceDxfText(t, static_cast<double>(r.Text.size()) / 2);
      DispText(at.x, at.y, at.angle, at.height, r.Text);
      break;
    }
    case etArrow: DispTxArrow(p1, p2, r.Arrow1, r.Text); break;
    case etSecAr1: DispSecAr1(p1, p2, r.Arrow1); break;
    case etSecAr2: DispSecAr2(p1, p2, p3, r.Arrow1); break;
    case etSecAr3: DispSecAr3(p1, p2, p3, p4, r.Arrow1); break;
    case etBaln: DispBaln(p1, p2, r.Radius, r.Arrow1, r.Text); break;
  }
}

void TCADPanel::Paint(Canvas& canvas) {
  // The base panel: its face and a raised bevel of BevelWidth pixels.
  const int w = canvas.Width(), h = canvas.Height();
  canvas.FillRect({0, 0, w, h}, Color);
  for (int k = 0; k < FBevelWidth && 2 * k < std::min(w, h); ++k) {
    canvas.SetPenStyle(PenStyle::Solid);
    canvas.SetPenWidth(1);
    canvas.SetPenColor(kBevelLight);
    canvas.MoveTo(k, h - 1 - k);
    canvas.LineTo(k, k);
    canvas.LineTo(w - 1 - k, k);
    canvas.SetPenColor(kBevelShadow);
    canvas.LineTo(w - 1 - k, h - 1 - k);
    canvas.LineTo(k, h - 1 - k);
  }

  PanelPainter painter(*this, canvas);
  if (ShowGrid) {
    FGridPitch = kGridUnits / Scale;
    double x1, y1, x2, y2;
    GridPos(static_cast<int>(FDrawRect[0]), static_cast<int>(FDrawRect[1]), x1, y1);
    GridPos(static_cast<int>(FDrawRect[2]), static_cast<int>(FDrawRect[3]), x2, y2);
    const double pitch = FGridPitch;
    canvas.SetPenStyle(PenStyle::Solid);
    canvas.SetPenColor(GridColor);
    // Lines counted from the first, so that no error piles up over many pitches.
    for (int k = 0; x1 + (k - 1) * pitch < x2 + pitch; ++k) {
      const double x = x1 + (k - 1) * pitch;
      painter.DispLine(x, y1 + pitch, x, y2 - pitch);
    }
    for (int k = 0; y2 + (k - 1) * pitch < y1 + pitch; ++k) {
      const double y = y2 + (k - 1) * pitch;
      painter.DispLine(x1 - pitch, y, x2 + pitch, y);
    }
  }

  for (int i = 0; i < RecordLength(); ++i) {
    const TDrawBase& r = Record(i);
    const ColorRef color = GetRGB(ResolvePanelColor(r.Color, Color));
    canvas.SetPenStyle(PanelPenStyle(r.LineType));
    canvas.SetPenColor(color);
    canvas.SetPenWidth(1);
    CanvasFont font = canvas.Font();
    font.color = color;
    canvas.SetFont(font);
    painter.DrawRecord(i);
  }
}

}  // namespace orvel
