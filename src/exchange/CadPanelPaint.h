// PanelPainter: how the viewer panel draws its records on a Canvas. The panel clips every line,
// arc and curve against its drawing rectangle itself and hands the canvas only whole-pixel
// segments (so a deep zoom never passes huge coordinates on), draws circles and arcs as
// polylines whose step follows their size on screen, smooth curves as cubic Bézier pieces
// through the points, texts in one fixed font or as a placeholder box, and dimensions, leaders
// and balloons from the few points their records keep, with sizes that follow DimScale.
// Pixel primitives take client pixels (y down) as doubles; the Disp operations take drawing
// units (y up, radians) and convert with the panel's DispPos. Pen and brush are the caller's.
#pragma once

#include <cmath>
#include <string>

#include "exchange/CadPanel.h"
#include "platform/Canvas.h"

namespace orvel {

/// Line types of the records as canvas pen styles (0 solid .. 4 dash-dot-dot; others solid).
PenStyle PanelPenStyle(int lineType);
/// A pixel coordinate as the canvas takes it: rounded halves away from zero and held within
/// ±2^24, so that no integer overflows however deep the zoom (NaN gives 0).
int PanelPixel(double v);
/// A length in drawing units as pixels at the panel's scale.
double PanelPixels(const TCADPanel& panel, double length);
/// Angular step (radians) of circle and arc polylines of that pixel radius.
double ArcStepAngle(double pixelRadius);

/// The readable text angle of a direction and whether the direction runs rightwards.
struct DimDirection {
  double angle = 0;
  bool rightward = true;
};

/// Dimension graphics in DimScale units: value and deviation text heights, the deviations'
/// offsets from the dimension line, a dot arrowhead's radius.
inline constexpr double kPanelDimTextHeight = 3.2;
inline constexpr double kDeviationHeight = 1.6;
inline constexpr double kLowerOffset = 0.7;
inline constexpr double kUpperOffset = 3.1;
inline constexpr double kDotRadius = 0.6;

/// The point d from p in the direction angle (radians).
inline TDPoint PointAtAngle(const TDPoint& p, double d, double angle) {
  return {p.x + d * std::cos(angle), p.y + d * std::sin(angle)};
}

/// The face of the panel's texts ("ＭＳ ゴシック" on the system it comes from).
inline constexpr const char* kPanelFontFace = "IPAGothic";
/// Texts smaller or larger than this (pixels) are drawn as a placeholder box.
inline constexpr int kPanelMinTextPx = 4;
inline constexpr int kPanelMaxTextPx = 1000;

class PanelPainter {
 public:
  PanelPainter(const TCADPanel& panel, Canvas& canvas) : p_(panel), c_(canvas) {}

  // Pixel primitives ---------------------------------------------------------------------
  /// Outcode against the drawing rectangle: 1 left, 2 right (2 wins), +4 above, +8 below.
  int Bit4(double x, double y) const;
  /// Line clipped to the drawing rectangle.
  void DrawLine(double x1, double y1, double x2, double y2);
  /// first: starts a polyline at (x, y); otherwise continues it there, clipped.
  void DrawPoly(bool first, double x, double y);
  /// A 3 × 3 square outline, only when the point is inside.
  void DrawPoint(double x, double y);
  void DrawCircle(double cx, double cy, double r);
  /// Counter-clockwise on screen from start to end (radians).
  void DrawArc(double cx, double cy, double r, double start, double end);

  // Shapes and texts (drawing units) -----------------------------------------------------
  void DispPoint(double x, double y);
  void DispLine(double x1, double y1, double x2, double y2);
  void DispLine(const TDPoint& a, const TDPoint& b) { DispLine(a.x, a.y, b.x, b.y); }
  void DispBox(double x1, double y1, double x2, double y2);
  void DispCircle(double cx, double cy, double r);
  void DispArc(double cx, double cy, double r, double start, double end);
  void DispElps(double cx, double cy, double angle, double rx, double ry, double start,
                double end);
  /// Filled quadrilateral with the canvas pen and brush.
  void DispSolid(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                 double y4);
  /// Filled polygon of the record's point list.
  void DispHatch(int record);
  /// Smooth curve through the record's point list.
  void DispSpline(int record, bool closed);
  /// Text with its baseline starting at (x, y); angle radians, height drawing units.
  void DispText(double x, double y, double angle, double height, const std::string& text);

  // Straight dimensions --------------------------------------------------------------------
  DimDirection DimVector(const TDPoint& p, const TDPoint& q) const;
  /// Line from p1 to p2 with an arrowhead of the kind at p2.
  void DispArrow(const TDPoint& p1, const TDPoint& p2, int kind);
  /// Dimension line between a and b laid out around the text point t; the text angle.
  double DispDblArrow(TDPoint a, TDPoint b, const TDPoint& t, double textWidth, int kind1,
                      int kind2);
  void DispDim(const TDPoint& p1, const TDPoint& p2, const TDPoint& p3, double angle,
               int kind1, int kind2, const std::string& text, const std::string& lower,
               const std::string& upper);
  void DispDimPie(const TDPoint& p1, const TDPoint& p2, double radius, int kind1, int kind2,
                  const std::string& text, const std::string& lower, const std::string& upper);
  void DispDimR(TDPoint p1, const TDPoint& p2, double radius, double leader, int kind,
                const std::string& text);
  void DispDimRin(TDPoint p1, const TDPoint& p2, double radius, int kind,
                  const std::string& text);
  void DispDimCf(TDPoint p1, const TDPoint& p2, const TDPoint& p3, int kind,
                 const std::string& text);

  // Angle dimensions, leaders and balloons -------------------------------------------------
  void DispArcArrow(const TDPoint& c, double start, double end, const TDPoint& t,
                    double halfWidth, int kind1, int kind2);
  void DispDimAngl(TDPoint p1, const TDPoint& p2, double start, double end, double r1,
                   double r2, int kind1, int kind2, const std::string& text,
                   const std::string& lower, const std::string& upper);
  void DispTxArrow(const TDPoint& p1, const TDPoint& p2, int kind, const std::string& text);
  void DispSecAr1(const TDPoint& p1, const TDPoint& p2, int kind);
  void DispSecAr2(const TDPoint& p1, const TDPoint& p2, const TDPoint& p3, int kind);
  void DispSecAr3(const TDPoint& p1, const TDPoint& p2, const TDPoint& p3, const TDPoint& p4,
                  int kind);
  void DispBaln(const TDPoint& p1, const TDPoint& p2, double radius, int kind,
                const std::string& text);

  /// Draws record i by its kind with the pen and brush as set.
  void DrawRecord(int i);

 private:
  /// An arrowhead of the kind with its tip at tip and its base centre at base; the slash of
  /// kind 10 runs at slashAngle + 45° through the tip.
  void DrawHead(const TDPoint& tip, const TDPoint& base, int kind, double slashAngle);
  /// The lower and upper deviation texts from s along angle, when both are given.
  void Deviations(const TDPoint& s, double angle, const std::string& lower,
                  const std::string& upper);
  /// The value text at the text point, one text gap off the dimension line, and the deviations.
  void DimTexts(const TDPoint& at, double angle, const std::string& text,
                const std::string& lower, const std::string& upper);
  /// Moves the pen and draws the clipped pixel segment (both ends inside).
  void Segment(double x1, double y1, double x2, double y2);
  /// Clips the segment to the rectangle; false when nothing of it is inside.
  bool Clip(double& x1, double& y1, double& x2, double& y2) const;

  const TCADPanel& p_;
  Canvas& c_;
  double lastX_ = 0, lastY_ = 0;  // the polyline's last point
};

}  // namespace orvel
