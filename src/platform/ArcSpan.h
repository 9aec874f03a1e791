// ArcSpan: which pixels of an ellipse a Windows arc keeps. The rasteriser walks the whole
// outline and asks, for each pixel, whether its angle about the centre lies counter-clockwise
// from the start ray within the sweep. The angle test by atan2 is what decides; a pixel well
// clear of both end rays is settled by the signs of two cross products instead, which give
// the same answer there and cost a fraction of the time (arcs are a large part of a redraw).
#pragma once

#include <cmath>
#include <numbers>

namespace orvel {

/// The counter-clockwise angle from one angle to another, in [0, 2π) radians.
inline double CcwDistance(double from, double to) {
  double d = std::fmod(to - from, 2 * std::numbers::pi);
  if (d < 0) d += 2 * std::numbers::pi;
  return d;
}

class ArcSpan {
 public:
  /// The arc from the ray at angle start to the ray at angle end (radians, y up), sweep being
  /// CcwDistance(start, end).
  ArcSpan(double start, double end, double sweep)
      : start_(start), sweep_(sweep), sx_(std::cos(start)), sy_(std::sin(start)),
        ex_(std::cos(end)), ey_(std::sin(end)), major_(sweep > std::numbers::pi) {}

  /// The angle test itself: whether the point at offset (vx, vy) from the centre (y up) lies
  /// within the sweep.
  bool ContainsByAngle(double vx, double vy) const {
    return CcwDistance(start_, std::atan2(vy, vx)) <= sweep_;
  }

  /// The same answer as ContainsByAngle, mostly without atan2.
  bool Contains(double vx, double vy) const {
    // The cross products are |v|·sin of the angle to each end ray. Beyond this bound their
    // signs are certain and the angle is far (> 1e-9 rad) from the rays, where rounding in the
    // angle test (some 1e-15 rad) cannot tip it either way.
    const double clear = kClearSine * (std::fabs(vx) + std::fabs(vy));
    const double toStart = sx_ * vy - sy_ * vx;
    const double toEnd = ex_ * vy - ey_ * vx;
    if (std::fabs(toStart) > clear && std::fabs(toEnd) > clear) {
      // Within half a turn: left of the start ray and right of the end ray. Beyond it: not in
      // the gap, which is left of the end ray and right of the start ray.
      if (!major_) return toStart > 0 && toEnd < 0;
      return !(toEnd > 0 && toStart < 0);
    }
    return ContainsByAngle(vx, vy);
  }

 private:
  static constexpr double kClearSine = 1e-9;
  double start_, sweep_;
  double sx_, sy_, ex_, ey_;
  bool major_;
};

}  // namespace orvel
