// The window a user spans with two corners to choose elements (range delete, trap by window):
// whether an element of the current page lies in or crosses the window, by kind. Both commands
// take the same elements, so one rule serves them; their corners follow the point rule of
// StepSupport.h.
#pragma once

#include <cstdint>

#include "document/PlaneGeometry.h"

namespace orvel {

class Drawing;

/// Two corners closer than this span no window.
inline constexpr double kMinWindowCorner = 0.0001;

/// A window in mm, x from left to right and y from bottom to top; its edges belong to it.
struct SelectionWindow {
  double left = 0, bottom = 0, right = 0, top = 0;
  /// The window of two corners in any order.
  static SelectionWindow FromCorners(Point2 a, Point2 b);
  bool Inside(double x, double y) const;
  /// Whether some part of the segment lies in the window.
  bool Crosses(double x1, double y1, double x2, double y2) const;
};

/// Whether the element whose records are first..last lies in or crosses the window: a point,
/// symbol reference or ellipse by its point; a line, hatch line or any curve point by any
/// part; a circle or arc by one of its sample points 0.087 rad apart; a dimension or note by
/// its first point; other kinds never.
bool ElementInWindow(const Drawing& d, std::int32_t first, std::int32_t last,
                     const SelectionWindow& win);

}  // namespace orvel
