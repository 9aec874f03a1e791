// The styled drawing primitives of a drawing window: pen selection by line type, pen number
// and width (SelectPen), dashed lines whose pattern runs on across calls (MoveToStyled,
// LineToStyled), Cohen-Sutherland clipping against the client rectangle, circles and arcs as
// single canvas arcs or as polylines whose step shrinks with the radius, the grid, and the
// point, insertion and intersection marks. A ViewPainter draws on one canvas (the window's own
// or the off-screen image during a full redraw) through one view; each world-level primitive
// tells whether any of it landed inside the window.
#pragma once

#include <cstdint>

#include "document/EntityRecords.h"
#include "document/RenderSettings.h"
#include "document/ViewTransform.h"
#include "document/WorldBox.h"
#include "platform/Canvas.h"

namespace orvel {

/// What a circle or arc draws in the window, as far as a redraw can tell before drawing it
/// (CircleOutlineOf, ArcOutlineOf).
enum class CircleOutline : std::uint8_t {
  MayReach,        // its outline may reach the window
  AwayIfPolyline,  // drawn as a polyline (a thick pen, line type 5 and above) it draws nothing
  Away,            // its size makes it a polyline whatever the pen, and it draws nothing
};

/// Pattern mask walked by LineToStyled for pens wider than one pixel (bit 31 first, set = ink).
std::uint32_t DashMask(int lineType);
/// Canvas pen style for a one-pixel pen of the line type.
PenStyle ThinPenStyle(int lineType);

class ViewPainter {
 public:
  ViewPainter(Canvas& canvas, const ViewTransform& view, const ViewClipRect& clip,
              const RenderSettings& settings)
      : canvas_(&canvas), view_(&view), clip_(clip), settings_(&settings) {}

  Canvas& canvas() const { return *canvas_; }
  void SetCanvas(Canvas& canvas) { canvas_ = &canvas; }
  const ViewTransform& view() const { return *view_; }
  const ViewClipRect& clip() const { return clip_; }
  void SetClip(const ViewClipRect& clip) { clip_ = clip; }
  const RenderSettings& settings() const { return *settings_; }
  ColorRef PenColorOf(int pen) const;

  // Pen and styled drawing, in pixels.
  void SelectPen(int lineType, int pen, int wide);
  int penLineType() const { return penLineType_; }
  /// The colour the canvas font would take (the last SelectPen of a non-construction type).
  ColorRef fontColor() const { return fontColor_; }
  void MoveToStyled(double px, double py);
  void LineToStyled(double px, double py);
  int ScreenOutcode(double px, double py) const;
  bool DrawClippedSegment(double px1, double py1, double px2, double py2);
  bool StrokeTo(bool start, double px, double py);
  bool DrawCircleStyled(double pcx, double pcy, double pr);
  bool DrawArcStyled(double pcx, double pcy, double pr, double start, double end);

  // World-level primitives (millimetres).
  ScreenPoint Map(double x, double y) const { return WorldToScreen(*view_, x, y); }
  bool DrawPoint(double x, double y);
  bool DrawLine(double x1, double y1, double x2, double y2);
  void DrawRectangle(double x1, double y1, double x2, double y2);
  bool DrawCircle(double cx, double cy, double r);
  bool DrawArc(double cx, double cy, double r, double start, double end);
  /// What DrawCircle of a circle of positive radius whose square is the world box, each edge
  /// known to within rounding (mm), draws in the window: when its outline keeps farther from
  /// the window than a polyline's chord, a polyline of it draws nothing and answers false.
  CircleOutline CircleOutlineOf(double minX, double minY, double maxX, double maxY,
                                double rounding) const;
  /// The same for DrawArc of the arc.
  CircleOutline ArcOutlineOf(double cx, double cy, double r, double start, double end) const;
  bool DrawInsertionMark(double x, double y);
  /// The mark of a symbol's insertion point: drawn whatever the insertion-mark switch says.
  bool DrawForcedInsertionMark(double x, double y);
  void DrawIntersectionMark(double x, double y);
  void DrawGrid();
  /// Whether the world point maps inside the window.
  bool IsInside(double x, double y) const;

  bool showInsertionMarks = true;
  /// Whether circles and arcs drawn as polylines visit only the vertices that can reach the
  /// window (the default). Off, every vertex is visited; the pixels inside the window, the
  /// answer and the pen position and dash state left behind are the same either way.
  bool clipArcsToView = true;

 private:
  void DrawSquareMark(int x, int y, int half);
  /// Whether a polyline whose vertices lie within err pixels of the circle about c of radius
  /// pr, and whose segments are chords of at most step radians of it, draws nothing in the
  /// window.
  bool PolylineKeepsAway(ScreenPoint c, double pr, double err, double step) const;
  /// The polyline of a circle or arc: first, the vertices at start + i·step for 1 <= i <=
  /// inner, then last; as StrokeTo draws it. walkAll: every vertex, whatever clipArcsToView.
  bool StrokeArcPolyline(double pcx, double pcy, double pr, double start, double step, int inner,
                         ScreenPoint first, ScreenPoint last, bool walkAll);

  Canvas* canvas_;
  const ViewTransform* view_;
  ViewClipRect clip_;
  const RenderSettings* settings_;
  int penLineType_ = 0;
  ColorRef fontColor_ = 0;
  std::int32_t dashPhase_ = 0;
  bool dashPenDown_ = false;
  ScreenPoint strokeLast_{};
};

/// Which extreme points of its circle an arc passes counter-clockwise from start to end
/// (quadrant rule shared by the arc's visibility box and the zoom-to-extents box).
struct ArcExtremes {
  bool left = false, right = false, bottom = false, top = false;
};
ArcExtremes ArcPassedExtremes(double start, double end);

/// The world box DrawArcStyled tests before it draws anything of an arc: its two ends widened
/// to each extreme of its circle that ArcPassedExtremes says it passes. Unbounded when a value
/// is not finite; the box of the whole circle when the radius is not positive.
WorldBox ArcTestBox(double cx, double cy, double r, double start, double end);

/// Whether any part of the world segment lies in the world rectangle (top is the larger y).
bool ClipSegment(double left, double top, double right, double bottom, double x1, double y1,
                 double x2, double y2);

}  // namespace orvel
