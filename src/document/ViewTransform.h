// The world-to-window mapping of a drawing window: millimetres with Y up to pixels with Y down,
// through a zoom factor and a pixel pan about the client centre. Every renderer, rubber band
// and pick test maps through these functions, so their rounding rules (the half-pixel bias,
// truncation toward zero) decide which pixel a point lands on.
#pragma once

#include <cstdint>

namespace orvel {

/// One pixel is 0.28 mm at zoom 1.
inline constexpr double kPixelsPerMm = 3.5714285714285711;
inline constexpr double kMinZoom = 0.00001;
inline constexpr double kMaxZoom = 10000.0;

struct ViewTransform {
  std::int32_t panX = 0;
  std::int32_t panY = 0;
  std::int32_t halfWidth = 0;
  std::int32_t halfHeight = 0;
  double zoom = 1.0;
  double gridPitch = 10.0;

  double Factor() const { return zoom * kPixelsPerMm; }
  double CentreX() const { return static_cast<double>(halfWidth) + panX; }
  double CentreY() const { return static_cast<double>(halfHeight) + panY; }

  friend bool operator==(const ViewTransform&, const ViewTransform&) = default;
};

/// The client rectangle in pixels as doubles (left, top, right, bottom); a point on an edge
/// counts as inside.
struct ViewClipRect {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;
};

struct ScreenPoint {
  double x = 0;
  double y = 0;
};
struct WorldPoint {
  double x = 0;
  double y = 0;
};

/// World mm → pixel reals, each moved half a pixel away from zero so that truncating rounds.
ScreenPoint WorldToScreen(const ViewTransform& v, double x, double y);
/// World mm → pixel reals without the half-pixel move (the grid).
ScreenPoint WorldToScreenExact(const ViewTransform& v, double x, double y);
/// Integer pixel → world mm.
WorldPoint ScreenToWorld(const ViewTransform& v, int px, int py);
/// Integer pixel → world mm snapped to the grid pitch (halves away from zero).
WorldPoint ScreenToWorldSnapped(const ViewTransform& v, int px, int py);
/// Sets the zoom keeping the world point under the client centre in place. Outside
/// 0.00001..10000 it beeps and returns false with the view unchanged. The caller redraws.
bool SetZoom(ViewTransform& v, double zoom);

/// Truncation toward zero to a pixel coordinate, saturating far outside the int range.
int TruncPixel(double v);

}  // namespace orvel
