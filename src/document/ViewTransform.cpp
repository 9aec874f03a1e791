// World/screen mapping and zoom of a drawing window.
#include "document/ViewTransform.h"

#include <cmath>

#include "platform/Ui.h"

namespace orvel {

namespace {
// Zero counts as positive; -3.6 becomes -4.1, which truncates to -4.
double HalfPixelBias(double v) { return v >= 0 ? v + 0.5 : v - 0.5; }
}  // namespace

int TruncPixel(double v) {
  // Far-off geometry must not overflow the integer pixel; such points are clipped anyway.
  constexpr double kLimit = 1.0e9;
  // The negated test also catches NaN, which ends up at -1000000000; converting it or an
  // out-of-range double to int would be undefined.
  if (!(v > -kLimit)) return -static_cast<int>(kLimit);
  if (!(v < kLimit)) return static_cast<int>(kLimit);
  return static_cast<int>(v);
}

double RoundToIntValue(double x) {
  return x >= 0 ? std::trunc(x + 0.5) : std::trunc(x - 0.5);
}

ScreenPoint WorldToScreenExact(const ViewTransform& v, double x, double y) {
  const double k = v.Factor();
  return {x * k + v.CentreX(), -y * k + v.CentreY()};
}

ScreenPoint WorldToScreen(const ViewTransform& v, double x, double y) {
  const ScreenPoint p = WorldToScreenExact(v, x, y);
  return {HalfPixelBias(p.x), HalfPixelBias(p.y)};
}

WorldPoint ScreenToWorld(const ViewTransform& v, int px, int py) {
  const double k = v.Factor();
  return {(px - v.CentreX()) / k, -(py - v.CentreY()) / k};
}

WorldPoint ScreenToWorldSnapped(const ViewTransform& v, int px, int py) {
  const double k = v.Factor();
  const double g = v.gridPitch;
  // A zero, negative or NaN pitch means no snapping, which also keeps the divisions below valid.
  if (!(g > 0)) return ScreenToWorld(v, px, py);
  // At zoom 1 and pitch 10, 54 pixels right of the centre is 15.12 mm, or 1.512 steps, giving 20
  // mm.
  return {RoundToIntValue((px - v.CentreX()) / k / g) * g,
          -RoundToIntValue((py - v.CentreY()) / k / g) * g};
}

bool SetZoom(ViewTransform& v, double zoom) {
  if (!(zoom >= kMinZoom && zoom <= kMaxZoom)) {
    TheUi().Beep();
    return false;
  }
  // Must be taken before the zoom changes, while the old factor still applies.
  const WorldPoint w = ScreenToWorld(v, v.halfWidth, v.halfHeight);
  v.zoom = zoom;
  const ScreenPoint p = WorldToScreen(v, w.x, w.y);
  // Subtracting the old pan leaves the offset due to the new zoom alone: with halfWidth 400 and
  // panX -100, doubling the zoom gives p.x 500.5 and panX -200.
  v.panX = TruncPixel(v.halfWidth - (p.x - v.panX));
  v.panY = TruncPixel(v.halfHeight - (p.y - v.panY));
  return true;
}

}  // namespace orvel
