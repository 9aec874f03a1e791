// The viewer panel's angle dimensions (a dimension arc with heads along its tangents), the
// leader arrows and leader notes, and balloons; built on the straight dimensions' heads.
#include <cmath>
#include <numbers>

#include "exchange/CadPanelPaint.h"
#include "document/DocumentTolerance.h"
#include "exchange/CadPanelPaintMath.h"

namespace orvel {

namespace {

/// A dimension arc smaller than this takes the tiny radius below.
constexpr double kTinyArc = 0.01;
constexpr double kTinyRadius = 0.00005;
/// The text point on the vertex moves this far along the bisector.
constexpr double kVertexNudge = 0.1;
/// An extension line is left out when its origin lies this close to the dimension arc.
constexpr double kNoExtension = 0.2;
/// Half an angle dimension's text width per byte, and the balloon text's share of the radius.
constexpr double kHalfCharWidth = 0.8;
constexpr double kBalnTextHeight = 2.8;
constexpr double kBalnTextInset = 0.7;


// Direction angle of C→T in [0, 2π).
double PanelDirectionAngle(const TDPoint& c, const TDPoint& t) {
  return QuadrantParamToAngle(VectorToQuadrantParam(c.x, c.y, t.x, t.y));
}

}  // namespace

void PanelPainter::DispArcArrow(const TDPoint& c, double start, double end, const TDPoint& t,
                                double halfWidth, int kind1, int kind2) {
  const TDimSizes& z = p_.DimSizes();
  double r = PointDistance(c.x, c.y, t.x, t.y);
  if (r < kTinyArc) r = kTinyRadius;
  DispArc(c.x, c.y, r, start, end);
  const TDPoint e1 = PointAtAngle(c, r, start), e2 = PointAtAngle(c, r, end);
  // Bases along the tangents: inside the arc the heads sit on it pointing outwards,
  // outside they point into it from beyond its ends.
  double dir1 = start + kHalfPi, dir2 = end - kHalfPi;
  if (!ParamWithinArc(c.x, c.y, start, end, t.x, t.y)) {
    const double f = std::atan(z.FOutsideLen / r), g = std::atan(halfWidth / r);
    const double th = PanelDirectionAngle(c, t);
    double a1, b1, a2, b2;
    if (PointDistance(t.x, t.y, e1.x, e1.y) >= PointDistance(t.x, t.y, e2.x, e2.y))
      a1 = start - f, b1 = start, a2 = end, b2 = th + g;
    else
      a1 = th - g, b1 = start, a2 = end, b2 = end + f;
    NormalizeArcAngles(a1, b1);
    NormalizeArcAngles(a2, b2);
    DispArc(c.x, c.y, r, a1, b1);
    DispArc(c.x, c.y, r, a2, b2);
    dir1 = start - kHalfPi;
    dir2 = end + kHalfPi;
  }
  DrawHead(e1, PointAtAngle(e1, z.FArrowLength, dir1), kind1, start - kHalfPi);
  DrawHead(e2, PointAtAngle(e2, z.FArrowLength, dir2), kind2, end - kHalfPi);
}

void PanelPainter::DispDimAngl(TDPoint p1, const TDPoint& p2, double start, double end,
                               double r1, double r2, int kind1, int kind2,
                               const std::string& text, const std::string& lower,
                               const std::string& upper) {
  const TDimSizes& z = p_.DimSizes();
  const double ds = p_.DimScale();
  const double big = PointDistance(p1.x, p1.y, p2.x, p2.y);
  const double half = static_cast<double>(text.size()) * kHalfCharWidth * ds;
  if (big < kTinyRadius) p1 = PointAtAngle(p1, kVertexNudge, start + (end - start) / 2);
  const double th = PanelDirectionAngle(p2, p1);
  double alpha;
  TDPoint at;
  if (th < kPi) {
    alpha = th - kHalfPi;
    at = PointAtAngle(PointAtAngle(p1, ds, th), half, th + kHalfPi);
  } else {
    alpha = th - 3 * kHalfPi;
    at = PointAtAngle(PointAtAngle(p1, -2 * ds, th), half, th - kHalfPi);
  }
  DispArcArrow(p2, start, end, p1, half, kind1, kind2);
  const double legs[2][2] = {{start, r1}, {end, r2}};
  for (const auto& leg : legs) {
    const double r = leg[1];
    if (std::fabs(big - r) <= kNoExtension) continue;
    const double from = big > r ? r + z.FExtGap : r - z.FExtGap;
    const double to = r < big ? big + z.FExtOver : big - z.FExtOver;
    DispLine(PointAtAngle(p2, from, leg[0]), PointAtAngle(p2, to, leg[0]));
  }
  DispText(at.x, at.y, alpha, kPanelDimTextHeight * ds, text);
  Deviations(PointAtAngle(p1, half, alpha), alpha, lower, upper);
}

void PanelPainter::DispTxArrow(const TDPoint& p1, const TDPoint& p2, int kind,
                               const std::string& text) {
  const TDimSizes& z = p_.DimSizes();
  DispArrow(p1, p2, kind);
  if (text.empty()) return;
  const double w = static_cast<double>(text.size()) * z.FCharWidth;
  const double height = kPanelDimTextHeight * p_.DimScale();
  if (p2.x <= p1.x) {
    DispLine(p1.x, p1.y, p1.x + w, p1.y);
    DispText(p1.x, p1.y + z.FTextGap, 0, height, text);
  } else {
    DispLine(p1.x - w, p1.y, p1.x, p1.y);
    DispText(p1.x - w, p1.y + z.FTextGap, 0, height, text);
  }
}

void PanelPainter::DispSecAr1(const TDPoint& p1, const TDPoint& p2, int kind) {
  DispArrow(p1, p2, kind);
}

void PanelPainter::DispSecAr2(const TDPoint& p1, const TDPoint& p2, const TDPoint& p3,
                              int kind) {
  DispArrow(p3, p2, kind);
  DispLine(p1, p3);
}

void PanelPainter::DispSecAr3(const TDPoint& p1, const TDPoint& p2, const TDPoint& p3,
                              const TDPoint& p4, int kind) {
  DispArrow(p3, p2, kind);
  DispLine(p3, p4);
  DispLine(p1, p4);
}

void PanelPainter::DispBaln(const TDPoint& p1, const TDPoint& p2, double radius, int kind,
                            const std::string& text) {
  const PanelDirection u = UnitDirection(p1.x, p1.y, p2.x, p2.y);
  DispArrow({p1.x + radius * u.ux, p1.y + radius * u.uy}, p2, kind);
  if (!text.empty()) {
    const double h = kBalnTextHeight * radius / static_cast<double>(text.size());
    DispText(p1.x - kBalnTextInset * radius, p1.y - h / 2, 0, h, text);
  }
  DispCircle(p1.x, p1.y, radius);
}

}  // namespace orvel
