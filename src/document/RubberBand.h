// Rubber bands: the XOR feedback a command shows while it waits for its next point (a line
// from the start point, a rectangle, circles, a dimension, note or symbol being dragged, a
// tool-width slot). Drawing a shape a second time in the XOR mode removes it, so each band
// remembers the last shape it drew and erases it by drawing it again. A window has at most one
// active band plus the separate rectangle of a transparent operation (the zoom window).
#pragma once

#include <array>
#include <cstdint>

#include "document/RenderContext.h"
#include "document/Drawing.h"
#include "document/ViewTransform.h"

namespace orvel {

enum RubberBandKind : int {
  kRubberNone = 0,
  kRubberLine = 1,
  kRubberOrthoLine = 2,
  kRubberRectangle = 3,
  kRubberAngleLine = 4,
  kRubberCircle = 5,
  kRubberToolCircle = 6,
  kRubberCircle3P = 7,
  kRubberDimension = 8,
  kRubberNote = 9,
  kRubberArrow = 10,
  kRubberSymbol = 11,
  kRubberToolPath = 12,
};

/// Flags of every rubber-band operation (combinable).
enum RubberBandFlag : int {
  kRubberStart = 1,   // set the kind and store the anchor / entity / radius
  kRubberSecond = 2,  // three-point circle: store the second point and set the kind
  kRubberErase = 4,   // draw the last shape again, removing it
  kRubberDraw = 8,    // draw the shape for the point and remember it
};

/// The circle through three points; false when the cross product of (b − a) and (c − a) is
/// below 0.00005 in size (the points are collinear or coincide).
bool CircleThroughThreePoints(WorldPoint a, WorldPoint b, WorldPoint c, WorldPoint& centre,
                              double& radius);

/// Tool-width slot between two points: a circle of the radius at each end and the two lines
/// parallel to the segment at the radius; nothing for a segment shorter than 0.00005.
void DrawToolSlot(ViewPainter& painter, double x1, double y1, double x2, double y2, double radius);

class RubberBand {
 public:
  int kind() const { return kind_; }
  int savedKind() const { return savedKind_; }
  int subModeRubberBand() const { return subMode_; }

  /// The window's current line angle (radians), read by the angle line.
  double commandAngle = 0;
  /// The tool diameter of the current mouse-mill or hole command (tool slots).
  double toolDiameter = 0;

  // The operations of each kind: flags as RubberBandFlag, p the cursor (or the anchor).
  void Line(RenderContext& ctx, int flags, WorldPoint p);
  void OrthoLine(RenderContext& ctx, int flags, WorldPoint p);
  void Rectangle(RenderContext& ctx, int flags, WorldPoint p);
  void AngleLine(RenderContext& ctx, int flags, WorldPoint p);
  void Circle(RenderContext& ctx, int flags, WorldPoint p);
  void ToolCircle(RenderContext& ctx, int flags, WorldPoint p, double radius = 0);
  void Circle3P(RenderContext& ctx, int flags, WorldPoint p);
  void Dimension(RenderContext& ctx, const Drawing& doc, int flags, WorldPoint p,
                 int entity = -1);
  void Note(RenderContext& ctx, const Drawing& doc, int flags, WorldPoint p,
            int entity = -1);
  void Arrow(RenderContext& ctx, const Drawing& doc, int flags, WorldPoint p,
             int entity = -1);
  void Symbol(RenderContext& ctx, const Drawing& doc, int flags, WorldPoint p,
              int entity = -1);
  void ToolPath(RenderContext& ctx, int flags, WorldPoint p);

  /// Calls the active kind's operation (the mouse-move handler passes erase + draw).
  void Apply(RenderContext& ctx, const Drawing& doc, int flags, WorldPoint p);

  void SubModeRectangle(RenderContext& ctx, int flags, WorldPoint p);
  void ClearSubModeRubberBand() { subMode_ = 0; }

  /// Erases the active shape, pen mode back to copy, no active kind.
  void Stop(RenderContext& ctx, const Drawing& doc, WorldPoint cursor);
  /// A transparent operation starts: erase and put the kind aside.
  void Suspend(RenderContext& ctx, const Drawing& doc, WorldPoint cursor);
  /// It ends: the kind put aside is drawn again at the cursor (the leader tip at its last tip).
  void Resume(RenderContext& ctx, const Drawing& doc, WorldPoint cursor);
  /// The full redraw draws the active band once again on the cleared image.
  void Redraw(RenderContext& ctx, const Drawing& doc, WorldPoint cursor, bool subModeRuns);

 private:
  void XorPen(RenderContext& ctx) const;
  void DrawWorking(RenderContext& ctx, const Drawing& doc, WorldPoint at, int wordIndex);
  void DrawSymbolAt(RenderContext& ctx, const Drawing& doc, WorldPoint at);

  int kind_ = kRubberNone;
  int savedKind_ = kRubberNone;
  int subMode_ = 0;
  WorldPoint anchor_{}, last_{};
  double radius_ = 0, lastRadius_ = 0;
  // Three-point circle.
  WorldPoint first_{}, second_{}, lastCentre_{};
  bool lastCircleDrawn_ = false;
  // Dragged annotation or symbol.
  int entity_ = -1;
  int entityKind_ = 0;
  std::array<std::uint8_t, 4> header_{};
  std::array<std::uint8_t, 64> working_{};
  // The transparent operation's rectangle.
  WorldPoint subAnchor_{}, subLast_{};
};

}  // namespace orvel
