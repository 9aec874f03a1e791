// Drawing of the annotation kinds: the nine dimension kinds (16-24) and the six note kinds
// (32-37), with the arrowheads, dimension lines and arcs they are built from. All sizes are
// paper millimetres times the dimension scale of the window's current page (the context's
// annotation sizes). None of the renderers selects a pen; each returns whether the entity
// counts as drawn (the start of its value text, a leader's end point or a balloon's circle).
#pragma once

#include <cstdint>
#include <string_view>

#include "document/RenderContext.h"
#include "document/Drawing.h"

namespace orvel {

struct TextAngle {
  double angle = 0;  // radians
  bool kept = true;  // false when the direction was turned by π to read
};

/// The direction 1 → 2 in [0, 2π), turned by π when it lies in (π/2, 3π/2].
TextAngle ReadableTextAngle(double x1, double y1, double x2, double y2);

/// Shaft (x1,y1)-(x2,y2) and an open arrowhead at (x2,y2); whether the shaft was drawn.
bool DrawArrowHead(RenderContext& ctx, double x1, double y1, double x2, double y2);

/// Straight dimension line between A and B for a text at T of length L; returns the text angle.
double DrawDimensionLine(RenderContext& ctx, double ax, double ay, double bx, double by,
                         double tx, double ty, double textLength);
/// Dimension arc about V from a1 to a2 through T, with arrows; H is half the text length.
void DrawDimensionArc(RenderContext& ctx, double vx, double vy, double a1, double a2, double tx,
                      double ty, double halfTextLength);

/// Draws an annotation of kind 16-24 or 32-37 from its 64 geometry bytes. slant: header byte 2
/// bit 7; inside: the inside-radius flag (kind 18); orientation: kind 22's code. Texts come
/// from the document's pool. Other kinds draw nothing and return false.
bool DrawAnnotation(RenderContext& ctx, const Drawing& doc, int kind,
                    const std::uint8_t* geometry, bool slant, bool inside, int orientation);

/// Draws dimension n (kind 16-24) with the current pen, passing its slant bit, inside flag
/// (kind 18) and orientation (kind 22), and stores the result in its drawn bit. Any other
/// kind, or an index outside the drawing, is left alone.
void DrawDimension(RenderContext& ctx, Drawing& doc, int n);

}  // namespace orvel
