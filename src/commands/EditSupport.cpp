// Shared pieces of the Edit page's step functions.
#include "commands/EditSupport.h"

#include <algorithm>
#include <cmath>

#include "document/ChildForm.h"
#include "document/CommandFramework.h"
#include "document/EntityBoxes.h"
#include "platform/Ui.h"

namespace orvel {

void DeclareEditStep(TChildForm& w, std::string_view prompt, std::int32_t pickMask,
                     std::int32_t inputFlags) {
  SetPrompt(w, prompt);
  SetPickMask(w, pickMask);
  SetInputFlags(w, inputFlags);
}

bool IsEntityPick(CommandEventKind kind) {
  if (kind == kEventEntityPicked) return true;
  TheUi().Beep();
  return false;
}

void EraseOnScreen(TChildForm& w, std::int32_t i) { w.DrawEntity(i, kScreenPen); }

namespace {

/// Pixels a region grows by on each side beyond its elements' boxes: the widest pen, the
/// point and insertion marks drawn about a point, and rounding.
constexpr double kRegionMarginPixels = 8;

}  // namespace

void RedrawRegion::Add(std::int32_t i) {
  box_.Add(RecordBox(w_.drawing(), i, BoxContext{w_.context().sizes, w_.context().symbols}));
}

void RedrawRegion::Redraw() {
  if (box_.Empty()) return;
  const double width = w_.view().clientWidth(), height = w_.view().clientHeight();
  double left = 0, top = 0, right = width, bottom = height;
  if (!box_.unbounded) {
    const ScreenPoint low = WorldToScreenExact(w_.transform(), box_.minX, box_.minY);
    const ScreenPoint high = WorldToScreenExact(w_.transform(), box_.maxX, box_.maxY);
    // Screen y runs down: the box's top is its largest y.
    left = std::max(0.0, std::floor(std::min(low.x, high.x) - kRegionMarginPixels));
    right = std::min(width, std::ceil(std::max(low.x, high.x) + kRegionMarginPixels));
    top = std::max(0.0, std::floor(std::min(low.y, high.y) - kRegionMarginPixels));
    bottom = std::min(height, std::ceil(std::max(low.y, high.y) + kRegionMarginPixels));
    if (!(left < right) || !(top < bottom)) return;  // not in the window (or no number)
  }
  w_.RedrawArea({static_cast<int>(left), static_cast<int>(top), static_cast<int>(right), static_cast<int>(bottom)});
}

Point2 GeometryPoint(const EntityGeometry& g, int first) { return {g.D(first), g.D(first + 1)}; }
Point2 LineStartOf(const EntityGeometry& g) { return GeometryPoint(g, 0); }
Point2 LineEndOf(const EntityGeometry& g) { return GeometryPoint(g, 2); }
Point2 CentreOf(const EntityGeometry& g) { return GeometryPoint(g, 0); }
double RadiusOf(const EntityGeometry& g) { return g.D(2); }

std::optional<Point2> NearestIntersection(const Intersections& x, Point2 click) {
  if (x.count == 0) return std::nullopt;
  if (x.count == 1) return x.first;
  return NearerPoint(x.first, x.second, click);
}

double AngleFrom(Point2 c, Point2 p) { return PseudoAngleToAngle(PseudoAngle(c, p)); }

}  // namespace orvel
