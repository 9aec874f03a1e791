// The viewer panel's view: the transform between drawing units and client pixels, the scale
// and pan, fitting to the store's extents, the wheel zoom and the middle-button pan.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "exchange/CadPanel.h"
#include "exchange/CadPanelPaint.h"
#include "document/DocumentTolerance.h"
#include "platform/Ui.h"

namespace orvel {

namespace {

/// Extents before anything widened them.
constexpr double kNoExtent = 10'000'000;

struct Extents {
  double minX = kNoExtent, minY = kNoExtent, maxX = -kNoExtent, maxY = -kNoExtent;
  void Add(double x, double y) {
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
  }
};

// The points a dimension or leader record holds (P1 first); the others of P1-P4 are unset.
int AnnotationPointCount(TEntitie kind) {
  switch (kind) {
    case etDim: case etDimCf: case etSecAr2: return 3;
    case etSecAr3: return 4;
    default: return 2;
  }
}

// The room a dimension's or leader's text may take about its point, whichever way it runs:
// bytes × the character width, and at least the text's height.
void AddTextExtent(Extents& e, const TDPoint& p, std::size_t bytes, double charWidth, double height) {
  const double reach = std::max(static_cast<double>(bytes) * charWidth, height);
  e.Add(p.x - reach, p.y - reach);
  e.Add(p.x + reach, p.y + reach);
}

// PanelQuadrant 1-4 of an angle (radians), counting from +X counter-clockwise; a full turn (the
// end of an arc ending at 2π) counts as the fourth. Angles beyond one turn are brought into
// it first so that no quadrant falls outside 1-4.
int PanelQuadrant(double a) {
  constexpr double kTurn = 2 * std::numbers::pi;
  if (!std::isfinite(a)) return 1;
  if (a < 0) a = std::fmod(a, kTurn) + kTurn;
  else if (a > kTurn) a = std::fmod(a, kTurn);
  const int q = 1 + static_cast<int>(std::trunc(a / kHalfPi));
  return std::clamp(q, 1, 4);
}

}  // namespace

ColorRef GetRGB(int index) {
  static constexpr int kPalette[17][3] = {
      {0, 0, 0},     {0, 0, 0},       {255, 0, 0},     {0, 255, 0},     {0, 0, 255},
      {255, 255, 0}, {255, 0, 255},   {0, 255, 255},   {255, 255, 255}, {192, 0, 128},
      {192, 128, 64}, {255, 128, 0},  {128, 192, 128}, {0, 128, 255},   {128, 64, 255},
      {192, 192, 192}, {128, 128, 128}};
  if (index < 0 || index > 16) index = 0;
  return MakeColorRef(kPalette[index][0], kPalette[index][1], kPalette[index][2]);
}

bool IsLightBackground(ColorRef background) {
  constexpr int kHalfLuma = 128 * 1000;
  return 299 * RedOf(background) + 587 * GreenOf(background) + 114 * BlueOf(background) >=
         kHalfLuma;
}

int ResolvePanelColor(int index, ColorRef background) {
  constexpr int kBlack = 1, kYellow = 5, kWhite = 8;
  if (index == kPanelForeground) return IsLightBackground(background) ? kBlack : kWhite;
  if (index == kPanelDxfYellow) return IsLightBackground(background) ? kPanelOchre : kYellow;
  return index;
}

void TCADPanel::Resize(int clientWidth, int clientHeight, int bevelWidth) {
  FClientWidth = clientWidth;
  FClientHeight = clientHeight;
  FBevelWidth = bevelWidth;
  FDrawRect[0] = 2.0 * bevelWidth;
  FDrawRect[1] = 2.0 * bevelWidth;
  FDrawRect[2] = clientWidth - 2.0 * bevelWidth;
  FDrawRect[3] = clientHeight - 2.0 * bevelWidth;
  FCenterX = clientWidth / 2;
  FCenterY = clientHeight / 2 + 2;
  if (!MouseAction) AutoScale();
}

void TCADPanel::DispPos(double x, double y, double& px, double& py) const {
  const double k = Scale / kPanelUnitsPerPixel;
  px = std::round(x * k + (FCenterX + FPanX));
  py = std::round(-y * k + (FCenterY + FPanY));
}

void TCADPanel::RealPos(int px, int py, double& x, double& y) const {
  const double k = Scale / kPanelUnitsPerPixel;
  x = (px - (FCenterX + FPanX)) / k;
  y = ((FCenterY + FPanY) - py) / k;
}

void TCADPanel::GridPos(int px, int py, double& x, double& y) const {
  RealPos(px, py, x, y);
  x = std::nearbyint(x / FGridPitch) * FGridPitch;  // the default rounding: ties to even
  y = std::nearbyint(y / FGridPitch) * FGridPitch;
}

bool TCADPanel::ScaleCalc(double s) {
  if (!(s >= kPanelMinScale && s <= kPanelMaxScale)) {
    TheUi().Beep();
    return false;
  }
  double wx, wy, px, py;
  RealPos(FCenterX, FCenterY, wx, wy);
  Scale = s;
  DispPos(wx, wy, px, py);
  FPanX = FCenterX - static_cast<int>(std::lround(px - FPanX));
  FPanY = FCenterY - static_cast<int>(std::lround(py - FPanY));
  return true;
}

void TCADPanel::AutoScale() {
  if (FRecords.empty()) return;
  Extents e;
  for (const TDrawBase& r : FRecords) {
    const TDPoint p1 = GetPoint(r.P1);
    switch (r.Kind) {
      case etPoint:
        e.Add(p1.x - 1, p1.y - 1);
        e.Add(p1.x + 1, p1.y + 1);
        break;
      case etLine:
        e.Add(p1.x, p1.y);
        e.Add(GetPoint(r.P2).x, GetPoint(r.P2).y);
        break;
      case etCircle:
        e.Add(p1.x - r.Radius, p1.y - r.Radius);
        e.Add(p1.x + r.Radius, p1.y + r.Radius);
        break;
      case etArc: {
        e.Add(p1.x + r.Radius * std::cos(r.StartAngle), p1.y + r.Radius * std::sin(r.StartAngle));
        e.Add(p1.x + r.Radius * std::cos(r.EndAngle), p1.y + r.Radius * std::sin(r.EndAngle));
        const int qs = PanelQuadrant(r.StartAngle);
        const int qe = PanelQuadrant(r.EndAngle);
        // The extreme ending quadrant q (90° for 1, 180° for 2, ...), passed going from qs to qe.
        const double ex[4][2] = {{0, 1}, {-1, 0}, {0, -1}, {1, 0}};
        const bool all = qs == qe && r.EndAngle - r.StartAngle > std::numbers::pi;
        for (int q = qs; all || q != qe; q = q % 4 + 1) {
          e.Add(p1.x + r.Radius * ex[q - 1][0], p1.y + r.Radius * ex[q - 1][1]);
          if (all && q % 4 + 1 == qs) break;
        }
        break;
      }
      case etElps:
        e.Add(p1.x - r.RadiusX, p1.y - r.RadiusY);
        e.Add(p1.x + r.RadiusX, p1.y + r.RadiusY);
        break;
      case etSolid:
        for (int p : {r.P1, r.P2, r.P3, r.P4}) e.Add(GetPoint(p).x, GetPoint(p).y);
        break;
      case etHatch:
      case etSpln:
        for (const TDPoint& p : PointList(r.List)) e.Add(p.x, p.y);
        break;
      case etText:
        e.Add(p1.x, p1.y);
        e.Add(p1.x + static_cast<double>(r.Text.size()) * r.Height / 2, p1.y + r.Height);
        break;
      // Dimensions, leaders and balloons count too, with the room of their texts: a drawing's
      // annotations often stand outside its shapes, and a preview that cut them off would
      // show less than the drawing (the DXF preview of the same drawing shows them).
      case etDim:
      case etDimAngl:
      case etDimCf:
      case etSecAr1:
      case etSecAr2:
      case etSecAr3: {
        const int points[] = {r.P1, r.P2, r.P3, r.P4};
        for (int k = 0; k < AnnotationPointCount(r.Kind); ++k)
          e.Add(GetPoint(points[k]).x, GetPoint(points[k]).y);
        AddTextExtent(e, p1, r.Text.size(), DimSizes().FCharWidth, kPanelDimTextHeight * DimScale());
        break;
      }
      case etDimPie:
      case etDimR:
      case etDimRin: {
        const TDPoint c = GetPoint(r.P2);
        e.Add(c.x - r.Radius, c.y - r.Radius);
        e.Add(c.x + r.Radius, c.y + r.Radius);
        e.Add(p1.x, p1.y);
        AddTextExtent(e, p1, r.Text.size(), DimSizes().FCharWidth, kPanelDimTextHeight * DimScale());
        break;
      }
      case etArrow: {
        const TDPoint tip = GetPoint(r.P2);
        e.Add(tip.x, tip.y);
        AddTextExtent(e, p1, r.Text.size(), DimSizes().FCharWidth, kPanelDimTextHeight * DimScale());
        break;
      }
      case etBaln: {
        const TDPoint tip = GetPoint(r.P2);
        e.Add(tip.x, tip.y);
        e.Add(p1.x - r.Radius, p1.y - r.Radius);
        e.Add(p1.x + r.Radius, p1.y + r.Radius);
        break;
      }
    }
  }
  const double w = e.maxX - e.minX, h = e.maxY - e.minY;
  const double wr = (FDrawRect[2] - FDrawRect[0]) * kPanelUnitsPerPixel;
  const double hr = (FDrawRect[3] - FDrawRect[1]) * kPanelUnitsPerPixel;
  // A single point of no size has no scale to fit: the old scale stays (a division by zero
  // would give no usable view).
  if (w == 0 && h == 0) return;
  double s = (h / hr >= w / wr) ? hr / h : wr / w;
  s *= 0.95;
  FPanX = static_cast<int>(std::lround(-(e.minX + w / 2) * s / kPanelUnitsPerPixel));
  FPanY = static_cast<int>(std::lround((e.minY + h / 2) * s / kPanelUnitsPerPixel - 2));
  if (s >= kPanelMinScale && s <= kPanelMaxScale) Scale = s;
}

bool TCADPanel::Wheel(int delta, int mx, int my) {
  if (!MouseAction) return false;
  if (!FWheelArmed) {
    FWheelArmed = true;
    return false;
  }
  if (mx < 0 || my < 0 || mx > FClientWidth || my > FClientHeight) return false;
  const bool in = delta > 0;
  if ((in && Scale > kPanelMaxScale) || (!in && Scale < kPanelMinScale)) {
    TheUi().Beep();
  } else {
    const int dx = FCenterX - mx, dy = FCenterY - my;
    FPanX += dx;
    FPanY += dy;
    ScaleCalc(in ? Scale * kPanelWheelFactor : Scale / kPanelWheelFactor);
    FPanX -= dx;
    FPanY -= dy;
  }
  FWheelArmed = false;
  return true;
}

std::string TCADPanel::CoordinateHint(int px, int py) const {
  double x, y;
  RealPos(px, py, x, y);
  char text[96];
  std::snprintf(text, sizeof text, "X%.2f Y%.2f", x, y);
  return text;
}

void TCADPanel::StartPan(int px, int py) {
  if (!MouseAction) return;
  FDragX = px;
  FDragY = py;
  FPanning = true;
}

bool TCADPanel::MovePan(int px, int py) {
  if (!MouseAction || !FPanning) return false;
  FPanX += px - FDragX;
  FPanY += py - FDragY;
  FDragX = px;
  FDragY = py;
  return true;
}

}  // namespace orvel
