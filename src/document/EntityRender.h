// Drawing of one entity: DrawEntity selects the pen for the entity's line type and width and
// calls its kind's renderer; the shape renderers of symbol references (from their symbol
// files), ellipses, curves (a natural cubic spline through the stored points, in single
// precision) and hatchings live here, points, lines, circles and arcs use the view primitives
// directly, annotations the annotation renderers. Each returns whether the entity counts as
// drawn on screen; DrawEntity does not touch the entity's state.
#pragma once

#include <cstdint>
#include <string_view>

#include "document/RenderContext.h"
#include "document/Drawing.h"

namespace orvel {

/// Most points a curve holds; the spline renderer needs room for 20·200 − 19 polyline points.
inline constexpr int kMaxCurvePoints = 200;
inline constexpr int kCurveStepsPerSpan = 20;
/// Height of the name a symbol reference shows when its file is missing (mm at dimension
/// scale 1).
inline constexpr double kSymbolNameHeight = 1.0;

/// Whether entities of a kind are drawn at all (points to hatching, dimensions 16-24, notes
/// 32-37).
constexpr bool KindHasRenderer(int kind) {
  return (kind >= 0 && kind <= 7) || (kind >= 16 && kind <= 24) || (kind >= 32 && kind <= 37);
}

/// Draws entity n in pen (0-35): pen mode copy, SelectPen by kind, then the kind's renderer.
bool DrawEntity(RenderContext& ctx, const Drawing& doc, int n, int pen);

/// Draws entity n with the pen already selected (the full redraw selects its own pens).
/// symbolPen is the pen symbol records are drawn in. For curves and hatchings n is moved to the
/// chain's last record.
bool DrawEntityShape(RenderContext& ctx, const Drawing& doc, int& n, int symbolPen);

/// A symbol reference: the records of its file, or its name when the file is missing or
/// foreign, then the insertion mark; true when (x, y) lies inside the window.
bool DrawSymbol(RenderContext& ctx, std::string_view sjisName, int pen, double x, double y,
                double angle, double scale);
/// Ellipse of the seven kind-5 doubles; true when its centre lies inside the window.
bool DrawEllipse(RenderContext& ctx, const double e[7]);
/// The last record of the chain that the curve and hatching renderers walk from index: on
/// while a record's continuation bits are set (whatever its kind), within the count.
int ChainWalkEnd(const Drawing& doc, int index);
/// The points DrawCurve takes from the chain at index (at most kMaxCurvePoints) into px, py;
/// returns their number.
int CurveChainPoints(const Drawing& doc, int index, float* px, float* py);
/// Curve chain from record index (left at the chain's last record).
bool DrawCurve(RenderContext& ctx, const Drawing& doc, int& index);
/// Hatching chain from record index (left at the chain's last record).
bool DrawHatch(RenderContext& ctx, const Drawing& doc, int& index);

/// The polyline of the natural cubic spline through points (steps per span, 20 on screen, then
/// the last point): writes steps·(n − 1) + 1 points to outX/outY (room for that many) and
/// returns their number.
int CurvePolyline(const float* px, const float* py, int n, float* outX, float* outY,
                  int stepsPerSpan = kCurveStepsPerSpan);

}  // namespace orvel
